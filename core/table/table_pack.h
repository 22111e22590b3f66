#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "string_table.h"
#include "translation_rows.h"

class LabelDictionary;
class Output;

// A row of a translation that names no entry of the template as it is.
struct MisplacedRow {
    enum class Kind { UnknownIndex, HashMismatch, Duplicate };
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

    std::uint32_t Entries() const { return table_.Count(); }
    std::uint32_t Translated() const { return translated_; }
    const std::vector<MisplacedRow>& Misplaced() const { return misplaced_; }
    // True when some entry's text is no longer the template's.
    bool Changed() const { return changed_; }

    // The new table: the template's bytes as they are when nothing changed, else the template's
    // signature, count and entries over a rebuilt pool holding each distinct text once. Throws
    // ZeltError BadInput (naming path) when a text offset would pass 0x7FFFFFFF.
    void WriteTo(Output& out, const std::string& path) const;
    // Reads a written table back; throws ZeltError BadInput (naming path) unless it is the
    // template's bytes (nothing changed) or gives every entry its hash and intended text.
    void CheckWritten(std::string_view bytes, const std::string& path) const;

  private:
    std::string_view IntendedText(std::uint32_t index) const;

    const StringTable& table_;
    std::vector<std::string_view> texts_;  // per entry: its translation; a null view: none
    std::vector<std::uint32_t> lines_;     // per entry: the line of its row, 0 for none
    std::vector<MisplacedRow> misplaced_;
    TextArena arena_;  // translations whose LF became CR LF
    std::uint32_t translated_ = 0;
    bool changed_ = false;
};
