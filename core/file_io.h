#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Thin POSIX adapters: the core itself works on bytes in memory.

enum class LockMode { Exclusive, Shared };

// An open, flock-ed input file read whole into memory. The lock is held until Close() or
// destruction, so a table stays locked for the whole run.
class LockedInputFile {
  public:
    // Throws ZeltError "Cannot open file "<path>". <strerror>" on any failure (missing,
    // a directory, locked by another process, unreadable).
    LockedInputFile(const std::string& path, LockMode mode);
    ~LockedInputFile();
    LockedInputFile(const LockedInputFile&) = delete;
    LockedInputFile& operator=(const LockedInputFile&) = delete;

    std::string_view Bytes() const { return bytes_; }
    std::string TakeBytes() { return std::move(bytes_); }
    void Close();  // releases the lock and the bytes

  private:
    int fd_ = -1;
    std::string bytes_;
};

// The text export: created or emptied on open, written through one buffer.
// Every failure throws ZeltError with the message for its errno (see ExportErrorMessage).
class ExportWriter {
  public:
    explicit ExportWriter(const std::string& path);
    ~ExportWriter();  // closes without reporting; call Close() to learn of a failure
    ExportWriter(const ExportWriter&) = delete;
    ExportWriter& operator=(const ExportWriter&) = delete;

    void Write(std::string_view bytes);
    void Close();  // flushes and closes; throws on failure
    bool IsOpen() const { return fd_ >= 0; }

  private:
    void Flush();
    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

// errno of a failed export open, write or close, in the messages users know.
std::string ExportErrorMessage(int error);

// The directory of the running program file, ending in '/'.
std::string ToolDirectory();
