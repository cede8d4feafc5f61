#pragma once
// TFrameHistory: what the stored data record page and the stored alarm
// record page share. A fetch reads the device code once, then one record per
// timer tick (500 ms) into the table, only while the page's tab is shown
// (the process-wide ActivePage equals the page's tab index).
//
// Step of each fetch command: 0 for the first, 1 after a record arrived, 2
// (repeat) after a failure. The fetch ends when the controller reports no
// record left, or after three requests in a row got no answer (0xAF); other
// errors are repeated without limit. Stopping sends one request with step 3.
// Every command runs on a worker thread; the tick that started it waits for
// nothing, and the next tick sends nothing while it runs.
//
// The main window calls:
//   ResetPage()   at its creation: empty table, buttons idle, timer stopped;
//   PreparePage() each time the tab becomes active: applies the texts and
//                 leaves the rows fetched so far in place;
//   ApplyTexts()  when the language changes.
// The buttons run BtnReadClick, BtnStopClick, BtnDeleteClick and BtnExpClick.

#include "model/UPSDef.h"
#include "pages/HistoryTable.h"
#include "platform/BackgroundCall.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class TDevInfo;
class QTimer;
class TFrozenColumnView;

class TFrameHistory : public QWidget
{
    Q_OBJECT

public:
    static constexpr int TickMs = 500;
    static constexpr quint8 NoAnswerLimit = 3;

    // Step codes of the fetch commands.
    static constexpr quint8 StepFirst = 0;
    static constexpr quint8 StepNext = 1;
    static constexpr quint8 StepRepeat = 2;
    static constexpr quint8 StepStop = 3;

    void ResetPage();
    void PreparePage() { ApplyTexts(); }
    void ApplyTexts();
    // Appends one fetched record as the table's next row and shows it.
    void AddRecordRow(const RHistoryRecord &record);

    void BtnReadClick();
    void BtnStopClick();
    void BtnDeleteClick();
    void BtnExpClick();
    void Timer1Timer();

    // The main tab index at which the timer fetches.
    int TabIndex() const { return PageTab; }
    bool Reading() const { return IsReading; }
    quint8 Step() const { return NextStep; }
    quint8 EndFlag() const { return End; }
    quint8 NoAnswerCount() const { return NoAnswers; }
    THistoryTableModel &Table() { return *Model; }
    TFrozenColumnView &Grid() { return *StringGrid1; }
    // Tests and benchmarks shorten the tick; ResetPage does not restore it.
    void SetTickInterval(int ms);

    // Waits until a command under way has ended (before shutdown frees the model).
    void WaitForCommand();
    // "n records read" while and after a fetch.
    QString ProgressText() const;

protected:
    // The page's fetch command of the device model (ReadWorkData or ReadAlarmData).
    using TFetchCommand = quint8 (TDevInfo::*)(quint8 address, quint8 pack, quint8 step, quint8 &endFlag,
                                               quint8 &status, RHistoryRecord &record);
    TFrameHistory(THistoryKind kind, int tabIndex, TFetchCommand fetch, QWidget *parent);

    // An empty record of the current pack to fetch into.
    virtual RHistoryRecord EmptyRecord() const = 0;

private:
    // What one fetch command takes and gives back.
    struct RFetch
    {
        quint8 Address = 0;
        quint8 Pack = 0;
        quint8 Step = 0;
        quint8 End = 0;
        quint8 Status = 0;
        RHistoryRecord Record;
        quint8 Result = 0;
    };
    // Runs one fetch on the worker thread; `taken` gets it on the window thread.
    void StartFetch(quint8 step, std::function<void(const RFetch &)> taken);
    void TakeFetch(const RFetch &fetch);
    void StartReading(const QString &deviceCode);
    void SendStop();
    void ShowProgress();
    void SetIdle();
    void FinishReading();
    void LayOutGrid();
    QString WidestText(THistoryField field) const;
    void FitHeaders();

    const int PageTab;
    THistoryTableModel *Model;
    TFrozenColumnView *StringGrid1;
    QPushButton *BtnRead;
    QPushButton *BtnStop;
    QPushButton *BtnDelete;
    QPushButton *BtnExp;
    QTimer *Timer1;
    QLabel *LabelProgress;
    // The fetch commands run here, off the window thread: the window stays
    // responsive, and Stop acts as soon as the exchange under way ends.
    TBackgroundCall *Command;
    const TFetchCommand FetchCommand;
    int Interval = TickMs;

    bool IsReading = false;
    int LaidOutLanguage = -1; // language of the column widths
    bool StopPending = false; // Stop was pressed while a fetch was under way
    quint8 NextStep = StepFirst;
    quint8 End = 0;
    quint8 Status = 0;
    quint8 NoAnswers = 0;
};
