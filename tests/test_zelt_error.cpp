/*
 * Checks that one ZeltError value renders as two different texts, one for the window and one for
 * the command line. Each row of a table pairs an error, built by a named factory or from filled-in
 * facts, with both expected texts, and a single loop compares them.
 */
#include "zelt_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// The number stays 0 for kinds whose expected texts show none; RecordCountTooLarge passes the
// count that its command line text repeats.
ZeltError WithFacts(ErrorKind kind, std::string path, std::uint64_t number = 0) {
    return ZeltError::Of(kind, std::move(path), number);
}

// Sets the facts directly because the entry and its offset are needed too. Entry 2 counts from
// zero, so the window says "Entry 3 of 3" while the command line keeps "entry 2".
ZeltError EntryPastTheEnd() {
    ZeltError::Facts facts;
    facts.kind = ErrorKind::EntryBeyondEnd;
    facts.path = "t.ZELT";
    facts.entry = 2;
    facts.offset = 24;
    facts.number = 3;
    return ZeltError(std::move(facts));
}

// Each error as the window (and zelt2txt) shows it, and as zelt prints it.
TEST(ZeltError, RendersTheWindowsTextAndTheCommandLinesLine) {
    const struct {
        ZeltError error;
        // Also the expected what() text. "I/O error 28" contains Linux's value of ENOSPC.
        const char* window;
        const char* commandLine;
    } cases[] = {
        {ZeltError::CannotOpen("a b.ZELT", ENOENT),
         "Cannot open file \"a b.ZELT\". No such file or directory",
         "a b.ZELT: cannot open: No such file or directory"},
        {ZeltError::CannotOpen("t.ZELT", EWOULDBLOCK),
         "Cannot open file \"t.ZELT\". Resource temporarily unavailable",
         "t.ZELT: cannot open: another program has it locked"},
        {WithFacts(ErrorKind::ShortHeader, "t.ZELT"),
         "The file is shorter than a string table header (8 bytes)",
         "t.ZELT: shorter than a string table header (8 bytes)"},
        {WithFacts(ErrorKind::RecordCountTooLarge, "t.ZELT", 4294967295u), "Range check error",
         "t.ZELT: record count 4294967295 is too large (at most 536870911)"},
        {EntryPastTheEnd(), "Entry 3 of 3 lies beyond the end of the file",
         "t.ZELT: entry 2 (offset 24): lies beyond the end of the file (record count 3)"},
        {WithFacts(ErrorKind::EmptyLabelList, "L.list"), "List index out of bounds (0)",
         "L.list: the label list has no lines"},
        {ZeltError::Export("Parsed/t.txt", ENOSPC), "I/O error 28",
         "Parsed/t.txt: cannot write: No space left on device"},
        {ZeltError::Export("Parsed/t.txt", EISDIR), "File access denied",
         "Parsed/t.txt: cannot write: Is a directory"},
        {WithFacts(ErrorKind::OutOfMemory, ""), "Out of memory", "out of memory"},
        {ZeltError::BadAtLine("t.po", 12, "unterminated string"), "t.po: unterminated string",
         "t.po:12: unterminated string"},
    };
    for (const auto& c : cases) {
        // Names the failing row, since all rows share the same checks.
        SCOPED_TRACE(c.window);
        EXPECT_EQ(WindowText(c.error), c.window);
        // what() returns a C string, so EXPECT_EQ would compare addresses instead of characters.
        EXPECT_STREQ(c.error.what(), c.window);
        EXPECT_EQ(CommandLineText(c.error), c.commandLine);
    }
}

}  // namespace
