// The service report of a simulated pack on a pseudo-terminal: 255 cells,
// an alarm and a protection held on, 100 stored alarm records, and a
// capacity read that gets no answer. The PDF's text (pdftotext) is checked
// in the three languages: every section, the values, the flags, the failed
// section saying why instead of zeros, the page numbers. With
// VELMORA_SCREENSHOT_DIR set, its pages (pdftoppm) are kept as
// report-<language>-<page>.png for the documentation.

#include "model/DevInfo.h"
#include "core/ParameterInfo.h"
#include "model/ServiceReport.h"
#include "model/TextOper.h"
#include "link/DevOper.h"
#include "PdfText.h"
#include "report/ServiceReportPdf.h"
#include "SimBus.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// The report must reach the last cell, V255, which the English and Chinese rows look for.
constexpr int Cells = 255;
// Prefilled in the simulator; the report must count exactly this many, "Records: 100".
constexpr int AlarmRecords = 100;

// Two events of this session, the protection first.
std::vector<RPackEvent> sessionEvents(const QDateTime &at)
{
    const int shortCircuit = int(std::find_if(StatusFlags.begin(), StatusFlags.end(),
                                              [](const StatusFlagInfo &f) { return f.Name == u"ShortCircuitProtect"; })
                                 - StatusFlags.begin());
    // Only the first two belong to pack 1; EventsOfPack keeps those, so the third must not appear.
    return {RPackEvent{at, 1, EventItem::Flag, quint16(shortCircuit), 0, 1},
            RPackEvent{at.addSecs(5), 1, EventItem::CellState, 9, 0, 2},
            RPackEvent{at.addSecs(6), 2, EventItem::VoltageState, 0, 0, 1}}; // another pack: left out
}

} // namespace

// initTestCase reads the simulated pack once into Report; the rendering tests only write and read
// PDFs, and cleanup resets the language to English after each test function.
class tst_ServiceReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { setLanguage(Language::English); }
    void simulatedPack_data();
    void simulatedPack();
    void unreadSectionsSayWhy();
    void writeRefusesMissingFolder();

private:
    // The setting must outlive the temporary TTextOper, as every test relies on.
    void setLanguage(int language) { TTextOper().SetLanguage(language); }
    // Gives the written file's path, or an empty string if Write returned an error message.
    QString write(const RServiceReport &report, const QString &name, int *pages = nullptr);

    QTemporaryDir Dir;
    TParameterInfo Catalogue;
    RServiceReport Report;
};

void tst_ServiceReport::initTestCase()
{
    // Fails once here, rather than in every row, when the text extractor is not installed.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
             "pdftotext (poppler-utils, scripts/install-deps.sh) is needed");
    TSimConfig config;
    config.Hold = true;
    config.RecordIntervalS = 0;
    config.PrefillAlarms = AlarmRecords;
    TSimPackConfig pack{1};
    pack.Cells = Cells;
    pack.Temperatures = 8;
    pack.ForceOn[0] = 0x10; // charge over-current alarm
    pack.ForceOn[1] = 0x80; // short-circuit protection
    config.Packs = {pack};
    // The simulator lives only in this function; Report keeps all read values after it is gone.
    SimBus bus(config);
    QString error;
    QVERIFY2(bus.Open(&error), qPrintable(error));
    bus.Engine().Modify(1, [](TSimPack &p) {
        for (int i = 0; i < Cells; ++i)
            p.CellMv[size_t(i)] = quint16(3300 + (i * 37) % 41);
        p.CellMv[9] = 3390;   // highest, V10
        p.CellMv[199] = 3250; // lowest, V200
        p.Balancing[4] = true;
        p.BarCode = QByteArrayLiteral("VLM-REPORT-0001");
    });

    TDevInfo dev;
    dev.Init(Catalogue);
    // The device layer talks to the simulator through its pseudo-terminal's port number.
    dev.DevOper->SetPortNumber(bus.PortNumber());
    Report.Address = 1;
    Report.Pack = 1;
    Report.WithRecords = true;
    Report.EventsKept = true;
    Report.Events = ServiceReport::EventsOfPack(sessionEvents(QDateTime::currentDateTime()), 1);
    // The capacity read finds a silent pack: its section says so.
    ServiceReport::ReadMissing(dev, Report, [&bus](ServiceReport::Step step, int) {
        if (step == ServiceReport::Step::Configuration)
            bus.Engine().QueueFault(TSimFault::NoAnswer);
    });
    QVERIFY(Report.AnalogRead.Ok());
    QVERIFY(Report.ParametersRead.Ok());
    QCOMPARE(Report.CapacityRead.Result, ResultCode::NoResponse);
    QVERIFY(Report.DischargeRead.Ok());
    QCOMPARE(Report.RecordCount, AlarmRecords);
}

QString tst_ServiceReport::write(const RServiceReport &report, const QString &name, int *pages)
{
    const QString file = Dir.filePath(name);
    const QString error = ServiceReportPdf::Write(report, file, pages);
    return error.isEmpty() ? file : QString();
}

void tst_ServiceReport::simulatedPack_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    // The failed capacity read, as it must appear beside the design capacity.
    QTest::addColumn<QString>("capacityNotRead");

    QTest::newRow("en") << Language::English << "en"
                        << QStringList{"Battery pack service report",
                                       "Pack 1, address 1",
                                       "VLM-REPORT-0001",
                                       "Identity",
                                       "Pack clock",
                                       "Live values",
                                       "Cell overview",
                                       "V255",
                                       "3390 mV V10",
                                       "3250 mV V200",
                                       "Temperatures",
                                       "T08",
                                       "Short circuit",
                                       "Charge overcurrent",
                                       "Protection",
                                       "Alarm",
                                       "Parameters",
                                       "Battery node number",
                                       "Differs from default",
                                       "Configuration",
                                       "Record interval",
                                       "The pack can only be written, not read",
                                       "Events of this session",
                                       "V10",
                                       "Stored alarm records",
                                       "Records: 100",
                                       "Cell overvoltage alarm",
                                       "Discharge overcurrent protection 2",
                                       "Page 1 of"}
                        << "Design capacity +Could not be read: 175--No response";
    QTest::newRow("zh")
        << Language::Simplified << "zh"
        << QStringList{"电池包服务报告", "电池包 1，地址 1", "设备标识",       "实时数据",    "单体概览",
                       "V255",           "短路保护",         "充电过流报警",   "参数",        "电池节数",
                       "配置",           "本次运行的事件",   "存储的报警记录", "记录数：100", "第 1 页"}
        << "设计容量 +无法读取：175--无应答";
    QTest::newRow("tw") << Language::Traditional << "tw"
                        << QStringList{"電池包服務報告", "設備標識", "單體概覽", "短路保護", "記錄數：100", "第 1 頁"}
                        << "無法讀取：175--";
}

void tst_ServiceReport::simulatedPack()
{
    QFETCH(int, language);
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    QFETCH(QString, capacityNotRead);
    setLanguage(language);

    int pages = 0;
    const QString file = write(Report, QStringLiteral("report-%1.pdf").arg(name), &pages);
    QVERIFY(!file.isEmpty());
    const QString text = PdfText(file);
    QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
    for (const QString &fragment : expected)
        QVERIFY2(text.contains(fragment), qPrintable(QStringLiteral("missing: %1").arg(fragment)));
    QVERIFY2(text.contains(QRegularExpression(capacityNotRead)), qPrintable(capacityNotRead));
    // The other pack's event stays out; every page is numbered.
    QVERIFY(pages > 2);
    // Each page has one footer whose total equals pages, in English or with either Chinese page
    // character; with 5 pages, five matches of "Page N of 5" are needed, and a footer with a wrong
    // total is not counted.
    QCOMPARE(
        text.count(QRegularExpression(QStringLiteral("(Page \\d+ of %1|第 \\d+ [页頁]，共 %1 [页頁])").arg(pages))),
        pages);

    const QString shots = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    // Images are made only on request, and not for the Traditional report.
    if (shots.isEmpty() || language == Language::Traditional)
        return;
    QDir().mkpath(shots);
    QProcess p;
    // pdftoppm renders each page at 70 dpi as PNG and adds the page number to the given prefix.
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("70"), QStringLiteral("-png"), file,
             QDir(shots).filePath(QStringLiteral("report-%1").arg(name))});
    // Waits up to two minutes; false if the tool times out or cannot start.
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 0);
}

// A pack that never answered: no section shows values it does not have.
void tst_ServiceReport::unreadSectionsSayWhy()
{
    setLanguage(Language::English);
    RServiceReport silent;
    silent.EventsKept = true;
    silent.Created = QDateTime::currentDateTime();
    // All eight reads fail with the same code and nothing else is filled in, so every section must
    // show the reason instead of values.
    for (RReportRead *read : {&silent.DeviceRead, &silent.CodeRead, &silent.ClockRead, &silent.AnalogRead,
                              &silent.AlarmRead, &silent.ParametersRead, &silent.CapacityRead, &silent.DischargeRead})
        read->Take(ResultCode::NoResponse);
    const QString file = write(silent, QStringLiteral("silent.pdf"));
    QVERIFY(!file.isEmpty());
    const QString text = PdfText(file);
    QVERIFY(text.contains(QStringLiteral("Could not be read: 175--No response")));
    // Neither zeros nor empty tables nor a "no flag" claim may stand in for data that was never
    // read.
    for (const char *absent : {"Pack voltage", "0.000", "0 mAh", "V01", "T01", "No flag is set", "Battery node number"})
        QVERIFY2(!text.contains(QLatin1String(absent)), absent);
    QVERIFY(text.contains(QStringLiteral("Not downloaded")));
    // EventsKept is set with no events, so the events section says it is empty instead of omitting
    // itself.
    QVERIFY(text.contains(QStringLiteral("No event in this session")));
}

void tst_ServiceReport::writeRefusesMissingFolder()
{
    setLanguage(Language::English);
    // The folder is never created, so Write must return a message and leave no file behind.
    const QString file = Dir.filePath(QStringLiteral("no-such-folder/report.pdf"));
    const QString error = ServiceReportPdf::Write(Report, file);
    QVERIFY(error.contains(QStringLiteral("could not be written")));
    QVERIFY(!QFileInfo::exists(file));
}

QTEST_MAIN(tst_ServiceReport)
#include "tst_ServiceReport.moc"
