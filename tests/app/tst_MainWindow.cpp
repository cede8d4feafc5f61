// The main window as the user meets it: started on a temporary program folder
// (BMS.ini) with the pack simulator on a pseudo-terminal named by
// VELMORA_PORTS, polling for real. The exchanges reach the simulator in
// memory (LiveBus::InMemory), so none can time out on a loaded machine, and
// the polling loop's pauses go through a LoopPacer: short, counted, and held
// where a test looks at a state the loop passes through, so no test depends
// on how fast the machine is. Message boxes are answered by a hook.

#include "LiveBus.h"
#include "LoopPacer.h"
#include "app/Main.h"
#include "pages/PackAlarm.h"
#include "pages/PackCellVoltage.h"
#include "pages/PackHead.h"
#include "pages/PackInfo.h"
#include "pages/PackDataMonitor.h"
#include "pages/RealTimeData.h"
#include "pages/TrendsPage.h"
#include "pages/MonitorModel.h"
#include "widgets/LiveGrid.h"
#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "platform/SerialPorts.h"
#include "model/Session.h"
#include "widgets/MessageBox.h"
#include "widgets/CellBarChart.h"
#include "widgets/CellOverview.h"
#include "widgets/StatusPanel.h"
#include "model/WidestValues.h"
#include <QTabBar>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QTimer>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include "pages/PackAlarmDataInfo.h"
#include "pages/PackWorkDataInfo.h"
#include "pages/PackConfig.h"
#include "pages/PackParameter.h"
#include <QtTest>

#include <condition_variable>
#include <mutex>

namespace {

using Request = LiveBus::Request;
constexpr quint8 A = LiveBus::CidAnalog;
constexpr quint8 L = LiveBus::CidAlarm;
constexpr quint8 BarCode = LiveBus::CidBarCode;

struct Message
{
    QString Text;
    bool Question;
    QMessageBox::Icon Icon = QMessageBox::Information;
};

QStringList itemsOf(const QComboBox &box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

QString cell(const QTableView &view, int row, int column) { return view.model()->index(row, column).data().toString(); }

bool lastRequestIs(const LiveBus &bus, Request request)
{
    const QList<Request> seen = bus.Requests();
    return !seen.isEmpty() && seen.last() == request;
}

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsInSimplifiedChinese();
    void startLanguage_data();
    void startLanguage();
    void startPort_data();
    void startPort();
    void packCountField_data();
    void packCountField();
    void autoPollsBothPacks();
    void silentPackTwoRecovers();
    void answerForAnotherPackIsAFailure();
    void livePanelsShowThePolledPack();
    void bannerAndValuesNameTheSamePack();
    void valuesOfALostLinkLookStale();
    void lastGoodReadingIsThePacksOwn();
    void parameterTabStopsPollingAfterTheSweep();
    void onDemandPagesAreHostedInTheirTabs();
    void monitorAndLogPagesFollowThePolling();
    void portButtonClosesAndReopens();
    void closingPortWaitsForPageCommand();
    void failedOpenSaysWhy();
    void lockButton();
    void passwordField();
    void passwordChange();
    void languageSwitch();
    void logFileOnAFullDisk();
    void closeWithCancelThenOk();

private:
    void writeIni(const QMap<QString, QVariant> &keys);
    QVariant iniValue(const QString &key) const;
    void openWindow(const QMap<QString, QVariant> &keys = {});
    void pickPack(int index);
    // Holds the polling loop at the first pause for which `when` is true.
    void holdAt(LoopPacer::Condition when);
    // ... at the next pause after a read (analog or alarm) once `sent` holds.
    void holdAfterRead(std::function<bool()> sent);

    QTemporaryDir home;
    QTemporaryDir config;
    std::unique_ptr<LiveBus> bus;
    std::unique_ptr<LoopPacer> pacer;
    // The run's state, as the program creates it; every window of the test uses it.
    TSession session;
    std::unique_ptr<TMainForm> form;
    QList<Message> messages;
    int answer = QMessageBox::Ok;
};

void tst_MainWindow::initTestCase()
{
    qputenv("VELMORA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    SetMessageBoxHook([this](QMessageBox::Icon icon, const QString &text, bool question) {
        messages.append({text, question, icon});
        return question ? answer : int(QMessageBox::Ok);
    });
}

void tst_MainWindow::init()
{
    messages.clear();
    answer = QMessageBox::Ok;
    QFile::remove(home.filePath("BMS.ini"));
    QDir(home.filePath("Data")).removeRecursively();
    bus = std::make_unique<LiveBus>();
    QVERIFY(bus->Start());
    qputenv("VELMORA_PORTS", bus->DevicePath().toLocal8Bit());
    SetDefaultLinkPort(&bus->InMemory());
    pacer = std::make_unique<LoopPacer>();
}

void tst_MainWindow::cleanup()
{
    if (pacer)
        pacer->Release(); // a held loop could not end
    form.reset();
    pacer.reset();
    SetDefaultLinkPort(nullptr);
    bus.reset();
    TTextOper().SetLanguage(0);
}

void tst_MainWindow::writeIni(const QMap<QString, QVariant> &keys)
{
    QSettings ini(home.filePath("BMS.ini"), QSettings::IniFormat);
    for (auto it = keys.begin(); it != keys.end(); ++it)
        ini.setValue("BMS/" + it.key(), it.value());
}

QVariant tst_MainWindow::iniValue(const QString &key) const
{
    return QSettings(home.filePath("BMS.ini"), QSettings::IniFormat).value("BMS/" + key);
}

void tst_MainWindow::openWindow(const QMap<QString, QVariant> &keys)
{
    writeIni(keys);
    form = std::make_unique<TMainForm>(session, nullptr, pacer->Pacer());
    form->show();
}

void tst_MainWindow::holdAt(LoopPacer::Condition when)
{
    pacer->HoldAt(std::move(when));
    QTRY_VERIFY_WITH_TIMEOUT(pacer->Held(), 30000);
}

void tst_MainWindow::holdAfterRead(std::function<bool()> sent)
{
    holdAt([sent = std::move(sent)](TPollPause pause) { return pause == TPollPause::Step && sent(); });
}

void tst_MainWindow::pickPack(int index)
{
    form->ComboBoxExt2->setCurrentIndex(index);
    emit form->ComboBoxExt2->activated(index);
}

void tst_MainWindow::startsInSimplifiedChinese()
{
    openWindow({{"TextKind", 1}});
    // Nothing has been polled yet: no "last good reading --".
    QCOMPARE(form->StatePanel->text(), QString());
    QVERIFY(!form->ShowsStaleValues());
    QCOMPARE(session.TextKind.load(), quint8(0));
    QCOMPARE(iniValue("TextKind").toInt(), 0);
    QCOMPARE(form->size(), QSize(1200, 700));
    QCOMPARE(form->windowTitle(), QString("VELMORA (256 x 48)   ( V3.81 2022-11-10 )"));
    const QStringList tabs{"实时监控", "并联监控", "实时数据", "趋势", "参数信息", "系统配置", "数据记录", "报警记录"};
    QCOMPARE(form->PageControl1->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i)
        QCOMPARE(form->PageControl1->tabText(i), tabs[i]);
    QCOMPARE(form->PageControl1->currentIndex(), 0);
    QCOMPARE(form->GroupTemperature->title(), QString("温度 (℃)"));
    QCOMPARE(form->GroupCellVoltage->title(), QString("单体电压 (mV)"));
    QCOMPARE(form->GroupBattery->title(), QString("电池信息"));
    QCOMPARE(form->Label2->text(), QString("Pack数量"));
    QVERIFY(form->RadioButton1->isChecked());
    QVERIFY(form->RadioButton3->isHidden());
    QCOMPARE(form->Edit2->text(), QString("1"));
    QCOMPARE(itemsOf(*form->ComboBoxExt2), QStringList{"01"});
    QCOMPARE(form->PageControl2->count(), 1);
    QCOMPARE(form->PageControl2->tabText(0), QString("PackNo.01"));
    QCOMPARE(form->PageControl2->tabPosition(), QTabWidget::South);
    // At least the design widths, and the device code panel as wide as the
    // protocol's longest code.
    QVERIFY(form->StatusPanel[0]->width() >= 150);
    QVERIFY(form->StatusPanel[1]->width() >= 100);
    QVERIFY(form->StatusPanel[2]->width() >= 200);
    QVERIFY(form->StatusPanel[3]->width() >= 50);
    form->StatusPanel[2]->setText(WidestValues::DeviceCode());
    QVERIFY(!form->StatusPanel[2]->IsElided());

    // The port last used is opened and polling starts.
    QVERIFY(!form->ComboBoxExt1->isEnabled());
    QCOMPARE(form->BtnCom->text(), TTextOper().GetText(13584));
    QCOMPARE(iniValue("Port").toInt(), int(session.Port));
    QCOMPARE("/dev/" + COM_DeviceName(session.Port), bus->DevicePath());
    holdAfterRead([this] { return bus->Count(1, A) >= 2; });
    QCOMPARE(form->LinkState(), LinkOk);
    pacer->Release();
    QVERIFY(messages.isEmpty());
}

void tst_MainWindow::startLanguage_data()
{
    QTest::addColumn<int>("saved"); // TextKind in BMS.ini
    QTest::addColumn<int>("asked"); // --lang, -1 none
    QTest::addColumn<int>("shown");
    QTest::newRow("English saved: simplified Chinese") << 1 << -1 << 0;
    QTest::newRow("traditional saved: traditional") << 2 << -1 << 2;
    QTest::newRow("--lang tw") << 0 << 2 << 2;
    QTest::newRow("--lang en over traditional") << 2 << 1 << 1;
    QTest::newRow("--lang zh over traditional") << 2 << 0 << 0;
}

void tst_MainWindow::startLanguage()
{
    QFETCH(int, saved);
    QFETCH(int, asked);
    QFETCH(int, shown);
    writeIni({{"TextKind", saved}});
    form = std::make_unique<TMainForm>(session, nullptr, pacer->Pacer(), asked);
    QCOMPARE(int(session.TextKind), shown);
    QCOMPARE(iniValue("TextKind").toInt(), shown);
    // The two visible buttons as they are; traditional Chinese checks neither.
    QVERIFY(form->RadioButton3->isHidden());
    QCOMPARE(form->RadioButton1->isChecked(), shown == 0);
    QCOMPARE(form->RadioButton2->isChecked(), shown == 1);
    const QString tab = form->PageControl1->tabText(0);
    const QString caption = form->GroupBattery->title();
    for (int kind : {0, 1, 2}) {
        TTextOper().SetLanguage(kind);
        const bool same = tab == TTextOper().GetText(TextId::TabLiveMonitor)
            && caption == TTextOper().GetText(TextId::GroupBatteryInfo);
        QCOMPARE(same, kind == shown);
    }
    TTextOper().SetLanguage(shown);
    // A click on a visible button leaves traditional Chinese.
    form->RadioButton1->click();
    QCOMPARE(int(session.TextKind), 0);
    QCOMPARE(iniValue("TextKind").toInt(), 0);
}

void tst_MainWindow::startPort_data()
{
    QTest::addColumn<int>("saved"); // Port of BMS.ini: 0 none, -1 the simulator's
    QTest::newRow("no port saved") << 0;
    QTest::newRow("saved port not present") << 16;
    QTest::newRow("saved port present") << -1;
}

void tst_MainWindow::startPort()
{
    QFETCH(int, saved);
    QMap<QString, QVariant> keys;
    if (saved == -1)
        saved = COM_AddDevice(bus->DevicePath());
    if (saved != 0)
        keys["Port"] = saved;
    openWindow(keys);
    QCOMPARE("/dev/" + COM_DeviceName(session.Port), bus->DevicePath());
    QTRY_VERIFY_WITH_TIMEOUT(bus->Count(1, A) >= 1, 10000);
}

void tst_MainWindow::packCountField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("packs");
    QTest::newRow("17 becomes 16") << "17"
                                   << "16" << 16 << QStringList{"01", "02", "03", "04", "05", "06", "07", "08",  "09",
                                                                "10", "11", "12", "13", "14", "15", "16", "Auto"};
    QTest::newRow("5 packs") << "5"
                             << "5" << 5 << QStringList{"01", "02", "03", "04", "05", "Auto"};
    QTest::newRow("0 counts as 1 and stays") << "0"
                                             << "0" << 1 << QStringList{"01"};
    QTest::newRow("2") << "2"
                       << "2" << 2 << QStringList{"01", "02", "Auto"};
    QTest::newRow("letters are discarded") << "a2b"
                                           << "2" << 2 << QStringList{"01", "02", "Auto"};
    QTest::newRow("empty counts as 1") << ""
                                       << "" << 1 << QStringList{"01"};
}

void tst_MainWindow::packCountField()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, count);
    QFETCH(QStringList, packs);
    openWindow({{"PackCount", 2}, {"PackRead", 2}});
    form->Edit2->clear();
    QTest::keyClicks(form->Edit2, typed);
    QCOMPARE(form->Edit2->text(), shown);
    QCOMPARE(int(session.PackCount), count);
    QCOMPARE(iniValue("PackCount").toInt(), count);
    QCOMPARE(itemsOf(*form->ComboBoxExt2), packs);
    // The selection itself is kept until a pack is picked.
    QCOMPARE(session.SelectedPack.load(), quint8(2));
}

void tst_MainWindow::autoPollsBothPacks()
{
    openWindow({{"PackCount", 2}, {"PackRead", 255}});
    QCOMPARE(itemsOf(*form->ComboBoxExt2), (QStringList{"01", "02", "Auto"}));
    QCOMPARE(form->ComboBoxExt2->currentText(), QString("Auto"));
    for (int i = TabIndex(FirstOnDemandPage); i < TMainForm::PageCount; ++i)
        QVERIFY(!form->PageControl1->isTabVisible(i));
    QVERIFY(form->PageControl1->isTabVisible(2));
    QVERIFY(form->PageControl1->isTabVisible(3)); // trends of every pack
    QCOMPARE(form->PageControl2->count(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(bus->Count(1, A) >= 2 && bus->Count(2, A) >= 2, 15000);
    QVERIFY(bus->Count(1, L) >= 1 && bus->Count(2, L) >= 1);

    // Picking "02": all tabs back, address label 1, and only pack 2 polled from the next sweep.
    pickPack(1);
    QCOMPARE(session.SelectedAddress.load(), quint8(2));
    QCOMPARE(form->Label6->text(), QString("1"));
    QCOMPARE(iniValue("PackRead").toInt(), 2);
    for (int i = 0; i < TMainForm::PageCount; ++i)
        QVERIFY(form->PageControl1->isTabVisible(i));
    bus->ClearRequests();
    QTRY_VERIFY_WITH_TIMEOUT(bus->Count(2, A) >= 3, 15000);
    // The sweep under way may still finish pack 1's reads; from pack 2's
    // next analog read on, every request is for pack 2.
    const QList<Request> seen = bus->Requests();
    const qsizetype from = seen.indexOf(Request{2, A});
    QVERIFY(from >= 0);
    for (qsizetype i = from; i < seen.size(); ++i)
        QCOMPARE(seen[i], (Request{2, (i - from) % 2 == 0 ? A : L}));

    // "Auto" again: the address label is emptied at once, the tabs hide again.
    pickPack(2);
    QCOMPARE(form->Label6->text(), QString());
    QVERIFY(!form->PageControl1->isTabVisible(TabIndex(FirstOnDemandPage)));
    QCOMPARE(iniValue("PackRead").toInt(), 255);
}

void tst_MainWindow::silentPackTwoRecovers()
{
    bus->Sim().SetPresent(2, false);
    openWindow({{"PackCount", 2}, {"PackRead", 255}});
    // Pack 1's identity is read first, then its values come with it.
    holdAfterRead([this] { return lastRequestIs(*bus, {1, A}); });
    QCOMPARE(bus->Requests().mid(0, 2), (QList<Request>{{1, BarCode}, {1, LiveBus::CidDevInfo}}));
    QVERIFY(!form->StatusText(1).isEmpty());
    QVERIFY(!form->StatusText(2).isEmpty()); // device code of pack 1
    QCOMPARE(form->LinkState(), LinkOk);
    pacer->Release();

    // Pack 2 does not answer: its identity read fails first, then the port is
    // re-opened: red, and the code with its error text.
    holdAt([](TPollPause pause) { return pause == TPollPause::Recovery; });
    QCOMPARE(bus->Count(2, A), 0);
    QVERIFY2(form->StatusText(3).startsWith("175--"), qPrintable(form->StatusText(3)));
    QCOMPARE(form->LinkState(), LinkFault);
    pacer->Release();
    holdAfterRead([this] { return lastRequestIs(*bus, {2, A}); });
    QVERIFY2(form->StatusText(3).startsWith("175--"), qPrintable(form->StatusText(3)));
    QCOMPARE(form->LinkState(), LinkFault);
    QCOMPARE(form->StatusText(2), QString());
    pacer->Release();

    // The next cycle of pack 1 reads its identity again; its values come with it.
    holdAfterRead([this] { return bus->Count(1, BarCode) >= 2 && lastRequestIs(*bus, {1, L}); });
    QCOMPARE(form->StatusText(3), QString());
    QCOMPARE(form->LinkState(), LinkOk);
    QVERIFY(!form->StatusText(1).isEmpty());
    QVERIFY(!form->StatusText(2).isEmpty());
    QCOMPARE(form->FramePackHead1->Text(), QString("Pack No. 01"));
}

// With "Auto" the banner, the address label and the values shown always
// belong to the same pack, at any moment the window is looked at, also while
// one pack is silent.
void tst_MainWindow::bannerAndValuesNameTheSamePack()
{
    bus->Sim().SetPresent(2, false);
    openWindow({{"PackCount", 2}, {"PackRead", 255}});
    int samples = 0;
    QSet<quint8> seen;
    QStringList wrong;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        const quint8 shown = form->FramePackInfo1->Model().ShownPack();
        if (shown == 0)
            return;
        ++samples;
        seen.insert(shown);
        const QString banner = QStringLiteral("Pack No. %1").arg(shown, 2, 10, QLatin1Char('0'));
        if (form->FramePackHead1->Text() != banner || form->Label6->text() != QString::number(shown - 1))
            wrong << form->FramePackHead1->Text() + " / " + form->Label6->text() + " over pack "
                    + QString::number(shown);
    });
    look.start(15);
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() == 2 && samples > 10 && bus->Count(1, A) >= 3 && bus->Count(2, A) >= 2, 60000);
    look.stop();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
}

// When the pack stops answering, the values on screen turn grey and the
// status bar gives the time of the last good reading; live again once it
// answers. An on-demand page says that polling is paused.
void tst_MainWindow::valuesOfALostLinkLookStale()
{
    openWindow({{"PackCount", 1}, {"PackRead", 1}});
    const QModelIndex voltage = form->FramePackInfo1->Grid()->model()->index(0, 1);
    holdAfterRead([this] { return lastRequestIs(*bus, {1, L}); });
    QCOMPARE(form->LinkState(), LinkOk);
    QVERIFY(!form->ShowsStaleValues());
    QCOMPARE(voltage.data(Qt::ForegroundRole).value<QColor>(), LiveGrid::TextColour);
    QCOMPARE(form->StatePanel->text(), QString());
    const QDateTime lastGood = session.DevInfo->GetAnalog(1).UpdateTime;
    pacer->Release();

    bus->Sim().SetPresent(1, false);
    QTRY_VERIFY_WITH_TIMEOUT(form->ShowsStaleValues(), 15000);
    QCOMPARE(voltage.data(Qt::ForegroundRole).value<QColor>(), LiveGrid::StaleColour);
    // The model holds the cleared record of the failed read; the panel keeps
    // the last good reading, greyed, not zeros.
    QCOMPARE(session.DevInfo->GetAnalog(1).Voltage, Decimal4());
    const QString shownVoltage = voltage.data().toString();
    QVERIFY2(!shownVoltage.isEmpty() && shownVoltage != QStringLiteral("0.000"), qPrintable(shownVoltage));
    const QString state = form->StatePanel->text();
    QVERIFY2(state.contains(QRegularExpression("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")), qPrintable(state));
    QVERIFY(lastGood.isValid());
    QVERIFY(QDateTime::fromString(state.right(19), "yyyy-MM-dd hh:mm:ss") >= lastGood.addSecs(-1));
    // Everything of the pack greys alike: values, alarm and protection boxes,
    // the cell chart and its summary.
    QVERIFY(form->FramePackAlarm1->IsStale());
    QCOMPARE(TFramePackAlarm::CaptionColour(*form->FramePackAlarm1->Box(Flag::CfetOn)), LiveGrid::StaleColour);
    QVERIFY(form->FrameCellOverview1->IsStale());
    QVERIFY(form->FrameCellOverview1->Chart->IsStale());

    bus->Sim().SetPresent(1, true);
    QTRY_VERIFY_WITH_TIMEOUT(!form->ShowsStaleValues(), 20000);
    QCOMPARE(form->StatePanel->text(), QString());
    QCOMPARE(voltage.data(Qt::ForegroundRole).value<QColor>(), LiveGrid::TextColour);
    QVERIFY(!form->FramePackAlarm1->IsStale());
    QVERIFY(!form->FrameCellOverview1->IsStale());
    QVERIFY(!form->FrameCellOverview1->Chart->IsStale());

    form->PageControl1->setCurrentIndex(TabIndex(FirstOnDemandPage));
    QCOMPARE(form->StatePanel->text(), TTextOper().GetText(TextId::PollingPaused));
    form->PageControl1->setCurrentIndex(0);
    QCOMPARE(form->StatePanel->text(), QString());
}

void tst_MainWindow::lastGoodReadingIsThePacksOwn()
{
    // Pack 2 never answers. Picked after pack 1 has answered, it shows no
    // time of pack 1's: its own last good reading is "--", and the model
    // keeps each pack's last good records apart.
    bus->Sim().SetPresent(2, false);
    openWindow({{"PackCount", 2}, {"PackRead", 1}});
    holdAfterRead([this] { return bus->Count(1, L) >= 1; });
    QVERIFY(!form->ShowsStaleValues());
    QCOMPARE(session.DevInfo->GetLastGoodAnalog(1).PackNo, quint8(1));
    QVERIFY(session.DevInfo->GetLink(1).LastGood.isValid());
    pacer->Release();
    pickPack(1);
    QCOMPARE(form->FramePackHead1->Text(), QString("Pack No. 02"));
    QTRY_VERIFY_WITH_TIMEOUT(form->ShowsStaleValues(), 30000);
    QVERIFY2(form->StatePanel->text().endsWith(QStringLiteral("--")), qPrintable(form->StatePanel->text()));
    QCOMPARE(session.DevInfo->GetLastGoodAnalog(2).PackNo, quint8(0));
    QVERIFY(!session.DevInfo->GetLink(2).LastGood.isValid());
    // Back to pack 1: its own time again, once it has answered.
    pickPack(0);
    QTRY_VERIFY_WITH_TIMEOUT(!form->ShowsStaleValues(), 30000);
    QCOMPARE(form->StatePanel->text(), QString());
}

void tst_MainWindow::answerForAnotherPackIsAFailure()
{
    // A controller that answers for another pack number: no healthy-looking
    // values, but the code and its text in the status bar and a red link.
    bus->Sim().SetFaultRate(TSimFault::WrongPack, 1.0);
    openWindow({{"PackCount", 1}, {"PackRead", 1}});
    holdAfterRead([this] { return bus->Count(1, A) >= 1; }); // between the reads
    QVERIFY2(form->StatusText(3).startsWith("172--"), qPrintable(form->StatusText(3)));
    QCOMPARE(form->LinkState(), LinkFault);
    QVERIFY(form->ShowsStaleValues());
}

void tst_MainWindow::livePanelsShowThePolledPack()
{
    openWindow({{"PackCount", 2}, {"PackRead", 2}});
    quint16 cell1 = 0;
    int soh = 0;
    bus->Sim().Inspect(2, [&](const TSimPack &p) {
        cell1 = p.CellMv[0];
        soh = p.Soh;
    });
    QTRY_COMPARE_WITH_TIMEOUT(cell(*form->FramePackCellVoltage1->Grid(), 1, 1), QString::number(cell1), 10000);
    QCOMPARE(form->FramePackHead1->Text(), QString("Pack No. 02"));
    QCOMPARE(cell(*form->FramePackCellVoltage1->Grid(), 1, 1), QString::number(cell1));
    QCOMPARE(cell(*form->FramePackCellVoltage1->Grid(), 1, 0), QString("V01"));
    QCOMPARE(cell(*form->FramePackInfo1->Grid(), 3, 1), QString::number(soh));
    QCOMPARE(cell(*form->FramePackInfo1->Grid(), 0, 2), QString("V"));
    QTRY_VERIFY_WITH_TIMEOUT(!form->StatusText(0).isEmpty() && !form->StatusText(1).isEmpty(), 10000);
    QCOMPARE(form->Label6->text(), QString("1"));

    // The alarm panel follows the pack's flags.
    bus->Sim().Modify(2, [](TSimPack &p) { p.CurrentA = 5.0; });
    QTRY_VERIFY_WITH_TIMEOUT(form->FramePackAlarm1->Box(Flag::Charging)->isChecked(), 10000);
}

void tst_MainWindow::parameterTabStopsPollingAfterTheSweep()
{
    openWindow({{"PackCount", 2}, {"PackRead", 1}});
    QTRY_VERIFY_WITH_TIMEOUT(bus->Count(1, A) >= 1, 10000);
    form->PageControl1->setCurrentIndex(TabIndex(TFramePackParameter::Tab));
    QVERIFY(session.ActivePage.load() == TFramePackParameter::Tab);
    // The sweep under way (which may just have begun) completes with its alarm
    // read; then the thread only idles.
    QTRY_VERIFY_WITH_TIMEOUT(pacer->Count(TPollPause::Idle) >= 1, 10000);
    const int sent = bus->Count();
    QCOMPARE(bus->Requests().last(), (Request{1, L}));
    QTRY_VERIFY_WITH_TIMEOUT(pacer->Count(TPollPause::Idle) >= 4, 10000);
    QCOMPARE(bus->Count(), sent);
    form->PageControl1->setCurrentIndex(0);
    QVERIFY(session.ActivePage.load() == EMainTab::LiveMonitor);
    QTRY_VERIFY_WITH_TIMEOUT(bus->Count() > sent, 10000);
}

void tst_MainWindow::onDemandPagesAreHostedInTheirTabs()
{
    openWindow({{"PackCount", 1}, {"PackRead", 1}});
    const QList<QPair<int, QWidget *>> pages = {{3, form->FrameTrends1},
                                                {4, form->FramePackParameter1},
                                                {5, form->FramePackConfig1},
                                                {6, form->FramePackWorkDataInfo1},
                                                {7, form->FramePackAlarmDataInfo1}};
    for (const auto &[index, frame] : pages) {
        QVERIFY(frame);
        QCOMPARE(frame->parentWidget(), form->Pages[index]);
    }
    // Tab 4 shows the stored parameter set of the selected pack, one row per grid entry.
    form->PageControl1->setCurrentIndex(4);
    const auto *grid = form->FramePackParameter1->findChild<QTableView *>(QStringLiteral("StringGrid1"));
    QVERIFY(grid);
    QVERIFY(grid->model()->rowCount() >= 55);
    QVERIFY(form->FramePackParameter1->isVisible());
    form->PageControl1->setCurrentIndex(0);
}

void tst_MainWindow::monitorAndLogPagesFollowThePolling()
{
    openWindow({{"PackCount", 2}, {"PackRead", 255}});
    QCOMPARE(form->LogViews().size(), 2);
    QCOMPARE(form->LogViews()[1]->PagePack(), quint8(2));
    // Every analog read lands on its pack's log page, whatever tab is shown.
    QTRY_VERIFY_WITH_TIMEOUT(
        form->LogViews()[0]->Model().rowCount() >= 1 && form->LogViews()[1]->Model().rowCount() >= 1, 15000);

    // Tab 1: the monitor shows both packs side by side and follows the polling.
    form->PageControl1->setCurrentIndex(1);
    QVERIFY(session.ActivePage.load() == EMainTab::ParallelMonitor);
    const QAbstractItemModel *monitor = form->FramePackDataMonitor1->Grid()->model();
    QCOMPARE(monitor->columnCount(), TPackMonitorModel::FixedColumns + 2);
    QTRY_VERIFY_WITH_TIMEOUT(!monitor->index(0, TPackMonitorModel::PackColumn(2)).data().toString().isEmpty(), 10000);
    QVERIFY(!monitor->index(0, TPackMonitorModel::PackColumn(1)).data().toString().isEmpty());

    // One pack fewer: picking a pack rebuilds the log pages for the new count.
    form->PageControl1->setCurrentIndex(0);
    form->Edit2->setText("1");
    pickPack(0);
    QCOMPARE(form->LogViews().size(), 1);
    QCOMPARE(form->PageControl2->count(), 1);
}

void tst_MainWindow::failedOpenSaysWhy()
{
    // A regular file given as a device: the start-up open fails quietly, a
    // click on the port button says the reason.
    const QString file = home.filePath("not-a-port");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    SetDefaultLinkPort(nullptr);
    qputenv("VELMORA_PORTS", file.toLocal8Bit());
    openWindow({{"TextKind", 1}});
    QVERIFY(!session.DevInfo->IsSerialOpen(session.Port));
    QVERIFY(messages.isEmpty());
    form->BtnCom->click();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.front().Text.contains(TTextOper().GetText(TextId::PortNotSerial)),
             qPrintable(messages.front().Text));
    QVERIFY(messages.front().Text.contains(TTextOper().GetText(TextId::PortNotOpen)));
    QCOMPARE(messages.front().Icon, QMessageBox::Critical); // a failure, not information
}

// A parameter read under way when the port is closed ends, with its result
// shown, before the port closes: the close waits for it rather than cutting
// it off. The read is held at the in-memory port until the close has begun.
void tst_MainWindow::closingPortWaitsForPageCommand()
{
    openWindow({{"PackCount", 1}, {"PackRead", 1}});
    holdAfterRead([this] { return bus->Count(1, L) >= 1; });
    QCOMPARE(form->LinkState(), LinkOk);
    pacer->Release();
    form->PageControl1->setCurrentIndex(TabIndex(TFramePackParameter::Tab));
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    bus->SetBeforeAnswer([&](const QByteArray &request) {
        if (request.mid(7, 2) != "47")
            return;
        std::unique_lock lock(mutex);
        held = true;
        changed.wait(lock, [&] { return released; });
    });
    const auto release = [&] {
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    };
    const auto isHeld = [&] {
        const std::lock_guard lock(mutex);
        return held;
    };
    form->FramePackParameter1->BtnReadParameterClick();
    QTRY_VERIFY_WITH_TIMEOUT(isHeld(), 10000);
    QVERIFY(form->FramePackParameter1->CommandRunning());
    // Let go once the close is under way and the polling thread has ended.
    QTimer letGo;
    letGo.setInterval(0);
    QObject::connect(&letGo, &QTimer::timeout, form.get(), [&] {
        if (!form->PollingRunning()) {
            release();
            letGo.stop();
        }
    });
    QVERIFY(form->PollingRunning());
    letGo.start();
    form->BtnCom->click();
    const bool ended = !form->FramePackParameter1->CommandRunning();
    release(); // never leave the worker held, whatever the outcome
    form->FramePackParameter1->WaitForCommand();
    bus->SetBeforeAnswer({});
    QVERIFY(ended);
    QVERIFY(!session.DevInfo->IsSerialOpen(session.Port));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.front().Text, TTextOper().GetText(TextId::OperationSucceeded));
    form->PageControl1->setCurrentIndex(0);
}

void tst_MainWindow::portButtonClosesAndReopens()
{
    openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!form->StatusText(1).isEmpty() && !form->StatusText(2).isEmpty(), 10000);
    QTest::mouseClick(form->BtnCom, Qt::LeftButton);
    QCOMPARE(form->BtnCom->text(), QString("打开串口"));
    QVERIFY(form->ComboBoxExt1->isEnabled());
    QVERIFY(!session.DevInfo->IsSerialOpen(session.Port));
    QTRY_VERIFY_WITH_TIMEOUT(!form->PollingRunning(), 10000);
    QCOMPARE(form->LinkState(), LinkFault);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(form->StatusText(i), QString());
    QCOMPARE(session.DevInfo->PolledPack.load(), quint8(0));
    // Nothing polls the closed port. A polling loop pauses after every read,
    // and the first pause from here on holds its loop: opened again, that
    // first pause is the new loop's, so no loop read while the port was closed.
    const int sent = bus->Count();
    const int pauses = pacer->Total();
    pacer->HoldAt([](TPollPause) { return true; });
    QCoreApplication::processEvents(); // what the close left queued
    QVERIFY(!pacer->Held());
    QCOMPARE(bus->Count(), sent);

    // Opened again: polling resumes; the identity panels stay empty (no new identity read).
    QTest::mouseClick(form->BtnCom, Qt::LeftButton);
    QVERIFY(form->PollingRunning());
    QCOMPARE(form->BtnCom->text(), TTextOper().GetText(13584));
    QTRY_VERIFY_WITH_TIMEOUT(pacer->Held(), 30000);
    QCOMPARE(pacer->Total(), pauses + 1);
    pacer->Release();
    holdAfterRead([this, sent] { return bus->Count() >= sent + 4; });
    QCOMPARE(form->LinkState(), LinkOk);
    QCOMPARE(form->StatusText(1), QString());
    QCOMPARE(form->StatusText(2), QString());
    QCOMPARE(form->StatusText(3), QString());
    QCOMPARE(bus->Count(1, BarCode), 1);
}

void tst_MainWindow::lockButton()
{
    openWindow();
    QCOMPARE(form->BtnPack->text(), QString("锁定"));
    QTest::mouseClick(form->BtnPack, Qt::LeftButton);
    QVERIFY(!form->ComboBoxExt2->isEnabled());
    QCOMPARE(form->BtnPack->text(), TTextOper().GetText(13586));
    QTest::mouseClick(form->BtnPack, Qt::LeftButton);
    QVERIFY(form->ComboBoxExt2->isEnabled());
    QCOMPARE(form->BtnPack->text(), QString("锁定"));
    QVERIFY(form->PollingRunning()); // polling goes on with the selection

    // Escape presses the lock button wherever the focus is.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->Edit1->setFocus();
    QTest::keyClick(form->Edit1, Qt::Key_Escape);
    QVERIFY(!form->ComboBoxExt2->isEnabled());
    // Enter ends the typing in a text field or list: the port stays open.
    for (QWidget *field : {static_cast<QWidget *>(form->Edit1), static_cast<QWidget *>(form->Edit2),
                           static_cast<QWidget *>(form->ComboBoxExt1)}) {
        field->setEnabled(true);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY2(session.DevInfo->IsSerialOpen(session.Port), field->metaObject()->className());
    }
    form->ComboBoxExt1->setEnabled(false);
    // A focused push button takes Enter: it is pressed, the port stays open.
    QVERIFY(!form->ComboBoxExt2->isEnabled());
    form->BtnPack->setFocus();
    QTest::keyClick(form->BtnPack, Qt::Key_Return);
    QVERIFY(form->ComboBoxExt2->isEnabled());
    QTest::keyClick(form->BtnPack, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!form->ComboBoxExt2->isEnabled());
    QVERIFY(session.DevInfo->IsSerialOpen(session.Port));
    QVERIFY(form->PollingRunning());
    // Where no control claims it, Enter presses the port button.
    form->PageControl1->tabBar()->setFocus();
    QTest::keyClick(form->PageControl1->tabBar(), Qt::Key_Return);
    QVERIFY(!session.DevInfo->IsSerialOpen(session.Port));
    QCOMPARE(form->BtnCom->text(), QString("打开串口"));
}

void tst_MainWindow::passwordField()
{
    openWindow();
    QCOMPARE(session.Password, QString("QT741852"));
    QTest::keyClicks(form->Edit1, "QT741852");
    QVERIFY(session.Unlocked);
    QCOMPARE(form->Edit1->palette().color(QPalette::Base), QColor(0x00, 0x80, 0x00));
    QTest::keyClicks(form->Edit1, "9");
    QVERIFY(!session.Unlocked);
    QCOMPARE(form->Edit1->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xFF));
    QTest::keyClick(form->Edit1, Qt::Key_Backspace);
    QVERIFY(session.Unlocked);
    form->Edit1->setText("qt741852"); // case counts
    QVERIFY(!session.Unlocked);
    QCOMPARE(form->Edit1->maxLength(), 20);
    QCOMPARE(form->Edit1->echoMode(), QLineEdit::Password);
}

void tst_MainWindow::passwordChange()
{
    openWindow();
    form->SetPasswordDialog([](QWidget *) { return QString(); }); // cancelled
    QTest::mouseClick(form->BtnChange, Qt::LeftButton);
    QVERIFY(messages.isEmpty());
    form->SetPasswordDialog([](QWidget *) { return QString("NEWPASS1"); });
    QTest::mouseClick(form->BtnChange, Qt::LeftButton);
    QCOMPARE(session.Password, QString("NEWPASS1"));
    QCOMPARE(ReadPassword(), QString("NEWPASS1"));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].Text, QString("密码修改成功！"));
    QVERIFY(!session.Unlocked); // the field is not re-evaluated
}

void tst_MainWindow::languageSwitch()
{
    openWindow();
    QTest::mouseClick(form->RadioButton2, Qt::LeftButton);
    QCOMPARE(session.TextKind.load(), quint8(1));
    QCOMPARE(iniValue("TextKind").toInt(), 1);
    QCOMPARE(form->PageControl1->tabText(0), QString("Live monitor"));
    QCOMPARE(form->PageControl1->tabText(2), QString("Real-time data"));
    QCOMPARE(form->GroupTemperature->title(), QString("Temperature (℃)"));
    QCOMPARE(form->GroupCellVoltage->title(), QString("Cell voltage (mV)"));
    QCOMPARE(form->RadioButton1->text(), QString("Chinese"));
    QCOMPARE(form->BtnCom->text(), QString("Close port"));
    QCOMPARE(form->BtnPack->text(), QString("Lock"));
    QCOMPARE(form->Label4->text(), QString("Port"));
    QCOMPARE(form->FramePackAlarm1->Groups()[0]->title(), QString("System state"));
    QCOMPARE(cell(*form->FramePackInfo1->Grid(), 0, 0), QString("Pack voltage"));
    QCOMPARE(cell(*form->FramePackCellVoltage1->Grid(), 0, 0), QString("Highest cell"));
    QTest::mouseClick(form->RadioButton1, Qt::LeftButton);
    QCOMPARE(form->PageControl1->tabText(0), QString("实时监控"));
    QCOMPARE(iniValue("TextKind").toInt(), 0);
}

// The Data folder on a small filesystem of its own, full from the start: the
// status bar says that the log is not reaching its file, with the system's
// reason, in the current language; once space returns the log's file holds
// every row the page shows.
void tst_MainWindow::logFileOnAFullDisk()
{
#if defined(__SANITIZE_THREAD__)
    // Mounting starts a child process; ThreadSanitizer then takes the child's
    // writes on the shared stack for the window thread's and reports every
    // later hand-off to the serial I/O thread as a race. The normal and the
    // ASan suites run this test.
    QSKIP("not under ThreadSanitizer: the mount's child process confuses its view of the stack");
#endif
    const QString data = home.filePath("Data");
    QDir().mkpath(data);
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", data}) != 0)
        QSKIP("a small filesystem cannot be mounted here (needs root)");
    const auto unmount = qScopeGuard([&] {
        form.reset();
        QProcess::execute("umount", {data});
    });
    QFile filler(QDir(data).filePath("filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) { }
    filler.close();

    openWindow();
    auto *panel = form->findChild<QLabel *>("LogFilePanel");
    QVERIFY(panel);
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 15000);
    QVERIFY2(panel->text().startsWith(TTextOper().GetText(TextId::LogFileNotWritten)), qPrintable(panel->text()));
    // The file and the system's reason (in the window's language) follow.
    QVERIFY2(panel->text().contains(QDir::toNativeSeparators(data)), qPrintable(panel->text()));
    QVERIFY2(!panel->text().section(QStringLiteral(".csv\". "), 1).isEmpty(), qPrintable(panel->text()));
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(form->grab().save(QDir(folder).filePath("log-file-full-zh.png")));
    QTest::mouseClick(form->RadioButton2, Qt::LeftButton);
    QTRY_VERIFY(panel->text().startsWith(TTextOper().GetText(TextId::LogFileNotWritten)));
    if (!folder.isEmpty())
        QVERIFY(form->grab().save(QDir(folder).filePath("log-file-full-en.png")));

    // Space returns: the panel goes and the file holds every row shown.
    QVERIFY(filler.remove());
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), 15000);
    holdAt([](TPollPause pause) { return pause == TPollPause::Step; });
    const TFrameRealTimeData *log = form->LogViews()[0];
    const int rows = log->Model().RecordCount();
    const QStringList files = QDir(data).entryList({"*.csv"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile file(QDir(data).filePath(files[0]));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 1 + rows + 1); // the header, the rows, nothing after the last line end
    pacer->Release();
}

void tst_MainWindow::closeWithCancelThenOk()
{
    openWindow({{"PackCount", 2}, {"PackRead", 255}});
    QTRY_VERIFY_WITH_TIMEOUT(bus->Count(2, A) >= 1, 10000);

    answer = QMessageBox::Cancel;
    QVERIFY(!form->close());
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages[0].Question);
    QCOMPARE(messages[0].Text, TTextOper().GetText(13581));
    QVERIFY(form->isVisible());
    QVERIFY(form->PollingRunning());
    const int sent = bus->Count();
    QTRY_VERIFY_WITH_TIMEOUT(bus->Count() > sent, 10000);

    answer = QMessageBox::Ok;
    QVERIFY(form->close());
    QVERIFY(form->IsShutDown());
    QVERIFY(!form->PollingRunning());
    QVERIFY(!session.DevInfo);
    // The logs of both pages went to the Data folder.
    const QStringList logs = QDir(home.filePath("Data")).entryList({"*.csv"}, QDir::Files);
    QCOMPARE(logs.size(), 2);
    QVERIFY(logs[0].startsWith("1_") && logs[1].startsWith("2_"));
    // Nothing polls any more: the loops have ended, and a loop pauses after
    // every read, so a loop still reading would take the held pause set here.
    const int last = bus->Count();
    const int pauses = pacer->Total();
    pacer->HoldAt([](TPollPause) { return true; });
    QCoreApplication::processEvents(); // what the close left queued
    QVERIFY(!pacer->Held());
    QCOMPARE(pacer->Total(), pauses);
    QCOMPARE(bus->Count(), last);
}

QTEST_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"
