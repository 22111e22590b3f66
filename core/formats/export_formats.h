#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "entry_walk.h"

class Output;

// What a format knows of the table it writes.
struct FormatContext {
    std::string tableName;  // the table's file name, for locations such as "t.ZELT:3"
    // Remarks for the user, such as entries left out: "entry N: ...", the table for the caller
    // to name.
    std::vector<std::string>* notes;
    // The sink formats one chunk of entries of a larger export (see ExportEntries): its entries
    // alone, with what depends on the entries before them left to Settle.
    bool chunk = false;
    std::uint32_t entries = 0;  // how many the whole export has, where known: room to reserve
};

// A sink that writes one export format: Begin() writes what precedes the first entry (a
// header, "["), Take() each entry, Finish() what follows the last one; Flush() hands on what
// the sink has gathered so far.
class FormatSink : public EntrySink {
  public:
    virtual void Begin() {}
    virtual void Flush() {}
    virtual void Finish() { Flush(); }
    // Called on each chunk's sink in entry order, with the chunk's bytes, before they are
    // written: previous is the sink of the chunk before (nullptr for the first), whose state
    // this one takes on.
    virtual void Settle(FormatSink* previous, std::string& bytes) {
        (void)previous;
        (void)bytes;
    }
};

struct ExportFormat {
    std::string_view name;  // as --format takes it, and the exported file's extension
    std::string_view summary;
    std::unique_ptr<FormatSink> (*make)(Output& out, const FormatContext& context);
};

// Every format, in the order help lists them; a new format is one row here.
const std::vector<ExportFormat>& ExportFormats();
const ExportFormat* FindExportFormat(std::string_view name);
