// velmora-cli mqtt against the simulator program and a mosquitto broker of
// the test's own: the published state is what the packs answered, discovery
// configs stay retained and are valid, the last will shows when the tool is
// killed, a broker away for 10 s mid-run costs no sample and no order, only
// reads reach the packs, and a broker that cannot be used at the start is a
// clear message. Across restarts the gateway keeps its name and topics (a
// silent first pack makes no second set), empties the configs of packs and
// names it no longer serves, and a pack that misses one sweep stays available.

#include "CliRunner.h"
#include "cli/MqttMessages.h"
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

QJsonObject json(const QByteArray &payload) { return QJsonDocument::fromJson(payload).object(); }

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

// Topics holding a retained message now, as a subscriber that comes later sees
// them; waits until `expected` have arrived (an empty payload is no message),
// and a little more for any beyond them.
QSet<QByteArray> retainedNow(quint16 port, const QString &filter, int expected)
{
    MqttSubscriber late;
    if (!late.Start(port, filter))
        return {};
    QSet<QByteArray> topics;
    const auto collect = [&] {
        topics.clear();
        for (const RReceived &m : late.Messages())
            if (m.Retained)
                topics << m.Topic;
        return int(topics.size());
    };
    if (!QTest::qWaitFor([&] { return collect() >= expected; }, Generous))
        return topics; // the caller's comparison shows what is missing
    // Nothing more than that comes.
    QTest::qWait(500);
    collect();
    return topics;
}

// Discovery configs of one pack as the gateway makes them.
int configsPerPack(int cellSensors = 0)
{
    return int(MqttMessages::Discovery({"velmora", "x"}, RPackIdentity{1, "X", {}, {}, 1}, cellSensors).size());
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
    static const QRegularExpression request(QStringLiteral("^<- ~[0-9A-F]{6}([0-9A-F]{2})"),
                                            QRegularExpression::MultilineOption);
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
    void nameKeptWhenTheFirstPackIsSilent();
    void configsNoLongerServedAreEmptied();
    void oneFailedSweepKeepsThePackAvailable_data();
    void oneFailedSweepKeepsThePackAvailable();
    void silentPackLogsOnceNotPerRead();

private:
    CliRunner runner;
};

void tst_CliMqtt::initTestCase()
{
    QVERIFY2(QFileInfo(CliRunner::ProgramPath()).isExecutable(), qPrintable(CliRunner::ProgramPath()));
    QVERIFY2(QFileInfo(MosquittoBroker::ProgramPath()).isExecutable(),
             "mosquitto is not installed (scripts/install-deps.sh)");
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

    const RCliRun r = runner.Run({"--port", sim.DevicePath(), "--address", "auto", "mqtt", "--broker",
                                  broker.HostPort(), "--count", "2", "--interval", "0"},
                                 Generous);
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
    QTRY_COMPARE_WITH_TIMEOUT(int(late.Messages().size()), 2 * configsPerPack(), Generous);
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
        // Each pack's device is named after its own device code.
        QCOMPARE(device.value("name").toString(), device.value("serial_number").toString());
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
    runner.Start(
        tool,
        {"--port", sim.DevicePath(), "mqtt", "--broker", broker.HostPort(), "--name", "site 4", "--interval", "100"});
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
    runner.Start(tool,
                 {"--port", sim.DevicePath(), "--address", "auto", "mqtt", "--broker", broker.HostPort(), "--name",
                  "rack", "--interval", "100"});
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
    QTRY_COMPARE_WITH_TIMEOUT(
        int(samples(sub, "velmora/rack/pack1/state").size() + samples(sub, "velmora/rack/pack2/state").size()),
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
    QTest::newRow("right password as a systemd credential") << "right-credential" << 0 << "1 samples delivered";
    QTest::newRow("credential beaten by the password file") << "wrong-file-right-credential" << 1 << "not authorised";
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
    QFile file(dir.filePath("gateway-password"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kind.startsWith("wrong-file") ? "guess\n" : "s3cret\n");
    file.close();
    QFile credential(dir.filePath("mqtt-password"));
    QVERIFY(credential.open(QIODevice::WriteOnly));
    credential.write("s3cret\n");
    credential.close();
    QStringList args{"--port",
                     sim.DevicePath(),
                     "mqtt",
                     "--count",
                     "1",
                     "--username",
                     "gateway",
                     "--broker",
                     kind == "unreachable" ? QStringLiteral("127.0.0.1:%1").arg(MosquittoBroker::FreePort())
                                           : broker.HostPort()};
    if (kind.startsWith("wrong-file") || kind == "right-file")
        args << "--password-file" << file.fileName();
    CliRunner local;
    local.Environment().remove("VELMORA_MQTT_PASSWORD");
    if (kind == "right-env")
        local.Environment().insert("VELMORA_MQTT_PASSWORD", "s3cret");
    if (kind.endsWith("credential"))
        local.Environment().insert("CREDENTIALS_DIRECTORY", dir.path());
    const RCliRun r = local.Run(args, Generous);
    QVERIFY2(r.ExitCode == exitCode, r.Describe());
    QVERIFY2(r.Err.contains(fragment), r.Describe());
    QVERIFY2(!r.Err.contains("s3cret") && !r.Out.contains("s3cret"), r.Describe());
    QCOMPARE(sim.Stop(), 0);
}

void tst_CliMqtt::nameKeptWhenTheFirstPackIsSilent()
{
    // The same port (a fixed link to the simulator) in both runs.
    QTemporaryDir dir;
    const QString bus = dir.filePath("bus");
    MosquittoBroker broker;
    QVERIFY(broker.Start());
    CliRunner local;
    const QStringList args{"--port",          bus,       "--address", "auto",       "mqtt", "--broker",
                           broker.HostPort(), "--count", "2",         "--interval", "0"};
    QSet<QByteArray> first;
    {
        SimLauncher sim;
        QVERIFY2(sim.Start({"--fast", "--packs", "1,2", "--link", bus}), qPrintable(sim.ErrorOutput()));
        const RCliRun r = local.Run(args, Generous);
        QVERIFY2(r.ExitCode == 0 && r.Err.contains("as velmora/VLM-SIM-P1-16S"), r.Describe());
        first = retainedNow(broker.Port(), "homeassistant/#", 2 * configsPerPack());
        QCOMPARE(int(first.size()), 2 * configsPerPack());
        QCOMPARE(sim.Stop(), 0);
    }
    SimLauncher sim;
    QVERIFY2(sim.Start({"--fast", "--packs", "1,2", "--link", bus, "--fault", "no-answer@1"}),
             qPrintable(sim.ErrorOutput()));
    MqttSubscriber sub;
    QVERIFY(sub.Start(broker.Port(), "homeassistant/#"));
    QTRY_VERIFY_WITH_TIMEOUT(sub.Subscribed(), Generous);
    const RCliRun r = local.Run(args, Generous);
    // The name kept from the first run, not pack 2's device code.
    QVERIFY2(r.ExitCode == 0 && r.Err.contains("as velmora/VLM-SIM-P1-16S"), r.Describe());
    QCOMPARE(retainedNow(broker.Port(), "homeassistant/#", 2 * configsPerPack()), first);
    // Pack 2 was announced again under the same topics, named after its own code.
    QTRY_VERIFY_WITH_TIMEOUT(!sub.On("homeassistant/sensor/velmora_VLM-SIM-P1-16S_pack2/voltage/config").empty(),
                             Generous);
    const QJsonObject config = json(sub.Last("homeassistant/sensor/velmora_VLM-SIM-P1-16S_pack2/voltage/config"));
    QCOMPARE(config.value("device").toObject().value("name").toString(), QStringLiteral("VLM-SIM-P2-16S"));
    QCOMPARE(config.value("default_entity_id").toString(),
             QStringLiteral("sensor.velmora_vlm_sim_p1_16s_pack2_voltage"));
    QCOMPARE(sim.Stop(), 0);
}

void tst_CliMqtt::configsNoLongerServedAreEmptied()
{
    QTemporaryDir dir;
    const QString bus = dir.filePath("bus");
    SimLauncher sim;
    QVERIFY2(sim.Start({"--fast", "--packs", "1,2", "--link", bus}), qPrintable(sim.ErrorOutput()));
    MosquittoBroker broker;
    QVERIFY(broker.Start());
    CliRunner local;
    const auto run = [&](const QStringList &extra) {
        return local.Run(QStringList{"--port", bus, "--address", "auto"} + extra
                             + QStringList{"--broker", broker.HostPort(), "--count", "1", "--name", "rack"},
                         Generous);
    };
    RCliRun r = run({"--packs", "2", "mqtt", "--cells"});
    QVERIFY2(r.ExitCode == 0, r.Describe());
    QCOMPARE(int(retainedNow(broker.Port(), "homeassistant/#", 2 * configsPerPack(16)).size()), 2 * configsPerPack(16));

    // One pack fewer, no cell sensors: pack 2's configs and availability and
    // pack 1's cell sensors are emptied.
    MqttSubscriber sub;
    QVERIFY(sub.Start(broker.Port(), "#"));
    QTRY_VERIFY_WITH_TIMEOUT(sub.Subscribed(), Generous);
    r = run({"--packs", "1", "mqtt"});
    QVERIFY2(r.ExitCode == 0 && r.Err.contains("removed"), r.Describe());
    const QSet<QByteArray> left = retainedNow(broker.Port(), "homeassistant/#", configsPerPack());
    QCOMPARE(int(left.size()), configsPerPack());
    for (const QByteArray &topic : left)
        QVERIFY2(topic.contains("/velmora_rack_pack1/")
                     && !QRegularExpression("/cell_\\d{3}/").match(QString::fromUtf8(topic)).hasMatch(),
                 topic.constData());
    QTRY_VERIFY_WITH_TIMEOUT(!sub.On("velmora/rack/pack2/availability").empty()
                                 && sub.Last("velmora/rack/pack2/availability").isEmpty(),
                             Generous);
    int emptied = 0;
    for (const RReceived &m : sub.Messages())
        emptied += m.Topic.startsWith("homeassistant/") && m.Payload.isEmpty();
    QCOMPARE(emptied, configsPerPack(16) + 16);

    // Another name: everything under the former one goes.
    r = local.Run({"--port", bus, "mqtt", "--broker", broker.HostPort(), "--count", "1", "--name", "site2"}, Generous);
    QVERIFY2(r.ExitCode == 0, r.Describe());
    const QSet<QByteArray> renamed = retainedNow(broker.Port(), "homeassistant/#", configsPerPack());
    QCOMPARE(int(renamed.size()), configsPerPack());
    for (const QByteArray &topic : renamed)
        QVERIFY2(topic.contains("/velmora_site2_pack1/"), topic.constData());
    QVERIFY(retainedNow(broker.Port(), "velmora/rack/#", 0).isEmpty());
    QCOMPARE(sim.Stop(), 0);
}

void tst_CliMqtt::oneFailedSweepKeepsThePackAvailable_data()
{
    QTest::addColumn<QString>("offlineAfter");
    QTest::addColumn<QList<QByteArray>>("availability");
    QTest::addColumn<QString>("logged");
    QTest::newRow("default: several sweeps") << QString() << QList<QByteArray>{"online"} << QString();
    QTest::newRow("--offline-after 1") << "1" << QList<QByteArray>{"offline", "online"}
                                       << "Pack No. 01: answering again after 1 failed sweeps";
}

void tst_CliMqtt::oneFailedSweepKeepsThePackAvailable()
{
    QFETCH(QString, offlineAfter);
    QFETCH(QList<QByteArray>, availability);
    QFETCH(QString, logged);
    // The device code read at the start and the first sweep's two reads go unanswered.
    SimLauncher sim;
    QVERIFY2(sim.Start({"--fast", "--packs", "1", "--silent-first", "3"}), qPrintable(sim.ErrorOutput()));
    MosquittoBroker broker;
    QVERIFY(broker.Start());
    MqttSubscriber sub;
    QVERIFY(sub.Start(broker.Port(), "#"));
    QTRY_VERIFY_WITH_TIMEOUT(sub.Subscribed(), Generous);
    QStringList args{"--port", sim.DevicePath(), "mqtt", "--broker", broker.HostPort(), "--count", "3", "--interval",
                     "0",      "--name",         "rack"};
    if (!offlineAfter.isEmpty())
        args << "--offline-after" << offlineAfter;
    const RCliRun r = CliRunner().Run(args, Generous);
    QVERIFY2(r.ExitCode == 0, r.Describe());
    QTRY_COMPARE_WITH_TIMEOUT(samples(sub, "velmora/rack/pack1/state"), range(1, 3), Generous);
    QList<QByteArray> seen;
    for (const RReceived &m : sub.On("velmora/rack/pack1/availability"))
        seen << m.Payload;
    QCOMPARE(seen, availability);
    // The failed sweep carries no values, not the zeros of a cleared record.
    const auto states = sub.On("velmora/rack/pack1/state");
    QVERIFY(json(states.front().Payload).value("analog").isNull());
    QVERIFY(json(states.front().Payload).value("alarm").isNull());
    QCOMPARE(json(states.back().Payload).value("analog").toObject().value("cells").toArray().size(), 16);
    // The pack got its device once it answered.
    QVERIFY(!sub.On("homeassistant/sensor/velmora_rack_pack1/voltage/config").empty());
    if (logged.isEmpty())
        QVERIFY2(!r.Err.contains("Pack No. 01"), r.Describe());
    else
        QVERIFY2(r.Err.contains(logged), r.Describe());
    QCOMPARE(sim.Stop(), 0);
}

void tst_CliMqtt::silentPackLogsOnceNotPerRead()
{
    SimLauncher sim;
    QVERIFY2(sim.Start({"--fast", "--packs", "1"}), qPrintable(sim.ErrorOutput()));
    MosquittoBroker broker;
    QVERIFY(broker.Start());
    const RCliRun r = CliRunner().Run({"--port", sim.DevicePath(), "--address", "auto", "mqtt", "--broker",
                                       broker.HostPort(), "--count", "6", "--interval", "0"},
                                      Generous);
    QVERIFY2(r.ExitCode == 0, r.Describe());
    // One line when pack 2 is given up on, and a count at the end: not twelve failed reads.
    QCOMPARE(r.Err.count("Pack No. 02"), 1);
    QVERIFY2(r.Err.contains("Pack No. 02: no answer in 3 sweeps since the start"), r.Describe());
    QVERIFY2(r.Err.contains(QRegularExpression("failed sweeps in the last \\d+ min: pack 2 6 of 6\n")), r.Describe());
    QCOMPARE(sim.Stop(), 0);
}

QTEST_GUILESS_MAIN(tst_CliMqtt)
#include "tst_CliMqtt.moc"
