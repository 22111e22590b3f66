#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli_options.h"
#include "tool_directory.h"

// Exit statuses of zelt2txt.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // at least one FILE failed
constexpr int kExitUsage = 2;

// Carries out parsed options; defaults are found through toolDirectory, whose error a run
// tells only when it needs one of them.
int RunCli(const CliOptions& options, const CommandToolDirectory& toolDirectory, std::FILE* out,
           std::FILE* err);

// The whole program from its arguments (without the program name).
int CliMain(const std::vector<std::string_view>& arguments,
            const CommandToolDirectory& toolDirectory, std::FILE* out, std::FILE* err);
