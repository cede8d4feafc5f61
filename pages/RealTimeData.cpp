#include "pages/RealTimeData.h"

#include "model/CsvFile.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/Session.h"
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

TFrameRealTimeData::TFrameRealTimeData(const TSession &session, quint8 pack, QWidget *parent)
    : QWidget(parent), Session(session), Pack(pack), GridModel(new TRealTimeModel(this)),
      StringGrid1(new QTableView(this)), N1(new QAction(QStringLiteral("导出"), this))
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
    FileRows = 0;
    Lost = 0;
    SetProblem({});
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
    N1->setText(TTextOper().GetText(TextId::ButtonExport));
    GridModel->ApplyTexts();
    ShowFileProblem();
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
        const int width = std::max({TRealTimeModel::ColumnWidth(column), titles.horizontalAdvance(title) + TextPadding,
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
        // A log whose file cannot be completed stays in the grid and is
        // tried again with the next record, within the row limit.
        if (!SaveLog()) {
            GridModel->SetBlankRow(false);
            KeepWithinLimit();
        }
    }
    LastPackNo = record.PackNo;
    GridModel->Append(record);
    FollowNewestRow();
    WriteHeldRows();
}

// Each record goes to the log's file as it arrives, so a crash or a power
// loss costs at most the last few seconds. The file is opened with the first
// record; when it cannot be made or written, the rows wait in the grid and
// the next record tries again, from the first row not yet in the file.
// True when every record of the grid is in the file.
bool TFrameRealTimeData::WriteHeldRows()
{
    if (!Appender.IsOpen() && !OpenFile())
        return false;
    while (FileRows < GridModel->RecordCount()) {
        if (const QString error = Appender.Append(GridRowTexts(*GridModel, FileRows)); !error.isEmpty()) {
            SetProblem(error);
            return false;
        }
        ++FileRows;
    }
    SetProblem({});
    return true;
}

bool TFrameRealTimeData::OpenFile()
{
    const QString name = LogFileName(Session.DataPath, LastPackNo, QDateTime::currentDateTime());
    if (!QDir().mkpath(Session.DataPath)) {
        SetProblem(QStringLiteral("Cannot create folder \"%1\".").arg(QDir::toNativeSeparators(Session.DataPath)));
        return false;
    }
    if (!Appender.Open(name)) {
        SetProblem(QStringLiteral("Cannot create file \"%1\".").arg(QDir::toNativeSeparators(name)));
        return false;
    }
    // A file without its header is no log: it goes and is made again later.
    if (const QString error = Appender.Append(GridHeaderTexts(*GridModel)); !error.isEmpty() || Appender.Failed()) {
        Appender.Close();
        QFile::remove(name);
        SetProblem(error.isEmpty() ? QStringLiteral("Cannot write file \"%1\".").arg(QDir::toNativeSeparators(name))
                                   : error);
        return false;
    }
    FileRows = 0;
    return true;
}

// At the row limit with a file that cannot be completed: the oldest rows
// leave the grid so it never holds more than LogRowLimit records. Rows that
// are in the file already go first; a row that is in no file is lost, and
// counted.
void TFrameRealTimeData::KeepWithinLimit()
{
    const int excess = GridModel->RecordCount() - LogRowLimit + 1;
    if (excess <= 0)
        return;
    const int written = std::min(excess, FileRows);
    FileRows -= written;
    Lost += excess - written;
    GridModel->RemoveFirst(excess);
}

void TFrameRealTimeData::SetProblem(const QString &error)
{
    ProblemError = error;
    ShowFileProblem();
}

// The problem's text in the current language, said when it changes.
void TFrameRealTimeData::ShowFileProblem()
{
    QString text;
    if (!ProblemError.isEmpty()) {
        text = TTextOper().GetText(TextId::LogFileNotWritten);
        text += QLatin1Char(' ') + ProblemError;
    }
    if (Lost > 0) {
        const QString lost = TTextOper().GetText(TextId::LogRowsLost);
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + lost.arg(Lost);
    }
    if (text == ProblemText)
        return;
    ProblemText = text;
    emit FileProblem(text);
}

bool TFrameRealTimeData::SaveLog() { return SaveLogAt(QDateTime::currentDateTime()); }

bool TFrameRealTimeData::SaveLogAt(const QDateTime &now)
{
    if (GridModel->RecordCount() == 0)
        return true;
    if (!FinishFile(now))
        return false;
    ResetGrid();
    return true;
}

// Completes the log's file: the held rows and the grid's blank row (at the
// row limit) are added, the file is closed and takes the name of the moment
// it was completed. False, with the file left open and the rows held, when
// the file does not take them all.
bool TFrameRealTimeData::FinishFile(const QDateTime &now)
{
    if (!WriteHeldRows())
        return false;
    for (int row = GridModel->RecordCount(); row < GridModel->rowCount(); ++row) {
        if (const QString error = Appender.Append(GridRowTexts(*GridModel, row)); !error.isEmpty()) {
            SetProblem(error);
            return false;
        }
    }
    const QString written = Appender.FileName();
    Appender.Close();
    FileRows = 0;
    if (QFileInfo(written).fileName() != BaseLogName(LastPackNo, now))
        QFile::rename(written, LogFileName(Session.DataPath, LastPackNo, now));
    return true;
}

void TFrameRealTimeData::N1Click() { ExportGrid(this, *GridModel, Session.AppPath); }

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
