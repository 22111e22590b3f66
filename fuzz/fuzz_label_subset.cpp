// The labels of a few hashes from arbitrary list bytes, split on several threads in slices as
// small as 7 bytes, against the dictionary's index of the same list. The input's last bytes
// double as an extra hash to look up.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "label_dictionary.h"
#include "label_hash.h"
#include "label_subset.h"
#include "zelt_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    LabelDictionary labels;
    labels.LoadBytes(std::string(bytes));
    bool empty = false;
    try {
        labels.BuildIndex();
    } catch (const ZeltError&) {
        empty = true;
    }
    std::vector<std::uint32_t> hashes = {0, 0xFFFFFFFFu};
    for (std::size_t k = 0; k < labels.Names().Count(); ++k)
        if (k % 3 != 1) hashes.push_back(HashLabel(labels.Names().Line(k)));
    if (size >= 4) {
        std::uint32_t tail = 0;
        for (std::size_t k = size - 4; k < size; ++k) tail = (tail << 8) | data[k];
        hashes.push_back(tail);
    }
    for (const std::size_t slice : {std::size_t{7}, std::size_t{64}, LabelSubset::kSliceBytes}) {
        try {
            const LabelSubset subset(bytes, hashes, 4, "list", slice);
            if (empty) std::abort();
            for (const std::uint32_t hash : hashes) {
                std::array<char, 10> a{};
                std::array<char, 10> b{};
                if (subset.Lookup(hash, a) != labels.Lookup(hash, b)) std::abort();
            }
        } catch (const ZeltError& error) {
            if (!empty || error.kind() != ErrorKind::EmptyLabelList) std::abort();
        }
    }
    return 0;
}
