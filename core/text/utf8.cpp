/*
 * Validates UTF-8 by alternating two steps: AfterAscii skips plain runs, then
 * ValidUtf8SequenceLength judges the sequence found there.
 */
#include "utf8.h"

#include <cstdint>
#include <cstring>

namespace {

// Past the run of ASCII at i, the common case, skipped eight bytes at a time.
std::size_t AfterAscii(const unsigned char* p, std::size_t i, std::size_t n) {
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        // A high bit marks a byte outside ASCII; the loop below then finds which of the eight it
        // is.
        if (word & 0x8080808080808080u) break;
    }
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = AfterAscii(p, 0, n); i < n; i = AfterAscii(p, i, n)) {
        const std::size_t length = ValidUtf8SequenceLength(p + i, n - i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::size_t LastInvalidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t last = std::string_view::npos;
    for (std::size_t i = AfterAscii(p, 0, n); i < n; i = AfterAscii(p, i, n)) {
        const std::size_t length = ValidUtf8SequenceLength(p + i, n - i);
        if (length == 0) last = i;
        // A bad byte advances the scan by one: in 61 E2 82 62 both E2 and 82 count as faults, so
        // the result is 2.
        i += length == 0 ? 1 : length;
    }
    return last;
}
