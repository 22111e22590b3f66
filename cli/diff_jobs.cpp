#include "diff_jobs.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "table_inputs.h"
#include "table_pairing.h"

namespace {

namespace fs = std::filesystem;

// The folders whose tables the walk of folder does not know, as paths below it: those it could
// not read, and "" for folder itself when it failed (unreadable, or without tables).
std::vector<std::string> UnreadFolders(const std::string& folder,
                                       const std::vector<ZeltError>& errors) {
    std::vector<std::string> unread;
    for (const ZeltError& error : errors) {
        const fs::path relative = fs::path(error.path()).lexically_relative(folder);
        if (relative == ".")
            unread.emplace_back();
        else if (error.kind() == ErrorKind::CannotOpen)
            unread.push_back(relative.string());
    }
    return unread;
}

bool IsBelowAny(const std::string& relative, const std::vector<std::string>& folders) {
    return std::any_of(folders.begin(), folders.end(), [&](const std::string& folder) {
        return folder.empty() || (relative.size() > folder.size() && relative.starts_with(folder) &&
                                  relative[folder.size()] == '/');
    });
}

}  // namespace

void FolderJobs(const std::string& oldFolder, const std::string& newFolder,
                std::vector<DiffJob>& jobs, std::vector<ZeltError>& errors) {
    std::vector<ZeltError> oldErrors;
    std::vector<ZeltError> newErrors;
    const std::vector<TableInput> olds = ExpandTableInputs({oldFolder}, oldErrors);
    const std::vector<TableInput> news = ExpandTableInputs({newFolder}, newErrors);
    errors.insert(errors.end(), oldErrors.begin(), oldErrors.end());
    errors.insert(errors.end(), newErrors.begin(), newErrors.end());
    const std::vector<std::string> oldUnread = UnreadFolders(oldFolder, oldErrors);
    const std::vector<std::string> newUnread = UnreadFolders(newFolder, newErrors);
    std::vector<std::string> oldPaths;
    std::vector<std::string> newPaths;
    oldPaths.reserve(olds.size());
    newPaths.reserve(news.size());
    for (const TableInput& input : olds) oldPaths.push_back(input.relative);
    for (const TableInput& input : news) newPaths.push_back(input.relative);
    for (const TablePair& pair : PairTablesByPath(oldPaths, newPaths)) {
        // A table whose counterpart may lie in a folder that could not be read is not known
        // to be added or removed; that folder's error tells of it.
        if (pair.newIndex == TablePair::npos && IsBelowAny(olds[pair.oldIndex].relative, newUnread))
            continue;
        if (pair.oldIndex == TablePair::npos && IsBelowAny(news[pair.newIndex].relative, oldUnread))
            continue;
        DiffJob job;
        if (pair.oldIndex != TablePair::npos) job.oldPath = olds[pair.oldIndex].path;
        if (pair.newIndex != TablePair::npos) job.newPath = news[pair.newIndex].path;
        job.name = pair.newIndex != TablePair::npos ? news[pair.newIndex].relative
                                                    : olds[pair.oldIndex].relative;
        jobs.push_back(std::move(job));
    }
}
