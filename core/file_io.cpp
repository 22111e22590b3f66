#include "file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "zelt_error.h"

namespace {

constexpr std::size_t kExportBufferSize = std::size_t{1} << 20;

// The system's text for an error, without the trailing blanks or full stops the message adds.
std::string ReasonText(int error) {
    std::string reason = std::strerror(error);
    while (!reason.empty() && (reason.back() == ' ' || reason.back() == '.')) reason.pop_back();
    return reason;
}

[[noreturn]] void ThrowCannotOpen(const std::string& path, int error) {
    throw ZeltError("Cannot open file \"" + path + "\". " + ReasonText(error));
}

// A large table is touched once, page by page; huge pages spare most of those faults.
void AdviseHugePages(char* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

void CloseQuietly(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

LockedInputFile::LockedInputFile(const std::string& path, LockMode mode) {
    // Non-blocking, so a FIFO without a writer opens (and reads as empty) instead of hanging.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) ThrowCannotOpen(path, errno);
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    struct stat info {};
    int error = 0;
    if (::fstat(fd_, &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
    } else if (::flock(fd_, (mode == LockMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        error = errno;
    }
    if (error == 0) {
        try {
            // One read into place for a regular file; the extra byte lets it see the end.
            const std::size_t capacity = S_ISREG(info.st_mode)
                                             ? static_cast<std::size_t>(info.st_size) + 1
                                             : std::size_t{65536};
            bytes_.reserve(capacity);
            AdviseHugePages(bytes_.data(), capacity);
            bytes_.resize(capacity);
            std::size_t used = 0;
            for (;;) {
                if (used == bytes_.size()) bytes_.resize(bytes_.size() * 2);
                const ssize_t got = ::read(fd_, bytes_.data() + used, bytes_.size() - used);
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) {
                    error = errno;
                    break;
                }
                if (got == 0) break;
                used += static_cast<std::size_t>(got);
            }
            bytes_.resize(used);
        } catch (...) {
            CloseQuietly(fd_);
            throw;
        }
    }
    if (error != 0) {
        CloseQuietly(fd_);
        ThrowCannotOpen(path, error);
    }
}

LockedInputFile::~LockedInputFile() {
    Close();
}

void LockedInputFile::Close() {
    CloseQuietly(fd_);
    // A closed table's bytes are of no more use; don't hold them while the Done box waits.
    std::string().swap(bytes_);
}

ExportWriter::ExportWriter(const std::string& path) {
    buffer_.resize(kExportBufferSize);
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw ZeltError(ExportErrorMessage(errno));
}

ExportWriter::~ExportWriter() {
    CloseQuietly(fd_);
}

void ExportWriter::Write(std::string_view bytes) {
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
                if (put < 0) throw ZeltError(ExportErrorMessage(errno));
                done += static_cast<std::size_t>(put);
            }
            return;
        }
    }
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void ExportWriter::Flush() {
    std::size_t done = 0;
    while (done < used_) {
        const ssize_t put = ::write(fd_, buffer_.data() + done, used_ - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            const int error = errno;
            // What did not reach the file is dropped, so a later close does not retry it.
            used_ = 0;
            throw ZeltError(ExportErrorMessage(error));
        }
        done += static_cast<std::size_t>(put);
    }
    used_ = 0;
}

void ExportWriter::Close() {
    if (fd_ < 0) return;
    try {
        Flush();
    } catch (...) {
        CloseQuietly(fd_);
        throw;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) throw ZeltError(ExportErrorMessage(errno));
}

std::string ExportErrorMessage(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return "Invalid filename";
        case EMFILE:
        case ENFILE:
            return "Too many open files";
        case EACCES:
        case EPERM:
        case EROFS:
            return "File access denied";
        default:
            return "I/O error " + std::to_string(error);
    }
}

std::string ToolDirectory() {
    char target[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", target, sizeof target - 1);
    if (length <= 0) return "./";
    const std::string path(target, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "./";
    return path.substr(0, slash + 1);
}
