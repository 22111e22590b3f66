/*
 * Reads big-endian numbers and NUL-ended texts straight from a table's bytes; a returned text
 * points into the caller's memory.
 */
#include "string_table.h"

#include <cstring>

void SwapInt32(std::uint32_t& value) {
    std::uint32_t swapped = 0;
    // Byte i moves to place 3 - i: 0x11223344 becomes 0x44332211.
    for (int i = 0; i < 4; ++i) swapped += ((value >> (8 * i)) & 0xFFu) << (8 * (3 - i));
    value = swapped;
}

std::uint32_t ReadU32BE(std::string_view bytes, std::size_t offset) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

std::string_view ReadZString(std::string_view bytes, std::uint32_t offset) {
    // Keeps the subtraction below from wrapping.
    if (offset >= bytes.size()) return {};
    const char* start = bytes.data() + offset;
    const std::size_t rest = bytes.size() - offset;
    const void* nul = std::memchr(start, 0, rest);
    return {start, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : rest};
}
