#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer and runs it.
#   scripts/test-sanitize.sh [CMAKE_ARGS...]    build dir: build-asan (ZELT_ASAN_DIR overrides)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELT_ASAN_DIR:-$root/build-asan}
jobs=${ZELT_JOBS:-$(nproc)}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
[[ -f $build/CMakeCache.txt ]] && generator=()

cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZELT_SANITIZE=ON -DZELT_WERROR=ON -DZELT_BUILD_BENCH=OFF -DZELT_BUILD_UI=ON "$@"
cmake --build "$build" -j "$jobs"

# Leaks stay fatal everywhere; only the desktop's D-Bus and fontconfig caches are waived.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan-qt.supp:print_suppressions=0
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ctest --test-dir "$build" -j "$jobs" --output-on-failure
