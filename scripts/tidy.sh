#!/usr/bin/env bash
# Builds the programs with clang-tidy run on every file of core/, cli/ and ui/ (the checks in
# .clang-tidy, findings as errors), in build-tidy (ZELT_TIDY_DIR overrides).
#   scripts/tidy.sh [CMAKE_ARGS...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELT_TIDY_DIR:-$root/build-tidy}
jobs=${ZELT_JOBS:-$(nproc)}
generator=()
command -v ninja >/dev/null && [[ ! -f $build/CMakeCache.txt ]] && generator=(-G Ninja)

cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZELT_CLANG_TIDY=ON -DZELT_WERROR=ON -DBUILD_TESTING=OFF -DZELT_BUILD_BENCH=OFF "$@" >/dev/null
if cmake --build "$build" -j "$jobs" -- -k 0; then
    echo "clang-tidy: clean over core/, cli/ and ui/"
else
    echo "clang-tidy: findings above (or a build failure)"
    exit 1
fi
