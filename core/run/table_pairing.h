#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One table of an old folder and its counterpart in a new folder; npos on the side where it
// is missing.
struct TablePair {
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t oldIndex = npos;
    std::size_t newIndex = npos;
};

// Pairs the tables of two folders by their paths below them, the ".zelt" at the end of a name
// in any case ("menu.ZELT" pairs with "menu.zelt"). Among paths that agree so, one found on
// both sides as it is pairs with itself first; the rest pair in the order given, the k-th with
// the k-th. The pairs come sorted by path; a table without a counterpart stands alone.
std::vector<TablePair> PairTablesByPath(const std::vector<std::string>& oldPaths,
                                        const std::vector<std::string>& newPaths);
