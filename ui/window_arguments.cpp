/*
 * Turns the command line into window options or a usage error, and supplies the help and version
 * texts. The parser goes through the arguments once, left to right, and returns at the first help,
 * version or faulty one, so later arguments are not looked at. It keeps FILE as typed;
 * AbsoluteFilePath makes it whole in a separate step.
 */
#include "window_arguments.h"

#include <filesystem>
#include <system_error>

#include "version.h"

std::variant<WindowOptions, WindowUsageError> ParseWindowArguments(
    const std::vector<std::string_view>& arguments) {
    WindowOptions options;
    bool optionsEnded = false;
    for (const std::string_view argument : arguments) {
        // A lone "-" and anything after "--" are file names, whatever they look like.
        const bool isOption = !optionsEnded && argument.size() >= 2 && argument[0] == '-';
        if (isOption && argument == "--") {
            // Options stay ended, so a second "--" is taken as FILE.
            optionsEnded = true;
        } else if (isOption && (argument == "--help" || argument == "-h")) {
            // A fresh result drops a FILE already read: "a --help" gives help, but "a b --help"
            // fails at b.
            return WindowOptions{WindowOptions::Mode::Help, std::nullopt};
        } else if (isOption && argument == "--version") {
            return WindowOptions{WindowOptions::Mode::Version, std::nullopt};
        } else if (isOption) {
            return WindowUsageError{"unknown option '" + std::string(argument) + "'"};
        } else if (options.file) {
            return WindowUsageError{"only one FILE can be given"};
        } else if (argument.empty()) {
            // Reached only while no FILE is set: after "a", an empty argument counts as a second
            // FILE.
            return WindowUsageError{"FILE is empty"};
        } else {
            options.file = std::string(argument);
        }
    }
    return options;
}

std::string WindowUsageText() {
    return "Usage: velmora-zelt-parser [FILE]\n"
           "Opens the window. With FILE, converts that string table at once, as if it had\n"
           "been picked with [OPEN]; dropping a .ZELT file onto the window does the same.\n"
           "\n"
           "  -h, --help     print this help and exit\n"
           "      --version  print the version and exit\n"
           "  --             end of options: what follows is the FILE\n"
           "\n"
           "The label list and the exports are found in the tool directory: beside the\n"
           "program, or, once installed, in $XDG_DATA_HOME/velmora-zelt-parser/ (by default\n"
           "~/.local/share/velmora-zelt-parser/). See velmora-zelt-parser(1).\n";
}

std::string WindowVersionText() {
    return std::string("velmora-zelt-parser ") + kVersion + "\n";
}

std::string AbsoluteFilePath(const std::string& file) {
    std::error_code error;
    // With error passed, a failure is reported there instead of thrown, which allows the fallback
    // below.
    const std::filesystem::path path = std::filesystem::absolute(file, error);
    return error ? file : path.string();
}
