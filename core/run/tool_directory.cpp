#include "tool_directory.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "install_layout.h"
#include "zelt_error.h"

namespace {

constexpr std::string_view kListName = "Projects/LabelNames.list";

std::string_view DirectoryOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// Whether the installed list is there. One behind a folder closed to this user counts too: the
// program is still an installed one, whose user's own list serves, and whose seeding says why the
// installed one cannot be read, where taking itself for portable would look for a list in bin/.
bool HasInstalledList(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode);
    return errno == EACCES;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The installed list of a program in the folder programs are installed in (<prefix>/bin/),
// whether or not it exists.
std::string InstalledListPath(std::string_view programDirectory) {
    std::string_view bin = programDirectory;  // ends in '/'
    bin.remove_suffix(1);
    const std::size_t slash = bin.rfind('/');
    if (slash == std::string_view::npos || bin.substr(slash + 1) != kInstallBinName) return {};
    const std::filesystem::path data =
        (std::filesystem::path(std::string(programDirectory)) / kInstallBinToData)
            .lexically_normal();
    return (data / kDataFolderName / kInstalledListName).string();
}

std::string WithoutTrailingSlashes(std::string path) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

// The user's data directory as the XDG base directories define it: a relative
// $XDG_DATA_HOME is ignored, and ~/.local/share stands in for it.
std::string UserDataDirectory(const ToolEnvironment& environment) {
    if (!environment.xdgDataHome.empty() && environment.xdgDataHome.front() == '/')
        return WithoutTrailingSlashes(environment.xdgDataHome) + "/";
    if (!environment.home.empty() && environment.home.front() == '/')
        return WithoutTrailingSlashes(environment.home) + "/.local/share/";
    throw ZeltError::Bad("",
                         "Cannot find a home directory for the label list and the exports: "
                         "neither XDG_DATA_HOME nor HOME is an absolute path");
}

// Creates every missing directory of path; the base directories the XDG rules name are
// private (0700), the tool's own ones follow the umask. Returns why one could not be made.
std::optional<ZeltError> MakeDirectories(const std::string& path, std::size_t ownFrom) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), slash > ownFrom ? 0777 : 0700) != 0 && errno != EEXIST)
            return ZeltError::Bad(
                part, "cannot make this folder of the tool directory: " + ReasonText(errno));
    }
    return std::nullopt;
}

bool ReadAll(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[1 << 16];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return got == 0;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// Copies the installed list to target through a temporary file that is then linked in: the
// list appears whole or not at all, and link() never replaces a list that is there already.
// Returns why it could not.
std::optional<ZeltError> SeedList(const std::string& installed, const std::string& target) {
    std::string bytes;
    if (!ReadAll(installed, bytes))
        return ZeltError::Bad(installed,
                              "cannot read the installed label list: " + ReasonText(errno));
    const auto failed = [&](int error) {
        return ZeltError::Bad(target,
                              "cannot copy the installed label list here: " + ReasonText(error));
    };
    const std::string temporary = target + ".seed-" + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {  // left behind by an earlier process of the same id
        ::unlink(temporary.c_str());
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd < 0) return failed(errno);
    int error = 0;
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    // EEXIST: another process seeded it meanwhile.
    if (error == 0 && ::link(temporary.c_str(), target.c_str()) != 0 && errno != EEXIST)
        error = errno;
    ::unlink(temporary.c_str());
    if (error != 0) return failed(error);
    return std::nullopt;
}

}  // namespace

ResolvedToolDirectory LocateToolDirectory(std::string_view programPath,
                                          const ToolEnvironment& environment) {
    const std::string_view programDirectory = DirectoryOf(programPath);
    if (programDirectory.empty()) return {"./", ToolLayout::Portable, {}};
    std::string installedList = InstalledListPath(programDirectory);
    if (installedList.empty() || !HasInstalledList(installedList))
        return {std::string(programDirectory), ToolLayout::Portable, {}};
    const std::string directory =
        UserDataDirectory(environment) + std::string(kDataFolderName) + "/";
    return {directory, ToolLayout::Installed, std::move(installedList)};
}

std::optional<ZeltError> PrepareToolDirectory(const ResolvedToolDirectory& directory, ToolUse use) {
    if (directory.layout != ToolLayout::Installed) return std::nullopt;
    const std::string list = directory.path + std::string(kListName);
    if (Exists(list)) return std::nullopt;
    // The user's data directory is the tool directory's parent; it and those above are the
    // XDG base directories.
    const std::size_t base = directory.path.rfind('/', directory.path.size() - 2);
    if (use == ToolUse::Folder) return MakeDirectories(directory.path, base);
    if (std::optional<ZeltError> failed = MakeDirectories(directory.path + "Projects/", base))
        return failed;
    return SeedList(directory.installedList, list);
}

ResolvedToolDirectory ResolveToolDirectory(std::string_view programPath,
                                           const ToolEnvironment& environment) {
    ResolvedToolDirectory directory = LocateToolDirectory(programPath, environment);
    (void)PrepareToolDirectory(directory);
    return directory;
}

std::string RunningProgramPath() {
    char target[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", target, sizeof target - 1);
    if (length <= 0) return {};
    return std::string(target, static_cast<std::size_t>(length));
}

ToolEnvironment ProcessToolEnvironment() {
    ToolEnvironment environment;
    if (const char* value = std::getenv("XDG_DATA_HOME")) environment.xdgDataHome = value;
    if (const char* value = std::getenv("HOME")) environment.home = value;
    if (environment.home.empty()) {
        std::vector<char> buffer(1 << 14);
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
            found != nullptr && found->pw_dir != nullptr)
            environment.home = found->pw_dir;
    }
    return environment;
}

ResolvedToolDirectory ResolveProcessToolDirectory() {
    return ResolveToolDirectory(RunningProgramPath(), ProcessToolEnvironment());
}

CommandToolDirectory ResolveCommandToolDirectory() {
    try {
        return {LocateToolDirectory(RunningProgramPath(), ProcessToolEnvironment()), std::nullopt};
    } catch (const ZeltError& error) {
        return {{}, error};
    }
}
