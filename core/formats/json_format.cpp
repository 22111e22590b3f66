/*
 * Writes entries as a JSON array, gathered in buffer_ and handed to out_ in batches, with Finish
 * closing the array.
 */
#include "json_format.h"

#include <array>

#include "json_text.h"
#include "output_file.h"
#include "translation_rows.h"
#include "utf8.h"

namespace {

constexpr std::size_t kBatch = std::size_t{64} << 10;

}  // namespace

void JsonExportSink::Take(const EntryRef& entry) {
    // Exports walk from entry 0, so every later entry follows a comma.
    buffer_.append(entry.index == 0 ? "\n" : ",\n");
    // The separator above depends on the index alone, so a sink that starts at a later entry still
    // begins with the comma its predecessor needs.
    buffer_.append("{\"index\": ");
    buffer_.append(std::to_string(entry.index));
    buffer_.append(", \"hash\": \"");
    AppendHash(buffer_, entry.hash);
    buffer_.append("\", \"label\": ");
    std::array<char, 10> fallback{};
    AppendJsonString(buffer_, ShownLabel(entry.label, entry.hash, fallback));
    // JSON text must be Unicode, so other bytes go out as hex under another name.
    if (IsValidUtf8(entry.text)) {
        buffer_.append(", \"text\": ");
        AppendJsonString(buffer_, entry.text);
    } else {
        buffer_.append(", \"bytes\": \"");
        AppendHexBytes(buffer_, entry.text);
        buffer_.push_back('"');
    }
    buffer_.push_back('}');
    if (buffer_.size() >= kBatch) {
        out_.Write(buffer_);
        buffer_.clear();
    }
}

void JsonExportSink::Flush() {
    out_.Write(buffer_);
    buffer_.clear();
}

void JsonExportSink::Finish() {
    // With no entries this still closes the bracket from Begin: "[", then "]" on its own line.
    buffer_.append("\n]\n");
    Flush();
}
