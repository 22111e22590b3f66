#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <QtGlobal>

#include "standard_streams.h"
#include "window_arguments.h"
#include "zelt_application.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// While the toolkit starts: its messages as it writes them, and its fatal one, as without a
// display, ends the program with exit status 1, as a window that cannot start does, where the
// toolkit would abort, which reads as a crash and leaves a core dump.
void StartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // A null text is a message that QT_MESSAGE_PATTERN leaves out: no line, as the toolkit's own.
    const QString formatted = qFormatLogMessage(type, context, message);
    if (!formatted.isNull()) std::fprintf(stderr, "%s\n", formatted.toLocal8Bit().constData());
    if (type != QtFatalMsg) return;
    std::fputs("velmora-zelt-parser: the window cannot start\n", stderr);
    std::fflush(stderr);
    std::_Exit(kExitFailure);
}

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
    qInstallMessageHandler(StartMessage);
    ZeltApplication application(toolkitArgc, toolkitArgv.data());
    qInstallMessageHandler(nullptr);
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
