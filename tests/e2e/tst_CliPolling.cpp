// Polling with velmora-cli against the simulator program when the line
// misbehaves: "Auto" with an absent second pack, each fault of the simulator
// giving its result code while polling goes on, faults mixed with good
// answers, the language of the messages, and an interrupt that ends a run
// without end.

#include "CliRunner.h"
#include "SimLauncher.h"
#include "cli/CliOutput.h"
#include "model/TextOper.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

QString results(const RCliRun &r)
{
    QStringList parts;
    for (const QJsonObject &o : r.Json())
        parts << QStringLiteral("%1:%2/%3")
                     .arg(o.value("pack").toInt())
                     .arg(o.value("analogResult").toInt())
                     .arg(o.value("alarmResult").toInt());
    return parts.join(' ');
}

} // namespace

class tst_CliPolling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void autoWithSecondPackAbsent();
    void aRackOfSixteenWithASilentPackAndOneInAlarm();
    void silentPackShowsNoValues();
    void faultGivesItsResultCode_data();
    void faultGivesItsResultCode();
    void pollingGoesOnThroughFaults();
    void messagesInTheChosenLanguage();
    void interruptEndsAnEndlessRun();

private:
    CliRunner runner;
};

void tst_CliPolling::initTestCase()
{
    TTextOper().SetLanguage(1); // the program's default
    QVERIFY2(QFileInfo(CliRunner::ProgramPath()).isExecutable(), qPrintable(CliRunner::ProgramPath()));
}

void tst_CliPolling::autoWithSecondPackAbsent()
{
    SimLauncher sim;
    QVERIFY2(sim.Start({"--fast", "--packs", "1"}), qPrintable(sim.ErrorOutput()));
    QTemporaryDir dir;
    const QString log = dir.filePath("auto.csv");
    const RCliRun r = runner.Run({"--port", sim.DevicePath(), "--address", "auto", "poll", "--count", "2", "--interval",
                                  "0", "--json", "--csv", log});
    QVERIFY2(r.ExitCode == 1, r.Describe());
    // Pack 1 answers in every sweep, also right after pack 2 stayed silent.
    QCOMPARE(results(r), QStringLiteral("1:0/0 2:175/175 1:0/0 2:175/175"));
    const auto lines = r.Json();
    QVERIFY(lines[0].value("analog").toObject().value("voltage").toDouble() > 0);
    QVERIFY(lines[2].value("analog").toObject().value("voltage").toDouble() > 0);
    // The silent pack has no values at all: null, not zeros.
    QVERIFY(lines[1].value("analog").isNull());
    QVERIFY(lines[1].value("alarm").isNull());
    QCOMPARE(lines[1].value("analogError").toString(), QStringLiteral("175--No response"));
    QCOMPARE(r.Err.count(QStringLiteral("Pack No. 02: 175--No response")), 4);
    QVERIFY(!r.Err.contains(QStringLiteral("Pack No. 01")));

    // The log holds pack 1's rows only: a silent pack's cleared record is skipped.
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 3);
    QVERIFY(rows[1].startsWith("01,") && rows[2].startsWith("01,"));
    QCOMPARE(sim.Stop(), 0);
}

void tst_CliPolling::silentPackShowsNoValues()
{
    // A failed read prints its error, never the zeros of a record not read.
    SimLauncher sim;
    QVERIFY2(sim.Start({"--fast", "--packs", "1"}), qPrintable(sim.ErrorOutput()));
    const RCliRun r = runner.Run({"--port", sim.DevicePath(), "--address", "2", "--pack", "2", "poll", "--count", "1"});
    QVERIFY2(r.ExitCode == 1, r.Describe());
    QVERIFY2(r.Out.contains(QRegularExpression("Analog: +175--No response")), r.Describe());
    QVERIFY2(r.Out.contains(QRegularExpression("Alarm: +175--No response")), r.Describe());
    QVERIFY2(!r.Out.contains("Pack voltage") && !r.Out.contains(" V ") && !r.Out.contains("Flags"), r.Describe());
    QCOMPARE(sim.Stop(), 0);
}

void tst_CliPolling::aRackOfSixteenWithASilentPackAndOneInAlarm()
{
    // The whole rack from one simulator command: pack 9 silent, pack 12 with a
    // cell over-voltage protection (alarm code 7) held on.
    SimLauncher sim;
    QVERIFY2(
        sim.Start({"--fast", "--packs", "1-16", "--cells", "16,3:24", "--fault", "no-answer@9", "--alarm", "12:7"}),
        qPrintable(sim.ErrorOutput()));
    const RCliRun r = runner.Run(
        {"--port", sim.DevicePath(), "--address", "auto", "--packs", "16", "poll", "--count", "1", "--json"}, 120000);
    QVERIFY2(r.ExitCode == 1, r.Describe()); // pack 9 failed
    // A line per pack, and the events of each pack after its line.
    std::vector<QJsonObject> lines;
    std::vector<std::pair<size_t, QJsonObject>> events; // (packs' lines before it, event)
    for (const QJsonObject &o : r.Json()) {
        if (o.contains("event"))
            events.emplace_back(lines.size(), o.value("event").toObject());
        else
            lines.push_back(o);
    }
    QCOMPARE(lines.size(), size_t(16));
    for (int n = 1; n <= 16; ++n) {
        const QJsonObject &line = lines[size_t(n - 1)];
        QCOMPARE(line.value("pack").toInt(), n);
        QCOMPARE(line.value("address").toInt(), n);
        QCOMPARE(line.value("analogResult").toInt(), n == 9 ? 0xAF : 0);
        const QJsonObject analog = line.value("analog").toObject();
        QCOMPARE(analog.value("cells").toArray().size(), n == 9 ? 0 : n == 3 ? 24 : 16);
        const QJsonArray flags = line.value("alarm").toObject().value("flags").toArray();
        QCOMPARE(flags.contains(QStringLiteral("CellOverVoltageProtect")), n == 12);
    }
    QCOMPARE(r.Err.count(QStringLiteral("Pack No. 09: 175--No response")), 2);

    // Pack 12's first read reports the protection already set, right after its
    // own line; no other pack has news (the silent one's cleared state is none).
    QVERIFY2(!events.empty(), r.Describe());
    bool protection = false;
    for (const auto &[before, event] : events) {
        QCOMPARE(before, size_t(12));
        QCOMPARE(event.value("pack").toInt(), 12);
        QCOMPARE(event.value("address").toInt(), 12);
        if (event.value("item").toString() == QStringLiteral("CellOverVoltageProtect"))
            protection = event.value("old").toInt() == 0 && event.value("new").toInt() == 1;
    }
    QVERIFY2(protection, r.Describe());
}

void tst_CliPolling::faultGivesItsResultCode_data()
{
    QTest::addColumn<QStringList>("simOptions");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("sweeps");

    // Answers that arrive whole are checked at once, so those runs poll twice;
    // a missing or cut answer costs the whole wait, so those poll once.
    QTest::newRow("noise before") << QStringList{"--fault", "noise-before"} << 0 << 2;
    QTest::newRow("noise after") << QStringList{"--fault", "noise-after"} << 0 << 2;
    QTest::newRow("echo") << QStringList{"--fault", "echo"} << 0 << 2;
    QTest::newRow("echo behind noise") << QStringList{"--fault", "echo", "--fault", "noise-before"} << 0 << 2;
    QTest::newRow("answer for another pack") << QStringList{"--fault", "wrong-pack"} << 0xAC << 2;
    // Every answer after the time-out: none is taken for the next request's.
    QTest::newRow("late") << QStringList{"--fault", "late", "--slow-ms", "2700"} << 0xAF << 1;
    QTest::newRow("slow") << QStringList{"--fault", "slow", "--slow-ms", "200"} << 0 << 2;
    QTest::newRow("wrong checksum") << QStringList{"--fault", "bad-checksum"} << 0x06 << 2;
    QTest::newRow("wrong address") << QStringList{"--fault", "wrong-address"} << 0x90 << 2;
    QTest::newRow("error RTN") << QStringList{"--fault", "error-rtn"} << 0x04 << 2;
    QTest::newRow("error RTN 0x91") << QStringList{"--fault", "error-rtn", "--error-rtn", "0x91"} << 0x91 << 2;
    QTest::newRow("truncated") << QStringList{"--fault", "truncated"} << 0x06 << 1;
    QTest::newRow("truncated short") << QStringList{"--fault", "truncated", "--truncate-to", "10"} << 0xAE << 1;
    QTest::newRow("no answer") << QStringList{"--fault", "no-answer"} << 0xAF << 1;
}

void tst_CliPolling::faultGivesItsResultCode()
{
    QFETCH(QStringList, simOptions);
    QFETCH(int, code);
    QFETCH(int, sweeps);
    SimLauncher sim;
    QVERIFY2(sim.Start(QStringList{"--fast"} + simOptions), qPrintable(sim.ErrorOutput()));
    const RCliRun r = runner.Run(
        {"--port", sim.DevicePath(), "poll", "--count", QString::number(sweeps), "--interval", "0", "--json"});
    QVERIFY2(r.ExitCode == (code == 0 ? 0 : 1), r.Describe());
    QStringList expected;
    for (int i = 0; i < sweeps; ++i)
        expected << QStringLiteral("1:%1/%1").arg(code);
    QCOMPARE(results(r), expected.join(' '));
    if (code != 0) {
        const QString text = TTextOper().GetErrorText(quint8(code));
        QCOMPARE(r.Err.count(QStringLiteral("Pack No. 01: ") + text), 2 * sweeps);
        QVERIFY(text.startsWith(QString::number(code) + QStringLiteral("--")));
    } else {
        QVERIFY2(r.Err.isEmpty(), r.Describe());
    }
    QCOMPARE(sim.Stop(), 0);
}

void tst_CliPolling::pollingGoesOnThroughFaults()
{
    SimLauncher sim;
    QVERIFY2(sim.Start({"--fast", "--packs", "1,2", "--fault", "bad-checksum=0.3", "--fault", "wrong-address=0.2",
                        "--fault", "noise-before=0.3"}),
             qPrintable(sim.ErrorOutput()));
    const RCliRun r = runner.Run(
        {"--port", sim.DevicePath(), "--address", "auto", "poll", "--count", "10", "--interval", "0", "--json"});
    QCOMPARE(r.ExitCode, 1);
    const auto lines = r.Json();
    QCOMPARE(int(lines.size()), 20);
    QSet<int> seen;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QJsonObject &o = lines[i];
        QCOMPARE(o.value("pack").toInt(), int(i % 2) + 1);
        const int analog = o.value("analogResult").toInt();
        seen << analog << o.value("alarmResult").toInt();
        QVERIFY2(analog == 0 || analog == 0x06 || analog == 0x90, qPrintable(results(r)));
        // A good answer shows the pack's values, a failed one the cleared record.
        const double voltage = o.value("analog").toObject().value("voltage").toDouble();
        QVERIFY2(analog == 0 ? voltage > 0 : voltage == 0, qPrintable(results(r)));
    }
    QVERIFY2(seen.contains(0) && seen.contains(0x06) && seen.contains(0x90), qPrintable(results(r)));
    QCOMPARE(sim.Stop(), 0);
}

void tst_CliPolling::messagesInTheChosenLanguage()
{
    SimLauncher sim;
    QVERIFY2(sim.Start({"--fast", "--packs", "1"}), qPrintable(sim.ErrorOutput()));
    const TTextOper texts;
    texts.SetLanguage(2);
    const QString traditional = texts.GetErrorText(0xAF);
    texts.SetLanguage(0);
    const QString simplified = texts.GetText(24593);
    texts.SetLanguage(1);
    QVERIFY(traditional.startsWith("175--") && traditional != texts.GetErrorText(0xAF));

    const RCliRun silent = runner.Run({"--port", sim.DevicePath(), "--lang", "tw", "--address", "2", "clock"});
    QCOMPARE(silent.ExitCode, 1);
    QCOMPARE(silent.Err.trimmed(), traditional);

    const RCliRun poll = runner.Run({"--port", sim.DevicePath(), "--lang", "zh", "poll"});
    QCOMPARE(poll.ExitCode, 0);
    QVERIFY2(poll.Out.contains(simplified + QLatin1Char(':')), poll.Describe());
    QCOMPARE(sim.Stop(), 0);
}

void tst_CliPolling::interruptEndsAnEndlessRun()
{
    SimLauncher sim;
    QVERIFY2(sim.Start({"--fast"}), qPrintable(sim.ErrorOutput()));
    QProcess p;
    runner.Start(p, {"--port", sim.DevicePath(), "poll", "--count", "0", "--interval", "50", "--json"});
    QVERIFY(p.waitForStarted());
    QByteArray out;
    QDeadlineTimer deadline(30000);
    while (out.count('\n') < 3 && !deadline.hasExpired() && p.state() == QProcess::Running) {
        p.waitForReadyRead(1000);
        out += p.readAllStandardOutput();
    }
    QVERIFY2(out.count('\n') >= 3, out.constData());
    ::kill(pid_t(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // The same status as an interrupted download.
    QCOMPARE(p.exitCode(), TCliOutput::ExitInterrupted);
    QVERIFY(p.readAllStandardError().contains("Interrupted"));
    out += p.readAllStandardOutput();
    // Every line that came out is whole.
    for (const QByteArray &line : out.split('\n')) {
        if (!line.isEmpty())
            QVERIFY2(QJsonDocument::fromJson(line).isObject(), line.constData());
    }
    QCOMPARE(sim.Stop(), 0);
}

QTEST_GUILESS_MAIN(tst_CliPolling)
#include "tst_CliPolling.moc"
