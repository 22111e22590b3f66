/*
 * End-to-end tests of zelt2txt: they run the built program as a child process and compare its exit
 * code, output, error text and export files with exact expectations. The fixture gives a test its
 * own tool directory with a label list; the test writes tables there, starts the program through
 * RunZelt2txt and reads back what it left. Relative paths in the arguments work because the child
 * starts in the tool directory. Exit code 0 stands for success, 1 for a file or output that
 * failed, 2 for wrong usage.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "label_hash.h"
#include "test_cli_process_run.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Three indexed lines with a TAB and a backslash; the last line is never matched.
const std::string kList = "menu.start\r\ntab\there\r\nback\\slash\r\nlast.line\r\n";

// Googletest builds a new instance for each test, so files and a Parsed folder left by one test
// are never seen by the next.
class Zelt2txtProcess : public ::testing::Test {
  protected:
    void SetUp() override { tool.WriteFile("Projects/LabelNames.list", kList); }

    // A one-entry table whose export is ExportEntry("menu.start", text).
    void WriteSmallTable(const std::string& relative, const std::string& text) {
        tool.WriteFile(relative, MakeTable({{HashLabel("menu.start"), text}}));
    }

    ToolDirFixture tool;
};

// Hashing ignores case, so the entry TAB\tHERE finds tab\there and is printed in the list's
// spelling, with the tab escaped. The display text of bad \xC3 comes out empty because its last
// character is cut short, while the encoded surrogate ED A0 80 becomes one U+FFFD. Hashes not
// found in the list, that of last.line among them, print as 0x and eight digits.
TEST_F(Zelt2txtProcess, RowsPrintEscapedLabelAndDisplayText) {
    tool.WriteFile("t.ZELT", MakeTable({
                                 {HashLabel("menu.start"), "Start\tnow\\ok\r\nnext"},
                                 {HashLabel("TAB\tHERE"), "Grüß 🏮"},
                                 {HashLabel("back\\slash"), "bad \xC3"},
                                 {HashLabel("last.line"), "\xED\xA0\x80"},
                                 {0xFFFFFFFFu, ""},
                             }));
    const ProcessResult result = RunZelt2txt(tool, {"--rows", tool.Path("t.ZELT")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              "menu.start\tStart\\tnow\\\\ok\\r\\nnext\n"
              "tab\\there\tGrüß 🏮\n"
              "back\\\\slash\t\n" +
                  FallbackText(HashLabel("last.line")) + "\t\xEF\xBF\xBD\n" + "0xFFFFFFFF\t\n");
    EXPECT_FALSE(tool.Exists("Parsed")) << "--rows writes no export";
}

TEST_F(Zelt2txtProcess, RowsBeforeAFailureComeFirst) {
    // Two whole entries of three; both texts come from the signature and the count.
    std::string cut = MakeTable({{HashLabel("menu.start"), ""}, {0x12345678u, ""}, {1u, ""}});
    // Keeps 8 header bytes, two entries of 8 and 4 bytes of the third: 28 in all, so entry 3 has
    // its hash but no text offset.
    cut.resize(8 + 8 * 2 + 4);
    cut.replace(0, 4, std::string("Hi\0\0", 4));     // a signature that reads as a text
    // Entry 1 starts at byte 8 with its hash, so its offset field is bytes 12 to 15; that of entry
    // 2 is 20 to 23, high byte first.
    cut.replace(12, 4, std::string("\0\0\0\0", 4));  // first text offset: 0, "Hi"
    cut.replace(20, 4, std::string("\0\0\0\4", 4));  // second: the count's NUL, empty
    tool.WriteFile("cut.ZELT", cut);
    const ProcessResult result = RunZelt2txt(tool, {"--rows", tool.Path("cut.ZELT")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "menu.start\tHi\n0x12345678\t\n");
    EXPECT_EQ(result.err, "zelt2txt: Entry 3 of 3 lies beyond the end of the file.\n");
}

TEST_F(Zelt2txtProcess, HashPrintsPlainDigitsPerName) {
    // The empty name gives an empty line, abc in three spellings gives one hash, and a trailing
    // space counts. C4 is a literal of its own because b and c are hex digits that the escape
    // would otherwise swallow. After -- the word --rows is a name to hash.
    const ProcessResult result =
        RunZelt2txt(tool, {"--hash", "abc", "", "ABC", "AbC", "hello", "abc ",
                           "\xC4"
                           "bc",
                           "--", "--rows"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "ED131F5B\n\nED131F5B\nED131F5B\nC8FD181B\n499959C4\nFCB2A76B\n" +
                              PlainDigits(HashLabel("--rows")) + "\n");
}

TEST_F(Zelt2txtProcess, ConvertsIntoParsedBesideTheProgram) {
    // The fixture removed the folder, so the run has to make it; the export name drops in/ and
    // keeps .ZELT before .txt.
    ASSERT_FALSE(tool.Exists("Parsed"));
    WriteSmallTable("in/menu.ZELT", "Hi");
    const ProcessResult result = RunZelt2txt(tool, {tool.Path("in/menu.ZELT")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(tool.ReadFile("Parsed/menu.ZELT.txt"), ExportEntry("menu.start", "Hi"));
}

TEST_F(Zelt2txtProcess, MissingDefaultListNamesItsPathBesideTheProgram) {
    WriteSmallTable("a.ZELT", "Hi");
    tool.Remove("Projects/LabelNames.list");
    // The table is given by a relative name, yet the message shows the list's full path, since the
    // default list is found beside the program.
    const ProcessResult result = RunZelt2txt(tool, {"a.ZELT"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "zelt2txt: Cannot open file \"" + tool.Path("Projects/LabelNames.list") +
                              "\". No such file or directory.\n");
    EXPECT_FALSE(tool.Exists("Parsed/a.ZELT.txt"));
}

// As the window's run does: a list that another program holds for a moment fails the FILE at
// once; a run that waited the lock out would succeed here where the window fails.
TEST_F(Zelt2txtProcess, ListLockedForAMomentFailsAtOnce) {
    WriteSmallTable("a.ZELT", "Hi");
    // Close-on-exec, so the lock is this process's alone and goes with the descriptor.
    const int fd = ::open(tool.Path("Projects/LabelNames.list").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    // Closing the descriptor drops the lock after two seconds. No assertion that returns early may
    // stand between here and join, as destroying a joinable thread ends the whole test program.
    std::thread letGo([fd] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        ::close(fd);
    });
    const ProcessResult result = RunZelt2txt(tool, {"a.ZELT"});
    letGo.join();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "zelt2txt: Cannot open file \"" + tool.Path("Projects/LabelNames.list") +
                              "\". Resource temporarily unavailable.\n");
    EXPECT_FALSE(tool.Exists("Parsed/a.ZELT.txt"));
}

TEST_F(Zelt2txtProcess, LabelsAndOutputDirOptions) {
    // The line after hello is needed because the last line of a list is never matched.
    tool.WriteFile("other.list", "hello\r\nend\r\n");
    tool.WriteFile("x.ZELT", MakeTable({{HashLabel("hello"), "Hallo"}}));
    const ProcessResult result = RunZelt2txt(
        tool, {"--labels", tool.Path("other.list"), "--output-dir", tool.Path("out"), "x.ZELT"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(tool.ReadFile("out/x.ZELT.txt"), ExportEntry("hello", "Hallo"));
    EXPECT_FALSE(tool.Exists("Parsed/x.ZELT.txt"));
}

TEST_F(Zelt2txtProcess, OutputDirIsCreatedOneLevelOnly) {
    WriteSmallTable("x.ZELT", "Hi");
    // The folder no is missing as well, so such cannot be made inside it.
    const ProcessResult result =
        RunZelt2txt(tool, {"--output-dir", tool.Path("no/such"), "x.ZELT"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "zelt2txt: Invalid filename.\n");
}

TEST_F(Zelt2txtProcess, MissingFileReportsAndExitsOne) {
    const ProcessResult result = RunZelt2txt(tool, {tool.Path("gone.ZELT")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "zelt2txt: Cannot open file \"" + tool.Path("gone.ZELT") +
                              "\". No such file or directory.\n");
}

// An export that would replace the label list, or another table's export from this run, fails
// that table alone; the same table given twice is exported twice.
TEST_F(Zelt2txtProcess, AnExportReplacesNoListAndNoOtherExport) {
    WriteSmallTable("de/menu.ZELT", "Start");
    WriteSmallTable("fr/menu.ZELT", "Commencer");
    WriteSmallTable("items.ZELT", "Key");
    // The fr table would land on the file just written for de/menu.ZELT and is refused, while
    // items.ZELT still gets its export. ./de/menu.ZELT is the first table under another spelling
    // and passes, which is why only one message is expected.
    const ProcessResult twice =
        RunZelt2txt(tool, {"de/menu.ZELT", "fr/menu.ZELT", "items.ZELT", "./de/menu.ZELT"});
    EXPECT_EQ(twice.exitCode, 1);
    EXPECT_EQ(twice.err, "zelt2txt: " + tool.Path("Parsed/menu.ZELT.txt") +
                             ": already holds the export of de/menu.ZELT; give each table of "
                             "one name its own --output-dir.\n");
    EXPECT_EQ(tool.ReadFile("Parsed/menu.ZELT.txt"), ExportEntry("menu.start", "Start"));
    EXPECT_EQ(tool.ReadFile("Parsed/items.ZELT.txt"), ExportEntry("menu.start", "Key"));

    const std::string list = tool.ReadFile("Projects/LabelNames.list");
    // The list now lies exactly where the export of items.ZELT goes, and must come out of the run
    // with its bytes unchanged.
    tool.WriteFile("Parsed/items.ZELT.txt", list);
    const ProcessResult overList = RunZelt2txt(
        tool, {"--labels", "Parsed/items.ZELT.txt", "--output-dir", "Parsed", "items.ZELT"});
    EXPECT_EQ(overList.exitCode, 1);
    EXPECT_EQ(overList.err,
              "zelt2txt: Parsed/items.ZELT.txt: this is the label list, which the "
              "export would replace.\n");
    EXPECT_EQ(tool.ReadFile("Parsed/items.ZELT.txt"), list);

    // An export that is a link to a table of the run, the one it exports or a later one.
    const std::string table = tool.ReadFile("items.ZELT");
    // In the last case the export of a.ZELT would write through the link into items.ZELT, which
    // the run has yet to read.
    const struct {
        std::string link;
        bool symbolic;
        Strings tables;
    } links[] = {
        {"Parsed/items.ZELT.txt", true, {"items.ZELT"}},
        {"Parsed/items.ZELT.txt", false, {"items.ZELT"}},
        {"Parsed/a.ZELT.txt", true, {"a.ZELT", "items.ZELT"}},
    };
    WriteSmallTable("a.ZELT", "A");
    for (const auto& c : links) {
        SCOPED_TRACE(c.link + (c.symbolic ? " (symbolic)" : " (hard)"));
        // Creating a link fails on an existing name, and the first round still finds the list copy
        // here; removing a missing name is no error.
        fs::remove(tool.Path(c.link));
        // A symbolic link can be resolved to its target's path; a hard link has none, so there
        // only the file's identity shows that both names are one file.
        if (c.symbolic)
            fs::create_symlink(tool.Path("items.ZELT"), tool.Path(c.link));
        else
            fs::create_hard_link(tool.Path("items.ZELT"), tool.Path(c.link));
        Strings arguments = {"--output-dir", "Parsed"};
        arguments.insert(arguments.end(), c.tables.begin(), c.tables.end());
        const ProcessResult overTable = RunZelt2txt(tool, arguments);
        EXPECT_EQ(overTable.exitCode, 1);
        EXPECT_EQ(overTable.err.substr(0, overTable.err.find('\n') + 1),
                  "zelt2txt: Parsed/" + fs::path(c.link).filename().string() +
                      ": this is the table items.ZELT, which the export would replace.\n");
        EXPECT_EQ(tool.ReadFile("items.ZELT"), table);
        // Removes the link, not the table. Left in place, Parsed/items.ZELT.txt would make the
        // last case fail for items.ZELT too.
        fs::remove(tool.Path(c.link));
    }
}

TEST_F(Zelt2txtProcess, OneFailingFileAmongSeveral) {
    WriteSmallTable("a.ZELT", "first");
    std::string cut = MakeTable({{HashLabel("menu.start"), ""}, {1u, ""}});
    cut.resize(8 + 8 + 3);
    cut.replace(0, 4, std::string("Hi\0\0", 4));  // the first text, at offset 0
    cut.replace(12, 4, std::string("\0\0\0\0", 4));
    tool.WriteFile("b.ZELT", cut);
    WriteSmallTable("c.ZELT", "third");
    // One table fails at opening and one midway; their messages come in argument order, and c.ZELT
    // is still exported after them.
    const ProcessResult result = RunZelt2txt(tool, {"a.ZELT", "gone.ZELT", "b.ZELT", "c.ZELT"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "zelt2txt: Cannot open file \"gone.ZELT\". No such file or directory.\n"
              "zelt2txt: Entry 2 of 2 lies beyond the end of the file.\n");
    EXPECT_EQ(tool.ReadFile("Parsed/a.ZELT.txt"), ExportEntry("menu.start", "first"));
    EXPECT_EQ(tool.ReadFile("Parsed/b.ZELT.txt"), ExportEntry("menu.start", "Hi"))
        << "the export holds the entries before the failure";
    EXPECT_EQ(tool.ReadFile("Parsed/c.ZELT.txt"), ExportEntry("menu.start", "third"));
}

TEST_F(Zelt2txtProcess, FileStartingWithDashAfterDoubleDash) {
    WriteSmallTable("-dash.ZELT", "Hi");
    // The -- ends the options, so a name with a leading dash is taken as a file.
    const ProcessResult result = RunZelt2txt(tool, {"--rows", "--", "-dash.ZELT"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "menu.start\tHi\n");
}

TEST_F(Zelt2txtProcess, SampleConvertsToTheExpectedExport) {
    // Replaces the list from SetUp, as the expected export depends on the labels of the sample's
    // own list.
    tool.WriteFile("Projects/LabelNames.list",
                   ToolDirFixture::ReadAbsolute(ZELT_SAMPLE_DIR "/Projects/LabelNames.list"));
    const ProcessResult result = RunZelt2txt(tool, {ZELT_SAMPLE_DIR "/sample.ZELT"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(tool.ReadFile("Parsed/sample.ZELT.txt"),
              ToolDirFixture::ReadAbsolute(ZELT_TEST_DATA_DIR "/sample.ZELT.txt"));
}

struct UsageCase {
    std::vector<std::string> arguments;
};

TEST_F(Zelt2txtProcess, UsageErrorsExitTwoWithUsageOnStderr) {
    // In order: no arguments, an unknown option, --labels without its value, an option after the
    // names of --hash, and --rows combined with --output-dir although it writes no export.
    const UsageCase cases[] = {{{}},
                               {{"--bogus", "f"}},
                               {{"f", "--labels"}},
                               {{"--hash", "x", "--rows"}},
                               {{"--rows", "--output-dir", "d", "f"}}};
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const ProcessResult result = RunZelt2txt(tool, c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix.
        EXPECT_EQ(result.err.rfind("zelt2txt: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("\nUsage: zelt2txt"), std::string::npos);
    }
    EXPECT_FALSE(tool.Exists("Parsed"));
}

TEST_F(Zelt2txtProcess, HelpAndVersionGoToStdout) {
    const ProcessResult help = RunZelt2txt(tool, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: zelt2txt [--labels LIST] [--output-dir DIR] FILE...\n", 0),
              0u);
    const ProcessResult version = RunZelt2txt(tool, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "zelt2txt " ZELT_VERSION "\n");
}

TEST_F(Zelt2txtProcess, FailedStdoutWriteExitsOne) {
    // /dev/full accepts the open and refuses writes with ENOSPC, so the error comes up only once
    // the hash is written out.
    const ProcessResult result = RunZelt2txt(tool, {"--hash", "abc"}, "", "/dev/full");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "zelt2txt: Cannot write to standard output. No space left on device.\n");
}

}  // namespace
