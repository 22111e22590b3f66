#pragma once

#include <optional>
#include <string>

#include "conversion_view.h"
#include "row_output.h"

// The command line's view of a run: the dialog yields the FILE being converted, window
// operations do nothing, and rows go to the output when one is given (--rows).
class CliView : public NullConversionView {
  public:
    explicit CliView(BufferedOutput* rows) : rows_(rows) {}

    void SetFile(std::string file) { file_ = std::move(file); }

    std::optional<std::string> ChooseFile(const std::string&) override { return file_; }
    void AddRow(std::string_view labelText, std::string_view displayText) override;

  private:
    BufferedOutput* rows_;
    std::string file_;
};
