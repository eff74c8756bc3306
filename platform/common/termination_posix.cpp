// The termination handlers through POSIX sigaction. The handler touches one lock-free
// atomic flag and, for a repeated request, puts the default action back and raises the
// signal again: both are safe inside a signal handler.
#include "platform/common/termination.h"

#include <atomic>
#include <csignal>

namespace
{

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onTerminate(int signal)
{
    if (requested.exchange(true)) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

} // namespace

void terminationWatch()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    struct sigaction action {
    };
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool terminationRequested()
{
    return requested.load();
}
