#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What the window's command line asks for: the window, with at most one table to convert at
// once, or a text to print instead.
struct WindowOptions {
    enum class Mode { Window, Help, Version };
    Mode mode = Mode::Window;
    std::optional<std::string> file;  // converted at start, as if picked with [OPEN]
};

// A command line that names no valid invocation; message says what is wrong with it.
struct WindowUsageError {
    std::string message;
};

// "--" ends the options; --help (-h) and --version win where they stand.
std::variant<WindowOptions, WindowUsageError> ParseWindowArguments(
    const std::vector<std::string_view>& arguments);

// FILE as a whole path, as the dialog gives one, its bytes kept as they are: a file name need
// not be valid UTF-8. FILE itself when the current directory cannot be read.
std::string AbsoluteFilePath(const std::string& file);

// The texts --help and --version print.
std::string WindowUsageText();
std::string WindowVersionText();
