/*
 * Turns the bytes of an entry text into 16-bit units and, for display, back into UTF-8.
 * ForEachUnit decodes by rules looser than standard UTF-8 and passes each unit to a callback.
 * DecodeUtf8Units collects the units as they come, while DecodeDisplayText joins surrogate pairs
 * and writes code points through AppendCodePoint. Units are passed on before the later bytes have
 * been checked, so both callers must clear their output when the bytes are rejected.
 */
#include "display_text.h"

#include <cstdint>

namespace {

bool IsContinuation(unsigned char b) {
    return b >= 0x80 && b <= 0xBF;
}

// Feeds the 16-bit units of bytes to emit; false as soon as the bytes are rejected.
template <typename Emit>
bool ForEachUnit(std::string_view bytes, Emit&& emit) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b0 = p[i];
        if (b0 < 0x80) {
            emit(char16_t{b0});
            i += 1;
        } else if ((b0 & 0x20) == 0) {
            // The lead test looks at one bit only, so 0x80 to 0x9F lead a pair just as 0xC0 to
            // 0xDF do. Overlong forms pass too: C0 80 gives unit 0. The length test comes first,
            // which keeps p[i + 1] inside the text.
            if (n - i < 2 || !IsContinuation(p[i + 1])) return false;
            emit(static_cast<char16_t>(((b0 & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu)));
            i += 2;
        } else if (b0 >= 0xF0 && b0 <= 0xF7) {
            if (n - i < 4 || !IsContinuation(p[i + 1]) || !IsContinuation(p[i + 2]) ||
                !IsContinuation(p[i + 3]))
                return false;
            std::uint32_t v = ((b0 & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) |
                              ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
            // An overlong form that fits in 16 bits is accepted as one unit: F0 82 82 AC gives
            // 0x20AC.
            if (v <= 0xFFFF) {
                emit(static_cast<char16_t>(v));
            } else if (v <= 0x10FFFF) {
                // F0 9F 98 80 gives v = 0x1F600; less 0x10000 that is 0xF600, which splits into
                // D83D and DE00.
                v -= 0x10000;
                emit(static_cast<char16_t>(0xD800 + (v >> 10)));
                emit(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
            } else {
                return false;
            }
            i += 4;
        } else {
            // Every other lead lands here, including 0xA0 to 0xBF and 0xF8 to 0xFF, and only its
            // low four bits count. Encoded surrogates are not rejected: ED A0 BD gives D83D.
            if (n - i < 3 || !IsContinuation(p[i + 1]) || !IsContinuation(p[i + 2])) return false;
            emit(static_cast<char16_t>(((b0 & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) |
                                       (p[i + 2] & 0x3Fu)));
            i += 3;
        }
    }
    return true;
}

bool IsHighSurrogate(std::uint32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(std::uint32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Expects cp up to 0x10FFFF and does not look for surrogates; DecodeDisplayText replaces lone ones
// before calling.
void AppendCodePoint(std::uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

constexpr std::uint32_t kReplacement = 0xFFFD;
// Lies outside the 16-bit range, so no real unit can equal it.
constexpr std::uint32_t kNoUnit = 0xFFFFFFFFu;

}  // namespace

bool DecodeUtf8Units(std::string_view bytes, std::u16string& units) {
    units.clear();
    if (ForEachUnit(bytes, [&units](char16_t u) { units += u; })) return true;
    units.clear();
    return false;
}

void DecodeDisplayText(std::string_view entryText, std::string& out) {
    out.clear();
    std::uint32_t pendingHigh = kNoUnit;
    const bool accepted = ForEachUnit(entryText, [&](char16_t unit) {
        const std::uint32_t u = unit;
        if (pendingHigh != kNoUnit) {
            if (IsLowSurrogate(u)) {
                // D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. Halves encoded separately
                // as three bytes each are joined in the same way.
                AppendCodePoint(0x10000 + ((pendingHigh - 0xD800) << 10) + (u - 0xDC00), out);
                pendingHigh = kNoUnit;
                return;
            }
            // The waiting high surrogate had no partner. It becomes one U+FFFD, and the current
            // unit is then handled on its own below, as it may itself be a high surrogate.
            AppendCodePoint(kReplacement, out);
            pendingHigh = kNoUnit;
        }
        if (IsHighSurrogate(u)) {
            pendingHigh = u;
        } else {
            AppendCodePoint(IsLowSurrogate(u) ? kReplacement : u, out);
        }
    });
    if (!accepted) {
        out.clear();
        return;
    }
    // A high surrogate at the very end has no next unit to settle it, so it is written here.
    if (pendingHigh != kNoUnit) AppendCodePoint(kReplacement, out);
}

std::string DisplayText(std::string_view entryText) {
    std::string out;
    DecodeDisplayText(entryText, out);
    return out;
}
