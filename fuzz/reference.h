/*
 * Finds the label for a hash in a label list, and turns the text of a table entry into valid
 * UTF-8. For labels, SplitLines cuts the list, the caller hashes each line, TokenIndex joins the
 * hashes into one string and Lookup searches it; lines and hashes must keep the same order,
 * because a position in the string gives the line number. For texts, DisplayText decodes with
 * DecodeUnits and writes characters with AppendUtf8. IsValidUtf8 stands apart and is stricter than
 * DecodeUnits, which accepts overlong forms and surrogates.
 */
#pragma once

// Deliberately plain re-statements of the rules, kept apart from the core so the fuzz targets
// can compare the two.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

// Lines of a label list: text up to the first NUL; CR, LF and CR LF each end one line.
inline std::vector<std::string_view> SplitLines(std::string_view bytes) {
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
    std::vector<std::string_view> lines;
    std::size_t i = 0;
    // A line end at the very end opens no further line: "a\n" gives one line, "\n" one empty line
    // and empty input none. The views point into the caller's bytes, which must outlive them.
    while (i < bytes.size()) {
        std::size_t end = i;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        lines.push_back(bytes.substr(i, end - i));
        i = end;
        // Testing CR before LF makes CR LF one ending but LF CR two, so "alpha\n\rbeta\n" gives
        // alpha, an empty line and beta.
        if (i < bytes.size() && bytes[i] == '\r') ++i;
        if (i < bytes.size() && bytes[i] == '\n') ++i;
    }
    return lines;
}

inline std::string Hex8(const char* prefix, std::uint32_t hash) {
    char text[16];
    std::snprintf(text, sizeof text, "%s%08X", prefix, hash);
    return text;
}

// The literal token string: "|" and eight digits for every line but the last.
inline std::string TokenIndex(const std::vector<std::uint32_t>& lineHashes) {
    std::string index;
    // Writing k + 1 on the left keeps an empty list from wrapping size() - 1 around.
    for (std::size_t k = 0; k + 1 < lineHashes.size(); ++k) index += Hex8("|", lineHashes[k]);
    return index;
}

inline std::string Lookup(const std::string& tokenIndex, const std::vector<std::string_view>& lines,
                          std::uint32_t hash) {
    const std::size_t p = tokenIndex.find(Hex8("|", hash));
    if (p == std::string::npos) return Hex8("0x", hash);
    return std::string(lines[p / 9]);
}

// Surrogates are not refused here but would come out as three bytes; DisplayText replaces lone
// ones first.
inline void AppendUtf8(std::string& out, std::uint32_t cp) {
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

// The tool's decoding into 16-bit units: false when the bytes are rejected.
inline bool DecodeUnits(std::string_view s, std::u16string& units) {
    units.clear();
    // The bounds test comes first, so a sequence cut off by the end of the text is rejected
    // without reading past it.
    auto cont = [&](std::size_t k) {
        return k < s.size() && static_cast<unsigned char>(s[k]) >= 0x80 &&
               static_cast<unsigned char>(s[k]) <= 0xBF;
    };
    auto low6 = [&](std::size_t k) { return static_cast<std::uint32_t>(s[k] & 0x3F); };
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned b0 = static_cast<unsigned char>(s[i]);
        if (b0 < 0x80) {
            units += static_cast<char16_t>(b0);
            i += 1;
        } else if ((b0 & 0x20) == 0) {
            // This branch takes lead bytes 80 to 9F as well as C0 to DF, so both 80 80 and C0 80
            // give unit 0.
            if (!cont(i + 1)) return units.clear(), false;
            units += static_cast<char16_t>(((b0 & 0x1F) << 6) | low6(i + 1));
            i += 2;
        } else if (b0 >= 0xF0 && b0 <= 0xF7) {
            if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return units.clear(), false;
            const std::uint32_t v =
                ((b0 & 0x07) << 18) | (low6(i + 1) << 12) | (low6(i + 2) << 6) | low6(i + 3);
            if (v > 0x10FFFF) return units.clear(), false;
            if (v <= 0xFFFF) {
                units += static_cast<char16_t>(v);
            } else {
                // U+1F680 less 0x10000 is 0xF680, which splits into D83D and DE80.
                units += static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10));
                units += static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF));
            }
            i += 4;
        } else {
            if (!cont(i + 1) || !cont(i + 2)) return units.clear(), false;
            // What remains is A0 to BF, E0 to EF and F8 to FF, of which just the low four bits
            // count: F8 80 80 gives 0x8000. Surrogates pass, so ED A0 BD ED B8 80 becomes the pair
            // D83D DE00, which DisplayText joins into U+1F600.
            units += static_cast<char16_t>(((b0 & 0x0F) << 12) | (low6(i + 1) << 6) | low6(i + 2));
            i += 3;
        }
    }
    return true;
}

// Units to UTF-8: a surrogate pair is one character, a lone surrogate U+FFFD.
inline std::string DisplayText(std::string_view entryText) {
    std::u16string units;
    std::string out;
    // Rejected bytes give an empty string, the same result as an empty text.
    if (!DecodeUnits(entryText, units)) return out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint32_t u = units[i];
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

// Strict UTF-8 check: shortest forms, no surrogates, nothing above U+10FFFF.
inline bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned b0 = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        std::uint32_t cp = 0, min = 0;
        if (b0 < 0x80) {
            ++i;
            continue;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            n = 1, cp = b0 & 0x1F, min = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            n = 2, cp = b0 & 0x0F, min = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            n = 3, cp = b0 & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // The last byte needed is at i + n, so a lone C3 at the end fails here before the loop
        // reads beyond the text.
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const unsigned b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // The minimum catches overlong forms the lead byte lets through: E0 80 80 decodes to 0,
        // below 0x800.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

}  // namespace reference
