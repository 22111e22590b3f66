#!/usr/bin/env bash
# Whole-process timing of zelt2txt and zelt against the I/O limit, side by side in one run:
#   - a 1,000,000-entry table with a 500,000-name list: zelt2txt, zelt export --format
#     txt|csv|po|json, and zelt pack of a translation in csv, po and json (every entry
#     translated). Each is set against its I/O limit: cat of its inputs to /dev/null, then cat
#     of a file of its output's size into a new file. Targets: 1.5x for zelt2txt and txt, 2.5x
#     for the rest; peak memory at most the two input files + 64 MiB.
#   - a folder of 200 tables of 50,000 entries: zelt export --format txt with every core (the
#     default) against -j 1. Target: 8x faster on 15 cores (the target scales with the cores).
# Each figure is the best of RUNS runs (default 5); the spread (slowest run / best) is shown.
#   bench/process_timing.sh [BUILD_DIR]   default build/, which should be a Release build
#   ZELT_BENCH_ENTRIES, ZELT_BENCH_NAMES, ZELT_BENCH_TABLES, ZELT_BENCH_TABLE_ENTRIES, RUNS
#   override the sizes; ZELT_JOBS the build jobs. Exits 1 when a target is missed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
entries=${ZELT_BENCH_ENTRIES:-1000000}
names=${ZELT_BENCH_NAMES:-500000}
tables=${ZELT_BENCH_TABLES:-200}
table_entries=${ZELT_BENCH_TABLE_ENTRIES:-50000}
runs=${RUNS:-5}
[[ -x /usr/bin/time ]] || { echo "process_timing: /usr/bin/time is missing (package time)" >&2; exit 2; }
cmake --build "$build" --target zelt2txt zelt make_bench_input -j "${ZELT_JOBS:-8}" >/dev/null
zelt2txt=$build/bin/zelt2txt
zelt=$build/bin/zelt

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/sample/make_bench_input" "$work" "$entries" "$names"
table=$work/bench.ZELT
list=$work/bench.list
mkdir "$work/out" "$work/base"

now_ns() { date +%s%N; }
size_of() { stat -c %s "$1"; }
seconds() { awk -v n="$1" 'BEGIN {printf "%.3f", n / 1e9}'; }

# Runs a command RUNS times: best_ns, worst_ns and peak_kib (the largest peak resident set).
# The path in fresh (a file or folder), when set, is removed before each run, untimed, so every
# run writes a new output as a first export does, rather than replacing the last one.
fresh=
measure() {
    best_ns=0 worst_ns=0 peak_kib=0
    local start end elapsed peak
    for ((run = 0; run < runs; ++run)); do
        [[ -n $fresh ]] && rm -rf "$fresh"
        start=$(now_ns)
        /usr/bin/time -f %M -o "$work/time.log" "$@" >/dev/null 2>"$work/err.log" ||
            { cat "$work/err.log" >&2; echo "process_timing: failed: $*" >&2; exit 1; }
        end=$(now_ns)
        elapsed=$((end - start))
        peak=$(tail -n 1 "$work/time.log")
        ((best_ns == 0 || elapsed < best_ns)) && best_ns=$elapsed
        ((elapsed > worst_ns)) && worst_ns=$elapsed
        ((peak > peak_kib)) && peak_kib=$peak
    done
    return 0
}

# The I/O limit of reading the inputs and writing an output of out_size bytes: limit_ns.
io_limit() {
    local out_size=$1
    shift
    head -c "$out_size" /dev/zero >"$work/base/same-size"
    fresh=$work/base/same-size.copy
    measure bash -c 'cat "${@:2}" >/dev/null && cat "$1" >"$1.copy"' _ "$work/base/same-size" "$@"
    fresh=
    limit_ns=$best_ns
    rm -f "$work/base/same-size" "$work/base/same-size.copy"
}

status=0
printf 'entries %d, names %d: table %d bytes, list %d bytes; best of %d runs; %d cores, load %s\n' \
    "$entries" "$names" "$(size_of "$table")" "$(size_of "$list")" "$runs" "$(nproc)" \
    "$(cut -d ' ' -f 1-3 /proc/loadavg)"
printf '%-22s %9s %9s %7s %6s %8s %10s %10s\n' case tool_s limit_s ratio target spread \
    peak_KiB bound_KiB

# One case: name, target ratio, output file, then the inputs after "--", then the command.
timed_case() {
    local name=$1 target=$2 output=$3
    shift 3
    local inputs=()
    while [[ $1 != -- ]]; do inputs+=("$1"); shift; done
    shift
    "$@" >/dev/null 2>&1  # once to warm the page cache and learn the output's size
    fresh=$output
    measure "$@"
    fresh=
    local tool_ns=$best_ns tool_worst=$worst_ns tool_peak=$peak_kib
    io_limit "$(size_of "$output")" "${inputs[@]}"
    local input_bytes=0 f
    for f in "${inputs[@]}"; do input_bytes=$((input_bytes + $(size_of "$f"))); done
    local bound_kib=$((input_bytes / 1024 + 64 * 1024))
    local ratio spread
    ratio=$(awk -v t="$tool_ns" -v b="$limit_ns" 'BEGIN {printf "%.2f", t / b}')
    spread=$(awk -v w="$tool_worst" -v b="$tool_ns" 'BEGIN {printf "%.2f", w / b}')
    printf '%-22s %9s %9s %7s %6s %8s %10d %10d\n' "$name" "$(seconds "$tool_ns")" \
        "$(seconds "$limit_ns")" "$ratio" "$target" "$spread" "$tool_peak" "$bound_kib"
    awk -v r="$ratio" -v t="$target" 'BEGIN {exit !(r <= t)}' ||
        { echo "process_timing: $name: time target missed"; status=1; }
    ((tool_peak <= bound_kib)) || { echo "process_timing: $name: memory target missed"; status=1; }
}

timed_case zelt2txt 1.5 "$work/out/bench.ZELT.txt" "$table" "$list" -- \
    "$zelt2txt" --labels "$list" --output-dir "$work/out" "$table"
for format in txt csv po json; do
    target=2.5
    [[ $format == txt ]] && target=1.5
    timed_case "export $format" "$target" "$work/out/bench.ZELT.$format" "$table" "$list" -- \
        "$zelt" export --format "$format" --labels "$list" --output-dir "$work/out" "$table"
done

# Translations with every entry translated: "DE " before each text.
awk '/^msgid "/ {id = substr($0, 7)} /^msgstr ""$/ && id != "\"\"" {print "msgstr \"DE " substr(id, 2); id = ""; next} {print}' \
    "$work/out/bench.ZELT.po" >"$work/de.po"
awk -F, 'NR > 1 && $3 == "" {$3 = "DE " $2} {print}' OFS=, "$work/out/bench.ZELT.csv" >"$work/de.csv"
sed 's/"text": "\(.*\)"}/"text": "\1", "translation": "DE \1"}/' "$work/out/bench.ZELT.json" >"$work/de.json"
for format in csv po json; do
    timed_case "pack $format" 2.5 "$work/out/de.ZELT" "$table" "$work/de.$format" -- \
        "$zelt" pack --template "$table" -o "$work/out/de.ZELT" "$work/de.$format"
done

# The folder: the same table of table_entries entries, tables times.
rm -rf "$work/out"/*
mkdir -p "$work/folder/game"
"$build/sample/make_bench_input" "$work/folder" "$table_entries" "$names"
for ((i = 0; i < tables; ++i)); do
    cp "$work/folder/bench.ZELT" "$work/folder/game/t$(printf %03d "$i").zelt"
done
folder_export=("$zelt" export --format txt --labels "$work/folder/bench.list" --output-dir "$work/out")
"${folder_export[@]}" -j 1 "$work/folder/game" >/dev/null
fresh=$work/out
measure "${folder_export[@]}" -j 1 "$work/folder/game"
serial_ns=$best_ns serial_worst=$worst_ns
measure "${folder_export[@]}" "$work/folder/game"
parallel_ns=$best_ns parallel_worst=$worst_ns
fresh=
speedup=$(awk -v s="$serial_ns" -v p="$parallel_ns" 'BEGIN {printf "%.2f", s / p}')
folder_target=$(awk -v c="$(nproc)" 'BEGIN {t = 8 * c / 15; if (t > 8) t = 8; printf "%.2f", t}')
printf 'folder of %d x %d entries, export txt: -j 1 %s s (spread %s), all cores %s s (spread %s): %sx (target >= %s)\n' \
    "$tables" "$table_entries" "$(seconds "$serial_ns")" \
    "$(awk -v w="$serial_worst" -v b="$serial_ns" 'BEGIN {printf "%.2f", w / b}')" \
    "$(seconds "$parallel_ns")" \
    "$(awk -v w="$parallel_worst" -v b="$parallel_ns" 'BEGIN {printf "%.2f", w / b}')" \
    "$speedup" "$folder_target"
awk -v s="$speedup" -v t="$folder_target" 'BEGIN {exit !(s >= t)}' ||
    { echo "process_timing: folder: speed-up target missed"; status=1; }
exit $status
