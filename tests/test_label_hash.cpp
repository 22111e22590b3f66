/*
 * Pins the 32-bit label hash to known values and checks its text forms. HashLabel treats a label
 * as bytes and folds just the letters A to Z, so case variants of a name share a hash while bytes
 * outside ASCII stay distinct. PlainDigits gives the bare digits, and a dictionary's Lookup gives
 * the same digits after 0x when it has no name for the hash.
 */
#include "label_hash.h"

#include <array>

#include "label_dictionary.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct HashCase {
    const char* name;
    std::string text;
    std::uint32_t hash;
};

void PrintTo(const HashCase& c, std::ostream* os) {
    *os << c.name;
}

class WorkedValues : public testing::TestWithParam<HashCase> {};

TEST_P(WorkedValues, HashLabelGivesTheWorkedValue) {
    EXPECT_EQ(HashLabel(GetParam().text), GetParam().hash)
        << PlainDigits(HashLabel(GetParam().text));
}

// The three spellings of abc share one value, while a trailing blank changes it. The bytes after
// C4 and E4 are written as escapes because a plain b or c would be read as part of the hexadecimal
// number.
INSTANTIATE_TEST_SUITE_P(
    Table, WorkedValues,
    testing::Values(HashCase{"Empty", "", 0x00000000u}, HashCase{"a", "a", 0xCA2E9442u},
                    HashCase{"abc", "abc", 0xED131F5Bu}, HashCase{"ABC", "ABC", 0xED131F5Bu},
                    HashCase{"AbC", "AbC", 0xED131F5Bu}, HashCase{"hello", "hello", 0xC8FD181Bu},
                    HashCase{"TrailingBlank", "abc ", 0x499959C4u},
                    HashCase{"C4_62_63", "\xC4\x62\x63", 0xFCB2A76Bu},
                    HashCase{"E4_62_63", "\xE4\x62\x63", 0x42D0BB82u}),
    [](const testing::TestParamInfo<HashCase>& info) { return std::string(info.param.name); });

TEST(HashLabel, FoldsOnlyTheLettersAToZ) {
    // The neighbours of A-Z and their would-be folded forms must stay distinct.
    const std::pair<std::string, std::string> distinct[] = {
        {"@", "`"}, {"[", "{"}, {"\xC4", "\xE4"}};
    for (const auto& [left, right] : distinct) {
        SCOPED_TRACE(left + " vs " + right);
        EXPECT_NE(HashLabel(left), HashLabel(right));
    }
    EXPECT_EQ(HashLabel("ZELT_Label_Name"), HashLabel("zelt_label_name"));
}

// The length is passed explicitly, since a plain literal would end at the NUL and compare "ab"
// with itself.
TEST(HashLabel, EveryByteTakesPartIncludingNul) {
    EXPECT_NE(HashLabel(std::string("ab\0", 3)), HashLabel("ab"));
}

struct RenderCase {
    std::uint32_t hash;
    const char* plain;
    const char* fallback;
};

TEST(Renderings, AreEightUppercaseDigitsWithLeadingZeros) {
    const RenderCase cases[] = {
        {0xED131F5Bu, "ED131F5B", "0xED131F5B"}, {0xFFFFFFFFu, "FFFFFFFF", "0xFFFFFFFF"},
        {0x00000000u, "00000000", "0x00000000"}, {0x0000ABCDu, "0000ABCD", "0x0000ABCD"},
        {0x80000000u, "80000000", "0x80000000"},
    };
    // With no list loaded nothing can match, so Lookup has to write the fallback.
    const LabelDictionary noNames;
    for (const RenderCase& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(PlainDigits(c.hash), c.plain);
        std::array<char, 10> fallback{};
        EXPECT_EQ(noNames.Lookup(c.hash, fallback), c.fallback);
    }
}

}  // namespace
