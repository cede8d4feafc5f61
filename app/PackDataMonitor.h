#pragma once
// TFramePackDataMonitor: the parallel monitor (tab "并联监控"). The live
// values of all packs side by side, one column per pack and one row per
// quantity, so the packs of a parallel installation can be compared.
//
// The main window calls:
//   ResetGrid()   on a pack selection and when the tab is activated: fresh
//                 layout for the current PackCount, pack columns empty.
//   ShowPack(r)   once per pack 1..PackCount after each analog read while
//                 the tab is shown, and right after ResetGrid on activation
//                 (with the record copied from the model, GetAnalog).
//   ApplyTexts()  after a language switch, when the tab stays shown.

#include "model/UPSDef.h"

#include <QWidget>

class QTableView;
class TPackMonitorModel;

class TFramePackDataMonitor : public QWidget
{
    Q_OBJECT

public:
    explicit TFramePackDataMonitor(QWidget *parent = nullptr);

    // Layout, title row and the fixed columns 0 to 2; PackCount + 3 columns.
    void ResetGrid();
    // Captions of the title row and of the quantity column in the current language.
    void ApplyTexts();
    // Fills the column of record.PackNo; a record without cell voltages (a
    // silent pack) leaves the column empty.
    void ShowPack(const RPackAnalog &record);

    QTableView *Grid() const { return StringGrid1; }
    const TPackMonitorModel &Model() const { return *GridModel; }

private:
    void SetColumnWidths();

    TPackMonitorModel *GridModel;
    QTableView *StringGrid1;
};
