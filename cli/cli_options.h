#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What one zelt2txt invocation asks for, as parsed from its arguments.
enum class CliMode { Convert, Rows, Hash, Help, Version };

struct CliOptions {
    CliMode mode = CliMode::Convert;
    std::optional<std::string> labelListPath;    // --labels; default in the tool directory
    std::optional<std::string> outputDirectory;  // --output-dir; default in the tool directory
    std::vector<std::string> operands;           // the FILEs, or the NAMEs of --hash
};

// A command line that names no valid invocation; message says what is wrong with it.
struct CliUsageError {
    std::string message;
};

using CliParseResult = std::variant<CliOptions, CliUsageError>;

// Options may come before, between or after the operands; "--" ends them, and
// "--labels=LIST" is the same as "--labels LIST". --help and --version win where they stand.
CliParseResult ParseCliArguments(const std::vector<std::string_view>& arguments);

// The usage text that --help prints and a usage error follows.
std::string_view CliUsageText();
