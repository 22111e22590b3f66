#pragma once

#include <atomic>
#include <cstddef>

// A file mapping whose file shrinks underneath it raises SIGBUS on the first touch of a page
// past the new end. While a mapping is guarded, such a page is replaced by a page of zeros and
// the mapping's flag is set, so the reader sees NUL bytes and can end with a clear error
// instead of a crash. Faults outside guarded mappings go to the handler that was there before.
class BusGuard {
  public:
    BusGuard() = default;
    // Guards [begin, begin + size); Active() is false when no guard slot was free.
    BusGuard(const void* begin, std::size_t size, std::atomic<bool>* cut);
    ~BusGuard();
    BusGuard(const BusGuard&) = delete;
    BusGuard& operator=(const BusGuard&) = delete;

    bool Active() const { return slot_ >= 0; }
    void Release();  // before the mapping goes away

  private:
    int slot_ = -1;
};
