// velmora-cli mqtt against the simulator program and a mosquitto broker of
// the test's own: the published state is what the packs answered, discovery
// configs stay retained and are valid, the last will shows when the tool is
// killed, a broker away for 10 s mid-run costs no sample and no order, only
// reads reach the packs, and a broker that cannot be used at the start is a
// clear message.

#include "CliRunner.h"
#include "MosquittoBroker.h"
#include "MqttSubscriber.h"
#include "SimLauncher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>

namespace {

constexpr int Generous = 120000; // ms; the machine may be busy

QJsonObject json(const QByteArray &payload)
{
    return QJsonDocument::fromJson(payload).object();
}

// Sample numbers of a pack's state topic in the order they first arrived. A
// copy of a sample seen before (QoS 1 delivers at least once: after a lost
// acknowledgement, or again from a restarted broker) is left out, so a lost
// sample is missing here and a reordered one is out of place.
QList<int> samples(const MqttSubscriber &sub, const QByteArray &topic)
{
    QList<int> out;
    QSet<int> seen;
    for (const RReceived &m : sub.On(topic)) {
        const int n = json(m.Payload).value("sample").toInt();
        if (!seen.contains(n))
            out << n;
        seen << n;
    }
    return out;
}

QList<int> range(int first, int last)
{
    QList<int> out;
    for (int i = first; i <= last; ++i)
        out << i;
    return out;
}

// CID2 of every request the simulator logged (--verbose), as two hex digits.
QSet<QString> commandsSeen(const QString &simLog)
{
    QSet<QString> cid2;
    static const QRegularExpression request(QStringLiteral("^<- ~[0-9A-F]{6}([0-9A-F]{2})"), QRegularExpression::MultilineOption);
    for (auto it = request.globalMatch(simLog); it.hasNext();)
        cid2 << it.next().captured(1);
    return cid2;
}

} // namespace

class tst_CliMqtt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void publishesWhatThePacksAnswer();
    void lastWillWhenKilled();
    void brokerAwayTenSecondsLosesNothing();
    void startProblems_data();
    void startProblems();

private:
    CliRunner runner;
};

void tst_CliMqtt::initTestCase()
{
    QVERIFY2(QFileInfo(CliRunner::ProgramPath()).isExecutable(), qPrintable(CliRunner::ProgramPath()));
    QVERIFY2(QFileInfo(MosquittoBroker::ProgramPath()).isExecutable(), "mosquitto is not installed (scripts/install-deps.sh)");
}

void tst_CliMqtt::publishesWhatThePacksAnswer()
{
    SimLauncher sim;
    QVERIFY2(sim.Start({"--fast", "--hold", "--verbose", "--packs", "1,2", "--cells", "255,16", "--temps", "48,4",
                        "--soc", "70,40", "--capacity", "200,100"}),
             qPrintable(sim.ErrorOutput()));
    MosquittoBroker broker;
    QVERIFY(broker.Start());
    MqttSubscriber sub;
    QVERIFY(sub.Start(broker.Port(), "velmora/#"));
    QTRY_VERIFY_WITH_TIMEOUT(sub.Subscribed(), Generous);

    const RCliRun r = runner.Run({"--port", sim.DevicePath(), "--address", "auto", "mqtt", "--broker", broker.HostPort(),
                                  "--count", "2", "--interval", "0"}, Generous);
    QVERIFY2(r.ExitCode == 0, r.Describe());
    QVERIFY2(r.Err.contains("4 samples delivered, 0 dropped, 0 undelivered"), r.Describe());

    // The installation is named after the first pack's device code.
    const QByteArray base = "velmora/VLM-SIM-P1-255S/";
    QTRY_COMPARE_WITH_TIMEOUT(samples(sub, base + "pack2/state"), range(1, 2), Generous);
    QCOMPARE(samples(sub, base + "pack1/state"), range(1, 2));
    const QJsonObject pack1 = json(sub.On(base + "pack1/state").back().Payload);
    const QJsonObject pack2 = json(sub.On(base + "pack2/state").back().Payload);
    QCOMPARE(pack1.value("pack").toInt(), 1);
    QCOMPARE(pack1.value("analogResult").toInt(), 0);
    const QJsonObject a1 = pack1.value("analog").toObject(), a2 = pack2.value("analog").toObject();
    QCOMPARE(a1.value("cells").toArray().size(), 255);
    QCOMPARE(a1.value("temperatures").toArray().size(), 48);
    QCOMPARE(a1.value("soc").toInt(), 70);
    QCOMPARE(a1.value("fullCapacity").toDouble(), 196.0); // 98 % of the design capacity
    QCOMPARE(a2.value("cells").toArray().size(), 16);
    QCOMPARE(a2.value("soc").toInt(), 40);
    QCOMPARE(sub.Last(base + "pack1/availability"), QByteArray("online"));
    QTRY_COMPARE_WITH_TIMEOUT(sub.Last(base + "status"), QByteArray("offline"), Generous); // said on the way out

    // The same values poll prints for the held packs.
    const RCliRun poll = runner.Run({"--port", sim.DevicePath(), "--address", "auto", "--json", "poll"}, Generous);
    QVERIFY2(poll.ExitCode == 0 && poll.Json().size() == 2, poll.Describe());
    QCOMPARE(poll.Json()[0].value("analog").toObject(), a1);
    QCOMPARE(poll.Json()[1].value("analog").toObject(), a2);
    QCOMPARE(poll.Json()[0].value("alarm").toObject(), pack1.value("alarm").toObject());

    // Only reads went to the packs: analog values, alarm state, device code, device information.
    QTRY_COMPARE_WITH_TIMEOUT(commandsSeen(sim.ErrorOutput()), QSet<QString>({"42", "44", "E9", "51"}), Generous);

    // Discovery configs are retained: a subscriber that comes later gets them all.
    MqttSubscriber late;
    QVERIFY(late.Start(broker.Port(), "homeassistant/#"));
    QTRY_COMPARE_WITH_TIMEOUT(int(late.Messages().size()), 2 * (10 + 17), Generous);
    QSet<QString> devices;
    for (const RReceived &m : late.Messages()) {
        QVERIFY(m.Retained);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(m.Payload, &error);
        QVERIFY2(error.error == QJsonParseError::NoError && doc.isObject(), m.Topic.constData());
        const QJsonObject device = doc.object().value("device").toObject();
        devices << device.value("serial_number").toString();
        QCOMPARE(device.value("model").toString(), QStringLiteral("SIM-BMS"));
        QCOMPARE(device.value("manufacturer").toString(), QStringLiteral("Velmora Simulator"));
        QCOMPARE(device.value("sw_version").toString(), QStringLiteral("259"));
        QVERIFY(doc.object().value("state_topic").toString().startsWith(QString::fromUtf8(base)));
    }
    QCOMPARE(devices, QSet<QString>({"VLM-SIM-P1-255S", "VLM-SIM-P2-16S"}));
    QCOMPARE(sim.Stop(), 0);
}

void tst_CliMqtt::lastWillWhenKilled()
{
    SimLauncher sim;
    QVERIFY2(sim.Start({"--fast"}), qPrintable(sim.ErrorOutput()));
    MosquittoBroker broker;
    QVERIFY(broker.Start());
    MqttSubscriber sub;
    QVERIFY(sub.Start(broker.Port(), "velmora/#"));
    QTRY_VERIFY_WITH_TIMEOUT(sub.Subscribed(), Generous);

    QProcess tool;
    runner.Start(tool, {"--port", sim.DevicePath(), "mqtt", "--broker", broker.HostPort(), "--name", "site 4",
                        "--interval", "100"});
    QTRY_COMPARE_WITH_TIMEOUT(sub.Last("velmora/site_4/status"), QByteArray("online"), Generous);
    QTRY_VERIFY_WITH_TIMEOUT(!sub.On("velmora/site_4/pack1/state").empty(), Generous);
    ::kill(pid_t(tool.processId()), SIGKILL);
    QVERIFY(tool.waitForFinished(Generous));
    QTRY_COMPARE_WITH_TIMEOUT(sub.Last("velmora/site_4/status"), QByteArray("offline"), Generous);
    QCOMPARE(sim.Stop(), 0);
}

void tst_CliMqtt::brokerAwayTenSecondsLosesNothing()
{
    SimLauncher sim;
    QVERIFY2(sim.Start({"--fast", "--packs", "1,2"}), qPrintable(sim.ErrorOutput()));
    // The broker keeps the subscriber's session across its restart.
    MosquittoBroker broker;
    broker.SetExtraConfig({"persistence true", "persistence_location %DIR%/"});
    QVERIFY(broker.Start());
    MqttSubscriber sub(QStringLiteral("tst-climqtt-keeper"), false);
    QVERIFY(sub.Start(broker.Port(), "velmora/rack/+/state"));
    QTRY_VERIFY_WITH_TIMEOUT(sub.Subscribed(), Generous);

    QProcess tool;
    runner.Start(tool, {"--port", sim.DevicePath(), "--address", "auto", "mqtt", "--broker", broker.HostPort(),
                        "--name", "rack", "--interval", "100"});
    QTRY_VERIFY_WITH_TIMEOUT(samples(sub, "velmora/rack/pack2/state").size() >= 3, Generous);

    QVERIFY(broker.Stop());
    QTest::qWait(10000); // the outage; polling goes on meanwhile
    QVERIFY(broker.Start());

    // Samples taken while the broker was away come after reconnecting...
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += tool.readAllStandardError()).contains("connected again; delivering"), Generous);
    const QRegularExpression waiting(QStringLiteral("delivering (\\d+) waiting samples"));
    QVERIFY2(waiting.match(QString::fromUtf8(err)).captured(1).toInt() > 0, err.constData());
    // ... and then new ones; stop once some have arrived.
    const int afterOutage = int(samples(sub, "velmora/rack/pack1/state").size()) + 3;
    QTRY_VERIFY_WITH_TIMEOUT(samples(sub, "velmora/rack/pack1/state").size() >= afterOutage, Generous);
    tool.terminate();
    QVERIFY(tool.waitForFinished(Generous));
    err += tool.readAllStandardError();
    QVERIFY2(tool.exitCode() == 0, err.constData());

    // Every sample of the run, once and in order, for both packs.
    const QRegularExpression summary(QStringLiteral("(\\d+) samples delivered, 0 dropped, 0 undelivered"));
    const int delivered = summary.match(QString::fromUtf8(err)).captured(1).toInt();
    QTRY_COMPARE_WITH_TIMEOUT(int(samples(sub, "velmora/rack/pack1/state").size() + samples(sub, "velmora/rack/pack2/state").size()),
                              delivered, Generous);
    for (const QByteArray &topic : {QByteArray("velmora/rack/pack1/state"), QByteArray("velmora/rack/pack2/state")}) {
        const QList<int> seen = samples(sub, topic);
        QCOMPARE(seen, range(1, int(seen.size())));
    }
    QCOMPARE(sim.Stop(), 0);
}

void tst_CliMqtt::startProblems_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("fragment");
    QTest::newRow("nothing listening") << "unreachable" << 1 << "cannot reach the MQTT broker 127.0.0.1:";
    QTest::newRow("wrong password in the file") << "wrong-file" << 1 << "not authorised";
    QTest::newRow("right password in the file") << "right-file" << 0 << "1 samples delivered";
    QTest::newRow("right password in the environment") << "right-env" << 0 << "1 samples delivered";
    QTest::newRow("no password at all") << "no-password" << 1 << "not authorised";
    QTest::newRow("no pack to name the installation") << "silent-pack" << 1 << "give --name";
}

void tst_CliMqtt::startProblems()
{
    QFETCH(QString, kind);
    QFETCH(int, exitCode);
    QFETCH(QString, fragment);
    SimLauncher sim;
    QVERIFY2(sim.Start(kind == "silent-pack" ? QStringList{"--fast", "--packs", "2"} : QStringList{"--fast"}),
             qPrintable(sim.ErrorOutput()));
    MosquittoBroker broker;
    QFile passwords(broker.Folder() + "/passwords");
    QVERIFY(passwords.open(QIODevice::WriteOnly));
    passwords.close();
    QProcess passwd;
    passwd.start("mosquitto_passwd", {"-b", passwords.fileName(), "gateway", "s3cret"});
    QVERIFY(passwd.waitForFinished(Generous) && passwd.exitCode() == 0);
    broker.SetExtraConfig({"allow_anonymous false", "password_file %DIR%/passwords"});
    if (kind != "unreachable")
        QVERIFY(broker.Start());

    QTemporaryDir dir;
    QFile file(dir.filePath("mqtt-password"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kind == "wrong-file" ? "guess\n" : "s3cret\n");
    file.close();
    QStringList args{"--port", sim.DevicePath(), "mqtt", "--count", "1", "--username", "gateway", "--broker",
                     kind == "unreachable" ? QStringLiteral("127.0.0.1:%1").arg(MosquittoBroker::FreePort()) : broker.HostPort()};
    if (kind.endsWith("-file"))
        args << "--password-file" << file.fileName();
    CliRunner local;
    local.Environment().remove("VELMORA_MQTT_PASSWORD");
    if (kind == "right-env")
        local.Environment().insert("VELMORA_MQTT_PASSWORD", "s3cret");
    const RCliRun r = local.Run(args, Generous);
    QVERIFY2(r.ExitCode == exitCode, r.Describe());
    QVERIFY2(r.Err.contains(fragment), r.Describe());
    QVERIFY2(!r.Err.contains("s3cret") && !r.Out.contains("s3cret"), r.Describe());
    QCOMPARE(sim.Stop(), 0);
}

QTEST_GUILESS_MAIN(tst_CliMqtt)
#include "tst_CliMqtt.moc"
