#!/usr/bin/env bash
# Installs what is missing, builds the tool (Release, in build-release/) and starts it.
#   ZELT_BUILD_DIR overrides build-release/, ZELT_JOBS the number of parallel build jobs.
# scripts/test.sh builds in build/, with other settings: each keeps its own folder, so running
# one after the other rebuilds nothing that is up to date.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELT_BUILD_DIR:-$root/build-release}
# The window needs a display: say so before any time goes into building.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "No display found: neither DISPLAY nor WAYLAND_DISPLAY is set." \
        "Start this from a desktop session (or under xvfb-run)." >&2
    exit 1
fi
"$root/scripts/install-deps.sh"

generator=()
command -v ninja >/dev/null && [[ ! -f $build/CMakeCache.txt ]] && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DZELT_WERROR=OFF
# Only what the tool needs: the window, the command line and the sample beside them.
cmake --build "$build" -j "${ZELT_JOBS:-$(nproc)}" --target velmora-zelt-parser zelt2txt sample

bin=$build/bin
echo "Press [OPEN] and pick $bin/sample.ZELT; its export lands in $bin/Parsed/."
exec "$bin/velmora-zelt-parser"
