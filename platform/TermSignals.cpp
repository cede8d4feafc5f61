#include "platform/TermSignals.h"

#include <QSocketNotifier>

#include <csignal>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>

namespace {

int Pair[2] = {-1, -1};

void onSignal(int signal)
{
    const char byte = char(signal);
    // Nothing else is safe here; a full pipe just drops the byte.
    [[maybe_unused]] const auto written = ::write(Pair[0], &byte, 1);
}

void install(int signal)
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

TTermSignals::TTermSignals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, Pair) != 0)
        return;
    Notifier = new QSocketNotifier(Pair[1], QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, &TTermSignals::Read);
    install(SIGTERM);
    install(SIGINT);
}

TTermSignals::~TTermSignals()
{
    if (!Notifier)
        return;
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    delete Notifier;
    ::close(Pair[0]);
    ::close(Pair[1]);
    Pair[0] = Pair[1] = -1;
}

void TTermSignals::Read()
{
    char byte = 0;
    if (::read(Pair[1], &byte, 1) == 1)
        emit Received(int(byte));
}

#else

#include <QMetaObject>
#include <QPointer>

#include <windows.h>

// The console's control events (Ctrl+C, Ctrl+Break, its window closed, logoff,
// shutdown) arrive on a thread of the system's; they are passed to the
// object's thread as SIGINT (the keys) or SIGTERM (the others).
namespace {

QPointer<TTermSignals> Target;
LONG Seen = 0;

BOOL WINAPI onControl(DWORD event)
{
    // After the first event the default action is back: the process ends.
    if (::InterlockedExchange(&Seen, 1) != 0)
        return FALSE;
    const int signal = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
    QMetaObject::invokeMethod(
        Target.data(),
        [signal] {
            if (Target)
                emit Target->Received(signal);
        },
        Qt::QueuedConnection);
    // For a closed console, logoff and shutdown the system ends the process
    // once this returns: give the program a moment to close as confirmed.
    if (signal == SIGTERM)
        ::Sleep(4000);
    return TRUE;
}

} // namespace

TTermSignals::TTermSignals(QObject *parent) : QObject(parent)
{
    Target = this;
    ::SetConsoleCtrlHandler(onControl, TRUE);
}

TTermSignals::~TTermSignals()
{
    ::SetConsoleCtrlHandler(onControl, FALSE);
    Target = nullptr;
}

void TTermSignals::Read() { }

#endif
