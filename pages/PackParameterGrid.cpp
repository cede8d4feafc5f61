// The parameter page's grid: the view of its table model, how the columns
// share the room beside the switch panel, and the floating editor of the
// value column.

#include "pages/PackParameter.h"

#include "model/TextIds.h"
#include "model/TextOper.h"
#include "widgets/KeyFilter.h"
#include "widgets/MessageBox.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

namespace {

constexpr int RowHeight = 25;
constexpr int NameMargin = 5;
// The name column is never narrower; longer names wrap.
constexpr int MinimumNameWidth = 150;
// Design widths of the grid columns.
constexpr std::array<int, TFramePackParameter::ColumnCount> ColumnWidths{0, 290, 50, 100, 100, 100};

// Cells in the colour the model gives (the row colour, amber for a value
// that differs from the last read set, then in bold), text placed as the
// model says; a name keeps a small margin from the right edge and a name
// longer than its column goes on over more lines (the row is made as tall
// as they need).
class TParameterCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const bool changed = index.data(TParameterTableModel::ChangedRole).toBool();
        painter->save();
        painter->fillRect(option.rect,
                          selected ? option.palette.highlight()
                                   : QBrush(index.data(Qt::BackgroundRole).value<QColor>()));
        if (changed) {
            QFont bold = option.font;
            bold.setBold(true);
            painter->setFont(bold);
        }
        painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        QRect area = option.rect;
        int flags = index.data(Qt::TextAlignmentRole).toInt();
        if (index.column() == TParameterTableModel::NameColumn) {
            area.setRight(area.right() - NameMargin);
            flags |= Qt::TextWordWrap;
        }
        painter->drawText(area, flags, index.data().toString());
        painter->restore();
    }
};

} // namespace

// ---- building ----------------------------------------------------------------

void TFramePackParameter::BuildGrid()
{
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setModel(GridModel);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setItemDelegate(new TParameterCellDelegate(StringGrid1));
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(RowHeight);
    StringGrid1->horizontalHeader()->setFixedHeight(RowHeight);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->setColumnHidden(NumberColumn, true);
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { StringGrid1SelectCell(current.row(), current.column()); });
    connect(StringGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, &TFramePackParameter::PlaceEditor);
    connect(StringGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TFramePackParameter::PlaceEditor);

    Edit1->setObjectName(QStringLiteral("Edit1"));
    QPalette red = Edit1->palette();
    red.setColor(QPalette::Text, Qt::red);
    Edit1->setPalette(red);
    Edit1->setFrame(false);
    Edit1->setAlignment(Qt::AlignCenter);
    TKeyFilter::Install(Edit1, QStringLiteral("-."));
    Edit1->installEventFilter(this);
    Edit1->hide();
}

void TFramePackParameter::ResetGrid()
{
    HideEditor();
    GridModel->Clear();
    for (int column = NameColumn; column < ColumnCount; ++column)
        StringGrid1->setColumnWidth(column, ColumnWidths[column]);
}

// The columns share the room beside the switch panel. While there is room
// each has its design width (the names at least what the longest needs);
// when the room is short (longer captions widen the panel), unit, limits and
// value shrink to what their titles and texts need, the names take what
// they need, and what is left goes back to the others up to their design
// widths. No text is cut and the value column stays in sight.
void TFramePackParameter::FitColumns()
{
    const QFontMetrics metrics(StringGrid1->font());
    const QFontMetrics titles(StringGrid1->horizontalHeader()->font());
    std::array<int, ColumnCount> needed{};
    std::array<int, ColumnCount> widths{};
    int total = 0;
    for (int column = NameColumn; column < ColumnCount; ++column) {
        const int padding = column == NameColumn ? 2 * NameMargin + 4 : 16;
        const QString title = GridModel->headerData(column, Qt::Horizontal).toString();
        int width = title.isEmpty() ? 0 : titles.horizontalAdvance(title) + 16;
        for (int row = 0; row < GridModel->rowCount(); ++row)
            if (const QString text = GridModel->index(row, column).data().toString(); !text.isEmpty())
                width = std::max(width, metrics.horizontalAdvance(text) + padding);
        needed[column] = width;
        widths[column] = std::max(ColumnWidths[column], width);
        total += widths[column];
    }
    // Until the page has been given its size, the design widths stand.
    const bool placed = testAttribute(Qt::WA_Resized) || isVisible();
    const int room = GridRoom();
    if (placed && total > room) {
        int spare = room;
        for (int column = UnitColumn; column < ColumnCount; ++column) {
            widths[column] = needed[column];
            spare -= needed[column];
        }
        widths[NameColumn] = std::clamp(spare, MinimumNameWidth, needed[NameColumn]);
        spare -= widths[NameColumn];
        for (int column = UnitColumn; column < ColumnCount && spare > 0; ++column) {
            const int back =
                std::min(spare / (ColumnCount - column), std::max(0, ColumnWidths[column] - widths[column]));
            widths[column] += back;
            spare -= back;
        }
    }
    for (int column = NameColumn; column < ColumnCount; ++column)
        StringGrid1->setColumnWidth(column, widths[column]);
    FitRowHeights();
}

// Rows are of the design height, those whose name wraps as tall as its lines.
void TFramePackParameter::FitRowHeights()
{
    const QFontMetrics metrics(StringGrid1->font());
    const int room = StringGrid1->columnWidth(NameColumn) - 2 * NameMargin;
    for (int row = 0; row < GridModel->rowCount(); ++row) {
        const QString name = GridModel->index(row, NameColumn).data().toString();
        int height = RowHeight;
        if (metrics.horizontalAdvance(name) > room)
            height =
                std::max(height, metrics.boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, name).height() + 6);
        if (StringGrid1->rowHeight(row) != height)
            StringGrid1->setRowHeight(row, height);
    }
}

int TFramePackParameter::GridRoom() const
{
    return width() - Panel->width() - StringGrid1->verticalScrollBar()->sizeHint().width()
        - 2 * StringGrid1->frameWidth() - layout()->spacing();
}

void TFramePackParameter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitColumns();
}

// ---- the value editor ------------------------------------------------------------------

void TFramePackParameter::StringGrid1SelectCell(int row, int column)
{
    if (column != ValueColumn || row < 0 || row >= GridModel->rowCount()) {
        HideEditor();
        return;
    }
    // Hiding the editor first lets a pending edit reach its own row.
    if (EditorTag != row + 1)
        HideEditor();
    EditorTag = row + 1;
    Edit1->setText(GridModel->ValueText(row));
    PlaceEditor();
    Edit1->show();
    Edit1->setFocus();
}

void TFramePackParameter::PlaceEditor()
{
    if (EditorTag > 0)
        Edit1->setGeometry(StringGrid1->visualRect(GridModel->index(EditorTag - 1, ValueColumn)));
}

void TFramePackParameter::HideEditor()
{
    Edit1->hide();
    Edit1->clear();
    EditorTag = 0;
}

void TFramePackParameter::OpenValueEditor(quint8 number)
{
    const int row = GridModel->RowOf(number);
    if (row < 0)
        return;
    const QModelIndex value = GridModel->index(row, ValueColumn);
    StringGrid1->setCurrentIndex(value);
    StringGrid1SelectCell(row, ValueColumn); // also when it was the current cell already
    StringGrid1->scrollTo(value);
    PlaceEditor();
}

void TFramePackParameter::Edit1Exit()
{
    const QString text = Edit1->text();
    if (InEditorExit || EditorTag <= 0 || text.trimmed().isEmpty())
        return;
    InEditorExit = true;
    if (Decimal4::Parse(text.trimmed())) {
        GridModel->setData(GridModel->index(EditorTag - 1, ValueColumn), text);
    } else {
        ShowWarning(this, TTextOper().GetTextOr(TextId::InvalidNumber, QStringLiteral("无效数字,请重新输入!")));
    }
    InEditorExit = false;
}

bool TFramePackParameter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1) {
        if (event->type() == QEvent::FocusOut) {
            // A message box or a menu taking the focus for a moment is not leaving.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                Edit1Exit();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Edit1Exit();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
