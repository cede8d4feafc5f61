// Pictures of the parameter, configuration and stored-record pages for the
// documentation. Runs only when VELMORA_SCREENSHOT_DIR names the folder to
// write parameters.png, config.png and history.png into; otherwise skips.

#include "PageTestSupport.h"
#include "SimBus.h"
#include "core/ParameterInfo.h"
#include "pages/PackAlarmDataInfo.h"
#include "pages/PackConfig.h"
#include "pages/PackParameter.h"

#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

class tst_PageScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pages();

private:
    void Save(QWidget &page, int tab, const QString &name);
    // Set by initTestCase from the environment; Save writes every picture into this folder.
    QString Folder;
};

void tst_PageScreenshots::initTestCase()
{
    Folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    // A skip in initTestCase skips every test function, so pages never runs and nothing is written
    // without a folder.
    if (Folder.isEmpty())
        QSKIP("VELMORA_SCREENSHOT_DIR is not set");
}

// Shows the page as the window's tab would, at the window's size.
void tst_PageScreenshots::Save(QWidget &page, int tab, const QString &name)
{
    QTabWidget tabs;
    const QStringList captions{"实时监控", "并联监控", "实时数据", "参数信息", "系统配置", "数据记录", "报警记录"};
    for (int i = 0; i < captions.size(); ++i)
        tabs.addTab(i == tab ? &page : new QWidget, captions[i]);
    tabs.setCurrentIndex(tab);
    tabs.resize(1200, 640);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    // Gives the event loop 100 ms to finish painting after exposure, before the window is grabbed.
    QTest::qWait(100);
    QVERIFY(tabs.grab().save(QDir(Folder).filePath(name)));
    // The page is a local of the caller and must not be deleted by the tab widget when it is
    // destroyed, so it is taken back out of the tab widget first.
    page.setParent(nullptr);
}

void tst_PageScreenshots::pages()
{
    PageSession test;
    MessageLog answers;
    TSimConfig simConfig;
    simConfig.Hold = true;
    simConfig.RecordIntervalS = 0;
    SimBus bus(simConfig);
    QString error;
    QVERIFY2(bus.Open(&error), qPrintable(error));
    TSession &session = test.Session;
    session.Port = bus.PortNumber();
    bus.Engine().Modify(1, [](TSimPack &p) { p.BarCode = QByteArray(13, ' ') + "VM48100-2210-0042"; });
    bus.Engine().Prefill(1, 0, 60);

    TFramePackParameter parameters(session);
    parameters.ResetPage();
    parameters.ShowParameters(session.DevInfo->GetParameters(1));
    parameters.ApplyTexts();
    parameters.findChild<QPushButton *>("BtnReadParameter")->click();
    parameters.WaitForCommand();
    // Index 3 is the fourth caption, the parameter tab, so the page is shown under its own title.
    Save(parameters, 3, "parameters.png");

    TFramePackConfig config(session);
    config.ResetPage();
    config.ApplyTexts();
    // Each read waits for its command before the next button is clicked, so the reads run one
    // after another.
    for (const char *read : {"BtnReadDateTime", "BtnReadCapacity", "BtnReadBarCode", "BtnReadDischargeAccumulating"}) {
        config.findChild<QPushButton *>(read)->click();
        config.WaitForCommand();
    }
    Save(config, 4, "config.png");

    TFramePackAlarmDataInfo alarms(session);
    alarms.ResetPage();
    alarms.PreparePage();
    alarms.SetTickInterval(0);
    session.ActivePage = TFramePackAlarmDataInfo::Tab;
    alarms.findChild<QPushButton *>("BtnRead")->click();
    // Polls for up to 60 s until the page stops reading.
    QTRY_VERIFY_WITH_TIMEOUT(!alarms.Reading(), 60000);
    Save(alarms, 6, "history.png");
}
QTEST_MAIN(tst_PageScreenshots)
#include "tst_PageScreenshots.moc"
