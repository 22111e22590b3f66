// The whole conversion run on an arbitrary table and label list, in a temporary tool directory.
// The outcome (message, rows, export bytes) is predicted from the bytes and compared.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_run.h"
#include "conversion_view.h"
#include "label_dictionary.h"
#include "label_hash.h"
#include "reference.h"
#include "run_input.h"
#include "zelt_error.h"

namespace {

namespace fs = std::filesystem;

// Set once by MakeToolDir before the first input; each input then overwrites the same files in it.
fs::path g_toolDir;

void RemoveToolDir() {
    // With an error_code, a failed removal is ignored instead of thrown out of the exit handler,
    // which would end in std::terminate.
    std::error_code ignored;
    fs::remove_all(g_toolDir, ignored);
}

void MakeToolDir() {
    for (const char* base : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(base) + "/zelt-fuzz-XXXXXX";
        // mkdtemp writes the real name over the X's in pattern itself, so pattern holds the
        // created path afterwards. /tmp is tried only when /dev/shm fails.
        if (mkdtemp(pattern.data()) != nullptr) {
            g_toolDir = pattern;
            break;
        }
    }
    if (g_toolDir.empty()) std::abort();
    fs::create_directory(g_toolDir / "Parsed");
    fs::create_directory(g_toolDir / "Projects");
    std::atexit(RemoveToolDir);
}

void WriteFile(const fs::path& path, std::string_view bytes) {
    // Truncation matters because the path is reused: without it, a short input could keep the tail
    // of a longer one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

// nullopt means that the file could not be opened, which the caller must tell apart from an export
// that is empty.
std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads four bytes, highest first: 00 00 01 02 gives 258. Nothing is checked here, so the caller
// must know that offset + 4 lies within bytes.
std::uint32_t U32(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + k]);
    return value;
}

// Keeps what the run reports for comparison afterwards. Labels and displays are copied and stay
// parallel, one of each per row, and ShowDone is counted rather than flagged so that a second call
// is noticed.
class RecordingView : public NullConversionView {
  public:
    using NullConversionView::NullConversionView;
    void SetBusy(bool busy) override { busy_ = busy; }
    void AddRow(std::string_view label, std::string_view display) override {
        labels.emplace_back(label);
        displays.emplace_back(display);
    }
    void ShowDone() override { ++doneCount; }
    bool Busy() const { return busy_; }

    std::vector<std::string> labels;
    std::vector<std::string> displays;
    int doneCount = 0;

  private:
    bool busy_ = false;
};

// The outcome the run must have. rows counts the entries delivered before any failure, and
// exportOpened may be true together with a message, as a run that fails at an entry still leaves a
// partial export.
struct Expected {
    std::string message;  // empty: success
    std::uint32_t rows = 0;
    bool exportOpened = false;
};

// The order of the tests decides which message wins: a table with too large a count and an empty
// list must report the range error. The first three failures expect no rows and no export.
Expected Predict(std::string_view table, std::string_view list) {
    if (table.size() < 8) return {"The file is shorter than a string table header (8 bytes)"};
    const std::uint32_t count = U32(table, 4);
    if (count >= 0x20000000u) return {"Range check error"};
    if (reference::SplitLines(list).empty()) return {"List index out of bounds (0)"};
    // Only complete 8-byte entries count. A table of 30 bytes with a count of 5 has 22 / 8 = 2 of
    // them, so the message names entry 3 and two rows are expected. The size test above keeps the
    // subtraction from wrapping.
    const std::uint64_t whole = (table.size() - 8) / 8;
    if (whole >= count) return {"", count, true};
    const auto first = static_cast<std::uint32_t>(whole + 1);
    return {"Entry " + std::to_string(first) + " of " + std::to_string(count) +
                " lies beyond the end of the file",
            first - 1, true};
}

// offset counts from the start of the file, not from the end of the entries. An offset past the
// end gives an empty text, and a text without a NUL runs to the end of the file.
std::string EntryText(std::string_view table, std::uint32_t offset) {
    if (offset >= table.size()) return {};
    const std::string_view rest = table.substr(offset);
    return std::string(rest.substr(0, rest.find('\0')));
}

std::string ExpectedExport(std::string_view table, std::string_view list, std::uint32_t rows) {
    const std::vector<std::string_view> lines = reference::SplitLines(list);
    std::vector<std::uint32_t> hashes;
    for (std::string_view line : lines) hashes.push_back(HashLabel(line));
    std::string out;
    for (std::uint32_t i = 0; i < rows; ++i) {
        // Entry i holds its hash at 8 + 8 * i and its text offset four bytes later, so entry 1 has
        // them at 16 and 20. Predict's row count keeps both reads inside the table.
        const std::uint32_t hash = U32(table, 8 + 8 * std::size_t{i});
        std::string label = reference::Hex8("0x", hash);
        // The first line with the hash wins. The last line is left out of the search, so a hash
        // that only it has keeps the hexadecimal form.
        for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
            if (hashes[k] == hash) {
                label = std::string(lines[k]);
                break;
            }
        }
        out += "[" + label + "]\r\n" + EntryText(table, U32(table, 12 + 8 * std::size_t{i})) +
               "\r\n\r\n";
    }
    return out;
}

// flock locks belong to the open file, so this separate open conflicts with a lock the run still
// holds, even within one process. LOCK_NB makes that a failure instead of a wait, and close drops
// the lock taken here.
bool TableUnlocked(const fs::path& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MakeToolDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const RunInput input = SplitRunInput({reinterpret_cast<const char*>(data), size});
    const fs::path table = g_toolDir / "t.ZELT";
    const fs::path exported = g_toolDir / "Parsed" / "t.ZELT.txt";
    WriteFile(table, input.table);
    WriteFile(g_toolDir / "Projects" / "LabelNames.list", input.list);
    std::error_code ignored;
    // An export left by the previous input would otherwise pass for one that this run opened.
    fs::remove(exported, ignored);

    RecordingView view(table.string());
    LabelDictionary labels;
    std::string message;
    try {
        RunConversion(view, labels, g_toolDir.string() + "/");
    } catch (const ZeltError& error) {
        message = error.what();
        // An empty message stands for success below, so an error must not carry one.
        if (message.empty()) std::abort();
    }

    const Expected expected = Predict(input.table, input.list);
    if (message != expected.message) std::abort();
    // Checked after failures as well as successes: either way the run must clear the busy state
    // and release the table.
    if (view.Busy() || !TableUnlocked(table)) std::abort();
    if (view.doneCount != (message.empty() ? 1 : 0)) std::abort();
    if (view.labels.size() != expected.rows) std::abort();

    const std::optional<std::string> written = ReadFile(exported);
    // The file must exist exactly when predicted, even if it is empty because the table has no
    // entries.
    if (written.has_value() != expected.exportOpened) std::abort();
    if (written && *written != ExpectedExport(input.table, input.list, expected.rows)) std::abort();
    for (std::uint32_t i = 0; i < expected.rows; ++i) {
        const std::string text = EntryText(input.table, U32(input.table, 12 + 8 * std::size_t{i}));
        if (view.displays[i] != reference::DisplayText(text)) std::abort();
    }
    return 0;
}
