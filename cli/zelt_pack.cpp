// zelt pack: a translation back into a string table, on the template it was exported from.
#include <sys/stat.h>

#include <new>
#include <optional>

#include "label_dictionary.h"
#include "mapped_file.h"
#include "output_file.h"
#include "subcommand.h"
#include "table_file.h"
#include "table_job.h"
#include "table_pack.h"
#include "translation_formats.h"
#include "zelt_error.h"

namespace {

std::string Help() {
    return "Usage: zelt pack --template ORIGINAL.ZELT [--labels LIST] -o NEW.ZELT\n"
           "                 [--format FORMAT] [--lenient] TRANSLATION\n"
           "\n"
           "Writes NEW.ZELT: the template's entries in their order, with their hashes, each\n"
           "with the translation that TRANSLATION gives it, or else its original text.\n"
           "TRANSLATION is a csv, po or json file as zelt export writes them; its format is\n"
           "taken from its extension unless --format says. Empty translations and those\n"
           "marked fuzzy are not used. When nothing changes, NEW.ZELT is a copy of the\n"
           "template, byte for byte.\n"
           "\n"
           "  --template FILE    the table the translation was exported from (required)\n"
           "  -o, --output FILE  the new table (required; may be the template itself)\n"
           "  --format FORMAT    csv, po or json (pot reads as po)\n"
           "  --labels LIST      label-name list for naming entries in messages (default:\n"
           "                     Projects/LabelNames.list in the tool directory, if any)\n"
           "  --lenient          write the table even when rows could not be placed\n"
           "\n"
           "Prints 'translated X of Y entries' to stderr, then each row that could not be\n"
           "placed (an index the template does not have, a hash that is not the template's\n"
           "at that index, a translated row without a hash whose source text (msgid, source)\n"
           "is not the template's, a second row for an entry). Such rows fail the pack unless\n"
           "--lenient. NEW.ZELT is read back and checked before it replaces anything; a\n"
           "failed pack writes nothing.\n"
           "\n"
           "Exit status: 0 success, 1 the pack failed, 2 usage error.\n";
}

const TranslationFormat& FormatOf(const ParsedOptions& options, const std::string& path) {
    if (const std::optional<std::string> name = options.Value("format")) {
        if (const TranslationFormat* format = FindTranslationFormat(*name)) return *format;
        throw UsageError("unknown format '" + *name + "': csv, po or json");
    }
    if (const TranslationFormat* format = TranslationFormatOfPath(path)) return *format;
    throw UsageError("cannot tell the format of '" + path + "' from its name: give --format");
}

// The label list for naming entries in messages, when there is one to read.
std::optional<LabelDictionary> MessageLabels(const ParsedOptions& options,
                                             const CommandContext& context) {
    LabelDictionary labels;
    const bool given = options.Has("labels");
    try {
        labels.Load(LabelListPath(options, context));
        labels.BuildIndex();
        return labels;
    } catch (const ZeltError& error) {
        if (given) Print(context.err, ErrorLine(error));
        return std::nullopt;
    }
}

// Whether output names a file that the new table can take and be read back from: not standard
// output, a device or a pipe, nor a file that a descriptor of this process is open on, as
// standard output or /dev/fd/3 may be, which would get the bytes after what it holds.
bool NamesAFile(const std::string& output) {
    if (output == "-") return false;
    struct stat target {};
    return ::stat(output.c_str(), &target) != 0 ||
           (S_ISREG(target.st_mode) && DescriptorWritingTo(output, target) < 0);
}

// The new table as written, for the check before it replaces anything. Until Commit it is
// opened through the temporary file's name, which a failure must not show: the output's own
// mode may keep its owner from reading it.
MappedFile ReadBack(const FileOutput& out, const std::string& outPath) {
    try {
        return MappedFile(out.WrittenPath(), LockMode::Shared);
    } catch (const ZeltError& error) {
        if (error.kind() != ErrorKind::CannotOpen) throw;
        throw ZeltError::Bad(outPath, "cannot read the new table back: " +
                                          ReasonText(error.facts().error) + "; it was not written");
    }
}

int Pack(const ParsedOptions& options, const CommandContext& context,
         const TranslationFormat& format) {
    const std::string templatePath = *options.Value("template");
    const std::string translationPath = options.operands.front();
    const std::string outPath = *options.Value("output");

    TableFile templateFile(templatePath, LockMode::Shared);
    const StringTable& table = templateFile.ReadHeader();
    table.CheckRecordCount();
    TablePack pack(table);

    const MappedFile translation(translationPath, LockMode::Shared);
    try {
        pack.Read(format, translation.Bytes(), translationPath);
    } catch (const ZeltError&) {
        // Bytes that vanished underneath read as zeros: that, not what they parse as, is told.
        if (translation.Cut()) throw ZeltError::Of(ErrorKind::TableCut, translationPath);
        throw;
    }
    if (translation.Cut()) throw ZeltError::Of(ErrorKind::TableCut, translationPath);

    std::string report = "translated " + std::to_string(pack.Translated()) + " of " +
                         std::to_string(pack.Entries()) + " entries\n";
    // The untranslated entries keep what the window reads of them: damage is carried over.
    report += TextDamageLine(table, "untranslated, they keep what the window reads of them");
    if (!pack.Misplaced().empty()) {
        const std::optional<LabelDictionary> labels = MessageLabels(options, context);
        for (const MisplacedRow& row : pack.Misplaced())
            report += ErrorLine(ZeltError::BadAtLine(
                translationPath, row.line, MisplacedText(row, table, labels ? &*labels : nullptr)));
    }
    Print(context.err, report);
    if (!pack.Misplaced().empty() && !options.Has("lenient")) return kZeltFailure;

    FileOutput out(outPath, FileOutput::Mode::Atomic);
    pack.WriteTo(out, outPath);
    out.Sync();
    {
        const MappedFile written = ReadBack(out, outPath);
        pack.CheckWritten(written.Bytes(), outPath,
                          [&](std::string_view range) { written.Release(range); });
    }
    out.Commit();
    return kZeltSuccess;
}

ParsedOptions Parse(const std::vector<std::string_view>& arguments) {
    ParsedOptions options = ParseOptions(arguments, {{"template", 0, true},
                                                     {"labels", 0, true},
                                                     {"output", 'o', true},
                                                     {"format", 0, true},
                                                     {"lenient", 0, false}});
    if (options.help) return options;
    if (!options.Has("template")) throw UsageError("--template ORIGINAL.ZELT is needed");
    if (!options.Has("output")) throw UsageError("-o NEW.ZELT is needed");
    return options;
}

int Run(const ParsedOptions& options, const CommandContext& context) {
    const std::string output = *options.Value("output");
    if (!NamesAFile(output))
        throw UsageError("-o must name a file: the new table is read back before it is kept");
    if (options.operands.size() != 1)
        throw UsageError(options.operands.empty() ? "no TRANSLATION given"
                                                  : "one TRANSLATION at a time");
    // The template may be replaced: it is read whole before the new table takes its name.
    std::vector<std::string> inputs = {options.operands.front()};
    if (const std::optional<std::string> list = options.Value("labels")) inputs.push_back(*list);
    RefuseOutputOverInput("-o", output, inputs);
    const TranslationFormat& format = FormatOf(options, options.operands.front());
    try {
        try {
            return Pack(options, context, format);
        } catch (const std::bad_alloc&) {
            throw ZeltError::Of(ErrorKind::OutOfMemory);
        }
    } catch (const ZeltError& error) {
        Print(context.err, ErrorLine(error));
        return kZeltFailure;
    }
}

}  // namespace

extern const Subcommand kPackCommand;
const Subcommand kPackCommand = {"pack", "put a translation back into a table", Help, Parse, Run};
