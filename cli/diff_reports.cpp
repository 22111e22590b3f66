/*
 * Turns the differences of one compared table, or the failure to compare it, into one string, as
 * tab-separated text or as a JSON object. A write first reserves an estimated size, then walks the
 * diff's changes and fetches each text from the table that the change's index belongs to. Labels
 * are not in the result yet: in place of each stands a mark with its hash, so the string must go
 * through PrintResolved before anyone reads it. As that takes a NUL byte for the start of a mark,
 * nothing else written here may put a raw NUL into the output.
 */
#include "diff_reports.h"

#include "json_text.h"
#include "label_hash.h"
#include "label_marks.h"
#include "string_table.h"
#include "text_field.h"
#include "utf8.h"

namespace {

// Without a default case, a compiler can warn when a new status is not handled; Failed leaves the
// switch and shares the last return.
const char* StatusName(TableStatus status) {
    switch (status) {
        case TableStatus::Same:
            return "same";
        case TableStatus::Changed:
            return "changed";
        case TableStatus::Added:
            return "added";
        case TableStatus::Removed:
            return "removed";
        case TableStatus::Failed:
            break;
    }
    return "error";
}

}  // namespace

// The numbers come from the diff's own counters, not from counting its list of changes.
std::string Counts(const TableDiff& diff) {
    return std::to_string(diff.added) + " added, " + std::to_string(diff.removed) + " removed, " +
           std::to_string(diff.changed) + " changed, " + std::to_string(diff.moved) + " moved";
}

// A table is read only for changes that show a text from its side, so oldTable may be null when
// all changes are additions, and newTable when all are removals.
std::string DiffWriter::Write(const DiffJob& job, const DiffOutcome& outcome,
                              const StringTable* oldTable, const StringTable* newTable) const {
    std::string out;
    // Grown step by step, the output would pass through twice its size in fresh memory.
    out.reserve(SizeEstimate(outcome.diff, oldTable, newTable));
    if (json_) {
        WriteJson(out, job, outcome, oldTable, newTable);
    } else {
        WriteText(out, job, outcome, oldTable, newTable);
    }
    return out;
}

std::string DiffWriter::WriteFailed(const DiffJob& job,
                                    const std::vector<ZeltError>& errors) const {
    std::string out;
    // Text output gets only this line, while JSON carries the messages too, in an object that
    // starts with the same table and status members as that of a compared table.
    if (!json_) return "== " + job.name + ": failed\n";
    out += "{";
    JsonBytes(out, "table", "table_bytes", job.name);
    out += ", \"status\": \"error\", \"errors\": [";
    for (std::size_t i = 0; i < errors.size(); ++i) {
        out += i == 0 ? "" : ", ";
        AppendJsonString(out, ValidOrEscaped(CommandLineText(errors[i])));
    }
    return out + "]}";
}

// The table must not be null and must hold the entry, so callers first make sure that the change
// has an index on that side.
std::string_view DiffWriter::TextOf(const StringTable* table, std::uint32_t index) {
    return table->Text(table->Entry(index).offset);
}

// Room for the changes' texts and what surrounds them, most of the time enough.
std::size_t DiffWriter::SizeEstimate(const TableDiff& diff, const StringTable* oldTable,
                                     const StringTable* newTable) const {
    // One added entry with a text of 40 bytes gives, for JSON, 256 + 96 + 40 = 392, and the last
    // eighth brings it to 441. A guess too low costs only a regrowth.
    std::size_t size = 256;
    for (const EntryChange& change : diff.changes) {
        size += json_ ? 96 : 24;
        // A move is written as two indices without its texts, so the flat amount covers it.
        if (change.kind == ChangeKind::Moved) continue;
        if (change.oldIndex != kNoEntry) size += TextOf(oldTable, change.oldIndex).size();
        if (change.newIndex != kNoEntry) size += TextOf(newTable, change.newIndex).size();
    }
    return size + size / 8;
}

// A message as JSON takes it: valid UTF-8 as it is, else escaped as a text field.
std::string DiffWriter::ValidOrEscaped(const std::string& message) {
    if (IsValidUtf8(message)) return message;
    std::string escaped;
    AppendTextField(escaped, message);
    return escaped;
}

void DiffWriter::WriteText(std::string& out, const DiffJob& job, const DiffOutcome& outcome,
                           const StringTable* oldTable, const StringTable* newTable) const {
    out += "== " + job.name;
    if (outcome.status == TableStatus::Added) out += " (new table)";
    if (outcome.status == TableStatus::Removed) out += " (table removed)";
    out += ": " + Counts(outcome.diff) + "\n";
    for (const EntryChange& change : outcome.diff.changes) {
        // The sign is picked by the numeric value of the kind, so this order must follow that of
        // ChangeKind, and a new kind needs its sign here, or the index runs past the array.
        static constexpr char kSigns[] = {'+', '-', '~', '>'};
        out.push_back(kSigns[static_cast<int>(change.kind)]);
        AppendLabelMark(out, change.hash, LabelStyle::Field);
        out.push_back('\t');
        switch (change.kind) {
            case ChangeKind::Added:
                AppendTextField(out, TextOf(newTable, change.newIndex));
                break;
            case ChangeKind::Removed:
                AppendTextField(out, TextOf(oldTable, change.oldIndex));
                break;
            case ChangeKind::Changed:
                AppendTextField(out, TextOf(oldTable, change.oldIndex));
                out.push_back('\t');
                AppendTextField(out, TextOf(newTable, change.newIndex));
                break;
            case ChangeKind::Moved:
                out += std::to_string(change.oldIndex) + "\t" + std::to_string(change.newIndex);
                break;
        }
        out.push_back('\n');
    }
}

// "name": "text" for valid UTF-8, else "name_bytes" (or bytesName): "hex".
void DiffWriter::JsonBytes(std::string& out, std::string_view name, std::string_view bytesName,
                           std::string_view bytes) {
    // The names go out unescaped, so they must be plain literals. No comma is written on either
    // side; callers place them.
    out += '"';
    if (IsValidUtf8(bytes)) {
        out += name;
        out += "\": ";
        AppendJsonString(out, bytes);
    } else {
        out += bytesName;
        out += "\": \"";
        AppendHexBytes(out, bytes);
        out += '"';
    }
}

// Leaves the object open for WriteJsonList to close. The mark stands for a whole member, key
// included ("label" or "label_bytes"), which is why no key is written here and what follows must
// begin with a comma.
void DiffWriter::JsonEntryStart(std::string& out, std::uint32_t hash) const {
    out += "  {\"hash\": \"" + PlainDigits(hash) + "\", ";
    AppendLabelMark(out, hash, LabelStyle::Json);
}

// Goes through all changes and keeps those of one kind, in the diff's order. The caller has
// written the opening bracket; this writes the closing one.
void DiffWriter::WriteJsonList(std::string& out, const TableDiff& diff, ChangeKind kind,
                               const StringTable* oldTable, const StringTable* newTable) const {
    bool first = true;
    for (const EntryChange& change : diff.changes) {
        if (change.kind != kind) continue;
        out += first ? "\n" : ",\n";
        first = false;
        JsonEntryStart(out, change.hash);
        switch (kind) {
            case ChangeKind::Added:
                out += ", \"index\": " + std::to_string(change.newIndex) + ", ";
                JsonBytes(out, "text", "bytes", TextOf(newTable, change.newIndex));
                break;
            case ChangeKind::Removed:
                out += ", \"index\": " + std::to_string(change.oldIndex) + ", ";
                JsonBytes(out, "text", "bytes", TextOf(oldTable, change.oldIndex));
                break;
            case ChangeKind::Changed:
                out += ", \"old_index\": " + std::to_string(change.oldIndex) +
                       ", \"new_index\": " + std::to_string(change.newIndex) + ", ";
                JsonBytes(out, "old", "old_bytes", TextOf(oldTable, change.oldIndex));
                out += ", ";
                JsonBytes(out, "new", "new_bytes", TextOf(newTable, change.newIndex));
                break;
            case ChangeKind::Moved:
                out += ", \"old_index\": " + std::to_string(change.oldIndex) +
                       ", \"new_index\": " + std::to_string(change.newIndex);
                break;
        }
        out += "}";
    }
    // With no entry of this kind the bracket closes at once, giving [].
    out += first ? "]" : "\n ]";
}

void DiffWriter::WriteJson(std::string& out, const DiffJob& job, const DiffOutcome& outcome,
                           const StringTable* oldTable, const StringTable* newTable) const {
    out += "{";
    JsonBytes(out, "table", "table_bytes", job.name);
    out += ", \"status\": \"";
    out += StatusName(outcome.status);
    out += "\"";
    const TableDiff& diff = outcome.diff;
    // These lists are written whatever the status, so a table without changes still has the keys,
    // with empty arrays.
    out += ",\n \"added\": [";
    WriteJsonList(out, diff, ChangeKind::Added, oldTable, newTable);
    out += ",\n \"removed\": [";
    WriteJsonList(out, diff, ChangeKind::Removed, oldTable, newTable);
    out += ",\n \"changed\": [";
    WriteJsonList(out, diff, ChangeKind::Changed, oldTable, newTable);
    out += ",\n \"moved\": " + std::to_string(diff.moved);
    // The count of moves above is there in any case; listMoves_ decides only whether JSON names
    // them one by one.
    if (listMoves_) {
        out += ",\n \"moves\": [";
        WriteJsonList(out, diff, ChangeKind::Moved, oldTable, newTable);
    }
    out += "}";
}
