#include <cstdio>
#include <string_view>
#include <vector>

#include "cli_app.h"
#include "tool_directory.h"
#include "zelt_error.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    std::string toolDirectory;
    try {
        toolDirectory = ResolveProcessToolDirectory().path;
    } catch (const ZeltError& error) {
        std::fprintf(stderr, "zelt2txt: %s\n", WithFullStop(error.what()).c_str());
        return kExitFailure;
    }
    return CliMain(arguments, toolDirectory, stdout, stderr);
}
