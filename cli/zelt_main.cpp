#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "subcommand.h"
#include "tool_directory.h"
#include "zelt_error.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    std::string toolDirectory;
    try {
        toolDirectory = ResolveProcessToolDirectory().path;
    } catch (const ZeltError& error) {
        Print(stderr, ErrorLine(error));
        return kZeltFailure;
    }
    const CommandContext context{toolDirectory, stdout, stderr,
                                 std::thread::hardware_concurrency()};
    return ZeltMain(arguments, context);
}
