#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entry_walk.h"

class Output;

// Remarks for the user, such as entries left out: "entry N: ...", the table for the caller to
// name. The first kKept are kept, in entry order, and the rest only counted: a table whose
// every text is left out would otherwise take more memory in notes than in texts.
class ExportNotes {
  public:
    static constexpr std::size_t kKept = 100;

    void Add(std::string note) {
        if (kept_.size() < kKept)
            kept_.push_back(std::move(note));
        else
            ++more_;
    }
    void Append(ExportNotes&& later) {  // later's notes come after these
        for (std::string& note : later.kept_) Add(std::move(note));
        more_ += later.more_;
        later.Clear();
    }
    void Clear() {
        kept_.clear();
        more_ = 0;
    }
    const std::vector<std::string>& Kept() const { return kept_; }
    std::uint64_t More() const { return more_; }  // notes beyond the kept ones
    bool operator==(const ExportNotes&) const = default;

  private:
    std::vector<std::string> kept_;
    std::uint64_t more_ = 0;
};

// What a format knows of the table it writes.
struct FormatContext {
    std::string tableName;  // the table's file name, for locations such as "t.ZELT:3"
    ExportNotes* notes;
    // The sink formats one chunk of entries of a larger export (see ExportEntries): its entries
    // alone, with what depends on the entries before them left to Settle.
    bool chunk = false;
    std::uint32_t entries = 0;  // the most the whole export has, where known: room to reserve
};

// A sink that writes one export format: Begin() writes what precedes the first entry (a
// header, "["), Take() each entry, Finish() what follows the last one; Flush() hands on what
// the sink has gathered so far.
class FormatSink : public EntrySink {
  public:
    virtual void Begin() {}
    virtual void Flush() {}
    virtual void Finish() { Flush(); }
    // Called on each chunk's sink in entry order, with the chunk's bytes, before they are
    // written: previous is the sink of the chunk before (nullptr for the first), whose state
    // this one takes on.
    virtual void Settle(FormatSink* previous, std::string& bytes) {
        (void)previous;
        (void)bytes;
    }
};

struct ExportFormat {
    std::string_view name;  // as --format takes it, and the exported file's extension
    std::string_view summary;
    std::unique_ptr<FormatSink> (*make)(Output& out, const FormatContext& context);
};

// Every format, in the order help lists them; a new format is one row here.
const std::vector<ExportFormat>& ExportFormats();
const ExportFormat* FindExportFormat(std::string_view name);
