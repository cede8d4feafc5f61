// The stored data and alarm record pages: the record table (columns,
// headers, cell texts, row colours) and the fetch driven by the page's timer
// against the simulated controller over a pseudo-terminal.

#include "PageTestSupport.h"
#include "SimBus.h"
#include "pages/HistoryTable.h"
#include "pages/PackAlarmDataInfo.h"
#include "pages/PackWorkDataInfo.h"
#include "widgets/FrozenColumnView.h"

#include <QFile>
#include <QPushButton>
#include <QLabel>
#include <QtTest>

#include <memory>
#include <mutex>

// Holds two groups of tests: the table model alone (columns, cell texts, the blank row) and
// fetches by the two pages against the simulated controller. Qt Test runs init before every test
// function and cleanup after it, so even the model tests get a fresh bus, message log and pages.
// Globals lives for the whole run. The pages read its port and active tab on each tick.
class tst_HistoryPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // Alarm tables put the alarm number and alarm text at columns 7 and 8, so every later column
    // sits two further right than in the data table. For example, the lowest cell is column 9
    // against 7, and V01 is 61 against 59.
    void columns_data();
    void columns();
    void cellTexts_data();
    void cellTexts();
    void emptyRowFirstRecordAndClear();

    // Fetching from the simulated controller.
    void init();
    void cleanup();
    void downloadWithLineFaults();
    void alarmRecordsDownload();
    void emptyHistoryEndsAtOnce();
    void threeMissingAnswersEnd();
    void repeatedErrorsEndWithTheirCode();
    void twoMissingAnswersThenSuccessGoOn();
    void pausedWhileTabHidden();
    void stopSendsOneStopRequest();
    void startRefusedOrCancelledSendsNothing();
    void clearLeavesController();
    void exportReadsBackWithSameRows();

private:
    // Starts a fetch on the page (answering the question with OK) and waits
    // until it has ended.
    void Download(TFrameHistory &page);
    // Finds the buttons by object name, so a rename in the page's form returns null here and the
    // test crashes on the click.
    QPushButton *Button(TFrameHistory &page, const char *name) { return page.findChild<QPushButton *>(name); }
    // Step bytes of the record requests the controller received, in order.
    QList<int> Steps();
    RSimRecord SimData(int index);

    std::unique_ptr<PageSession> Globals;
    std::unique_ptr<SimBus> Bus;
    std::unique_ptr<MessageLog> Log;
    std::unique_ptr<TFramePackWorkDataInfo> DataPage;
    std::unique_ptr<TFramePackAlarmDataInfo> AlarmPage;
    std::mutex StepMutex;
    QList<int> StepLog;
};

void tst_HistoryPages::initTestCase() { Globals = std::make_unique<PageSession>(); }

void tst_HistoryPages::cleanupTestCase() { Globals.reset(); }

void tst_HistoryPages::columns_data()
{
    // Each row gives the header in language 0 (design), the header in language 1 (English) and the
    // fixed column width.
    QTest::addColumn<bool>("alarm");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("design");
    QTest::addColumn<QString>("english");
    QTest::addColumn<int>("width");

    QTest::newRow("alarm number") << true << 0 << "序号"
                                  << "No." << 40;
    QTest::newRow("alarm pack") << true << 1 << "PackNo"
                                << "PackNo" << 50;
    QTest::newRow("alarm time") << true << 2 << "时间"
                                << "Time" << 120;
    QTest::newRow("alarm voltage") << true << 4 << "电压(V)"
                                   << "Voltage(V)" << 60;
    QTest::newRow("alarm current") << true << 5 << "电流(A)"
                                   << "Current(A)" << 60;
    QTest::newRow("alarm soc") << true << 6 << "SOC(%)"
                               << "SOC(%)" << 50;
    QTest::newRow("alarm code") << true << 7 << "告警号"
                                << "Alarm No." << 50;
    QTest::newRow("alarm text") << true << 8 << "告警信息"
                                << "Alarm text" << 250;
    QTest::newRow("alarm lowest") << true << 9 << "最低电压(mV)"
                                  << "Lowest cell(mV)" << 75;
    QTest::newRow("alarm ambient") << true << 11 << "环境(℃)"
                                   << "Ambient(℃)" << 50;
    QTest::newRow("alarm fet") << true << 12 << "FET(℃)"
                               << "FET(℃)" << 50;
    QTest::newRow("alarm T1") << true << 13 << "T1(℃)"
                              << "T1(℃)" << 40;
    // Temperatures run from T1 at 13 to T48 at 60 in the alarm table, 48 columns. The cells then
    // run from V01 at 61 to V256 at 316, and the device code is last at 317, so there are 318
    // columns in all.
    QTest::newRow("alarm T48") << true << 60 << "T48(℃)"
                               << "T48(℃)" << 40;
    QTest::newRow("alarm V01") << true << 61 << "V01(mV)"
                               << "V01(mV)" << 50;
    QTest::newRow("alarm V256") << true << 316 << "V256(mV)"
                                << "V256(mV)" << 50;
    QTest::newRow("alarm code column") << true << 317 << "设备编码"
                                       << "Device code" << 200;
    QTest::newRow("data lowest") << false << 7 << "最低电压(mV)"
                                 << "Lowest cell(mV)" << 75;
    QTest::newRow("data highest") << false << 8 << "最高电压(mV)"
                                  << "Highest cell(mV)" << 75;
    QTest::newRow("data ambient") << false << 9 << "环境(℃)"
                                  << "Ambient(℃)" << 50;
    QTest::newRow("data fet") << false << 10 << "FET(℃)"
                              << "FET(℃)" << 50;
    QTest::newRow("data T1") << false << 11 << "T1(℃)"
                             << "T1(℃)" << 40;
    QTest::newRow("data V01") << false << 59 << "V01(mV)"
                              << "V01(mV)" << 50;
    // V10 is V01 plus nine: 59 + 9 = 68. The data table's cells end at 314 with V256, and the code
    // column at 315 makes 316 columns.
    QTest::newRow("data V10") << false << 68 << "V10(mV)"
                              << "V10(mV)" << 50;
    QTest::newRow("data V256") << false << 314 << "V256(mV)"
                               << "V256(mV)" << 50;
    QTest::newRow("data code column") << false << 315 << "设备编码"
                                      << "Device code" << 200;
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
    // The column count is checked again in every data row, so a shift anywhere in the layout fails
    // even rows that look at other columns.
    QCOMPARE(table.columnCount(), alarm ? 318 : 316);
    QCOMPARE(table.headerData(column, Qt::Horizontal).toString(), design);
    QCOMPARE(THistoryTableModel::ColumnWidth(kind, column), width);

    // Switching to language 1 alone does not change the headers; ApplyTexts has to re-read them.
    // The language is set back to 0 so the next row starts from the design texts.
    Globals->SetLanguage(1);
    table.ApplyTexts();
    QCOMPARE(table.headerData(column, Qt::Horizontal).toString(), english);
    Globals->SetLanguage(0);
}

namespace {

// Shared record for the cell-text rows. Cells hold 3320 + i except two overrides, so the lowest
// and highest cells are unique. Temperature[1] and CellVoltage[16] are left at their defaults to
// check how unused slots print.
RHistoryRecord sampleRecord()
{
    RHistoryRecord r;
    r.PackNo = 2;
    r.WorkState = 2;
    // 532 at this scale shows as "53.200" in the table, and the current below shows as "-2.000":
    // both print with three decimals.
    r.Voltage = Decimal4::FromScaled(532, 100, 1000); // 53.2 V
    r.Current = Decimal4::FromScaled(-200, 10, 1000); // -2.00 A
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

// Row names get an "alarm " or "data " prefix because both loop passes add the same fields. Alarm
// rows move every column from 7 on by shift = 2.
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
        // The extremes print as the two-digit cell number, an arrow and the millivolts: cell 5 at
        // 3301 gives "05->3301".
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
    // Column 7 is the alarm number in the alarm table only; the sample's AlarmCode 1 shows as "1".
    QTest::newRow("alarm number column") << true << 7 << "1";
}

void tst_HistoryPages::cellTexts()
{
    QFETCH(bool, alarm);
    QFETCH(int, column);
    QFETCH(QString, text);
    THistoryTableModel table(alarm ? THistoryKind::Alarm : THistoryKind::Data);
    // The device code is set on the model, not carried by the record, and it fills the last column
    // of every row.
    table.SetDeviceCode(QStringLiteral("PACK-0042"));
    table.AddRecord(sampleRecord());
    QCOMPARE(table.data(table.index(0, column)).toString(), text);
    // Every cell, whatever its column, is centred.
    QCOMPARE(table.data(table.index(0, column), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

void tst_HistoryPages::emptyRowFirstRecordAndClear()
{
    THistoryTableModel table(THistoryKind::Alarm);
    // An empty table still shows one row with no text in any column, so rowCount is 1 while
    // RecordCount is 0.
    QCOMPARE(table.rowCount(), 1);
    for (int c = 0; c < table.columnCount(); ++c)
        QVERIFY(table.data(table.index(0, c)).toString().isEmpty());

    // Alarm text of the alarm number, in the current language.
    RHistoryRecord r = sampleRecord();
    table.AddRecord(r);
    // The first record takes the place of the blank row instead of adding a second row.
    QCOMPARE(table.rowCount(), 1);
    // The alarm text is looked up from AlarmCode 1 in the current language, and it must not be
    // empty.
    QCOMPARE(table.data(table.index(0, 8)).toString(), TTextOper().GetAlarmText(1));
    QVERIFY(!table.data(table.index(0, 8)).toString().isEmpty());
    table.AddRecord(r);
    table.AddRecord(r);
    QCOMPARE(table.rowCount(), 3);
    // Column 0 numbers the records from 1, so the third row reads "3".
    QCOMPARE(table.data(table.index(2, 0)).toString(), QStringLiteral("3"));

    // Grid row 1 (the first record) pale blue, grid row 2 pale yellow.
    QCOMPARE(table.data(table.index(0, 3), Qt::BackgroundRole).value<QColor>(), QColor(223, 235, 255));
    // Row colours alternate by row index: even rows blue, odd rows yellow.
    QCOMPARE(table.data(table.index(1, 3), Qt::BackgroundRole).value<QColor>(), QColor(249, 255, 225));
    QCOMPARE(table.data(table.index(2, 3), Qt::BackgroundRole).value<QColor>(), QColor(223, 235, 255));

    // Clear goes back to the single blank row, and numbering starts again at 1 with the next
    // record.
    table.Clear();
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.RecordCount(), 0);
    QVERIFY(table.data(table.index(0, 0)).toString().isEmpty());
    table.AddRecord(r);
    QCOMPARE(table.data(table.index(0, 0)).toString(), QStringLiteral("1"));
}

// ---- fetching ------------------------------------------------------------------

void tst_HistoryPages::init()
{
    QString error;
    // The bus holds its values still and keeps no periodic records, so the only records are those
    // a test prefills. If it cannot open, the whole test is skipped with the reason.
    Bus = OpenHeldBus(&error);
    QVERIFY2(Bus, qPrintable(error));
    Globals->Session.Port = Bus->PortNumber();
    // The bar code starts with 22 spaces; the tests expect the table to show only "VM-00042", so
    // the page drops the padding.
    Bus->Engine().Modify(1, [](TSimPack &p) { p.BarCode = QByteArray(22, ' ') + "VM-00042"; });
    StepLog.clear();
    // Only requests with CID2 0x4B (data records) or 0x4C (alarm records) are logged. The step is
    // the two characters at offset 13, read as hexadecimal. Steps seen in these tests: 0 starts
    // the walk, 1 asks for the next record, 2 repeats, 3 stops.
    Bus->Server().SetLogger([this](const QByteArray &request, const RSimReply &reply) {
        // The step is the first INFO byte: after SOI, VER, ADR, CID1, CID2 and LENGTH.
        if (reply.Cid2 == 0x4B || reply.Cid2 == 0x4C) {
            std::lock_guard lock(StepMutex);
            StepLog << request.mid(13, 2).toInt(nullptr, 16);
        }
    });
    // Made before the pages so every box they show is answered by the hook; cleanup destroys it
    // after the pages.
    Log = std::make_unique<MessageLog>();
    DataPage = std::make_unique<TFramePackWorkDataInfo>(Globals->Session);
    AlarmPage = std::make_unique<TFramePackAlarmDataInfo>(Globals->Session);
    for (TFrameHistory *page :
         {static_cast<TFrameHistory *>(DataPage.get()), static_cast<TFrameHistory *>(AlarmPage.get())}) {
        page->ResetPage();
        page->PreparePage();
        // A tick interval of 0 runs the fetch as fast as the timer allows; tests that need to act
        // mid-walk set 20 ms.
        page->SetTickInterval(0);
    }
    // A fetch only sends while its page's tab is active, so the data page's tab is chosen by
    // default.
    Globals->Session.ActivePage = TFramePackWorkDataInfo::Tab;
    // Clears the request counts so the checks against zero or fixed counts ignore anything sent
    // while setting up.
    Bus->Engine().ResetCounts();
}

void tst_HistoryPages::cleanup()
{
    // The pages go first, while the bus and message hook they may still use exist. The bus is
    // closed last.
    DataPage.reset();
    AlarmPage.reset();
    Log.reset();
    Bus.reset();
}

QList<int> tst_HistoryPages::Steps()
{
    std::lock_guard lock(StepMutex);
    return StepLog;
}

RSimRecord tst_HistoryPages::SimData(int index)
{
    RSimRecord record;
    // Copies the record at this index of the simulated pack's stored data inside Inspect, so the
    // caller never holds a reference into the engine.
    Bus->Engine().Inspect(1, [&](const TSimPack &p) { record = p.Data.All().at(std::size_t(index)); });
    return record;
}

void tst_HistoryPages::Download(TFrameHistory &page)
{
    // The click asks a question first; Log has no answers queued, so it answers OK and the fetch
    // starts.
    Button(page, "BtnRead")->click();
    QVERIFY(page.Reading());
    QVERIFY(!Button(page, "BtnRead")->isEnabled());
    QVERIFY(Button(page, "BtnStop")->isEnabled());
    // Up to two minutes, because faults and repeats can make a long walk.
    QTRY_VERIFY_WITH_TIMEOUT(!page.Reading(), 120000);
    QVERIFY(Button(page, "BtnRead")->isEnabled());
    QVERIFY(!Button(page, "BtnStop")->isEnabled());
}

void tst_HistoryPages::downloadWithLineFaults()
{
    // 300 data records and no alarm records.
    Bus->Engine().Prefill(1, 300, 0);
    // Corrupted answers and controller errors are repeated with step 2 until they get through.
    Bus->Engine().SetFaultRate(TSimFault::BadChecksum, 0.08);
    Bus->Engine().SetFaultRate(TSimFault::ErrorRtn, 0.05);
    Bus->Engine().SetFaultRate(TSimFault::NoiseBefore, 0.1);
    Download(*DataPage);

    // Only two boxes appear: the start question and "finished". The faults cost repeats, not
    // messages.
    QCOMPARE(Log->Texts(), (QStringList{Text(TextId::AskReadRecords), Text(TextId::ReadingFinished)}));
    const THistoryTableModel &table = DataPage->Table();
    QCOMPARE(table.RecordCount(), 300);
    QCOMPARE(table.columnCount(), 316);
    // Every 37th row is checked against the simulator: rows 0, 37, … 296, nine rows.
    for (int i = 0; i < 300; i += 37) {
        const RSimRecord sim = SimData(i);
        QCOMPARE(table.CellText(i, 0), QString::number(i + 1));
        QCOMPARE(table.CellText(i, 2), sim.Time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QCOMPARE(table.CellText(i, 4), Decimal4::FromScaled(sim.VoltageDeciV, 100, 1000).Format(3));
        QCOMPARE(table.CellText(i, 59), QString::number(sim.CellMv.at(0)));
        QCOMPARE(table.CellText(i, 315), QStringLiteral("VM-00042"));
    }
    // Faults really happened, and each was followed by a repeat.
    const QList<int> steps = Steps();
    QCOMPARE(steps.first(), 0);
    // Faults at these rates over 300 records surely produce more than ten repeats. There is
    // exactly one start and no stop request.
    QVERIFY(steps.count(2) > 10);
    QCOMPARE(steps.count(0), 1);
    QCOMPARE(steps.count(3), 0);
    // The last row is selected and so shown.
    QCOMPARE(DataPage->Grid().currentIndex().row(), 299);
}

void tst_HistoryPages::alarmRecordsDownload()
{
    Bus->Engine().Prefill(1, 0, 12);
    Globals->Session.ActivePage = TFramePackAlarmDataInfo::Tab;
    Download(*AlarmPage);
    const THistoryTableModel &table = AlarmPage->Table();
    QCOMPARE(table.RecordCount(), 12);
    QCOMPARE(table.columnCount(), 318);
    // Twelve requests return the records and a thirteenth learns that the walk has ended. No
    // data-record command is sent from the alarm page.
    QCOMPARE(Bus->Engine().RequestCount(1, 0x4C), 13); // twelve records and the end
    QCOMPARE(Bus->Engine().RequestCount(1, 0x4B), 0);
    Bus->Engine().Inspect(1, [&table](const TSimPack &p) {
        for (int i = 0; i < 12; ++i) {
            const quint8 code = p.Alarms.All().at(std::size_t(i)).AlarmCode;
            QCOMPARE(table.CellText(i, 7), QString::number(code));
            QCOMPARE(table.CellText(i, 8), TTextOper().GetAlarmText(code));
        }
    });
    QCOMPARE(table.CellText(11, 317), QStringLiteral("VM-00042"));
}

void tst_HistoryPages::emptyHistoryEndsAtOnce()
{
    Download(*DataPage);
    QCOMPARE(DataPage->Table().RecordCount(), 0);
    QCOMPARE(DataPage->Table().rowCount(), 1);
    QCOMPARE(Log->Last(), Text(TextId::ReadingFinished));
    // With no records the walk ends on its first request, and no repeat or next request follows.
    QCOMPARE(Steps(), QList<int>{0});
}

void tst_HistoryPages::threeMissingAnswersEnd()
{
    Bus->Engine().Prefill(1, 10, 0);
    Bus->Engine().SetFaultRate(TSimFault::NoAnswer, 1.0);
    // Every request goes unanswered, including the device-code request.
    Download(*DataPage);
    // Not "finished": the failure and how many records came.
    QCOMPARE(Log->Last(), TTextOper().GetErrorText(ResultCode::NoResponse) + "\n" + Text(TextId::RecordsRead) + " 0");
    QCOMPARE(DataPage->Table().RecordCount(), 0);
    // The device code could not be read either: the column stays empty,
    // and the page says so beside the record count.
    QCOMPARE(DataPage->Table().DeviceCode(), QString());
    const QString note = Text(TextId::DeviceCodeNotRead).arg(TTextOper().GetErrorText(ResultCode::NoResponse));
    QVERIFY2(DataPage->findChild<QLabel *>("LabelProgress")->text().endsWith(note),
             qPrintable(DataPage->findChild<QLabel *>("LabelProgress")->text()));
    // One start and two repeats: the third missing answer in a row ends the fetch.
    QCOMPARE(Steps(), (QList<int>{0, 2, 2}));
    // The missing-answer count is back at zero once the fetch has ended.
    QCOMPARE(DataPage->NoAnswerCount(), quint8(0));
}

void tst_HistoryPages::repeatedErrorsEndWithTheirCode()
{
    // A controller that answers every request with an error ends the fetch
    // after ten in a row, with the error's code and text; the rows read
    // before stay for export.
    Bus->Engine().Prefill(1, 50, 0);
    // Sets the code the simulated error answers carry; errors only start when the rate is raised
    // below.
    Bus->Engine().SetErrorRtn(0x04);
    // A 20 ms tick leaves time to raise the error rate after a few records but before all 50 are
    // read.
    DataPage->SetTickInterval(20);
    Button(*DataPage, "BtnRead")->click();
    QTRY_VERIFY_WITH_TIMEOUT(DataPage->Table().RecordCount() >= 2, 60000);
    Bus->Engine().SetFaultRate(TSimFault::ErrorRtn, 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(!DataPage->Reading(), 60000);
    const int rows = DataPage->Table().RecordCount();
    // The walk stopped partway, and the rows already read stay in the table.
    QVERIFY(rows >= 2 && rows < 50);
    QCOMPARE(Log->Last(),
             TTextOper().GetErrorText(0x04) + "\n" + Text(TextId::RecordsRead) + " " + QString::number(rows));
    // The first failed request asked for the next record, the other nine repeated it.
    QCOMPARE(Steps().mid(Steps().size() - THistoryFetch::FailureLimit),
             QList<int>{1} + QList<int>(THistoryFetch::FailureLimit - 1, 2));
    QCOMPARE(DataPage->Table().CellText(rows - 1, 2),
             SimData(rows - 1).Time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void tst_HistoryPages::twoMissingAnswersThenSuccessGoOn()
{
    Bus->Engine().Prefill(1, 6, 0);
    // Queued faults are taken one per request in order; an empty entry means a normal answer, used
    // here for the device-code request.
    Bus->Engine().QueueFaults({});                 // device code
    Bus->Engine().QueueFault(TSimFault::NoAnswer); // first record, twice
    Bus->Engine().QueueFault(TSimFault::NoAnswer);
    Bus->Engine().QueueFaults({}); // answered: the count starts again
    Bus->Engine().QueueFault(TSimFault::NoAnswer);
    Bus->Engine().QueueFault(TSimFault::NoAnswer);
    for (int i = 0; i < 4; ++i) // other errors are repeated (up to nine in a row)
        Bus->Engine().QueueFault(TSimFault::ErrorRtn);
    Download(*DataPage);
    QCOMPARE(DataPage->Table().RecordCount(), 6);
    // Traced through the queue: 0 and 2 are unanswered, the next 2 is answered and resets the
    // count, 1 and 2 are unanswered, four 2s get errors, and the last 2 is answered. After that
    // the walk goes on without faults.
    QCOMPARE(Steps().mid(0, 10), (QList<int>{0, 2, 2, 1, 2, 2, 2, 2, 2, 2}));
    QCOMPARE(DataPage->Table().CellText(5, 2), SimData(5).Time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void tst_HistoryPages::pausedWhileTabHidden()
{
    Bus->Engine().Prefill(1, 5, 0);
    // With another tab active the click still starts the fetch, but the timer sends nothing.
    Globals->Session.ActivePage = TFramePackAlarmDataInfo::Tab; // another tab than the data page's
    Button(*DataPage, "BtnRead")->click();
    // After 300 ms the fetch is still running, yet no record request has gone out.
    QTest::qWait(300);
    QVERIFY(DataPage->Reading());
    QCOMPARE(Steps(), QList<int>{});
    Globals->Session.ActivePage = TFramePackWorkDataInfo::Tab;
    QTRY_VERIFY_WITH_TIMEOUT(!DataPage->Reading(), 60000);
    QCOMPARE(DataPage->Table().RecordCount(), 5);
}

void tst_HistoryPages::stopSendsOneStopRequest()
{
    Bus->Engine().Prefill(1, 500, 0);
    DataPage->SetTickInterval(20);
    Button(*DataPage, "BtnRead")->click();
    QTRY_VERIFY_WITH_TIMEOUT(DataPage->Table().RecordCount() >= 3, 60000);
    // Leaving the tab holds the fetch, so the record count no longer changes before the stop.
    Globals->Session.ActivePage = EMainTab::LiveMonitor; // leaving the tab holds the fetch where it is

    // Cancelled: the fetch goes on.
    Log->Answers = {QMessageBox::Cancel};
    Button(*DataPage, "BtnStop")->click();
    QVERIFY(DataPage->Reading());

    Button(*DataPage, "BtnStop")->click();
    // Reading ends at once on the window thread, before the stop request has gone out.
    QVERIFY(!DataPage->Reading());
    QVERIFY(!Button(*DataPage, "BtnStop")->isEnabled());
    QCOMPARE(DataPage->Step(), TFrameHistory::StepStop);
    const int rows = DataPage->Table().RecordCount();
    QVERIFY(rows < 500);
    // The stop request goes out off the window thread; the page is idle once it has.
    QTRY_VERIFY_WITH_TIMEOUT(Button(*DataPage, "BtnRead")->isEnabled(), 10000);
    const QList<int> steps = Steps();
    // Exactly one stop request, and it is the last step sent.
    QCOMPARE(steps.count(3), 1);
    QCOMPARE(steps.last(), 3);
    // Nothing more is sent, the rows stay, and the controller has ended its walk.
    QTest::qWait(100);
    QCOMPARE(Steps().size(), steps.size());
    QCOMPARE(DataPage->Table().RecordCount(), rows);
    // The simulated pack has left its walk, so a new fetch would start from the beginning.
    Bus->Engine().Inspect(1, [](const TSimPack &p) { QVERIFY(!p.Data.Walking()); });
    // Three questions: one to start and one for each Stop click.
    QCOMPARE(Log->Questions(), 3);
}

void tst_HistoryPages::startRefusedOrCancelledSendsNothing()
{
    Bus->Engine().Prefill(1, 5, 0);
    // Cancel on the start question: nothing is read and no other box follows.
    Log->Answers = {QMessageBox::Cancel};
    Button(*DataPage, "BtnRead")->click();
    QVERIFY(!DataPage->Reading());
    QCOMPARE(Log->Texts(), QStringList{Text(TextId::AskReadRecords)});

    Log->Clear();
    // With the port closed the page refuses before asking anything, and shows only the port
    // message.
    Globals->Session.DevInfo->CloseSerial(Globals->Session.Port);
    Button(*DataPage, "BtnRead")->click();
    QVERIFY(!DataPage->Reading());
    QCOMPARE(Log->Texts(), QStringList{Text(TextId::PortNotOpen)});
    // Neither attempt reached the controller.
    QCOMPARE(Bus->Engine().TotalRequests(), 0);
}

void tst_HistoryPages::clearLeavesController()
{
    Bus->Engine().Prefill(1, 20, 0);
    Download(*DataPage);
    QCOMPARE(DataPage->Table().RecordCount(), 20);
    const int requests = Bus->Engine().TotalRequests();
    // Delete only empties the local table: no request is sent, and the controller keeps its 20
    // records.
    Button(*DataPage, "BtnDelete")->click();
    QCOMPARE(DataPage->Table().rowCount(), 1);
    QCOMPARE(DataPage->Table().CellText(0, 0), QString());
    QCOMPARE(Bus->Engine().TotalRequests(), requests);
    Bus->Engine().Inspect(1, [](const TSimPack &p) { QCOMPARE(p.Data.Count(), 20); });

    // A new fetch starts from an empty table, whatever was shown before.
    Download(*DataPage);
    QCOMPARE(DataPage->Table().RecordCount(), 20);
    QCOMPARE(DataPage->Table().CellText(19, 0), QStringLiteral("20"));
}

void tst_HistoryPages::exportReadsBackWithSameRows()
{
    Bus->Engine().Prefill(1, 25, 0);
    Download(*DataPage);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("records.csv"));
    {
        // The driver answers the save dialog with the file path. Its scope ends before the file is
        // read, so the hook is gone by then.
        DialogDriver dialogs;
        dialogs.AnswerEveryDialog(file);
        Button(*DataPage, "BtnExp")->click();
        QCOMPARE(int(dialogs.FileDialogs.size()), 1);
    }
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(csv.readAll());
    // A leading byte-order mark is dropped if the export wrote one, so the header compares
    // cleanly.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // Lines end with CRLF, including the last, so the split leaves one empty element at the end.
    QCOMPARE(lines.takeLast(), QString());
    const THistoryTableModel &table = DataPage->Table();
    QCOMPARE(lines.size(), 1 + 25);
    QStringList header;
    for (int c = 0; c < table.columnCount(); ++c)
        header << table.headerData(c, Qt::Horizontal).toString();
    // Splitting on commas only works because no header or cell text of these records contains a
    // comma.
    QCOMPARE(lines[0].split(u','), header);
    for (int row = 0; row < 25; ++row) {
        QStringList cells;
        for (int c = 0; c < table.columnCount(); ++c)
            cells << table.CellText(row, c);
        QCOMPARE(lines[row + 1].split(u','), cells);
    }
}

// Builds the application object the widgets and timers need, then runs every slot in declaration
// order.
QTEST_MAIN(tst_HistoryPages)
#include "tst_HistoryPages.moc"
