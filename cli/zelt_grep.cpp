// zelt grep: the entries whose text, or label, matches a pattern, across tables and folders.
#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "escapes.h"
#include "label_dictionary.h"
#include "label_marks.h"
#include "marked_reports.h"
#include "string_table.h"
#include "subcommand.h"
#include "table_inputs.h"
#include "table_job.h"
#include "text_field.h"
#include "text_search.h"
#include "zelt_error.h"

namespace {

constexpr int kFound = 0;
constexpr int kNothingFound = 1;
constexpr int kTrouble = 2;

// Entries a thread takes at a time within one table.
constexpr std::uint32_t kSliceEntries = 1u << 15;

std::string Help() {
    return "Usage: zelt grep [-i] [-F] [--label] [--labels LIST] [-c] [-j N] PATTERN FILE|DIR...\n"
           "\n"
           "Prints every entry of each string table FILE, and of every *.zelt below each DIR,\n"
           "whose text matches PATTERN, one line per entry:\n"
           "  FILE:INDEX:LABEL<TAB>TEXT\n"
           "INDEX counts from 0 in file order; LABEL is the label name, or 0x and the hash;\n"
           "TEXT is escaped as zelt2txt --rows does (\\\\, \\t, \\r, \\n, \\0), and a byte that\n"
           "is not part of valid UTF-8 is shown as \\xHH.\n"
           "\n"
           "PATTERN is a regular expression in RE2's syntax, which takes linear time whatever\n"
           "the pattern. A text is searched whole, line breaks included: '.' matches them too,\n"
           "'^' and '$' match at the text's start and end ((?m) makes them match at line\n"
           "breaks: after and before an LF, so before a CR LF write \\r?$). Texts that are\n"
           "not valid UTF-8 are searched as their bytes: their valid parts match as\n"
           "characters, and so does, for '.' and negated classes, a sequence of three or four\n"
           "bytes that is overlong, a surrogate or above U+10FFFF; any other byte matches\n"
           "only \\C. A table with texts past the end of its file or cut off by it is\n"
           "searched as the window reads it and reported as damaged.\n"
           "\n"
           "  -F, --fixed-strings  PATTERN is a plain string of bytes\n"
           "  -i, --ignore-case    letters match in either case (Unicode case folding)\n"
           "  --label              search the labels (names and 0x... hashes) instead\n"
           "  --labels LIST        label-name list (default: Projects/LabelNames.list in the\n"
           "                       tool directory)\n"
           "  -c, --count          print FILE:COUNT, the number of matching entries, per table\n"
           "  -j, --jobs N         tables searched at once (default: the number of cores)\n"
           "\n"
           "Exit status: 0 an entry matched, 1 none matched, 2 trouble (a pattern that does\n"
           "not compile, a table or folder that cannot be read, a damaged table, a usage\n"
           "error), also when entries matched elsewhere.\n";
}

struct GrepRequest {
    const TextSearch& search;
    const LabelDictionary* labels;  // indexed, when labels are searched; else read later
    bool searchLabels = false;
    bool countOnly = false;
};

// The matches of entries [begin, end) of one table: their lines, or only their number.
struct SliceResult {
    std::string lines;
    std::uint64_t count = 0;
};

SliceResult SearchSlice(const StringTable& table, const std::string& path,
                        const GrepRequest& request, const TextSearch& search, std::uint32_t begin,
                        std::uint32_t end) {
    SliceResult result;
    std::array<char, 10> fallback{};
    for (std::uint32_t i = begin; i < end; ++i) {
        const TableEntry entry = table.Entry(i);
        const std::string_view text = table.Text(entry.offset);
        if (request.searchLabels ? !search.Matches(request.labels->Lookup(entry.hash, fallback))
                                 : !search.Matches(text))
            continue;
        // Bytes of a table cut short underneath are zeros: no match may come from them.
        table.CheckNotCut();
        ++result.count;
        if (request.countOnly) continue;
        result.lines += path;
        result.lines += ':';
        result.lines += std::to_string(i);
        result.lines += ':';
        AppendLabelMark(result.lines, entry.hash, LabelStyle::Field);
        result.lines += '\t';
        AppendTextField(result.lines, text);
        result.lines += '\n';
    }
    table.CheckIntact();
    return result;
}

// Searches one table, its large entry tables in slices on up to threads threads, and returns
// the number of matching entries. The entries before a cut in the entry table, or before the
// file was cut short underneath, are still searched and reported, then the table fails.
std::uint64_t SearchTable(const StringTable& table, const std::string& path,
                          const GrepRequest& request, unsigned threads, JobReport& report) {
    const std::uint32_t whole = table.WholeEntries();
    const std::size_t slices =
        std::max<std::size_t>(1, (whole + kSliceEntries - 1) / kSliceEntries);
    std::vector<SliceResult> results(slices);
    // Kept as thrown: to make an error of a slice's there and then could need the memory that
    // other slices still hold, and fail once more on a thread that cannot pass it on.
    std::vector<std::exception_ptr> errors(slices);
    RunJobs(
        slices, threads,
        [&](std::size_t s) {
            const auto begin = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(std::uint64_t{s} * kSliceEntries, whole));
            const auto end = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(std::uint64_t{s + 1} * kSliceEntries, whole));
            try {
                // A pattern of its own, so that threads never wait on one pattern's cache lock.
                const TextSearch search(request.search);
                results[s] = SearchSlice(table, path, request, search, begin, end);
            } catch (...) {
                errors[s] = std::current_exception();
            }
            return JobReport{};
        },
        [](const JobReport&) {});
    std::uint64_t count = 0;
    for (std::size_t s = 0; s < slices; ++s) {
        if (errors[s]) {
            results = {};  // the lines found after the failure are not shown: their memory goes
            try {
                std::rethrow_exception(errors[s]);
            } catch (const ZeltError& error) {
                Fail(report, error);
            }
            return count;  // std::bad_alloc goes on to the table's job, which names the table
        }
        report.out += results[s].lines;
        count += results[s].count;
    }
    try {
        if (whole < table.Count()) (void)table.Entry(whole);
    } catch (const ZeltError& error) {
        Fail(report, error);
    }
    return count;
}

ParsedOptions Parse(const std::vector<std::string_view>& arguments) {
    ParsedOptions options = ParseOptions(arguments, {{"ignore-case", 'i', false},
                                                     {"fixed-strings", 'F', false},
                                                     {"label", 0, false},
                                                     {"labels", 0, true},
                                                     {"count", 'c', false},
                                                     {"jobs", 'j', true}});
    if (options.help) return options;
    if (options.operands.empty()) throw UsageError("no PATTERN given");
    if (options.operands.size() < 2) throw UsageError("no FILE or DIR given");
    CheckJobCount(options);
    return options;
}

int Run(const ParsedOptions& options, const CommandContext& context) {
    const unsigned jobs = JobCount(options, context);
    const std::string& pattern = options.operands.front();
    const SearchOptions searchOptions{options.Has("fixed-strings"), options.Has("ignore-case")};
    std::optional<TextSearch> search;
    try {
        search.emplace(pattern, searchOptions);
    } catch (const ZeltError& error) {
        Print(context.err, ErrorLine(error));
        return kTrouble;
    }

    std::vector<ZeltError> errors;
    const std::vector<TableInput> inputs = ExpandTableInputs(
        std::vector<std::string>(options.operands.begin() + 1, options.operands.end()), errors);
    const bool searchLabels = options.Has("label");
    const std::string listPath = LabelListPath(options, context);
    // Labels that are searched are all needed first; otherwise only those of the matches.
    LabelDictionary indexed;
    LabelListForMarks later;
    if (!(searchLabels ? LoadLabels(listPath, indexed, context) : later.Open(listPath, context)))
        return kTrouble;

    const GrepRequest request{*search, &indexed, searchLabels, options.Has("count")};
    // Few tables leave threads over for the slices of each.
    const unsigned sliceThreads =
        std::max(1u, static_cast<unsigned>(jobs / std::max<std::size_t>(1, inputs.size())));
    std::vector<std::uint64_t> counts(inputs.size(), 0);
    const auto printErrors = [&] {
        for (const ZeltError& error : errors) Print(context.err, ErrorLine(error));
    };
    const MarkedReports::PrintReport print = [&](const JobReport& report,
                                                 const LabelLookup& lookup) {
        PrintResolved(context.out, report.out, lookup);
        Print(context.err, report.err);
    };
    // Searched labels are all known: each table's lines go out as they come. Otherwise the
    // names of a batch of lines are read at once.
    std::optional<MarkedReports> marked;
    if (searchLabels)
        printErrors();
    else
        marked.emplace(later, jobs, context, printErrors, print);
    const LabelLookup lookup = [&](std::uint32_t hash, std::array<char, 10>& fallback) {
        return indexed.Lookup(hash, fallback);
    };
    const bool failed = RunJobs(
        inputs.size(), jobs,
        [&](std::size_t i) {
            const std::string& path = inputs[i].path;
            return RunTableJob(path, [&](const StringTable& table, JobReport& report) {
                counts[i] = SearchTable(table, path, request, sliceThreads, report);
                if (!report.failed)
                    FailOnTextDamage(table, "searched as the window reads them", report);
                if (request.countOnly) report.out += path + ":" + std::to_string(counts[i]) + "\n";
            });
        },
        [&](JobReport& report) {
            if (marked)
                marked->Add(std::move(report));
            else
                print(report, lookup);
        });
    if (marked && !marked->Finish()) return kTrouble;
    const bool found = std::any_of(counts.begin(), counts.end(), [](auto n) { return n > 0; });
    if (!OutputWritten(context) || failed || !errors.empty()) return kTrouble;
    return found ? kFound : kNothingFound;
}

}  // namespace

extern const Subcommand kGrepCommand;
const Subcommand kGrepCommand = {
    "grep", "find entries whose text or label matches a pattern", Help, Parse, Run, kTrouble};
