// Export, then pack: nothing translated gives the template's bytes back, whatever its layout;
// translated entries read back as their translations and the rest as they were.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <string>
#include <tuple>
#include <vector>

#include "address_cap.h"
#include "csv_format.h"
#include "label_hash.h"
#include "output_file.h"
#include "run_fixtures.h"
#include "string_table_writer.h"
#include "translation_fixtures.h"
#include "zelt_error.h"

namespace {

const std::uint32_t kStart = HashLabel("menu.start");
const std::uint32_t kQuit = HashLabel("menu.quit");
const std::uint32_t kLetter = HashLabel("item.letter");

struct Placed {
    std::uint32_t hash;
    std::uint32_t offset;  // counted from the start of the texts; past them for "past the end"
};

// A table laid out by hand: the entries point into blob, which follows the entry table as is.
std::string LaidOut(const std::vector<Placed>& entries, const std::string& blob,
                    std::string_view signature = "ZELT") {
    StringTableWriter writer(signature);
    const std::uint32_t start = 8 + 8 * static_cast<std::uint32_t>(entries.size());
    for (const Placed& entry : entries) writer.AddAt(entry.hash, start + entry.offset);
    writer.AppendRaw(blob);
    return writer.Bytes();
}

struct Layout {
    const char* name;
    std::string table;
};

std::vector<Layout> Layouts() {
    const std::string sample = ReadWholeFile(std::string(ZELT_SAMPLE_DIR) + "/sample.ZELT").value();
    const std::string gaps = std::string("xx\0Start\0\xFF\xFE junk\0Quit\0", 22);
    const auto in = [](const std::string& blob, std::string_view text) {
        return static_cast<std::uint32_t>(blob.find(text));
    };
    return {
        {"sample", sample},
        {"shared offsets",
         LaidOut({{kStart, 0}, {kQuit, 0}, {kLetter, 5}}, std::string("Back\0Quit\0", 10))},
        {"tail of another text",
         LaidOut({{kStart, 0}, {kQuit, 6}}, std::string("Start game\0", 11))},
        {"gaps between texts",
         LaidOut({{kStart, in(gaps, "Start")}, {kQuit, in(gaps, "Quit")}}, gaps)},
        {"duplicate hashes", MakeTable({{kStart, "Same"}, {kStart, "Same"}, {kStart, "Other"}})},
        {"empty texts", LaidOut({{kStart, 0}, {kQuit, 1}, {kLetter, 99}}, std::string("\0x\0", 3))},
        {"CR LF and lone CR", MakeTable({{kLetter, "Line one\r\nLine two"},
                                         {kStart, "lone\rCR"},
                                         {kQuit, "mixed\r\nand\nLF"},
                                         {7, "ends in CR LF\r\n"}})},
        {"not valid UTF-8", MakeTable({{kStart, "\xC3\x28"}, {kQuit, "ok"}, {3, "\xED\xA0\x80"}})},
        {"bytes after the last text", LaidOut({{kStart, 0}}, std::string("Start\0trailing", 14))},
        {"last text without NUL", LaidOut({{kStart, 0}}, "Start")},
        {"any signature", LaidOut({{kStart, 0}}, std::string("Start\0", 6), "\x01\x02\x03\x04")},
        {"no entries", MakeTable({})},
        {"formulas and quotes", MakeTable({{kStart, "=1+1"},
                                           {kQuit, "'=quoted"},
                                           {3, "-minus"},
                                           {4, "@at"},
                                           {5, "+plus"},
                                           {6, "a,b\"c\""},
                                           {8, "''@two"}})},
        {"control characters", MakeTable({{kStart, "tab\there"},
                                          {kQuit, "\x01\x1F\x7F"},
                                          {3, "back\\slash \\n"},
                                          {4, "\"quoted\""}})},
    };
}

TEST(TranslationRoundTrip, NothingTranslatedGivesTheTemplateBackByteForByte) {
    for (const Layout& layout : Layouts()) {
        for (const std::string_view format : {"csv", "po", "json"}) {
            SCOPED_TRACE(std::string(layout.name) + " as " + std::string(format));
            const std::string exported = ExportAs(layout.table, format);
            const PackOutcome untouched = PackAs(layout.table, format, exported);
            EXPECT_EQ(untouched.bytes, layout.table);
            EXPECT_EQ(untouched.translated, 0u);
            EXPECT_TRUE(untouched.misplaced.empty());
            if (ReadEntries(layout.table).empty()) continue;
            const std::string copied = CopiedIntoTranslation(layout.table, exported, format);
            ASSERT_NE(copied, exported);
            EXPECT_EQ(PackAs(layout.table, format, copied).bytes, layout.table)
                << "each text given as its own translation changes nothing";
        }
    }
}

TEST(TranslationRoundTrip, TextsFormatsCannotCarryAreLeftOutWithANote) {
    const std::string table = MakeTable(
        {{kStart, "\xC3\x28"}, {kQuit, "lone\rCR"}, {3, "fine"}, {4, "code \x04 inside"}});
    std::vector<std::string> notes;
    const std::string po = ExportAs(table, "po", &notes);
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "entry 0: its text is not valid UTF-8; left out of the po (pack "
                         "keeps its bytes)",
                         "entry 1: its text has a CR without LF, which PO cannot carry; "
                         "left out of the po (pack keeps its bytes)",
                         "entry 3: its text holds the byte 04 (EOT), gettext's context "
                         "separator, which its tools refuse in a PO file; left out of the po "
                         "(pack keeps its bytes)"}));
    EXPECT_EQ(po.find('\x04'), std::string::npos);
    ExportAs(table, "csv", &notes);
    EXPECT_EQ(notes, (std::vector<std::string>{"entry 0: its text is not valid UTF-8; left "
                                               "out of the csv (pack keeps its bytes)"}));
    const std::string json = ExportAs(table, "json", &notes);
    EXPECT_TRUE(notes.empty());
    EXPECT_NE(json.find("{\"index\": 0, \"hash\": \"" + PlainDigits(kStart) +
                        "\", \"label\": \"menu.start\", \"bytes\": \"c328\"}"),
              std::string::npos)
        << json;
}

// The same three translations in each format: a letter of two lines, a shared text, and one that
// equals another entry's text.
struct Translated {
    std::string_view format;
    std::string file;
};

std::vector<Translated> TranslatedFiles() {
    const std::string start = PlainDigits(kStart), quit = PlainDigits(kQuit),
                      letter = PlainDigits(kLetter);
    return {
        {"csv",
         "location,source,target,ID,fuzzy,context,translator_comments,developer_comments\r\n"
         "t.ZELT:0,Start,Quit to desktop," +
             start +
             ",,menu.start,,\r\n"
             "t.ZELT:1,\"Dear Mira,\r\nthe bridge is open.\",\"Liebe Mira,\r\ndie Brücke ist "
             "offen.\"," +
             letter +
             ",,item.letter,,\r\n"
             "t.ZELT:2,Quit to desktop,Beenden," +
             quit + ",,menu.quit,,\r\n"},
        {"po",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
         "#. hash 0x" +
             start +
             "\n#: t.ZELT:0\nmsgctxt \"menu.start\"\nmsgid \"Start\"\n"
             "msgstr \"Quit to desktop\"\n\n"
             "#. hash 0x" +
             letter +
             "\n#: t.ZELT:1\nmsgctxt \"item.letter\"\nmsgid \"\"\n"
             "\"Dear Mira,\\n\"\n\"the bridge is open.\"\nmsgstr \"\"\n\"Liebe Mira,\\n\"\n"
             "\"die Brücke ist offen.\"\n\n"
             "#. hash 0x" +
             quit +
             "\n#: t.ZELT:2\nmsgctxt \"menu.quit\"\nmsgid \"Quit to desktop\"\n"
             "msgstr \"Beenden\"\n"},
        {"json", "[\n{\"index\": 0, \"hash\": \"" + start +
                     "\", \"translation\": \"Quit to desktop\"},\n"
                     "{\"index\": 1, \"hash\": \"" +
                     letter +
                     "\", \"translation\": \"Liebe Mira,\\r\\ndie Br\\u00fccke ist offen.\"},\n"
                     "{\"index\": 2, \"hash\": \"" +
                     quit +
                     "\", \"text\": \"Quit to desktop\", "
                     "\"translation\": \"Beenden\"}\n]\n"},
    };
}

// Each file as written, and as an editor may save it: with a UTF-8 byte-order mark.
std::vector<std::pair<Translated, std::string>> Combinations(const std::vector<Translated>& files) {
    std::vector<std::pair<Translated, std::string>> all;
    for (const Translated& file : files)
        for (const char* bom : {"", "\xEF\xBB\xBF"}) all.emplace_back(file, bom);
    return all;
}

TEST(TranslationRoundTrip, TranslatedEntriesReadBackAsTranslatedAndTheRestAsBefore) {
    const std::string blob = std::string(
        "Start\0Dear Mira,\r\nthe bridge is open.\0"
        "Quit to desktop\0\xC3\x28\0",
        57);
    const auto at = [&](std::string_view text) {
        return static_cast<std::uint32_t>(blob.find(text));
    };
    const std::string table = LaidOut({{kStart, 0},
                                       {kLetter, at("Dear")},
                                       {kQuit, at("Quit")},
                                       {7, at("Quit")},
                                       {8, at("\xC3")},
                                       {kStart, at("\xC3") + 2}},
                                      blob, "LANG");
    for (const auto& [translated, bom] : Combinations(TranslatedFiles())) {
        SCOPED_TRACE(std::string(translated.format) + (bom.empty() ? "" : " with a BOM"));
        const PackOutcome outcome = PackAs(table, translated.format, bom + translated.file);
        EXPECT_TRUE(outcome.misplaced.empty());
        EXPECT_EQ(outcome.translated, 3u);
        EXPECT_EQ(ReadEntries(outcome.bytes),
                  (std::vector<ReadEntry>{{kStart, "Quit to desktop"},
                                          {kLetter, "Liebe Mira,\r\ndie Brücke ist offen."},
                                          {kQuit, "Beenden"},
                                          {7, "Quit to desktop"},
                                          {8, "\xC3\x28"},
                                          {kStart, ""}}));
        const StringTable packed(outcome.bytes);
        EXPECT_EQ(packed.Signature(), "LANG");
        EXPECT_EQ(packed.Entry(0).offset, packed.Entry(3).offset) << "identical texts stored once";
    }
}

// Where the template's text has CR LF, a translation that has LF only (PO cannot carry CR, a
// spreadsheet writes a cell's line breaks as LF) gets CR LF back; one that spells out a CR is
// taken as it is.
TEST(TranslationRoundTrip, LineEndsOfTheTemplateComeBackUnlessTheTranslationHasACr) {
    const std::string po =
        "#. hash 0x" + PlainDigits(kStart) + "\n#: t.ZELT:0\nmsgid \"x\"\nmsgstr \"";
    const std::string csv = std::string(kCsvHeader) + "\r\nt.ZELT:0,x,\"";
    const std::string csvEnd = "\"," + PlainDigits(kStart) + ",,,,\r\n";
    const struct {
        std::string format;
        std::string templateText;
        std::string file;
        std::string stored;
    } cases[] = {
        {"po", "one\r\ntwo", po + "eins\\nzwei\"\n", "eins\r\nzwei"},
        {"po", "a\r\nb\nc", po + "A\\r\\nB\\nC\"\n", "A\r\nB\nC"},
        {"po", "one\ntwo", po + "eins\\nzwei\"\n", "eins\nzwei"},
        {"csv", "one\r\ntwo", csv + "eins\nzwei" + csvEnd, "eins\r\nzwei"},
        {"csv", "one\r\ntwo", csv + "eins\r\nzwei" + csvEnd, "eins\r\nzwei"},
        {"csv", "a\r\nb\nc", csv + "A\r\nB\nC" + csvEnd, "A\r\nB\nC"},
        {"csv", "a\r\nb\nc", csv + "a\nb\nc" + csvEnd, "a\r\nb\nc"},
        {"csv", "a\r\nb\nc", csv + "a\nb\nd" + csvEnd, "a\r\nb\r\nd"},
        {"po", "a\r\nb\nc\r\n", po + "a\\nb\\nc\\n\"\n", "a\r\nb\nc\r\n"},
        {"csv", "one\ntwo", csv + "eins\nzwei" + csvEnd, "eins\nzwei"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format + ": " + c.file);
        const PackOutcome outcome = PackAs(MakeTable({{kStart, c.templateText}}), c.format, c.file);
        EXPECT_TRUE(outcome.misplaced.empty());
        EXPECT_EQ(ReadEntries(outcome.bytes), (std::vector<ReadEntry>{{kStart, c.stored}}));
    }
}

// A row that names no hash (csv2po drops the ID column; a CSV row may leave it empty) is tied
// to its entry by its index alone, so its source text must be the template's, CR aside: a
// translation of another table, or of a version whose entries moved, is refused, row by row,
// when it would change its entry.
TEST(TranslationRoundTrip, RowsWithoutAHashMustHaveTheTemplatesText) {
    const std::string table =
        MakeTable({{kStart, "Start"}, {kQuit, "Line one\r\nline two"}, {3, "=1+1"}});
    const std::string po =
        "#: t.ZELT:0\nmsgid \"Start\"\nmsgstr \"Los\"\n\n"
        "#: t.ZELT:1\nmsgid \"Line one\\nline two\"\nmsgstr \"Eins\\nzwei\"\n\n"
        "#: t.ZELT:2\nmsgid \"Other\"\nmsgstr \"Anders\"\n";
    const std::string csv = std::string(kCsvHeader) +
                            "\r\nt.ZELT:0,Start,Los,,,,,\r\n"
                            "t.ZELT:1,\"Line one\nline two\",\"Eins\nzwei\",,,,,\r\n"
                            "t.ZELT:2,'=1+2,Anders,,,,,\r\n";
    const std::vector<ReadEntry> packed = {{kStart, "Los"}, {kQuit, "Eins\r\nzwei"}, {3, "=1+1"}};
    for (const auto& [format, file, line] : {std::tuple{"po", po, 9}, std::tuple{"csv", csv, 6}}) {
        SCOPED_TRACE(format);
        const PackOutcome outcome = PackAs(table, format, file);
        EXPECT_EQ(outcome.misplaced, std::vector<std::string>{
                                         "tr." + std::string(format) + ":" + std::to_string(line) +
                                         ": entry 2: the row names no label hash, and its "
                                         "source text is not the template's: a translation of "
                                         "another table, or of another version?"});
        EXPECT_EQ(ReadEntries(outcome.bytes), packed);
        // Read in parts at once, the rows are judged alike.
        const StringTable entries(table, "t.ZELT");
        TablePack inParts(entries);
        inParts.Read(*FindTranslationFormat(format), file, "tr", 3);
        EXPECT_EQ(inParts.Misplaced().size(), 1u);
        EXPECT_EQ(inParts.Translated(), 2u);
    }
    // A row that places nothing (untranslated, or fuzzy) cannot misplace anything.
    const PackOutcome untranslated = PackAs(
        table, "po",
        "#: t.ZELT:0\nmsgid \"Begin\"\nmsgstr \"\"\n\n#, fuzzy\n#: t.ZELT:1\nmsgid \"Old\"\nmsgstr "
        "\"Alt\"\n");
    EXPECT_TRUE(untranslated.misplaced.empty());
    EXPECT_EQ(untranslated.bytes, table);
    // With its hash, a row is this table's whatever its source says (the text may have changed
    // in an update).
    const PackOutcome hashed = PackAs(
        table, "po",
        "#. hash 0x" + PlainDigits(kStart) + "\n#: t.ZELT:0\nmsgid \"Begin\"\nmsgstr \"Los\"\n");
    EXPECT_TRUE(hashed.misplaced.empty());
    EXPECT_EQ(hashed.translated, 1u);
}

// An Output that only counts, for a table too large to keep.
class CountingOutput : public Output {
  public:
    void Write(std::string_view bytes) override { size += bytes.size(); }
    std::uint64_t size = 0;
};

TEST(TranslationRoundTrip, TextsPastTheLargestOffsetFailInsteadOfWrapping) {
    constexpr std::uint32_t kEntries = 129;
    constexpr std::size_t kText = std::size_t{16} << 20;  // 129 x 16 MiB passes 0x7FFFFFFF
    std::vector<TextEntry> entries;
    for (std::uint32_t i = 0; i < kEntries; ++i) entries.push_back({i, "x"});
    const std::string table = MakeTable(entries);
    // Distinct translations, each a window into one buffer, so nothing is copied.
    std::string buffer(kText + kEntries, 'a');
    std::uint32_t random = 1;
    for (char& c : buffer) {
        random = random * 1103515245u + 12345u;
        c = static_cast<char>('a' + (random >> 16) % 26);
    }
    const StringTable entriesView(table, "t.ZELT");
    TablePack pack(entriesView);
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        TranslationRow row;
        row.line = i + 2;
        row.index = i;
        row.translation = std::string_view(buffer).substr(i, kText);
        pack.Place(row);
    }
    CountingOutput out;
    try {
        pack.WriteTo(out, "new.ZELT");
        FAIL() << "a table past 0x7FFFFFFF was written";
    } catch (const ZeltError& error) {
        EXPECT_EQ(CommandLineText(error),
                  "new.ZELT: the texts do not fit: a text offset would pass 0x7FFFFFFF");
    }
    EXPECT_EQ(out.size, 0u);
}

// A record count of half a billion in a file of a few bytes fails at the first entry it lacks,
// before anything is sized by the count.
TEST(TranslationRoundTrip, HugeCountFailsBeforeArraysAreSizedByIt) {
    if (kShadowSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory defeats an address cap";
    StringTableWriter writer;
    writer.SetRecordCount(0x1FFFFFFF);
    writer.AddAt(kStart, 16);
    const std::string table = writer.Bytes();
    ExpectUnderAddressCap(kOneGiB, [&] {
        const StringTable entries(table, "t.ZELT");
        try {
            const TablePack pack(entries);
            ADD_FAILURE() << "a pack of " << pack.Entries() << " entries was made";
        } catch (const ZeltError& error) {
            EXPECT_EQ(CommandLineText(error),
                      "t.ZELT: entry 1 (offset 16): lies beyond the end of the file (record count "
                      "536870911)");
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "out of memory";
        }
    });
}

// A translation of 4 GiB or more is refused before anything is written, wherever it stands: its
// size must not wrap to a small one in the sum that tells whether the texts fit.
TEST(TranslationRoundTrip, TextsOfFourGibibytesFailInsteadOfWrapping) {
    // Address space only: the pages read as zeros and are never written.
    const std::size_t huge = (std::size_t{1} << 32) + 1;
    void* at = ::mmap(nullptr, huge, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(at, MAP_FAILED);
    const std::string_view text(static_cast<const char*>(at), huge);
    for (const std::uint32_t index : {0u, 1u}) {
        SCOPED_TRACE(index);
        const std::string table = MakeTable({{kStart, "a"}, {kQuit, "b"}});
        const StringTable entries(table, "t.ZELT");
        TablePack pack(entries);
        TranslationRow row;
        row.line = 2;
        row.index = index;
        row.translation = text;
        pack.Place(row);
        CountingOutput out;
        try {
            pack.WriteTo(out, "new.ZELT");
            ADD_FAILURE() << "a table of " << out.size << " bytes was written";
        } catch (const ZeltError& error) {
            EXPECT_EQ(CommandLineText(error),
                      "new.ZELT: the texts do not fit: a text offset would pass 0x7FFFFFFF");
        }
        EXPECT_EQ(out.size, 0u);
    }
    ::munmap(at, huge);
}

}  // namespace
