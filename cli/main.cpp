#include <signal.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "cli_app.h"
#include "standard_streams.h"
#include "tool_directory.h"
#include "write_signals.h"

int main(int argc, char** argv) {
    KeepStandardStreamsOpen();
    // An output past the file-size limit (ulimit -f) fails alone, named, and the other files
    // are still written.
    FailWritesInsteadOf(SIGXFSZ);
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return CliMain(arguments, ResolveCommandToolDirectory(), stdout, stderr);
}
