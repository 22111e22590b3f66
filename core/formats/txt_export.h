#pragma once

#include <string_view>

#include "export_formats.h"

class Output;
class StringTable;
class LabelDictionary;

// The text export: per entry "[" label "]", the text's bytes exactly as stored, and an empty
// line, every line ended by CR LF; nothing else, so an empty table gives an empty file.
void WriteTxtEntry(Output& out, std::string_view label, std::string_view text);

class TxtExportSink : public FormatSink {
  public:
    explicit TxtExportSink(Output& out) : out_(out) {}
    void Take(const EntryRef& entry) override { WriteTxtEntry(out_, entry.label, entry.text); }

  private:
    Output& out_;
};
