#include "word_list.h"

#include <cerrno>
#include <new>

#include "text_lines.h"
#include "utf8.h"
#include "zelt_error.h"

std::vector<std::string> SplitWordList(std::string_view bytes) {
    std::vector<std::string> words;
    TextLines lines(WithoutBom(bytes));
    for (std::string_view line; lines.Next(line);)
        if (!line.empty()) words.emplace_back(line);
    return words;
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
        list.words = SplitWordList(file.Bytes());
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
    if (list.words.empty()) throw ZeltError::Bad(path, "no words in the list");
    return list;
}
