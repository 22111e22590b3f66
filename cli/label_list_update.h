#pragma once

#include <string>
#include <vector>

#include "label_search.h"
#include "subcommand.h"

// Appends the single names of the hits to the label list at path (see ChooseNamesToAppend),
// after keeping the list as it was in path + ".bak"; a symbolic link stays one, its target
// gets the new list. Says on err what it did; false (after printing the error) when the list
// could not be read or written.
bool AppendToLabelList(const std::string& path, const std::vector<LabelHashHits>& hits,
                       const CommandContext& context);

// Throws the ZeltError that AppendToLabelList would meet in reading the list at path or in
// writing beside it, so that a long search does not end in it.
void CheckLabelListAppendable(const std::string& path);
