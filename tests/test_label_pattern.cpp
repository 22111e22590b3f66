/*
 * Tests the pattern language that describes candidate label names. ParseLabelPattern turns a
 * pattern and its word lists into a row of slots or an error; the candidates are the combinations
 * of the slots' elements, and Count is their number. Valid patterns are compared with a full
 * enumeration or, where that would be too long, by count alone, and faulty ones by their exact
 * message. The last tests check that word slots share the list's memory instead of copying it, and
 * that {w} needs a list.
 */
#include "label_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference_labels.h"
#include "search_plan.h"

namespace {

// Both ends are included. Numbers shorter than width are padded with zeros, and the default of 0
// pads nothing.
std::vector<std::string> Numbers(int first, int last, int width = 0) {
    std::vector<std::string> out;
    for (int n = first; n <= last; ++n) {
        std::string digits = std::to_string(n);
        // The size is compared as an int first, because width - digits.size() is unsigned and
        // would wrap to a huge count for a number wider than width.
        if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
        out.push_back(digits);
    }
    return out;
}

std::vector<std::string> Characters(std::string_view set) {
    std::vector<std::string> out;
    for (const char c : set) out.emplace_back(1, c);
    return out;
}

std::vector<std::string> Prefixed(const std::string& prefix, std::vector<std::string> names) {
    for (std::string& name : names) name.insert(0, prefix);
    return names;
}

// What {d} stands for: 1 to 4 digits, shorter ones first, each width with its leading zeros. That
// makes 10 + 100 + 1000 + 10000 = 11110 candidates, with 7, 07 and 007 all among them.
std::vector<std::string> AnyDigits() {
    std::vector<std::string> out;
    for (int width = 1; width <= 4; ++width) {
        const std::vector<std::string> some = Numbers(0,
                                                      width == 1   ? 9
                                                      : width == 2 ? 99
                                                      : width == 3 ? 999
                                                                   : 9999,
                                                      width);
        out.insert(out.end(), some.begin(), some.end());
    }
    return out;
}

// Bob is repeated within one list and al is in both, so the merge for {w} has to drop duplicates
// and keep the first appearance: Bob, al, rome.
const std::vector<WordList> kLists = {WordList::Of("names", {"Bob", "al", "Bob"}),
                                      WordList::Of("places", {"rome", "al"})};

struct CandidateCase {
    const char* pattern;
    std::vector<WordList> lists;
    std::vector<std::string> candidates;  // in enumeration order, the last slot fastest
};

class Candidates : public testing::TestWithParam<CandidateCase> {};

// Count is checked against the enumeration too, so it has to allow for dropped duplicates.
TEST_P(Candidates, AreExactlyTheExpectedOnes) {
    const CandidateCase& c = GetParam();
    const ParsedLabelPattern parsed = ParseLabelPattern(c.pattern, c.lists);
    ASSERT_FALSE(parsed.error) << parsed.error->Message();
    EXPECT_EQ(reference::Candidates(parsed.pattern), c.candidates);
    EXPECT_EQ(parsed.pattern.Count(), c.candidates.size());
}

// Repeated alternatives are dropped but case matters, so {a|bb|a|A} has three elements. Inside
// braces ?l and w are plain text. A range is padded to the width its first number is written with:
// {08-11} starts at 08, {8-11} at 8, and {007-007} gives 007. Two lists with the same name are
// read as one.
INSTANTIATE_TEST_SUITE_P(
    Table, Candidates,
    testing::Values(
        CandidateCase{"quest_01", {}, {"quest_01"}},
        CandidateCase{R"(a\{b\}\?\|\\c|d)", {}, {R"(a{b}?|\c|d)"}},
        CandidateCase{"x?d", {}, Prefixed("x", Characters("0123456789"))},
        CandidateCase{"?l", {}, Characters("abcdefghijklmnopqrstuvwxyz")},
        CandidateCase{"?u", {}, Characters("ABCDEFGHIJKLMNOPQRSTUVWXYZ")},
        CandidateCase{
            "?a",
            {},
            Characters("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_")},
        CandidateCase{"{a|bb|a|A}_", {}, {"a_", "bb_", "A_"}},
        CandidateCase{R"({x\|y|\}|?l|w})", {}, {"x|y", "}", "?l", "w"}},
        CandidateCase{"{d1}", {}, Numbers(0, 9)},
        CandidateCase{"n{d3}", {}, Prefixed("n", Numbers(0, 999, 3))},
        CandidateCase{"{d}", {}, AnyDigits()}, CandidateCase{"{8-11}", {}, {"8", "9", "10", "11"}},
        CandidateCase{"{08-11}", {}, {"08", "09", "10", "11"}},
        CandidateCase{"{0-0}{007-007}", {}, {"0007"}},
        CandidateCase{"{w}", kLists, {"Bob", "al", "rome"}},
        CandidateCase{"{w:places}", kLists, {"rome", "al"}},
        CandidateCase{"{w}.{w}", {WordList::Of("one", {"a", "b"})}, {"a.a", "a.b", "b.a", "b.b"}},
        CandidateCase{"{w:list}",
                      {WordList::Of("list", {"x"}), WordList::Of("list", {"y", "x"})},
                      {"x", "y"}},
        CandidateCase{"{a|b}{0-1}?d",
                      {},
                      {"a00", "a01", "a02", "a03", "a04", "a05", "a06", "a07", "a08", "a09",
                       "a10", "a11", "a12", "a13", "a14", "a15", "a16", "a17", "a18", "a19",
                       "b00", "b01", "b02", "b03", "b04", "b05", "b06", "b07", "b08", "b09",
                       "b10", "b11", "b12", "b13", "b14", "b15", "b16", "b17", "b18", "b19"}}),
    [](const testing::TestParamInfo<CandidateCase>& info) {
        // Patterns hold characters that a GoogleTest name may not contain, so the cases are
        // numbered.
        return "Case" + std::to_string(info.index);
    });

// Seven letters give 26^7 = 8031810176. {d18}{d2} would be 10^20, more than 64 bits hold, so the
// count stops at the largest value, and a third factor must leave it there instead of wrapping.
TEST(LabelPattern, CountIsTheProductOfTheSlotsAndSaturates) {
    const struct {
        const char* pattern;
        std::uint64_t count;
    } cases[] = {
        {"ui_?l?l?l?l?l?l?l", 8031810176u},
        {"?l?l?l?l?l?l?l?l?l?l", 141167095653376u},
        {"{0-999999999999999999}", 1000000000000000000u},
        {"{d18}{d2}", UINT64_MAX},
        {"{d18}{d18}{d18}", UINT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const ParsedLabelPattern parsed = ParseLabelPattern(c.pattern, {});
        ASSERT_FALSE(parsed.error);
        EXPECT_EQ(parsed.pattern.Count(), c.count);
    }
}

struct ErrorCase {
    const char* pattern;
    const char* message;
};

class Errors : public testing::TestWithParam<ErrorCase> {};

TEST_P(Errors, NameTheFaultAndItsPosition) {
    const ParsedLabelPattern parsed = ParseLabelPattern(GetParam().pattern, kLists);
    ASSERT_TRUE(parsed.error);
    EXPECT_EQ(parsed.error->Message(), GetParam().message);
}

// Positions count from 1 and point at the start of the faulty part, not at where parsing gave up:
// in "quest_{w" it is the brace, the seventh character. For an empty alternative it is the place
// where its text should have begun, so "{a||b}" reports 4. An escaped brace closes nothing, which
// leaves "x{a\}" unclosed.
INSTANTIATE_TEST_SUITE_P(
    Table, Errors,
    testing::Values(ErrorCase{"quest_{w", "unclosed brace at position 7"},
                    ErrorCase{"{a|b", "unclosed brace at position 1"},
                    ErrorCase{R"(x{a\})", "unclosed brace at position 2"},
                    ErrorCase{"ab}", "unmatched closing brace at position 3"},
                    ErrorCase{"{a{b}}", "brace inside braces at position 3"},
                    ErrorCase{"{a||b}", "empty alternative at position 4"},
                    ErrorCase{"{|a}", "empty alternative at position 2"},
                    ErrorCase{"{a|}", "empty alternative at position 4"},
                    ErrorCase{"a{x}", "unknown placeholder {x} at position 2"},
                    ErrorCase{"{}", "unknown placeholder {} at position 1"},
                    ErrorCase{"{D}", "unknown placeholder {D} at position 1"},
                    ErrorCase{"?x", "unknown placeholder ?x at position 1"},
                    ErrorCase{"ab?", "unknown placeholder ? at position 3"},
                    ErrorCase{"{9-0}", "reversed range {9-0} at position 1"},
                    ErrorCase{"{d0}", "digit count must be 1 to 18 in {d0} at position 1"},
                    ErrorCase{"{d19}", "digit count must be 1 to 18 in {d19} at position 1"},
                    ErrorCase{"{0-1234567890123456789}",
                              "number longer than 18 digits in {0-1234567890123456789} at "
                              "position 1"},
                    ErrorCase{"ab\\", "dangling escape at position 3"},
                    ErrorCase{"{w:none}", "no word list named \"none\" at position 1"},
                    ErrorCase{"", "empty pattern at position 1"}),
    [](const testing::TestParamInfo<ErrorCase>& info) {
        return "Case" + std::to_string(info.index);
    });

// A list of millions of words is held once: the slots of its placeholders, and those of the
// search plan made of them, read the list's own bytes; lists merged for {w}, one merge.
TEST(LabelPattern, WordSlotsShareTheWordsOfTheirList) {
    NumberText scratch;
    // Returns the address of a slot's first element, so that slots are compared by where their
    // text lies and not by what it says.
    const auto at = [&](const LabelSlot& slot) { return slot.Element(0, scratch).data(); };
    const std::vector<WordList> one = {WordList::Of("names", {"bob", "al"})};
    const ParsedLabelPattern parsed = ParseLabelPattern("{w}_{w:names}", one);
    ASSERT_FALSE(parsed.error);
    const LabelSearchPlan plan = PlanLabelSearch(parsed.pattern, 1);
    // The underscore between the placeholders is a slot of its own, which puts the word slots at 0
    // and 2 in both the pattern and the plan.
    ASSERT_EQ(plan.slots.size(), 3u);
    // EXPECT_EQ on two char pointers compares addresses, so an equal copy of the words would fail
    // below.
    const char* const words = (*one[0].words)[0].data();
    for (const LabelSlot* slot :
         {&parsed.pattern.slots[0], &parsed.pattern.slots[2], &plan.slots[0], &plan.slots[2]})
        EXPECT_EQ(at(*slot), words);

    // With two lists {w} stands for their merge, which is neither list's own storage; both
    // placeholders must therefore use one merged copy.
    const ParsedLabelPattern merged = ParseLabelPattern("{w}.{w}", kLists);
    ASSERT_FALSE(merged.error);
    EXPECT_EQ(at(merged.pattern.slots[0]), at(merged.pattern.slots[2]));
}

// This case stands apart from the error table because that one always passes kLists, with which
// {w} is valid.
TEST(LabelPattern, PlainWordPlaceholderNeedsAList) {
    const ParsedLabelPattern parsed = ParseLabelPattern("x{w}", {});
    ASSERT_TRUE(parsed.error);
    EXPECT_EQ(parsed.error->Message(), "no word list for {w} at position 2");
}

}  // namespace
