#!/usr/bin/env bash
# Whole-process timing of the window under Xvfb: for each table size, the time from Enter in
# the open-file dialog to the Done box (as the window driver logs it), and the window's memory
# per row above the empty window's (VmRSS before [OPEN] against VmRSS and VmHWM at the Done box);
# then zelt2txt on the same table and list. Best of the runs for the times, the largest memory
# of the runs. Exits 1 when a target is missed.
#   bench/ui_timing.sh [BUILD_DIR]   default build/ (a Release or RelWithDebInfo build)
#   ZELT_BENCH_SIZES overrides the entry counts (default "100000 1000000"); names = entries / 2.
#   ZELT_BENCH_RUNS the runs per size (default 3); ZELT_WINDOW_DRIVER the window driver (needed).
# The driver looks for the Done box about every 0.1 s, so a figure carries up to that much of
# its latency, which weighs on the small table most.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
sizes=${ZELT_BENCH_SIZES:-"100000 1000000"}
runs=${ZELT_BENCH_RUNS:-3}
driver=${ZELT_WINDOW_DRIVER:-}
[[ -n $driver ]] || { echo "ui_timing: set ZELT_WINDOW_DRIVER to the window driver" >&2; exit 2; }
[[ -f $driver ]] || { echo "ui_timing: the window driver $driver is absent" >&2; exit 2; }
cmake --build "$build" --target velmora-zelt-parser zelt2txt make_bench_input -j "${ZELT_JOBS:-8}" >/dev/null ||
    exit 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status_kib() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$2/status" 2>/dev/null; }
now_ms() { date +%s%3N; }
missed=0

# One run of the window on $data/bench.ZELT: sets window_ms, base_kib, rss_kib and hwm_kib.
window_run() {
    local out=$work/out-$entries-$1 log
    rm -rf "$tool/Parsed" && mkdir -p "$tool/Parsed"
    bash "$driver" --title '^Velmora ZELT Parser v1\.0\.0\.1$' --click 45,564 --file "$data/bench.ZELT" \
        --out "$out" --shots box --settle 1 --run-timeout 300 -- "$tool/velmora-zelt-parser" \
        >"$out.txt" 2>&1 &
    local drive=$! pid=""
    base_kib="" rss_kib="" hwm_kib=""
    # Sample the window's memory until the driver ends: the empty window's before the click,
    # and the last sample once the Done box is up (the driver waits a second before its shot).
    log=$out/drive.log
    while kill -0 "$drive" 2>/dev/null; do
        [[ -z $pid && -f $log ]] && pid=$(sed -n 's/.*started .* pid \([0-9]*\)$/\1/p' "$log")
        if [[ -n $pid ]]; then
            if ! grep -q 'clicked' "$log"; then
                base_kib=$(status_kib VmRSS "$pid")
            elif grep -q 'box .* ms after Enter' "$log"; then
                local r h
                r=$(status_kib VmRSS "$pid") h=$(status_kib VmHWM "$pid")
                [[ -n $r ]] && rss_kib=$r hwm_kib=$h
            fi
        fi
        sleep 0.05
    done
    wait "$drive"
    window_ms=$(sed -n 's/.* box .* \([0-9]*\) ms after Enter$/\1/p' "$log")
    local box
    box=$(cat "$out/box-title.txt" 2>/dev/null)
    if [[ $box != Done || -z $window_ms || -z $base_kib || -z $rss_kib ]]; then
        echo "ui_timing: the run of $entries entries did not end in the Done box ('$box'):" >&2
        tail -n 5 "$log" >&2
        exit 1
    fi
    cmp -s "$tool/Parsed/bench.ZELT.txt" /dev/null && { echo "ui_timing: empty export" >&2; exit 1; }
}

printf '%-9s %-10s %-14s %-14s %-12s %s\n' entries window_ms rss_bytes/row hwm_bytes/row zelt2txt_ms \
    target
for entries in $sizes; do
    names=$((entries / 2))
    data=$work/data-$entries
    tool=$work/tool-$entries
    mkdir -p "$data" "$tool/Projects"
    "$build/sample/make_bench_input" "$data" "$entries" "$names" || exit 2
    cp "$build/bin/velmora-zelt-parser" "$tool/"
    cp "$data/bench.list" "$tool/Projects/LabelNames.list"

    best_ms="" rss_row=0 hwm_row=0 cli_ms=""
    for run in $(seq "$runs"); do
        window_run "$run"
        ((${best_ms:-window_ms + 1} > window_ms)) && best_ms=$window_ms
        r=$(((rss_kib - base_kib) * 1024 / entries)) h=$(((hwm_kib - base_kib) * 1024 / entries))
        ((r > rss_row)) && rss_row=$r
        ((h > hwm_row)) && hwm_row=$h

        start=$(now_ms)
        "$build/bin/zelt2txt" --labels "$data/bench.list" --output-dir "$work/cli" "$data/bench.ZELT" ||
            exit 1
        ms=$(($(now_ms) - start))
        ((${cli_ms:-ms + 1} > ms)) && cli_ms=$ms
        cmp -s "$work/cli/bench.ZELT.txt" "$tool/Parsed/bench.ZELT.txt" ||
            { echo "ui_timing: the window's and zelt2txt's exports differ" >&2; exit 1; }
    done

    # 0.35 s for 100,000 entries and 3 s for 1,000,000, on the line through both beyond
    # 100,000; below 100,000 rows the empty window's own growth (the dialog, fonts) outweighs
    # the rows, so the memory target is judged from there on.
    limit_ms=$((entries <= 100000 ? 350 : 350 + (entries - 100000) * 53 / 18000))
    verdict=met
    if ((best_ms > limit_ms || (entries >= 100000 && (rss_row > 200 || hwm_row > 200)))); then
        verdict=MISSED
        missed=1
    fi
    printf '%-9s %-10s %-14s %-14s %-12s %s\n' "$entries" "$best_ms" "$rss_row" "$hwm_row" "$cli_ms" \
        "$verdict (<=${limit_ms} ms, <=200 B/row at Done and at peak)"
done
exit $missed
