#include "word_list.h"

#include <cerrno>
#include <memory>
#include <new>

#include "text_lines.h"
#include "utf8.h"
#include "zelt_error.h"

namespace {

// The pages of a list's file are let go after every this many bytes read.
constexpr std::size_t kReleaseStep = std::size_t{16} << 20;

// Without a branch, for the count's loops to vectorise.
bool IsLineEnd(char c) {
    return static_cast<bool>(static_cast<int>(c == '\r') | static_cast<int>(c == '\n'));
}

struct WordCount {
    std::size_t words = 0;  // duplicates included
    std::size_t bytes = 0;  // of all the words
};

// A word is a run of bytes other than CR and LF, whatever line ends lie between two: counted
// without splitting the lines, in loops the compiler can vectorise.
WordCount CountWords(std::string_view bytes, const MappedFile* source) {
    WordCount count;
    bool afterEnd = true;  // whether the byte before the part was a line end (or none)
    for (std::size_t at = 0; at < bytes.size(); at += kReleaseStep) {
        const std::string_view part = bytes.substr(at, kReleaseStep);
        const char* p = part.data();
        std::size_t starts = afterEnd && !IsLineEnd(p[0]) ? 1 : 0, kept = 0;
        for (std::size_t i = 1; i < part.size(); ++i)
            starts += static_cast<std::size_t>(IsLineEnd(p[i - 1]) > IsLineEnd(p[i]));
        for (const char c : part) kept += static_cast<std::size_t>(!IsLineEnd(c));
        count.words += starts;
        count.bytes += kept;
        afterEnd = IsLineEnd(part.back());
        if (source != nullptr) source->Release(part);
    }
    return count;
}

// Adds the words of bytes to pack in order, letting source's pages go behind it.
void AddWords(std::string_view bytes, const MappedFile* source, StringPackBuilder& pack) {
    std::size_t released = 0;
    TextLines lines(bytes);
    for (std::string_view line; lines.Next(line);) {
        if (!line.empty()) pack.Add(line);
        if (source != nullptr && lines.Consumed() - released >= kReleaseStep) {
            source->Release(bytes.substr(released, lines.Consumed() - released));
            released = lines.Consumed();
        }
    }
    if (source != nullptr) source->Release(bytes.substr(released));
}

}  // namespace

StringPack SplitWordList(std::string_view bytes, const MappedFile* source) {
    bytes = WithoutBom(bytes);
    if (source != nullptr) source->PreferSmallPages();
    // Counted first, so that the pack takes its room once: grown, it would copy itself.
    const WordCount count = CountWords(bytes, source);
    StringPackBuilder pack(count.words, count.bytes);
    AddWords(bytes, source, pack);
    return pack.Take();
}

std::string WordListName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    const std::size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
    return std::string(path);
}

WordList LoadWordList(const std::string& path, std::uint64_t streamCap) {
    WordList list{WordListName(path), {}};
    try {
        const MappedFile file(path, LockMode::Shared, streamCap);
        list.words = std::make_shared<const StringPack>(SplitWordList(file.Bytes(), &file));
        if (file.Cut()) throw ZeltError::Of(ErrorKind::TableCut, path);
    } catch (const ZeltError& error) {
        // The texts users know for a list that cannot be opened, in place of the general ones.
        if (error.kind() != ErrorKind::CannotOpen) throw;
        const int reason = error.facts().error;
        if (reason == EISDIR) throw ZeltError::Bad(path, "is a directory, not a word list");
        throw ZeltError::Bad(
            path, "cannot open word list: " + (reason == EWOULDBLOCK
                                                   ? std::string("another program has it locked")
                                                   : ReasonText(reason)));
    } catch (const std::bad_alloc&) {
        throw ZeltError::Of(ErrorKind::OutOfMemory, path);
    }
    if (list.words->Size() == 0) throw ZeltError::Bad(path, "no words in the list");
    return list;
}
