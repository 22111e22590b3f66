/*
 * Turns an entry's bytes into valid UTF-8 for display. Input that is valid already is copied
 * whole; otherwise one loop copies standard sequences as they are and sends the rest through
 * DecodeSequence, whose looser rules yield 16-bit units. A high surrogate waits in pendingHigh
 * until what follows shows whether it has a partner, and PutCodePoint writes the outcome. One
 * rejected sequence empties the entire result.
 */
#include "display_text.h"

#include "utf8.h"

#include <cstdint>
#include <cstring>

namespace {

bool IsContinuation(unsigned char b) {
    return b >= 0x80 && b <= 0xBF;
}

// One sequence of the tool's decoding rules at p (left bytes remain): its length, with its one
// or two units in units and their number in count; 0 when the bytes are rejected.
std::size_t DecodeSequence(const unsigned char* p, std::size_t left, char16_t* units, int& count) {
    const unsigned char b0 = p[0];
    count = 1;
    if (b0 < 0x80) {
        units[0] = b0;
        return 1;
    }
    // The test looks at bit 0x20 alone, so 0x80 to 0x9F lead two bytes just as 0xC0 to 0xDF do,
    // and overlong forms pass: C0 80 gives unit 0.
    if ((b0 & 0x20) == 0) {
        if (left < 2 || !IsContinuation(p[1])) return 0;
        units[0] = static_cast<char16_t>(((b0 & 0x1Fu) << 6) | (p[1] & 0x3Fu));
        return 2;
    }
    if (b0 >= 0xF0 && b0 <= 0xF7) {
        if (left < 4 || !IsContinuation(p[1]) || !IsContinuation(p[2]) || !IsContinuation(p[3]))
            return 0;
        std::uint32_t v =
            ((b0 & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
        // Overlong four-byte forms end as one unit, which may be a surrogate.
        if (v <= 0xFFFF) {
            units[0] = static_cast<char16_t>(v);
        } else if (v <= 0x10FFFF) {
            v -= 0x10000;
            units[0] = static_cast<char16_t>(0xD800 + (v >> 10));
            units[1] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
            count = 2;
        } else {
            return 0;
        }
        return 4;
    }
    // What is left is 0xA0 to 0xBF, 0xE0 to 0xEF and 0xF8 to 0xFF, of which the low four bits
    // count. Surrogates pass: ED A0 BD gives 0xD83D.
    if (left < 3 || !IsContinuation(p[1]) || !IsContinuation(p[2])) return 0;
    units[0] = static_cast<char16_t>(((b0 & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu));
    return 3;
}

bool IsHighSurrogate(std::uint32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(std::uint32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Writes cp as UTF-8 at p and returns the end.
char* PutCodePoint(std::uint32_t cp, char* p) {
    if (cp < 0x80) {
        *p++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *p++ = static_cast<char>(0xC0 | (cp >> 6));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (cp >> 12));
        *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (cp >> 18));
        *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return p;
}

constexpr std::uint32_t kReplacement = 0xFFFD;
constexpr std::uint32_t kNoUnit = 0xFFFFFFFFu;

}  // namespace

void DecodeDisplayText(std::string_view entryText, std::string& out) {
    if (IsValidUtf8(entryText)) {
        out.assign(entryText);
        return;
    }
    // Every sequence re-encodes to at most its own length, so the input size bounds the output.
    out.resize(entryText.size());
    char* const begin = out.data();
    char* o = begin;
    const auto* p = reinterpret_cast<const unsigned char*>(entryText.data());
    const std::size_t n = entryText.size();
    // A surrogate takes at least three input bytes, so writing it late, as a three-byte U+FFFD or
    // as half of a four-byte pair, never outruns the bytes read.
    std::uint32_t pendingHigh = kNoUnit;
    for (std::size_t i = 0; i < n;) {
        const std::size_t standard = ValidUtf8SequenceLength(p + i, n - i);
        if (standard != 0) {
            // A standard sequence cannot hold a low surrogate, so a waiting high one is settled as
            // lone before the copy, which keeps the order.
            if (pendingHigh != kNoUnit) {
                o = PutCodePoint(kReplacement, o);
                pendingHigh = kNoUnit;
            }
            const std::size_t end = i + standard;
            while (i < end) *o++ = static_cast<char>(p[i++]);
            continue;
        }
        char16_t decoded[2];
        int count = 0;
        const std::size_t length = DecodeSequence(p + i, n - i, decoded, count);
        if (length == 0) {
            out.clear();
            return;
        }
        i += length;
        for (int k = 0; k < count; ++k) {
            const std::uint32_t u = decoded[k];
            if (pendingHigh != kNoUnit) {
                if (IsLowSurrogate(u)) {
                    // 0xD83D with 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                    o = PutCodePoint(0x10000 + ((pendingHigh - 0xD800) << 10) + (u - 0xDC00), o);
                    pendingHigh = kNoUnit;
                    continue;
                }
                // The waiting unit was lone, but u is still judged below: a second high surrogate
                // starts a new wait.
                o = PutCodePoint(kReplacement, o);
                pendingHigh = kNoUnit;
            }
            if (IsHighSurrogate(u)) {
                pendingHigh = u;
            } else {
                o = PutCodePoint(IsLowSurrogate(u) ? kReplacement : u, o);
            }
        }
    }
    if (pendingHigh != kNoUnit) o = PutCodePoint(kReplacement, o);
    out.resize(static_cast<std::size_t>(o - begin));
}
