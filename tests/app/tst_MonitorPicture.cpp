// The live monitor as it is painted: the window polls the pack simulator and
// is grabbed as a picture in simplified Chinese and in English. Checks that
// the painted grids carry their row colours and the indicator its colour.
// With VELMORA_SCREENSHOTS=<folder> the pictures are saved there as
// monitor-zh.png and monitor-en.png.

#include "LiveBus.h"
#include "app/Main.h"
#include "pages/PackCellVoltage.h"
#include "pages/PackInfo.h"
#include "model/Session.h"
#include "widgets/MessageBox.h"

#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

class tst_MonitorPicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void picture_data();
    void picture();

private:
    QImage grabWhenPolled();
    QColor pixelAt(const QImage &image, QWidget *widget, QPoint at) const;

    QTemporaryDir home;
    QTemporaryDir config;
    std::unique_ptr<LiveBus> bus;
    // The run's state, as the program creates it; every window of the test uses it.
    TSession session;
    std::unique_ptr<TMainForm> form;
};

void tst_MonitorPicture::initTestCase()
{
    qputenv("VELMORA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    SetMessageBoxHook([](QMessageBox::Icon, const QString &, bool) { return int(QMessageBox::Ok); });

    // Two packs as the simulator starts them; pack 1 charging with a few cells
    // balancing and one sensor hot enough to raise temperature alarms.
    TSimConfig sim;
    sim.Packs = {TSimPackConfig{1}, TSimPackConfig{2}};
    sim.Packs[0].Cells = 16;
    sim.Packs[0].Temperatures = 6;
    sim.Hold = true;
    bus = std::make_unique<LiveBus>(sim);
    QVERIFY(bus->Start());
    bus->Sim().Modify(1, [](TSimPack &p) {
        p.CurrentA = 12.5;
        p.Balancing[2] = p.Balancing[9] = true;
        p.TemperatureC[5] = 57.0;
    });
    qputenv("VELMORA_PORTS", bus->DevicePath().toLocal8Bit());

    QSettings ini(home.filePath("BMS.ini"), QSettings::IniFormat);
    ini.setValue("BMS/PackCount", 2);
    ini.setValue("BMS/PackRead", 1);
    ini.sync();
    form = std::make_unique<TMainForm>(session);
    form->show();
}

void tst_MonitorPicture::cleanupTestCase()
{
    form.reset();
    bus.reset();
}

void tst_MonitorPicture::picture_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("tab");
    QTest::newRow("simplified Chinese") << 0 << "monitor-zh.png"
                                        << "实时监控";
    QTest::newRow("English") << 1 << "monitor-en.png"
                             << "Live monitor";
}

QImage tst_MonitorPicture::grabWhenPolled()
{
    // A whole fresh cycle after the language switch, then the indicator green again.
    const int seen = bus->Count();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(bus->Count() >= seen + 4, 15000); }();
    [&] { QTRY_COMPARE_WITH_TIMEOUT(form->LinkState(), LinkOk, 15000); }();
    QCoreApplication::processEvents();
    return form->grab().toImage();
}

QColor tst_MonitorPicture::pixelAt(const QImage &image, QWidget *widget, QPoint at) const
{
    return image.pixelColor(widget->mapTo(form.get(), at));
}

void tst_MonitorPicture::picture()
{
    QFETCH(int, language);
    QFETCH(QString, file);
    QFETCH(QString, tab);
    (language == 0 ? form->RadioButton1 : form->RadioButton2)->click();
    QCOMPARE(form->PageControl1->tabText(0), tab);
    const QImage image = grabWhenPolled();
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(image.size(), QSize(1200, 700) * image.devicePixelRatio());

    // Row colours fill the grid cells (corner pixels hold no text).
    QTableView *cells = form->FramePackCellVoltage1->Grid();
    const QRect row0 = cells->visualRect(cells->model()->index(0, 1));
    const QRect row1 = cells->visualRect(cells->model()->index(1, 1));
    QCOMPARE(pixelAt(image, cells->viewport(), row0.topLeft() + QPoint(2, 2)), QColor(0xF9, 0xFF, 0xE1));
    QCOMPARE(pixelAt(image, cells->viewport(), row1.topLeft() + QPoint(2, 2)), QColor(0xDF, 0xEB, 0xFF));
    QTableView *info = form->FramePackInfo1->Grid();
    const QRect infoRow1 = info->visualRect(info->model()->index(1, 0));
    QCOMPARE(pixelAt(image, info->viewport(), infoRow1.topLeft() + QPoint(2, 2)), QColor(0xDF, 0xEB, 0xFF));
    // The indicator is a green disc.
    QCOMPARE(pixelAt(image, form->Shape1, QPoint(10, 10)), QColor(0x00, 0x80, 0x00));

    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        QVERIFY(image.save(QDir(folder).filePath(file)));
    }
}

QTEST_MAIN(tst_MonitorPicture)
#include "tst_MonitorPicture.moc"
