#pragma once
// report: the service report of one pack as a PDF, the same document the
// window's Report button writes. Every section is read from the pack here
// (the tool keeps no polled values and no session events); --with-records
// downloads the stored alarm records and summarises them.
//
// Writing a PDF needs Qt's GUI application (fonts, the PDF painter), though
// no window: for report, and only for report, the tool starts a
// QGuiApplication on the offscreen platform instead of its core application.
//
// Exit status 0 when the file was written, even with sections that could not
// be read (the report says so, and each is named on standard error); 1 when
// the file could not be written.

#include "cli/CliOutput.h"
#include "cli/CliSession.h"

#include <QCoreApplication>

#include <memory>

namespace CliReport {

// The application object for this command line: a QGuiApplication on the
// offscreen platform when it asks for a report, else a QCoreApplication.
std::unique_ptr<QCoreApplication> MakeApplication(int &argc, char **argv);

int Run(TCliSession &session, TCliOutput &out);

} // namespace CliReport
