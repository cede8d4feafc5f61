#pragma once
// TFrameHistory: what the stored data record page and the stored alarm
// record page share. A fetch reads the device code once, then one record per
// timer tick (500 ms) into the table, only while the page's tab is shown
// (the session's ActivePage is the page's tab).
//
// The steps of the fetch commands and when a fetch ends follow THistoryFetch:
// it ends complete when the controller reports no record left ("读取完成！"),
// or failed after missing answers or repeated errors, shown with the last
// failure's code and text and the number of records read (the rows stay for
// export). Stopping sends one request with step 3.
// Every command runs on a worker thread; the tick that started it waits for
// nothing, and the next tick sends nothing while it runs.
//
// The main window calls:
//   ResetPage()   at its creation: empty table, buttons idle, timer stopped;
//   PreparePage() each time the tab becomes active: applies the texts and
//                 leaves the rows fetched so far in place;
//   ApplyTexts()  when the language changes.
// The buttons run BtnReadClick, BtnStopClick, BtnDeleteClick and BtnExpClick.

#include "model/HistoryFetch.h"
#include "core/UPSDef.h"
#include "model/MainTab.h"
#include "pages/HistoryTable.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class TDevInfo;
class TSession;
class QTimer;
class TFrozenColumnView;
class TOnDemandCommand;

class TFrameHistory : public QWidget
{
    Q_OBJECT

public:
    static constexpr int TickMs = THistoryFetch::RetryPauseMs;

    // Step codes of the fetch commands.
    static constexpr quint8 StepFirst = THistoryFetch::StepFirst;
    static constexpr quint8 StepNext = THistoryFetch::StepNext;
    static constexpr quint8 StepRepeat = THistoryFetch::StepRepeat;
    static constexpr quint8 StepStop = THistoryFetch::StepStop;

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

    // The main tab on which the timer fetches.
    EMainTab Tab() const { return PageTab; }
    bool Reading() const { return IsReading; }
    quint8 Step() const { return Fetcher.Step; }
    quint8 EndFlag() const { return Fetcher.EndFlag; }
    quint8 NoAnswerCount() const { return quint8(Fetcher.MissingAnswers()); }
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
    TFrameHistory(TSession &session, THistoryKind kind, EMainTab tab, TFetchCommand fetch, QWidget *parent);

    TSession &Session;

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
    // `codeResult`: the device-code read's result; a failure is named beside
    // the record count, since the code column then stays empty.
    void StartReading(const QString &deviceCode, quint8 codeResult);
    void SendStop();
    void ShowProgress();
    void SetIdle();
    void FinishReading();
    void LayOutGrid();
    QString WidestText(THistoryField field) const;
    void FitHeaders();

    const EMainTab PageTab;
    THistoryTableModel *Model;
    TFrozenColumnView *StringGrid1;
    QPushButton *BtnRead;
    QPushButton *BtnStop;
    QPushButton *BtnDelete;
    QPushButton *BtnExp;
    QTimer *Timer1;
    QLabel *LabelProgress;
    QString CodeNote; // why the device-code column is empty, while reading
    // The fetch commands run here, off the window thread: the window stays
    // responsive, and Stop acts as soon as the exchange under way ends.
    // (widgets/OnDemand.h, without its progress line and disabled controls:
    // the page counts records itself and keeps Stop live.)
    TOnDemandCommand *Command;
    const TFetchCommand FetchCommand;
    int Interval = TickMs;

    bool IsReading = false;
    int LaidOutLanguage = -1; // language of the column widths
    bool StopPending = false; // Stop was pressed while a fetch was under way
    THistoryFetch Fetcher;
};
