// The comparison of two arbitrary tables (the input's first byte says where the first ends),
// against the plain rule: the k-th entry of a hash on one side matches its k-th on the other.
// A table compared with itself shows no differences.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>
#include <vector>

#include "string_table.h"
#include "table_diff.h"
#include "zelt_error.h"

namespace {

struct Counts {
    std::uint64_t added = 0;
    std::uint64_t removed = 0;
    std::uint64_t changed = 0;
};

Counts PlainRule(const StringTable& olds, const StringTable& news) {
    std::map<std::uint32_t, std::vector<std::uint32_t>> byHash;
    for (std::uint32_t i = 0; i < olds.Count(); ++i) byHash[olds.Entry(i).hash].push_back(i);
    std::map<std::uint32_t, std::size_t> taken;
    Counts counts;
    std::uint64_t matched = 0;
    for (std::uint32_t j = 0; j < news.Count(); ++j) {
        const TableEntry entry = news.Entry(j);
        const std::vector<std::uint32_t>& candidates = byHash[entry.hash];
        std::size_t& k = taken[entry.hash];
        if (k == candidates.size()) {
            ++counts.added;
            continue;
        }
        ++matched;
        const std::uint32_t i = candidates[k++];
        if (olds.Text(olds.Entry(i).offset) != news.Text(entry.offset)) ++counts.changed;
    }
    counts.removed = olds.Count() - matched;
    return counts;
}

void Check(const StringTable& olds, const StringTable& news) {
    bool cut = false;
    TableDiff diff;
    try {
        diff = DiffTables(olds, news, {true, 2});
    } catch (const ZeltError& error) {
        if (error.kind() != ErrorKind::EntryBeyondEnd) std::abort();
        cut = true;
    }
    if (cut != (olds.WholeEntries() < olds.Count() || news.WholeEntries() < news.Count()))
        std::abort();
    if (cut) return;
    const Counts plain = PlainRule(olds, news);
    if (diff.added != plain.added || diff.removed != plain.removed || diff.changed != plain.changed)
        std::abort();
    std::uint64_t listed[4] = {};
    for (const EntryChange& change : diff.changes) ++listed[static_cast<int>(change.kind)];
    if (listed[0] != diff.added || listed[1] != diff.removed || listed[2] != diff.changed ||
        listed[3] != diff.moved)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = std::min<std::size_t>(data[0] * 8u, rest.size());
    try {
        const StringTable olds(rest.substr(0, split), "old");
        const StringTable news(rest.substr(split), "new");
        // Record counts beyond what the input can hold are cut short; keep the plain rule
        // within the entries that exist.
        if (olds.Count() > 4096 || news.Count() > 4096) return 0;
        Check(olds, news);
        Check(olds, olds);
        if (olds.WholeEntries() == olds.Count() && DiffTables(olds, olds).Differs()) std::abort();
    } catch (const ZeltError& error) {
        if (error.kind() != ErrorKind::ShortHeader) std::abort();
    }
    return 0;
}
