#include "test_cli_process_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;

ToolDirFixture::ToolDirFixture() {
    std::string pattern = (fs::temp_directory_path() / "zelt2txt-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = fs::canonical(pattern).string() + "/";
    fs::copy_file(ZELT2TXT_PATH, dir_ + "zelt2txt");
}

ToolDirFixture::~ToolDirFixture() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

void ToolDirFixture::WriteFile(const std::string& relative, const std::string& bytes) const {
    const fs::path path = dir_ + relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ToolDirFixture::ReadFile(const std::string& relative) const {
    return ReadAbsolute(dir_ + relative);
}

std::string ToolDirFixture::ReadAbsolute(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool ToolDirFixture::Exists(const std::string& relative) const {
    return fs::exists(dir_ + relative);
}

void ToolDirFixture::Remove(const std::string& relative) const {
    fs::remove(dir_ + relative);
}

ProcessResult RunZelt2txt(const ToolDirFixture& tool, const std::vector<std::string>& arguments,
                          const std::string& workingDir, const std::string& stdoutPath) {
    const std::string program = tool.Path("zelt2txt");
    const std::string outPath = stdoutPath.empty() ? tool.Path(".stdout") : stdoutPath;
    const std::string errPath = tool.Path(".stderr");
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addchdir_np(
        &actions, workingDir.empty() ? tool.Dir().c_str() : workingDir.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ProcessResult result;
    if (spawned != 0) {
        ADD_FAILURE() << "posix_spawn failed: " << spawned;
        return result;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (stdoutPath.empty()) result.out = tool.ReadFile(".stdout");
    result.err = tool.ReadFile(".stderr");
    return result;
}

namespace {
void AppendU32BE(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}
}  // namespace

std::string MakeTable(const std::vector<std::pair<std::uint32_t, std::string>>& entries) {
    std::string table("Hi\0\0", 4);
    AppendU32BE(table, static_cast<std::uint32_t>(entries.size()));
    std::string pool;
    const std::size_t poolStart = 8 + 8 * entries.size();
    for (const auto& [hash, text] : entries) {
        AppendU32BE(table, hash);
        AppendU32BE(table, static_cast<std::uint32_t>(poolStart + pool.size()));
        pool += text;
        pool.push_back('\0');
    }
    return table + pool;
}

std::string ExportEntry(const std::string& label, const std::string& text) {
    return "[" + label + "]\r\n" + text + "\r\n\r\n";
}
