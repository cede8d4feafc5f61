// The command line of velmora-cli: what each accepted form asks for, and the
// forms refused as bad usage before any port is opened (wrong numbers,
// values the controller could not hold, options of another subcommand,
// deletes without --yes, "Auto" outside poll).

#include "cli/CliOptions.h"

#include <QtTest>

namespace {

// Turns the action into the word that opens each summary line; a value outside these four gives an
// empty word.
QString actionName(TCliAction a)
{
    switch (a) {
    case TCliAction::Read: return QStringLiteral("read");
    case TCliAction::Set: return QStringLiteral("set");
    case TCliAction::Save: return QStringLiteral("save");
    case TCliAction::Write: return QStringLiteral("write");
    }
    return {};
}

// The options a parse produced, in one comparable line; only the fields the
// command uses are listed.
QString summary(const RCliOptions &o)
{
    // The port shows the device path when one was given and the port number otherwise, so "--port
    // /dev/pts/7" and "--port 3" both read plainly.
    QString s = QStringLiteral("%1 port=%2 a=%3 p=%4 lang=%5%6")
                    .arg(actionName(o.Action))
                    .arg(o.PortPath.isEmpty() ? QString::number(o.PortNumber) : o.PortPath)
                    .arg(o.Address)
                    .arg(o.Pack)
                    .arg(o.Language)
                    .arg(o.Json ? QStringLiteral(" json") : QString());
    // The trace file is listed only when set, which keeps it out of every row without --trace.
    if (!o.TraceFile.isEmpty())
        s += QStringLiteral(" trace=%1").arg(o.TraceFile);
    // Commands with no case here, such as info and ports, add nothing beyond the common fields.
    switch (o.Command) {
    case TCliCommand::Poll:
        // Poll always lists its count, interval and CSV file, so "csv=" with nothing after it
        // means no log was asked for.
        s += QStringLiteral(" count=%1 interval=%2 csv=%3").arg(o.Count).arg(o.IntervalMs).arg(o.CsvFile);
        if (o.Stats)
            s += QStringLiteral(" stats");
        break;
    case TCliCommand::Params: s += QStringLiteral(" file=%1 restore=%2").arg(o.File).arg(o.Restore); break;
    case TCliCommand::Clock:
        // Numbers are not padded, so 14:07:09 shows as 14:7:9, and a clock read, which leaves Time
        // at zero, shows 0-0-0 0:0:0.
        s += o.Now ? QStringLiteral(" now")
                   : QStringLiteral(" %1-%2-%3 %4:%5:%6")
                         .arg(o.Time.Year)
                         .arg(o.Time.Month)
                         .arg(o.Time.Day)
                         .arg(o.Time.Hour)
                         .arg(o.Time.Minute)
                         .arg(o.Time.Second);
        break;
    // The brackets make leading and trailing spaces visible, which the trimming row relies on.
    case TCliCommand::Code: s += QStringLiteral(" code=[%1]").arg(o.Code); break;
    case TCliCommand::Capacity:
        s += QStringLiteral(" %1/%2/%3").arg(o.Capacities[0]).arg(o.Capacities[1]).arg(o.Capacities[2]);
        break;
    case TCliCommand::Cycles: s += QStringLiteral(" cycles=%1").arg(o.Cycles); break;
    case TCliCommand::RecordTime:
        // Start and end print as hour:minute with the interval after a slash, so 08:30 17:45 600
        // shows as 8:30-17:45/600.
        s += QStringLiteral(" %1:%2-%3:%4/%5")
                 .arg(o.Window.StartHour)
                 .arg(o.Window.StartMinute)
                 .arg(o.Window.EndHour)
                 .arg(o.Window.EndMinute)
                 .arg(o.Window.IntervalSeconds);
        break;
    case TCliCommand::Discharge:
        // Format(4) prints four decimals, so 123.4 becomes 123.4000Ah.
        s += QStringLiteral(" %1Ah %2kWh").arg(o.CapacityAh.Format(4), o.EnergyKWh.Format(4));
        break;
    case TCliCommand::Download:
    case TCliCommand::Delete:
        // Download and delete share the record kind; only download also carries a file.
        s += o.Records == HistoryColumns::Kind::Alarm ? QStringLiteral(" alarms") : QStringLiteral(" data");
        if (o.Command == TCliCommand::Download)
            s += QStringLiteral(" file=%1").arg(o.File);
        break;
    case TCliCommand::Report: s += QStringLiteral(" file=%1 records=%2").arg(o.File).arg(o.WithRecords); break;
    case TCliCommand::Mqtt:
        // The two- and three-argument arg calls fill %5–%6 and %8–%10 at once; password and CA
        // files show only as "set" or "-", so the test program's own path never enters the
        // expected text.
        s += QStringLiteral(
                 " count=%1 interval=%2 broker=%3:%4 prefix=%5 name=%6 qos=%7 user=%8 pwfile=%9 ca=%10 queue=%11")
                 .arg(o.Count)
                 .arg(o.IntervalMs)
                 .arg(o.Mqtt.Host)
                 .arg(o.Mqtt.EffectivePort())
                 .arg(o.Mqtt.TopicPrefix, o.Mqtt.Name)
                 .arg(o.Mqtt.Qos)
                 .arg(o.Mqtt.Username, o.Mqtt.PasswordFile.isEmpty() ? QStringLiteral("-") : QStringLiteral("set"),
                      o.Mqtt.CaFile.isEmpty() ? QStringLiteral("-") : QStringLiteral("set"))
                 .arg(o.Mqtt.QueueLimit);
        // The bool is cast to int so the flag reads 0 or 1.
        s += QStringLiteral(" cells=%1 offline=%2").arg(int(o.Mqtt.CellSensors)).arg(o.Mqtt.OfflineAfter);
        break;
    default: break;
    }
    return s;
}

// The program name is put first as argv[0], and splitCommand keeps a quoted part such as
// "2024-03-05 14:07:09" as one argument.
RCliParse parse(const QString &line)
{
    return CliOptions::Parse(QStringList{QStringLiteral("velmora-cli")} + QProcess::splitCommand(line));
}

} // namespace

class tst_CliOptions : public QObject
{
    Q_OBJECT

private slots:
    // Each _data function fills a table whose rows Qt Test runs one by one through the slot of the
    // same name without the suffix.
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void sweepTargets_data();
    void sweepTargets();
    void help();
};

void tst_CliOptions::accepted_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");

    // ports is accepted without --port, and the port number then stays 0.
    QTest::newRow("ports need no port") << "ports"
                                        << "read port=0 a=1 p=1 lang=1";
    QTest::newRow("device path") << "--port /dev/pts/7 info"
                                 << "read port=/dev/pts/7 a=1 p=1 lang=1";
    // With --address alone, the pack number follows the address.
    QTest::newRow("address 2 is pack 2") << "--port 3 --address 2 code"
                                         << "read port=3 a=2 p=2 lang=1 code=[]";
    QTest::newRow("address 16 is pack 16") << "--port 3 --address 16 download data out.csv"
                                           << "read port=3 a=16 p=16 lang=1 data file=out.csv";
    QTest::newRow("parameters of pack 9") << "--port 3 --address 9 params save p9.prt"
                                          << "save port=3 a=9 p=9 lang=1 file=p9.prt restore=0";
    // --pack names the pack separately when its address differs from its number.
    QTest::newRow("pack 12 at another address") << "--port 3 --address 40 --pack 12 info"
                                                << "read port=3 a=40 p=12 lang=1";
    QTest::newRow("address with its pack") << "--port 3 --address 9 --pack 2 info"
                                           << "read port=3 a=9 p=2 lang=1";
    QTest::newRow("poll defaults") << "--port 1 poll"
                                   << "read port=1 a=1 p=1 lang=1 count=1 interval=1000 csv=";
    // The address auto is stored as 255, the same value an explicit "--address 255" gives further
    // down.
    QTest::newRow("poll auto, no end, csv")
        << "--port 1 --address auto poll --count 0 --interval 250 --csv log.csv --json"
        << "read port=1 a=255 p=1 lang=1 json count=0 interval=250 csv=log.csv";
    QTest::newRow("poll with trace and statistics")
        << "--port 1 --trace wire.jsonl poll --stats --json"
        << "read port=1 a=1 p=1 lang=1 json trace=wire.jsonl count=1 interval=1000 csv= stats";
    QTest::newRow("trace on any command") << "--port 1 --address 9 --trace /tmp/w.jsonl params save p9.prt"
                                          << "save port=1 a=9 p=9 lang=1 trace=/tmp/w.jsonl file=p9.prt restore=0";
    QTest::newRow("address 255 is auto") << "--port 1 --address 255 poll"
                                         << "read port=1 a=255 p=1 lang=1 count=1 interval=1000 csv=";
    // zh gives language 0 and TW, written in capitals, gives 2; 1 is the default every other row
    // shows.
    QTest::newRow("language zh") << "--port 1 --lang zh info"
                                 << "read port=1 a=1 p=1 lang=0";
    QTest::newRow("language tw") << "--port 1 --lang TW info"
                                 << "read port=1 a=1 p=1 lang=2";
    // params with no verb reads, with no file and no restore.
    QTest::newRow("params read") << "--port 1 params"
                                 << "read port=1 a=1 p=1 lang=1 file= restore=0";
    QTest::newRow("params save") << "--port 1 params save a.prt"
                                 << "save port=1 a=1 p=1 lang=1 file=a.prt restore=0";
    QTest::newRow("params write restore") << "--port 1 params write a.prt --restore"
                                          << "write port=1 a=1 p=1 lang=1 file=a.prt restore=1";
    QTest::newRow("clock read") << "--port 1 clock"
                                << "read port=1 a=1 p=1 lang=1 0-0-0 0:0:0";
    QTest::newRow("clock set") << "--port 1 clock set \"2024-03-05 14:07:09\""
                               << "set port=1 a=1 p=1 lang=1 2024-3-5 14:7:9";
    QTest::newRow("clock now") << "--port 1 clock set --now"
                               << "set port=1 a=1 p=1 lang=1 now";
    // Leading and trailing spaces go, while the inner space stays.
    QTest::newRow("code trimmed") << "--port 1 code set \"  VLM 01 \""
                                  << "set port=1 a=1 p=1 lang=1 code=[VLM 01]";
    // 655350 is accepted as a capacity, and the refused row with 655360 sits just above it.
    QTest::newRow("capacity") << "--port 1 capacity set 100000 98000 655350"
                              << "set port=1 a=1 p=1 lang=1 100000/98000/655350";
    // 65535 cycles is accepted, while 65536 is refused further down.
    QTest::newRow("cycles") << "--port 1 cycles set 65535"
                            << "set port=1 a=1 p=1 lang=1 cycles=65535";
    QTest::newRow("record time") << "--port 1 record-time set 08:30 17:45 600"
                                 << "set port=1 a=1 p=1 lang=1 8:30-17:45/600";
    QTest::newRow("discharge") << "--port 1 discharge set 123.4 56.78"
                               << "set port=1 a=1 p=1 lang=1 123.4000Ah 56.7800kWh";
    QTest::newRow("download alarms") << "--port 1 download alarms out.csv"
                                     << "read port=1 a=1 p=1 lang=1 alarms file=out.csv";
    // A delete runs only with --yes; the same line without it is refused.
    QTest::newRow("delete data") << "--port 1 delete data --yes"
                                 << "read port=1 a=1 p=1 lang=1 data";

    // A readable file for the password and CA options: this test program.
    const QString file = QCoreApplication::applicationFilePath();
    // Unlike poll's count of 1, mqtt defaults to 0, with broker port 1883, prefix velmora, QoS 1,
    // a queue of 5000 and offline after 3.
    QTest::newRow("mqtt defaults: run until stopped")
        << "--port 1 --address auto mqtt --broker gw.local"
        << "read port=1 a=255 p=1 lang=1 count=0 interval=1000 broker=gw.local:1883 prefix=velmora name= qos=1 user= "
           "pwfile=- ca=- queue=5000 cells=0 offline=3";
    // The name "Rack 7/B" comes back as Rack_7_B, the space and the slash each turned into an
    // underscore; one readable file serves both --password-file and --cafile.
    QTest::newRow("mqtt everything")
        << QStringLiteral("--port 1 mqtt --broker 10.0.0.5:1884 --topic-prefix site/a "
                          "--name \"Rack 7/B\" --interval 500 --count 3 --qos 0 --username gw "
                          "--password-file %1 --cafile %1 --queue 10 --cells --offline-after 5")
               .arg(file)
        << "read port=1 a=1 p=1 lang=1 count=3 interval=500 broker=10.0.0.5:1884 prefix=site/a name=Rack_7_B qos=0 "
           "user=gw pwfile=set ca=set queue=10 cells=1 offline=5";
    // The brackets around an IPv6 host are dropped, and giving --cafile moves the default broker
    // port to 8883.
    QTest::newRow("mqtt TLS port by default")
        << QStringLiteral("--port 1 mqtt --broker [::1] --cafile %1").arg(file)
        << "read port=1 a=1 p=1 lang=1 count=0 interval=1000 broker=::1:8883 prefix=velmora name= qos=1 user= pwfile=- "
           "ca=set queue=5000 cells=0 offline=3";
    // An explicit port after a bracketed IPv6 host is kept as given.
    QTest::newRow("mqtt IPv6 with port")
        << "--port 1 mqtt --broker [fe80::1]:2000"
        << "read port=1 a=1 p=1 lang=1 count=0 interval=1000 broker=fe80::1:2000 prefix=velmora name= qos=1 user= "
           "pwfile=- ca=- queue=5000 cells=0 offline=3";
    QTest::newRow("report") << "--port 1 --address 2 --lang zh report pack2.pdf"
                            << "read port=1 a=2 p=2 lang=0 file=pack2.pdf records=0";
    QTest::newRow("report with records") << "--port 1 report r.pdf --with-records"
                                         << "read port=1 a=1 p=1 lang=1 file=r.pdf records=1";
}

void tst_CliOptions::accepted()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    const RCliParse r = parse(line);
    // On a failed parse the parser's own error text is printed, so a wrong refusal names its
    // reason.
    QVERIFY2(r.Result == RCliParse::Run, qPrintable(r.Error));
    QCOMPARE(summary(r.Options), expected);
}

void tst_CliOptions::refused_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("fragment"); // part of the error text

    QTest::newRow("no command") << "--port 1"
                                << "no command";
    QTest::newRow("unknown command") << "--port 1 reboot"
                                     << "unknown command reboot";
    QTest::newRow("unknown option") << "--port 1 --colour info"
                                    << "colour";
    // Commands other than ports are refused without --port.
    QTest::newRow("no port") << "info"
                             << "--port";
    // Both port 0 and port 17 are refused with a message naming --port.
    QTest::newRow("port 0") << "--port 0 info"
                            << "--port";
    QTest::newRow("port 17") << "--port 17 info"
                             << "--port";
    QTest::newRow("address 0") << "--port 1 --address 0 info"
                               << "--address";
    // An address above 16 is accepted only together with --pack, as the address 40 rows show.
    QTest::newRow("address 17 without pack") << "--port 1 --address 17 info"
                                             << "needs --pack";
    QTest::newRow("pack 17") << "--port 1 --pack 17 info"
                             << "--pack";
    // --packs is refused at 17 and at 0, while 1 and 16 are accepted in the sweep rows.
    QTest::newRow("packs 17") << "--port 1 --address auto --packs 17 poll"
                              << "--packs";
    QTest::newRow("packs 0") << "--port 1 --address auto --packs 0 poll"
                             << "--packs";
    // --packs is refused with a fixed address, and --pack is refused with auto.
    QTest::newRow("packs without auto") << "--port 1 --address 3 --packs 4 poll"
                                        << "goes with the address auto";
    QTest::newRow("pack with auto") << "--port 1 --address auto --pack 1 poll"
                                    << "auto";
    // auto is refused for clock, while poll and mqtt accept it.
    QTest::newRow("auto outside poll") << "--port 1 --address auto clock"
                                       << "auto";
    QTest::newRow("language") << "--port 1 --lang fr info"
                              << "--lang";
    // A count that is not a number is refused.
    QTest::newRow("negative count") << "--port 1 poll --count x"
                                    << "--count";
    // Poll's options are refused on other commands, --csv on mqtt included.
    QTest::newRow("count elsewhere") << "--port 1 clock --count 3"
                                     << "belongs to poll";
    QTest::newRow("csv elsewhere") << "--port 1 info --csv a.csv"
                                   << "belongs to poll";
    QTest::newRow("stats elsewhere") << "--port 1 info --stats"
                                     << "--stats belongs to poll";
    // --trace with an empty value is refused.
    QTest::newRow("trace without file") << "--port 1 --trace= info"
                                        << "--trace";
    // --restore is refused on a plain params read; it is accepted with params write.
    QTest::newRow("restore on read") << "--port 1 params --restore"
                                     << "--restore";
    QTest::newRow("now without set") << "--port 1 clock --now"
                                     << "clock set";
    // --now is refused outside clock set, and also next to an explicit date.
    QTest::newRow("now on another command") << "--port 1 code --now"
                                            << "--now";
    QTest::newRow("extra argument") << "--port 1 info more"
                                    << "unexpected argument";
    QTest::newRow("params verb") << "--port 1 params load a.prt"
                                 << "params save";
    QTest::newRow("params without file") << "--port 1 params write"
                                         << "params save";
    QTest::newRow("clock text") << "--port 1 clock set 2024-13-01"
                                << "YYYY-MM-DD";
    QTest::newRow("clock and now") << "--port 1 clock set \"2024-03-05 14:07:09\" --now"
                                   << "clock set";
    QTest::newRow("code empty") << "--port 1 code set \"   \""
                                << "empty";
    // This code is 31 characters, one more than the 30 the message names.
    QTest::newRow("code too long") << "--port 1 code set 0123456789012345678901234567890"
                                   << "30";
    // Characters outside Latin-1 are refused.
    QTest::newRow("code outside Latin-1") << "--port 1 code set 电池"
                                          << "Latin-1";
    QTest::newRow("capacity too big") << "--port 1 capacity set 655360 1 1"
                                      << "655350";
    QTest::newRow("capacity count") << "--port 1 capacity set 1 2"
                                    << "capacity set";
    // "--" ends option parsing, so "-3" reaches the capacity check as a value and fails the range.
    QTest::newRow("capacity negative") << "--port 1 capacity set 1 2 -- -3"
                                       << "655350";
    QTest::newRow("cycles too big") << "--port 1 cycles set 65536"
                                    << "65535";
    // record-time has no read form and is accepted only with set.
    QTest::newRow("record time read") << "--port 1 record-time"
                                      << "cannot report";
    // 24:00 is refused as an hh:mm time.
    QTest::newRow("record time hour") << "--port 1 record-time set 24:00 10:00 60"
                                      << "hh:mm";
    // An interval of 65536 is refused, with a message naming 65535.
    QTest::newRow("record interval") << "--port 1 record-time set 00:00 23:59 65536"
                                     << "65535";
    QTest::newRow("discharge range") << "--port 1 discharge set 214748364.8 0"
                                     << "range";
    // A comma as decimal mark is refused with the same range message as an oversized value.
    QTest::newRow("discharge text") << "--port 1 discharge set 1,5 2"
                                    << "range";
    QTest::newRow("download kind") << "--port 1 download logs a.csv"
                                   << "data or alarms";
    // download is refused when no file follows the kind.
    QTest::newRow("download file") << "--port 1 download data"
                                   << "download data|alarms";
    QTest::newRow("delete without yes") << "--port 1 delete alarms"
                                        << "--yes";
    QTest::newRow("mqtt without broker") << "--port 1 mqtt"
                                         << "--broker";
    // Port 70000 and an empty host are both refused under --broker.
    QTest::newRow("mqtt broker port") << "--port 1 mqtt --broker host:70000"
                                      << "--broker";
    QTest::newRow("mqtt broker empty host") << "--port 1 mqtt --broker :1883"
                                            << "--broker";
    QTest::newRow("mqtt qos 2") << "--port 1 mqtt --broker h --qos 2"
                                << "--qos";
    // A wildcard or an empty level in the topic prefix is refused.
    QTest::newRow("mqtt prefix wildcard") << "--port 1 mqtt --broker h --topic-prefix a/#"
                                          << "--topic-prefix";
    QTest::newRow("mqtt prefix empty level") << "--port 1 mqtt --broker h --topic-prefix a//b"
                                             << "--topic-prefix";
    // A name made only of slashes is refused.
    QTest::newRow("mqtt name of symbols") << "--port 1 mqtt --broker h --name ///"
                                          << "--name";
    // A password file is refused without --username.
    QTest::newRow("mqtt password without user") << "--port 1 mqtt --broker h --password-file /etc/hostname"
                                                << "--username";
    // An unreadable password or CA file is refused while parsing, before any port is opened.
    QTest::newRow("mqtt password file missing")
        << "--port 1 mqtt --broker h --username u --password-file /nonexistent/pw"
        << "cannot read";
    QTest::newRow("mqtt CA file missing") << "--port 1 mqtt --broker h --cafile /nonexistent/ca.crt"
                                          << "cannot read";
    // A queue of 0 is refused, as is an offline count of 0 or one written in words.
    QTest::newRow("mqtt queue 0") << "--port 1 mqtt --broker h --queue 0"
                                  << "--queue";
    QTest::newRow("mqtt offline after 0 sweeps") << "--port 1 mqtt --broker h --offline-after 0"
                                                 << "--offline-after";
    QTest::newRow("mqtt offline after words") << "--port 1 mqtt --broker h --offline-after three"
                                              << "--offline-after";
    QTest::newRow("cell sensors outside mqtt") << "--port 1 poll --cells"
                                               << "belongs to mqtt";
    QTest::newRow("mqtt with csv") << "--port 1 mqtt --broker h --csv a.csv"
                                   << "belongs to poll";
    QTest::newRow("broker outside mqtt") << "--port 1 poll --broker h"
                                         << "belongs to mqtt";
    QTest::newRow("password file outside mqtt") << "--port 1 info --password-file x"
                                                << "belongs to mqtt";
    // report is refused without a file and with two files.
    QTest::newRow("report without file") << "--port 1 report"
                                         << "report FILE.pdf";
    QTest::newRow("report with two files") << "--port 1 report a.pdf b.pdf"
                                           << "report FILE.pdf";
    QTest::newRow("records outside report") << "--port 1 poll --with-records"
                                            << "--with-records belongs to report";
    // report is refused with the address auto, since it must name one pack.
    QTest::newRow("report of auto") << "--port 1 --address auto report a.pdf"
                                    << "name one pack";
}

void tst_CliOptions::refused()
{
    QFETCH(QString, line);
    QFETCH(QString, fragment);
    const RCliParse r = parse(line);
    // Each refusal must come back as Usage, and its error must contain the row's fragment.
    QCOMPARE(r.Result, RCliParse::Usage);
    QVERIFY2(r.Error.contains(fragment), qPrintable(r.Error));
}

void tst_CliOptions::sweepTargets_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("targets"); // pack@address in sweep order

    QTest::newRow("one pack") << "--port 1 --address 7 poll"
                              << "7@7";
    QTest::newRow("pack at another address") << "--port 1 --address 40 --pack 3 poll"
                                             << "3@40";
    // auto without --packs sweeps packs 1 and 2, each at the address equal to its number.
    QTest::newRow("auto: packs 1 and 2") << "--port 1 --address auto poll"
                                         << "1@1 2@2";
    QTest::newRow("auto: one pack") << "--port 1 --address auto --packs 1 poll"
                                    << "1@1";
    // --packs is accepted before --address auto as well as after it.
    QTest::newRow("auto: a rack of 16")
        << "--port 1 --packs 16 --address auto poll"
        << "1@1 2@2 3@3 4@4 5@5 6@6 7@7 8@8 9@9 10@10 11@11 12@12 13@13 14@14 15@15 16@16";
}

void tst_CliOptions::sweepTargets()
{
    QFETCH(QString, line);
    QFETCH(QString, targets);
    const RCliParse r = parse(line);
    QVERIFY2(r.Result == RCliParse::Run, qPrintable(r.Error));
    QStringList seen;
    // The sweep order is kept, so the joined string checks both the pairs and their order.
    for (const RPackTarget &t : CliOptions::SweepTargets(r.Options))
        seen << QStringLiteral("%1@%2").arg(t.Pack).arg(t.Address);
    QCOMPARE(seen.join(' '), targets);
}

void tst_CliOptions::help()
{
    // --help alone gives Help.
    QCOMPARE(parse(QStringLiteral("--help")).Result, RCliParse::Help);
    // -h gives Help even when a command follows.
    QCOMPARE(parse(QStringLiteral("-h info")).Result, RCliParse::Help);
    const QString help = CliOptions::HelpText();
    // The help text must name every command and the password environment variable.
    for (const char *command : {"ports", "poll", "params", "clock", "info", "code", "capacity", "cycles", "record-time",
                                "discharge", "download", "delete", "mqtt", "VELMORA_MQTT_PASSWORD"})
        QVERIFY2(help.contains(QLatin1String(command)), command);
}

QTEST_GUILESS_MAIN(tst_CliOptions)
#include "tst_CliOptions.moc"
