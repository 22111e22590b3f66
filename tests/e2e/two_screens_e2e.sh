#!/usr/bin/env bash
# The real window on a desktop of two screens side by side whose scale factors differ
# (QT_SCREEN_SCALE_FACTORS, as X11 desktops set it per screen): centring the window on the
# whole desktop takes it from one screen to the other while it is framed. The window must
# come up, stay up and end by [EXIT], with the factors either way round and with one
# fractional factor on both.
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

XS_SCREEN=2560x1024x24 xs_start "$work/x" || exit 1
# One X screen shown as two monitors, as RandR reports a desktop of two.
if ! xrandr --setmonitor left 1280/339x1024/271+0+0 screen >/dev/null ||
    ! xrandr --setmonitor right 1280/339x1024/271+1280+0 none >/dev/null; then
    echo "xrandr could not make two monitors"
    exit 1
fi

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

((failures == 0)) || exit 1
echo "PASS: the window came up and ended by [EXIT] on two screens of differing scale factors"
