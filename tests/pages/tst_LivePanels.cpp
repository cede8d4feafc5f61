// The live value panels: banner, pack values, temperatures and cell voltages,
// as real widgets. Checks texts, formats, placement, row colours and the
// colouring of the highest and lowest cell voltage.

#include "pages/PackCellVoltage.h"
#include "pages/PackHead.h"
#include "pages/PackInfo.h"
#include "pages/PackTemperature.h"
#include "model/DevInfo.h"
#include "model/TextOper.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QtTest>

namespace {

// Reads a cell's display text; a cell with no data gives an empty QString, which is how the tests
// check blank values.
QString cell(const QTableView &view, int row, int column) { return view.model()->index(row, column).data().toString(); }

QColor colourOf(const QTableView &view, int row, int column)
{
    // Asks for the foreground role, so a comparison with Black only passes when the model supplies
    // black explicitly; an index with no colour yields an invalid QColor.
    return view.model()->index(row, column).data(Qt::ForegroundRole).value<QColor>();
}

Qt::Alignment alignmentOf(const QTableView &view, int row, int column)
{
    // The alignment role comes back as an int and is turned into flags so it compares directly
    // with combinations such as AlignRight | AlignVCenter.
    return Qt::Alignment(view.model()->index(row, column).data(Qt::TextAlignmentRole).toInt());
}

// Collects one width per model column; gridLayout uses only the size of the list, as the grid's
// column count.
QList<int> widthsOf(const QTableView &view)
{
    QList<int> widths;
    for (int c = 0; c < view.model()->columnCount(); ++c)
        widths << view.columnWidth(c);
    return widths;
}

// Builds a Decimal4 from raw ten-thousandths, for example d(529000) is 52.9, which the pack grid
// shows as "52.900".
Decimal4 d(qint64 tenThousandths) { return Decimal4::FromRaw(tenThousandths); }

// Starts from a cleared pack 1 and fills only the first cells, so cellsOf({}) leaves every voltage
// as ClearAnalog set it.
RPackAnalog cellsOf(std::initializer_list<quint16> voltages)
{
    RPackAnalog a = TDevInfo::ClearAnalog(1);
    std::copy(voltages.begin(), voltages.end(), a.CellVoltage.begin());
    return a;
}

// Expected foreground colours: red marks the highest cell voltage, green the lowest, and black
// every other cell.
const QColor Red(0xFF, 0x00, 0x00);
const QColor Green(0x00, 0x80, 0x00);
const QColor Black(0x00, 0x00, 0x00);

} // namespace

// Registers RPackAnalog with the meta-type system so cellVoltageColours_data can use it as a QTest
// data column.
Q_DECLARE_METATYPE(RPackAnalog)

class tst_LivePanels : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void banner_data();
    void banner();
    void gridLayout();
    void packValues_data();
    void packValues();
    void packValueCaptionsFollowLanguage();
    void temperatures();
    void cellVoltagesOfSixteenCells();
    void cellVoltageColours_data();
    void cellVoltageColours();
    void resetEmptiesValues();
};

// Runs after every test, so the language switch in packValueCaptionsFollowLanguage does not change
// the captions later tests expect.
void tst_LivePanels::cleanup() { TTextOper().SetLanguage(0); }

void tst_LivePanels::banner_data()
{
    QTest::addColumn<int>("pack");
    QTest::addColumn<QString>("text");
    // Pack 0 is shown as pack 01.
    QTest::newRow("none yet (Auto)") << 0 << "Pack No. 01";
    QTest::newRow("pack 1") << 1 << "Pack No. 01";
    QTest::newRow("pack 2") << 2 << "Pack No. 02";
}

void tst_LivePanels::banner()
{
    QFETCH(int, pack);
    QFETCH(QString, text);
    TFramePackHead head;
    head.ShowPackNo(pack);
    QCOMPARE(head.Text(), text);
    QCOMPARE(head.Banner()->font().pixelSize(), 32);
    QCOMPARE(head.Banner()->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0xFF));
    QCOMPARE(head.Banner()->alignment(), Qt::AlignCenter);
}

void tst_LivePanels::gridLayout()
{
    TFramePackInfo info;
    TFramePackTemperature temperature;
    TFramePackCellVoltage cells;
    const QTableView &iv = *info.Grid();
    const QTableView &tv = *temperature.Grid();
    const QTableView &cv = *cells.Grid();

    // Temperatures take 24 rows in two groups of three columns (T01–T24, then T25–T48); cell
    // voltages take a summary row plus 128 rows in two groups of four columns (V01–V128, then
    // V129–V256).
    QCOMPARE(iv.model()->rowCount(), 10);
    QCOMPARE(tv.model()->rowCount(), 24);
    QCOMPARE(cv.model()->rowCount(), 129);
    // Columns are sized by the widest value each can show (tst_WholeTexts
    // checks that nothing is elided); here only the column count of each grid.
    QCOMPARE(widthsOf(iv).size(), 4);
    QCOMPARE(widthsOf(tv).size(), 6);
    QCOMPARE(widthsOf(cv).size(), 8);
    for (const QTableView *view : {&iv, &tv, &cv}) {
        QCOMPARE(view->verticalHeader()->defaultSectionSize(), 25);
        QCOMPARE(view->font().pixelSize(), 13);
        QVERIFY(view->horizontalHeader()->isHidden());
        QVERIFY(view->showGrid());
        // Rows 0 and 2 share one background and row 1 has the other. Checking row 2 in column 1
        // shows the colour follows the row, not the column.
        QCOMPARE(view->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF9, 0xFF, 0xE1));
        QCOMPARE(view->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xDF, 0xEB, 0xFF));
        QCOMPARE(view->model()->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF9, 0xFF, 0xE1));
    }
    QVERIFY(!iv.isEnabled()); // the pack value grid takes no input

    // Pack values: caption and value are right-aligned, unit and state centred. Temperatures
    // repeat caption, value and state right, right, centre in each group. Every cell-voltage
    // column is centred.
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    const auto centre = Qt::AlignHCenter | Qt::AlignVCenter;
    QCOMPARE(alignmentOf(iv, 0, 0), right);
    QCOMPARE(alignmentOf(iv, 0, 1), right);
    QCOMPARE(alignmentOf(iv, 0, 2), centre);
    QCOMPARE(alignmentOf(iv, 0, 3), centre);
    for (int c : {0, 1, 3, 4})
        QCOMPARE(alignmentOf(tv, 5, c), right);
    for (int c : {2, 5})
        QCOMPARE(alignmentOf(tv, 5, c), centre);
    for (int c = 0; c < 8; ++c)
        QCOMPARE(alignmentOf(cv, 7, c), centre);
}

void tst_LivePanels::packValues_data()
{
    QTest::addColumn<qint64>("current");
    QTest::addColumn<quint8>("currentState");
    QTest::addColumn<float>("positiveOhms");
    QTest::addColumn<QString>("currentText");
    QTest::addColumn<QString>("currentStateText");
    QTest::addColumn<QString>("insulationText");
    QTest::newRow("discharging: no current state") << qint64(-125000) << quint8(2) << 740.0f << "-12.500"
                                                   << ""
                                                   << "0.7";
    QTest::newRow("zero current keeps its state") << qint64(0) << quint8(1) << 0.0f << "0.000"
                                                  << "L"
                                                  << "0.0";
    QTest::newRow("charging high") << qint64(52000) << quint8(2) << 1250000.0f << "5.200"
                                   << "H"
                                   << "1250.0";
    QTest::newRow("unknown state code") << qint64(10000) << quint8(9) << 1049.0f << "1.000"
                                        << "??"
                                        << "1.0";
}

void tst_LivePanels::packValues()
{
    QFETCH(qint64, current);
    QFETCH(quint8, currentState);
    QFETCH(float, positiveOhms);
    QFETCH(QString, currentText);
    QFETCH(QString, currentStateText);
    QFETCH(QString, insulationText);
    RPackAnalog a = TDevInfo::ClearAnalog(1);
    a.Voltage = d(529000);
    a.Current = d(current);
    a.SOC = 87;
    a.SOH = 98;
    a.RemainCapacity = d(875000);
    a.FullCapacity = d(1000000);
    a.CycleCount = 121;
    a.OutsideVoltage = d(528000);
    a.PositiveInsulation = positiveOhms;
    a.NegativeInsulation = 0;
    RPackAlarm al = TDevInfo::ClearAlarm(1);
    // A voltage state of 0xF0 is expected as "-" in row 0's state column; temperatures() expects
    // the same for 0xF0.
    al.VoltageState = 0xF0;
    al.CurrentState = currentState;

    TFramePackInfo info;
    info.ShowValues(a, al);
    const QTableView &v = *info.Grid();
    // One row per value: pack voltage, current, SOC, SOH, remaining and full capacity, cycles,
    // outside voltage, positive and negative insulation. Cycles have no unit.
    const QStringList values{"52.900",  currentText, "87",     "98",           "87.500",
                             "100.000", "121",       "52.800", insulationText, "0.0"};
    const QStringList units{"V", "A", "%", "%", "Ah", "Ah", "", "V", "kΩ", "kΩ"};
    for (int row = 0; row < 10; ++row) {
        QCOMPARE(cell(v, row, 1), values[row]);
        QCOMPARE(cell(v, row, 2), units[row]);
    }
    QCOMPARE(cell(v, 0, 3), QString("-"));
    QCOMPARE(cell(v, 1, 3), currentStateText);
    // Only voltage and current carry a state; the other rows leave column 3 empty.
    for (int row = 2; row < 10; ++row)
        QCOMPARE(cell(v, row, 3), QString());
}

void tst_LivePanels::packValueCaptionsFollowLanguage()
{
    TFramePackInfo info;
    TFramePackCellVoltage cells;
    const QTableView &iv = *info.Grid();
    const QTableView &cv = *cells.Grid();
    QCOMPARE(cell(iv, 0, 0), QString("总电压"));
    QCOMPARE(cell(iv, 9, 0), QString("负极绝缘"));
    QCOMPARE(cell(cv, 0, 0), QString("最高电压"));

    // Switching the language alone changes nothing already shown; the captions change only when
    // ApplyTexts runs on each grid.
    TTextOper().SetLanguage(1);
    info.ApplyTexts();
    cells.ApplyTexts();
    QCOMPARE(cell(iv, 0, 0), QString("Pack voltage"));
    QCOMPARE(cell(iv, 2, 0), QString("SOC"));
    QCOMPARE(cell(iv, 3, 0), QString("SOH"));
    QCOMPARE(cell(iv, 6, 0), QString("Charge cycles"));
    QCOMPARE(cell(iv, 8, 0), QString("Pos. insulation"));
    QCOMPARE(cell(cv, 0, 0), QString("Highest cell"));
    // The summary row names the balance column twice, once in each half of the grid.
    QCOMPARE(cell(cv, 0, 3), QString("Balance"));
    QCOMPARE(cell(cv, 0, 4), QString("Lowest cell"));
    QCOMPARE(cell(cv, 0, 7), QString("Balance"));

    // A reset brings back the default captions.
    info.ResetGrid();
    // The default caption comes back although the language is still 1.
    QCOMPARE(cell(iv, 0, 0), QString("总电压"));
}

void tst_LivePanels::temperatures()
{
    RPackAnalog a = TDevInfo::ClearAnalog(1);
    RPackAlarm al = TDevInfo::ClearAlarm(1);
    // Temperature i goes to row i % 24 of group i / 24. For example, index 24 is row 0, columns
    // 3–4 ("T25"), and index 47 is row 23 there.
    a.Temperature[0] = Decimal4::FromInt(25);
    a.Temperature[23] = Decimal4::FromInt(-40);
    a.Temperature[24] = Decimal4::FromInt(61);
    a.Temperature[47] = d(-5000); // -0.5 rounds away from zero
    // State 2 shows as "H" and 0xF0 as "-"; a zero state leaves the column empty.
    al.TemperatureState[0] = 2;
    al.TemperatureState[47] = 0xF0;

    TFramePackTemperature temperature;
    const QTableView &v = *temperature.Grid();
    QCOMPARE(cell(v, 0, 0), QString("T01"));
    // Captions exist before any values arrive; value cells start empty.
    QCOMPARE(cell(v, 0, 1), QString());
    temperature.ShowValues(a, al);
    QCOMPARE(cell(v, 0, 0), QString("T01"));
    QCOMPARE(cell(v, 0, 1), QString("25.0"));
    QCOMPARE(cell(v, 0, 2), QString("H"));
    QCOMPARE(cell(v, 23, 0), QString("T24"));
    QCOMPARE(cell(v, 23, 1), QString("-40.0"));
    QCOMPARE(cell(v, 0, 3), QString("T25"));
    QCOMPARE(cell(v, 0, 4), QString("61.0"));
    QCOMPARE(cell(v, 0, 5), QString());
    QCOMPARE(cell(v, 23, 3), QString("T48"));
    QCOMPARE(cell(v, 23, 4), QString("-0.5"));
    QCOMPARE(cell(v, 23, 5), QString("-"));
    // An untouched sensor shows its cleared value as "0.0", not blank.
    QCOMPARE(cell(v, 10, 1), QString("0.0"));
}

void tst_LivePanels::cellVoltagesOfSixteenCells()
{
    RPackAnalog a = TDevInfo::ClearAnalog(1);
    RPackAlarm al = TDevInfo::ClearAlarm(1);
    // Voltages are 3300–3315, with cell 5 lowered to 3290. The highest is 3315 at V16 (row 16,
    // red) and the lowest is 3290 at V05 (row 5, green). The summary row shows them in columns 1–2
    // and 5–6.
    for (int i = 0; i < 16; ++i)
        a.CellVoltage[i] = quint16(3300 + i);
    a.CellVoltage[4] = 3290; // lowest, cell 5
    // Balance flag of cell 1 shows as "ON" in row 1; every other cell shows "OFF".
    a.CellBalance[0] = 1;
    // State 1 of cell 2 shows as "L" in row 2's state column.
    al.CellState[1] = 1;

    TFramePackCellVoltage cells;
    cells.ShowValues(a, al);
    const QTableView &v = *cells.Grid();
    QCOMPARE(cell(v, 0, 1), QString("3315"));
    QCOMPARE(cell(v, 0, 2), QString("V16"));
    QCOMPARE(cell(v, 0, 5), QString("3290"));
    QCOMPARE(cell(v, 0, 6), QString("V05"));
    QCOMPARE(cell(v, 1, 0), QString("V01"));
    QCOMPARE(cell(v, 1, 1), QString("3300"));
    QCOMPARE(cell(v, 1, 3), QString("ON"));
    QCOMPARE(cell(v, 2, 2), QString("L"));
    QCOMPARE(cell(v, 2, 3), QString("OFF"));
    QCOMPARE(cell(v, 17, 0), QString("V17"));
    // Cells past the sixteen given show "0" with no state and balance "OFF".
    QCOMPARE(cell(v, 17, 1), QString("0"));
    QCOMPARE(cell(v, 17, 2), QString());
    QCOMPARE(cell(v, 17, 3), QString("OFF"));
    QCOMPARE(cell(v, 1, 4), QString("V129"));
    QCOMPARE(cell(v, 1, 5), QString("0"));
    QCOMPARE(cell(v, 128, 4), QString("V256"));
    QCOMPARE(cell(v, 128, 0), QString("V128"));
    QCOMPARE(colourOf(v, 16, 1), Red);
    QCOMPARE(colourOf(v, 5, 1), Green);
    QCOMPARE(colourOf(v, 17, 1), Black); // a zero is never the lowest
    // The second half of the grid stays black even when its values are zero.
    QCOMPARE(colourOf(v, 1, 5), Black);
}

void tst_LivePanels::cellVoltageColours_data()
{
    QTest::addColumn<RPackAnalog>("analog");
    QTest::addColumn<QString>("highestCell");
    QTest::addColumn<QString>("lowestCell");
    QTest::addColumn<QList<int>>("red"); // rows of column 1
    QTest::addColumn<QList<int>>("green");
    // Two cells share the peak of 3400 (V03 and V07); the first one is named, both rows are red,
    // and 3250 at V08 is green.
    QTest::newRow("first of equal highest named, both red")
        << cellsOf({3300, 3310, 3400, 3305, 3320, 3330, 3400, 3250}) << "V03"
        << "V08" << QList<int>{3, 7} << QList<int>{8};
    // When all four cells are equal, every value is both highest and lowest; green wins, so no row
    // is red, and rows 5 onward stay black.
    QTest::newRow("all equal: lowest wins") << cellsOf({3300, 3300, 3300, 3300}) << "V01"
                                            << "V01" << QList<int>{} << QList<int>{1, 2, 3, 4};
    // Without voltages, no cell is named and nothing is coloured.
    QTest::newRow("no data") << cellsOf({}) << ""
                             << "" << QList<int>{} << QList<int>{};
}

void tst_LivePanels::cellVoltageColours()
{
    QFETCH(RPackAnalog, analog);
    QFETCH(QList<int>, red);
    QFETCH(QList<int>, green);
    QFETCH(QString, highestCell);
    QFETCH(QString, lowestCell);
    TFramePackCellVoltage cells;
    cells.ShowValues(analog, TDevInfo::ClearAlarm(1));
    const QTableView &v = *cells.Grid();
    QCOMPARE(cell(v, 0, 2), highestCell);
    QCOMPARE(cell(v, 0, 6), lowestCell);
    // With no data, the summary values are blank as well as the names.
    if (highestCell.isEmpty()) {
        QCOMPARE(cell(v, 0, 1), QString());
        QCOMPARE(cell(v, 0, 5), QString());
    }
    // Only value column 1 is ever coloured. Column 0 captions, the second-half values in column 5,
    // and the summary value in row 0 stay black.
    for (int row = 1; row <= 128; ++row) {
        const QColor expected = red.contains(row) ? Red : green.contains(row) ? Green : Black;
        QCOMPARE(colourOf(v, row, 1), expected);
        QCOMPARE(colourOf(v, row, 5), Black);
        QCOMPARE(colourOf(v, row, 0), Black);
    }
    QCOMPARE(colourOf(v, 0, 1), Black);
}

void tst_LivePanels::resetEmptiesValues()
{
    // Fills every panel first, so the reset has values to remove.
    RPackAnalog a = cellsOf({3300, 3350});
    TFramePackCellVoltage cells;
    TFramePackTemperature temperature;
    TFramePackInfo info;
    cells.ShowValues(a, TDevInfo::ClearAlarm(1));
    temperature.ShowValues(a, TDevInfo::ClearAlarm(1));
    info.ShowValues(a, TDevInfo::ClearAlarm(1));
    cells.ResetGrid();
    temperature.ResetGrid();
    info.ResetGrid();
    // Reset also clears the highest and lowest the model keeps, not only the shown text.
    QCOMPARE(cells.Model().Highest(), quint16(0));
    QCOMPARE(cells.Model().Lowest(), quint16(0));
    QCOMPARE(cell(*cells.Grid(), 0, 1), QString());
    QCOMPARE(cell(*cells.Grid(), 1, 1), QString());
    // After a reset the balance column is empty rather than "OFF".
    QCOMPARE(cell(*cells.Grid(), 1, 3), QString());
    // Captions and units survive the reset; only values are emptied.
    QCOMPARE(cell(*cells.Grid(), 1, 0), QString("V01"));
    QCOMPARE(colourOf(*cells.Grid(), 2, 1), Black);
    QCOMPARE(cell(*temperature.Grid(), 0, 1), QString());
    QCOMPARE(cell(*temperature.Grid(), 0, 0), QString("T01"));
    QCOMPARE(cell(*info.Grid(), 0, 1), QString());
    QCOMPARE(cell(*info.Grid(), 0, 2), QString("V"));
}

// QTEST_MAIN creates the application object the widget panels need, then runs every private slot
// in order.
QTEST_MAIN(tst_LivePanels)
#include "tst_LivePanels.moc"
