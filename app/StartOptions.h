#pragma once
// The window's command line, read before the window system is touched, so
// --help, --version and a mistyped option work without a display and never
// open the window. Qt's own options (-platform, -style, ...) are let through
// for QApplication.

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct RStartOptions
{
    enum Outcome : quint8 { Run, Help, Version, Usage };
    Outcome Result = Run;
    QString Error; // for Usage: what was wrong
};

namespace StartOptions {

constexpr int ExitUsage = 2;

// `arguments` with the program first, as main() receives them.
RStartOptions Parse(const QStringList &arguments);
QString UsageLine();
QString HelpText();
// Prints what a non-Run outcome asks for (help and version on standard
// output, a usage error on standard error) and returns the exit status.
int Report(const RStartOptions &options);

} // namespace StartOptions
