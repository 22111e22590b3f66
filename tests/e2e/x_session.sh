# shellcheck shell=bash
# A private X session for driving the real window: Xvfb, the openbox window manager, one
# program under test, and the steps a person takes (find a window, click, type, look).
# Sourced by bash scripts; every function reports failure through its status and a message on
# stderr. Only the processes started here are ever stopped, each by its own process id.
#
#   xs_start WORK_DIR           Xvfb on a free display (DISPLAY is exported) and openbox
#   xs_launch LOG PROGRAM ARGS  the program on that display; its pid in XS_APP_PID
#   xs_wait_window REGEX [IDS]  id of a visible window whose title matches, other than IDS
#   xs_wait_new_window IDS      id of any new visible top-level window (a box, a dialog)
#   xs_wait_closed ID           until the window is no longer visible
#   xs_click ID X Y             a left click at client coordinates of a window
#   xs_type TEXT, xs_key KEY    keyboard input to the focused window
#   xs_outer ID                 "left top width height" of the window with its frame
#   xs_transient_for ID         the window it is transient for (0x... or empty)
#   xs_shot ID FILE             a PNG of the window (root for the whole screen)
#   xs_wait_exit [SECONDS]      waits for the program's end; its status in XS_EXIT_STATUS
#   xs_stop                     stops the program, openbox and Xvfb
# XS_TIMEOUT (default 30) bounds every wait in seconds; XS_SCREEN (default 1280x1024x24) is
# the size of Xvfb's screen.

XS_TIMEOUT=${XS_TIMEOUT:-30}
XS_XVFB_PID="" XS_WM_PID="" XS_APP_PID="" XS_EXIT_STATUS=""

xs_fail() {
    echo "x_session: $*" >&2
    return 1
}

xs_need_tools() {
    local tool
    for tool in Xvfb openbox xdotool xprop xwininfo xdpyinfo import convert; do
        command -v "$tool" >/dev/null || xs_fail "$tool is missing (scripts/install-deps.sh installs it)" ||
            return 1
    done
}

# Polls a command every 50 ms until it succeeds or XS_TIMEOUT (or $2 seconds) passes.
xs_until() {
    local check=$1 seconds=${2:-$XS_TIMEOUT} end
    end=$((SECONDS + seconds))
    while ! eval "$check"; do
        ((SECONDS < end)) || return 1
        sleep 0.05
    done
}

xs_start() {
    local work=$1 display_file
    xs_need_tools || return 1
    mkdir -p "$work/wm-home" || return 1
    display_file=$work/display
    : >"$display_file"
    Xvfb -displayfd 3 -screen 0 "${XS_SCREEN:-1280x1024x24}" -dpi 96 -nolisten tcp -noreset \
        3>"$display_file" >"$work/xvfb.log" 2>&1 &
    XS_XVFB_PID=$!
    xs_until "[[ -s $display_file ]]" 10 || xs_fail "Xvfb gave no display (see $work/xvfb.log)" || return 1
    DISPLAY=":$(tr -dc 0-9 <"$display_file")"
    export DISPLAY
    xs_until "xdpyinfo >/dev/null 2>&1" 10 || xs_fail "Xvfb on $DISPLAY does not answer" || return 1
    # openbox keeps its settings under HOME: a scratch one leaves the user's alone.
    HOME=$work/wm-home XDG_CONFIG_HOME=$work/wm-home/.config openbox >"$work/openbox.log" 2>&1 &
    XS_WM_PID=$!
    xs_until "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" 10 ||
        xs_fail "openbox did not start (see $work/openbox.log)" || return 1
}

xs_launch() {
    local log=$1
    shift
    QT_QPA_PLATFORM=xcb "$@" >"$log" 2>&1 &
    XS_APP_PID=$!
}

xs_app_alive() {
    [[ -n $XS_APP_PID ]] && kill -0 "$XS_APP_PID" 2>/dev/null
}

# The first visible window whose title matches REGEX, leaving out the ids given after it.
xs_find_window() {
    local regex=$1 id
    shift
    for id in $(xdotool search --onlyvisible --name "$regex" 2>/dev/null); do
        [[ " $* " == *" $id "* ]] && continue
        [[ $(xdotool getwindowname "$id" 2>/dev/null) =~ $regex ]] || continue
        echo "$id"
        return 0
    done
    return 1
}

xs_wait_window() {
    local regex=$1 id end=$((SECONDS + XS_TIMEOUT))
    shift
    while ! id=$(xs_find_window "$regex" "$@"); do
        xs_app_alive || xs_fail "the program ended while a window '$regex' was awaited" || return 1
        ((SECONDS < end)) || xs_fail "no window titled '$regex' within ${XS_TIMEOUT} s" || return 1
        sleep 0.05
    done
    echo "$id"
}

# Any visible top-level window with a title that is not among the known ids, menus and
# completer pop-ups (override-redirect windows) left out.
xs_wait_new_window() {
    local id end=$((SECONDS + XS_TIMEOUT))
    while :; do
        for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
            [[ " $* " == *" $id "* ]] && continue
            xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && continue
            echo "$id"
            return 0
        done
        xs_app_alive || xs_fail "the program ended while a new window was awaited" || return 1
        ((SECONDS < end)) || xs_fail "no new window within ${XS_TIMEOUT} s" || return 1
        sleep 0.05
    done
}

xs_wait_closed() {
    xs_until "! xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx '$1'" ||
        xs_fail "window $1 did not close"
}

xs_click() {
    xdotool mousemove --window "$1" "$2" "$3" && sleep 0.1 && xdotool click 1
}

xs_type() {
    xdotool type --clearmodifiers --delay 10 -- "$1"
}

xs_key() {
    xdotool key --clearmodifiers "$@"
}

xs_activate() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
}

# The window's outer frame: the client's place on the screen widened by the frame extents
# that the window manager announces.
xs_outer() {
    local info left top width height extents l r t b
    info=$(xwininfo -id "$1") || return 1
    left=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$info")
    top=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info")
    width=$(awk '/^ *Width:/ { print $NF }' <<<"$info")
    height=$(awk '/^ *Height:/ { print $NF }' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
    IFS=, read -r l r t b <<<"${extents:-0,0,0,0}"
    echo "$((left - l)) $((top - t)) $((width + l + r)) $((height + t + b))"
}

xs_transient_for() {
    xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p'
}

xs_screen_size() {
    xdpyinfo | awk '/dimensions:/ { sub("x", " ", $2); print $2 }'
}

xs_shot() {
    import -silent -window "$1" "$2"
}

xs_wait_exit() {
    xs_until "! xs_app_alive" "${1:-$XS_TIMEOUT}" || xs_fail "the program did not end" || return 1
    wait "$XS_APP_PID"
    # shellcheck disable=SC2034  # read by the scripts that source this one
    XS_EXIT_STATUS=$?
    XS_APP_PID=""
}

xs_stop_pid() {
    local pid=$1
    [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null
    xs_until "! kill -0 $pid 2>/dev/null" 3 || kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

xs_stop() {
    xs_stop_pid "$XS_APP_PID"
    xs_stop_pid "$XS_WM_PID"
    xs_stop_pid "$XS_XVFB_PID"
    XS_APP_PID="" XS_WM_PID="" XS_XVFB_PID=""
}
