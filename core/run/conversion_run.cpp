#include "conversion_run.h"

#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <optional>

#include <unistd.h>

#include "conversion_view.h"
#include "display_text.h"
#include "entry_walk.h"
#include "export_guard.h"
#include "label_dictionary.h"
#include "output_file.h"
#include "table_file.h"
#include "txt_export.h"
#include "zelt_error.h"

namespace {

// Writes value in decimal at p and returns the end; p has room for ten digits.
char* WriteDecimal(char* p, std::uint32_t value) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) *p++ = digits[--n];
    return p;
}

// "[i/N]" written into a fixed buffer, so the entry loop allocates nothing for it.
class EntryStatus {
  public:
    std::string_view Format(std::uint32_t i, std::uint32_t count) {
        char* p = text_.data();
        *p++ = '[';
        p = WriteDecimal(p, i);
        *p++ = '/';
        p = WriteDecimal(p, count);
        *p++ = ']';
        return {text_.data(), static_cast<std::size_t>(p - text_.data())};
    }

  private:
    std::array<char, 24> text_{};
};

// The entry steps: panel 1, the row, the export's three lines, the progress and its turn.
class RunSink : public EntrySink {
  public:
    RunSink(ConversionView& view, Output& exportFile, const MappedFile& table, std::uint32_t count)
        : view_(view),
          export_(exportFile),
          table_(table),
          count_(count),
          textsReleased_(PageStart(
              std::min(kHeaderSize + std::size_t{count} * kEntrySize, table.Bytes().size()))) {
        table.PreferSmallPages();
    }

    void Take(const EntryRef& entry) override {
        const std::uint32_t i = entry.index + 1;
        if (i % kReleaseEvery == 0) ReleaseWalked(entry);
        view_.SetStatusText(1, status_.Format(i, count_));
        DecodeDisplayText(entry.text, display_);
        view_.AddRow(entry.label, display_);
        WriteTxtEntry(export_, entry.label, entry.text);
        view_.SetProgress(static_cast<std::int32_t>(i));
    }

  private:
    static constexpr std::uint32_t kReleaseEvery = 1u << 12;

    // The rows keep their own copies, so the pages already walked need not stay resident
    // beside them: the window's memory then grows by the rows alone. Each range is released
    // once, in whole pages from where the last release ended; a text stored out of order is
    // read again from the file if a released page holds it.
    void ReleaseWalked(const EntryRef& entry) {
        ReleaseUpTo(recordsReleased_, kHeaderSize + std::size_t{entry.index} * kEntrySize);
        ReleaseUpTo(textsReleased_, entry.offset);
    }

    // released is a page start (the mapping starts on one); it moves to end's page start.
    void ReleaseUpTo(std::size_t& released, std::size_t end) const {
        const std::string_view bytes = table_.Bytes();
        end = PageStart(std::min(end, bytes.size()));
        if (end <= released) return;
        table_.Release(bytes.substr(released, end - released));
        released = end;
    }

    std::size_t PageStart(std::size_t offset) const { return offset / page_ * page_; }

    ConversionView& view_;
    Output& export_;
    const MappedFile& table_;
    std::uint32_t count_;
    EntryStatus status_;
    std::string display_;
    std::size_t page_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t recordsReleased_ = 0;
    std::size_t textsReleased_ = 0;
};

// What a run has opened, so the closing steps close exactly that.
struct OpenFiles {
    std::optional<TableFile> table;
    std::optional<FileOutput> exportFile;
};

// From opening the table to the last entry.
void RunSteps(ConversionView& view, LabelDictionary& labels, const std::string& tablePath,
              const RunSettings& settings, OpenFiles& files) {
    files.table.emplace(tablePath, LockMode::Exclusive);
    const StringTable& table = files.table->ReadHeader();
    view.SetStatusText(0, "Total Records: " + std::to_string(table.Count()));
    table.CheckRecordCount();
    view.SetProgress(static_cast<std::int32_t>(kHeaderSize));
    view.ResetProgress(static_cast<std::int32_t>(table.Count()));

    // The run is synchronous: a list another program holds fails it at once, where waiting
    // would leave the window unanswering.
    labels.Load(settings.labelListPath, LockMode::Shared);
    labels.BuildIndex(view);

    const std::string exportPath = settings.exportDirectory + ExportFileName(tablePath);
    ExportGuard inputs;
    inputs.Add(tablePath, "the table");
    inputs.Add(settings.labelListPath, "the label list");
    inputs.Check(exportPath);
    // The window cannot be interrupted while an open waits: a FIFO nobody reads fails it.
    files.exportFile.emplace(exportPath, FileOutput::Mode::ReplaceNow);
    RunSink sink(view, *files.exportFile, files.table->File(), table.Count());
    WalkEntries(table, labels, sink);
}

std::exception_ptr AsRunError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return std::make_exception_ptr(ZeltError::Of(ErrorKind::OutOfMemory));
    } catch (...) {
        return std::current_exception();
    }
}

// One closing step: on the way out of a failure its own failure is dropped (the first wins).
template <typename Step>
void Closing(std::exception_ptr& failure, Step&& step) {
    try {
        step();
    } catch (...) {
        if (!failure) failure = AsRunError(std::current_exception());
    }
}

// The run's steps and its closing steps; the first failure, if any. The files are gone by the
// return, their buffers with them, so the completion message does not hold on to them.
std::exception_ptr RunAndClose(ConversionView& view, LabelDictionary& labels,
                               const std::string& tablePath, const RunSettings& settings) {
    OpenFiles files;
    std::exception_ptr failure;
    try {
        RunSteps(view, labels, tablePath, settings, files);
    } catch (...) {
        failure = AsRunError(std::current_exception());
    }
    Closing(failure, [&] {
        if (files.exportFile) files.exportFile->Commit();
    });
    Closing(failure, [&] { view.SetStatusText(1, ""); });
    Closing(failure, [&] { view.SetProgress(0); });
    Closing(failure, [&] { view.SetBusy(false); });
    Closing(failure, [&] {
        if (files.table) files.table->Close();
    });
    return failure;
}

}  // namespace

RunSettings RunSettings::ForToolDirectory(const std::string& toolDirectory) {
    return {toolDirectory + "Projects/LabelNames.list", toolDirectory + "Parsed/"};
}

std::string ExportFileName(std::string_view inputPath) {
    const std::size_t slash = inputPath.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? inputPath : inputPath.substr(slash + 1);
    return std::string(name) + ".txt";
}

void RunConversion(ConversionView& view, LabelDictionary& labels,
                   const std::string& dialogDirectory, const RunSettings& settings) {
    try {
        const std::optional<std::string> chosen = view.ChooseFile(dialogDirectory);
        if (!chosen) return;
        view.ClearView();
        view.SetBusy(true);
        if (const std::exception_ptr failure = RunAndClose(view, labels, *chosen, settings))
            std::rethrow_exception(failure);
        view.ShowDone();
    } catch (const std::bad_alloc&) {
        throw ZeltError::Of(ErrorKind::OutOfMemory);
    }
}

void RunConversion(ConversionView& view, LabelDictionary& labels,
                   const std::string& toolDirectory) {
    RunConversion(view, labels, toolDirectory, RunSettings::ForToolDirectory(toolDirectory));
}
