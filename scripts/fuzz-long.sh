#!/usr/bin/env bash
# Runs each fuzz target, one after another, for a number of executions spread over parallel jobs.
# New inputs accumulate in build-fuzz/long-corpus/<target>, seeded from fuzz/corpus.
#   scripts/fuzz-long.sh [EXECUTIONS] [JOBS]     default 10000000 per target, 6 jobs
set -euo pipefail
source "$(dirname "$0")/../fuzz/common.sh"

runs=${1:-10000000}
jobs=${2:-6}
[[ $runs =~ ^[0-9]+$ && $jobs =~ ^[1-9][0-9]*$ ]] || {
    echo "usage: $0 [EXECUTIONS] [JOBS]" >&2
    exit 2
}
build_fuzzers

status=0
for target in "${targets[@]}"; do
    long=$build/long-corpus/$target
    logs=$build/long-logs/$target
    mkdir -p "$long"
    rm -rf "$logs" && mkdir -p "$logs"
    cp -rn "$corpus/$target/." "$long/"
    start=$SECONDS
    (cd "$logs" && "$build/bin/$target" -runs=$(((runs + jobs - 1) / jobs)) -jobs="$jobs" \
        -workers="$jobs" -max_len="${max_len[$target]}" -timeout=10 -rss_limit_mb=2048 \
        -malloc_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$logs/$target-" \
        "$long" >"$logs/driver.log" 2>&1) || true
    count=$(executions "$logs"/fuzz-*.log)
    if ! collect_findings "$logs" "$target" || grep -q 'ERROR: libFuzzer\|==ERROR' "$logs"/fuzz-*.log; then
        echo "fuzz-long: $target FAILED after $count executions; logs in $logs" >&2
        status=1
    else
        echo "fuzz-long: $target clean, $count executions in $((SECONDS - start)) s"
    fi
done
exit $status
