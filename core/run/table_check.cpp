#include "table_check.h"

#include <algorithm>
#include <vector>

#include "string_table.h"
#include "utf8.h"

bool TableCheck::CountTooLarge() const {
    return count >= kRecordCountLimit;
}

namespace {

std::string Texts(std::uint32_t n) {
    return std::to_string(n) + (n == 1 ? " text" : " texts");
}

}  // namespace

TextBounds CheckTextBounds(const StringTable& table) {
    TextBounds bounds;
    const std::size_t size = table.Bytes().size();
    // A text that begins after the file's last NUL has none to end it.
    const std::size_t lastNul = table.Bytes().rfind('\0');
    for (std::uint32_t i = 0; i < table.WholeEntries(); ++i) {
        const std::uint32_t offset = table.Entry(i).offset;
        if (offset >= size) {
            if (bounds.pastTheEnd++ == 0) bounds.firstPastTheEnd = i;
        } else if (lastNul == std::string_view::npos || offset > lastNul) {
            if (bounds.unterminated++ == 0) bounds.firstUnterminated = i;
        }
    }
    return bounds;
}

std::string TextBoundsText(const TextBounds& bounds) {
    std::string text;
    if (bounds.pastTheEnd > 0)
        text = Texts(bounds.pastTheEnd) + (bounds.pastTheEnd == 1 ? " begins" : " begin") +
               " past the end of the file";
    if (bounds.unterminated > 0)
        text += (text.empty() ? "" : "; ") + Texts(bounds.unterminated) +
                (bounds.unterminated == 1 ? " runs" : " run") +
                " to the end of the file with no NUL to close " +
                (bounds.unterminated == 1 ? "it" : "them");
    return text;
}

TableCheck CheckTable(const StringTable& table) {
    TableCheck check;
    check.count = table.Count();
    check.entries = table.WholeEntries();
    std::vector<std::uint32_t> hashes;
    std::vector<std::uint32_t> offsets;
    hashes.reserve(check.entries);
    offsets.reserve(check.entries);
    check.bounds = CheckTextBounds(table);
    for (std::uint32_t i = 0; i < check.entries; ++i) {
        const TableEntry entry = table.Entry(i);
        hashes.push_back(entry.hash);
        if (entry.offset < table.Bytes().size()) offsets.push_back(entry.offset);
    }
    std::sort(hashes.begin(), hashes.end());
    check.distinctHashes =
        static_cast<std::uint32_t>(std::unique(hashes.begin(), hashes.end()) - hashes.begin());

    std::sort(offsets.begin(), offsets.end());
    const std::size_t used = offsets.size();
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    check.sharedTexts = static_cast<std::uint32_t>(used - offsets.size());
    // A text runs from its offset up to its NUL; the next offset inside that span starts in it.
    // Texts that end at one NUL are tails of the first of them: that one is read once, for its
    // NUL and its last invalid sequence, so that overlapping texts cost no more than the file.
    const std::string_view bytes = table.Bytes();
    std::uint64_t spanEnd = 0;  // one past the NUL of the text that reaches furthest so far
    std::size_t nul = 0;        // the NUL (or the file's end) that the current texts end at
    std::size_t lastInvalid = std::string_view::npos;
    bool first = true;
    for (const std::uint32_t offset : offsets) {
        if (first || offset > nul) {
            const std::string_view text = table.Text(offset);
            nul = offset + text.size();
            const std::size_t invalid = LastInvalidUtf8(text);
            lastInvalid = invalid == std::string_view::npos ? invalid : offset + invalid;
        }
        if (!first && offset < spanEnd) ++check.overlapping;
        first = false;
        spanEnd = std::max<std::uint64_t>(spanEnd, std::uint64_t{nul} + 1);
        const bool valid =
            offset == nul || (!IsUtf8Continuation(static_cast<unsigned char>(bytes[offset])) &&
                              (lastInvalid == std::string_view::npos || lastInvalid < offset));
        if (!valid) ++check.notUtf8;
    }
    // Counts of a file cut short underneath would be of the zeros its lost bytes read as.
    table.CheckIntact();
    return check;
}
