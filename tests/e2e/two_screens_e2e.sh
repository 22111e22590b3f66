#!/usr/bin/env bash
# The real window on desktops of two screens:
#  1. side by side, with scale factors that differ (QT_SCREEN_SCALE_FACTORS, as X11 desktops
#     set it per screen): centring the window on the whole desktop takes it from one screen to
#     the other while it is framed. The window must come up, stay up and end by [EXIT], with
#     the factors either way round and with one fractional factor on both;
#  2. a landscape screen beside a portrait one, whose desktop's middle lies low enough that a
#     window centred on it would reach below the landscape screen, where nothing shows: the
#     window must lie on the landscape screen as a whole, as low as it fits.
# Usage: two_screens_e2e.sh PROGRAM TOOL_DIR
set -uo pipefail
[[ $# -eq 2 ]] || { echo "usage: $0 PROGRAM TOOL_DIR" >&2; exit 64; }
program=$1 tool_source=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/x_session.sh
source "$here/x_session.sh"
command -v xrandr >/dev/null || { echo "xrandr is missing (scripts/install-deps.sh installs it)"; exit 1; }

work=$(mktemp -d)
trap 'xs_stop; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

tool=$work/tool
mkdir -p "$tool/Projects"
cp "$program" "$tool/velmora-zelt-parser"
cp "$tool_source/Projects/LabelNames.list" "$tool/Projects/"

XS_SCREEN=3000x1920x24 xs_start "$work/x" || exit 1
# One X screen shown as two monitors "WxH+X+Y" each, as RandR reports a desktop of two.
set_monitors() {
    local name
    for name in left right; do xrandr --delmonitor "$name" >/dev/null 2>&1; done
    IFS='x+' read -r lw lh lx ly <<<"$1"
    IFS='x+' read -r rw rh rx ry <<<"$2"
    if ! xrandr --setmonitor left "$lw/300x$lh/200+$lx+$ly" screen >/dev/null ||
        ! xrandr --setmonitor right "$rw/300x$rh/200+$rx+$ry" none >/dev/null; then
        echo "xrandr could not make two monitors"
        exit 1
    fi
}
set_monitors 1280x1024+0+0 1280x1024+1280+0

title='^Velmora ZELT Parser v[0-9.]+$'
for factors in "2;1" "1;2" "1.5;1.5"; do
    xs_launch "$work/app.log" env QT_SCREEN_SCALE_FACTORS="$factors" "$tool/velmora-zelt-parser"
    if ! main=$(xs_wait_window "$title"); then
        fail "factors $factors: the main window did not appear: $(tail -3 "$work/app.log")"
        xs_stop_pid "$XS_APP_PID"
        continue
    fi
    # The centring settles within two seconds of the first showing.
    sleep 3
    if ! xs_app_alive; then
        wait "$XS_APP_PID"
        fail "factors $factors: the program ended with status $? after showing its window"
        XS_APP_PID=""
        continue
    fi
    # [EXIT] by the keyboard, since at twice the size it lies below the screen: Tab from
    # [OPEN], which has the focus at the start, then Space.
    xs_activate "$main"
    xs_key Tab space
    if ! xs_wait_exit 10; then
        fail "factors $factors: [EXIT] did not end the program"
        xs_stop_pid "$XS_APP_PID"
    elif ((XS_EXIT_STATUS != 0)); then
        fail "factors $factors: the program ended with status $XS_EXIT_STATUS"
    fi
done

# 2. Landscape and portrait, started a few times: the window manager frames the window at its
# own pace, and the frame may arrive after the last event the window gets. The frame is to be
# where the placement puts it, the desktop's middle moved up onto the landscape screen: a
# window placed by a passing frame (1x1 before openbox sizes it, or none yet) lies elsewhere.
set_monitors 1920x1080+0+0 1080x1920+1920+0
for run in 1 2 3; do
    xs_launch "$work/app.log" "$tool/velmora-zelt-parser"
    if main=$(xs_wait_window "$title"); then
        sleep 3
        read -r left top width height < <(xs_outer "$main")
        ((left == (3000 - width) / 2 && top == 1080 - height)) ||
            fail "landscape and portrait, run $run: the frame ${width}x${height} is at $left,$top," \
                "not at $(((3000 - width) / 2)),$((1080 - height)) on the landscape screen"
    else
        fail "landscape and portrait: the main window did not appear: $(tail -3 "$work/app.log")"
    fi
    xs_stop_pid "$XS_APP_PID"
done

((failures == 0)) || exit 1
echo "PASS: the window came up, ended by [EXIT] and lay on a screen on desktops of two screens"
