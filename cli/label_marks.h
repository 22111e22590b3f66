#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "label_dictionary.h"
#include "zelt_error.h"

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

// out with each mark replaced by its label, written in its style.
std::string ResolveLabelMarks(std::string_view out, const LabelLookup& lookup);

// The label list, read on a thread of its own while the tables are worked on.
class BackgroundLabels {
  public:
    explicit BackgroundLabels(std::string path);
    ~BackgroundLabels();
    BackgroundLabels(const BackgroundLabels&) = delete;
    BackgroundLabels& operator=(const BackgroundLabels&) = delete;

    // The list once read, or nothing after printing its error (which names the list).
    const LabelDictionary* Wait(const CommandContext& context);

  private:
    LabelDictionary labels_;
    std::optional<ZeltError> error_;
    std::thread reader_;
};
