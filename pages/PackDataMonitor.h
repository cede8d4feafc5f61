#pragma once
// TFramePackDataMonitor: the parallel monitor (tab "并联监控"). On top the
// rack summary, one row per pack with its main figures and link state and
// the rack's total current and pack voltage spread; below the live values of
// all packs side by side, one column per pack and one row per quantity, so
// the packs of a parallel installation can be compared. The grid scrolls
// sideways when the pack columns do not fit; a click on a summary row asks
// for that pack to be shown on the live tab (PackChosen).
//
// The main window calls:
//   ResetGrid(n)  on a pack selection and when the tab is activated: fresh
//                 layout for n packs, pack columns empty.
//   ShowPack(r, alarm, link)
//                 once per pack 1..n after each analog read while
//                 the tab is shown, and right after ResetGrid on activation
//                 (with the records copied from the model).
//   ApplyTexts()  after a language switch, when the tab stays shown.

#include "core/UPSDef.h"

#include <QWidget>

class QLabel;
class QGroupBox;
class QSplitter;
class QTableView;
class TPackMonitorModel;
class TRackSummaryModel;

class TFramePackDataMonitor : public QWidget
{
    Q_OBJECT

public:
    explicit TFramePackDataMonitor(QWidget *parent = nullptr);

    // Layout, title row and the fixed columns 0 to 2; packCount + 3 columns.
    void ResetGrid(int packCount);
    // Captions of the title row and of the quantity column in the current language.
    void ApplyTexts();
    // Fills the column of record.PackNo; a record without cell voltages (a
    // silent pack) leaves the column empty.
    void ShowPack(const RPackAnalog &record);
    // Fills the pack's column and summary row; a pack whose last read was
    // not answered shows that instead of values.
    void ShowPack(const RPackAnalog &record, const RPackAlarm &alarm, const RPackLink &link);

    QTableView *Grid() const { return StringGrid1; }
    const TPackMonitorModel &Model() const { return *GridModel; }
    QTableView *Summary() const { return SummaryGrid; }
    const TRackSummaryModel &SummaryModel() const { return *RackModel; }
    QLabel *TotalsLabel() const { return LabelTotals; }

signals:
    // The user clicked the summary row of this pack.
    void PackChosen(quint8 pack);

private:
    void SetColumnWidths();
    void SetSummaryWidths();
    QWidget *BuildSummary();
    void FitSummaryHeight();

    TPackMonitorModel *GridModel;
    TRackSummaryModel *RackModel;
    QTableView *StringGrid1;
    QTableView *SummaryGrid = nullptr;
    QSplitter *Splitter = nullptr;
    QGroupBox *GroupRack = nullptr;
    QLabel *LabelTotals = nullptr;
};
