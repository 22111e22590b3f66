// The lists around the label search: hash lists, found names appended to a label list, and
// the hits of several patterns merged.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "hash_list.h"
#include "hash_sort.h"
#include "label_dictionary.h"
#include "label_hash.h"
#include "label_list_append.h"
#include "label_names.h"
#include "search_hits.h"
#include "zelt_error.h"

namespace {

using Strings = std::vector<std::string>;
using Hashes = std::vector<std::uint32_t>;

// Lines may end in CR LF, LF or CR, empty lines are skipped, and digits may be of either case with
// 0x or 0X before them. One byte order mark at the start is dropped. Output is plainer: eight
// uppercase digits and an LF for each hash.
TEST(HashList, ReadsEightHexDigitsALineAndWritesThemBack) {
    EXPECT_EQ(ParseHashList("FE96AC27\r\n0000000a\n\nffffffff", "h"),
              (Hashes{0xFE96AC27u, 0xAu, 0xFFFFFFFFu}));
    // As an editor may save it, and in the form unnamed labels are shown in.
    EXPECT_EQ(ParseHashList("\xEF\xBB\xBF"
                            "0xFE96AC27\r\n0X0000000a\n",
                            "h"),
              (Hashes{0xFE96AC27u, 0xAu}));
    // A lone CR ends a line too, as in the label list.
    EXPECT_EQ(ParseHashList("FE96AC27\r0000000a\r\r\nffffffff\r", "h"),
              (Hashes{0xFE96AC27u, 0xAu, 0xFFFFFFFFu}));
    EXPECT_EQ(HashListText(Hashes{0xFE96AC27u, 0xAu}), "FE96AC27\n0000000A\n");
    EXPECT_EQ(ParseHashList(HashListText(Hashes{0u, 0x80000000u}), "h"), (Hashes{0u, 0x80000000u}));
}

// The number after "h:" counts from 1 and includes empty lines, so in "FE96AC27\r\rFE96AC2" the
// faulty line is the third. Blanks are not trimmed, and a second byte order mark is part of the
// line. Long lines are quoted up to 40 characters, followed by three dots.
TEST(HashList, NamesTheFirstLineThatIsNotAHash) {
    const struct {
        const char* bytes;
        const char* message;
    } cases[] = {
        {"FE96AC27\nFE96AC2\n", "h:2: not a label hash of 8 hexadecimal digits: 'FE96AC2'"},
        {"FE96AC27 \n", "h:1: not a label hash of 8 hexadecimal digits: 'FE96AC27 '"},
        {"\n\n0xFE96AC2\n", "h:3: not a label hash of 8 hexadecimal digits: '0xFE96AC2'"},
        {"FE96AC27\r\rFE96AC2\r\n", "h:3: not a label hash of 8 hexadecimal digits: 'FE96AC2'"},
        {"0xFE96AC270\n", "h:1: not a label hash of 8 hexadecimal digits: '0xFE96AC270'"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "FE96AC27\n",
         "h:1: not a label hash of 8 hexadecimal digits: '\xEF\xBB\xBF"
         "FE96AC27'"},
        {"FE96AG27", "h:1: not a label hash of 8 hexadecimal digits: 'FE96AG27'"},
        {"menu.start\tStart a new journey and many more words after it\n",
         "h:1: not a label hash of 8 hexadecimal digits: 'menu.start\tStart a new journey and "
         "many ...'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        try {
            (void)ParseHashList(c.bytes, "h");
            ADD_FAILURE() << "no error";
        } catch (const ZeltError& error) {
            EXPECT_EQ(CommandLineText(error), c.message);
        }
    }
}

// Each key holds the hash in its upper half and its position in the lower one. SortByUpperHalf has
// to keep equal hashes in their order; as positions rise from the start, that result equals a full
// sort of the keys.
TEST(HashSort, SortsAsTheStandardSortAndKeepsTheOrderOfEqualHashes) {
    std::mt19937 random(5);
    for (const std::size_t size : {0u, 1u, 1000u}) {
        Hashes hashes(size);
        std::vector<std::uint64_t> keys(size);
        for (std::size_t i = 0; i < size; ++i) {
            // About a third of the values are the same hash, so a sort that swaps equal ones would
            // be noticed.
            hashes[i] = random() % 3 == 0 ? 0xFFu : random();  // many equal ones
            keys[i] = std::uint64_t{hashes[i]} << 32 | i;
        }
        std::vector<std::uint64_t> expectedKeys = keys;
        std::sort(expectedKeys.begin(), expectedKeys.end());
        Hashes expected = hashes;
        std::sort(expected.begin(), expected.end());
        SortHashes(hashes);
        SortByUpperHalf(keys);
        EXPECT_EQ(hashes, expected);
        EXPECT_EQ(keys, expectedKeys);
    }
}

// The last line of a list is not indexed, so an empty line has to follow the names or y could not
// be found. An empty last line already there is not kept in front of the names: "a\n\n\n" has two
// empty lines, of which one stays and the other gives way to x. New lines end the way the list's
// own do, and CR LF is used where it has none.
TEST(ListWithNames, EndsWithAnEmptyLineWhateverTheListEndedWith) {
    const struct {
        const char* name;
        std::string list;
        std::string expected;
    } cases[] = {
        {"CR LF, last line never indexed", "a\r\nb\r\n", "a\r\nb\r\nx\r\ny\r\n\r\n"},
        {"no line end at the end", "a\nb", "a\nb\nx\ny\n\n"},
        {"already an empty last line", "a\r\nb\r\n\r\n", "a\r\nb\r\nx\r\ny\r\n\r\n"},
        {"empty last line after LF", "a\nb\n\n", "a\nb\nx\ny\n\n"},
        {"lone CR ends", "a\rb\r", "a\rb\rx\ry\r\r"},
        {"LF then CR is an empty line", "a\n\r", "a\nx\ny\n\n"},
        {"a list without line ends takes CR LF", "a", "a\r\nx\r\ny\r\n\r\n"},
        {"an empty list", "", "x\r\ny\r\n\r\n"},
        {"earlier empty lines stay", "a\n\n\n", "a\n\nx\ny\n\n"},
    };
    const Strings names = {"x", "y"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string result = ListWithNames(c.list, names);
        EXPECT_EQ(result, c.expected);
        // What decides: every line before stays where it was, and every name is now indexed.
        const LabelNames before{c.list};
        LabelDictionary after;
        after.LoadBytes(result);
        after.BuildIndex();
        // The last old line is left out, because an empty one may have been replaced by the first
        // name.
        for (std::size_t i = 0; i + 1 < before.Count(); ++i)
            EXPECT_EQ(after.Names().Line(i), before.Line(i));
        std::array<char, 10> fallback{};
        for (const std::string& name : names)
            EXPECT_EQ(after.Lookup(HashLabel(name), fallback), name);
    }
}

// Hash 2 is ambiguous for its two names, and hash 3 because its flag says that further names were
// left out. KNOWN and LAST match lines of the list whatever their case. "line\rend" cannot be
// stored, as its CR would split it into two lines. Hash 6 was hit three times, but always by one
// name, so it is taken.
TEST(ChooseNamesToAppend, TakesOnlyHashesWithExactlyOneNewName) {
    const LabelNames list{std::string("known\r\nlast\r\n")};
    const std::vector<LabelHashHits> hits = {
        {1, 1, {"one"}, false},
        {2, 2, {"two", "zwei"}, false},
        {3, 1, {"three"}, true},
        {HashLabel("KNOWN"), 1, {"KNOWN"}, false},
        {HashLabel("last"), 1, {"LAST"}, false},
        {5, 1, {"line\rend"}, false},
        {6, 3, {"six"}, false},
    };
    const NamesToAppend chosen = ChooseNamesToAppend(hits, list);
    EXPECT_EQ(chosen.names, (Strings{"one", "six"}));
    EXPECT_EQ(chosen.ambiguous, 2u);
    EXPECT_EQ(chosen.known, 2u);
    EXPECT_EQ(chosen.unstorable, 1u);
    EXPECT_TRUE(chosen.indexLastLine) << "last is the last line, which is never indexed";
}

// A hit on the hash of the list's last line, which the index never reads, asks for the list to
// be ended with an empty line; a hit on any other line does not.
TEST(ChooseNamesToAppend, AHitOnTheLastLineAsksForItToBeIndexed) {
    const struct {
        const char* list;
        const char* hit;
        bool indexLastLine;
    } cases[] = {
        {"a\r\nlast", "last", true}, {"last", "last", true},
        {"a\nlast\n", "last", true}, {"a\r\nlast\r\n\r\n", "last", false},
        {"a\r\nlast", "a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const std::vector<LabelHashHits> hits = {{HashLabel(c.hit), 1, {c.hit}, false}};
        // The name is already in the list, so it counts as known and nothing is appended.
        // ChangesList must still be true for the last line, as the list then needs an empty line
        // after it.
        const NamesToAppend chosen = ChooseNamesToAppend(hits, LabelNames{std::string(c.list)});
        EXPECT_TRUE(chosen.names.empty());
        EXPECT_EQ(chosen.known, 1u);
        EXPECT_EQ(chosen.indexLastLine, c.indexLastLine);
        EXPECT_EQ(chosen.ChangesList(), c.indexLastLine);
    }
}

// Both inputs are in ascending order of hash, and the last argument allows two names for a hash.
// Hash 1 gets 1 + 2 = 3 hits and the names a and b, with the shared b kept once. Hash 3 unites a,
// c and b, keeps the first two in sorted order and stays marked as having more.
TEST(MergeHashHits, UnitesNamesPerHashAsOneSearchWould) {
    std::vector<LabelHashHits> into = {{1, 1, {"b"}, false}, {3, 2, {"a", "c"}, true}};
    MergeHashHits(into, {{1, 2, {"a", "b"}, false}, {2, 1, {"x"}, false}, {3, 1, {"b"}, false}}, 2);
    ASSERT_EQ(into.size(), 3u);
    EXPECT_EQ(into[0].hits, 3u);
    EXPECT_EQ(into[0].names, (Strings{"a", "b"}));
    EXPECT_FALSE(into[0].more);
    EXPECT_EQ(into[1].hash, 2u);
    EXPECT_EQ(into[2].names, (Strings{"a", "b"}));
    EXPECT_TRUE(into[2].more);
    // Hash 1 already holds two names, so c is dropped and just the mark records it.
    MergeHashHits(into, {{1, 1, {"c"}, false}}, 2);
    EXPECT_EQ(into[0].names, (Strings{"a", "b"}));
    EXPECT_TRUE(into[0].more) << "a third name is left out";
}

}  // namespace
