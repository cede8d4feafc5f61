#pragma once
// TMainForm: the program's main window with its start-up and shutdown. It
// holds the eight tab pages, the port and pack controls, the link indicator,
// the status bar, the language choice and the password entry; it opens the
// port, starts and stops the polling thread, and carries out on the window
// thread the updates that thread asks for.
//
// Main.cpp holds start-up, the controls' handlers, the polling updates and
// shutdown; MainLayout.cpp builds the widgets and sets their captions;
// MainTabs.cpp hosts the tab pages and prepares each when it is shown.
//
// The controls are public, as the components of a form are, so the pages
// hosted here and the tests can reach them.

#include "app/PollingControl.h"
#include "app/ThreadPack.h"
#include "model/ComboBoxExt.h"
#include "model/MainTab.h"
#include "core/UPSDef.h"
#include "widgets/StatusPanel.h"

#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QVBoxLayout>
#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TFramePackAlarm;
class TFrameCellOverview;
class TFramePackParameter;
class TFramePackConfig;
class TFramePackWorkDataInfo;
class TFramePackAlarmDataInfo;
class TFramePackCellVoltage;
class TFramePackDataMonitor;
class TFramePackHead;
class TFramePackInfo;
class TFramePackTemperature;
class TFrameRealTimeData;
class TTraceWindow;
class TFrameTrends;
class TServiceReportButton;
class TSession;

class TMainForm : public QMainWindow, public TPollWindow
{
    Q_OBJECT
public:
    static constexpr int PageCount = MainTabCount;
    static constexpr int StatusPanels = 4;

    // Builds the window and runs the start-up sequence (FormCreate), which
    // starts the session (folders, settings, model) and ends with the port
    // opened and polling started. session: the run's state, which the window
    // hands to the polling thread and the pages; it must outlive the window.
    // pacer: the pauses of the
    // polling thread (TPollPacer); the program gives none, tests step the
    // loop with it. language: the language to start in (0 simplified
    // Chinese, 1 English, 2 traditional Chinese; the `--lang` option), -1
    // for the usual start (LanguageOption::StartKind).
    explicit TMainForm(TSession &session, QWidget *parent = nullptr, TPollPacer pacer = {}, int language = -1);
    ~TMainForm() override;

    // ---- handlers ----
    void FormCreate();
    // Asks whether to end the program and, on OK, shuts down. True when it did.
    bool FormCloseQuery();
    // The shutdown of a confirmed close, without the question (SIGTERM,
    // SIGINT): polling stopped, port closed, logs written, then the end.
    void ShutDownNow();
    void BtnComClick();
    void BtnPackClick();
    void ComboBoxExt2Change();
    void Edit2Change(const QString &text);
    void Edit1Change(const QString &text);
    void BtnChangeClick();
    // Opens (or raises) the frame trace window.
    void BtnTraceClick();
    void RadioButton1Click() { SwitchLanguage(0); }
    void RadioButton2Click() { SwitchLanguage(1); }
    void RadioButton3Click() { SwitchLanguage(2); }
    void PageControl1Change(int index);
    void ApplyTexts();
    void ResetPanels();

    // ---- updates asked for by the polling thread ----
    void ShowPolledPack() override;
    void ShowStatusTime() override;
    void ShowDeviceInfo() override;
    void SetLinkState(TLinkState state) override;
    void ShowAnalog() override;
    void ShowAlarm() override;

    // ---- state, for the pages and tests ----
    TLinkState LinkState() const { return CurrentLink; }
    bool ShowsStaleValues() const { return Stale; }
    RPackAlarm ShownAlarm(quint8 pack) const;
    QString StatusText(int panel) const;
    bool PollingRunning() const;
    bool IsShutDown() const { return ShutDown; }
    // The real-time log pages, one per pack, in page order.
    const QList<TFrameRealTimeData *> &LogViews() const { return Logs; }
    // Replaces the password dialog (tests): returns the new password, or
    // empty when the user cancelled. By default the dialog opens.
    void SetPasswordDialog(std::function<QString(QWidget *)> dialog) { PasswordDialog = std::move(dialog); }

    // ---- controls ----
    QTabWidget *PageControl1 = nullptr;
    std::array<QWidget *, PageCount> Pages{};
    QTabWidget *PageControl2 = nullptr; // one real-time log page per pack, tabs at the bottom
    TFramePackHead *FramePackHead1 = nullptr;
    TFramePackInfo *FramePackInfo1 = nullptr;
    TFramePackTemperature *FramePackTemperature1 = nullptr;
    TFramePackCellVoltage *FramePackCellVoltage1 = nullptr;
    TFramePackAlarm *FramePackAlarm1 = nullptr;
    TFrameCellOverview *FrameCellOverview1 = nullptr;
    TFramePackDataMonitor *FramePackDataMonitor1 = nullptr;     // ParallelMonitor
    TFrameTrends *FrameTrends1 = nullptr;                       // Trends
    TFramePackParameter *FramePackParameter1 = nullptr;         // Parameters
    TFramePackConfig *FramePackConfig1 = nullptr;               // SystemConfig
    TFramePackWorkDataInfo *FramePackWorkDataInfo1 = nullptr;   // DataRecords
    TFramePackAlarmDataInfo *FramePackAlarmDataInfo1 = nullptr; // AlarmRecords
    QGroupBox *GroupBattery = nullptr;
    QGroupBox *GroupTemperature = nullptr;
    QGroupBox *GroupCellVoltage = nullptr;
    QGroupBox *GroupCommunication = nullptr;
    QGroupBox *GroupSerial = nullptr;
    QLabel *Shape1 = nullptr;
    QLabel *Label1 = nullptr; // pack number
    QLabel *Label2 = nullptr; // pack count
    QLabel *Label3 = nullptr; // pack address
    QLabel *Label4 = nullptr; // port number
    QLabel *Label6 = nullptr; // address of the pack shown, minus one
    QLineEdit *Edit2 = nullptr;
    QComboBox *ComboBoxExt1 = nullptr; // ports
    QComboBox *ComboBoxExt2 = nullptr; // packs
    QPushButton *BtnCom = nullptr;
    QPushButton *BtnPack = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QLabel *LabelPassword = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *BtnChange = nullptr;
    QPushButton *BtnTrace = nullptr;
    TServiceReportButton *ReportButton1 = nullptr; // the service report of the pack shown
    TTraceWindow *TraceWindow1 = nullptr;          // made on the first click of BtnTrace
    std::array<TStatusPanel *, StatusPanels> StatusPanel{};
    QLabel *StatePanel = nullptr;   // live or not: stale values, paused polling
    QLabel *LogFilePanel = nullptr; // a real-time log that is not reaching its file

    // Contents of the two lists (items and values).
    TComboBoxExt PortList;
    TComboBoxExt PackList;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildWindow();
    QWidget *BuildLiveMonitor();
    QWidget *BuildLeftPart();
    QWidget *BuildRightPart();
    QWidget *BuildPortStrip();
    QWidget *BuildPasswordBar();
    void BuildStatusBar();
    void ConnectHandlers();

    void SwitchLanguage(int kind);
    // Whether the values of `pack` on screen are older than its last read:
    // its last read failed, or the link as a whole is down. False for a pack
    // that has not been polled yet (nothing of it is shown).
    bool PackStale(quint8 pack) const;
    // Greys the live panels (or not) and says why in the status bar.
    void SetStale(bool stale);
    void ShowState();
    void SetCaption();
    void ClearStatusPanels();
    void FillPortList();
    // A device server's address typed into the port field: gives it its
    // number and selects its item. False (after saying why) for a malformed one.
    bool TakeTypedPort();
    void FillPackList();
    void ClosePort();
    // Waits for the command an on-demand page is running (the pages that
    // exist), processing events meanwhile; its result is shown.
    void WaitForPageCommands();
    bool AcceptsUpdates() const;

    // ---- places where the frames of the other tab pages are hosted ----
    void RebuildLogPages();
    TFrameRealTimeData *CreateLogView(int pack);
    void ShowLogFileProblem();
    void ApplyLogTexts();
    void AppendToLog(const RPackAnalog &record);
    void SaveLogs();
    void ResetMonitorGrid();
    void ShowMonitor();
    void ShowMonitorPack(quint8 pack);
    // A click on a rack summary row: pick that pack and show the live tab.
    void ShowPackOnLiveTab(quint8 pack);
    void ShowParameterPage();
    // Every tab page is hosted this way: `content` fills tab `index`.
    void HostPage(int index, QWidget *content);
    // Creates a frame of type Frame on tab `index`, filling it.
    template <typename Frame, typename... Args>
    Frame *HostPage(int index, Args &...args)
    {
        auto *frame = new Frame(args..., Pages[index]);
        HostPage(index, frame);
        return frame;
    }
    void ResetParameterPage();
    void ResetConfigPage();
    void PrepareConfigPage();
    void PrepareHistoryPages();
    void PrepareWorkDataPage();
    void PrepareAlarmDataPage();
    QString RunPasswordDialog();

    TSession &Session;
    TPollingControl Polling;
    QList<TFrameRealTimeData *> Logs;
    TLinkState CurrentLink = LinkFault;
    bool Stale = false;
    // Version and device code of each pack as last read by the polling
    // thread, so the status bar names the pack shown even right after the
    // pack list changed, before that pack's next read.
    struct RShownIdentity
    {
        quint16 Version = 0;
        QString Code;
    };
    std::array<RShownIdentity, MaxPacks> Identities{};
    void ShowIdentityOfShownPack();
    std::function<QString(QWidget *)> PasswordDialog;
    bool Closing = false;    // shutdown under way: updates are dropped
    bool StartingUp = false; // the window's own first open of the saved port
    int AskedLanguage = -1;  // the language asked for on the command line
    bool ShutDown = false;   // the session's model freed
};
