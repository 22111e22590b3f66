/*
 * Writes entries as CSV rows and guards fields that a spreadsheet would run as a formula. Begin
 * puts the header into buffer_, Take adds a row to it, and out_ receives the buffer once it holds
 * kBatch bytes or more. What is left after that goes out through Flush, which the inherited Finish
 * calls.
 */
#include "csv_format.h"

#include <array>

#include "output_file.h"
#include "translation_rows.h"
#include "utf8.h"

namespace {

constexpr std::size_t kBatch = std::size_t{64} << 10;

// True when field, after any leading apostrophes, begins as a spreadsheet formula does.
bool LooksLikeFormula(std::string_view field) {
    const std::size_t first = field.find_first_not_of('\'');
    if (first == std::string_view::npos) return false;
    const char c = field[first];
    return c == '=' || c == '+' || c == '-' || c == '@';
}

}  // namespace

std::string_view CsvUnguarded(std::string_view field) {
    // Takes off a single apostrophe, and only where the guard could have put one: '=1 gives =1,
    // ''=1 gives '=1, and 'tis stays as it is.
    if (!field.empty() && field[0] == '\'' && LooksLikeFormula(field)) field.remove_prefix(1);
    return field;
}

void AppendCsvField(std::string& out, std::string_view field) {
    const bool guard = LooksLikeFormula(field);
    bool quote = false;
    for (const char c : field) quote |= c == ',' || c == '"' || c == '\r' || c == '\n';
    if (quote) out.push_back('"');
    if (guard) out.push_back('\'');
    if (!quote) {
        out.append(field);
        return;
    }
    // Copies up to and including each inner quote, then adds its double: a"b becomes a""b.
    for (std::size_t start = 0;;) {
        const std::size_t q = field.find('"', start);
        if (q == std::string_view::npos) {
            out.append(field.substr(start));
            break;
        }
        out.append(field.substr(start, q + 1 - start));
        out.push_back('"');
        start = q + 1;
    }
    out.push_back('"');
}

CsvExportSink::CsvExportSink(Output& out, const FormatContext& context)
    : out_(out), context_(context), tableName_(Utf8TableName(context.tableName)) {}

void CsvExportSink::Begin() {
    buffer_.append(kCsvHeader);
    buffer_.append("\r\n");
}

void CsvExportSink::Take(const EntryRef& entry) {
    if (entry.text.empty()) return;
    if (!IsValidUtf8(entry.text)) {
        context_.notes->Add("entry " + std::to_string(entry.index) +
                            ": its text is not valid UTF-8; left out of the csv (pack "
                            "keeps its bytes)");
        return;
    }
    location_.clear();
    AppendLocation(location_, tableName_, entry.index);
    AppendCsvField(buffer_, location_);
    buffer_.push_back(',');
    AppendCsvField(buffer_, entry.text);
    // The second comma leaves target empty. The pairs below do the same for fuzzy and the two
    // comment columns, which gives the eight fields of kCsvHeader.
    buffer_.append(",,");
    AppendHash(buffer_, entry.hash);
    buffer_.append(",,");
    std::array<char, 10> fallback{};
    AppendCsvField(buffer_, ShownLabel(entry.label, entry.hash, fallback));
    buffer_.append(",,\r\n");
    if (buffer_.size() >= kBatch) {
        out_.Write(buffer_);
        buffer_.clear();
    }
}

void CsvExportSink::Flush() {
    out_.Write(buffer_);
    buffer_.clear();
}
