#!/usr/bin/env bash
# The real window in a private X session (Xvfb and openbox), used as a person would:
#  1. [ABOUT] and back, then [OPEN], the sample's path typed into the dialog, Enter, the Done
#     box dismissed, [EXIT]; both windows' frames centred, About a dialog of the main window;
#  2. the sample given on the command line: the run starts by itself and ends in the Done box,
#     and the filled window is shot;
#  3. the same with the CJK and emoji fonts hidden from the program, shot again: the rows of
#     the sample's Chinese, Japanese and emoji texts must differ from that shot of boxes, and
#     the emoji must bring their colours.
# Each run's export is compared with the expected bytes.
# Usage: run_e2e.sh PROGRAM TOOL_DIR EXPECTED_EXPORT [OUT_DIR]
set -uo pipefail
[[ $# -ge 3 ]] || { echo "usage: $0 PROGRAM TOOL_DIR EXPECTED_EXPORT [OUT_DIR]" >&2; exit 64; }
program=$1 tool_source=$2 expected=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/x_session.sh
source "$here/x_session.sh"

work=$(mktemp -d)
trap 'xs_stop; rm -rf "$work"' EXIT
out=${4:-"$work/out"}
mkdir -p "$out"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A portable tool directory: the program with the list and the sample beside it.
tool=$work/tool
mkdir -p "$tool/Projects"
cp "$program" "$tool/velmora-zelt-parser"
cp "$tool_source/Projects/LabelNames.list" "$tool/Projects/"
cp "$tool_source/sample.ZELT" "$tool/"
export_file=$tool/Parsed/sample.ZELT.txt

title='^Velmora ZELT Parser v[0-9.]+$'
# Client coordinates of the buttons, from the window's layout.
open_at=(45 564) exit_at=(691 564) about_at=(771 564)
# The list's rows area, as a crop of the main window's client.
list_crop=785x341+16+60

xs_start "$work/x" || exit 1

# After "--" every argument is a FILE, also one the toolkit would take for its own option:
# two of them are one too many.
message=$(cd "$tool" && QT_QPA_PLATFORM=xcb timeout 20 ./velmora-zelt-parser -- -reverse -style 2>&1)
status=$?
[[ $status == 2 && $message == *"only one FILE can be given"* ]] ||
    fail "after --, the toolkit took FILEs for its options: status $status, $message"
xs_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
read -r screen_width screen_height < <(xs_screen_size)

# The outer frame centred on the screen, once the window manager has framed the window. On a
# busy machine Qt now and then places a window before it knows the frame openbox adds (its
# frameGeometry() stays the client's, or a passing size), and never hears of the frame again: the
# window is then off by no more than the frame's own extents, which is taken as centred. A
# window anywhere else fails.
expect_centred() {
    local name=$1 id=$2 left top width height extents l r t b dx dy
    for _ in $(seq 40); do
        read -r left top width height < <(xs_outer "$id")
        extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
        IFS=, read -r l r t b <<<"${extents:-0,0,0,0}"
        dx=$((left - (screen_width - width) / 2)) dy=$((top - (screen_height - height) / 2))
        ((${dx#-} <= l + r && ${dy#-} <= t + b)) && return 0
        sleep 0.05
    done
    fail "$name's frame ${width}x${height} is at $left,$top, not centred on ${screen_width}x${screen_height}"
}

# Clicks a button of window and prints the id of the window titled pattern that it opens. A
# click that comes while the window is still blocked by a closing dialog, or not yet taking
# input, is dropped by Qt, so on a busy machine it is tried up to three times.
click_for_window() {
    local window=$1 pattern=$2 x=$3 y=$4 opened
    for _ in 1 2 3; do
        xs_click "$window" "$x" "$y"
        opened=$(XS_TIMEOUT=10 xs_wait_window "$pattern" "$window" 2>/dev/null) &&
            { echo "$opened"; return 0; }
    done
    return 1
}

# The box that ends a run: its window id; Enter is pressed once more if a completer pop-up of
# the dialog swallowed the first one.
await_box() {
    local dialog=${1:-} box
    box=$(XS_TIMEOUT=3 xs_wait_new_window "$main" "$dialog" 2>/dev/null) && { echo "$box"; return 0; }
    if [[ -n $dialog ]] && xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$dialog"; then
        xs_activate "$dialog"
        xs_key Return
    fi
    xs_wait_new_window "$main" "$dialog"
}

# Dismisses the Done box of a run and checks the export; false when the run did not end well.
finish_run() {
    local box=$1 what=$2 box_title
    box_title=$(xdotool getwindowname "$box")
    [[ $box_title == Done ]] || { fail "$what ended in the box '$box_title', not Done"; return 1; }
    xs_activate "$box"
    xs_key Return
    xs_wait_closed "$box" || { fail "$what: the Done box did not close"; return 1; }
    cmp -s "$export_file" "$expected" || fail "$what: the export differs from $expected"
}

# [EXIT] ends the program with status 0.
press_exit() {
    local what=$1
    xs_click "$main" "${exit_at[@]}"
    if ! xs_wait_exit "$XS_TIMEOUT"; then
        fail "$what: [EXIT] did not end the program"
    elif ((XS_EXIT_STATUS != 0)); then
        fail "$what: the program ended with status $XS_EXIT_STATUS"
    fi
}

# Runs the window on the sample given on its command line and shoots the filled window.
shoot_filled() {
    local shot=$1 what=$2 box
    shift 2
    rm -f "$export_file"
    xs_launch "$out/app-$what.log" env "$@" "$tool/velmora-zelt-parser" "$tool/sample.ZELT"
    main=$(xs_wait_window "$title") || { fail "$what: no main window"; return 1; }
    box=$(await_box) || { fail "$what: no box after the run"; return 1; }
    finish_run "$box" "$what" || return 1
    sleep 0.3
    xs_shot "$main" "$shot" || fail "$what: no screenshot"
    press_exit "$what"
}

# 1. The dialog's way, with the About window on the way.
xs_launch "$out/app-dialog.log" "$tool/velmora-zelt-parser"
if main=$(xs_wait_window "$title"); then
    expect_centred "the main window" "$main"
    if about=$(click_for_window "$main" '^About$' "${about_at[@]}"); then
        expect_centred "About" "$about"
        [[ $(xs_transient_for "$about") == $(printf '0x%x' "$main") ]] ||
            fail "About is not a dialog of the main window (transient for '$(xs_transient_for "$about")')"
        # Minimised, About takes the main window it blocks along, and comes back with it.
        xdotool windowminimize "$about"
        xs_until "! xs_viewable $main" 5 || fail "minimising About left the main window blocked on screen"
        xs_activate "$main"
        xs_until "xs_viewable $about" 5 || fail "About did not come back with the main window"
        xs_activate "$about"
        xs_key Escape
        xs_wait_closed "$about" || fail "Escape did not close About"
    else
        fail "[ABOUT] showed no About window"
    fi
    if dialog=$(click_for_window "$main" '^(Open|Open File)$' "${open_at[@]}"); then
        xs_activate "$dialog"
        xs_key ctrl+a
        xs_type "$tool/sample.ZELT"
        xs_key Return
        if box=$(await_box "$dialog"); then
            finish_run "$box" "the dialog's run" && press_exit "the dialog's run"
        else
            fail "the dialog's run showed no box"
        fi
    else
        fail "[OPEN] showed no file dialog"
    fi
else
    fail "the main window did not appear (see $out/app-dialog.log)"
fi
xs_stop_pid "$XS_APP_PID"

# 2. and 3. The command line's way, with every font and without those for CJK and emoji.
cat >"$work/no-cjk-fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <cachedir>$work/fontconfig-cache</cachedir>
  <selectfont>
    <rejectfont>
      <glob>*/NotoSansCJK*</glob>
      <glob>*/NotoSerifCJK*</glob>
      <glob>*/NotoColorEmoji*</glob>
    </rejectfont>
  </selectfont>
</fontconfig>
EOF
glyphs=$out/filled.png boxes=$out/filled-without-cjk-fonts.png
shoot_filled "$glyphs" "file-argument" || true
shoot_filled "$boxes" "no-cjk-fonts" FONTCONFIG_FILE="$work/no-cjk-fonts.conf" || true

if [[ -f $glyphs && -f $boxes ]]; then
    convert "$glyphs" -crop "$list_crop" +repage "$work/glyph-rows.png"
    convert "$boxes" -crop "$list_crop" +repage "$work/box-rows.png"
    # Only the rows whose characters the hidden fonts draw can differ between the two shots.
    differing=$(compare -metric AE -fuzz 5% "$work/glyph-rows.png" "$work/box-rows.png" null: 2>&1)
    ((${differing%%.*} >= 400)) ||
        fail "the CJK and emoji rows look the same as with their fonts hidden ($differing pixels differ): drawn as boxes"
    # The emoji's warm yellow, which no text colour of the list comes near.
    yellow() {
        convert "$1" -fuzz 20% -fill black +opaque '#ffc83d' -fill white -opaque '#ffc83d' \
            -colorspace Gray -format '%[fx:round(mean*w*h)]' info:
    }
    (($(yellow "$work/glyph-rows.png") >= 10)) || fail "the emoji row shows no emoji colours"
    (($(yellow "$work/box-rows.png") == 0)) || fail "colours in the rows without the emoji font"
    echo "rows: $differing pixels differ from the boxes; emoji yellow: $(yellow "$work/glyph-rows.png") pixels"
fi

((failures == 0)) || exit 1
echo "PASS: the window converted the sample from the dialog and from its command line, and drew its CJK and emoji rows"
