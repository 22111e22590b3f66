#pragma once

// The label report as people read it and as programs read it.

#include <string>

#include "label_report.h"

// One line per table and one for the total, a summary line of the list, then one line per
// finding as "LIST:LINE: what: [name]" (1-based lines, names in brackets so that blanks show).
std::string LabelReportText(const LabelReport& report, const LabelNames& names,
                            const std::string& listPath);

// The same as one JSON object: "list", "tables", "total" and "findings". A name or path that is
// not valid UTF-8 travels as hexadecimal bytes under its key with "_hex" appended.
std::string LabelReportJson(const LabelReport& report, const LabelNames& names,
                            const std::string& listPath);

// The advice for a list whose last line is not empty.
inline constexpr const char* kLastLineRemedy = "end the list with an empty line";
// What to do about a NUL byte in the list, which ends it for every reader.
inline constexpr const char* kNulRemedy = "remove the NUL byte";
// What to do about a byte-order mark at the start of the list, which is part of its first name.
inline constexpr const char* kBomRemedy = "save the list as UTF-8 without a byte-order mark";
