#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run_fixtures.h"

// A private tool directory holding copies of the built zelt2txt and zelt, so that their defaults
// (Projects/LabelNames.list, Parsed/) resolve inside it; Parsed/ is left for zelt2txt to make.
class ToolDirFixture : public TempToolDir {
  public:
    ToolDirFixture();

    const std::string& Dir() const { return TempToolDir::Path(); }  // canonical, ends in '/'
    std::string Path(const std::string& relative) const { return Dir() + relative; }

    void WriteFile(const std::string& relative, const std::string& bytes) const {
        Write(relative, bytes);
    }
    std::string ReadFile(const std::string& relative) const { return ReadAbsolute(Path(relative)); }
    bool Exists(const std::string& relative) const;
    void Remove(const std::string& relative) const;
    static std::string ReadAbsolute(const std::string& path) {
        return ReadWholeFile(path).value_or("");
    }
};

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the tool directory's program (zelt2txt or zelt) with arguments, in workingDir (the tool
// directory when empty), with stdout sent to stdoutPath when one is given.
ProcessResult RunProgram(const ToolDirFixture& tool, const std::string& name,
                         const std::vector<std::string>& arguments,
                         const std::string& workingDir = "", const std::string& stdoutPath = "");

// Runs a program of the system (msgfmt, csv2po, python3), found through PATH, in workingDir (the
// tool directory when empty).
ProcessResult RunInstalled(const ToolDirFixture& tool, const std::string& program,
                           const std::vector<std::string>& arguments,
                           const std::string& workingDir = "");

inline ProcessResult RunZelt2txt(const ToolDirFixture& tool,
                                 const std::vector<std::string>& arguments,
                                 const std::string& workingDir = "",
                                 const std::string& stdoutPath = "") {
    return RunProgram(tool, "zelt2txt", arguments, workingDir, stdoutPath);
}

inline ProcessResult RunZelt(const ToolDirFixture& tool, const std::vector<std::string>& arguments,
                             const std::string& workingDir = "",
                             const std::string& stdoutPath = "") {
    return RunProgram(tool, "zelt", arguments, workingDir, stdoutPath);
}

// Runs zelt as a user whom file modes bind: as nobody through setpriv when the tests run as
// root, whom no mode stops. Empty when nobody cannot reach the tool directory. program is the
// zelt to run, the tool directory's when empty; home, when given, is its HOME.
std::optional<ProcessResult> RunZeltBoundByModes(const ToolDirFixture& tool,
                                                 const std::vector<std::string>& arguments,
                                                 const std::string& program = "",
                                                 const std::string& home = "");

// Whether RunZeltWithoutThreads can run here: the stack's hard limit must let it pass the
// address space.
bool CanRefuseThreads();
// Runs zelt with a stack limit larger than the address space, so that no thread it starts can
// get its stack: the system refuses every thread, as under a limit on tasks.
ProcessResult RunZeltWithoutThreads(const ToolDirFixture& tool,
                                    const std::vector<std::string>& arguments);

// The export lines of one entry.
std::string ExportEntry(const std::string& label, const std::string& text);
