// The plain way to search label names, for the whole-process comparison with zelt crack
// (bench/crack_timing.sh): one thread, every candidate written out whole and hashed from
// scratch, each hash looked up in a hash set of the targets.
//   plain_crack PATTERN HASHES   prints "XXXXXXXX<TAB>name" per hit, the count on stderr
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "hash_list.h"
#include "label_hash.h"
#include "label_pattern.h"
#include "mapped_file.h"
#include "zelt_error.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: plain_crack PATTERN HASHES\n");
        return 2;
    }
    const ParsedLabelPattern parsed = ParseLabelPattern(argv[1], {});
    if (parsed.error) {
        std::fprintf(stderr, "plain_crack: %s\n", parsed.error->Message().c_str());
        return 2;
    }
    std::unordered_set<std::uint32_t> targets;
    try {
        for (const std::uint32_t hash :
             ParseHashList(ReadWholeFile(argv[2], LockMode::Shared), argv[2]))
            targets.insert(hash);
    } catch (const ZeltError& error) {
        std::fprintf(stderr, "plain_crack: %s\n", CommandLineText(error).c_str());
        return 1;
    }

    const std::vector<LabelSlot>& slots = parsed.pattern.slots;
    std::vector<std::uint64_t> index(slots.size(), 0);
    std::string name;
    std::uint64_t candidates = 0;
    NumberText scratch;
    for (;;) {
        name.clear();
        for (std::size_t k = 0; k < slots.size(); ++k) name += slots[k].Element(index[k], scratch);
        ++candidates;
        const std::uint32_t hash = HashLabel(name);
        if (targets.contains(hash))
            std::printf("%s\t%s\n", PlainDigits(hash).c_str(), name.c_str());
        std::size_t k = slots.size();
        while (k > 0 && ++index[k - 1] == slots[k - 1].Size()) index[--k] = 0;
        if (k == 0) break;
    }
    std::fprintf(stderr, "plain_crack: %llu candidates\n",
                 static_cast<unsigned long long>(candidates));
    return 0;
}
