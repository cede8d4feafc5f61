#include "app/RealTimeData.h"

#include "model/CsvFile.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/UPSPublic.h"
#include "widgets/FileDialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int RowHeight = 25;
constexpr int TextPadding = 12;

// A record of a silent pack: the model clears voltage and cells when a pack does not answer.
bool isCleared(const RPackAnalog &record)
{
    return record.Voltage < Decimal4::FromRaw(10) && record.CellVoltage[0] == 0;
}

// The widest text a column can show: the values the protocol can carry.
QString widestValue(int column)
{
    constexpr int FirstTemperature = TRealTimeModel::TitledColumns;
    constexpr int FirstCell = FirstTemperature + MaxTemperatures;
    if (column >= FirstCell)
        return QStringLiteral("65535");
    if (column >= FirstTemperature)
        return QStringLiteral("65495.0");
    switch (column) {
    case 0: return QStringLiteral("00");
    case 1: return QStringLiteral("0000-00-00 00:00:00");
    case 4:
    case 5: return QStringLiteral("255");
    case 8: return QStringLiteral("65535");
    case 9:
    case 10: return QStringLiteral("65535>255");
    case 12:
    case 13: return QStringLiteral("-2147483.6");
    default: return QStringLiteral("-3276.800");
    }
}

} // namespace

TFrameRealTimeData::TFrameRealTimeData(quint8 pack, QWidget *parent)
    : QWidget(parent), Pack(pack), GridModel(new TRealTimeModel(this)), StringGrid1(new QTableView(this)),
      N1(new QAction(QStringLiteral("导出"), this))
{
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setModel(GridModel);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setMinimumSectionSize(RowHeight);
    StringGrid1->verticalHeader()->setDefaultSectionSize(RowHeight);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setWordWrap(false);
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, this, &TFrameRealTimeData::N1Click);
    StringGrid1->addAction(N1);
    StringGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(StringGrid1);
    ResetGrid();
}

// The window saves each page's log before it frees the page; a page freed
// without that still writes what it holds.
TFrameRealTimeData::~TFrameRealTimeData()
{
    if (GridModel->RecordCount() > 0)
        FinishFile(QDateTime::currentDateTime());
    else
        Appender.Close();
}

void TFrameRealTimeData::ResetGrid()
{
    Appender.Close();
    LastPackNo = 0;
    GridModel->Reset();
    QHeaderView *header = StringGrid1->horizontalHeader();
    for (int column = 0; column < TRealTimeModel::ColumnCount; ++column)
        header->resizeSection(column, TRealTimeModel::ColumnWidth(column));
    FitTitledColumns();
    ApplyTexts();
}

void TFrameRealTimeData::ApplyTexts()
{
    if (!TextOper)
        return;
    N1->setText(TextOper->GetText(TextId::ButtonExport));
    GridModel->ApplyTexts();
    FitTitledColumns();
}

// Columns keep their design width unless their title or widest value in
// the current language and font would be cut off.
void TFrameRealTimeData::FitTitledColumns()
{
    QHeaderView *header = StringGrid1->horizontalHeader();
    const QFontMetrics titles = header->fontMetrics();
    const QFontMetrics cells = StringGrid1->fontMetrics();
    for (int column = 0; column < TRealTimeModel::ColumnCount; ++column) {
        const QString title = GridModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const int width = std::max({TRealTimeModel::ColumnWidth(column),
                                    titles.horizontalAdvance(title) + TextPadding,
                                    cells.horizontalAdvance(widestValue(column)) + TextPadding});
        header->resizeSection(column, width);
    }
}

void TFrameRealTimeData::AppendRecord(const RPackAnalog &record)
{
    if ((Pack != 0 && record.PackNo != Pack) || isCleared(record))
        return;
    if (GridModel->RecordCount() >= LogRowLimit) {
        // The grid has gained an empty row for this record before it finds
        // the limit; that row goes to the file too.
        GridModel->SetBlankRow(true);
        // A log that could not be written stays in the grid and is tried
        // again with the next record, so nothing logged is lost.
        if (!SaveLog())
            GridModel->SetBlankRow(false);
    }
    LastPackNo = record.PackNo;
    GridModel->Append(record);
    FollowNewestRow();
    LogNewestRow();
}

// Each record goes to the log's file as it arrives, so a crash or a power
// loss costs at most the last few seconds. The file is opened with the first
// record and then holds every record of the grid; when it cannot be made
// (no Data folder), the next record tries again and the grid keeps all.
void TFrameRealTimeData::LogNewestRow()
{
    if (Appender.IsOpen()) {
        Appender.Append(GridRowTexts(*GridModel, GridModel->RecordCount() - 1));
        return;
    }
    if (!QDir().mkpath(DataPath) || !Appender.Open(LogFileName(DataPath, LastPackNo, QDateTime::currentDateTime())))
        return;
    Appender.Append(GridHeaderTexts(*GridModel));
    for (int row = 0; row < GridModel->RecordCount(); ++row)
        Appender.Append(GridRowTexts(*GridModel, row));
}

bool TFrameRealTimeData::SaveLog()
{
    return SaveLogAt(QDateTime::currentDateTime());
}

bool TFrameRealTimeData::SaveLogAt(const QDateTime &now)
{
    if (GridModel->RecordCount() == 0)
        return true;
    if (!FinishFile(now))
        return false;
    ResetGrid();
    return true;
}

// Completes the log's file: the grid's blank row (at the row limit) is added,
// the file is closed and takes the name of the moment it was completed. A
// file that missed a write is written again whole from the grid; a log that
// never got a file is written now.
bool TFrameRealTimeData::FinishFile(const QDateTime &now)
{
    if (!Appender.IsOpen())
        return WriteLog(now);
    for (int row = GridModel->RecordCount(); row < GridModel->rowCount(); ++row)
        Appender.Append(GridRowTexts(*GridModel, row));
    const QString written = Appender.FileName();
    const bool whole = Appender.Close();
    if (!whole && SaveGrid(*GridModel, written).Result != RGridWrite::Written)
        return false;
    if (QFileInfo(written).fileName() != BaseLogName(LastPackNo, now))
        QFile::rename(written, LogFileName(DataPath, LastPackNo, now));
    return true;
}

bool TFrameRealTimeData::WriteLog(const QDateTime &now)
{
    if (!QDir().mkpath(DataPath))
        return false;
    return SaveGrid(*GridModel, LogFileName(DataPath, LastPackNo, now)).Result == RGridWrite::Written;
}

void TFrameRealTimeData::N1Click()
{
    ExportGrid(this, *GridModel, AppPath);
}

QString TFrameRealTimeData::BaseLogName(quint8 pack, const QDateTime &now)
{
    return QStringLiteral("%1_%2.csv").arg(pack).arg(now.toString(QStringLiteral("yyyyMMddhhmmss")));
}

QString TFrameRealTimeData::LogFileName(const QString &folder, quint8 pack, const QDateTime &now)
{
    QString name = QDir(folder).filePath(BaseLogName(pack, now));
    const QString stem = name.chopped(4); // without ".csv"
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = stem + QStringLiteral("_%1.csv").arg(n);
    return name;
}

void TFrameRealTimeData::FollowNewestRow()
{
    const int column = std::max(StringGrid1->currentIndex().column(), 0);
    StringGrid1->setCurrentIndex(GridModel->index(GridModel->rowCount() - 1, column));
}
