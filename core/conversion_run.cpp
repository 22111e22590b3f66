/*
 * Runs one conversion, from choosing a table to the completion message, showing each entry in the
 * view and writing it to a text export if one is wanted. RunConversion asks for the file, leaves
 * the work to RunSteps and then goes through the closing steps whether or not that work failed.
 * RunSteps locks the table, checks its header, loads the labels and calls ConvertEntries, which
 * looks up each entry's hash. The label list and its index are globals without a lock, so two runs
 * must not overlap.
 */
#include "conversion_run.h"

#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <optional>

#include "conversion_view.h"
#include "display_text.h"
#include "file_io.h"
#include "label_dictionary.h"
#include "string_table.h"
#include "zelt_error.h"

namespace {

// The label dictionary lives from one run to the next, as the window expects.
LabelNames gLabelNames;
// Find gives a line number that is used in gLabelNames, so the index must be rebuilt whenever the
// names are replaced.
LabelIndex gLabelIndex;

// Writes value in decimal at p and returns the end; p has room for ten digits.
char* WriteDecimal(char* p, std::uint32_t value) {
    char digits[10];
    int n = 0;
    // Digits come out lowest first, so 305 is stored as 5, 0, 3 and then copied in reverse.
    // Testing after the body makes zero come out as "0" rather than as nothing.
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
    // The returned view points into text_, so the next Format call overwrites it.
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
    // The longest text needs 23 characters: two numbers of ten digits, two brackets and a slash.
    std::array<char, 24> text_{};
};

std::string EntryBeyondEndMessage(std::uint32_t i, std::uint32_t count) {
    return "Entry " + std::to_string(i) + " of " + std::to_string(count) +
           " lies beyond the end of the file";
}

// What a run has opened, so the closing steps close exactly that.
struct OpenFiles {
    std::optional<LockedInputFile> table;
    std::optional<ExportWriter> exportFile;
};

// Table order is unrelated to list order, so each lookup would wait on memory three times
// (index slot, line slice, line bytes); hinting them a few entries ahead overlaps the waits.
class LookupPrefetcher {
  public:
    // bytes must hold at least a header, or the unsigned subtraction wraps; RunSteps checks this
    // first. A 30-byte file claiming 5 entries has (30 - 8) / 8 = 2 whole ones, so no hint reads
    // beyond entry 2.
    LookupPrefetcher(std::string_view bytes, std::uint32_t count)
        : bytes_(bytes),
          whole_(std::min<std::uint64_t>(count, (bytes.size() - kHeaderSize) / kEntrySize)) {}

    // Each stage needs the one before it. Entry 13 has its index slot hinted at i = 1, its line
    // slice at i = 5 and its line bytes at i = 9, which leaves four entries for each load to
    // arrive.
    void Ahead(std::uint64_t i) const {
        if (i + kSlotDistance <= whole_) gLabelIndex.Prefetch(HashOf(i + kSlotDistance));
        HintLine(i + kSliceDistance, &LabelNames::PrefetchSlice);
        HintLine(i + kBytesDistance, &LabelNames::PrefetchBytes);
    }

  private:
    static constexpr std::uint64_t kSlotDistance = 12;
    static constexpr std::uint64_t kSliceDistance = 8;
    static constexpr std::uint64_t kBytesDistance = 4;

    // i counts from 1 and must not exceed whole_; entry 1 starts right after the header.
    std::uint32_t HashOf(std::uint64_t i) const {
        return ReadU32BE(bytes_, kHeaderSize + static_cast<std::size_t>(i - 1) * kEntrySize);
    }
    void HintLine(std::uint64_t i, void (LabelNames::*hint)(std::size_t) const) const {
        if (i > whole_) return;
        const std::uint32_t line = gLabelIndex.Find(HashOf(i));
        if (line != LabelIndex::kNone) (gLabelNames.*hint)(line);
    }

    std::string_view bytes_;
    std::uint64_t whole_;  // entries whose 8 bytes lie inside the file
};

void ConvertEntries(ConversionView& view, std::string_view bytes, std::uint32_t count,
                    ExportWriter* exportFile) {
    EntryStatus status;
    std::string display;
    std::array<char, 10> fallback{};
    const LookupPrefetcher prefetcher(bytes, count);
    // count must be below kRecordCountLimit, as RunSteps ensures; with the largest 32-bit count, i
    // would wrap to 0 and the loop would not end.
    for (std::uint32_t i = 1; i <= count; ++i) {
        prefetcher.Ahead(i);
        const std::size_t at = kHeaderSize + std::size_t{i - 1} * kEntrySize;
        // The check is made per entry, so a table cut short still shows and exports the entries
        // before the cut. Entry 3 starts at 8 + 2 * 8 = 24 and needs a file of at least 32 bytes.
        if (bytes.size() < at + kEntrySize) throw ZeltError(EntryBeyondEndMessage(i, count));
        const std::uint32_t hash = ReadU32BE(bytes, at);
        const std::uint32_t offset = ReadU32BE(bytes, at + 4);
        const std::string_view text = ReadZString(bytes, offset);
        // fallback is reused for every entry, so label has to be used before the next lookup.
        const std::string_view label = LookupLabel(gLabelIndex, gLabelNames, hash, fallback);
        view.SetStatusText(1, status.Format(i, count));
        DecodeDisplayText(text, display);
        view.AddRow(label, display);
        if (exportFile) {
            exportFile->Write("[");
            exportFile->Write(label);
            exportFile->Write("]\r\n");
            // The export gets the raw bytes, not the decoded text. A text the decoder rejects is
            // an empty row in the view but is written here unchanged.
            exportFile->Write(text);
            exportFile->Write("\r\n\r\n");
        }
        view.SetProgress(static_cast<std::int32_t>(i));
    }
}

// Steps 5 to 13: from opening the table to the last entry.
void RunSteps(ConversionView& view, const std::string& tablePath, const RunSettings& settings,
              OpenFiles& files) {
    // The lock is requested without waiting, so a table locked elsewhere fails at once.
    files.table.emplace(tablePath, LockMode::Exclusive);
    const std::string_view bytes = files.table->Bytes();
    if (bytes.size() < kHeaderSize)
        throw ZeltError("The file is shorter than a string table header (8 bytes)");
    const std::uint32_t count = ReadU32BE(bytes, 4);
    // The total is shown before the limit check, so a refused count can still be seen in the
    // panel.
    view.SetStatusText(0, "Total Records: " + std::to_string(count));
    if (count >= kRecordCountLimit) throw ZeltError("Range check error");
    view.SetProgress(static_cast<std::int32_t>(kHeaderSize));
    view.ResetProgress(static_cast<std::int32_t>(count));

    // Dropping the old list first avoids holding both lists while the new one loads.
    gLabelNames = LabelNames();
    gLabelNames = LoadLabelNames(settings.labelListPath);
    BuildLabelIndex(gLabelNames, gLabelIndex, view);

    // Opening the export truncates an existing file, so it waits until the header has passed and
    // the labels are loaded.
    if (!settings.exportDirectory.empty())
        files.exportFile.emplace(settings.exportDirectory + ExportFileName(tablePath));
    ConvertEntries(view, bytes, count, files.exportFile ? &*files.exportFile : nullptr);
}

// Rethrowing is how the stored exception's type is found. Only bad_alloc is replaced; others are
// passed on as they are.
std::exception_ptr AsRunError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return std::make_exception_ptr(ZeltError("Out of memory"));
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

void RunConversion(ConversionView& view, const std::string& dialogDirectory,
                   const RunSettings& settings) {
    try {
        const std::optional<std::string> chosen = view.ChooseFile(dialogDirectory);
        // A cancelled dialog returns before the view is cleared or set busy, so the earlier
        // content stays.
        if (!chosen) return;
        view.ClearView();
        view.SetBusy(true);

        // Declared outside the inner try, so the files are still open when the closing steps run
        // after a failure.
        OpenFiles files;
        std::exception_ptr failure;
        try {
            RunSteps(view, *chosen, settings, files);
        } catch (...) {
            failure = AsRunError(std::current_exception());
        }
        // Close writes out what is still buffered, so after a failed run the export keeps the
        // entries written so far. A failure here counts as the run's failure if there was none
        // before, and ShowDone is then not reached.
        Closing(failure, [&] {
            if (files.exportFile) files.exportFile->Close();
        });
        Closing(failure, [&] { view.SetStatusText(1, ""); });
        Closing(failure, [&] { view.SetProgress(0); });
        Closing(failure, [&] { view.SetBusy(false); });
        Closing(failure, [&] {
            if (files.table) files.table->Close();
        });
        if (failure) std::rethrow_exception(failure);
        view.ShowDone();
    } catch (const std::bad_alloc&) {
        throw ZeltError("Out of memory");
    }
}

void RunConversion(ConversionView& view, const std::string& toolDirectory) {
    RunConversion(view, toolDirectory, RunSettings::ForToolDirectory(toolDirectory));
}
