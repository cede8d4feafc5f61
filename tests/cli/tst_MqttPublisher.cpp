// The broker connection of the mqtt mode against a real mosquitto started by
// the test: samples arrive in order; a broker that goes away and comes back
// loses none of the samples queued meanwhile (and keeps their order); a full
// queue drops the oldest and says so; a broker that cannot be used at the
// start gives a clear reason (unreachable, refused credentials, TLS); TLS
// with the right CA file works.

#include "MosquittoBroker.h"
#include "MqttSubscriber.h"
#include "cli/MqttPublisher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <mutex>

namespace {

// Used for every wait in this file, and as the timeout passed to Start, Flush and Stop.
constexpr int Generous = 60000; // ms; the machine may be busy

// Collects what the publisher reports.
struct LogLines
{
    // Every append and read of Lines holds Mutex.
    std::mutex Mutex;
    QStringList Lines;
    TMqttPublisher::Log Sink()
    {
        // The lambda keeps a pointer to this LogLines, so the log must outlive the publisher
        // holding the sink; every test declares log before pub, and locals are destroyed in
        // reverse order.
        return [this](const QString &line) {
            std::lock_guard lock(Mutex);
            Lines << line;
        };
    }
    QString All()
    {
        std::lock_guard lock(Mutex);
        return Lines.join(QLatin1Char('\n'));
    }
};

RMqttSettings settingsFor(quint16 port)
{
    RMqttSettings s;
    s.Host = QStringLiteral("127.0.0.1");
    s.Port = port;
    s.ClientId = QStringLiteral("tst-publisher");
    // The last will: if the client goes without stopping, the broker publishes "offline" on
    // "t/status".
    s.WillTopic = "t/status";
    s.WillPayload = "offline";
    // Caps the wait between reconnection attempts, so the restart tests reconnect soon after the
    // broker is back.
    s.ReconnectMaxSeconds = 2;
    return s;
}

RMqttMessage sample(int n) { return {"t/state", QByteArray::number(n)}; }

// The sample numbers in the order they first arrived. QoS 1 is "at least
// once": a sample sent again after a lost acknowledgement, or handed again to
// the subscriber by a restarted broker, is a copy of one seen before and is
// left out. A lost sample is missing here; a reordered one is out of place.
QList<int> numbers(const MqttSubscriber &sub)
{
    // Arrivals 1, 2, 2, 3 give 1, 2, 3; arrivals 1, 3, 2 stay 1, 3, 2 and fail a comparison with
    // range().
    QList<int> out;
    QSet<int> seen;
    for (const RReceived &m : sub.On("t/state")) {
        const int n = m.Payload.toInt();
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

bool run(const QString &program, const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // True only when the program ends normally with exit code 0 within the timeout.
    return p.waitForFinished(Generous) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A CA and a server certificate for 127.0.0.1 signed by it, in `dir`.
bool makeCertificates(const QString &dir, const QString &caName)
{
    // Options shared by both keys: a new P-256 EC key, written unencrypted.
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    QFile ext(dir + "/san.ext");
    if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=IP:127.0.0.1\n") < 0)
        return false;
    ext.close();
    // Three steps: a self-signed CA, a server key with its signing request, then the server
    // certificate signed by that CA with the extension. The files land in dir, and caName.crt is
    // the CA file that clients trust.
    return run("openssl",
               QStringList{"req", "-x509"} + ec
                   + QStringList{"-keyout", caName + ".key", "-out", caName + ".crt", "-subj", "/CN=" + caName, "-days",
                                 "2"},
               dir)
        && run("openssl",
               QStringList{"req"} + ec
                   + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"},
               dir)
        && run("openssl",
               {"x509", "-req", "-in", "server.csr", "-CA", caName + ".crt", "-CAkey", caName + ".key",
                "-CAcreateserial", "-out", "server.crt", "-days", "2", "-extfile", "san.ext"},
               dir);
}

} // namespace

class tst_MqttPublisher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void deliversInOrder_data();
    void deliversInOrder();
    void brokerAwayAndBackLosesNothing();
    void fullQueueDropsTheOldest();
    void startFailures_data();
    void startFailures();
    void tlsWithTheRightCa();
    void fatalNetworkErrorIsOutlived();
};

void tst_MqttPublisher::initTestCase()
{
    // Every test needs the broker program, so the run stops here with the install hint.
    QVERIFY2(QFileInfo(MosquittoBroker::ProgramPath()).isExecutable(),
             "mosquitto is not installed (scripts/install-deps.sh)");
}

void tst_MqttPublisher::deliversInOrder_data()
{
    QTest::addColumn<int>("qos");
    QTest::newRow("QoS 1") << 1;
    QTest::newRow("QoS 0") << 0;
}

void tst_MqttPublisher::deliversInOrder()
{
    QFETCH(int, qos);
    MosquittoBroker broker;
    QVERIFY(broker.Start());
    MqttSubscriber sub;
    QVERIFY(sub.Start(broker.Port(), "t/#"));
    // Publishing waits for the subscription, since messages published before it would not reach
    // the subscriber.
    QTRY_VERIFY_WITH_TIMEOUT(sub.Subscribed(), Generous);

    LogLines log;
    RMqttSettings s = settingsFor(broker.Port());
    s.Qos = qos;
    TMqttPublisher pub(s, log.Sink());
    QCOMPARE(pub.Start(Generous), QString());
    // Retained, so the status checked later is the last one kept by the broker.
    pub.SetRetained("t/status", "online");
    for (int i = 1; i <= 300; ++i)
        pub.Enqueue(sample(i));
    QVERIFY(pub.Flush(Generous));
    // Polls until 300 distinct numbers have arrived; only then is their order compared.
    QTRY_COMPARE_WITH_TIMEOUT(numbers(sub).size(), 300, Generous);
    QCOMPARE(numbers(sub), range(1, 300));
    // Each of the 300 samples is counted as delivered exactly once, whatever the QoS.
    QCOMPARE(pub.Counts().Delivered, quint64(300));
    QCOMPARE(sub.Last("t/status"), QByteArray("online"));

    // The publisher's own stop puts "offline" on the status topic, which the subscriber then sees
    // as its last value.
    pub.Stop("t/status", "offline", Generous);
    QTRY_COMPARE_WITH_TIMEOUT(sub.Last("t/status"), QByteArray("offline"), Generous);
}

void tst_MqttPublisher::brokerAwayAndBackLosesNothing()
{
    // The broker keeps sessions across its restart, so the subscriber misses nothing either.
    MosquittoBroker broker;
    broker.SetExtraConfig({"persistence true", "persistence_location %DIR%/"});
    QVERIFY(broker.Start());
    // A fixed client id lets the restarted broker match this subscriber to the session it kept.
    MqttSubscriber sub(QStringLiteral("tst-keeper"), false);
    QVERIFY(sub.Start(broker.Port(), "t/state"));
    QTRY_VERIFY_WITH_TIMEOUT(sub.Subscribed(), Generous);

    LogLines log;
    TMqttPublisher pub(settingsFor(broker.Port()), log.Sink());
    QCOMPARE(pub.Start(Generous), QString());
    for (int i = 1; i <= 50; ++i)
        pub.Enqueue(sample(i));
    QVERIFY(pub.Flush(Generous));

    QVERIFY(broker.Stop());
    // Waits until the publisher has noticed the loss, so the next samples are queued while it is
    // disconnected.
    QTRY_VERIFY_WITH_TIMEOUT(!pub.Counts().Connected, Generous);
    for (int i = 51; i <= 120; ++i)
        pub.Enqueue(sample(i)); // never waits for the broker
    // 120 - 50 = 70 samples held while the broker is away; the default queue limit must hold at
    // least that many.
    QCOMPARE(pub.Counts().Waiting, std::size_t(70));

    QVERIFY(broker.Start());
    QVERIFY(pub.Flush(Generous));
    QTRY_COMPARE_WITH_TIMEOUT(numbers(sub).size(), 120, Generous);
    QCOMPARE(numbers(sub), range(1, 120));
    QVERIFY2(log.All().contains("connection to the broker lost"), qPrintable(log.All()));
    // On reconnection the log gives the number of samples still waiting.
    QVERIFY2(log.All().contains("connected again; delivering 70 waiting samples"), qPrintable(log.All()));
    pub.Stop("t/status", "offline", Generous);
}

void tst_MqttPublisher::fullQueueDropsTheOldest()
{
    MosquittoBroker broker;
    broker.SetExtraConfig({"persistence true", "persistence_location %DIR%/"});
    QVERIFY(broker.Start());
    MqttSubscriber sub(QStringLiteral("tst-dropper"), false);
    QVERIFY(sub.Start(broker.Port(), "t/state"));
    QTRY_VERIFY_WITH_TIMEOUT(sub.Subscribed(), Generous);

    LogLines log;
    RMqttSettings s = settingsFor(broker.Port());
    // With room for 10 and 25 samples queued while the broker is down, the 15 oldest are dropped
    // and 16 to 25 remain.
    s.QueueLimit = 10;
    TMqttPublisher pub(s, log.Sink());
    QCOMPARE(pub.Start(Generous), QString());
    QVERIFY(broker.Stop());
    QTRY_VERIFY_WITH_TIMEOUT(!pub.Counts().Connected, Generous);
    for (int i = 1; i <= 25; ++i)
        pub.Enqueue(sample(i));
    QCOMPARE(pub.Counts().Dropped, quint64(15));
    QVERIFY2(log.All().count("queue full") == 1, qPrintable(log.All())); // said once, not per sample

    QVERIFY(broker.Start());
    QVERIFY(pub.Flush(Generous));
    QTRY_COMPARE_WITH_TIMEOUT(numbers(sub).size(), 10, Generous);
    // Only the kept samples arrive, oldest first.
    QCOMPARE(numbers(sub), range(16, 25));
    QVERIFY2(log.All().contains("15 oldest dropped"), qPrintable(log.All()));
    pub.Stop("t/status", "offline", Generous);
}

void tst_MqttPublisher::startFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fragment");
    // No broker is started; the port is a free one with nothing listening.
    QTest::newRow("nothing listening") << "unreachable"
                                       << "cannot reach the MQTT broker 127.0.0.1:";
    QTest::newRow("wrong password") << "password"
                                    << "refused the connection: Connection Refused: not authorised";
    QTest::newRow("TLS towards a plain listener") << "tls"
                                                  << "TLS";
    QTest::newRow("CA of another authority") << "wrong-ca"
                                             << "TLS";
}

void tst_MqttPublisher::startFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, fragment);
    MosquittoBroker broker;
    RMqttSettings s;
    QTemporaryDir certs;
    if (kind == "password") {
        // The password file is created empty and then given the user with mosquitto_passwd in
        // batch mode.
        QFile pw(broker.Folder() + "/passwords");
        QVERIFY(pw.open(QIODevice::WriteOnly));
        pw.close();
        QVERIFY(run("mosquitto_passwd", {"-b", pw.fileName(), "gateway", "right"}, broker.Folder()));
        broker.SetExtraConfig({"allow_anonymous false", "password_file %DIR%/passwords"});
    } else if (kind == "wrong-ca") {
        QVERIFY(makeCertificates(certs.path(), "RightCA"));
        // A second self-signed CA that signed nothing the broker uses; the client trusts only it,
        // so the server certificate cannot be verified.
        QVERIFY(run("openssl",
                    {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                     "other.key", "-out", "OtherCA.crt", "-subj", "/CN=OtherCA", "-days", "2"},
                    certs.path()));
        broker.SetExtraConfig({"cafile " + certs.filePath("RightCA.crt"), "certfile " + certs.filePath("server.crt"),
                               "keyfile " + certs.filePath("server.key")});
    }
    if (kind != "unreachable")
        QVERIFY(broker.Start());
    s = settingsFor(kind == "unreachable" ? MosquittoBroker::FreePort() : broker.Port());
    if (kind == "password") {
        s.Username = "gateway";
        s.Password = "wrong";
    } else if (kind == "tls") {
        QVERIFY(makeCertificates(certs.path(), "SomeCA"));
        s.CaFile = certs.filePath("SomeCA.crt");
    } else if (kind == "wrong-ca") {
        s.CaFile = certs.filePath("OtherCA.crt");
    }
    LogLines log;
    TMqttPublisher pub(s, log.Sink());
    const QString error = pub.Start(Generous);
    // Only a fragment must appear, so "TLS" covers both kinds of TLS failure.
    QVERIFY2(error.contains(fragment), qPrintable(error));
}

void tst_MqttPublisher::tlsWithTheRightCa()
{
    QTemporaryDir certs;
    QVERIFY(makeCertificates(certs.path(), "GatewayCA"));
    MosquittoBroker broker;
    broker.SetExtraConfig({"cafile " + certs.filePath("GatewayCA.crt"), "certfile " + certs.filePath("server.crt"),
                           "keyfile " + certs.filePath("server.key")});
    QVERIFY(broker.Start());
    RMqttSettings s = settingsFor(broker.Port());
    s.CaFile = certs.filePath("GatewayCA.crt");
    LogLines log;
    TMqttPublisher pub(s, log.Sink());
    QCOMPARE(pub.Start(Generous), QString());
    pub.Enqueue(sample(1));
    QVERIFY(pub.Flush(Generous));
    QCOMPARE(pub.Counts().Delivered, quint64(1));
    pub.Stop("t/status", "offline", Generous);
}

void tst_MqttPublisher::fatalNetworkErrorIsOutlived()
{
    // While the broker is away a plain listener takes its port: the TLS
    // handshake of the reconnection fails, which ends libmosquitto's loop.
    // Publishing must still resume once the real broker is back.
    QTemporaryDir certs;
    QVERIFY(makeCertificates(certs.path(), "GatewayCA"));
    const QStringList tls{"cafile " + certs.filePath("GatewayCA.crt"), "certfile " + certs.filePath("server.crt"),
                          "keyfile " + certs.filePath("server.key")};
    MosquittoBroker broker;
    broker.SetExtraConfig(tls);
    QVERIFY(broker.Start());
    RMqttSettings s = settingsFor(broker.Port());
    s.CaFile = certs.filePath("GatewayCA.crt");
    // A 1-second cap makes the reconnection attempts reach the plain listener quickly.
    s.ReconnectMaxSeconds = 1;
    LogLines log;
    TMqttPublisher pub(s, log.Sink());
    QCOMPARE(pub.Start(Generous), QString());
    pub.Enqueue(sample(1));
    QVERIFY(pub.Flush(Generous));

    QVERIFY(broker.Stop());
    QTRY_VERIFY_WITH_TIMEOUT(!pub.Counts().Connected, Generous);
    // The same broker restarted with no extra settings is the plain listener on the port the
    // publisher already uses.
    broker.SetExtraConfig({});
    QVERIFY(broker.Start());
    // Waits until the failed handshake has been logged before queueing the second sample.
    QTRY_VERIFY_WITH_TIMEOUT(log.All().contains("network error"), Generous);
    // Queued while the connection loop has ended, so only a new loop can deliver it.
    pub.Enqueue(sample(2));

    QVERIFY(broker.Stop());
    broker.SetExtraConfig(tls);
    QVERIFY(broker.Start());
    QVERIFY2(pub.Flush(Generous), qPrintable(log.All()));
    // Both samples arrive: the first before the outage, the second after the TLS broker is back.
    QCOMPARE(pub.Counts().Delivered, quint64(2));
    pub.Stop("t/status", "offline", Generous);
}

QTEST_GUILESS_MAIN(tst_MqttPublisher)
#include "tst_MqttPublisher.moc"
