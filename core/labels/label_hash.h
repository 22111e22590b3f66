#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Jenkins one-at-a-time over the bytes of a name, with only A-Z folded to lower case.
std::uint32_t HashLabel(std::string_view text);

// The plain digits of a label hash: eight uppercase hexadecimal digits, "ED131F5B".
std::string PlainDigits(std::uint32_t hash);

// Writes the eight digits into out[0..7]; the allocation-free form used per entry.
void WriteHexDigits(std::uint32_t hash, char* out);
