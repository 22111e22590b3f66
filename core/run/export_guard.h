#pragma once

#include <map>
#include <string>
#include <utility>

#include <sys/types.h>

// The files a run reads, which its text export must not replace: the export is opened by
// truncating whatever its path reaches, a link to an input included. Files are told apart as
// the system knows them, so another name for one (a hard or symbolic link, another case on a
// file system that ignores case) is caught too.
class ExportGuard {
  public:
    // named says what the file is in a refusal ("the label list"); a missing file is skipped.
    void Add(const std::string& path, std::string named);
    // Throws ZeltError BadInput naming exportPath when it reaches one of the files added.
    void Check(const std::string& exportPath) const;

  private:
    std::map<std::pair<dev_t, ino_t>, std::string> inputs_;
};
