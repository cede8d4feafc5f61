#pragma once
// TParameterTableModel: the parameter page's grid. One row per numeric
// parameter of the page's set that the grid shows (catalogue entries with a
// grid level), in slot order; with none, one empty row. Number, name, unit,
// limits (limited entries only) and value are formatted from the set when a
// cell is asked for, so the model keeps no texts of its own but the values
// the user typed: a typed value stays as typed until the set is shown
// again (the page's editor refuses what is not a number; a blank one leaves
// the parameter as it was). A value that differs from the set last read is
// marked (ChangedRole); the cell colours come with Qt::BackgroundRole and
// the page's delegate draws them.

#include "core/UPSDef.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>

#include <optional>
#include <vector>

class TParameterTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column : int { NumberColumn, NameColumn, UnitColumn, MinimumColumn, MaximumColumn, ValueColumn, ColumnCount };
    // True on a value cell that differs from the last read set.
    static constexpr int ChangedRole = Qt::UserRole + 1;
    // A value that differs from the last read set: amber cell.
    static const QColor ChangedColour;

    // `set` is the page's set, which outlives the model.
    explicit TParameterTableModel(const RParameter &set, QObject *parent = nullptr);

    // One empty row, nothing typed, nothing marked.
    void Clear();
    // The rows of the set's grid parameters, names in `language`; nothing
    // typed, nothing marked.
    void Show(std::size_t language);
    // The parameter of a row; nothing for the empty row or a row outside.
    std::optional<quint8> NumberAt(int row) const;
    // The row of a parameter; -1 when the grid does not show it.
    int RowOf(quint8 number) const;
    // What the value cell of a row shows: the typed text, else the set's value.
    QString ValueText(int row) const;
    // Marks the value cells of these parameters (and no others) as changed.
    void SetMarked(const QList<quint8> &numbers);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A text for the value column: kept as typed.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QString CellText(int row, int column) const;

    const RParameter &Set;
    std::size_t Language = 0;
    struct RRow
    {
        quint8 Number = 0;
        std::optional<QString> Typed;
    };
    std::vector<RRow> Rows;
    QList<quint8> Marked;
};
