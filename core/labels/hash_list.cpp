/*
 * Converts lists of label hashes from text and back. Parsing is all or nothing: the first
 * malformed line throws, so a caller never receives part of a list. Repeated hashes are kept, as
 * nothing here sorts or removes them.
 */
#include "hash_list.h"

#include "label_hash.h"
#include "text_lines.h"
#include "utf8.h"
#include "zelt_error.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The line as it may be shown: cut short, so a wrong file does not flood the terminal.
std::string Shown(std::string_view line) {
    constexpr std::size_t kShown = 40;
    return "'" + std::string(line.substr(0, kShown)) + (line.size() > kShown ? "...'" : "'");
}

}  // namespace

std::vector<std::uint32_t> ParseHashList(std::string_view bytes, const std::string& path) {
    std::vector<std::uint32_t> hashes;
    std::uint64_t number = 0;
    TextLines lines(WithoutBom(bytes));
    for (std::string_view line; lines.Next(line);) {
        // Empty lines count too, so the number in an error matches the line in the file.
        ++number;
        if (line.empty()) continue;
        // The form that unnamed labels are shown in elsewhere: "0x" and the digits.
        const std::string_view shown = line;
        // The prefix goes only from a line of exactly 10 characters, which leaves the 8 that the
        // digit check demands.
        if (line.size() == 10 && line[0] == '0' && (line[1] == 'x' || line[1] == 'X'))
            line.remove_prefix(2);
        std::uint32_t hash = 0;
        bool digits = line.size() == 8;
        for (std::size_t i = 0; digits && i < 8; ++i) {
            const int value = HexValue(line[i]);
            digits = value >= 0;
            // A bad digit shifts in -1, but digits is then false, so the loop ends and the hash is
            // discarded.
            hash = hash << 4 | static_cast<std::uint32_t>(value);
        }
        if (!digits)
            throw ZeltError::BadAtLine(path, number,
                                       "not a label hash of 8 hexadecimal digits: " + Shown(shown));
        hashes.push_back(hash);
    }
    return hashes;
}

std::string HashListText(std::span<const std::uint32_t> hashes) {
    // Filled with line ends beforehand: each hash overwrites 8 of its 9 characters and leaves the
    // ninth as its "\n".
    std::string text(hashes.size() * 9, '\n');
    for (std::size_t i = 0; i < hashes.size(); ++i) WriteHexDigits(hashes[i], text.data() + i * 9);
    return text;
}
