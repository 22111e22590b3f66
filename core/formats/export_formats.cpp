#include "export_formats.h"

#include "tsv_rows.h"
#include "txt_export.h"

namespace {

template <typename Sink>
std::unique_ptr<FormatSink> Make(Output& out, const FormatContext&) {
    return std::make_unique<Sink>(out);
}

}  // namespace

const std::vector<ExportFormat>& ExportFormats() {
    static const std::vector<ExportFormat> formats = {
        {"txt", "the text export: [label], the text as stored, an empty line (CR LF)",
         Make<TxtExportSink>},
        {"tsv", "one line per entry: label, TAB, text as the window shows it, escaped",
         Make<TsvRowsSink>},
    };
    return formats;
}

const ExportFormat* FindExportFormat(std::string_view name) {
    for (const ExportFormat& format : ExportFormats())
        if (format.name == name) return &format;
    return nullptr;
}
