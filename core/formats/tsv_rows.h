#pragma once

#include <string>
#include <string_view>

#include "export_formats.h"

class Output;

// Appends one row line: the escaped label, TAB, the escaped display text, LF.
void AppendRowLine(std::string& out, std::string_view label, std::string_view display);

// The rows as lines: each entry's label and display text (as the window shows it), escaped.
class TsvRowsSink : public FormatSink {
  public:
    explicit TsvRowsSink(Output& out) : out_(out) {}
    void Take(const EntryRef& entry) override;
    void Flush() override;  // hands on the lines still gathered here; call it after the walk

  private:
    Output& out_;
    std::string line_;
    std::string display_;
};
