/*
 * Writes text as a JSON string, or bytes as hex digits, onto the end of the caller's string. Both
 * functions take their digits from one lowercase table.
 */
#include "json_text.h"

namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    std::size_t plainStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that bytes from 0x80 up pass the control test as plain and kHex is not
        // indexed with a negative number.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // The run before the character goes out first, as the cases below append only the escape.
        out.append(text, plainStart, i - plainStart);
        plainStart = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
        }
    }
    out.append(text, plainStart, text.size() - plainStart);
    out.push_back('"');
}

void AppendHexBytes(std::string& out, std::string_view bytes) {
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
    }
}
