/*
 * Gives the conversion tests a view that records what it is told, a scratch directory, and helpers
 * that build tables, read files back and probe locks. A test typically writes its inputs into a
 * TempToolDir and passes that with a RecordingView to Convert, which runs the conversion there.
 * The view's logged calls all go through Log, so their order is kept in one list. Tables are built
 * with StringTableWriter.
 */
#include "run_fixtures.h"

#include "conversion_run.h"
#include "label_dictionary.h"
#include "label_hash.h"
#include "string_table_writer.h"
#include "zelt_error.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Answers with the file given to the constructor; without one the result is empty, as if nothing
// had been chosen.
std::optional<std::string> RecordingView::ChooseFile(const std::string& startDirectory) {
    Log("ChooseFile(" + startDirectory + ")");
    return file_;
}

// The rows are emptied before the call is logged, so an onCall hook already sees the new state.
// AddRow and SetTitle keep the same order.
void RecordingView::ClearView() {
    rows.clear();
    Log("ClearView");
}

void RecordingView::SetBusy(bool busy) {
    Log(busy ? "SetBusy(1)" : "SetBusy(0)");
}

void RecordingView::SetStatusText(int panel, std::string_view text) {
    Log("SetStatusText(" + std::to_string(panel) + "," + std::string(text) + ")");
}

void RecordingView::SetProgress(std::int32_t position) {
    Log("SetProgress(" + std::to_string(position) + ")");
}

void RecordingView::ResetProgress(std::int32_t maximum) {
    Log("ResetProgress(" + std::to_string(maximum) + ")");
}

// The log joins the two texts with '|' unescaped, so a text holding that character is ambiguous
// there; rows keeps the pair apart.
void RecordingView::AddRow(std::string_view labelText, std::string_view displayText) {
    rows.emplace_back(labelText, displayText);
    Log("AddRow(" + std::string(labelText) + "|" + std::string(displayText) + ")");
}

void RecordingView::ShowDone() {
    Log("ShowDone");
}

void RecordingView::SetTitle(const std::string& title) {
    title_ = title;
    Log("SetTitle(" + title + ")");
}

// The call is stored before the hook runs, so the hook finds it as the last element of calls. An
// unset hook must be skipped, since calling an empty std::function throws.
void RecordingView::Log(std::string call) {
    calls.push_back(std::move(call));
    if (onCall) onCall(calls.back());
}

// An empty TMPDIR counts as unset. mkdtemp replaces the X characters in place, so it needs a
// writable string, and pattern then holds the real name.
TempToolDir::TempToolDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zelt-tool-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    // Canonical, as a program finds its own directory: paths in messages then compare equal.
    path_ = std::filesystem::canonical(pattern).string() + "/";
    std::filesystem::create_directory(path_ + "Projects");
    std::filesystem::create_directory(path_ + "Parsed");
}

// With an error_code, a failed removal is reported there and not thrown; an exception leaving a
// destructor would end the test program.
TempToolDir::~TempToolDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempToolDir::ExportPath(std::string_view tableName) const {
    return path_ + "Parsed/" + std::string(tableName) + ".txt";
}

std::string TempToolDir::Write(const std::string& relativePath, std::string_view bytes) const {
    const std::string path = path_ + relativePath;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

// The dictionary is new for each call, so no labels carry over between runs. Only a ZeltError
// becomes text; other exceptions reach the test.
std::string Convert(RecordingView& view, const TempToolDir& dir) {
    LabelDictionary labels;
    try {
        RunConversion(view, labels, dir.Path());
        return "";
    } catch (const ZeltError& e) {
        return e.what();
    }
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    // For an empty file this sets the fail bit on content, but str() still gives "", so an empty
    // file differs from one that cannot be opened.
    content << in.rdbuf();
    return content.str();
}

bool CanLockExclusively(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // flock locks belong to the open file description, so this fresh open conflicts even with a
    // lock held elsewhere in the same process. LOCK_NB makes a conflict fail at once instead of
    // waiting.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return locked;
}

std::string FallbackText(std::uint32_t hash) {
    return "0x" + PlainDigits(hash);
}

// The count is set without adding entries, so a test can state 5 records with none behind the
// header.
std::string MakeTableHeader(std::uint32_t recordCount, std::string_view signature) {
    StringTableWriter writer(signature);
    writer.SetRecordCount(recordCount);
    return writer.Bytes();
}

// Entries go in as given, in order and with repeated hashes kept, so tests can build unusual
// tables.
std::string MakeTable(const std::vector<TextEntry>& entries) {
    StringTableWriter writer;
    for (const TextEntry& e : entries) writer.Add(e.hash, e.text);
    return writer.Bytes();
}
