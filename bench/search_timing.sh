#!/usr/bin/env bash
# Whole-process timing of zelt grep and zelt diff on a 1,000,000-entry table with a 500,000-name
# list, side by side with cat reading the same tables (the I/O limit). Each command runs RUNS
# times (default 10); the best, the median and the slowest run are shown, and the ratio of best
# to best. Targets: grep -F <= 2x cat of the table, a regex with a character class <= 4x, diff
# of two versions 1 % apart <= 3x cat of both. Exits 1 when a target is missed.
#   bench/search_timing.sh [BUILD_DIR]   default build/, which should be a Release build
#   ZELT_BENCH_ENTRIES, ZELT_BENCH_NAMES, RUNS override the sizes; ZELT_JOBS the build jobs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
entries=${ZELT_BENCH_ENTRIES:-1000000}
names=${ZELT_BENCH_NAMES:-500000}
runs=${RUNS:-10}
cmake --build "$build" --target zelt make_bench_input make_update_input -j "${ZELT_JOBS:-8}" \
    >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/sample/make_bench_input" "$work" "$entries" "$names"
"$build/sample/make_update_input" "$work/bench.ZELT" "$work/next.ZELT"
table=$work/bench.ZELT
next=$work/next.ZELT
list=$work/bench.list
zelt=$build/bin/zelt

now_ns() { date +%s%N; }

# Runs a command RUNS times with its output to /dev/null; sets best_ns, median_ns, worst_ns.
measure() {
    local times=() start end
    for ((i = 0; i < runs; ++i)); do
        start=$(now_ns)
        "$@" >/dev/null || [[ $? == 1 ]]  # grep and diff exit 1 for "none" and "different"
        end=$(now_ns)
        times+=($((end - start)))
    done
    mapfile -t sorted < <(printf '%s\n' "${times[@]}" | sort -n)
    best_ns=${sorted[0]}
    median_ns=${sorted[$((runs / 2))]}
    worst_ns=${sorted[$((runs - 1))]}
}

ms() { awk -v n="$1" 'BEGIN {printf "%7.1f", n / 1e6}'; }

status=0
# One line: name, its figures, and against a baseline its ratio and target.
report() {
    local name=$1 base=${2:-} target=${3:-}
    printf '%-34s best %s ms  median %s ms  slowest %s ms' "$name" "$(ms "$best_ns")" \
        "$(ms "$median_ns")" "$(ms "$worst_ns")"
    if [[ -n $base ]]; then
        local ratio
        ratio=$(awk -v t="$best_ns" -v b="$base" 'BEGIN {printf "%.2f", t / b}')
        printf '  ratio %s (target <= %s)' "$ratio" "$target"
        awk -v r="$ratio" -v t="$target" 'BEGIN {exit !(r <= t)}' || status=1
    fi
    printf '\n'
}

cat "$table" "$next" "$list" >/dev/null  # warm the page cache for every side alike
literal="Entry 4242"
regex="Entry 4[0-9]42: [a-z]"
printf 'entries %d, names %d: tables %d and %d bytes, list %d bytes; %d cores, load %s\n' \
    "$entries" "$names" "$(stat -c %s "$table")" "$(stat -c %s "$next")" "$(stat -c %s "$list")" \
    "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'matches: -F %s, regex %s; diff: %s\n' \
    "$("$zelt" grep -c -F --labels "$list" "$literal" "$table" | cut -d: -f2)" \
    "$("$zelt" grep -c --labels "$list" "$regex" "$table" | cut -d: -f2)" \
    "$("$zelt" diff --labels "$list" "$table" "$next" | tail -1 | cut -d: -f3)"

measure cat "$table"
cat_one=$best_ns
report "cat TABLE"
measure "$zelt" grep -F --labels "$list" "$literal" "$table"
report "zelt grep -F '$literal'" "$cat_one" 2
measure "$zelt" grep --labels "$list" "$regex" "$table"
report "zelt grep '$regex'" "$cat_one" 4
measure cat "$table" "$next"
cat_two=$best_ns
report "cat OLD NEW"
measure "$zelt" diff --labels "$list" "$table" "$next"
report "zelt diff OLD NEW" "$cat_two" 3
((status == 0)) || echo "search_timing: a target was missed"
exit $status
