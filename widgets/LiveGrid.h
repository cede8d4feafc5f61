#pragma once
// The look shared by the live value grids: no headers, grid lines, rows 25
// pixels high, a 13-pixel font, rows coloured alternately, text centred
// vertically and placed per column (right-aligned text ends 5 pixels before
// the cell's edge). The grids are display-only models that format their
// records when a cell is painted.

#include <QAbstractTableModel>
#include <QColor>
#include <QStyledItemDelegate>

#include <initializer_list>
#include <span>

class QTableView;

namespace LiveGrid {
inline const QColor EvenRowColour(0xF9, 0xFF, 0xE1);
inline const QColor OddRowColour(0xDF, 0xEB, 0xFF);
inline const QColor TextColour(Qt::black);
// Text of values that are not live (the link was lost after they were read).
inline const QColor StaleColour(0x90, 0x90, 0x90);
constexpr int RowHeight = 25;
constexpr int FontPixels = 13;
constexpr int RightMargin = 5;

enum class Align { Right, Centre };

inline QColor RowColour(int row) { return row % 2 == 0 ? EvenRowColour : OddRowColour; }

// Lays out the view for a live grid: it fills its parent frame and shows the
// model, with the widths of the columns, row height, font, no headers, no
// selection, and the painting delegate.
void SetUp(QTableView &view, QAbstractItemModel &model, std::span<const int> columnWidths);
} // namespace LiveGrid

class TLiveGridModel;

namespace LiveGrid {
// Makes each column of the view at least as wide as the widest text it can
// show: `widest` is a model of the grid filled with the widest values and
// the current captions, measured in the view's font. Room the view has
// beyond that goes to the columns in proportion to their design widths, so
// a larger window widens the grid. The view's minimum width follows.
// Several models: the widest text of each column over all of them.
void FitColumns(QTableView &view, std::initializer_list<const TLiveGridModel *> widest,
                std::span<const int> designWidths);
} // namespace LiveGrid

// A fixed-size grid whose cells are formatted on demand from CellText. Rows
// get their colour and columns their placement from here.
class TLiveGridModel : public QAbstractTableModel
{
public:
    TLiveGridModel(int rows, std::span<const LiveGrid::Align> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    virtual QString CellText(int row, int column) const = 0;
    // Colour of a cell's text; black unless a grid says otherwise.
    virtual QColor CellColour(int, int) const { return LiveGrid::TextColour; }

    // Tells the view that every cell may have changed.
    void Refresh();
    // Greys every text while the values are not live.
    void SetStale(bool stale);
    bool IsStale() const { return Stale; }

private:
    int Rows;
    QList<LiveGrid::Align> Alignments;
    bool Stale = false;
};

// Paints a live-grid cell: the whole cell in the row colour, then the text
// in its colour and placement.
class TLiveGridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
