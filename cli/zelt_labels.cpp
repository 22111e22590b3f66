// zelt labels: how well the label list names the tables' hashes, and the traps in the list.
#include "hash_list.h"
#include "label_names.h"
#include "label_report.h"
#include "label_report_format.h"
#include "output_file.h"
#include "subcommand.h"
#include "table_hashes.h"
#include "zelt_error.h"

namespace {

// Compares the label list with the hashes of the given tables and prints the findings as text or
// JSON. Run reads the list, then the tables, and builds one LabelReport from both. That report
// feeds the optional file of unnamed hashes as well as the printed output. A table that fails to
// read does not stop the report, but is remembered for the exit status.
std::string Help() {
    return "Usage: zelt labels [--labels LIST] [--format text|json] [--unmatched OUT] [-j N]\n"
           "                   FILE|DIR...\n"
           "\n"
           "Reports how well the label list names the label hashes of each string table\n"
           "FILE, and of every *.zelt below each DIR, and the traps in the list:\n"
           "  - per table and in total: entries, distinct hashes, hashes named, unnamed;\n"
           "  - unused lines: names whose hash no entry of these tables has;\n"
           "  - lines that never win against an earlier line of the same hash: repeats,\n"
           "    case-only duplicates (A-Z count as a-z) and collisions (different names\n"
           "    with one hash), each with the earlier line it repeats, resembles or\n"
           "    collides with (the earliest line of a hash is the one that wins);\n"
           "  - the last line, which is never indexed: when it is not empty, end the list\n"
           "    with an empty line;\n"
           "  - a NUL byte, which ends the list: nothing after it is read;\n"
           "  - a byte-order mark before the first name, which becomes part of it.\n"
           "In text, each finding is a line 'LIST:LINE: what: [name]', lines counted from 1.\n"
           "\n"
           "  --labels LIST     label-name list (default: Projects/LabelNames.list in the\n"
           "                    tool directory)\n"
           "  --format FORMAT   text (default) or json\n"
           "  --unmatched OUT   also write the unnamed hashes to OUT, one XXXXXXXX a line,\n"
           "                    sorted: the targets of zelt crack --hashes\n"
           "  -j, --jobs N      tables read at once (default: the number of cores)\n"
           "\n"
           "Exit status: 0 whatever the report finds, 1 a file could not be read or\n"
           "written, 2 usage error.\n";
}

ParsedOptions Parse(const std::vector<std::string_view>& arguments) {
    ParsedOptions options = ParseOptions(
        arguments,
        {{"labels", 0, true}, {"format", 0, true}, {"unmatched", 0, true}, {"jobs", 'j', true}});
    // Help skips the checks below, which would otherwise demand a table.
    if (options.help) return options;
    (void)JsonReportWanted(options);
    // Without the option the value is an empty optional, which never equals "-", so only an
    // explicit "-" is refused.
    if (options.Value("unmatched") == "-")
        throw UsageError("--unmatched needs a file: the report goes to standard output");
    if (options.operands.empty()) throw UsageError("no FILE or DIR given");
    CheckJobCount(options);
    return options;
}

int Run(const ParsedOptions& options, const CommandContext& context) {
    const bool json = JsonReportWanted(options);
    const std::optional<std::string> unmatched = options.Value("unmatched");
    const unsigned jobs = JobCount(options, context);

    const std::string listPath = LabelListPath(options, context);
    LabelNames names;
    // The list is read before the tables, so a bad list ends the run without the work of reading
    // them.
    if (!ReadLabelNames(listPath, names, context)) return kZeltFailure;
    const ReadTables read = ReadTableHashInputs(options.operands, jobs, context);
    // Without a single table every line would look unused: there is nothing to report.
    if (read.tables.empty()) return kZeltFailure;

    const LabelReport report = BuildLabelReport(names, read.tables);
    // Starts from the tables' own failures; a failed --unmatched file can only add to it. With one
    // table read and another not, the report covers the first and the status is still a failure.
    bool failed = read.failed;
    if (unmatched) {
        // The tables below a folder too, and those named that could not be read.
        std::vector<std::string> inputs = {listPath};
        // The operands are added as typed and the tables by the paths they were read from, so a
        // folder's tables are protected one by one.
        inputs.insert(inputs.end(), options.operands.begin(), options.operands.end());
        for (const TableHashes& table : read.tables) inputs.push_back(table.path);
        // Stands outside the try below: a refusal ends the run before the report is printed,
        // unlike a failed write.
        RefuseOutputOverInput("--unmatched", *unmatched, inputs);
        // An error in writing OUT is printed and noted, and the report still follows. As Commit
        // comes last, a failed Write does not put a partial list under OUT's name.
        try {
            FileOutput out(*unmatched, FileOutput::Mode::Atomic);
            out.Write(HashListText(report.unnamed));
            out.Commit();
        } catch (const ZeltError& error) {
            Print(context.err, ErrorLine(error));
            failed = true;
        }
    }
    // Printed whatever became of the --unmatched file, since the report was complete before that
    // was opened.
    Print(context.out, json ? LabelReportJson(report, names, listPath)
                            : LabelReportText(report, names, listPath));
    // Findings do not affect the status, only files that could not be read or written.
    return failed ? kZeltFailure : kZeltSuccess;
}

}  // namespace

// Needed for external linkage, which a const object at namespace scope lacks by default.
extern const Subcommand kLabelsCommand;
const Subcommand kLabelsCommand = {
    "labels", "report how the label list covers tables, and the traps in the list", Help, Parse,
    Run};
