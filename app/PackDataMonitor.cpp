/*
 * Shows a TPackMonitorModel in a read-only table with a hidden row header and rows of fixed
 * height, and sizes its columns to fit. ResetGrid and ApplyTexts pass their work to the model and
 * then size the columns again, because either can change the captions or the number of columns.
 * ShowPack only hands the record to the model and leaves the widths alone. Each column starts at
 * its design width and widens to its caption and to the text its cells can hold.
 */
#include "app/PackDataMonitor.h"

#include "app/MonitorModel.h"
#include "model/UPSPublic.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

constexpr std::array<int, TPackMonitorModel::FixedColumns> FixedWidths{35, 100, 32};
constexpr int PackColumnWidth = 60;
constexpr int RowHeight = 22;
constexpr int TextPadding = 12;

// The widest value a pack column shows: a lowest or highest cell.
const QString WidestValue = QStringLiteral("65535>255");

int textWidth(const QFontMetrics &metrics, const QString &text)
{
    // Every measured width gets TextPadding added: a caption 50 px wide asks for 62.
    return metrics.horizontalAdvance(text) + TextPadding;
}

} // namespace

TFramePackDataMonitor::TFramePackDataMonitor(QWidget *parent)
    : QWidget(parent), GridModel(new TPackMonitorModel(this)), StringGrid1(new QTableView(this))
{
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setModel(GridModel);
    StringGrid1->verticalHeader()->hide();
    // Fixed mode with a default size keeps every row at RowHeight, even though the row header is
    // hidden.
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(RowHeight);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setWordWrap(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(StringGrid1);
    // Sizes the columns the model has at creation; ResetGrid sizes them again after the column
    // count changes.
    SetColumnWidths();
}

void TFramePackDataMonitor::ResetGrid()
{
    GridModel->Reset(PackCount);
    SetColumnWidths();
}

void TFramePackDataMonitor::ApplyTexts()
{
    GridModel->ApplyTexts();
    SetColumnWidths();
}

void TFramePackDataMonitor::ShowPack(const RPackAnalog &record)
{
    GridModel->ShowPack(record);
}

// The design widths, widened where a caption or value of the current
// language and font would be cut off.
void TFramePackDataMonitor::SetColumnWidths()
{
    QHeaderView *header = StringGrid1->horizontalHeader();
    const QFontMetrics titles = header->fontMetrics();
    const QFontMetrics cells = StringGrid1->fontMetrics();
    // Runs over the model's current column count, so this must follow any Reset of the model.
    for (int column = 0; column < GridModel->columnCount(); ++column) {
        const bool fixed = column < TPackMonitorModel::FixedColumns;
        // Gives column 1 a start of 100, and any pack column (3 and up) a start of 60.
        int width = fixed ? FixedWidths[size_t(column)] : PackColumnWidth;
        width = std::max(width, textWidth(titles, GridModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()));
        // Measures pack columns against a fixed sample instead of their contents, so their widths
        // need no update when ShowPack fills them. Fixed columns are measured over every row they
        // hold.
        if (!fixed)
            width = std::max(width, textWidth(cells, WidestValue));
        else
            for (int row = 0; row < GridModel->rowCount(); ++row)
                width = std::max(width, textWidth(cells, GridModel->index(row, column).data().toString()));
        header->resizeSection(column, width);
    }
}
