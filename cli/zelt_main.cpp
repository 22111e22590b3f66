#include <signal.h>

#include <string_view>
#include <thread>
#include <vector>

#include "standard_streams.h"
#include "subcommand.h"
#include "tool_directory.h"
#include "write_signals.h"

int main(int argc, char** argv) {
    KeepStandardStreamsOpen();
    // An output past the file-size limit (ulimit -f) fails alone, named, and the other files
    // are still written.
    FailWritesInsteadOf(SIGXFSZ);
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    CommandToolDirectory toolDirectory = ResolveCommandToolDirectory();
    const CommandContext context{std::move(toolDirectory.directory), stdout, stderr,
                                 std::thread::hardware_concurrency(),
                                 std::move(toolDirectory.unresolved)};
    return ZeltMain(arguments, context);
}
