// zelt diff: what changed between two versions of a table, or of a folder of tables.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "diff_jobs.h"
#include "diff_reports.h"
#include "label_marks.h"
#include "marked_reports.h"
#include "string_table.h"
#include "subcommand.h"
#include "table_diff.h"
#include "table_file.h"
#include "table_job.h"
#include "zelt_error.h"

namespace {

namespace fs = std::filesystem;

// Run tests for trouble before it looks at the count of differing tables, so 2 wins over 1 when
// both apply.
constexpr int kSame = 0;
constexpr int kDifferent = 1;
constexpr int kTrouble = 2;

std::string Help() {
    return "Usage: zelt diff [--labels LIST] [--format text|json] [--moves] [-j N] OLD NEW\n"
           "\n"
           "Compares two string tables, or every *.zelt below two folders, paired by their\n"
           "path below each folder (the .zelt in any case); a table on one side only is\n"
           "reported whole, as added or removed.\n"
           "\n"
           "Entries are matched by label hash: the k-th entry of a hash in OLD is the k-th\n"
           "entry of that hash in NEW. Reported are the entries added, removed and changed\n"
           "(other bytes). Entries whose text stayed but which no longer stand in their place\n"
           "among the others are counted as moved, and listed only with --moves.\n"
           "\n"
           "Text output, per table a summary line, then one line per change:\n"
           "  == TABLE: A added, R removed, C changed, M moved\n"
           "  +LABEL<TAB>TEXT          added\n"
           "  -LABEL<TAB>TEXT          removed\n"
           "  ~LABEL<TAB>OLD<TAB>NEW   changed\n"
           "  >LABEL<TAB>FROM<TAB>TO   moved (--moves), FROM and TO its indexes counted from 0\n"
           "and a closing line with the totals. LABEL is the label name, or 0x and the hash;\n"
           "texts are escaped as zelt2txt --rows does (\\\\, \\t, \\r, \\n, \\0), and a byte that\n"
           "is not part of valid UTF-8 is shown as \\xHH.\n"
           "\n"
           "  --format FORMAT  text (default) or json: an array with one object per table,\n"
           "                   {\"table\", \"status\", \"added\", \"removed\", \"changed\", "
           "\"moved\"}\n"
           "  --moves          list the moved entries too\n"
           "  --labels LIST    label-name list (default: Projects/LabelNames.list in the\n"
           "                   tool directory)\n"
           "  -j, --jobs N     tables compared at once (default: the number of cores)\n"
           "\n"
           "A folder that cannot be read is reported; its tables count as neither added nor\n"
           "removed. A table with texts past the end of its file or cut off by it is\n"
           "compared as the window reads it and reported as damaged.\n"
           "\n"
           "Exit status: 0 no differences, 1 differences, 2 trouble (a table or folder that\n"
           "cannot be read, a damaged table, a usage error), also when differences were\n"
           "found elsewhere.\n";
}

// One side of a comparison, opened when it has a path: locked, header read, count checked.
struct OpenTable {
    // Keeps the file open for as long as table is used, so an OpenTable has to outlive every use
    // of that pointer.
    std::optional<TableFile> file;
    // Null both for a side without a path and for one that failed to open. Only the errors list
    // tells the two apart.
    const StringTable* table = nullptr;

    // Appends to errors instead of throwing, so that the caller can go on to open the other side.
    // A missing path is no error: it stands for a table found on one side only.
    void Open(const std::optional<std::string>& path, std::vector<ZeltError>& errors) {
        if (!path) return;
        try {
            file.emplace(*path, LockMode::Shared);
            table = &file->ReadHeader();
            table->CheckRecordCount();
        } catch (const ZeltError& error) {
            errors.push_back(error);
            // CheckRecordCount can throw after table was set, so the pointer is taken back here.
            table = nullptr;
        } catch (const std::bad_alloc&) {
            errors.push_back(ZeltError::Of(ErrorKind::OutOfMemory, *path));
            table = nullptr;
        }
    }
};

// Needs at least one side with a table, as the last branch uses the old one without a test. Two
// tables give Changed or Same, a new one alone Added, an old one alone Removed.
DiffOutcome Compare(const OpenTable& oldSide, const OpenTable& newSide,
                    const DiffOptions& options) {
    DiffOutcome outcome;
    if (oldSide.table && newSide.table) {
        outcome.diff = DiffTables(*oldSide.table, *newSide.table, options);
        outcome.status = outcome.diff.Differs() ? TableStatus::Changed : TableStatus::Same;
    } else if (newSide.table) {
        outcome.diff = WholeTable(*newSide.table, ChangeKind::Added);
        outcome.status = TableStatus::Added;
    } else {
        outcome.diff = WholeTable(*oldSide.table, ChangeKind::Removed);
        outcome.status = TableStatus::Removed;
    }
    return outcome;
}

// Compares one pair. Both sides are opened, so that each one's trouble is told; every ZeltError
// becomes a line of the report, which is then failed.
JobReport RunDiff(const DiffJob& job, const DiffWriter& writer, const DiffOptions& options,
                  DiffOutcome& outcome) {
    JobReport report;
    std::vector<ZeltError> errors;
    try {
        OpenTable oldSide;
        OpenTable newSide;
        oldSide.Open(job.oldPath, errors);
        newSide.Open(job.newPath, errors);
        // A side that failed to open has a null table, which Compare would take for a table that
        // does not exist and report the other side whole as added or removed.
        if (errors.empty()) {
            try {
                outcome = Compare(oldSide, newSide, options);
                report.out = writer.Write(job, outcome, oldSide.table, newSide.table);
                // The texts were read once more for the output.
                if (oldSide.table) oldSide.table->CheckIntact();
                if (newSide.table) newSide.table->CheckIntact();
                // Damage fails the report but keeps the outcome and the text already written,
                // unlike the errors handled below, which replace both.
                for (const OpenTable* side : {&oldSide, &newSide})
                    if (side->table)
                        FailOnTextDamage(*side->table, "compared as the window reads them", report);
            } catch (const std::bad_alloc&) {
                throw ZeltError::Of(ErrorKind::OutOfMemory, job.newPath.value_or(*job.oldPath));
            }
        }
    } catch (const ZeltError& error) {
        errors.push_back(error);
    }
    if (!errors.empty()) {
        // An error can come as late as the CheckIntact calls, when outcome and report.out are
        // already filled. Both are replaced, so that the counts of a comparison that failed do not
        // enter the totals.
        outcome = {};
        report.out = writer.WriteFailed(job, errors);
        for (const ZeltError& error : errors) Fail(report, error);
    }
    return report;
}

// The last part of the path, which names the table in the report when two single tables are
// compared: "new/ui.zelt" gives "ui.zelt".
std::string BaseName(const std::string& path) {
    return fs::path(path).filename().string();
}

// The error_code overload gives false instead of throwing, so a path that cannot be examined goes
// on as a table.
bool IsFolder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool Exists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// Runs the checks for their exceptions alone and drops the results, which Run works out again.
// With help asked for they are skipped, as no operands are needed then.
ParsedOptions Parse(const std::vector<std::string_view>& arguments) {
    ParsedOptions options = ParseOptions(
        arguments,
        {{"labels", 0, true}, {"format", 0, true}, {"moves", 0, false}, {"jobs", 'j', true}});
    if (options.help) return options;
    (void)JsonReportWanted(options);
    if (options.operands.size() != 2) throw UsageError("OLD and NEW are needed, and no more");
    CheckJobCount(options);
    return options;
}

// Pairs the tables into jobs, compares them in parallel, prints the reports through MarkedReports,
// then sums the outcomes for the closing line and the exit status.
int Run(const ParsedOptions& options, const CommandContext& context) {
    const bool json = JsonReportWanted(options);
    // Also shared out within the pairs below: 8 threads over 3 pairs give each comparison 8 / 3 =
    // 2, over 20 pairs 0, which is raised to 1. Two folders without tables give no jobs, so the
    // divisor is kept at 1 or more.
    const unsigned threads = JobCount(options, context);
    const std::string& oldOperand = options.operands[0];
    const std::string& newOperand = options.operands[1];
    const bool oldFolder = IsFolder(oldOperand);
    const bool newFolder = IsFolder(newOperand);
    // Needs the file system, so it cannot be settled in Parse. If the operand that is no folder
    // does not exist either, the branch below reports it as a file that cannot be opened.
    if (oldFolder != newFolder && Exists(oldFolder ? newOperand : oldOperand))
        throw UsageError("OLD and NEW must both be tables or both be folders");

    std::vector<DiffJob> jobs;
    std::vector<ZeltError> errors;
    if (oldFolder && newFolder) {
        // Errors met here do not stop the run: the pairs found are still compared, and the errors
        // make the exit status 2 at the end.
        FolderJobs(oldOperand, newOperand, jobs, errors);
    } else if (oldFolder || newFolder) {
        // The other side is missing: as a table it cannot be opened.
        Print(context.err,
              ErrorLine(ZeltError::CannotOpen(oldFolder ? newOperand : oldOperand, ENOENT)));
        return kTrouble;
    } else {
        // Neither operand is a folder, but either may still be missing. Opening it in RunDiff then
        // reports that. The table goes by the name of NEW.
        jobs.push_back({BaseName(newOperand), oldOperand, newOperand});
    }

    // Only the changes need their labels.
    LabelListForMarks labels;
    if (!labels.Open(LabelListPath(options, context), context)) return kTrouble;
    const DiffWriter writer(json, options.Has("moves"));
    // Few pairs leave threads over for the comparison of each.
    const DiffOptions diffOptions{
        options.Has("moves"),
        std::max(1u, static_cast<unsigned>(threads / std::max<std::size_t>(1, jobs.size())))};
    // Sized before the jobs start, so that each job writes to its own element and none of them
    // moves while others run.
    std::vector<DiffOutcome> outcomes(jobs.size());
    bool first = true;
    MarkedReports marked(
        labels, threads, context,
        [&] {
            for (const ZeltError& error : errors) Print(context.err, ErrorLine(error));
            if (json) Print(context.out, "[");
        },
        [&](const JobReport& report, const LabelLookup& lookup) {
            // The separator goes before each object, since the last one is not known in advance:
            // "[" is followed by a line end for the first and by a comma and a line end for later
            // ones.
            if (json) Print(context.out, first ? "\n" : ",\n");
            first = false;
            // The writer had no label names when it wrote the text, so they are filled in here,
            // where the lookup is at hand.
            PrintResolved(context.out, report.out, lookup);
            Print(context.err, report.err);
        });
    const bool failed = RunJobs(
        jobs.size(), threads,
        [&](std::size_t i) {
            JobReport report = RunDiff(jobs[i], writer, diffOptions, outcomes[i]);
            // The texts are written: only the counts stay until the end.
            outcomes[i].diff.changes = {};
            return report;
        },
        [&](JobReport& report) { marked.Add(std::move(report)); });
    // Has to follow RunJobs, which adds the last reports. On failure the run ends without the
    // closing line or bracket.
    if (!marked.Finish()) return kTrouble;

    // Serves only to carry the four sums to Counts.
    TableDiff total;
    std::size_t differing = 0;
    std::size_t failures = 0;
    for (const DiffOutcome& outcome : outcomes) {
        // A damaged table that could be compared is not counted here, though its failed report
        // still makes the exit status 2.
        failures += outcome.status == TableStatus::Failed ? 1 : 0;
        // The lists of changes were emptied after each job, so Differs has to answer from the
        // counts that are left.
        differing += outcome.diff.Differs() ? 1 : 0;
        total.added += outcome.diff.added;
        total.removed += outcome.diff.removed;
        total.changed += outcome.diff.changed;
        total.moved += outcome.diff.moved;
    }
    if (json) {
        // Without jobs no object and no line end followed the "[", so the output is "[]".
        Print(context.out, jobs.empty() ? "]\n" : "\n]\n");
    } else {
        Print(context.out, "== total: " + std::to_string(jobs.size()) +
                               (jobs.size() == 1 ? " table, " : " tables, ") +
                               std::to_string(differing) + " with differences, " +
                               std::to_string(failures) + " failed: " + Counts(total) + "\n");
    }
    // Output that could not be written is trouble too, as a status of 0 or 1 would vouch for a
    // report that did not arrive whole.
    if (!OutputWritten(context) || failed || !errors.empty()) return kTrouble;
    return differing > 0 ? kDifferent : kSame;
}

}  // namespace

// A const object at namespace scope has internal linkage by default. This declaration makes it
// external, so that other source files can refer to the command.
extern const Subcommand kDiffCommand;
const Subcommand kDiffCommand = {
    "diff", "show what changed between two tables or folders", Help, Parse, Run, kTrouble};
