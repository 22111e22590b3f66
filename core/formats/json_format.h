#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export_formats.h"
#include "translation_rows.h"

class Output;

// A JSON array with one object per entry, one per line: "index", "hash" (8 hex digits),
// "label", and "text", or "bytes" (hex) for a text that is not valid UTF-8.
class JsonExportSink : public FormatSink {
  public:
    explicit JsonExportSink(Output& out) : out_(out) {}
    void Begin() override { buffer_.push_back('['); }
    void Take(const EntryRef& entry) override;
    void Flush() override;
    void Finish() override;

  private:
    Output& out_;
    std::string buffer_;
};

// The rows of a JSON translation: an array of objects, each with "index" (a whole number) and
// optionally "hash" (hex digits in a string, or a number) and "translation" (a string, or null);
// other members are skipped. Throws ZeltError BadAtLine naming path.
void ParseJsonTranslation(std::string_view bytes, const std::string& path, TextArena& arena,
                          const RowSink& sink);
// The same in up to arenas.size() parts at once, each with its arena, the rows of each part in
// order and their lines counted in the part, and the lines before each part; nothing when the
// file cannot be read so (a cut inside an object, an error): read it whole.
std::optional<LinesBefore> ParseJsonInParts(std::string_view bytes, const std::string& path,
                                            std::vector<TextArena>& arenas, const PartSink& sink);
