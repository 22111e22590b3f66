#pragma once

#include <cstdint>
#include <string_view>

// Reverses the four bytes of a 32-bit value in place.
void SwapInt32(std::uint32_t& value);

// Bounded reads over the table's bytes in memory.
// The big-endian u32 at offset; the caller has checked that offset + 4 <= bytes.size().
std::uint32_t ReadU32BE(std::string_view bytes, std::size_t offset);

// The entry text at offset: its bytes up to the first NUL or the end of the file; an offset at
// or beyond the end gives the empty text.
std::string_view ReadZString(std::string_view bytes, std::uint32_t offset);

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kEntrySize = 8;
constexpr std::uint32_t kRecordCountLimit = 0x20000000u;  // counts at or above fail
