#!/usr/bin/env bash
# Draws the 32x32 application icon: a scroll of text lines on a teal tile, with a gold tag.
set -euo pipefail
out=${1:-"$(dirname "$0")/mainicon.png"}
convert -size 32x32 xc:none \
  -fill '#1d5f6b' -draw 'roundrectangle 0,0 31,31 6,6' \
  -fill '#f4ecd8' -draw 'rectangle 7,6 24,26' \
  -fill '#d8cdb2' -draw 'rectangle 7,24 24,26' \
  -fill '#6b2a1d' -draw 'rectangle 10,10 21,11' -draw 'rectangle 10,14 19,15' \
  -draw 'rectangle 10,18 21,19' \
  -fill '#e0a526' -draw 'polygon 19,20 27,20 29,23 27,26 19,26' \
  -fill '#1d5f6b' -draw 'circle 21,23 22,23' \
  -define png:color-type=6 "$out"
