/*
 * Serves requests under 2 MiB from malloc and larger ones as aligned whole huge pages; both end in
 * the same free.
 */
#include "work_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void* AllocateWorkBytes(std::size_t bytes) {
    // malloc(0) may return null, which would pass for a failure.
    if (bytes == 0) bytes = 1;
    if (bytes < kHugePage) {
        void* p = std::malloc(bytes);
        if (p == nullptr) throw std::bad_alloc();
        return p;
    }
    void* p = nullptr;
    // 3 MiB becomes 4 MiB.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    if (::posix_memalign(&p, kHugePage, rounded) != 0) throw std::bad_alloc();
    (void)::madvise(p, rounded, MADV_HUGEPAGE);  // only a hint: 4 KiB pages work the same
    return p;
}

void FreeWorkBytes(void* p) {
    std::free(p);
}
