#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "string_table.h"
#include "translation_formats.h"
#include "translation_rows.h"
#include "zeroed_array.h"

class LabelDictionary;
class Output;

// A row of a translation that names no entry of the template as it is.
struct MisplacedRow {
    enum class Kind { UnknownIndex, HashMismatch, SourceMismatch, Duplicate };
    Kind kind;
    std::uint64_t line;
    std::uint32_t index;
    std::uint32_t rowHash = 0;    // HashMismatch: what the row says
    std::uint64_t firstLine = 0;  // Duplicate: where the entry's first row is
};

// What is wrong with a row, for "FILE:LINE: message"; labels, when given, name the template's
// entry.
std::string MisplacedText(const MisplacedRow& row, const StringTable& table,
                          const LabelDictionary* labels);

// A template table and the translation rows placed on its entries. Every entry keeps its place,
// hash and order; an entry whose row has a non-empty translation (not marked fuzzy) gets it,
// every other entry keeps its text bytes.
class TablePack {
  public:
    // Throws ZeltError EntryBeyondEnd when the template's entry table is cut short.
    explicit TablePack(const StringTable& table);

    // Places row on its entry, or notes it as misplaced (the entry keeps what it had).
    void Place(const TranslationRow& row);
    // Places every row of a translation file: read in parts at once (parts, or one per core
    // for a large file when 0) where the format can cut it and no entry has two rows, else in
    // order. Throws the parser's ZeltError.
    void Read(const TranslationFormat& format, std::string_view bytes, const std::string& path,
              unsigned parts = 0);

    // Rows placed from several threads at once, each through its own Placer, for a
    // translation read in parts, their lines counted from their part's start. It gives up
    // (Failed()) at the first entry that two rows name: which row is first is then a matter of
    // order, and the caller places every row again, in order, after Reset().
    // A cache line or more each: placers of different threads must not share one.
    class alignas(64) Placer {
      public:
        explicit Placer(TablePack& pack) : pack_(pack) {}
        void Place(const TranslationRow& row);

      private:
        friend class TablePack;
        TablePack& pack_;
        std::vector<MisplacedRow> misplaced_;
        std::vector<std::uint32_t> claimed_;  // the entries placed, whose lines are the part's
        TextArena arena_;
        std::uint32_t translated_ = 0;
        bool changed_ = false;
    };
    bool Failed() const { return failed_.load(std::memory_order_relaxed); }
    // Takes in what the placers placed, in the order of the parts they read, each row's line
    // moved on by the lines before its part.
    void Gather(std::vector<Placer>& placers, const LinesBefore& before);
    // Forgets every row placed.
    void Reset();

    std::uint32_t Entries() const { return table_.Count(); }
    std::uint32_t Translated() const { return translated_; }
    const std::vector<MisplacedRow>& Misplaced() const { return misplaced_; }
    // True when some entry's text is no longer the template's.
    bool Changed() const { return changed_; }

    // The new table: the template's bytes as they are when nothing changed, else the template's
    // signature, count and entries over a pool that holds each distinct text once, in the order
    // of the entries that first have it. Throws ZeltError BadInput (naming path) when a text
    // offset would pass 0x7FFFFFFF, and ZeltError TableCut when the template was cut short
    // underneath.
    void WriteTo(Output& out, const std::string& path) const;
    // Reads a written table back; throws ZeltError BadInput (naming path) unless it is the
    // template's bytes (nothing changed) or gives every entry its hash and intended text, and
    // TableCut instead when the template was cut short underneath. done, when given, is told of
    // each range of bytes read and no longer needed.
    void CheckWritten(std::string_view bytes, const std::string& path,
                      const std::function<void(std::string_view)>& done = {}) const;

  private:
    // What is wrong with the entry a row names: an index the template lacks, another hash, or,
    // for a row without a hash that would change its entry, another text. Else nothing, entry
    // is the row's, and guarded tells that the row's source has the CSV export's formula guard.
    std::optional<MisplacedRow> Misfit(const TranslationRow& row, TableEntry& entry,
                                       bool& guarded) const;
    // Places a row on its entry (its translation unguarded, if guarded); false when the entry
    // already has a row.
    bool Claim(const TranslationRow& row, const TableEntry& entry, bool guarded, TextArena& arena,
               std::uint32_t& translated, bool& changed);
    std::string_view IntendedText(std::uint32_t index) const;
    // WriteTo's bytes, as far as the template's can be read.
    void WriteTable(Output& out, const std::string& path) const;

    // A translation's bytes; a null data: none.
    struct Text {
        const char* data;
        std::size_t size;
    };

    const StringTable& table_;
    ZeroedArray<Text> texts_;           // per entry: its translation
    ZeroedArray<std::uint32_t> lines_;  // per entry: the line of its row, 0 for none
    std::vector<MisplacedRow> misplaced_;
    std::deque<TextArena> arenas_;  // unescaped translations, and those whose LF became CR LF
    std::atomic<bool> failed_{false};
    std::uint32_t translated_ = 0;
    bool changed_ = false;
};
