#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Jenkins one-at-a-time over the bytes of a name, with only A-Z folded to lower case.
std::uint32_t HashLabel(std::string_view text);

// The three renderings of a label hash, all with eight uppercase hexadecimal digits.
std::string PlainDigits(std::uint32_t hash);        // "ED131F5B"
std::string HashToken(std::uint32_t hash);          // "|ED131F5B"
std::string FallbackLabelText(std::uint32_t hash);  // "0xED131F5B"

// Writes the eight digits into out[0..7]; the allocation-free form used per entry.
void WriteHexDigits(std::uint32_t hash, char* out);
