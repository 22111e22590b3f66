#pragma once

#include <cstdint>
#include <string_view>

class LabelDictionary;
class StringTable;

// One entry as the walk hands it on. The views are valid during the call only.
struct EntryRef {
    std::uint32_t index;  // 0-based, in file order
    std::uint32_t hash;
    std::uint32_t offset;    // the text offset as stored
    std::string_view label;  // the label text: a list line, or the fallback "0x%0.8X"
    std::string_view text;   // the entry text's bytes, without their NUL
};

// What receives the entries of a walk: an export format, the window's rows, a report.
class EntrySink {
  public:
    virtual ~EntrySink() = default;
    virtual void Take(const EntryRef& entry) = 0;
};

// Hands entries first .. last-1 (all of them by default) to sink, in file order, each named
// through labels. Throws ZeltError EntryBeyondEnd at the first entry whose 8 bytes are not in
// the file, and TableCut as soon as a mapped file was cut short underneath (before the sink
// sees bytes that are no longer the file's).
void WalkEntries(const StringTable& table, const LabelDictionary& labels, EntrySink& sink);
void WalkEntries(const StringTable& table, const LabelDictionary& labels, EntrySink& sink,
                 std::uint32_t first, std::uint32_t last);
