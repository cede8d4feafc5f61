/*
 * Lets a program that polls between steps learn of a stop request: the handler installed by
 * Install sets one lock-free flag, Requested reads it, and Request sets it from code. When the
 * flag is already set, a further signal restores the default action and raises it again, while on
 * Windows the handler returns FALSE so the system ends the process.
 */
#include "platform/StopRequest.h"

#include <QtGlobal>

#include <atomic>
#include <csignal>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

std::atomic<bool> Flag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

#ifdef Q_OS_WIN

BOOL WINAPI onControl(DWORD)
{
    // FALSE hands a second request to the system's default: the process ends.
    return Flag.exchange(true) ? FALSE : TRUE;
}

#else

extern "C" void onSignal(int signal)
{
    if (Flag.exchange(true)) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

#endif

} // namespace

namespace StopRequest {

void Install()
{
#ifdef Q_OS_WIN
    ::SetConsoleCtrlHandler(onControl, TRUE);
#else
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

bool Requested() { return Flag.load(); }

void Request() { Flag = true; }

} // namespace StopRequest
