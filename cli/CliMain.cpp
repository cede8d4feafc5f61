// velmora-cli: the battery pack controllers from the command line, through
// the same device model and link as the window.

#include "cli/CliConfig.h"
#include "cli/CliHistory.h"
#include "cli/CliInterrupt.h"
#include "cli/CliMqtt.h"
#include "cli/CliOptions.h"
#include "cli/CliOutputFiles.h"
#include "cli/CliOutput.h"
#include "cli/CliParameters.h"
#include "cli/CliPoll.h"
#include "cli/CliPorts.h"
#include "cli/CliReport.h"
#include "cli/CliSession.h"
#include "cli/CliTrace.h"
#include "link/LinkTrace.h"
#include "model/TextOper.h"
#include "platform/ProgramVersion.h"

#include <QCoreApplication>

namespace {

// Exit status for a bad command line. Help and version return 0, and every command returns its own
// status.
constexpr int ExitUsage = 2;

int runCommand(TCliSession &session, TCliOutput &out)
{
    // Dispatches on the parsed command, and each handler's return value becomes the process exit
    // status.
    switch (session.Options().Command) {
    case TCliCommand::Poll: return CliPoll::Run(session, out);
    case TCliCommand::Params: return CliParameters::Run(session, out);
    case TCliCommand::Clock: return CliConfig::Clock(session, out);
    case TCliCommand::Info: return CliConfig::Info(session, out);
    case TCliCommand::Code: return CliConfig::Code(session, out);
    case TCliCommand::Capacity: return CliConfig::Capacity(session, out);
    case TCliCommand::Cycles: return CliConfig::Cycles(session, out);
    case TCliCommand::RecordTime: return CliConfig::RecordTime(session, out);
    case TCliCommand::Discharge: return CliConfig::Discharge(session, out);
    case TCliCommand::Download: return CliHistory::Download(session, out);
    case TCliCommand::Delete: return CliConfig::Delete(session, out);
    case TCliCommand::Mqtt: return CliMqtt::Run(session, out);
    case TCliCommand::Report: return CliReport::Run(session, out);
    // Ports leaves the switch and falls through to CliPorts::Run below.
    case TCliCommand::Ports: break;
    }
    return CliPorts::Run(out);
}

} // namespace

int main(int argc, char **argv)
{
    // A report needs the GUI application (offscreen); everything else the core one.
    const std::unique_ptr<QCoreApplication> app = CliReport::MakeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-cli"));

    // The output mode comes from the parsed options even for help, version and usage messages.
    const RCliParse parsed = CliOptions::Parse(QCoreApplication::arguments());
    TCliOutput out(parsed.Options.Json);
    if (parsed.Result == RCliParse::Help) {
        out.Line(CliOptions::HelpText());
        return 0;
    }
    if (parsed.Result == RCliParse::Version) {
        out.Line(ProgramVersion::Line(QStringLiteral("velmora-cli")));
        return 0;
    }
    // A usage error prints the message prefixed with the program name, then the usage line.
    if (parsed.Result == RCliParse::Usage) {
        out.ErrorLine(QStringLiteral("velmora-cli: %1").arg(parsed.Error));
        out.ErrorLine(CliOptions::UsageLine());
        return ExitUsage;
    }

    const RCliOptions &o = parsed.Options;
    // The language is set before any command looks up text, and the interrupt handler is installed
    // before any long run.
    TTextOper().SetLanguage(o.Language);
    CliInterrupt::Install();
    // ports needs no trace, file checks or session, so it returns before any of those is set up.
    if (o.Command == TCliCommand::Ports)
        return CliPorts::Run(out);

    SetDefaultTraceSource(TraceSource::Tool);
    // The trace file stays open through the command. An error it records during the run replaces
    // the command's status.
    TCliTraceFile trace;
    if (!o.TraceFile.isEmpty()) {
        if (const QString error = trace.Open(o.TraceFile); !error.isEmpty())
            return out.Fail(error);
    }
    // Files named on the command line fail before the first request.
    if (const QString error = CliOutputFiles::Check(o); !error.isEmpty())
        return out.Fail(error);
    TCliSession session(o);
    // Open reports its own failure through out, so main only returns 1 here.
    if (!session.Open(out))
        return 1;
    const int status = runCommand(session, out);
    if (!trace.Error().isEmpty())
        return out.Fail(trace.Error());
    return status;
}
