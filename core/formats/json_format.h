#pragma once

#include <string>
#include <string_view>

#include "export_formats.h"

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
