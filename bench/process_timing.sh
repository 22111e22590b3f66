#!/usr/bin/env bash
# Whole-process timing of zelt2txt: a 1,000,000-entry table with a 500,000-name list, against
# reading both files and writing a file of the export's size (best of 3 each), and its peak
# memory against the two file sizes + 64 MiB. Exits 1 when either target is missed.
#   bench/process_timing.sh [BUILD_DIR]   default build/, which should be a Release build
#   ZELT_BENCH_ENTRIES, ZELT_BENCH_NAMES override the sizes; ZELT_JOBS the build jobs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
entries=${ZELT_BENCH_ENTRIES:-1000000}
names=${ZELT_BENCH_NAMES:-500000}
[[ -x /usr/bin/time ]] || { echo "process_timing: /usr/bin/time is missing (package time)" >&2; exit 2; }
cmake --build "$build" --target zelt2txt make_bench_input -j "${ZELT_JOBS:-8}" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/sample/make_bench_input" "$work" "$entries" "$names"
table=$work/bench.ZELT
list=$work/bench.list
mkdir "$work/out"
export_file=$work/out/bench.ZELT.txt

now_ns() { date +%s%N; }

# One timed run: sets elapsed_ns and peak_kib (peak resident set of the command's process).
timed() {
    local start end
    start=$(now_ns)
    /usr/bin/time -v -o "$work/time.log" "$@"
    end=$(now_ns)
    elapsed_ns=$((end - start))
    peak_kib=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.log")
}

# Best of 3: sets best_ns and best_peak_kib (the largest peak of the runs).
best_of_3() {
    best_ns=0
    best_peak_kib=0
    for _ in 1 2 3; do
        timed "$@"
        if ((best_ns == 0 || elapsed_ns < best_ns)); then best_ns=$elapsed_ns; fi
        if ((peak_kib > best_peak_kib)); then best_peak_kib=$peak_kib; fi
    done
}

cat "$table" "$list" >/dev/null  # warm the page cache for both sides alike
"$build/bin/zelt2txt" --labels "$list" --output-dir "$work/out" "$table"
export_size=$(stat -c %s "$export_file")

best_of_3 "$build/bin/zelt2txt" --labels "$list" --output-dir "$work/out" "$table"
tool_ns=$best_ns
tool_peak_kib=$best_peak_kib
best_of_3 bash -c 'cat "$1" "$2" >/dev/null && head -c "$3" /dev/zero >"$4"' _ \
    "$table" "$list" "$export_size" "$work/out/baseline"
base_ns=$best_ns

table_size=$(stat -c %s "$table")
list_size=$(stat -c %s "$list")
limit_kib=$(((table_size + list_size) / 1024 + 64 * 1024))
ratio=$(awk -v t="$tool_ns" -v b="$base_ns" 'BEGIN {printf "%.2f", t / b}')

printf 'entries %d, names %d: table %d bytes, list %d bytes, export %d bytes\n' \
    "$entries" "$names" "$table_size" "$list_size" "$export_size"
printf 'zelt2txt  best of 3: %8.3f s, peak RSS %d KiB\n' "$(awk -v n="$tool_ns" 'BEGIN {print n / 1e9}')" \
    "$tool_peak_kib"
printf 'baseline  best of 3: %8.3f s (cat both files, write the export size)\n' \
    "$(awk -v n="$base_ns" 'BEGIN {print n / 1e9}')"
printf 'ratio %s (target <= 3); peak %d KiB vs limit %d KiB (files + 64 MiB)\n' \
    "$ratio" "$tool_peak_kib" "$limit_kib"

status=0
awk -v r="$ratio" 'BEGIN {exit !(r <= 3)}' || { echo "process_timing: time target missed"; status=1; }
((tool_peak_kib <= limit_kib)) || { echo "process_timing: memory target missed"; status=1; }
exit $status
