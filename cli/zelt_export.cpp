// zelt export: tables into a translator's format, one output file per table.
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "entry_export.h"
#include "export_formats.h"
#include "label_dictionary.h"
#include "output_file.h"
#include "string_table.h"
#include "subcommand.h"
#include "table_inputs.h"
#include "table_job.h"
#include "zelt_error.h"

namespace {

namespace fs = std::filesystem;

// Turns string tables into files of one export format, with the tables spread over parallel jobs.
// Parse settles what can be judged from the options alone. Run then expands the operands, fixes an
// output path for every table and refuses clashing paths before any output is opened. Each job
// passes one table to ExportTable and collects its messages in a JobReport, which a second
// callback prints. The jobs share the format, the labels and the path lists, which they only read.
const char kHelp[] =
    "Usage: zelt export --format FORMAT [--labels LIST] [-o OUT | --output-dir DIR] [-j N]\n"
    "                   FILE|DIR...\n"
    "\n"
    "Writes each string table FILE, and every *.zelt below each DIR, in FORMAT:\n"
    "%FORMATS%"
    "\n"
    "  --format FORMAT     the format to write (required)\n"
    "  --labels LIST       label-name list (default: Projects/LabelNames.list in the\n"
    "                      tool directory)\n"
    "  -o, --output OUT    write the one table to OUT; '-' is standard output\n"
    "  --output-dir DIR    write <table file name>.<FORMAT> into DIR (default: the\n"
    "                      current directory); tables found below a DIR keep their\n"
    "                      folders there\n"
    "  -j, --jobs N        tables converted at once (default: the number of cores)\n"
    "\n"
    "An output file appears only once it is complete. Exit status: 0 success, 1 a\n"
    "table failed, 2 usage error.\n";

// The format lines come from ExportFormats() at run time, so the help and the accepted names
// cannot drift apart.
std::string Help() {
    std::string formats;
    for (const ExportFormat& format : ExportFormats()) {
        std::string name(format.name);
        // Pads the name to a column of six, so "po" gains four spaces; a name longer than six
        // characters would be cut here.
        name.resize(6, ' ');
        formats += "  " + name + std::string(format.summary) + "\n";
    }
    std::string help = kHelp;
    // The 9 is the length of "%FORMATS%". The marker must stay in kHelp, for without it find gives
    // npos and replace throws std::out_of_range.
    help.replace(help.find("%FORMATS%"), 9, formats);
    return help;
}

std::string FormatNames() {
    std::string names;
    for (const ExportFormat& format : ExportFormats())
        names += (names.empty() ? "" : ", ") + std::string(format.name);
    return names;
}

// Where each table's export goes: OUT, or its place below DIR with the format's extension.
std::vector<std::string> OutputPaths(const std::vector<TableInput>& inputs,
                                     const std::optional<std::string>& output,
                                     const std::string& outDir, const std::string& formatName) {
    // paths[i] belongs to inputs[i]; Run and SharedOutputs rely on that shared index.
    std::vector<std::string> paths;
    paths.reserve(inputs.size());
    // With DIR "out", a table at "a/b.zelt" and format "po" the path is "out/a/b.zelt.po".
    // Normalizing drops the "./" of the default directory, and makes equal places equal strings
    // for SharedOutputs to compare. OUT is taken as it was given.
    for (const TableInput& input : inputs)
        paths.push_back(output ? *output
                               : (fs::path(outDir) / (input.relative + "." + formatName))
                                     .lexically_normal()
                                     .string());
    return paths;
}

// Per output, the first table that writes it: tables of the same name in two folders, or named
// twice, would otherwise overwrite each other's export, whichever job ends last winning.
std::vector<std::size_t> SharedOutputs(const std::vector<std::string>& paths) {
    // emplace leaves an existing key alone, so each path keeps the index that came first: {"x",
    // "y", "x"} gives {0, 1, 0}. A table owns its output exactly when taken[i] == i.
    std::map<std::string, std::size_t> first;
    std::vector<std::size_t> taken;
    taken.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        taken.push_back(first.emplace(paths[i], i).first->second);
    return taken;
}

// Writes one table's export and adds its notes to the report. Errors are thrown, to be dealt with
// by the table's job. Entries left out and damaged text only add lines to report.err: Fail is not
// called for them here.
void ExportTable(const StringTable& table, const ExportFormat& format,
                 const LabelDictionary& labels, const std::string& tableName,
                 const std::string& outPath, unsigned threads, JobReport& report) {
    // A path that ends in '/' names a folder, not a file: no folder is made for it.
    if (outPath != "-" && !outPath.ends_with('/')) {
        const fs::path parent = fs::path(outPath).parent_path();
        // create_directories also returns false when the folder already exists, so only false
        // together with an error code counts as a failure.
        std::error_code error;
        // The output's own error would then be "No such file or directory", hiding the reason
        // (a read-only or full file system, a folder one may not write to).
        if (!parent.empty() && !fs::create_directories(parent, error) && error)
            throw ZeltError::Bad(parent.string(),
                                 "cannot make the folder: " + ReasonText(error.value()));
    }
    // Nothing may leave this function between here and Commit as if it had succeeded: an exception
    // from ExportEntries skips Commit, and the unfinished file does not take the output's name.
    FileOutput out(outPath, FileOutput::Mode::Atomic);
    ExportNotes notes;
    ExportEntries(table, labels, format, {tableName, &notes}, out, threads);
    out.Commit();
    // The notes are added after Commit, so a failed export reports its error without them. Kept()
    // holds the notes to print in full and More() counts the others, which share one line.
    for (const std::string& note : notes.Kept())
        report.err += "zelt: " + table.Path() + ": " + note + "\n";
    if (notes.More() > 0)
        report.err += "zelt: " + table.Path() + ": " + std::to_string(notes.More()) +
                      (notes.More() == 1 ? " more entry left out likewise (pack keeps its bytes)\n"
                                         : " more entries left out likewise (pack keeps their "
                                           "bytes)\n");
    // The export holds what the window would read; damage it cannot show is told.
    report.err += TextDamageLine(table, "exported as the window reads them");
}

ParsedOptions Parse(const std::vector<std::string_view>& arguments) {
    ParsedOptions options = ParseOptions(arguments, {{"format", 0, true},
                                                     {"labels", 0, true},
                                                     {"output", 'o', true},
                                                     {"output-dir", 0, true},
                                                     {"jobs", 'j', true}});
    // Help comes before the checks, so that --help works without a format or a table.
    if (options.help) return options;
    const std::optional<std::string> formatName = options.Value("format");
    if (!formatName) throw UsageError("--format is needed: " + FormatNames());
    if (FindExportFormat(*formatName) == nullptr)
        throw UsageError("unknown format '" + *formatName + "': " + FormatNames());
    // OutputPaths would let -o win and silently ignore the directory.
    if (options.Has("output") && options.Has("output-dir"))
        throw UsageError("-o and --output-dir cannot be used together");
    if (options.operands.empty()) throw UsageError("no FILE or DIR given");
    CheckJobCount(options);
    return options;
}

int Run(const ParsedOptions& options, const CommandContext& context) {
    const std::string formatName = *options.Value("format");
    // Not null, since Parse has already refused an unknown name; the jobs dereference it
    // unchecked.
    const ExportFormat* format = FindExportFormat(formatName);
    const unsigned jobs = JobCount(options, context);

    // Operands that fail to expand are gathered here instead of ending the run: the other tables
    // are still exported, and the exit status tells of the failure at the end.
    std::vector<ZeltError> errors;
    const std::vector<TableInput> inputs = ExpandTableInputs(options.operands, errors);
    const std::optional<std::string> output = options.Value("output");
    // Failed operands count too: one good table and one unreadable one make 1 + 1 = 2 and are
    // refused, while a single unreadable operand passes here and gets its own error line.
    if (output && inputs.size() + errors.size() != 1)
        throw UsageError("-o writes one table; use --output-dir for several");

    const std::string outDir = options.Value("output-dir").value_or(".");
    const std::vector<std::string> outPaths = OutputPaths(inputs, output, outDir, formatName);
    const std::string listPath = LabelListPath(options, context);
    // The label list is an input like the tables, so an export must not replace it either. The
    // check has to run before the first output is opened.
    std::vector<std::string> readPaths = {listPath};
    for (const TableInput& input : inputs) readPaths.push_back(input.path);
    RefuseOutputsOverInputs(output ? "-o" : "the export", outPaths, readPaths);
    const std::vector<std::size_t> taken = SharedOutputs(outPaths);

    LabelDictionary labels;
    if (!LoadLabels(listPath, labels, context)) return kZeltFailure;
    for (const ZeltError& error : errors) Print(context.err, ErrorLine(error));

    // Cores that the table jobs leave free go to the entries of each table.
    const unsigned threadsPerTable =
        std::max<unsigned>(1, jobs / std::max<std::size_t>(1, inputs.size()));
    // With 16 jobs and 3 tables each table gets 16 / 3 = 5 threads; with 20 tables the quotient is
    // 0 and is raised to 1. The inner max keeps an empty input list from dividing by zero.
    const bool failed = RunJobs(
        inputs.size(), jobs,
        [&](std::size_t i) {
            const TableInput& input = inputs[i];
            const std::string& outPath = outPaths[i];
            // Decided from the precomputed indexes, not from which job runs first, so the same
            // table keeps the output on every run. The later one fails without being read.
            if (taken[i] != i) {
                JobReport report;
                Fail(report, ZeltError::Bad(input.path, "its export " + outPath + " is that of " +
                                                            inputs[taken[i]].path +
                                                            " already; export it on its own"));
                return report;
            }
            // Only the file name, without folders: "a/b.zelt" is passed on as "b.zelt".
            const std::string tableName = fs::path(input.path).filename().string();
            return RunTableJob(input.path, [&](const StringTable& table, JobReport& report) {
                ExportTable(table, *format, labels, tableName, outPath, threadsPerTable, report);
            });
        },
        [&](const JobReport& report) {
            Print(context.out, report.out);
            Print(context.err, report.err);
        });
    // An operand that never became a table has no job to fail, so errors is checked as well.
    return failed || !errors.empty() ? kZeltFailure : kZeltSuccess;
}

}  // namespace

// A const object at namespace scope has internal linkage by default; this declaration makes the
// definition below visible to other source files.
extern const Subcommand kExportCommand;
const Subcommand kExportCommand = {"export", "write tables as txt, tsv and translator formats",
                                   Help, Parse, Run};
