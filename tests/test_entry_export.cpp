// An export cut into chunks on several threads gives the bytes and notes of one walk, also when
// the walk fails part way.
#include "entry_export.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "address_cap.h"
#include "label_dictionary.h"
#include "label_hash.h"
#include "output_file.h"
#include "string_table_writer.h"
#include "thread_refusal.h"
#include "translation_fixtures.h"
#include "zelt_error.h"

namespace {

// Three chunks and more: the same label and text again and again (po must make each msgctxt
// unique across chunks), texts no format leaves out and texts csv and po leave out.
std::string ManyEntries(std::uint32_t count, std::optional<std::uint32_t> cutAt = {}) {
    StringTableWriter writer;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t hash = i % 4 == 0 ? HashLabel("menu.start") : i % 1000;
        const std::string text = i % 4 == 0     ? "Same"
                                 : i % 997 == 0 ? "\xC3\x28"
                                 : i % 991 == 0 ? ""
                                                : "Entry " + std::to_string(i % 5000);
        writer.Add(hash, text);
    }
    std::string table = writer.Bytes();
    if (cutAt) {
        // The entry table ends after entry *cutAt - 1: its texts are gone, the count stays.
        table.resize(8 + 8 * std::size_t{*cutAt});
    }
    return table;
}

struct Exported {
    std::string bytes;
    ExportNotes notes;
    std::string error;
};

Exported Export(const std::string& table, const ExportFormat& format, unsigned threads,
                const std::string& tableName = "t.ZELT") {
    const StringTable entries(table, tableName);
    LabelDictionary labels;
    labels.LoadBytes(std::string(kTranslationList));
    labels.BuildIndex();
    Exported run;
    StringOutput out;
    try {
        ExportEntries(entries, labels, format, {tableName, &run.notes}, out, threads);
    } catch (const ZeltError& error) {
        run.error = CommandLineText(error);
    }
    run.bytes = out.Bytes();
    return run;
}

TEST(ExportEntries, ChunksOnThreadsGiveWhatOneWalkGives) {
    const std::string whole = ManyEntries(30000);
    const std::string cut = ManyEntries(30000, 20000);
    for (const ExportFormat& format : ExportFormats()) {
        SCOPED_TRACE(format.name);
        const Exported alone = Export(whole, format, 1);
        const Exported chunked = Export(whole, format, 5);
        EXPECT_EQ(chunked.bytes, alone.bytes);
        EXPECT_EQ(chunked.notes, alone.notes);
        EXPECT_EQ(chunked.error, "");
        const Exported cutAlone = Export(cut, format, 1);
        const Exported cutChunked = Export(cut, format, 5);
        EXPECT_EQ(cutChunked.error,
                  "t.ZELT: entry 20000 (offset 160008): lies beyond the end of the file "
                  "(record count 30000)");
        EXPECT_EQ(cutChunked.error, cutAlone.error);
        EXPECT_EQ(cutChunked.bytes, cutAlone.bytes) << "the entries before the failure, no more";
        EXPECT_EQ(cutChunked.notes, cutAlone.notes);
    }
    const Exported po = Export(whole, *FindExportFormat("po"), 5);
    EXPECT_NE(po.bytes.find("msgctxt \"menu.start #29996\"\nmsgid \"Same\""), std::string::npos);
}

// A header may state half a billion entries in a file of a few bytes: every format fails at the
// first missing entry with what the one before gave, sizing nothing by the stated count.
TEST(ExportEntries, AHugeCountInATinyFileFailsWithinBoundedMemory) {
    if (kShadowSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory defeats an address cap";
    StringTableWriter writer;
    writer.SetRecordCount(kRecordCountLimit - 1);
    writer.AddAt(HashLabel("menu.start"), 16);
    writer.AppendRaw(std::string("Start\0", 6));
    const std::string table = writer.Bytes();
    ExpectUnderAddressCap(kOneGiB, [&] {
        for (const ExportFormat& format : ExportFormats()) {
            for (const unsigned threads : {1u, 4u}) {
                SCOPED_TRACE(std::string(format.name) + " on " + std::to_string(threads));
                const Exported run = Export(table, format, threads);
                EXPECT_EQ(run.error,
                          "t.ZELT: entry 1 (offset 16): lies beyond the end of the file (record "
                          "count 536870911)");
                EXPECT_NE(run.bytes.find("Start"), std::string::npos) << run.bytes;
            }
        }
    });
}

// A system that refuses threads (a limit on processes or on memory) gets the export from the
// calling thread, not an abort.
TEST(ExportEntries, RefusedThreadsLeaveTheExportToTheCaller) {
    const std::string whole = ManyEntries(30000);
    for (const ExportFormat& format : ExportFormats()) {
        SCOPED_TRACE(format.name);
        const Exported alone = Export(whole, format, 1);
        const ThreadsRefused refused;
        ASSERT_THROW(std::jthread([] {}), std::system_error);
        const Exported chunked = Export(whole, format, 5);
        EXPECT_EQ(chunked.bytes, alone.bytes);
        EXPECT_EQ(chunked.notes, alone.notes);
        EXPECT_EQ(chunked.error, "");
    }
}

// Past the kept notes, the rest are counted: the first ones in entry order, whatever the
// threads, and memory for a hundred, not for every entry.
TEST(ExportEntries, NotesBeyondTheKeptOnesAreCounted) {
    StringTableWriter writer;
    for (std::uint32_t i = 0; i < 10000; ++i) writer.Add(i, i % 50 == 1 ? "\xC3\x28" : "ok");
    const std::string table = writer.Bytes();
    for (const char* name : {"csv", "po"}) {
        SCOPED_TRACE(name);
        const Exported alone = Export(table, *FindExportFormat(name), 1);
        ASSERT_EQ(alone.notes.Kept().size(), ExportNotes::kKept);
        EXPECT_EQ(alone.notes.Kept().front().rfind("entry 1: ", 0), 0u);
        EXPECT_EQ(alone.notes.Kept().back().rfind("entry 4951: ", 0), 0u);
        EXPECT_EQ(alone.notes.More(), 200 - ExportNotes::kKept);
        EXPECT_EQ(Export(table, *FindExportFormat(name), 5).notes, alone.notes);
    }
}

// PO writes CR LF as LF, so two texts of one label that differ only there would be one msgid:
// the second gets a context of its own, or msgfmt and msgmerge refuse the file.
TEST(ExportEntries, PoTextsThatDifferOnlyInCrLfHaveTheirOwnContexts) {
    StringTableWriter writer;
    writer.Add(HashLabel("menu.start"), "one\r\ntwo");
    writer.Add(HashLabel("menu.start"), "one\ntwo");
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        const Exported po = Export(writer.Bytes(), *FindExportFormat("po"), threads);
        EXPECT_NE(po.bytes.find("msgctxt \"menu.start\"\nmsgid \"\"\n\"one\\n\"\n\"two\""),
                  std::string::npos);
        EXPECT_NE(po.bytes.find("msgctxt \"menu.start #1\"\nmsgid \"\"\n\"one\\n\"\n\"two\""),
                  std::string::npos)
            << po.bytes;
    }
}

// A table's name goes into the PO's references and header: a line feed or another control
// character in it would break the file, so it is written as '?', as bytes outside UTF-8 are.
TEST(ExportEntries, PoReferencesKeepToOneLineWhateverTheTableName) {
    StringTableWriter writer;
    writer.Add(HashLabel("menu.start"), "Start");
    const Exported po = Export(writer.Bytes(), *FindExportFormat("po"), 1, "menu\n\t\xFF.ZELT");
    EXPECT_NE(po.bytes.find("\n#: menu???.ZELT:0\n"), std::string::npos) << po.bytes;
    EXPECT_EQ(po.bytes.find("menu\n"), std::string::npos);
}

}  // namespace
