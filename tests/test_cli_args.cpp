/*
 * Checks how ParseCliArguments turns a list of arguments into either CliOptions or a
 * CliUsageError, and what CliUsageText says. Two tables drive the parser tests: accepted command
 * lines with the options expected from them, and rejected ones with a part of the message. Each
 * test walks its table and adds the row to the failure trace, so a new case needs just a new row.
 * The arguments do not include the program's name.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli_options.h"

namespace {

using Args = std::vector<std::string_view>;
using Strings = std::vector<std::string>;

// An empty labels or outputDir means the option was not given, which is not the same as an empty
// string.
struct ValidCase {
    const char* name;
    Args arguments;
    CliMode mode;
    std::optional<std::string> labels;
    std::optional<std::string> outputDir;
    Strings operands;
};

// In each row {} stands for an absent option or an empty list. "--labels=a=b" must give "a=b", so
// the split is at the first '='. The help rows expect no operands, even where "f" comes before
// "-h".
const ValidCase kValidCases[] = {
    {"one file", {"a.ZELT"}, CliMode::Convert, {}, {}, {"a.ZELT"}},
    {"files keep their order", {"b", "a", "c"}, CliMode::Convert, {}, {}, {"b", "a", "c"}},
    {"labels and output dir",
     {"--labels", "L", "--output-dir", "D", "f"},
     CliMode::Convert,
     "L",
     "D",
     {"f"}},
    {"option after the file", {"f", "--labels", "L"}, CliMode::Convert, "L", {}, {"f"}},
    {"equals form", {"--labels=a=b", "--output-dir=D", "f"}, CliMode::Convert, "a=b", "D", {"f"}},
    {"later option wins",
     {"--labels", "A", "--labels", "B", "f"},
     CliMode::Convert,
     "B",
     {},
     {"f"}},
    {"option value may start with a dash",
     {"--labels", "-L", "f"},
     CliMode::Convert,
     "-L",
     {},
     {"f"}},
    {"rows", {"--rows", "f", "g"}, CliMode::Rows, {}, {}, {"f", "g"}},
    {"rows with labels", {"--labels", "L", "--rows", "f"}, CliMode::Rows, "L", {}, {"f"}},
    {"double dash ends options",
     {"--rows", "--", "--labels", "-x"},
     CliMode::Rows,
     {},
     {},
     {"--labels", "-x"}},
    {"second double dash is a file", {"--", "--"}, CliMode::Convert, {}, {}, {"--"}},
    {"lone dash is a file", {"-"}, CliMode::Convert, {}, {}, {"-"}},
    {"empty file name is a file", {""}, CliMode::Convert, {}, {}, {""}},
    {"hash names", {"--hash", "abc", "", "ABC"}, CliMode::Hash, {}, {}, {"abc", "", "ABC"}},
    {"hash name after double dash", {"--hash", "--", "--rows"}, CliMode::Hash, {}, {}, {"--rows"}},
    {"help wins over what follows", {"--help", "--bogus"}, CliMode::Help, {}, {}, {}},
    {"short help", {"f", "-h"}, CliMode::Help, {}, {}, {}},
    {"version", {"--version"}, CliMode::Version, {}, {}, {}},
};

// ASSERT leaves the whole test at the first row that fails to parse, while a wrong field under
// EXPECT lets the later rows run.
TEST(CliArguments, ValidCommandLines) {
    for (const ValidCase& c : kValidCases) {
        SCOPED_TRACE(c.name);
        const CliParseResult result = ParseCliArguments(c.arguments);
        // This must come before the std::get for CliOptions below, which would throw on the other
        // alternative. The streamed message is evaluated only on failure, when the result holds
        // the error.
        ASSERT_TRUE(std::holds_alternative<CliOptions>(result))
            << std::get<CliUsageError>(result).message;
        const CliOptions& options = std::get<CliOptions>(result);
        EXPECT_EQ(options.mode, c.mode);
        // Two optionals are equal when both are empty or both hold equal values, so a missing
        // option cannot pass for one given as "".
        EXPECT_EQ(options.labelListPath, c.labels);
        EXPECT_EQ(options.outputDirectory, c.outputDir);
        EXPECT_EQ(options.operands, c.operands);
    }
}

// messagePart has to occur somewhere in the message, so the wording around it may change without
// touching the row.
struct ErrorCase {
    Args arguments;
    std::string_view messagePart;
};

// An option with no argument after it and one with an empty argument have different messages. For
// "--bogus=1" the message names the option without its value. The --hash rows put the other option
// both before and after it, so the order must not matter.
const ErrorCase kErrorCases[] = {
    {{}, "no FILE"},
    {{"--rows"}, "no FILE"},
    {{"--labels", "L"}, "no FILE"},
    {{"--bogus", "f"}, "unknown option '--bogus'"},
    {{"-x", "f"}, "unknown option '-x'"},
    {{"--bogus=1", "f"}, "unknown option '--bogus'"},
    {{"--rows=1", "f"}, "option '--rows' takes no argument"},
    {{"-h=1", "f"}, "option '-h' takes no argument"},
    {{"--help=1", "f"}, "option '--help' takes no argument"},
    {{"f", "--labels"}, "option '--labels' needs an argument"},
    {{"f", "--output-dir"}, "option '--output-dir' needs an argument"},
    {{"--output-dir=", "f"}, "needs a non-empty argument"},
    {{"--labels", "", "f"}, "needs a non-empty argument"},
    {{"--hash"}, "--hash needs at least one NAME"},
    {{"--hash", "x", "--rows"}, "--hash cannot be combined"},
    {{"--labels", "L", "--hash", "x"}, "--hash cannot be combined"},
    {{"--hash", "x", "--output-dir", "D"}, "--hash cannot be combined"},
    {{"--rows", "--output-dir", "D", "f"}, "--output-dir cannot be used"},
};

TEST(CliArguments, UsageErrorsSayWhatIsWrong) {
    for (const ErrorCase& c : kErrorCases) {
        // These rows have no name, so the printed arguments identify the one that failed.
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CliParseResult result = ParseCliArguments(c.arguments);
        // std::get below needs this alternative; a command line accepted by mistake stops the test
        // here.
        ASSERT_TRUE(std::holds_alternative<CliUsageError>(result));
        EXPECT_NE(std::get<CliUsageError>(result).message.find(c.messagePart), std::string::npos)
            << std::get<CliUsageError>(result).message;
    }
}

TEST(CliArguments, UsageTextNamesAllThreeForms) {
    const std::string_view text = CliUsageText();
    // The first form must open the text, up to and including its line break; the other two may
    // stand anywhere after it.
    EXPECT_TRUE(text.starts_with("Usage: zelt2txt [--labels LIST] [--output-dir DIR] FILE...\n"));
    EXPECT_NE(text.find("zelt2txt --rows [--labels LIST] FILE..."), std::string_view::npos);
    EXPECT_NE(text.find("zelt2txt --hash NAME..."), std::string_view::npos);
}

}  // namespace
