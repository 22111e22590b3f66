#pragma once

#include <cstddef>
#include <string_view>

// Standard UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.

// The length of the valid sequence at p (left bytes remain), or 0 when it is not one. Inline:
// text validation calls it for every character outside ASCII.
inline std::size_t ValidUtf8SequenceLength(const unsigned char* p, std::size_t left) {
    const auto continuation = [](unsigned char b) { return b >= 0x80 && b <= 0xBF; };
    const unsigned char b0 = p[0];
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) return left >= 2 && continuation(p[1]) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (left < 3 || !continuation(p[1]) || !continuation(p[2])) return 0;
        if (b0 == 0xE0 && p[1] < 0xA0) return 0;
        if (b0 == 0xED && p[1] >= 0xA0) return 0;
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (left < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3])) return 0;
        if (b0 == 0xF0 && p[1] < 0x90) return 0;
        if (b0 == 0xF4 && p[1] >= 0x90) return 0;
        return 4;
    }
    return 0;
}

// True when all of bytes is valid UTF-8.
bool IsValidUtf8(std::string_view bytes);

inline bool IsUtf8Continuation(unsigned char b) {
    return b >= 0x80 && b <= 0xBF;
}

// Where the last sequence that is not valid begins, bytes read from their start and, after
// each fault, from the next byte; npos when all of bytes is valid. Sequences start at every
// byte that is not a continuation byte, whatever came before, so a tail of bytes that begins on
// such a byte is valid exactly when it begins after that position: one pass answers for every
// tail, as for texts that share their end.
std::size_t LastInvalidUtf8(std::string_view bytes);

// The bytes without the UTF-8 byte-order mark that an editor may put at the start of a file.
inline std::string_view WithoutBom(std::string_view bytes) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (bytes.starts_with(kBom)) bytes.remove_prefix(kBom.size());
    return bytes;
}
