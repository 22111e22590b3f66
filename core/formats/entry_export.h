#pragma once

#include "export_formats.h"

class LabelDictionary;
class Output;
class StringTable;

// Exports the whole table through format into out: Begin, every entry in file order, Finish.
// With threads > 1 the entries are cut into chunks that chunk sinks format on that many
// threads, each into memory; the chunks are settled and written in order, so out gets the
// bytes of one sink walking alone. When the walk fails (an entry past the end, a table cut
// short), out gets what the entries before the failing one gave (and given.notes their
// notes) and the walk's error is thrown, as from a single walk.
void ExportEntries(const StringTable& table, const LabelDictionary& labels,
                   const ExportFormat& format, const FormatContext& given, Output& out,
                   unsigned threads);
