// The translation parsers: what each reads from a file, and the error each bad file gets.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "csv_format.h"
#include "label_hash.h"
#include "run_fixtures.h"
#include "string_table_writer.h"
#include "translation_fixtures.h"
#include "translation_formats.h"
#include "zelt_error.h"

namespace {

const std::string kHeader = std::string(kCsvHeader) + "\r\n";
// The marks gettext puts around a file name with blanks in a '#:' reference.
const std::string kOpen = "\u2068";
const std::string kClose = "\u2069";
std::string Repeated(std::string_view line, std::size_t times) {
    std::string lines;
    for (std::size_t i = 0; i < times; ++i) lines += line;
    return lines;
}

const std::string kPoHeader =
    "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

// Runs the parser of the given format and collects its rows. The file is called "tr." plus the
// format, which is why expected messages begin with "tr.csv:", "tr.po:" or "tr.json:". The format
// must be a registered one, as the lookup's result is dereferenced at once.
CollectedRows Parse(std::string_view format, const std::string& bytes) {
    return Collect([&](TextArena& arena, const RowSink& sink) {
        FindTranslationFormat(format)->parse(bytes, "tr." + std::string(format), arena, sink);
    });
}
// The rows point into the bytes, so a temporary would leave them pointing nowhere.
CollectedRows Parse(std::string_view format, std::string&& bytes) = delete;

struct BadFile {
    const char* name;
    std::string_view format;
    // A std::string and not a C string, so that the raw NUL case can carry its zero byte; that
    // case inserts it with std::string(1, '\0') because a literal would end there.
    std::string bytes;
    std::string message;  // as zelt prints it after "zelt: "
};

TEST(TranslationParsers, EachBadFileEndsWithItsLineAndWhatIsWrong) {
    const std::vector<BadFile> cases = {
        {"empty csv", "csv", "",
         "tr.csv:1: the file is empty: expected the header " + std::string(kCsvHeader)},
        {"wrong header", "csv", "location,source,target\r\nt.ZELT:0,a,b\r\n",
         "tr.csv:1: wrong header: no column 'ID' (expected " + std::string(kCsvHeader) + ")"},
        {"unterminated quote", "csv", kHeader + "t.ZELT:0,Start,,,,,,\r\nt.ZELT:1,\"Quit,,,,,,\r\n",
         "tr.csv:3: unterminated quote: the quoted field that begins here never ends"},
        {"wrong column count", "csv", kHeader + "t.ZELT:0,Start,,0000002A\r\n",
         "tr.csv:2: wrong column count: 4 fields, the header has 8"},
        {"text after a closing quote", "csv", kHeader + "t.ZELT:0,\"Start\"x,,,,,,\r\n",
         "tr.csv:2: a closing quote must end its field: 'x' follows it"},
        {"location without index", "csv", kHeader + "t.ZELT,Start,,,,,,\r\n",
         "tr.csv:2: location 't.ZELT' names no entry (expected FILE:INDEX)"},
        {"bad ID", "csv", kHeader + "t.ZELT:0,Start,,xyz,,,,\r\n",
         "tr.csv:2: ID 'xyz' is not a label hash (up to 8 hex digits)"},
        {"target not UTF-8", "csv", kHeader + "t.ZELT:0,Start,\xC3\x28,,,,,\r\n",
         "tr.csv:2: the target is not valid UTF-8"},
        {"empty po", "po", "\n\n", "tr.po:1: the file is empty: expected PO entries"},
        {"po bad syntax", "po", kPoHeader + "#: t.ZELT:0\nmsgid \"a\"\nmsgstring \"b\"\n",
         "tr.po:6: bad syntax: expected msgctxt, msgid, msgstr, a quoted string or a comment"},
        {"po header not UTF-8", "po",
         "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n",
         "tr.po:1: the header states charset iso-8859-1, not UTF-8"},
        {"po string not closed", "po", kPoHeader + "#: t.ZELT:0\nmsgid \"a\nmsgstr \"\"\n",
         "tr.po:5: a quoted string must end with '\"' on its line"},
        {"po entry without reference", "po", kPoHeader + "msgid \"a\"\nmsgstr \"b\"\n",
         "tr.po:4: no '#: FILE:INDEX' reference naming the table entry"},
        {"po two references on one line", "po",
         kPoHeader + "#: t.ZELT:0 t.ZELT:2\nmsgid \"a\"\nmsgstr \"b\"\n",
         "tr.po:4: more than one '#:' reference: an entry stands for one table entry"},
        {"po two references on two lines", "po",
         kPoHeader + "#: t.ZELT:0\n#: my t.ZELT:2\nmsgid \"a\"\nmsgstr \"b\"\n",
         "tr.po:5: more than one '#:' reference: an entry stands for one table entry"},
        {"po wrapped name and a second reference", "po",
         kPoHeader + "#: " + kOpen + "my game\n#: t.ZELT" + kClose +
             ":0 t.ZELT:2\nmsgid \"a\"\nmsgstr \"b\"\n",
         "tr.po:5: more than one '#:' reference: an entry stands for one table entry"},
        {"po bytes not UTF-8", "po", kPoHeader + "#: t.ZELT:0\nmsgid \"a\"\nmsgstr \"\xC3\x28\"\n",
         "tr.po:6: not valid UTF-8"},
        {"po raw NUL", "po",
         kPoHeader + "#: t.ZELT:0\nmsgid \"a\"\nmsgstr \"g" + std::string(1, '\0') + "ess\"\n",
         "tr.po:6: a NUL byte inside a string"},
        {"po raw quote", "po", kPoHeader + "#: t.ZELT:0\nmsgid \"a\"\nmsgstr \"g\"ess\"\n",
         "tr.po:6: a quote inside a string must be written \\\""},
        {"po unknown escape", "po", kPoHeader + "#: t.ZELT:0\nmsgid \"a\"\nmsgstr \"\\q\"\n",
         "tr.po:6: unknown escape \\q"},
        {"po msgstr missing", "po",
         kPoHeader + "#: t.ZELT:0\nmsgid \"a\"\n\n#: t.ZELT:1\nmsgid \"b\"\n",
         "tr.po:7: msgstr is missing: the entry above ends without one"},
        {"po plural", "po", kPoHeader + "#: t.ZELT:0\nmsgid \"a\"\nmsgid_plural \"as\"\n",
         "tr.po:6: plural forms have no place in a string table"},
        {"empty json", "json", " \n",
         "tr.json:2: does not parse: the file is empty: expected a JSON array"},
        {"json not an array", "json", "{\"index\": 0}",
         "tr.json:1: does not parse: expected '[': a translation is an array of objects"},
        {"json trailing comma", "json", "[\n{\"index\": 0,}\n]",
         "tr.json:2: does not parse: expected a member name in quotes"},
        {"json cut short", "json", "[\n{\"index\": 0, \"translation\": \"Sta",
         "tr.json:2: does not parse: a string that never ends"},
        {"json without index", "json", "[\n{\"hash\": \"0000002A\"}\n]",
         "tr.json:2: an object without \"index\""},
        {"json negative index", "json", "[{\"index\": -1}]",
         "tr.json:1: \"index\" must be a whole number from 0 to 4294967295"},
        {"json hash null", "json", "[{\"index\": 0, \"hash\": null}]",
         "tr.json:1: \"hash\" must be up to 8 hex digits in quotes, or a whole number from 0 to "
         "4294967295"},
        {"json hash not hex", "json", "[{\"index\": 0, \"hash\": \"zz\"}]",
         "tr.json:1: \"hash\" must be up to 8 hex digits in quotes, or a whole number from 0 to "
         "4294967295"},
        {"json lone surrogate", "json", "[{\"index\": 0, \"translation\": \"\\ud800x\"}]",
         "tr.json:1: does not parse: a lone surrogate in \\u escapes"},
        {"json nested too deeply", "json", "[{\"index\": 0, \"x\": " + std::string(100, '[') + "]",
         "tr.json:1: does not parse: values nested too deeply"},
    };
    for (const BadFile& bad : cases) {
        // All cases share the same assertions, so the trace is what tells which one failed.
        SCOPED_TRACE(bad.name);
        try {
            Parse(bad.format, bad.bytes);
            // Reached only when parsing did not throw. ADD_FAILURE does not leave the test, so the
            // cases after this one still run.
            ADD_FAILURE() << "no error";
        } catch (const ZeltError& error) {
            // The whole text is compared, so rewording a message in a parser means changing it
            // here too. An exception of another type is not caught and fails the test.
            EXPECT_EQ(CommandLineText(error), bad.message);
        }
    }
}

// Each pair holds a text and its written form. A leading =, +, - or @ gets an apostrophe before
// it, inside the quotes if the field needs them. "'=already" gets a second apostrophe, since
// reading takes one away from before a formula character; "'apostrophe" needs none, because no
// such character follows.
TEST(TranslationParsers, CsvFieldsComeBackAsTheyWentOut) {
    // Formula guards, quotes, separators and line breaks, each as AppendCsvField writes it.
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"plain", "plain"},
        {"=1+1", "'=1+1"},
        {"+plus", "'+plus"},
        {"-", "'-"},
        {"@at", "'@at"},
        {"'=already", "''=already"},
        {"'apostrophe", "'apostrophe"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"=a,b", "\"'=a,b\""},
        {"two\r\nlines\n", "\"two\r\nlines\n\""},
        {"", ""},
    };
    std::string file = kHeader;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The field is written once by itself to check its form, and once more at the end of the
        // growing file to be read back.
        std::string written;
        AppendCsvField(written, fields[i].first);
        EXPECT_EQ(written, fields[i].second);
        // The pair's position serves as the entry index, so the loop after parsing can match rows
        // to fields. The text lands in the third column, target, and the five commas after it fill
        // the row up to the header's 8 columns.
        file += "t.ZELT:" + std::to_string(i) + ",x,";
        AppendCsvField(file, fields[i].first);
        file += ",,,,,\n";  // LF alone ends a record as well as CR LF
    }
    const CollectedRows read = Parse("csv", file);
    // Fatal on purpose: the loop below indexes rows by the size of fields.
    ASSERT_EQ(read.rows.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(fields[i].first);
        EXPECT_EQ(read.rows[i].translation, fields[i].first);
        EXPECT_EQ(read.rows[i].index, i);
    }
    EXPECT_EQ(read.rows.back().line, 15u) << "lines count the breaks inside quoted fields";
}

// The header here starts with a byte order mark, has its columns in another order and letter case,
// and names five columns rather than eight; columns are thus found by name, not by position.
TEST(TranslationParsers, CsvHeaderInAnyOrderAndFuzzyRowsMarked) {
    // Kept in a variable: the rows point into it.
    const std::string file =
        "\xEF\xBB\xBF"
        "ID,Target,Source,Location,Fuzzy\n"
        "0000002a,Neu,New,t.ZELT:4,True\n"
        ",,,,\n"
        ",Alt,Old,x:y.ZELT:5,False\n";
    const CollectedRows read = Parse("csv", file);
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0].hash, 0x2Au);
    EXPECT_EQ(read.rows[0].index, 4u);
    EXPECT_EQ(read.rows[0].translation, "Neu");
    EXPECT_TRUE(read.rows[0].fuzzy);
    // An empty ID must stay apart from a hash of 0, hence nullopt.
    EXPECT_EQ(read.rows[1].hash, std::nullopt);
    // The index follows the last colon, as "x:y.ZELT:5" has one in its file name.
    EXPECT_EQ(read.rows[1].index, 5u);
    EXPECT_FALSE(read.rows[1].fuzzy);
    EXPECT_EQ(read.rows[1].line, 4u);
}

// One file gathers what gettext and PO editors produce: CR LF line ends, a header entry, automatic
// comments, flags, a previous msgid after '#|', an obsolete entry after '#~', octal and hex
// escapes, and a file name with a blank.
TEST(TranslationParsers, PoReadsWhatTranslationToolsWrite) {
    const std::string po =
        "# translator's comment\r\n"
        "msgid \"\"\r\n"
        "msgstr \"\"\r\n"
        "\"Language: de\\n\"\r\n"
        "\"Content-Type: text/plain; charset=utf-8\\n\"\r\n"
        "\r\n"
        "#. hash 0x0000002A\r\n"
        "#. another remark\r\n"
        "#: t.ZELT:3\r\n"
        "#, c-format\r\n"
        "msgctxt \"menu.start\"\r\n"
        "msgid \"a\"\r\n"
        "msgstr \"\"\r\n"
        "\"tab\\there \\\"quoted\\\"\\n\"\r\n"
        "\"\\303\\251 \\x41\"\r\n"
        "\r\n"
        "#, fuzzy, c-format\r\n"
        "#| msgid \"old\"\r\n"
        "#: t.ZELT:4\r\n"
        "msgid \"b\"\r\n"
        "msgstr \"guess\"\r\n"
        "\r\n"
        "#, fuzzy\r\n"
        "#~ msgid \"gone\"\r\n"
        "#~ msgstr \"weg\"\r\n"
        "\r\n"
        "#: my table.ZELT:5\r\n"
        "msgid \"c\"\r\n"
        "msgstr \"plain\"\r\n";
    const CollectedRows read = Parse("po", po);
    // The header and the obsolete entry produce no rows, leaving three of the five entries.
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_EQ(read.rows[0].index, 3u);
    // Comes from the '#. hash' comment; the other '#.' remark is passed over.
    EXPECT_EQ(read.rows[0].hash, 0x2Au);
    // The empty msgstr is joined with the quoted lines after it. \303\251 are the octal bytes C3
    // A9, one UTF-8 letter, and \x41 is "A".
    EXPECT_EQ(read.rows[0].translation, "tab\there \"quoted\"\n\xC3\xA9 A");
    // An entry's line is that of its first comment: the header and its blank line end at 6, so it
    // is 7, although msgid comes later.
    EXPECT_EQ(read.rows[0].line, 7u);
    // A CR LF line end counts as ending in LF.
    EXPECT_TRUE(read.rows[0].lineEndsLf);
    // The c-format flag alone must not mark a row; the next entry has fuzzy as one flag of two.
    EXPECT_FALSE(read.rows[0].fuzzy);
    EXPECT_EQ(read.rows[1].index, 4u);
    EXPECT_TRUE(read.rows[1].fuzzy);
    // A blank without the marks around the name is still part of it, as "my" carries no index and
    // so cannot be a reference of its own.
    EXPECT_EQ(read.rows[2].index, 5u);
    EXPECT_FALSE(read.rows[2].fuzzy) << "the obsolete entry's flag stays with it";
    EXPECT_EQ(read.rows[2].translation, "plain");
}

// gettext (msgmerge, msgcat) wraps a '#:' line longer than its width at a blank, also at one
// inside a file name between U+2068 and U+2069; the name goes on on the next '#:' line.
TEST(TranslationParsers, PoReferenceWrappedInsideANameIsOneReference) {
    struct Case {
        const char* name;
        // Whole '#:' lines, each with its LF, as they are pasted into the entry as they stand.
        std::string references;
        std::uint32_t index;
    };
    const std::vector<Case> cases = {
        {"wrapped once", "#: " + kOpen + "my game table\n#: v2.ZELT" + kClose + ":7\n", 7},
        {"wrapped at every blank",
         "#: " + kOpen + "my\n#: game\n#:   table.ZELT" + kClose + ":12\n", 12},
        {"not wrapped", "#: " + kOpen + "my game table.ZELT" + kClose + ":3\n", 3},
        // Each line is added to what is held, not searched again with it: read again, these
        // lines would take minutes.
        {"wrapped over many lines",
         "#: " + kOpen + "my\n" + Repeated("#: game\n", 200000) + "#: t.ZELT" + kClose + ":9\n", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference lines sit between the hash comment and msgctxt, so a name left open too
        // long would swallow what follows and the row would not come out as expected.
        const std::string po = kPoHeader + "#. hash 0x0000002A\n" + c.references +
                               "msgctxt \"menu.start\"\nmsgid \"a\"\nmsgstr \"b\"\n";
        const CollectedRows read = Parse("po", po);
        // A piece taken for a reference of its own would end in an error or another count of rows.
        ASSERT_EQ(read.rows.size(), 1u);
        EXPECT_EQ(read.rows[0].index, c.index);
        EXPECT_EQ(read.rows[0].translation, "b");
    }
}

// Unknown members are skipped whatever they hold, nested arrays and objects included, and the
// members that matter may follow them.
TEST(TranslationParsers, JsonTakesIndexHashAndTranslationAndSkipsTheRest) {
    // Kept in a variable: the rows point into it.
    const std::string json =
        "[\n"
        "{\"label\": \"x\", \"extra\": [1, {\"a\": null}, -2.5e3, true],\n"
        " \"index\": 2, \"hash\": 42, \"translation\": \"\\u00e9\\ud83c\\udfee\\n\"},\n"
        "{\"index\": 3, \"hash\": \"0x0000002B\", \"translation\": null},\n"
        "{\"index\": 4, \"text\": \"a\", \"translation\": \"plain\"}\n"
        "]\n";
    const CollectedRows read = Parse("json", json);
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_EQ(read.rows[0].index, 2u);
    // A bare number is read as decimal, 42 being 0x2A, while a quoted hash is hexadecimal and may
    // begin with 0x, as the next object shows.
    EXPECT_EQ(read.rows[0].hash, 42u);
    EXPECT_EQ(read.rows[0].translation, "\xC3\xA9\xF0\x9F\x8F\xAE\n");
    EXPECT_EQ(read.rows[0].line, 2u);
    EXPECT_EQ(read.rows[1].hash, 0x2Bu);
    // A null translation reads as empty text, whereas a null hash is refused as an error.
    EXPECT_EQ(read.rows[1].translation, "");
    EXPECT_EQ(read.rows[2].hash, std::nullopt);
    EXPECT_EQ(read.rows[2].translation, "plain");
}

TEST(TablePack, RowsThatNameNoEntryOfTheTemplateAreReportedWithTheirLines) {
    const std::uint32_t start = HashLabel("menu.start"), quit = HashLabel("menu.quit");
    const std::string table = MakeTable({{start, "Start"}, {quit, "Quit"}});
    const PackOutcome outcome =
        PackAs(table, "csv",
               kHeader + "t.ZELT:0,Start,Los," + PlainDigits(start) + ",,,,\r\n" +
                   "t.ZELT:7,x,y,,,,,\r\n" + "t.ZELT:1,Quit,Ende,0000002A,,,,\r\n" +
                   "t.ZELT:0,Start,Nochmal,,,,,\r\n");
    EXPECT_EQ(outcome.misplaced,
              (std::vector<std::string>{
                  "tr.csv:3: entry 7 is not in the template, which has 2 entries",
                  "tr.csv:4: entry 1: hash 0x0000002A does not match the template's 0x" +
                      PlainDigits(quit) + ": a translation of another table?",
                  "tr.csv:5: a second row for entry 0 (the first is at line 2)"}));
    EXPECT_EQ(outcome.translated, 1u);
    // The first row for an entry wins, so "Los" stays and "Nochmal" is dropped. Entry 1 keeps the
    // template's own text because its row was turned away.
    EXPECT_EQ(ReadEntries(outcome.bytes), (std::vector<ReadEntry>{{start, "Los"}, {quit, "Quit"}}));
}

TEST(TablePack, ATemplateCutShortIsRefused) {
    StringTableWriter writer;
    // Announces three records while a single one is added, so the table ends before entry 1 at
    // offset 16.
    writer.SetRecordCount(3);
    writer.AddAt(1, 0);
    const std::string table = writer.Bytes();
    // Built outside the try block: opening the cut table must succeed, and it is TablePack's
    // constructor that has to refuse it.
    const StringTable view(table, "t.ZELT");
    try {
        TablePack pack(view);
        FAIL() << "a cut entry table was taken";
    } catch (const ZeltError& error) {
        EXPECT_EQ(CommandLineText(error),
                  "t.ZELT: entry 1 (offset 16): lies beyond the end of the file (record count 3)");
    }
}

}  // namespace
