/*
 * Holds the table of export formats and looks them up by name. Each row pairs a name and a help
 * summary with a function that builds the sink, so callers get a FormatSink without knowing its
 * class. The templates give sinks with different constructors the one signature that
 * ExportFormat::make needs.
 */
#include "export_formats.h"

#include "csv_format.h"
#include "json_format.h"
#include "po_format.h"
#include "tsv_rows.h"
#include "txt_export.h"

namespace {

template <typename Sink>
std::unique_ptr<FormatSink> Make(Output& out, const FormatContext&) {
    return std::make_unique<Sink>(out);
}

template <typename Sink>
std::unique_ptr<FormatSink> MakeWithContext(Output& out, const FormatContext& context) {
    return std::make_unique<Sink>(out, context);
}

// PO and POT share one sink class; the flag is a template argument because a plain function
// pointer cannot carry it.
template <bool kTemplate>
std::unique_ptr<FormatSink> MakePo(Output& out, const FormatContext& context) {
    return std::make_unique<PoExportSink>(out, context, kTemplate);
}

}  // namespace

const std::vector<ExportFormat>& ExportFormats() {
    static const std::vector<ExportFormat> formats = {
        {"txt", "the text export: [label], the text as stored, an empty line (CR LF)",
         Make<TxtExportSink>},
        {"csv", "one row per text for spreadsheets and translation tools (RFC 4180)",
         MakeWithContext<CsvExportSink>},
        {"po", "a gettext PO file to translate, msgctxt the label, msgid the text", MakePo<false>},
        {"pot", "the same as a PO template, for msgmerge to carry a translation on", MakePo<true>},
        {"json", "an array of {index, hash, label, text} objects", Make<JsonExportSink>},
        {"tsv", "one line per entry: label, TAB, text as the window shows it, escaped",
         Make<TsvRowsSink>},
    };
    return formats;
}

const ExportFormat* FindExportFormat(std::string_view name) {
    // The match is exact, case included. The pointer stays valid because the table is static and
    // const.
    for (const ExportFormat& format : ExportFormats())
        if (format.name == name) return &format;
    return nullptr;
}
