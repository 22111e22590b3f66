#!/usr/bin/env bash
# Whole-process timings of the label tools, side by side in one run:
#  - zelt crack --pattern 'ui_?l?l?l?l?l?l?l' against 5,000 target hashes (some of them planted
#    names, which must all be found), on all cores and on one thread, against plain_crack, a
#    single-threaded loop that hashes every candidate from scratch (on 'ui_?l?l?l?l?l', two
#    letters less, so that it ends in seconds); each as candidates per second;
#  - zelt labels against zelt export --format txt on a 1,000,000-entry table with a
#    500,000-name list, beside reading both files.
# Each run is repeated; the median is reported with the spread (fastest .. slowest). Exits 1
# when a planted name is missed or a target is missed: crack at least 2e10 candidates/s and 10
# times the plain loop, labels at most 1.5 times the export.
#   bench/crack_timing.sh [BUILD_DIR]   default build/, which should be an optimised build
#   ZELT_RUNS overrides the repeats (default 7); ZELT_JOBS the build jobs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${ZELT_RUNS:-7}
cmake --build "$build" --target zelt plain_crack make_bench_input -j "${ZELT_JOBS:-8}" >/dev/null
zelt=$build/bin/zelt
plain=$build/bin/plain_crack

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Targets: planted names of 7 letters (for zelt crack) and of 5 (for the plain loop), the rest
# random hashes; all from fixed seeds, so every run searches the same.
awk 'BEGIN {
    srand(12345)
    for (i = 0; i < 16; i++) { n = "ui_"; for (k = 0; k < 7; k++) n = n sprintf("%c", 97 + int(rand() * 26)); print n > "/dev/stderr" }
    for (i = 0; i < 4; i++) { n = "ui_"; for (k = 0; k < 5; k++) n = n sprintf("%c", 97 + int(rand() * 26)); print n }
}' >"$work/planted5" 2>"$work/planted7"
echo ui_aaaaaaa >>"$work/planted7"
echo ui_zzzzzzz >>"$work/planted7"
cat "$work/planted7" "$work/planted5" >"$work/planted"
xargs "$zelt" hash <"$work/planted" >"$work/targets.hex"
planted=$(wc -l <"$work/planted")
awk -v n=$((5000 - planted)) 'BEGIN { srand(54321); for (i = 0; i < n; i++) printf "%08X\n", int(rand() * 4294967296) }' \
    >>"$work/targets.hex"

now_ns() { date +%s%N; }

# Runs the command $runs (or $2) times; sets times_ns to the sorted elapsed times.
repeat() {
    local count=$1
    shift
    local list=() start end
    for ((i = 0; i < count; i++)); do
        start=$(now_ns)
        "$@"
        end=$(now_ns)
        list+=($((end - start)))
    done
    mapfile -t times_ns < <(printf '%s\n' "${list[@]}" | sort -n)
}
median_ns() { echo "${times_ns[$((${#times_ns[@]} / 2))]}"; }
seconds() { awk -v n="$1" 'BEGIN { printf "%.3f", n / 1e9 }'; }
rate() { awk -v c="$1" -v n="$2" 'BEGIN { printf "%.3g", c / (n / 1e9) }'; }
spread() { printf '%s .. %s s' "$(seconds "${times_ns[0]}")" "$(seconds "${times_ns[-1]}")"; }

status=0
check_found() {  # hits file, planted names file
    while read -r name; do
        grep -qFx "$("$zelt" hash "$name")	$name" "$1" || { echo "crack_timing: $name was not found"; status=1; }
    done <"$2"
}

cores=$(nproc)
echo "machine: $cores cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

crack=("$zelt" crack --hashes "$work/targets.hex" --pattern 'ui_?l?l?l?l?l?l?l' --max-per-hash 0)
"${crack[@]}" -o "$work/hits" 2>"$work/crack.err"
check_found "$work/hits" "$work/planted7"
candidates=$(grep -o '[0-9]* candidates tried' "$work/crack.err" | cut -d' ' -f1)
repeat "$runs" "${crack[@]}" -o "$work/hits" 2>/dev/null
all_ns=$(median_ns)
all_spread=$(spread)
repeat 3 "${crack[@]}" --threads 1 -o "$work/hits1" 2>/dev/null
one_ns=$(median_ns)
one_spread=$(spread)
cmp -s "$work/hits" "$work/hits1" || { echo "crack_timing: one thread found other hits"; status=1; }

"$plain" 'ui_?l?l?l?l?l' "$work/targets.hex" >"$work/plain_hits" 2>"$work/plain.err"
check_found "$work/plain_hits" "$work/planted5"
plain_candidates=$(grep -o '[0-9]* candidates' "$work/plain.err" | cut -d' ' -f1)
repeat 3 "$plain" 'ui_?l?l?l?l?l' "$work/targets.hex" >/dev/null 2>&1
plain_ns=$(median_ns)
plain_spread=$(spread)

all_rate=$(rate "$candidates" "$all_ns")
one_rate=$(rate "$candidates" "$one_ns")
per_core=$(awk -v r="$all_rate" -v c="$cores" 'BEGIN { printf "%.3g", r / c }')
plain_rate=$(rate "$plain_candidates" "$plain_ns")
ratio=$(awk -v a="$all_rate" -v p="$plain_rate" 'BEGIN { printf "%.0f", a / p }')
printf 'crack ui_?l^7, %s candidates, 5000 targets (%d planted, all found unless said above)\n' \
    "$candidates" "$planted"
printf '  all cores   median %s s (%s): %s candidates/s, %s per core\n' \
    "$(seconds "$all_ns")" "$all_spread" "$all_rate" "$per_core"
printf '  one thread  median %s s (%s): %s candidates/s\n' "$(seconds "$one_ns")" "$one_spread" \
    "$one_rate"
printf '  plain loop  median %s s (%s) on ui_?l^5, %s candidates: %s candidates/s\n' \
    "$(seconds "$plain_ns")" "$plain_spread" "$plain_candidates" "$plain_rate"
printf '  all cores / plain loop: %s x (targets: >= 2e10 candidates/s, >= 10 x)\n' "$ratio"
awk -v r="$all_rate" 'BEGIN { exit !(r >= 2e10) }' || { echo "crack_timing: rate target missed"; status=1; }
awk -v r="$ratio" 'BEGIN { exit !(r >= 10) }' || { echo "crack_timing: ratio target missed"; status=1; }

"$build/sample/make_bench_input" "$work" 1000000 500000
cat "$work/bench.ZELT" "$work/bench.list" >/dev/null  # warm the page cache for both alike
export_run=("$zelt" export --format txt --labels "$work/bench.list" -o "$work/bench.txt" "$work/bench.ZELT")
labels_run=("$zelt" labels --labels "$work/bench.list" "$work/bench.ZELT")
"${export_run[@]}"
repeat "$runs" "${export_run[@]}"
export_ns=$(median_ns)
export_spread=$(spread)
repeat "$runs" "${labels_run[@]}" >/dev/null
labels_ns=$(median_ns)
labels_spread=$(spread)
repeat "$runs" cat "$work/bench.ZELT" "$work/bench.list" >/dev/null
io_ns=$(median_ns)
io_spread=$(spread)
labels_ratio=$(awk -v l="$labels_ns" -v e="$export_ns" 'BEGIN { printf "%.2f", l / e }')
printf 'labels vs export, 1000000 entries, 500000 names\n'
printf '  zelt export --format txt  median %s s (%s)\n' "$(seconds "$export_ns")" "$export_spread"
printf '  zelt labels               median %s s (%s)\n' "$(seconds "$labels_ns")" "$labels_spread"
printf '  reading both files (cat)  median %s s (%s), the I/O limit\n' "$(seconds "$io_ns")" \
    "$io_spread"
printf '  labels / export: %s (target <= 1.5)\n' "$labels_ratio"
awk -v r="$labels_ratio" 'BEGIN { exit !(r <= 1.5) }' || { echo "crack_timing: labels target missed"; status=1; }
exit $status
