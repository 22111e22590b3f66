#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// What went wrong, as far as a front end needs to tell the cases apart.
enum class ErrorKind {
    CannotOpen,           // an input could not be opened, locked or read (errno)
    ShortHeader,          // a table shorter than its 8-byte header
    RecordCountTooLarge,  // a record count at or above the limit (number: the count)
    EntryBeyondEnd,       // an entry whose 8 bytes lie past the end (entry, offset, number: count)
    TableCut,             // a mapped table that another program cut short while it was read
    InputTooLarge,        // a stream input beyond the cap (number: the cap in bytes)
    EmptyLabelList,       // a label list without lines
    LabelListTooLarge,    // a label list beyond what its 32-bit line slices can address
    ExportFailed,         // the text export could not be created, written or closed (errno)
    WriteFailed,          // any other output could not be written (errno)
    OutOfMemory,
    BadInput,  // content that cannot be used (detail; line or entry where known)
};

// The one error type of the core. It carries the facts; the front ends render them: the
// window and zelt2txt with the texts users know (WindowText), zelt as "FILE: message".
class ZeltError : public std::runtime_error {
  public:
    struct Facts {
        ErrorKind kind = ErrorKind::BadInput;
        std::string path;                     // the file it is about; empty when none
        int error = 0;                        // errno, where the system said no
        std::optional<std::uint64_t> entry;   // 0-based entry index, where one applies
        std::optional<std::uint64_t> offset;  // byte offset in the file, where one applies
        std::optional<std::uint64_t> line;    // 1-based line in a text input, where one applies
        std::uint64_t number = 0;             // the count or cap the kind names
        std::string detail;                   // what is wrong, for BadInput
    };

    explicit ZeltError(Facts facts);

    const Facts& facts() const { return facts_; }
    ErrorKind kind() const { return facts_.kind; }
    const std::string& path() const { return facts_.path; }

    // An error that needs no more than its kind, the file and the count or cap it names.
    static ZeltError Of(ErrorKind kind, std::string path = {}, std::uint64_t number = 0);
    static ZeltError CannotOpen(std::string path, int error);
    static ZeltError Export(std::string path, int error);
    static ZeltError Write(std::string path, int error);
    static ZeltError Bad(std::string path, std::string detail);
    static ZeltError BadAtLine(std::string path, std::uint64_t line, std::string detail);
    static ZeltError BadAtEntry(std::string path, std::uint64_t entry, std::string detail);

  private:
    static std::string RenderWindowText(const Facts& facts);
    Facts facts_;
};

// The message the window shows and zelt2txt prints: "Cannot open file "<path>". <reason>",
// "Range check error", "File access denied" and the other texts users and scripts know.
std::string WindowText(const ZeltError& error);

// The message of zelt: "FILE: message", "FILE:LINE: message", or "FILE: entry N (offset O):
// message"; only the message when the error is about no file.
std::string CommandLineText(const ZeltError& error);

// The error display's rule: a full stop is appended when the message is not empty and its
// last character's code is above that of '.', so "abc" gets one and "abc)" or "abc " does not.
std::string WithFullStop(std::string_view message);

// The system's text for an errno, without the trailing blanks or full stops messages add.
std::string ReasonText(int error);
