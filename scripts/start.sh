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
# Only what the tool needs: the window, the command line and the sample beside them.
cmake --build "$build" -j "${ZELT_JOBS:-$(nproc)}" --target velmora-zelt-parser zelt2txt sample

bin=$build/bin
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "No display found: neither DISPLAY nor WAYLAND_DISPLAY is set." \
        "Start this from a desktop session (or under xvfb-run)." >&2
    exit 1
fi
echo "Press [OPEN] and pick $bin/sample.ZELT; its export lands in $bin/Parsed/."
exec "$bin/velmora-zelt-parser"
