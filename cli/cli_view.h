#pragma once

#include <optional>
#include <string>

#include "conversion_view.h"
#include "row_output.h"

// The command line's view of a run: the dialog yields the FILE being converted, window
// operations do nothing, and rows go to the output when one is given (--rows).
class CliView : public ConversionView {
  public:
    explicit CliView(BufferedOutput* rows) : rows_(rows) {}

    void SetFile(std::string file) { file_ = std::move(file); }

    std::optional<std::string> ChooseFile(const std::string&) override { return file_; }
    void ClearView() override {}
    void SetBusy(bool) override {}
    void SetStatusText(int, std::string_view) override {}
    void SetProgress(std::int32_t) override {}
    void ResetProgress(std::int32_t) override {}
    void AddRow(std::string_view labelText, std::string_view displayText) override;
    void ShowDone() override {}
    std::string Title() const override { return title_; }
    void SetTitle(const std::string& title) override { title_ = title; }
    void ProcessMessages() override {}

  private:
    BufferedOutput* rows_;
    std::string file_;
    std::string title_ = "zelt2txt";
};
