/*
 * Supports translation rows with storage for their texts, the text forms of labels, hashes and
 * locations, and the steps of reading a file in parts. For such a read, CutIntoPieces picks the
 * starts and PiecesAt turns them into views. ReadPieces then runs a reader on each piece and sums
 * the line counts into offsets. The pieces are views, so the file's bytes must outlive them.
 */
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

std::string_view TextArena::Keep(std::string_view text) {
    if (text.empty()) return {};
    // A block never grows or moves, so earlier views stay valid; what is left of the old block
    // goes unused. With 6 bytes left, a 10-byte text starts a new block. A text above kArenaBlock
    // gets a block of exactly its size.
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
    // Moving the arena moves only the pointers to its blocks, so the rows' views into them survive
    // the return.
    return collected;
}

std::string_view ShownLabel(std::string_view label, std::uint32_t hash,
                            std::array<char, 10>& fallback) {
    // NUL is valid UTF-8, so it needs its own test. The result points into label or fallback, and
    // both must outlive it.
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
    // Ten digits hold the largest index, 4294967295; to_chars writes no terminator, so end marks
    // the length.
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
    // from_chars stops at the first non-digit, so the end check is what refuses "T:12x". An index
    // above 4294967295 comes back as an error.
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
    // A bare "0x" is not stripped and fails below, where parsing stops at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    // Eight hex digits always fit 32 bits; longer texts are refused even when the extra digits are
    // leading zeros.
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

std::vector<std::string_view> CutIntoPieces(
    std::string_view bytes, unsigned parts,
    const std::function<std::size_t(std::size_t)>& nextCut) {
    std::vector<std::size_t> starts = {0};
    for (unsigned k = 1; k < parts; ++k) {
        // Starting past the last cut keeps the starts rising when nextCut overshoots. With 100
        // bytes in 4 parts, the even places are 25, 50 and 75; if the first cut lands at 60, the
        // next search begins at 61. Fewer pieces than parts may result.
        const std::size_t from = std::max(starts.back() + 1, bytes.size() * k / parts);
        if (from >= bytes.size()) break;
        const std::size_t cut = nextCut(from);
        if (cut >= bytes.size()) break;
        starts.push_back(cut);
    }
    return PiecesAt(bytes, starts);
}

std::vector<std::string_view> PiecesAt(std::string_view bytes,
                                       const std::vector<std::size_t>& starts) {
    std::vector<std::string_view> pieces(starts.size());
    for (std::size_t part = 0; part < starts.size(); ++part) {
        const std::size_t end = part + 1 < starts.size() ? starts[part + 1] : bytes.size();
        pieces[part] = bytes.substr(starts[part], end - starts[part]);
    }
    return pieces;
}

std::optional<LinesBefore> ReadPieces(std::size_t pieces, std::uint64_t before,
                                      const std::function<std::uint64_t(unsigned part)>& read) {
    std::vector<std::uint64_t> lines(pieces);
    // Not vector<bool>: its packed bits would make parts that write at the same time race on
    // shared bytes.
    std::vector<char> failed(pieces);
    RunParts(static_cast<unsigned>(pieces), [&](unsigned part) {
        try {
            lines[part] = read(part);
        } catch (const ZeltError&) {
            failed[part] = 1;
        }
    });
    for (const char f : failed)
        if (f) return std::nullopt;
    LinesBefore placed(pieces);
    for (std::size_t part = 0; part < pieces; ++part) {
        placed[part] = before;
        before += lines[part];
    }
    return placed;
}
