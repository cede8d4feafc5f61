#include "app/PackDataMonitor.h"

#include "app/MonitorModel.h"
#include "model/UPSPublic.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr std::array<int, TPackMonitorModel::FixedColumns> FixedWidths{35, 100, 32};
constexpr int PackColumnWidth = 60;

} // namespace

TFramePackDataMonitor::TFramePackDataMonitor(QWidget *parent)
    : QWidget(parent), GridModel(new TPackMonitorModel(this)), StringGrid1(new QTableView(this))
{
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setModel(GridModel);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setWordWrap(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(StringGrid1);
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
}

void TFramePackDataMonitor::ShowPack(const RPackAnalog &record)
{
    GridModel->ShowPack(record);
}

void TFramePackDataMonitor::SetColumnWidths()
{
    QHeaderView *header = StringGrid1->horizontalHeader();
    for (int column = 0; column < GridModel->columnCount(); ++column)
        header->resizeSection(column, column < TPackMonitorModel::FixedColumns
                                          ? FixedWidths[size_t(column)]
                                          : PackColumnWidth);
}
