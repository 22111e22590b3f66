#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A private tool directory holding a copy of the built zelt2txt, so that its defaults
// (Projects/LabelNames.list, Parsed/) resolve inside it. Removed again on destruction.
class ToolDirFixture {
  public:
    ToolDirFixture();
    ~ToolDirFixture();
    ToolDirFixture(const ToolDirFixture&) = delete;
    ToolDirFixture& operator=(const ToolDirFixture&) = delete;

    const std::string& Dir() const { return dir_; }  // canonical, ends in '/'
    std::string Path(const std::string& relative) const { return dir_ + relative; }

    void WriteFile(const std::string& relative, const std::string& bytes) const;
    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    void Remove(const std::string& relative) const;
    static std::string ReadAbsolute(const std::string& path);

  private:
    std::string dir_;
};

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the tool directory's zelt2txt with arguments, in workingDir (the tool directory when
// empty), with stdout sent to stdoutPath when one is given.
ProcessResult RunZelt2txt(const ToolDirFixture& tool, const std::vector<std::string>& arguments,
                          const std::string& workingDir = "", const std::string& stdoutPath = "");

// A string table: "Hi\0\0" signature, then the entries (label hash, text) with their texts.
std::string MakeTable(const std::vector<std::pair<std::uint32_t, std::string>>& entries);

// The export lines of one entry.
std::string ExportEntry(const std::string& label, const std::string& text);
