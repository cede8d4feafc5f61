// The simulator's command line: each option lands in the configuration, and
// bad values are refused with a reason.

#include "sim/SimOptions.h"

#include <QtTest>

using OptionsCheck = std::function<bool(const RSimOptions &)>;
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
    QTest::newRow("defaults") << QStringList{} << OptionsCheck([](O o) {
        return o.Engine.Packs.size() == 2 && o.Engine.Packs[0].Address == 1 && o.Engine.Packs[1].Address == 2
            && o.Engine.Packs[0].Cells == 16 && o.Server.Pacing && o.Server.TurnaroundMs == 5
            && o.Server.Baud == 9600 && !o.Engine.Hold && o.Server.LinkPath.isEmpty();
    });
    QTest::newRow("one pack at address 2") << QStringList{"--packs", "2"} << OptionsCheck([](O o) {
        return o.Engine.Packs.size() == 1 && o.Engine.Packs[0].Address == 2;
    });
    QTest::newRow("one cell count for all") << QStringList{"--cells", "255"} << OptionsCheck([](O o) {
        return o.Engine.Packs[0].Cells == 255 && o.Engine.Packs[1].Cells == 255;
    });
    QTest::newRow("values per pack") << QStringList{"--cells", "8,24", "--temps", "0,48", "--layout", "5,2"}
        << OptionsCheck([](O o) {
        const auto &p = o.Engine.Packs;
        return p[0].Cells == 8 && p[1].Cells == 24 && p[0].Temperatures == 0 && p[1].Temperatures == 48
            && p[0].Layout == 5 && p[1].Layout == 2;
    });
    QTest::newRow("frame version in hex") << QStringList{"--frame-version", "0x20"} << OptionsCheck([](O o) {
        return o.Engine.Packs[0].Version == 0x20 && o.Engine.Packs[1].Version == 0x20;
    });
    QTest::newRow("fast, turnaround, link")
        << QStringList{"--fast", "--turnaround", "0", "--link", "/tmp/x"} << OptionsCheck([](O o) {
        return !o.Server.Pacing && o.Server.TurnaroundMs == 0 && o.Server.LinkPath == "/tmp/x";
    });
    QTest::newRow("faults always and at a rate")
        << QStringList{"--fault", "echo", "--fault", "noise-before=0.25", "--error-rtn", "0x06", "--slow-ms", "900"}
        << OptionsCheck([](O o) {
        const auto &f = o.Engine.Faults;
        return f.Rates[std::size_t(TSimFault::Echo)] == 1.0
            && f.Rates[std::size_t(TSimFault::NoiseBefore)] == 0.25
            && f.Rates[std::size_t(TSimFault::NoAnswer)] == 0.0 && f.ErrorRtn == 0x06 && f.SlowMs == 900;
    });
    QTest::newRow("records, hold, seed, clock")
        << QStringList{"--prefill-data", "300", "--prefill-alarms", "40", "--record-interval", "0", "--hold",
                       "--seed", "9", "--start-time", "2022-11-10 08:05:09"}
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
    QVERIFY2(SimOptions::Parse(QStringList{"velmora-sim"} + args, o, message, error), qPrintable(error));
    QVERIFY(check(o));
}

void TestSimOptions::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("mentions");

    QTest::newRow("cell count 0") << QStringList{"--cells", "0"} << "--cells";
    QTest::newRow("cell count 256") << QStringList{"--cells", "256"} << "--cells";
    QTest::newRow("three values for two packs") << QStringList{"--temps", "1,2,3"} << "--temps";
    QTest::newRow("49 sensors") << QStringList{"--temps", "49"} << "--temps";
    QTest::newRow("address 255") << QStringList{"--packs", "1,255"} << "--packs";
    QTest::newRow("no address") << QStringList{"--packs", ","} << "--packs";
    QTest::newRow("unknown fault") << QStringList{"--fault", "gremlins"} << "gremlins";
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
    QVERIFY2(error.contains(mentions), qPrintable(error));
}

void TestSimOptions::helpListsTheOptions()
{
    RSimOptions o;
    QString message, error;
    QVERIFY(!SimOptions::Parse({"velmora-sim", "--help"}, o, message, error));
    QVERIFY(error.isEmpty());
    for (const char *name : {"--packs", "--cells", "--temps", "--layout", "--fast", "--turnaround", "--fault",
                             "--prefill-data", "--seed", "--link", "no-answer", "bad-checksum"})
        QVERIFY2(message.contains(QLatin1String(name)), name);
}

QTEST_GUILESS_MAIN(TestSimOptions)
#include "tst_SimOptions.moc"
