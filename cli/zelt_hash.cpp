// zelt hash: the label hash of each name, as the window's hash calculator shows it.
#include "label_hash.h"
#include "subcommand.h"

namespace {

// Hashes each operand with HashLabel and prints the results in operand order, gathered into one
// string first.
std::string Help() {
    return "Usage: zelt hash NAME...\n"
           "\n"
           "Prints the label hash of each NAME as eight hexadecimal digits, one a line\n"
           "(an empty line for an empty NAME). Letters A-Z count as a-z.\n";
}

ParsedOptions Parse(const std::vector<std::string_view>& arguments) {
    ParsedOptions options = ParseOptions(arguments, {});
    // Help is let through without a name.
    if (!options.help && options.operands.empty()) throw UsageError("no NAME given");
    return options;
}

int Run(const ParsedOptions& options, const CommandContext& context) {
    std::string lines;
    // An empty name still adds its line break, so line n of the output belongs to operand n.
    for (const std::string& name : options.operands)
        lines += (name.empty() ? "" : PlainDigits(HashLabel(name))) + "\n";
    Print(context.out, lines);
    return kZeltSuccess;
}

}  // namespace

// Gives the const object below external linkage.
extern const Subcommand kHashCommand;
const Subcommand kHashCommand = {"hash", "print the label hash of names", Help, Parse, Run};
