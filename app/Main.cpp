#include "app/Main.h"

#include "app/EnterKey.h"
#include "app/LanguageOption.h"
#include "pages/PackAlarm.h"
#include "pages/PackCellVoltage.h"
#include "pages/PackHead.h"
#include "pages/PackInfo.h"
#include "pages/PackTemperature.h"
#include "app/PortList.h"
#include "pages/PwdModify.h"
#include "app/QtTranslations.h"
#include "pages/RealTimeData.h"
#include "app/StartPort.h"
#include "model/CellSummary.h"
#include "model/DevInfo.h"
#include "model/PortFailureText.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "platform/SerialPorts.h"
#include "model/Session.h"
#include "platform/TcpEndpoint.h"
#include "pages/PackAlarmDataInfo.h"
#include "pages/PackConfig.h"
#include "pages/PackParameter.h"
#include "pages/PackWorkDataInfo.h"
#include "pages/ServiceReportButton.h"
#include "pages/TrendsPage.h"
#include "widgets/CellOverview.h"
#include "widgets/ComboBoxView.h"
#include "widgets/MessageBox.h"
#include "widgets/StatusPanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {

// The on-demand tabs act on one pack and are hidden while several are polled.
constexpr int FirstSinglePackPage = TabIndex(FirstOnDemandPage);

const QColor PasswordMatch(0x00, 0x80, 0x00);
const QColor PasswordOther(0xFF, 0xFF, 0xFF);

QString text(quint16 id) { return TTextOper().GetText(id); }

} // namespace

TMainForm::TMainForm(TSession &session, QWidget *parent, TPollPacer pacer, int language)
    : QMainWindow(parent), Session(session), Polling(*this, *this, std::move(pacer)), AskedLanguage(language)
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
    Polling.Stop();
    Polling.WaitForEnd();
    WaitForPageCommands();
    if (!ShutDown && Session.DevInfo)
        Session.DevInfo->CloseSerial(Session.Port);
}

// ---- start-up ---------------------------------------------------------------

void TMainForm::FormCreate()
{
    resize(1200, 700);
    Session.Start();
    // The on-demand pages read texts and the model as they are built, so they
    // come after the session has its folders, settings and model.
    FrameCellOverview1->SetSettingsFile(Session.SettingsFile());
    FrameCellOverview1->LoadSpreadLimit();
    FrameTrends1 = new TFrameTrends(Session.DataPath, Pages[TabIndex(TFrameTrends::Tab)]);
    FrameTrends1->SetSettingsFile(Session.SettingsFile());
    ReportButton1->SetFolder(Session.AppPath);
    ReportButton1->SetEventSource([this] { return FrameTrends1->EventModel->All(); });
    HostPage(TabIndex(TFrameTrends::Tab), FrameTrends1);
    FramePackParameter1 = HostPage<TFramePackParameter>(TabIndex(TFramePackParameter::Tab), Session);
    FramePackConfig1 = HostPage<TFramePackConfig>(TabIndex(TFramePackConfig::Tab), Session);
    FramePackWorkDataInfo1 = HostPage<TFramePackWorkDataInfo>(TabIndex(TFramePackWorkDataInfo::Tab), Session);
    FramePackAlarmDataInfo1 = HostPage<TFramePackAlarmDataInfo>(TabIndex(TFramePackAlarmDataInfo::Tab), Session);
    // The program starts in simplified Chinese, whatever else BMS.ini says,
    // unless the command line asks for a language or BMS.ini holds
    // traditional Chinese, which has no button (its radio button stays
    // hidden; choosing it checks that one, so neither visible one is).
    const int language = LanguageOption::StartKind(AskedLanguage, Session.TextKind);
    RadioButton3->hide();
    const std::array buttons{RadioButton1, RadioButton2, RadioButton3};
    buttons[size_t(language)]->setChecked(true);
    SwitchLanguage(language);
    // Only one copy of the program runs: the entry point takes the
    // single-instance lock before it creates this window.
    SetCaption();
    ClearStatusPanels();
    Edit2->setText(QString::number(Session.PackCount));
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
    Session.ActivePage = EMainTab::LiveMonitor;
    Edit2->setAlignment(Qt::AlignCenter);
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // What went wrong while starting (a damaged password store, a settings
    // folder that cannot be used) is told once, in the window's language.
    for (const QString &notice : Session.TakeStartNotices())
        ShowWarning(this, notice);
    StartingUp = true;
    BtnComClick();
    StartingUp = false;
}

void TMainForm::SetCaption()
{
    setWindowTitle(Session.SoftInfo.Title + QStringLiteral("  ( ") + Session.SoftInfo.Version + QStringLiteral(" )"));
}

void TMainForm::ClearStatusPanels()
{
    for (TStatusPanel *panel : StatusPanel)
        panel->clear();
}

void TMainForm::FillPortList()
{
    FillSerialList(PortList, Session.Port);
    const bool saved = QSettings(Session.SettingsFile(), QSettings::IniFormat).contains(QStringLiteral("BMS/Port"));
    const quint8 start = ChooseStartPort(PortList, Session.Port, saved);
    if (start != Session.Port) {
        Session.Port = start;
        PortList.ItemIndex = int(PortList.Values->indexOf(QString::number(start)));
    }
    ShowComboBox(*ComboBoxExt1, PortList);
}

void TMainForm::FillPackList()
{
    Session.DevInfo->FillPackCombo(PackList, Session.PackCount, true, Session.PackRead);
    ShowComboBox(*ComboBoxExt2, PackList);
}

// ---- port and pack controls ---------------------------------------------------

void TMainForm::BtnComClick()
{
    if (!Session.DevInfo->IsSerialOpen(Session.Port) && !TakeTypedPort())
        return;
    if (PortList.Count() == 0) {
        ShowWarning(this, text(TextId::NoSerialDevice));
        return;
    }
    if (Session.DevInfo->IsSerialOpen(Session.Port)) {
        ClosePort();
        return;
    }
    TakeComboIndex(PortList, *ComboBoxExt1);
    Session.Port = quint8(PortList.Value().toInt());
    Session.DevInfo->CloseSerial(Session.Port);
    Session.DevInfo->InitSerial(Session.Port);
    Session.DevInfo->OpenSerial(Session.Port);
    if (Session.DevInfo->IsSerialOpen(Session.Port)) {
        Session.WritePort();
        ComboBoxExt1->setEnabled(false);
        BtnCom->setText(text(TextId::ButtonClosePort));
        Session.PortKeptOpen = true;
        Polling.Start(Session);
    } else {
        // Say why the port did not open (no device, not a serial port, no
        // permission with the dialout hint, in use), so the engineer can act.
        // At start-up only a missing permission is worth a message: a saved
        // adapter that is unplugged is the everyday case.
        ComboBoxExt1->setEnabled(true);
        BtnCom->setText(text(TextId::ButtonOpenPort));
        Session.PortKeptOpen = false;
        Polling.Stop();
        const int failure = COM_OpenFailure(Session.Port);
        if (!StartingUp || failure == ComOpenFailure::Permission)
            ShowError(this, PortNotOpenMessage(ComboBoxExt1->currentText(), failure));
    }
}

bool TMainForm::TakeTypedPort()
{
    const QString typed = ComboBoxExt1->currentText().trimmed();
    if (!TcpEndpoint::IsTcpName(typed)) {
        // Only addresses are typed; anything else shows the chosen item again.
        if (ComboBoxExt1->currentIndex() >= 0)
            ComboBoxExt1->setEditText(ComboBoxExt1->itemText(ComboBoxExt1->currentIndex()));
        return true;
    }
    const quint8 port = COM_AddDevice(typed);
    if (port == 0) {
        ShowInfo(this, PortNotOpenMessage(typed, COM_AddressFailure(typed)));
        return false;
    }
    FillSerialList(PortList, port);
    ShowComboBox(*ComboBoxExt1, PortList);
    return true;
}

void TMainForm::WaitForPageCommands()
{
    if (FramePackParameter1)
        FramePackParameter1->WaitForCommand();
    if (FramePackConfig1)
        FramePackConfig1->WaitForCommand();
    if (FramePackWorkDataInfo1)
        FramePackWorkDataInfo1->WaitForCommand();
    if (FramePackAlarmDataInfo1)
        FramePackAlarmDataInfo1->WaitForCommand();
    if (ReportButton1)
        ReportButton1->WaitForCommand();
}

void TMainForm::ClosePort()
{
    // The thread finishes the exchange under way before the port closes: an
    // exchange cut off by the close would count as a lost answer and make the
    // next polling session re-open the port and read the identity again.
    Polling.Stop();
    Polling.WaitForEnd();
    // So does a page's command under way.
    WaitForPageCommands();
    Session.PortKeptOpen = false;
    Session.DevInfo->CloseSerial(Session.Port);
    ComboBoxExt1->setEnabled(true);
    BtnCom->setText(text(TextId::ButtonOpenPort));
    Session.DevInfo->PolledPack = 0;
    Session.DevInfo->PolledAddress = 0;
    Session.DevInfo->SetDeviceCode(QString());
    Session.DevInfo->SoftwareVersion = 0;
    Identities.fill({});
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
    Session.SelectedAddress = quint8(PackList.Value().toInt());
    Session.SelectedPack = Session.DevInfo->PackOfAddress(Session.SelectedAddress);
    Session.PackRead = Session.SelectedAddress.load();
    if (Session.SelectedPack != 0)
        Session.DevInfo->SelectPack(Session.SelectedPack);
    else
        Session.DevInfo->SelectAllPacks();
    ResetPanels();
    ShowIdentityOfShownPack();
    // The trends follow the pack picked; with "Auto" they keep theirs.
    if (Session.SelectedPack != 0)
        FrameTrends1->ShowPack(Session.SelectedPack);
    ShowAnalog();
    ShowAlarm();
    FramePackInfo1->ApplyTexts();
    FramePackCellVoltage1->ApplyTexts();
    FramePackAlarm1->ApplyTexts();
    const bool single = !Session.DevInfo->IsMultiSelect();
    for (int i = FirstSinglePackPage; i < PageCount; ++i)
        PageControl1->setTabVisible(i, single);
    Session.WritePackRead();
}

void TMainForm::ResetPanels()
{
    FramePackHead1->ShowPackNo(Session.SelectedPack);
    FramePackInfo1->ResetGrid();
    FramePackTemperature1->ResetGrid();
    FramePackCellVoltage1->ResetGrid();
    FrameCellOverview1->ResetView();
    FrameTrends1->SetPackCount(Session.PackCount);
    ResetMonitorGrid();
    RebuildLogPages();
    Label6->clear();
    if (Session.SelectedAddress <= Session.PackCount)
        Label6->setText(QString::number(Session.SelectedAddress - 1));
}

void TMainForm::Edit2Change(const QString &value)
{
    const int typed = value.isEmpty() ? 1 : value.toInt();
    if (typed > MaxPacks) {
        Session.PackCount = quint8(MaxPacks);
        const QSignalBlocker blocker(Edit2);
        Edit2->setText(QString::number(MaxPacks));
    } else {
        Session.PackCount = quint8(typed == 0 ? 1 : typed); // "0" counts as 1 and stays in the field
    }
    Session.WritePackCount();
    // The selection itself keeps until the user picks a pack item.
    FillPackList();
}

void TMainForm::Edit1Change(const QString &value)
{
    const bool match = value == Session.Password;
    Session.Unlocked = match;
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
    Session.Password = TTextOper::TrimText(ReadPassword());
    ShowInfo(this, text(TextId::PasswordChanged));
}

// ---- language -------------------------------------------------------------------

void TMainForm::SwitchLanguage(int kind)
{
    Session.TextKind = quint8(kind);
    TTextOper().SetLanguage(kind);
    QtTranslations::Apply(kind);
    Session.MakeSoftInfo();
    ApplyTexts();
    for (TFrameRealTimeData *view : std::as_const(Logs))
        view->ShowFileProblem();
    Session.WriteTextKind();
}

// ---- polling thread -------------------------------------------------------------

bool TMainForm::PollingRunning() const { return Polling.Running(); }

bool TMainForm::AcceptsUpdates() const { return !Closing && !ShutDown && Session.DevInfo; }

void TMainForm::ShowPolledPack()
{
    if (!AcceptsUpdates())
        return;
    FramePackHead1->ShowPackNo(Session.SelectedPack);
    Label6->setText(QString::number(int(Session.SelectedAddress) - 1));
}

void TMainForm::ShowStatusTime()
{
    if (!AcceptsUpdates())
        return;
    StatusPanel[0]->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    StatusPanel[3]->clear();
    const quint8 result = Session.DevInfo->LastResult;
    if (result != 0)
        StatusPanel[3]->setText(TTextOper().GetErrorText(result));
}

void TMainForm::ShowDeviceInfo()
{
    if (!AcceptsUpdates())
        return;
    const quint8 polled = Session.DevInfo->PolledPack;
    if (polled >= 1 && polled <= MaxPacks)
        Identities[polled - 1] = {Session.DevInfo->SoftwareVersion, Session.DevInfo->DeviceCode()};
    ShowIdentityOfShownPack();
}

void TMainForm::ShowIdentityOfShownPack()
{
    const quint8 pack = Session.SelectedPack;
    const RShownIdentity identity = pack >= 1 && pack <= MaxPacks ? Identities[pack - 1] : RShownIdentity{};
    StatusPanel[1]->setText(identity.Version != 0 ? QString::number(identity.Version) : QString());
    StatusPanel[2]->setText(identity.Code);
}

void TMainForm::SetLinkState(TLinkState state)
{
    if (Closing || ShutDown)
        return;
    CurrentLink = state;
    // A failed command, a lost port or the end of polling: what is on
    // screen now is older than the last attempt.
    if (state == LinkFault)
        SetStale(PackStale(Session.SelectedPack));
    Shape1->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #404040; border-radius: 10px;")
                              .arg(LinkColour(state).name()));
}

bool TMainForm::PackStale(quint8 pack) const
{
    if (pack < 1 || pack > MaxPacks)
        return false;
    const RPackLink link = Session.DevInfo->GetLink(pack);
    return link.Polled && (link.Silent() || CurrentLink == LinkFault);
}

void TMainForm::ShowAnalog()
{
    if (!AcceptsUpdates())
        return;
    const quint8 pack = Session.SelectedPack;
    const RPackAnalog analog = Session.DevInfo->GetAnalog(pack);
    AppendToLog(analog);
    // The trends take their copy whatever tab is shown; they redraw only when visible.
    FrameTrends1->AddAnalog(analog);
    // Values of a good read are live; after a failed read the panels keep the
    // pack's last good ones (the model keeps them), greyed.
    SetStale(PackStale(pack));
    const RPackAnalog lastGood = Session.DevInfo->GetLastGoodAnalog(pack);
    const bool keepLast = ShowsStaleValues() && lastGood.PackNo == pack;
    const RPackAnalog shown = keepLast ? lastGood : analog;
    const RPackAlarm alarm = ShownAlarm(pack);
    if (Session.ActivePage == EMainTab::LiveMonitor) {
        FramePackInfo1->ShowValues(shown, alarm);
        FramePackTemperature1->ShowValues(shown, alarm);
        FramePackCellVoltage1->ShowValues(shown, alarm);
        FrameCellOverview1->ShowLevels(CellLevelsOf(Session.DevInfo->GetParameters(pack)));
        FrameCellOverview1->ShowValues(shown, alarm);
    } else if (Session.ActivePage == EMainTab::ParallelMonitor) {
        ShowMonitor();
    }
}

// The pack's alarm state as the panels show it: the last good one while the
// values are stale, if there is one.
RPackAlarm TMainForm::ShownAlarm(quint8 pack) const
{
    if (ShowsStaleValues()) {
        const RPackAlarm lastGood = Session.DevInfo->GetLastGoodAlarm(pack);
        if (lastGood.PackNo == pack && pack != 0)
            return lastGood;
    }
    return Session.DevInfo->GetAlarm(pack);
}

void TMainForm::ShowAlarm()
{
    if (!AcceptsUpdates())
        return;
    const RPackAlarm alarm = Session.DevInfo->GetAlarm(Session.SelectedPack);
    FramePackAlarm1->ShowFlags(ShownAlarm(Session.SelectedPack));
    // Events come from states the pack sent, not from the cleared state of a failed read.
    if (Session.DevInfo->LastResult == 0 && alarm.PackNo == Session.DevInfo->PolledPack)
        FrameTrends1->AddAlarm(alarm, QDateTime::currentDateTime());
    // The summary's alarm and protection counts follow each alarm read.
    if (Session.ActivePage == EMainTab::ParallelMonitor && Session.SelectedPack >= 1
        && Session.SelectedPack <= Session.PackCount)
        ShowMonitorPack(Session.SelectedPack);
}

void TMainForm::SetStale(bool stale)
{
    Stale = stale;
    FramePackInfo1->SetStale(stale);
    FramePackTemperature1->SetStale(stale);
    FramePackCellVoltage1->SetStale(stale);
    FramePackAlarm1->SetStale(stale);
    FrameCellOverview1->SetStale(stale);
    ShowState();
}

void TMainForm::ShowState()
{
    QString state;
    if (Session.ActivePage >= FirstOnDemandPage) {
        state = text(TextId::PollingPaused);
    } else if (Stale) {
        const QDateTime last = Session.DevInfo->GetLink(Session.SelectedPack).LastGood;
        state = text(TextId::StaleValues)
                    .arg(last.isValid() ? last.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QStringLiteral("--"));
    }
    StatePanel->setText(state);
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
    ShutDownNow();
    return true;
}

void TMainForm::ShutDownNow()
{
    if (Closing || ShutDown)
        return;
    Closing = true;
    Polling.Stop();
    // The window keeps processing events meanwhile, so the thread's pending
    // updates are carried out (and dropped, since the window is closing).
    Polling.WaitForEnd(500);
    // A page's command under way ends before the model goes.
    WaitForPageCommands();
    Session.DevInfo->CloseSerial(Session.Port);
    SaveLogs();
    Session.Finish();
    ShutDown = true;
    QCoreApplication::quit();
}

// The port button is the window's default button: Enter presses it, unless
// a control has the focus and takes the key itself: a text field, list or
// grid does what it does with Enter (Enter after the password must not close
// the port), a focused push button is pressed, as on every desktop. In the
// port field, where an address is typed, Enter opens the port (and never
// closes it).
void TMainForm::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        QWidget *focus = QApplication::focusWidget();
        if (QAbstractButton *button = FocusedPushButton(focus)) {
            if (button->isEnabled())
                button->click();
            event->accept();
            return;
        }
        const bool portField = focus && (focus == ComboBoxExt1 || ComboBoxExt1->isAncestorOf(focus));
        if (!TakesEnterKey(focus) || (portField && !Session.DevInfo->IsSerialOpen(Session.Port))) {
            BtnCom->click();
            event->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

QString TMainForm::RunPasswordDialog()
{
    // The new password, or an empty text when the user cancelled.
    if (PasswordDialog)
        return PasswordDialog(this);
    TPwdModifyForm dialog(Session, this);
    return dialog.Execute();
}
