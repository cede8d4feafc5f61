// Pictures of the parameter, configuration and stored-record pages for the
// documentation. Runs only when VELMORA_SCREENSHOT_DIR names the folder to
// write parameters.png, config.png and history.png into; otherwise skips.

#include "PageTestSupport.h"
#include "pages/PackAlarmDataInfo.h"
#include "pages/PackConfig.h"
#include "pages/PackParameter.h"
#include "pages/ParameterInfo.h"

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
    QString Folder;
};

void tst_PageScreenshots::initTestCase()
{
    Folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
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
    QTest::qWait(100);
    QVERIFY(tabs.grab().save(QDir(Folder).filePath(name)));
    page.setParent(nullptr);
}

void tst_PageScreenshots::pages()
{
    PageGlobals globals;

    TFramePackParameter parameters;
    RParameter set;
    ParameterInfo->InitParameter(1, set);
    for (RParameterKind &kind : set.Items)
        if (kind.Defined && kind.GridLevel > 0)
            kind.Value = Decimal4::FromInt(kind.Limited ? 1 : 3000 + kind.Number);
    for (quint8 n : {180, 183, 185, 186, 200, 201, 202, 203, 230, 231, 232, 233, 244})
        TParameterInfo::SetSwitch(n, true, set);
    TParameterInfo::SetIntValue(20, 1, set);
    parameters.ResetPage();
    parameters.ShowParameters(set);
    parameters.ApplyTexts();
    Save(parameters, 3, "parameters.png");

    TFramePackConfig config;
    config.ResetPage();
    config.ApplyTexts();
    Save(config, 4, "config.png");

    TFramePackAlarmDataInfo alarms;
    alarms.ResetPage();
    alarms.Table().SetDeviceCode("VM48100-2210-0042");
    for (int i = 0; i < 40; ++i) {
        RHistoryRecord r = TDevInfo::ClearAlarmRecord(1);
        r.Time = {2022, 11, quint8(1 + i / 24), quint8(i % 24), 15, 0};
        r.WorkState = quint8(i % 3);
        r.Voltage = Decimal4::FromScaled(532 - i, 100, 1000);
        r.Current = Decimal4::FromScaled(i % 3 == 2 ? -1250 : 800, 10, 1000);
        r.SOC = quint8(90 - i);
        r.AlarmCode = quint8(1 + i % 36);
        for (int c = 0; c < 16; ++c)
            r.CellVoltage[std::size_t(c)] = quint16(3300 + (c * 7 + i) % 40);
        for (int t = 0; t < 4; ++t)
            r.Temperature[std::size_t(t)] = Decimal4::FromInt(24 + t);
        r.AmbientTemperature = Decimal4::FromInt(23);
        r.FetTemperature = Decimal4::FromInt(30);
        alarms.AddRecordRow(r);
    }
    Save(alarms, 6, "history.png");
}

QTEST_MAIN(tst_PageScreenshots)
#include "tst_PageScreenshots.moc"
