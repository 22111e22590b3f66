#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "entry_walk.h"

class Output;

// What a format knows of the table it writes.
struct FormatContext {
    std::string tableName;            // the table's file name, for locations such as "t.ZELT:3"
    std::vector<std::string>* notes;  // remarks for the user, such as entries left out
};

// A sink that writes one export format; Finish() closes what the format opened (a JSON array,
// buffered lines) once the last entry is in.
class FormatSink : public EntrySink {
  public:
    virtual void Finish() {}
};

struct ExportFormat {
    std::string_view name;  // as --format takes it, and the exported file's extension
    std::string_view summary;
    std::unique_ptr<FormatSink> (*make)(Output& out, const FormatContext& context);
};

// Every format, in the order help lists them; a new format is one row here.
const std::vector<ExportFormat>& ExportFormats();
const ExportFormat* FindExportFormat(std::string_view name);
