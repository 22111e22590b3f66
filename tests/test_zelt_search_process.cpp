// zelt diff and zelt grep as a user runs them: versions of tables and folders compared, lines
// found, what they print and how they exit.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "label_hash.h"
#include "string_table_writer.h"
#include "test_cli_process_run.h"

namespace fs = std::filesystem;

namespace {

// The last line of a list is never used as a name, so last.line shows as its hash.
const std::string kList = "menu.start\r\nmenu.quit\r\nmenu.new\r\nlast.line\r\n";
const std::uint32_t kStart = HashLabel("menu.start");
const std::uint32_t kQuit = HashLabel("menu.quit");
const std::uint32_t kNew = HashLabel("menu.new");
// CRLF closes the last line of the list, yet it still gives no name, so this hash is expected
// wherever a label is printed for it.
const std::uint32_t kUnnamed = HashLabel("last.line");
// The form in which a label without a name is printed and searched: 0x before the digits. The hash
// field of the JSON output has the same digits without the 0x.
const std::string kUnnamedLabel = "0x" + PlainDigits(kUnnamed);

// A table whose entry table stops after the first of its two entries: text must be shorter
// than 7 bytes, or its bytes would make a second entry.
std::string CutTable(const std::string& text) {
    // The header promises two entries while one is added. Readers therefore report entry 1 at
    // offset 16 as lying beyond the end of the file, yet entry 0 can still be read and searched.
    StringTableWriter writer;
    writer.SetRecordCount(2);
    writer.Add(kStart, text);
    return writer.Bytes();
}

// Everything below the folder open as fd, removed through descriptors: the chains below may be
// too deep to be named by one path.
void RemoveBelow(int fd) {
    std::vector<std::string> names;
    // closedir also closes the descriptor that fdopendir took over, so it gets a duplicate and fd
    // stays open for the unlinkat and openat calls below.
    if (DIR* dir = fdopendir(dup(fd))) {
        // Names are gathered before anything is removed, so the folder does not change while
        // readdir walks it. The entries . and .. are left out, or the recursion would climb out of
        // the folder or never end.
        while (const dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    for (const std::string& name : names) {
        // Without AT_REMOVEDIR this removes files and links but fails on a folder, which then
        // falls through to be opened, emptied and removed below.
        if (unlinkat(fd, name.c_str(), 0) == 0) continue;
        const int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (sub < 0) continue;
        // Each level keeps its own descriptor open until the folders below it are gone, so the
        // descriptors in use grow with the depth of the chain. A folder can only be removed once
        // it is empty, hence the recursion before AT_REMOVEDIR.
        RemoveBelow(sub);
        close(sub);
        unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    }
}

// A chain of folders below the folder base whose path below it is length bytes long, made
// folder by folder through descriptors so that it may grow past what one path can name; bytes
// lie in file at its bottom. The chain is removed with the object.
class FolderChain {
  public:
    FolderChain(const std::string& base, std::size_t length, const std::string& file,
                const std::string& bytes)
        : base_(base) {
        int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY);
        for (std::size_t left = length; left > 0;) {
            // A folder name may have at most 255 bytes on the usual Linux file systems. Taking 250
            // when more is left keeps at least 5 bytes for the next name: 256 becomes 250, a slash
            // and 5. Taking 255 would leave only the slash, and the path would end one byte short.
            const std::size_t part = left > 255 ? 250 : left;
            const std::string name(part, 'd');
            path_ += (path_.empty() ? "" : "/") + name;
            if (first_.empty()) first_ = name;
            // The slash before the next name counts towards length too, but the last name has none
            // after it.
            left -= part + (left > part ? 1 : 0);
            mkdirat(fd, name.c_str(), 0755);
            // The next folder is opened relative to its parent, and the parent is closed straight
            // after, so building holds one long-lived descriptor however deep the chain gets.
            const int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
            close(fd);
            fd = sub;
        }
        const int out = openat(fd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A fatal ASSERT returns from the function it stands in, which a constructor does not
        // allow, so this check is an EXPECT and the descriptors below are still closed.
        EXPECT_EQ(write(out, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(out);
        close(fd);
    }
    // A copy would remove the same chain a second time when it is destroyed.
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;
    ~FolderChain() {
        // Only the topmost folder is opened by path, since the full path may be too long for that.
        // The base folder must still exist here; in the tests the chains are locals and go before
        // the fixture's tool directory does.
        const int fd = open((base_ + "/" + first_).c_str(), O_RDONLY | O_DIRECTORY);
        RemoveBelow(fd);
        close(fd);
        rmdir((base_ + "/" + first_).c_str());
    }
    const std::string& Path() const { return path_; }  // below base

  private:
    std::string base_;
    std::string path_;
    // Topmost folder of the chain, at most 255 bytes long. It is all the destructor needs to find
    // the chain again.
    std::string first_;
};

// The longest path the system opens, in bytes (PATH_MAX less its closing NUL).
constexpr std::size_t kLongestPath = 4095;

// Base of all tests here. GoogleTest makes a new object for each test and calls SetUp before its
// body, so the label list is in place before the first run. Runs without --labels take their names
// from this list, and the paths given to the tool are relative to the tool directory.
class ZeltSearchProcess : public ::testing::Test {
  protected:
    void SetUp() override { tool.WriteFile("Projects/LabelNames.list", kList); }

    // A game update: one table changed, one gone, one new, one the same.
    void WriteUpdate() {
        // The two menu tables differ in the case of their extension and must still be paired; the
        // report uses the name from v2. menu.quit stands twice here and once in v2, so the first
        // is paired and the second, index 3, counts as removed. The byte C3 before a space is not
        // valid UTF-8, nor is C4 in v2.
        tool.WriteFile("v1/menu.ZELT", MakeTable({{kStart, "Start"},
                                                  {kQuit, "Quit"},
                                                  {kUnnamed, "bad \xC3 byte"},
                                                  {kQuit, "Quit again"}}));
        tool.WriteFile("v2/menu.zelt", MakeTable({{kStart, "Begin\r\nnow"},
                                                  {kQuit, "Quit"},
                                                  {kNew, "New"},
                                                  {kUnnamed, "bad \xC4 byte"}}));
        tool.WriteFile("v1/gone.ZELT", MakeTable({{kQuit, "Bye"}}));
        tool.WriteFile("v2/added.ZELT", MakeTable({{kStart, "Hello"}}));
        tool.WriteFile("v1/sub/same.ZELT", MakeTable({{kStart, "x"}}));
        tool.WriteFile("v2/sub/same.ZELT", MakeTable({{kStart, "x"}}));
    }

    ToolDirFixture tool;
};

// Folders are paired by relative path and reported in path order, with the tables of subfolders
// named by their path. The totals are the sums of the four headings: Hello and New added, Bye and
// the second menu.quit removed, two texts of menu.zelt changed.
TEST_F(ZeltSearchProcess, DiffOfTwoFoldersAsText) {
    WriteUpdate();
    // One job and four jobs must print the same bytes, so the order of the report may not depend
    // on which table is finished first.
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        const ProcessResult result = RunZelt(tool, {"diff", "-j", jobs, "v1", "v2"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "");
        // Texts are printed escaped, so a line break or a tab inside one cannot split a line or a
        // column. Within menu.zelt the lines of different kinds are mixed by their place in the
        // tables, not grouped as in JSON.
        EXPECT_EQ(result.out,
                  "== added.ZELT (new table): 1 added, 0 removed, 0 changed, 0 moved\n"
                  "+menu.start\tHello\n"
                  "== gone.ZELT (table removed): 0 added, 1 removed, 0 changed, 0 moved\n"
                  "-menu.quit\tBye\n"
                  "== menu.zelt: 1 added, 1 removed, 2 changed, 0 moved\n"
                  "~menu.start\tStart\tBegin\\r\\nnow\n"
                  "+menu.new\tNew\n"
                  "~" +
                      kUnnamedLabel +
                      "\tbad \\xC3 byte\tbad \\xC4 byte\n"
                      "-menu.quit\tQuit again\n"
                      "== sub/same.ZELT: 0 added, 0 removed, 0 changed, 0 moved\n"
                      "== total: 4 tables, 3 with differences, 0 failed: 2 added, 2 removed, 2 "
                      "changed, 0 moved\n");
    }
}

TEST_F(ZeltSearchProcess, DiffAsJsonKeepsBytesThatAreNotUtf8AsHex) {
    WriteUpdate();
    const ProcessResult result = RunZelt(tool, {"diff", "--format", "json", "v1", "v2"});
    EXPECT_EQ(result.exitCode, 1);
    // Builds one element of a JSON list. The rest is pasted in as it is, so callers pass members
    // that are already quoted and escaped.
    const auto entry = [](std::uint32_t hash, const std::string& label, const std::string& rest) {
        return "  {\"hash\": \"" + PlainDigits(hash) + "\", \"label\": \"" + label + "\", " + rest +
               "}";
    };
    // A text that is not UTF-8 cannot stand in a JSON string, so its member becomes old_bytes or
    // new_bytes with two hex digits a byte: "bad " is 62616420, then c3, then " byte" is
    // 2062797465. Unlike the text report, JSON gives the indexes, old and new for a change.
    EXPECT_EQ(result.out,
              "[\n"
              "{\"table\": \"added.ZELT\", \"status\": \"added\",\n"
              " \"added\": [\n" +
                  entry(kStart, "menu.start", "\"index\": 0, \"text\": \"Hello\"") +
                  "\n ],\n"
                  " \"removed\": [],\n"
                  " \"changed\": [],\n"
                  " \"moved\": 0},\n"
                  "{\"table\": \"gone.ZELT\", \"status\": \"removed\",\n"
                  " \"added\": [],\n"
                  " \"removed\": [\n" +
                  entry(kQuit, "menu.quit", "\"index\": 0, \"text\": \"Bye\"") +
                  "\n ],\n"
                  " \"changed\": [],\n"
                  " \"moved\": 0},\n"
                  "{\"table\": \"menu.zelt\", \"status\": \"changed\",\n"
                  " \"added\": [\n" +
                  entry(kNew, "menu.new", "\"index\": 2, \"text\": \"New\"") +
                  "\n ],\n"
                  " \"removed\": [\n" +
                  entry(kQuit, "menu.quit", "\"index\": 3, \"text\": \"Quit again\"") +
                  "\n ],\n"
                  " \"changed\": [\n" +
                  entry(kStart, "menu.start",
                        "\"old_index\": 0, \"new_index\": 0, \"old\": \"Start\", \"new\": "
                        "\"Begin\\r\\nnow\"") +
                  ",\n" +
                  entry(kUnnamed, kUnnamedLabel,
                        "\"old_index\": 2, \"new_index\": 3, \"old_bytes\": "
                        "\"62616420c32062797465\", \"new_bytes\": \"62616420c42062797465\"") +
                  "\n ],\n"
                  " \"moved\": 0},\n"
                  "{\"table\": \"sub/same.ZELT\", \"status\": \"same\",\n"
                  " \"added\": [],\n"
                  " \"removed\": [],\n"
                  " \"changed\": [],\n"
                  " \"moved\": 0}\n"
                  "]\n");
}

// Labels are list lines as stored: escaped in text, as hex in JSON when they are not UTF-8.
TEST_F(ZeltSearchProcess, LabelsOfEveryKindAreWrittenInTheirPlace) {
    // The line "end" is there to be the last one, which gives no name; without it the label
    // holding the byte FF would be the last line and show as a hash.
    tool.WriteFile("odd.list", "tab\tname\r\nbad\xFFname\r\nend\r\n");
    const std::uint32_t tab = HashLabel("tab\tname");
    const std::uint32_t bad = HashLabel("bad\xFFname");
    tool.WriteFile("a.ZELT", MakeTable({{tab, "x"}}));
    tool.WriteFile("b.ZELT", MakeTable({{bad, "y"}}));
    const ProcessResult text = RunZelt(tool, {"diff", "--labels", "odd.list", "a.ZELT", "b.ZELT"});
    // In text output a tab in a label is escaped, as it would otherwise look like the end of the
    // column, while the byte FF goes out unchanged. Cutting at the total leaves only the part on
    // this table.
    EXPECT_EQ(text.out.substr(0, text.out.find("== total")),
              "== b.ZELT: 1 added, 1 removed, 0 changed, 0 moved\n"
              "-tab\\tname\tx\n"
              "+bad\xFFname\ty\n");
    const ProcessResult json =
        RunZelt(tool, {"diff", "--format", "json", "--labels", "odd.list", "a.ZELT", "b.ZELT"});
    // The label moves to label_bytes as hex, with ff between 626164 (bad) and 6e616d65 (name),
    // while the text next to it is valid and stays a plain string.
    EXPECT_NE(json.out.find("{\"hash\": \"" + PlainDigits(bad) +
                            "\", \"label_bytes\": \"626164ff6e616d65\", \"index\": 0, "
                            "\"text\": \"y\"}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"label\": \"tab\\tname\""), std::string::npos) << json.out;
    const ProcessResult found = RunZelt(tool, {"grep", "--labels", "odd.list", "y", "b.ZELT"});
    EXPECT_EQ(found.out, "b.ZELT:0:bad\xFFname\ty\n");
}

// The exit code tells 0 for no differences, 1 for differences and 2 for trouble, and trouble wins
// when there are differences as well. Two tables given directly are headed by the bare file name
// of NEW, without its folder.
TEST_F(ZeltSearchProcess, DiffExitsAsDiffDoes) {
    WriteUpdate();
    tool.WriteFile("cut/menu.ZELT", CutTable("Start"));
    tool.WriteFile("cut/sub/same.ZELT", MakeTable({{kStart, "y"}}));
    // A file that is not a table makes the folder exist while it holds no tables, which is a
    // different failure from a missing folder.
    tool.WriteFile("empty/readme.txt", "no tables here");
    tool.WriteFile("plain.ZELT", MakeTable({{kStart, "x"}}));
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string out;  // its first line
        std::string err;
    } cases[] = {
        {{"diff", "v1/sub/same.ZELT", "v2/sub/same.ZELT"},
         0,
         "== same.ZELT: 0 added, 0 removed, 0 changed, 0 moved",
         ""},
        {{"diff", "v1/menu.ZELT", "v2/menu.zelt"},
         1,
         "== menu.zelt: 1 added, 1 removed, 2 changed, 0 moved",
         ""},
        // A damaged table fails alone: the other pairs are still compared and reported.
        {{"diff", "v1", "cut"},
         2,
         "== gone.ZELT (table removed): 0 added, 1 removed, 0 changed, 0 moved",
         "zelt: cut/menu.ZELT: entry 1 (offset 16): lies beyond the end of the file (record "
         "count 2)\n"},
        {{"diff", "v1/menu.ZELT", "missing.ZELT"},
         2,
         "== missing.ZELT: failed",
         "zelt: missing.ZELT: cannot open: No such file or directory\n"},
        {{"diff", "v1", "missing"},
         2,
         "",
         "zelt: missing: cannot open: No such file or directory\n"},
        // A side whose tables are not known pairs nothing: no table counts as added or removed.
        {{"diff", "v1", "empty"},
         2,
         "== total: 0 tables, 0 with differences, 0 failed: 0 added, 0 removed, 0 changed, 0 "
         "moved",
         "zelt: empty: no string tables (*.zelt) below this folder\n"},
        {{"diff", "v1", "plain.ZELT"},
         2,
         "",
         "zelt diff: OLD and NEW must both be tables or both be folders (see zelt diff --help)\n"},
        {{"diff", "--format", "xml", "v1", "v2"},
         2,
         "",
         "zelt diff: unknown format 'xml': text, json (see zelt diff --help)\n"},
        {{"diff", "v1"},
         2,
         "",
         "zelt diff: OLD and NEW are needed, and no more (see zelt diff --help)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const ProcessResult result = RunZelt(tool, c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        // Only the first line is compared. Where nothing is printed, find gives npos and substr
        // takes the whole, empty output.
        EXPECT_EQ(result.out.substr(0, result.out.find('\n')), c.out);
        EXPECT_EQ(result.err, c.err);
    }
    // The table above checks only the first line of this run; here the rest is checked. Of three
    // pairs, gone.ZELT and sub/same.ZELT differ and menu.ZELT fails, which gives the 3, 2 and 1 of
    // the total.
    const ProcessResult cut = RunZelt(tool, {"diff", "v1", "cut"});
    EXPECT_NE(cut.out.find("== menu.ZELT: failed\n"), std::string::npos);
    EXPECT_NE(cut.out.find("== sub/same.ZELT: 0 added, 0 removed, 1 changed, 0 moved\n"
                           "~menu.start\tx\ty\n"),
              std::string::npos);
    EXPECT_NE(cut.out.find("== total: 3 tables, 2 with differences, 1 failed: "),
              std::string::npos);
}

// A folder that cannot be read, deep inside OLD, is told by its path; its tables are neither
// added nor removed, and the rest is still compared. Given by its full path, OLD's copy of the
// chain is too long to open, NEW's (given from the tool directory) is not.
TEST_F(ZeltSearchProcess, DiffGoesOnPastAFolderItCannotRead) {
    tool.WriteFile("v1/a.ZELT", MakeTable({{kStart, "old"}}));
    tool.WriteFile("v2/a.ZELT", MakeTable({{kStart, "new"}}));
    // Makes NEW's table path exactly as long as the system allows: v2, a slash, 4085 bytes of
    // folders, a slash and t.ZELT come to 4095. The chain is then 16 folders of 250 bytes and one
    // of 69, with 16 slashes between them.
    const std::size_t length = kLongestPath - std::string("v2//t.ZELT").size();
    // OLD's bottom folder must come to at least 4096 bytes, so the full path of v1 with its slash
    // needs 11 or more. With a shorter tool directory the folder would open and the test would
    // show nothing.
    ASSERT_GE(tool.Path("v1/").size() + length, kLongestPath + 1);
    const FolderChain oldChain(tool.Path("v1"), length, "t.ZELT", MakeTable({{kQuit, "q"}}));
    const FolderChain newChain(tool.Path("v2"), length, "t.ZELT", MakeTable({{kQuit, "q"}}));
    const ProcessResult result = RunZelt(tool, {"diff", tool.Path("v1"), "v2"});
    EXPECT_EQ(result.exitCode, 2);
    // The t.ZELT at the bottom of NEW is missing from the report and from the total of 1 table.
    // Counting it as added would be wrong, since OLD's copy merely could not be reached.
    EXPECT_EQ(result.out,
              "== a.ZELT: 0 added, 0 removed, 1 changed, 0 moved\n"
              "~menu.start\told\tnew\n"
              "== total: 1 table, 1 with differences, 0 failed: 0 added, 0 removed, 1 changed, "
              "0 moved\n");
    // The path in the message is over four thousand bytes long, so only its start and the reason
    // at its end are compared.
    EXPECT_TRUE(result.err.starts_with("zelt: " + tool.Path("v1/")));
    EXPECT_TRUE(result.err.ends_with(": cannot open: File name too long\n"));
}

TEST_F(ZeltSearchProcess, DiffListsMovesOnlyWhenAsked) {
    // From s, q, n to q, n, s only menu.start counts as moved: the other two keep their order,
    // though their indexes shift by one. The listed line gives its old index 0 and its new index
    // 2. Moves alone are enough for exit code 1, whether listed or not.
    tool.WriteFile("a.ZELT", MakeTable({{kStart, "s"}, {kQuit, "q"}, {kNew, "n"}}));
    tool.WriteFile("b.ZELT", MakeTable({{kQuit, "q"}, {kNew, "n"}, {kStart, "s"}}));
    const ProcessResult counted = RunZelt(tool, {"diff", "a.ZELT", "b.ZELT"});
    EXPECT_EQ(counted.exitCode, 1);
    EXPECT_EQ(counted.out.substr(0, counted.out.find("== total")),
              "== b.ZELT: 0 added, 0 removed, 0 changed, 1 moved\n");
    const ProcessResult listed = RunZelt(tool, {"diff", "--moves", "a.ZELT", "b.ZELT"});
    EXPECT_EQ(listed.out.substr(0, listed.out.find("== total")),
              "== b.ZELT: 0 added, 0 removed, 0 changed, 1 moved\n>menu.start\t0\t2\n");
}

class ZeltGrepProcess : public ZeltSearchProcess {
  protected:
    void SetUp() override {
        // This override replaces the base SetUp, so it has to call it, or the list of label names
        // would not be written.
        ZeltSearchProcess::SetUp();
        // The indexes 0 to 3 of these entries appear in the expected lines. One text is Cyrillic,
        // for ignoring case beyond ASCII, and one holds a byte that is not UTF-8, for matching
        // around it.
        tool.WriteFile("menu.ZELT", MakeTable({{kStart, "Start the journey"},
                                               {kQuit, "Quit\r\nto desktop"},
                                               {kUnnamed, "Ключ от таверны"},
                                               {kNew, "not \xC3 UTF-8, a key"}}));
        tool.WriteFile("game/items.ZELT", MakeTable({{kNew, "A rusty КЛЮЧ"}, {kQuit, "quit"}}));
        tool.WriteFile("game/cut.ZELT", CutTable("a key"));
    }
};

// Patterns are matched against the texts as stored, while the lines printed are escaped: the
// pattern with \r\n finds a real line break, and the byte C3 given raw is shown as \xC3.
TEST_F(ZeltGrepProcess, PrintsOneLinePerMatchingEntry) {
    const std::string unnamed = "menu.ZELT:2:" + kUnnamedLabel + "\tКлюч от таверны\n";
    // With -F the dot is a plain character: as a regular expression o.d would match in "to
    // desktop", so finding nothing proves the difference. With -c entries are counted, not places:
    // t is in entries 0, 1 and 3, but the Cyrillic letter like it in entry 2 does not count. A
    // count of 0 is still printed, with exit code 1.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string out;
    } cases[] = {
        {{"journey"}, 0, "menu.ZELT:0:menu.start\tStart the journey\n"},
        {{"Quit\\r\\nto"}, 0, "menu.ZELT:1:menu.quit\tQuit\\r\\nto desktop\n"},
        {{"-i", "ключ"}, 0, unnamed},
        {{"[Кк]люч"}, 0, unnamed},
        {{"a key$"}, 0, "menu.ZELT:3:menu.new\tnot \\xC3 UTF-8, a key\n"},
        {{"-F", "\xC3 UTF"}, 0, "menu.ZELT:3:menu.new\tnot \\xC3 UTF-8, a key\n"},
        {{"-F", "o.d"}, 1, ""},
        {{"--label", "^menu\\.(start|quit)$"},
         0,
         "menu.ZELT:0:menu.start\tStart the journey\n"
         "menu.ZELT:1:menu.quit\tQuit\\r\\nto desktop\n"},
        {{"--label", "-F", kUnnamedLabel}, 0, unnamed},
        {{"-c", "t"}, 0, "menu.ZELT:3\n"},
        {{"-c", "zzz"}, 1, "menu.ZELT:0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // The options and the pattern come from the case and the table goes last, so each case is
        // a full command line without its FILE.
        std::vector<std::string> arguments = {"grep"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.push_back("menu.ZELT");
        const ProcessResult result = RunZelt(tool, arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
}

// Matches are found here, yet the exit code is 2, as trouble outranks a match. The damaged table
// also gives the match in its readable entry 0.
TEST_F(ZeltGrepProcess, TroubleExitsTwoAndTheOtherTablesAreStillSearched) {
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        const ProcessResult result =
            RunZelt(tool, {"grep", "-j", jobs, "-i", "key|ключ", "game", "menu.ZELT", "gone.ZELT"});
        EXPECT_EQ(result.exitCode, 2);
        // Results follow the order of the arguments, and path order within a folder, with one job
        // or four. КЛЮЧ is found by the lower-case pattern because of -i.
        EXPECT_EQ(result.out,
                  "game/cut.ZELT:0:menu.start\ta key\n"
                  "game/items.ZELT:0:menu.new\tA rusty КЛЮЧ\n"
                  "menu.ZELT:2:" +
                      kUnnamedLabel +
                      "\tКлюч от таверны\n"
                      "menu.ZELT:3:menu.new\tnot \\xC3 UTF-8, a key\n");
        EXPECT_EQ(result.err,
                  "zelt: game/cut.ZELT: entry 1 (offset 16): lies beyond the end of the file "
                  "(record count 2)\n"
                  "zelt: gone.ZELT: cannot open: No such file or directory\n");
    }
    // The damaged table is still counted. The other has 0, since the pattern is now only the Latin
    // word and the run has no -i.
    const ProcessResult counted = RunZelt(tool, {"grep", "-c", "key", "game"});
    EXPECT_EQ(counted.exitCode, 2);
    EXPECT_EQ(counted.out, "game/cut.ZELT:1\ngame/items.ZELT:0\n");
}

// Folders that cannot be read are told by their paths, in path order, and every folder beside
// them is still searched, whichever order the system lists them in.
TEST_F(ZeltGrepProcess, FoldersThatCannotBeReadStopNoOtherFolder) {
    std::string expected;
    // Ten folders with two blocked between them leave readable ones before, between and after, so
    // a search that stopped at a failure would lose some of the expected lines.
    for (char c = 'a'; c <= 'j'; ++c) {
        const std::string name = std::string("deep/") + c + "/t.ZELT";
        tool.WriteFile(name, MakeTable({{kStart, "a key"}}));
        if (c != 'b' && c != 'e') expected += name + ":0:menu.start\ta key\n";
    }
    fs::permissions(tool.Path("deep/b"), fs::perms::none);
    fs::permissions(tool.Path("deep/e"), fs::perms::none);
    // Modes do not hold back root, so the tool has to run as a user bound by them. When that
    // cannot be done there is no result, and the test is skipped below.
    const std::optional<ProcessResult> run = RunZeltBoundByModes(tool, {"grep", "key", "deep"});
    // The modes are given back before the skip, which returns from the test at once; otherwise the
    // folders would stay closed to whoever cleans up the tool directory.
    fs::permissions(tool.Path("deep/b"), fs::perms::owner_all);
    fs::permissions(tool.Path("deep/e"), fs::perms::owner_all);
    if (!run) GTEST_SKIP() << "nobody cannot reach the tool directory";
    const ProcessResult& result = *run;
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err,
              "zelt: deep/b: cannot open: Permission denied\n"
              "zelt: deep/e: cannot open: Permission denied\n");
}

// A table cut short inside its last text: what it holds is still searched and compared, but it
// is damaged, which is trouble.
TEST_F(ZeltGrepProcess, TextsCutOffAreTrouble) {
    std::string cut = MakeTable({{kStart, "Start"}, {kQuit, "Quit the game"}});
    // The last text is "Quit the game", 13 bytes and its NUL. Taking off 6 of these 14 bytes
    // leaves the 8 of "Quit the", with no NUL to end it.
    cut.resize(cut.size() - 6);
    tool.WriteFile("cut.ZELT", cut);
    tool.WriteFile("whole.ZELT", MakeTable({{kStart, "Start"}, {kQuit, "Quit the game"}}));
    // Both commands give the same account of the damage and differ only in what they say they did
    // with the texts.
    const std::string damage =
        "zelt: cut.ZELT: damaged: 1 text runs to the end of the file with no NUL to close it; ";
    const struct {
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
    } cases[] = {
        {{"grep", "Quit", "cut.ZELT"},
         "cut.ZELT:1:menu.quit\tQuit the\n",
         damage + "searched as the window reads them (zelt verify tells more)\n"},
        {{"diff", "whole.ZELT", "cut.ZELT"},
         "== cut.ZELT: 0 added, 0 removed, 1 changed, 0 moved\n"
         "~menu.quit\tQuit the game\tQuit the\n"
         "== total: 1 table, 1 with differences, 0 failed: 0 added, 0 removed, 1 changed, "
         "0 moved\n",
         damage + "compared as the window reads them (zelt verify tells more)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const ProcessResult result = RunZelt(tool, c.arguments);
        // Alone, the match would give 0 and the changed text 1; the damage raises both to 2,
        // though the normal output is complete.
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

TEST_F(ZeltGrepProcess, APatternThatDoesNotCompileIsTroubleBeforeAnyTable) {
    // gone.ZELT does not exist, but only the pattern is complained about, which shows that no
    // table was opened before the pattern was compiled.
    const ProcessResult result = RunZelt(tool, {"grep", "Quit(to", "menu.ZELT", "gone.ZELT"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "zelt: pattern 'Quit(to' at the end: missing ): Quit(to\n");
    const ProcessResult usage = RunZelt(tool, {"grep", "Quit"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.err, "zelt grep: no FILE or DIR given (see zelt grep --help)\n");
    // A list that was asked for and cannot be opened ends the run before the search: menu.ZELT
    // does hold Quit, yet nothing is printed.
    const ProcessResult list =
        RunZelt(tool, {"grep", "--labels", "gone.list", "Quit", "menu.ZELT"});
    EXPECT_EQ(list.exitCode, 2);
    EXPECT_EQ(list.out, "");
    EXPECT_EQ(list.err, "zelt: gone.list: cannot open: No such file or directory\n");
}

// On Linux every write to /dev/full fails for lack of space. Both commands have something to
// print, a match and a set of differences, and their usual 0 and 1 must give way to 2.
TEST_F(ZeltGrepProcess, OutputThatCannotBeWrittenIsTrouble) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"grep", "journey", "menu.ZELT"},
          std::vector<std::string>{"diff", "menu.ZELT", "game/items.ZELT"}}) {
        SCOPED_TRACE(arguments[0]);
        const ProcessResult result = RunProgram(tool, "zelt", arguments, "", "/dev/full");
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err, "zelt: standard output: cannot write: No space left on device\n");
    }
}

// The texts read as zelt2txt --rows shows them. On copies of the bundled sample: other tests
// may hold the sample itself locked.
TEST_F(ZeltGrepProcess, ShowsTextsAsTheRowsDo) {
    tool.WriteFile("sample.ZELT",
                   ToolDirFixture::ReadAbsolute(std::string(ZELT_SAMPLE_DIR) + "/sample.ZELT"));
    tool.WriteFile("sample.list", ToolDirFixture::ReadAbsolute(std::string(ZELT_SAMPLE_DIR) +
                                                               "/Projects/LabelNames.list"));
    const ProcessResult rows =
        RunZelt2txt(tool, {"--rows", "--labels", "sample.list", "sample.ZELT"});
    // The expected output is built from these rows, so the test stops here if they could not be
    // made.
    ASSERT_EQ(rows.exitCode, 0);
    std::istringstream lines(rows.out);
    std::string expected;
    int index = 0;
    // Every row stands for one entry in table order, so the line number is the entry's index.
    // getline drops the newline, which is put back after the file name and index are set in front.
    for (std::string line; std::getline(lines, line); ++index)
        expected += "sample.ZELT:" + std::to_string(index) + ":" + line + "\n";
    const ProcessResult all = RunZelt(tool, {"grep", "--labels", "sample.list", "", "sample.ZELT"});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_EQ(all.err, "");
    EXPECT_EQ(all.out, expected);
}

}  // namespace
