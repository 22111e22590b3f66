// A valid table cut at every byte length: no crash, never more rows than the whole file, and
// exactly the failure or success that the cut position calls for, in the window's run and in
// the export that zelt2txt and zelt write; verify calls every cut damaged.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "entry_export.h"
#include "export_formats.h"
#include "label_hash.h"
#include "output_file.h"
#include "string_table.h"
#include "table_check.h"
#include "test_faults_common.h"

namespace {

// Runs a table through three readers at each length from zero to whole: the conversion that a
// RecordingView records, ExportTxt writing into a string, and VerifyCallsDamaged. The uncut table
// is converted first, because its rows supply the names that the rows of each cut must show. For a
// cut, the test works out rows, message and export text from the length and the bytes left, and
// holds the readers to them. The cuts share one directory and file name, so each pass rewrites
// both the table and the earlier export.
struct Source {
    std::string table;
    std::string list;
};

struct TruncationCase {
    const char* name;
    // A pointer, so the table is loaded when the test runs and not when the suite is registered.
    std::optional<Source> (*load)();
};

std::optional<Source> Invented() {
    // The list leaves out "unnamed", so one hash has no label there. Characters of two and four
    // bytes, a CR LF and an empty text give the cuts awkward places to fall.
    return Source{MakeTable({{HashLabel("menu_start"), "Start"},
                             {HashLabel("HELLO"), "Caf\xC3\xA9 \xF0\x9F\x9A\x80"},
                             {HashLabel("unnamed"), "line one\r\nline two"},
                             {HashLabel("menu_quit"), ""},
                             {HashLabel("last"), "\xD0\x9F\xD1\x80\xD0\xB8"}}),
                  "menu_start\r\nHELLO\r\nmenu_quit\r\nlast\r\n"};
}

std::optional<Source> Sample() {
    const std::string dir = ZELT_SAMPLE_DIR;
    std::optional<std::string> table = ReadWholeFile(dir + "/sample.ZELT");
    std::optional<std::string> list = ReadWholeFile(dir + "/Projects/LabelNames.list");
    // A missing sample file gives nullopt, which the test's first assertion turns into a failure,
    // not a skip.
    if (!table || !list) return std::nullopt;
    return Source{*table, *list};
}

// The txt export of zelt2txt and zelt: its bytes, and the window's text of its failure.
struct CommandLineExport {
    std::string bytes;
    // Stays empty when the export succeeds, so it compares directly with what Convert returns.
    std::string message;
};

CommandLineExport ExportTxt(const std::string& table, const LabelDictionary& labels) {
    CommandLineExport run;
    StringOutput out;
    try {
        const StringTable entries(table, "cut.ZELT");
        entries.CheckRecordCount();
        ExportEntries(entries, labels, *FindExportFormat("txt"), {"cut.ZELT", nullptr}, out, 4);
    } catch (const ZeltError& error) {
        run.message = WindowText(error);
    }
    // Read after the catch, so the rows written before a failure are kept and can be compared.
    run.bytes = out.Bytes();
    return run;
}

// As verify judges the table: a header cut short is damage too.
bool VerifyCallsDamaged(const std::string& table) {
    // Answered by size alone, before a StringTable is built on the bytes.
    if (table.size() < kHeaderSize) return true;
    return CheckTable(StringTable(table)).Damaged();
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TruncationCase.
void PrintTo(const TruncationCase& c, std::ostream* os) {
    *os << c.name;
}

class Truncation : public testing::TestWithParam<TruncationCase> {};

TEST_P(Truncation, EveryCutFailsOrSucceedsAsItsLengthSays) {
    const std::optional<Source> source = GetParam().load();
    ASSERT_TRUE(source.has_value()) << "sample not built in " << ZELT_SAMPLE_DIR;
    const std::string& whole = source->table;
    const std::uint32_t count = U32At(whole, 4);
    // The entry table must be complete before U32At reads into it; size_t keeps 8 * count from
    // wrapping at 32 bits.
    ASSERT_EQ(whole.size() >= 8 + 8 * std::size_t{count}, true);

    TempToolDir dir;
    dir.WriteList(source->list);
    LabelDictionary labels;
    labels.LoadBytes(source->list);
    labels.BuildIndex();
    const std::string exportPath = dir.ExportPath("cut.ZELT");

    // The whole file names every entry; a cut keeps the names and shortens only the texts.
    RecordingView full(dir.Write("cut.ZELT", whole));
    ASSERT_EQ(Convert(full, dir), "");
    ASSERT_EQ(full.rows.size(), count);

    // The last pass, at whole.size(), cuts nothing and is the one that verify must not call
    // damaged.
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        const std::string cut = whole.substr(0, length);
        const std::string table = dir.Write("cut.ZELT", cut);
        // A marker in place of an earlier export: it must survive a cut inside the header and be
        // replaced by any longer one.
        dir.Write("Parsed/cut.ZELT.txt", "earlier");
        RecordingView view(table);
        const std::string message = Convert(view, dir);
        // Checked after failures as well as successes: the conversion must not leave the table
        // locked.
        EXPECT_TRUE(CanLockExclusively(table));
        ASSERT_LE(view.rows.size(), count);
        const CommandLineExport exported = ExportTxt(cut, labels);
        EXPECT_EQ(exported.message, message);
        EXPECT_EQ(VerifyCallsDamaged(cut), length < whole.size());

        if (length < 8) {
            EXPECT_EQ(message, "The file is shorter than a string table header (8 bytes)");
            EXPECT_TRUE(view.rows.empty());
            EXPECT_EQ(ReadWholeFile(exportPath), "earlier");
            EXPECT_EQ(exported.bytes, "");
            continue;
        }
        // Lengths under 8 have already left the loop body, so the unsigned subtraction cannot
        // wrap. With five entries, a cut at 30 leaves 22 / 8 = 2 whole entries, and the message
        // names entry 3 of 5.
        const std::size_t whole_entries = (length - 8) / 8;
        // Bytes past the entry table are texts, not entries: five entries cut at 64 give 56 / 8 =
        // 7, held to 5.
        const std::size_t rows = whole_entries < count ? whole_entries : count;
        if (rows < count) {
            EXPECT_EQ(message, "Entry " + std::to_string(rows + 1) + " of " +
                                   std::to_string(count) + " lies beyond the end of the file");
        } else {
            EXPECT_EQ(message, "");
        }
        if (!message.empty()) ExpectClosedAfterFailure(view);
        ASSERT_EQ(view.rows.size(), rows);
        std::string expected;
        for (std::size_t i = 0; i < rows; ++i) {
            // An entry's offset follows the 8-byte header and its own 4-byte hash, hence 12 + 8 *
            // i. The text is read from the cut, so a shortened one is expected shortened.
            const std::string text = TextAt(cut, U32At(cut, 12 + 8 * i));
            expected += ExportEntry(full.rows[i].first, text);
            EXPECT_EQ(view.rows[i].first, full.rows[i].first);
        }
        // Holds after a failure too: the rows before the missing entry stay in the export.
        EXPECT_EQ(ReadWholeFile(exportPath), expected);
        EXPECT_EQ(exported.bytes, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, Truncation,
                         testing::Values(TruncationCase{"Invented", Invented},
                                         TruncationCase{"Sample", Sample}),
                         [](const testing::TestParamInfo<TruncationCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // each name must be unique in the suite.
                             return info.param.name;
                         });

}  // namespace
