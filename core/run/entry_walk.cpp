#include "entry_walk.h"

#include <algorithm>
#include <array>

#include "label_dictionary.h"
#include "string_table.h"

namespace {

// Table order is unrelated to list order, so each lookup would wait on memory three times
// (index slot, line slice, line bytes); hinting them a few entries ahead overlaps the waits.
class LookupPrefetcher {
  public:
    LookupPrefetcher(const StringTable& table, const LabelDictionary& labels, std::uint32_t last)
        : table_(table), labels_(labels), end_(std::min(last, table.WholeEntries())) {}

    void Ahead(std::uint32_t i) const {
        if (std::uint64_t{i} + kSlotDistance < end_)
            labels_.PrefetchSlot(table_.HashAt(i + kSlotDistance));
        if (std::uint64_t{i} + kSliceDistance < end_)
            labels_.PrefetchLine(table_.HashAt(i + kSliceDistance), false);
        if (std::uint64_t{i} + kBytesDistance < end_)
            labels_.PrefetchLine(table_.HashAt(i + kBytesDistance), true);
    }

  private:
    static constexpr std::uint32_t kSlotDistance = 12;
    static constexpr std::uint32_t kSliceDistance = 8;
    static constexpr std::uint32_t kBytesDistance = 4;

    const StringTable& table_;
    const LabelDictionary& labels_;
    std::uint32_t end_;  // entries past this are not in the file or not walked
};

}  // namespace

void WalkEntries(const StringTable& table, const LabelDictionary& labels, EntrySink& sink) {
    WalkEntries(table, labels, sink, 0, table.Count());
}

void WalkEntries(const StringTable& table, const LabelDictionary& labels, EntrySink& sink,
                 std::uint32_t first, std::uint32_t last) {
    std::array<char, 10> fallback{};
    const LookupPrefetcher prefetcher(table, labels, last);
    for (std::uint32_t i = first; i < last; ++i) {
        prefetcher.Ahead(i);
        const TableEntry entry = table.Entry(i);
        const std::string_view text = table.Text(entry.offset);
        table.CheckNotCut();
        sink.Take({i, entry.hash, entry.offset, labels.Lookup(entry.hash, fallback), text});
    }
    table.CheckIntact();
}
