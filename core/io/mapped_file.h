#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Thin POSIX adapters: the core itself works on bytes in memory.

class BusGuard;

// SharedWaiting is Shared, but waits out another program's exclusive lock, 10 ms apart for up to
// 5 s, opening the file afresh each time: an append to a label list holds one only for the
// moment it renames its grown list into place, after which the name leads to the new list.
enum class LockMode { Exclusive, Shared, SharedWaiting };

// Inputs that are not regular files (a FIFO, /dev/stdin, a process substitution) are read
// into memory up to this many bytes; an endless one ends with a clear error at the cap.
inline constexpr std::uint64_t kDefaultStreamCap = std::uint64_t{4} << 30;

// An open, flock-ed input file and its bytes. A regular file is mapped read-only (no copy, no
// zeroed buffer); anything else is read whole, up to streamCap. The lock is held until Close()
// or destruction. A mapped file that another program cuts short does not crash the reader:
// the missing pages read as zeros and Cut() turns true, so the reader can fail cleanly.
class MappedFile {
  public:
    // Throws ZeltError CannotOpen (missing, a directory, locked by another process,
    // unreadable) or InputTooLarge.
    MappedFile(std::string path, LockMode mode, std::uint64_t streamCap = kDefaultStreamCap);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const std::string& Path() const { return path_; }
    std::string_view Bytes() const { return {data_, size_}; }
    bool Mapped() const { return mapped_; }
    // True once pages of the mapping vanished under the reader; the flag itself for views.
    bool Cut() const { return cut_.load(std::memory_order_relaxed); }
    const std::atomic<bool>& CutFlag() const { return cut_; }
    // Lets the system drop the pages of range (a part of Bytes()) from this process's memory; a
    // later read faults them in again from the file (the page cache, usually). Bytes read from
    // a stream stay.
    void Release(std::string_view range) const;
    // For a reader that releases as it goes: asks the system to map the file in small pages.
    // A huge page mapped around a read would stay resident until all of it is released.
    void PreferSmallPages() const;
    // Sets Cut() when the file is now shorter than the mapping. A read past the new end faults
    // only in the pages after the one the end lies in; in that page it reads zeros.
    void NoteShrink() const;
    void Close();  // releases the bytes and the lock
    // Gives up the lock and keeps the bytes.
    void Unlock();

  private:
    void ReadIntoMemory(std::uint64_t cap, bool regular);

    std::string path_;
    int fd_ = -1;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
    std::unique_ptr<BusGuard> guard_;
    char* stream_ = nullptr;  // the bytes of an input that is read, not mapped
    std::size_t reserved_ = 0;
    mutable std::atomic<bool> cut_{false};
};

// Opens, locks and reads a whole file into memory, then lets it go: for inputs that must not
// stay open (the label list). Same errors as MappedFile.
std::string ReadWholeFile(const std::string& path, LockMode mode,
                          std::uint64_t streamCap = kDefaultStreamCap);
