#include <cstdio>
#include <string_view>
#include <vector>

#include "cli_app.h"
#include "tool_directory.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return CliMain(arguments, ResolveCommandToolDirectory(), stdout, stderr);
}
