// zelt diff: what changed between two versions of a table, or of a folder of tables.
#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "escapes.h"
#include "json_text.h"
#include "label_dictionary.h"
#include "label_hash.h"
#include "label_marks.h"
#include "marked_reports.h"
#include "string_table.h"
#include "subcommand.h"
#include "table_diff.h"
#include "table_file.h"
#include "table_inputs.h"
#include "table_job.h"
#include "table_pairing.h"
#include "text_field.h"
#include "utf8.h"
#include "zelt_error.h"

namespace {

namespace fs = std::filesystem;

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

// One comparison to make: either side may be missing for a table found in one folder only.
struct DiffJob {
    std::string name;  // as the output names the table
    std::optional<std::string> oldPath;
    std::optional<std::string> newPath;
};

enum class TableStatus { Same, Changed, Added, Removed, Failed };

struct DiffOutcome {
    TableStatus status = TableStatus::Failed;
    TableDiff diff;
};

const char* StatusName(TableStatus status) {
    switch (status) {
        case TableStatus::Same:
            return "same";
        case TableStatus::Changed:
            return "changed";
        case TableStatus::Added:
            return "added";
        case TableStatus::Removed:
            return "removed";
        case TableStatus::Failed:
            break;
    }
    return "error";
}

std::string Counts(const TableDiff& diff) {
    return std::to_string(diff.added) + " added, " + std::to_string(diff.removed) + " removed, " +
           std::to_string(diff.changed) + " changed, " + std::to_string(diff.moved) + " moved";
}

// Writes the changes of one compared table, as text or JSON.
class DiffWriter {
  public:
    DiffWriter(bool json, bool listMoves) : json_(json), listMoves_(listMoves) {}

    std::string Write(const DiffJob& job, const DiffOutcome& outcome, const StringTable* oldTable,
                      const StringTable* newTable) const {
        std::string out;
        // Grown step by step, the output would pass through twice its size in fresh memory.
        out.reserve(SizeEstimate(outcome.diff, oldTable, newTable));
        if (json_) {
            WriteJson(out, job, outcome, oldTable, newTable);
        } else {
            WriteText(out, job, outcome, oldTable, newTable);
        }
        return out;
    }

    // The entry of a table that failed; the errors themselves go to standard error.
    std::string WriteFailed(const DiffJob& job, const std::vector<ZeltError>& errors) const {
        std::string out;
        if (!json_) return "== " + job.name + ": failed\n";
        out += "{";
        JsonBytes(out, "table", "table_bytes", job.name);
        out += ", \"status\": \"error\", \"errors\": [";
        for (std::size_t i = 0; i < errors.size(); ++i) {
            out += i == 0 ? "" : ", ";
            AppendJsonString(out, ValidOrEscaped(CommandLineText(errors[i])));
        }
        return out + "]}";
    }

  private:
    static std::string_view TextOf(const StringTable* table, std::uint32_t index) {
        return table->Text(table->Entry(index).offset);
    }

    // Room for the changes' texts and what surrounds them, most of the time enough.
    std::size_t SizeEstimate(const TableDiff& diff, const StringTable* oldTable,
                             const StringTable* newTable) const {
        std::size_t size = 256;
        for (const EntryChange& change : diff.changes) {
            size += json_ ? 96 : 24;
            if (change.kind == ChangeKind::Moved) continue;
            if (change.oldIndex != kNoEntry) size += TextOf(oldTable, change.oldIndex).size();
            if (change.newIndex != kNoEntry) size += TextOf(newTable, change.newIndex).size();
        }
        return size + size / 8;
    }

    // A message as JSON takes it: valid UTF-8 as it is, else escaped as a text field.
    static std::string ValidOrEscaped(const std::string& message) {
        if (IsValidUtf8(message)) return message;
        std::string escaped;
        AppendTextField(escaped, message);
        return escaped;
    }

    void WriteText(std::string& out, const DiffJob& job, const DiffOutcome& outcome,
                   const StringTable* oldTable, const StringTable* newTable) const {
        out += "== " + job.name;
        if (outcome.status == TableStatus::Added) out += " (new table)";
        if (outcome.status == TableStatus::Removed) out += " (table removed)";
        out += ": " + Counts(outcome.diff) + "\n";
        for (const EntryChange& change : outcome.diff.changes) {
            static constexpr char kSigns[] = {'+', '-', '~', '>'};
            out.push_back(kSigns[static_cast<int>(change.kind)]);
            AppendLabelMark(out, change.hash, LabelStyle::Field);
            out.push_back('\t');
            switch (change.kind) {
                case ChangeKind::Added:
                    AppendTextField(out, TextOf(newTable, change.newIndex));
                    break;
                case ChangeKind::Removed:
                    AppendTextField(out, TextOf(oldTable, change.oldIndex));
                    break;
                case ChangeKind::Changed:
                    AppendTextField(out, TextOf(oldTable, change.oldIndex));
                    out.push_back('\t');
                    AppendTextField(out, TextOf(newTable, change.newIndex));
                    break;
                case ChangeKind::Moved:
                    out += std::to_string(change.oldIndex) + "\t" + std::to_string(change.newIndex);
                    break;
            }
            out.push_back('\n');
        }
    }

    // "name": "text" for valid UTF-8, else "name_bytes" (or bytesName): "hex".
    static void JsonBytes(std::string& out, std::string_view name, std::string_view bytesName,
                          std::string_view bytes) {
        out += '"';
        if (IsValidUtf8(bytes)) {
            out += name;
            out += "\": ";
            AppendJsonString(out, bytes);
        } else {
            out += bytesName;
            out += "\": \"";
            AppendHexBytes(out, bytes);
            out += '"';
        }
    }

    void JsonEntryStart(std::string& out, std::uint32_t hash) const {
        out += "  {\"hash\": \"" + PlainDigits(hash) + "\", ";
        AppendLabelMark(out, hash, LabelStyle::Json);
    }

    void WriteJsonList(std::string& out, const TableDiff& diff, ChangeKind kind,
                       const StringTable* oldTable, const StringTable* newTable) const {
        bool first = true;
        for (const EntryChange& change : diff.changes) {
            if (change.kind != kind) continue;
            out += first ? "\n" : ",\n";
            first = false;
            JsonEntryStart(out, change.hash);
            switch (kind) {
                case ChangeKind::Added:
                    out += ", \"index\": " + std::to_string(change.newIndex) + ", ";
                    JsonBytes(out, "text", "bytes", TextOf(newTable, change.newIndex));
                    break;
                case ChangeKind::Removed:
                    out += ", \"index\": " + std::to_string(change.oldIndex) + ", ";
                    JsonBytes(out, "text", "bytes", TextOf(oldTable, change.oldIndex));
                    break;
                case ChangeKind::Changed:
                    out += ", \"old_index\": " + std::to_string(change.oldIndex) +
                           ", \"new_index\": " + std::to_string(change.newIndex) + ", ";
                    JsonBytes(out, "old", "old_bytes", TextOf(oldTable, change.oldIndex));
                    out += ", ";
                    JsonBytes(out, "new", "new_bytes", TextOf(newTable, change.newIndex));
                    break;
                case ChangeKind::Moved:
                    out += ", \"old_index\": " + std::to_string(change.oldIndex) +
                           ", \"new_index\": " + std::to_string(change.newIndex);
                    break;
            }
            out += "}";
        }
        out += first ? "]" : "\n ]";
    }

    void WriteJson(std::string& out, const DiffJob& job, const DiffOutcome& outcome,
                   const StringTable* oldTable, const StringTable* newTable) const {
        out += "{";
        JsonBytes(out, "table", "table_bytes", job.name);
        out += ", \"status\": \"";
        out += StatusName(outcome.status);
        out += "\"";
        const TableDiff& diff = outcome.diff;
        out += ",\n \"added\": [";
        WriteJsonList(out, diff, ChangeKind::Added, oldTable, newTable);
        out += ",\n \"removed\": [";
        WriteJsonList(out, diff, ChangeKind::Removed, oldTable, newTable);
        out += ",\n \"changed\": [";
        WriteJsonList(out, diff, ChangeKind::Changed, oldTable, newTable);
        out += ",\n \"moved\": " + std::to_string(diff.moved);
        if (listMoves_) {
            out += ",\n \"moves\": [";
            WriteJsonList(out, diff, ChangeKind::Moved, oldTable, newTable);
        }
        out += "}";
    }

    bool json_;
    bool listMoves_;
};

// One side of a comparison, opened when it has a path: locked, header read, count checked.
struct OpenTable {
    std::optional<TableFile> file;
    const StringTable* table = nullptr;

    void Open(const std::optional<std::string>& path, std::vector<ZeltError>& errors) {
        if (!path) return;
        try {
            file.emplace(*path, LockMode::Shared);
            table = &file->ReadHeader();
            table->CheckRecordCount();
        } catch (const ZeltError& error) {
            errors.push_back(error);
            table = nullptr;
        } catch (const std::bad_alloc&) {
            errors.push_back(ZeltError::Of(ErrorKind::OutOfMemory, *path));
            table = nullptr;
        }
    }
};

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
        if (errors.empty()) {
            try {
                outcome = Compare(oldSide, newSide, options);
                report.out = writer.Write(job, outcome, oldSide.table, newSide.table);
                // The texts were read once more for the output.
                if (oldSide.table) oldSide.table->CheckIntact();
                if (newSide.table) newSide.table->CheckIntact();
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
        outcome = {};
        report.out = writer.WriteFailed(job, errors);
        for (const ZeltError& error : errors) Fail(report, error);
    }
    return report;
}

std::string BaseName(const std::string& path) {
    return fs::path(path).filename().string();
}

bool IsFolder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool Exists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// The folders whose tables the walk of folder does not know, as paths below it: those it could
// not read, and "" for folder itself when it failed (unreadable, or without tables).
std::vector<std::string> UnreadFolders(const std::string& folder,
                                       const std::vector<ZeltError>& errors) {
    std::vector<std::string> unread;
    for (const ZeltError& error : errors) {
        const fs::path relative = fs::path(error.path()).lexically_relative(folder);
        if (relative == ".")
            unread.emplace_back();
        else if (error.kind() == ErrorKind::CannotOpen)
            unread.push_back(relative.string());
    }
    return unread;
}

bool IsBelowAny(const std::string& relative, const std::vector<std::string>& folders) {
    return std::any_of(folders.begin(), folders.end(), [&](const std::string& folder) {
        return folder.empty() || (relative.size() > folder.size() && relative.starts_with(folder) &&
                                  relative[folder.size()] == '/');
    });
}

// The comparisons two folders call for, and the errors of their walks.
void FolderJobs(const std::string& oldFolder, const std::string& newFolder,
                std::vector<DiffJob>& jobs, std::vector<ZeltError>& errors) {
    std::vector<ZeltError> oldErrors;
    std::vector<ZeltError> newErrors;
    const std::vector<TableInput> olds = ExpandTableInputs({oldFolder}, oldErrors);
    const std::vector<TableInput> news = ExpandTableInputs({newFolder}, newErrors);
    errors.insert(errors.end(), oldErrors.begin(), oldErrors.end());
    errors.insert(errors.end(), newErrors.begin(), newErrors.end());
    const std::vector<std::string> oldUnread = UnreadFolders(oldFolder, oldErrors);
    const std::vector<std::string> newUnread = UnreadFolders(newFolder, newErrors);
    std::vector<std::string> oldPaths;
    std::vector<std::string> newPaths;
    oldPaths.reserve(olds.size());
    newPaths.reserve(news.size());
    for (const TableInput& input : olds) oldPaths.push_back(input.relative);
    for (const TableInput& input : news) newPaths.push_back(input.relative);
    for (const TablePair& pair : PairTablesByPath(oldPaths, newPaths)) {
        // A table whose counterpart may lie in a folder that could not be read is not known
        // to be added or removed; that folder's error tells of it.
        if (pair.newIndex == TablePair::npos && IsBelowAny(olds[pair.oldIndex].relative, newUnread))
            continue;
        if (pair.oldIndex == TablePair::npos && IsBelowAny(news[pair.newIndex].relative, oldUnread))
            continue;
        DiffJob job;
        if (pair.oldIndex != TablePair::npos) job.oldPath = olds[pair.oldIndex].path;
        if (pair.newIndex != TablePair::npos) job.newPath = news[pair.newIndex].path;
        job.name = pair.newIndex != TablePair::npos ? news[pair.newIndex].relative
                                                    : olds[pair.oldIndex].relative;
        jobs.push_back(std::move(job));
    }
}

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

int Run(const ParsedOptions& options, const CommandContext& context) {
    const bool json = JsonReportWanted(options);
    const unsigned threads = JobCount(options, context);
    const std::string& oldOperand = options.operands[0];
    const std::string& newOperand = options.operands[1];
    const bool oldFolder = IsFolder(oldOperand);
    const bool newFolder = IsFolder(newOperand);
    if (oldFolder != newFolder && Exists(oldFolder ? newOperand : oldOperand))
        throw UsageError("OLD and NEW must both be tables or both be folders");

    std::vector<DiffJob> jobs;
    std::vector<ZeltError> errors;
    if (oldFolder && newFolder) {
        FolderJobs(oldOperand, newOperand, jobs, errors);
    } else if (oldFolder || newFolder) {
        // The other side is missing: as a table it cannot be opened.
        Print(context.err,
              ErrorLine(ZeltError::CannotOpen(oldFolder ? newOperand : oldOperand, ENOENT)));
        return kTrouble;
    } else {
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
    std::vector<DiffOutcome> outcomes(jobs.size());
    bool first = true;
    MarkedReports marked(
        labels, threads, context,
        [&] {
            for (const ZeltError& error : errors) Print(context.err, ErrorLine(error));
            if (json) Print(context.out, "[");
        },
        [&](const JobReport& report, const LabelLookup& lookup) {
            if (json) Print(context.out, first ? "\n" : ",\n");
            first = false;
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
    if (!marked.Finish()) return kTrouble;

    TableDiff total;
    std::size_t differing = 0;
    std::size_t failures = 0;
    for (const DiffOutcome& outcome : outcomes) {
        failures += outcome.status == TableStatus::Failed ? 1 : 0;
        differing += outcome.diff.Differs() ? 1 : 0;
        total.added += outcome.diff.added;
        total.removed += outcome.diff.removed;
        total.changed += outcome.diff.changed;
        total.moved += outcome.diff.moved;
    }
    if (json) {
        Print(context.out, jobs.empty() ? "]\n" : "\n]\n");
    } else {
        Print(context.out, "== total: " + std::to_string(jobs.size()) +
                               (jobs.size() == 1 ? " table, " : " tables, ") +
                               std::to_string(differing) + " with differences, " +
                               std::to_string(failures) + " failed: " + Counts(total) + "\n");
    }
    if (!OutputWritten(context) || failed || !errors.empty()) return kTrouble;
    return differing > 0 ? kDifferent : kSame;
}

}  // namespace

extern const Subcommand kDiffCommand;
const Subcommand kDiffCommand = {
    "diff", "show what changed between two tables or folders", Help, Parse, Run, kTrouble};
