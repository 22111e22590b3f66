#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion_view.h"

// A view that logs every call of a run, in order, as text such as "SetStatusText(1,[2/3])".
// ProcessMessages is not logged; its turns are counted with the title each turn saw.
class RecordingView : public ConversionView {
  public:
    explicit RecordingView(std::optional<std::string> file = std::nullopt,
                           std::string title = "Main")
        : file_(std::move(file)), title_(std::move(title)) {}

    std::optional<std::string> ChooseFile(const std::string& startDirectory) override;
    void ClearView() override;
    void SetBusy(bool busy) override;
    void SetStatusText(int panel, std::string_view text) override;
    void SetProgress(std::int32_t position) override;
    void ResetProgress(std::int32_t maximum) override;
    void AddRow(std::string_view labelText, std::string_view displayText) override;
    void ShowDone() override;
    std::string Title() const override { return title_; }
    void SetTitle(const std::string& title) override;
    void ProcessMessages() override { titlesAtTurns.push_back(title_); }

    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::string>> rows;
    std::vector<std::string> titlesAtTurns;
    std::function<void(const std::string& call)> onCall;  // runs after each logged call

  private:
    void Log(std::string call);
    std::optional<std::string> file_;
    std::string title_;
};

// A fresh tool directory with Projects/ and Parsed/, removed again on destruction.
class TempToolDir {
  public:
    TempToolDir();
    ~TempToolDir();
    TempToolDir(const TempToolDir&) = delete;
    TempToolDir& operator=(const TempToolDir&) = delete;

    const std::string& Path() const { return path_; }  // ends in '/'
    std::string ListPath() const { return path_ + "Projects/LabelNames.list"; }
    std::string ExportPath(std::string_view tableName) const;
    // Writes bytes to Path() + relativePath (creating its directories) and returns the path.
    std::string Write(const std::string& relativePath, std::string_view bytes) const;
    void WriteList(std::string_view bytes) const { Write("Projects/LabelNames.list", bytes); }

  private:
    std::string path_;
};

// Runs the window's conversion in dir with an empty label dictionary: the error message, or ""
// when it succeeded.
std::string Convert(RecordingView& view, const TempToolDir& dir);

// The whole content of a file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// True when an exclusive, non-blocking flock on path succeeds (and is let go at once).
bool CanLockExclusively(const std::string& path);

// A string table: header, entries, then the texts, each stored once with its NUL.
struct TextEntry {
    std::uint32_t hash;
    std::string text;
};
std::string MakeTable(const std::vector<TextEntry>& entries);
// The fallback label text of a hash: "0x" and its eight digits.
std::string FallbackText(std::uint32_t hash);

// A header alone, stating recordCount entries.
std::string MakeTableHeader(std::uint32_t recordCount, std::string_view signature = "ZELT");
