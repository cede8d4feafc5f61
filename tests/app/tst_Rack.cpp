// A rack of sixteen packs on one bus in the main window, polling the
// simulator for real: "Auto" sweeps packs 1 to 16 in order and goes on past
// a silent pack in the middle; the parallel monitor has a column per pack
// and says which pack did not answer; the rack summary has a row per pack
// and a click on a row shows that pack on the live tab at once; every pack
// logs to its own page and file; the trends keep every pack, the event
// table and file hold the events of every pack, and the link trace counts
// every pack's exchanges, the silent one's as failures.

#include "LiveBus.h"
#include "app/Main.h"
#include "widgets/MessageBox.h"
#include "pages/MonitorModel.h"
#include "pages/PackCellVoltage.h"
#include "pages/PackDataMonitor.h"
#include "pages/RackSummaryModel.h"
#include "pages/RealTimeData.h"
#include "pages/RealTimeModel.h"
#include "pages/TraceWindow.h"
#include "link/DevOper.h"
#include "link/LinkTrace.h"
#include "model/CellSummary.h"
#include "model/CsvFile.h"
#include "model/DevInfo.h"
#include "model/PackEvents.h"
#include "model/Session.h"
#include "pages/TrendsPage.h"
#include "widgets/CellOverview.h"
#include "widgets/EventTableModel.h"
#include "widgets/TraceTableModel.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr quint8 A = LiveBus::CidAnalog;
constexpr quint8 L = LiveBus::CidAlarm;
constexpr int Packs = 16;
constexpr quint8 SilentPack = 9;
constexpr quint8 AlarmPack = 12;

// Sixteen packs at addresses 1..16, pack 9 silent, pack 12 with its cell
// over-voltage protection held on.
TSimConfig rack()
{
    TSimConfig c;
    c.Hold = true;
    c.Packs.clear();
    for (quint8 n = 1; n <= Packs; ++n)
        c.Packs.push_back(TSimPackConfig{n});
    c.Packs[SilentPack - 1].FaultRates[size_t(TSimFault::NoAnswer)] = 1.0;
    c.Packs[AlarmPack - 1].ForceOn[1] = 0x01;
    return c;
}

QString cell(const QTableView &view, int row, int column) { return view.model()->index(row, column).data().toString(); }

} // namespace

class tst_Rack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void autoSweepsTheRackPastASilentPack();
    void summaryRowShowsThePackAtOnce();
    void screenshots();
    void traceScreenshots();

private:
    void openWindow(int packCount, int packRead);
    // Addresses of the analog and alarm requests since the first analog read of pack 1.
    QList<int> sweepOrder() const;

    QTemporaryDir home;
    QTemporaryDir config;
    std::unique_ptr<LiveBus> bus;
    // The run's state, as the program creates it; every window of the test uses it.
    TSession session;
    std::unique_ptr<TMainForm> form;
};

void tst_Rack::initTestCase()
{
    qputenv("VELMORA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    SetMessageBoxHook([](QMessageBox::Icon, const QString &, bool) { return int(QMessageBox::Ok); });
}

void tst_Rack::init()
{
    QFile::remove(home.filePath("BMS.ini"));
    QDir(home.filePath("Data")).removeRecursively();
    bus = std::make_unique<LiveBus>(rack());
    QVERIFY(bus->Start());
    qputenv("VELMORA_PORTS", bus->DevicePath().toLocal8Bit());
}

void tst_Rack::cleanup()
{
    form.reset();
    bus.reset();
}

void tst_Rack::openWindow(int packCount, int packRead)
{
    QSettings ini(home.filePath("BMS.ini"), QSettings::IniFormat);
    ini.setValue("BMS/PackCount", packCount);
    ini.setValue("BMS/PackRead", packRead);
    ini.sync();
    form = std::make_unique<TMainForm>(session);
    form->show();
}

QList<int> tst_Rack::sweepOrder() const
{
    QList<int> order;
    for (const LiveBus::Request &r : bus->Requests())
        if ((r.Cid2 == A || r.Cid2 == L) && (!order.isEmpty() || (r.Address == 1 && r.Cid2 == A)))
            order << r.Address;
    return order;
}

void tst_Rack::autoSweepsTheRackPastASilentPack()
{
    LinkTrace().ResetStats();
    openWindow(Packs, 255);
    QCOMPARE(form->ComboBoxExt2->count(), Packs + 1);
    QCOMPARE(form->ComboBoxExt2->currentText(), QString("Auto"));
    QCOMPARE(form->PageControl2->count(), Packs);
    QCOMPARE(form->PageControl2->tabText(Packs - 1), QString("PackNo.16"));
    form->PageControl1->setCurrentIndex(1);

    // Two whole sweeps: analog then alarm of each pack, 1 to 16, the silent
    // pack asked like the others and pack 10 polled right after it.
    QList<int> sweep;
    for (int n = 1; n <= Packs; ++n)
        sweep << n << n;
    QTRY_VERIFY_WITH_TIMEOUT(sweepOrder().size() >= 2 * sweep.size() + 1, 90000);
    QCOMPARE(sweepOrder().mid(0, 2 * sweep.size()), sweep + sweep);

    // The parallel monitor: a column per pack, scrolled sideways in a narrow
    // window; the silent pack's column says so instead of showing values.
    TFramePackDataMonitor *monitor = form->FramePackDataMonitor1;
    QTableView *grid = monitor->Grid();
    QCOMPARE(grid->model()->columnCount(), Packs + 3);
    QCOMPARE(grid->model()->headerData(3 + Packs - 1, Qt::Horizontal).toString(), QString("PackNo.16"));
    QTRY_VERIFY_WITH_TIMEOUT(!cell(*grid, 0, 2 + Packs).isEmpty(), 10000);
    QCOMPARE(cell(*grid, 0, 2 + SilentPack), QString("无应答"));
    QCOMPARE(cell(*grid, 8, 2 + SilentPack), QString());
    QVERIFY(!cell(*grid, 8, 2 + SilentPack - 1).isEmpty());
    form->resize(800, 700);
    QTRY_VERIFY(grid->horizontalScrollBar()->maximum() > 0);

    // The summary: a row per pack, the silent one without figures and with
    // its error, the one in protection counted, the rack's totals.
    QTableView *summary = monitor->Summary();
    QCOMPARE(summary->model()->rowCount(), Packs);
    QCOMPARE(cell(*summary, SilentPack - 1, TRackSummaryModel::Voltage), QString());
    QVERIFY(cell(*summary, SilentPack - 1, TRackSummaryModel::Link).startsWith("175--"));
    QVERIFY(!cell(*summary, SilentPack - 2, TRackSummaryModel::Voltage).isEmpty());
    QCOMPARE(cell(*summary, SilentPack - 2, TRackSummaryModel::Link), QString("正常"));
    QTRY_COMPARE_WITH_TIMEOUT(cell(*summary, AlarmPack - 1, TRackSummaryModel::Protections), QString("1"), 20000);
    QCOMPARE(cell(*summary, AlarmPack - 2, TRackSummaryModel::Protections), QString("0"));
    QVERIFY(!cell(*summary, 0, TRackSummaryModel::LastAnswer).isEmpty());
    QCOMPARE(cell(*summary, SilentPack - 1, TRackSummaryModel::LastAnswer), QString());
    QVERIFY(monitor->TotalsLabel()->text().contains("15/16"));

    // The link statistics: every pack asked at least twice for each live
    // command, all answered but the silent pack's, which all went unanswered.
    const RTraceStats stats = LinkTrace().Stats();
    for (quint8 n = 1; n <= Packs; ++n) {
        QVERIFY2(stats.ByPack.count(n), qPrintable(QString::number(n)));
        const RTraceCounts &c = stats.ByPack.at(n);
        QVERIFY2(c.Requests >= 4, qPrintable(QString::number(n)));
        if (n == SilentPack) {
            QCOMPARE(c.Successes, 0u);
            QCOMPARE(c.Failures.at(ResultCode::NoResponse), c.Requests);
        } else {
            QCOMPARE(c.Successes, c.Requests);
        }
    }
    QVERIFY(stats.ByCommand.at(A).Requests >= 2u * Packs);
    // The polling thread's exchanges show as polling.
    for (const RTraceEntry &e : LinkTrace().Snapshot())
        if (e.Cid2 == A || e.Cid2 == L)
            QCOMPARE(e.Source, TraceSource::Polling);

    // One log per pack: each page holds its own pack's records only, the
    // silent pack's none; closing writes one file per pack that answered.
    for (int n = 1; n <= Packs; ++n) {
        const TRealTimeModel &log = form->LogViews()[n - 1]->Model();
        QCOMPARE(log.RecordCount() == 0, n == SilentPack);
        for (int row = 0; row < log.RecordCount(); ++row)
            QCOMPARE(int(log.Record(row).PackNo), n);
    }
    // The charts cover the rack: the trends offer every pack and keep a
    // series of each pack that answered, none of the silent one.
    TFrameTrends *trends = form->FrameTrends1;
    QCOMPARE(trends->PackBox->count(), Packs);
    QCOMPARE(trends->PackBox->itemText(Packs - 1), QString("PackNo.16"));
    for (quint8 n = 1; n <= Packs; ++n)
        QCOMPARE(trends->LiveStore().IsEmpty(n), n == SilentPack);
    // The trends tab's cell overview follows the pack chosen there.
    trends->PackBox->setCurrentIndex(AlarmPack - 1);
    QCOMPARE(trends->ShownPack(), AlarmPack);
    QTRY_COMPARE(trends->Overview->Summary().Highest,
                 SummariseCells(session.DevInfo->GetAnalog(AlarmPack), session.DevInfo->GetAlarm(AlarmPack)).Highest);
    QVERIFY(trends->Overview->Summary().HasCells());
    // Pack 12's protection, set from its first read, is an event of pack 12
    // in the table; the silent pack has none.
    std::optional<RPackEvent> protection;
    int protectionRow = -1;
    for (int row = 0; row < trends->EventModel->rowCount(); ++row) {
        const RPackEvent &e = trends->EventModel->At(row);
        QVERIFY(e.PackNo != SilentPack);
        if (e.PackNo == AlarmPack && PackEvents::ItemName(e) == QStringLiteral("CellOverVoltageProtect")
            && e.New == 1) {
            protection = e;
            protectionRow = row;
        }
    }
    QVERIFY(protection);
    QCOMPARE(trends->EventModel->index(protectionRow, TEventTableModel::ColumnPack).data().toString(), QString("12"));
    QCOMPARE(trends->ActiveProtectionCount(), 1);

    QVERIFY(form->close());
    // The day's events file has the row of that event.
    QFile eventsFile(
        QDir(home.filePath("Data"))
            .filePath(QStringLiteral("events_%1.csv").arg(protection->Time.toString(QStringLiteral("yyyyMMdd")))));
    QVERIFY(eventsFile.open(QIODevice::ReadOnly));
    QVERIFY(eventsFile.readAll().contains(CsvRecord(PackEvents::CsvFields(*protection)).toUtf8()));

    QStringList files = QDir(home.filePath("Data")).entryList({"*_*.csv"}, QDir::Files);
    // Beside the logs, the day's alarm events file (two past midnight).
    const QStringList eventFiles = files.filter(QRegularExpression("^events_\\d{8}\\.csv$"));
    QVERIFY(!eventFiles.isEmpty());
    for (const QString &name : eventFiles)
        files.removeAll(name);
    QCOMPARE(files.size(), Packs - 1);
    QVERIFY(files.filter(QRegularExpression("^9_")).isEmpty());
    QCOMPARE(files.filter(QRegularExpression("^16_")).size(), 1);
}

void tst_Rack::summaryRowShowsThePackAtOnce()
{
    openWindow(Packs, 255);
    form->PageControl1->setCurrentIndex(1);
    QTableView *summary = form->FramePackDataMonitor1->Summary();
    QTRY_VERIFY_WITH_TIMEOUT(!cell(*summary, 4, TRackSummaryModel::Voltage).isEmpty(), 30000);
    // The sweep has moved on: the status bar names a pack after pack 5.
    QTRY_VERIFY_WITH_TIMEOUT(form->StatusPanel[2]->text().startsWith(QStringLiteral("VLM-SIM-P6-")), 30000);

    // A click on pack 5's row picks pack 5 and shows its last values on the
    // live tab from the model, before the next poll of pack 5.
    const QRect rowRect = summary->visualRect(summary->model()->index(4, TRackSummaryModel::Pack));
    QTest::mouseClick(summary->viewport(), Qt::LeftButton, {}, rowRect.center());
    QCOMPARE(form->PageControl1->currentIndex(), 0);
    QCOMPARE(form->ComboBoxExt2->currentText(), QString("05"));
    QCOMPARE(session.SelectedPack.load(), quint8(5));
    QCOMPARE(QSettings(home.filePath("BMS.ini"), QSettings::IniFormat).value("BMS/PackRead").toInt(), 5);
    const RPackAnalog pack5 = session.DevInfo->GetAnalog(5);
    QVERIFY(pack5.CellVoltage[0] != 0);
    QCOMPARE(cell(*form->FramePackCellVoltage1->Grid(), 1, 1), QString::number(pack5.CellVoltage[0]));
    // The cell overview beside the grid shows pack 5 as well, and so do the trends.
    QCOMPARE(form->FrameCellOverview1->Summary().Highest, SummariseCells(pack5, session.DevInfo->GetAlarm(5)).Highest);
    QVERIFY(form->FrameCellOverview1->Summary().HasCells());
    QCOMPARE(form->FrameTrends1->ShownPack(), quint8(5));
    // The status bar names pack 5 too, not the pack the sweep read last.
    QVERIFY2(form->StatusPanel[2]->text().startsWith(QStringLiteral("VLM-SIM-P5-")),
             qPrintable(form->StatusPanel[2]->text()));

    // A locked pack list keeps its choice.
    form->BtnPackClick();
    form->PageControl1->setCurrentIndex(1);
    QTest::mouseClick(summary->viewport(), Qt::LeftButton, {},
                      summary->visualRect(summary->model()->index(2, TRackSummaryModel::Pack)).center());
    QCOMPARE(session.SelectedPack.load(), quint8(5));
    QCOMPARE(form->PageControl1->currentIndex(), 1);
}

// Not a check: with VELMORA_SCREENSHOTS set to a folder, saves rack-zh.png
// and rack-en.png there: the parallel monitor tab of the window with the
// rack summary, pack 9 silent and pack 12 in alarm and protection.
void tst_Rack::screenshots()
{
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("VELMORA_SCREENSHOTS not set");
    for (quint8 n = 1; n <= Packs; ++n)
        bus->Sim().Modify(n, [n](TSimPack &p) {
            p.CurrentA = -9.5 - 0.2 * (n % 5);
            p.RemainAh = p.FullAh * (0.58 + 0.01 * (n % 7));
            if (n == AlarmPack) {
                p.CellMv[4] = 3652;
                p.ForceOn[0] |= 0x01;
            }
        });
    openWindow(Packs, 255);
    form->PageControl1->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(
        form->FramePackDataMonitor1->TotalsLabel()->text().contains("15/16") && sweepOrder().size() > 2 * Packs, 90000);
    QTRY_VERIFY_WITH_TIMEOUT(
        !cell(*form->FramePackDataMonitor1->Summary(), AlarmPack - 1, TRackSummaryModel::Alarms).startsWith("0"),
        20000);
    QVERIFY(form->grab().save(QDir(folder).filePath("rack-zh.png")));
    form->RadioButton2->click();
    QApplication::processEvents();
    QVERIFY(form->grab().save(QDir(folder).filePath("rack-en.png")));
}

// Not a check: with VELMORA_SCREENSHOTS set to a folder, saves trace-zh.png
// and trace-en.png there: the frame trace window while the rack is polled,
// with the adapter's echo, line noise and bad checksums at a rate, and pack
// 9 silent.
void tst_Rack::traceScreenshots()
{
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("VELMORA_SCREENSHOTS not set");
    bus->Sim().SetFaultRate(TSimFault::Echo, 0.5);
    bus->Sim().SetFaultRate(TSimFault::NoiseBefore, 0.3);
    bus->Sim().SetFaultRate(TSimFault::BadChecksum, 0.08);
    LinkTrace().ResetStats();
    openWindow(Packs, 255);
    form->BtnTrace->click();
    TTraceWindow *trace = form->TraceWindow1;
    QVERIFY(trace && trace->isVisible());
    trace->resize(1400, 940);
    // In the second sweep or later, just past the silent pack, so its
    // unanswered requests are among the rows in view; then paused, so both
    // pictures show the same rows.
    const auto justPastTheSilentPack = [&] {
        trace->RefreshNow();
        const int rows = trace->Model->rowCount();
        return rows > 4 * Packs && trace->Model->Entry(rows - 1).Address == SilentPack + 2;
    };
    QTRY_VERIFY_WITH_TIMEOUT(justPastTheSilentPack(), 120000);
    trace->BtnPause->click();
    QApplication::processEvents();
    QVERIFY(trace->grab().save(QDir(folder).filePath("trace-zh.png")));
    form->RadioButton2->click();
    QApplication::processEvents();
    QVERIFY(trace->grab().save(QDir(folder).filePath("trace-en.png")));
}

QTEST_MAIN(tst_Rack)
#include "tst_Rack.moc"
