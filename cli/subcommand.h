#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"

class LabelDictionary;
class ZeltError;

// Exit statuses of zelt.
constexpr int kZeltSuccess = 0;
constexpr int kZeltFailure = 1;  // a file could not be read, written or used
constexpr int kZeltUsage = 2;

// One subcommand of zelt: its name, a line for "zelt help", its --help text, how it reads its
// arguments, and its main. parse checks what it can without reading a file and throws
// UsageError for a command line that asks for nothing valid; when the options ask for help it
// checks no more. run, given what parse accepted, may throw UsageError too, for what it finds
// out from the files.
struct Subcommand {
    std::string_view name;
    std::string_view summary;
    std::string (*help)();
    ParsedOptions (*parse)(const std::vector<std::string_view>& arguments);
    int (*run)(const ParsedOptions& options, const CommandContext& context);
    int failure = kZeltFailure;  // the exit status of an error that ends the whole run
};

// The table of subcommands, in the order "zelt help" lists them.
const std::vector<const Subcommand*>& Subcommands();

// The whole of zelt from its arguments (without the program name).
int ZeltMain(const std::vector<std::string_view>& arguments, const CommandContext& context);

// What subcommands share.
void Print(std::FILE* stream, std::string_view text);
std::string ErrorLine(const ZeltError& error);  // "zelt: FILE: message\n"
// Whether everything printed to context.out reached it; if not, the error is printed.
bool OutputWritten(const CommandContext& context);
// --labels LIST, else Projects/LabelNames.list in the tool directory (throwing the ZeltError
// that kept the directory from being found, if so).
std::string LabelListPath(const ParsedOptions& options, const CommandContext& context);
// Reads and indexes the label list once for all tables; false (after printing the error, which
// names the list once) when it cannot be used.
bool LoadLabels(const std::string& path, LabelDictionary& labels, const CommandContext& context);
// -j N, else the number of cores.
unsigned JobCount(const ParsedOptions& options, const CommandContext& context);
// Throws the UsageError of JobCount for a -j N that is no number of jobs.
void CheckJobCount(const ParsedOptions& options);
// Throws UsageError when writing output (a file replaced as a whole) would replace one of
// inputs, so that the input would be lost: output names the very file that input is read
// from. A link given as output is replaced itself, not the file it points to, so it may be.
void RefuseOutputOverInput(std::string_view option, const std::string& output,
                           const std::vector<std::string>& inputs);
// The same for many outputs at once (an export of a folder), each file looked at once.
void RefuseOutputsOverInputs(std::string_view option, const std::vector<std::string>& outputs,
                             const std::vector<std::string>& inputs);
// The same for a list that grows in place (--append-to): its new bytes go to the file a link
// given as the list leads to, so that file must be no input.
void RefuseGrownListOverInput(std::string_view option, const std::string& list,
                              const std::vector<std::string>& inputs);
// The one of inputs that writing output would replace, judged as RefuseOutputOverInput does;
// nullptr when none.
const std::string* InputReplacedBy(const std::string& output,
                                   const std::vector<std::string>& inputs);
// --format text (the default) or json of a report; true for json.
bool JsonReportWanted(const ParsedOptions& options);
