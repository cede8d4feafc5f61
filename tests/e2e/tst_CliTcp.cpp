// velmora-cli over TCP against the simulator program served with --tcp (a
// serial device server on 127.0.0.1): a poll gives the values the same
// simulator gives over a pseudo-terminal, a download writes the same file,
// and addresses that cannot be reached or read end the run at once with
// the reason, in the language asked for.

#include "CliRunner.h"
#include "SimLauncher.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "TestFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The same packs, values held still, records stored at fixed times.
const QStringList kPacks{"--fast",
                         "--packs",
                         "1,2",
                         "--hold",
                         "--record-interval",
                         "0",
                         "--prefill-data",
                         "9",
                         "--start-time",
                         "2024-03-05 14:07:09",
                         "--seed",
                         "7"};

// Each poll line without the time of the read.
QList<QJsonObject> pollValues(const RCliRun &r)
{
    // Drops "time" from each line and from its "analog" object, so two runs made at different
    // moments compare equal on their values alone; everything else in the line is kept as printed,
    // and the loop works on copies of the parsed objects.
    QList<QJsonObject> lines;
    for (QJsonObject o : r.Json()) {
        QJsonObject analog = o.value("analog").toObject();
        analog.remove("time");
        o.insert("analog", analog);
        o.remove("time");
        lines << o;
    }
    return lines;
}

} // namespace

// Runs the tool over TCP and over a pseudo-terminal against simulators started with the same
// arguments, and checks what it reports when a TCP address cannot be used.
class tst_CliTcp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pollAndDownloadAsOverSerial();
    void addressFailuresSayWhy_data();
    void addressFailuresSayWhy();

private:
    CliRunner runner;
    QTemporaryDir dir;
};

void tst_CliTcp::initTestCase()
{
    // Stops the run early if the tool cannot be started at all, naming the path it looked for, so
    // that later failures are not misread as TCP faults.
    QVERIFY2(QFileInfo(CliRunner::ProgramPath()).isExecutable(), qPrintable(CliRunner::ProgramPath()));
}

void tst_CliTcp::pollAndDownloadAsOverSerial()
{
    // Both simulators get kPacks (same seed, held values, fixed start time), so any difference
    // between the two runs comes from the link alone.
    SimLauncher serial;
    QVERIFY2(serial.Start(kPacks), qPrintable(serial.ErrorOutput()));
    SimLauncher tcp;
    // Port 0 lets the simulator choose a free port; the device path it reports must carry the real
    // port, not 0.
    QVERIFY2(tcp.Start(kPacks + QStringList{"--tcp", "127.0.0.1:0"}), qPrintable(tcp.ErrorOutput()));
    QVERIFY2(tcp.DevicePath().startsWith("tcp://127.0.0.1:"), qPrintable(tcp.DevicePath()));
    QVERIFY(!tcp.DevicePath().endsWith(":0"));

    const QStringList poll{"--json", "--address", "auto", "poll", "--count", "2", "--interval", "0"};
    const RCliRun overSerial = runner.Run(QStringList{"--port", serial.DevicePath()} + poll);
    const RCliRun overTcp = runner.Run(QStringList{"--port", tcp.DevicePath()} + poll);
    QVERIFY2(overSerial.ExitCode == 0, overSerial.Describe());
    QVERIFY2(overTcp.ExitCode == 0, overTcp.Describe());
    // Two polls with --interval 0 over packs 1 and 2 are expected to give four lines.
    QCOMPARE(overTcp.Json().size(), std::size_t(4));
    QVERIFY(overTcp.FirstJson().value("analog").toObject().value("voltage").toDouble() > 0);
    QCOMPARE(pollValues(overTcp), pollValues(overSerial));

    const QString serialFile = dir.filePath("serial.csv");
    const QString tcpFile = dir.filePath("tcp.csv");
    const RCliRun a = runner.Run({"--port", serial.DevicePath(), "download", "data", serialFile, "--json"});
    const RCliRun b = runner.Run({"--port", tcp.DevicePath(), "download", "data", tcpFile, "--json"});
    QVERIFY2(a.ExitCode == 0, a.Describe());
    QVERIFY2(b.ExitCode == 0, b.Describe());
    // Nine records match the --prefill-data 9 given to both simulators, and the two files must be
    // equal byte for byte.
    QCOMPARE(b.FirstJson().value("records").toInt(), 9);
    QCOMPARE(b.FirstJson().value("complete").toBool(), true);
    QCOMPARE(TestFiles::ReadBytes(tcpFile), TestFiles::ReadBytes(serialFile));

    QCOMPARE(tcp.Stop(), 0);
    QCOMPARE(serial.Stop(), 0);
}

void tst_CliTcp::addressFailuresSayWhy_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("language");
    QTest::addColumn<quint16>("reason");
    // Listening on port 0 and then closing gives a local port that was just free, so connecting to
    // it is expected to be refused.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const QString closed = QStringLiteral("tcp://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    // The language column indexes the languages array in the test: 0 is "zh", 1 is "en" and 2 is
    // "tw".
    QTest::newRow("refused") << closed << 1 << TextId::PortRefused;
    QTest::newRow("refused, in Chinese") << closed << 0 << TextId::PortRefused;
    QTest::newRow("bad address") << "tcp://127.0.0.1" << 1 << TextId::PortBadAddress;
    // 99999 is above the largest TCP port, 65535; the ".invalid" top-level name never resolves.
    QTest::newRow("bad address, traditional") << "tcp://host:99999" << 2 << TextId::PortBadAddress;
    QTest::newRow("unknown host") << "tcp://no-such-host.invalid:4001" << 1 << TextId::PortHostNotFound;
}

void tst_CliTcp::addressFailuresSayWhy()
{
    QFETCH(QString, address);
    QFETCH(int, language);
    QFETCH(quint16, reason);
    static const char *const languages[] = {"zh", "en", "tw"};
    const RCliRun r = runner.Run({"--port", address, "--lang", languages[language], "poll", "--count", "1"});
    QVERIFY2(r.ExitCode == 1, r.Describe());
    // Each call builds a new TTextOper, so the language set here must live in state they share; it
    // is set back to 1 so later rows do not read text in this row's language.
    TTextOper().SetLanguage(quint8(language));
    const QString expected = TTextOper().GetText(reason);
    TTextOper().SetLanguage(1);
    // The empty check matters because contains() on an empty string is always true, which would
    // let a missing text pass.
    QVERIFY2(!expected.isEmpty() && r.Err.contains(expected), r.Describe());
    QVERIFY2(r.Err.contains(address), r.Describe());
}

QTEST_GUILESS_MAIN(tst_CliTcp)
#include "tst_CliTcp.moc"
