#!/usr/bin/env bash
# Draws the desktop icons from the application icon's artwork (ui/icons/make_mainicon.sh: a
# scroll of text lines on a teal tile, with a gold tag), stated here once as shapes on its
# 32-unit grid, with edges between pixels. The scalable SVG takes the shapes as they are; each
# PNG is drawn at 256 pixels and reduced, so that small sizes keep even edges.
#   packaging/icons/make_icons.sh [OUT_DIR]    default: beside this script
set -euo pipefail
out=${1:-"$(dirname "$0")"}
sizes=(16 32 48 256)

# kind colour numbers: rect X Y W H | round X Y W H R | poly X Y X Y ... | circle X Y R
shapes=(
    "round #1d5f6b 0 0 32 32 6"
    "rect #f4ecd8 7 6 18 21"
    "rect #d8cdb2 7 24 18 3"
    "rect #6b2a1d 10 10 12 2"
    "rect #6b2a1d 10 14 10 2"
    "rect #6b2a1d 10 18 12 2"
    "poly #e0a526 19 20 28 20 30 23.5 28 27 19 27"
    "circle #1d5f6b 21.5 23.5 1.5"
)

svg_element() {
    local kind=$1 colour=$2 points=""
    shift 2
    case $kind in
        rect) echo "  <rect x=\"$1\" y=\"$2\" width=\"$3\" height=\"$4\" fill=\"$colour\"/>" ;;
        round) echo "  <rect x=\"$1\" y=\"$2\" width=\"$3\" height=\"$4\" rx=\"$5\" fill=\"$colour\"/>" ;;
        poly)
            while (($# >= 2)); do points+="${points:+ }$1,$2" && shift 2; done
            echo "  <polygon points=\"$points\" fill=\"$colour\"/>"
            ;;
        circle) echo "  <circle cx=\"$1\" cy=\"$2\" r=\"$3\" fill=\"$colour\"/>" ;;
    esac
}

# ImageMagick puts pixel centres on whole numbers: a grid edge e lies at e * scale - 0.5.
at() { awk -v e="$1" -v s="$scale" 'BEGIN { printf "%g", e * s - 0.5 }'; }
magick_draw() {
    local kind=$1 colour=$2 primitive points=""
    shift 2
    case $kind in
        rect) primitive="rectangle $(at "$1"),$(at "$2") $(at $(($1 + $3))),$(at $(($2 + $4)))" ;;
        round) primitive="roundrectangle $(at "$1"),$(at "$2") $(at $(($1 + $3))),$(at $(($2 + $4))) $(($5 * scale)),$(($5 * scale))" ;;
        poly)
            while (($# >= 2)); do points+=" $(at "$1"),$(at "$2")" && shift 2; done
            primitive="polygon$points"
            ;;
        circle) primitive="circle $(at "$1"),$(at "$2") $(at "$1"),$(awk -v y="$2" -v r="$3" -v s="$scale" 'BEGIN { printf "%g", (y + r) * s - 0.5 }')" ;;
    esac
    draw+=(-fill "$colour" -draw "$primitive")
}

mkdir -p "$out/scalable"
{
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">'
    for shape in "${shapes[@]}"; do
        # shellcheck disable=SC2086  # a shape is its words
        svg_element $shape
    done
    echo '</svg>'
} >"$out/scalable/velmora-zelt-parser.svg"

scale=8
draw=()
for shape in "${shapes[@]}"; do
    # shellcheck disable=SC2086
    magick_draw $shape
done
for size in "${sizes[@]}"; do
    mkdir -p "$out/${size}x${size}"
    convert -size 256x256 xc:none "${draw[@]}" -filter Box -resize "${size}x${size}" \
        -define png:color-type=6 -strip "$out/${size}x${size}/velmora-zelt-parser.png"
done
