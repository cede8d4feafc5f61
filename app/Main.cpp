#include "app/Main.h"
#include "pages/PackAlarmDataInfo.h"
#include "pages/PackWorkDataInfo.h"
#include "pages/PackConfig.h"
#include "pages/PackParameter.h"

#include "app/PackAlarm.h"
#include "app/PackCellVoltage.h"
#include "app/PackDataMonitor.h"
#include "app/PackHead.h"
#include "app/PackInfo.h"
#include "app/PackTemperature.h"
#include "app/PwdModify.h"
#include "app/RealTimeData.h"
#include "app/StartPort.h"
#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/UPSPublic.h"
#include "widgets/ComboBoxView.h"
#include "widgets/MessageBox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>

namespace {

// Tab captions: default text and text id, in tab order.
struct TabCaption
{
    const char16_t *Text;
    quint16 Id;
};
constexpr std::array<TabCaption, TMainForm::PageCount> TabCaptions{{
    {u"实时监控", TextId::TabLiveMonitor},
    {u"并联监控", TextId::TabParallelMonitor},
    {u"实时数据", TextId::TabRealTimeData},
    {u"参数信息", TextId::TabParameters},
    {u"系统配置", TextId::TabSystemConfig},
    {u"数据记录", TextId::TabDataRecords},
    {u"报警记录", TextId::TabAlarmRecords},
}};

constexpr std::array StatusPanelWidths{150, 100, 200, 50};
const std::array<QString, TMainForm::StatusPanels> StatusPanelCaptions{
    QStringLiteral("时间"), QStringLiteral("版本"), QStringLiteral("条码"), QStringLiteral("错误信息")};

// Tabs 3 and later act on one pack and are hidden while several are polled.
constexpr int FirstSinglePackPage = 3;

const QColor Navy(0x00, 0x00, 0x80);
const QColor PasswordMatch(0x00, 0x80, 0x00);
const QColor PasswordOther(0xFF, 0xFF, 0xFF);

const QString TemperatureUnit = QStringLiteral(" (℃)");
const QString CellVoltageUnit = QStringLiteral(" (mV)");

void setTextColour(QWidget &widget, const QColor &colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::ButtonText, colour);
    widget.setPalette(palette);
}

QString text(quint16 id)
{
    return TextOper->GetText(id);
}

QGroupBox *groupWith(const QString &caption, QWidget *content)
{
    auto *group = new QGroupBox(caption);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(3, 2, 3, 3);
    layout->addWidget(content);
    return group;
}

} // namespace

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    BuildWindow();
    ConnectHandlers();
    FormCreate();
}

TMainForm::~TMainForm()
{
    // A window dropped without the close query (tests, a failed start) still
    // stops its thread before anything the thread uses goes away.
    Closing = true;
    StopPolling();
    while (PollingRunning())
        Delay(20);
    if (!ShutDown && DevInfo)
        DevInfo->CloseSerial(Port);
}

// ---- building ---------------------------------------------------------------

void TMainForm::BuildWindow()
{
    PageControl1 = new QTabWidget(this);
    for (int i = 0; i < PageCount; ++i) {
        Pages[i] = i == 0 ? BuildLiveMonitor() : new QWidget;
        PageControl1->addTab(Pages[i], QString::fromUtf16(TabCaptions[i].Text));
    }
    FramePackDataMonitor1 = new TFramePackDataMonitor(Pages[1]);
    auto *monitorLayout = new QVBoxLayout(Pages[1]);
    monitorLayout->setContentsMargins(0, 0, 0, 0);
    monitorLayout->addWidget(FramePackDataMonitor1);
    PageControl2 = new QTabWidget(Pages[2]);
    PageControl2->setTabPosition(QTabWidget::South);
    auto *logLayout = new QVBoxLayout(Pages[2]);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addWidget(PageControl2);
    setCentralWidget(PageControl1);
    BuildStatusBar();
}

QWidget *TMainForm::BuildLiveMonitor()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    layout->addWidget(BuildLeftPart(), 1);
    layout->addWidget(BuildRightPart());
    return page;
}

QWidget *TMainForm::BuildLeftPart()
{
    auto *left = new QWidget;
    auto *layout = new QVBoxLayout(left);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    FramePackHead1 = new TFramePackHead;
    FramePackHead1->setFixedHeight(60);
    layout->addWidget(FramePackHead1);

    FramePackInfo1 = new TFramePackInfo;
    FramePackTemperature1 = new TFramePackTemperature;
    GroupBattery = groupWith(QStringLiteral("电池信息"), FramePackInfo1);
    GroupBattery->setFixedWidth(248);
    GroupTemperature = groupWith(QStringLiteral("温度") + TemperatureUnit, FramePackTemperature1);
    auto *middle = new QWidget;
    middle->setFixedHeight(284);
    auto *middleLayout = new QHBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->setSpacing(2);
    middleLayout->addWidget(GroupBattery);
    middleLayout->addWidget(GroupTemperature, 1);
    layout->addWidget(middle);

    FramePackCellVoltage1 = new TFramePackCellVoltage;
    GroupCellVoltage = groupWith(QStringLiteral("单体电压") + CellVoltageUnit, FramePackCellVoltage1);
    layout->addWidget(GroupCellVoltage, 1);
    return left;
}

QWidget *TMainForm::BuildRightPart()
{
    auto *right = new QWidget;
    right->setFixedWidth(600);
    auto *layout = new QVBoxLayout(right);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(BuildPortStrip());
    FramePackAlarm1 = new TFramePackAlarm;
    FramePackAlarm1->setMinimumHeight(335);
    layout->addWidget(FramePackAlarm1, 1);
    layout->addWidget(BuildPasswordBar());
    return right;
}

QWidget *TMainForm::BuildPortStrip()
{
    auto *strip = new QWidget;
    strip->setFixedHeight(80);
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    Shape1 = new QLabel;
    Shape1->setFixedSize(20, 20);
    GroupCommunication = groupWith(QStringLiteral("通信"), Shape1);
    GroupCommunication->layout()->setAlignment(Shape1, Qt::AlignCenter);
    GroupCommunication->setFixedWidth(100);
    layout->addWidget(GroupCommunication);

    GroupSerial = new QGroupBox(QStringLiteral("串口"));
    auto *grid = new QGridLayout(GroupSerial);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setVerticalSpacing(4);
    Label2 = new QLabel(QStringLiteral("Pack数量"));
    Edit2 = new QLineEdit;
    Edit2->setMaxLength(2);
    Edit2->setFrame(false);
    Edit2->setFixedWidth(40);
    // Digits only; Backspace and Enter work as usual.
    Edit2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit2));
    Label3 = new QLabel(QStringLiteral("Pack地址"));
    Label6 = new QLabel;
    Label6->setFixedWidth(40);
    Label6->setAlignment(Qt::AlignCenter);
    Label6->setAutoFillBackground(true);
    QPalette white = Label6->palette();
    white.setColor(QPalette::Window, Qt::white);
    Label6->setPalette(white);
    Label4 = new QLabel(QStringLiteral("串口号"));
    ComboBoxExt1 = new QComboBox;
    ComboBoxExt1->setMinimumWidth(150);
    Label1 = new QLabel(QStringLiteral("Pack号"));
    ComboBoxExt2 = new QComboBox;
    BtnCom = new QPushButton(QStringLiteral("打开串口"));
    BtnPack = new QPushButton(QStringLiteral("锁定"));
    setTextColour(*BtnCom, Navy);
    setTextColour(*BtnPack, Navy);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(Edit2, 0, 1);
    grid->addWidget(Label4, 0, 2);
    grid->addWidget(ComboBoxExt1, 0, 3);
    grid->addWidget(BtnCom, 0, 4);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(Label6, 1, 1);
    grid->addWidget(Label1, 1, 2);
    grid->addWidget(ComboBoxExt2, 1, 3);
    grid->addWidget(BtnPack, 1, 4);
    grid->setColumnStretch(3, 1);
    layout->addWidget(GroupSerial, 1);
    return strip;
}

QWidget *TMainForm::BuildPasswordBar()
{
    auto *bar = new QWidget;
    bar->setFixedHeight(40);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 0, 4, 0);
    RadioButton1 = new QRadioButton(QStringLiteral("中文版"));
    RadioButton2 = new QRadioButton(QStringLiteral("英文版"));
    RadioButton3 = new QRadioButton(QStringLiteral("繁体"));
    LabelPassword = new QLabel(QStringLiteral("请输入密码"));
    Edit1 = new QLineEdit;
    Edit1->setMaxLength(20);
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setAutoFillBackground(true);
    BtnChange = new QPushButton(QStringLiteral("更改"));
    setTextColour(*BtnChange, Navy);
    layout->addWidget(RadioButton1);
    layout->addWidget(RadioButton2);
    layout->addWidget(RadioButton3);
    layout->addStretch(1);
    layout->addWidget(LabelPassword);
    layout->addWidget(Edit1);
    layout->addWidget(BtnChange);
    return bar;
}

void TMainForm::BuildStatusBar()
{
    for (int i = 0; i < StatusPanels; ++i) {
        StatusPanel[i] = new QLabel(StatusPanelCaptions[i]);
        StatusPanel[i]->setAlignment(Qt::AlignCenter);
        // The last panel takes the rest of the bar, so a long error text shows whole.
        if (i + 1 < StatusPanels)
            StatusPanel[i]->setFixedWidth(StatusPanelWidths[i]);
        else
            StatusPanel[i]->setMinimumWidth(StatusPanelWidths[i]);
        statusBar()->addWidget(StatusPanel[i], i + 1 < StatusPanels ? 0 : 1);
    }
    statusBar()->setSizeGripEnabled(false);
}

void TMainForm::ConnectHandlers()
{
    connect(BtnCom, &QPushButton::clicked, this, &TMainForm::BtnComClick);
    connect(BtnPack, &QPushButton::clicked, this, &TMainForm::BtnPackClick);
    connect(ComboBoxExt2, &QComboBox::activated, this, &TMainForm::ComboBoxExt2Change);
    connect(Edit2, &QLineEdit::textChanged, this, &TMainForm::Edit2Change);
    connect(Edit1, &QLineEdit::textChanged, this, &TMainForm::Edit1Change);
    connect(BtnChange, &QPushButton::clicked, this, &TMainForm::BtnChangeClick);
    connect(RadioButton1, &QRadioButton::clicked, this, &TMainForm::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TMainForm::RadioButton2Click);
    connect(RadioButton3, &QRadioButton::clicked, this, &TMainForm::RadioButton3Click);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TMainForm::PageControl1Change);
    // The port button is the window's default button, the lock button its cancel button.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, BtnCom, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, BtnPack,
            &QPushButton::click);
}

// ---- start-up ---------------------------------------------------------------

void TMainForm::FormCreate()
{
    resize(1200, 700);
    InitGlobals();
    // The on-demand pages read texts and the model as they are built, so they
    // come after the process-wide objects exist.
    FramePackParameter1 = HostPage<TFramePackParameter>(3);
    FramePackConfig1 = HostPage<TFramePackConfig>(4);
    FramePackWorkDataInfo1 = HostPage<TFramePackWorkDataInfo>(5);
    FramePackAlarmDataInfo1 = HostPage<TFramePackAlarmDataInfo>(6);
    // The program always starts in simplified Chinese, whatever BMS.ini says.
    TextKind = 0;
    RadioButton3->hide();
    RadioButton1->setChecked(true);
    RadioButton1Click();
    // Only one copy of the program runs: the entry point takes the
    // single-instance lock before it creates this window.
    SetCaption();
    ClearStatusPanels();
    Edit2->setText(QString::number(PackCount));
    SetLinkState(LinkFault);
    FillPortList();
    FillPackList();
    ComboBoxExt2Change();
    PrepareHistoryPages();
    ResetParameterPage();
    ResetConfigPage();
    {
        const QSignalBlocker blocker(PageControl1);
        PageControl1->setCurrentIndex(0);
    }
    ActivePage = 0;
    Edit2->setAlignment(Qt::AlignCenter);
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // What went wrong while starting (a damaged password store, a settings
    // folder that cannot be used) is told once, in the window's language.
    for (const QString &notice : TakeStartNotices())
        ShowInfo(this, notice);
    BtnComClick();
}

void TMainForm::SetCaption()
{
    setWindowTitle(SoftInfo.Title + QStringLiteral("  ( ") + SoftInfo.Version + QStringLiteral(" )"));
}

void TMainForm::ClearStatusPanels()
{
    for (QLabel *panel : StatusPanel)
        panel->clear();
}

void TMainForm::FillPortList()
{
    DevInfo->FillSerialList(PortList, Port);
    const bool saved = QSettings(SettingsFile(), QSettings::IniFormat).contains(QStringLiteral("BMS/Port"));
    const quint8 start = ChooseStartPort(PortList, Port, saved);
    if (start != Port) {
        Port = start;
        PortList.ItemIndex = int(PortList.Values->indexOf(QString::number(start)));
    }
    ShowComboBox(*ComboBoxExt1, PortList);
}

void TMainForm::FillPackList()
{
    DevInfo->FillPackCombo(PackList, PackCount, true, PackRead);
    ShowComboBox(*ComboBoxExt2, PackList);
}

// ---- port and pack controls ---------------------------------------------------

void TMainForm::BtnComClick()
{
    if (PortList.Count() == 0) {
        ShowInfo(this, text(TextId::NoSerialDevice));
        return;
    }
    if (DevInfo->IsSerialOpen(Port)) {
        ClosePort();
        return;
    }
    TakeComboIndex(PortList, *ComboBoxExt1);
    Port = quint8(PortList.Value().toInt());
    DevInfo->CloseSerial(Port);
    DevInfo->InitSerial(Port);
    DevInfo->OpenSerial(Port);
    if (DevInfo->IsSerialOpen(Port)) {
        WritePort();
        ComboBoxExt1->setEnabled(false);
        BtnCom->setText(text(TextId::ButtonClosePort));
        StartPolling();
    } else {
        // A failed open shows no message of its own.
        ComboBoxExt1->setEnabled(true);
        BtnCom->setText(text(TextId::ButtonOpenPort));
        StopPolling();
    }
}

void TMainForm::ClosePort()
{
    StopPolling();
    DevInfo->CloseSerial(Port);
    ComboBoxExt1->setEnabled(true);
    BtnCom->setText(text(TextId::ButtonOpenPort));
    DevInfo->PolledPack = 0;
    DevInfo->PolledAddress = 0;
    DevInfo->SetDeviceCode(QString());
    DevInfo->SoftwareVersion = 0;
    ClearStatusPanels();
}

void TMainForm::BtnPackClick()
{
    const bool unlock = !ComboBoxExt2->isEnabled();
    ComboBoxExt2->setEnabled(unlock);
    BtnPack->setText(text(unlock ? TextId::ButtonLock : TextId::ButtonUnlock));
}

void TMainForm::ComboBoxExt2Change()
{
    TakeComboIndex(PackList, *ComboBoxExt2);
    if (PackList.ItemIndex < 0)
        return;
    SelectedAddress = quint8(PackList.Value().toInt());
    SelectedPack = DevInfo->PackOfAddress(SelectedAddress);
    PackRead = SelectedAddress.load();
    if (SelectedPack != 0)
        DevInfo->SelectPack(SelectedPack);
    else
        DevInfo->SelectAllPacks();
    ResetPanels();
    ShowAnalog();
    ShowAlarm();
    FramePackInfo1->ApplyTexts();
    FramePackCellVoltage1->ApplyTexts();
    FramePackAlarm1->ApplyTexts();
    const bool single = !DevInfo->IsMultiSelect();
    for (int i = FirstSinglePackPage; i < PageCount; ++i)
        PageControl1->setTabVisible(i, single);
    WritePackRead();
}

void TMainForm::ResetPanels()
{
    FramePackHead1->ShowPackNo(SelectedPack);
    FramePackInfo1->ResetGrid();
    FramePackTemperature1->ResetGrid();
    FramePackCellVoltage1->ResetGrid();
    ResetMonitorGrid();
    RebuildLogPages();
    Label6->clear();
    if (SelectedAddress <= PackCount)
        Label6->setText(QString::number(SelectedAddress - 1));
}

void TMainForm::Edit2Change(const QString &value)
{
    const int typed = value.isEmpty() ? 1 : value.toInt();
    if (typed > MaxPacks) {
        PackCount = quint8(MaxPacks);
        const QSignalBlocker blocker(Edit2);
        Edit2->setText(QString::number(MaxPacks));
    } else {
        PackCount = quint8(typed == 0 ? 1 : typed); // "0" counts as 1 and stays in the field
    }
    WritePackCount();
    // The selection itself keeps until the user picks a pack item.
    FillPackList();
}

void TMainForm::Edit1Change(const QString &value)
{
    const bool match = value == Password;
    Unlocked = match;
    QPalette palette = Edit1->palette();
    palette.setColor(QPalette::Base, match ? PasswordMatch : PasswordOther);
    Edit1->setPalette(palette);
}

void TMainForm::BtnChangeClick()
{
    const QString newPassword = RunPasswordDialog();
    if (newPassword.isEmpty())
        return;
    SavePassword(newPassword);
    Password = TTextOper::TrimText(ReadPassword());
    ShowInfo(this, text(TextId::PasswordChanged));
}

// ---- language -------------------------------------------------------------------

void TMainForm::SwitchLanguage(int kind)
{
    TextKind = quint8(kind);
    TextOper->SetLanguage(kind);
    MakeSoftInfo();
    ApplyTexts();
    WriteTextKind();
}

void TMainForm::ApplyTexts()
{
    SetCaption();
    RadioButton1->setText(text(TextId::LanguageChinese));
    RadioButton2->setText(text(TextId::LanguageEnglish));
    LabelPassword->setText(text(TextId::LabelEnterPassword));
    BtnChange->setText(text(TextId::ButtonChange));
    GroupCommunication->setTitle(text(TextId::GroupCommunication));
    GroupSerial->setTitle(text(TextId::GroupSerialPort));
    GroupBattery->setTitle(text(TextId::GroupBatteryInfo));
    GroupTemperature->setTitle(text(TextId::GroupTemperature) + TemperatureUnit);
    GroupCellVoltage->setTitle(text(TextId::GroupCellVoltage) + CellVoltageUnit);
    Label2->setText(text(TextId::LabelPackQuantity));
    Label3->setText(text(TextId::LabelPackAddress));
    Label4->setText(text(TextId::LabelPortNumber));
    Label1->setText(text(TextId::LabelPackNumber));
    for (int i = 0; i < PageCount; ++i)
        PageControl1->setTabText(i, text(TabCaptions[i].Id));
    FramePackInfo1->ApplyTexts();
    FramePackCellVoltage1->ApplyTexts();
    FramePackAlarm1->ApplyTexts();
    FramePackDataMonitor1->ApplyTexts();
    BtnCom->setText(text(DevInfo->IsSerialOpen(Port) ? TextId::ButtonClosePort : TextId::ButtonOpenPort));
    BtnPack->setText(text(ComboBoxExt2->isEnabled() ? TextId::ButtonLock : TextId::ButtonUnlock));
}

// ---- tabs -------------------------------------------------------------------------

void TMainForm::PageControl1Change(int index)
{
    if (index < 0 || ShutDown)
        return;
    ActivePage = quint8(index);
    switch (index) {
    case 1:
        ResetMonitorGrid();
        ShowMonitor();
        break;
    case 2:
        ApplyLogTexts();
        if (Logs.size() != PackCount && SelectedPack >= 1)
            PageControl2->setCurrentIndex(SelectedPack - 1);
        break;
    case 3:
        ShowParameterPage();
        break;
    case 4:
        ResetConfigPage();
        PrepareConfigPage();
        break;
    case 5:
        PrepareWorkDataPage();
        break;
    case 6:
        PrepareAlarmDataPage();
        break;
    default:
        break;
    }
}

// ---- polling thread -------------------------------------------------------------

void TMainForm::StartPolling()
{
    // Never two polling threads at once: a thread still running (the port was
    // lost and is opened again by hand) is asked to stop first.
    StopPolling();
    Thread = new TThreadPack(*DevInfo, this, *this);
}

void TMainForm::StopPolling()
{
    if (Thread) {
        Thread->Terminate();
        StoppingThreads.append(Thread);
    }
    Thread.clear();
    StoppingThreads.removeIf([](const QPointer<TThreadPack> &t) { return t.isNull() || t->isFinished(); });
}

bool TMainForm::PollingRunning() const
{
    if (Thread && !Thread->isFinished())
        return true;
    for (const QPointer<TThreadPack> &t : StoppingThreads)
        if (t && !t->isFinished())
            return true;
    return false;
}

void TMainForm::WaitForPollingEnd()
{
    // The window keeps processing events meanwhile, so the thread's pending
    // updates are carried out (and dropped, since the window is closing).
    Delay(500);
    while (PollingRunning())
        Delay(20);
}

bool TMainForm::AcceptsUpdates() const
{
    return !Closing && !ShutDown && DevInfo && TextOper;
}

void TMainForm::ShowPolledPack()
{
    if (!AcceptsUpdates())
        return;
    FramePackHead1->ShowPackNo(SelectedPack);
    Label6->setText(QString::number(int(SelectedAddress) - 1));
}

void TMainForm::ShowStatusTime()
{
    if (!AcceptsUpdates())
        return;
    StatusPanel[0]->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    StatusPanel[3]->clear();
    const quint8 result = DevInfo->LastResult;
    if (result != 0)
        StatusPanel[3]->setText(TextOper->GetErrorText(result));
}

void TMainForm::ShowDeviceInfo()
{
    if (!AcceptsUpdates())
        return;
    const quint16 version = DevInfo->SoftwareVersion;
    StatusPanel[1]->setText(version != 0 ? QString::number(version) : QString());
    StatusPanel[2]->setText(DevInfo->DeviceCode());
}

void TMainForm::SetLinkState(TLinkState state)
{
    if (Closing || ShutDown)
        return;
    CurrentLink = state;
    Shape1->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #404040; border-radius: 10px;")
                              .arg(LinkColour(state).name()));
}

void TMainForm::ShowAnalog()
{
    if (!AcceptsUpdates())
        return;
    const quint8 pack = SelectedPack;
    const RPackAnalog analog = DevInfo->GetAnalog(pack);
    const RPackAlarm alarm = DevInfo->GetAlarm(pack);
    AppendToLog(analog);
    if (ActivePage == 0) {
        FramePackInfo1->ShowValues(analog, alarm);
        FramePackTemperature1->ShowValues(analog, alarm);
        FramePackCellVoltage1->ShowValues(analog, alarm);
    } else if (ActivePage == 1) {
        ShowMonitor();
    }
}

void TMainForm::ShowAlarm()
{
    if (!AcceptsUpdates())
        return;
    FramePackAlarm1->ShowFlags(DevInfo->GetAlarm(SelectedPack));
}

QString TMainForm::StatusText(int panel) const
{
    return panel >= 0 && panel < StatusPanels ? StatusPanel[panel]->text() : QString();
}

// ---- shutdown -------------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (ShutDown) {
        event->accept();
        return;
    }
    // While a shutdown is under way a second close request is ignored.
    if (Closing || !FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool TMainForm::FormCloseQuery()
{
    if (!AskOkCancel(this, text(TextId::AskCloseProgram)))
        return false;
    Closing = true;
    StopPolling();
    WaitForPollingEnd();
    DevInfo->CloseSerial(Port);
    SaveLogs();
    FreeGlobals();
    ShutDown = true;
    QCoreApplication::quit();
    return true;
}

// ---- hosted frames ----------------------------------------------------------------
// The parallel monitor (tab 1), the real-time log pages (tab 2), the parameter
// and configuration pages (tabs 3, 4) and the history pages (tabs 5, 6) are
// frames of their own; each plugs into the window at the functions below.

void TMainForm::RebuildLogPages()
{
    ApplyLogTexts();
    if (Logs.size() == PackCount)
        return;
    SaveLogs();
    while (PageControl2->count() > 0) {
        QWidget *page = PageControl2->widget(PageControl2->count() - 1);
        PageControl2->removeTab(PageControl2->count() - 1);
        delete page;
    }
    Logs.clear();
    for (int pack = 1; pack <= PackCount; ++pack) {
        TFrameRealTimeData *view = CreateLogView(pack);
        PageControl2->addTab(view, QStringLiteral("PackNo.%1").arg(pack, 2, 10, QLatin1Char('0')));
        Logs.append(view);
    }
}

TFrameRealTimeData *TMainForm::CreateLogView(int pack)
{
    auto *view = new TFrameRealTimeData(quint8(pack));
    view->ResetGrid();
    return view;
}

void TMainForm::ApplyLogTexts()
{
    for (TFrameRealTimeData *view : Logs)
        view->ApplyTexts();
}

void TMainForm::AppendToLog(const RPackAnalog &record)
{
    // The record goes to the log page whose number is the record's pack number.
    if (record.PackNo >= 1 && record.PackNo <= Logs.size())
        Logs[record.PackNo - 1]->AppendRecord(record);
}

void TMainForm::SaveLogs()
{
    for (TFrameRealTimeData *view : Logs)
        view->SaveLog();
}

void TMainForm::ResetMonitorGrid()
{
    FramePackDataMonitor1->ResetGrid();
}

void TMainForm::ShowMonitor()
{
    for (int pack = 1; pack <= PackCount; ++pack)
        FramePackDataMonitor1->ShowPack(DevInfo->GetAnalog(quint8(pack)));
}

void TMainForm::ShowParameterPage()
{
    FramePackParameter1->ResetPage();
    FramePackParameter1->ShowParameters(DevInfo->GetParameters(SelectedPack));
    FramePackParameter1->ApplyTexts();
}

void TMainForm::ResetParameterPage()
{
    FramePackParameter1->ResetPage();
}

void TMainForm::ResetConfigPage()
{
    FramePackConfig1->ResetPage();
}

void TMainForm::PrepareConfigPage()
{
    FramePackConfig1->ApplyTexts();
}

void TMainForm::PrepareHistoryPages()
{
    FramePackWorkDataInfo1->ResetPage();
    FramePackAlarmDataInfo1->ResetPage();
}

void TMainForm::PrepareWorkDataPage()
{
    FramePackWorkDataInfo1->PreparePage();
}

void TMainForm::PrepareAlarmDataPage()
{
    FramePackAlarmDataInfo1->PreparePage();
}

QString TMainForm::RunPasswordDialog()
{
    // The new password, or an empty text when the user cancelled.
    if (PasswordDialog)
        return PasswordDialog(this);
    TPwdModifyForm dialog(this);
    return dialog.Execute();
}
