// Output that names labels by marks, as zelt diff and grep make it before the label list is
// read, built from arbitrary bytes: the input is a label list and a program (split as
// fuzz_conversion_run's input is). Each step of the program appends to one of a few reports a
// stretch of plain text (its NULs dropped, at times long enough to span pieces of output), a
// text escaped as a field or as JSON, or a mark in either style for a hash of the list or any
// other. The marks each report gives back must be those put in, in order, and the reports
// resolved through the list's subset for those marks must read as each piece written in turn
// with the dictionary's label of each mark.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "escapes.h"
#include "json_text.h"
#include "label_dictionary.h"
#include "label_hash.h"
#include "label_marks.h"
#include "label_subset.h"
#include "run_input.h"
#include "text_field.h"
#include "utf8.h"
#include "zelt_error.h"

namespace {

constexpr std::size_t kReports = 3;
constexpr std::size_t kLongStretch = 70000;  // more than a piece of PrintResolved's output
constexpr int kLongStretches = 2;

void Check(bool condition) {
    if (!condition) std::abort();
}

// One report as written, and as it must read once its marks are resolved.
struct Report {
    std::string out;
    std::vector<std::uint32_t> marks;
    std::string resolved;
};

// The next bytes of program, up to a length its first byte gives.
std::string_view Take(std::string_view& program) {
    if (program.empty()) return {};
    const std::size_t length =
        std::min<std::size_t>(static_cast<unsigned char>(program[0]), program.size() - 1);
    const std::string_view taken = program.substr(1, length);
    program.remove_prefix(1 + length);
    return taken;
}

std::uint32_t TakeHash(std::string_view& program) {
    std::uint32_t hash = 0;
    for (int k = 0; k < 4 && !program.empty(); ++k) {
        hash = hash << 8 | static_cast<unsigned char>(program[0]);
        program.remove_prefix(1);
    }
    return hash;
}

void AppendPlain(Report& report, std::string_view piece) {
    Check(piece.find('\0') == std::string_view::npos);
    report.out += piece;
    report.resolved += piece;
}

void AppendMark(Report& report, std::uint32_t hash, LabelStyle style,
                const LabelDictionary& labels) {
    AppendLabelMark(report.out, hash, style);
    report.marks.push_back(hash);
    std::array<char, 10> fallback{};
    const std::string_view label = labels.Lookup(hash, fallback);
    if (style == LabelStyle::Field) {
        AppendEscapedField(report.resolved, label);
    } else if (IsValidUtf8(label)) {
        report.resolved += "\"label\": ";
        AppendJsonString(report.resolved, label);
    } else {
        report.resolved += "\"label_bytes\": \"";
        AppendHexBytes(report.resolved, label);
        report.resolved += '"';
    }
}

std::vector<Report> Build(std::string_view program, const LabelDictionary& labels) {
    std::vector<Report> reports(kReports);
    int longLeft = kLongStretches;
    while (!program.empty()) {
        const auto step = static_cast<unsigned char>(program[0]);
        program.remove_prefix(1);
        Report& report = reports[(step >> 5) % kReports];
        std::string piece;
        switch (step & 3) {
            case 0: {
                for (const char c : Take(program))
                    if (c != '\0') piece += c;
                if ((step & 4) && !piece.empty() && longLeft-- > 0) {
                    const std::string once = piece;
                    while (piece.size() < kLongStretch) piece += once;
                }
                break;
            }
            case 1:
                AppendTextField(piece, Take(program));
                break;
            case 2: {
                const std::string_view text = Take(program);
                if (IsValidUtf8(text))
                    AppendJsonString(piece, text);
                else
                    AppendHexBytes(piece, text);
                break;
            }
            default: {
                const LabelNames& names = labels.Names();
                const std::uint32_t hash =
                    (step & 4) && names.Count() > 0
                        ? HashLabel(names.Line(TakeHash(program) % names.Count()))
                        : TakeHash(program);
                AppendMark(report, hash, (step & 8) ? LabelStyle::Json : LabelStyle::Field, labels);
                continue;
            }
        }
        AppendPlain(report, piece);
    }
    return reports;
}

std::string Printed(std::string_view out, const LabelLookup& lookup) {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&bytes, &size);
    Check(stream != nullptr);
    PrintResolved(stream, out, lookup);
    Check(std::fclose(stream) == 0);
    std::string printed(bytes, size);
    std::free(bytes);
    return printed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const RunInput input =
        SplitRunInput(std::string_view(reinterpret_cast<const char*>(data), size));
    LabelDictionary labels;
    labels.LoadBytes(std::string(input.list));
    try {
        labels.BuildIndex();
    } catch (const ZeltError& error) {
        Check(error.kind() == ErrorKind::EmptyLabelList);
        return 0;
    }
    const std::vector<Report> reports = Build(input.table, labels);
    std::vector<std::uint32_t> hashes;
    for (const Report& report : reports) {
        std::vector<std::uint32_t> marks;
        CollectMarkedHashes(report.out, marks);
        Check(marks == report.marks);
        CollectMarkedHashes(report.out, hashes);
    }
    const LabelSubset names(input.list, hashes, 2, "list", 7);
    const LabelLookup lookup = [&](std::uint32_t hash, std::array<char, 10>& fallback) {
        return names.Lookup(hash, fallback);
    };
    for (const Report& report : reports) Check(Printed(report.out, lookup) == report.resolved);
    return 0;
}
