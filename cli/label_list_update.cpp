#include "label_list_update.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "label_list_append.h"
#include "label_names.h"
#include "mapped_file.h"
#include "output_file.h"
#include "zelt_error.h"

namespace {

std::string Counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void CheckNoNul(const std::string& path, const std::string& bytes) {
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
        throw ZeltError::Bad(path, "has a NUL byte at offset " + std::to_string(nul) +
                                       ", and lines after it are never read; nothing appended");
}

// The list file, locked against another append until the new list has taken its name: two
// searches ending at once would each read the old list, and the second rename would drop the
// first one's names. A list renamed over while this waited is opened again, so that its new
// lines are the ones read.
class LockedList {
  public:
    explicit LockedList(const std::string& path) : path_(path) {
        for (;;) {
            fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd_ < 0) throw ZeltError::CannotOpen(path, errno);
            if (::flock(fd_, LOCK_EX) != 0) {
                const int error = errno;
                Close();
                if (error == EINTR) continue;
                throw ZeltError::CannotOpen(path, error);
            }
            struct stat held {};
            struct stat named {};
            if (::fstat(fd_, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino)
                return;
            Close();
        }
    }
    ~LockedList() { Close(); }
    LockedList(const LockedList&) = delete;
    LockedList& operator=(const LockedList&) = delete;

    std::string Read() const {
        std::string bytes;
        char chunk[1 << 16];
        for (;;) {
            const ssize_t got = ::read(fd_, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw ZeltError::CannotOpen(path_, errno);
            if (got == 0) return bytes;
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
    }

  private:
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    std::string path_;
    int fd_ = -1;
};

// The folder a file at path lies in, as access() takes it.
std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

}  // namespace

void CheckLabelListAppendable(const std::string& path) {
    // A FIFO or a device would be read as it comes and then written to as if it were a list.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        throw ZeltError::Bad(path, "is not a regular file, which --append-to needs to grow");
    CheckNoNul(path, ReadWholeFile(path, LockMode::Shared));
    // The backup is made beside the list, the new list beside the file a link leads to.
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    for (const std::string& file : {path + ".bak", error ? path : target.string()}) {
        if (::access(FolderOf(file).c_str(), W_OK) != 0) throw ZeltError::Write(file, errno);
        if (std::filesystem::path(file).filename().string().size() > 255)
            throw ZeltError::Write(file, ENAMETOOLONG);
    }
}

bool AppendToLabelList(const std::string& path, const std::vector<LabelHashHits>& hits,
                       const CommandContext& context) {
    try {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::canonical(path, error);
        const std::string listFile = error ? path : target.string();
        const LockedList locked(listFile);
        std::string bytes = locked.Read();
        CheckNoNul(path, bytes);
        const NamesToAppend chosen = ChooseNamesToAppend(hits, LabelNames(bytes, path));
        std::string said = "zelt: " + path + ": ";
        if (!chosen.ChangesList()) {
            said += "no name to append, the list is left as it was";
        } else {
            FileOutput backup(path + ".bak", FileOutput::Mode::Atomic);
            // The copy is as private as the list, from the moment it has a name.
            struct stat info {};
            if (::stat(path.c_str(), &info) == 0) backup.SetMode(info.st_mode & 07777);
            backup.Write(bytes);
            backup.Sync();
            backup.Commit();
            FileOutput list(listFile, FileOutput::Mode::Atomic);
            list.Write(ListWithNames(bytes, chosen.names));
            list.Sync();
            list.Commit();
            said += chosen.names.empty()
                        ? std::string(
                              "no name to append, but the list now ends with an empty "
                              "line, so that its last line, a name found, is indexed")
                        : Counted(chosen.names.size(), "name", "names") + " appended";
            said += ", the list as it was kept in " + path + ".bak";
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
