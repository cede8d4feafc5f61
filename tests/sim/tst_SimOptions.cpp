// The simulator's command line: each option lands in the configuration, and
// bad values are refused with a reason.

#include "sim/SimOptions.h"

#include <QtTest>

using OptionsCheck = std::function<bool(const RSimOptions &)>;
// Lets each data row carry its own check as a std::function column.
Q_DECLARE_METATYPE(OptionsCheck)

class TestSimOptions : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void helpListsTheOptions();
};

void TestSimOptions::accepted_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<OptionsCheck>("check");

    using O = const RSimOptions &;
    // With no arguments: packs at 1 and 2 with 16 cells each, pacing on, a 5 ms turnaround, 9600
    // baud, Hold off and no link path.
    QTest::newRow("defaults") << QStringList{} << OptionsCheck([](O o) {
        return o.Engine.Packs.size() == 2 && o.Engine.Packs[0].Address == 1 && o.Engine.Packs[1].Address == 2
            && o.Engine.Packs[0].Cells == 16 && o.Server.Pacing && o.Server.TurnaroundMs == 5 && o.Server.Baud == 9600
            && !o.Engine.Hold && o.Server.LinkPath.isEmpty();
    });
    // --packs lists addresses, so 2 means one pack at address 2, not two packs.
    QTest::newRow("one pack at address 2")
        << QStringList{"--packs", "2"}
        << OptionsCheck([](O o) { return o.Engine.Packs.size() == 1 && o.Engine.Packs[0].Address == 2; });
    // A single value applies to every pack. 255 is the largest cell count accepted; 256 is refused
    // below.
    QTest::newRow("one cell count for all")
        << QStringList{"--cells", "255"}
        << OptionsCheck([](O o) { return o.Engine.Packs[0].Cells == 255 && o.Engine.Packs[1].Cells == 255; });
    // Comma lists assign by position, the first value going to the first pack; 0 and 48 sensors
    // are both accepted.
    QTest::newRow("values per pack") << QStringList{"--cells", "8,24", "--temps", "0,48", "--layout", "5,2"}
                                     << OptionsCheck([](O o) {
                                            const auto &p = o.Engine.Packs;
                                            return p[0].Cells == 8 && p[1].Cells == 24 && p[0].Temperatures == 0
                                                && p[1].Temperatures == 48 && p[0].Layout == 5 && p[1].Layout == 2;
                                        });
    // Numbers may carry a 0x prefix.
    QTest::newRow("frame version in hex")
        << QStringList{"--frame-version", "0x20"}
        << OptionsCheck([](O o) { return o.Engine.Packs[0].Version == 0x20 && o.Engine.Packs[1].Version == 0x20; });
    // --fast turns pacing off, and a 0 ms turnaround is allowed.
    QTest::newRow("fast, turnaround, link")
        << QStringList{"--fast", "--turnaround", "0", "--link", "/tmp/x"} << OptionsCheck([](O o) {
               return !o.Server.Pacing && o.Server.TurnaroundMs == 0 && o.Server.LinkPath == "/tmp/x";
           });
    // A fault named without a rate is always on, at rate 1.0; name=rate sets that rate; faults not
    // named stay at 0.
    QTest::newRow("faults always and at a rate")
        << QStringList{"--fault", "echo", "--fault", "noise-before=0.25", "--error-rtn", "0x06", "--slow-ms", "900"}
        << OptionsCheck([](O o) {
               const auto &f = o.Engine.Faults;
               return f.Rates[std::size_t(TSimFault::Echo)] == 1.0
                   && f.Rates[std::size_t(TSimFault::NoiseBefore)] == 0.25
                   && f.Rates[std::size_t(TSimFault::NoAnswer)] == 0.0 && f.ErrorRtn == 0x06 && f.SlowMs == 900;
           });
    // A range expands in ascending order, and each pack gets the default 16 cells.
    QTest::newRow("a rack of sixteen") << QStringList{"--packs", "1-16"} << OptionsCheck([](O o) {
        const auto &p = o.Engine.Packs;
        bool inOrder = p.size() == 16;
        for (std::size_t i = 0; inOrder && i < p.size(); ++i)
            inOrder = p[i].Address == i + 1 && p[i].Cells == 16;
        return inOrder;
    });
    // Ranges and single addresses combine in the order given: 1-3,7,10-11 gives six packs.
    QTest::newRow("ranges and single addresses") << QStringList{"--packs", "1-3,7,10-11"} << OptionsCheck([](O o) {
        std::vector<int> a;
        for (const auto &pc : o.Engine.Packs)
            a.push_back(pc.Address);
        return a == std::vector<int>{1, 2, 3, 7, 10, 11};
    });
    // ADDRESS:VALUE entries override the plain value wherever they stand in the list. Cells are 16
    // everywhere but address 5 (index 4), which gets 24. Temps are 4 everywhere but address 16,
    // which gets 8. --soc 3:15 changes only pack 3; the rest keep 60.
    QTest::newRow("values for single packs win")
        << QStringList{"--packs", "1-16", "--cells", "16,5:24", "--temps", "16:8,4", "--soc", "3:15"}
        << OptionsCheck([](O o) {
               const auto &p = o.Engine.Packs;
               return p[4].Cells == 24 && p[3].Cells == 16 && p[5].Cells == 16 && p[15].Temperatures == 8
                   && p[0].Temperatures == 4 && p[2].InitialSoc == 15 && p[0].InitialSoc == 60;
           });
    // @ADDRESS limits a fault to the packs listed: no-answer on pack 9 (index 8) and bad-checksum
    // at 0.5 on packs 3 and 4. The rates for all packs stay 0.
    QTest::newRow("a fault on one pack only")
        << QStringList{"--packs", "1-16", "--fault", "no-answer@9", "--fault", "bad-checksum=0.5@3,4"}
        << OptionsCheck([](O o) {
               const auto &p = o.Engine.Packs;
               const auto noAnswer = std::size_t(TSimFault::NoAnswer), checksum = std::size_t(TSimFault::BadChecksum);
               return p[8].FaultRates[noAnswer] == 1.0 && p[7].FaultRates[noAnswer] == 0.0
                   && p[2].FaultRates[checksum] == 0.5 && p[3].FaultRates[checksum] == 0.5
                   && o.Engine.Faults.Rates[noAnswer] == 0.0 && o.Engine.Faults.Rates[checksum] == 0.0;
           });
    // Only the addressed pack gets a silent count; the other pack keeps 0.
    QTest::newRow("one pack silent for its first requests")
        << QStringList{"--packs", "1,2", "--silent-first", "1:3"} << OptionsCheck([](O o) {
               const auto &p = o.Engine.Packs;
               return p[0].SilentFirst == 3 && p[1].SilentFirst == 0;
           });
    // --alarm 12 with no code sets the same bit as code 1. Each code sets one bit of ForceOn, and
    // packs with no --alarm keep every byte at zero.
    QTest::newRow("flags held on at one pack")
        << QStringList{"--packs", "1-16", "--alarm", "12", "--alarm", "12:7", "--alarm", "3:31"}
        << OptionsCheck([](O o) {
               const auto &p = o.Engine.Packs;
               // 1: cell over-voltage alarm, 7: cell over-voltage protection, 31: reverse charge protection.
               return p[11].ForceOn[0] == 0x01 && p[11].ForceOn[1] == 0x01 && p[2].ForceOn[4] == 0x01
                   && p[0].ForceOn == std::array<quint8, Sim::StatusBytes>{};
           });
    // A record interval of 0 is accepted here, and the start time is read as year-month-day with
    // 24-hour time.
    QTest::newRow("records, hold, seed, clock")
        << QStringList{"--prefill-data",
                       "300",
                       "--prefill-alarms",
                       "40",
                       "--record-interval",
                       "0",
                       "--hold",
                       "--seed",
                       "9",
                       "--start-time",
                       "2022-11-10 08:05:09"}
        << OptionsCheck([](O o) {
               const TSimConfig &e = o.Engine;
               return e.PrefillData == 300 && e.PrefillAlarms == 40 && e.RecordIntervalS == 0 && e.Hold && e.Seed == 9
                   && e.StartTime == QDateTime(QDate(2022, 11, 10), QTime(8, 5, 9));
           });
}

void TestSimOptions::accepted()
{
    QFETCH(QStringList, args);
    QFETCH(OptionsCheck, check);
    RSimOptions o;
    QString message, error;
    // The program name goes first, as in argv. Parse returns false and fills error when it refuses
    // the arguments.
    QVERIFY2(SimOptions::Parse(QStringList{"velmora-sim"} + args, o, message, error), qPrintable(error));
    QVERIFY(check(o));
}

void TestSimOptions::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("mentions");

    // Only cell counts from 1 to 255 are accepted.
    QTest::newRow("cell count 0") << QStringList{"--cells", "0"} << "--cells";
    QTest::newRow("cell count 256") << QStringList{"--cells", "256"} << "--cells";
    QTest::newRow("three values for two packs") << QStringList{"--temps", "1,2,3"} << "--temps";
    // 48 sensors are accepted above, but 49 are not.
    QTest::newRow("49 sensors") << QStringList{"--temps", "49"} << "--temps";
    // Addresses above 254 are refused, whether given alone or as the end of a range.
    QTest::newRow("address 255") << QStringList{"--packs", "1,255"} << "--packs";
    QTest::newRow("no address") << QStringList{"--packs", ","} << "--packs";
    // The range and the single address both name 2.
    QTest::newRow("address twice") << QStringList{"--packs", "1-3,2"} << "address 2 given twice";
    QTest::newRow("range backwards") << QStringList{"--packs", "5-3"} << "--packs";
    QTest::newRow("range past 254") << QStringList{"--packs", "250-255"} << "--packs";
    // The default packs are at 1 and 2, so address 9 has no pack.
    QTest::newRow("value for no pack") << QStringList{"--cells", "9:20"} << "no pack at address 9";
    // The value after the colon is checked against the same cell range.
    QTest::newRow("value for a pack out of range") << QStringList{"--cells", "1:300"} << "--cells";
    QTest::newRow("fault for no pack") << QStringList{"--fault", "no-answer@9"} << "no pack at address 9";
    // With the default packs at 1 and 2, --alarm 3 names no pack.
    QTest::newRow("alarm for no pack") << QStringList{"--alarm", "3"} << "--alarm 3";
    QTest::newRow("alarm code 37") << QStringList{"--alarm", "1:37"} << "codes from 1 to 36";
    QTest::newRow("unknown fault") << QStringList{"--fault", "gremlins"} << "gremlins";
    // Fault rates must lie between 0 and 1.
    QTest::newRow("fault rate above 1") << QStringList{"--fault", "echo=2"} << "--fault";
    QTest::newRow("unreadable start time") << QStringList{"--start-time", "yesterday"} << "--start-time";
    QTest::newRow("unknown option") << QStringList{"--colour"} << "colour";
    QTest::newRow("stray argument") << QStringList{"extra"} << "extra";
}

void TestSimOptions::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, mentions);
    RSimOptions o;
    QString message, error;
    QVERIFY(!SimOptions::Parse(QStringList{"velmora-sim"} + args, o, message, error));
    // Each refusal must name the option or value that caused it.
    QVERIFY2(error.contains(mentions), qPrintable(error));
}

void TestSimOptions::helpListsTheOptions()
{
    RSimOptions o;
    QString message, error;
    // --help makes Parse return false with no error and with the usage text in message.
    QVERIFY(!SimOptions::Parse({"velmora-sim", "--help"}, o, message, error));
    QVERIFY(error.isEmpty());
    // The help text must list the options, the fault names and the @ADDRESS form.
    for (const char *name : {"--packs", "--cells", "--temps", "--layout", "--fast", "--turnaround", "--fault",
                             "--prefill-data", "--seed", "--link", "--alarm", "no-answer", "bad-checksum", "@ADDRESS"})
        QVERIFY2(message.contains(QLatin1String(name)), name);
}

QTEST_GUILESS_MAIN(TestSimOptions)
#include "tst_SimOptions.moc"
