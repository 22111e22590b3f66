#pragma once

// How well a label list covers a set of tables, and the traps in the list: its never-indexed
// last line, later lines that can never win against an earlier line of the same hash, and
// lines whose hash no entry has.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class LabelNames;
class StringTable;

// The label hashes of one table: its entry count and its distinct hashes, sorted.
struct TableHashes {
    std::string path;
    std::uint32_t entries = 0;
    std::vector<std::uint32_t> hashes;
};

// Reads every entry's hash. Throws ZeltError EntryBeyondEnd for an entry table cut short and
// TableCut for a mapped file cut short meanwhile, as the text export would.
TableHashes ReadTableHashes(const StringTable& table);

struct TableCoverage {
    std::string path;  // empty for the total
    std::uint64_t entries = 0;
    std::uint64_t distinctHashes = 0;
    std::uint64_t named = 0;  // distinct hashes an indexed line of the list names
    std::uint64_t unnamed = 0;
};

// One thing to say about one line of the list. Lines are 0-based here.
struct ListFinding {
    enum class Kind {
        Unused,             // would name entries, but no entry of the tables has its hash
        Repeat,             // the same bytes as the earlier line `other`
        CaseOnlyDuplicate,  // differs from the earlier line `other` only in the case of A-Z
        Collision,          // a different name with the hash of the earlier line `other`
        LastLine,           // the last line, not empty: it is never indexed
    };
    Kind kind;
    std::uint32_t line;
    // Repeat, CaseOnlyDuplicate: the earliest line with the same bytes, or the same folded
    // name; Collision: the line that wins, the earliest of the hash.
    std::uint32_t other;
    std::uint32_t hash;
};

struct LabelReport {
    std::vector<TableCoverage> tables;
    TableCoverage total;  // over the union of the tables' hashes
    std::uint64_t lines = 0;
    std::uint64_t indexed = 0;           // lines 0 .. lines-2: all but the last
    std::vector<ListFinding> findings;   // by line, then in the order of Kind
    std::vector<std::uint32_t> unnamed;  // every unnamed hash of the tables, sorted
};

// The report of names over tables. A later line with the hash of an earlier line never wins:
// it is a repeat, a case-only duplicate or a collision, whichever is the first that applies,
// measured against the earliest such line. Only the earliest line of a hash can be unused.
// The last line is never indexed: it has a finding of its own when it is not empty, and no
// other.
LabelReport BuildLabelReport(const LabelNames& names, std::span<const TableHashes> tables);

// A - Z folded to a - z, as the hash sees a name.
std::string FoldedName(std::string_view name);
