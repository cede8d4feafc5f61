// What the mqtt mode publishes: names cleaned for topics, the state sample
// (poll's JSON plus a running number, null for a failed read), and the Home
// Assistant discovery configs, whose templates must read fields the state
// really carries; which retained topics belong to a pack.

#include "AnalogSample.h"
#include "cli/MqttMessages.h"
#include "cli/MqttOptions.h"
#include "link/DevOper.h"
#include "model/TextOper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

namespace {

// A topic prefix and an installation name. The tests below expect topics built as prefix, name,
// then the rest, and discovery node ids built from the name and the pack.
const RMqttNames Names{QStringLiteral("site/velmora"), QStringLiteral("VLM-01")};

// Builds the poll of one pack from a simulated analog sample; both PackNo fields are set to the
// same number, so the state reports the pack consistently.
RLivePoll samplePoll(quint8 pack)
{
    RLivePoll p;
    p.Address = pack;
    p.Analog = AnalogSample::Pack(pack, 16, 4, 3);
    p.Analog.PackNo = pack;
    p.Alarm.PackNo = pack;
    return p;
}

// Anything that is not valid JSON with an object at the top gives an empty object, so a bad
// payload fails the checks that follow instead of breaking them.
QJsonObject json(const QByteArray &payload)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    return doc.isObject() && error.error == QJsonParseError::NoError ? doc.object() : QJsonObject();
}

// The value at a dotted path such as "analog.highest.mv"; undefined when absent.
QJsonValue at(const QJsonObject &root, const QString &path)
{
    // Walks the path one dotted key at a time from the root. A step that is not an object, or a
    // missing key, gives Undefined, which differs from a null that is present, as for a failed
    // read.
    QJsonValue v = root;
    for (const QString &key : path.split(QLatin1Char('.'))) {
        if (!v.isObject() || !v.toObject().contains(key))
            return QJsonValue(QJsonValue::Undefined);
        v = v.toObject().value(key);
    }
    return v;
}

} // namespace

class tst_MqttMessages : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole test run; captionsInTheChosenLanguage switches to 0 and sets 1
    // again, so later tests still see English captions such as "Cell 16".
    void initTestCase() { TTextOper().SetLanguage(1); }
    void cleanName_data();
    void cleanName();
    void topics();
    void stateCarriesPollFieldsAndSample();
    void failedReadIsNullNotZeros_data();
    void failedReadIsNullNotZeros();
    void discoveryConfigs();
    void discoveryTemplatesReadTheState();
    void flagSensorsFollowTheirFlag();
    void anySensorsListEveryFlagOfTheirStyle();
    void cellSensorsOnRequest();
    void captionsInTheChosenLanguage();
    void belongsToPack_data();
    void belongsToPack();
};

void tst_MqttMessages::cleanName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clean");
    QTest::newRow("kept") << "VLM-SIM_01"
                          << "VLM-SIM_01";
    // The inner space becomes "_" and the outer padding is dropped: "  VLM 01   " gives "VLM_01".
    QTest::newRow("padding of the controller") << "  VLM 01   "
                                               << "VLM_01";
    // The MQTT wildcards "+" and "#" and the level separator "/" each become "_", so a name can
    // neither add topic levels nor act as a wildcard.
    QTest::newRow("wildcards and separators") << "a/b+c#d"
                                              << "a_b_c_d";
    QTest::newRow("ends trimmed") << "#rack#"
                                  << "rack";
    // Characters outside ASCII are dropped, not replaced: "电池A" gives "A".
    QTest::newRow("non-ASCII") << "电池A"
                               << "A";
    // A name made only of separators cleans down to an empty string.
    QTest::newRow("nothing usable") << "///"
                                    << "";
}

void tst_MqttMessages::cleanName()
{
    QFETCH(QString, text);
    QFETCH(QString, clean);
    QCOMPARE(MqttOptions::CleanName(text), clean);
}

void tst_MqttMessages::topics()
{
    // The gateway-wide status sits directly under prefix/name, and the topics of one pack sit
    // under an extra "pack<n>" level.
    QCOMPARE(MqttMessages::StatusTopic(Names), QByteArray("site/velmora/VLM-01/status"));
    QCOMPARE(MqttMessages::StateTopic(Names, 2), QByteArray("site/velmora/VLM-01/pack2/state"));
    QCOMPARE(MqttMessages::AvailabilityTopic(Names, 1), QByteArray("site/velmora/VLM-01/pack1/availability"));
}

void tst_MqttMessages::stateCarriesPollFieldsAndSample()
{
    const RLivePoll p = samplePoll(2);
    // 41 is the running sample number, which the payload carries under "sample".
    const RMqttMessage m = MqttMessages::State(Names, p, 41);
    QCOMPARE(m.Topic, MqttMessages::StateTopic(Names, 2));
    QJsonObject o = json(m.Payload);
    QCOMPARE(o.value("sample").toInteger(), 41);
    // Once "sample" is removed, the rest must match the poll JSON field for field.
    o.remove("sample");
    // Apart from the running number, exactly what poll --json prints.
    QCOMPARE(o, QJsonObject(QJsonDocument(CliLiveReport::ToJson(p)).object()));
    // The payload is compact JSON on a single line.
    QVERIFY(!m.Payload.contains('\n'));
}

void tst_MqttMessages::failedReadIsNullNotZeros_data()
{
    QTest::addColumn<int>("analogResult");
    QTest::addColumn<int>("alarmResult");
    // Any nonzero result counts as a failed read: both NoResponse and 4 must null their section.
    // The rows fail one side at a time, so the side that succeeded must still be an object.
    QTest::newRow("no answer to either") << int(ResultCode::NoResponse) << int(ResultCode::NoResponse);
    QTest::newRow("analog read failed") << int(ResultCode::NoResponse) << 0;
    QTest::newRow("alarm read failed") << 0 << 4;
}

void tst_MqttMessages::failedReadIsNullNotZeros()
{
    QFETCH(int, analogResult);
    QFETCH(int, alarmResult);
    RLivePoll p = samplePoll(1);
    p.AnalogResult = quint8(analogResult);
    p.AlarmResult = quint8(alarmResult);
    const QJsonObject o = json(MqttMessages::State(Names, p, 7).Payload);
    // A failed read is null, not an object full of zeros, so a consumer can tell a missing reading
    // from a reading of zero; isNull and isObject are each checked both ways.
    QCOMPARE(o.value("analog").isNull(), analogResult != 0);
    QCOMPARE(o.value("alarm").isNull(), alarmResult != 0);
    QCOMPARE(o.value("analog").isObject(), analogResult == 0);
    QCOMPARE(o.value("alarm").isObject(), alarmResult == 0);
    // The rest says what happened.
    QCOMPARE(o.value("analogResult").toInt(), analogResult);
    QCOMPARE(o.value("alarmResult").toInt(), alarmResult);
    QCOMPARE(o.value("sample").toInt(), 7);
    QCOMPARE(o.value("pack").toInt(), 1);
}

void tst_MqttMessages::discoveryConfigs()
{
    // Pack in slot 2 with a device code, model, maker and version 0x0103. The sw_version expected
    // below is "259", which is 0x0103 written in decimal: 1*256 + 3.
    const RPackIdentity id{2, QStringLiteral("VLM-SIM-P2"), QStringLiteral("VLM16S"), QStringLiteral("Velmora"),
                           0x0103};
    const auto configs = MqttMessages::Discovery(Names, id);
    int sensors = 0, binary = 0;
    QSet<QString> uniqueIds;
    for (const RMqttMessage &m : configs) {
        // Each discovery topic has five levels: the "homeassistant" prefix, the component, a node
        // id made of the cleaned name and the pack, the object, and "config".
        const QStringList levels = QString::fromUtf8(m.Topic).split(QLatin1Char('/'));
        QCOMPARE(levels.size(), 5);
        QCOMPARE(levels[0], QStringLiteral("homeassistant"));
        QCOMPARE(levels[2], QStringLiteral("velmora_VLM-01_pack2"));
        QCOMPARE(levels[4], QStringLiteral("config"));
        sensors += levels[1] == QLatin1String("sensor");
        binary += levels[1] == QLatin1String("binary_sensor");
        const QJsonObject o = json(m.Payload);
        QVERIFY2(!o.isEmpty(), m.Payload.constData());
        QCOMPARE(o.value("state_topic").toString(), QStringLiteral("site/velmora/VLM-01/pack2/state"));
        uniqueIds << o.value("unique_id").toString();
        const QJsonArray availability = o.value("availability").toArray();
        // Two availability topics with mode "all": an entity counts as available only while both
        // the gateway status and this pack's availability report it so.
        QCOMPARE(availability.size(), 2);
        QCOMPARE(availability[0].toObject().value("topic").toString(), QStringLiteral("site/velmora/VLM-01/status"));
        QCOMPARE(availability[1].toObject().value("topic").toString(),
                 QStringLiteral("site/velmora/VLM-01/pack2/availability"));
        QCOMPARE(o.value("availability_mode").toString(), QStringLiteral("all"));
        const QJsonObject device = o.value("device").toObject();
        QCOMPARE(device.value("identifiers").toArray().first().toString(), QStringLiteral("velmora_VLM-01_pack2"));
        QCOMPARE(device.value("serial_number").toString(), QStringLiteral("VLM-SIM-P2"));
        QCOMPARE(device.value("sw_version").toString(), QStringLiteral("259"));
        QCOMPARE(device.value("model").toString(), QStringLiteral("VLM16S"));
        QCOMPARE(device.value("manufacturer").toString(), QStringLiteral("Velmora"));
        // The device is the pack, named after its device code.
        QCOMPARE(device.value("name").toString(), QStringLiteral("VLM-SIM-P2"));
        QVERIFY(!o.value("name").toString().isEmpty());
        // Both the key of Home Assistant before 2025.10 and its successor, a valid entity id.
        const QString objectId = o.value("object_id").toString();
        QCOMPARE(objectId, o.value("unique_id").toString());
        QCOMPARE(o.value("default_entity_id").toString(),
                 levels[1] + QLatin1Char('.') + objectId.toLower().replace(QLatin1Char('-'), QLatin1Char('_')));
        // After the dot only lowercase letters and digits are allowed, in parts joined by single
        // underscores.
        QVERIFY(QRegularExpression(QStringLiteral("^[a-z_]+\\.[a-z0-9]+(_[a-z0-9]+)*$"))
                    .match(o.value("default_entity_id").toString())
                    .hasMatch());
        // Every config of the plain sensor component must carry a state_class; binary sensors are
        // not checked for it.
        if (levels[1] == QLatin1String("sensor"))
            QVERIFY2(o.contains("state_class"), m.Topic.constData());
    }
    // Thirteen plain sensors when no cell sensors are asked for.
    QCOMPARE(sensors, 13);
    int flags = 0;
    // Counts the flags whose style is not State; each of them gets its own binary sensor, added to
    // the seven fixed ones.
    for (const StatusFlagInfo &f : StatusFlags)
        flags += f.Style != FlagStyle::State;
    // balancing, CFET, DFET, charging, discharging, any alarm, any protection, one per flag
    QCOMPARE(binary, 7 + flags);
    // If the set of unique ids is as large as the list of configs, no unique_id repeats.
    QCOMPARE(qsizetype(uniqueIds.size()), qsizetype(configs.size()));

    // An unknown code, version, name or maker leaves the field out rather than
    // empty; the device is then named after the installation and slot.
    const QJsonObject bare = json(MqttMessages::Discovery(Names, RPackIdentity{1, {}, {}, {}, 0}).front().Payload);
    QCOMPARE(bare.value("device").toObject().keys(), QStringList({"identifiers", "name"}));
    // The fallback name is the installation name, "pack" and the slot: "VLM-01 pack 1".
    QCOMPARE(bare.value("device").toObject().value("name").toString(), QStringLiteral("VLM-01 pack 1"));
}

void tst_MqttMessages::discoveryTemplatesReadTheState()
{
    const RLivePoll p = samplePoll(1);
    const QJsonObject state = json(MqttMessages::State(Names, p, 1).Payload);
    // The capture takes letters, underscores and dots after "value_json.", so
    // "value_json.analog.cells[15]" is checked as "analog.cells"; at() cannot index into arrays.
    const QRegularExpression field(QStringLiteral("value_json\\.([A-Za-z_.]+)"));
    // The identity does not matter here; only the templates of the configs are read.
    for (const RMqttMessage &m : MqttMessages::Discovery(Names, RPackIdentity{1, QStringLiteral("X"), {}, {}, 1})) {
        const QString tmpl = json(m.Payload).value("value_template").toString();
        auto it = field.globalMatch(tmpl);
        // Every discovery template must read at least one field of the state.
        QVERIFY2(it.hasNext(), qPrintable(tmpl));
        while (it.hasNext()) {
            const QString path = it.next().captured(1);
            // A path that is missing from a real state message would leave the sensor without a
            // value.
            QVERIFY2(!at(state, path).isUndefined(),
                     qPrintable(path + QStringLiteral(" in ") + QString::fromUtf8(m.Topic)));
        }
    }
    // The numbers the sensors show.
    QCOMPARE(at(state, "analog.voltage").toDouble(), p.Analog.Voltage.ToDouble());
    QCOMPARE(at(state, "analog.soc").toInt(), int(p.Analog.SOC));
    QCOMPARE(at(state, "analog.temperatures").toArray().size(), 4);
}

void tst_MqttMessages::flagSensorsFollowTheirFlag()
{
    // The flag a binary sensor looks for appears in the state exactly when its bit is set.
    RLivePoll p = samplePoll(1);
    // Binary sensor templates test whether a quoted flag name appears in value_json; the capture
    // is that name.
    const QRegularExpression flagName(QStringLiteral("'([A-Za-z0-9]+)' in value_json"));
    QSet<QString> covered;
    for (const RMqttMessage &m : MqttMessages::Discovery(Names, RPackIdentity{1, QStringLiteral("X"), {}, {}, 1})) {
        const QString name = flagName.match(json(m.Payload).value("value_template").toString()).captured(1);
        // Plain sensors, and binary sensors whose template names no single flag this way, are
        // skipped.
        if (!m.Topic.contains("binary_sensor") || name.isEmpty())
            continue;
        const StatusFlagInfo *f = FindStatusFlag(name);
        QVERIFY2(f, qPrintable(name));
        covered << name;
        // Only flags of a style other than State must show as a problem.
        if (f->Style != FlagStyle::State)
            QCOMPARE(json(m.Payload).value("device_class").toString(), QStringLiteral("problem"));
        // The status bytes are cleared first, so the flag must be absent; then only its bit is
        // set, so Byte 2 with Bit 3 stores 0x08 in Status[2], and the flag must appear.
        p.Alarm.Status = {};
        QVERIFY(!at(json(MqttMessages::State(Names, p, 1).Payload), "alarm.flags").toArray().contains(name));
        p.Alarm.Status[f->Flag.Byte] = quint8(1u << f->Flag.Bit);
        QVERIFY(at(json(MqttMessages::State(Names, p, 1).Payload), "alarm.flags").toArray().contains(name));
    }
    // Every alarm and protection, and the switch and direction states.
    for (const StatusFlagInfo &f : StatusFlags)
        if (f.Style != FlagStyle::State)
            QVERIFY2(covered.contains(f.Name.toString()), qPrintable(f.Name.toString()));
    for (const char *state : {"CfetOn", "DfetOn", "Charging", "Discharging"})
        QVERIFY2(covered.contains(QLatin1String(state)), state);
}

void tst_MqttMessages::anySensorsListEveryFlagOfTheirStyle()
{
    // Matches any quoted word; only names that FindStatusFlag knows are kept, so other quoted text
    // in the template is ignored.
    const QRegularExpression quoted(QStringLiteral("'([A-Za-z0-9]+)'"));
    for (const auto &[key, style] :
         {std::pair{"any_alarm", FlagStyle::Alarm}, std::pair{"any_protection", FlagStyle::Protection}}) {
        QString tmpl;
        for (const RMqttMessage &m : MqttMessages::Discovery(Names, RPackIdentity{1, QStringLiteral("X"), {}, {}, 1}))
            if (m.Topic.endsWith(QByteArray("/") + key + "/config"))
                tmpl = json(m.Payload).value("value_template").toString();
        // The "any" sensor must exist, or its template stays empty.
        QVERIFY2(!tmpl.isEmpty(), key);
        QSet<QString> listed, expected;
        for (auto it = quoted.globalMatch(tmpl); it.hasNext();)
            if (const QString name = it.next().captured(1); FindStatusFlag(name))
                listed << name;
        for (const StatusFlagInfo &f : StatusFlags)
            if (f.Style == style)
                expected << f.Name.toString();
        // Set equality: the template names every flag of that style and no flag of another style.
        QCOMPARE(listed, expected);
    }
}

void tst_MqttMessages::cellSensorsOnRequest()
{
    const RPackIdentity id{1, QStringLiteral("X"), {}, {}, 1};
    const auto without = MqttMessages::Discovery(Names, id);
    // The third argument asks for cell sensors, one per cell: 16 adds 16 configs after the others,
    // so back() is the last cell.
    const auto with = MqttMessages::Discovery(Names, id, 16);
    QCOMPARE(with.size(), without.size() + 16);
    const QJsonObject last = json(with.back().Payload);
    // Cell numbers are 1-based and padded to three digits in the topic, while the template index
    // is 0-based: cell 16 reads cells[15].
    QCOMPARE(with.back().Topic, QByteArray("homeassistant/sensor/velmora_VLM-01_pack1/cell_016/config"));
    QCOMPARE(last.value("unit_of_measurement").toString(), QStringLiteral("mV"));
    QCOMPARE(last.value("device_class").toString(), QStringLiteral("voltage"));
    QVERIFY(last.value("value_template").toString().contains(QStringLiteral("value_json.analog.cells[15]")));
    QCOMPARE(last.value("name").toString(), QStringLiteral("Cell 16"));
    const QRegularExpression cellTopic(QStringLiteral("/cell_\\d{3}/"));
    // Without a cell count no topic of the form "/cell_ddd/" appears.
    for (const RMqttMessage &m : without)
        QVERIFY2(!cellTopic.match(QString::fromUtf8(m.Topic)).hasMatch(), m.Topic.constData());
}

void tst_MqttMessages::belongsToPack_data()
{
    QTest::addColumn<QByteArray>("topic");
    QTest::addColumn<bool>("belongs");
    QTest::newRow("its availability") << QByteArray("site/velmora/VLM-01/pack1/availability") << true;
    QTest::newRow("its config") << QByteArray("homeassistant/sensor/velmora_VLM-01_pack1/voltage/config") << true;
    QTest::newRow("its flag") << QByteArray("homeassistant/binary_sensor/velmora_VLM-01_pack1/any_alarm/config")
                              << true;
    // "pack10" must not count as pack 1 just because it starts with "pack1"; the node level has to
    // match whole.
    QTest::newRow("pack 10 is not pack 1")
        << QByteArray("homeassistant/sensor/velmora_VLM-01_pack10/voltage/config") << false;
    QTest::newRow("another installation")
        << QByteArray("homeassistant/sensor/velmora_VLM-02_pack1/voltage/config") << false;
    // The same levels without the configured prefix do not belong to the pack.
    QTest::newRow("another prefix") << QByteArray("velmora/VLM-01/pack1/availability") << false;
    // The gateway-wide status topic belongs to no pack.
    QTest::newRow("the status") << QByteArray("site/velmora/VLM-01/status") << false;
}

void tst_MqttMessages::belongsToPack()
{
    QFETCH(QByteArray, topic);
    QFETCH(bool, belongs);
    QCOMPARE(MqttMessages::BelongsToPack(Names, 1, topic), belongs);
}

void tst_MqttMessages::captionsInTheChosenLanguage()
{
    const RPackIdentity id{1, QStringLiteral("X"), {}, {}, 1};
    // Language 0 gives the Chinese caption and language 1 the English one for the same first
    // config.
    TTextOper().SetLanguage(0);
    const QString zh = json(MqttMessages::Discovery(Names, id).front().Payload).value("name").toString();
    // Setting 1 again leaves English captions for the tests that run after this one.
    TTextOper().SetLanguage(1);
    const QString en = json(MqttMessages::Discovery(Names, id).front().Payload).value("name").toString();
    QCOMPARE(zh, QStringLiteral("总电压"));
    QCOMPARE(en, QStringLiteral("Pack voltage"));
}

QTEST_GUILESS_MAIN(tst_MqttMessages)
#include "tst_MqttMessages.moc"
