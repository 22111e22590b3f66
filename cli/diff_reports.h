#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diff_jobs.h"
#include "table_diff.h"
#include "zelt_error.h"

class StringTable;

// "A added, R removed, C changed, M moved", as the summary lines give them.
std::string Counts(const TableDiff& diff);

// Writes the changes of one compared table, as text or JSON.
class DiffWriter {
  public:
    DiffWriter(bool json, bool listMoves) : json_(json), listMoves_(listMoves) {}

    std::string Write(const DiffJob& job, const DiffOutcome& outcome, const StringTable* oldTable,
                      const StringTable* newTable) const;
    // The entry of a table that failed; the errors themselves go to standard error.
    std::string WriteFailed(const DiffJob& job, const std::vector<ZeltError>& errors) const;

  private:
    static std::string_view TextOf(const StringTable* table, std::uint32_t index);
    std::size_t SizeEstimate(const TableDiff& diff, const StringTable* oldTable,
                             const StringTable* newTable) const;
    static std::string ValidOrEscaped(const std::string& message);
    void WriteText(std::string& out, const DiffJob& job, const DiffOutcome& outcome,
                   const StringTable* oldTable, const StringTable* newTable) const;
    static void JsonBytes(std::string& out, std::string_view name, std::string_view bytesName,
                          std::string_view bytes);
    void JsonEntryStart(std::string& out, std::uint32_t hash) const;
    void WriteJsonList(std::string& out, const TableDiff& diff, ChangeKind kind,
                       const StringTable* oldTable, const StringTable* newTable) const;
    void WriteJson(std::string& out, const DiffJob& job, const DiffOutcome& outcome,
                   const StringTable* oldTable, const StringTable* newTable) const;

    bool json_;
    bool listMoves_;
};
