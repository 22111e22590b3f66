#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "named_temporaries.h"

struct stat;

// The descriptor of this process through which writing path writes into file in place:
// standard output or error open on it, or N when path is, or links through, /dev/fd/N of a
// descriptor open for writing; -1 otherwise.
int DescriptorWritingTo(const std::string& path, const struct stat& file);

// The error (EACCES, EPERM) for which an existing path is not replaced, or 0: a file that
// this process may not write, as one made read-only to keep it, or another user's, is kept,
// as writing it in place would fail, where the rename that a folder open to this process
// allows would lose it. A link is looked at itself: the rename replaces the link and leaves
// the file it leads to as it is.
int ReplaceRefusal(const std::string& path);

// Where formatted bytes go: a file, standard output, or memory.
class Output {
  public:
    virtual ~Output() = default;
    virtual void Write(std::string_view bytes) = 0;
};

// Bytes kept in memory: for tests, and for pieces assembled before they are written.
class StringOutput : public Output {
  public:
    void Write(std::string_view bytes) override { bytes_.append(bytes); }
    const std::string& Bytes() const { return bytes_; }
    std::string& Bytes() { return bytes_; }

  private:
    std::string bytes_;
};

// A file written through one large buffer.
// Replace: created, or emptied in place, as the text export always was; a failure leaves
//   exactly the bytes the disk took. A regular file is locked while open: another Replace
//   output of the same file fails (EWOULDBLOCK) and leaves it as it is. Errors are
//   ErrorKind::ExportFailed.
// ReplaceNow: the same, except that a FIFO without a reader fails at once (ENXIO) instead of
//   waiting for one: for a run that nothing can interrupt while it waits, as the window's.
// Atomic: written to an unnamed file in the target's directory that Commit() names over the
//   target (a named temporary file where the system cannot); until then the target is
//   untouched, and without Commit nothing stays behind, also when the process is killed.
//   An existing target that this process may not write is refused, as in place. Errors are
//   ErrorKind::WriteFailed.
// "-" as an Atomic path means standard output, written directly, and so is a target that is
// not a regular file (a device, a FIFO) or the file that standard output or error is open on.
class FileOutput : public Output {
  public:
    enum class Mode { Replace, ReplaceNow, Atomic };

    // newMode: the mode an Atomic file gets, beyond the umask, instead of the target's (or, for
    // a new target, the umask's); set before the file has a name.
    FileOutput(std::string path, Mode mode, std::optional<unsigned> newMode = std::nullopt);
    ~FileOutput() override;  // closes without reporting; an uncommitted temporary is removed
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    void Write(std::string_view bytes) override;
    // Flushes and closes (Atomic: and renames into place). Throws on failure.
    void Commit();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }
    // Hands the buffered bytes to the file, so that WrittenPath() holds all written so far.
    void Flush();
    // Flush, then the bytes are put on the disk, so that a crash after Commit cannot leave an
    // empty or partial file under the name: for files that cannot be made again, such as a
    // translated table or a grown label list. Throws on failure.
    void Sync();
    // A path that opens the file the bytes go to: the temporary file until an Atomic Commit,
    // else Path().
    const std::string& WrittenPath() const { return temporary_.empty() ? path_ : temporary_; }

  private:
    [[noreturn]] void Fail(int error);
    void OpenForReplace();
    void CommitUnnamed();

    std::string path_;
    std::string temporary_;                // Atomic: the file written until Commit
    std::optional<NamedTemporary> named_;  // temporary_ while it has a name a signal removes
    bool unnamed_ = false;  // temporary_ is then the unnamed file's /proc/self/fd path
    Mode mode_;
    bool toStdout_ = false;
    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};
