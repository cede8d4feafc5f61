// What the mqtt mode publishes: names cleaned for topics, the state sample
// (poll's JSON plus a running number), and the Home Assistant discovery
// configs, whose templates must read fields the state really carries.

#include "AnalogSample.h"
#include "cli/MqttMessages.h"
#include "cli/MqttOptions.h"
#include "model/TextOper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

namespace {

const RMqttNames Names{QStringLiteral("site/velmora"), QStringLiteral("VLM-01")};

RLivePoll samplePoll(quint8 pack)
{
    RLivePoll p;
    p.Address = pack;
    p.Analog = AnalogSample::Pack(pack, 16, 4, 3);
    p.Analog.PackNo = pack;
    p.Alarm.PackNo = pack;
    return p;
}

QJsonObject json(const QByteArray &payload)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    return doc.isObject() && error.error == QJsonParseError::NoError ? doc.object() : QJsonObject();
}

// The value at a dotted path such as "analog.highest.mv"; undefined when absent.
QJsonValue at(const QJsonObject &root, const QString &path)
{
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
    void initTestCase() { TTextOper().SetLanguage(1); }
    void cleanName_data();
    void cleanName();
    void topics();
    void stateCarriesPollFieldsAndSample();
    void discoveryConfigs();
    void discoveryTemplatesReadTheState();
    void protectionSensorsFollowTheirFlag();
    void captionsInTheChosenLanguage();
};

void tst_MqttMessages::cleanName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clean");
    QTest::newRow("kept") << "VLM-SIM_01" << "VLM-SIM_01";
    QTest::newRow("padding of the controller") << "  VLM 01   " << "VLM_01";
    QTest::newRow("wildcards and separators") << "a/b+c#d" << "a_b_c_d";
    QTest::newRow("ends trimmed") << "#rack#" << "rack";
    QTest::newRow("non-ASCII") << "电池A" << "A";
    QTest::newRow("nothing usable") << "///" << "";
}

void tst_MqttMessages::cleanName()
{
    QFETCH(QString, text);
    QFETCH(QString, clean);
    QCOMPARE(MqttOptions::CleanName(text), clean);
}

void tst_MqttMessages::topics()
{
    QCOMPARE(MqttMessages::StatusTopic(Names), QByteArray("site/velmora/VLM-01/status"));
    QCOMPARE(MqttMessages::StateTopic(Names, 2), QByteArray("site/velmora/VLM-01/pack2/state"));
    QCOMPARE(MqttMessages::AvailabilityTopic(Names, 1), QByteArray("site/velmora/VLM-01/pack1/availability"));
}

void tst_MqttMessages::stateCarriesPollFieldsAndSample()
{
    const RLivePoll p = samplePoll(2);
    const RMqttMessage m = MqttMessages::State(Names, p, 41);
    QCOMPARE(m.Topic, MqttMessages::StateTopic(Names, 2));
    QJsonObject o = json(m.Payload);
    QCOMPARE(o.value("sample").toInteger(), 41);
    o.remove("sample");
    // Apart from the running number, exactly what poll --json prints.
    QCOMPARE(o, QJsonObject(QJsonDocument(CliLiveReport::ToJson(p)).object()));
    QVERIFY(!m.Payload.contains('\n'));
}

void tst_MqttMessages::discoveryConfigs()
{
    const RPackIdentity id{2, QStringLiteral("VLM-SIM-P2"), QStringLiteral("VLM16S"), QStringLiteral("Velmora"), 0x0103};
    const auto configs = MqttMessages::Discovery(Names, id);
    int sensors = 0, binary = 0;
    QSet<QString> uniqueIds;
    for (const RMqttMessage &m : configs) {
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
        QCOMPARE(availability.size(), 2);
        QCOMPARE(availability[0].toObject().value("topic").toString(), QStringLiteral("site/velmora/VLM-01/status"));
        QCOMPARE(availability[1].toObject().value("topic").toString(), QStringLiteral("site/velmora/VLM-01/pack2/availability"));
        QCOMPARE(o.value("availability_mode").toString(), QStringLiteral("all"));
        const QJsonObject device = o.value("device").toObject();
        QCOMPARE(device.value("identifiers").toArray().first().toString(), QStringLiteral("velmora_VLM-01_pack2"));
        QCOMPARE(device.value("serial_number").toString(), QStringLiteral("VLM-SIM-P2"));
        QCOMPARE(device.value("sw_version").toString(), QStringLiteral("259"));
        QCOMPARE(device.value("model").toString(), QStringLiteral("VLM16S"));
        QCOMPARE(device.value("manufacturer").toString(), QStringLiteral("Velmora"));
        QVERIFY(!o.value("name").toString().isEmpty());
    }
    QCOMPARE(sensors, 10);
    int protections = 0;
    for (const StatusFlagInfo &f : StatusFlags)
        protections += f.Style == FlagStyle::Protection;
    QCOMPARE(binary, protections);
    QCOMPARE(qsizetype(uniqueIds.size()), qsizetype(configs.size()));

    // An unknown version, name or maker leaves the field out rather than empty.
    const QJsonObject bare = json(MqttMessages::Discovery(Names, RPackIdentity{1, {}, {}, {}, 0}).front().Payload);
    QCOMPARE(bare.value("device").toObject().keys(), QStringList({"identifiers", "name"}));
}

void tst_MqttMessages::discoveryTemplatesReadTheState()
{
    const RLivePoll p = samplePoll(1);
    const QJsonObject state = json(MqttMessages::State(Names, p, 1).Payload);
    const QRegularExpression field(QStringLiteral("value_json\\.([A-Za-z_.]+)"));
    for (const RMqttMessage &m : MqttMessages::Discovery(Names, RPackIdentity{1, QStringLiteral("X"), {}, {}, 1})) {
        const QString tmpl = json(m.Payload).value("value_template").toString();
        auto it = field.globalMatch(tmpl);
        QVERIFY2(it.hasNext(), qPrintable(tmpl));
        while (it.hasNext()) {
            const QString path = it.next().captured(1);
            QVERIFY2(!at(state, path).isUndefined(), qPrintable(path + QStringLiteral(" in ") + QString::fromUtf8(m.Topic)));
        }
    }
    // The numbers the sensors show.
    QCOMPARE(at(state, "analog.voltage").toDouble(), p.Analog.Voltage.ToDouble());
    QCOMPARE(at(state, "analog.soc").toInt(), int(p.Analog.SOC));
    QCOMPARE(at(state, "analog.temperatures").toArray().size(), 4);
}

void tst_MqttMessages::protectionSensorsFollowTheirFlag()
{
    // The flag a binary sensor looks for appears in the state exactly when its bit is set.
    RLivePoll p = samplePoll(1);
    const QRegularExpression flagName(QStringLiteral("'([A-Za-z0-9]+)' in value_json"));
    for (const RMqttMessage &m : MqttMessages::Discovery(Names, RPackIdentity{1, QStringLiteral("X"), {}, {}, 1})) {
        if (!m.Topic.contains("binary_sensor"))
            continue;
        const QString name = flagName.match(json(m.Payload).value("value_template").toString()).captured(1);
        const StatusFlagInfo *f = FindStatusFlag(name);
        QVERIFY2(f && f->Style == FlagStyle::Protection, qPrintable(name));
        QCOMPARE(json(m.Payload).value("device_class").toString(), QStringLiteral("problem"));
        p.Alarm.Status = {};
        QVERIFY(!at(json(MqttMessages::State(Names, p, 1).Payload), "alarm.flags").toArray().contains(name));
        p.Alarm.Status[f->Flag.Byte] = quint8(1u << f->Flag.Bit);
        QVERIFY(at(json(MqttMessages::State(Names, p, 1).Payload), "alarm.flags").toArray().contains(name));
    }
}

void tst_MqttMessages::captionsInTheChosenLanguage()
{
    const RPackIdentity id{1, QStringLiteral("X"), {}, {}, 1};
    TTextOper().SetLanguage(0);
    const QString zh = json(MqttMessages::Discovery(Names, id).front().Payload).value("name").toString();
    TTextOper().SetLanguage(1);
    const QString en = json(MqttMessages::Discovery(Names, id).front().Payload).value("name").toString();
    QCOMPARE(zh, QStringLiteral("总电压"));
    QCOMPARE(en, QStringLiteral("Pack voltage"));
}

QTEST_GUILESS_MAIN(tst_MqttMessages)
#include "tst_MqttMessages.moc"
