#pragma once

// Adding found names to a label list so that every one of them is indexed.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "label_search.h"

class LabelNames;

// Which hits go into a list: the one name of each hash that has exactly one, unless a line of
// the list already has that hash or the name cannot be a line (it holds CR, LF or NUL).
struct NamesToAppend {
    std::vector<std::string> names;  // in hash order
    std::size_t ambiguous = 0;       // hashes left out for having more than one name
    std::size_t known = 0;           // hashes left out because a line has them already
    std::size_t unstorable = 0;      // names left out for holding CR, LF or NUL
    // A known hash is had only by the list's last line, which is never indexed: the list has to
    // end with an empty line for that name to count, even with no name to add.
    bool indexLastLine = false;

    bool ChangesList() const { return !names.empty() || indexLastLine; }
};
NamesToAppend ChooseNamesToAppend(std::span<const LabelHashHits> hits, const LabelNames& list);

// The list's bytes with names added as lines: a last line without a line end gets one, an
// empty last line moves below the names, and the result ends with an empty line, so that the
// last name is indexed too. New line ends are those of the list's first line (CR LF when it has
// none). list must hold no NUL byte.
std::string ListWithNames(std::string_view list, std::span<const std::string> names);
