#include "label_marks.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "zelt_error.h"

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

void PrintResolved(std::FILE* stream, std::string_view out, const LabelLookup& lookup) {
    // Written in pieces through one buffer: a copy of the whole would be fresh memory to fill.
    constexpr std::size_t kPiece = std::size_t{64} << 10;
    std::string piece;
    piece.reserve(kPiece + 4096);
    std::array<char, 10> fallback{};
    std::size_t plainStart = 0;
    // Found once per mark, not once per piece: a long stretch without one is scanned once.
    std::size_t mark = std::min(out.find('\0'), out.size());
    while (plainStart < out.size()) {
        if (mark < plainStart) mark = std::min(out.find('\0', plainStart), out.size());
        const std::size_t plainEnd = std::min(mark, plainStart + kPiece);
        piece.append(out, plainStart, plainEnd - plainStart);
        plainStart = plainEnd;
        if (plainEnd == mark && mark < out.size()) {
            std::uint32_t hash;
            std::memcpy(&hash, out.data() + mark + 2, 4);
            const std::string_view label = lookup(hash, fallback);
            if (static_cast<LabelStyle>(out[mark + 1]) == LabelStyle::Field) {
                AppendEscapedField(piece, label);
            } else if (IsValidUtf8(label)) {
                piece += "\"label\": ";
                AppendJsonString(piece, label);
            } else {
                piece += "\"label_bytes\": \"";
                AppendHexBytes(piece, label);
                piece += '"';
            }
            plainStart = mark + kMarkSize;
        }
        if (piece.size() >= kPiece) {
            std::fwrite(piece.data(), 1, piece.size(), stream);
            piece.clear();
        }
    }
    Print(stream, piece);
}

bool LabelListForMarks::Open(const std::string& path, const CommandContext& context) {
    try {
        file_ = std::make_unique<MappedFile>(path, LockMode::SharedWaiting);
        if (file_->Bytes().empty() || file_->Bytes().front() == '\0')
            throw ZeltError::Of(ErrorKind::EmptyLabelList, path);
        return true;
    } catch (const ZeltError& error) {
        Print(context.err, ErrorLine(error));
        return false;
    }
}

std::optional<LabelSubset> LabelListForMarks::NamesFor(const std::vector<std::string_view>& outs,
                                                       unsigned threads,
                                                       const CommandContext& context) {
    std::vector<std::uint32_t> hashes;
    for (const std::string_view out : outs) CollectMarkedHashes(out, hashes);
    try {
        try {
            // Unlocked after the first batch, the list may since have been cut short in place,
            // which in the mapping's last page reads zeros rather than faulting: names lost.
            const auto checkNotCut = [&] {
                file_->NoteShrink();
                if (file_->Cut()) throw ZeltError::Of(ErrorKind::TableCut, file_->Path());
            };
            checkNotCut();
            LabelSubset names(file_->Bytes(), std::move(hashes), threads, file_->Path());
            checkNotCut();
            // zelt's writers of a list put a new file in its place and never change this one:
            // later batches read the same bytes unlocked, so that output that waits for a slow
            // reader does not keep an append out.
            file_->Unlock();
            return names;
        } catch (const std::bad_alloc&) {
            throw ZeltError::Of(ErrorKind::OutOfMemory, file_->Path());
        }
    } catch (const ZeltError& error) {
        Print(context.err, ErrorLine(error));
        return std::nullopt;
    }
}
