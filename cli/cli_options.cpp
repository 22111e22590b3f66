/*
 * Turns the arguments into a CliOptions or a CliUsageError in one pass from left to right. The
 * loop gathers operands, option values and two mode flags, and a fault in one argument ends it
 * there. Rules about which options go together wait for CheckCombination after the loop, since
 * options may come in any order. The mode is set last, from flags that have passed that check.
 */
#include "cli_options.h"

#include <cstddef>

namespace {

enum class ValueOption { None, Labels, OutputDir };

// Takes the name without any "=value" part. None covers both flags and unknown names; the parser
// tells them apart when it words the error.
ValueOption ValueOptionNamed(std::string_view name) {
    if (name == "--labels") return ValueOption::Labels;
    if (name == "--output-dir") return ValueOption::OutputDir;
    return ValueOption::None;
}

CliUsageError Usage(std::string message) {
    return CliUsageError{std::move(message)};
}

// The checks that need the whole command line: which options go together, operands present.
std::optional<CliUsageError> CheckCombination(const CliOptions& options, bool hashRequested,
                                              bool rowsRequested) {
    // --hash is settled first because its operands are NAMEs, so the FILE rules further down must
    // not see them.
    if (hashRequested) {
        if (rowsRequested || options.labelListPath || options.outputDirectory) {
            return Usage("--hash cannot be combined with --rows, --labels or --output-dir");
        }
        if (options.operands.empty()) return Usage("--hash needs at least one NAME");
        return std::nullopt;
    }
    if (rowsRequested && options.outputDirectory) {
        return Usage("--rows writes no export, so --output-dir cannot be used with it");
    }
    if (options.operands.empty()) return Usage("no FILE given");
    return std::nullopt;
}

}  // namespace

CliParseResult ParseCliArguments(const std::vector<std::string_view>& arguments) {
    CliOptions options;
    bool hashRequested = false;
    bool rowsRequested = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A lone "-" and anything after "--" are operands, whatever they look like.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            // The operand is copied, so the result does not depend on the caller's views.
            options.operands.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            // Returns at once, before CheckCombination, so no FILE is needed and later arguments
            // go unread: "--help --bogus" shows the help, while "--bogus --help" is a usage error.
            return CliOptions{CliMode::Help, {}, {}, {}};
        } else if (argument == "--version") {
            return CliOptions{CliMode::Version, {}, {}, {}};
        } else if (argument == "--rows") {
            rowsRequested = true;
        } else if (argument == "--hash") {
            hashRequested = true;
        } else {
            // The first "=" splits, so "--labels=a=b" has the value "a=b". Without one, find gives
            // npos and substr takes the whole argument as the name.
            const std::size_t equals = argument.find('=');
            const std::string_view name = argument.substr(0, equals);
            const ValueOption option = ValueOptionNamed(name);
            if (option == ValueOption::None) {
                // Plain flags were matched above, so a flag name that gets here came with "=", as
                // in "--rows=1".
                const bool isFlag = name == "--rows" || name == "--hash" || name == "--help" ||
                                    name == "-h" || name == "--version";
                return Usage((isFlag ? "option '" : "unknown option '") + std::string(name) +
                             (isFlag ? "' takes no argument" : "'"));
            }
            // A repeated option overwrites the earlier value, so the last one counts.
            std::string value;
            if (equals != std::string_view::npos) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // Moving i on keeps the loop from reading the value again as an argument. The
                // value may look like an option: "--labels --rows" names a list called "--rows".
                value = arguments[++i];
            } else {
                return Usage("option '" + std::string(name) + "' needs an argument");
            }
            // Catches both "--labels=" and an empty next argument.
            if (value.empty()) {
                return Usage("option '" + std::string(name) + "' needs a non-empty argument");
            }
            (option == ValueOption::Labels ? options.labelListPath : options.outputDirectory) =
                std::move(value);
        }
    }
    if (auto error = CheckCombination(options, hashRequested, rowsRequested)) return *error;
    // CheckCombination has refused --hash with --rows, so the order of these two tests decides
    // nothing.
    options.mode = hashRequested ? CliMode::Hash : rowsRequested ? CliMode::Rows : CliMode::Convert;
    return options;
}

// The view is of a string literal and stays valid for the whole run.
std::string_view CliUsageText() {
    return "Usage: zelt2txt [--labels LIST] [--output-dir DIR] FILE...\n"
           "       zelt2txt --rows [--labels LIST] FILE...\n"
           "       zelt2txt --hash NAME...\n"
           "\n"
           "Converts each string table FILE into DIR/<file name>.txt, or with --rows prints\n"
           "one line per entry (label, TAB, text; \\\\ \\t \\r \\n \\0 escaped) instead.\n"
           "--hash prints the label hash of each NAME as eight hexadecimal digits.\n"
           "\n"
           "  --labels LIST     label-name list (default: Projects/LabelNames.list\n"
           "                    in the tool directory)\n"
           "  --output-dir DIR  export directory, created when missing (default: Parsed\n"
           "                    in the tool directory)\n"
           "  --rows            print the rows instead of writing exports\n"
           "  --hash            print label hashes of the NAMEs\n"
           "  -h, --help        show this text\n"
           "  --version         show the version\n"
           "  --                end of options: what follows is FILEs or NAMEs\n"
           "\n"
           "Exit status: 0 success, 1 a FILE failed, 2 usage error.\n"
           "The tool directory is the program's own, or once installed\n"
           "$XDG_DATA_HOME/velmora-zelt-parser/, by default\n"
           "~/.local/share/velmora-zelt-parser/ (see zelt2txt(1)).\n";
}
