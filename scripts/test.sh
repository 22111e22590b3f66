#!/usr/bin/env bash
# Installs what is missing, builds build/ with warnings as errors and runs every test stage:
# the CTest suite, then static analysis, the sanitizer suite and the fuzz smoke run.
#   ZELT_BUILD_DIR overrides build/, ZELT_JOBS the number of parallel jobs.
# scripts/start.sh builds in build-release/, so neither rebuilds the other's folder.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELT_BUILD_DIR:-$root/build}
jobs=${ZELT_JOBS:-$(nproc)}
"$root/scripts/install-deps.sh"

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
stages=()
declare -A took
status=0

# Runs one stage with its output shown and kept for the closing summary.
run_stage() {
    local name=$1
    shift
    stages+=("$name")
    echo "== $name"
    local start=$SECONDS
    if ! "$@" 2>&1 | tee "$logs/$name.log"; then
        echo "== $name FAILED"
        status=1
    fi
    took[$name]=$((SECONDS - start))
}

tests_stage() {
    local generator=()
    command -v ninja >/dev/null && [[ ! -f $build/CMakeCache.txt ]] && generator=(-G Ninja)
    # Chained: a stage runs with errexit off, and a failed build must not test old programs.
    cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZELT_WERROR=ON &&
        cmake --build "$build" -j "$jobs" &&
        ctest --test-dir "$build" --output-on-failure -j "$jobs"
}

run_stage tests tests_stage
# Over this build's compile database, so nothing is compiled a second time for it.
run_stage tidy env ZELT_TIDY_DIR="$build" "$root/scripts/tidy.sh"
run_stage sanitize "$root/scripts/test-sanitize.sh"
run_stage fuzz "$root/scripts/fuzz-smoke.sh"

# The closing lines: each stage's verdict, with CTest's own summary lines last.
echo "== Summary"
for name in "${stages[@]}"; do
    echo "$name: ${took[$name]} s"
done
for name in "${stages[@]}"; do
    grep -q '% tests passed, ' "$logs/$name.log" && continue
    grep -E '^(fuzz-smoke|clang-tidy): ' "$logs/$name.log" ||
        echo "$name: no test summary (it failed early)"
done
for name in "${stages[@]}"; do
    grep -q '% tests passed, ' "$logs/$name.log" || continue
    echo "-- $name"
    awk '/% tests passed, /{shown = 1} shown' "$logs/$name.log"
done
exit $status
