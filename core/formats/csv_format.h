#pragma once

#include <string>
#include <string_view>

#include "export_formats.h"

class Output;

// The columns of a translator's CSV file, as translation tools name them.
inline constexpr std::string_view kCsvHeader =
    "location,source,target,ID,fuzzy,context,translator_comments,developer_comments";

// Appends field as one CSV field: quoted when it holds a comma, a quote, CR or LF, with inner
// quotes doubled. A field that spreadsheets would take for a formula (it begins with '=', '+',
// '-' or '@', after any apostrophes) gets one more apostrophe in front, which ParseCsvTranslation
// takes off again.
void AppendCsvField(std::string& out, std::string_view field);
// The field as it was before AppendCsvField guarded it.
std::string_view CsvUnguarded(std::string_view field);

// One row per entry: location "<table>:<index>", source the text, target empty, ID the hash,
// context the label. Rows end in CR LF. Entries with an empty text are left out (there is
// nothing to translate), and so are texts that are not valid UTF-8, each with a note.
class CsvExportSink : public FormatSink {
  public:
    CsvExportSink(Output& out, const FormatContext& context);
    void Begin() override;
    void Take(const EntryRef& entry) override;
    void Flush() override;

  private:
    Output& out_;
    FormatContext context_;
    std::string tableName_;  // as UTF-8, for the locations
    std::string location_;
    std::string buffer_;
};
