#include "cli/MqttMessages.h"

#include "cli/MqttOptions.h"
#include "model/TextIds.h"
#include "model/TextOper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A sensor of the state JSON: its key, caption, unit and how Home Assistant reads it.
struct RSensor
{
    const char *Key;
    quint16 TextId;     // 0: the fallback is the caption in every language
    const char *Fallback;
    const char *Unit;
    const char *DeviceClass; // nullptr: none
    const char *Icon;        // nullptr: the device class's
    const char *Template;
};

constexpr RSensor Sensors[] = {
    {"voltage", TextId::PackVoltage, "Pack voltage", "V", "voltage", nullptr, "{{ value_json.analog.voltage }}"},
    {"current", TextId::PackCurrent, "Pack current", "A", "current", nullptr, "{{ value_json.analog.current }}"},
    {"soc", 0, "SOC", "%", "battery", nullptr, "{{ value_json.analog.soc }}"},
    {"soh", 0, "SOH", "%", nullptr, "mdi:battery-heart-variant", "{{ value_json.analog.soh }}"},
    {"remaining_capacity", TextId::RemainCapacity, "Remaining capacity", "Ah", nullptr, "mdi:battery-50",
     "{{ value_json.analog.remainCapacity }}"},
    {"full_capacity", TextId::FullCapacity, "Full capacity", "Ah", nullptr, "mdi:battery",
     "{{ value_json.analog.fullCapacity }}"},
    {"highest_cell", TextId::HighestVoltage, "Highest cell", "mV", "voltage", nullptr, "{{ value_json.analog.highest.mv }}"},
    {"lowest_cell", TextId::LowestVoltage, "Lowest cell", "mV", "voltage", nullptr, "{{ value_json.analog.lowest.mv }}"},
    {"cell_spread", TextId::CellSpread, "Cell spread", "mV", "voltage", nullptr,
     "{{ value_json.analog.highest.mv - value_json.analog.lowest.mv }}"},
    {"hottest_sensor", TextId::HottestSensor, "Hottest sensor", "°C", "temperature", nullptr,
     "{{ value_json.analog.temperatures | max | default(none) }}"},
};

QString caption(quint16 id, const char *fallback)
{
    const QString text = id == 0 ? QString() : TTextOper().GetText(id);
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

// CellOverVoltageProtect -> cell_over_voltage_protect
QString snakeCase(QStringView name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.isUpper() && i > 0 && !name[i - 1].isUpper())
            out += QLatin1Char('_');
        out += c.toLower();
    }
    return out;
}

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString packTopic(const RMqttNames &names, quint8 pack, const char *leaf)
{
    return QStringLiteral("%1/%2/pack%3/%4").arg(names.Prefix, names.Name).arg(pack).arg(QLatin1String(leaf));
}

// Home Assistant ids of a pack: unique across gateways as long as names are.
QString nodeId(const RMqttNames &names, quint8 pack)
{
    return QStringLiteral("velmora_%1_pack%2").arg(names.Name).arg(pack);
}

QJsonObject device(const RMqttNames &names, const RPackIdentity &id)
{
    QJsonObject d{
        {"identifiers", QJsonArray{nodeId(names, id.Pack)}},
        {"name", QStringLiteral("%1 pack %2").arg(names.Name).arg(id.Pack)},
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

// The fields every entity of a pack shares.
QJsonObject entity(const RMqttNames &names, const RPackIdentity &id, const QString &key, const QString &title)
{
    return {
        {"name", title},
        {"unique_id", nodeId(names, id.Pack) + QLatin1Char('_') + key},
        {"object_id", nodeId(names, id.Pack) + QLatin1Char('_') + key},
        {"state_topic", packTopic(names, id.Pack, "state")},
        {"availability", QJsonArray{QJsonObject{{"topic", QString::fromUtf8(MqttMessages::StatusTopic(names))}},
                                    QJsonObject{{"topic", packTopic(names, id.Pack, "availability")}}}},
        {"availability_mode", "all"},
        {"device", device(names, id)},
        {"origin", QJsonObject{{"name", "velmora-cli"}}},
    };
}

RMqttMessage config(const char *component, const RMqttNames &names, quint8 pack, const QString &key, const QJsonObject &body)
{
    const QString topic = QStringLiteral("%1/%2/%3/%4/config")
                              .arg(QLatin1String(MqttMessages::DiscoveryPrefix), QLatin1String(component), nodeId(names, pack), key);
    return {topic.toUtf8(), compact(body)};
}

} // namespace

namespace MqttMessages {

QByteArray StatusTopic(const RMqttNames &names)
{
    return QStringLiteral("%1/%2/status").arg(names.Prefix, names.Name).toUtf8();
}

QByteArray StateTopic(const RMqttNames &names, quint8 pack)
{
    return packTopic(names, pack, "state").toUtf8();
}

QByteArray AvailabilityTopic(const RMqttNames &names, quint8 pack)
{
    return packTopic(names, pack, "availability").toUtf8();
}

RMqttMessage State(const RMqttNames &names, const RLivePoll &poll, quint64 sample)
{
    QJsonObject o = CliLiveReport::ToJson(poll);
    o.insert("sample", double(sample));
    return {StateTopic(names, poll.Analog.PackNo), compact(o)};
}

std::vector<RMqttMessage> Discovery(const RMqttNames &names, const RPackIdentity &id)
{
    std::vector<RMqttMessage> out;
    for (const RSensor &s : Sensors) {
        QJsonObject body = entity(names, id, QLatin1String(s.Key), caption(s.TextId, s.Fallback));
        body.insert("unit_of_measurement", QString::fromUtf8(s.Unit));
        body.insert("state_class", "measurement");
        body.insert("value_template", QLatin1String(s.Template));
        if (s.DeviceClass)
            body.insert("device_class", QLatin1String(s.DeviceClass));
        if (s.Icon)
            body.insert("icon", QLatin1String(s.Icon));
        out.push_back(config("sensor", names, id.Pack, QLatin1String(s.Key), body));
    }
    const TTextOper texts;
    for (const StatusFlagInfo &f : StatusFlags) {
        if (f.Style != FlagStyle::Protection)
            continue;
        const QString key = snakeCase(f.Name);
        const QString text = texts.GetText(quint16(f.TextId));
        QJsonObject body = entity(names, id, key, text.isEmpty() ? f.Caption.toString() : text);
        body.insert("device_class", "problem");
        body.insert("value_template",
                    QStringLiteral("{{ 'ON' if '%1' in value_json.alarm.flags else 'OFF' }}").arg(f.Name));
        out.push_back(config("binary_sensor", names, id.Pack, key, body));
    }
    return out;
}

} // namespace MqttMessages
