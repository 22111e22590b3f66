/*
 * Builds the errors of the core and turns their facts into two wordings. The factories fill only
 * the facts their case needs and hand them to the constructor, which renders the window's text at
 * once and keeps it as what(); WindowText() just returns it. CommandLineText() works from the
 * stored facts instead and puts the file, line or entry in front of its message. The two switches
 * over the kinds stand side by side, so a new kind needs a case in both.
 */
#include "zelt_error.h"

#include <cerrno>
#include <cstring>

#include "string_table.h"

namespace {

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// A byte count as people write it: "4 GiB", "64 MiB", "1000 bytes".
std::string SizeText(std::uint64_t bytes) {
    static constexpr struct {
        std::uint64_t size;
        const char* unit;
    } kUnits[] = {
        {1ull << 40, "TiB"}, {1ull << 30, "GiB"}, {1ull << 20, "MiB"}, {1ull << 10, "KiB"}};
    // Largest unit first, and only one that divides exactly, so nothing is rounded: 1.5 GiB gives
    // "1536 MiB" and 1536 gives "1536 bytes". The size test keeps 0 from matching TiB; it gives "0
    // bytes".
    for (const auto& unit : kUnits) {
        if (bytes >= unit.size && bytes % unit.size == 0)
            return std::to_string(bytes / unit.size) + " " + unit.unit;
    }
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// The export's messages by errno, as users of the window know them.
std::string ExportText(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return "Invalid filename";
        case EMFILE:
        case ENFILE:
            return "Too many open files";
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return "File access denied";
        default:
            return "I/O error " + std::to_string(error);
    }
}

}  // namespace

// what() carries the window's text, so a plain std::exception handler shows the same.
ZeltError::ZeltError(Facts facts)
    : std::runtime_error(RenderWindowText(facts)), facts_(std::move(facts)) {}

// The texts read number as a count for RecordCountTooLarge and as a cap in bytes for
// InputTooLarge.
ZeltError ZeltError::Of(ErrorKind kind, std::string path, std::uint64_t number) {
    Facts facts;
    facts.kind = kind;
    facts.path = std::move(path);
    facts.number = number;
    return ZeltError(std::move(facts));
}

// The errno value comes in as an argument, since errno itself may change before the error is
// built.
ZeltError ZeltError::CannotOpen(std::string path, int error) {
    Facts facts;
    facts.kind = ErrorKind::CannotOpen;
    facts.path = std::move(path);
    facts.error = error;
    return ZeltError(std::move(facts));
}

ZeltError ZeltError::Export(std::string path, int error) {
    Facts facts;
    facts.kind = ErrorKind::ExportFailed;
    facts.path = std::move(path);
    facts.error = error;
    return ZeltError(std::move(facts));
}

ZeltError ZeltError::Write(std::string path, int error) {
    Facts facts;
    facts.kind = ErrorKind::WriteFailed;
    facts.path = std::move(path);
    facts.error = error;
    return ZeltError(std::move(facts));
}

ZeltError ZeltError::Bad(std::string path, std::string detail) {
    Facts facts;
    facts.kind = ErrorKind::BadInput;
    facts.path = std::move(path);
    facts.detail = std::move(detail);
    return ZeltError(std::move(facts));
}

ZeltError ZeltError::BadAtLine(std::string path, std::uint64_t line, std::string detail) {
    Facts facts;
    facts.kind = ErrorKind::BadInput;
    facts.path = std::move(path);
    facts.line = line;
    facts.detail = std::move(detail);
    return ZeltError(std::move(facts));
}

// Leaves offset unset, so the command line names the entry alone.
ZeltError ZeltError::BadAtEntry(std::string path, std::uint64_t entry, std::string detail) {
    Facts facts;
    facts.kind = ErrorKind::BadInput;
    facts.path = std::move(path);
    facts.entry = entry;
    facts.detail = std::move(detail);
    return ZeltError(std::move(facts));
}

// Called while the base class is being built, before facts_ is set, so it is static and works on
// its argument.
std::string ZeltError::RenderWindowText(const Facts& f) {
    switch (f.kind) {
        case ErrorKind::CannotOpen:
            return "Cannot open file " + Quoted(f.path) + ". " + ReasonText(f.error);
        case ErrorKind::ShortHeader:
            return "The file is shorter than a string table header (8 bytes)";
        case ErrorKind::RecordCountTooLarge:
            return "Range check error";
        case ErrorKind::EntryBeyondEnd:
            // Counted from 1 here: index 4 reads "Entry 5", while CommandLineText() prints the
            // index itself.
            return "Entry " + std::to_string(f.entry.value_or(0) + 1) + " of " +
                   std::to_string(f.number) + " lies beyond the end of the file";
        case ErrorKind::TableCut:
            return "The file " + Quoted(f.path) + " was cut short while it was read";
        case ErrorKind::InputTooLarge:
            return "Cannot read file " + Quoted(f.path) + ". It is larger than " +
                   SizeText(f.number) + ", the limit for input that is not a regular file";
        case ErrorKind::EmptyLabelList:
            return "List index out of bounds (0)";
        case ErrorKind::LabelListTooLarge:
            return "The label list " + Quoted(f.path) + " is larger than 4 GiB";
        case ErrorKind::ExportFailed:
            return ExportText(f.error);
        case ErrorKind::WriteFailed:
            return "Cannot write file " + Quoted(f.path) + ". " + ReasonText(f.error);
        case ErrorKind::OutOfMemory:
            return "Out of memory";
        case ErrorKind::BadInput:
            // Line and entry are left out here; only CommandLineText() shows them.
            return f.path.empty() ? f.detail : f.path + ": " + f.detail;
    }
    // Reached only by a value that is none of the enumerators. With no default case, compilers can
    // warn when a new kind lacks its text.
    return f.detail;
}

std::string WindowText(const ZeltError& error) {
    return error.what();
}

std::string CommandLineText(const ZeltError& error) {
    const ZeltError::Facts& f = error.facts();
    std::string message;
    switch (f.kind) {
        case ErrorKind::CannotOpen:
            // The window shows the system's text, as it always did; here the lock is named.
            message = "cannot open: " + (f.error == EWOULDBLOCK
                                             ? std::string("another program has it locked")
                                             : ReasonText(f.error));
            break;
        case ErrorKind::ShortHeader:
            message = "shorter than a string table header (8 bytes)";
            break;
        case ErrorKind::RecordCountTooLarge:
            // The limit itself is refused, so the highest count named is 0x20000000 - 1 =
            // 536870911.
            message = "record count " + std::to_string(f.number) + " is too large (at most " +
                      std::to_string(kRecordCountLimit - 1) + ")";
            break;
        case ErrorKind::EntryBeyondEnd:
            // The entry and its offset are put in front below, so the message starts with the
            // verb.
            message =
                "lies beyond the end of the file (record count " + std::to_string(f.number) + ")";
            break;
        case ErrorKind::TableCut:
            message = "was cut short by another program while it was read";
            break;
        case ErrorKind::InputTooLarge:
            message = "larger than " + SizeText(f.number) +
                      ", the limit for input that is not a regular file";
            break;
        case ErrorKind::EmptyLabelList:
            message = "the label list has no lines";
            break;
        case ErrorKind::LabelListTooLarge:
            message = "the label list is larger than 4 GiB";
            break;
        // Both kinds give the system's reason here; the window shortens an export's errno to its
        // own few texts.
        case ErrorKind::ExportFailed:
        case ErrorKind::WriteFailed:
            message = "cannot write: " + ReasonText(f.error);
            break;
        case ErrorKind::OutOfMemory:
            message = "out of memory";
            break;
        case ErrorKind::BadInput:
            message = f.detail;
            break;
    }
    // Index 5 in t.zelt, at offset 8 + 5 * 8 = 48, gives "t.zelt: entry 5 (offset 48): " and then
    // the message; with an empty path it starts at "entry".
    std::string where = f.path;
    if (f.line) where += ":" + std::to_string(*f.line);
    if (f.entry) {
        if (!where.empty()) where += ": ";
        where += "entry " + std::to_string(*f.entry);
        if (f.offset) where += " (offset " + std::to_string(*f.offset) + ")";
    }
    return where.empty() ? message : where + ": " + message;
}

std::string WithFullStop(std::string_view message) {
    std::string shown(message);
    // Compared unsigned, or the bytes of UTF-8 letters, 0x80 and up, would count as negative where
    // char is signed and get no full stop.
    if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') shown += '.';
    return shown;
}

std::string ReasonText(int error) {
    char buffer[256];
    // The GNU strerror_r returns a pointer that need not point into buffer, so its result is read
    // and not the buffer.
    std::string reason = strerror_r(error, buffer, sizeof buffer);
    while (!reason.empty() && (reason.back() == ' ' || reason.back() == '.')) reason.pop_back();
    return reason;
}
