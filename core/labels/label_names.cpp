#include "label_names.h"

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "mapped_file.h"
#include "parallel_parts.h"
#include "text_lines.h"
#include "zelt_error.h"

LabelNames::LabelNames(std::string_view bytes, const std::string& path) {
    CopyBytes(bytes);
    Split(path);
}

LabelNames LabelNames::FromFile(const std::string& path, LockMode lock) {
    const MappedFile file(path, lock);
    LabelNames names;
    names.CopyBytes(file.Bytes());
    if (file.Cut()) throw ZeltError::Of(ErrorKind::TableCut, path);
    names.Split(path);
    return names;
}

void LabelNames::CopyBytes(std::string_view bytes) {
    // An empty view may carry a null pointer, which memcpy and memchr must not see.
    if (bytes.empty()) return;
    bytes_.reset(new char[bytes.size()]);
    const unsigned parts = PartsFor(bytes.size(), std::size_t{1} << 20);
    RunParts(parts, [&](unsigned part) {
        const std::size_t begin = bytes.size() * part / parts;
        const std::size_t end = bytes.size() * (part + 1) / parts;
        std::memcpy(bytes_.get() + begin, bytes.data() + begin, end - begin);
    });
    const void* nul = std::memchr(bytes_.get(), 0, bytes.size());
    endsAtNul_ = nul != nullptr;
    size_ =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - bytes_.get()) : bytes.size();
}

void LabelNames::Split(const std::string& path) {
    if (size_ > std::numeric_limits<std::uint32_t>::max()) {
        throw ZeltError::Of(ErrorKind::LabelListTooLarge, path);
    }
    // A large list is split in parts at once: whether a line begins at a byte depends on the
    // byte before it alone, so each part finds the lines that begin inside it.
    const char* bytes = bytes_.get();
    const std::size_t n = size_;
    const unsigned parts = PartsFor(n, std::size_t{1} << 20);
    std::vector<std::vector<Slice>> found(parts);
    RunParts(parts, [&](unsigned part) {
        const std::size_t end = n * (part + 1) / parts;
        std::size_t pos = n * part / parts;
        while (pos > 0 && pos < end && !BeginsLine(bytes, pos)) ++pos;
        // Gathered here, not in found, whose vectors the parts share cache lines of.
        std::vector<Slice> lines;
        lines.reserve((end - pos) / 16);
        while (pos < end) {
            const std::size_t start = pos;
            pos = LineEnd(bytes, pos, n);
            lines.push_back(
                {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(pos - start)});
            pos = AfterLineEnd(bytes, pos, n);
        }
        found[part] = std::move(lines);
    });
    std::vector<std::size_t> first(parts + 1, 0);
    for (unsigned part = 0; part < parts; ++part)
        first[part + 1] = first[part] + found[part].size();
    count_ = first[parts];
    lines_.reset(new Slice[count_]);
    RunParts(parts, [&](unsigned part) {
        std::copy(found[part].begin(), found[part].end(), lines_.get() + first[part]);
    });
}

std::string_view LabelNames::Line(std::size_t index) const {
    const Slice& s = lines_[index];
    return {bytes_.get() + s.offset, s.length};
}
