#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export_formats.h"

class Output;

// A name with blanks goes between U+2068 and U+2069 in a reference, as gettext writes it, so
// that no part of it reads as a reference of its own.
inline constexpr std::string_view kIsolateStart = "\xE2\x81\xA8";
inline constexpr std::string_view kIsolateEnd = "\xE2\x81\xA9";

// Appends text as the body of a PO string (without its quotes): backslash, quote, LF and TAB
// escaped, other control characters as they are; CR LF written as LF alone, since PO texts
// carry no CR.
void AppendPoEscaped(std::string& out, std::string_view text);

// Why a text cannot go into a PO file as it is, or nullptr when it can: it must be valid UTF-8,
// hold no EOT (gettext's context separator), and every CR must begin a CR LF, with no LF alone
// beside them (pack brings the CR back).
const char* PoUnfitReason(std::string_view text);

// A set of msgctxt + msgid pairs, so that two entries never share both.
class PoContexts {
  public:
    // expected: how many pairs to make room for at the first one.
    explicit PoContexts(std::size_t expected = 0) : expected_(expected) {}
    // The pair's key: equal pairs have equal keys; distinct pairs that share one only cost a
    // needless suffix.
    static std::uint64_t Key(std::string_view context, std::string_view text);
    // label, or label with " #<index>" (and more if needed) when label + text is taken; key is
    // Key(label, text).
    std::string_view Unique(std::string_view label, std::string_view text, std::uint32_t index,
                            std::uint64_t key);
    std::string_view Unique(std::string_view label, std::string_view text, std::uint32_t index) {
        return Unique(label, text, index, Key(label, text));
    }
    // A cache hint for a later Unique with key.
    void Prefetch(std::uint64_t key) const;
    // Room for pairs pairs without growing.
    void Reserve(std::size_t pairs);

  private:
    bool Insert(std::uint64_t key);
    std::size_t expected_;
    std::vector<std::uint64_t> slots_;
    std::size_t used_ = 0;
    std::string context_;
};

// A PO file (or its template, pot): a header stating UTF-8, then per entry "#. hash 0x..",
// "#: <table>:<index>", msgctxt the label (made unique), msgid the text, msgstr empty. Entries
// with an empty text are left out, and so are texts PO cannot carry, each with a note.
// As a chunk's sink it writes each label as it is and makes them unique in Settle.
class PoExportSink : public FormatSink {
  public:
    PoExportSink(Output& out, const FormatContext& context, bool templateFile);
    void Begin() override;
    void Take(const EntryRef& entry) override;
    void Flush() override;
    void Settle(FormatSink* previous, std::string& bytes) override;

  private:
    // An entry of a chunk whose msgctxt is still to be made unique.
    struct Pending {
        std::string_view label;  // a list line; empty when it is the hash's fallback text
        std::string_view text;
        std::uint64_t key;  // of label and text, worked out beside the chunk
        std::uint32_t hash;
        std::uint32_t index;
        std::size_t begin, end;  // the label's bytes inside the chunk's output
    };

    Output& out_;
    FormatContext context_;
    bool templateFile_;
    std::string tableName_;
    std::string referenceName_;  // the name as the '#:' lines give it
    std::unique_ptr<PoContexts> contexts_;
    std::vector<Pending> pending_;
    std::string buffer_;
    std::size_t flushed_ = 0;  // bytes handed to out_ so far
};
