#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One fuzz input of fuzz_conversion_run: a 4-byte big-endian list length, the list's bytes,
// then the table's bytes. A length beyond the input takes all that is left.
struct RunInput {
    std::string_view list;
    std::string_view table;
};

inline RunInput SplitRunInput(std::string_view data) {
    if (data.size() < 4) return {{}, data};
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length = (length << 8) | static_cast<unsigned char>(data[i]);
    std::string_view rest = data.substr(4);
    std::size_t listSize = length < rest.size() ? length : rest.size();
    return {rest.substr(0, listSize), rest.substr(listSize)};
}

inline std::string JoinRunInput(std::string_view list, std::string_view table) {
    std::string out;
    const auto length = static_cast<std::uint32_t>(list.size());
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((length >> shift) & 0xFF);
    out.append(list);
    out.append(table);
    return out;
}
