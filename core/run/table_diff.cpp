#include "table_diff.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include "hash_set.h"
#include "string_table.h"
#include "work_buffer.h"

namespace {

// The entries a side can offer; an entry table cut short throws at its first missing entry.
std::uint32_t CheckedEntries(const StringTable& table) {
    const std::uint32_t whole = table.WholeEntries();
    if (whole < table.Count()) (void)table.Entry(whole);
    return whole;
}

// Runs work(begin, end) over [0, count) in up to threads slices at once, each of at least
// smallest, the last on this thread, as is each slice whose thread the system refuses (a limit
// on tasks).
constexpr std::uint32_t kSmallestSlice = 1u << 16;  // fewer entries are not worth a thread

template <typename Work>
void InSlices(std::uint32_t count, unsigned threads, const Work& work,
              std::uint32_t smallest = kSmallestSlice) {
    const std::uint32_t slices =
        std::max<std::uint32_t>(1, std::min<std::uint32_t>(threads, count / smallest));
    std::vector<std::thread> pool;
    for (std::uint32_t s = 0; s < slices; ++s) {
        const std::uint32_t begin = static_cast<std::uint32_t>(std::uint64_t{count} * s / slices);
        const std::uint32_t end =
            static_cast<std::uint32_t>(std::uint64_t{count} * (s + 1) / slices);
        if (s + 1 == slices) {
            work(begin, end);
            continue;
        }
        try {
            pool.emplace_back([&work, begin, end] { work(begin, end); });
        } catch (const std::system_error&) {
            work(begin, end);
        }
    }
    for (std::thread& thread : pool) thread.join();
}

// Pairs entries in file order while their hashes agree and, where they part, looks a few
// entries ahead on either side for the nearest place where they agree again. Returns the
// hashes of the entries it left unpaired.
std::vector<std::uint32_t> PairInStep(const StringTable& oldTable, std::uint32_t oldCount,
                                      const StringTable& newTable, std::uint32_t newCount,
                                      WorkBuffer<std::uint32_t>& newOf,
                                      WorkBuffer<std::uint32_t>& oldOf) {
    constexpr std::uint32_t kLookAhead = 32;
    std::vector<std::uint32_t> unpaired;
    std::uint32_t i = 0;
    std::uint32_t j = 0;
    const auto skipOld = [&](std::uint32_t end) {
        for (; i < end; ++i) unpaired.push_back(oldTable.HashAt(i));
    };
    const auto skipNew = [&](std::uint32_t end) {
        for (; j < end; ++j) unpaired.push_back(newTable.HashAt(j));
    };
    while (i < oldCount && j < newCount) {
        const std::uint32_t oldHash = oldTable.HashAt(i);
        const std::uint32_t newHash = newTable.HashAt(j);
        if (oldHash == newHash) {
            newOf[i++] = j;
            oldOf[j++] = i - 1;
            continue;
        }
        std::uint32_t d = 1;
        for (; d <= kLookAhead; ++d) {
            if (i + d < oldCount && oldTable.HashAt(i + d) == newHash) {
                skipOld(i + d);  // old entries that went away
                break;
            }
            if (j + d < newCount && newTable.HashAt(j + d) == oldHash) {
                skipNew(j + d);  // new entries that came in
                break;
            }
        }
        if (d > kLookAhead) {
            skipOld(i + 1);
            skipNew(j + 1);
        }
    }
    skipOld(oldCount);
    skipNew(newCount);
    return unpaired;
}

// The old index of every new entry and the new index of every old one (kNoEntry: unmatched),
// the k-th old entry of a hash matched with its k-th new one. Pairing the tables in step gets
// most entries right at the cost of reading them in order: a hash none of whose entries was
// left out has all of them paired in order on both sides, the k-th with the k-th. The entries
// of the other hashes are then matched again, by hash.
void MatchEntries(const StringTable& oldTable, std::uint32_t oldCount, const StringTable& newTable,
                  std::uint32_t newCount, unsigned threads, WorkBuffer<std::uint32_t>& newOf,
                  WorkBuffer<std::uint32_t>& oldOf) {
    std::fill(newOf.begin(), newOf.end(), kNoEntry);
    std::fill(oldOf.begin(), oldOf.end(), kNoEntry);
    const HashSet unsure(PairInStep(oldTable, oldCount, newTable, newCount, newOf, oldOf));
    if (unsure.Empty()) return;

    InSlices(newCount, threads, [&](std::uint32_t begin, std::uint32_t end) {
        for (std::uint32_t j = begin; j < end; ++j) {
            if (oldOf[j] == kNoEntry || !unsure.Contains(newTable.HashAt(j))) continue;
            newOf[oldOf[j]] = kNoEntry;
            oldOf[j] = kNoEntry;
        }
    });

    // Every unmatched old entry by hash: the earliest first, the later ones chained in order.
    std::vector<std::uint32_t> olds;
    for (std::uint32_t i = 0; i < oldCount; ++i)
        if (newOf[i] == kNoEntry) olds.push_back(i);
    constexpr std::uint32_t kEmpty = 0xFFFFFFFEu;
    struct Slot {
        std::uint32_t hash;
        std::uint32_t next;  // a place in olds; kNoEntry once all are matched
    };
    int bits = 4;
    while ((std::size_t{1} << bits) < olds.size() * 2) ++bits;
    std::vector<Slot> slots(std::size_t{1} << bits, Slot{0, kEmpty});
    const std::size_t mask = slots.size() - 1;
    const auto find = [&](std::uint32_t hash) -> Slot& {
        // Mixed, as hand-made tables may hold runs of near hashes.
        std::size_t at = static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> (64 - bits));
        while (slots[at].next != kEmpty && slots[at].hash != hash) at = (at + 1) & mask;
        return slots[at];
    };
    std::vector<std::uint32_t> later(olds.size(), kNoEntry);
    for (std::size_t p = olds.size(); p-- > 0;) {
        Slot& slot = find(oldTable.HashAt(olds[p]));
        if (slot.next == kEmpty) slot = {oldTable.HashAt(olds[p]), kNoEntry};
        later[p] = slot.next;
        slot.next = static_cast<std::uint32_t>(p);
    }
    for (std::uint32_t j = 0; j < newCount; ++j) {
        if (oldOf[j] != kNoEntry) continue;
        Slot& slot = find(newTable.HashAt(j));
        if (slot.next == kEmpty || slot.next == kNoEntry) continue;
        oldOf[j] = olds[slot.next];
        newOf[olds[slot.next]] = j;
        slot.next = later[slot.next];
    }
}

// A matched new entry's old index, with this bit set once its text turned out changed; old
// indexes stay far below it.
constexpr std::uint32_t kChangedBit = 0x80000000u;

std::uint32_t OldIndex(std::uint32_t oldOf) {
    return oldOf & ~kChangedBit;
}

// Marks in inPlace the matched new entries that form a longest run of matched entries in the
// same order on both sides (longest increasing subsequence of their old indexes). scratch, of
// at least as many places as there are matched entries, is used up.
void MarkInPlace(const WorkBuffer<std::uint32_t>& oldOf, WorkBuffer<std::uint32_t>& scratch,
                 std::vector<bool>& inPlace) {
    const auto count = static_cast<std::uint32_t>(oldOf.size());
    inPlace.assign(count, false);
    std::uint32_t last = 0;
    bool increasing = true;
    bool any = false;
    for (std::uint32_t j = 0; j < count; ++j) {
        if (oldOf[j] == kNoEntry) continue;
        increasing = increasing && (!any || last < OldIndex(oldOf[j]));
        last = OldIndex(oldOf[j]);
        any = true;
    }
    if (increasing) {
        for (std::uint32_t j = 0; j < count; ++j) inPlace[j] = oldOf[j] != kNoEntry;
        return;
    }
    // Patience sorting: tails[k] is the new index of the entry with the smallest old index
    // that ends a run of length k + 1 so far. Most entries extend the longest run.
    WorkBuffer<std::uint32_t>& tails = scratch;
    WorkBuffer<std::uint32_t> before(count);  // the new index before j in its run
    const auto value = [&](std::uint32_t j) { return OldIndex(oldOf[j]); };
    std::uint32_t length = 0;
    for (std::uint32_t j = 0; j < count; ++j) {
        if (oldOf[j] == kNoEntry) continue;
        std::uint32_t k = length;
        if (length > 0 && value(j) < value(tails[length - 1]))
            k = static_cast<std::uint32_t>(
                std::lower_bound(
                    tails.data(), tails.data() + length, value(j),
                    [&](std::uint32_t tail, std::uint32_t v) { return value(tail) < v; }) -
                tails.data());
        before[j] = k > 0 ? tails[k - 1] : kNoEntry;
        tails[k] = j;
        if (k == length) ++length;
    }
    for (std::uint32_t j = tails[length - 1]; j != kNoEntry; j = before[j]) inPlace[j] = true;
}

// Whether the texts at two offsets are the same bytes, in one pass over both: eight bytes at a
// time up to the first difference or NUL, each text also ending at the end of its file.
bool SameText(std::string_view oldBytes, std::uint32_t oldOffset, std::string_view newBytes,
              std::uint32_t newOffset) {
    const char* a = oldBytes.data() + std::min<std::size_t>(oldOffset, oldBytes.size());
    const char* b = newBytes.data() + std::min<std::size_t>(newOffset, newBytes.size());
    const char* aEnd = oldBytes.data() + oldBytes.size();
    const char* bEnd = newBytes.data() + newBytes.size();
    constexpr std::uint64_t kLow = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    while (aEnd - a >= 8 && bEnd - b >= 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        // The lowest set bit of zeros marks the first NUL of x exactly (little-endian order).
        const std::uint64_t zeros = (x - kLow) & ~x & kHigh;
        const std::uint64_t differs = x ^ y;
        if (zeros == 0 && differs == 0) {
            a += 8;
            b += 8;
            continue;
        }
        if (differs == 0) return true;  // the same bytes, a NUL among them
        if (zeros == 0) return false;
        // Equal when x's NUL comes before the first differing byte (then y has it too).
        return std::countr_zero(zeros) / 8 < std::countr_zero(differs) / 8;
    }
    for (;; ++a, ++b) {
        const bool aEnds = a == aEnd || *a == 0;
        const bool bEnds = b == bEnd || *b == 0;
        if (aEnds || bEnds) return aEnds && bEnds;
        if (*a != *b) return false;
    }
}

}  // namespace

TableDiff DiffTables(const StringTable& oldTable, const StringTable& newTable,
                     const DiffOptions& options) {
    const std::uint32_t oldCount = CheckedEntries(oldTable);
    const std::uint32_t newCount = CheckedEntries(newTable);

    WorkBuffer<std::uint32_t> newOf(oldCount);
    WorkBuffer<std::uint32_t> oldOf(newCount);
    MatchEntries(oldTable, oldCount, newTable, newCount, options.threads, newOf, oldOf);

    // Texts are compared in new order, so both tables are mostly read front to back.
    InSlices(newCount, options.threads, [&](std::uint32_t begin, std::uint32_t end) {
        for (std::uint32_t j = begin; j < end; ++j)
            if (oldOf[j] != kNoEntry && !SameText(oldTable.Bytes(), oldTable.Entry(oldOf[j]).offset,
                                                  newTable.Bytes(), newTable.Entry(j).offset))
                oldOf[j] |= kChangedBit;
    });
    oldTable.CheckIntact();
    newTable.CheckIntact();

    // Each removed entry is read after the new place of the matched old entry before it.
    struct Removed {
        std::uint32_t after;  // new index + 1 of that entry; 0: before the first new entry
        std::uint32_t oldIndex;
    };
    std::vector<Removed> removed;
    std::uint32_t after = 0;
    for (std::uint32_t i = 0; i < oldCount; ++i) {
        if (newOf[i] != kNoEntry)
            after = newOf[i] + 1;
        else
            removed.push_back({after, i});
    }
    std::stable_sort(removed.begin(), removed.end(),
                     [](const Removed& a, const Removed& b) { return a.after < b.after; });

    // Fresh memory costs more than the work done in it: newOf's makes the run's scratch.
    std::vector<bool> inPlace;
    MarkInPlace(oldOf, newOf, inPlace);

    TableDiff diff;
    diff.removed = removed.size();
    auto nextRemoved = removed.begin();
    const auto emitRemovedUpTo = [&](std::uint32_t place) {
        for (; nextRemoved != removed.end() && nextRemoved->after <= place; ++nextRemoved)
            diff.changes.push_back({ChangeKind::Removed, oldTable.HashAt(nextRemoved->oldIndex),
                                    nextRemoved->oldIndex, kNoEntry});
    };
    emitRemovedUpTo(0);
    for (std::uint32_t j = 0; j < newCount; ++j) {
        if (oldOf[j] == kNoEntry) {
            ++diff.added;
            diff.changes.push_back({ChangeKind::Added, newTable.HashAt(j), kNoEntry, j});
        } else if ((oldOf[j] & kChangedBit) != 0) {
            ++diff.changed;
            diff.changes.push_back(
                {ChangeKind::Changed, newTable.HashAt(j), OldIndex(oldOf[j]), j});
        } else if (!inPlace[j]) {
            ++diff.moved;
            if (options.listMoves)
                diff.changes.push_back({ChangeKind::Moved, newTable.HashAt(j), oldOf[j], j});
        }
        if (nextRemoved != removed.end()) emitRemovedUpTo(j + 1);
    }
    emitRemovedUpTo(kNoEntry);
    return diff;
}

TableDiff WholeTable(const StringTable& table, ChangeKind kind) {
    const std::uint32_t count = CheckedEntries(table);
    TableDiff diff;
    diff.changes.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t hash = table.HashAt(i);
        diff.changes.push_back(kind == ChangeKind::Added ? EntryChange{kind, hash, kNoEntry, i}
                                                         : EntryChange{kind, hash, i, kNoEntry});
    }
    (kind == ChangeKind::Added ? diff.added : diff.removed) = count;
    table.CheckIntact();
    return diff;
}
