#include <cstdio>
#include <string_view>
#include <vector>

#include "cli_app.h"
#include "standard_streams.h"
#include "tool_directory.h"

int main(int argc, char** argv) {
    KeepStandardStreamsOpen();
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return CliMain(arguments, ResolveCommandToolDirectory(), stdout, stderr);
}
