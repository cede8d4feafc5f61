// The main window's widgets: the tab pages, the live monitor of tab 0 with
// its port strip and password bar, the status bar, the handlers they are
// wired to, and their captions in the current language.

#include "app/Main.h"

#include "pages/PackAlarm.h"
#include "pages/PackCellVoltage.h"
#include "pages/PackDataMonitor.h"
#include "pages/PackHead.h"
#include "pages/PackInfo.h"
#include "pages/PackTemperature.h"
#include "pages/TraceWindow.h"
#include "link/LinkTrace.h"
#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/Session.h"
#include "model/WidestValues.h"
#include "pages/ServiceReportButton.h"
#include "pages/TrendsPage.h"
#include "widgets/CellOverview.h"
#include "widgets/StatusPanel.h"
#include "widgets/WindowPlacement.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShortcut>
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
    {u"趋势", TextId::TabTrends},
    {u"参数信息", TextId::TabParameters},
    {u"系统配置", TextId::TabSystemConfig},
    {u"数据记录", TextId::TabDataRecords},
    {u"报警记录", TextId::TabAlarmRecords},
}};

constexpr std::array StatusPanelWidths{150, 100, 200, 50};
const std::array<QString, TMainForm::StatusPanels> StatusPanelCaptions{
    QStringLiteral("时间"), QStringLiteral("版本"), QStringLiteral("条码"), QStringLiteral("错误信息")};

const QColor Navy(0x00, 0x00, 0x80);

const QString TemperatureUnit = QStringLiteral(" (℃)");
const QString CellVoltageUnit = QStringLiteral(" (mV)");

void setTextColour(QWidget &widget, const QColor &colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::ButtonText, colour);
    widget.setPalette(palette);
}

QString text(quint16 id) { return TTextOper().GetText(id); }

QGroupBox *groupWith(const QString &caption, QWidget *content)
{
    auto *group = new QGroupBox(caption);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(3, 2, 3, 3);
    layout->addWidget(content);
    return group;
}

} // namespace

void TMainForm::BuildWindow()
{
    PageControl1 = new QTabWidget(this);
    for (int i = 0; i < PageCount; ++i) {
        Pages[i] = new QWidget;
        PageControl1->addTab(Pages[i], QString::fromUtf16(TabCaptions[i].Text));
    }
    // The first three tabs need no started session; the frames of the
    // trends and later tabs are placed by the start-up, once it has started.
    HostPage(TabIndex(EMainTab::LiveMonitor), BuildLiveMonitor());
    FramePackDataMonitor1 = HostPage<TFramePackDataMonitor>(TabIndex(EMainTab::ParallelMonitor));
    PageControl2 = HostPage<QTabWidget>(TabIndex(EMainTab::RealTimeData));
    PageControl2->setTabPosition(QTabWidget::South);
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
    // At least as wide as its grid needs for the widest values; room beyond
    // that is shared with the temperatures (one part to two).
    GroupBattery->setMinimumWidth(248);
    GroupTemperature = groupWith(QStringLiteral("温度") + TemperatureUnit, FramePackTemperature1);
    auto *middle = new QWidget;
    // 284 pixels at the design size; a taller window gives the battery and
    // temperature row half of its extra height, the cell voltages the other.
    middle->setMinimumHeight(284);
    auto *middleLayout = new QHBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->setSpacing(2);
    middleLayout->addWidget(GroupBattery, 1);
    middleLayout->addWidget(GroupTemperature, 2);
    layout->addWidget(middle, 1);

    FramePackCellVoltage1 = new TFramePackCellVoltage;
    GroupCellVoltage = groupWith(QStringLiteral("单体电压") + CellVoltageUnit, FramePackCellVoltage1);
    GroupCellVoltage->setMinimumHeight(150);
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
    FramePackAlarm1->setFixedHeight(335);
    layout->addWidget(FramePackAlarm1);
    FrameCellOverview1 = new TFrameCellOverview;
    layout->addWidget(FrameCellOverview1, 1);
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
    // Editable: a serial device server's address (tcp://HOST:PORT) is typed
    // here; the port button gives it its number and its item.
    ComboBoxExt1->setEditable(true);
    ComboBoxExt1->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxExt1->setCompleter(nullptr); // what is typed is what opens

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
    BtnTrace = new QPushButton(QStringLiteral("报文跟踪"));
    setTextColour(*BtnTrace, Navy);
    layout->addWidget(RadioButton1);
    layout->addWidget(RadioButton2);
    layout->addWidget(RadioButton3);
    layout->addSpacing(12);
    layout->addWidget(BtnTrace);
    layout->addStretch(1);
    layout->addWidget(LabelPassword);
    layout->addWidget(Edit1);
    layout->addWidget(BtnChange);
    return bar;
}

void TMainForm::BuildStatusBar()
{
    // Each panel asks for its widest value (a 30-character device code, the
    // protocol's longest) and gets it when the bar has room; the last one
    // takes the rest, so a long error text shows whole. A narrow window
    // shortens them, with the whole text as a tool tip.
    const std::array<QString, StatusPanels> widest{QStringLiteral("8888-88-88 88:88:88"), QStringLiteral("65535"),
                                                   WidestValues::DeviceCode(), QString()};
    for (int i = 0; i < StatusPanels; ++i) {
        StatusPanel[i] = new TStatusPanel(widest[i], StatusPanelWidths[i]);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanel[i]->setText(StatusPanelCaptions[i]);
        statusBar()->addWidget(StatusPanel[i], i + 1 < StatusPanels ? 0 : 1);
    }
    statusBar()->setSizeGripEnabled(false);
    // Whether the values shown are live: the time of the last good reading
    // once the link is lost, or that polling is paused by an on-demand page.
    StatePanel = new QLabel;
    StatePanel->setObjectName(QStringLiteral("StatePanel"));
    statusBar()->addPermanentWidget(StatePanel);
    // A real-time log whose file cannot be written (a full disk): said here
    // while it lasts, with the system's reason.
    LogFilePanel = new QLabel;
    LogFilePanel->setObjectName(QStringLiteral("LogFilePanel"));
    LogFilePanel->setWordWrap(true);
    LogFilePanel->hide();
    statusBar()->addPermanentWidget(LogFilePanel, 1);
    // The service report of the pack shown, with its progress line; the
    // password bar has no room left for it in the window's narrowest size.
    // It keeps the bar's height: the window's size stays what it was.
    ReportButton1 = new TServiceReportButton(Session);
    ReportButton1->setFixedHeight(StatusPanel[0]->sizeHint().height());
    statusBar()->addPermanentWidget(ReportButton1);
}

void TMainForm::ConnectHandlers()
{
    connect(BtnCom, &QPushButton::clicked, this, &TMainForm::BtnComClick);
    connect(BtnPack, &QPushButton::clicked, this, &TMainForm::BtnPackClick);
    connect(ComboBoxExt2, &QComboBox::activated, this, &TMainForm::ComboBoxExt2Change);
    connect(FramePackDataMonitor1, &TFramePackDataMonitor::PackChosen, this, &TMainForm::ShowPackOnLiveTab);
    connect(Edit2, &QLineEdit::textChanged, this, &TMainForm::Edit2Change);
    connect(Edit1, &QLineEdit::textChanged, this, &TMainForm::Edit1Change);
    connect(BtnChange, &QPushButton::clicked, this, &TMainForm::BtnChangeClick);
    connect(BtnTrace, &QPushButton::clicked, this, &TMainForm::BtnTraceClick);
    connect(RadioButton1, &QRadioButton::clicked, this, &TMainForm::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TMainForm::RadioButton2Click);
    connect(RadioButton3, &QRadioButton::clicked, this, &TMainForm::RadioButton3Click);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TMainForm::PageControl1Change);
    // The lock button is the window's cancel button; Enter (the port button)
    // is handled in keyPressEvent.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, BtnPack, &QPushButton::click);
}

// ---- captions ----------------------------------------------------------------------

void TMainForm::ApplyTexts()
{
    SetCaption();
    RadioButton1->setText(text(TextId::LanguageChinese));
    RadioButton2->setText(text(TextId::LanguageEnglish));
    LabelPassword->setText(text(TextId::LabelEnterPassword));
    BtnChange->setText(text(TextId::ButtonChange));
    BtnTrace->setText(text(TextId::ButtonTrace));
    ReportButton1->ApplyTexts();
    if (TraceWindow1)
        TraceWindow1->ApplyTexts();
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
    FrameCellOverview1->ApplyTexts();
    FrameTrends1->ApplyTexts();
    FramePackDataMonitor1->ApplyTexts();
    BtnCom->setText(
        text(Session.DevInfo->IsSerialOpen(Session.Port) ? TextId::ButtonClosePort : TextId::ButtonOpenPort));
    BtnPack->setText(text(ComboBoxExt2->isEnabled() ? TextId::ButtonLock : TextId::ButtonUnlock));
    // The error text shown follows the language too.
    if (!StatusPanel[3]->text().isEmpty() && Session.DevInfo->LastResult != 0)
        StatusPanel[3]->setText(TTextOper().GetErrorText(Session.DevInfo->LastResult));
    ShowState();
}

void TMainForm::BtnTraceClick()
{
    if (!TraceWindow1) {
        TraceWindow1 = new TTraceWindow(LinkTrace(), this);
        // Beside the main window, not over it at the screen's corner.
        if (const QScreen *s = screen())
            TraceWindow1->move(
                PlaceBeside(frameGeometry(), TraceWindow1->frameGeometry().size(), s->availableGeometry()));
    }
    TraceWindow1->show();
    TraceWindow1->raise();
    TraceWindow1->activateWindow();
}
