#pragma once
// The dialogs around the parameter files and the CSV export that the pages
// call: file choice, confirmation and result messages. The file work itself
// is done by model/ParameterFile.h and model/CsvFile.h.
//
// Every message box carries the caption text 13568 and the information icon;
// errors show the error's own message.

#include "core/UPSDef.h"

#include <QString>

class QAbstractItemModel;
class QWidget;

// Asks for a .prt file, starting in `folder`, and saves `set` there with the
// names in `language`; reports success with the full file name, or the error.
// Cancelling the dialog does nothing.
void ExportParameters(QWidget *parent, const RParameter &set, const QString &folder, int language);

// Asks for a .prt file, starting in `folder`, and stores its values into
// `set`; reports success or the error (values from the lines before a
// failing one stay stored). Returns true when a file was read completely.
bool ImportParameters(QWidget *parent, RParameter &set, const QString &folder);

// Asks for confirmation, reports a table without data rows, else asks for a
// .csv file, starting in the folder "Excel" under `folder`, writes the table
// there and reports success with the file name, or the error.
void ExportGrid(QWidget *parent, const QAbstractItemModel &grid, const QString &folder);

// Asks where to save a service report (.pdf), starting in `folder` with the
// name `suggested`; empty text when the user cancels.
QString ChooseReportFile(QWidget *parent, const QString &folder, const QString &suggested);
