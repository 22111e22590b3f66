#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each on a copy of its seed corpus, all at
# once, for a bounded time. Fails on any finding.
#   scripts/fuzz-smoke.sh [SECONDS]     default 60 seconds per target
set -euo pipefail
source "$(dirname "$0")/../fuzz/common.sh"

seconds=${1:-60}
[[ $seconds =~ ^[0-9]+$ ]] || { echo "usage: $0 [SECONDS]" >&2; exit 2; }
build_fuzzers

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
declare -A pids
for target in "${targets[@]}"; do
    cp -r "$corpus/$target" "$work/$target"
    "$build/bin/$target" -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 \
        -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 \
        -artifact_prefix="$work/$target-" "$work/$target" >"$work/$target.log" 2>&1 &
    pids[$target]=$!
done

status=0
for target in "${targets[@]}"; do
    ok=1
    wait "${pids[$target]}" || ok=0
    collect_findings "$work" "$target" || ok=0
    if ((!ok)); then
        echo "fuzz-smoke: $target failed; the end of its log:" >&2
        tail -n 40 "$work/$target.log" >&2
        status=1
    else
        echo "fuzz-smoke: $target clean, $(executions "$work/$target.log") executions in ${seconds} s"
    fi
done
exit $status
