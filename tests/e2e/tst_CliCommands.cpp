// velmora-cli against the simulator over a pseudo-terminal, one subcommand
// after another: ports, poll (one pack and "Auto", with the CSV log), the
// parameter set (print, save, write, limit check), clock, device
// information, device code, capacities, cycle count, record window,
// discharge totals, record download and delete; bad usage and link errors.

#include "CliRunner.h"
#include "SimLauncher.h"
#include "model/CsvFile.h"
#include "model/HistoryColumns.h"
#include "model/RealTimeColumns.h"
#include "model/TextOper.h"
#include "link/DevOper.h"
#include "platform/SerialPorts.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The lines of a CSV file written by the tool, byte-order mark removed.
QStringList csvLines(const QString &fileName, bool *hadMark = nullptr)
{
    // A file that cannot be opened yields an empty list, so a missing file compares as zero lines.
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    // The three-byte mark is tested on the raw bytes before decoding. It is removed so that the
    // first line compares equal to the header text.
    const bool mark = bytes.startsWith("\xEF\xBB\xBF");
    if (hadMark)
        *hadMark = mark;
    if (mark)
        bytes.remove(0, 3);
    // Splitting on CRLF leaves an empty last element after the final terminator, and that element
    // is dropped. For example, "a\r\nb\r\n" gives "a" and "b".
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Dropping the last two characters of CsvRecord's output makes it comparable with a line from
// csvLines, which carries no terminator.
QString englishRecord(const QStringList &fields) { return CsvRecord(fields).chopped(2); }

// The parameter of that number in the JSON answer of "params --json".
QJsonObject parameter(const QJsonObject &answer, int number)
{
    // This is a linear search on "number". When nothing matches, the empty object returned gives
    // defaults (0, empty string, false) to the value lookups below.
    for (const QJsonValue &v : answer.value("parameters").toArray())
        if (v.toObject().value("number").toInt() == number)
            return v.toObject();
    return {};
}

} // namespace

// The slots run in declaration order against the one simulator started in initTestCase, so later
// tests meet the state earlier ones left. downloadAndDelete, for example, reads the device code
// before deviceCode changes it, and alarms stay deleted afterwards.
class tst_CliCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void ports();
    void usageAndLinkErrors_data();
    void usageAndLinkErrors();
    void failedReadsUnderJson_data();
    void failedReadsUnderJson();
    void pollOnePack();
    void pollAutoWithCsvLog();
    void downloadAndDelete();
    void parameters();
    void partialParameterFile();
    void csvLogOnFullDisk();
    void unusableFiles_data();
    void unusableFiles();
    void clock();
    void deviceInformation();
    void deviceCode();
    void controllerTextsWithControlCharacters();
    void portOpenReasons_data();
    void portOpenReasons();
    void deviceInUseUnderAnotherName();
    void capacities();
    void cycleCount();
    void recordWindow();
    void dischargeTotals();

private:
    RCliRun cli(const QStringList &arguments, int timeoutMs = 60000);

    // The simulator and its device are shared by every slot. runner gives each run the same
    // temporary configuration and data folders. dir receives the files the tool writes.
    SimLauncher sim;
    CliRunner runner;
    QTemporaryDir dir;
};

void tst_CliCommands::initTestCase()
{
    // This sets the language of the texts built in this test process, such as the column headers
    // that the CSV files are compared with.
    TTextOper().SetLanguage(1);
    QVERIFY2(QFileInfo(CliRunner::ProgramPath()).isExecutable(), qPrintable(CliRunner::ProgramPath()));
    // The prefill counts drive later checks: downloadAndDelete expects 4 data records and a header
    // plus 3 alarm lines.
    QVERIFY2(sim.Start({"--fast", "--hold", "--record-interval", "0", "--prefill-data", "4", "--prefill-alarms", "3",
                        "--start-time", "2024-03-05 14:07:09"}),
             qPrintable(sim.ErrorOutput()));
}

// The simulator must end with exit status 0 after all the slots.
void tst_CliCommands::cleanupTestCase() { QCOMPARE(sim.Stop(), 0); }

RCliRun tst_CliCommands::cli(const QStringList &arguments, int timeoutMs)
{
    // Every call goes to the simulator's device. Each test adds --address, --pack and the
    // subcommand after the port.
    return runner.Run(QStringList{"--port", sim.DevicePath()} + arguments, timeoutMs);
}

void tst_CliCommands::ports()
{
    // This is a separate runner, because CliRunner's constructor removes VELMORA_PORTS and only
    // this one sets it to the simulator's device.
    CliRunner withSim;
    withSim.Environment().insert("VELMORA_PORTS", sim.DevicePath());
    const RCliRun r = withSim.Run({"ports", "--json"});
    QVERIFY2(r.ExitCode == 0, r.Describe());
    // Removing the leading "/dev/" gives the name the listing uses; for example, "/dev/pts/3"
    // becomes "pts/3".
    const QString device = sim.DevicePath().mid(QStringLiteral("/dev/").size());
    bool listed = false;
    // The device must be listed with a port number above 0, since a registered port is numbered
    // from 1.
    for (const QJsonValue &p : r.FirstJson().value("ports").toArray())
        listed =
            listed || (p.toObject().value("device").toString() == device && p.toObject().value("port").toInt() > 0);
    QVERIFY2(listed, r.Describe());

    const RCliRun text = withSim.Run({"ports"});
    QCOMPARE(text.ExitCode, 0);
    QVERIFY(text.Out.contains(device));
}

void tst_CliCommands::usageAndLinkErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withPort");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    // Rows with exit status 2 are usage errors and must also print the usage line. Rows with
    // status 1 fail at the port, the device or the file.
    QTest::newRow("no command") << QStringList{} << true << 2 << "usage: velmora-cli";
    QTest::newRow("unknown command") << QStringList{"reboot"} << true << 2 << "unknown command";
    QTest::newRow("no port") << QStringList{"info"} << false << 2 << "--port";
    QTest::newRow("delete without yes") << QStringList{"delete", "data"} << true << 2 << "--yes";
    QTest::newRow("port that cannot open")
        << QStringList{"--port", "/nonexistent/tty", "info"} << false << 1 << "The serial port is not open!";
    // Address 5 has no pack, and pack 2 at address 1 refuses the code read. Each error text starts
    // with the result number and two dashes.
    QTest::newRow("no pack at the address")
        << QStringList{"--address", "5", "--pack", "1", "clock"} << true << 1 << "175--No response";
    QTest::newRow("download into no folder")
        << QStringList{"download", "data", "/nonexistent/folder/x.csv"} << true << 1 << "The folder does not exist.";
    QTest::newRow("controller refuses") << QStringList{"--address", "1", "--pack", "2", "code"} << true << 1
                                        << "6--Invalid data";
}

void tst_CliCommands::usageAndLinkErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withPort);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    // withPort picks between cli, which adds the simulator's port, and a bare run whose arguments
    // name their own port or none.
    const RCliRun r = withPort ? cli(arguments) : runner.Run(arguments);
    QVERIFY2(r.ExitCode == exitCode, r.Describe());
    QVERIFY2(r.Err.contains(error), r.Describe());
    QVERIFY2(!r.Err.isEmpty(), r.Describe());
    if (exitCode == 2)
        QVERIFY(r.Err.contains("usage: velmora-cli"));
}

void tst_CliCommands::failedReadsUnderJson_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("result");
    QTest::newRow("clock, no pack") << QStringList{"--address", "5", "--pack", "1", "clock"} << 175;
    QTest::newRow("capacity, no pack") << QStringList{"--address", "5", "--pack", "1", "capacity"} << 175;
    QTest::newRow("code, refused") << QStringList{"--address", "1", "--pack", "2", "code"} << 6;
    QTest::newRow("discharge, refused") << QStringList{"--address", "1", "--pack", "2", "discharge"} << 6;
    QTest::newRow("info, no pack") << QStringList{"--address", "5", "info"} << 175;
}

void tst_CliCommands::failedReadsUnderJson()
{
    // A script reading standard output gets an object with the code, not nothing.
    QFETCH(QStringList, arguments);
    QFETCH(int, result);
    // --json goes after the subcommand's own arguments, the same place the other tests use.
    const RCliRun r = cli(arguments + QStringList{"--json"});
    QVERIFY2(r.ExitCode == 1, r.Describe());
    const QJsonObject o = r.FirstJson();
    // The default of true makes a missing "ok" key fail this check as well.
    QCOMPARE(o.value("ok").toBool(true), false);
    QCOMPARE(o.value("result").toInt(), result);
    QVERIFY2(o.value("error").toString().startsWith(QString::number(result) + "--"), r.Describe());
    // A failed read prints exactly one JSON line, so a script reading the first line gets the
    // error.
    QCOMPARE(r.Json().size(), 1);
}

void tst_CliCommands::pollOnePack()
{
    const RCliRun text = cli({"poll"});
    QVERIFY2(text.ExitCode == 0, text.Describe());
    // The pack has 16 cells: "V16 " must appear and "V17 " must not.
    for (const char *part : {"== Pack No. 01  address 1", "Pack voltage:", "Cell voltage (mV):", "V16 ", "Flags:"})
        QVERIFY2(text.Out.contains(QLatin1String(part)), part);
    QVERIFY(!text.Out.contains("V17 "));

    const RCliRun json = cli({"--address", "2", "poll", "--json"});
    QVERIFY2(json.ExitCode == 0, json.Describe());
    QCOMPARE(int(json.Json().size()), 1);
    const QJsonObject o = json.FirstJson();
    QCOMPARE(o.value("pack").toInt(), 2);
    QCOMPARE(o.value("address").toInt(), 2);
    QCOMPARE(o.value("analogResult").toInt(), 0);
    QCOMPARE(o.value("alarmResult").toInt(), 0);
    QVERIFY(o.value("analogError").isNull());
    const QJsonObject analog = o.value("analog").toObject();
    QCOMPARE(analog.value("cells").toArray().size(), 16);
    QCOMPARE(analog.value("temperatures").toArray().size(), 4);
    QVERIFY(analog.value("voltage").toDouble() > 40.0);
    // The status array has 10 entries, which is the count the CLI writes for the alarm record.
    QCOMPARE(o.value("alarm").toObject().value("status").toArray().size(), 10);
}

void tst_CliCommands::pollAutoWithCsvLog()
{
    const QString log = dir.filePath("live.csv");
    // "auto" polls every pack in turn. With --count 2 and no wait between rounds, that gives pack
    // 1, 2, 1, 2.
    const RCliRun r = cli({"--address", "auto", "poll", "--count", "2", "--interval", "0", "--json", "--csv", log});
    QVERIFY2(r.ExitCode == 0, r.Describe());
    QStringList packs;
    for (const QJsonObject &o : r.Json())
        packs << QString::number(o.value("pack").toInt());
    QCOMPARE(packs.join(','), QStringLiteral("1,2,1,2"));

    bool mark = false;
    QStringList lines = csvLines(log, &mark);
    QVERIFY(mark);
    // The log holds the header plus one row per pack per round: 1 + 2 * 2 = 5 lines.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], englishRecord(RealTimeColumns::Headers()));
    QStringList rowPacks;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(',');
        QCOMPARE(cells.size(), RealTimeColumns::Count);
        rowPacks << cells[0];
        // FirstCell + 15 is the 16th cell, which must carry a reading. The 17th cell column exists
        // but holds "0".
        QVERIFY(cells[RealTimeColumns::FirstCell + 15] != "0");
        QCOMPARE(cells[RealTimeColumns::FirstCell + 16], QStringLiteral("0"));
    }
    QCOMPARE(rowPacks.join(','), QStringLiteral("01,02,01,02"));

    // A second run appends its rows under the one header.
    QCOMPARE(cli({"poll", "--csv", log}).ExitCode, 0);
    lines = csvLines(log);
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.filter(QStringLiteral("PackNo,")).size(), 1);
}

void tst_CliCommands::downloadAndDelete()
{
    // This must run before deviceCode, which replaces the simulator's code.
    const QString code = cli({"code", "--json"}).FirstJson().value("deviceCode").toString();
    QCOMPARE(code, QStringLiteral("VLM-SIM-P1-16S"));

    const QString data = dir.filePath("data.csv");
    const RCliRun r = cli({"download", "data", data, "--json"});
    QVERIFY2(r.ExitCode == 0, r.Describe());
    // The 4 records come from --prefill-data 4, and "complete" says the download was not cut
    // short.
    QCOMPARE(r.FirstJson().value("records").toInt(), 4);
    QCOMPARE(r.FirstJson().value("complete").toBool(), true);
    const QStringList lines = csvLines(data);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], englishRecord(HistoryColumns::Headers(HistoryColumns::Kind::Data)));
    for (int row = 1; row <= 4; ++row) {
        const QStringList cells = lines[row].split(',');
        QCOMPARE(cells.size(), HistoryColumns::DataCount);
        // Rows are numbered from 1 in the first column, and the device code read above fills the
        // last column.
        QCOMPARE(cells[0], QString::number(row));
        QCOMPARE(cells[1], QStringLiteral("1"));
        QCOMPARE(cells.last(), code);
    }

    const QString alarms = dir.filePath("alarms.csv");
    const RCliRun text = cli({"download", "alarms", alarms});
    QVERIFY2(text.ExitCode == 0, text.Describe());
    QVERIFY(text.Out.contains("Reading finished!"));
    // This is the header plus the 3 alarm records from --prefill-alarms 3.
    QCOMPARE(csvLines(alarms).size(), 4);
    QCOMPARE(csvLines(alarms)[1].split(',').size(), HistoryColumns::AlarmCount);

    // Delete without --yes is a usage error with status 2. A second delete with --yes then removes
    // the alarms.
    const RCliRun refused = cli({"delete", "alarms"});
    QCOMPARE(refused.ExitCode, 2);
    const RCliRun deleted = cli({"delete", "alarms", "--yes"});
    QVERIFY2(deleted.ExitCode == 0, deleted.Describe());
    QVERIFY(deleted.Out.contains("Operation succeeded!"));

    const QString empty = dir.filePath("none.csv");
    // With no alarms left, the download reads 0 records, leaves no file and prints nothing on
    // standard error.
    const RCliRun none = cli({"download", "alarms", empty});
    QVERIFY2(none.ExitCode == 0, none.Describe());
    QVERIFY2(none.Out.contains("0 records read"), none.Describe());
    QVERIFY(none.Err.isEmpty());
    QVERIFY(!QFile::exists(empty));
    // The data records were not touched.
    QCOMPARE(cli({"download", "data", data, "--json"}).FirstJson().value("records").toInt(), 4);
}

void tst_CliCommands::parameters()
{
    // Without --pack the parameters come from pack 1, as the "pack" field confirms.
    const QJsonObject read = cli({"params", "--json"}).FirstJson();
    QCOMPARE(read.value("pack").toInt(), 1);
    QCOMPARE(parameter(read, 1).value("name").toString(), QStringLiteral("RS485 address"));
    QCOMPARE(parameter(read, 11).value("value").toInt(), 16);
    QCOMPARE(parameter(read, 11).value("maximum").toInt(), 256);
    QVERIFY(parameter(read, 185).value("switch").toBool());

    const RCliRun table = cli({"params"});
    QVERIFY2(table.ExitCode == 0, table.Describe());
    QVERIFY(table.Out.contains("Battery node number"));

    const QString file = dir.filePath("set.prt");
    const RCliRun saved = cli({"params", "save", file});
    QVERIFY2(saved.ExitCode == 0, saved.Describe());
    QVERIFY(saved.Out.startsWith("Operation succeeded!*****"));
    QStringList lines = csvLines(file);
    QCOMPARE(lines[0], QStringLiteral("No.,Value,Unit,Minimum,Maximum,Name"));
    // Numbers are written with three digits and values with three decimals, so parameter 11 (value
    // 16) appears as "011,16.000,".
    QCOMPARE(lines.filter(QRegularExpression("^011,16\\.000,")).size(), 1);

    // A changed threshold goes to the pack and comes back.
    const int old30 = parameter(read, 30).value("value").toInt();
    // Lines for parameter 30 are cut to number and value only, which shows that a write needs no
    // other columns.
    const int new30 = old30 + 50;
    for (QString &line : lines)
        if (line.startsWith("030,"))
            line = QStringLiteral("030,%1.000").arg(new30);
    // QVERIFY inside the lambda returns from the lambda only, so a failed open does not end the
    // test.
    const auto writeFile = [&](const QStringList &content) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((content.join("\r\n") + "\r\n").toUtf8());
    };
    writeFile(lines);
    // Without --yes the change is shown and nothing is written.
    const RCliRun shown = cli({"params", "write", file});
    QVERIFY2(shown.ExitCode == 0, shown.Describe());
    QVERIFY2(shown.Out.contains(
                 QRegularExpression(QStringLiteral("^030  Cell high voltage alarm +%1 -> %2\n").arg(old30).arg(new30))),
             shown.Describe());
    QVERIFY2(shown.Out.contains("Nothing written"), shown.Describe());
    QCOMPARE(parameter(cli({"params", "--json"}).FirstJson(), 30).value("value").toInt(), old30);
    const RCliRun written = cli({"params", "write", file, "--yes"});
    QVERIFY2(written.ExitCode == 0, written.Describe());
    QCOMPARE(parameter(cli({"params", "--json"}).FirstJson(), 30).value("value").toInt(), new30);

    // The address out of its limits stops the write before anything is sent.
    for (QString &line : lines) {
        if (line.startsWith("001,"))
            line = QStringLiteral("001,3.000");
        if (line.startsWith("030,"))
            line = QStringLiteral("030,%1.000").arg(old30);
    }
    writeFile(lines);
    const RCliRun refused = cli({"params", "write", file, "--yes"});
    QCOMPARE(refused.ExitCode, 2);
    QVERIFY2(refused.Err.contains("Value out of range--RS485 address (1 ~ 2)"), refused.Describe());
    QCOMPARE(parameter(cli({"params", "--json"}).FirstJson(), 30).value("value").toInt(), new30);

    // With the restore flag the limit check is skipped.
    const RCliRun restored = cli({"params", "write", file, "--restore", "--yes"});
    QVERIFY2(restored.ExitCode == 0, restored.Describe());

    // A malformed file is bad input, as a value out of range is: reported,
    // exit status 2, nothing written.
    writeFile({"header", "011,abc"});
    const RCliRun bad = cli({"params", "write", file, "--yes"});
    QCOMPARE(bad.ExitCode, 2);
    QVERIFY2(bad.Err.contains("Line 2"), bad.Describe());

    // A value between the steps its field carries (parameter 55 goes in
    // tens) is rounded to the nearest step and said; the pack gets it.
    const QJsonObject p55 = parameter(read, 55);
    const int v55 = p55.value("value").toInt();
    // The step is +10 unless that passes the maximum, in which case it is -10. For example, with
    // v55 at 100 the file holds 106 and the pack gets 110; near the maximum, 94 is written and 90
    // is sent.
    const int step = v55 + 10 <= p55.value("maximum").toInt() ? 10 : -10;
    writeFile({"header", QStringLiteral("055,%1.000").arg(v55 + step * 6 / 10)});
    const RCliRun rounded = cli({"params", "write", file, "--yes"});
    QVERIFY2(rounded.ExitCode == 0, rounded.Describe());
    QVERIFY2(rounded.Out.contains(QStringLiteral("%1.000 is between the steps the pack takes: rounded to %2.000")
                                      .arg(v55 + step * 6 / 10)
                                      .arg(v55 + step)),
             rounded.Describe());
    QCOMPARE(parameter(cli({"params", "--json"}).FirstJson(), 55).value("value").toInt(), v55 + step);
    // A value on a step is not mentioned.
    writeFile({"header", QStringLiteral("055,%1.000").arg(v55)});
    // A value already on a step leaves no "rounded" key in the JSON answer.
    const RCliRun json = cli({"params", "write", file, "--json"});
    QVERIFY2(!json.FirstJson().contains("rounded"), json.Describe());
}

// A file with only some lines, or one cut short, changes those parameters
// and leaves every other one (thresholds, switches) as the pack has it.
void tst_CliCommands::partialParameterFile()
{
    const QJsonObject before = cli({"params", "--json"}).FirstJson();
    const int old70 = parameter(before, 70).value("value").toInt();
    const QString file = dir.filePath("partial.prt");
    const auto writeFile = [&](const QByteArray &content) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    };
    // The file has a header with two columns only. Parameter 1 is given its current value, so the
    // one change is parameter 70, raised by 20.
    writeFile(QStringLiteral("No.,Value\r\n001,%1\r\n070,%2\r\n")
                  .arg(parameter(before, 1).value("value").toInt())
                  .arg(old70 + 20)
                  .toUtf8());
    const RCliRun shown = cli({"params", "write", file, "--json"});
    QVERIFY2(shown.ExitCode == 0, shown.Describe());
    const QJsonArray changes = shown.FirstJson().value("changes").toArray();
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes[0].toObject().value("number").toInt(), 70);
    // Without --yes the answer lists the changes and reports that nothing is being written.
    QCOMPARE(shown.FirstJson().value("writing").toBool(), false);

    const RCliRun written = cli({"params", "write", file, "--yes"});
    QVERIFY2(written.ExitCode == 0, written.Describe());
    QJsonObject after = cli({"params", "--json"}).FirstJson();
    QCOMPARE(parameter(after, 70).value("value").toInt(), old70 + 20);
    QJsonArray expected = before.value("parameters").toArray();
    QJsonArray got = after.value("parameters").toArray();
    QCOMPARE(got.size(), expected.size());
    // Entries are compared index by index, which relies on both reads listing the parameters in
    // the same order.
    for (qsizetype i = 0; i < got.size(); ++i)
        if (got[i].toObject().value("number").toInt() != 70)
            QCOMPARE(got[i].toObject(), expected[i].toObject());

    // A value its field cannot carry is refused with exit status 2 and nothing is sent.
    writeFile("No.,Value\r\n030,70000\r\n");
    const RCliRun tooBig = cli({"params", "write", file, "--yes"});
    QCOMPARE(tooBig.ExitCode, 2);
    QVERIFY2(tooBig.Err.contains("Line 2: 70000: Value out of range--Cell high voltage alarm (0 ~ 65535)"),
             tooBig.Describe());
    QCOMPARE(parameter(cli({"params", "--json"}).FirstJson(), 30), parameter(after, 30));
}

// A log on a full disk (a small filesystem of its own, filled up) gives the
// system's reason and no half row.
void tst_CliCommands::csvLogOnFullDisk()
{
    QTemporaryDir small;
    // Mounting needs root, so the test is skipped otherwise. The scope guard unmounts even when a
    // check below ends the test early.
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", small.path()}) != 0)
        QSKIP("a small filesystem cannot be mounted here (needs root)");
    const auto unmount = qScopeGuard([&] { QProcess::execute("umount", {small.path()}); });
    const QString log = small.filePath("log.csv");
    {
        QFile filler(small.filePath("filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        // Unbuffered 4096-byte writes continue until one comes up short, which leaves the 64k
        // filesystem full.
        while (filler.write(block) == block.size()) { }
    }
    const RCliRun r = cli({"poll", "--csv", log});
    QCOMPARE(r.ExitCode, 1);
    QVERIFY2(r.Err.contains("No space left on device"), r.Describe());
    // A size of 0 means neither the header nor a partial row reached the file.
    QCOMPARE(QFileInfo(log).size(), 0);
}

// A file named on the command line that cannot serve (a folder, a FIFO, a
// device) fails at once with its reason: files written are checked before
// the port opens, so a long download never fetches what it cannot keep, and
// nothing waits on a FIFO.
void tst_CliCommands::unusableFiles_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withPort");
    QTest::addColumn<QString>("error");

    const QString fifo = dir.filePath("fifo");
    // The FIFO is made only if it is missing, so a repeated data call does not fail on mkfifo.
    if (!QFileInfo::exists(fifo))
        QCOMPARE(QProcess::execute("mkfifo", {fifo}), 0);
    const QString folder = dir.path();
    // Without a port that opens: the file is refused before the port is tried.
    const QStringList noPort{"--port", "/nonexistent/tty"};
    QTest::newRow("download into a folder")
        << noPort + QStringList{"download", "data", "/tmp"} << false << "Cannot create file \"/tmp\". It is a folder.";
    QTest::newRow("download into a FIFO")
        << noPort + QStringList{"download", "alarms", fifo} << false << "It is not a regular file.";
    QTest::newRow("download into a device")
        << noPort + QStringList{"download", "data", "/dev/null"} << false << "It is not a regular file.";
    QTest::newRow("params save into a folder")
        << noPort + QStringList{"params", "save", folder} << false << "It is a folder.";
    QTest::newRow("trace on a FIFO") << noPort + QStringList{"--trace", fifo, "info"} << false
                                     << "--trace: cannot write " + fifo + " (It is not a regular file.)";
    QTest::newRow("csv log on a FIFO") << noPort + QStringList{"poll", "--csv", fifo} << false
                                       << "It is not a regular file.";
    QTest::newRow("csv log in no folder")
        << noPort + QStringList{"poll", "--csv", "/nonexistent/x.csv"} << false << "The folder does not exist.";
    // A parameter file to read that is a FIFO: refused, not waited on.
    QTest::newRow("params write from a FIFO")
        << QStringList{"params", "write", fifo} << true << "It is not a regular file.";
}

void tst_CliCommands::unusableFiles()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withPort);
    QFETCH(QString, error);
    const RCliRun r = withPort ? cli(arguments) : runner.Run(arguments);
    // If the run is not finished, the 60-second limit was hit, which here means the program
    // blocked on the FIFO.
    QVERIFY2(r.Finished, "the program waits on the file");
    QVERIFY2(r.ExitCode == 1, r.Describe());
    QVERIFY2(r.Err.contains(error), r.Describe());
    QVERIFY2(!r.Err.contains("serial port"), r.Describe());
    // Nothing was left where a file was checked.
    QVERIFY(!QFileInfo::exists("/nonexistent/x.csv"));
}

void tst_CliCommands::clock()
{
    // Seconds are accepted from 00 to 19, so the clock may move on between the set and the read.
    QVERIFY(cli({"clock", "set", "2023-01-02 03:04:05"}).Out.contains("Operation succeeded!"));
    const QString time = cli({"clock", "--json"}).FirstJson().value("time").toString();
    QVERIFY2(time.startsWith("2023-01-02 03:04:0") || time.startsWith("2023-01-02 03:04:1"), qPrintable(time));

    QCOMPARE(cli({"clock", "set", "--now"}).ExitCode, 0);
    const RCliRun text = cli({"clock"});
    QVERIFY(text.Out.startsWith("Device time:"));
    // section(':', 1) keeps everything after the first colon, including the colons of the time,
    // which the format then parses.
    const QDateTime pack = QDateTime::fromString(text.Out.section(':', 1).trimmed(), "yyyy-MM-dd hh:mm:ss");
    QVERIFY2(pack.isValid(), qPrintable(text.Out));
    // After "set --now" the pack's clock must be within 10 minutes of this machine's.
    QVERIFY(qAbs(pack.secsTo(QDateTime::currentDateTime())) < 600);
}

void tst_CliCommands::deviceInformation()
{
    const QJsonObject info = cli({"info", "--json"}).FirstJson();
    QCOMPARE(info.value("deviceName").toString(), QStringLiteral("SIM-BMS"));
    QCOMPARE(info.value("manufacturer").toString(), QStringLiteral("Velmora Simulator"));
    QVERIFY(info.value("softwareVersion").toInt() > 0);
    const RCliRun text = cli({"--lang", "zh", "info"});
    QVERIFY(text.Out.contains(QStringLiteral("设备名称:")));
}

void tst_CliCommands::deviceCode()
{
    // The leading and trailing spaces are trimmed before the code is stored, so "ABC-123" reads
    // back.
    const RCliRun set = cli({"code", "set", "  ABC-123 "});
    QVERIFY2(set.ExitCode == 0, set.Describe());
    QCOMPARE(cli({"code", "--json"}).FirstJson().value("deviceCode").toString(), QStringLiteral("ABC-123"));
    QVERIFY(cli({"code"}).Out.contains(QRegularExpression("^Device code: +ABC-123\n$")));
    // Pack 2 keeps its own code, so the change above touched pack 1 only.
    QCOMPARE(cli({"--address", "2", "code", "--json"}).FirstJson().value("deviceCode").toString(),
             QStringLiteral("VLM-SIM-P2-16S"));
}

void tst_CliCommands::controllerTextsWithControlCharacters()
{
    // Escape and bell in a device code: shown escaped on the terminal, as
    // JSON escapes in JSON, and left out of CSV cells.
    // The tool refuses to write such a code; this test writes it straight.
    const QString code = QStringLiteral("VM\x07-\x1b[2J7");
    {
        // Test mode keeps the port records this process writes out of the user's folders.
        QStandardPaths::setTestModeEnabled(true);
        TDevOper op;
        // Registering the device returns a port number, where 0 means failure. The code is written
        // through the link layer directly, without the tool.
        const quint8 port = COM_AddDevice(sim.DevicePath());
        QVERIFY(port != 0);
        op.SetPortNumber(port);
        op.InitSerial(port);
        QVERIFY(op.OpenSerial(port));
        QCOMPARE(op.WriteBarCode(1, 1, code), ResultCode::Success);
        op.CloseSerial(port);
    }
    const RCliRun text = cli({"code"});
    // Neither raw escape nor bell reaches the terminal; each is shown as a backslash sequence.
    QVERIFY2(!text.Out.contains(QChar(0x1b)) && !text.Out.contains(QChar(0x07)), text.Describe());
    QVERIFY2(text.Out.contains(QStringLiteral("VM\\x07-\\x1b[2J7")), text.Describe());
    const RCliRun json = cli({"code", "--json"});
    QVERIFY2(json.Out.contains(QStringLiteral("\\u001b")) && !json.Out.contains(QChar(0x1b)), json.Describe());
    // The JSON output contains only escapes, yet it decodes back to the original code.
    QCOMPARE(json.FirstJson().value("deviceCode").toString(), code);

    const QString file = dir.filePath("codes.csv");
    const RCliRun download = cli({"download", "data", file});
    QVERIFY2(download.ExitCode == 0, download.Describe());
    const QStringList lines = csvLines(file);
    QVERIFY(lines.size() >= 2);
    // The CSV cell drops both control characters: "VM", bell, "-", escape, "[2J7" becomes
    // "VM-[2J7".
    QVERIFY2(lines[1].endsWith(QStringLiteral(",VM-[2J7")), qPrintable(lines[1]));
    // This puts back the code that deviceCode set.
    QVERIFY2(cli({"code", "set", "ABC-123"}).ExitCode == 0, "code restored");
}

void tst_CliCommands::portOpenReasons_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QFile plain(dir.filePath("plain.txt"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    // A missing path reports no such device; a regular file, a folder and /dev/null each report
    // that they are not a serial device.
    QTest::newRow("missing path") << QStringLiteral("/nonexistent/tty") << "no such device";
    QTest::newRow("regular file") << plain.fileName() << "not a serial device";
    QTest::newRow("folder") << dir.path() << "not a serial device";
    QTest::newRow("null device") << QStringLiteral("/dev/null") << "not a serial device";
}

void tst_CliCommands::portOpenReasons()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    const RCliRun r = runner.Run({"--port", path, "info"});
    QVERIFY2(r.ExitCode == 1, r.Describe());
    // The message carries both the path and its reason inside the parentheses.
    QVERIFY2(r.Err.contains(QStringLiteral("The serial port is not open! (%1: %2)").arg(path, reason)), r.Describe());
    // Only devices that opened as serial ports are remembered.
    QFile ports(runner.ConfigPath() + QStringLiteral("/velmora/ports.ini"));
    // ports.ini may not exist yet, and it is checked only when it does; a path that failed to open
    // must not be recorded there.
    if (ports.open(QIODevice::ReadOnly))
        QVERIFY2(!ports.readAll().contains(QFileInfo(path).fileName().toUtf8()), qPrintable(path));
}

void tst_CliCommands::deviceInUseUnderAnotherName()
{
    // This test holds the simulator's device through a symbolic link; the
    // device's own path is then refused, here and in another program.
    QStandardPaths::setTestModeEnabled(true);
    const QString link = dir.filePath("sim-link");
    // The device is opened under a second name. Opening it again by its own path, as another port,
    // must fail with InUse.
    QVERIFY(QFile::link(sim.DevicePath(), link));
    const quint8 held = COM_AddDevice(link);
    QVERIFY(held != 0);
    COM_InitSerialSimplify(held, 9600, 8, 1, 0, 11);
    QCOMPARE(COM_OpenSerial(held), 0);
    const quint8 other = COM_AddDevice(sim.DevicePath());
    QVERIFY(other != 0 && other != held);
    QVERIFY(COM_OpenSerial(other) != 0);
    QCOMPARE(COM_OpenFailure(other), ComOpenFailure::InUse);

    // The tool reports the same reason through either name, so the check goes by the device and
    // not by the path string.
    const RCliRun busy = cli({"info"});
    QVERIFY2(busy.ExitCode == 1, busy.Describe());
    QVERIFY2(busy.Err.contains(QStringLiteral("(%1: in use by another program)").arg(sim.DevicePath())),
             busy.Describe());
    const RCliRun viaLink = runner.Run({"--port", link, "info"});
    QVERIFY2(viaLink.ExitCode == 1 && viaLink.Err.contains("in use by another program"), viaLink.Describe());

    // Once the held port is closed, the device opens again and info succeeds.
    COM_CloseSerial(held);
    const RCliRun free = cli({"info"});
    QVERIFY2(free.ExitCode == 0, free.Describe());
}

void tst_CliCommands::capacities()
{
    // The arguments are design, full and remaining capacity, in mAh as the text output shows.
    QCOMPARE(cli({"capacity", "set", "120000", "110000", "55000"}).ExitCode, 0);
    const QJsonObject c = cli({"capacity", "--json"}).FirstJson();
    QCOMPARE(c.value("design").toInt(), 120000);
    QCOMPARE(c.value("full").toInt(), 110000);
    QCOMPARE(c.value("remain").toInt(), 55000);
    QVERIFY(cli({"capacity"}).Out.contains(QRegularExpression("Design capacity: +120000 mAh")));
}

void tst_CliCommands::cycleCount()
{
    QCOMPARE(cli({"cycles", "set", "42"}).ExitCode, 0);
    QCOMPARE(cli({"cycles", "--json"}).FirstJson().value("cycleCount").toInt(), 42);
    QVERIFY(cli({"cycles"}).Out.contains(QRegularExpression("Cycle count: +42")));
}

void tst_CliCommands::recordWindow()
{
    const RCliRun r = cli({"record-time", "set", "00:00", "23:59", "120", "--json"});
    QVERIFY2(r.ExitCode == 0, r.Describe());
    QCOMPARE(r.FirstJson().value("ok").toBool(), true);
    // "record-time" without set is refused as a usage error with status 2.
    QCOMPARE(cli({"record-time"}).ExitCode, 2);
}

void tst_CliCommands::dischargeTotals()
{
    QCOMPARE(cli({"discharge", "set", "123.4", "56.78"}).ExitCode, 0);
    const QJsonObject d = cli({"discharge", "--json"}).FirstJson();
    // The values are compared exactly as doubles, so the JSON must carry the same decimal values
    // that were set.
    QCOMPARE(d.value("capacityAh").toDouble(), 123.4);
    QCOMPARE(d.value("energyKWh").toDouble(), 56.78);
    const RCliRun text = cli({"discharge"});
    QVERIFY(text.Out.contains(QRegularExpression("Accumulated capacity: +123.4 Ah")));
    QVERIFY(text.Out.contains(QRegularExpression("Accumulated discharge energy: +56.78 kWh")));
}

QTEST_GUILESS_MAIN(tst_CliCommands)
#include "tst_CliCommands.moc"
