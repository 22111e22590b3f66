/*
 * Tests a whole conversion against a recording view: the export's bytes, the order of the calls
 * made to the view, and what remains after a failure. A TempToolDir supplies the label list, the
 * tables and the Parsed folder. Convert gives back an empty string on success and the error
 * message otherwise; RunConversion is called directly where the dictionary or the exception itself
 * matters. The last tests cover helpers for names, settings and messages without running a
 * conversion.
 */
#include "conversion_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "label_dictionary.h"
#include "label_hash.h"
#include "mapped_file.h"
#include "output_file.h"
#include "run_fixtures.h"
#include "string_table.h"
#include "string_table_writer.h"
#include "zelt_error.h"

namespace {

using Calls = std::vector<std::string>;

class ConversionRun : public testing::Test {
  protected:
    TempToolDir dir;
};

TEST_F(ConversionRun, WritesTheTwoEntryExportByteForByte) {
    dir.WriteList("HELLO\r\nlast\r\n");
    const std::string table =
        dir.Write("lang.ZELT", MakeTable({{HashLabel("HELLO"), "Hi"}, {HashLabel("abc"), ""}}));
    RecordingView view(table);
    ASSERT_EQ(Convert(view, dir), "");
    // 33 bytes: 15 for the entry found in the list and 18 for the one that falls back to 0x and
    // eight digits, whose empty text still takes a line.
    const std::string expected(
        "\x5B\x48\x45\x4C\x4C\x4F\x5D\x0D\x0A\x48\x69\x0D\x0A\x0D\x0A\x5B\x30\x78\x45\x44\x31\x33"
        "\x31\x46\x35\x42\x5D\x0D\x0A\x0D\x0A\x0D\x0A",
        33);
    EXPECT_EQ(ReadWholeFile(dir.ExportPath("lang.ZELT")), expected);
}

TEST_F(ConversionRun, CallsTheViewInTheRunsOrder) {
    dir.WriteList("Greeting\r\nBroken\r\nMultiLine\r\nlast");
    // The hashes are made from other spellings than the list's, and the rows must show the list's.
    const std::string table =
        dir.Write("three.ZELT", MakeTable({{HashLabel("greeting"), "Hi"},
                                           {HashLabel("BROKEN"), "ab\xC3"},
                                           {HashLabel("multiline"), "one\r\ntwo"}}));
    RecordingView view(table, "Main");
    ASSERT_EQ(Convert(view, dir), "");
    // The waiting title is set and taken back before the first row, and the resets of status,
    // progress and busy state come before ShowDone.
    const Calls expected = {
        "ChooseFile(" + dir.Path() + ")",
        "ClearView",
        "SetBusy(1)",
        "SetStatusText(0,Total Records: 3)",
        "SetProgress(8)",
        "ResetProgress(3)",
        "SetTitle(Main [Please, Wait!])",
        "SetTitle(Main)",
        "SetStatusText(1,[1/3])",
        "AddRow(Greeting|Hi)",
        "SetProgress(1)",
        "SetStatusText(1,[2/3])",
        "AddRow(Broken|)",
        "SetProgress(2)",
        "SetStatusText(1,[3/3])",
        "AddRow(MultiLine|one\r\ntwo)",
        "SetProgress(3)",
        "SetStatusText(1,)",
        "SetProgress(0)",
        "SetBusy(0)",
        "ShowDone",
    };
    EXPECT_EQ(view.calls, expected);
    // Three turns for the three labels indexed, since the list's last line does not count; the
    // waiting title stands at all of them.
    EXPECT_EQ(view.titlesAtTurns, Calls(3, "Main [Please, Wait!]"));
    // The export keeps the raw bytes ab C3, though the view got an empty text for them.
    EXPECT_EQ(
        ReadWholeFile(dir.ExportPath("three.ZELT")),
        "[Greeting]\r\nHi\r\n\r\n[Broken]\r\nab\xC3\r\n\r\n[MultiLine]\r\none\r\ntwo\r\n\r\n");
    EXPECT_TRUE(CanLockExclusively(table));
}

TEST_F(ConversionRun, HoldsTheTableLockedWhileItRuns) {
    dir.WriteList("a\r\nb");
    const std::string table = dir.Write("t.ZELT", MakeTable({{1, "x"}}));
    RecordingView view(table);
    std::vector<bool> lockable;
    view.onCall = [&](const std::string& call) {
        if (call.rfind("AddRow", 0) == 0) lockable.push_back(CanLockExclusively(table));
    };
    ASSERT_EQ(Convert(view, dir), "");
    // One element, so the hook saw exactly one row, and false, so the lock was refused while the
    // row was added.
    EXPECT_EQ(lockable, std::vector<bool>{false});
}

TEST_F(ConversionRun, CancelledDialogChangesNothing) {
    dir.WriteList("a\r\nb");
    dir.Write("Parsed/t.ZELT.txt", "old");
    RecordingView view(std::nullopt, "Main");
    ASSERT_EQ(Convert(view, dir), "");
    EXPECT_EQ(view.calls, Calls{"ChooseFile(" + dir.Path() + ")"});
    EXPECT_EQ(view.Title(), "Main");
    EXPECT_EQ(ReadWholeFile(dir.ExportPath("t.ZELT")), "old");
}

TEST_F(ConversionRun, EmptyTableGivesAnEmptyExportAndTheMessage) {
    dir.WriteList("a\r\nb");
    dir.Write("Parsed/none.ZELT.txt", "old");
    RecordingView view(dir.Write("none.ZELT", MakeTableHeader(0)));
    ASSERT_EQ(Convert(view, dir), "");
    EXPECT_TRUE(view.rows.empty());
    EXPECT_EQ(view.calls[3], "SetStatusText(0,Total Records: 0)");
    EXPECT_EQ(view.calls.back(), "ShowDone");
    // The old export is emptied, not kept, although there was no entry to write.
    EXPECT_EQ(ReadWholeFile(dir.ExportPath("none.ZELT")), "");
}

TEST_F(ConversionRun, ExportNameComesFromTheFileNameOnly) {
    dir.WriteList("a\r\nb");
    RecordingView view(dir.Write("deep/in/menu.ZELT", MakeTable({{HashLabel("a"), "x"}})));
    ASSERT_EQ(Convert(view, dir), "");
    EXPECT_EQ(ReadWholeFile(dir.ExportPath("menu.ZELT")), "[a]\r\nx\r\n\r\n");
}

TEST_F(ConversionRun, SecondRunReplacesTheExportAndRereadsTheList) {
    const std::string table =
        dir.Write("t.ZELT", MakeTable({{HashLabel("one"), "first"}, {HashLabel("two"), "second"}}));
    dir.WriteList("one\r\ntwo\r\nlast");
    RecordingView first(table);
    ASSERT_EQ(Convert(first, dir), "");
    // The label one is gone from the list now and falls back to its hash; TWO hashes as two does
    // and brings its new spelling into the export.
    dir.WriteList("TWO\r\nlast");
    RecordingView second(table);
    ASSERT_EQ(Convert(second, dir), "");
    EXPECT_EQ(ReadWholeFile(dir.ExportPath("t.ZELT")),
              "[0x" + PlainDigits(HashLabel("one")) + "]\r\nfirst\r\n\r\n[TWO]\r\nsecond\r\n\r\n");
}

TEST_F(ConversionRun, KeepsItsDictionaryUntilTheNextRunReplacesIt) {
    dir.WriteList("one\r\nlast");
    const std::string table = dir.Write("t.ZELT", MakeTable({{HashLabel("one"), "x"}}));
    LabelDictionary labels;
    RecordingView first(table);
    RunConversion(first, labels, dir.Path());
    // Ten characters hold 0x and eight digits, the form expected for a name that is not found.
    std::array<char, 10> fallback{};
    EXPECT_EQ(labels.Lookup(HashLabel("one"), fallback), "one");
    dir.WriteList("");
    RecordingView second(table);
    // An empty list makes the run throw, and the labels of the first run must not survive it: the
    // count is 0 and one is back to its hash form.
    EXPECT_THROW(RunConversion(second, labels, dir.Path()), ZeltError);
    EXPECT_EQ(labels.Names().Count(), 0u);
    EXPECT_EQ(labels.Lookup(HashLabel("one"), fallback), "0x" + PlainDigits(HashLabel("one")));
}

// A failing run: what it is given, the message, and what the export must then hold.
struct FailureCase {
    const char* name;
    std::function<std::string(const TempToolDir&)> prepare;  // gives the chosen table path
    // A function rather than a string, because a message can contain the path of the case's own
    // directory.
    std::function<std::string(const TempToolDir&)> message;
    std::optional<std::string> exportAfter;  // nothing: no export file at all
    std::vector<std::string> rows;           // label texts of the rows added
};

std::function<std::string(const TempToolDir&)> Fixed(std::string message) {
    return [message](const TempToolDir&) { return message; };
}

const std::string kList = "a\r\nb\r\nlast";

std::string TruncatedTable() {
    // Three entries declared, two whole and half of the third; texts at 0 ("ZELT") and 8.
    StringTableWriter writer;
    // The table ends up 28 bytes long: 8 of header, 16 for two entries and 4 of the third. Offset
    // 30 lies past that end, and the text read there is empty.
    writer.SetRecordCount(3);
    writer.AddAt(HashLabel("a"), 0);
    writer.AddAt(HashLabel("b"), 30);
    writer.AppendRaw("\x01\x02\x03\x04");
    return writer.Bytes();
}

// What is left of the export shows how far the run came: old means it failed before opening the
// export, an empty file that it failed at the first entry, and a partial one that earlier entries
// were written. The count limit lies where entries of 8 bytes reach 2^32: 0x20000000 * 8 is
// 4294967296, while 0x1FFFFFFF * 8 is 4294967288 and passes on to the entry check.
const FailureCase kFailures[] = {
    {"ShortHeader",
     [](const TempToolDir& d) { return d.Write("t.ZELT", "ZELT\x00\x00\x01"); },
     Fixed("The file is shorter than a string table header (8 bytes)"),
     "old",
     {}},
    {"CountAllOnes",
     [](const TempToolDir& d) { return d.Write("t.ZELT", MakeTableHeader(0xFFFFFFFFu)); },
     Fixed("Range check error"),
     "old",
     {}},
    {"CountAtTheLimit",
     [](const TempToolDir& d) { return d.Write("t.ZELT", MakeTableHeader(0x20000000u)); },
     Fixed("Range check error"),
     "old",
     {}},
    {"CountBelowTheLimitButNoEntries",
     [](const TempToolDir& d) { return d.Write("t.ZELT", MakeTableHeader(0x1FFFFFFFu)); },
     Fixed("Entry 1 of 536870911 lies beyond the end of the file"),
     "",
     {}},
    {"TruncatedEntryTable",
     [](const TempToolDir& d) { return d.Write("t.ZELT", TruncatedTable()); },
     Fixed("Entry 3 of 3 lies beyond the end of the file"),
     "[a]\r\nZELT\r\n\r\n[b]\r\n\r\n\r\n",
     {"a", "b"}},
    // Opening the export would empty the table it is a link to.
    {"ExportIsALinkToTheTable",
     [](const TempToolDir& d) {
         const std::string table = d.Write("t.ZELT", MakeTable({{HashLabel("a"), "x"}}));
         // The old export has to go first, as a link cannot be created over an existing name. Read
         // through the link, the export then shows the table's own bytes.
         std::filesystem::remove(d.ExportPath("t.ZELT"));
         std::filesystem::create_symlink(table, d.ExportPath("t.ZELT"));
         return table;
     },
     [](const TempToolDir& d) {
         return d.ExportPath("t.ZELT") + ": this is the table, which the export would replace";
     },
     MakeTable({{HashLabel("a"), "x"}}),
     {}},
};

// Long enough for the run to let go of the table pages it has walked several times over.
TEST_F(ConversionRun, ReadsEveryTextWhateverOrderThePoolHoldsThemIn) {
    constexpr std::uint32_t kCount = 30000;
    std::vector<std::string> texts;
    std::string expected;
    // The index doubles as the entry's hash, and a list of one line indexes nothing, so labels
    // come out as FallbackText(i). Text 98 ends in a single x, as 98 % 97 = 1.
    for (std::uint32_t i = 0; i < kCount; ++i) {
        texts.push_back("text " + std::to_string(i) + std::string(i % 97, 'x'));
        expected += "[" + FallbackText(i) + "]\r\n" + texts.back() + "\r\n\r\n";
    }
    dir.WriteList("last");
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "texts stored last to first" : "texts stored in order");
        StringTableWriter writer;
        // Entries stay in index order and only the texts move, so both rounds must give the same
        // export. The first text starts at 8 + 30000 * 8 = 240008: text 0 when in order, text
        // 29999 when reversed.
        std::vector<std::uint32_t> offsets(kCount);
        std::uint64_t at = kHeaderSize + std::uint64_t{kCount} * kEntrySize;
        for (std::uint32_t k = 0; k < kCount; ++k) {
            const std::uint32_t i = reversed ? kCount - 1 - k : k;
            offsets[i] = static_cast<std::uint32_t>(at);
            // One more for the NUL that ends the text; the loop that appends the texts must walk
            // them in this same order.
            at += texts[i].size() + 1;
        }
        for (std::uint32_t i = 0; i < kCount; ++i) writer.AddAt(i, offsets[i]);
        for (std::uint32_t k = 0; k < kCount; ++k) {
            const std::string& text = texts[reversed ? kCount - 1 - k : k];
            writer.AppendRaw(text);
            writer.AppendRaw(std::string_view("\0", 1));
        }
        RecordingView view(dir.Write("long.ZELT", writer.Bytes()));
        ASSERT_EQ(Convert(view, dir), "");
        // EXPECT_TRUE keeps a mismatch from printing two exports of more than a megabyte each.
        EXPECT_TRUE(ReadWholeFile(dir.ExportPath("long.ZELT")) == expected);
    }
}

TEST_F(ConversionRun, FailuresLeaveThroughTheClosingSteps) {
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.name);
        // A directory for each case, so that one case's export or link does not reach the next.
        TempToolDir d;
        d.WriteList(kList);
        d.Write("Parsed/t.ZELT.txt", "old");
        d.Write("Parsed/gone.ZELT.txt", "old");
        const std::string table = c.prepare(d);
        RecordingView view(table, "Main");
        EXPECT_EQ(Convert(view, d), c.message(d));

        const Calls closing = {"SetStatusText(1,)", "SetProgress(0)", "SetBusy(0)"};
        // Even the shortest run makes six calls, three to open and three to close; without this
        // check the iterators below could leave the vector.
        ASSERT_GE(view.calls.size(), 6u);
        EXPECT_EQ(Calls(view.calls.end() - 3, view.calls.end()), closing);
        EXPECT_EQ(Calls(view.calls.begin() + 1, view.calls.begin() + 3),
                  Calls({"ClearView", "SetBusy(1)"}));
        std::vector<std::string> labels;
        for (const auto& row : view.rows) labels.push_back(row.first);
        EXPECT_EQ(labels, c.rows);
        EXPECT_EQ(view.Title(), "Main");
        EXPECT_EQ(ReadWholeFile(d.ExportPath(std::filesystem::path(table).filename().string())),
                  c.exportAfter);
        if (std::filesystem::is_regular_file(table)) {
            EXPECT_TRUE(CanLockExclusively(table));
        }
    }
}

TEST_F(ConversionRun, ShortHeaderFailsBeforeAnyStatusText) {
    dir.WriteList(kList);
    RecordingView view(dir.Write("t.ZELT", "ZELT"));
    EXPECT_EQ(Convert(view, dir), "The file is shorter than a string table header (8 bytes)");
    EXPECT_EQ(view.calls, Calls({"ChooseFile(" + dir.Path() + ")", "ClearView", "SetBusy(1)",
                                 "SetStatusText(1,)", "SetProgress(0)", "SetBusy(0)"}));
}

TEST_F(ConversionRun, RangeCheckFollowsTheRecordCountStatus) {
    dir.WriteList(kList);
    RecordingView view(dir.Write("t.ZELT", MakeTableHeader(0xFFFFFFFFu)));
    EXPECT_EQ(Convert(view, dir), "Range check error");
    // The count is shown as unsigned, and the closing steps follow at once, before the progress is
    // set up.
    EXPECT_EQ(view.calls[3], "SetStatusText(0,Total Records: 4294967295)");
    EXPECT_EQ(view.calls[4], "SetStatusText(1,)");
}

TEST_F(ConversionRun, MissingParsedFailsAfterTheIndexIsBuilt) {
    dir.WriteList(kList);
    std::filesystem::remove_all(dir.Path() + "Parsed");
    RecordingView view(dir.Write("t.ZELT", MakeTable({{1, "x"}})));
    EXPECT_EQ(Convert(view, dir), "Invalid filename");
    // Two turns, for the labels a and b: the index was complete before the export was opened.
    EXPECT_EQ(view.titlesAtTurns.size(), 2u);
    ASSERT_GE(view.calls.size(), 9u);
    EXPECT_EQ(Calls(view.calls.begin() + 6, view.calls.begin() + 9),
              Calls({"SetTitle(Main [Please, Wait!])", "SetTitle(Main)", "SetStatusText(1,)"}));
}

TEST(ExportFileName, IsTheFileNameWithItsExtensionPlusTxt) {
    // The table's extension stays in the name, and dots in a folder name or at the front change
    // nothing.
    const std::pair<std::string, std::string> cases[] = {
        {"/home/u/menu.ZELT", "menu.ZELT.txt"},
        {"lang.ZELT", "lang.ZELT.txt"},
        {"a/b.c/noext", "noext.txt"},
        {"/x/.hidden", ".hidden.txt"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(ExportFileName(path), name) << path;
}

TEST(RunSettings, AreFoundThroughTheToolDirectory) {
    const RunSettings s = RunSettings::ForToolDirectory("/opt/tool/");
    EXPECT_EQ(s.labelListPath, "/opt/tool/Projects/LabelNames.list");
    EXPECT_EQ(s.exportDirectory, "/opt/tool/Parsed/");
}

TEST(ExportError, MapsErrnoToTheUsersMessages) {
    // Errors without a text of their own show their number, here 28 for ENOSPC and 5 for EIO as
    // Linux has them.
    const std::pair<int, std::string> cases[] = {
        {ENOENT, "Invalid filename"},    {ENOTDIR, "Invalid filename"},
        {EMFILE, "Too many open files"}, {ENFILE, "Too many open files"},
        {EACCES, "File access denied"},  {EPERM, "File access denied"},
        {EROFS, "File access denied"},   {EISDIR, "File access denied"},
        {ENOSPC, "I/O error 28"},        {EIO, "I/O error 5"},
    };
    for (const auto& [error, message] : cases)
        EXPECT_EQ(WindowText(ZeltError::Export("/x/Parsed/t.ZELT.txt", error)), message) << error;
}

TEST(WithFullStop, AppendsOnlyAfterCharactersAboveTheFullStop) {
    // The last byte decides: a slash is 0x2F, one above the full stop's 0x2E, and gets a full
    // stop, while the exclamation mark at 0x21 does not. In the last case it is 0xA9, which is
    // above only when compared as unsigned.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"abc", "abc."},
        {"abc.", "abc."},
        {"abc!", "abc!"},
        {"abc)", "abc)"},
        {"abc ", "abc "},
        {"8 bytes", "8 bytes."},
        {"ends:", "ends:."},
        {"slash/", "slash/."},
        {"\xC3\xA9", "\xC3\xA9."},
    };
    for (const auto& [message, shown] : cases) EXPECT_EQ(WithFullStop(message), shown) << message;
}

}  // namespace
