/*
 * Builds the topics and payloads of the MQTT mode: one state sample per pack, and the Home
 * Assistant discovery configs of each pack. Discovery drives a TDiscovery through the sensor
 * table, the state binary-sensor table, the status flags and, optionally, one sensor per cell.
 * Each entity gets its shared fields (ids, state topic, two availability topics, device) from
 * entity(), and add() turns it into a config message. Every template reads the JSON that State
 * publishes, wrapped by guarded so a null part renders nothing. BelongsToPack recognises topics by
 * the shapes packTopic, nodeId and add build, so the three must stay in step with it.
 */
#include "cli/MqttMessages.h"

#include "model/TextIds.h"
#include "model/TextOper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Which part of the state a template reads; a part that is null renders nothing.
enum class Part : quint8 { Analog, Alarm };

// A sensor of the state JSON: its key, caption, unit and how Home Assistant reads it.
struct RSensor
{
    // This becomes the last level but one of the config topic and the suffix of the entity ids.
    // Two entities of one component with the same key get the same config topic.
    const char *Key;
    quint16 TextId; // 0: the fallback is the caption in every language
    const char *Fallback;
    const char *Unit;        // nullptr: none
    const char *DeviceClass; // nullptr: none
    // Never null: it is inserted without a check, unlike Unit, DeviceClass and Icon.
    const char *StateClass;
    const char *Icon;  // nullptr: the device class's
    // Sensor wraps it in guarded(Part::Analog, ...), so every expression here may read only the
    // analog part.
    const char *Value; // Jinja expression of the value
};

// clang-format off
constexpr RSensor Sensors[] = {
    {"voltage", TextId::PackVoltage, "Pack voltage", "V", "voltage", "measurement", nullptr, "value_json.analog.voltage"},
    {"current", TextId::PackCurrent, "Pack current", "A", "current", "measurement", nullptr, "value_json.analog.current"},
    {"power", TextId::PackPower, "Power", "W", "power", "measurement", nullptr,
     "(value_json.analog.voltage * value_json.analog.current) | round(1)"},
    {"soc", 0, "SOC", "%", "battery", "measurement", nullptr, "value_json.analog.soc"},
    {"soh", 0, "SOH", "%", nullptr, "measurement", "mdi:battery-heart-variant", "value_json.analog.soh"},
    {"remaining_capacity", TextId::RemainCapacity, "Remaining capacity", "Ah", nullptr, "measurement", "mdi:battery-50",
     "value_json.analog.remainCapacity"},
    {"full_capacity", TextId::FullCapacity, "Full capacity", "Ah", nullptr, "measurement", "mdi:battery",
     "value_json.analog.fullCapacity"},
    {"cycle_count", TextId::ChargeCycles, "Cycles", nullptr, nullptr, "total_increasing", "mdi:battery-sync",
     "value_json.analog.cycleCount"},
    {"highest_cell", TextId::HighestVoltage, "Highest cell", "mV", "voltage", "measurement", nullptr,
     "value_json.analog.highest.mv"},
    {"lowest_cell", TextId::LowestVoltage, "Lowest cell", "mV", "voltage", "measurement", nullptr,
     "value_json.analog.lowest.mv"},
    {"cell_spread", TextId::CellSpread, "Cell delta", "mV", "voltage", "measurement", nullptr,
     "value_json.analog.highest.mv - value_json.analog.lowest.mv"},
    {"hottest_sensor", TextId::HottestSensor, "Hottest sensor", "°C", "temperature", "measurement", nullptr,
     "value_json.analog.temperatures | max | default(none)"},
    {"balancing_cells", TextId::BalancingCellCount, "Balancing cells", nullptr, nullptr, "measurement",
     "mdi:scale-balance", "value_json.analog.balancing | count"},
};
// clang-format on

// A binary sensor of the state JSON: on when its condition holds.
struct RBinarySensor
{
    const char *Key;
    // As in RSensor, 0 makes the fallback the caption in every language.
    quint16 TextId;
    const char *Fallback;
    const char *DeviceClass; // nullptr: none
    // nullptr: none.
    const char *Icon;
    // The part that must be non-null for the condition to render; it must be the part the
    // condition reads.
    Part Reads;
    const char *Condition; // Jinja condition
};

// clang-format off
constexpr RBinarySensor StateSensors[] = {
    {"balancing", TextId::CellsBalancing, "Balancing", nullptr, "mdi:scale-balance", Part::Analog,
     "value_json.analog.balancing | count > 0"},
    {"cfet_on", TextId::CfetOn, "CFET on", nullptr, "mdi:electric-switch", Part::Alarm, "'CfetOn' in value_json.alarm.flags"},
    {"dfet_on", TextId::DfetOn, "DFET on", nullptr, "mdi:electric-switch", Part::Alarm, "'DfetOn' in value_json.alarm.flags"},
    {"charging", TextId::Charging, "Charging", "battery_charging", nullptr, Part::Alarm,
     "'Charging' in value_json.alarm.flags"},
    {"discharging", TextId::Discharging, "Discharging", nullptr, "mdi:battery-arrow-down", Part::Alarm,
     "'Discharging' in value_json.alarm.flags"},
};
// clang-format on

QString caption(quint16 id, const char *fallback)
{
    // An id of 0 or an empty translation both fall back; the "SOC" entry, with id 0, is always
    // captioned "SOC".
    const QString text = id == 0 ? QString() : TTextOper().GetText(id);
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

// CellOverVoltageProtect -> cell_over_voltage_protect
QString snakeCase(QStringView name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // An underscore goes only before a capital that follows a non-capital, so "CfetOn" becomes
        // "cfet_on".
        if (c.isUpper() && i > 0 && !name[i - 1].isUpper())
            out += QLatin1Char('_');
        out += c.toLower();
    }
    return out;
}

// An entity id as Home Assistant writes them: lower-case letters, digits and single underscores.
QString slug(const QString &text)
{
    QString out;
    // Letters are lowered first; every run of other characters, including '_' and non-ASCII
    // letters, becomes one underscore. A leading run adds nothing because `out` is still empty,
    // and the loop after the for trims a trailing one. For example, "velmora_Site 1_pack2_soc"
    // becomes "velmora_site_1_pack2_soc".
    for (QChar c : text.toLower()) {
        const bool keep =
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (keep)
            out += c;
        else if (!out.isEmpty() && !out.endsWith(QLatin1Char('_')))
            out += QLatin1Char('_');
    }
    while (out.endsWith(QLatin1Char('_')))
        out.chop(1);
    return out;
}

// The value of an expression, or nothing when the part it reads is null.
QString guarded(Part part, const QString &expression)
{
    // guarded(Part::Analog, "x") gives "{% if value_json.analog %}{{ x }}{% endif %}". State sets
    // a failed part to null, so the test fails and the template renders empty.
    const char *name = part == Part::Analog ? "analog" : "alarm";
    return QStringLiteral("{% if value_json.%1 %}{{ %2 }}{% endif %}").arg(QLatin1String(name), expression);
}

QString onOff(Part part, const QString &condition)
{
    // Wraps the condition so it renders the strings 'ON' or 'OFF', inside the same null guard.
    return guarded(part, QStringLiteral("'ON' if %1 else 'OFF'").arg(condition));
}

QByteArray compact(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

QString packTopic(const RMqttNames &names, quint8 pack, const char *leaf)
{
    // The first arg call fills %1 and %2 at once, and the later ones fill %3 and %4. Prefix
    // "velmora", name "home", pack 2 and leaf "state" give "velmora/home/pack2/state".
    return QStringLiteral("%1/%2/pack%3/%4").arg(names.Prefix, names.Name).arg(pack).arg(QLatin1String(leaf));
}

// Home Assistant ids of a pack: unique across gateways as long as names are.
QString nodeId(const RMqttNames &names, quint8 pack)
{
    // "velmora_home_pack2" for name "home" and pack 2. It is also the node level of each config
    // topic and the start of every unique_id, which is what BelongsToPack compares.
    return QStringLiteral("velmora_%1_pack%2").arg(names.Name).arg(pack);
}

QJsonObject device(const RMqttNames &names, const RPackIdentity &id)
{
    // Without a device code the device is named "NAME pack N". The optional fields are left out
    // when they are empty or zero.
    QJsonObject d{
        {"identifiers", QJsonArray{nodeId(names, id.Pack)}},
        {"name", id.DeviceCode.isEmpty() ? QStringLiteral("%1 pack %2").arg(names.Name).arg(id.Pack) : id.DeviceCode},
    };
    if (!id.Manufacturer.isEmpty())
        d.insert("manufacturer", id.Manufacturer);
    if (!id.DeviceName.isEmpty())
        d.insert("model", id.DeviceName);
    if (id.SoftwareVersion != 0)
        d.insert("sw_version", QString::number(id.SoftwareVersion));
    if (!id.DeviceCode.isEmpty())
        d.insert("serial_number", id.DeviceCode);
    return d;
}

// Builds the configs of one pack.
class TDiscovery
{
public:
    TDiscovery(const RMqttNames &names, const RPackIdentity &id) : Names(names), Id(id) { }

    void Sensor(const QString &key, const QString &title, const RSensor &s, const QString &value)
    {
        // Every value template uses the analog guard whatever the table says, so cell sensors,
        // which reuse this path, read only analog too.
        QJsonObject body = entity("sensor", key, title);
        if (s.Unit)
            body.insert("unit_of_measurement", QString::fromUtf8(s.Unit));
        body.insert("state_class", QLatin1String(s.StateClass));
        body.insert("value_template", guarded(Part::Analog, value));
        if (s.DeviceClass)
            body.insert("device_class", QLatin1String(s.DeviceClass));
        if (s.Icon)
            body.insert("icon", QLatin1String(s.Icon));
        add("sensor", key, body);
    }

    // `diagnostic` puts the entity in Home Assistant's diagnostic category; flagSensors uses it
    // for the per-flag sensors.
    void Binary(const QString &key, const QString &title, const char *deviceClass, const char *icon, Part part,
                const QString &condition, bool diagnostic = false)
    {
        QJsonObject body = entity("binary_sensor", key, title);
        body.insert("value_template", onOff(part, condition));
        if (deviceClass)
            body.insert("device_class", QLatin1String(deviceClass));
        if (icon)
            body.insert("icon", QLatin1String(icon));
        if (diagnostic)
            body.insert("entity_category", "diagnostic");
        add("binary_sensor", key, body);
    }

    std::vector<RMqttMessage> Out;

private:
    // The fields every entity of a pack shares. object_id is for Home
    // Assistant before 2025.10, default_entity_id for later ones.
    QJsonObject entity(const char *component, const QString &key, const QString &title) const
    {
        // E.g. "velmora_home_pack2_soc", used for unique_id and object_id. default_entity_id adds
        // the component and the slug form: "sensor.velmora_home_pack2_soc".
        const QString objectId = nodeId(Names, Id.Pack) + QLatin1Char('_') + key;
        return {
            {"name", title},
            {"unique_id", objectId},
            {"object_id", objectId},
            {"default_entity_id", QLatin1String(component) + QLatin1Char('.') + slug(objectId)},
            {"state_topic", packTopic(Names, Id.Pack, "state")},
            {"availability",
             QJsonArray{QJsonObject{{"topic", QString::fromUtf8(MqttMessages::StatusTopic(Names))}},
                        QJsonObject{{"topic", packTopic(Names, Id.Pack, "availability")}}}},
            {"availability_mode", "all"},
            {"device", device(Names, Id)},
            {"origin", QJsonObject{{"name", "velmora-cli"}}},
        };
    }

    void add(const char *component, const QString &key, const QJsonObject &body)
    {
        // E.g. "homeassistant/sensor/velmora_home_pack2/soc/config": five levels, the shape
        // BelongsToPack matches.
        const QString topic = QStringLiteral("%1/%2/%3/%4/config")
                                  .arg(QLatin1String(MqttMessages::DiscoveryPrefix), QLatin1String(component),
                                       nodeId(Names, Id.Pack), key);
        Out.push_back({topic.toUtf8(), compact(body)});
    }

    // These are references, so a TDiscovery must not outlive the names and identity it was built
    // with; Discovery keeps it local.
    const RMqttNames &Names;
    const RPackIdentity &Id;
};

// A Jinja list of the names of every flag of one style.
QString flagList(FlagStyle style)
{
    QStringList names;
    // Quotes each flag name of the style, so two flags named A and B give "['A','B']".
    for (const StatusFlagInfo &f : StatusFlags)
        if (f.Style == style)
            names << QLatin1Char('\'') + f.Name.toString() + QLatin1Char('\'');
    return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString anyFlag(FlagStyle style)
{
    // True when at least one listed name appears in the alarm flags of the sample.
    return QStringLiteral("value_json.alarm.flags | select('in', %1) | list | count > 0").arg(flagList(style));
}

void flagSensors(TDiscovery &d)
{
    // First two summary sensors, one for alarm-style flags and one for protection-style flags.
    // Then one diagnostic sensor per flag whose style is not State; State-style flags get no
    // sensor here.
    d.Binary(QStringLiteral("any_alarm"), caption(TextId::AnyAlarm, "Any alarm"), "problem", nullptr, Part::Alarm,
             anyFlag(FlagStyle::Alarm));
    d.Binary(QStringLiteral("any_protection"), caption(TextId::AnyProtection, "Any protection"), "problem", nullptr,
             Part::Alarm, anyFlag(FlagStyle::Protection));
    const TTextOper texts;
    for (const StatusFlagInfo &f : StatusFlags) {
        if (f.Style == FlagStyle::State)
            continue;
        // An empty translation falls back to the flag's own caption. The key is the snake-case
        // form of the flag's name.
        const QString text = texts.GetText(quint16(f.TextId));
        d.Binary(snakeCase(f.Name), text.isEmpty() ? f.Caption.toString() : text, "problem", nullptr, Part::Alarm,
                 QStringLiteral("'%1' in value_json.alarm.flags").arg(f.Name), true);
    }
}

void cellSensors(TDiscovery &d, int cells)
{
    // One description serves every cell. Key, Fallback and Value stay empty because Sensor takes
    // the key, title and value as separate arguments.
    const RSensor cell{"", 0, "", "mV", "voltage", "measurement", nullptr, ""};
    const QString title = caption(TextId::CellNumber, "Cell %1");
    // With cells at 0 or below, no sensor is made. Cell 1 gets key "cell_001", title "Cell 1" from
    // the caption's %1, and value cells[0]; default(none) covers a sample with fewer cells.
    for (int i = 0; i < cells; ++i)
        d.Sensor(QStringLiteral("cell_%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                 QString(title).replace(QLatin1String("%1"), QString::number(i + 1)), cell,
                 QStringLiteral("value_json.analog.cells[%1] | default(none)").arg(i));
}

} // namespace

namespace MqttMessages {

QByteArray StatusTopic(const RMqttNames &names)
{
    // "velmora/home/status" for prefix "velmora" and name "home".
    return QStringLiteral("%1/%2/status").arg(names.Prefix, names.Name).toUtf8();
}

QByteArray StateTopic(const RMqttNames &names, quint8 pack) { return packTopic(names, pack, "state").toUtf8(); }

QByteArray AvailabilityTopic(const RMqttNames &names, quint8 pack)
{
    return packTopic(names, pack, "availability").toUtf8();
}

RMqttMessage State(const RMqttNames &names, const RLivePoll &poll, quint64 sample)
{
    // Starts from the fields of poll --json, so the templates' value_json paths follow
    // CliLiveReport::ToJson.
    QJsonObject o = CliLiveReport::ToJson(poll);
    // A failed read leaves a cleared record: its zeros are no reading.
    if (poll.AnalogResult != 0)
        o.insert("analog", QJsonValue::Null);
    if (poll.AlarmResult != 0)
        o.insert("alarm", QJsonValue::Null);
    // QJsonValue keeps numbers as doubles, so the counter stays exact up to 2^53.
    o.insert("sample", double(sample));
    // The topic takes its pack number from the analog record of the poll.
    return {StateTopic(names, poll.Analog.PackNo), compact(o)};
}

std::vector<RMqttMessage> Discovery(const RMqttNames &names, const RPackIdentity &id, int cells)
{
    TDiscovery d(names, id);
    // Configs come out in this order: table sensors, state binary sensors, flag sensors, then cell
    // sensors.
    for (const RSensor &s : Sensors)
        d.Sensor(QLatin1String(s.Key), caption(s.TextId, s.Fallback), s, QLatin1String(s.Value));
    for (const RBinarySensor &b : StateSensors)
        d.Binary(QLatin1String(b.Key), caption(b.TextId, b.Fallback), b.DeviceClass, b.Icon, b.Reads,
                 QLatin1String(b.Condition));
    flagSensors(d);
    cellSensors(d, cells);
    return std::move(d.Out);
}

bool BelongsToPack(const RMqttNames &names, quint8 pack, const QByteArray &topic)
{
    // The availability topic is matched exactly. A config is matched by shape: five levels, the
    // discovery prefix, any component, this pack's node id, any key, then "config". So
    // "homeassistant/binary_sensor/velmora_home_pack2/any_alarm/config" belongs to pack 2 and not
    // to pack 12, because the whole level is compared. The state topic gives false.
    if (topic == AvailabilityTopic(names, pack))
        return true;
    const QStringList levels = QString::fromUtf8(topic).split(QLatin1Char('/'));
    return levels.size() == 5 && levels[0] == QLatin1String(DiscoveryPrefix) && levels[2] == nodeId(names, pack)
        && levels[4] == QLatin1String("config");
}

} // namespace MqttMessages
