/*
 * Keys inputs by the device and inode stat reports and looks the export path up among them, so Add
 * has to come before Check.
 */
#include "export_guard.h"

#include <sys/stat.h>

#include "zelt_error.h"

void ExportGuard::Add(const std::string& path, std::string named) {
    struct stat info {};
    // When two paths reach one file, emplace keeps the first name given.
    if (::stat(path.c_str(), &info) == 0)
        inputs_.emplace(std::pair{info.st_dev, info.st_ino}, std::move(named));
}

void ExportGuard::Check(const std::string& exportPath) const {
    struct stat info {};
    // An export that does not exist yet ends here, with nothing to replace.
    if (::stat(exportPath.c_str(), &info) != 0) return;
    const auto input = inputs_.find({info.st_dev, info.st_ino});
    if (input != inputs_.end())
        throw ZeltError::Bad(exportPath,
                             "this is " + input->second + ", which the export would replace");
}
