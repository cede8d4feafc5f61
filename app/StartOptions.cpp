/*
 * Reads the program's arguments with a QCommandLineParser that knows help, version and the
 * language option, plus Qt's own options hidden from the help. The first match decides the
 * outcome: a parse failure, help, version, a positional argument, then a bad language value.
 * Report turns a non-Run outcome into printed text and an exit status.
 */
#include "app/StartOptions.h"

#include "app/LanguageOption.h"
#include "platform/ProgramVersion.h"

#include <QCommandLineParser>

#include <array>
#include <cstdio>

namespace {

struct RQtOption
{
    const char *Name;
    bool TakesValue;
};

// The options QGuiApplication and QApplication take out of the command line
// themselves; they are accepted here and left for them.
constexpr std::array<RQtOption, 17> QtOptions{{
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"geometry", true},
    {"title", true},
    {"display", true},
    {"style", true},
    {"stylesheet", true},
    {"session", true},
    {"reverse", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
}};

void declareOptions(QCommandLineParser &p)
{
    // Reads a single-dash word such as "-platform" as one long option, not as the letters p, l, a
    // and so on.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    p.addOption({{"h", "help"}, QStringLiteral("Show this help.")});
    p.addOption({"version", QStringLiteral("Show the version.")});
    p.addOption(
        {QLatin1String(LanguageOption::Name), QStringLiteral("The language to start in."), QStringLiteral("zh|en|tw")});
    for (const RQtOption &q : QtOptions) {
        // An empty value name declares a flag; a non-empty one makes the option take a value.
        QCommandLineOption option(QLatin1String(q.Name), QString(), q.TakesValue ? QStringLiteral("value") : QString());
        // Hidden options are still accepted but stay out of the help text.
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        p.addOption(option);
    }
}

void print(FILE *to, const QString &text)
{
    // Converts to the local 8-bit encoding, the same one main uses to read argv.
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
    // Flushes at once, so the text is out before the process returns its status.
    std::fflush(to);
}

} // namespace

namespace StartOptions {

RStartOptions Parse(const QStringList &arguments)
{
    QCommandLineParser p;
    declareOptions(p);
    RStartOptions r;
    // Parsing fails on an unknown option or a missing value, and errorText says which.
    if (!p.parse(arguments)) {
        r.Result = RStartOptions::Usage;
        r.Error = p.errorText();
        return r;
    }
    // Help outranks version: "--help --version" gives Help.
    if (p.isSet(QStringLiteral("help")))
        r.Result = RStartOptions::Help;
    else if (p.isSet(QStringLiteral("version")))
        r.Result = RStartOptions::Version;
    else if (!p.positionalArguments().isEmpty()) {
        r.Result = RStartOptions::Usage;
        r.Error = QStringLiteral("unexpected argument %1").arg(p.positionalArguments().constFirst());
    } else if (const LanguageOption::RParsed language = LanguageOption::Parse(arguments); !language.Error.isEmpty()) {
        // Refused here, before the window needs a display.
        r.Result = RStartOptions::Usage;
        r.Error = language.Error;
    }
    return r;
}

QString UsageLine() { return QStringLiteral("usage: velmora [--help] [--version] [--lang zh|en|tw]"); }

QString HelpText()
{
    return UsageLine() + QStringLiteral(R"(

The window of the Velmora BMS monitor: polls the battery pack controllers on
a serial bus, shows their live values and reads and writes their parameters.

Options:
  -h, --help     print this help and exit
  --version      print the version and exit
  --lang LANG    start in simplified Chinese (zh), English (en) or
                 traditional Chinese (tw); without it the window starts in
                 simplified Chinese, or in traditional Chinese when it was
                 last used in it

Qt's own options (-platform, -style, -reverse, ...) are passed on to Qt.
See also velmora-cli --help for the command-line tool.)");
}

int Report(const RStartOptions &options)
{
    switch (options.Result) {
    case RStartOptions::Help: print(stdout, HelpText()); return 0;
    case RStartOptions::Version: print(stdout, ProgramVersion::Line(QStringLiteral("velmora"))); return 0;
    case RStartOptions::Usage:
        print(stderr, QStringLiteral("velmora: %1").arg(options.Error));
        print(stderr, UsageLine() + QStringLiteral(" (see --help)"));
        // Returns status 2 for a usage error; help and version return 0.
        return ExitUsage;
    case RStartOptions::Run: break;
    }
    // Returns 0 for Run, which main never passes here.
    return 0;
}

} // namespace StartOptions
