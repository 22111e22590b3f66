/*
 * Starts the built programs and system tools for the tests and collects what they give back. The
 * public Run functions differ in how they build the command line and then go through Spawn, which
 * redirects the output into files, waits for the child and turns its status into a ProcessResult.
 * The special runs put env, setpriv or prlimit in front of zelt to change its HOME, its user or
 * its stack limit.
 */
#include "test_cli_process_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace fs = std::filesystem;

ToolDirFixture::ToolDirFixture() {
    // fs::remove deletes a folder only when it is empty and throws otherwise.
    fs::remove(Path("Parsed"));
    fs::copy_file(ZELT2TXT_PATH, Path("zelt2txt"));
    fs::copy_file(ZELT_PATH, Path("zelt"));
}

bool ToolDirFixture::Exists(const std::string& relative) const {
    return fs::exists(Path(relative));
}

void ToolDirFixture::Remove(const std::string& relative) const {
    fs::remove(Path(relative));
}

namespace {

// Runs program (a path, or a name looked up in PATH when search is set) in the tool directory's
// manner: standard output and error captured in files there.
ProcessResult Spawn(const ToolDirFixture& tool, const std::string& program,
                    const std::vector<std::string>& arguments, const std::string& workingDir,
                    const std::string& stdoutPath, bool search) {
    const std::string outPath = stdoutPath.empty() ? tool.Path(".stdout") : stdoutPath;
    const std::string errPath = tool.Path(".stderr");
    // The pointers refer to program and arguments, which outlive the spawn call; the casts only
    // satisfy the char* type of argv.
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
    // File actions run in the order they were added, so a relative stdoutPath is opened before the
    // change of folder and resolves in the test's own one.
    posix_spawn_file_actions_addchdir_np(
        &actions, workingDir.empty() ? tool.Dir().c_str() : workingDir.c_str());
    pid_t pid = 0;
    const int spawned =
        search ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
               : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ProcessResult result;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot run " << program << ": " << std::strerror(spawned);
        return result;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gets the shell's number, such as 128 + 11 = 139 for a
    // segmentation fault, so a crash cannot pass for an ordinary exit 1 or 2.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (stdoutPath.empty()) result.out = tool.ReadFile(".stdout");
    result.err = tool.ReadFile(".stderr");
    return result;
}

}  // namespace

ProcessResult RunProgram(const ToolDirFixture& tool, const std::string& name,
                         const std::vector<std::string>& arguments, const std::string& workingDir,
                         const std::string& stdoutPath) {
    return Spawn(tool, tool.Path(name), arguments, workingDir, stdoutPath, false);
}

ProcessResult RunInstalled(const ToolDirFixture& tool, const std::string& program,
                           const std::vector<std::string>& arguments,
                           const std::string& workingDir) {
    return Spawn(tool, program, arguments, workingDir, "", true);
}

std::optional<ProcessResult> RunZeltBoundByModes(const ToolDirFixture& tool,
                                                 const std::vector<std::string>& arguments,
                                                 const std::string& program,
                                                 const std::string& home) {
    std::vector<std::string> run;
    if (!home.empty()) run = {"env", "HOME=" + home};
    run.push_back(program.empty() ? tool.Path("zelt") : program);
    run.insert(run.end(), arguments.begin(), arguments.end());
    // RunInstalled takes the program apart from its arguments, so the first word, env or the zelt
    // path, is split off.
    if (::geteuid() != 0) {
        const std::string first = run.front();
        run.erase(run.begin());
        return RunInstalled(tool, first, run);
    }
    // The folders above the tool directory must let nobody through.
    const std::filesystem::path dir = std::filesystem::path(tool.Dir()).parent_path();
    // For /tmp/x/ dir is /tmp/x and the walk starts at /tmp, stopping short of the root. The tool
    // directory is left out since its own mode is opened just below.
    for (std::filesystem::path at = dir.parent_path(); at != at.root_path();
         at = at.parent_path()) {
        struct stat info {};
        if (::stat(at.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return std::nullopt;
    }
    std::filesystem::permissions(
        tool.Dir(), std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
        std::filesystem::perm_options::add);
    // Root's supplementary groups would otherwise stay and could still open files by their group
    // bits.
    std::vector<std::string> command = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    command.insert(command.end(), run.begin(), run.end());
    return RunInstalled(tool, "setpriv", command);
}

namespace {
// 200 TiB, or 219902325555200 bytes. The rlim_t operand makes the shift 64 bits wide; in int it
// would overflow.
constexpr rlim_t kThreadlessStack = rlim_t{200} << 40;
}  // namespace

bool CanRefuseThreads() {
    rlimit stack{};
    return ::getrlimit(RLIMIT_STACK, &stack) == 0 &&
           (stack.rlim_max == RLIM_INFINITY || stack.rlim_max >= kThreadlessStack);
}

ProcessResult RunZeltWithoutThreads(const ToolDirFixture& tool,
                                    const std::vector<std::string>& arguments) {
    // The colon with nothing behind it sets the soft limit and leaves the hard one alone. glibc
    // takes the default size of a thread's stack from the soft limit.
    std::vector<std::string> command = {"--stack=" + std::to_string(kThreadlessStack) + ":",
                                        tool.Path("zelt")};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunInstalled(tool, "prlimit", command);
}

// An empty text still has its line: label a then gives [a] and three line ends.
std::string ExportEntry(const std::string& label, const std::string& text) {
    return "[" + label + "]\r\n" + text + "\r\n\r\n";
}
