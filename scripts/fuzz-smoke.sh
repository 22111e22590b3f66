#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each on a copy of its seed corpus, all of them at
# once, for a bounded time. Fails on any finding.
#   scripts/fuzz-smoke.sh [SECONDS]     default 60 seconds per target
set -euo pipefail
source "$(dirname "$0")/../fuzz/common.sh"

seconds=${1:-60}
[[ $seconds =~ ^[0-9]+$ ]] || { echo "usage: $0 [SECONDS]" >&2; exit 2; }
build_fuzzers

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each run leaves its exit status in a file: a shell may no longer know the status of a child
# that ended long before it is waited for ("not a child of this shell").
for target in "${targets[@]}"; do
    cp -r "$corpus/$target" "$work/$target"
    {
        status=0
        "$build/bin/$target" -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 \
            -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 \
            -artifact_prefix="$work/$target-" "$work/$target" >"$work/$target.log" 2>&1 || status=$?
        echo "$status" >"$work/$target.status"
    } &
done
wait

status=0
for target in "${targets[@]}"; do
    ok=1
    [[ $(cat "$work/$target.status" 2>/dev/null) == 0 ]] || ok=0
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
