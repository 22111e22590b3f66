/*
 * Parses a subcommand's arguments against its table of OptionSpec and answers questions about the
 * result. ParseOptions records options in given_ in the order typed, under their long names, and
 * operands apart from them. The lookups then scan that list, so repeated options are kept and each
 * lookup decides what a repeat means. Errors are thrown as UsageError.
 */
#include "command_line.h"

#include <charconv>

namespace {

// The result points into specs, so it is valid as long as that vector is unchanged; nullptr means
// no such option.
const OptionSpec* FindLong(const std::vector<OptionSpec>& specs, std::string_view name) {
    for (const OptionSpec& spec : specs)
        if (spec.name == name) return &spec;
    return nullptr;
}

// A shortName of 0 means no short form, and the extra test keeps a zero character from matching
// such a spec.
const OptionSpec* FindShort(const std::vector<OptionSpec>& specs, char letter) {
    for (const OptionSpec& spec : specs)
        if (spec.shortName != 0 && spec.shortName == letter) return &spec;
    return nullptr;
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

}  // namespace

bool ParsedOptions::Has(std::string_view name) const {
    for (const auto& [given, value] : given_)
        if (given == name) return true;
    return false;
}

// Scans to the end so that a later value replaces an earlier one. A flag that was given yields "",
// not nullopt.
std::optional<std::string> ParsedOptions::Value(std::string_view name) const {
    std::optional<std::string> last;
    for (const auto& [given, value] : given_)
        if (given == name) last = value;
    return last;
}

std::vector<std::string> ParsedOptions::Values(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [given, value] : given_)
        if (given == name) values.push_back(value);
    return values;
}

// Checks the last value alone: with "--n x --n 5" the "x" is never looked at. nullopt means the
// option was not given, so the caller can apply its default.
std::optional<unsigned long long> ParsedOptions::Number(std::string_view name,
                                                        unsigned long long low,
                                                        unsigned long long high) const {
    const std::optional<std::string> text = Value(name);
    if (!text) return std::nullopt;
    unsigned long long value = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    // from_chars accepts no leading space or sign here and reports overflow in error. Comparing
    // stop with end refuses trailing text: "12x" stops at the "x".
    if (text->empty() || error != std::errc() || stop != end || value < low || value > high)
        throw UsageError("option --" + std::string(name) + " needs a number from " +
                         std::to_string(low) + " to " + std::to_string(high) + ", not " +
                         Quoted(*text));
    return value;
}

ParsedOptions ParseOptions(const std::vector<std::string_view>& arguments,
                           const std::vector<OptionSpec>& specs) {
    ParsedOptions parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // The size test comes before argument[0], which an empty argument does not have.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            parsed.operands.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            // Parsing goes on after help, so a bad option later in the line still throws.
            parsed.help = true;
            continue;
        }
        // Takes the next argument whatever it looks like, and moves the outer loop's i past it.
        const auto takeValue = [&](std::string_view shown) -> std::string {
            if (i + 1 >= arguments.size())
                throw UsageError("option " + Quoted(shown) + " needs a value");
            return std::string(arguments[++i]);
        };
        if (argument.substr(0, 2) == "--") {
            const std::size_t equals = argument.find('=');
            // For "--name=x" equals is 6, so four characters from position 2 give "name". Without
            // "=", npos - 2 is still longer than any argument and substr stops at the end.
            const std::string_view name = argument.substr(2, equals - 2);
            // A bare --help was handled above, so this one has a "=".
            if (name == "help") throw UsageError("option '--help' takes no value");
            const OptionSpec* spec = FindLong(specs, name);
            if (spec == nullptr)
                throw UsageError("unknown option " + Quoted(argument.substr(0, equals)));
            if (!spec->takesValue) {
                if (equals != std::string_view::npos)
                    throw UsageError("option " + Quoted("--" + std::string(name)) +
                                     " takes no value");
                parsed.given_.emplace_back(name, "");
                continue;
            }
            std::string value = equals != std::string_view::npos
                                    ? std::string(argument.substr(equals + 1))
                                    : takeValue(argument);
            // Since empty values are refused, "" in given_ marks a flag.
            if (value.empty())
                throw UsageError("option " + Quoted("--" + std::string(name)) +
                                 " needs a non-empty value");
            parsed.given_.emplace_back(name, std::move(value));
            continue;
        }
        // Short options: flags may combine, the one that takes a value ends the group.
        for (std::size_t k = 1; k < argument.size(); ++k) {
            const OptionSpec* spec = FindShort(specs, argument[k]);
            // The specs are asked first, so within a group a subcommand's own 'h' would win over
            // help.
            if (spec == nullptr && argument[k] == 'h') {
                parsed.help = true;
                continue;
            }
            if (spec == nullptr)
                throw UsageError("unknown option " + Quoted("-" + std::string(1, argument[k])));
            if (!spec->takesValue) {
                // Stored under the long name, so lookups work whichever form was typed.
                parsed.given_.emplace_back(spec->name, "");
                continue;
            }
            // The rest of the group is the value: "-c5" gives "5", and "-c=5" gives "=5". When the
            // letter is last, as in "-ic 5", the next argument is taken.
            std::string value = k + 1 < argument.size()
                                    ? std::string(argument.substr(k + 1))
                                    : takeValue("-" + std::string(1, argument[k]));
            if (value.empty())
                throw UsageError("option " + Quoted("-" + std::string(1, argument[k])) +
                                 " needs a non-empty value");
            parsed.given_.emplace_back(spec->name, std::move(value));
            // The letters after this one were its value and must not be read as options.
            break;
        }
    }
    return parsed;
}
