#include "widgets/LiveGrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>

void LiveGrid::SetUp(QTableView &view, QAbstractItemModel &model, std::span<const int> columnWidths)
{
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
    view.verticalHeader()->setMinimumSectionSize(1);
    view.verticalHeader()->setDefaultSectionSize(RowHeight);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < int(columnWidths.size()); ++c)
        view.setColumnWidth(c, columnWidths[c]);
    view.setShowGrid(true);
    view.setSelectionMode(QAbstractItemView::NoSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setFocusPolicy(Qt::NoFocus);
    view.setWordWrap(false);
    view.setItemDelegate(new TLiveGridDelegate(&view));
}

TLiveGridModel::TLiveGridModel(int rows, std::span<const LiveGrid::Align> columns, QObject *parent)
    : QAbstractTableModel(parent), Rows(rows), Alignments(columns.begin(), columns.end())
{
}

int TLiveGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Rows;
}

int TLiveGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(Alignments.size());
}

QVariant TLiveGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Rows || index.column() >= Alignments.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return CellText(index.row(), index.column());
    case Qt::BackgroundRole:
        return LiveGrid::RowColour(index.row());
    case Qt::ForegroundRole:
        return CellColour(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const Qt::Alignment h = Alignments[index.column()] == LiveGrid::Align::Right ? Qt::AlignRight
                                                                                  : Qt::AlignHCenter;
        return int(h | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

void TLiveGridModel::Refresh()
{
    if (Rows > 0 && !Alignments.isEmpty())
        emit dataChanged(index(0, 0), index(Rows - 1, int(Alignments.size()) - 1),
                         {Qt::DisplayRole, Qt::ForegroundRole});
}

void TLiveGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QColor>());
    QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    QRect area = option.rect;
    if (alignment & Qt::AlignRight)
        area.adjust(0, 0, -LiveGrid::RightMargin, 0);
    // A caption longer than its column (some languages) ends in "…" rather than being cut.
    const QFontMetrics metrics(option.font);
    text = metrics.elidedText(text, Qt::ElideRight, area.width() - 2);
    painter->save();
    painter->setFont(option.font);
    painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
    painter->drawText(area, int(alignment), text);
    painter->restore();
}
