#include "label_names.h"

#include <cstring>
#include <limits>
#include <utility>

#include "parallel_parts.h"
#include "zelt_error.h"

namespace {

std::string_view UpToFirstNul(std::string_view bytes) {
    // An empty view may carry a null pointer, which memchr must not see.
    if (bytes.empty()) return bytes;
    const void* nul = std::memchr(bytes.data(), 0, bytes.size());
    if (!nul) return bytes;
    return bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()));
}

// True when a line begins at pos (0 < pos < size): after an LF, or after a CR that no LF
// follows. CR LF, a lone CR and a lone LF each end one line.
bool BeginsLine(const std::string& bytes, std::size_t pos) {
    return bytes[pos - 1] == '\n' || (bytes[pos - 1] == '\r' && bytes[pos] != '\n');
}

}  // namespace

LabelNames::LabelNames(std::string bytes, const std::string& path) : bytes_(std::move(bytes)) {
    bytes_.resize(UpToFirstNul(bytes_).size());
    if (bytes_.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw ZeltError::Of(ErrorKind::LabelListTooLarge, path);
    }
    // A large list is split in parts at once: whether a line begins at a byte depends on the
    // byte before it alone, so each part finds the lines that begin inside it.
    const std::size_t n = bytes_.size();
    const unsigned parts = PartsFor(n, std::size_t{1} << 20);
    std::vector<std::vector<Slice>> found(parts);
    RunParts(parts, [&](unsigned part) {
        const std::size_t end = n * (part + 1) / parts;
        std::size_t pos = n * part / parts;
        while (pos > 0 && pos < end && !BeginsLine(bytes_, pos)) ++pos;
        // Gathered here, not in found, whose vectors the parts share cache lines of.
        std::vector<Slice> lines;
        lines.reserve((end - pos) / 16);
        while (pos < end) {
            const std::size_t start = pos;
            while (pos < n && bytes_[pos] != '\r' && bytes_[pos] != '\n') ++pos;
            lines.push_back(
                {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(pos - start)});
            if (pos < n && bytes_[pos] == '\r') ++pos;
            if (pos < n && bytes_[pos] == '\n') ++pos;
        }
        found[part] = std::move(lines);
    });
    std::size_t total = 0;
    for (const std::vector<Slice>& part : found) total += part.size();
    lines_.reserve(total);
    for (const std::vector<Slice>& part : found)
        lines_.insert(lines_.end(), part.begin(), part.end());
}

std::string_view LabelNames::Line(std::size_t index) const {
    const Slice& s = lines_[index];
    return std::string_view(bytes_).substr(s.offset, s.length);
}
