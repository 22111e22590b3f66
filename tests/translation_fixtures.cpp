#include "translation_fixtures.h"

#include "entry_walk.h"
#include "export_formats.h"
#include "label_dictionary.h"
#include "output_file.h"
#include "translation_formats.h"
#include "zelt_error.h"

std::string ExportAs(const std::string& table, std::string_view format,
                     std::vector<std::string>* notes) {
    const StringTable entries(table, "t.ZELT");
    LabelDictionary labels;
    labels.LoadBytes(std::string(kTranslationList));
    labels.BuildIndex();
    StringOutput out;
    std::vector<std::string> given;
    const std::unique_ptr<FormatSink> sink =
        FindExportFormat(format)->make(out, {"t.ZELT", &given});
    WalkEntries(entries, labels, *sink);
    sink->Finish();
    if (notes != nullptr) *notes = given;
    return out.Bytes();
}

PackOutcome PackAs(const std::string& table, std::string_view format,
                   const std::string& translation) {
    const StringTable entries(table, "t.ZELT");
    TablePack pack(entries);
    TextArena arena;
    const std::string path = "tr." + std::string(format);
    FindTranslationFormat(format)->parse(translation, path, arena,
                                         [&](const TranslationRow& row) { pack.Place(row); });
    PackOutcome outcome;
    outcome.translated = pack.Translated();
    for (const MisplacedRow& row : pack.Misplaced())
        outcome.misplaced.push_back(CommandLineText(
            ZeltError::BadAtLine(path, row.line, MisplacedText(row, entries, nullptr))));
    StringOutput out;
    pack.WriteTo(out, "new.ZELT");
    pack.CheckWritten(out.Bytes(), "new.ZELT");
    outcome.bytes = out.Bytes();
    return outcome;
}

std::vector<ReadEntry> ReadEntries(const std::string& table) {
    const StringTable entries(table);
    std::vector<ReadEntry> read;
    for (std::uint32_t i = 0; i < entries.Count(); ++i) {
        const TableEntry entry = entries.Entry(i);
        read.push_back({entry.hash, std::string(entries.Text(entry.offset))});
    }
    return read;
}
