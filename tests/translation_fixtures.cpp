/*
 * Runs export and translation in memory, so that tests can compare bytes without files or
 * processes. The functions can be chained: a table is exported, its texts are copied into the
 * places for translations, the result is packed into a new table, and that is read back as hashes
 * and texts. Export and the CSV copy both call the table t.ZELT, so rows point at the table under
 * the same name. Another helper turns any bytes into a table to start from.
 */
#include "translation_fixtures.h"

#include "csv_format.h"
#include "entry_export.h"
#include "export_formats.h"
#include "label_dictionary.h"
#include "label_hash.h"
#include "output_file.h"
#include "string_table_writer.h"
#include "translation_formats.h"
#include "utf8.h"
#include "zelt_error.h"

// The format must be a known one, as the result of the lookup is used unchecked. Names are loaded
// before the index over them is built, and notes may be null when the caller does not want them.
std::string ExportAs(const std::string& table, std::string_view format,
                     std::vector<std::string>* notes, unsigned threads) {
    const StringTable entries(table, "t.ZELT");
    LabelDictionary labels;
    labels.LoadBytes(std::string(kTranslationList));
    labels.BuildIndex();
    StringOutput out;
    ExportNotes given;
    ExportEntries(entries, labels, *FindExportFormat(format), {"t.ZELT", &given}, out, threads);
    if (notes != nullptr) *notes = given.Kept();
    return out.Bytes();
}

PackOutcome PackAs(const std::string& table, std::string_view format,
                   const std::string& translation) {
    const StringTable entries(table, "t.ZELT");
    TablePack pack(entries);
    TextArena arena;
    const std::string path = "tr." + std::string(format);
    // Each row is placed as the parser delivers it. Rows that fit no entry do not stop the run;
    // they are collected and turned into messages with their line below.
    FindTranslationFormat(format)->parse(translation, path, arena,
                                         [&](const TranslationRow& row) { pack.Place(row); });
    PackOutcome outcome;
    outcome.translated = pack.Translated();
    for (const MisplacedRow& row : pack.Misplaced())
        outcome.misplaced.push_back(CommandLineText(
            ZeltError::BadAtLine(path, row.line, MisplacedText(row, entries, nullptr))));
    StringOutput out;
    pack.WriteTo(out, "new.ZELT");
    // The finished bytes are checked before they are handed out, so a test sees a table only after
    // this step.
    pack.CheckWritten(out.Bytes(), "new.ZELT");
    outcome.bytes = out.Bytes();
    return outcome;
}

std::vector<ReadEntry> ReadEntries(const std::string& table) {
    const StringTable entries(table);
    std::vector<ReadEntry> read;
    for (std::uint32_t i = 0; i < entries.Count(); ++i) {
        const TableEntry entry = entries.Entry(i);
        // The text is copied, since the views must not outlive the table object, which ends with
        // this function.
        read.push_back({entry.hash, std::string(entries.Text(entry.offset))});
    }
    return read;
}

std::string CopiedIntoTranslation(const std::string& table, const std::string& exported,
                                  std::string_view format) {
    std::string copied;
    if (format == "json") {
        copied = exported;
        // The new name does not contain the old one, so searching on from the same place cannot
        // find it again.
        for (std::size_t at = 0; (at = copied.find("\"text\": ", at)) != std::string::npos;)
            copied.replace(at, 8, "\"translation\": ");
        return copied;
    }
    if (format == "csv") {
        const StringTable entries(table);
        copied = std::string(kCsvHeader) + "\r\n";
        for (std::uint32_t i = 0; i < entries.Count(); ++i) {
            const TableEntry entry = entries.Entry(i);
            const std::string_view text = entries.Text(entry.offset);
            // Empty texts and texts that are not UTF-8 get no row, but i still counts them, so
            // later rows keep their true index.
            if (text.empty() || !IsValidUtf8(text)) continue;
            copied += "t.ZELT:" + std::to_string(i) + ",";
            AppendCsvField(copied, text);
            copied += ",";
            AppendCsvField(copied, text);
            copied += "," + PlainDigits(entry.hash) + ",,,,\r\n";
        }
        return copied;
    }
    // po: each msgstr "" becomes a copy of the msgid lines before it.
    std::vector<std::string> msgid;
    bool inMsgid = false;
    for (std::size_t start = 0; start < exported.size();) {
        // Lines keep their newline, so exported has to end with one.
        const std::size_t end = exported.find('\n', start) + 1;
        const std::string line = exported.substr(start, end - start);
        start = end;
        if (line.rfind("msgid ", 0) == 0) {
            msgid = {line.substr(6)};
            inMsgid = true;
        } else if (inMsgid && line[0] == '"') {
            // A long msgid goes on over further quoted lines, which are kept to be repeated after
            // msgstr. The header, whose msgid is empty, keeps its own msgstr.
            msgid.push_back(line);
        } else if (line.rfind("msgstr ", 0) == 0 && inMsgid && msgid.front() != "\"\"\n") {
            copied += "msgstr ";
            for (const std::string& piece : msgid) copied += piece;
            inMsgid = false;
            continue;
        } else {
            inMsgid = false;
        }
        copied += line;
    }
    return copied;
}

std::string TableFromBytes(std::string_view bytes) {
    static const std::uint32_t kListed[] = {HashLabel("menu.start"), HashLabel("menu.quit"),
                                            HashLabel("item.letter")};
    StringTableWriter writer;
    std::uint32_t index = 0;
    // Texts are split at NULs, 64 at most. The test is <= so that empty input gives one empty
    // text, and a NUL at the end gives one more.
    for (std::size_t start = 0; start <= bytes.size() && index < 64; ++index) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string_view::npos) end = bytes.size();
        // Every third entry takes a listed label in turn: 0, 3 and 6 get the three, and 9 starts
        // again with menu.start, so hashes repeat. The others use their index as hash.
        const std::uint32_t hash = index % 3 == 0 ? kListed[(index / 3) % 3] : index;
        writer.Add(hash, bytes.substr(start, end - start));
        start = end + 1;
    }
    return writer.Bytes();
}
