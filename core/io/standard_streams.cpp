/*
 * Tells whether a path leads to one of the process's own descriptors, and keeps numbers 0, 1 and 2
 * occupied. The path functions share one route: links are followed one at a time until the path's
 * text names a descriptor, and fcntl then gives that descriptor's access mode. Letting the system
 * follow the links would end at the file behind the descriptor and lose the number.
 */
#include "standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>
#include <utility>

namespace {

// N of ".../fd/N" under one of the names a process's own descriptors have; -1 for other paths.
int DescriptorNamed(std::string_view path) {
    for (const std::string_view folder : {"/proc/self/fd/", "/proc/thread-self/fd/", "/dev/fd/"}) {
        if (!path.starts_with(folder)) continue;
        const std::string_view digits = path.substr(folder.size());
        int fd = -1;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
        // The number must fill the rest of the path: "/dev/fd/3" gives 3, while "/dev/fd/",
        // "/dev/fd/3/x" and a number too large for int give -1.
        if (error != std::errc() || end != digits.data() + digits.size()) return -1;
        return fd;
    }
    return -1;
}

bool TakesWrites(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_PATH) == 0 && (flags & O_ACCMODE) != O_RDONLY;
}

bool TakesReads(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    // A path-only descriptor reports the same access mode as O_RDONLY, so O_PATH needs its own
    // test.
    return flags >= 0 && (flags & O_PATH) == 0 && (flags & O_ACCMODE) != O_WRONLY;
}

// The descriptor N that path is, or links through, as /proc/self/fd/N or /dev/fd/N; -1 when
// it leads to none.
int DescriptorLedTo(std::string path) {
    constexpr int kMostLinks = 40;  // as the system follows at most
    for (int link = 0; link <= kMostLinks; ++link) {
        // Tested before lstat, because /proc/self/fd/N is itself a link and would be followed past
        // its number.
        if (const int fd = DescriptorNamed(path); fd >= 0) return fd;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return -1;
        char target[4096];
        const ssize_t size = ::readlink(path.c_str(), target, sizeof target);
        // A completely filled buffer may hold a truncated target, so it counts as a failure.
        if (size <= 0 || static_cast<std::size_t>(size) == sizeof target) return -1;
        std::string next(target, static_cast<std::size_t>(size));
        // A relative target starts from the link's own folder: /tmp/a/out linking to ../b becomes
        // /tmp/a/../b.
        if (next.front() != '/') {
            const std::size_t slash = path.rfind('/');
            next.insert(0, slash == std::string::npos
                               ? std::string_view()
                               : std::string_view(path).substr(0, slash + 1));
        }
        path = std::move(next);
    }
    return -1;
}

}  // namespace

void KeepStandardStreamsOpen() {
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
        // A path-only descriptor: the lowest free number, so the stream's own.
        const int filler = ::open("/", O_PATH | O_DIRECTORY);
        if (filler >= 0 && filler != stream) ::close(filler);
    }
}

bool LeadsToUnwritableDescriptor(std::string path) {
    const int fd = DescriptorLedTo(std::move(path));
    return fd >= 0 && !TakesWrites(fd);
}

int WritableDescriptorLedTo(std::string path) {
    const int fd = DescriptorLedTo(std::move(path));
    return fd >= 0 && TakesWrites(fd) ? fd : -1;
}

bool LeadsToUnreadableDescriptor(std::string path) {
    const int fd = DescriptorLedTo(std::move(path));
    return fd >= 0 && !TakesReads(fd);
}
