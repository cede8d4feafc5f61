#pragma once
// A table view whose first column stays in place while the other columns
// scroll sideways, as the row-number column of a wide grid should. A second
// view showing only column 0 lies over the left edge and shares the model,
// the selection and the vertical scrolling of the main view.

#include <QTableView>

class TFrozenColumnView : public QTableView
{
    Q_OBJECT

public:
    explicit TFrozenColumnView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    // Scrolls `index` into view; for column 0 only its row is scrolled to.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QTableView *FrozenView() const { return Frozen; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;

private:
    void HideOtherColumns();
    void UpdateFrozenGeometry();

    QTableView *Frozen;
};
