#pragma once
// Writes the service report of one pack as a PDF: A4, Qt's own PDF output
// (QPdfWriter, the text laid out by QTextDocument), the cell chart painted
// where the text marks it by the chart painter the window's chart shares its
// layout with, a footer with the pack and "Page n of N" on every page, fonts
// that carry Chinese embedded. Texts in the current language.
//
// Needs a QGuiApplication (fonts); no widgets. Runs on the thread that owns
// the application (the window thread, or the command-line tool's).

#include "model/ServiceReport.h"

#include <QString>

namespace ServiceReportPdf {

// The font families tried in order; the first one installed carries the text.
QStringList FontFamilies();

// Empty text on success, else why the file could not be written. Pages
// written: `pages` when given.
QString Write(const RServiceReport &report, const QString &fileName, int *pages = nullptr);

} // namespace ServiceReportPdf
