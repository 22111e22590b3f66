#include "mapped_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "bus_guard.h"
#include "standard_streams.h"
#include "zelt_error.h"

namespace {

void CloseQuietly(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Opens and locks path; fills info. Throws CannotOpen with the reason.
int OpenLocked(const std::string& path, LockMode mode, struct stat& info) {
    constexpr int kLockTries = 500;
    constexpr useconds_t kLockPause = 10000;
    const int lock = (mode == LockMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    for (int attempt = 1;; ++attempt) {
        // Non-blocking, so a FIFO without a writer opens (and reads as empty) instead of hanging.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) throw ZeltError::CannotOpen(path, errno);
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        const int error = [&] {
            if (::fstat(fd, &info) != 0) return errno;
            // A closed standard stream is filled with the root folder: /dev/stdin then is none.
            if (S_ISDIR(info.st_mode)) return LeadsToUnreadableDescriptor(path) ? EBADF : EISDIR;
            return ::flock(fd, lock) != 0 ? errno : 0;
        }();
        if (error == 0) return fd;
        CloseQuietly(fd);
        const bool wait =
            mode == LockMode::SharedWaiting && error == EWOULDBLOCK && attempt < kLockTries;
        if (!wait) throw ZeltError::CannotOpen(path, error);
        ::usleep(kLockPause);
    }
}

// Anonymous memory for the bytes of a stream, grown by remapping: the pages move without a
// copy, and the address space taken stays near what the stream holds, so that a limit on it
// (ulimit -v) or strict overcommit does not refuse a small stream for the size of the cap.
// Returns the new start; throws std::bad_alloc when the system gives no more.
char* GrowStream(char* data, std::size_t reserved, std::size_t wanted) {
    void* at = data == nullptr ? ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE,
                                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)
                               : ::mremap(data, reserved, wanted, MREMAP_MAYMOVE);
    if (at == MAP_FAILED) throw std::bad_alloc();
    return static_cast<char*>(at);
}

}  // namespace

MappedFile::MappedFile(std::string path, LockMode mode, std::uint64_t streamCap)
    : path_(std::move(path)) {
    struct stat info {};
    fd_ = OpenLocked(path_, mode, info);
    try {
        if (S_ISREG(info.st_mode)) {
            size_ = static_cast<std::size_t>(info.st_size);
            if (size_ == 0) return;
            void* at = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
            if (at == MAP_FAILED) throw ZeltError::CannotOpen(path_, errno);
            data_ = static_cast<const char*>(at);
            mapped_ = true;
            guard_ = std::make_unique<BusGuard>(data_, size_, &cut_);
            // Without a guard a cut file would crash the reader: read it into memory instead.
            if (!guard_->Active()) ReadIntoMemory(streamCap, /*regular=*/true);
            return;
        }
        ReadIntoMemory(streamCap, /*regular=*/false);
    } catch (...) {
        Close();
        throw;
    }
}

void MappedFile::ReadIntoMemory(std::uint64_t cap, bool regular) {
    if (mapped_) {
        guard_.reset();
        ::munmap(const_cast<char*>(data_), size_);
        data_ = nullptr;
        mapped_ = false;
        if (regular) {
            if (::lseek(fd_, 0, SEEK_SET) < 0) throw ZeltError::CannotOpen(path_, errno);
            if (size_ > cap) cap = size_;
        }
    }
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t limit = static_cast<std::size_t>(cap) + 1;  // one more shows the cap passed
    // A regular file's size is known: room for all of it at once.
    std::size_t next = regular ? size_ + 1 : std::size_t{1} << 20;
    std::size_t used = 0;
    for (;;) {
        if (used == limit) throw ZeltError::Of(ErrorKind::InputTooLarge, path_, cap);
        if (used == reserved_) {
            const std::size_t wanted = (std::min(next, limit) + page - 1) / page * page;
            stream_ = GrowStream(stream_, reserved_, wanted);
            reserved_ = wanted;
            next = wanted * 2;
        }
        const std::size_t room = std::min(limit, reserved_) - used;
        const ssize_t got = ::read(fd_, stream_ + used, std::min<std::size_t>(room, 1 << 20));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw ZeltError::CannotOpen(path_, errno);
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    data_ = stream_;
    size_ = used;
}

// Safe for a private mapping that is never written: its pages are the file's.
void MappedFile::Release(std::string_view range) const {
    if (!mapped_ || range.empty()) return;
    // Whole pages inside the range only: madvise works on pages.
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t misaligned = reinterpret_cast<std::uintptr_t>(range.data()) % page;
    const std::size_t skip = misaligned == 0 ? 0 : page - misaligned;
    if (range.size() <= skip) return;
    const std::size_t length = (range.size() - skip) / page * page;
    if (length > 0) ::madvise(const_cast<char*>(range.data() + skip), length, MADV_DONTNEED);
}

void MappedFile::NoteShrink() const {
    struct stat info {};
    if (mapped_ && ::fstat(fd_, &info) == 0 && static_cast<std::uint64_t>(info.st_size) < size_)
        cut_.store(true, std::memory_order_relaxed);
}

void MappedFile::PreferSmallPages() const {
    if (mapped_) ::madvise(const_cast<char*>(data_), size_, MADV_NOHUGEPAGE);
}

MappedFile::~MappedFile() {
    Close();
}

void MappedFile::Close() {
    guard_.reset();
    if (mapped_) ::munmap(const_cast<char*>(data_), size_);
    if (stream_ != nullptr) ::munmap(stream_, reserved_);
    mapped_ = false;
    stream_ = nullptr;
    reserved_ = 0;
    data_ = nullptr;
    size_ = 0;
    CloseQuietly(fd_);
}

void MappedFile::Unlock() {
    if (fd_ >= 0) ::flock(fd_, LOCK_UN);
}

std::string ReadWholeFile(const std::string& path, LockMode mode, std::uint64_t streamCap) {
    MappedFile file(path, mode, streamCap);
    std::string bytes(file.Bytes());
    if (file.Cut()) throw ZeltError::Of(ErrorKind::TableCut, path);
    return bytes;
}
