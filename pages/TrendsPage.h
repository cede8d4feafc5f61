#pragma once
// TFrameTrends: the trends tab. Per pack, the session's pack voltage,
// current, SOC, highest and lowest cell and hottest sensor against time
// (windows of 5 minutes, 1 hour or the whole session; pause, pan with the
// mouse, zoom with the wheel, values under the cursor), the cell overview at
// the time shown, and the alarm event table with the count of active alarms
// and protections. Every event also goes to the day's events file.
//
// A real-time log written by this program can be opened instead of the live
// session: its records fill the charts and a slider moves the cell overview
// through them. A file that is not such a log changes nothing.
//
// The window feeds the page copies of every polled record, whatever tab is
// shown; the charts are redrawn only while the page is visible.

#include "model/MainTab.h"
#include "widgets/EventTableModel.h"
#include "model/EventLog.h"
#include "model/PackEvents.h"
#include "model/RealTimeLogReader.h"
#include "model/TrendStore.h"
#include "model/TrendWindow.h"

#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTableView;
class QTimer;
class TBackgroundCall;
class TFrameCellOverview;
class TTrendChart;

class TFrameTrends : public QWidget
{
    Q_OBJECT
public:
    static constexpr EMainTab Tab = EMainTab::Trends;
    enum Window { Window5Min, WindowHour, WindowSession };

    // dataFolder: where the events files go.
    explicit TFrameTrends(const QString &dataFolder, QWidget *parent = nullptr);
    ~TFrameTrends() override;

    void ApplyTexts();
    // Packs offered in the pack list while live: the rack's packs 1..count.
    void SetPackCount(int count);
    // The settings file that keeps the overview's spread limit (BMS.ini).
    void SetSettingsFile(const QString &file);
    // Shows the pack chosen elsewhere in the window (the pack list, a rack
    // summary row), when the pack list offers it.
    void ShowPack(quint8 pack);

    // ---- fed by the window ----
    void AddAnalog(const RPackAnalog &record);
    // A freshly read alarm state (not the cleared one of a failed poll).
    void AddAlarm(const RPackAlarm &record, const QDateTime &time);
    // Redraws the charts (the page has become visible, or tests).
    void Refresh();
    // The tab is shown: the spread limit may have changed meanwhile.
    void PreparePage();

    // ---- logs ----
    // Asks for a log file and opens it.
    void OpenLogClick();
    // Starts opening a log off the window thread: a long log is read while
    // the window goes on; the progress line counts the rows and Stop ends
    // the reading, changing nothing. When it is read, it is shown; on a file
    // that is not a log the page says why and changes nothing. False when a
    // log is being opened already.
    bool StartOpenLog(const QString &fileName);
    // Opens a log and waits for it (tests): true when it is shown.
    bool OpenLog(const QString &fileName);
    bool OpeningLog() const;
    // Stops the opening of a log under way.
    void StopOpenLog();
    // Waits until the opening under way has ended, processing events.
    void WaitForLog();
    void ShowLive();
    bool ShowingLog() const { return LogShown; }
    void SetLogPosition(int index);

    // ---- view ----
    void SetWindow(Window window);
    void SetPaused(bool paused);
    void Zoom(double factor, qint64 around);
    void Pan(qint64 byMs);
    quint8 ShownPack() const;
    std::pair<qint64, qint64> ShownRange() const { return {View.From(), View.To()}; }
    const RTrendWindow &ShownWindow() const { return View; }
    QString CursorText() const;
    int ActiveAlarmCount() const;
    int ActiveProtectionCount() const;
    const TTrendStore &LiveStore() const { return Live; }
    void SetMessageBox(std::function<void(QWidget *, const QString &)> show) { ShowMessage = std::move(show); }
    // Replaces the log reader (tests: a reader that waits for Stop).
    using LogReaderCall = std::function<RLogContents(const QString &, const RealTimeLogReader::ProgressCall &)>;
    void SetLogReader(LogReaderCall reader) { LogReader = std::move(reader); }

    // ---- controls ----
    QComboBox *PackBox = nullptr;
    QComboBox *WindowBox = nullptr;
    QPushButton *PauseButton = nullptr;
    QPushButton *OpenLogButton = nullptr;
    QPushButton *LiveButton = nullptr;
    QSlider *LogSlider = nullptr;
    QLabel *LogLabel = nullptr;
    QLabel *CountsLabel = nullptr;
    QLabel *CursorLabel = nullptr;
    QLabel *LogProgress = nullptr; // rows read while a log is opened
    QPushButton *StopLogButton = nullptr;
    std::array<TTrendChart *, 5> Charts{};
    TFrameCellOverview *Overview = nullptr;
    QTableView *EventView = nullptr;
    TEventTableModel *EventModel = nullptr;
    QLabel *EventsTitle = nullptr;

private:
    QWidget *BuildToolBar();
    QWidget *BuildCharts();
    QWidget *BuildEvents();
    void FillPackBox();
    void ShowCursorAt(qint64 time);
    void ShowCounts();
    void ShowOverview();
    void UpdateLogControls();
    const TTrendStore &ShownStore() const { return LogShown ? LogStore : Live; }
    QList<int> LogRowsOfPack() const;
    void ShowLogProgress();
    // The end of opening a log, on the window thread.
    void LogRead(const QString &fileName, RLogContents &contents, TTrendStore &store);
    qint64 SpanOf(Window window) const;
    // The shown pack's first and last sample go to the view.
    void TakeDataEnds();

    QString DataFolder;
    TTrendStore Live;
    TTrendStore LogStore;
    QList<RPackAnalog> LogRecords;
    bool LogShown = false;
    QString LogName;
    int LogIndex = 0;
    TPackEventDetector Detector;
    TEventLog EventFile;
    std::array<RPackAnalog, MaxPacks> LatestAnalog{};
    std::array<RPackAlarm, MaxPacks> LatestAlarm{};
    int PackCount = 1;
    bool Paused = false;
    RTrendWindow View;
    qint64 CursorTime = 0;
    std::function<void(QWidget *, const QString &)> ShowMessage;
    LogReaderCall LogReader = [](const QString &name, const RealTimeLogReader::ProgressCall &progress) {
        return RealTimeLogReader::Read(name, progress);
    };
    TBackgroundCall *LogCall = nullptr;
    QTimer *LogProgressTimer = nullptr;
    // Written by the reading worker, read by the window thread.
    std::shared_ptr<std::atomic<int>> LogRowsRead = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> LogStop = std::make_shared<std::atomic<bool>>(false);
};
