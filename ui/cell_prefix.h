#pragma once

#include <string_view>

// Whether a cell's shown text starts with a search text, without case, answered from the
// cell's stored bytes. The search text is ASCII, folded to lower case, and no longer than the
// shortest cut of a cell's text.
enum class CellPrefix { No, Yes, Unsettled };

// Unsettled where the bytes alone do not tell: a character outside ASCII whose folded form may
// compare equal to the search text's character, or bytes that are not valid UTF-8. The caller
// then compares the shown text itself.
CellPrefix CellStartsWith(std::string_view bytes, std::string_view foldedSearch);
