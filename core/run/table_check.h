#pragma once

#include <cstdint>
#include <optional>
#include <string>

class StringTable;

// The entries whose text the file does not hold whole: one look at each entry, for tools that
// read a table for another purpose and should still tell of such damage.
struct TextBounds {
    std::uint32_t pastTheEnd = 0;  // texts that begin at or past the end of the file
    std::optional<std::uint32_t> firstPastTheEnd;  // the entry of the first of those
    // Entries whose text runs to the end of the file with no NUL to close it: what a file cut
    // short inside its last text looks like, since a table's writer ends every text with one.
    std::uint32_t unterminated = 0;
    std::optional<std::uint32_t> firstUnterminated;

    bool Sound() const { return pastTheEnd == 0 && unterminated == 0; }
};
TextBounds CheckTextBounds(const StringTable& table);

// "N texts begin past the end of the file; M texts run to the end of the file with no NUL to
// close them", or the part that applies; empty when the bounds are sound.
std::string TextBoundsText(const TextBounds& bounds);

// What a look over a whole table finds, as far as the window would read it.
struct TableCheck {
    std::uint32_t count = 0;           // the record count the header states
    std::uint32_t entries = 0;         // entries whose 8 bytes lie in the file
    std::uint32_t distinctHashes = 0;  // among those entries
    std::uint32_t sharedTexts = 0;     // entries whose text offset an earlier entry has too
    std::uint32_t overlapping = 0;     // texts that begin inside another text
    std::uint32_t notUtf8 = 0;         // texts that are not valid UTF-8
    TextBounds bounds;                 // texts past the end of the file or cut off by it

    bool CountTooLarge() const;
    // A table the window cannot read whole, whose entries point outside the file, or whose
    // last text was cut off.
    bool Damaged() const { return CountTooLarge() || entries < count || !bounds.Sound(); }
};

// Throws ZeltError TableCut when the mapped file was cut short while it was read.
TableCheck CheckTable(const StringTable& table);
