/*
 * A second QTableView, Frozen, lies over the main view's left edge and shows only column 0 of the
 * same model through the same selection model. Column 0 therefore stays in place while the rest
 * scrolls sideways. The column width, row heights and vertical scroll position are mirrored by
 * signals, and UpdateFrozenGeometry places the overlay after each resize or geometry update.
 */
#include "widgets/FrozenColumnView.h"

#include <QHeaderView>
#include <QScrollBar>

TFrozenColumnView::TFrozenColumnView(QWidget *parent) : QTableView(parent), Frozen(new QTableView(this))
{
    Frozen->setFocusPolicy(Qt::NoFocus);
    Frozen->verticalHeader()->hide();
    Frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Frozen->horizontalHeader()->setHighlightSections(false);
    Frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both views scroll vertically per pixel, so a mirrored scroll value puts rows at the same
    // offset.
    Frozen->setVerticalScrollMode(ScrollPerPixel);
    Frozen->setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    // Keeps Frozen drawn above the main viewport it covers.
    viewport()->stackUnder(Frozen);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column == 0) {
            Frozen->setColumnWidth(0, size);
            UpdateFrozenGeometry();
        }
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { Frozen->setRowHeight(row, size); });
    // The link runs both ways; setValue emits nothing when the value is unchanged, so the pair
    // does not loop.
    connect(Frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, Frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
}

void TFrozenColumnView::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    Frozen->setModel(model);
    // Sharing the selection model makes a selection in either view show in both.
    Frozen->setSelectionModel(selectionModel());
    HideOtherColumns();
    if (model) {
        // A reset or new columns would show the other columns again in Frozen, so they are hidden
        // again.
        connect(model, &QAbstractItemModel::modelReset, this, &TFrozenColumnView::HideOtherColumns);
        connect(model, &QAbstractItemModel::columnsInserted, this, &TFrozenColumnView::HideOtherColumns);
    }
    Frozen->show();
    UpdateFrozenGeometry();
}

void TFrozenColumnView::HideOtherColumns()
{
    if (!model())
        return;
    // Copies the default row height so rows line up before any row is resized.
    Frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    for (int column = 1; column < model()->columnCount(); ++column)
        Frozen->setColumnHidden(column, true);
    Frozen->setColumnWidth(0, columnWidth(0));
}

void TFrozenColumnView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // Column 0 is always in view: reaching its row needs no sideways scroll.
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    // Only for column 0 is the earlier sideways position restored.
    if (index.column() == 0)
        horizontalScrollBar()->setValue(sideways);
}

void TFrozenColumnView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    UpdateFrozenGeometry();
}

void TFrozenColumnView::updateGeometries()
{
    QTableView::updateGeometries();
    UpdateFrozenGeometry();
}

QModelIndex TFrozenColumnView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // Moving left onto a cell hidden under the frozen column scrolls it out.
    const int frozenWidth = Frozen->columnWidth(0);
    // Moving left onto a cell under the overlay scrolls it out. For example, with frozenWidth 100
    // and the cell's left edge at 40, the bar moves back 60 and the cell then starts at 100.
    if (cursorAction == MoveLeft && current.column() > 0 && visualRect(current).left() < frozenWidth)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + visualRect(current).left() - frozenWidth);
    return current;
}

void TFrozenColumnView::UpdateFrozenGeometry()
{
    // Equal header heights keep the rows of both views aligned.
    Frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    const int headerWidth = verticalHeader()->isHidden() ? 0 : verticalHeader()->width();
    // Placed past the vertical header and frame, as wide as column 0, and tall enough to cover the
    // header and the viewport.
    Frozen->setGeometry(headerWidth + frameWidth(), frameWidth(), columnWidth(0),
                        viewport()->height() + horizontalHeader()->height());
}
