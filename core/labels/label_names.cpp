#include "label_names.h"

#include <cstring>
#include <limits>
#include <utility>

#include "zelt_error.h"

namespace {

std::string_view UpToFirstNul(std::string_view bytes) {
    // An empty view may carry a null pointer, which memchr must not see.
    if (bytes.empty()) return bytes;
    const void* nul = std::memchr(bytes.data(), 0, bytes.size());
    if (!nul) return bytes;
    return bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()));
}

}  // namespace

LabelNames::LabelNames(std::string bytes, const std::string& path) : bytes_(std::move(bytes)) {
    bytes_.resize(UpToFirstNul(bytes_).size());
    if (bytes_.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw ZeltError::Of(ErrorKind::LabelListTooLarge, path);
    }
    const std::size_t n = bytes_.size();
    std::size_t pos = 0;
    while (pos < n) {
        const std::size_t start = pos;
        while (pos < n && bytes_[pos] != '\r' && bytes_[pos] != '\n') ++pos;
        lines_.push_back(
            {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(pos - start)});
        if (pos < n && bytes_[pos] == '\r') ++pos;
        if (pos < n && bytes_[pos] == '\n') ++pos;
    }
}

std::string_view LabelNames::Line(std::size_t index) const {
    const Slice& s = lines_[index];
    return std::string_view(bytes_).substr(s.offset, s.length);
}
