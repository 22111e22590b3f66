// The matcher of zelt grep: patterns and literals over texts as bytes, and patterns that fail.
#include "text_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_field.h"
#include "zelt_error.h"

namespace {

using Indexes = std::vector<std::size_t>;

// The cases name these texts by their place, so a text put in the middle shifts the later numbers.
// A new one goes at the end, and EmptyMatchesAll has to list it too.
const std::vector<std::string> kTexts = {
    "Start the journey",      // 0
    "Quit\r\nto desktop",     // 1
    "Ключ от таверны",        // 2
    "ВЗЯТЬ КЛЮЧ",             // 3
    "not \xC3 UTF-8, a key",  // 4: a lead byte without its continuation
    "",                       // 5
    "a+b costs 3.50",         // 6
    "Straße, STRASSE",        // 7
    "line one\nline two",     // 8
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The expected indexes stand in rising order, as the test collects them in one pass.
struct SearchCase {
    const char* name;
    std::string pattern;
    SearchOptions options;
    Indexes expected;
};

// GoogleTest finds this by argument lookup; without it a failing case would be printed as a dump
// of its bytes.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class TextSearchCase : public testing::TestWithParam<SearchCase> {};

TEST_P(TextSearchCase, MatchesTheseTexts) {
    const SearchCase& c = GetParam();
    const TextSearch search(c.pattern, c.options);
    Indexes matched;
    for (std::size_t i = 0; i < kTexts.size(); ++i)
        if (search.Matches(kTexts[i])) matched.push_back(i);
    EXPECT_EQ(matched, c.expected);
    // A copy, as every thread makes one, matches the same.
    const TextSearch copy(search);
    for (std::size_t i = 0; i < kTexts.size(); ++i)
        EXPECT_EQ(copy.Matches(kTexts[i]), search.Matches(kTexts[i])) << i;
}

// The flags go by position: the first takes the pattern as plain text, the second ignores case.
const SearchOptions kRegex{};
const SearchOptions kRegexFolded{false, true};
const SearchOptions kLiteral{true, false};
const SearchOptions kLiteralFolded{true, true};

// In text 1 "to" follows a line feed and in text 8 "one" stands before one, so ^to|one$ finds them
// only with (?m). The dot takes a valid character and fails on the lone 0xC3 of text 4, where \C
// takes the byte. STRAẞE matches text 7 through Straße.
INSTANTIATE_TEST_SUITE_P(
    Patterns, TextSearchCase,
    testing::Values(SearchCase{"Plain", "journey", kRegex, {0}},
                    SearchCase{"AcrossCrLf", "Quit\\r\\nto", kRegex, {1}},
                    SearchCase{"DotMatchesLineBreaks", "Quit.+desktop", kRegex, {1}},
                    SearchCase{"AnchorsAtTheTextsEnds", "^to|one$", kRegex, {}},
                    SearchCase{"AnchorsAtLinesWithM", "(?m)^to|one$", kRegex, {1, 8}},
                    SearchCase{"CyrillicKeepsCase", "ключ", kRegex, {}},
                    SearchCase{"CyrillicFolded", "ключ", kRegexFolded, {2, 3}},
                    SearchCase{"CyrillicClass", "[Кк]люч", kRegex, {2}},
                    SearchCase{"LatinFolded", "start THE", kRegexFolded, {0}},
                    SearchCase{"ValidPartOfInvalidText", "a key$", kRegex, {4}},
                    SearchCase{"DotSkipsAStrayByte", "not . UTF", kRegex, {}},
                    SearchCase{"AnyByteTakesIt", "not \\C UTF", kRegex, {4}},
                    SearchCase{"EmptyMatchesAll", "", kRegex, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                    SearchCase{"RegexOperators", "a+b", kRegex, {}},
                    SearchCase{"LiteralTakesThemAsText", "a+b", kLiteral, {6}},
                    SearchCase{"LiteralDot", "3.50", kLiteral, {6}},
                    SearchCase{"LiteralIsCaseSensitive", "КЛЮЧ", kLiteral, {3}},
                    SearchCase{"LiteralFolded", "КЛЮЧ", kLiteralFolded, {2, 3}},
                    SearchCase{"LiteralFoldedKeepsOperators", "A+B", kLiteralFolded, {6}},
                    SearchCase{"LiteralFindsAnyBytes", "\xC3 UTF", kLiteral, {4}},
                    SearchCase{"LiteralAcrossLf", "one\nline", kLiteral, {8}},
                    SearchCase{"SharpSFoldsToItsCapital", "STRAẞE", kRegexFolded, {7}}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST(TextSearch, ABacktrackingTrapTakesLinearTime) {
    // A backtracking matcher would try 2^n ways here before failing; this one cannot.
    const std::string text = std::string(200000, 'a') + "!";
    // The final ! keeps $ from holding right after the a's, and the text has no b, c or y, so no
    // pattern can match.
    for (const char* pattern : {"(a+)+$", "(a|aa)*b", "(a*)*c", "(x+x+)+y"}) {
        SCOPED_TRACE(pattern);
        EXPECT_FALSE(TextSearch(pattern, kRegex).Matches(text));
        EXPECT_FALSE(TextSearch(pattern, kRegexFolded).Matches(text));
    }
}

TEST(TextSearch, APatternThatDoesNotCompileSaysWhereAndWhy) {
    // Positions count characters from 1, not bytes: the ** after ключ is at 5, though eight bytes
    // precede it. The place is that of the faulty part itself, not of the first text like it: in
    // \\8\8 the characters \8 also occur at 2, inside an escaped backslash and a plain 8, but the
    // error is at 4. Control and stray bytes appear as hex, a tab as \x09.
    const struct {
        std::string pattern;
        SearchOptions options;
        const char* message;
    } cases[] = {
        {"a(b[", kRegex, "pattern 'a(b[' at character 4: missing ]: ["},
        {"a[b]c[bc", kRegex, "pattern 'a[b]c[bc' at character 6: missing ]: [bc"},
        {"(ab", kRegex, "pattern '(ab' at the end: missing ): (ab"},
        {"(a)b)c)", kRegex, "pattern '(a)b)c)' at character 5: unexpected ): (a)b)c)"},
        {"\\\\8\\8", kRegex, "pattern '\\\\8\\8' at character 4: invalid escape sequence: \\8"},
        {"ключ**", kRegex, "pattern 'ключ**' at character 5: bad repetition operator: **"},
        {"*a", kRegex, "pattern '*a' at character 1: no argument for repetition operator: *"},
        {"x{2,1}", kRegex, "pattern 'x{2,1}' at character 2: invalid repetition size: {2,1}"},
        {"[z-a]", kRegexFolded,
         "pattern '[z-a]' at character 2: invalid character class range: z-a"},
        {"ab\\", kRegex, "pattern 'ab\\' at character 3: trailing \\"},
        {"ok\xFFno", kRegex, "pattern 'ok\\xFFno' at character 3: invalid UTF-8"},
        {"ok\xFFno", kLiteralFolded, "pattern 'ok\\xFFno' at character 3: invalid UTF-8"},
        {"tab\there(", kRegex, "pattern 'tab\\x09here(' at the end: missing ): tab\\x09here("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        try {
            TextSearch(c.pattern, c.options);
            ADD_FAILURE() << "it compiled";
        } catch (const ZeltError& error) {
            EXPECT_EQ(CommandLineText(error), c.message);
        }
        // The same problem must come back without an exception and give the same message. The
        // ASSERT stops the test before an empty optional is dereferenced.
        const std::optional<PatternProblem> problem = FindPatternProblem(c.pattern, c.options);
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(PatternProblemText(c.pattern, *problem), c.message);
    }
    // A case-sensitive literal is bytes: nothing to compile.
    EXPECT_FALSE(FindPatternProblem("a(b[\xFF", kLiteral).has_value());
}

TEST(TextField, ShowsValidTextEscapedAndStrayBytesAsHex) {
    // A backslash in the text is doubled, so a written \x41 cannot be taken for a stray byte. A
    // sequence cut short is shown byte by byte: E2 82 lacks its third byte, while C3 A9 before it
    // is whole and stays.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"Quit\r\nto\tdesk\\top", "Quit\\r\\nto\\tdesk\\\\top"},
        {"Ключ 🏮", "Ключ 🏮"},
        {"not \xC3 here", "not \\xC3 here"},
        {"\xFF\xFEok\xC3\xA9\xE2\x82", "\\xFF\\xFEok\xC3\xA9\\xE2\\x82"},
        {"cut\r\n\xC0\xAF", "cut\\r\\n\\xC0\\xAF"},  // an overlong '/' is not valid either
        {"\\x41 is text", "\\\\x41 is text"},
        {"", ""},
    };
    for (const auto& [text, shown] : cases) {
        SCOPED_TRACE(shown);
        // The bracket shows that the field is appended and what out already held is kept.
        std::string out = "[";
        AppendTextField(out, text);
        EXPECT_EQ(out, "[" + shown);
    }
}

}  // namespace
