// The charts in the running window against the pack simulator: the cell
// overview of a 255-cell pack on the live tab, and the trends tab with its
// event table after protections and alarms came and went. Grabbed as
// pictures in simplified Chinese and in English.
//
// With VELMORA_SCREENSHOTS=<folder> the window polls for a few minutes first
// (VELMORA_SCREENSHOT_SECONDS, default 180) and the pictures are saved there
// as cells-zh.png, cells-en.png, trends-zh.png and trends-en.png.

#include "LiveBus.h"
#include "app/Main.h"
#include "model/Session.h"
#include "pages/TrendsPage.h"
#include "widgets/CellBarChart.h"
#include "widgets/CellOverview.h"
#include "widgets/EventTableModel.h"
#include "widgets/MessageBox.h"
#include "widgets/TrendChart.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

class tst_ChartPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sessionWithEvents();
    void pictures_data();
    void pictures();

private:
    void pollFor(int seconds);
    void save(const QImage &image, const QString &file);

    QTemporaryDir home;
    QTemporaryDir config;
    std::unique_ptr<LiveBus> bus;
    // The run's state, as the program creates it; every window of the test uses it.
    TSession session;
    std::unique_ptr<TMainForm> form;
};

void tst_ChartPictures::initTestCase()
{
    qputenv("VELMORA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    SetMessageBoxHook([](QMessageBox::Icon, const QString &, bool) { return int(QMessageBox::Ok); });
    TSimConfig sim;
    sim.Packs = {TSimPackConfig{1}, TSimPackConfig{2}};
    sim.Packs[0].Cells = 255;
    sim.Packs[0].Temperatures = 48;
    sim.Packs[1].Cells = 16;
    sim.TimeScale = 60;
    bus = std::make_unique<LiveBus>(sim);
    QVERIFY(bus->Start());
    bus->Sim().Modify(1, [](TSimPack &p) {
        p.CurrentA = 20.0;
        for (int i = 3; i < 255; i += 17)
            p.Balancing[size_t(i)] = true;
    });
    qputenv("VELMORA_PORTS", bus->DevicePath().toLocal8Bit());
    QSettings ini(home.filePath("BMS.ini"), QSettings::IniFormat);
    ini.setValue("BMS/PackCount", 2);
    ini.setValue("BMS/PackRead", 255);
    ini.setValue("BMS/CellSpreadLimit", 20);
    ini.sync();
    form = std::make_unique<TMainForm>(session);
    form->show();
}

void tst_ChartPictures::cleanupTestCase()
{
    form.reset();
    bus.reset();
}

void tst_ChartPictures::pollFor(int seconds)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < qint64(seconds) * 1000)
        QTest::qWait(200);
}

void tst_ChartPictures::save(const QImage &image, const QString &file)
{
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(image.save(QDir(folder).filePath(file)));
}

void tst_ChartPictures::sessionWithEvents()
{
    const bool pictures = !qEnvironmentVariableIsEmpty("VELMORA_SCREENSHOTS");
    const int seconds = pictures ? qEnvironmentVariableIntValue("VELMORA_SCREENSHOT_SECONDS") : 0;
    const int span = seconds > 0 ? seconds : (pictures ? 180 : 6);
    TFrameTrends *trends = form->FrameTrends1;
    QTRY_VERIFY_WITH_TIMEOUT(bus->Count(1, LiveBus::CidAlarm) >= 1 && bus->Count(2, LiveBus::CidAlarm) >= 1, 20000);
    // A protection and an alarm of pack 1 come and go; pack 2 reports a cell high.
    pollFor(span / 3);
    bus->Sim().Modify(1, [](TSimPack &p) {
        p.ForceOn[1] |= 0x01; // cell over-voltage protection
        p.ForceOn[0] |= 0x01; // cell over-voltage alarm
    });
    QTRY_VERIFY_WITH_TIMEOUT(trends->ActiveProtectionCount() >= 1, 20000);
    pollFor(span / 3);
    bus->Sim().Modify(1, [](TSimPack &p) {
        p.ForceOn[1] &= quint8(~0x01);
        p.ForceOff[1] |= 0x01;
    });
    bus->Sim().Modify(2, [](TSimPack &p) { p.ForceOn[2] |= 0x10; }); // ambient high temperature alarm
    QTRY_VERIFY_WITH_TIMEOUT(trends->ActiveProtectionCount() == 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(trends->ActiveAlarmCount() >= 2, 20000);
    pollFor(span / 3);
    const TEventTableModel &events = *trends->EventModel;
    QStringList seen;
    for (int r = 0; r < events.rowCount(); ++r)
        seen << PackEvents::ItemName(events.At(r)) + QLatin1Char(':') + QString::number(events.At(r).New);
    QVERIFY2(seen.contains("CellOverVoltageProtect:1") && seen.contains("CellOverVoltageProtect:0")
                 && seen.contains("AmbientHighTempAlarm:1"),
             qPrintable(seen.join(u' ')));
    // The events file of the day holds them too.
    const QStringList files = QDir(session.DataPath).entryList({QStringLiteral("events_*.csv")});
    QCOMPARE(files.size(), 1);
}

void tst_ChartPictures::pictures_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("simplified Chinese") << 0 << "zh";
    QTest::newRow("English") << 1 << "en";
}

void tst_ChartPictures::pictures()
{
    QFETCH(int, language);
    QFETCH(QString, suffix);
    (language == 0 ? form->RadioButton1 : form->RadioButton2)->click();
    // Pack 1 on the live tab: its 255 cells as bars.
    form->ComboBoxExt2->setCurrentIndex(0);
    form->ComboBoxExt2->activated(0);
    form->PageControl1->setCurrentIndex(0);
    QTRY_COMPARE_WITH_TIMEOUT(form->FrameCellOverview1->Chart->BarCount(), 255, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(form->LinkState(), LinkOk, 20000);
    QCoreApplication::processEvents();
    save(form->grab().toImage(), QStringLiteral("cells-%1.png").arg(suffix));

    // Auto again, and the trends tab of pack 1.
    form->ComboBoxExt2->setCurrentIndex(2);
    form->ComboBoxExt2->activated(2);
    form->PageControl1->setCurrentIndex(TabIndex(TFrameTrends::Tab));
    TFrameTrends *trends = form->FrameTrends1;
    QVERIFY(trends->isVisible());
    trends->SetWindow(TFrameTrends::WindowSession);
    const int polled = bus->Count();
    QTRY_VERIFY_WITH_TIMEOUT(bus->Count() > polled + 2, 20000); // polling goes on on this tab
    QVERIFY(trends->Charts[0]->PointCount() > 2);
    QVERIFY(trends->Overview->Chart->BarCount() == 255);
    const auto range = trends->ShownRange();
    trends->Charts[3]->CursorMoved((range.first + range.second) / 2);
    QVERIFY(!trends->CursorLabel->text().isEmpty());
    QCoreApplication::processEvents();
    save(form->grab().toImage(), QStringLiteral("trends-%1.png").arg(suffix));

    // The session's own log, opened for analysis: read off the window
    // thread, and the window keeps its size with the log's name, time and
    // the widest values under the cursor.
    const QSize size = form->size();
    const QStringList logs = QDir(session.DataPath).entryList({QStringLiteral("1_*.csv")}, QDir::Files, QDir::Time);
    QVERIFY2(!logs.isEmpty(), qPrintable(session.DataPath));
    QVERIFY(trends->OpenLog(QDir(session.DataPath).filePath(logs.first())));
    QVERIFY(trends->ShowingLog());
    trends->SetLogPosition(trends->LogSlider->maximum() / 2);
    const auto logRange = trends->ShownRange();
    trends->Charts[3]->CursorMoved((logRange.first + logRange.second) / 2);
    QVERIFY(!trends->CursorLabel->text().isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(form->size(), size);
    save(form->grab().toImage(), QStringLiteral("trends-log-%1.png").arg(suffix));
    trends->ShowLive();
    form->PageControl1->setCurrentIndex(0);
}

QTEST_MAIN(tst_ChartPictures)
#include "tst_ChartPictures.moc"
