#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a conversion run needs from whoever drives it: the window, the command line, a test.
// The run calls these on its own thread, in the order the run defines.
class ConversionView {
  public:
    virtual ~ConversionView() = default;

    // The open-file dialog, starting in startDirectory: the chosen path, or nothing on cancel.
    virtual std::optional<std::string> ChooseFile(const std::string& startDirectory) = 0;

    virtual void ClearView() = 0;                                      // rows and editor emptied
    virtual void SetBusy(bool busy) = 0;                               // the seven controls
    virtual void SetStatusText(int panel, std::string_view text) = 0;  // panel 0 or 1
    virtual void SetProgress(std::int32_t position) = 0;   // then one turn of message processing
    virtual void ResetProgress(std::int32_t maximum) = 0;  // range 0..maximum, position 0
    // displayText is UTF-8; both views are only valid during the call.
    virtual void AddRow(std::string_view labelText, std::string_view displayText) = 0;
    virtual void ShowDone() = 0;  // the completion message; returns once dismissed

    // The window title, which the label-index build marks while it runs.
    virtual std::string Title() const = 0;
    virtual void SetTitle(const std::string& title) = 0;
    // One turn of message processing, given after every line of the index build.
    virtual void ProcessMessages() = 0;
};

// A view that does nothing: for benchmarks, fuzzing and front ends that need only some calls.
class NullConversionView : public ConversionView {
  public:
    explicit NullConversionView(std::optional<std::string> file = std::nullopt)
        : file_(std::move(file)) {}
    std::optional<std::string> ChooseFile(const std::string&) override { return file_; }
    void ClearView() override {}
    void SetBusy(bool) override {}
    void SetStatusText(int, std::string_view) override {}
    void SetProgress(std::int32_t) override {}
    void ResetProgress(std::int32_t) override {}
    void AddRow(std::string_view, std::string_view) override {}
    void ShowDone() override {}
    std::string Title() const override { return title_; }
    void SetTitle(const std::string& title) override { title_ = title; }
    void ProcessMessages() override {}

  private:
    std::optional<std::string> file_;
    std::string title_;
};
