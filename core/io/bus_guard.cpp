/*
 * Lets reads of a mapped range carry on after a bus error. The first guard installs a process-wide
 * SIGBUS handler, and each guard claims a slot for its range. On a fault inside a guarded range
 * the handler maps zeros over the page, sets the guard's flag and returns, so the retried read
 * succeeds. Other faults go to the earlier handler. Since zeros look like data, the flag is the
 * only sign of the loss.
 */
#include "bus_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>

namespace {

// A signal handler can reach nothing but process-wide state, so the guarded ranges live in a
// fixed table of atomics that the handler reads without locks. Readers run a handful of
// mappings at once (one per table being converted), far fewer than the slots.
constexpr int kSlots = 256;

struct Slot {
    std::atomic<bool> used{false};
    std::atomic<std::uintptr_t> begin{0};  // 0: not guarding (yet, or any more)
    std::atomic<std::uintptr_t> end{0};
    std::atomic<std::atomic<bool>*> cut{nullptr};
};

struct Guards {
    Slot slots[kSlots];
    struct sigaction previous {};
    std::uintptr_t pageSize = 4096;
    std::once_flag installed;
};

Guards& TheGuards() {
    // First built by a BusGuard constructor before the handler is installed, so the handler never
    // has to construct it.
    static Guards guards;
    return guards;
}

void PassOn(int signal, siginfo_t* info, void* context) {
    const struct sigaction& previous = TheGuards().previous;
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    // SIG_DFL and SIG_IGN are markers, not functions to call; both lead to the default action
    // below.
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN &&
        previous.sa_handler != nullptr) {
        previous.sa_handler(signal);
        return;
    }
    // The default action: put it back, and the faulting access, retried, ends the process.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
}

void OnBusError(int signal, siginfo_t* info, void* context) {
    Guards& guards = TheGuards();
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot& slot : guards.slots) {
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= slot.end.load(std::memory_order_acquire))
            continue;
        // The page size is a power of two, so the mask gives the offset in the page: with 4096,
        // address 0x12345 has offset 0x345 and its page begins at 0x12000.
        char* page = static_cast<char*>(info->si_addr) - (address & (guards.pageSize - 1));
        // MAP_FIXED replaces just this page; a bad page after it faults on its own.
        void* zeros = ::mmap(page, guards.pageSize, PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        // Returning here would retry the access and fault again without end, so the signal is
        // passed on.
        if (zeros == MAP_FAILED) break;
        if (std::atomic<bool>* cut = slot.cut.load(std::memory_order_acquire))
            cut->store(true, std::memory_order_relaxed);
        return;
    }
    PassOn(signal, info, context);
}

void Install() {
    Guards& guards = TheGuards();
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0) guards.pageSize = static_cast<std::uintptr_t>(page);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &guards.previous);
}

}  // namespace

BusGuard::BusGuard(const void* begin, std::size_t size, std::atomic<bool>* cut) {
    if (begin == nullptr || size == 0) return;
    Guards& guards = TheGuards();
    std::call_once(guards.installed, Install);
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = guards.slots[i];
        // The exchange claims the slot in one step; getting true back means another guard holds
        // it. When every slot is taken the loop ends and the range stays unguarded.
        if (slot.used.exchange(true, std::memory_order_acq_rel)) continue;
        const auto from = reinterpret_cast<std::uintptr_t>(begin);
        slot.cut.store(cut, std::memory_order_release);
        slot.end.store(from + size, std::memory_order_release);
        // Stored last: a handler that sees this begin also sees the end and cut stored before it.
        slot.begin.store(from, std::memory_order_release);
        slot_ = i;
        return;
    }
}

BusGuard::~BusGuard() {
    Release();
}

void BusGuard::Release() {
    if (slot_ < 0) return;
    Slot& slot = TheGuards().slots[slot_];
    // The reverse order: begin goes first so that new faults skip the slot, and used last so that
    // no other guard claims it half cleared.
    slot.begin.store(0, std::memory_order_release);
    slot.end.store(0, std::memory_order_release);
    slot.cut.store(nullptr, std::memory_order_release);
    slot.used.store(false, std::memory_order_release);
    // Makes a second Release, such as the destructor's, do nothing.
    slot_ = -1;
}
