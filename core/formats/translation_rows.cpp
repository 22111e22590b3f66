#include "translation_rows.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "label_hash.h"
#include "parallel_parts.h"
#include "utf8.h"
#include "zelt_error.h"

namespace {

constexpr std::size_t kArenaBlock = std::size_t{1} << 20;

}  // namespace

// The LF bytes in bytes, eight at a time: a byte of x is zero exactly where its high bit stays
// clear in ((x & 0x7F..) + 0x7F..) | x; the multiplication adds up those bits (no popcount:
// without a CPU flag for it, that is a library call).
std::uint64_t CountLineFeeds(std::string_view bytes) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    std::uint64_t count = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        const std::uint64_t x = word ^ 0x0A0A0A0A0A0A0A0Au;
        const std::uint64_t zeros = (~(((x & kLow7) + kLow7) | x) & ~kLow7) >> 7;
        count += (zeros * 0x0101010101010101u) >> 56;
    }
    for (; i < bytes.size(); ++i) count += bytes[i] == '\n';
    return count;
}

std::string_view TextArena::Keep(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > size_ - used_) {
        size_ = std::max(kArenaBlock, text.size());
        blocks_.push_back(std::make_unique<char[]>(size_));
        used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    std::memcpy(at, text.data(), text.size());
    used_ += text.size();
    return {at, text.size()};
}

CollectedRows Collect(const std::function<void(TextArena& arena, const RowSink& sink)>& parse) {
    CollectedRows collected;
    parse(collected.arena, [&](const TranslationRow& row) { collected.rows.push_back(row); });
    return collected;
}

std::string_view ShownLabel(std::string_view label, std::uint32_t hash,
                            std::array<char, 10>& fallback) {
    if (label.find('\0') == std::string_view::npos && IsValidUtf8(label)) return label;
    return FallbackLabel(hash, fallback);
}

std::string_view FallbackLabel(std::uint32_t hash, std::array<char, 10>& fallback) {
    fallback[0] = '0';
    fallback[1] = 'x';
    WriteHexDigits(hash, fallback.data() + 2);
    return {fallback.data(), fallback.size()};
}

void AppendLocation(std::string& out, std::string_view tableName, std::uint32_t index) {
    out.append(tableName);
    out.push_back(':');
    char digits[10];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    out.append(digits, end);
}

std::optional<std::uint32_t> LocationIndex(std::string_view location) {
    const std::size_t colon = location.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view digits = location.substr(colon + 1);
    std::uint32_t index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return index;
}

void AppendHash(std::string& out, std::uint32_t hash) {
    char digits[8];
    WriteHexDigits(hash, digits);
    out.append(digits, sizeof digits);
}

std::optional<std::uint32_t> ParseHash(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t hash = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), hash, 16);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return hash;
}

std::string Utf8TableName(std::string_view name) {
    std::string shown;
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = ValidUtf8SequenceLength(p + i, name.size() - i);
        if (length == 0 || (length == 1 && (p[i] < 0x20 || p[i] == 0x7F))) {
            shown.push_back('?');
            ++i;
        } else {
            shown.append(name.substr(i, length));
            i += length;
        }
    }
    return shown;
}

std::vector<TranslationPiece> CutIntoPieces(
    std::string_view bytes, unsigned parts,
    const std::function<std::size_t(std::size_t)>& nextCut) {
    std::vector<std::size_t> starts = {0};
    for (unsigned k = 1; k < parts; ++k) {
        const std::size_t from = std::max(starts.back() + 1, bytes.size() * k / parts);
        if (from >= bytes.size()) break;
        const std::size_t cut = nextCut(from);
        if (cut >= bytes.size()) break;
        starts.push_back(cut);
    }
    return PiecesAt(bytes, starts, 1);
}

std::vector<TranslationPiece> PiecesAt(std::string_view bytes,
                                       const std::vector<std::size_t>& starts,
                                       std::uint64_t firstLine,
                                       std::uint64_t (*countLines)(std::string_view)) {
    std::vector<TranslationPiece> pieces(starts.size());
    std::vector<std::uint64_t> lines(starts.size());
    RunParts(static_cast<unsigned>(starts.size()), [&](unsigned part) {
        const std::size_t end = part + 1 < starts.size() ? starts[part + 1] : bytes.size();
        pieces[part].bytes = bytes.substr(starts[part], end - starts[part]);
        lines[part] = countLines(pieces[part].bytes);
    });
    std::uint64_t line = firstLine;
    for (std::size_t part = 0; part < pieces.size(); ++part) {
        pieces[part].firstLine = line;
        line += lines[part];
    }
    return pieces;
}

bool ReadPieces(const std::vector<TranslationPiece>& pieces,
                const std::function<void(unsigned part)>& read) {
    std::vector<char> failed(pieces.size());
    RunParts(static_cast<unsigned>(pieces.size()), [&](unsigned part) {
        try {
            read(part);
        } catch (const ZeltError&) {
            failed[part] = 1;
        }
    });
    for (const char f : failed)
        if (f) return false;
    return true;
}
