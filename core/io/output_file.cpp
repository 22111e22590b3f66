#include "output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "standard_streams.h"
#include "zelt_error.h"

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;

void CloseQuietly(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Gives the file that will replace target its owner and group, as far as this process may
// (root: both; others: a group they belong to), then mode, beyond the umask. A translator's
// file rewritten with sudo, or by another member of its group, stays theirs.
void TakeOver(int fd, const struct stat* target, mode_t mode) {
    if (target != nullptr) {
        // Both failing is no fault: the file then keeps this process's owner and group.
        [[maybe_unused]] const bool taken =
            ::fchown(fd, target->st_uid, target->st_gid) == 0 ||
            ::fchown(fd, static_cast<uid_t>(-1), target->st_gid) == 0;
    }
    ::fchmod(fd, mode);  // after the owner: a change of owner clears set-ID bits
}

std::string FdPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Gives the unnamed file behind fd the name path; false with errno set when it cannot.
bool LinkUnnamed(int fd, const std::string& path) {
    return ::linkat(AT_FDCWD, FdPath(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// "<dir>/.<name>." for a temporary name beside path, to which six letters are added. The
// name is cut so that the whole stays within the longest file name, which a target's name
// may already have.
std::string TemporaryPrefix(const std::string& path) {
    constexpr std::size_t kLongestName = 255;
    constexpr std::size_t kAdded = 8;  // the two dots and the six letters
    const std::string name = BaseNameOf(path);
    std::size_t keep = std::min(name.size(), kLongestName - kAdded);
    // Not inside a UTF-8 sequence: file systems that store names as Unicode refuse half of one.
    while (keep > 0 && keep < name.size() &&
           (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return DirectoryOf(path) + "/." + name.substr(0, keep) + ".";
}

// "<dir>/.<name>.XXXXXX" beside path, six random letters at the end.
std::string FreeNameCandidate(const std::string& path, std::random_device& random) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = TemporaryPrefix(path);
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

constexpr int kFreeNameAttempts = 100;

// A name beside path that nothing has; it stays only until the rename over path.
std::string LinkUnderFreeName(int fd, const std::string& path) {
    std::random_device random;
    for (int attempt = 0; attempt < kFreeNameAttempts; ++attempt) {
        std::string name = FreeNameCandidate(path, random);
        if (LinkUnnamed(fd, name)) return name;
        if (errno != EEXIST) return {};
    }
    errno = EEXIST;
    return {};
}

// A new file under a name beside path that nothing has, created with mode less the umask;
// -1 with errno set when none could be made.
int CreateUnderFreeName(const std::string& path, mode_t mode, std::string& name) {
    std::random_device random;
    for (int attempt = 0; attempt < kFreeNameAttempts; ++attempt) {
        name = FreeNameCandidate(path, random);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

int ReplaceRefusal(const std::string& path) {
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0) return 0;
    return errno == EACCES || errno == EPERM ? errno : 0;
}

int DescriptorWritingTo(const std::string& path, const struct stat& file) {
    for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat open {};
        if (::fstat(stream, &open) == 0 && open.st_dev == file.st_dev && open.st_ino == file.st_ino)
            return stream;
    }
    return WritableDescriptorLedTo(path);
}

FileOutput::FileOutput(std::string path, Mode mode, std::optional<unsigned> newMode)
    : path_(std::move(path)), mode_(mode) {
    buffer_.resize(kBufferSize);
    if (mode_ != Mode::Atomic) {
        OpenForReplace();
        return;
    }
    if (path_ == "-") {
        toStdout_ = true;
        fd_ = STDOUT_FILENO;
        return;
    }
    // As /dev/stdout with standard output closed: renaming a new file over the link would
    // replace a link of the system's, and writing there fails as writing to the stream does.
    if (LeadsToUnwritableDescriptor(path_)) Fail(EBADF);
    // The target itself is only looked at: its mode carries over to the new file.
    struct stat target {};
    const bool exists = ::stat(path_.c_str(), &target) == 0;
    if (exists && S_ISDIR(target.st_mode)) Fail(EISDIR);
    if (exists && !S_ISREG(target.st_mode)) {
        // A device or a pipe (/dev/null, a FIFO) takes the bytes as they come: renaming a new
        // file over it would replace the device itself. A socket cannot be opened by name at
        // all: one reached through /dev/fd/N, as standard output a service was given, is
        // written through that descriptor.
        if (const int stream = S_ISSOCK(target.st_mode) ? WritableDescriptorLedTo(path_) : -1;
            stream >= 0) {
            fd_ = ::fcntl(stream, F_DUPFD_CLOEXEC, 0);
            if (fd_ < 0) Fail(errno);
            return;
        }
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) Fail(errno);
        return;
    }
    if (exists) {
        // The file this process's standard output or error already writes to, as through
        // /dev/stdout, or a descriptor named as /dev/fd/N, as after `3>FILE`: the bytes go
        // there, since renaming over the name would replace a link of the system's and leave
        // the redirected file empty, and a temporary file cannot go into /dev/fd.
        if (const int stream = DescriptorWritingTo(path_, target); stream >= 0) {
            fd_ = ::fcntl(stream, F_DUPFD_CLOEXEC, 0);
            if (fd_ < 0) Fail(errno);
            return;
        }
        if (const int refusal = ReplaceRefusal(path_); refusal != 0) Fail(refusal);
    }
    // A new target's mode is left to the system, which applies the umask as it creates the
    // file: reading the umask needs /proc, and a guess could open up a file the umask keeps
    // private. Other files start private and get their mode once the file is theirs.
    const bool systemDecides = !newMode && !exists;
    const mode_t createMode = systemDecides ? 0666 : 0600;
    const mode_t fileMode = newMode ? static_cast<mode_t>(*newMode) : (target.st_mode & 07777);
    // An unnamed file in the target's directory, named only by Commit: a run that is killed
    // or interrupted leaves nothing behind. Linking it needs /proc; without either, a named
    // temporary file does the same while the process lives.
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd_ = ::open(DirectoryOf(path_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode);
        if (fd_ >= 0) {
            unnamed_ = true;
            temporary_ = FdPath(fd_);
            if (!systemDecides) TakeOver(fd_, exists ? &target : nullptr, fileMode);
            return;
        }
    }
    fd_ = CreateUnderFreeName(path_, createMode, temporary_);
    if (fd_ < 0) {
        const int error = errno;
        temporary_.clear();
        Fail(error);
    }
    named_.emplace(temporary_.c_str());
    if (!systemDecides) TakeOver(fd_, exists ? &target : nullptr, fileMode);
}

void FileOutput::OpenForReplace() {
    // ReplaceNow opens a FIFO without blocking, so that one without a reader fails at once;
    // writes block again as for any file. Other files open as usual, a lease is waited for.
    struct stat target {};
    const bool noWait = mode_ == Mode::ReplaceNow && ::stat(path_.c_str(), &target) == 0 &&
                        S_ISFIFO(target.st_mode);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (noWait ? O_NONBLOCK : 0), 0666);
    if (fd_ < 0) Fail(errno);
    // The constructor fails, so no destructor closes the file.
    const auto fail = [this](int error) {
        CloseQuietly(fd_);
        Fail(error);
    };
    if (noWait) {
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) fail(errno);
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return;
    // Two runs writing one export at once would interleave their bytes: the second is refused,
    // and the first's export is only emptied once the lock is this run's. A file system that
    // has no locks writes unlocked. Devices and pipes are shared by nature and not locked.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) fail(EWOULDBLOCK);
    if (::ftruncate(fd_, 0) != 0) fail(errno);
}

FileOutput::~FileOutput() {
    if (toStdout_) {
        fd_ = -1;
        return;
    }
    CloseQuietly(fd_);
    if (!temporary_.empty() && !unnamed_) ::unlink(temporary_.c_str());
    named_.reset();
}

void FileOutput::Fail(int error) {
    if (mode_ != Mode::Atomic) throw ZeltError::Export(path_, error);
    throw ZeltError::Write(toStdout_ ? "standard output" : path_, error);
}

void FileOutput::Write(std::string_view bytes) {
    // An empty view may carry a null pointer, which memcpy must not see.
    if (bytes.empty()) return;
    if (bytes.size() > buffer_.size() - used_) {
        Flush();
        if (bytes.size() > buffer_.size()) {
            // Too big for the buffer: hand it to the system directly.
            std::size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
                if (put < 0 && errno == EINTR) continue;
                if (put < 0) Fail(errno);
                done += static_cast<std::size_t>(put);
            }
            return;
        }
    }
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void FileOutput::Flush() {
    std::size_t done = 0;
    while (done < used_) {
        const ssize_t put = ::write(fd_, buffer_.data() + done, used_ - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            const int error = errno;
            // What did not reach the file is dropped, so a later close does not retry it.
            used_ = 0;
            Fail(error);
        }
        done += static_cast<std::size_t>(put);
    }
    used_ = 0;
}

void FileOutput::Sync() {
    Flush();
    if (fd_ >= 0 && !toStdout_ && ::fdatasync(fd_) != 0 && errno != EINVAL) Fail(errno);
}

void FileOutput::Commit() {
    if (fd_ < 0) return;
    try {
        Flush();
    } catch (...) {
        if (!toStdout_) CloseQuietly(fd_);
        throw;
    }
    if (toStdout_) {
        fd_ = -1;
        return;
    }
    if (unnamed_) return CommitUnnamed();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) Fail(errno);
    if (temporary_.empty()) return;
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) Fail(errno);
    named_.reset();
    temporary_.clear();
}

void FileOutput::CommitUnnamed() {
    // A new target is created by the link itself; an existing one is replaced by a rename
    // from a name beside it, so that it is never missing.
    std::string linked;
    if (LinkUnnamed(fd_, path_)) {
        linked = path_;
    } else if (errno == EEXIST) {
        linked = LinkUnderFreeName(fd_, path_);
    }
    const int error = errno;
    const int fd = fd_;
    fd_ = -1;
    temporary_.clear();
    if (linked.empty()) {
        ::close(fd);
        Fail(error);
    }
    // The name beside the target stays only until the rename: a signal meanwhile removes it.
    std::optional<NamedTemporary> named;
    if (linked != path_) named.emplace(linked.c_str());
    if (::close(fd) != 0 && errno != EINTR) {
        const int closeError = errno;
        ::unlink(linked.c_str());
        Fail(closeError);
    }
    if (linked != path_ && ::rename(linked.c_str(), path_.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(linked.c_str());
        Fail(renameError);
    }
}
