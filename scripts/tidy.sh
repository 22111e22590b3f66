#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy, findings as errors) over every source file of
# core/, cli/ and ui/, from the compile database of a build folder: build-tidy, or
# ZELT_TIDY_DIR (scripts/test.sh passes its own build folder, so nothing is compiled twice).
#   scripts/tidy.sh [CMAKE_ARGS...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELT_TIDY_DIR:-$root/build-tidy}
jobs=${ZELT_JOBS:-$(nproc)}
generator=()
command -v ninja >/dev/null && [[ ! -f $build/CMakeCache.txt ]] && generator=(-G Ninja)

cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
# The window's sources include what moc and uic generate; those are all that is built.
mapfile -t generated < <(cmake --build "$build" --target help |
    sed -n 's/^\(\.\.\. \)\{0,1\}\([^ :/]*_autogen\)\(:.*\)\{0,1\}$/\2/p')
((${#generated[@]} == 0)) || cmake --build "$build" -j "$jobs" --target "${generated[@]}" >/dev/null
# GCC-only warning options in the compile commands are not findings.
log=$build/clang-tidy.log
if run-clang-tidy -p "$build" -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option \
    "^$root/(core|cli|ui)/.*\.cpp\$" >"$log" 2>&1; then
    echo "clang-tidy: clean over core/, cli/ and ui/ ($(grep -c '^clang-tidy' "$log") files)"
else
    # The findings without the colours and the per-file noise; the whole log stays in $log.
    sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -v -E '^clang-tidy|warnings? generated|^Suppressed|^Use -header' |
        grep -E -A4 ': (error|warning): ' || cat "$log"
    echo "clang-tidy: findings above"
    exit 1
fi
