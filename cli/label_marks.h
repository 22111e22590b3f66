#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "label_subset.h"
#include "mapped_file.h"

struct CommandContext;

// Output made before the label list is read names each label by a mark: a NUL, a letter for
// how the label is to be written, and the hash's four bytes. No other NUL reaches the output,
// as every field written escapes its NULs, so the marks are found again without doubt.
enum class LabelStyle : char {
    Field = 'F',  // escaped as a row field, as zelt2txt --rows writes labels
    Json = 'J',   // a JSON member: "label": "...", or "label_bytes": "hex" when not UTF-8
};

void AppendLabelMark(std::string& out, std::uint32_t hash, LabelStyle style);

// The hashes of every mark in out, appended to hashes.
void CollectMarkedHashes(std::string_view out, std::vector<std::uint32_t>& hashes);

using LabelLookup = std::function<std::string_view(std::uint32_t, std::array<char, 10>&)>;

// Prints out with each mark replaced by its label, written in its style.
void PrintResolved(std::FILE* stream, std::string_view out, const LabelLookup& lookup);

// The label list of a subcommand that names only what it prints: opened (and locked for
// reading) when the subcommand starts, so that a list that cannot be used fails at once, and
// read each time the marks of some output say which names it needs.
class LabelListForMarks {
  public:
    // False after printing the error, which names the list.
    bool Open(const std::string& path, const CommandContext& context);
    // The labels of every mark in outs; nothing after printing the error. May be asked again
    // for more output.
    std::optional<LabelSubset> NamesFor(const std::vector<std::string_view>& outs, unsigned threads,
                                        const CommandContext& context);

  private:
    std::unique_ptr<MappedFile> file_;
};
