/*
 * Writes an entry text as a line field. Valid UTF-8 goes to AppendEscapedField whole; other text
 * is cut at its bad bytes, with the stretches between them escaped the same way.
 */
#include "text_field.h"

#include "escapes.h"
#include "utf8.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

void AppendTextField(std::string& out, std::string_view text) {
    // Valid UTF-8 decodes to itself, so its display text is its bytes.
    if (IsValidUtf8(text)) {
        AppendEscapedField(out, text);
        return;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t plainStart = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = ValidUtf8SequenceLength(p + at, text.size() - at);
        if (length > 0) {
            at += length;
            continue;
        }
        AppendEscapedField(out, text.substr(plainStart, at - plainStart));
        out += "\\x";
        out.push_back(kHex[p[at] >> 4]);
        out.push_back(kHex[p[at] & 0xF]);
        // Just the one bad byte is passed, so a valid sequence may begin right after it: a, FF, b
        // gives a\xFFb.
        plainStart = ++at;
    }
    AppendEscapedField(out, text.substr(plainStart));
}
