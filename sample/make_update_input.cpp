// Writes the next version of a table for timing zelt diff, as a game update changes one:
// make_update_input OLD NEW -> NEW differs from OLD in 1 % of its entries: a third of those
// with a new text, a third removed, a third added at random places.
#include <cstdint>
#include <cstdio>
#include <string>

#include "generator_support.h"
#include "mapped_file.h"
#include "string_table.h"
#include "string_table_writer.h"
#include "zelt_error.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_update_input OLD NEW\n");
        return 2;
    }
    try {
        const MappedFile file(argv[1], LockMode::Shared);
        const StringTable table(file);
        StringTableWriter next;
        std::uint32_t random = 424242;
        std::uint32_t added = 0;
        for (std::uint32_t i = 0; i < table.WholeEntries(); ++i) {
            random = random * 1103515245u + 12345u;
            const TableEntry entry = table.Entry(i);
            const std::string_view text = table.Text(entry.offset);
            switch ((random >> 8) % 300) {
                case 0:  // a new text
                    next.Add(entry.hash, std::string(text) + " (updated)");
                    break;
                case 1:  // removed
                    break;
                case 2:  // an entry added before this one
                    next.Add(0xA0000000u + added, "Added line " + std::to_string(added));
                    ++added;
                    next.AddBorrowed(entry.hash, text);
                    break;
                default:
                    next.AddBorrowed(entry.hash, text);
            }
        }
        if (!WriteFile(argv[2], next.Bytes())) {
            std::perror("make_update_input");
            return 1;
        }
    } catch (const ZeltError& error) {
        std::fprintf(stderr, "make_update_input: %s\n", CommandLineText(error).c_str());
        return 1;
    }
    return 0;
}
