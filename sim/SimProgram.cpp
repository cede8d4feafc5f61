// velmora-sim: the pack controllers of one serial bus on a pseudo-terminal,
// for running, demonstrating and testing the tool without hardware.

#include "sim/SimEngine.h"
#include "sim/SimFaults.h"
#include "sim/SimOptions.h"
#include "sim/SimPtyServer.h"
#include "sim/SimTcpServer.h"

#include <QCoreApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <pthread.h>

namespace {

// The flush makes each line visible at once to a script reading the pipe, for example one waiting
// for the device path.
void printLine(FILE *to, const QString &text)
{
    std::fprintf(to, "%s\n", text.toLocal8Bit().constData());
    std::fflush(to);
}

// Builds a one-line summary, such as "1 (16 cells, 4 sensors)", naming only faults with a positive
// rate.
QString describe(const RSimOptions &o)
{
    QStringList packs;
    for (const TSimPackConfig &p : o.Engine.Packs) {
        QStringList extras;
        for (int f = 0; f < SimFaultCount; ++f)
            if (p.FaultRates[size_t(f)] > 0)
                extras << QStringLiteral("%1=%2").arg(SimFaultName(TSimFault(f))).arg(p.FaultRates[size_t(f)]);
        // Any ForceOn that differs from its value-initialised state is reported as flags held on.
        if (p.ForceOn != decltype(p.ForceOn){})
            extras << QStringLiteral("flags held on");
        packs << QStringLiteral("%1 (%2 cells, %3 sensors%4)")
                     .arg(p.Address)
                     .arg(p.Cells)
                     .arg(p.Temperatures)
                     .arg(extras.isEmpty() ? QString() : QStringLiteral(", ") + extras.join(QStringLiteral(", ")));
    }
    // The part after ';' describes pacing; serveTcp cuts it off with section.
    return QStringLiteral("velmora-sim: packs %1; %2")
        .arg(packs.join(QStringLiteral(", ")),
             o.Server.Pacing ? QStringLiteral("%1 baud pace").arg(o.Server.Baud) : QStringLiteral("fast"));
}

// Builds the whole exchange before one fputs, so it is written to stderr in a single call from the
// server thread.
void logExchange(const QByteArray &request, const RSimReply &reply)
{
    QByteArray line = "<- " + request.trimmed() + "\n";
    if (!reply.Echo.isEmpty())
        line += "   (echo)\n";
    if (!reply.ForUs)
        line += "-> (no pack answers at this address)\n";
    else if (reply.Text.isEmpty())
        line += "-> (silent)\n";
    else
        line += "-> " + reply.Text.trimmed() + "\n";
    std::fputs(line.constData(), stderr);
}

// Serves over TCP until SIGINT or SIGTERM; prints the address the tool's --port takes.
int serveTcp(TSimEngine &engine, const RSimOptions &options, const sigset_t &stopSignals)
{
    TSimTcpServer server(engine, options.Tcp);
    if (options.Verbose)
        server.SetLogger(logExchange);
    QString error;
    if (!server.Start(&error)) {
        printLine(stderr, QStringLiteral("velmora-sim: %1").arg(error));
        return 1;
    }
    printLine(stdout, server.Address());
    // Only the packs part before ';' is kept; the TCP description replaces the pacing text.
    printLine(stderr, describe(options).section(';', 0, 0) + QStringLiteral("; over TCP on %1").arg(server.Address()));
    int signal = 0;
    // Blocks the main thread until SIGINT or SIGTERM arrives; this works only because main masked
    // both signals first.
    sigwait(&stopSignals, &signal);
    server.Stop();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Signals are taken by sigwait below; block them before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads started later inherit this mask, so the signals stay pending for sigwait instead of
    // ending the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-sim"));

    RSimOptions options;
    QString message, error;
    // A false result with an empty error means a message such as help, printed to stdout with exit
    // code 0; a real error goes to stderr with exit code 2.
    if (!SimOptions::Parse(QCoreApplication::arguments(), options, message, error)) {
        if (error.isEmpty()) {
            printLine(stdout, message);
            return 0;
        }
        printLine(stderr, QStringLiteral("velmora-sim: %1 (see --help)").arg(error));
        return 2;
    }

    TSimEngine engine(options.Engine);
    // The TCP path serves and returns its own exit code; the pseudo-terminal path follows.
    if (options.UseTcp)
        return serveTcp(engine, options, stopSignals);
    TSimPtyServer server(engine, options.Server);
    if (options.Verbose)
        server.SetLogger(logExchange);
    if (!server.Start(&error)) {
        printLine(stderr, QStringLiteral("velmora-sim: %1").arg(error));
        return 1;
    }
    // Only the device path goes to stdout, so a script can read it as the single line there; the
    // description goes to stderr.
    printLine(stdout, server.DevicePath());
    printLine(
        stderr,
        describe(options)
            + QStringLiteral(" on %1%2")
                  .arg(server.DevicePath(),
                       server.LinkPath().isEmpty() ? QString() : QStringLiteral(" (link %1)").arg(server.LinkPath())));

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    return 0;
}
