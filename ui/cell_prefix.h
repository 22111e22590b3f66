#pragma once

#include <string_view>

// Whether a cell's shown text starts with a search text, without case, answered from the bytes
// the cell shows (a long text's cut applied, an opening byte order mark not shown): the search text
// as case-folded code points of the Basic Multilingual Plane, none a surrogate, as Qt folds them
// one by one.
enum class CellPrefix { No, Yes, Unsettled };

// Unsettled where the bytes alone do not tell, at bytes that are not valid UTF-8 (the shown text
// has a replacement there): the caller then compares the shown text itself.
CellPrefix CellStartsWith(std::string_view bytes, std::u32string_view foldedSearch);
