#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "standard_streams.h"
#include "window_arguments.h"
#include "zelt_application.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

std::vector<std::string_view> Arguments(int argc, char** argv) {
    return std::vector<std::string_view>(argv + 1, argv + argc);
}

// --help and --version, which print without opening a display: the exit status once printed,
// a failure when the text could not be written whole.
std::optional<int> PrintedInformation(const std::variant<WindowOptions, WindowUsageError>& parsed) {
    const auto* options = std::get_if<WindowOptions>(&parsed);
    if (options == nullptr || options->mode == WindowOptions::Mode::Window) return std::nullopt;
    const std::string text =
        options->mode == WindowOptions::Mode::Help ? WindowUsageText() : WindowVersionText();
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "velmora-zelt-parser: standard output: cannot write: %s\n",
                 std::strerror(errno));
    return kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
    KeepStandardStreamsOpen();
    if (const auto status = PrintedInformation(ParseWindowArguments(Arguments(argc, argv))))
        return *status;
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
    if (const auto status = PrintedInformation(parsed)) return *status;
    return application.Run(std::get<WindowOptions>(parsed).file);
}
