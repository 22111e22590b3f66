#include "label_list_update.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "label_list_append.h"
#include "label_names.h"
#include "mapped_file.h"
#include "output_file.h"
#include "zelt_error.h"

namespace {

// How long another append may hold the list locked: 500 tries 10 ms apart, 5 s in all.
constexpr int kLockTries = 500;
constexpr useconds_t kLockPause = 10000;

std::string Counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void CheckNoNul(const std::string& path, const std::string& bytes) {
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
        throw ZeltError::Bad(path, "has a NUL byte at offset " + std::to_string(nul) +
                                       ", and lines after it are never read; nothing appended");
}

// What tells the list under its name apart from another one put there since.
struct ListVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const ListVersion& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

std::optional<ListVersion> VersionOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return ListVersion{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// The list under its name, locked for the moment its new version is checked and renamed into
// place: two searches ending at once must not both rename a list grown from the same old one,
// which would drop the first one's names. Readers, who wait such a lock out for their shared
// one, are kept out only for that moment. A file system without such locks (NFS may refuse them
// on a file opened for reading) goes unlocked, checked by its version alone.
class ListLock {
  public:
    explicit ListLock(const std::string& path) {
        for (int attempt = 0;; ++attempt) {
            fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            if (fd_ < 0) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd_ < 0) throw ZeltError::CannotOpen(path, errno);
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
            const int error = errno;
            Close();
            if (error != EWOULDBLOCK && error != EINTR) return;
            if (attempt + 1 == kLockTries) throw ZeltError::CannotOpen(path, EWOULDBLOCK);
            ::usleep(kLockPause);
        }
    }
    ~ListLock() { Close(); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

  private:
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
};

// The list and its backup must be regular files where they are there. A FIFO or a device as
// the list would be read as it comes and then written to as if it were a list; as the backup,
// it would take the list as it was and lose it (/dev/null), or its opening would wait for a
// reader for ever, with Ctrl-C held off for the append.
void CheckRegularFiles(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        throw ZeltError::Bad(path, "is not a regular file, which --append-to needs to grow");
    const std::string backup = path + ".bak";
    if (::stat(backup.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        throw ZeltError::Bad(backup,
                             "is not a regular file, which --append-to needs to keep "
                             "the list as it was");
}

// The folder a file at path lies in, as access() takes it.
std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

}  // namespace

void CheckLabelListAppendable(const std::string& path) {
    CheckRegularFiles(path);
    CheckNoNul(path, ReadWholeFile(path, LockMode::SharedWaiting));
    // The backup is made beside the list, the new list beside the file a link leads to.
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    for (const std::string& file : {path + ".bak", error ? path : target.string()}) {
        if (::access(FolderOf(file).c_str(), W_OK) != 0) throw ZeltError::Write(file, errno);
        // Refused before the search, as the write would refuse it after.
        if (const int refusal = ReplaceRefusal(file); refusal != 0)
            throw ZeltError::Write(file, refusal);
        // The file system's own limit: a name too long for it is refused by a look-up.
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0 && errno == ENAMETOOLONG)
            throw ZeltError::Write(file, ENAMETOOLONG);
    }
}

bool AppendToLabelList(const std::string& path, const std::vector<LabelHashHits>& hits,
                       const CommandContext& context) {
    constexpr int kAttempts = 20;
    try {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::canonical(path, error);
        const std::string listFile = error ? path : target.string();
        NamesToAppend chosen;
        std::string said = "zelt: " + path + ": ";
        for (int attempt = 1;; ++attempt) {
            // Again, as either may have been put there during the search.
            CheckRegularFiles(path);
            const std::optional<ListVersion> read = VersionOf(listFile);
            const std::string bytes = ReadWholeFile(path, LockMode::SharedWaiting);
            CheckNoNul(path, bytes);
            chosen = ChooseNamesToAppend(hits, LabelNames(bytes, path));
            if (!chosen.ChangesList()) {
                said += "no name to append, the list is left as it was";
                break;
            }
            struct stat info {};
            const std::optional<unsigned> mode =
                ::stat(listFile.c_str(), &info) == 0
                    ? std::optional<unsigned>(info.st_mode & 07777)
                    : std::nullopt;  // the copy is as private as the list
            FileOutput backup(path + ".bak", FileOutput::Mode::Atomic, mode);
            backup.Write(bytes);
            backup.Sync();
            backup.Commit();
            FileOutput list(listFile, FileOutput::Mode::Atomic);
            list.Write(ListWithNames(bytes, chosen.names));
            list.Sync();
            {
                const ListLock lock(listFile);
                // Another append renamed its list into place meanwhile: again, from that one.
                if (VersionOf(listFile) != read) {
                    if (attempt == kAttempts)
                        throw ZeltError::Bad(path,
                                             "changed by another program while the names "
                                             "were appended, every time; nothing appended");
                    continue;
                }
                list.Commit();
            }
            said += chosen.names.empty()
                        ? std::string(
                              "no name to append, but the list now ends with an empty "
                              "line, so that its last line, a name found, is indexed")
                        : Counted(chosen.names.size(), "name", "names") + " appended";
            said += ", the list as it was kept in " + path + ".bak";
            break;
        }
        std::vector<std::string> left;
        if (chosen.ambiguous > 0)
            left.push_back(Counted(chosen.ambiguous, "hash", "hashes") +
                           " with more than one name");
        if (chosen.known > 0)
            left.push_back(Counted(chosen.known, "hash", "hashes") + " the list names already");
        if (chosen.unstorable > 0)
            left.push_back(Counted(chosen.unstorable, "name", "names") + " holding a line end");
        for (std::size_t i = 0; i < left.size(); ++i)
            said += (i == 0 ? "; left out: " : ", ") + left[i];
        Print(context.err, said + "\n");
        return true;
    } catch (const ZeltError& error) {
        Print(context.err, ErrorLine(error));
        return false;
    }
}
