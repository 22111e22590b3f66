#pragma once

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tool_directory.h"
#include "zelt_error.h"

// What every subcommand of zelt is given: where the defaults live, and where to write.
struct CommandContext {
    // Projects/LabelNames.list is found there; located only, prepared when the list is needed.
    ResolvedToolDirectory toolDirectory;
    std::FILE* out;
    std::FILE* err;
    unsigned cores;  // the default number of parallel jobs
    // Why the tool directory could not be found, if so: told when the default list is needed.
    std::optional<ZeltError> noToolDirectory = std::nullopt;
};

// A command line that asks for nothing valid; the message names the problem in one line.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One option a subcommand accepts: "--name", optionally also "-c", with or without a value.
struct OptionSpec {
    std::string_view name;  // without the leading "--"
    char shortName = 0;     // 0: none
    bool takesValue = false;
};

// The options and operands of one subcommand's arguments.
class ParsedOptions {
  public:
    bool Has(std::string_view name) const;
    // The last value given for name, if any.
    std::optional<std::string> Value(std::string_view name) const;
    // Every value given for name, in order.
    std::vector<std::string> Values(std::string_view name) const;
    // A value that must be a whole number from low to high; throws UsageError otherwise.
    std::optional<unsigned long long> Number(std::string_view name, unsigned long long low,
                                             unsigned long long high) const;

    // Every option given, in order, with its value ("" for a flag).
    const std::vector<std::pair<std::string, std::string>>& Given() const { return given_; }
    bool operator==(const ParsedOptions&) const = default;

    std::vector<std::string> operands;
    bool help = false;

  private:
    friend ParsedOptions ParseOptions(const std::vector<std::string_view>&,
                                      const std::vector<OptionSpec>&);
    std::vector<std::pair<std::string, std::string>> given_;  // (name, value) in order
};

// Options may come before, between or after operands; "--" ends them; "--name=value" is the
// same as "--name value", "-cVALUE" the same as "-c VALUE"; single-letter flags combine
// ("-iF"); a lone "-" is an operand. --help and -h set help, -h also in a group. Throws
// UsageError.
ParsedOptions ParseOptions(const std::vector<std::string_view>& arguments,
                           const std::vector<OptionSpec>& specs);
