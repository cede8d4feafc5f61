#pragma once
// TFramePackParameter: the parameter page (main tab Parameters). It shows the
// parameter set of the current pack: the numeric parameters as rows of a
// grid whose value column is edited through a floating editor, the on/off
// switches as check boxes in three groups, and the balance mode and
// short-circuit setting as drop-down lists. Four buttons read the set from
// the pack, write it back (after a limit check and a confirmation, followed
// by a read-back), load it from a .prt file and save it to one. The read and
// the write run off the window thread, one at a time, with a progress line;
// the grid (a view of pages/ParameterTableModel.h, laid out in
// pages/PackParameterGrid.cpp) shares the room beside the switch panel so
// the value column always stays in sight.
//
// The page owns one parameter set, the last one it showed; the controls are
// views of it, and CollectParameters() copies them back before a write or an
// export.
//
// The main window calls, each time the tab becomes active:
//   ResetPage();                                   // also once at its creation
//   ShowParameters(DevInfo->GetParameters(SelectedPack));
//   ApplyTexts();
// The write button follows Unlocked only at ResetPage().

#include "model/MainTab.h"
#include "model/ComboBoxExt.h"
#include "core/UPSDef.h"
#include "pages/ParameterTableModel.h"

#include <QWidget>

#include <array>
#include <optional>

class TSession;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TOnDemandCommand;

class TFramePackParameter : public QWidget
{
    Q_OBJECT

public:
    static constexpr EMainTab Tab = EMainTab::Parameters;
    static constexpr quint8 BalanceModeParameter = 20;
    // The short-circuit list is kept in slot 140, which has no catalogue
    // entry and is not carried by the write command: the list always shows
    // its first entry after a set is shown.
    static constexpr quint8 ShortCircuitParameter = 140;

    // Grid columns.
    using Column = TParameterTableModel::Column;
    static constexpr Column NumberColumn = TParameterTableModel::NumberColumn;
    static constexpr Column NameColumn = TParameterTableModel::NameColumn;
    static constexpr Column UnitColumn = TParameterTableModel::UnitColumn;
    static constexpr Column MinimumColumn = TParameterTableModel::MinimumColumn;
    static constexpr Column MaximumColumn = TParameterTableModel::MaximumColumn;
    static constexpr Column ValueColumn = TParameterTableModel::ValueColumn;
    static constexpr int ColumnCount = TParameterTableModel::ColumnCount;

    // Where a switch check box stands: its group (0 function, 1 alarm,
    // 2 protection), row and column in the group's four-column layout.
    struct RSwitchPlace
    {
        quint8 Number;
        quint8 Group;
        quint8 Row;
        quint8 Column;
    };
    static const std::array<RSwitchPlace, 8 + 14 + 15> SwitchPlaces;

    explicit TFramePackParameter(TSession &session, QWidget *parent = nullptr);

    // The run's session: selection, unlock state, folders, device model.
    TSession &Session;

    // Grid back to its header and one empty row, lists refilled with their
    // first entry chosen, editor emptied and hidden, write button enabled
    // while the page is unlocked.
    void ResetPage();
    // The page's set becomes a copy of `set` and every control shows it.
    void ShowParameters(const RParameter &set);
    // Captions of buttons, groups, labels and switches in the current language.
    void ApplyTexts();
    // Copies the grid, the lists and the switches back into the page's set.
    void CollectParameters();
    // True when every value of the page's set fits its field in the
    // controller's block and, with `withLimits`, the catalogue's limits;
    // otherwise opens the editor on the first one outside, names it and its
    // allowed range in a message and returns false.
    bool CheckLimits(bool withLimits = true);
    // Marks every control whose value differs from `base` (the set last read
    // from the pack), so the user sees what a write would change.
    void MarkChanges(const RParameter &base);
    // True while the control of parameter `number` is marked as changed.
    bool IsMarked(quint8 number) const;
    // Item data role of a value cell that differs from the last read set.
    static constexpr int ChangedRole = TParameterTableModel::ChangedRole;
    const RParameter &Parameters() const { return PageSet; }

    void BtnReadParameterClick();
    void BtnWriteParameterClick();
    void BtnImpParameterClick();
    void BtnExpParameterClick();
    // A cell became the current one (row counts data rows from 0): the value
    // column opens the editor over the cell, any other cell hides it.
    void StringGrid1SelectCell(int row, int column);
    // The editor is left: a number goes into its value cell, anything else
    // gives a warning and leaves the cell as it was.
    void Edit1Exit();
    // Grid row (1 for the first data row) the editor belongs to; 0 for none.
    int Edit1Tag() const { return EditorTag; }

    // A read or write runs off the window thread (widgets/OnDemand.h): the
    // window waits for it before the port closes or the model goes.
    void WaitForCommand();
    bool CommandRunning() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildGrid();
    void ResetGrid();
    void FitCaptions();
    void FitColumns();
    void FitRowHeights();
    // Width the grid's columns can share beside the panel.
    int GridRoom() const;
    QGroupBox *BuildSwitchGroup(const char *name, const char *design, quint8 group, int rows);
    QGroupBox *BuildOtherGroup();
    QWidget *BuildButtonBar();
    void FillLists();
    void PlaceEditor();
    void HideEditor();
    void OpenValueEditor(quint8 number);
    void SetCombo(QComboBox *view, TComboBoxExt &list, quint8 number);
    bool PortReady();

    void ClearMarks();
    void RememberRead(const RParameter &set);

    RParameter PageSet;
    // The set last read from the pack (also the read-back after a write): an
    // import loads its file on top of it and marks what differs from it.
    std::optional<RParameter> LastRead;
    QList<quint8> Marked;
    TParameterTableModel *GridModel;
    QTableView *StringGrid1;
    QWidget *Panel = nullptr;
    QWidget *ButtonBar = nullptr;
    QLineEdit *Edit1;
    int EditorTag = 0;
    bool InEditorExit = false;
    std::array<QCheckBox *, SwitchPlaces.size()> SwitchBoxes{};
    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4;
    QLabel *Label2, *Label3;
    TComboBoxExt BalanceList, ShortCircuitList;
    QComboBox *ComboBoxExt1, *ComboBoxExt2;
    QCheckBox *CheckBoxRestore;
    // Shown while writing is locked: the password unlocks it.
    QLabel *LabelUnlockHint;
    // What the command under way is doing.
    QLabel *LabelProgress = nullptr;
    TOnDemandCommand *Command = nullptr;
    QPushButton *BtnReadParameter, *BtnWriteParameter, *BtnImpParameter, *BtnExpParameter;
};
