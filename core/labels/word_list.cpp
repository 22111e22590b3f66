#include "word_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text_lines.h"
#include "utf8.h"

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

LoadedWordList LoadWordList(const std::string& path) {
    LoadedWordList loaded;
    loaded.list.name = WordListName(path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        loaded.error = std::string("cannot open word list: ") + std::strerror(errno);
        return loaded;
    }
    struct stat info {};
    std::string bytes;
    if (::fstat(fd, &info) != 0) {
        loaded.error = std::string("cannot read word list: ") + std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        loaded.error = "is a directory, not a word list";
    } else {
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got > 0) {
                bytes.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0) {
                break;
            } else if (errno != EINTR) {
                loaded.error = std::string("cannot read word list: ") + std::strerror(errno);
                break;
            }
        }
    }
    ::close(fd);
    if (!loaded.error.empty()) return loaded;
    loaded.list.words = SplitWordList(bytes);
    if (loaded.list.words.empty()) loaded.error = "no words in the list";
    return loaded;
}
