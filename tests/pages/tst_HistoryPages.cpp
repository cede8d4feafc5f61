// The stored data and alarm record pages: the record table (columns,
// headers, cell texts, row colours) and the fetch driven by the page's timer
// against the simulated controller over a pseudo-terminal.

#include "PageTestSupport.h"
#include "pages/HistoryTable.h"
#include "pages/PackAlarmDataInfo.h"
#include "pages/PackWorkDataInfo.h"

#include <QtTest>

#include <memory>

class tst_HistoryPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void columns_data();
    void columns();
    void cellTexts_data();
    void cellTexts();
    void emptyRowFirstRecordAndClear();

private:
    std::unique_ptr<PageGlobals> Globals;
};

void tst_HistoryPages::initTestCase()
{
    Globals = std::make_unique<PageGlobals>();
}

void tst_HistoryPages::cleanupTestCase()
{
    Globals.reset();
}

void tst_HistoryPages::columns_data()
{
    QTest::addColumn<bool>("alarm");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("design");
    QTest::addColumn<QString>("english");
    QTest::addColumn<int>("width");

    QTest::newRow("alarm number") << true << 0 << "序号" << "No." << 40;
    QTest::newRow("alarm pack") << true << 1 << "PackNo" << "PackNo" << 50;
    QTest::newRow("alarm time") << true << 2 << "时间" << "Time" << 120;
    QTest::newRow("alarm voltage") << true << 4 << "电压(V)" << "Voltage(V)" << 60;
    QTest::newRow("alarm current") << true << 5 << "电流(A)" << "Current(A)" << 60;
    QTest::newRow("alarm soc") << true << 6 << "SOC(%)" << "SOC(%)" << 50;
    QTest::newRow("alarm code") << true << 7 << "告警号" << "Alarm No." << 50;
    QTest::newRow("alarm text") << true << 8 << "告警信息" << "Alarm text" << 250;
    QTest::newRow("alarm lowest") << true << 9 << "最低电压(mV)" << "Lowest voltage(mV)" << 75;
    QTest::newRow("alarm ambient") << true << 11 << "环境(℃)" << "Ambient(℃)" << 50;
    QTest::newRow("alarm fet") << true << 12 << "FET(℃)" << "FET(℃)" << 50;
    QTest::newRow("alarm T1") << true << 13 << "T1(℃)" << "T1(℃)" << 40;
    QTest::newRow("alarm T48") << true << 60 << "T48(℃)" << "T48(℃)" << 40;
    QTest::newRow("alarm V01") << true << 61 << "V01(mV)" << "V01(mV)" << 50;
    QTest::newRow("alarm V256") << true << 316 << "V256(mV)" << "V256(mV)" << 50;
    QTest::newRow("alarm code column") << true << 317 << "设备编码" << "Device code" << 200;
    QTest::newRow("data lowest") << false << 7 << "最低电压(mV)" << "Lowest voltage(mV)" << 75;
    QTest::newRow("data highest") << false << 8 << "最高电压(mV)" << "Highest voltage(mV)" << 75;
    QTest::newRow("data ambient") << false << 9 << "环境(℃)" << "Ambient(℃)" << 50;
    QTest::newRow("data fet") << false << 10 << "FET(℃)" << "FET(℃)" << 50;
    QTest::newRow("data T1") << false << 11 << "T1(℃)" << "T1(℃)" << 40;
    QTest::newRow("data V01") << false << 59 << "V01(mV)" << "V01(mV)" << 50;
    QTest::newRow("data V10") << false << 68 << "V10(mV)" << "V10(mV)" << 50;
    QTest::newRow("data V256") << false << 314 << "V256(mV)" << "V256(mV)" << 50;
    QTest::newRow("data code column") << false << 315 << "设备编码" << "Device code" << 200;
}

void tst_HistoryPages::columns()
{
    QFETCH(bool, alarm);
    QFETCH(int, column);
    QFETCH(QString, design);
    QFETCH(QString, english);
    QFETCH(int, width);
    const THistoryKind kind = alarm ? THistoryKind::Alarm : THistoryKind::Data;
    THistoryTableModel table(kind);
    QCOMPARE(table.columnCount(), alarm ? 318 : 316);
    QCOMPARE(table.headerData(column, Qt::Horizontal).toString(), design);
    QCOMPARE(THistoryTableModel::ColumnWidth(kind, column), width);

    PageGlobals::SetLanguage(1);
    table.ApplyTexts();
    QCOMPARE(table.headerData(column, Qt::Horizontal).toString(), english);
    PageGlobals::SetLanguage(0);
}

namespace {

RHistoryRecord sampleRecord()
{
    RHistoryRecord r;
    r.PackNo = 2;
    r.WorkState = 2;
    r.Voltage = Decimal4::FromScaled(532, 100, 1000);  // 53.2 V
    r.Current = Decimal4::FromScaled(-200, 10, 1000);  // -2.00 A
    r.SOC = 87;
    r.AlarmCode = 1;
    r.Time = {2022, 11, 10, 8, 5, 9};
    for (int i = 0; i < 16; ++i)
        r.CellVoltage[std::size_t(i)] = quint16(3320 + i);
    r.CellVoltage[4] = 3301;  // lowest: cell 5
    r.CellVoltage[11] = 3401; // highest: cell 12
    r.Temperature[0] = Decimal4::FromInt(25);
    r.Temperature[47] = Decimal4::FromInt(-40);
    r.AmbientTemperature = Decimal4::FromInt(31);
    r.FetTemperature = Decimal4::FromScaled(455, 1, 10);
    return r;
}

} // namespace

void tst_HistoryPages::cellTexts_data()
{
    QTest::addColumn<bool>("alarm");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");

    for (bool alarm : {false, true}) {
        const int shift = alarm ? 2 : 0;
        const QByteArray kind = alarm ? "alarm " : "data ";
        QTest::newRow(kind + "number") << alarm << 0 << "1";
        QTest::newRow(kind + "pack") << alarm << 1 << "2";
        QTest::newRow(kind + "time") << alarm << 2 << "2022-11-10 08:05:09";
        QTest::newRow(kind + "mode") << alarm << 3 << "DisCharge";
        QTest::newRow(kind + "voltage") << alarm << 4 << "53.200";
        QTest::newRow(kind + "current") << alarm << 5 << "-2.000";
        QTest::newRow(kind + "soc") << alarm << 6 << "87";
        QTest::newRow(kind + "lowest") << alarm << 7 + shift << "05->3301";
        QTest::newRow(kind + "highest") << alarm << 8 + shift << "12->3401";
        QTest::newRow(kind + "ambient") << alarm << 9 + shift << "31.0";
        QTest::newRow(kind + "fet") << alarm << 10 + shift << "45.5";
        QTest::newRow(kind + "T1") << alarm << 11 + shift << "25.0";
        QTest::newRow(kind + "T2 unused") << alarm << 12 + shift << "0.0";
        QTest::newRow(kind + "T48") << alarm << 58 + shift << "-40.0";
        QTest::newRow(kind + "V01") << alarm << 59 + shift << "3320";
        QTest::newRow(kind + "V05") << alarm << 63 + shift << "3301";
        QTest::newRow(kind + "V17 unused") << alarm << 75 + shift << "0";
        QTest::newRow(kind + "code") << alarm << 315 + shift << "PACK-0042";
    }
    QTest::newRow("alarm number column") << true << 7 << "1";
}

void tst_HistoryPages::cellTexts()
{
    QFETCH(bool, alarm);
    QFETCH(int, column);
    QFETCH(QString, text);
    THistoryTableModel table(alarm ? THistoryKind::Alarm : THistoryKind::Data);
    table.SetDeviceCode(QStringLiteral("PACK-0042"));
    table.AddRecord(sampleRecord());
    QCOMPARE(table.data(table.index(0, column)).toString(), text);
    QCOMPARE(table.data(table.index(0, column), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

void tst_HistoryPages::emptyRowFirstRecordAndClear()
{
    THistoryTableModel table(THistoryKind::Alarm);
    QCOMPARE(table.rowCount(), 1);
    for (int c = 0; c < table.columnCount(); ++c)
        QVERIFY(table.data(table.index(0, c)).toString().isEmpty());

    // Alarm text of the alarm number, in the current language.
    RHistoryRecord r = sampleRecord();
    table.AddRecord(r);
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.data(table.index(0, 8)).toString(), TextOper->GetAlarmText(1));
    QVERIFY(!table.data(table.index(0, 8)).toString().isEmpty());
    table.AddRecord(r);
    table.AddRecord(r);
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(table.data(table.index(2, 0)).toString(), QStringLiteral("3"));

    // Grid row 1 (the first record) pale blue, grid row 2 pale yellow.
    QCOMPARE(table.data(table.index(0, 3), Qt::BackgroundRole).value<QColor>(), QColor(223, 235, 255));
    QCOMPARE(table.data(table.index(1, 3), Qt::BackgroundRole).value<QColor>(), QColor(249, 255, 225));
    QCOMPARE(table.data(table.index(2, 3), Qt::BackgroundRole).value<QColor>(), QColor(223, 235, 255));

    table.Clear();
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.RecordCount(), 0);
    QVERIFY(table.data(table.index(0, 0)).toString().isEmpty());
    table.AddRecord(r);
    QCOMPARE(table.data(table.index(0, 0)).toString(), QStringLiteral("1"));
}

QTEST_MAIN(tst_HistoryPages)
#include "tst_HistoryPages.moc"
