#include "cell_prefix.h"

#include <QChar>

#include "utf8.h"

namespace {

// The shown text puts tabs and line breaks on one line as blanks, and folding lower-cases
// ASCII letters alone.
char FoldedAscii(char byte) {
    if (byte == '\r' || byte == '\n' || byte == '\t') return ' ';
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

char32_t CodePoint(const unsigned char* p, std::size_t length) {
    if (length == 1) return p[0];
    char32_t code = p[0] & (0xFFu >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (p[i] & 0x3Fu);
    return code;
}

}  // namespace

CellPrefix CellStartsWith(std::string_view bytes, std::string_view foldedSearch) {
    // Each ASCII byte is one character of the shown text, so the two line up byte for byte
    // until the first byte outside ASCII.
    for (std::size_t i = 0; i < foldedSearch.size(); ++i) {
        if (i == bytes.size()) return CellPrefix::No;
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
            const auto* at = reinterpret_cast<const unsigned char*>(bytes.data()) + i;
            const std::size_t length = ValidUtf8SequenceLength(at, bytes.size() - i);
            if (length == 0) return CellPrefix::Unsettled;
            const char32_t code = CodePoint(at, length);
            // A few characters fold to ASCII (KELVIN SIGN to k), and the line and paragraph
            // separators are shown as blanks.
            if (code == QChar::LineSeparator || code == QChar::ParagraphSeparator ||
                QChar::toCaseFolded(code) < 0x80)
                return CellPrefix::Unsettled;
            return CellPrefix::No;
        }
        if (FoldedAscii(bytes[i]) != foldedSearch[i]) return CellPrefix::No;
    }
    return CellPrefix::Yes;
}
