/*
 * Turns a finished label report into two renderings, plain text for people and one JSON object for
 * programs, by appending to a single string from top to bottom. Both walk the same report in the
 * same order: tables, total and findings, with the list's own facts before the tables in JSON and
 * after the total in text. The report holds line indexes and hashes but no label text, so names
 * are fetched from the label list while writing. That list must therefore be the one the report
 * was built from. Stored line indexes are 0-based, and both renderings add one on output.
 */
#include "label_report_format.h"

#include <string_view>

#include "json_text.h"
#include "label_hash.h"
#include "label_names.h"
#include "utf8.h"

namespace {

// Just 1 takes the singular, so 0 reads as a plural: "0 repeats", "1 repeat", "2 repeats".
std::string Counted(std::uint64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string CoverageCounts(const TableCoverage& c) {
    return Counted(c.entries, "entry", "entries") + ", " +
           Counted(c.distinctHashes, "distinct hash", "distinct hashes") + ", " +
           std::to_string(c.named) + " named, " + std::to_string(c.unnamed) + " unnamed";
}

std::string Bracketed(std::string_view name) {
    return "[" + std::string(name) + "]";
}

// For three lines "a", "A" and an empty one, with the hash of "a" in some table, this gives "3
// lines, 2 indexed; 0 unused, 0 repeats, 1 case-only duplicate, 0 collisions; the last line is
// empty".
std::string ListSummary(const LabelReport& report, const LabelNames& names) {
    // One counter per ListFinding::Kind, indexed by the enumerator's value; a kind added to the
    // enum needs a larger array here. LastLine is tallied too but not printed as a number, since
    // the closing clause covers it.
    std::uint64_t counts[5] = {};
    for (const ListFinding& finding : report.findings) ++counts[static_cast<int>(finding.kind)];
    using Kind = ListFinding::Kind;
    std::string line = Counted(report.lines, "line", "lines");
    // An empty list has no last line to describe, and lines - 1 below would wrap around.
    if (report.lines == 0) return line;
    line += ", " + std::to_string(report.indexed) + " indexed; " +
            std::to_string(counts[static_cast<int>(Kind::Unused)]) + " unused, " +
            Counted(counts[static_cast<int>(Kind::Repeat)], "repeat", "repeats") + ", " +
            Counted(counts[static_cast<int>(Kind::CaseOnlyDuplicate)], "case-only duplicate",
                    "case-only duplicates") +
            ", " + Counted(counts[static_cast<int>(Kind::Collision)], "collision", "collisions");
    line += names.Line(report.lines - 1).empty() ? "; the last line is empty"
                                                 : "; the last line is never used";
    return line;
}

std::string FindingText(const ListFinding& f, const LabelNames& names) {
    std::string name = Bracketed(names.Line(f.line));
    // Widened before the addition, so the largest 32-bit index does not wrap to 0. Unused findings
    // carry 0 in other, and their text leaves this number out.
    const std::string other = std::to_string(f.other + std::uint64_t{1});
    switch (f.kind) {
        case ListFinding::Kind::Unused:
            return "unused, no entry has its hash " + PlainDigits(f.hash) + ": " + name;
        case ListFinding::Kind::Repeat:
            return "repeats line " + other + ": " + name;
        case ListFinding::Kind::CaseOnlyDuplicate:
            return "case-only duplicate of line " + other + " " + Bracketed(names.Line(f.other)) +
                   ", never wins: " + name;
        case ListFinding::Kind::Collision:
            return "collides with line " + other + " " + Bracketed(names.Line(f.other)) +
                   " on hash " + PlainDigits(f.hash) + ", never wins: " + name;
        case ListFinding::Kind::LastLine:
            return "the last line is never indexed, so never used: " + name + "; " +
                   kLastLineRemedy;
    }
    // Reached only by a value outside the enumerators, as every case above returns.
    return name;
}

// These strings are the values of "kind" in the JSON, so programs reading it depend on their
// spelling.
const char* KindKey(ListFinding::Kind kind) {
    switch (kind) {
        case ListFinding::Kind::Unused:
            return "unused";
        case ListFinding::Kind::Repeat:
            return "repeat";
        case ListFinding::Kind::CaseOnlyDuplicate:
            return "case_only_duplicate";
        case ListFinding::Kind::Collision:
            return "collision";
        case ListFinding::Kind::LastLine:
            return "last_line";
    }
    return "";
}

// "key":"text", or "key_hex":"..." when text is not valid UTF-8.
void AppendBytesField(std::string& out, std::string_view key, std::string_view text) {
    // The key's closing quote waits until the text has been checked, because the hexadecimal form
    // still has to extend the key: "name" becomes "name_hex". The key itself is written unescaped
    // and must need no escaping.
    out += '"';
    out += key;
    if (IsValidUtf8(text)) {
        out += "\":";
        AppendJsonString(out, text);
        return;
    }
    out += "_hex\":\"";
    AppendHexBytes(out, text);
    out += '"';
}

// Writes no comma, before or after; the caller places the separators.
void AppendNumberField(std::string& out, std::string_view key, std::uint64_t value) {
    out += '"';
    out += key;
    out += "\":";
    out += std::to_string(value);
}

// Bare fields without braces, so that they can follow "path" in a table's object and "tables" in
// the total's.
void AppendCoverage(std::string& out, const TableCoverage& c) {
    AppendNumberField(out, "entries", c.entries);
    out += ',';
    AppendNumberField(out, "distinct_hashes", c.distinctHashes);
    out += ',';
    AppendNumberField(out, "named", c.named);
    out += ',';
    AppendNumberField(out, "unnamed", c.unnamed);
}

// An editor's byte-order mark at the start of the list: every reader takes it as the first
// name's first bytes, so that name never matches.
bool StartsWithBom(const LabelNames& names) {
    return names.Count() > 0 && names.Line(0).starts_with("\xEF\xBB\xBF");
}

}  // namespace

std::string LabelReportText(const LabelReport& report, const LabelNames& names,
                            const std::string& listPath) {
    std::string out;
    for (const TableCoverage& table : report.tables)
        out += table.path + ": " + CoverageCounts(table) + "\n";
    // The total's own path is empty, so the label and the table count stand in its place.
    out += "total: " + Counted(report.tables.size(), "table", "tables") + ", " +
           CoverageCounts(report.total) + "\n";
    out += listPath + ": " + ListSummary(report, names) + "\n";
    if (const std::optional<std::size_t> nul = names.NulAt())
        out += listPath + ": a NUL byte at offset " + std::to_string(*nul) +
               " ends the list: nothing after it is read; " + kNulRemedy + "\n";
    if (StartsWithBom(names))
        out += listPath + ":1: a byte-order mark (EF BB BF) begins the list and is part of " +
               "this line's name, so no entry's hash matches it; " + kBomRemedy + "\n";
    for (const ListFinding& finding : report.findings) {
        out += listPath + ":" + std::to_string(finding.line + std::uint64_t{1}) + ": ";
        out += FindingText(finding, names);
        out += '\n';
    }
    return out;
}

std::string LabelReportJson(const LabelReport& report, const LabelNames& names,
                            const std::string& listPath) {
    std::string out = "{\"list\":{";
    AppendBytesField(out, "path", listPath);
    out += ',';
    AppendNumberField(out, "lines", report.lines);
    out += ',';
    AppendNumberField(out, "indexed", report.indexed);
    // The NUL and byte-order mark keys appear just when the condition holds; a reader must take a
    // missing key as "not found".
    if (const std::optional<std::size_t> nul = names.NulAt()) {
        out += ',';
        AppendNumberField(out, "nul_offset", *nul);
        out += ",\"nul_remedy\":";
        AppendJsonString(out, kNulRemedy);
    }
    if (StartsWithBom(names)) {
        out += ",\"bom\":true,\"bom_remedy\":";
        AppendJsonString(out, kBomRemedy);
    }
    out += "},\n\"tables\":[";
    for (std::size_t i = 0; i < report.tables.size(); ++i) {
        // The separator goes before each element, so the first has no comma and an empty list
        // closes as "[]".
        out += i == 0 ? "\n{" : ",\n{";
        AppendBytesField(out, "path", report.tables[i].path);
        out += ',';
        AppendCoverage(out, report.tables[i]);
        out += '}';
    }
    out += "],\n\"total\":{";
    AppendNumberField(out, "tables", report.tables.size());
    out += ',';
    AppendCoverage(out, report.total);
    out += "},\n\"findings\":[";
    for (std::size_t i = 0; i < report.findings.size(); ++i) {
        const ListFinding& f = report.findings[i];
        out += i == 0 ? "\n{" : ",\n{";
        AppendNumberField(out, "line", f.line + std::uint64_t{1});
        out += ",\"kind\":\"";
        out += KindKey(f.kind);
        // The hash is written as a quoted string, unlike the line numbers and counts.
        out += "\",\"hash\":\"" + PlainDigits(f.hash) + "\",";
        AppendBytesField(out, "name", names.Line(f.line));
        if (f.kind == ListFinding::Kind::LastLine) {
            out += ",\"remedy\":";
            AppendJsonString(out, kLastLineRemedy);
        } else if (f.kind != ListFinding::Kind::Unused) {
            out += ',';
            AppendNumberField(out, "other_line", f.other + std::uint64_t{1});
            out += ',';
            AppendBytesField(out, "other_name", names.Line(f.other));
        }
        out += '}';
    }
    out += "]}\n";
    return out;
}
