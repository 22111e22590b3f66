/*
 * Turns a command line into one run of a subcommand and its exit status. ZeltMain calls Dispatch,
 * which looks the first word up in the table, lets that entry parse the rest and then runs it;
 * usage errors, ZeltErrors and lack of memory become a message and a status. Afterwards ZeltMain
 * checks that context.out took everything, unless the status is the usage one. The other shared
 * functions find and load the label list, settle the number of jobs, and refuse an output that is
 * the same file as an input, judged by device and inode.
 */
#include "subcommand.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>

#include "label_dictionary.h"
#include "standard_streams.h"
#include "version.h"
#include "zelt_error.h"

// A const object at namespace scope has internal linkage unless declared extern, so these
// declarations let the table below point to objects defined elsewhere.
extern const Subcommand kExportCommand;
extern const Subcommand kVerifyCommand;
extern const Subcommand kHashCommand;
extern const Subcommand kLabelsCommand;
extern const Subcommand kCrackCommand;
extern const Subcommand kDiffCommand;
extern const Subcommand kGrepCommand;
extern const Subcommand kPackCommand;

namespace {

const Subcommand* Find(std::string_view name) {
    for (const Subcommand* command : Subcommands())
        if (command->name == name) return command;
    return nullptr;
}

// The file that writing output changes. Through /dev/fd/N, /dev/stdout or a link to one, the
// file that descriptor is open on takes the bytes in place; any other name is replaced, a link
// itself rather than what it leads to.
bool WrittenFile(const std::string& output, struct stat& file) {
    if (const int fd = WritableDescriptorLedTo(output); fd >= 0)
        return ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode);
    // lstat does not follow a link, so a link given as output is no regular file here and gives
    // false.
    return ::lstat(output.c_str(), &file) == 0 && S_ISREG(file.st_mode);
}

// A list grown in place changes the file its name leads to, through any links.
bool GrownFile(const std::string& list, struct stat& file) {
    return ::stat(list.c_str(), &file) == 0 && S_ISREG(file.st_mode);
}

std::string Overview() {
    std::string text =
        "Usage: zelt SUBCOMMAND [OPTION]... [ARGUMENT]...\n"
        "\n"
        "Works with the string tables (*.ZELT) of Velmora: exports them for translators,\n"
        "packs translations back into a table, checks and compares tables, finds lines\n"
        "and recovers the names of label hashes.\n"
        "\n"
        "Subcommands:\n";
    for (const Subcommand* command : Subcommands()) {
        std::string name(command->name);
        // Pads to a column of ten, so a six-letter name gets four spaces; a longer name than ten
        // would be cut.
        name.resize(10, ' ');
        text += "  " + name + std::string(command->summary) + "\n";
    }
    text +=
        "\n"
        "zelt help SUBCOMMAND or zelt SUBCOMMAND --help shows a subcommand's options;\n"
        "zelt -h or --help shows this text, zelt --version the version.\n"
        "Exit status: 0 success, 1 a file failed, 2 usage error; crack, diff and grep\n"
        "have their own (see their --help).\n";
    return text;
}

int UsageFailure(const CommandContext& context, std::string_view command,
                 std::string_view message) {
    // An empty command stands for an error before any subcommand was known, and points to the
    // general help. With command x the line starts "zelt x:" and ends "(see zelt x --help)".
    const std::string where = command.empty() ? "zelt" : "zelt " + std::string(command);
    const std::string see =
        command.empty() ? "zelt help" : "zelt " + std::string(command) + " --help";
    Print(context.err, where + ": " + std::string(message) + " (see " + see + ")\n");
    return kZeltUsage;
}

}  // namespace

// Built at the first call and kept until the program ends, so callers may hold on to the
// reference.
const std::vector<const Subcommand*>& Subcommands() {
    // One row per line, so that rows added side by side merge cleanly.
    // clang-format off
    static const std::vector<const Subcommand*> commands = {
        &kExportCommand,
        &kPackCommand,
        &kVerifyCommand,
        &kHashCommand,
        &kLabelsCommand,
        &kCrackCommand,
        &kDiffCommand,
        &kGrepCommand,
    };
    // clang-format on
    return commands;
}

namespace {

int Dispatch(const std::vector<std::string_view>& arguments, const CommandContext& context) {
    if (arguments.empty()) return UsageFailure(context, "", "no subcommand given");
    const std::string_view first = arguments.front();
    if (first == "--version") {
        Print(context.out, std::string("zelt ") + kVersion + "\n");
        return kZeltSuccess;
    }
    const auto asksForOverview = [](std::string_view word) {
        return word == "help" || word == "--help" || word == "-h";
    };
    // Only the word help takes a subcommand after it; --help or -h as the first word prints the
    // overview whatever follows.
    if (asksForOverview(first)) {
        // The help of help is the overview, which tells of it.
        if (first == "help" && arguments.size() > 1 && !asksForOverview(arguments[1])) {
            const Subcommand* command = Find(arguments[1]);
            if (command == nullptr)
                return UsageFailure(context, "",
                                    "unknown subcommand '" + std::string(arguments[1]) + "'");
            Print(context.out, command->help());
            return kZeltSuccess;
        }
        Print(context.out, Overview());
        return kZeltSuccess;
    }
    const Subcommand* command = Find(first);
    if (command == nullptr)
        return UsageFailure(context, "", "unknown subcommand '" + std::string(first) + "'");
    const std::vector<std::string_view> rest(arguments.begin() + 1, arguments.end());
    try {
        const ParsedOptions options = command->parse(rest);
        // Help is looked at before run, since parse checks no more once help is asked for and the
        // options may then be incomplete.
        if (options.help) {
            Print(context.out, command->help());
            return kZeltSuccess;
        }
        return command->run(options, context);
    } catch (const UsageError& error) {
        return UsageFailure(context, command->name, error.what());
    } catch (const ZeltError& error) {
        Print(context.err, ErrorLine(error));
        // The status comes from the table entry: 1 unless the subcommand sets another.
        return command->failure;
    } catch (const std::bad_alloc&) {
        Print(context.err, "zelt: out of memory\n");
        return kZeltFailure;
    }
}

}  // namespace

int ZeltMain(const std::vector<std::string_view>& arguments, const CommandContext& context) {
    const int status = Dispatch(arguments, context);
    // Status 2 has been told: a usage error writes no output, and grep and diff check theirs
    // before they say trouble.
    if (status == kZeltUsage) return status;
    // Output that never arrived is a failure, whatever the subcommand made of its work; it is
    // told also when the subcommand failed for another reason.
    if (!OutputWritten(context)) return kZeltFailure;
    return status;
}

// Neither result is checked here: a failed write leaves the stream's error flag set, which
// OutputWritten reads for context.out. Flushing at once keeps messages in order when both streams
// lead to the same place.
void Print(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

std::string ErrorLine(const ZeltError& error) {
    return "zelt: " + CommandLineText(error) + "\n";
}

bool OutputWritten(const CommandContext& context) {
    // The flush pushes out what is still buffered; ferror also catches an earlier write that
    // failed, which a later successful flush would hide.
    if (std::fflush(context.out) == 0 && !std::ferror(context.out)) return true;
    Print(context.err, ErrorLine(ZeltError::Write("standard output", errno)));
    return false;
}

std::string LabelListPath(const ParsedOptions& options, const CommandContext& context) {
    // A given --labels wins before the tool directory is looked at, so a directory that cannot be
    // found or prepared does not matter then.
    if (const std::optional<std::string> given = options.Value("labels")) return *given;
    if (context.noToolDirectory) throw *context.noToolDirectory;
    if (std::optional<ZeltError> unprepared = PrepareToolDirectory(context.toolDirectory))
        throw *unprepared;
    // No slash is added here, so toolDirectory.path has to end with one.
    return context.toolDirectory.path + "Projects/LabelNames.list";
}

bool LoadLabels(const std::string& path, LabelDictionary& labels, const CommandContext& context) {
    try {
        labels.Load(path);
        labels.BuildIndex();
        return true;
    } catch (const ZeltError& error) {
        Print(context.err, ErrorLine(error));
        return false;
    }
}

namespace {

std::optional<unsigned long long> GivenJobCount(const ParsedOptions& options) {
    return options.Number("jobs", 1, 1024);
}

}  // namespace

unsigned JobCount(const ParsedOptions& options, const CommandContext& context) {
    if (const auto jobs = GivenJobCount(options)) return static_cast<unsigned>(*jobs);
    // A core count of 0 is taken as 1, so the result is at least one job.
    return context.cores == 0 ? 1 : context.cores;
}

void CheckJobCount(const ParsedOptions& options) {
    (void)GivenJobCount(options);
}

namespace {

// Which of outputs, written, would change which of inputs: the first such pair.
struct Overlap {
    std::size_t output;
    std::size_t input;
};

// Sorts the inputs by device and inode, then looks for each output by binary search. With outputs
// -, a, b and inputs x, b, where only the regular file b is shared, - is skipped, a finds nothing,
// and b gives output 2 and input 1.
std::optional<Overlap> FindOverlap(const std::vector<std::string>& outputs,
                                   const std::vector<std::string>& inputs,
                                   bool (*changed)(const std::string&, struct stat&)) {
    struct Read {
        dev_t device;
        ino_t inode;
        std::size_t input;
        bool operator<(const Read& other) const {
            return device != other.device ? device < other.device : inode < other.inode;
        }
    };
    std::vector<Read> read;  // each input looked at once, however many outputs there are
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        struct stat info {};
        // stat follows links, as opening the input would; an input that cannot be looked at is
        // left out, for there is no file to compare.
        if (::stat(inputs[i].c_str(), &info) == 0) read.push_back({info.st_dev, info.st_ino, i});
    }
    std::sort(read.begin(), read.end());
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        struct stat written {};
        if (outputs[o] == "-" || !changed(outputs[o], written)) continue;
        // operator< ignores input, so the 0 is only a filler.
        const auto same =
            std::lower_bound(read.begin(), read.end(), Read{written.st_dev, written.st_ino, 0});
        // lower_bound gives the first entry not less than the output's, which may be another file,
        // so device and inode are compared again.
        if (same == read.end() || same->device != written.st_dev || same->inode != written.st_ino)
            continue;
        return Overlap{o, same->input};
    }
    return std::nullopt;
}

void RefuseOverInputs(std::string_view option, const std::vector<std::string>& outputs,
                      const std::vector<std::string>& inputs,
                      bool (*changed)(const std::string&, struct stat&)) {
    const std::optional<Overlap> overlap = FindOverlap(outputs, inputs, changed);
    if (!overlap) return;
    std::string message(option);
    message += " " + outputs[overlap->output] + " is the input ";
    message += inputs[overlap->input];
    message += ", which writing would replace; write to another file";
    throw UsageError(message);
}

}  // namespace

void RefuseOutputsOverInputs(std::string_view option, const std::vector<std::string>& outputs,
                             const std::vector<std::string>& inputs) {
    RefuseOverInputs(option, outputs, inputs, WrittenFile);
}

void RefuseOutputOverInput(std::string_view option, const std::string& output,
                           const std::vector<std::string>& inputs) {
    RefuseOverInputs(option, {output}, inputs, WrittenFile);
}

void RefuseGrownListOverInput(std::string_view option, const std::string& list,
                              const std::vector<std::string>& inputs) {
    RefuseOverInputs(option, {list}, inputs, GrownFile);
}

// The pointer leads into the caller's vector, so it holds only while inputs lives unchanged.
const std::string* InputReplacedBy(const std::string& output,
                                   const std::vector<std::string>& inputs) {
    const std::optional<Overlap> overlap = FindOverlap({output}, inputs, WrittenFile);
    return overlap ? &inputs[overlap->input] : nullptr;
}

bool JsonReportWanted(const ParsedOptions& options) {
    // The match is exact, so JSON in capitals is refused like any other unknown word.
    const std::string format = options.Value("format").value_or("text");
    if (format != "text" && format != "json")
        throw UsageError("unknown format '" + format + "': text, json");
    return format == "json";
}
