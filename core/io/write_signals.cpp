/*
 * Swaps a signal's default action for a handler that does nothing, so the process survives the
 * signal and the write returns its error.
 */
#include "write_signals.h"

#include <signal.h>

namespace {

void OnFailedWrite(int /*signal*/) {}

}  // namespace

void FailWritesInsteadOf(int signal) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL ||
        (previous.sa_flags & SA_SIGINFO) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnFailedWrite;
    sigemptyset(&action.sa_mask);
    // Interrupted calls that can be restarted resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}
