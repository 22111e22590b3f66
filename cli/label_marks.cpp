#include "label_marks.h"

#include <cstring>
#include <new>

#include "escapes.h"
#include "json_text.h"
#include "subcommand.h"
#include "utf8.h"

namespace {

constexpr std::size_t kMarkSize = 6;  // NUL, style, four bytes of the hash

}  // namespace

void AppendLabelMark(std::string& out, std::uint32_t hash, LabelStyle style) {
    out.push_back('\0');
    out.push_back(static_cast<char>(style));
    char bytes[4];
    std::memcpy(bytes, &hash, 4);
    out.append(bytes, 4);
}

void CollectMarkedHashes(std::string_view out, std::vector<std::uint32_t>& hashes) {
    for (std::size_t at = out.find('\0'); at != std::string_view::npos;
         at = out.find('\0', at + kMarkSize)) {
        std::uint32_t hash;
        std::memcpy(&hash, out.data() + at + 2, 4);
        hashes.push_back(hash);
    }
}

std::string ResolveLabelMarks(std::string_view out, const LabelLookup& lookup) {
    std::string resolved;
    resolved.reserve(out.size());
    std::array<char, 10> fallback{};
    std::size_t plainStart = 0;
    for (std::size_t at = out.find('\0'); at != std::string_view::npos;
         at = out.find('\0', plainStart)) {
        resolved.append(out, plainStart, at - plainStart);
        std::uint32_t hash;
        std::memcpy(&hash, out.data() + at + 2, 4);
        const std::string_view label = lookup(hash, fallback);
        if (static_cast<LabelStyle>(out[at + 1]) == LabelStyle::Field) {
            AppendEscapedField(resolved, label);
        } else if (IsValidUtf8(label)) {
            resolved += "\"label\": ";
            AppendJsonString(resolved, label);
        } else {
            resolved += "\"label_bytes\": \"";
            AppendHexBytes(resolved, label);
            resolved += '"';
        }
        plainStart = at + kMarkSize;
    }
    resolved.append(out, plainStart);
    return resolved;
}

BackgroundLabels::BackgroundLabels(std::string path)
    : reader_([this, path = std::move(path)] {
          try {
              try {
                  labels_.Load(path);
              } catch (const std::bad_alloc&) {
                  throw ZeltError::Of(ErrorKind::OutOfMemory, path);
              }
          } catch (const ZeltError& error) {
              error_ = error;
          }
      }) {}

BackgroundLabels::~BackgroundLabels() {
    if (reader_.joinable()) reader_.join();
}

const LabelDictionary* BackgroundLabels::Wait(const CommandContext& context) {
    if (reader_.joinable()) reader_.join();
    if (!error_ && labels_.Names().Count() == 0)
        error_ = ZeltError::Of(ErrorKind::EmptyLabelList, labels_.Path());
    if (!error_) return &labels_;
    Print(context.err, ErrorLine(*error_));
    return nullptr;
}
