/*
 * Turns a table model's displayed texts into a CSV file. write emits the header row and then each
 * row, with every cell passed through csvCell. It writes through a QSaveFile that is committed
 * only after all lines. SaveGridFile writes silently; ExportGridFile confirms, checks for rows,
 * asks for a file name and reports the result.
 */
#include "app/GridExport.h"

#include "app/MessageBox.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/UPSPublic.h"

#include <QAbstractItemModel>
#include <QFileDialog>
#include <QSaveFile>

namespace {

QString csvCell(QString text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    // Quotes are doubled before the cell is wrapped, so a"b,c becomes "a""b,c".
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QByteArray headerLine(const QAbstractItemModel &grid)
{
    QStringList cells;
    for (int column = 0; column < grid.columnCount(); ++column)
        cells << csvCell(grid.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    return cells.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

QByteArray rowLine(const QAbstractItemModel &grid, int row)
{
    QStringList cells;
    for (int column = 0; column < grid.columnCount(); ++column)
        cells << csvCell(grid.index(row, column).data(Qt::DisplayRole).toString());
    return cells.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

bool hasData(const QAbstractItemModel &grid)
{
    // Only the first cell is checked, so a table whose first cell is empty counts as empty even
    // when other cells hold text.
    return grid.rowCount() > 0 && grid.columnCount() > 0
           && !grid.index(0, 0).data(Qt::DisplayRole).toString().isEmpty();
}

QString write(const QAbstractItemModel &grid, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write("\xEF\xBB\xBF");
    file.write(headerLine(grid));
    for (int row = 0; row < grid.rowCount(); ++row)
        file.write(rowLine(grid, row));
    // Without a successful commit the target file keeps its old content, and the error text is
    // returned.
    if (!file.commit())
        return file.errorString();
    return {};
}

QString text(quint16 id)
{
    return TextOper ? TextOper->GetText(id) : QString();
}

} // namespace

QString SaveGridFile(const QAbstractItemModel &grid, const QString &fileName)
{
    return hasData(grid) ? write(grid, fileName) : QString();
}

void ExportGridFile(QWidget *parent, const QAbstractItemModel &grid, const QString &folder)
{
    if (!AskOkCancel(parent, text(TextId::AskExport)))
        return;
    // Only the row count is checked here, unlike SaveGridFile, so a table with an empty first cell
    // is still exported.
    if (grid.rowCount() == 0) {
        ShowInfo(parent, text(TextId::NoDataToExport));
        return;
    }
    // folder is joined to Excel with no separator, so the suggested file lands inside the folder
    // only when folder ends with one.
    QFileDialog dialog(parent, QString(), folder + QStringLiteral("Excel"), QStringLiteral("Excel (*.csv)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().constFirst();
    const QString error = write(grid, fileName);
    ShowInfo(parent, error.isEmpty() ? text(TextId::OperationSucceeded) + QStringLiteral("*****") + fileName : error);
}
