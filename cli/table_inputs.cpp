#include "table_inputs.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Every table below folder, sorted by its path below it. A subfolder that cannot be read adds
// an error naming it, and the walk goes on with the rest; links to folders are not followed,
// broken links to tables are listed.
void AddFolder(const std::string& folder, std::vector<TableInput>& inputs,
               std::vector<ZeltError>& errors) {
    std::vector<TableInput> found;
    bool unreadable = false;
    std::vector<fs::path> pending{fs::path(folder)};
    while (!pending.empty()) {
        const fs::path current = std::move(pending.back());
        pending.pop_back();
        std::error_code error;
        fs::directory_iterator it(current, error);
        std::vector<fs::path> subfolders;
        for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
            std::error_code typeError;
            if (it->is_directory(typeError) && !it->is_symlink(typeError)) {
                subfolders.push_back(it->path());
                continue;
            }
            const fs::path& path = it->path();
            if (!IsTableName(path.filename().string())) continue;
            // A link to a table that is gone, or a loop, is listed, so that opening it tells
            // why: skipped, it would pass for a table removed.
            std::error_code linkError;
            if (!it->is_regular_file(typeError) &&
                !(it->is_symlink(linkError) && !fs::exists(it->status(typeError))))
                continue;
            found.push_back({path.string(), path.lexically_relative(folder).string()});
        }
        if (error) {
            errors.push_back(ZeltError::CannotOpen(current.string(), error.value()));
            unreadable = true;
        }
        // Taken from the back in path order, so that the errors come in that order too.
        std::sort(subfolders.begin(), subfolders.end(), std::greater<>());
        pending.insert(pending.end(), subfolders.begin(), subfolders.end());
    }
    if (found.empty() && !unreadable) {
        errors.push_back(ZeltError::Bad(folder, "no string tables (*.zelt) below this folder"));
        return;
    }
    std::sort(found.begin(), found.end(),
              [](const TableInput& a, const TableInput& b) { return a.relative < b.relative; });
    inputs.insert(inputs.end(), found.begin(), found.end());
}

}  // namespace

bool IsTableName(const std::string& name) {
    if (name.size() < 5) return false;
    std::string tail = name.substr(name.size() - 5);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return tail == ".zelt";
}

std::vector<TableInput> ExpandTableInputs(const std::vector<std::string>& operands,
                                          std::vector<ZeltError>& errors) {
    std::vector<TableInput> inputs;
    for (const std::string& operand : operands) {
        std::error_code error;
        if (fs::is_directory(operand, error)) {
            AddFolder(operand, inputs, errors);
        } else {
            inputs.push_back({operand, BaseName(operand)});
        }
    }
    return inputs;
}
