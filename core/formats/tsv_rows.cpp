/*
 * Gathers escaped lines in one buffer and writes them out in batches; the last batch goes out only
 * when Flush is called after the final entry.
 */
#include "tsv_rows.h"

#include "display_text.h"
#include "escapes.h"
#include "output_file.h"

namespace {

constexpr std::size_t kBatch = std::size_t{64} << 10;

}  // namespace

void AppendRowLine(std::string& out, std::string_view label, std::string_view display) {
    AppendEscapedField(out, label);
    out.push_back('\t');
    AppendEscapedField(out, display);
    out.push_back('\n');
}

void TsvRowsSink::Take(const EntryRef& entry) {
    DecodeDisplayText(entry.text, display_);
    AppendRowLine(line_, entry.label, display_);
    // Checked after the append, so a batch holds whole lines and may exceed kBatch.
    if (line_.size() >= kBatch) Flush();
}

void TsvRowsSink::Flush() {
    if (line_.empty()) return;
    out_.Write(line_);
    line_.clear();
}
