#include <string_view>
#include <thread>
#include <vector>

#include "mapped_file.h"
#include "subcommand.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const CommandContext context{ToolDirectory(), stdout, stderr,
                                 std::thread::hardware_concurrency()};
    return ZeltMain(arguments, context);
}
