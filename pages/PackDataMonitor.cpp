/*
 * Builds the parallel-monitor page, with a rack summary table in a group box stacked above a
 * per-pack live grid in a vertical splitter. Two models feed the views: TPackMonitorModel holds
 * the grid, with its fixed columns followed by one column per pack, and TRackSummaryModel holds
 * one row per pack plus a totals text. ResetGrid resizes both models for a pack count, then refits
 * the column widths and the splitter. ShowPack updates one pack's column, its summary row and the
 * totals label. Column widths are measured again whenever texts or layout change, so captions in
 * the current font are not cut off. Clicking a summary row emits PackChosen with its 1-based pack
 * number.
 */
#include "pages/PackDataMonitor.h"

#include "pages/MonitorModel.h"
#include "pages/RackSummaryModel.h"
#include "model/TextIds.h"
#include "model/TextOper.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Design widths in pixels of the fixed grid columns, indexed by column. The array is sized by
// FixedColumns, so extra widths fail to compile and missing ones are zero, leaving that column as
// wide as its text alone.
constexpr std::array<int, TPackMonitorModel::FixedColumns> FixedWidths{35, 100, 32};
constexpr int PackColumnWidth = 60;
// Grid rows keep this height because the vertical header is set to Fixed below.
constexpr int RowHeight = 22;
constexpr int TextPadding = 12;
// Used both as the summary's row height and in FitSummaryHeight, so the splitter gives the summary
// exactly its rows.
constexpr int SummaryRowHeight = 20;
// Group title, totals line, title row, margins and the horizontal scroll bar.
constexpr int SummaryFrameHeight = 90;

// The widest value a pack column shows: a lowest or highest cell.
const QString WidestValue = QStringLiteral("65535>255");

// Example: a text 48 pixels wide gives 60, which leaves room for the cell's own margins.
int textWidth(const QFontMetrics &metrics, const QString &text)
{
    return metrics.horizontalAdvance(text) + TextPadding;
}

} // namespace

// BuildSummary must run before FitSummaryHeight and ApplyTexts, because both use the summary's
// group box, label and table.
TFramePackDataMonitor::TFramePackDataMonitor(QWidget *parent)
    : QWidget(parent), GridModel(new TPackMonitorModel(this)), RackModel(new TRackSummaryModel(this)),
      StringGrid1(new QTableView(this))
{
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setModel(GridModel);
    StringGrid1->verticalHeader()->hide();
    // Fixed sections make the default size apply to every row and stop rows from being resized by
    // hand.
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(RowHeight);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setWordWrap(false);
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("SplitterRack"));
    // Neither pane can be dragged down to zero height.
    Splitter->setChildrenCollapsible(false);
    Splitter->addWidget(BuildSummary());
    Splitter->addWidget(StringGrid1);
    // Only the grid (index 1) gets stretch, so extra height from resizing the window goes to the
    // grid and the summary keeps its size.
    Splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter);
    // Before the widget is shown the splitter's height is still small, so the minimum total in
    // FitSummaryHeight decides the split.
    FitSummaryHeight();
    ApplyTexts();
}

QWidget *TFramePackDataMonitor::BuildSummary()
{
    GroupRack = new QGroupBox(this);
    GroupRack->setObjectName(QStringLiteral("GroupRack"));
    LabelTotals = new QLabel(GroupRack);
    LabelTotals->setObjectName(QStringLiteral("LabelTotals"));
    SummaryGrid = new QTableView(GroupRack);
    SummaryGrid->setObjectName(QStringLiteral("RackGrid"));
    SummaryGrid->setModel(RackModel);
    SummaryGrid->verticalHeader()->hide();
    SummaryGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SummaryGrid->verticalHeader()->setDefaultSectionSize(SummaryRowHeight);
    SummaryGrid->horizontalHeader()->setHighlightSections(false);
    SummaryGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SummaryGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    SummaryGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    SummaryGrid->setWordWrap(false);
    // Rows are 0-based and packs 1-based: a click on row 0 asks for pack 1.
    connect(SummaryGrid, &QTableView::clicked, this,
            [this](const QModelIndex &index) { emit PackChosen(quint8(index.row() + 1)); });
    auto *layout = new QVBoxLayout(GroupRack);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(LabelTotals);
    layout->addWidget(SummaryGrid);
    return GroupRack;
}

// The models are reset first, so the widths and heights below measure the new row and column
// counts.
void TFramePackDataMonitor::ResetGrid(int packCount)
{
    GridModel->Reset(packCount);
    RackModel->Reset(packCount);
    LabelTotals->setText(RackModel->TotalsText());
    SetColumnWidths();
    SetSummaryWidths();
    FitSummaryHeight();
}

// The summary as high as its rows, the grid below taking the rest.
void TFramePackDataMonitor::FitSummaryHeight()
{
    // Example: 4 packs give 90 + 4 * 20 = 170 pixels.
    const int summary = SummaryFrameHeight + RackModel->rowCount() * SummaryRowHeight;
    // The grid always gets at least 200 pixels in the requested sizes. Example: a splitter 300
    // high with a summary of 170 gives max(300, 370) = 370, split as {170, 200}.
    const int total = std::max(Splitter->height(), summary + 200);
    Splitter->setSizes({summary, total - summary});
}

// The models switch language first, so the header captions measured by the width methods are
// already the new ones.
void TFramePackDataMonitor::ApplyTexts()
{
    GridModel->ApplyTexts();
    RackModel->ApplyTexts();
    GroupRack->setTitle(TTextOper().GetText(TextId::RackSummary));
    LabelTotals->setText(RackModel->TotalsText());
    SetColumnWidths();
    SetSummaryWidths();
}

// Updates only the grid; the summary row and totals are left as they were.
void TFramePackDataMonitor::ShowPack(const RPackAnalog &record) { GridModel->ShowPack(record); }

void TFramePackDataMonitor::ShowPack(const RPackAnalog &record, const RPackAlarm &alarm, const RPackLink &link)
{
    // The totals are rebuilt after every row, because they depend on all the rows shown.
    GridModel->ShowPack(record, link);
    RackModel->ShowRow(RackSummary::Row(record, alarm, link));
    LabelTotals->setText(RackModel->TotalsText());
}

// The design widths, widened where a caption or value of the current
// language and font would be cut off.
void TFramePackDataMonitor::SetColumnWidths()
{
    QHeaderView *header = StringGrid1->horizontalHeader();
    const QFontMetrics titles = header->fontMetrics();
    const QFontMetrics cells = StringGrid1->fontMetrics();
    for (int column = 0; column < GridModel->columnCount(); ++column) {
        const bool fixed = column < TPackMonitorModel::FixedColumns;
        // Example: column 1 starts at 100 pixels and any pack column at 60, before being widened
        // to fit text.
        int width = fixed ? FixedWidths[size_t(column)] : PackColumnWidth;
        width = std::max(width,
                         textWidth(titles, GridModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()));
        // Pack columns are sized for the widest possible value rather than their current cells, so
        // their width does not change as readings change. Fixed columns are measured against every
        // row's current text.
        if (!fixed)
            width = std::max(width, textWidth(cells, WidestValue));
        else
            for (int row = 0; row < GridModel->rowCount(); ++row)
                width = std::max(width, textWidth(cells, GridModel->index(row, column).data().toString()));
        header->resizeSection(column, width);
    }
}

// Each summary column as wide as its title or its widest text.
void TFramePackDataMonitor::SetSummaryWidths()
{
    // Sizing to contents first makes sectionSize below reflect the texts shown now; the loop then
    // only widens.
    SummaryGrid->resizeColumnsToContents();
    QHeaderView *header = SummaryGrid->horizontalHeader();
    const QFontMetrics titles = header->fontMetrics();
    const QFontMetrics cells = SummaryGrid->fontMetrics();
    // Room for values not shown yet.
    const auto widest = [](int column) -> QString {
        switch (column) {
        case TRackSummaryModel::Pack: return QStringLiteral("PackNo.00");
        case TRackSummaryModel::Voltage: return QStringLiteral("000.0");
        case TRackSummaryModel::Current: return QStringLiteral("-0000.0");
        case TRackSummaryModel::Highest:
        case TRackSummaryModel::Lowest: return QStringLiteral("0000>000");
        case TRackSummaryModel::Hottest: return QStringLiteral("-00.0 (T48)");
        case TRackSummaryModel::LastAnswer: return QStringLiteral("00:00:00");
        // The link column is sized by an error text in the current language, so its width follows
        // the language.
        case TRackSummaryModel::Link: return TTextOper().GetErrorText(0xAF);
        default: return {};
        }
    };
    // Example: a section of 70 pixels, a title measuring 64 + 12 = 76 and a placeholder of 80 give
    // a width of 80.
    for (int column = 0; column < RackModel->columnCount(); ++column) {
        int width =
            std::max(header->sectionSize(column),
                     textWidth(titles, RackModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()));
        width = std::max(width, textWidth(cells, widest(column)));
        header->resizeSection(column, width);
    }
}
