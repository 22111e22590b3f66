#include "named_temporaries.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace {

// A signal handler can reach nothing but process-wide state, so the names live in a fixed
// table of atomics that the handler reads without locks. A process writes a few outputs at
// once, far fewer than the slots.
constexpr int kSlots = 64;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE};

struct Temporaries {
    std::atomic<const char*> paths[kSlots] = {};
    std::once_flag installed;
};

Temporaries& TheTemporaries() {
    static Temporaries temporaries;
    return temporaries;
}

void OnEndingSignal(int signal) {
    for (std::atomic<const char*>& slot : TheTemporaries().paths)
        if (const char* path = slot.load(std::memory_order_acquire)) ::unlink(path);
    // The default action, as if this handler had never been: the process ends by the signal.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

void Install() {
    for (const int signal : kSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL ||
            (previous.sa_flags & SA_SIGINFO) != 0)
            continue;  // ignored, or handled by the program itself
        struct sigaction action {};
        action.sa_handler = OnEndingSignal;
        sigemptyset(&action.sa_mask);
        for (const int other : kSignals) sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

NamedTemporary::NamedTemporary(const char* path) {
    Temporaries& temporaries = TheTemporaries();
    std::call_once(temporaries.installed, Install);
    for (int i = 0; i < kSlots; ++i) {
        const char* empty = nullptr;
        if (temporaries.paths[i].compare_exchange_strong(empty, path, std::memory_order_acq_rel)) {
            slot_ = i;
            return;
        }
    }
}

NamedTemporary::~NamedTemporary() {
    Release();
}

void NamedTemporary::Release() {
    if (slot_ < 0) return;
    TheTemporaries().paths[slot_].store(nullptr, std::memory_order_release);
    slot_ = -1;
}
