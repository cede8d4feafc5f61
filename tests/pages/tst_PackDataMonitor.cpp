// The parallel monitor: layout and captions for the pack count, value
// formats, the lowest/highest cell form, and a silent pack's empty column.

#include "AnalogSample.h"
#include "pages/AnalogItems.h"
#include "pages/MonitorModel.h"
#include "pages/PackDataMonitor.h"
#include "pages/RackSummaryModel.h"
#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A pack's link: polled or not, and the result code of both its reads.
RPackLink linkOf(quint8 pack, bool polled, quint8 result = 0)
{
    RPackLink link;
    link.PackNo = pack;
    link.Polled = polled;
    link.AnalogResult = result;
    link.AlarmResult = result;
    return link;
}

} // namespace

class tst_PackDataMonitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void layoutFollowsPackCount_data();
    void layoutFollowsPackCount();
    void fixedColumns();
    void valueTexts_data();
    void valueTexts();
    void cellExtremes_data();
    void cellExtremes();
    void silentPackLeavesItsColumnEmpty();
    void silentPackSaysSo();
    void strayPackNumberIsIgnored();
    void rowColoursAndAlignment();
    void languageSwitch();
    void screenshot();

private:
    QString cell(int gridRow, int column) const;
    QTemporaryDir home;
    QTemporaryDir config;
    std::unique_ptr<TFramePackDataMonitor> frame;
};

void tst_PackDataMonitor::initTestCase()
{
    // Set once, before any frame is built, so anything the frame reads or writes through these
    // variables lands in the temporary folders. The QTemporaryDir members delete those folders
    // when the test object goes.
    qputenv("VELMORA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
}

void tst_PackDataMonitor::init()
{
    // Language 0 gives the captions that the checks compare with literal Chinese strings such as
    // 序号. languageSwitch changes the language, so each test sets it back here.
    TTextOper().SetLanguage(0);
    // Each test gets a new frame, so shown values and grid size from one test cannot leak into the
    // next. It is sized and shown so that header sections and visual rects have real geometry.
    frame = std::make_unique<TFramePackDataMonitor>();
    frame->resize(500, 600);
    frame->show();
    // Two pack columns by default. Columns 0 to 2 are fixed, so pack 1 is column 3 and pack 2 is
    // column 4.
    frame->ResetGrid(2);
}

// Releases the last frame once every test has run, instead of leaving it to the test object's
// destructor.
void tst_PackDataMonitor::cleanupTestCase() { frame.reset(); }

// Text of a grid cell; grid row 0 is the title row.
QString tst_PackDataMonitor::cell(int gridRow, int column) const
{
    // Model rows are one below grid rows, because grid row 0 is the header. For example, cell(1,
    // 3) reads model index (0, 3), which is pack 1's first value.
    const QAbstractItemModel *model = frame->Grid()->model();
    if (gridRow == 0)
        return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return model->index(gridRow - 1, column).data().toString();
}

void tst_PackDataMonitor::layoutFollowsPackCount_data()
{
    QTest::addColumn<int>("packs");
    QTest::addColumn<QStringList>("packTitles");
    QTest::newRow("one pack") << 1 << QStringList{"PackNo.01"};
    QTest::newRow("two packs") << 2 << QStringList{"PackNo.01", "PackNo.02"};
    QStringList rack;
    // The two-digit zero padding turns n = 7 into "PackNo.07" and leaves n = 16 as "PackNo.16".
    for (int n = 1; n <= 16; ++n)
        rack << QStringLiteral("PackNo.%1").arg(n, 2, 10, QLatin1Char('0'));
    QTest::newRow("a rack of sixteen") << 16 << rack;
}

void tst_PackDataMonitor::layoutFollowsPackCount()
{
    QFETCH(int, packs);
    QFETCH(QStringList, packTitles);
    // A pack is shown before the reset, so the empty cell checked below proves that ResetGrid
    // clears old values, not merely that a new grid starts blank.
    frame->ShowPack(AnalogSample::Pack(1));
    frame->ResetGrid(packs);

    const QAbstractItemModel *model = frame->Grid()->model();
    // 316 model rows plus the title row give 317 grid rows for any pack count. Per fixedColumns,
    // these are 12 pack figures, 48 temperatures (T1–T48) and 256 cell voltages (V01–V256): 12 +
    // 48 + 256 = 316.
    QCOMPARE(model->rowCount() + 1, 317);
    // Three fixed columns (number, item, unit), then one column per pack.
    QCOMPARE(model->columnCount(), packs + 3);
    QCOMPARE(cell(0, 0), QString("序号"));
    QCOMPARE(cell(0, 1), QString("项目"));
    QCOMPARE(cell(0, 2), QString("单位"));
    for (int n = 0; n < packs; ++n)
        QCOMPARE(cell(0, 3 + n), packTitles[n]);
    // A fresh layout shows no values until the packs are shown again.
    QCOMPARE(cell(1, 3), QString());

    // The design widths, wider only where the font would cut a text off.
    const QHeaderView *header = frame->Grid()->horizontalHeader();
    const QList<int> widths{35, 100, 32}; // then 60 for each pack
    const QFontMetrics metrics = frame->Grid()->fontMetrics();
    for (int column = 0; column < model->columnCount(); ++column) {
        // QList::value returns the default 60 for any column past the three listed, so every pack
        // column is checked against 60.
        const int designed = widths.value(column, 60);
        QVERIFY(header->sectionSize(column) >= designed);
        // A column may grow past its design width only up to 200 pixels, so one long caption
        // cannot blow up the layout.
        QVERIFY(header->sectionSize(column) <= std::max(designed, 200));
        // Each section must be wider than its own caption as measured in the header font, so no
        // title is cut off.
        QVERIFY(header->sectionSize(column) > header->fontMetrics().horizontalAdvance(cell(0, column)));
    }
    // The pack column must also fit the widest extreme form, a four-digit voltage with a
    // three-digit cell number such as "3301>256".
    QVERIFY(header->sectionSize(3) > metrics.horizontalAdvance("3301>256"));
}

void tst_PackDataMonitor::fixedColumns()
{
    struct Row
    {
        int row;
        QString label;
        QString unit;
    };
    const QList<Row> rows{
        {1, TTextOper().GetText(TextId::PackVoltage), "V"},
        {2, TTextOper().GetText(TextId::PackCurrent), "A"},
        {3, "SOC", "%"},
        {4, "SOH", "%"},
        {5, TTextOper().GetText(TextId::RemainCapacity), "Ah"},
        {6, TTextOper().GetText(TextId::DesignCapacity), "Ah"},
        {7, TTextOper().GetText(TextId::CycleCount), ""},
        {8, TTextOper().GetText(TextId::LowestVoltage), "mV"},
        {9, TTextOper().GetText(TextId::HighestVoltage), "mV"},
        {10, TTextOper().GetText(TextId::OutsideVoltage), "V"},
        {11, TTextOper().GetText(TextId::PositiveInsulation), "kΩ"},
        {12, TTextOper().GetText(TextId::NegativeInsulation), "kΩ"},
        {13, "T1", "℃"},
        {60, "T48", "℃"},
        {61, "V01", "mV"},
        {69, "V09", "mV"},
        {70, "V10", "mV"},
        {316, "V256", "mV"},
    };
    for (const Row &r : rows) {
        // The row number is the failure message, so a missing text id for a row shows up as an
        // empty label with its row named.
        QVERIFY2(!r.label.isEmpty(), qPrintable(QString::number(r.row)));
        // Column 0 carries the grid row number itself; for example, row 61 shows "61".
        QCOMPARE(cell(r.row, 0), QString::number(r.row));
        QCOMPARE(cell(r.row, 1), r.label);
        QCOMPARE(cell(r.row, 2), r.unit);
    }
}

// Formats by row: pack voltages, current and capacities use three decimals; SOC, SOH, cycles and
// cell millivolts are whole numbers; insulation and temperatures use one decimal.
void tst_PackDataMonitor::valueTexts_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");
    QTest::newRow("voltage") << 1 << "53.200";
    QTest::newRow("negative current") << 2 << "-10.500";
    QTest::newRow("SOC") << 3 << "75";
    QTest::newRow("SOH") << 4 << "100";
    QTest::newRow("remaining") << 5 << "75.420";
    QTest::newRow("full") << 6 << "100.000";
    QTest::newRow("cycles") << 7 << "312";
    QTest::newRow("outside voltage") << 10 << "53.500";
    QTest::newRow("positive insulation") << 11 << "2500.0";
    QTest::newRow("negative insulation rounds") << 12 << "1234.6";
    QTest::newRow("T1") << 13 << "25.0";
    QTest::newRow("T48 negative") << 60 << "-5.0";
    QTest::newRow("V01") << 61 << "3301";
    QTest::newRow("V256") << 316 << "3299";
}

void tst_PackDataMonitor::valueTexts()
{
    QFETCH(int, row);
    QFETCH(QString, expected);
    RPackAnalog r = AnalogSample::Pack(1, 256, 48);
    r.Voltage = Decimal4::FromScaled(532, 1, 10);
    r.Current = Decimal4::FromScaled(-105, 1, 10);
    r.RemainCapacity = Decimal4::FromScaled(7542, 1, 100);
    r.CycleCount = 312;
    r.OutsideVoltage = Decimal4::FromScaled(535, 1, 10);
    r.PositiveInsulation = 2'500'000.0f;
    // The insulation rows are in kΩ, so the stored value is shown divided by 1000: 1,234,560 /
    // 1000 = 1234.56, which rounds to "1234.6" at one decimal.
    r.NegativeInsulation = 1'234'560.0f;
    r.Temperature[0] = Decimal4::FromInt(25);
    // A negative temperature keeps its sign in the one-decimal form, giving "-5.0".
    r.Temperature[47] = Decimal4::FromInt(-5);
    r.CellVoltage[0] = 3301;
    r.CellVoltage[255] = 3299;
    frame->ShowPack(r);
    QCOMPARE(cell(row, 3), expected);
}

void tst_PackDataMonitor::cellExtremes_data()
{
    // Each extreme is written as voltage '>' one-based cell number, padded to at least two digits.
    QTest::addColumn<QList<int>>("cells"); // the first cell voltages; the rest 0
    QTest::addColumn<QString>("lowest");
    QTest::addColumn<QString>("highest");
    // The minimum, 3301, is at index 4, which is cell 5, so "3301>05". The maximum, 3340, is at
    // index 5, so "3340>06".
    QTest::newRow("lowest in cell 5") << QList<int>{3320, 3310, 3330, 3315, 3301, 3340} << "3301>05"
                                      << "3340>06";
    // Zero cells take no part. The lowest is 3290 in cell 4, not the zero in cell 1.
    QTest::newRow("leading zero cells") << QList<int>{0, 0, 3305, 3290} << "3290>04"
                                        << "3305>03";
    // When two cells share the maximum, the first wins: 3350 sits in cells 2 and 3, and the result
    // names cell 2.
    QTest::newRow("first of equal maxima") << QList<int>{3300, 3350, 3350} << "3300>01"
                                           << "3350>02";
    // A single 1 mV cell is both lowest and highest. A non-zero value this small still counts.
    QTest::newRow("single cell") << QList<int>{1} << "1>01"
                                 << "1>01";
    // The empty list makes cellExtremes set indexes 122 and 199 directly. These are cells 123 and
    // 200, shown with three digits and no padding.
    QTest::newRow("three-digit cell number") << QList<int>{} << "3000>123"
                                             << "4000>200";
}

void tst_PackDataMonitor::cellExtremes()
{
    QFETCH(QList<int>, cells);
    QFETCH(QString, lowest);
    QFETCH(QString, highest);
    RPackAnalog r = AnalogSample::Pack(2);
    // Clearing every cell first means only the cells the row lists can be extremes, not the
    // sample's own voltages.
    r.CellVoltage.fill(0);
    if (cells.isEmpty()) {
        r.CellVoltage[122] = 3000;
        r.CellVoltage[199] = 4000;
    }
    for (int i = 0; i < cells.size(); ++i)
        r.CellVoltage[size_t(i)] = quint16(cells[i]);
    frame->ShowPack(r);
    // Grid rows 8 and 9 are the lowest- and highest-voltage rows, and column 4 is pack 2.
    QCOMPARE(cell(8, 4), lowest);
    QCOMPARE(cell(9, 4), highest);
}

void tst_PackDataMonitor::silentPackLeavesItsColumnEmpty()
{
    frame->ShowPack(AnalogSample::Pack(1));
    // The cleared record for pack 2 must leave its whole column blank while pack 1's column has a
    // text in every one of the 316 rows. The pack title stays.
    frame->ShowPack(TDevInfo::ClearAnalog(2));
    for (int row = 1; row <= 316; ++row) {
        QVERIFY2(!cell(row, 3).isEmpty(), qPrintable(QString::number(row)));
        QCOMPARE(cell(row, 4), QString());
    }
    QCOMPARE(cell(0, 4), QString("PackNo.02"));

    // A pack that falls silent after it was shown empties its column again.
    frame->ShowPack(AnalogSample::Pack(2));
    // The expected text is the sample's own voltage in the three-decimal form used by row 1.
    QCOMPARE(cell(1, 4), AnalogSample::Pack(2).Voltage.Format(3));
    frame->ShowPack(TDevInfo::ClearAnalog(2));
    QCOMPARE(cell(1, 4), QString());
    QVERIFY(!cell(1, 3).isEmpty());
}

void tst_PackDataMonitor::silentPackSaysSo()
{
    frame->ResetGrid(3);
    const RPackLink answered = linkOf(1, true);
    // Both packs are polled, but pack 2's reads both return 0xAF.
    const RPackLink silent = linkOf(2, true, 0xAF);
    frame->ShowPack(AnalogSample::Pack(1), RPackAlarm{}, answered);
    frame->ShowPack(TDevInfo::ClearAnalog(2), RPackAlarm{}, silent);
    frame->ShowPack(TDevInfo::ClearAnalog(3), RPackAlarm{}, linkOf(3, false)); // not polled yet
    // A polled pack with a failed result shows "无应答" in row 1 only. Its other rows are blank, and
    // model row 5 takes the grey background E0E0E0.
    QCOMPARE(cell(1, 4), QString("无应答"));
    QCOMPARE(cell(2, 4), QString());
    QCOMPARE(frame->Grid()->model()->index(5, 4).data(Qt::BackgroundRole).value<QColor>(), QColor(0xE0, 0xE0, 0xE0));
    // Pack 3 was not polled yet, so its column has no text at all, not even the no-answer mark.
    QCOMPARE(cell(1, 5), QString());
    QVERIFY(!cell(1, 3).isEmpty());
    // Its summary row: the error instead of figures; the totals count one pack.
    const QAbstractItemModel *summary = frame->Summary()->model();
    // The summary has one row per pack, so row 1 is pack 2 and row 2 is pack 3.
    QCOMPARE(summary->rowCount(), 3);
    QCOMPARE(summary->index(1, TRackSummaryModel::Voltage).data().toString(), QString());
    // The link column shows the result code in decimal followed by "--": 0xAF is 175.
    QVERIFY(summary->index(1, TRackSummaryModel::Link).data().toString().startsWith("175--"));
    QCOMPARE(summary->index(2, TRackSummaryModel::Link).data().toString(), QString("未轮询"));
    // Only pack 1 answered, so the totals count one pack of three.
    QVERIFY(frame->TotalsLabel()->text().endsWith("1/3"));
    // It answers again: values, no mark.
    frame->ShowPack(AnalogSample::Pack(2), RPackAlarm{}, linkOf(2, true));
    QVERIFY(cell(1, 4) != QString("无应答") && !cell(1, 4).isEmpty());

    // A click on a summary row asks for that pack.
    QSignalSpy chosen(frame.get(), &TFramePackDataMonitor::PackChosen);
    const QRect row3 = frame->Summary()->visualRect(summary->index(2, 0));
    QTest::mouseClick(frame->Summary()->viewport(), Qt::LeftButton, {}, row3.center());
    QCOMPARE(chosen.size(), 1);
    // The first emission's only argument is the pack number of the clicked row: row index 2 is
    // pack 3.
    QCOMPARE(chosen[0][0].value<quint8>(), quint8(3));
}

void tst_PackDataMonitor::strayPackNumberIsIgnored()
{
    // With one pack column, packs 2, 0 and 255 are all outside the grid. Such records are dropped:
    // the column count stays 4, and pack 1's column is not filled with their values.
    frame->ResetGrid(1);
    frame->ShowPack(AnalogSample::Pack(2));
    frame->ShowPack(AnalogSample::Pack(0));
    RPackAnalog stray = AnalogSample::Pack(1);
    stray.PackNo = 255;
    frame->ShowPack(stray);
    QCOMPARE(frame->Grid()->model()->columnCount(), 4);
    QCOMPARE(cell(1, 3), QString());
}

void tst_PackDataMonitor::rowColoursAndAlignment()
{
    frame->ShowPack(AnalogSample::Pack(1));
    const QAbstractItemModel *model = frame->Grid()->model();
    // Grid row 1 (odd) is blue, grid row 2 (even) is yellow-green.
    QCOMPARE(model->index(0, 3).data(Qt::BackgroundRole).value<QColor>(), QColor("#DFEBFF"));
    QCOMPARE(model->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor("#F9FFE1"));
    QCOMPARE(model->index(315, 1).data(Qt::BackgroundRole).value<QColor>(), QColor("#F9FFE1"));
    // Value cells are centred horizontally and vertically.
    const auto alignment = model->index(7, 4).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    QCOMPARE(alignment, Qt::Alignment(Qt::AlignCenter));
}

void tst_PackDataMonitor::languageSwitch()
{
    TTextOper().SetLanguage(1);
    // Setting the language alone does not redraw the grid; ApplyTexts has to follow before the
    // captions change.
    frame->ApplyTexts();
    QCOMPARE(cell(0, 0), TTextOper().GetText(TextId::ColumnNumber));
    QCOMPARE(cell(0, 1), TTextOper().GetText(TextId::MonitorItem));
    QCOMPARE(cell(1, 1), TTextOper().GetText(TextId::PackVoltage));
    QVERIFY(cell(0, 0) != QString("序号"));
    // SOC and the pack titles are the same text in every language.
    QCOMPARE(cell(3, 1), QString("SOC"));
    QCOMPARE(cell(0, 3), QString("PackNo.01"));
}

// Not a check: with VELMORA_SCREENSHOTS set to a folder, saves parallel.png
// there, two packs with realistic values.
void tst_PackDataMonitor::screenshot()
{
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    // The test is skipped rather than failed when no folder is given, so normal runs do not write
    // files.
    if (folder.isEmpty())
        QSKIP("VELMORA_SCREENSHOTS not set");
    // A wider frame than init's 500 pixels, so the capture shows more of the grid.
    frame->resize(1180, 600);
    const QDateTime now = QDateTime::currentDateTime();
    frame->ShowPack(AnalogSample::Pack(1, 16, 4, 312), RPackAlarm{}, RPackLink{1, true, 0, 0, now});
    frame->ShowPack(AnalogSample::Pack(2, 16, 4, 187), RPackAlarm{}, RPackLink{2, true, 0, 0, now});
    // Checking save's result makes an unwritable folder fail the test instead of silently saving
    // nothing.
    QVERIFY(frame->grab().save(QDir(folder).filePath("parallel.png")));
}

QTEST_MAIN(tst_PackDataMonitor)
#include "tst_PackDataMonitor.moc"
