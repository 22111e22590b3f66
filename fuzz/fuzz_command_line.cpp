// The command lines of zelt2txt, of each zelt subcommand and of the window, parsed only: no
// command runs and no file is looked at. The first byte picks the parser (low four bits) and
// how a result is written back (high four); the rest, split on NUL bytes, is the arguments, as
// a program's arguments hold no NUL. Checked: nothing but a usage error is thrown; what an
// error quotes is found in the arguments, and no error calls -h or --help unknown; operands are
// arguments as given, in their order; and what parses parses the same once written back
// plainly: each option as "--name=value" or as "--name" "value", then "--" and the operands.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli_options.h"
#include "command_line.h"
#include "subcommand.h"
#include "window_arguments.h"

namespace {

using Arguments = std::vector<std::string_view>;

void Check(bool condition) {
    if (!condition) std::abort();
}

Arguments Split(std::string_view bytes) {
    Arguments arguments;
    if (bytes.empty()) return arguments;
    for (std::size_t start = 0;;) {
        const std::size_t end = bytes.find('\0', start);
        arguments.push_back(bytes.substr(start, end - start));
        if (end == std::string_view::npos) return arguments;
        start = end + 1;
    }
}

Arguments Views(const std::vector<std::string>& strings) {
    return Arguments(strings.begin(), strings.end());
}

bool InSomeArgument(const Arguments& arguments, std::string_view piece) {
    for (const std::string_view argument : arguments)
        if (argument.find(piece) != std::string_view::npos) return true;
    return false;
}

bool SomeArgumentIs(const Arguments& arguments, std::string_view a, std::string_view b = {}) {
    for (const std::string_view argument : arguments)
        if (argument == a || (!b.empty() && argument == b)) return true;
    return false;
}

// An argument that may ask zelt's subcommands for help: --help, or -h alone or in a group.
bool HelpAsked(const Arguments& arguments) {
    for (const std::string_view argument : arguments)
        if (argument == "--help" || (argument.size() >= 2 && argument[0] == '-' &&
                                     argument[1] != '-' && argument.find('h') != argument.npos))
            return true;
    return false;
}

// What a message quotes, from its first quote to its last, is a piece of an argument, or the
// "-c" of a letter c in a group of short options such as "-ic". Every parser knows -h and
// --help, so neither is ever called unknown.
void CheckError(std::string_view message, const Arguments& arguments) {
    Check(!message.empty());
    Check(message != "unknown option '-h'" && message != "unknown option '--help'");
    const std::size_t open = message.find('\'');
    if (open == std::string_view::npos) return;
    const std::size_t close = message.rfind('\'');
    Check(close > open);
    const std::string_view quoted = message.substr(open + 1, close - open - 1);
    if (InSomeArgument(arguments, quoted)) return;
    Check(quoted.size() == 2 && quoted[0] == '-');
    bool inGroup = false;
    for (const std::string_view argument : arguments)
        inGroup = inGroup || (argument.size() > 2 && argument[0] == '-' && argument[1] != '-' &&
                              argument.find(quoted[1], 1) != std::string_view::npos);
    Check(inGroup);
}

// Each of operands is an argument, in the arguments' order.
void CheckOperandsGiven(const std::vector<std::string>& operands, const Arguments& arguments) {
    std::size_t next = 0;
    for (const std::string& operand : operands) {
        while (next < arguments.size() && arguments[next] != operand) ++next;
        Check(next < arguments.size());
        ++next;
    }
}

// An option's value, taken from arguments: a whole argument or its end.
void CheckValueGiven(std::string_view value, const Arguments& arguments) {
    Check(!value.empty());
    bool found = false;
    for (const std::string_view argument : arguments) found = found || argument.ends_with(value);
    Check(found);
}

// Appends --name with value in the form that the next bit of form picks.
void WriteOption(std::vector<std::string>& out, std::string_view name, std::string_view value,
                 unsigned& form) {
    if (value.empty()) {
        out.push_back("--" + std::string(name));
    } else if (form & 1) {
        out.push_back("--" + std::string(name));
        out.emplace_back(value);
    } else {
        out.push_back("--" + std::string(name) + "=" + std::string(value));
    }
    form = form >> 1 | (form & 1) << 3;
}

void WriteOperands(std::vector<std::string>& out, const std::vector<std::string>& operands) {
    out.emplace_back("--");
    out.insert(out.end(), operands.begin(), operands.end());
}

void CheckSubcommand(const Subcommand& command, const Arguments& arguments, unsigned form) {
    std::optional<ParsedOptions> parsed;
    try {
        parsed = command.parse(arguments);
    } catch (const UsageError& error) {
        CheckError(error.what(), arguments);
        return;
    }
    Check(!parsed->help || HelpAsked(arguments));
    CheckOperandsGiven(parsed->operands, arguments);
    std::vector<std::string> written;
    if (parsed->help) written.emplace_back("--help");
    for (const auto& [name, value] : parsed->Given()) {
        Check(!name.empty());
        if (!value.empty()) CheckValueGiven(value, arguments);
        WriteOption(written, name, value, form);
    }
    WriteOperands(written, parsed->operands);
    Check(command.parse(Views(written)) == *parsed);
}

void CheckZelt2txt(const Arguments& arguments, unsigned form) {
    const CliParseResult result = ParseCliArguments(arguments);
    if (const auto* error = std::get_if<CliUsageError>(&result)) {
        CheckError(error->message, arguments);
        return;
    }
    const CliOptions& options = std::get<CliOptions>(result);
    std::vector<std::string> written;
    switch (options.mode) {
        case CliMode::Help:
            Check(SomeArgumentIs(arguments, "--help", "-h"));
            written = {"--help"};
            break;
        case CliMode::Version:
            Check(SomeArgumentIs(arguments, "--version"));
            written = {"--version"};
            break;
        case CliMode::Hash:
            Check(!options.labelListPath && !options.outputDirectory);
            written = {"--hash"};
            break;
        case CliMode::Rows:
            Check(!options.outputDirectory);
            written = {"--rows"};
            break;
        case CliMode::Convert:
            break;
    }
    const bool help = options.mode == CliMode::Help || options.mode == CliMode::Version;
    Check(help ? options.operands.empty() : !options.operands.empty());
    CheckOperandsGiven(options.operands, arguments);
    for (const auto& [name, value] : {std::pair{"labels", options.labelListPath},
                                      std::pair{"output-dir", options.outputDirectory}}) {
        if (!value) continue;
        CheckValueGiven(*value, arguments);
        WriteOption(written, name, *value, form);
    }
    if (!help) WriteOperands(written, options.operands);
    const CliParseResult again = ParseCliArguments(Views(written));
    const auto* same = std::get_if<CliOptions>(&again);
    Check(same != nullptr && same->mode == options.mode &&
          same->labelListPath == options.labelListPath &&
          same->outputDirectory == options.outputDirectory && same->operands == options.operands);
}

void CheckWindow(const Arguments& arguments) {
    const auto result = ParseWindowArguments(arguments);
    if (const auto* error = std::get_if<WindowUsageError>(&result)) {
        CheckError(error->message, arguments);
        return;
    }
    const WindowOptions& options = std::get<WindowOptions>(result);
    std::vector<std::string> written;
    if (options.mode == WindowOptions::Mode::Help) {
        Check(SomeArgumentIs(arguments, "--help", "-h") && !options.file);
        written = {"-h"};
    } else if (options.mode == WindowOptions::Mode::Version) {
        Check(SomeArgumentIs(arguments, "--version") && !options.file);
        written = {"--version"};
    } else if (options.file) {
        Check(!options.file->empty() && SomeArgumentIs(arguments, *options.file));
        written = {"--", *options.file};
    }
    const auto again = ParseWindowArguments(Views(written));
    const auto* same = std::get_if<WindowOptions>(&again);
    Check(same != nullptr && same->mode == options.mode && same->file == options.file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Arguments arguments =
        Split(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const unsigned form = data[0] >> 4;
    const std::vector<const Subcommand*>& commands = Subcommands();
    const std::size_t parser = (data[0] & 15u) % (commands.size() + 2);
    if (parser < commands.size())
        CheckSubcommand(*commands[parser], arguments, form);
    else if (parser == commands.size())
        CheckZelt2txt(arguments, form);
    else
        CheckWindow(arguments);
    return 0;
}
