// Small window helpers as real widgets: a status-bar panel that shows its
// widest value whole or shortens it with the whole text as tool tip, the
// place of a second window beside the main one, and the round steps of the
// cell chart's voltage scale.

#include "widgets/CellBarChart.h"
#include "widgets/StatusPanel.h"
#include "widgets/WindowPlacement.h"
#include "widgets/OnDemand.h"
#include "link/LinkTrace.h"
#include "model/TextIds.h"
#include "model/TraceFormat.h"
#include "model/TextOper.h"
#include "core/UPSDef.h"
#include "model/Session.h"
#include "model/WidestValues.h"

#include <QHBoxLayout>
#include <QtTest>

class tst_WindowFinish : public QObject
{
    Q_OBJECT

private slots:
    void statusPanelShowsItsWidestValue();
    void statusPanelShortensWhenNarrow();
    void placeBeside_data();
    void placeBeside();
    void roundStep_data();
    void roundStep();
    void closedPortMessage_data();
    void closedPortMessage();
    void traceFileLineInOneLanguage_data();
    void traceFileLineInOneLanguage();
};

void tst_WindowFinish::statusPanelShowsItsWidestValue()
{
    // In a bar with room, the panel takes the width of its widest value.
    QWidget bar;
    auto *layout = new QHBoxLayout(&bar);
    auto *panel = new TStatusPanel(WidestValues::DeviceCode(), 200);
    layout->addWidget(panel);
    layout->addStretch(1);
    bar.resize(1200, 30);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    panel->setText(WidestValues::DeviceCode());
    QVERIFY(panel->width() > panel->fontMetrics().horizontalAdvance(WidestValues::DeviceCode()));
    QCOMPARE(panel->ShownText(), WidestValues::DeviceCode());
    QVERIFY(!panel->IsElided());
    QCOMPARE(panel->toolTip(), QString());
}

void tst_WindowFinish::statusPanelShortensWhenNarrow()
{
    TStatusPanel panel(WidestValues::DeviceCode(), 60);
    panel.resize(80, 20);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.setText(WidestValues::DeviceCode());
    QVERIFY(panel.IsElided());
    QVERIFY(panel.ShownText().endsWith(QChar(0x2026)));
    QCOMPARE(panel.toolTip(), WidestValues::DeviceCode());
    QCOMPARE(panel.text(), WidestValues::DeviceCode());
    // Wide again: whole, no tool tip.
    panel.resize(panel.sizeHint());
    QVERIFY(!panel.IsElided());
    QCOMPARE(panel.toolTip(), QString());
    QVERIFY(panel.minimumSizeHint().width() <= 60);
}

void tst_WindowFinish::placeBeside_data()
{
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("expected");
    const QRect wide(0, 0, 3000, 1200);
    QTest::newRow("room on the right") << QRect(100, 50, 1200, 700) << QSize(1100, 640) << wide << QPoint(1300, 50);
    QTest::newRow("room on the left only") << QRect(1700, 50, 1200, 700) << QSize(1100, 640) << wide << QPoint(600, 50);
    // Neither side: at the screen's edge on the side with more room, over
    // as little of the main window as the screen allows.
    QTest::newRow("small screen, more room right")
        << QRect(200, 100, 1200, 700) << QSize(1100, 640) << QRect(0, 0, 1920, 1080) << QPoint(820, 100);
    QTest::newRow("small screen, more room left")
        << QRect(600, 100, 1200, 700) << QSize(1100, 640) << QRect(0, 0, 1920, 1080) << QPoint(0, 100);
    QTest::newRow("kept on the screen vertically")
        << QRect(0, 900, 800, 600) << QSize(700, 640) << QRect(0, 0, 1920, 1080) << QPoint(800, 440);
    QTest::newRow("window larger than the screen")
        << QRect(0, 0, 800, 600) << QSize(2000, 1200) << QRect(0, 0, 1280, 1024) << QPoint(0, 0);
}

void tst_WindowFinish::placeBeside()
{
    QFETCH(QRect, anchor);
    QFETCH(QSize, size);
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    QCOMPARE(PlaceBeside(anchor, size, screen), expected);
}

void tst_WindowFinish::roundStep_data()
{
    QTest::addColumn<double>("span");
    QTest::addColumn<double>("step");
    QTest::newRow("mV spread of a 255-cell pack") << 378.0 << 100.0;
    QTest::newRow("tiny spread") << 12.0 << 5.0;
    QTest::newRow("exact") << 400.0 << 100.0;
    QTest::newRow("wide with levels") << 1500.0 << 500.0;
    QTest::newRow("just above a step") << 801.0 << 500.0;
    QTest::newRow("nothing") << 0.0 << 1.0;
}

void tst_WindowFinish::roundStep()
{
    QFETCH(double, span);
    QFETCH(double, step);
    QCOMPARE(TCellBarChart::RoundStep(span, 4), step);
}

void tst_WindowFinish::closedPortMessage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("keptOpen");
    for (int language : {0, 1, 2}) {
        QTest::addRow("port closed by the user, language %d", language) << language << false;
        QTest::addRow("link lost while open, language %d", language) << language << true;
    }
}

void tst_WindowFinish::closedPortMessage()
{
    QFETCH(int, language);
    QFETCH(bool, keptOpen);
    const TTextOper texts;
    texts.SetLanguage(language);
    TSession session;
    session.Port = 16;
    session.PortKeptOpen = keptOpen;
    const QString message = OnDemand::PortClosedMessage(session);
    texts.SetLanguage(0);
    if (!keptOpen) {
        TTextOper().SetLanguage(language);
        QCOMPARE(message, TTextOper().GetText(TextId::PortNotOpen));
        TTextOper().SetLanguage(0);
        return;
    }
    // Says what happened, in the current language, naming the port; never
    // that the port is not open while its button reads "close".
    TTextOper().SetLanguage(language);
    const QString lost = TTextOper().GetText(TextId::PortLostReopening);
    const QString notOpen = TTextOper().GetText(TextId::PortNotOpen);
    TTextOper().SetLanguage(0);
    QVERIFY(!lost.isEmpty());
    QVERIFY2(message.startsWith(lost.section(QStringLiteral("%1"), 0, 0) + QStringLiteral("COM16")),
             qPrintable(message));
    QVERIFY2(message.contains(lost.section(QStringLiteral("%1"), 1, 1)), qPrintable(message));
    QVERIFY(!message.contains(notOpen));
}

void tst_WindowFinish::traceFileLineInOneLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("simplified Chinese") << 0;
    QTest::newRow("English") << 1;
    QTest::newRow("traditional Chinese") << 2;
}

void tst_WindowFinish::traceFileLineInOneLanguage()
{
    // The saved trace names the sender in the language of its result text.
    QFETCH(int, language);
    RTraceEntry e;
    e.Source = TraceSource::Polling;
    e.Code = 0;
    e.Address = 1;
    e.Cid2 = 0x42;
    const TTextOper texts;
    texts.SetLanguage(language);
    const QString line = TraceFormat::TextLine(e);
    const QString sender = texts.GetText(TextId::TraceSourcePolling);
    const QString result = texts.GetErrorText(0);
    texts.SetLanguage(0);
    QVERIFY2(line.contains(QStringLiteral("  ") + sender + QStringLiteral("  ")), qPrintable(line));
    QVERIFY2(line.contains(result), qPrintable(line));
    if (language != 1)
        QVERIFY2(!line.contains(QStringLiteral("polling")), qPrintable(line));
}

QTEST_MAIN(tst_WindowFinish)
#include "tst_WindowFinish.moc"
