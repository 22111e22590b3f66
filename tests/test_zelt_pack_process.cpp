// zelt export and pack as a translator runs them, with the tools translators use on the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "label_hash.h"
#include "string_table_writer.h"
#include "test_cli_process_run.h"
#include "translation_fixtures.h"

namespace {

namespace fs = std::filesystem;

const std::uint32_t kStart = HashLabel("menu.start");
const std::uint32_t kQuit = HashLabel("menu.quit");
const std::uint32_t kLetter = HashLabel("item.letter");

// What trips translation files up: separators, quotes, formulas, line ends, control
// characters, a hash twice with the same text, a text shared by two labels, invalid UTF-8.
std::string TrickyTable() {
    return MakeTable({{kStart, "Start, \"now\""},
                      {kLetter, "Dear Mira,\r\nthe bridge is open."},
                      {kQuit, "=SUM(A1)"},
                      {7, "Quit"},
                      {8, "Quit"},
                      {kStart, "Start, \"now\""},
                      {9, "tab\there\x01\x0B\x7F"},
                      {10, ""},
                      {11, "\xC3\x28"},
                      {12, "two\nlines\n"},
                      {13, "back\\slash"},
                      {14, "-minus"}});
}

class ZeltPack : public ::testing::Test {
  protected:
    void SetUp() override {
        tool.WriteFile("Projects/LabelNames.list", std::string(kTranslationList));
    }

    ProcessResult Export(const std::string& format, const std::string& table = "t.ZELT") {
        return RunZelt(tool, {"export", "--format", format, table});
    }
    ProcessResult Pack(const std::string& translation, const std::string& out,
                       std::vector<std::string> more = {}) {
        std::vector<std::string> arguments = {"pack", "--template", "t.ZELT", "-o", out};
        arguments.insert(arguments.end(), more.begin(), more.end());
        arguments.push_back(translation);
        return RunZelt(tool, arguments);
    }

    ToolDirFixture tool;
};

// msgfmt --check may only ask for the header fields a translator fills in.
void ExpectMsgfmtAccepts(const ToolDirFixture& tool, const std::string& file) {
    SCOPED_TRACE(file);
    const ProcessResult check = RunInstalled(tool, "msgfmt", {"--check", "-o", "/dev/null", file});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    for (std::size_t start = 0; start < check.err.size();) {
        const std::size_t end = check.err.find('\n', start);
        const std::string line = check.err.substr(start, end - start);
        EXPECT_NE(line.find("still has the initial default value"), std::string::npos) << line;
        start = end + 1;
    }
}

TEST_F(ZeltPack, TranslationToolsAcceptWhatZeltWrites) {
    const std::string table = TrickyTable();
    tool.WriteFile("t.ZELT", table);
    for (const char* format : {"po", "pot", "csv", "json"}) {
        const ProcessResult result = Export(format);
        EXPECT_EQ(result.exitCode, 0) << result.err;
    }
    ExpectMsgfmtAccepts(tool, "t.ZELT.po");
    ExpectMsgfmtAccepts(tool, "t.ZELT.pot");

    const ProcessResult converted = RunInstalled(tool, "csv2po", {"t.ZELT.csv", "from-csv.po"});
    EXPECT_EQ(converted.exitCode, 0) << converted.err;
    const std::string fromCsv = tool.ReadFile("from-csv.po");
    for (const int index : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11})
        EXPECT_NE(fromCsv.find("#: t.ZELT:" + std::to_string(index) + "\n"), std::string::npos)
            << "entry " << index << " in what csv2po made of the csv";

    // Python's csv module reads every source as the JSON export has it, and what it writes back
    // with each source copied as the translation packs into the very same table.
    const ProcessResult copied =
        RunInstalled(tool, "python3",
                     {std::string(ZELT_TEST_DATA_DIR) + "/csv_copy_source.py", "t.ZELT.csv",
                      "t.ZELT.json", "copied.csv"});
    EXPECT_EQ(copied.exitCode, 0) << copied.err;
    EXPECT_EQ(copied.out, "10\n");
    const ProcessResult packed = Pack("copied.csv", "new.ZELT");
    EXPECT_EQ(packed.exitCode, 0) << packed.err;
    EXPECT_EQ(packed.err, "translated 10 of 12 entries\n");
    EXPECT_EQ(tool.ReadFile("new.ZELT"), table);
}

// gettext's tools refuse a whole PO file over one string with EOT, their context separator:
// a table with such a text, or such a label name, still gives a PO that msgfmt and msgmerge
// take.
TEST_F(ZeltPack, GettextTakesThePoOfATableWithAnEotInATextOrALabel) {
    tool.WriteFile("Projects/LabelNames.list", "menu.start\nmenu.quit\nctl \x04 name\n\n");
    tool.WriteFile("t.ZELT", MakeTable({{kStart, "Start"},
                                        {kQuit, "colour \x04 Quit"},
                                        {HashLabel("ctl \x04 name"), "Named"}}));
    for (const char* format : {"po", "pot"}) ASSERT_EQ(Export(format).exitCode, 0);
    ExpectMsgfmtAccepts(tool, "t.ZELT.po");
    const ProcessResult merged =
        RunInstalled(tool, "msgmerge", {"--quiet", "-o", "merged.po", "t.ZELT.po", "t.ZELT.pot"});
    EXPECT_EQ(merged.exitCode, 0) << merged.err;
    const ProcessResult packed = Pack("merged.po", "new.ZELT");
    EXPECT_EQ(packed.exitCode, 0) << packed.err;
    EXPECT_EQ(tool.ReadFile("new.ZELT"), tool.ReadFile("t.ZELT"));
}

// translate-toolkit reads PO for csv2po and many editors: its podebug, copying each source
// into the translation, must give back the control bytes as they were.
TEST_F(ZeltPack, TranslateToolkitCarriesControlBytesThroughPo) {
    const std::string table = TrickyTable();
    tool.WriteFile("t.ZELT", table);
    ASSERT_EQ(Export("po").exitCode, 0);
    const ProcessResult copied =
        RunInstalled(tool, "podebug", {"--rewrite=en", "t.ZELT.po", "copied.po"});
    ASSERT_EQ(copied.exitCode, 0) << copied.err;
    const ProcessResult packed = Pack("copied.po", "new.ZELT");
    EXPECT_EQ(packed.exitCode, 0) << packed.err;
    EXPECT_EQ(tool.ReadFile("new.ZELT"), table);
}

// The spreadsheet route: the CSV export through csv2po, each source copied by msgen. The CSV
// export's apostrophe before "=SUM(A1)" and "-minus" comes along in msgid and msgstr.
TEST_F(ZeltPack, TheCsvToPoRouteKeepsTextsThatLookLikeFormulas) {
    const std::string table = TrickyTable();
    tool.WriteFile("t.ZELT", table);
    ASSERT_EQ(Export("csv").exitCode, 0);
    const ProcessResult converted = RunInstalled(tool, "csv2po", {"t.ZELT.csv", "from-csv.po"});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    const ProcessResult copied = RunInstalled(tool, "msgen", {"-o", "en.po", "from-csv.po"});
    ASSERT_EQ(copied.exitCode, 0) << copied.err;
    ASSERT_NE(tool.ReadFile("en.po").find("msgstr \"'=SUM(A1)\""), std::string::npos);
    const ProcessResult packed = Pack("en.po", "new.ZELT");
    EXPECT_EQ(packed.exitCode, 0) << packed.err;
    EXPECT_EQ(tool.ReadFile("new.ZELT"), table);
}

// A name with blanks and a ":2" in it: the '#:' lines must still read as one reference each,
// also after msgcat has read and written the file.
TEST_F(ZeltPack, ATableNameWithBlanksReadsAsOneReference) {
    const std::string table = TrickyTable();
    tool.WriteFile("act 1:2 intro.ZELT", table);
    ASSERT_EQ(Export("po", "act 1:2 intro.ZELT").exitCode, 0);
    ExpectMsgfmtAccepts(tool, "act 1:2 intro.ZELT.po");
    const ProcessResult cat =
        RunInstalled(tool, "msgcat", {"-o", "again.po", "act 1:2 intro.ZELT.po"});
    ASSERT_EQ(cat.exitCode, 0) << cat.err;
    for (const char* po : {"act 1:2 intro.ZELT.po", "again.po"}) {
        SCOPED_TRACE(po);
        const ProcessResult packed =
            RunZelt(tool, {"pack", "--template", "act 1:2 intro.ZELT", "-o", "new.ZELT", po});
        EXPECT_EQ(packed.exitCode, 0) << packed.err;
        EXPECT_EQ(tool.ReadFile("new.ZELT"), table);
    }
}

TEST_F(ZeltPack, MsgmergeCarriesATranslationToTheNextGameVersion) {
    tool.WriteFile("t.ZELT",
                   MakeTable({{kStart, "Start"}, {kLetter, "Dear Mira,\r\nthe bridge."}}));
    ASSERT_EQ(Export("po").exitCode, 0);
    std::string po = tool.ReadFile("t.ZELT.po");
    const auto translate = [&](const std::string& msgid, const std::string& msgstr) {
        const std::size_t at = po.find(msgid + "msgstr \"\"\n");
        ASSERT_NE(at, std::string::npos) << msgid;
        po.replace(at + msgid.size(), 10, "msgstr " + msgstr + "\n");
    };
    translate("msgid \"Start\"\n", "\"Los\"");
    translate("\"the bridge.\"\n", "\"\"\n\"Liebe Mira,\\n\"\n\"die Brücke.\"");
    tool.WriteFile("de.po", po);
    ExpectMsgfmtAccepts(tool, "de.po");

    // The next version: a new entry first, the letter's text changed, Start as it was.
    tool.WriteFile("v2/t.ZELT", MakeTable({{kQuit, "Quit"},
                                           {kStart, "Start"},
                                           {kLetter, "Dear Mira,\r\nthe bridge is open."}}));
    ASSERT_EQ(
        RunZelt(tool, {"export", "--format", "pot", "--output-dir", "v2", "v2/t.ZELT"}).exitCode,
        0);
    const ProcessResult merged =
        RunInstalled(tool, "msgmerge", {"--quiet", "-o", "de2.po", "de.po", "v2/t.ZELT.pot"});
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    const ProcessResult packed =
        RunZelt(tool, {"pack", "--template", "v2/t.ZELT", "-o", "v2/de.ZELT", "de2.po"});
    EXPECT_EQ(packed.exitCode, 0) << packed.err;
    EXPECT_EQ(packed.err, "translated 1 of 3 entries\n") << "the changed letter is fuzzy, not used";
    EXPECT_EQ(
        ReadEntries(tool.ReadFile("v2/de.ZELT")),
        (std::vector<ReadEntry>{
            {kQuit, "Quit"}, {kStart, "Los"}, {kLetter, "Dear Mira,\r\nthe bridge is open."}}));
}

TEST_F(ZeltPack, RowsThatCannotBePlacedFailThePackAndWriteNothing) {
    const std::string table = MakeTable({{kStart, "Start"}, {kQuit, "Quit"}});
    tool.WriteFile("t.ZELT", table);
    tool.WriteFile("new.ZELT", "an earlier table");
    tool.WriteFile("tr.json",
                   "[\n{\"index\": 0, \"translation\": \"Los\"},\n"
                   "{\"index\": 1, \"hash\": \"0000002A\", \"translation\": \"Ende\"},\n"
                   "{\"index\": 5, \"translation\": \"?\"}\n]\n");
    const std::string report =
        "translated 1 of 2 entries\n"
        "zelt: tr.json:3: entry 1: hash 0x0000002A does not match the template's 0x" +
        PlainDigits(kQuit) +
        " (menu.quit): a translation of another table?\n"
        "zelt: tr.json:4: entry 5 is not in the template, which has 2 entries\n";
    for (const std::string out : {"new.ZELT", "t.ZELT"}) {
        SCOPED_TRACE(out);
        const ProcessResult failed = Pack("tr.json", out);
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_EQ(failed.err, report);
        EXPECT_EQ(tool.ReadFile("new.ZELT"), "an earlier table");
        EXPECT_EQ(tool.ReadFile("t.ZELT"), table);
    }
    // --lenient packs what could be placed, here over the template itself.
    const ProcessResult lenient = Pack("tr.json", "t.ZELT", {"--lenient"});
    EXPECT_EQ(lenient.exitCode, 0);
    EXPECT_EQ(lenient.err, report);
    EXPECT_EQ(ReadEntries(tool.ReadFile("t.ZELT")),
              (std::vector<ReadEntry>{{kStart, "Los"}, {kQuit, "Quit"}}));
}

// A write-only output keeps even its owner from reading the new table back: pack says so of
// the output, and the old table stays.
TEST_F(ZeltPack, AnOutputItsOwnerCannotReadIsToldByItsName) {
    tool.WriteFile("t.ZELT", MakeTable({{kStart, "Start"}}));
    tool.WriteFile("tr.json", "[\n{\"index\": 0, \"translation\": \"Los\"}\n]\n");
    fs::create_directory(tool.Path("w"));
    fs::permissions(tool.Path("w"), fs::perms::all);
    tool.WriteFile("w/new.ZELT", "an earlier table");
    fs::permissions(tool.Path("w/new.ZELT"), fs::perms::owner_write | fs::perms::others_write);
    const std::optional<ProcessResult> result =
        RunZeltBoundByModes(tool, {"pack", "--template", "t.ZELT", "-o", "w/new.ZELT", "tr.json"});
    if (!result) GTEST_SKIP() << "nobody cannot reach the tool directory";
    EXPECT_EQ(result->exitCode, 1);
    EXPECT_EQ(result->err,
              "translated 1 of 1 entries\n"
              "zelt: w/new.ZELT: cannot read the new table back: Permission denied; it was not "
              "written\n");
    fs::permissions(tool.Path("w/new.ZELT"), fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(tool.ReadFile("w/new.ZELT"), "an earlier table");
    EXPECT_EQ(std::distance(fs::directory_iterator(tool.Path("w")), fs::directory_iterator()), 1);
}

TEST_F(ZeltPack, BadInputEndsWithFileLineAndNoOutput) {
    StringTableWriter cut;
    cut.SetRecordCount(2);
    cut.AddAt(kStart, 0);
    tool.WriteFile("cut.ZELT", cut.Bytes());
    tool.WriteFile("t.ZELT", MakeTable({{kStart, "Start"}}));
    tool.WriteFile("empty.po", "");
    tool.WriteFile("bad.csv", "location,source\r\n");
    tool.WriteFile(
        "ok.csv",
        std::string(
            "location,source,target,ID,fuzzy,context,translator_comments,developer_comments\r\n"));
    const struct {
        std::string templ, translation, err;
    } cases[] = {
        {"t.ZELT", "empty.po", "zelt: empty.po:1: the file is empty: expected PO entries\n"},
        {"t.ZELT", "bad.csv",
         "zelt: bad.csv:1: wrong header: no column 'target' (expected location,source,target,ID,"
         "fuzzy,context,translator_comments,developer_comments)\n"},
        {"cut.ZELT", "ok.csv",
         "zelt: cut.ZELT: entry 1 (offset 16): lies beyond the end of the file (record count "
         "2)\n"},
        {"t.ZELT", "missing.po", "zelt: missing.po: cannot open: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.translation);
        const ProcessResult result =
            RunZelt(tool, {"pack", "--template", c.templ, "-o", "new.ZELT", c.translation});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, c.err);
        EXPECT_FALSE(tool.Exists("new.ZELT"));
    }
}

}  // namespace
