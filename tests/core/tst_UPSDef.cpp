// Shared records start cleared; the flag tables name every status and control
// bit once, in order, with the drawing style the panels need.

#include "core/UPSDef.h"

#include <QtTest>

#include <algorithm>
#include <set>

// Each private slot runs as one Qt Test case, in declaration order; the slots share no state and
// read only the constant tables and default-built records.
class tst_UPSDef : public QObject
{
    Q_OBJECT

private slots:
    void recordsStartCleared();
    void statusFlagTable();
    void statusFlagStyles();
    void flagsSetByStatusByte_data();
    void flagsSetByStatusByte();
    void controlFlagTable();
};

void tst_UPSDef::recordsStartCleared()
{
    // A default-built RPackAnalog must hold 256 cell voltages and 48 temperatures, every one
    // cleared, with a raw voltage of 0, a zero insulation reading and an invalid update time.
    const RPackAnalog analog;
    QCOMPARE(analog.CellVoltage.size(), size_t(256));
    QCOMPARE(analog.Temperature.size(), size_t(48));
    QVERIFY(std::all_of(analog.CellVoltage.begin(), analog.CellVoltage.end(), [](quint16 v) { return v == 0; }));
    QVERIFY(
        std::all_of(analog.Temperature.begin(), analog.Temperature.end(), [](Decimal4 v) { return v == Decimal4{}; }));
    QVERIFY(std::all_of(analog.CellBalance.begin(), analog.CellBalance.end(), [](quint8 v) { return v == 0; }));
    QCOMPARE(analog.Voltage.Raw(), qint64(0));
    QCOMPARE(analog.NegativeInsulation, 0.0f);
    QVERIFY(!analog.UpdateTime.isValid());

    const RPackAlarm alarm;
    QVERIFY(std::all_of(alarm.CellState.begin(), alarm.CellState.end(), [](quint8 v) { return v == 0; }));
    QVERIFY(std::all_of(alarm.Status.begin(), alarm.Status.end(), [](quint8 v) { return v == 0; }));

    const RHistoryRecord history;
    QCOMPARE(history.Time, RDeviceTime{});
    QVERIFY(std::all_of(history.CellVoltage.begin(), history.CellVoltage.end(), [](quint16 v) { return v == 0; }));

    const RParameter set;
    // The parameter set has 255 item slots, and each one must equal a default RParameterKind, have
    // an empty first name and not be Defined.
    QCOMPARE(set.Items.size(), size_t(255));
    QVERIFY(std::all_of(set.Items.begin(), set.Items.end(), [](const RParameterKind &k) {
        return k == RParameterKind{} && k.Names[0].isEmpty() && !k.Defined;
    }));
}

void tst_UPSDef::statusFlagTable()
{
    std::set<int> ids;
    std::set<QString> names;
    for (size_t i = 0; i < StatusFlags.size(); ++i) {
        const StatusFlagInfo &f = StatusFlags[i];
        // Positions are ordered as Byte * 8 + Bit. For example, byte 1 bit 7 is 15, which must
        // follow byte 1 bit 6 (14) and precede byte 2 bit 0 (16). Strict increase also forbids two
        // entries on one bit.
        QVERIFY(f.Flag.Byte < 7 && f.Flag.Bit < 8);
        if (i > 0) {
            const StatusFlag prev = StatusFlags[i - 1].Flag;
            QVERIFY2(prev.Byte * 8 + prev.Bit < f.Flag.Byte * 8 + f.Flag.Bit, qPrintable(f.Name.toString()));
        }
        ids.insert(f.TextId);
        names.insert(f.Name.toString());
        QVERIFY(!f.Caption.isEmpty());
        // The lookup by name must return an entry with the same bit, so a name that resolves to
        // another entry's bit fails here.
        const StatusFlagInfo *found = FindStatusFlag(f.Name);
        QVERIFY(found);
        QCOMPARE(found->Flag, f.Flag);
    }
    // The sets drop duplicates, so equal sizes prove that every text id and every name occurs
    // exactly once.
    QCOMPARE(ids.size(), StatusFlags.size());
    QCOMPARE(names.size(), StatusFlags.size());
    QVERIFY(!FindStatusFlag(u"NoSuchFlag"));
    // Bits without a meaning have no entry.
    for (const StatusFlag unused : {StatusFlag{0, 6}, StatusFlag{0, 7}, StatusFlag{5, 6}, StatusFlag{5, 7}})
        QVERIFY(std::none_of(StatusFlags.begin(), StatusFlags.end(),
                             [unused](const StatusFlagInfo &f) { return f.Flag == unused; }));
    // One entry is pinned by name, caption and text id, so the table's content is checked as well
    // as its shape.
    QCOMPARE(FindStatusFlag(u"ShortCircuitProtect")->Caption, QStringView(u"短路保护"));
    QCOMPARE(FindStatusFlag(u"ShortCircuitProtect")->TextId, 20532);
}

void tst_UPSDef::statusFlagStyles()
{
    for (const StatusFlagInfo &f : StatusFlags) {
        // Bytes 0 and 2 hold alarms and bytes 1 and 3 hold protections. Any byte the switch does
        // not name keeps State. In byte 4, bit 0 is Protection, bits 1 to 5 are Alarm, and bits 6
        // and 7 are State.
        FlagStyle expected = FlagStyle::State;
        switch (f.Flag.Byte) {
        case 0:
        case 2: expected = FlagStyle::Alarm; break;
        case 1:
        case 3: expected = FlagStyle::Protection; break;
        case 4:
            // Reverse charge is a protection; the current's direction is a state.
            expected = f.Flag.Bit == 0 ? FlagStyle::Protection : f.Flag.Bit >= 6 ? FlagStyle::State : FlagStyle::Alarm;
            break;
        }
        QVERIFY2(f.Style == expected, qPrintable(f.Name.toString()));
    }
}

// Each row sets a single status byte to a value and lists the flag names expected in table order.
void tst_UPSDef::flagsSetByStatusByte_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("set");
    QTest::newRow("short circuit") << 1 << 0x80 << QStringList{"ShortCircuitProtect"};
    QTest::newRow("over-current alarms") << 0 << 0x30
                                         << QStringList{"ChargeOverCurrentAlarm", "DischargeOverCurrentAlarm1"};
    // The value 0xC1 sets bits 0, 6 and 7 of byte 4, so three entries match, in the order of their
    // bits.
    QTest::newRow("reverse charge and direction")
        << 4 << 0xC1 << QStringList{"ReverseChargeProtect", "Charging", "Discharging"};
    // The value 0xC0 sets bits 6 and 7 of byte 5, which statusFlagTable proves have no entry.
    QTest::newRow("unnamed bits of the switch state") << 5 << 0xC0 << QStringList{};
    // Every entry lies below byte 7, so a full byte 8 matches nothing. The row needs StatusBytes
    // above 8, or the write below leaves the array.
    QTest::newRow("bytes without names") << 8 << 0xFF << QStringList{};
}

void tst_UPSDef::flagsSetByStatusByte()
{
    QFETCH(int, byte);
    QFETCH(int, value);
    QFETCH(QStringList, set);
    // Every byte except the chosen one stays zero, so any match comes from that byte alone.
    std::array<quint8, StatusBytes> status{};
    status[size_t(byte)] = quint8(value);
    QStringList found;
    // Walking the table in order makes the found list come out in table order, which the list
    // comparison depends on.
    for (const StatusFlagInfo &f : StatusFlags)
        if (f.Flag.In(status))
            found << f.Name.toString();
    QCOMPARE(found, set);
}

void tst_UPSDef::controlFlagTable()
{
    // There are exactly 8 control flags, entry i sits on bit i, and each text id from 20577 to
    // 20584 occurs once.
    QCOMPARE(ControlFlags.size(), size_t(8));
    std::set<int> ids;
    for (size_t i = 0; i < ControlFlags.size(); ++i) {
        QCOMPARE(ControlFlags[i].Bit, quint8(i));
        ids.insert(ControlFlags[i].TextId);
    }
    QCOMPARE(ids, (std::set<int>{20577, 20578, 20579, 20580, 20581, 20582, 20583, 20584}));
    QCOMPARE(ControlFlags[ControlFlag::Sleep].Caption, QStringView(u"启用休眠"));
    // ControlFlags is indexed by the ControlFlag value, and the ChargeLimit mask is bit 7.
    QCOMPARE(ControlFlag::Mask(ControlFlag::ChargeLimit), quint8(0x80));
    // The value 0x21 sets bits 0 and 5, so Dfet must sit on one of them and Cfet on neither.
    QVERIFY(ControlFlag::IsSet(0x21, ControlFlag::Dfet));
    QVERIFY(!ControlFlag::IsSet(0x21, ControlFlag::Cfet));
}

QTEST_GUILESS_MAIN(tst_UPSDef)
#include "tst_UPSDef.moc"
