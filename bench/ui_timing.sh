#!/usr/bin/env bash
# Whole-process timing of the window under Xvfb: for each table size, the time from Enter in
# the open-file dialog to the Done box (its map, as the X server reports it), and the window's
# memory per row above the empty window's (VmRSS before [OPEN] against VmRSS and VmHWM at the
# Done box); then zelt2txt on the same table and list. Best of the runs for the times, the
# largest memory of the runs. Exits 1 when a target is missed.
#   bench/ui_timing.sh [BUILD_DIR]   default build/ (a Release or RelWithDebInfo build)
#   ZELT_BENCH_SIZES overrides the entry counts (default "100000 1000000"); names = entries / 2.
#   ZELT_BENCH_RUNS the runs per size (default 3).
# The box is found by polling every 50 ms; its time is the X server's map notification, which
# xev reports as it comes, so the polling's period does not add to the time.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
sizes=${ZELT_BENCH_SIZES:-"100000 1000000"}
runs=${ZELT_BENCH_RUNS:-3}
# shellcheck source=SCRIPTDIR/../tests/e2e/x_session.sh
source "$root/tests/e2e/x_session.sh"
cmake --build "$build" --target velmora-zelt-parser zelt2txt make_bench_input -j "${ZELT_JOBS:-8}" >/dev/null ||
    exit 2

work=$(mktemp -d)
trap 'xs_stop; rm -rf "$work"' EXIT
status_kib() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$2/status" 2>/dev/null; }
now_ms() { date +%s%3N; }
# xev's reports of top-level maps as "MS WINDOW" lines, MS the time each was read.
stamp_maps() {
    local line at=""
    while IFS= read -r line; do
        if [[ $line == MapNotify* ]]; then
            at=${EPOCHREALTIME/./}
        elif [[ -n $at && $line =~ window\ (0x[0-9a-f]+) ]]; then
            echo "${at:0:-3} ${BASH_REMATCH[1]}"
            at=""
        fi
    done
}
# The time the box (or the frame the window manager put it in) was mapped, from $maps.
map_ms() {
    local box frame
    box=$(printf '0x%x' "$1")
    frame=$(xwininfo -id "$1" -tree 2>/dev/null | awk '/Parent window id:/ { print $4 }')
    for _ in $(seq 20); do
        awk -v b="$box" -v f="$frame" '$2 == b || $2 == f { print $1; found = 1; exit }
            END { exit !found }' "$maps" && return 0
        sleep 0.05
    done
    return 1
}
missed=0
xs_start "$work/x" || exit 2

# One run of the window on $data/bench.ZELT: sets window_ms, base_kib, rss_kib, hwm_kib, and
# base_anon_kib, anon_kib and anon_peak_kib (RssAnon, the private part without shared code,
# font and file pages; its peak is the largest sample).
window_run() {
    rm -rf "$tool/Parsed" && mkdir -p "$tool/Parsed"
    xs_launch "$work/app-$entries-$1.log" "$tool/velmora-zelt-parser"
    local main dialog box box_title start retried=0 r h
    main=$(xs_wait_window '^Velmora ZELT Parser v[0-9.]+$') || exit 1
    sleep 1  # the empty window settled: its memory is the base
    base_kib=$(status_kib VmRSS "$XS_APP_PID") base_anon_kib=$(status_kib RssAnon "$XS_APP_PID")
    xs_click "$main" 45 564
    dialog=$(xs_wait_window '^(Open|Open File)$' "$main") || exit 1
    xs_activate "$dialog"
    xs_key ctrl+a
    xs_type "$data/bench.ZELT"
    maps=$work/maps-$entries-$1.log
    stdbuf -oL xev -root -event substructure > >(stamp_maps >"$maps") 2>/dev/null &
    local xev_pid=$!
    sleep 0.2  # xev has selected the events
    xs_key Return
    start=$(now_ms)
    # From Enter to the Done box, with the window's memory sampled until the box is up.
    box="" rss_kib="" hwm_kib="" anon_kib="" anon_peak_kib=0
    while [[ -z $box ]]; do
        box=$(XS_TIMEOUT=0 xs_wait_new_window "$main" "$dialog" 2>/dev/null) || box=""
        r=$(status_kib VmRSS "$XS_APP_PID") h=$(status_kib VmHWM "$XS_APP_PID")
        a=$(status_kib RssAnon "$XS_APP_PID")
        [[ -n $r ]] && rss_kib=$r hwm_kib=$h anon_kib=$a
        [[ -n $a ]] && ((a > anon_peak_kib)) && anon_peak_kib=$a
        xs_app_alive || { echo "ui_timing: the window ended during the run" >&2; exit 1; }
        if ((!retried && $(now_ms) - start > 3000)) && xs_find_window '^(Open|Open File)$' "$main" >/dev/null; then
            retried=1  # a completer pop-up took the first Enter
            xs_activate "$dialog"
            xs_key Return
        fi
        (($(now_ms) - start < 300000)) || { echo "ui_timing: no box within 300 s" >&2; exit 1; }
        [[ -n $box ]] || sleep 0.05
    done
    local mapped
    mapped=$(map_ms "$box") || { echo "ui_timing: xev did not report the box's map" >&2; exit 1; }
    kill "$xev_pid" 2>/dev/null
    window_ms=$((mapped - start))
    box_title=$(xdotool getwindowname "$box")
    xs_activate "$box"
    xs_key Return
    xs_stop_pid "$XS_APP_PID"
    if [[ $box_title != Done || -z $base_kib || -z $rss_kib ]]; then
        echo "ui_timing: the run of $entries entries did not end in the Done box ('$box_title')" >&2
        exit 1
    fi
    cmp -s "$tool/Parsed/bench.ZELT.txt" /dev/null && { echo "ui_timing: empty export" >&2; exit 1; }
}

printf '%-9s %-10s %-14s %-14s %-16s %-12s %s\n' entries window_ms rss_bytes/row hwm_bytes/row \
    anon_done/peak zelt2txt_ms target
for entries in $sizes; do
    names=$((entries / 2))
    data=$work/data-$entries
    tool=$work/tool-$entries
    mkdir -p "$data" "$tool/Projects"
    "$build/sample/make_bench_input" "$data" "$entries" "$names" || exit 2
    cp "$build/bin/velmora-zelt-parser" "$tool/"
    cp "$data/bench.list" "$tool/Projects/LabelNames.list"

    best_ms="" rss_row=0 hwm_row=0 anon_row=0 anon_peak_row=0 cli_ms=""
    for run in $(seq "$runs"); do
        window_run "$run"
        ((${best_ms:-window_ms + 1} > window_ms)) && best_ms=$window_ms
        r=$(((rss_kib - base_kib) * 1024 / entries)) h=$(((hwm_kib - base_kib) * 1024 / entries))
        ((r > rss_row)) && rss_row=$r
        ((h > hwm_row)) && hwm_row=$h
        a=$(((anon_kib - base_anon_kib) * 1024 / entries))
        ((a > anon_row)) && anon_row=$a
        a=$(((anon_peak_kib - base_anon_kib) * 1024 / entries))
        ((a > anon_peak_row)) && anon_peak_row=$a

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
    printf '%-9s %-10s %-14s %-14s %-16s %-12s %s\n' "$entries" "$best_ms" "$rss_row" "$hwm_row" \
        "$anon_row/$anon_peak_row" "$cli_ms" "$verdict (<=${limit_ms} ms, <=200 B/row at Done and at peak)"
done
exit $missed
