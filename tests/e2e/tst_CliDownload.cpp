// Record downloads of velmora-cli against the simulator program: failed
// fetches are repeated until every record has arrived once, three missing
// answers end the download as a failure, and an interrupt sends the stop
// step and keeps the records fetched so far.

#include "CliRunner.h"
#include "SimLauncher.h"
#include "cli/CliOutput.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Data lines of a downloaded CSV file, each without its last column (the
// device code, which a failed code read leaves empty).
QStringList recordLines(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        lines.removeFirst();
    for (QString &line : lines)
        line = line.section(',', 0, -2);
    return lines;
}

// INFO of every fetch request of data records (CID2 0x4B) in the simulator's
// verbose log, in order: step then pack, as four hex digits.
QStringList fetchRequests(const QString &log)
{
    static const QRegularExpression request(QStringLiteral("<- ~21..464B....(....)"));
    QStringList infos;
    auto it = request.globalMatch(log);
    while (it.hasNext())
        infos << it.next().captured(1);
    return infos;
}

} // namespace

class tst_CliDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failedFetchesAreRepeated_data();
    void failedFetchesAreRepeated();
    void answersLaterThanTheSettlingWait_data();
    void answersLaterThanTheSettlingWait();
    void threeMissingAnswersEndTheDownload();
    void errorAnswersEndTheDownload();
    void interruptSendsTheStopStep();
    void progressLineOnATerminal();

private:
    CliRunner runner;
    QTemporaryDir dir;
};

void tst_CliDownload::initTestCase()
{
    QVERIFY2(QFileInfo(CliRunner::ProgramPath()).isExecutable(), qPrintable(CliRunner::ProgramPath()));
}

void tst_CliDownload::failedFetchesAreRepeated_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::newRow("line faults") << QStringList{
        "--fault",           "error-rtn=0.25", "--fault",       "bad-checksum=0.2", "--fault",
        "wrong-address=0.1", "--fault",        "truncated=0.1", "--truncate-to",    "30"};
    // Answers after the time-out (1.5 s): neither doubled nor lost.
    QTest::newRow("late answers") << QStringList{"--fault", "late=0.2", "--slow-ms", "1700"};
}

void tst_CliDownload::failedFetchesAreRepeated()
{
    QFETCH(QStringList, faults);
    const QStringList pack{"--fast",
                           "--packs",
                           "1",
                           "--hold",
                           "--record-interval",
                           "0",
                           "--prefill-data",
                           "12",
                           "--start-time",
                           "2024-03-05 14:07:09",
                           "--seed",
                           "7"};
    SimLauncher clean;
    QVERIFY2(clean.Start(pack), qPrintable(clean.ErrorOutput()));
    const QString cleanFile = dir.filePath("clean.csv");
    const RCliRun reference = runner.Run({"--port", clean.DevicePath(), "download", "data", cleanFile, "--json"});
    QVERIFY2(reference.ExitCode == 0, reference.Describe());
    QCOMPARE(reference.FirstJson().value("retries").toInt(), 0);
    QVERIFY2(reference.Err.isEmpty(), reference.Describe()); // no progress line without a terminal
    QCOMPARE(clean.Stop(), 0);

    SimLauncher faulty;
    QVERIFY2(faulty.Start(pack + faults), qPrintable(faulty.ErrorOutput()));
    const QString faultyFile = dir.filePath("faulty.csv");
    const RCliRun r = runner.Run({"--port", faulty.DevicePath(), "download", "data", faultyFile, "--json"});
    QVERIFY2(r.ExitCode == 0, r.Describe());
    QVERIFY2(r.FirstJson().value("retries").toInt() > 0, r.Describe());
    QCOMPARE(r.FirstJson().value("complete").toBool(), true);
    QCOMPARE(faulty.Stop(), 0);

    const QStringList expected = recordLines(cleanFile);
    QCOMPARE(expected.size(), 12);
    QCOMPARE(recordLines(faultyFile), expected);
}

void tst_CliDownload::answersLaterThanTheSettlingWait_data()
{
    QTest::addColumn<QString>("late");
    QTest::addColumn<bool>("codeRead");
    QTest::newRow("device-code read 3.5 s late") << "E9:1:3500" << false;
    QTest::newRow("second record 3.5 s late") << "4B:2:3500" << true;
}

void tst_CliDownload::answersLaterThanTheSettlingWait()
{
    // A controller at the line's pace that answers one request 3.5 s late
    // (after the time-out and the quiet wait behind it, while the next
    // request is out): the file holds exactly the stored records, none
    // doubled, missing or foreign, or the download says it is incomplete.
    QFETCH(QString, late);
    QFETCH(bool, codeRead);
    const QStringList pack{"--packs",
                           "1",
                           "--hold",
                           "--record-interval",
                           "0",
                           "--prefill-data",
                           "3",
                           "--start-time",
                           "2024-03-05 14:07:09",
                           "--seed",
                           "7"};
    SimLauncher clean;
    QVERIFY2(clean.Start(QStringList{"--fast"} + pack), qPrintable(clean.ErrorOutput()));
    const QString cleanFile = dir.filePath("paced-clean.csv");
    QVERIFY(runner.Run({"--port", clean.DevicePath(), "download", "data", cleanFile, "--json"}).ExitCode == 0);
    QCOMPARE(clean.Stop(), 0);

    CliRunner paced; // judges answers by the line's pace
    paced.Environment().remove(QStringLiteral("VELMORA_UNPACED_LINE"));
    SimLauncher sim;
    QVERIFY2(sim.Start(pack + QStringList{"--late-answer", late}), qPrintable(sim.ErrorOutput()));
    const QString file = dir.filePath("paced-late.csv");
    const RCliRun r = paced.Run({"--port", sim.DevicePath(), "download", "data", file, "--json"});
    QCOMPARE(sim.Stop(), 0);
    const QJsonObject report = r.FirstJson();
    if (!report.value("complete").toBool()) {
        QVERIFY2(r.ExitCode == 1, r.Describe());
        return;
    }
    QVERIFY2(r.ExitCode == 0, r.Describe());
    QCOMPARE(report.value("records").toInt(), 3);
    QCOMPARE(recordLines(file), recordLines(cleanFile));
    // A failed code read says that the code column stays empty.
    QCOMPARE(r.Err.contains("could not be read"), !codeRead);
}

void tst_CliDownload::threeMissingAnswersEndTheDownload()
{
    SimLauncher sim;
    QVERIFY2(sim.Start({"--fast", "--packs", "1", "--prefill-data", "5", "--fault", "no-answer", "--verbose"}),
             qPrintable(sim.ErrorOutput()));
    const QString file = dir.filePath("silent.csv");
    const RCliRun r = runner.Run({"--port", sim.DevicePath(), "download", "data", file, "--json"});
    QVERIFY2(r.ExitCode == 1, r.Describe());
    QVERIFY2(r.Err.contains("175--No response"), r.Describe());
    QCOMPARE(r.FirstJson().value("records").toInt(), 0);
    QCOMPARE(r.FirstJson().value("complete").toBool(), false);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(sim.Stop(), 0);
    // The first request, then the same one twice more, and no fourth.
    QCOMPARE(fetchRequests(sim.ErrorOutput()), (QStringList{"0001", "0201", "0201"}));
}

void tst_CliDownload::errorAnswersEndTheDownload()
{
    // A controller that answers every request with an error: the download
    // ends after ten failures in a row with the error's code and text.
    SimLauncher sim;
    QVERIFY2(sim.Start({"--fast", "--packs", "1", "--prefill-data", "5", "--fault", "error-rtn", "--verbose"}),
             qPrintable(sim.ErrorOutput()));
    const QString file = dir.filePath("errors.csv");
    const RCliRun r = runner.Run({"--port", sim.DevicePath(), "download", "data", file, "--json"});
    QVERIFY2(r.ExitCode == 1, r.Describe());
    QVERIFY2(r.Err.contains("4--Invalid command"), r.Describe());
    QCOMPARE(r.FirstJson().value("records").toInt(), 0);
    QCOMPARE(r.FirstJson().value("complete").toBool(), false);
    QCOMPARE(sim.Stop(), 0);
    QCOMPARE(fetchRequests(sim.ErrorOutput()), QStringList{"0001"} + QStringList(9, "0201"));
}

void tst_CliDownload::interruptSendsTheStopStep()
{
    // Paced at 9600 baud, so 200 records take far longer than the test waits.
    SimLauncher sim;
    QVERIFY2(sim.Start({"--packs", "1", "--hold", "--record-interval", "0", "--prefill-data", "200", "--verbose"}),
             qPrintable(sim.ErrorOutput()));
    const QString file = dir.filePath("interrupted.csv");
    QProcess p;
    runner.Start(p, {"--port", sim.DevicePath(), "download", "data", file});
    QVERIFY(p.waitForStarted());
    QDeadlineTimer deadline(60000);
    while (fetchRequests(sim.ErrorOutput()).size() < 4 && !deadline.hasExpired())
        QTest::qWait(50);
    QVERIFY2(fetchRequests(sim.ErrorOutput()).size() >= 4, qPrintable(sim.ErrorOutput().right(2000)));
    ::kill(pid_t(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), TCliOutput::ExitInterrupted);
    QVERIFY(p.readAllStandardError().contains("Interrupted"));

    const QStringList rows = recordLines(file);
    QVERIFY2(rows.size() >= 3 && rows.size() < 200, qPrintable(QString::number(rows.size())));
    QCOMPARE(rows.first().section(',', 0, 0), QStringLiteral("1"));
    QCOMPARE(rows.last().section(',', 0, 0), QString::number(rows.size()));
    QTest::qWait(200); // the stop request reaches the log
    QCOMPARE(sim.Stop(), 0);
    const QStringList requests = fetchRequests(sim.ErrorOutput());
    QCOMPARE(requests.first(), QStringLiteral("0001"));
    QCOMPARE(requests.last(), QStringLiteral("0301"));
    QCOMPARE(requests.count(QStringLiteral("0301")), 1);
}

void tst_CliDownload::progressLineOnATerminal()
{
    SimLauncher sim;
    QVERIFY2(
        sim.Start({"--fast", "--packs", "1", "--record-interval", "0", "--prefill-data", "3", "--prefill-alarms", "0"}),
        qPrintable(sim.ErrorOutput()));
    // Standard error of the program goes to a pseudo-terminal of this test.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    QVERIFY(slave >= 0);
    QProcess p;
    p.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
    runner.Start(p, {"--port", sim.DevicePath(), "download", "data", dir.filePath("tty.csv")});
    QVERIFY(p.waitForFinished(30000));
    ::close(slave);
    QCOMPARE(p.exitCode(), 0);
    QByteArray shown;
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, n);
    ::close(master);
    QVERIFY2(shown.contains("\rData records: 1"), shown.constData());
    QVERIFY2(shown.contains("\rData records: 3"), shown.constData());
    QVERIFY2(shown.endsWith('\n'), shown.constData());
    QCOMPARE(sim.Stop(), 0);
}

QTEST_GUILESS_MAIN(tst_CliDownload)
#include "tst_CliDownload.moc"
