// Writes the seed corpora of the fuzz targets into <dir>/<target>/:
//   fuzz_make_corpus DIR [TABLE LIST]
// TABLE and LIST (the bundled sample, say) become one more seed of the run and list targets.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "label_hash.h"
#include "run_input.h"
#include "string_table_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

struct Entry {
    std::uint32_t hash;
    std::string text;
};

// Header, entry table, then the texts, each stored once with its NUL.
std::string Table(const std::vector<Entry>& entries) {
    StringTableWriter writer;
    for (const Entry& e : entries) writer.Add(e.hash, e.text);
    return writer.Bytes();
}

// A header stating count, raw entries (hash, offset), then pool as it is.
std::string RawTable(std::uint32_t count,
                     const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries,
                     std::string_view pool) {
    // The count is written as given and need not match the entries, whose offsets count from the
    // start of the table. Header and entries take 8 bytes each, so two entries put the pool at 24.
    StringTableWriter writer;
    writer.SetRecordCount(count);
    for (auto [hash, offset] : entries) writer.AddAt(hash, offset);
    writer.AppendRaw(pool);
    return writer.Bytes();
}

void Write(const fs::path& dir, const std::string& name, std::string_view bytes) {
    fs::create_directories(dir);
    // Binary mode keeps the CR and LF bytes of a seed unchanged where a platform would translate
    // them.
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::vector<std::pair<std::string, std::string>>& Lists() {
    // Pairs of seed name and bytes. The s suffix matters where a NUL is inside: a plain literal
    // would convert only up to it, leaving nul-first empty.
    static const std::vector<std::pair<std::string, std::string>> lists = {
        {"crlf", "menu_start\r\nmenu_quit\r\nHELLO\r\n"},
        {"no-final-eol", "alpha\r\nbeta\r\ngamma"},
        {"lf-cr", "alpha\n\rbeta\n"},
        {"lone-cr", "a\rb\rc"},
        {"nul-inside", "alpha\nbeta\0gamma\n"s},
        {"bom", "\xEF\xBB\xBFmenu_start\nmenu_quit\n"},
        {"one-line", "only"},
        {"empty-first", "\nzero\nabc\n"},
        {"duplicates", "Foo\nFOO\nfoo\nbar\n"},
        {"empty", ""},
        {"nul-first", "\0abc\n"s},
        {"blank-lines", "\n\n\r\n\r\r"},
    };
    return lists;
}

const std::vector<std::pair<std::string, std::string>>& Texts() {
    // Several texts sit at the edges of the decoding ranges: F4 90 80 80 gives 0x110000, one above
    // the highest code point, while the lead bytes F8 and A0 are read as three-byte forms.
    static const std::vector<std::pair<std::string, std::string>> texts = {
        {"ascii", "Start the journey"},
        {"latin", "Caf\xC3\xA9 cr\xC3\xA8me"},
        {"cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"cjk", "\xE6\x97\x85\xE7\x9A\x84\xE5\xA7\x8B"},
        {"emoji", "go \xF0\x9F\x9A\x80!"},
        {"crlf", "line one\r\nline two"},
        {"lone-c3", "abc\xC3"},
        {"bad-continuation", "\xC3\x28"},
        {"overlong", "\xC0\x80\xE0\x80\x80"},
        {"cesu-pair", "\xED\xA0\xBD\xED\xB8\x80"},
        {"lone-surrogate", "\xED\xA0\x80x"},
        {"four-byte-cut", "\xF0\x9F\x9A"},
        {"above-max", "\xF4\x90\x80\x80"},
        {"f7-max", "\xF7\xBF\xBF\xBF"},
        {"f8-three-byte", "\xF8\x80\x80"},
        {"a0-three-byte", "\xA0\x80\x80"},
        {"two-byte-80", "\x80\x80"},
        {"nul-byte", "a\0b"s},
    };
    return texts;
}

void WriteRunSeeds(const fs::path& dir) {
    const std::string list = "menu_start\r\nmenu_quit\r\nHELLO\r\nlast\r\n";
    std::vector<Entry> entries;
    for (const auto& [name, text] : Texts()) {
        // A table's texts end at a NUL, so one with a NUL inside would read back short; main still
        // writes it as a display text.
        if (text.find('\0') == std::string::npos) entries.push_back({HashLabel(name), text});
    }
    entries.push_back({HashLabel("menu_start"), "Start"});
    entries.push_back({HashLabel("HELLO"), "Hi"});
    // The final line of the list gets no token in the index, so this entry stays unnamed although
    // its hash is that of a line.
    entries.push_back({HashLabel("last"), "never named"});
    entries.push_back({HashLabel("abc"), ""});
    const std::string table = Table(entries);
    Write(dir, "texts", JoinRunInput(list, table));

    const std::string three = Table(
        {{HashLabel("menu_start"), "Start"}, {HashLabel("menu_quit"), "Quit"}, {0xED131F5Bu, ""}});
    for (const auto& [name, bytes] : Lists())
        Write(dir, "three-list-" + name, JoinRunInput(bytes, three));
    // The texts start at 32, after the header and three entries. The cuts fall inside the header
    // (0, 4, 7), right after it (8), inside each entry (12, 20, 30) and one byte into the first
    // text (33).
    for (std::size_t cut : {0u, 4u, 7u, 8u, 12u, 20u, 30u, 33u})
        Write(dir, "three-cut-" + std::to_string(cut), JoinRunInput(list, three.substr(0, cut)));

    // Seven entries put these 11 bytes at 64: offset 64 reads "shared", 66 "ared" and 71 "tail",
    // which has no NUL after it; 75 is exactly the end of the table and 76 is one past it.
    const std::string pool = "shared\0tail"s;
    // Two counts sit where 32-bit sizes overflow: 0x20000000 entries of 8 bytes make 2^32, and
    // 0x1FFFFFFF make 0xFFFFFFF8, which reaches 2^32 once the header is added.
    const std::vector<std::pair<std::string, std::string>> raw = {
        {"count-zero", RawTable(0, {}, "")},
        {"count-max", RawTable(0xFFFFFFFFu, {}, "")},
        {"count-limit", RawTable(0x20000000u, {}, "")},
        {"count-huge-16-bytes", RawTable(0x1FFFFFFFu, {{1, 0}}, "")},
        {"offsets-edge",
         RawTable(7,
                  {{1, 64}, {2, 66}, {3, 71}, {4, 75}, {5, 76}, {6, 0x80000000u}, {7, 0xFFFFFFFFu}},
                  pool)},
        {"offset-shared", RawTable(2, {{1, 24}, {2, 24}}, "abc\0"s)},
        {"offset-into-header", RawTable(2, {{1, 0}, {2, 4}}, "")},
        {"no-final-nul", RawTable(1, {{1, 16}}, "runs to the end")},
    };
    for (const auto& [name, bytes] : raw) Write(dir, name, JoinRunInput(list, bytes));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: fuzz_make_corpus DIR [TABLE LIST]\n");
        return 2;
    }
    const fs::path root = argv[1];
    WriteRunSeeds(root / "fuzz_conversion_run");
    if (argc == 4) {
        // The list goes before the table here, the reverse of their order on the command line.
        Write(root / "fuzz_conversion_run", "sample",
              JoinRunInput(ReadFile(argv[3]), ReadFile(argv[2])));
        Write(root / "fuzz_label_lines", "sample", ReadFile(argv[3]));
    }
    for (const auto& [name, bytes] : Lists()) Write(root / "fuzz_label_lines", name, bytes);
    for (const auto& [name, bytes] : Texts()) Write(root / "fuzz_display_text", name, bytes);
    return 0;
}
