#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "standard_streams.h"
#include "window_arguments.h"
#include "zelt_application.h"

namespace {

constexpr int kExitUsage = 2;

std::vector<std::string_view> Arguments(int argc, char** argv) {
    return std::vector<std::string_view>(argv + 1, argv + argc);
}

// --help and --version, which print without opening a display.
bool PrintedInformation(const std::variant<WindowOptions, WindowUsageError>& parsed) {
    const auto* options = std::get_if<WindowOptions>(&parsed);
    if (options == nullptr || options->mode == WindowOptions::Mode::Window) return false;
    const std::string text =
        options->mode == WindowOptions::Mode::Help ? WindowUsageText() : WindowVersionText();
    std::fputs(text.c_str(), stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    KeepStandardStreamsOpen();
    if (PrintedInformation(ParseWindowArguments(Arguments(argc, argv)))) return 0;
    // The toolkit takes its own options (-platform, -display, ...) out of the arguments before
    // "--" only: what follows it is the FILE, also one named "-reverse" or "-style". What the
    // toolkit leaves is judged afterwards.
    char** const optionsEnd = std::find_if(argv + 1, argv + argc, [](const char* argument) {
        return std::strcmp(argument, "--") == 0;
    });
    std::vector<char*> toolkitArgv(argv, optionsEnd);
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = static_cast<int>(optionsEnd - argv);
    ZeltApplication application(toolkitArgc, toolkitArgv.data());
    std::vector<std::string_view> arguments = Arguments(toolkitArgc, toolkitArgv.data());
    arguments.insert(arguments.end(), optionsEnd, argv + argc);
    const auto parsed = ParseWindowArguments(arguments);
    if (const auto* usage = std::get_if<WindowUsageError>(&parsed)) {
        std::fprintf(stderr, "velmora-zelt-parser: %s\n%s", usage->message.c_str(),
                     WindowUsageText().c_str());
        return kExitUsage;
    }
    if (PrintedInformation(parsed)) return 0;
    return application.Run(std::get<WindowOptions>(parsed).file);
}
