#include "label_list_update.h"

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

// The folder a file at path lies in, as access() takes it.
std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

}  // namespace

void CheckLabelListAppendable(const std::string& path) {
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
        std::string bytes = ReadWholeFile(path, LockMode::Shared);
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
            std::error_code error;
            const std::filesystem::path target = std::filesystem::canonical(path, error);
            FileOutput list(error ? path : target.string(), FileOutput::Mode::Atomic);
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
