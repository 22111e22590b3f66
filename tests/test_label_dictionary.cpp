/*
 * Tests how a label list is split into lines, indexed by label hash and searched. Bytes go into a
 * LabelDictionary, BuildIndex enters the lines under their hashes, and Lookup or LineOf then finds
 * the earliest line for a hash; before the index is built, nothing matches. Tables of small lists
 * pin the rules one by one, while random and large lists are compared with simpler reference
 * versions. The last tests cover rebuilding over an old index, the window title shown meanwhile,
 * and lists that are empty or cannot be read.
 */
#include "label_dictionary.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "conversion_view.h"
#include "label_hash.h"
#include "reference.h"
#include "run_fixtures.h"
#include "zelt_error.h"

namespace {

using Lines = std::vector<std::string>;

Lines LinesOf(const LabelNames& names) {
    Lines lines;
    for (std::size_t i = 0; i < names.Count(); ++i) lines.emplace_back(names.Line(i));
    return lines;
}

struct SplitCase {
    const char* name;
    std::string bytes;
    Lines lines;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class ListSplitting : public testing::TestWithParam<SplitCase> {};

TEST_P(ListSplitting, SplitsByTheListRules) {
    EXPECT_EQ(LinesOf(LabelNames(GetParam().bytes)), GetParam().lines);
}

// CR LF is one line end, while a lone CR or LF is one each, so LF CR leaves an empty line between
// them. A line end at the very end adds no further line, and a NUL ends the list: "a\r\nb\0c\r\nd"
// gives a and b. Literals after a byte order mark are split because a, b and c would otherwise be
// read as more hexadecimal digits of the escape.
INSTANTIATE_TEST_SUITE_P(
    Table, ListSplitting,
    testing::Values(
        SplitCase{"CrLf", "alpha\r\nbeta\r\ngamma\r\n", {"alpha", "beta", "gamma"}},
        SplitCase{"ExtraCrLf", "alpha\r\nbeta\r\ngamma\r\n\r\n", {"alpha", "beta", "gamma", ""}},
        SplitCase{"OneLine", "only", {"only"}},
        SplitCase{"EmptyFirstLine", "\r\nx\r\ny", {"", "x", "y"}},
        SplitCase{"NoFinalLineEnd", "alpha\r\nbeta", {"alpha", "beta"}},
        SplitCase{"LoneCrAndLoneLf", "a\rb\nc", {"a", "b", "c"}},
        SplitCase{"LfCrGivesEmptyLine", "a\n\rb", {"a", "", "b"}},
        SplitCase{"NulInTheMiddle", std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
        SplitCase{"StartsWithNul", std::string("\0a\r\n", 4), {}}, SplitCase{"Empty", "", {}},
        SplitCase{"OnlyALineEnd", "\r\n", {""}},
        SplitCase{"ByteOrderMarkBelongsToLine",
                  "\xEF\xBB\xBF"
                  "abc\r\n",
                  {"\xEF\xBB\xBF"
                   "abc"}},
        SplitCase{"BlanksAndTabsKept", " abc \t\r\n", {" abc \t"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// The index is left unbuilt, so a caller that wants matches must call BuildIndex itself.
LabelDictionary FromBytes(const std::string& bytes) {
    LabelDictionary labels;
    labels.LoadBytes(bytes);
    return labels;
}

// The label text that the list gives a name, through a real index build.
std::string Lookup(const std::string& list, std::uint32_t hash) {
    // The list needs at least one line, since BuildIndex throws on a list without lines.
    LabelDictionary labels = FromBytes(list);
    labels.BuildIndex();
    // Ten characters hold "0x" and eight digits exactly, with no room for a terminating NUL.
    std::array<char, 10> fallback{};
    return std::string(labels.Lookup(hash, fallback));
}

struct LookupCase {
    const char* name;
    std::string list;
    std::string queried;               // hashed to get the looked-up hash
    std::optional<std::string> label;  // nothing: the fallback text of the queried hash
};

void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.name;
}

class ListLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(ListLookup, GivesTheEarliestIndexedLineOrTheFallback) {
    const std::uint32_t hash = HashLabel(GetParam().queried);
    EXPECT_EQ(Lookup(GetParam().list, hash), GetParam().label.value_or(FallbackText(hash)));
}

// The last line is left out of the index, so gamma is found only when an extra line end puts an
// empty line after it. Foo and FOO share a hash because letter case is folded, and the answer is
// the earlier line in its own spelling. Blanks and a byte order mark are part of the line and
// change its hash.
INSTANTIATE_TEST_SUITE_P(
    Table, ListLookup,
    testing::Values(
        LookupCase{"IndexedLine", "alpha\r\nbeta\r\ngamma\r\n", "beta", "beta"},
        LookupCase{"LastLineNeverMatches", "alpha\r\nbeta\r\ngamma\r\n", "gamma", std::nullopt},
        LookupCase{"ExtraLineEndIndexesGamma", "alpha\r\nbeta\r\ngamma\r\n\r\n", "gamma", "gamma"},
        LookupCase{"OneLineListNeverMatches", "only\r\n", "only", std::nullopt},
        LookupCase{"EmptyLineZeroHasHashZero", "\r\nx\r\ny", "", ""},
        LookupCase{"EarlierCaseVariantWins", "Foo\r\nFOO\r\nend", "foo", "Foo"},
        LookupCase{"NoFinalLineEndLastLine", "alpha\r\nbeta", "beta", std::nullopt},
        LookupCase{"AfterLfCr", "a\n\rb\r\nz", "b", "b"},
        LookupCase{"NothingAfterNul", std::string("a\r\nb\0c\r\nz", 9), "c", std::nullopt},
        LookupCase{"ByteOrderMarkChangesHash",
                   "\xEF\xBB\xBF"
                   "abc\r\nz",
                   "abc", std::nullopt},
        LookupCase{"ByteOrderMarkLineMatchesWithIt",
                   "\xEF\xBB\xBF"
                   "abc\r\nz",
                   "\xEF\xBB\xBF"
                   "abc",
                   "\xEF\xBB\xBF"
                   "abc"},
        LookupCase{"TrailingBlankChangesHash", "abc \r\nz", "abc", std::nullopt},
        LookupCase{"TrailingBlankLineMatches", "abc \r\nz", "abc ", "abc "}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// The lookup as a token string searched for the first occurrence: the behaviour to keep.
std::string ReferenceLookup(const Lines& lines, std::uint32_t hash) {
    const auto token = [](std::uint32_t h) { return "|" + PlainDigits(h); };
    std::string index;
    // Writing the bound as i + 1 < size leaves out the last line and also holds for an empty list,
    // where size - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) index += token(HashLabel(lines[i]));
    const std::size_t p = index.find(token(hash));
    if (p == std::string::npos) return FallbackText(hash);
    return lines[(p + 1) / 9];
}

// Two different names with the same hash, used to check that the earlier line wins even when the
// names have nothing but the hash in common.
constexpr const char* kCollidingA = "label_62270";
constexpr const char* kCollidingB = "label_66534";

TEST(LabelLookup, CollisionPairReallyCollides) {
    EXPECT_NE(std::string(kCollidingA), kCollidingB);
    EXPECT_EQ(HashLabel(kCollidingA), HashLabel(kCollidingB));
}

// The fixed seed makes a failing round repeatable. The pool is small and holds case variants, an
// empty name and the colliding pair, so that many lists contain several lines with one hash.
TEST(LabelLookup, MatchesTheTokenStringSearchOnRandomLists) {
    std::mt19937 random(20261222);
    const Lines pool = {"Menu_Title", "menu_title", "MENU_TITLE", "Item",     "item",     "", " ",
                        "Quest_01",   kCollidingA,  kCollidingB,  "\xC4pfel", "\xE4pfel", "x"};
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const std::size_t count = random() % 24;
        Lines lines;
        std::string bytes;
        for (std::size_t i = 0; i < count; ++i) {
            lines.push_back(random() % 3 == 0 ? "n" + std::to_string(random() % 50)
                                              : pool[random() % pool.size()]);
            bytes += lines.back() + "\r\n";
        }
        LabelDictionary labels = FromBytes(bytes);
        ASSERT_EQ(LinesOf(labels.Names()), lines);
        // A list without lines makes BuildIndex throw. Left unindexed, it gives the fallback for
        // every hash, which is also what the reference returns for it.
        if (count > 0) labels.BuildIndex();
        // Zero is the hash of an empty line, so it matches in some rounds and falls back in
        // others.
        std::vector<std::uint32_t> queries = {0u, 0xFFFFFFFFu, HashLabel("absent")};
        for (const std::string& line : lines) queries.push_back(HashLabel(line));
        for (const std::uint32_t hash : queries) {
            std::array<char, 10> fallback{};
            EXPECT_EQ(std::string(labels.Lookup(hash, fallback)), ReferenceLookup(lines, hash))
                << PlainDigits(hash);
        }
    }
}

// A list large enough to be split and indexed in parts, with every kind of line end (and CR LF
// pairs that parts may cut between), duplicates and colliding names, against the one-line-at-
// a-time rules and the index built with a view's turns.
TEST(LabelLookup, AListSplitAndIndexedInPartsIsTheSameList) {
    std::mt19937 random(20261223);
    // The last two ends close the line and add an empty one after it, so the list has more lines
    // than the loop has rounds.
    const char* const ends[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\n"};
    std::string bytes;
    std::vector<std::uint32_t> queries = {0u, HashLabel("absent")};
    for (int i = 0; i < 300000; ++i) {
        // The shared names are frequent enough to recur throughout the list, so an index made in
        // parts must still keep the first line of all the parts.
        const std::string line = random() % 7 == 0   ? kCollidingA
                                 : random() % 5 == 0 ? "dup" + std::to_string(random() % 1000)
                                                     : "zone.label" + std::to_string(i);
        bytes += line + ends[random() % std::size(ends)];
        if (i % 997 == 0) queries.push_back(HashLabel(line));
    }
    // This name is never written to the list, but its hash is that of kCollidingA, so the query
    // must find the first kCollidingA line.
    queries.push_back(HashLabel(kCollidingB));
    LabelDictionary parts;
    parts.LoadBytes(bytes);
    const std::vector<std::string_view> expected = reference::SplitLines(bytes);
    // The count is asserted first because the loop below reads as many lines as the reference has.
    ASSERT_EQ(parts.Names().Count(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(parts.Names().Line(i), expected[i]) << "line " << i;
    parts.BuildIndex();
    LabelDictionary oneByOne;
    oneByOne.LoadBytes(bytes);
    NullConversionView view;
    oneByOne.BuildIndex(view);
    // Line numbers are compared rather than texts, since equal names on different lines would hide
    // a wrong choice of duplicate.
    for (const std::uint32_t hash : queries)
        EXPECT_EQ(parts.LineOf(hash), oneByOne.LineOf(hash)) << PlainDigits(hash);
}

TEST(LabelLookup, EmptyIndexNeverMatches) {
    const LabelDictionary labels = FromBytes("a\r\nb");
    std::array<char, 10> fallback{};
    EXPECT_EQ(labels.Lookup(HashLabel("a"), fallback), "0xCA2E9442");
}

TEST(LabelIndex, GrowsWithoutReserveAndKeepsTheEarliestLine) {
    LabelIndex index;
    for (std::uint32_t i = 0; i < 5000; ++i) index.Insert(i * 2654435761u, i);
    index.Insert(0u, 9999);  // hash of line 0 again
    EXPECT_EQ(index.Size(), 5000u);
    for (std::uint32_t i = 0; i < 5000; ++i) ASSERT_EQ(index.Find(i * 2654435761u), i);
    EXPECT_EQ(index.Find(1u), LabelIndex::kNone);
}

// Of the four lines the first three are indexed, and the view gets one turn for each, with the
// waiting mark in the title each time. The title must be back once BuildIndex returns.
TEST(BuildLabelIndex, MarksTheTitleForEveryTurnAndPutsItBack) {
    LabelDictionary labels = FromBytes("a\r\nb\r\nc\r\nd");
    RecordingView view(std::nullopt, "Velmora ZELT Parser v1.0.0.1");
    labels.BuildIndex(view);
    EXPECT_EQ(view.titlesAtTurns, Lines(3, "Velmora ZELT Parser v1.0.0.1 [Please, Wait!]"));
    EXPECT_EQ(view.Title(), "Velmora ZELT Parser v1.0.0.1");
    EXPECT_EQ(labels.LineOf(HashLabel("c")), 2u);
    EXPECT_EQ(labels.LineOf(HashLabel("d")), LabelIndex::kNone);
}

// The dictionary is indexed once before the new list is loaded, so "old" would still be found if
// its entry outlived the rebuild. The title is marked and put back even though there is nothing to
// index.
TEST(BuildLabelIndex, OneLineGivesAnEmptyIndexAndNoTurn) {
    LabelDictionary labels = FromBytes("old\r\nlast");
    labels.BuildIndex();
    labels.LoadBytes("only");
    RecordingView view;
    labels.BuildIndex(view);
    EXPECT_EQ(labels.LineOf(HashLabel("old")), LabelIndex::kNone);
    EXPECT_EQ(labels.LineOf(HashLabel("only")), LabelIndex::kNone);
    EXPECT_TRUE(view.titlesAtTurns.empty());
    EXPECT_EQ(view.calls, Lines({"SetTitle(Main [Please, Wait!])", "SetTitle(Main)"}));
}

// A list that starts with NUL has no lines, just like an empty one. The build throws, but by then
// the old index must be gone, and the title must be restored on this path as well.
TEST(BuildLabelIndex, ListWithoutLinesFailsEmptiedAndWithTheTitleBack) {
    for (const std::string& bytes : {std::string(), std::string("\0abc\r\n", 6)}) {
        LabelDictionary labels = FromBytes("old\r\nlast");
        labels.BuildIndex();
        labels.LoadBytes(bytes);
        RecordingView view;
        try {
            labels.BuildIndex(view);
            ADD_FAILURE() << "no error";
        } catch (const ZeltError& e) {
            EXPECT_STREQ(e.what(), "List index out of bounds (0)");
            EXPECT_EQ(e.kind(), ErrorKind::EmptyLabelList);
        }
        EXPECT_EQ(labels.LineOf(HashLabel("old")), LabelIndex::kNone);
        EXPECT_EQ(view.Title(), "Main");
    }
}

TEST(LoadLabelNames, ReadsTheFileWholeUpToItsFirstNul) {
    TempToolDir dir;
    // The length 16 counts the NUL and the five bytes after it, which must reach the file but not
    // the names.
    dir.WriteList(std::string("one\r\ntwo\r\n\0three", 16));
    LabelDictionary labels;
    labels.Load(dir.ListPath());
    EXPECT_EQ(LinesOf(labels.Names()), Lines({"one", "two"}));
    // The dictionary is still alive at this point, so it must not go on holding its file.
    EXPECT_TRUE(CanLockExclusively(dir.ListPath()));
}

TEST(LoadLabelNames, FailuresNameThePathAndTheReason) {
    TempToolDir dir;
    const std::pair<std::string, std::string> cases[] = {
        {dir.Path() + "Projects/missing.list", "No such file or directory"},
        {dir.Path() + "Projects", "Is a directory"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        // The dictionary starts with two names, so the final count of 0 shows that a failed load
        // empties it instead of keeping the old list.
        LabelDictionary labels = FromBytes("kept\r\nlast");
        try {
            labels.Load(path);
            ADD_FAILURE() << "no error";
        } catch (const ZeltError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + path + "\". " + reason);
        }
        EXPECT_EQ(labels.Names().Count(), 0u);
    }
}

}  // namespace
