#pragma once
// Writing a table as a comma-separated file (the log's own writer until the
// shared CSV export is available): one line per row, the column
// titles first, cells as shown joined by ",", lines ended by CR LF, UTF-8
// with a byte-order mark so spreadsheet programs read Chinese titles.
// A cell holding a comma, a quote or a line break is quoted, so a row never
// gains a column.

#include <QString>

class QAbstractItemModel;
class QWidget;

// Writes grid to fileName without any dialog or message, only when it has a
// row whose first cell is not empty. The file appears whole or not at all.
// Returns an error text, empty on success or when there was nothing to write.
QString SaveGridFile(const QAbstractItemModel &grid, const QString &fileName);

// Asks for confirmation (text 28935), reports an empty table (text 28936),
// asks for a file name starting in folder + "Excel", writes the file and
// reports the result (text 13572, "*****" and the file name, or the error).
void ExportGridFile(QWidget *parent, const QAbstractItemModel &grid, const QString &folder);
