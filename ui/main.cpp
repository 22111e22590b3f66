#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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
    if (PrintedInformation(ParseWindowArguments(Arguments(argc, argv)))) return 0;
    // The toolkit takes its own options (-platform, -display, ...) out of argv; what is left
    // is judged afterwards.
    ZeltApplication application(argc, argv);
    const auto parsed = ParseWindowArguments(Arguments(argc, argv));
    if (const auto* usage = std::get_if<WindowUsageError>(&parsed)) {
        std::fprintf(stderr, "velmora-zelt-parser: %s\n%s", usage->message.c_str(),
                     WindowUsageText().c_str());
        return kExitUsage;
    }
    if (PrintedInformation(parsed)) return 0;
    return application.Run(std::get<WindowOptions>(parsed).file);
}
