#include "cli/CliInterrupt.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<bool> Flag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void onSignal(int signal)
{
    if (Flag.exchange(true)) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

} // namespace

namespace CliInterrupt {

void Install()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool Requested()
{
    return Flag.load();
}

void Request()
{
    Flag = true;
}

} // namespace CliInterrupt
