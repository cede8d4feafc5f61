// The alarm and status panel: every box at its place with its caption, the
// styles of set flags (state ticked, alarm teal, protection red), and boxes
// that take no input.

#include "pages/PackAlarm.h"
#include "model/DevInfo.h"
#include "model/TextOper.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QtTest>

namespace {

// Builds the alarm panel and checks it against a fixed table of expected boxes, then drives it
// with alarm records that have chosen status bits set. Layout lists each shown flag with its
// group, grid cell and language-0 caption. The layout, flags and clearing tests walk the whole
// table, so a box that is added, moved or recoloured must also be changed there. withStatus gives
// a cleared record with one status byte replaced, so each data row tests a single byte. The colour
// constants are the expected caption colours: teal for alarms, red for protections, and black for
// state flags and for unset boxes.
const QColor Teal(0x00, 0x80, 0x80);
const QColor Red(0xFF, 0x00, 0x00);
const QColor Black(0x00, 0x00, 0x00);

// One expected box: the flag it shows, its group, its 1-based column and row, and its caption in
// language 0.
struct Expected
{
    StatusFlag Flag;
    int Group; // 0 system, 1 alarm, 2 protection
    int Column;
    int Row;
    const char *Caption;
};

// Where each box sits: group, column and row, and its default caption.
// clang-format off
const Expected Layout[] = {
    {Flag::CfetOn, 0, 1, 1, "CFET开"}, {Flag::DfetOn, 0, 1, 2, "DFET开"},
    {Flag::FullyCharged, 0, 1, 3, "满充"}, {Flag::Charging, 0, 2, 1, "充电"},
    {Flag::Discharging, 0, 2, 2, "放电"}, {Flag::Precharge, 0, 2, 3, "预充"},
    {Flag::Heating, 0, 3, 1, "加热"}, {Flag::Cooling, 0, 3, 2, "散热"},
    {Flag::Buzzer, 0, 3, 3, "蜂鸣器"}, {Flag::AcInput, 0, 4, 1, "交流接入"},

    {Flag::PackUnderVoltageAlarm, 1, 1, 1, "总压欠压报警"}, {Flag::PackOverVoltageAlarm, 1, 1, 2, "总压过压报警"},
    {Flag::CellLowTempAlarm, 1, 1, 3, "电芯温度低告警"}, {Flag::CellHighTempAlarm, 1, 1, 4, "电芯温度高告警"},
    {Flag::SocLowAlarm, 1, 1, 5, "SOC低报警"},
    {Flag::CellUnderVoltageAlarm, 1, 2, 1, "单节欠压报警"}, {Flag::CellOverVoltageAlarm, 1, 2, 2, "单节过压报警"},
    {Flag::AmbientLowTempAlarm, 1, 2, 3, "环境低温报警"}, {Flag::AmbientHighTempAlarm, 1, 2, 4, "环境高温报警"},
    {Flag::ChargeOverCurrentAlarm, 1, 2, 5, "充电过流报警"},
    {Flag::ChargeLowTempAlarm, 1, 3, 1, "充电低温告警"}, {Flag::ChargeHighTempAlarm, 1, 3, 2, "充电高温告警"},
    {Flag::MosLowTempAlarm, 1, 3, 3, "MOSFET低温告警"}, {Flag::MosHighTempAlarm, 1, 3, 4, "MOSFET高温告警"},
    {Flag::DischargeOverCurrentAlarm1, 1, 3, 5, "放电过流报警-1"},
    {Flag::DischargeLowTempAlarm, 1, 4, 1, "放电低温告警"}, {Flag::DischargeHighTempAlarm, 1, 4, 2, "放电高温告警"},
    {Flag::CfetFaultAlarm, 1, 4, 3, "CFET 错误告警"}, {Flag::DfetFaultAlarm, 1, 4, 4, "DFET 错误告警"},

    {Flag::PackUnderVoltageProtect, 2, 1, 1, "总压欠压保护"}, {Flag::PackOverVoltageProtect, 2, 1, 2, "总压过压保护"},
    {Flag::ChargeOverCurrentProtect, 2, 1, 3, "充电过流保护"}, {Flag::ShortCircuitProtect, 2, 1, 4, "短路保护"},
    {Flag::ReverseChargeProtect, 2, 1, 5, "充电反接保护"},
    {Flag::CellUnderVoltageProtect, 2, 2, 1, "单节欠压保护"}, {Flag::CellOverVoltageProtect, 2, 2, 2, "单节过压保护"},
    {Flag::AmbientLowTempProtect, 2, 2, 3, "环境低温保护"}, {Flag::AmbientHighTempProtect, 2, 2, 4, "环境高温保护"},
    {Flag::ChargeLowTempProtect, 2, 3, 1, "充电低温保护"}, {Flag::ChargeHighTempProtect, 2, 3, 2, "充电高温保护"},
    {Flag::MosLowTempProtect, 2, 3, 3, "MOSFET低温保护"}, {Flag::MosHighTempProtect, 2, 3, 4, "MOSFET高温保护"},
    {Flag::DischargeLowTempProtect, 2, 4, 1, "放电低温保护"}, {Flag::DischargeHighTempProtect, 2, 4, 2, "放电高温保护"},
    {Flag::DischargeOverCurrentProtect1, 2, 4, 3, "放电过流保护-1"},
    {Flag::DischargeOverCurrentProtect2, 2, 4, 4, "放电过流保护-2"},
};
// clang-format on

RPackAlarm withStatus(int byte, quint8 value)
{
    // Starts from a cleared record so that only the byte set below can tick a box; byte indexes
    // Status directly and is not range-checked here.
    RPackAlarm alarm = TDevInfo::ClearAlarm(1);
    alarm.Status[byte] = value;
    return alarm;
}

} // namespace

// Needed so StatusFlag can travel in the QList columns of flags_data and be fetched in flags.
Q_DECLARE_METATYPE(StatusFlag)

class tst_PackAlarm : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test, a failed one included, so a test that switches to language 1 cannot
    // leave later tests reading English captions.
    void cleanup() { TTextOper().SetLanguage(0); }
    void layout();
    void flags_data();
    void flags();
    void clearedRecordAndClearingProtection();
    void boxesTakeNoInput();
    void textsFollowLanguage();
};

void tst_PackAlarm::layout()
{
    TFramePackAlarm panel;
    const QList<QGroupBox *> groups = panel.Groups();
    // The three groups are stacked at full width: heights of 85, 125 and 125 put them at y 0, 85
    // and 210.
    QCOMPARE(groups.size(), 3);
    QCOMPARE(groups[0]->title(), QString("系统状态"));
    QCOMPARE(groups[1]->title(), QString("报警状态"));
    QCOMPARE(groups[2]->title(), QString("保护状态"));
    QCOMPARE(groups[0]->geometry(), QRect(0, 0, 600, 85));
    QCOMPARE(groups[1]->geometry(), QRect(0, 85, 600, 125));
    QCOMPARE(groups[2]->geometry(), QRect(0, 210, 600, 125));

    // Cells are 150 pixels apart across and 20 down, and each box is 148 by 20. For example,
    // CellLowTempAlarm in column 1, row 3 must sit at QRect(4, 58, 148, 20) inside the alarm
    // group.
    const int lefts[] = {4, 154, 304, 454};
    const int tops[] = {18, 38, 58, 78, 98};
    int boxes = 0;
    for (const Expected &e : Layout) {
        const QCheckBox *box = panel.Box(e.Flag);
        // A missing box fails here, with its caption as the message, before the dereferences
        // below.
        QVERIFY2(box, e.Caption);
        QCOMPARE(box->parentWidget(), groups[e.Group]);
        QCOMPARE(box->geometry(), QRect(lefts[e.Column - 1], tops[e.Row - 1], 148, 20));
        QCOMPARE(box->text(), QString::fromUtf8(e.Caption));
        ++boxes;
    }
    // Nothing else: the control flags of the hidden groups have no box.
    QCOMPARE(panel.findChildren<QCheckBox *>().size(), boxes);
    // Control flags exist as StatusFlag values, yet Box must return null for them rather than a
    // hidden box.
    QVERIFY(!panel.Box(Flag::ChargeLimitEnabled));
    QVERIFY(!panel.Box(Flag::GprsEnabled));
}

void tst_PackAlarm::flags_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<StatusFlag>>("ticked");
    QTest::addColumn<QList<QColor>>("colours");
    // Each row sets one status byte: byte is the index and value its bits. Ticked and colours pair
    // each expected box with its caption colour, in the same order. Any box not listed in ticked
    // must stay unticked and black.
    QTest::newRow("short circuit") << 1 << 0x80 << QList<StatusFlag>{Flag::ShortCircuitProtect} << QList<QColor>{Red};
    QTest::newRow("over-current alarms") << 0 << 0x30
                                         << QList<StatusFlag>{Flag::ChargeOverCurrentAlarm,
                                                              Flag::DischargeOverCurrentAlarm1}
                                         << QList<QColor>{Teal, Teal};
    QTest::newRow("reverse charge, charging, discharging")
        << 4 << 0xC1 << QList<StatusFlag>{Flag::ReverseChargeProtect, Flag::Charging, Flag::Discharging}
        << QList<QColor>{Red, Black, Black};
    // 0x3F sets six bits but only five boxes tick; the remaining bit is the charge limit, which
    // has no box.
    QTest::newRow("switch state, charge limit not shown")
        << 5 << 0x3F
        << QList<StatusFlag>{Flag::DfetOn, Flag::CfetOn, Flag::Precharge, Flag::AcInput, Flag::FullyCharged}
        << QList<QColor>{Black, Black, Black, Black, Black};
    // All eight bits are set, yet only three boxes tick.
    QTest::newRow("functions: only the running ones shown")
        << 6 << 0xFF << QList<StatusFlag>{Flag::Heating, Flag::Cooling, Flag::Buzzer}
        << QList<QColor>{Black, Black, Black};
    QTest::newRow("temperature protections")
        << 3 << 0x81 << QList<StatusFlag>{Flag::ChargeHighTempProtect, Flag::MosLowTempProtect}
        << QList<QColor>{Red, Red};
    // A fully set byte outside the mapped bytes must leave every box unticked and black.
    QTest::newRow("bytes 7 to 9 show nothing") << 8 << 0xFF << QList<StatusFlag>{} << QList<QColor>{};
}

void tst_PackAlarm::flags()
{
    QFETCH(int, byte);
    QFETCH(int, value);
    QFETCH(QList<StatusFlag>, ticked);
    QFETCH(QList<QColor>, colours);
    TFramePackAlarm panel;
    panel.ShowFlags(withStatus(byte, quint8(value)));
    for (const Expected &e : Layout) {
        const QCheckBox &box = *panel.Box(e.Flag);
        // The position in ticked is also the index into colours; -1 means the box must be clear
        // and black.
        const qsizetype i = ticked.indexOf(e.Flag);
        QCOMPARE(box.isChecked(), i >= 0);
        QCOMPARE(TFramePackAlarm::CaptionColour(box), i >= 0 ? colours[i] : Black);
    }
}

void tst_PackAlarm::clearedRecordAndClearingProtection()
{
    TFramePackAlarm panel;
    // Sets every bit of byte 1 and six bits of byte 0, so protection and alarm boxes are both on
    // before the clearing record arrives.
    RPackAlarm alarm = withStatus(1, 0xFF);
    alarm.Status[0] = 0x3F;
    panel.ShowFlags(alarm);
    QVERIFY(panel.Box(Flag::CellOverVoltageProtect)->isChecked());
    QCOMPARE(TFramePackAlarm::CaptionColour(*panel.Box(Flag::CellOverVoltageAlarm)), Teal);
    // A record with nothing set must undo the earlier ticks and colours, so ShowFlags has to reset
    // every box, not only tick the flagged ones.
    panel.ShowFlags(TDevInfo::ClearAlarm(0));
    for (const Expected &e : Layout) {
        QVERIFY(!panel.Box(e.Flag)->isChecked());
        QCOMPARE(TFramePackAlarm::CaptionColour(*panel.Box(e.Flag)), Black);
    }
}

void tst_PackAlarm::boxesTakeNoInput()
{
    TFramePackAlarm panel;
    // Shown so that the mouse click below goes to a widget that is on screen.
    panel.show();
    for (QGroupBox *group : panel.Groups())
        QVERIFY(!group->isEnabled());
    QCheckBox *box = panel.Box(Flag::ShortCircuitProtect);
    QVERIFY(!box->isEnabled());
    // A click on a disabled box must not toggle it.
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!box->isChecked());
    // Colours show in the disabled state too.
    panel.ShowFlags(withStatus(1, 0x80));
    // Checks the Disabled colour group of the palette, because a disabled box paints its caption
    // from that group.
    QCOMPARE(box->palette().color(QPalette::Disabled, QPalette::WindowText), Red);
}

void tst_PackAlarm::textsFollowLanguage()
{
    TFramePackAlarm panel;
    // Language 1 gives English texts; cleanup switches back even if a check below fails.
    TTextOper().SetLanguage(1);
    panel.ApplyTexts();
    QCOMPARE(panel.Groups()[0]->title(), QString("System state"));
    QCOMPARE(panel.Groups()[2]->title(), QString("Protection state"));
    // Every caption fits its box and shows whole as the tool tip.
    const QCheckBox *longest = panel.Box(Flag::DischargeHighTempProtect);
    // The longest caption must appear whole as the tool tip, equal to the language's text for it.
    QCOMPARE(longest->toolTip(), TTextOper().GetText(20543));
    for (const StatusFlag &flag : {Flag::DischargeOverCurrentProtect1, Flag::DischargeHighTempProtect,
                                   Flag::ChargeOverCurrentAlarm, Flag::AmbientHighTempProtect}) {
        const QCheckBox *box = panel.Box(flag);
        // U+2026 is the ellipsis: no caption may be elided, and each must be narrower than 140
        // pixels within the 148-pixel box.
        QVERIFY(!box->text().endsWith(QChar(0x2026)));
        QVERIFY(box->fontMetrics().horizontalAdvance(box->text()) < 140);
    }
    QCOMPARE(panel.Box(Flag::CfetOn)->text(), QString("CFET on"));
    TTextOper().SetLanguage(0);
    panel.ApplyTexts();
    // Going back to language 0 and calling ApplyTexts again restores the Chinese captions and tool
    // tips.
    QCOMPARE(panel.Box(Flag::ShortCircuitProtect)->text(), QString("短路保护"));
    QCOMPARE(panel.Box(Flag::ShortCircuitProtect)->toolTip(), QString("短路保护"));
    QCOMPARE(panel.Box(Flag::CfetFaultAlarm)->text(), QString("CFET 错误告警"));
}

QTEST_MAIN(tst_PackAlarm)
#include "tst_PackAlarm.moc"
