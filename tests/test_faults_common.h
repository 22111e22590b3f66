#pragma once

// Shared by the fault tests: running the window's conversion, the closing-step check, a child
// process that holds a lock, and entry bytes read back from a table.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_run.h"
#include "label_dictionary.h"
#include "run_fixtures.h"
#include "zelt_error.h"

// A failed run began with the view emptied and busy, and ends in its closing steps: panel 1
// cleared, progress 0, busy left, and no completion message.
inline void ExpectClosedAfterFailure(const RecordingView& view) {
    const std::vector<std::string> closing = {"SetStatusText(1,)", "SetProgress(0)", "SetBusy(0)"};
    const std::vector<std::string> opening = {"ClearView", "SetBusy(1)"};
    ASSERT_GE(view.calls.size(), closing.size() + 3);
    EXPECT_TRUE(std::equal(opening.begin(), opening.end(), view.calls.begin() + 1));
    EXPECT_TRUE(std::equal(closing.begin(), closing.end(), view.calls.end() - 3));
    EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "ShowDone"), 0);
    EXPECT_EQ(view.Title(), "Main");
}

// Another process holding flock(operation) on path until this object is destroyed.
class LockHolder {
  public:
    // Holds the lock until destroyed, or letGoAfterMs at most when that is not negative.
    LockHolder(const std::string& path, int operation, int letGoAfterMs = -1) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            const char held = fd >= 0 && ::flock(fd, operation | LOCK_NB) == 0 ? 1 : 0;
            (void)!::write(ready[1], &held, 1);
            pollfd released{release[0], POLLIN, 0};
            (void)::poll(&released, 1, letGoAfterMs);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char held = 0;
        held_ = pid_ > 0 && ::read(ready[0], &held, 1) == 1 && held == 1;
        ::close(ready[0]);
    }
    ~LockHolder() {
        if (release_ >= 0) ::close(release_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Held() const { return held_; }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

inline std::uint32_t U32At(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + k]);
    return value;
}

// The text at offset read straight from the bytes: up to a NUL or the end, empty past the end.
inline std::string TextAt(std::string_view bytes, std::uint32_t offset) {
    if (offset >= bytes.size()) return {};
    const std::string_view rest = bytes.substr(offset);
    return std::string(rest.substr(0, rest.find('\0')));
}

inline std::string ExportEntry(std::string_view label, std::string_view text) {
    return "[" + std::string(label) + "]\r\n" + std::string(text) + "\r\n\r\n";
}
