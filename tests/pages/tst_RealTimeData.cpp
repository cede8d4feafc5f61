// The real-time log page: columns and titles, which records it takes, the
// row limit with its file, file names that never overwrite, saving at a
// page's end, and the export menu.

#include "AnalogSample.h"
#include "pages/RealTimeData.h"
#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "TestSession.h"
#include "DialogDriver.h"
#include "TestFiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <variant>
#include <vector>

namespace {

const QDateTime SaveTime(QDate(2024, 3, 5), QTime(14, 7, 9));

} // namespace

class tst_RealTimeData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void columns();
    void languageTitles();
    void recordsTaken_data();
    void recordsTaken();
    void rowsGrowAndFollowTheNewest();
    void rowTexts();
    void eachPageLogsItsOwnPack();
    void rowLimitWritesTheFileAndRestarts();
    void rowLimitKeepsTheLogWhenTheFileFails();
    void fullDiskKeepsRowsUntilSpaceReturns();
    void recordsReachTheFileAsTheyArrive();
    void savesInOneSecondNeverOverwrite();
    void emptyLogWritesNothing();
    void pagesFreedAtShutdownWriteOneFilePerPack();
    void exportAsksFirstAndReportsAnEmptyLog();
    void exportWritesTheShownLog();
    void screenshot();

private:
    QStringList dataFiles() const;
    // The session whose Data folder the log pages write to.
    TTestSession test;
    std::unique_ptr<TFrameRealTimeData> page;
};

void tst_RealTimeData::initTestCase() { }

void tst_RealTimeData::init()
{
    TTextOper().SetLanguage(0);
    QDir(test.Session.DataPath).removeRecursively();
    QDir().mkpath(test.Session.DataPath);
    page = std::make_unique<TFrameRealTimeData>(test.Session, 1);
    page->resize(800, 400);
    page->show();
}

void tst_RealTimeData::cleanup() { page.reset(); }

void tst_RealTimeData::cleanupTestCase() { test.Session.Finish(); }

QStringList tst_RealTimeData::dataFiles() const
{
    return QDir(test.Session.DataPath).entryList({"*.csv"}, QDir::Files, QDir::Name);
}

void tst_RealTimeData::columns()
{
    const QAbstractItemModel *model = page->Grid()->model();
    QCOMPARE(model->columnCount(), 318);
    QCOMPARE(model->rowCount(), 0);

    struct Column
    {
        int column;
        QString title;
        int width;
    };
    const QList<Column> expected{
        {0, "PackNo", 50},
        {1, "时间", 110},
        {2, TTextOper().GetText(TextId::PackVoltage) + "(V)", 80},
        {3, TTextOper().GetText(TextId::PackCurrent) + "(A)", 80},
        {4, "SOC%", 45},
        {5, "SOH%", 45},
        {6, TTextOper().GetText(TextId::RemainCapacity) + "(Ah)", 110},
        {7, TTextOper().GetText(TextId::DesignCapacity) + "(Ah)", 100},
        {8, TTextOper().GetText(TextId::CycleCount), 60},
        {9, TTextOper().GetText(TextId::LowestVoltage) + "(mV)", 80},
        {10, TTextOper().GetText(TextId::HighestVoltage) + "(mV)", 80},
        {11, TTextOper().GetText(TextId::OutsideVoltage) + "(V)", 100},
        {12, TTextOper().GetText(TextId::PositiveInsulation) + "(kΩ)", 120},
        {13, TTextOper().GetText(TextId::NegativeInsulation) + "(kΩ)", 120},
        {14, "T1(℃)", 40},
        {61, "T48(℃)", 40},
        {62, "V01(mV)", 55},
        {71, "V10(mV)", 55},
        {317, "V256(mV)", 55},
    };
    // The design widths, wider only where the font would cut a title or the widest value off.
    const QHeaderView *header = page->Grid()->horizontalHeader();
    for (const Column &c : expected) {
        QCOMPARE(model->headerData(c.column, Qt::Horizontal).toString(), c.title);
        // (The temperature columns widen for the widest value, 65495.0.)
        QVERIFY(header->sectionSize(c.column) >= c.width);
        QVERIFY(header->sectionSize(c.column) > header->fontMetrics().horizontalAdvance(c.title));
    }
    QVERIFY(header->sectionSize(1) > page->Grid()->fontMetrics().horizontalAdvance("2024-03-05 14:07:09"));
    QCOMPARE(page->ExportAction()->text(), QString("导出"));
    QVERIFY(page->Grid()->actions().contains(page->ExportAction()));
    QCOMPARE(page->Grid()->contextMenuPolicy(), Qt::ActionsContextMenu);

    page->AppendRecord(AnalogSample::Pack(1));
    QCOMPARE(page->Grid()->rowHeight(0), 25);
}

void tst_RealTimeData::languageTitles()
{
    TTextOper().SetLanguage(1);
    page->ApplyTexts();
    const QAbstractItemModel *model = page->Grid()->model();
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), TTextOper().GetText(TextId::ColumnTime));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), TTextOper().GetText(TextId::PackVoltage) + "(V)");
    QVERIFY(model->headerData(2, Qt::Horizontal).toString() != QString("总电压(V)"));
    QCOMPARE(model->headerData(14, Qt::Horizontal).toString(), QString("T1(℃)"));
    QCOMPARE(page->ExportAction()->text(), TTextOper().GetText(TextId::ButtonExport));
    // Longer titles widen their columns.
    const QHeaderView *header = page->Grid()->horizontalHeader();
    for (int column = 0; column < 14; ++column)
        QVERIFY(header->sectionSize(column)
                > header->fontMetrics().horizontalAdvance(model->headerData(column, Qt::Horizontal).toString()));
}

void tst_RealTimeData::recordsTaken_data()
{
    QTest::addColumn<quint8>("packNo");
    QTest::addColumn<qint64>("voltageRaw"); // ten-thousandths of a volt
    QTest::addColumn<int>("cell1");
    QTest::addColumn<bool>("taken");
    QTest::newRow("cleared record of a silent pack") << quint8(1) << qint64(0) << 0 << false;
    QTest::newRow("voltage under 0.001 V, cell 1 at 0") << quint8(1) << qint64(9) << 0 << false;
    QTest::newRow("voltage 0.001 V") << quint8(1) << qint64(10) << 0 << true;
    QTest::newRow("cell 1 only") << quint8(1) << qint64(0) << 3300 << true;
    QTest::newRow("normal record") << quint8(1) << qint64(532000) << 3300 << true;
    QTest::newRow("another pack's record") << quint8(2) << qint64(532000) << 3300 << false;
}

void tst_RealTimeData::recordsTaken()
{
    QFETCH(quint8, packNo);
    QFETCH(qint64, voltageRaw);
    QFETCH(int, cell1);
    QFETCH(bool, taken);
    RPackAnalog r = TDevInfo::ClearAnalog(packNo);
    r.Voltage = Decimal4::FromRaw(voltageRaw);
    r.CellVoltage[0] = quint16(cell1);
    page->AppendRecord(r);
    QCOMPARE(page->Model().RecordCount(), taken ? 1 : 0);
    QCOMPARE(page->LogPack(), taken ? packNo : quint8(0));
}

void tst_RealTimeData::rowsGrowAndFollowTheNewest()
{
    const QAbstractItemModel *model = page->Grid()->model();
    page->AppendRecord(AnalogSample::Pack(1, 16, 4, 0));
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(page->Grid()->currentIndex().row(), 0);
    for (int step = 1; step < 40; ++step)
        page->AppendRecord(AnalogSample::Pack(1, 16, 4, step));
    QCOMPARE(model->rowCount(), 40);
    QCOMPARE(page->Grid()->currentIndex().row(), 39);
    QCOMPARE(model->index(39, 8).data().toString(), QString("39"));
    // The newest row is scrolled into view.
    const QRect newest = page->Grid()->visualRect(model->index(39, 0));
    QVERIFY(page->Grid()->viewport()->rect().contains(newest.center()));
}

void tst_RealTimeData::rowTexts()
{
    RPackAnalog r = AnalogSample::Pack(1, 16, 4, 0);
    r.Voltage = Decimal4::FromScaled(532, 1, 10);
    r.Current = Decimal4::FromScaled(-105, 1, 10);
    r.SOC = 75;
    r.SOH = 99;
    r.RemainCapacity = Decimal4::FromScaled(7542, 1, 100);
    r.FullCapacity = Decimal4::FromScaled(10000, 1, 100);
    r.CycleCount = 312;
    r.CellVoltage.fill(0);
    r.CellVoltage[4] = 3301;
    r.CellVoltage[5] = 3340;
    r.CellVoltage[6] = 3305;
    r.OutsideVoltage = Decimal4::FromScaled(535, 1, 10);
    r.PositiveInsulation = 2'500'000.0f;
    r.NegativeInsulation = 1'234'560.0f;
    r.Temperature[0] = Decimal4::FromInt(25);
    r.Temperature[47] = Decimal4::FromInt(-5);
    r.CellVoltage[255] = 3302;
    page->AppendRecord(r);

    // A record with voltage but no cell voltages shows "0" as its extremes.
    RPackAnalog noCells = TDevInfo::ClearAnalog(1);
    noCells.Voltage = Decimal4::FromInt(50);
    page->AppendRecord(noCells);

    const QStringList expected{"01",      "2024-03-05 14:07:09",
                               "53.200",  "-10.500",
                               "75",      "99",
                               "75.420",  "100.000",
                               "312",     "3301>05",
                               "3340>06", "53.500",
                               "2500.0",  "1234.6",
                               "25.0"};
    const QAbstractItemModel *model = page->Grid()->model();
    for (int column = 0; column < expected.size(); ++column)
        QCOMPARE(model->index(0, column).data().toString(), expected[column]);
    QCOMPARE(model->index(0, 61).data().toString(), QString("-5.0"));
    QCOMPARE(model->index(0, 62).data().toString(), QString("0"));
    QCOMPARE(model->index(0, 66).data().toString(), QString("3301"));
    QCOMPARE(model->index(0, 317).data().toString(), QString("3302"));
    QCOMPARE(model->index(1, 9).data().toString(), QString("0"));
    QCOMPARE(model->index(1, 10).data().toString(), QString("0"));
}

void tst_RealTimeData::eachPageLogsItsOwnPack()
{
    TFrameRealTimeData second(test.Session, 2);
    for (int step = 0; step < 6; ++step) {
        // "Auto": the polled records of both packs reach both pages.
        const RPackAnalog one = AnalogSample::Pack(1, 16, 4, step);
        const RPackAnalog two = AnalogSample::Pack(2, 16, 4, step);
        for (TFrameRealTimeData *p : {page.get(), &second}) {
            p->AppendRecord(one);
            p->AppendRecord(two);
        }
    }
    QCOMPARE(page->Model().RecordCount(), 6);
    QCOMPARE(second.Model().RecordCount(), 6);
    for (int row = 0; row < 6; ++row) {
        QCOMPARE(page->Model().CellText(row, 0), QString("01"));
        QCOMPARE(second.Model().CellText(row, 0), QString("02"));
    }
    QCOMPARE(second.LogPack(), quint8(2));
    QVERIFY(second.SaveLogAt(SaveTime));
    QVERIFY(dataFiles().contains("2_20240305140709.csv"));
    // Page 1's log is still being written, under its own pack number.
    QCOMPARE(dataFiles().filter(QRegularExpression("^2_")).size(), 1);
    QCOMPARE(dataFiles().filter(QRegularExpression("^1_")).size(), 1);
}

void tst_RealTimeData::rowLimitWritesTheFileAndRestarts()
{
    for (int step = 0; step < 5000; ++step)
        page->AppendRecord(AnalogSample::Pack(1, 16, 4, step));
    QCOMPARE(page->Model().RecordCount(), 5000);
    // The records are in the file already, as they arrived.
    const QStringList live = dataFiles();
    QCOMPARE(live.size(), 1);
    QCOMPARE(TestFiles::ReadLines(QDir(test.Session.DataPath).filePath(live[0])).Lines.size(), 1 + 5000);

    page->AppendRecord(AnalogSample::Pack(1, 16, 4, 5000));
    // The full log, and the new one that starts with the 5001st record.
    QStringList files = dataFiles();
    QCOMPARE(files.size(), 2);
    for (const QString &name : files)
        QVERIFY2(QRegularExpression("^1_\\d{14}(_\\d+)?\\.csv$").match(name).hasMatch(), qPrintable(name));
    const QDir data(test.Session.DataPath);
    std::sort(files.begin(), files.end(), [&data](const QString &a, const QString &b) {
        return QFileInfo(data.filePath(a)).size() > QFileInfo(data.filePath(b)).size();
    });
    const QStringList restarted = TestFiles::ReadLines(QDir(test.Session.DataPath).filePath(files[1])).Lines;
    QCOMPARE(restarted.size(), 1 + 1);
    QCOMPARE(restarted[1].split(',')[8], QString("5000"));

    const QStringList lines = TestFiles::ReadLines(QDir(test.Session.DataPath).filePath(files[0])).Lines;
    QCOMPARE(lines.size(), 1 + 5000 + 1);
    QVERIFY(lines[0].startsWith("PackNo,时间,"));
    QCOMPARE(lines[0].count(','), 317);
    for (int step : {0, 1, 2500, 4999}) {
        const QStringList cells = lines[1 + step].split(',');
        QCOMPARE(cells.size(), 318);
        QCOMPARE(cells[0], QString("01"));
        QCOMPARE(cells[8], QString::number(step)); // cycle count = step: the order is kept
    }
    QCOMPARE(lines.last(), QString(317, ','));

    // The grid restarted with the 5001st record in row 1.
    QCOMPARE(page->Grid()->model()->rowCount(), 1);
    QCOMPARE(page->Model().CellText(0, 8), QString("5000"));
    QCOMPARE(page->Grid()->currentIndex().row(), 0);
}

void tst_RealTimeData::rowLimitKeepsTheLogWhenTheFileFails()
{
    // A plain file where the Data folder should be: no log file can be made.
    QDir(test.Session.DataPath).removeRecursively();
    {
        QFile blocker(test.Session.DataPath);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QSignalSpy problems(page.get(), &TFrameRealTimeData::FileProblem);
    for (int step = 0; step < 5002; ++step)
        page->AppendRecord(AnalogSample::Pack(1, 16, 4, step));
    // Memory stays bounded: the grid keeps the newest LogRowLimit records,
    // and the two that never reached a file are counted and said.
    QCOMPARE(page->Model().RecordCount(), LogRowLimit);
    QCOMPARE(page->Grid()->model()->rowCount(), LogRowLimit);
    QCOMPARE(page->Model().CellText(0, 8), QString("2"));
    QCOMPARE(page->LostRows(), 2);
    QVERIFY(page->FileProblemText().contains(QDir::toNativeSeparators(test.Session.DataPath)));
    QVERIFY(page->FileProblemText().contains(TTextOper().GetText(TextId::LogRowsLost).arg(2)));
    QCOMPARE(problems.size(), 3); // the folder, then one row lost, then two
    QVERIFY(!page->SaveLog());

    // Once the folder can be made again, the next record takes the whole log to the file.
    QVERIFY(QFile::remove(test.Session.DataPath));
    page->AppendRecord(AnalogSample::Pack(1, 16, 4, 5002));
    QVERIFY(page->FileProblemText().isEmpty());
    QVERIFY(page->SaveLogAt(SaveTime));
    QStringList files = dataFiles();
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.filter("20240305140709").size(), 1);
    files.removeAll(files.filter("20240305140709").constFirst());
    const QStringList lines = TestFiles::ReadLines(QDir(test.Session.DataPath).filePath(files[0])).Lines;
    QCOMPARE(lines.size(), 1 + LogRowLimit + 1);
    QCOMPARE(lines[1].split(',')[8], QString("2"));
    QCOMPARE(lines[LogRowLimit].split(',')[8], QString("5001"));
    // The record after it went to a log of its own.
    const QStringList next = TestFiles::ReadLines(QDir(test.Session.DataPath).filePath("1_20240305140709.csv")).Lines;
    QCOMPARE(next.size(), 1 + 1);
    QCOMPARE(next[1].split(',')[8], QString("5002"));
}

// The Data folder on a small filesystem of its own that fills up while the
// log is written: the page says so once, with the system's reason, keeps
// the rows, and once space returns the file holds every row, in order.
void tst_RealTimeData::fullDiskKeepsRowsUntilSpaceReturns()
{
    QTemporaryDir small;
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=128k", "tmpfs", small.path()}) != 0)
        QSKIP("a small filesystem cannot be mounted here (needs root)");
    const auto unmount = qScopeGuard([&] { QProcess::execute("umount", {small.path()}); });
    const QString dataPath = test.Session.DataPath;
    test.Session.DataPath = small.filePath("Data");
    const auto restore = qScopeGuard([&] { test.Session.DataPath = dataPath; });
    QSignalSpy problems(page.get(), &TFrameRealTimeData::FileProblem);

    int step = 0;
    for (; step < 3; ++step)
        page->AppendRecord(AnalogSample::Pack(1, 16, 4, step));
    QVERIFY(problems.isEmpty());
    // Another file takes the rest of the space.
    QFile filler(small.filePath("filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) { }
    filler.close();
    // Rows go on until the file's last block is full; the first that does
    // not fit is said, with the system's reason, and only once.
    for (; problems.isEmpty() && step < 200; ++step)
        page->AppendRecord(AnalogSample::Pack(1, 16, 4, step));
    QCOMPARE(problems.size(), 1);
    const QString said = problems[0][0].toString();
    QVERIFY2(said.contains(QString::fromLocal8Bit(strerror(ENOSPC))), qPrintable(said));
    QVERIFY2(said.startsWith(TTextOper().GetText(TextId::LogFileNotWritten)), qPrintable(said));
    for (const int last = step + 5; step < last; ++step)
        page->AppendRecord(AnalogSample::Pack(1, 16, 4, step));
    QCOMPARE(problems.size(), 1);

    // Space returns: the next record brings every held row to the file.
    QVERIFY(filler.remove());
    page->AppendRecord(AnalogSample::Pack(1, 16, 4, step++));
    QCOMPARE(problems.size(), 2);
    QVERIFY(problems[1][0].toString().isEmpty());
    QVERIFY(page->SaveLogAt(SaveTime));
    const QStringList lines = TestFiles::ReadLines(QDir(test.Session.DataPath).filePath("1_20240305140709.csv")).Lines;
    QCOMPARE(lines.size(), 1 + step);
    for (int row = 0; row < step; ++row)
        QCOMPARE(lines[1 + row].split(',')[8], QString::number(row));
}

// The file of a log grows with every record, in the format of a saved log,
// before the log is complete; completing it adds nothing but its final name.
void tst_RealTimeData::recordsReachTheFileAsTheyArrive()
{
    for (int step = 0; step < 3; ++step)
        page->AppendRecord(AnalogSample::Pack(1, 16, 4, step));
    QStringList files = dataFiles();
    QCOMPARE(files.size(), 1);
    const QString livePath = QDir(test.Session.DataPath).filePath(files[0]);
    const QStringList live = TestFiles::ReadLines(livePath).Lines;
    QCOMPARE(live.size(), 1 + 3);
    QFile raw(livePath);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(raw.readAll().startsWith("\xEF\xBB\xBF"));

    QVERIFY(page->SaveLogAt(SaveTime));
    QCOMPARE(dataFiles(), QStringList{"1_20240305140709.csv"});
    const QStringList complete =
        TestFiles::ReadLines(QDir(test.Session.DataPath).filePath("1_20240305140709.csv")).Lines;
    QCOMPARE(complete, live);
    // Written whole, the grid gives the same lines.
    for (int step = 0; step < 3; ++step)
        QCOMPARE(complete[1 + step].split(',')[8], QString::number(step));
}

void tst_RealTimeData::savesInOneSecondNeverOverwrite()
{
    for (int step = 0; step < 3; ++step)
        page->AppendRecord(AnalogSample::Pack(1, 16, 4, step));
    QVERIFY(page->SaveLogAt(SaveTime));
    QCOMPARE(page->Grid()->model()->rowCount(), 0);
    QCOMPARE(page->LogPack(), quint8(0));
    for (int step = 3; step < 5; ++step)
        page->AppendRecord(AnalogSample::Pack(1, 16, 4, step));
    QVERIFY(page->SaveLogAt(SaveTime));
    page->AppendRecord(AnalogSample::Pack(1, 16, 4, 5));
    QVERIFY(page->SaveLogAt(SaveTime));

    QCOMPARE(dataFiles(), (QStringList{"1_20240305140709.csv", "1_20240305140709_1.csv", "1_20240305140709_2.csv"}));
    const QStringList first = TestFiles::ReadLines(QDir(test.Session.DataPath).filePath("1_20240305140709.csv")).Lines;
    const QStringList second =
        TestFiles::ReadLines(QDir(test.Session.DataPath).filePath("1_20240305140709_1.csv")).Lines;
    QCOMPARE(first.size(), 1 + 3);
    QCOMPARE(second.size(), 1 + 2);
    QCOMPARE(second[1].split(',')[8], QString("3"));
    QCOMPARE(second[2].split(',')[1], QString("2024-03-05 14:07:13"));
}

void tst_RealTimeData::emptyLogWritesNothing()
{
    QVERIFY(page->SaveLogAt(SaveTime));
    page->AppendRecord(TDevInfo::ClearAnalog(1));
    QVERIFY(page->SaveLog());
    QVERIFY(dataFiles().isEmpty());
}

void tst_RealTimeData::pagesFreedAtShutdownWriteOneFilePerPack()
{
    auto second = std::make_unique<TFrameRealTimeData>(test.Session, 2);
    for (int step = 0; step < 10; ++step) {
        page->AppendRecord(AnalogSample::Pack(1, 16, 4, step));
        second->AppendRecord(AnalogSample::Pack(2, 16, 4, step));
    }
    // The window saves the first page; the second is freed without a save.
    QVERIFY(page->SaveLog());
    page.reset();
    second.reset();
    const QStringList files = dataFiles();
    QCOMPARE(files.size(), 2);
    QVERIFY(files[0].startsWith("1_"));
    QVERIFY(files[1].startsWith("2_"));
    for (const QString &name : files)
        QCOMPARE(TestFiles::ReadLines(QDir(test.Session.DataPath).filePath(name)).Lines.size(), 11);
}

void tst_RealTimeData::exportAsksFirstAndReportsAnEmptyLog()
{
    {
        DialogDriver answers;
        answers.PressButton(QMessageBox::Cancel);
        page->ExportAction()->trigger();
        QCOMPARE(answers.BoxTexts(), QStringList{TTextOper().GetText(TextId::AskExport)});
        QVERIFY(answers.AllAnswered());
    }

    DialogDriver empty;
    empty.PressButton(QMessageBox::Ok);
    empty.PressButton(QMessageBox::Ok);
    page->ExportAction()->trigger();
    QCOMPARE(empty.BoxTexts(),
             (QStringList{TTextOper().GetText(TextId::AskExport), TTextOper().GetText(TextId::NoDataToExport)}));
    QVERIFY(empty.AllAnswered());
}

void tst_RealTimeData::exportWritesTheShownLog()
{
    for (int step = 0; step < 3; ++step)
        page->AppendRecord(AnalogSample::Pack(1, 16, 4, step));
    const QString target = QDir(test.Home.path()).filePath("export.csv");
    DialogDriver answers;
    answers.PressButton(QMessageBox::Ok);
    answers.ChooseFile(target);
    answers.PressButton(QMessageBox::Ok);
    page->ExportAction()->trigger();
    QVERIFY(answers.AllAnswered());
    QCOMPARE(answers.BoxTexts().size(), 2);
    QVERIFY(answers.BoxTexts()[1].startsWith(TTextOper().GetText(TextId::OperationSucceeded) + "*****"));

    const QStringList lines = TestFiles::ReadLines(target).Lines;
    QCOMPARE(lines.size(), 1 + 3);
    QCOMPARE(lines[0].split(',').size(), 318);
    QCOMPARE(lines[3].split(',')[1], QString("2024-03-05 14:07:11"));
    // Exporting leaves the log as it was.
    QCOMPARE(page->Model().RecordCount(), 3);
}

// Not a check: with VELMORA_SCREENSHOTS set to a folder, saves log.png there:
// the log pages of two packs with their tabs at the bottom, as the window
// holds them, pack 1's page after a minute of polling.
void tst_RealTimeData::screenshot()
{
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("VELMORA_SCREENSHOTS not set");
    QTabWidget pages;
    pages.setTabPosition(QTabWidget::South);
    for (quint8 pack : {1, 2}) {
        auto *log = new TFrameRealTimeData(test.Session, pack);
        pages.addTab(log, QStringLiteral("PackNo.%1").arg(pack, 2, 10, QLatin1Char('0')));
        for (int step = 0; step < 40; ++step)
            log->AppendRecord(AnalogSample::Pack(pack, 16, 4, step * 2));
    }
    pages.resize(1180, 580);
    pages.show();
    QVERIFY(pages.grab().save(QDir(folder).filePath("log.png")));
    // The pages go with the tab control; their logs are not wanted here.
    for (auto *log : pages.findChildren<TFrameRealTimeData *>())
        QVERIFY(log->SaveLog());
}

QTEST_MAIN(tst_RealTimeData)
#include "tst_RealTimeData.moc"
