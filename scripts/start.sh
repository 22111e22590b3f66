#!/usr/bin/env bash
# Installs what is missing, builds the tool (Release, in build/) and starts it.
#   ZELT_BUILD_DIR overrides build/, ZELT_JOBS the number of parallel build jobs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELT_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"

generator=()
command -v ninja >/dev/null && [[ ! -f $build/CMakeCache.txt ]] && generator=(-G Ninja)
# build/ is shared with scripts/test.sh, which turns warnings into errors: not wanted here.
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DZELT_WERROR=OFF
cmake --build "$build" -j "${ZELT_JOBS:-$(nproc)}"

bin=$build/bin
if [[ -x $bin/velmora-zelt-parser ]]; then
    if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
        echo "No display found: neither DISPLAY nor WAYLAND_DISPLAY is set." \
            "Start this from a desktop session (or under xvfb-run)." >&2
        exit 1
    fi
    exec "$bin/velmora-zelt-parser"
fi

# Until the window is built, the command line converts the bundled sample.
"$bin/zelt2txt" "$bin/sample.ZELT"
echo "Converted $bin/sample.ZELT into $bin/Parsed/sample.ZELT.txt"
