// The comparison behind zelt diff: entries matched by hash and occurrence, and the pairing of
// two folders' tables.
#include "table_diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "run_fixtures.h"
#include "string_table.h"
#include "string_table_writer.h"
#include "table_pairing.h"
#include "zelt_error.h"

namespace {

using Strings = std::vector<std::string>;

// A change as "+H .>N", "-H O>.", "~H O>N" or ">H O>N": sign, hash, old and new index.
std::string Shown(const EntryChange& change) {
    const auto index = [](std::uint32_t i) { return i == kNoEntry ? "." : std::to_string(i); };
    static constexpr char kSigns[] = {'+', '-', '~', '>'};
    return kSigns[static_cast<int>(change.kind)] + std::to_string(change.hash) + " " +
           index(change.oldIndex) + ">" + index(change.newIndex);
}

Strings ShownChanges(const TableDiff& diff) {
    Strings shown;
    for (const EntryChange& change : diff.changes) shown.push_back(Shown(change));
    return shown;
}

TableDiff Diff(const std::string& oldBytes, const std::string& newBytes, bool listMoves = true,
               unsigned threads = 1) {
    const StringTable oldTable(oldBytes, "old.ZELT");
    const StringTable newTable(newBytes, "new.ZELT");
    return DiffTables(oldTable, newTable, {listMoves, threads});
}

struct DiffCase {
    const char* name;
    std::vector<TextEntry> olds;
    std::vector<TextEntry> news;
    Strings changes;  // with moves listed
    std::uint64_t moved = 0;
};

void PrintTo(const DiffCase& c, std::ostream* os) {
    *os << c.name;
}

class TableDiffCase : public testing::TestWithParam<DiffCase> {};

TEST_P(TableDiffCase, ReportsTheseChanges) {
    const DiffCase& c = GetParam();
    const std::string oldBytes = MakeTable(c.olds);
    const std::string newBytes = MakeTable(c.news);
    const TableDiff listed = Diff(oldBytes, newBytes);
    EXPECT_EQ(ShownChanges(listed), c.changes);
    EXPECT_EQ(listed.moved, c.moved);
    const auto count = [&](char sign) {
        return static_cast<std::uint64_t>(
            std::count_if(c.changes.begin(), c.changes.end(),
                          [&](const std::string& s) { return s[0] == sign; }));
    };
    EXPECT_EQ(listed.added, count('+'));
    EXPECT_EQ(listed.removed, count('-'));
    EXPECT_EQ(listed.changed, count('~'));
    EXPECT_EQ(listed.Differs(), !c.changes.empty());
    // Without --moves the moved entries are counted, not listed.
    const TableDiff counted = Diff(oldBytes, newBytes, false);
    Strings withoutMoves;
    for (const std::string& s : c.changes)
        if (s[0] != '>') withoutMoves.push_back(s);
    EXPECT_EQ(ShownChanges(counted), withoutMoves);
    EXPECT_EQ(counted.moved, c.moved);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TableDiffCase,
    testing::Values(
        DiffCase{"Identical", {{1, "a"}, {2, "b"}}, {{1, "a"}, {2, "b"}}, {}},
        DiffCase{"BothEmpty", {}, {}, {}},
        DiffCase{
            "TextChanged", {{1, "Start"}, {2, "Quit"}}, {{1, "Begin"}, {2, "Quit"}}, {"~1 0>0"}},
        DiffCase{"AddedAndRemovedInTheirPlaces",
                 {{1, "a"}, {2, "b"}, {3, "c"}},
                 {{1, "a"}, {4, "x"}, {3, "c"}, {5, "y"}},
                 {"-2 1>.", "+4 .>1", "+5 .>3"}},
        DiffCase{"RemovedFirstAndLast",
                 {{1, "a"}, {2, "b"}, {3, "c"}},
                 {{2, "b"}},
                 {"-1 0>.", "-3 2>."}},
        DiffCase{"EverythingNew", {{1, "a"}}, {{2, "b"}}, {"-1 0>.", "+2 .>0"}},
        // The k-th entry of a hash matches the k-th: the first went, so the second is compared
        // with it and the last is the one removed.
        DiffCase{"RepeatedHashLosesItsFirst",
                 {{7, "one"}, {7, "two"}, {7, "three"}},
                 {{7, "two"}, {7, "three"}},
                 {"~7 0>0", "~7 1>1", "-7 2>."}},
        DiffCase{"RepeatedHashGainsOne",
                 {{7, "x"}, {8, "y"}},
                 {{7, "x"}, {8, "y"}, {7, "x"}},
                 {"+7 .>2"}},
        DiffCase{"RepeatedHashSameTexts", {{7, "x"}, {7, "x"}}, {{7, "x"}, {7, "x"}}, {}},
        DiffCase{"MovedToTheEnd",
                 {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}},
                 {{2, "b"}, {3, "c"}, {4, "d"}, {1, "a"}},
                 {">1 0>3"},
                 1},
        DiffCase{"MovedAndChangedIsChanged",
                 {{1, "a"}, {2, "b"}, {3, "c"}},
                 {{2, "b"}, {3, "c"}, {1, "A"}},
                 {"~1 0>2"}},
        DiffCase{"InsertedAtTheTopMovesNothing",
                 {{1, "a"}, {2, "b"}, {3, "c"}},
                 {{9, "new"}, {1, "a"}, {2, "b"}, {3, "c"}},
                 {"+9 .>0"}},
        DiffCase{"SwappedPairMovesOne", {{1, "a"}, {2, "b"}}, {{2, "b"}, {1, "a"}}, {">2 1>0"}, 1},
        // Bytes are compared, valid UTF-8 or not: both would show as empty rows.
        DiffCase{"InvalidUtf8Bytes",
                 {{1, "\xC3"}, {2, "\xFF\xFE"}},
                 {{1, "\xC4"}, {2, "\xFF\xFE"}},
                 {"~1 0>0"}},
        DiffCase{"EmptyText", {{1, ""}, {2, ""}}, {{1, "x"}, {2, ""}}, {"~1 0>0"}}),
    [](const testing::TestParamInfo<DiffCase>& info) { return std::string(info.param.name); });

// Texts are compared eight bytes at a time: every length around a word, every place of the
// first difference, and a longer text with the shorter as its prefix.
TEST(TableDiff, ComparesTextsOfEveryLengthAndDifference) {
    for (std::size_t length = 0; length <= 24; ++length) {
        const std::string text(length, 'x');
        for (std::size_t at = 0; at <= length; ++at) {
            SCOPED_TRACE(std::to_string(length) + " at " + std::to_string(at));
            std::string other = text;
            if (at < length)
                other[at] = 'y';
            else
                other += 'y';  // one byte longer
            EXPECT_EQ(ShownChanges(Diff(MakeTable({{1, text}}), MakeTable({{1, other}}))),
                      Strings{"~1 0>0"});
            EXPECT_EQ(ShownChanges(Diff(MakeTable({{1, other}}), MakeTable({{1, text}}))),
                      Strings{"~1 0>0"});
            EXPECT_FALSE(Diff(MakeTable({{1, text}}), MakeTable({{1, text}})).Differs());
        }
    }
}

// A text without its NUL runs to the end of the file; an offset past the end is the empty text.
TEST(TableDiff, TextsEndAtTheEndOfTheFileToo) {
    const auto table = [](std::string_view tail, std::uint32_t pastEnd = 0) {
        StringTableWriter writer;
        writer.AddAt(1, static_cast<std::uint32_t>(kHeaderSize + 2 * kEntrySize));
        writer.AddAt(2, pastEnd == 0 ? 0x7FFFFFF0u : pastEnd);
        writer.AppendRaw(tail);
        return writer.Bytes();
    };
    for (const std::string tail : {"abc", "abcdefghijklm", "exactly8"}) {
        SCOPED_TRACE(tail);
        EXPECT_FALSE(Diff(table(tail), table(tail)).Differs());
        EXPECT_FALSE(Diff(table(tail), MakeTable({{1, tail}, {2, ""}})).Differs());
        EXPECT_EQ(ShownChanges(Diff(table(tail), table(tail + "!"))), Strings{"~1 0>0"});
        EXPECT_EQ(ShownChanges(Diff(table(tail + "!"), table(tail))), Strings{"~1 0>0"});
    }
}

TEST(TableDiff, AnEntryTableCutShortIsAnError) {
    StringTableWriter cut;
    cut.SetRecordCount(3);
    cut.Add(1, "a");
    const std::string sound = MakeTable({{1, "a"}});
    for (const bool cutIsOld : {true, false}) {
        SCOPED_TRACE(cutIsOld);
        try {
            cutIsOld ? Diff(cut.Bytes(), sound) : Diff(sound, cut.Bytes());
            ADD_FAILURE() << "no error";
        } catch (const ZeltError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::EntryBeyondEnd);
            EXPECT_EQ(error.path(), cutIsOld ? "old.ZELT" : "new.ZELT");
        }
    }
}

TEST(TableDiff, ATableOnOneSideIsAddedOrRemovedWhole) {
    const std::string bytes = MakeTable({{1, "a"}, {1, "b"}, {2, "c"}});
    const StringTable table(bytes);
    const TableDiff added = WholeTable(table, ChangeKind::Added);
    EXPECT_EQ(ShownChanges(added), (Strings{"+1 .>0", "+1 .>1", "+2 .>2"}));
    EXPECT_EQ(added.added, 3u);
    const TableDiff removed = WholeTable(table, ChangeKind::Removed);
    EXPECT_EQ(ShownChanges(removed), (Strings{"-1 0>.", "-1 1>.", "-2 2>."}));
    EXPECT_EQ(removed.removed, 3u);
}

// What the rule says, written plainly: the k-th entry of a hash on one side matches the k-th
// on the other.
struct Expected {
    std::multiset<std::string> changes;  // added, removed and changed, in no order
    std::uint64_t matched = 0;
    std::uint64_t longestRun = 0;  // of matched entries in the same order on both sides
};

Expected Reference(const std::vector<TextEntry>& olds, const std::vector<TextEntry>& news,
                   bool withRun = true) {
    std::map<std::uint32_t, std::vector<std::uint32_t>> byHash;
    for (std::uint32_t i = 0; i < olds.size(); ++i) byHash[olds[i].hash].push_back(i);
    std::map<std::uint32_t, std::size_t> taken;
    std::vector<bool> oldMatched(olds.size(), false);
    std::vector<std::uint32_t> oldIndexes;  // of the matched entries, in new order
    Expected expected;
    for (std::uint32_t j = 0; j < news.size(); ++j) {
        const std::vector<std::uint32_t>& candidates = byHash[news[j].hash];
        std::size_t& k = taken[news[j].hash];
        const std::string hash = std::to_string(news[j].hash);
        if (k == candidates.size()) {
            expected.changes.insert("+" + hash + " .>" + std::to_string(j));
            continue;
        }
        const std::uint32_t i = candidates[k++];
        oldMatched[i] = true;
        oldIndexes.push_back(i);
        if (olds[i].text != news[j].text)
            expected.changes.insert("~" + hash + " " + std::to_string(i) + ">" + std::to_string(j));
    }
    for (std::uint32_t i = 0; i < olds.size(); ++i)
        if (!oldMatched[i])
            expected.changes.insert("-" + std::to_string(olds[i].hash) + " " + std::to_string(i) +
                                    ">.");
    expected.matched = oldIndexes.size();
    if (!withRun) return expected;
    std::vector<std::uint64_t> best(oldIndexes.size(), 1);  // the plain quadratic recurrence
    for (std::size_t b = 0; b < oldIndexes.size(); ++b) {
        for (std::size_t a = 0; a < b; ++a)
            if (oldIndexes[a] < oldIndexes[b]) best[b] = std::max(best[b], best[a] + 1);
        expected.longestRun = std::max(expected.longestRun, best[b]);
    }
    return expected;
}

// A random next version of olds: entries removed, added, given new texts (when edits allow)
// and moved far, about perMille of each kind.
std::vector<TextEntry> RandomUpdate(const std::vector<TextEntry>& olds, std::uint32_t hashes,
                                    unsigned perMille, bool textEdits, std::mt19937& random) {
    std::vector<TextEntry> news;
    for (const TextEntry& entry : olds) {
        const unsigned roll = random() % 1000;
        if (roll < perMille) continue;
        // Added entries take any hash with text edits, else hashes olds does not hold.
        if (roll < 2 * perMille)
            news.push_back({static_cast<std::uint32_t>(textEdits ? random() % (hashes + 5)
                                                                 : hashes + random() % 5),
                            "new " + std::to_string(news.size())});
        news.push_back(textEdits && roll < 3 * perMille ? TextEntry{entry.hash, entry.text + "'"}
                                                        : entry);
    }
    for (unsigned m = random() % 4; m > 0 && news.size() > 2; --m) {
        const std::size_t from = random() % news.size();
        const std::size_t to = random() % news.size();
        const TextEntry moving = news[from];
        news.erase(news.begin() + static_cast<std::ptrdiff_t>(from));
        news.insert(news.begin() + static_cast<std::ptrdiff_t>(std::min(to, news.size())), moving);
    }
    return news;
}

// Compared with the plain rule on random updates with many repeated hashes; the large tables
// take the threads.
TEST(TableDiff, AgreesWithThePlainRuleOnRandomUpdates) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 80; ++round) {
        const bool large = round >= 70;
        const std::size_t size = large ? 70000 + random() % 2000 : 1 + random() % 300;
        const auto hashes = static_cast<std::uint32_t>(1 + random() % (size + 1));
        std::vector<TextEntry> olds;
        for (std::size_t i = 0; i < size; ++i)
            olds.push_back({static_cast<std::uint32_t>(random() % hashes),
                            "t" + std::to_string(random() % 5)});
        const std::vector<TextEntry> news =
            RandomUpdate(olds, hashes, 1 + random() % 150, true, random);
        SCOPED_TRACE("round " + std::to_string(round));
        const TableDiff diff = Diff(MakeTable(olds), MakeTable(news), false, 4);
        const Strings shown = ShownChanges(diff);
        if (large) {
            // Within the time of a test: the plain rule without its quadratic run.
            const Expected plain = Reference(olds, news, false);
            EXPECT_EQ(std::multiset<std::string>(shown.begin(), shown.end()), plain.changes);
        } else {
            const Expected plain = Reference(olds, news);
            EXPECT_EQ(std::multiset<std::string>(shown.begin(), shown.end()), plain.changes);
            // Moved are the unchanged entries outside one longest run; the changed entries
            // outside it are not counted.
            const std::uint64_t outside = plain.matched - plain.longestRun;
            EXPECT_LE(diff.moved, outside);
            EXPECT_GE(diff.moved + diff.changed, outside);
        }
        if (HasFailure()) break;
    }
}

// Without text edits the moved entries are exactly those outside a longest run: taking the
// listed ones out leaves the rest in order.
TEST(TableDiff, MovedEntriesAreTheFewestThatExplainTheNewOrder) {
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        const std::size_t size = 1 + random() % 300;
        const auto hashes = static_cast<std::uint32_t>(1 + random() % (size + 1));
        std::vector<TextEntry> olds;
        for (std::size_t i = 0; i < size; ++i) {
            // One text per hash: whichever entry of a hash pairs with which, no text changes.
            const auto hash = static_cast<std::uint32_t>(random() % hashes);
            olds.push_back({hash, "t" + std::to_string(hash)});
        }
        const std::vector<TextEntry> news =
            RandomUpdate(olds, hashes, random() % 50, false, random);
        SCOPED_TRACE("round " + std::to_string(round));
        const Expected plain = Reference(olds, news);
        const TableDiff diff = Diff(MakeTable(olds), MakeTable(news));
        ASSERT_EQ(diff.changed, 0u);
        EXPECT_EQ(diff.moved, plain.matched - plain.longestRun);
        std::vector<bool> moved(news.size(), false);
        for (const EntryChange& change : diff.changes)
            if (change.kind == ChangeKind::Moved) moved[change.newIndex] = true;
        std::uint32_t last = 0;
        bool first = true;
        // The old index of each in-place entry, through the reference pairing.
        std::map<std::uint32_t, std::vector<std::uint32_t>> byHash;
        for (std::uint32_t i = 0; i < olds.size(); ++i) byHash[olds[i].hash].push_back(i);
        std::map<std::uint32_t, std::size_t> taken;
        for (std::uint32_t j = 0; j < news.size(); ++j) {
            std::size_t& k = taken[news[j].hash];
            const std::vector<std::uint32_t>& candidates = byHash[news[j].hash];
            if (k == candidates.size()) continue;
            const std::uint32_t i = candidates[k++];
            if (moved[j]) continue;
            EXPECT_TRUE(first || last < i) << "entry " << j << " is out of order";
            first = false;
            last = i;
        }
        if (HasFailure()) break;
    }
}

TEST(TablePairing, PairsByPathWithTheSuffixInAnyCase) {
    const struct {
        Strings olds;
        Strings news;
        std::vector<std::pair<std::string, std::string>> pairs;  // "" where a side is missing
    } cases[] = {
        {{"a.ZELT", "b.ZELT"}, {"a.ZELT", "b.ZELT"}, {{"a.ZELT", "a.ZELT"}, {"b.ZELT", "b.ZELT"}}},
        {{"menu.ZELT"}, {"menu.zelt"}, {{"menu.ZELT", "menu.zelt"}}},
        {{"Menu.ZELT"}, {"menu.ZELT"}, {{"Menu.ZELT", ""}, {"", "menu.ZELT"}}},
        {{"old.ZELT", "sub/x.ZELT"},
         {"new.ZELT", "sub/x.Zelt"},
         {{"", "new.ZELT"}, {"old.ZELT", ""}, {"sub/x.ZELT", "sub/x.Zelt"}}},
        // A path on both sides as it is pairs with itself before a case twin does.
        {{"x.ZELT", "x.zelt"}, {"x.zelt"}, {{"x.ZELT", ""}, {"x.zelt", "x.zelt"}}},
        {{"x.zelt"}, {"x.ZELT", "x.zelt"}, {{"", "x.ZELT"}, {"x.zelt", "x.zelt"}}},
        {{"x.Zelt", "x.zelt"}, {"x.ZELT", "x.zelt"}, {{"x.Zelt", "x.ZELT"}, {"x.zelt", "x.zelt"}}},
        {{}, {"only.ZELT"}, {{"", "only.ZELT"}}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.olds) + " " + testing::PrintToString(c.news));
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const TablePair& pair : PairTablesByPath(c.olds, c.news))
            pairs.emplace_back(pair.oldIndex == TablePair::npos ? "" : c.olds[pair.oldIndex],
                               pair.newIndex == TablePair::npos ? "" : c.news[pair.newIndex]);
        EXPECT_EQ(pairs, c.pairs);
    }
}

}  // namespace
