#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Jenkins one-at-a-time over the bytes of a name, with only A-Z folded to lower case.
std::uint32_t HashLabel(std::string_view text);

// Orders names by their bytes with A-Z folded to lower case, as the hash folds them: names
// that differ only in the case of A-Z are one label to the game, and equivalent here.
bool FoldedLess(std::string_view a, std::string_view b);

struct FoldedNameLess {
    bool operator()(std::string_view a, std::string_view b) const { return FoldedLess(a, b); }
};

// The plain digits of a label hash: eight uppercase hexadecimal digits, "ED131F5B".
std::string PlainDigits(std::uint32_t hash);

// Writes the eight digits into out[0..7]; the allocation-free form used per entry.
void WriteHexDigits(std::uint32_t hash, char* out);
