// A translation read in parts at once places exactly what a reader in order places, and tells
// the same errors and misplaced rows, also where a part could not be cut cleanly.
#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "label_hash.h"
#include "output_file.h"
#include "run_fixtures.h"
#include "thread_refusal.h"
#include "translation_fixtures.h"
#include "translation_formats.h"
#include "zelt_error.h"

namespace {

struct Outcome {
    std::uint32_t translated = 0;
    std::vector<std::string> misplaced;
    std::string bytes;
    std::string error;
    bool operator==(const Outcome&) const = default;
};

// parts 1 reads in order, row by row, as the plain parser does. placeAgain then places a second
// row for every entry, which names the line of the entry's first row when it had one.
Outcome Read(const std::string& table, std::string_view format, const std::string& file,
             unsigned parts, bool placeAgain = false) {
    const StringTable entries(table, "t.ZELT");
    TablePack pack(entries);
    Outcome outcome;
    try {
        const TranslationFormat& reader = *FindTranslationFormat(format);
        if (parts == 1) {
            TextArena arena;
            reader.parse(file, "tr", arena, [&](const TranslationRow& row) { pack.Place(row); });
        } else {
            pack.Read(reader, file, "tr", parts);
        }
    } catch (const ZeltError& error) {
        outcome.error = CommandLineText(error);
        return outcome;
    }
    for (std::uint32_t index = 0; placeAgain && index < entries.Count(); ++index) {
        TranslationRow again;
        again.line = 1000;
        again.index = index;
        pack.Place(again);
    }
    outcome.translated = pack.Translated();
    for (const MisplacedRow& row : pack.Misplaced())
        outcome.misplaced.push_back(std::to_string(row.line) + ": " +
                                    MisplacedText(row, entries, nullptr));
    StringOutput out;
    pack.WriteTo(out, "new.ZELT");
    outcome.bytes = out.Bytes();
    return outcome;
}

std::string Table() {
    std::vector<TextEntry> entries;
    for (std::uint32_t i = 0; i < 3000; ++i)
        entries.push_back({i % 5 == 0 ? HashLabel("menu.start") : i,
                           i % 7 == 0 ? "Line one\r\nline two " + std::to_string(i)
                                      : "Text, \"" + std::to_string(i % 400) + "\""});
    return MakeTable(entries);
}

// Replaces every occurrence of from in text.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The row that begins at the nth occurrence of marker, copied again at the end.
std::string WithRowAgain(const std::string& file, const std::string& marker, int nth,
                         const std::string& end) {
    std::size_t at = 0;
    for (int i = 0; i <= nth; ++i) at = file.find(marker, at + 1);
    const std::size_t next = file.find(marker, at + 1);
    const std::string row = file.substr(at, next - at);
    return file.substr(0, file.size() - end.size()) + row + end;
}

TEST(TranslationParts, ReadInPartsItIsTheSameAsInOrder) {
    const std::string table = Table();
    struct Variant {
        std::string name, format, file;
    };
    std::vector<Variant> variants;
    for (const std::string format : {"csv", "po", "json"}) {
        const std::string exported = ExportAs(table, format);
        const std::string copied = CopiedIntoTranslation(table, exported, format);
        variants.push_back({"copied", format, copied});
        variants.push_back({"untranslated", format, exported});
    }
    const std::string csv = variants[0].file, po = variants[2].file, json = variants[4].file;
    // A row twice, far apart: which one is first is a matter of order.
    variants.push_back({"csv twice", "csv", WithRowAgain(csv, "\r\nt.ZELT:", 10, "")});
    variants.push_back({"po twice", "po", WithRowAgain(po, "#. hash", 10, "")});
    variants.push_back(
        {"json twice", "json",
         Replaced(json, "\n]\n", ",\n{\"index\": 10, \"translation\": \"x\"}\n]\n")});
    // Rows for other entries and tables, spread over the file.
    variants.push_back({"csv misplaced", "csv", Replaced(csv, ",00000002,", ",0000002A,")});
    variants.push_back({"po misplaced", "po", Replaced(po, "#: t.ZELT:9\n", "#: t.ZELT:99999\n")});
    variants.push_back({"json misplaced", "json",
                        Replaced(json, "\"hash\": \"00000003\"", "\"hash\": \"0000002A\"")});
    // An error in the middle of the file.
    variants.push_back({"csv error", "csv", Replaced(csv, "t.ZELT:2000,", "t.ZELT:2000,,")});
    variants.push_back(
        {"po error", "po", Replaced(po, "#: t.ZELT:2000\n", "#: t.ZELT:2000\nmsgid\n")});
    variants.push_back(
        {"json error", "json", Replaced(json, "{\"index\": 2000,", "{\"index\": 2000,,")});
    // Files whose line breaks do not end rows: comments apart from their entry, records with
    // line breaks and stray quotes, objects over several lines.
    variants.push_back({"po comments apart", "po", Replaced(po, "\n#: ", "\n\n#: ")});
    variants.push_back({"csv quotes", "csv", Replaced(csv, ",Text", ",x\"y\n\"z\",Text")});
    variants.push_back(
        {"json objects over lines", "json",
         Replaced(Replaced(json, "{\"index\"", "{\"x\": [1,\n{\"a\": 2},\n{}],\n\"index\""),
                  ", \"translation\"", ",\n\"translation\"")});
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.name);
        const Outcome inOrder = Read(table, variant.format, variant.file, 1);
        // What each kind of variant is made to give, read in order.
        const bool error = variant.name.ends_with("error");
        const bool misplaced =
            variant.name.ends_with("twice") || variant.name.ends_with("misplaced");
        EXPECT_EQ(inOrder.error.empty(), !error) << inOrder.error;
        EXPECT_EQ(inOrder.misplaced.empty(), !misplaced);
        EXPECT_EQ(Read(table, variant.format, variant.file, 4), inOrder);
        EXPECT_EQ(Read(table, variant.format, variant.file, 13), inOrder);
    }
}

// A CSV record may end in a lone CR, which is a line of its own as the whole file is read; the
// misplaced rows of later parts must name the same lines.
TEST(TranslationParts, CsvRecordsEndingInALoneCrKeepTheirLines) {
    const std::string table = Table();
    std::string csv = ExportAs(table, "csv");
    std::size_t at = 0;
    for (int i = 0; i < 200; ++i) {
        at = csv.find(",,\r\n", at);
        ASSERT_NE(at, std::string::npos);
        csv.erase(at + 3, 1);
    }
    // Entry 2999's row, near the end, names another hash.
    csv = Replaced(csv, ",00000BB7,", ",0000002A,");
    const Outcome inOrder = Read(table, "csv", csv, 1);
    ASSERT_TRUE(inOrder.error.empty()) << inOrder.error;
    ASSERT_EQ(inOrder.misplaced.size(), 1u);
    for (const unsigned parts : {4u, 13u}) {
        const Outcome inParts = Read(table, "csv", csv, parts);
        EXPECT_EQ(inParts.misplaced, inOrder.misplaced) << parts << " parts";
        EXPECT_EQ(inParts, inOrder) << parts << " parts";
    }
}

// Each part's reader counts its own lines, and the lines of the parts before place its rows:
// every cut the reader in parts may make keeps the line numbers of a reader in order, whatever
// ends the lines and records, also across the cut.
TEST(TranslationParts, CsvCutsAnywhereKeepTheLinesOfAReadInOrder) {
    std::vector<TextEntry> entries;
    for (std::uint32_t i = 0; i < 8; ++i) entries.push_back({0x100 + i, "T" + std::to_string(i)});
    const std::string table = MakeTable(entries);
    // A row naming hash 0000002A is misplaced, and reported at its first line.
    struct Case {
        std::string name, csv;
        std::vector<std::uint64_t> misplaced;  // lines, read in order
        std::uint64_t errorLine = 0;
    };
    const std::vector<Case> cases = {
        // The reader in parts cuts after an LF only.
        {"lone CR line ends",
         "location,source,target,ID\r"
         "t.ZELT:0,T0,a,0000002A\r"
         "t.ZELT:1,T1,b,00000101\n"
         "\r"
         "t.ZELT:2,T2,c,0000002A\r"
         "t.ZELT:3,T3,d,00000103\n"
         "t.ZELT:4,T4,e,0000002A\r"
         "t.ZELT:5,T5,f,0000002A",
         {2, 5, 7, 8}},
        {"CR LF, LF, and LF then CR",
         "location,source,target,ID\r\n"
         "t.ZELT:0,T0,a,0000002A\r\n"
         "\r\n"
         "t.ZELT:1,T1,b,00000101\n"
         "t.ZELT:2,T2,c,0000002A\n\r"
         "t.ZELT:3,T3,d,0000002A\r\n"
         "t.ZELT:4,T4,e,00000104\r\n"
         "t.ZELT:5,T5,f,0000002A\r\n",
         {2, 5, 7, 9}},
        // A quoted field's LF is a line, its lone CR is not.
        {"line breaks in quoted fields",
         "location,source,target,ID\r\n"
         "t.ZELT:0,T0,\"a\nb\",0000002A\r\n"
         "t.ZELT:1,T1,\"a\r\nb\r\nc\",00000101\r\n"
         "t.ZELT:2,T2,\"a\rb\",0000002A\r\n"
         "t.ZELT:3,\"T3\",\"\"\"q\"\"\n\",0000002A\r"
         "t.ZELT:4,T4,\"x\r\",0000002A\n"
         "t.ZELT:5,T5,\"\n\n\n\",0000002A\r\n",
         {2, 7, 8, 10, 11}},
        // A quote inside an unquoted field is a character of it, which throws the cuts off up to
        // the next such quote.
        {"stray quotes",
         "location,source,target,ID\n"
         "t.ZELT:0,T0,x\"y,0000002A\n"
         "t.ZELT:1,T1,\"l1\nl2\",0000002A\n"
         "t.ZELT:2,T2,ok,00000102\n"
         "t.ZELT:3,T3,\"m\n\nn\",0000002A\n"
         "t.ZELT:4,T4,z\",0000002A\n"
         "t.ZELT:5,T5,\"p\nq\",0000002A\n"
         "t.ZELT:6,T6,g,0000002A\n"
         "t.ZELT:7,T7,h,0000002A\n",
         {2, 3, 6, 9, 10, 12, 13}},
        {"wrong column count in a later row",
         "location,source,target,ID\r\n"
         "t.ZELT:0,T0,a,0000002A\r"
         "t.ZELT:1,T1,\"b\nc\",00000101\r\n"
         "t.ZELT:2,T2,c,0000002A\r\n"
         "t.ZELT:3,T3,d,0000002A\r"
         "t.ZELT:4,T4,e\r\n"
         "t.ZELT:5,T5,f,0000002A\r\n",
         {},
         7},
        {"quote that never ends in a later row",
         "location,source,target,ID\n"
         "t.ZELT:0,T0,\"a\r\nb\",0000002A\n"
         "t.ZELT:1,T1,b,00000101\r"
         "t.ZELT:2,T2,\"never\nends,0000002A\n"
         "t.ZELT:3,T3,d,0000002A\n",
         {},
         5},
        {"text after a closing quote in a later row",
         "location,source,target,ID\r\n"
         "t.ZELT:0,T0,a,0000002A\r"
         "t.ZELT:1,T1,b,00000101\r\n"
         "t.ZELT:2,T2,\"c\nd\"e,0000002A\r\n"
         "t.ZELT:3,T3,d,0000002A\r\n",
         {},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome inOrder = Read(table, "csv", c.csv, 1, true);
        if (c.errorLine != 0) {
            EXPECT_NE(inOrder.error.find("tr:" + std::to_string(c.errorLine) + ":"),
                      std::string::npos)
                << inOrder.error;
        } else {
            EXPECT_TRUE(inOrder.error.empty()) << inOrder.error;
            std::vector<std::uint64_t> lines;
            for (const std::string& text : inOrder.misplaced)
                if (text.find("hash 0x0000002A") != std::string::npos)
                    lines.push_back(std::stoull(text));
            EXPECT_EQ(lines, c.misplaced);
        }
        // Every part count from 2 to 12 cuts these few hundred bytes in other places.
        for (unsigned parts = 2; parts <= 12; ++parts)
            EXPECT_EQ(Read(table, "csv", c.csv, parts, true), inOrder) << parts << " parts";
    }
}

// A system that refuses threads (a limit on processes or on memory) has every part read on the
// calling thread, not an abort.
TEST(TranslationParts, RefusedThreadsLeaveThePartsToTheCaller) {
    const std::string table = Table();
    for (const std::string format : {"csv", "po", "json"}) {
        SCOPED_TRACE(format);
        const std::string copied = CopiedIntoTranslation(table, ExportAs(table, format), format);
        const Outcome inOrder = Read(table, format, copied, 1);
        ASSERT_GT(inOrder.translated, 0u);
        const ThreadsRefused refused;
        ASSERT_THROW(std::jthread([] {}), std::system_error);
        EXPECT_EQ(Read(table, format, copied, 4), inOrder);
    }
}

}  // namespace
