/*
 * Hashes, orders and prints label names under one case folding, so two names that FoldedLess finds
 * equivalent also get the same HashLabel value.
 */
#include "label_hash.h"

namespace {

unsigned char Folded(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + 0x20) : b;
}

}  // namespace

std::uint32_t HashLabel(std::string_view text) {
    std::uint32_t h = 0;
    for (const char c : text) {
        h += Folded(c);
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}

bool FoldedLess(std::string_view a, std::string_view b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = Folded(a[i]);
        const unsigned char y = Folded(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

void WriteHexDigits(std::uint32_t hash, char* out) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Filled from the last place back, because the low four bits are the rightmost digit: 0x1F
    // gives "0000001F". No terminator is written.
    for (int i = 7; i >= 0; --i) {
        out[i] = kDigits[hash & 0xFu];
        hash >>= 4;
    }
}

std::string PlainDigits(std::uint32_t hash) {
    std::string text(8, '0');
    WriteHexDigits(hash, text.data());
    return text;
}
