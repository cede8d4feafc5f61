// The window's screens as a field engineer meets them, each in simplified
// Chinese and in English, against the simulator with a 255-cell pack: the
// live tab, the parameter page, the data record page during a download (with
// its progress) and the live tab after the link was lost (greyed values and
// the time of the last good reading). Checks what each screen must say.
// With VELMORA_SCREENSHOTS=<folder> the pictures are saved there.

#include "LiveBus.h"
#include "app/Main.h"
#include "pages/PackHead.h"
#include "pages/PackInfo.h"
#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/Session.h"
#include "pages/PackParameter.h"
#include "pages/PackWorkDataInfo.h"
#include "widgets/LiveGrid.h"
#include "widgets/MessageBox.h"
#include "widgets/StatusPanel.h"
#include "widgets/CellOverview.h"
#include "pages/PackAlarm.h"
#include "model/WidestValues.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

class tst_FinishScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void screens_data();
    void screens();

private:
    void save(const QString &name);

    QTemporaryDir home;
    QTemporaryDir config;
    std::unique_ptr<LiveBus> bus;
    // The run's state, as the program creates it; every window of the test uses it.
    TSession session;
    std::unique_ptr<TMainForm> form;
};

void tst_FinishScreens::initTestCase()
{
    qputenv("VELMORA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    SetMessageBoxHook([](QMessageBox::Icon, const QString &, bool) { return int(QMessageBox::Ok); });
    TSimConfig sim;
    sim.Packs = {TSimPackConfig{1}};
    sim.Packs[0].Cells = 255;
    sim.Packs[0].Temperatures = 48;
    sim.Hold = true;
    bus = std::make_unique<LiveBus>(sim);
    QVERIFY(bus->Start());
    bus->Sim().Prefill(1, 2000, 0);
    // The status bar's widest value: a device code of the protocol's 30 characters.
    bus->Sim().Modify(1, [](TSimPack &p) { p.BarCode = WidestValues::DeviceCode().toLatin1(); });
    qputenv("VELMORA_PORTS", bus->DevicePath().toLocal8Bit());
    QSettings ini(home.filePath("BMS.ini"), QSettings::IniFormat);
    ini.setValue("BMS/PackCount", 1);
    ini.setValue("BMS/PackRead", 1);
    ini.sync();
    form = std::make_unique<TMainForm>(session);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void tst_FinishScreens::cleanupTestCase()
{
    form.reset();
    bus.reset();
}

void tst_FinishScreens::save(const QString &name)
{
    QCoreApplication::processEvents();
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(form->grab().save(QDir(folder).filePath(name)));
}

void tst_FinishScreens::screens_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("simplified Chinese") << 0 << "zh";
    QTest::newRow("English") << 1 << "en";
}

void tst_FinishScreens::screens()
{
    QFETCH(int, language);
    QFETCH(QString, suffix);
    (language == 0 ? form->RadioButton1 : form->RadioButton2)->click();
    const TTextOper texts;
    bus->Sim().SetPresent(1, true);

    // Live: all 255 cells of pack 1, live.
    form->PageControl1->setCurrentIndex(0);
    QTRY_VERIFY_WITH_TIMEOUT(form->LinkState() == LinkOk && !form->ShowsStaleValues()
                                 && form->FramePackInfo1->Model().ShownPack() == 1,
                             20000);
    QTRY_COMPARE_WITH_TIMEOUT(form->StatusText(2), WidestValues::DeviceCode(), 20000);
    QVERIFY(!form->StatusPanel[2]->IsElided());
    QCOMPARE(form->size(), QSize(1200, 700));
    save(QStringLiteral("live-255-%1.png").arg(suffix));

    // Parameters, read from the pack.
    form->PageControl1->setCurrentIndex(TabIndex(TFramePackParameter::Tab));
    form->FramePackParameter1->findChild<QPushButton *>(QStringLiteral("BtnReadParameter"))->click();
    form->FramePackParameter1->WaitForCommand();
    QTRY_VERIFY_WITH_TIMEOUT(
        !form->FramePackParameter1->findChild<QTableView *>()->model()->index(0, 5).data().toString().isEmpty(), 10000);
    save(QStringLiteral("parameters-%1.png").arg(suffix));

    // A download of stored data records under way, with its progress.
    form->PageControl1->setCurrentIndex(TabIndex(TFramePackWorkDataInfo::Tab));
    TFramePackWorkDataInfo *records = form->FramePackWorkDataInfo1;
    records->BtnDeleteClick();
    QCOMPARE(records->Table().RecordCount(), 0);
    records->findChild<QPushButton *>(QStringLiteral("BtnRead"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(records->Table().RecordCount() >= 4, 30000);
    auto *progress = records->findChild<QLabel *>(QStringLiteral("LabelProgress"));
    QTRY_COMPARE_WITH_TIMEOUT(
        progress->text(),
        texts.GetCountText(TextId::RecordsProgressOne, TextId::RecordsProgress, records->Table().RecordCount()), 5000);
    QVERIFY(records->Reading());
    save(QStringLiteral("history-download-%1.png").arg(suffix));
    records->findChild<QPushButton *>(QStringLiteral("BtnStop"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(records->findChild<QPushButton *>(QStringLiteral("BtnRead"))->isEnabled(), 10000);

    // The pack falls silent: greyed values and the last good reading.
    form->PageControl1->setCurrentIndex(0);
    QTRY_VERIFY_WITH_TIMEOUT(form->LinkState() == LinkOk && !form->ShowsStaleValues(), 20000);
    bus->Sim().SetPresent(1, false);
    QTRY_VERIFY_WITH_TIMEOUT(form->ShowsStaleValues(), 20000);
    QVERIFY(
        form->StatePanel->text().startsWith(texts.GetText(TextId::StaleValues).section(QStringLiteral("%1"), 0, 0)));
    // The alarm boxes, the cell chart and its summary grey with the values.
    QTRY_VERIFY_WITH_TIMEOUT(form->FramePackAlarm1->IsStale() && form->FrameCellOverview1->IsStale(), 20000);
    save(QStringLiteral("stale-%1.png").arg(suffix));
    bus->Sim().SetPresent(1, true);
}

QTEST_MAIN(tst_FinishScreens)
#include "tst_FinishScreens.moc"
