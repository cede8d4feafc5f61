#include "platform/TermSignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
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

TTermSignals::TTermSignals(QObject *parent) : QObject(parent) {}
TTermSignals::~TTermSignals() = default;
void TTermSignals::Read() {}

#endif
