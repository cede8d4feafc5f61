#pragma once
// TTraceWindow: what went over the wire, in a window of its own that stays
// open beside the main window's tabs. The exchanges of the link trace (newest
// at the bottom, followed unless the user scrolls away or pauses), filters
// by command, by pack and to failures only, copy of the selected rows, save
// as text, and the link statistics with a reset button. A timer on the
// window thread takes the trace's new records; nothing is formatted while
// the window is closed.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;
class TLinkTrace;
class TTraceStatsModel;
class TTraceTableModel;

class TTraceWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RefreshMs = 250;

    explicit TTraceWindow(TLinkTrace &trace, QWidget *parent = nullptr);

    void ApplyTexts();
    // Takes the trace's new records and statistics now (the timer does it
    // every RefreshMs while the window is shown).
    void RefreshNow();

    // ---- controls, for the tests ----
    TTraceTableModel *Model = nullptr;
    TTraceStatsModel *Stats = nullptr;
    QTableView *Table = nullptr;
    QTableView *StatsTable = nullptr;
    QPushButton *BtnPause = nullptr;
    QCheckBox *CheckFollow = nullptr;
    QComboBox *ComboCommand = nullptr;
    QComboBox *ComboPack = nullptr;
    QCheckBox *CheckFailures = nullptr;
    QPushButton *BtnCopy = nullptr;
    QPushButton *BtnSave = nullptr;
    QPushButton *BtnResetStats = nullptr;
    QLabel *LabelCount = nullptr;

    // Copies the selected rows (all shown rows when none is selected) as text lines.
    void CopyRows();
    // Writes the shown rows as text lines to `fileName`; false when that fails.
    bool SaveTo(const QString &fileName) const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *BuildBar();
    void BuildLayout();
    void ConnectHandlers();
    void PauseClick();
    void SaveClick();
    void ResetStatsClick();
    void FillFilterLists();
    void SizeColumns();
    void ShowCount();

    TLinkTrace &Trace;
    QTimer *Timer = nullptr;
};
