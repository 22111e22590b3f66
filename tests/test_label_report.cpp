/*
 * Checks the report that sets a label list against the hashes found in string tables. The tests
 * build their input in memory: the list is a string given to LabelNames, and the tables are
 * written by StringTableWriter and read back through ReadTableHashes. BuildLabelReport joins the
 * two into counts and findings, which are checked directly or through the text and JSON made from
 * them. Both of those calls take the same names object the report was built from, because findings
 * refer to its lines by number. The last test needs no list: it checks how a truncated table is
 * refused.
 */
#include "label_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "label_hash.h"
#include "label_names.h"
#include "label_report_format.h"
#include "run_fixtures.h"
#include "string_table.h"
#include "string_table_writer.h"
#include "zelt_error.h"

namespace {

// Expected digits come from the same HashLabel that the library offers, so these tests check where
// a hash is printed, not that its value is right. Only FE96AC27 is written out by hand.
std::string Hex(std::string_view name) {
    return PlainDigits(HashLabel(name));
}

// A list with each trap: an unused line, a repeat, a case-only duplicate, a true collision
// (both names hash to FE96AC27) and a last line that is not empty.
const char kTrapList[] =
    "menu.start\r\n"    // 1
    "menu.quit\r\n"     // 2
    "menu.old\r\n"      // 3 unused
    "menu.start\r\n"    // 4 repeats 1
    "Menu.Quit\r\n"     // 5 case-only duplicate of 2
    "TXT_QNVVBY_P\r\n"  // 6
    "TXT_BJFV80T7\r\n"  // 7 collides with 6
    "credits\r\n";      // 8 the last line

// Every entry gets the same text, since no expected result depends on it. Repeated hashes are
// written as repeated entries, which is how a table gets more entries than distinct hashes. The
// bytes are held in a local so that they outlive the reading in the return statement.
TableHashes Hashes(const std::string& path, const std::vector<std::uint32_t>& entries) {
    StringTableWriter writer;
    for (const std::uint32_t hash : entries) writer.Add(hash, "text");
    const std::string bytes = writer.Bytes();
    return ReadTableHashes(StringTable(bytes, path));
}

// In a.ZELT menu.start appears twice, so 6 entries give 5 distinct hashes. The list names three of
// them; credits and 12345678 stay unnamed. The two tables share menu.start and 12345678, so the
// total is 5 + 3 - 2 = 6 distinct hashes, not 8.
std::vector<TableHashes> TrapTables() {
    return {Hashes("a.ZELT",
                   {HashLabel("menu.start"), HashLabel("menu.quit"), HashLabel("TXT_QNVVBY_P"),
                    HashLabel("credits"), 0x12345678u, HashLabel("menu.start")}),
            Hashes("b.ZELT", {HashLabel("menu.start"), 0x12345678u, 0xDEADBEEFu})};
}

TEST(LabelReport, NamesEveryTrapOfTheListWithItsLines) {
    const LabelNames names{std::string(kTrapList)};
    const std::vector<TableHashes> tables = TrapTables();
    const LabelReport report = BuildLabelReport(names, tables);
    EXPECT_EQ(LabelReportText(report, names, "L.list"),
              "a.ZELT: 6 entries, 5 distinct hashes, 3 named, 2 unnamed\n"
              "b.ZELT: 3 entries, 3 distinct hashes, 1 named, 2 unnamed\n"
              "total: 2 tables, 9 entries, 6 distinct hashes, 3 named, 3 unnamed\n"
              "L.list: 8 lines, 7 indexed; 1 unused, 1 repeat, 1 case-only duplicate, 1 "
              "collision; the last line is never used\n"
              "L.list:3: unused, no entry has its hash " +
                  Hex("menu.old") +
                  ": [menu.old]\n"
                  "L.list:4: repeats line 1: [menu.start]\n"
                  "L.list:5: case-only duplicate of line 2 [menu.quit], never wins: "
                  "[Menu.Quit]\n"
                  "L.list:7: collides with line 6 [TXT_QNVVBY_P] on hash FE96AC27, never "
                  "wins: [TXT_BJFV80T7]\n"
                  "L.list:8: the last line is never indexed, so never used: [credits]; end "
                  "the list with an empty line\n");
    // The hash of credits is unnamed although the list contains that name, because its line is the
    // last one and is not indexed. 12345678 is in both tables and appears once here. The report
    // keeps these hashes in ascending order, hence the sort before comparing.
    const std::vector<std::uint32_t> unnamed = {0x12345678u, HashLabel("credits"), 0xDEADBEEFu};
    std::vector<std::uint32_t> sorted = unnamed;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(report.unnamed, sorted);
}

TEST(LabelReport, JsonCarriesTheSameFindingsAndBytesThatAreNotUtf8AsHex) {
    // The list has 3 lines and 2 are indexed; the line end after the last name does not open a
    // fourth line. The byte FF cannot occur in UTF-8, and neither can C3 followed by a dot in the
    // table's path, so both strings must come out under a _hex key instead of as JSON text.
    const LabelNames names{std::string("menu.start\nMENU.START\nbad\xFF\n")};
    const std::vector<TableHashes> tables = {Hashes("t\xC3.ZELT", {HashLabel("menu.start")})};
    const LabelReport report = BuildLabelReport(names, tables);
    EXPECT_EQ(LabelReportJson(report, names, "L.list"),
              "{\"list\":{\"path\":\"L.list\",\"lines\":3,\"indexed\":2},\n"
              "\"tables\":[\n"
              "{\"path_hex\":\"74c32e5a454c54\",\"entries\":1,\"distinct_hashes\":1,"
              "\"named\":1,\"unnamed\":0}],\n"
              "\"total\":{\"tables\":1,\"entries\":1,\"distinct_hashes\":1,\"named\":1,"
              "\"unnamed\":0},\n"
              "\"findings\":[\n"
              "{\"line\":2,\"kind\":\"case_only_duplicate\",\"hash\":\"" +
                  Hex("menu.start") +
                  "\",\"name\":\"MENU.START\",\"other_line\":1,\"other_name\":\"menu.start\"},\n"
                  "{\"line\":3,\"kind\":\"last_line\",\"hash\":\"" +
                  Hex("bad\xFF") +
                  "\",\"name_hex\":\"626164ff\",\"remedy\":\"end the list with an empty "
                  "line\"}]}\n");
}

TEST(LabelReport, TellsOfANulByteThatEndsTheListEarly) {
    // The length is passed because a string built from the bare literal would stop at the NUL. The
    // first line takes 11 bytes with its line end and menu.co takes 7, which puts the NUL at
    // offset 18. What stands before it becomes the last line, so 2 lines are counted and 1 is
    // indexed.
    const LabelNames names{std::string("menu.start\nmenu.co\0ntinue\nmenu.back\n\n", 30)};
    const std::vector<TableHashes> tables = {Hashes("t.ZELT", {HashLabel("menu.start")})};
    const LabelReport report = BuildLabelReport(names, tables);
    const std::string text = LabelReportText(report, names, "L.list");
    EXPECT_NE(text.find("L.list: 2 lines, 1 indexed; 0 unused, 0 repeats, 0 case-only "
                        "duplicates, 0 collisions; the last line is never used\n"
                        "L.list: a NUL byte at offset 18 ends the list: nothing after it is "
                        "read; remove the NUL byte\n"),
              std::string::npos)
        << text;
    const std::string json = LabelReportJson(report, names, "L.list");
    // The list object fills the first line of the JSON, so cutting at the first line break
    // compares it alone.
    EXPECT_EQ(json.substr(0, json.find('\n')),
              "{\"list\":{\"path\":\"L.list\",\"lines\":2,\"indexed\":1,\"nul_offset\":18,"
              "\"nul_remedy\":\"remove the NUL byte\"},");
}

// An editor's byte-order mark is part of the first name, which then matches nothing: the
// report says why, beside the line's own finding.
TEST(LabelReport, TellsOfAByteOrderMarkBeforeTheFirstName) {
    // The list ends with an empty line, so the first name is indexed and fails to match only
    // because of its three extra bytes.
    const LabelNames names{std::string("\xEF\xBB\xBFmenu.start\r\nmenu.back\r\n\r\n")};
    const std::vector<TableHashes> tables = {Hashes("t.ZELT", {HashLabel("menu.start")})};
    const LabelReport report = BuildLabelReport(names, tables);
    const std::string text = LabelReportText(report, names, "L.list");
    EXPECT_NE(text.find("\nL.list:1: a byte-order mark (EF BB BF) begins the list and is part of "
                        "this line's name, so no entry's hash matches it; save the list as UTF-8 "
                        "without a byte-order mark\n"),
              std::string::npos)
        << text;
    const std::string json = LabelReportJson(report, names, "L.list");
    EXPECT_NE(json.find(",\"bom\":true,\"bom_remedy\":\"save the list as UTF-8 without a "
                        "byte-order mark\"}"),
              std::string::npos)
        << json;
    // Counter-check: the same name without the mark must not bring up the advice.
    const LabelNames plain{std::string("menu.start\r\n\r\n")};
    EXPECT_EQ(LabelReportText(BuildLabelReport(plain, tables), plain, "L.list").find("byte-order"),
              std::string::npos);
}

// The index's own rules decide what is named: the last line never, the earliest line of a
// hash always, an empty line like any other.
TEST(LabelReport, CountsWhatTheIndexNames) {
    // The entries of each case are all distinct, so named can be read as a number of entries as
    // well as of hashes.
    const struct {
        const char* name;
        std::string list;
        std::vector<std::uint32_t> entries;
        std::uint64_t named;
        std::vector<ListFinding::Kind> kinds;  // of the findings, in line order
    } cases[] = {
        {"an empty last line is what the remedy asks for",
         "alpha\r\nbeta\r\n\r\n",
         {HashLabel("alpha"), HashLabel("beta")},
         2,
         {}},
        {"a last line without a line end is the last line all the same",
         "alpha\nbeta",
         {HashLabel("alpha"), HashLabel("beta")},
         1,
         {ListFinding::Kind::LastLine}},
        {"a list of one line names nothing",
         "alpha\n",
         {HashLabel("alpha")},
         0,
         {ListFinding::Kind::LastLine}},
        {"a list without lines names nothing and has no last line", "", {1, 2}, 0, {}},
        {"an empty line names hash 0", "\nalpha\n\n", {0, HashLabel("alpha")}, 2, {}},
        {"the last line is only ever the last line",
         "alpha\nALPHA\n",
         {HashLabel("alpha")},
         1,
         {ListFinding::Kind::LastLine}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LabelNames names{c.list};
        const std::vector<TableHashes> tables = {Hashes("t.ZELT", c.entries)};
        const LabelReport report = BuildLabelReport(names, tables);
        EXPECT_EQ(report.total.named, c.named);
        // A distinct hash is either named or unnamed, so the two counts must add up to the
        // distinct hashes.
        EXPECT_EQ(report.total.unnamed, report.total.distinctHashes - c.named);
        std::vector<ListFinding::Kind> kinds;
        for (const ListFinding& finding : report.findings) kinds.push_back(finding.kind);
        EXPECT_EQ(kinds, c.kinds);
    }
}

TEST(LabelReport, ManyLinesOfOneHashAreEachMeasuredAgainstTheirEarliestTwin) {
    std::string list;
    // Even lines are empty and odd lines are Aa, which makes two groups of 1500 equal lines. The
    // first of each group is unused, as there are no tables, and the other 2998 are repeats.
    for (int i = 0; i < 3000; ++i) list += i % 2 == 0 ? "\n" : "Aa\n";
    list += "aA\n\n";
    const LabelNames names{list};
    const LabelReport report = BuildLabelReport(names, std::vector<TableHashes>{});
    // Two unused first lines, 2998 repeats, one case-only duplicate; the empty last line is fine.
    ASSERT_EQ(report.findings.size(), 3001u);
    EXPECT_EQ(report.findings[2].kind, ListFinding::Kind::Repeat);
    EXPECT_EQ(report.findings[2].other, 0u);
    EXPECT_EQ(report.findings[3].other, 1u);
    EXPECT_EQ(report.findings.back().kind, ListFinding::Kind::CaseOnlyDuplicate);
    EXPECT_EQ(report.findings.back().other, 1u);
}

TEST(ReadTableHashes, RefusesAnEntryTableCutShortAsTheExportWould) {
    StringTableWriter writer;
    // The header promises 3 records but only one is written, so entry 0 can be read and entry 1,
    // counted from 0, is the first beyond the end.
    writer.SetRecordCount(3);
    writer.AddAt(7, 0);
    const std::string bytes = writer.Bytes();
    try {
        (void)ReadTableHashes(StringTable(bytes, "cut.ZELT"));
        // Reached only when nothing was thrown. An exception of another type passes the handler
        // and fails the test by itself.
        ADD_FAILURE() << "no error";
    } catch (const ZeltError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::EntryBeyondEnd);
        EXPECT_EQ(error.facts().entry, 1u);
    }
}

}  // namespace
