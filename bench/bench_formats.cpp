// The translator formats step by step: writing each format, parsing a translation in it (in
// order and in parts), and packing a fully translated table.
#include <benchmark/benchmark.h>

#include <thread>

#include "bench_data.h"
#include "csv_format.h"
#include "entry_export.h"
#include "label_dictionary.h"
#include "label_hash.h"
#include "output_file.h"
#include "string_table.h"
#include "table_pack.h"
#include "translation_formats.h"

namespace {

constexpr std::size_t kEntries = 200000;

// A table of kEntries entries and its label list, made once.
struct Inputs {
    // Members are initialized in declaration order, so names must stay above table, which is
    // generated from it. The constructor body then loads the same names as the label list.
    std::vector<std::string> names = GenerateNames(100000);
    std::string table = GenerateTable(kEntries, names);
    LabelDictionary labels;
    Inputs() {
        labels.LoadBytes(ListBytes(names));
        labels.BuildIndex();
    }
};

const Inputs& Shared() {
    // Built at the first call, not at program start. The benchmarks below call Shared() before
    // their timed loops, so this cost stays out of the results.
    static const Inputs inputs;
    return inputs;
}

// An Output that keeps nothing.
class NullOutput : public Output {
  public:
    // Dropping the bytes leaves the export itself as the cost, without a growing string or a file.
    void Write(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
};

// The export as one string, made on a single thread. The format must be one that FindExportFormat
// knows, since its result is dereferenced at once.
std::string Exported(std::string_view format) {
    const StringTable table(Shared().table, "bench.ZELT");
    StringOutput out;
    ExportNotes notes;
    ExportEntries(table, Shared().labels, *FindExportFormat(format), {"bench.ZELT", &notes}, out,
                  1);
    return out.Bytes();
}

// The export with a translation for every text: "DE " and the text.
std::string Translated(std::string_view format) {
    // The csv is built from the table, not by editing an export. A row holds the place, the text,
    // the translation, the hash and four empty fields; entry 5 begins with bench.ZELT:5 and a
    // comma.
    if (format == "csv") {
        const StringTable table(Shared().table, "bench.ZELT");
        std::string file = std::string(kCsvHeader) + "\r\n";
        for (std::uint32_t i = 0; i < table.Count(); ++i) {
            const TableEntry entry = table.Entry(i);
            const std::string text(table.Text(entry.offset));
            file += "bench.ZELT:" + std::to_string(i) + ",";
            AppendCsvField(file, text);
            file += ",";
            AppendCsvField(file, "DE " + text);
            file += "," + PlainDigits(entry.hash) + ",,,,\r\n";
        }
        return file;
    }
    const std::string file = Exported(format);
    std::string out, msgid;
    for (std::size_t at = 0, next; at < file.size(); at = next) {
        // Each line keeps its newline. The export has to end in one: otherwise find gives npos,
        // adding 1 wraps to 0, and the loop starts the file again.
        next = file.find('\n', at) + 1;
        std::string line = file.substr(at, next - at);
        if (format == "json") {
            // The marker is 11 characters long, so text + 11 is where the text begins. The copy
            // runs up to the last brace and takes the closing quote along: "text": "gold"} becomes
            // "text": "gold", "translation": "DE gold"}. This needs the text to be the last member
            // on its line; lines without the marker pass unchanged.
            const std::size_t text = line.find(", \"text\": \"");
            if (text != std::string::npos)
                line.insert(line.rfind('}'),
                            ", \"translation\": \"DE " +
                                line.substr(text + 11, line.rfind('}') - text - 11));
        } else {
            // The 7 characters cut off are the keyword, the space and the opening quote, so msgid
            // "gold" is kept as gold with its closing quote and newline, ready to end the msgstr
            // line. An empty msgid, as in a po header, leaves just the quote and newline, and its
            // msgstr stays empty.
            if (line.rfind("msgid \"", 0) == 0) msgid = line.substr(7);
            if (line == "msgstr \"\"\n" && msgid != "\"\n") line = "msgstr \"DE " + msgid;
        }
        out += line;
    }
    return out;
}

void BM_ExportFormat(benchmark::State& state, std::string_view format) {
    const StringTable table(Shared().table, "bench.ZELT");
    const unsigned threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        // The output and the notes are new in each iteration, so nothing collected in one export
        // carries over to the next.
        NullOutput out;
        ExportNotes notes;
        ExportEntries(table, Shared().labels, *FindExportFormat(format), {"bench.ZELT", &notes},
                      out, threads);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kEntries));
}
// Wall time is used because the library's default CPU time covers the main thread only and would
// leave out work done on other threads.
BENCHMARK_CAPTURE(BM_ExportFormat, csv, "csv")
    ->Arg(1)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportFormat, po, "po")
    ->Arg(1)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportFormat, json, "json")
    ->Arg(1)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Parsing alone, in order (argument 1) or in parts, every row placed on the template.
void BM_ParseTranslation(benchmark::State& state, std::string_view format) {
    const std::string file = Translated(format);
    const StringTable table(Shared().table, "bench.ZELT");
    const unsigned parts = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        // A new pack for each iteration, so every parse places its rows on an untouched template.
        TablePack pack(table);
        if (parts == 1) {
            TextArena arena;
            FindTranslationFormat(format)->parse(
                file, "tr", arena, [&](const TranslationRow& row) { pack.Place(row); });
        } else {
            pack.Read(*FindTranslationFormat(format), file, "tr", parts);
        }
        benchmark::DoNotOptimize(pack.Translated());
    }
    // The rate counts bytes of the translated file, whose size differs by format, so compare
    // times, not rates, between csv, po and json.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK_CAPTURE(BM_ParseTranslation, csv, "csv")
    ->Arg(1)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseTranslation, po, "po")
    ->Arg(1)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseTranslation, json, "json")
    ->Arg(1)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The new table from a fully translated po: pool rebuilt (in parts), written, read back and
// checked.
void BM_PackTable(benchmark::State& state) {
    const std::string file = Translated("po");
    const StringTable table(Shared().table, "bench.ZELT");
    TablePack pack(table);
    // The translation is read once, outside the timing, and the same pack is written again in each
    // iteration.
    pack.Read(*FindTranslationFormat("po"), file, "tr");
    // Guards against timing a table that needs no rebuilding. Once the error is set, the loop
    // below makes no iterations.
    if (!pack.Changed()) state.SkipWithError("the translation changes nothing");
    for (auto _ : state) {
        // A new output each time, so CheckWritten sees the bytes of this iteration alone. The
        // check is part of the measured time.
        StringOutput out;
        pack.WriteTo(out, "new.ZELT");
        pack.CheckWritten(out.Bytes(), "new.ZELT");
        benchmark::DoNotOptimize(out.Bytes().data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kEntries));
}
BENCHMARK(BM_PackTable)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
