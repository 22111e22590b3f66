// Writes a large table and label list for whole-process timings:
// make_bench_input DIR ENTRIES NAMES -> DIR/bench.ZELT and DIR/bench.list
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "generator_support.h"
#include "label_hash.h"
#include "string_table_writer.h"

namespace {

// Sixteen words whose characters take from one to four bytes in UTF-8, so the texts are not plain
// ASCII.
constexpr std::string_view kWords[] = {
    "lantern", "bridge", "Velmora", "tavern", "journey", "mira",  "sword", "river",
    "ключ",    "зелье",  "灯笼",    "旅程",   "Schön",   "crème", "🏮",     "north",
};

// The index at the end keeps the names distinct: 100 gives "zone3.label100". The list and the
// hashes both come from here, so an index below the list's length has its label in the list.
std::string NameOf(std::uint32_t index) {
    return "zone" + std::to_string(index % 97) + ".label" + std::to_string(index);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_bench_input DIR ENTRIES NAMES\n");
        return 2;
    }
    const std::string directory = std::string(argv[1]) + "/";
    const auto entries = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    // With 0 names the list is empty, and the divisor used for nameIndex is still 1.
    const auto names = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));

    std::string list;
    for (std::uint32_t i = 0; i < names; ++i) list += NameOf(i) + "\r\n";

    StringTableWriter table;
    // A fixed start value makes equal arguments give equal files, so timings can be compared.
    std::uint32_t random = 12345;
    for (std::uint32_t i = 0; i < entries; ++i) {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on. With 800 names the
        // index drawn from it runs from 0 to 900, and those from 800 up have no line in the list.
        random = random * 1103515245u + 12345u;
        // About one label in eight is not in the list and gets its fallback text.
        const std::uint32_t nameIndex = (random >> 8) % (names + names / 8 + 1);
        std::string text = "Entry " + std::to_string(i) + ":";
        // The top four bits add 0 to 15 words to the three that every text has.
        for (std::uint32_t w = 0; w < 3 + (random >> 28); ++w) {
            text += ' ';
            text += kWords[(random >> (w % 24)) % std::size(kWords)];
        }
        table.Add(HashLabel(NameOf(nameIndex)), text);
    }
    if (!WriteFile(directory + "bench.ZELT", table.Bytes()) ||
        !WriteFile(directory + "bench.list", list)) {
        std::perror("make_bench_input");
        return 1;
    }
    return 0;
}
