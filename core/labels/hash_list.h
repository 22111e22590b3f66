#pragma once

// Lists of label hashes, one a line as eight hexadecimal digits: what `zelt labels --unmatched`
// writes and `zelt crack --hashes` reads.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The hashes of a list's bytes, in the order given. Lines end as in the label list (CR LF, a
// lone CR or a lone LF); empty lines are skipped; digits may be of either case, with "0x" in front
// or not; a UTF-8 byte-order mark at the start is skipped. Any other line throws ZeltError
// BadAtLine naming path and the 1-based line.
std::vector<std::uint32_t> ParseHashList(std::string_view bytes, const std::string& path);

// "XXXXXXXX\n" per hash, in the order given.
std::string HashListText(std::span<const std::uint32_t> hashes);
