/*
 * Gives the live value grids their shared look and behaviour. SetUp configures a QTableView once:
 * layout, font, fixed row height, no headers, no selection or editing, and the painting delegate.
 * FitColumns measures the widest text each column can show and hands these minimums to a
 * TColumnFit object kept as a child of the view. That object sets the view's minimum width and, on
 * every resize, spreads the spare width over the columns. TLiveGridModel supplies each cell's
 * text, colours and alignment, and TLiveGridDelegate paints them, reading those roles back from
 * the model.
 */
#include "widgets/LiveGrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

void LiveGrid::SetUp(QTableView &view, QAbstractItemModel &model, std::span<const int> columnWidths)
{
    // The layout is put on the view's parent, so the view fills that frame edge to edge, with no
    // margins.
    auto *layout = new QVBoxLayout(view.parentWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&view);
    view.setModel(&model);
    QFont font = view.font();
    font.setPixelSize(FontPixels);
    view.setFont(font);
    view.horizontalHeader()->hide();
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The minimum section size is lowered to 1 so that a larger minimum cannot hold rows above
    // RowHeight.
    view.verticalHeader()->setMinimumSectionSize(1);
    view.verticalHeader()->setDefaultSectionSize(RowHeight);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Columns beyond the span keep the header's default width.
    for (int c = 0; c < int(columnWidths.size()); ++c)
        view.setColumnWidth(c, columnWidths[c]);
    view.setShowGrid(true);
    view.setSelectionMode(QAbstractItemView::NoSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setFocusPolicy(Qt::NoFocus);
    view.setWordWrap(false);
    // The delegate is parented to the view, so it is deleted with it.
    view.setItemDelegate(new TLiveGridDelegate(&view));
}

namespace {

// Keeps a view's columns at their fitted widths plus a share of the room left.
class TColumnFit : public QObject
{
public:
    // The fitter is a child of the view and dies with it. Its object name lets a later FitColumns
    // call find it and reuse it, instead of stacking a second filter.
    explicit TColumnFit(QTableView &view) : QObject(&view), View(view)
    {
        setObjectName(Name);
        view.installEventFilter(this);
    }
    static inline const QString Name = QStringLiteral("LiveGridColumnFit");

    void Set(std::vector<int> minimum, std::vector<int> design)
    {
        Minimum = std::move(minimum);
        Design = std::move(design);
        int sum = 0;
        for (int w : Minimum)
            sum += w;
        // The minimum width is the sum of the column minimums plus both frame edges plus the
        // scroll bar, unless the bar is always off. For example, minimums 60 and 80, a frame of 1
        // and a bar of 17 give 60+80+2+17 = 159.
        const int frame = 2 * View.frameWidth();
        const int bar =
            View.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : View.verticalScrollBar()->sizeHint().width();
        View.setMinimumWidth(sum + frame + bar);
        Distribute();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &View && event->type() == QEvent::Resize)
            Distribute();
        return QObject::eventFilter(watched, event);
    }

private:
    // The spare width is the viewport width minus the summed minimums, never below 0. It is split
    // in proportion to the design widths, and the last column takes whatever rounding left over.
    // For example, 10 spare pixels with designs 1, 1, 1 give 3, 3 and then 10-6 = 4.
    void Distribute()
    {
        int minimum = 0;
        int design = 0;
        for (std::size_t c = 0; c < Minimum.size(); ++c) {
            minimum += Minimum[c];
            design += Design[c];
        }
        // The viewport already excludes the frame and the scroll bar, which Set added to the
        // minimum width.
        const int extra = std::max(0, View.viewport()->width() - minimum);
        int given = 0;
        for (std::size_t c = 0; c < Minimum.size(); ++c) {
            // The product is computed in 64 bits so it cannot overflow. When all design widths are
            // 0, every share is 0 and the last column gets the whole spare width as its rest.
            int share = design > 0 ? int(qint64(extra) * Design[c] / design) : 0;
            if (c + 1 == Minimum.size())
                share = extra - given; // the rounding rest
            given += share;
            View.setColumnWidth(int(c), Minimum[c] + share);
        }
    }

    QTableView &View;
    std::vector<int> Minimum;
    std::vector<int> Design;
};

} // namespace

void LiveGrid::FitColumns(QTableView &view, std::initializer_list<const TLiveGridModel *> widest,
                          std::span<const int> designWidths)
{
    // Room for the placement margin, the text's own bearing and the grid line.
    constexpr int Padding = RightMargin + 5;
    const QFontMetrics metrics(view.font());
    std::vector<int> minimum(designWidths.size(), 0);
    // Every row of every model is measured, and the widest text per column wins. Model columns
    // beyond designWidths are ignored.
    for (const TLiveGridModel *model : widest)
        for (int c = 0; c < std::min(model->columnCount(), int(minimum.size())); ++c)
            for (int r = 0; r < model->rowCount(); ++r)
                minimum[size_t(c)] =
                    std::max(minimum[size_t(c)], metrics.horizontalAdvance(model->CellText(r, c)) + Padding);
    auto *fit = dynamic_cast<TColumnFit *>(view.findChild<QObject *>(TColumnFit::Name, Qt::FindDirectChildrenOnly));
    if (!fit)
        fit = new TColumnFit(view);
    fit->Set(std::move(minimum), std::vector<int>(designWidths.begin(), designWidths.end()));
}

TLiveGridModel::TLiveGridModel(int rows, std::span<const LiveGrid::Align> columns, QObject *parent)
    : QAbstractTableModel(parent), Rows(rows), Alignments(columns.begin(), columns.end())
{ }

// The model is a flat table: a valid parent has no children.
int TLiveGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : Rows; }

int TLiveGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(Alignments.size());
}

QVariant TLiveGridModel::data(const QModelIndex &index, int role) const
{
    // Indexes outside the grid answer no data for any role.
    if (!index.isValid() || index.row() >= Rows || index.column() >= Alignments.size())
        return {};
    switch (role) {
    case Qt::DisplayRole: return CellText(index.row(), index.column());
    case Qt::BackgroundRole: return LiveGrid::RowColour(index.row());
    // While stale, the grey colour overrides any per-cell colour.
    case Qt::ForegroundRole: return Stale ? LiveGrid::StaleColour : CellColour(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        // Align::Right maps to right alignment; any other value, which here means Centre, maps to
        // horizontal centring.
        const Qt::Alignment h =
            Alignments[index.column()] == LiveGrid::Align::Right ? Qt::AlignRight : Qt::AlignHCenter;
        return int(h | Qt::AlignVCenter);
    }
    default: return {};
    }
}

void TLiveGridModel::Refresh()
{
    // An empty grid is skipped because index(-1, …) would be invalid. Only text and text colour
    // are announced, since background and alignment depend solely on the row and column.
    if (Rows > 0 && !Alignments.isEmpty())
        emit dataChanged(index(0, 0), index(Rows - 1, int(Alignments.size()) - 1),
                         {Qt::DisplayRole, Qt::ForegroundRole});
}

void TLiveGridModel::SetStale(bool stale)
{
    // An unchanged state emits nothing, so repeated calls cost no repaint.
    if (stale == Stale)
        return;
    Stale = stale;
    Refresh();
}

void TLiveGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The whole cell is filled with the model's row colour. The option's state, such as hover or
    // selection, is not painted.
    painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QColor>());
    QString text = index.data(Qt::DisplayRole).toString();
    // An empty cell shows only its background.
    if (text.isEmpty())
        return;
    const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    QRect area = option.rect;
    // Only right-aligned text keeps RightMargin from the cell's right edge; centred text uses the
    // full width.
    if (alignment & Qt::AlignRight)
        area.adjust(0, 0, -LiveGrid::RightMargin, 0);
    // A caption longer than its column (some languages) ends in "…" rather than being cut.
    const QFontMetrics metrics(option.font);
    text = metrics.elidedText(text, Qt::ElideRight, area.width() - 2);
    // The painter is shared by every cell, so its font and pen are restored to keep this cell's
    // settings from reaching the next.
    painter->save();
    painter->setFont(option.font);
    painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
    painter->drawText(area, int(alignment), text);
    painter->restore();
}
