#include "label_list_update.h"

#include <sys/stat.h>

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

}  // namespace

bool AppendToLabelList(const std::string& path, const std::vector<LabelHashHits>& hits,
                       const CommandContext& context) {
    try {
        std::string bytes = ReadWholeFile(path, LockMode::Shared);
        const std::size_t nul = bytes.find('\0');
        if (nul != std::string::npos)
            throw ZeltError::Bad(path, "has a NUL byte at offset " + std::to_string(nul) +
                                           ", and lines after it are never read; nothing "
                                           "appended");
        const NamesToAppend chosen = ChooseNamesToAppend(hits, LabelNames(bytes, path));
        std::string said = "zelt: " + path + ": ";
        if (chosen.names.empty()) {
            said += "no name to append, the list is left as it was";
        } else {
            FileOutput backup(path + ".bak", FileOutput::Mode::Atomic);
            backup.Write(bytes);
            backup.Sync();
            backup.Commit();
            // The copy is as private as the list.
            struct stat info {};
            if (::stat(path.c_str(), &info) == 0)
                ::chmod((path + ".bak").c_str(), info.st_mode & 07777);
            std::error_code error;
            const std::filesystem::path target = std::filesystem::canonical(path, error);
            FileOutput list(error ? path : target.string(), FileOutput::Mode::Atomic);
            list.Write(ListWithNames(bytes, chosen.names));
            list.Sync();
            list.Commit();
            said += Counted(chosen.names.size(), "name", "names") +
                    " appended, the list as it was kept in " + path + ".bak";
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
