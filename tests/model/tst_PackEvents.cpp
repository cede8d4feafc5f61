// Alarm events: flag and state-code transitions to events, the first state
// of a pack, packs kept apart, texts in two languages, active counts, and
// the day's events file.

#include "model/CsvFile.h"
#include "model/EventLog.h"
#include "model/PackEvents.h"
#include "model/PackFigures.h"
#include "model/TextOper.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// "Name:old>new" per event, joined by blanks: the whole result in one comparable text.
QString describe(const std::vector<RPackEvent> &events)
{
    // Joins the events so a whole result compares as one string; an empty list gives an empty
    // string.
    QStringList parts;
    for (const RPackEvent &e : events)
        parts << QStringLiteral("%1:%2>%3").arg(PackEvents::ItemName(e)).arg(e.Old).arg(e.New);
    return parts.join(u' ');
}

// A record given as "s1=80 v=2 c=1 cell5=1 t3=240" (status bytes in hex, states in decimal).
RPackAlarm alarmOf(quint8 pack, const QString &spec)
{
    // Keys other than s, v, c, cell or t are skipped. Cell and t numbers count from 1, so cell5
    // writes CellState[4].
    RPackAlarm a;
    a.PackNo = pack;
    for (const QString &part : spec.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0);
        const QString value = part.section(u'=', 1, 1);
        if (key.startsWith(u's'))
            a.Status[key.mid(1).toUInt()] = quint8(value.toUInt(nullptr, 16));
        else if (key == u"v")
            a.VoltageState = quint8(value.toUInt());
        else if (key == u"c")
            a.CurrentState = quint8(value.toUInt());
        else if (key.startsWith(u"cell"))
            a.CellState[key.mid(4).toUInt() - 1] = quint8(value.toUInt());
        else if (key.startsWith(u't'))
            a.TemperatureState[key.mid(1).toUInt() - 1] = quint8(value.toUInt());
    }
    return a;
}

// One fixed instant stamped on every event; its day names the events file that eventsFile expects.
const QDateTime At(QDate(2026, 3, 5), QTime(14, 7, 9));

} // namespace

class tst_PackEvents : public QObject
{
    Q_OBJECT

private slots:
    // Resets the language to 0 after each test, since texts switches it.
    void cleanup() { TTextOper().SetLanguage(0); }
    void changes_data();
    void changes();
    void firstStateReportsFaultsOnly();
    void packsKeptApart();
    void texts();
    void activeCounts();
    void eventsFile();
};

void tst_PackEvents::changes_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing changes") << "s1=80 cell5=1"
                                     << "s1=80 cell5=1"
                                     << "";
    QTest::newRow("short circuit trips") << ""
                                         << "s1=80"
                                         << "ShortCircuitProtect:0>1";
    QTest::newRow("short circuit clears") << "s1=80"
                                          << ""
                                          << "ShortCircuitProtect:1>0";
    // 0x30 sets bits 4 and 5, giving two alarms reported in ascending bit order.
    QTest::newRow("two alarms in bit order") << ""
                                             << "s0=30"
                                             << "ChargeOverCurrentAlarm:0>1 DischargeOverCurrentAlarm1:0>1";
    // 0xC1 sets bits 0, 6 and 7 of byte 4, giving three events.
    QTest::newRow("further alarms byte") << ""
                                         << "s4=C1"
                                         << "ReverseChargeProtect:0>1 Charging:0>1 Discharging:0>1";
    // 0x03 to 0x01 clears bit 1 only, so just CfetOn changes.
    QTest::newRow("switch state") << "s5=03"
                                  << "s5=01"
                                  << "CfetOn:1>0";
    // Bits with no name produce no event, whichever byte they sit in.
    QTest::newRow("unnamed bits are no events") << ""
                                                << "s0=C0 s5=C0 s7=FF s9=01"
                                                << "";
    QTest::newRow("voltage and current states") << "c=2"
                                                << "v=2 c=0"
                                                << "VoltageState:0>2 CurrentState:2>0";
    QTest::newRow("cell and sensor states") << "cell5=1"
                                            << "cell5=2 cell256=1 t3=240 t48=1"
                                            << "Cell5:1>2 Cell256:0>1 Sensor3:0>240 Sensor48:0>1";
    // Flag events come first, although the spec lists the cell state first.
    QTest::newRow("flags before states") << ""
                                         << "cell1=2 s3=01"
                                         << "ChargeHighTempProtect:0>1 Cell1:0>2";
}

void tst_PackEvents::changes()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, expected);
    // Both records belong to pack 2; every event must carry that pack and the given time.
    const std::vector<RPackEvent> events = PackEvents::Changes(alarmOf(2, before), alarmOf(2, after), At);
    QCOMPARE(describe(events), expected);
    for (const RPackEvent &e : events) {
        QCOMPARE(e.PackNo, quint8(2));
        QCOMPARE(e.Time, At);
    }
}

void tst_PackEvents::firstStateReportsFaultsOnly()
{
    TPackEventDetector detector;
    // At the start: FETs on (plain state), a protection set, a cell high, cells
    // the pack does not have marked "-".
    const RPackAlarm first = alarmOf(1, "s5=03 s1=80 cell4=2 cell200=240 t9=240");
    // With no previous state, only the protection and the high cell are reported; the FET bits and
    // the "-" states are not.
    QCOMPARE(describe(detector.Take(first, At)), QStringLiteral("ShortCircuitProtect:0>1 Cell4:0>2"));
    // The same state again gives nothing.
    QVERIFY(detector.Take(first, At.addSecs(1)).empty());
    // Now a previous state exists, so the FET bit clearing counts: three events, with the flags
    // before the cell.
    QCOMPARE(describe(detector.Take(alarmOf(1, "s5=01 cell200=240 t9=240"), At.addSecs(2))),
             QStringLiteral("ShortCircuitProtect:1>0 CfetOn:1>0 Cell4:2>0"));
    // Reset forgets every pack's last state, so the first record reports as a first state again.
    detector.Reset();
    QVERIFY(!detector.Last(1));
    QCOMPARE(describe(detector.Take(first, At)), QStringLiteral("ShortCircuitProtect:0>1 Cell4:0>2"));
}

void tst_PackEvents::packsKeptApart()
{
    TPackEventDetector detector;
    // Pack 1's empty first state yields nothing; pack MaxPacks with an alarm bit set reports one
    // event.
    QVERIFY(detector.Take(alarmOf(1, ""), At).empty());
    QCOMPARE(describe(detector.Take(alarmOf(MaxPacks, "s0=01"), At)), QStringLiteral("CellOverVoltageAlarm:0>1"));
    // Pack 1's next state compares with pack 1's last, not with the other pack's.
    QVERIFY(detector.Take(alarmOf(1, ""), At).empty());
    QCOMPARE(detector.Last(MaxPacks)->Status[0], quint8(1));
    // Packs 0 and MaxPacks + 1 are outside the range: they give no events and nothing is kept.
    QVERIFY(detector.Take(alarmOf(0, "s1=FF"), At).empty());
    QVERIFY(detector.Take(alarmOf(MaxPacks + 1, "s1=FF"), At).empty());
    QVERIFY(!detector.Last(0));
}

void tst_PackEvents::texts()
{
    const std::vector<RPackEvent> events =
        PackEvents::Changes(alarmOf(1, ""), alarmOf(1, "s1=80 s4=40 v=2 cell7=1"), At);
    // Four events, in order: the short-circuit flag (s1 bit 7), the Charging flag (s4 bit 6), the
    // voltage state and cell 7.
    QCOMPARE(events.size(), size_t(4));
    TTextOper().SetLanguage(1);
    QCOMPARE(PackEvents::ItemText(events[0]), QStringLiteral("Short-circuit protection"));
    QCOMPARE(PackEvents::ChangeText(events[0]), QStringLiteral("Off → On"));
    QCOMPARE(PackEvents::ItemText(events[1]), TTextOper().GetText(20484)); // the panel's "Charging"
    QCOMPARE(PackEvents::ItemText(events[2]), QStringLiteral("Pack voltage"));
    // State 0 reads Normal and state 2 reads H.
    QCOMPARE(PackEvents::ChangeText(events[2]), QStringLiteral("Normal → H"));
    QCOMPARE(PackEvents::ItemText(events[3]), QStringLiteral("V07"));
    // CSV fields are the time, the pack as two digits, the item and both state texts; cell state 1
    // reads L.
    QCOMPARE(PackEvents::CsvFields(events[3]), QStringList({"2026-03-05 14:07:09", "01", "V07", "Normal", "L"}));
    QCOMPARE(PackEvents::CsvHeader(), QStringList({"Time", "PackNo", "Item", "Before", "After"}));
    TTextOper().SetLanguage(0);
    QCOMPARE(PackEvents::ItemText(events[0]), QStringLiteral("短路保护"));
    QCOMPARE(PackEvents::ChangeText(events[0]), QStringLiteral("关 → 开"));
    QCOMPARE(PackEvents::ChangeText(events[2]), QStringLiteral("正常 → H"));
    // A protection flag counts as a fault; the Charging flag does not.
    QVERIFY(PackEvents::IsFault(events[0]));
    QVERIFY(!PackEvents::IsFault(events[1]));
    QCOMPARE(PackEvents::StyleOf(events[0]), FlagStyle::Protection);
}

void tst_PackEvents::activeCounts()
{
    const RPackAlarm a = alarmOf(1, "s0=3F s1=80 s2=01 s3=03 s4=FF s5=FF");
    // Status[0]: 6 alarms; Status[2]: 1; Status[4]: 5 alarms (bits 1-5) and one protection (bit 0).
    QCOMPARE(ActiveFlags(a, FlagStyle::Alarm), 12);
    // Protections: s1=80 gives 1, s3=03 gives 2 and s4 bit 0 gives 1; s5=FF adds to neither count.
    QCOMPARE(ActiveFlags(a, FlagStyle::Protection), 1 + 2 + 1);
    QCOMPARE(ActiveFlags(RPackAlarm{}, FlagStyle::Alarm), 0);
}

void tst_PackEvents::eventsFile()
{
    // The Data folder does not exist yet; an empty string from Append means the write went
    // through.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Data"));
    const auto events = PackEvents::Changes(alarmOf(1, ""), alarmOf(1, "s1=80 cell3=2"), At);
    {
        TEventLog log(folder);
        for (const RPackEvent &e : events)
            QCOMPARE(log.Append(e), QString());
        // An event one day later goes to the next day's file.
        RPackEvent nextDay = events[0];
        nextDay.Time = At.addDays(1);
        QCOMPARE(log.Append(nextDay), QString());
    }
    {
        // A later run of the same day adds to the file without a second header.
        TEventLog log(folder);
        QCOMPARE(log.Append(events[0]), QString());
    }
    // Today's file starts with a UTF-8 byte order mark and holds CRLF lines: the header, two
    // events and the line from the second run.
    QFile today(QDir(folder).filePath(QStringLiteral("events_20260305.csv")));
    QVERIFY(today.open(QIODevice::ReadOnly));
    const QByteArray bytes = today.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(CsvSplitRecord(lines[0]), PackEvents::CsvHeader());
    QCOMPARE(CsvSplitRecord(lines[1]), PackEvents::CsvFields(events[0]));
    QCOMPARE(CsvSplitRecord(lines[2]), PackEvents::CsvFields(events[1]));
    // The same event written again gives an identical line.
    QCOMPARE(lines[3], lines[1]);
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("events_20260306.csv"))));

    // A folder that cannot be made: the error comes back, nothing is thrown.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TEventLog broken(dir.filePath(QStringLiteral("file/Data")));
    QVERIFY(!broken.Append(events[0]).isEmpty());
}

QTEST_GUILESS_MAIN(tst_PackEvents)
#include "tst_PackEvents.moc"
