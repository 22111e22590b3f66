#pragma once

#include <cstdint>
#include <vector>

class StringTable;

// What happened to one entry between an old and a new version of a table.
enum class ChangeKind {
    Added,    // only in the new table
    Removed,  // only in the old table
    Changed,  // in both, with other bytes
    Moved,    // in both with the same bytes, but no longer in its place among the others
};

constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;

struct EntryChange {
    ChangeKind kind;
    std::uint32_t hash;
    std::uint32_t oldIndex;  // 0-based; kNoEntry when added
    std::uint32_t newIndex;  // 0-based; kNoEntry when removed
};

// The differences between two tables. changes come in the order a reader follows the new
// table: by place in it, each removed entry right after the new place of the old entry it
// followed. Moved entries are listed only when asked for; they are always counted.
struct TableDiff {
    std::vector<EntryChange> changes;
    std::uint64_t added = 0;
    std::uint64_t removed = 0;
    std::uint64_t changed = 0;
    std::uint64_t moved = 0;

    bool Differs() const { return added + removed + changed + moved > 0; }
};

struct DiffOptions {
    bool listMoves = false;
    unsigned threads = 1;  // threads the comparison of large tables may use
};

// Entries are matched by label hash: the k-th entry of a hash in the old table is the k-th
// entry of that hash in the new one. A matched entry has moved when it is not among the
// largest set of matched entries that keep their order in both tables (so one entry inserted
// at the top moves nothing). Throws ZeltError EntryBeyondEnd when either entry table is cut
// short, and TableCut when a mapped table was cut short while it was compared.
TableDiff DiffTables(const StringTable& oldTable, const StringTable& newTable,
                     const DiffOptions& options = {});

// A table that is present on one side only: every entry added (or removed).
TableDiff WholeTable(const StringTable& table, ChangeKind kind);
