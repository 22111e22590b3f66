// zelt crack: searches names for label hashes that the list does not name, over patterns.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>

#include "crack_watch.h"
#include "hash_list.h"
#include "label_hash.h"
#include "label_list_update.h"
#include "label_names.h"
#include "label_pattern.h"
#include "label_report.h"
#include "label_search.h"
#include "mapped_file.h"
#include "output_file.h"
#include "search_hits.h"
#include "subcommand.h"
#include "table_hashes.h"
#include "word_list.h"
#include "zelt_error.h"

namespace fs = std::filesystem;

namespace {

// Patterns with more candidates than this are refused unless --force: days of work.
constexpr std::uint64_t kMostCandidates = 10'000'000'000'000;  // 10^13
constexpr std::size_t kDefaultPerHash = 10;
// As shells report a command ended by a signal: 130 for SIGINT, 143 for SIGTERM, 129 for
// SIGHUP.
int StoppedStatus(int signal) {
    return 128 + signal;
}

std::string Help() {
    return "Usage: zelt crack --pattern P... [--words FILE]... [--threads N]\n"
           "                  [--max-per-hash K] [-o OUT] [--force] [--append-to LIST]\n"
           "                  (--hashes FILE | [--labels LIST] FILE|DIR...)\n"
           "\n"
           "Searches names whose label hash is one of the targets: the hashes in FILE (one\n"
           "XXXXXXXX a line, as zelt labels --unmatched writes them, or 0xXXXXXXXX, as\n"
           "unnamed labels are shown), or the hashes of the tables FILE, and of every *.zelt\n"
           "below each DIR, that the label list does not name. Every name of every pattern\n"
           "is tried.\n"
           "\n"
           "A pattern is literal text with placeholders:\n"
           "  {w}          a word of the --words lists (one word a line)\n"
           "  {w:NAME}     a word of the list whose file name, without folder and\n"
           "               extension, is NAME\n"
           "  {d}          1 to 4 digits, leading zeros included; {d2}, {d4}: exactly that\n"
           "               many digits (1 to 18)\n"
           "  {0-999}      a number from the range; {00-99} pads to the lower bound's width\n"
           "  ?l ?u ?d     a lower-case letter, an upper-case letter, a digit\n"
           "  ?a           a letter, a digit or an underscore\n"
           "  {a|b|c}      one of the alternatives\n"
           "  \\            makes the next character literal: \\{ \\} \\? \\| \\\\\n"
           "Examples: quest_{w}_{d2}, NPC_{w:names}_{0-9999}, {w}.{w}, ui_?l?l?l?l?l?l\n"
           "A pattern of more than 10^13 names is refused unless --force.\n"
           "\n"
           "  --pattern P         a pattern to search (repeatable: all are searched)\n"
           "  --words FILE        a word list for {w} (repeatable)\n"
           "  --hashes FILE       the target hashes\n"
           "  --labels LIST       label-name list whose unnamed hashes are the targets\n"
           "                      (default: Projects/LabelNames.list in the tool directory)\n"
           "  --threads N         search threads (default: the number of cores)\n"
           "  --max-per-hash K    names written per hash, at most 1000000 (default 10; 0:\n"
           "                      all)\n"
           "  -o, --output OUT    write the hits to OUT (default: standard output)\n"
           "  --force             search patterns of more than 10^13 names too\n"
           "  --append-to LIST    append the names of the hashes with exactly one name\n"
           "                      to LIST, after copying LIST to LIST.bak\n"
           "\n"
           "Output: XXXXXXXX<TAB>name a line, by hash, the names of a hash in the byte order\n"
           "of their lower-case forms. Spellings that differ only in the case of A-Z are\n"
           "one name to the game, and are listed once: the one with lower case where they\n"
           "first differ.\n"
           "Standard error then gets one line with the hashes hit and the candidates tried.\n"
           "When standard error is a terminal, it shows the progress once a second.\n"
           "Ctrl-C, SIGTERM (kill, timeout) or SIGHUP (a closed terminal) stops the search;\n"
           "the hits so far are still written, but LIST is then left as it was.\n"
           "\n"
           "--append-to never touches a line already in LIST and leaves out hashes that a\n"
           "line of LIST has. It adds a line end to a last line without one, and ends LIST\n"
           "with an empty line, so that every name, the last one too, is indexed.\n"
           "\n"
           "Exit status: 0 the search ran (hits or none), 1 a file could not be read or\n"
           "written, 2 usage error or a bad pattern, 130 stopped by Ctrl-C, 143 by SIGTERM,\n"
           "129 by SIGHUP.\n";
}

struct Pattern {
    std::string text;
    LabelPattern pattern;
};

// The word lists, or nothing after printing why one cannot be used.
std::optional<std::vector<WordList>> LoadWordLists(const std::vector<std::string>& paths,
                                                   const CommandContext& context) {
    std::vector<WordList> lists;
    try {
        for (const std::string& path : paths) lists.push_back(LoadWordList(path));
    } catch (const ZeltError& error) {
        Print(context.err, ErrorLine(error));
        return std::nullopt;
    }
    return lists;
}

// The parsed patterns, or nothing after printing the first that cannot be searched.
std::optional<std::vector<Pattern>> ParsePatterns(const std::vector<std::string>& texts,
                                                  const std::vector<WordList>& lists, bool force,
                                                  const CommandContext& context) {
    std::vector<Pattern> patterns;
    for (const std::string& text : texts) {
        ParsedLabelPattern parsed = ParseLabelPattern(text, lists);
        const std::string where = "zelt: pattern '" + text + "': ";
        if (parsed.error) {
            Print(context.err, where + parsed.error->Message() + "\n");
            return std::nullopt;
        }
        const std::uint64_t count = parsed.pattern.Count();
        if (count == UINT64_MAX) {
            Print(context.err, where + "more than " + std::to_string(UINT64_MAX - 1) +
                                   " candidates, too many to search\n");
            return std::nullopt;
        }
        if (count > kMostCandidates && !force) {
            Print(context.err, where + std::to_string(count) +
                                   " candidates, more than 10^13; --force searches them\n");
            return std::nullopt;
        }
        patterns.push_back({text, std::move(parsed.pattern)});
    }
    return patterns;
}

// The hashes to search for, and the files they were read from.
struct Targets {
    std::vector<std::uint32_t> hashes;
    std::vector<std::string> read;
};

// The hashes of the list at path. A stream that outgrows memory before the cap fails named, as
// any other input does.
std::vector<std::uint32_t> ReadHashList(const std::string& path) {
    try {
        return ParseHashList(ReadWholeFile(path, LockMode::Shared), path);
    } catch (const std::bad_alloc&) {
        throw ZeltError::Of(ErrorKind::OutOfMemory, path);
    }
}

// The target hashes: those of the hash list, or the unnamed ones of the tables.
std::optional<Targets> LoadTargets(const ParsedOptions& options, const CommandContext& context) {
    if (const std::optional<std::string> path = options.Value("hashes")) {
        try {
            return Targets{ReadHashList(*path), {*path}};
        } catch (const ZeltError& error) {
            Print(context.err, ErrorLine(error));
            return std::nullopt;
        }
    }
    Targets targets;
    targets.read.push_back(LabelListPath(options, context));
    LabelNames names;
    if (!ReadLabelNames(targets.read.front(), names, context)) return std::nullopt;
    const ReadTables read =
        ReadTableHashInputs(options.operands, context.cores == 0 ? 1 : context.cores, context);
    if (read.failed) return std::nullopt;
    for (const TableHashes& table : read.tables) targets.read.push_back(table.path);
    targets.hashes = BuildLabelReport(names, read.tables).unnamed;
    return targets;
}

// XXXXXXXX<TAB>name lines, handed to the output's buffer a hash at a time: the whole text at
// once would take as much memory again as the names kept.
void WriteHitLines(Output& out, const std::vector<LabelHashHits>& hits) {
    std::string lines;
    for (const LabelHashHits& hit : hits) {
        const std::string digits = PlainDigits(hit.hash);
        lines.clear();
        for (const std::string& name : hit.names) {
            lines += digits;
            lines += '\t';
            lines += name;
            lines += '\n';
        }
        out.Write(lines);
    }
}

std::string CountLine(std::size_t hit, std::size_t targets, std::uint64_t candidates,
                      double seconds, int stopSignal) {
    char timing[96];
    std::snprintf(timing, sizeof timing, " in %.2f s (%.3g/s)", seconds,
                  seconds > 0 ? static_cast<double>(candidates) / seconds : 0.0);
    return "zelt: " + std::to_string(hit) + " of " + std::to_string(targets) +
           (targets == 1 ? " hash" : " hashes") + " hit, " + std::to_string(candidates) +
           " candidates tried" + timing +
           (stopSignal == SIGINT    ? ", stopped by Ctrl-C"
            : stopSignal == SIGTERM ? ", stopped by SIGTERM"
            : stopSignal == SIGHUP  ? ", stopped by SIGHUP"
                                    : "") +
           "\n";
}

// What the command line asks for, checked before any file is read.
struct Request {
    std::vector<std::string> patterns;
    std::vector<std::string> words;
    bool force = false;
    LabelSearchOptions search;
    std::string output;
    std::optional<std::string> appendTo;
};

// The threads stay 0 here, for Run to make the number of cores.
Request ParseRequest(const ParsedOptions& options) {
    Request request;
    request.patterns = options.Values("pattern");
    if (request.patterns.empty()) throw UsageError("no --pattern given");
    const bool fromList = options.Has("hashes");
    if (fromList && !options.operands.empty())
        throw UsageError("--hashes and FILE|DIR cannot be used together");
    if (fromList && options.Has("labels"))
        throw UsageError("--labels names the hashes of tables, not those of --hashes");
    if (!fromList && options.operands.empty())
        throw UsageError("no targets: give --hashes FILE or FILE|DIR");
    request.words = options.Values("words");
    request.force = options.Has("force");
    request.search.threads = static_cast<unsigned>(options.Number("threads", 1, 1024).value_or(0));
    request.search.max_per_hash =
        options.Number("max-per-hash", 0, 1000000).value_or(kDefaultPerHash);
    request.output = options.Value("output").value_or("-");
    request.appendTo = options.Value("append-to");
    return request;
}

std::uint64_t TotalCandidates(const std::vector<Pattern>& patterns) {
    std::uint64_t total = 0;
    for (const Pattern& p : patterns)
        total = p.pattern.Count() > UINT64_MAX - total ? UINT64_MAX : total + p.pattern.Count();
    return total;
}

struct Found {
    std::vector<LabelHashHits> hits;
    std::uint64_t candidates = 0;
    double seconds = 0;
};

// Every pattern in turn, until the stop flag is raised.
Found SearchAll(const std::vector<Pattern>& patterns, const std::vector<std::uint32_t>& targets,
                const LabelSearchOptions& search) {
    Found found;
    const auto start = std::chrono::steady_clock::now();
    for (const Pattern& pattern : patterns) {
        if (targets.empty() || search.stop->load()) break;
        LabelSearchResult result = SearchLabels(pattern.pattern, targets, search);
        found.candidates += result.candidates;
        MergeHashHits(found.hits, std::move(result.hashes), search.max_per_hash);
    }
    found.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return found;
}

// The backup that --append-to keeps would replace the hits written to output.
void RefuseOutputOverBackup(const std::string& output, const std::string& backup) {
    // Absolute first: a relative path none of which exists yet would stay relative.
    std::error_code errors[4];
    const fs::path a = fs::weakly_canonical(fs::absolute(output, errors[0]), errors[1]);
    const fs::path b = fs::weakly_canonical(fs::absolute(backup, errors[2]), errors[3]);
    const bool resolved = !errors[0] && !errors[1] && !errors[2] && !errors[3];
    if (output != "-" && resolved && a == b)
        throw UsageError("-o " + output + " is where --append-to keeps the list as it was; " +
                         "write to another file");
}

// The list as it was replaces what the name of its backup holds, which must be no input.
void RefuseBackupOverInput(const std::string& list, const std::vector<std::string>& inputs) {
    const std::string backup = list + ".bak";
    if (const std::string* input = InputReplacedBy(backup, inputs))
        throw UsageError("--append-to " + list + " keeps the list as it was in " + backup +
                         ", which is the input " + *input + "; append to another list");
}

// The output, opened before the search so that a path it cannot write to is found out at
// once, not after hours of search; nothing on failure, after printing why.
std::optional<FileOutput> OpenOutput(const std::string& output, const CommandContext& context) {
    try {
        return std::make_optional<FileOutput>(output, FileOutput::Mode::Atomic);
    } catch (const ZeltError& error) {
        Print(context.err, ErrorLine(error));
        return std::nullopt;
    }
}

// While found names are still to be appended, a reader of the output that leaves (`| head`)
// must not end the run by SIGPIPE, which would drop every name of a search that ran to its end
// without a word: the write fails as any other, and the list still grows.
class PipeSignalIgnored {
  public:
    explicit PipeSignalIgnored(bool wanted) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        active_ = wanted && ::sigaction(SIGPIPE, &ignore, &before_) == 0;
    }
    ~PipeSignalIgnored() {
        if (active_) ::sigaction(SIGPIPE, &before_, nullptr);
    }
    PipeSignalIgnored(const PipeSignalIgnored&) = delete;
    PipeSignalIgnored& operator=(const PipeSignalIgnored&) = delete;

  private:
    struct sigaction before_ {};
    bool active_ = false;
};

bool WriteHits(FileOutput& out, const std::vector<LabelHashHits>& hits,
               const CommandContext& context) {
    try {
        WriteHitLines(out, hits);
        out.Commit();
        return true;
    } catch (const ZeltError& error) {
        Print(context.err, ErrorLine(error));
        return false;
    }
}

ParsedOptions Parse(const std::vector<std::string_view>& arguments) {
    ParsedOptions options = ParseOptions(arguments, {{"pattern", 0, true},
                                                     {"words", 0, true},
                                                     {"hashes", 0, true},
                                                     {"labels", 0, true},
                                                     {"threads", 0, true},
                                                     {"max-per-hash", 0, true},
                                                     {"output", 'o', true},
                                                     {"force", 0, false},
                                                     {"append-to", 0, true}});
    if (!options.help) (void)ParseRequest(options);
    return options;
}

int Run(const ParsedOptions& options, const CommandContext& context) {
    Request request = ParseRequest(options);
    if (request.search.threads == 0)
        request.search.threads = context.cores == 0 ? 1 : context.cores;
    const std::optional<std::vector<WordList>> lists = LoadWordLists(request.words, context);
    if (!lists) return kZeltFailure;
    const std::optional<std::vector<Pattern>> patterns =
        ParsePatterns(request.patterns, *lists, request.force, context);
    if (!patterns) return kZeltUsage;
    if (request.appendTo) {
        // Found out now, not after hours of search.
        try {
            CheckLabelListAppendable(*request.appendTo);
        } catch (const ZeltError& error) {
            Print(context.err, ErrorLine(error));
            return kZeltFailure;
        }
    }
    std::optional<Targets> loaded = LoadTargets(options, context);
    if (!loaded) return kZeltFailure;
    std::vector<std::string> inputs = request.words;
    inputs.insert(inputs.end(), loaded->read.begin(), loaded->read.end());
    if (request.appendTo) {
        // The list grows in place: it may be the --labels list, but no other input.
        const bool fromTables = !options.Has("hashes");
        std::vector<std::string> others(inputs.begin(), inputs.end());
        if (fromTables)
            others.erase(others.begin() + static_cast<std::ptrdiff_t>(request.words.size()));
        RefuseGrownListOverInput("--append-to", *request.appendTo, others);
        RefuseBackupOverInput(*request.appendTo, inputs);
        inputs.push_back(*request.appendTo);
        RefuseOutputOverBackup(request.output, *request.appendTo + ".bak");
    }
    RefuseOutputOverInput("-o", request.output, inputs);
    std::optional<FileOutput> out = OpenOutput(request.output, context);
    if (!out) return kZeltFailure;
    std::vector<std::uint32_t>& targets = loaded->hashes;
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());

    // From here on Ctrl-C, SIGTERM or SIGHUP stops the search, and while the results are
    // written it is noted.
    LabelSearchProgress progress;
    CrackWatch watch(context.err, ::isatty(::fileno(context.err)) == 1, TotalCandidates(*patterns),
                     progress);
    request.search.progress = &progress;
    request.search.stop = &watch.StopFlag();
    const Found found = SearchAll(*patterns, targets, request.search);
    watch.EndProgress();

    const PipeSignalIgnored appending(request.appendTo.has_value());
    bool failed = !WriteHits(*out, found.hits, context);
    const bool stopped = watch.StopFlag().load();
    Print(context.err, targets.empty()
                           ? std::string("zelt: no target hashes to search for\n")
                           : CountLine(found.hits.size(), targets.size(), found.candidates,
                                       found.seconds, stopped ? watch.StopSignal() : 0));
    if (request.appendTo && stopped)
        Print(context.err,
              "zelt: " + *request.appendTo + ": left as it was, the search was stopped\n");
    if (request.appendTo && !stopped)
        failed = !AppendToLabelList(*request.appendTo, found.hits, context) || failed;
    // A signal during the append waited for it; the append's own line tells what became of
    // the list, which 130 or 143 ("left as it was") would contradict.
    if (watch.Finish() && !(request.appendTo && !stopped)) return StoppedStatus(watch.StopSignal());
    return failed ? kZeltFailure : kZeltSuccess;
}

}  // namespace

extern const Subcommand kCrackCommand;
const Subcommand kCrackCommand = {"crack", "search names for unnamed label hashes over patterns",
                                  Help, Parse, Run};
