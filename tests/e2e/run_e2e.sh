#!/usr/bin/env bash
# The real window under Xvfb, used as a person would: [OPEN], type the sample's path, Enter,
# wait for the Done box, dismiss it, [EXIT]; then the export is compared with the expected bytes.
# Usage: run_e2e.sh PROGRAM TOOL_DIR EXPECTED_EXPORT [OUT_DIR]
set -u
[ $# -ge 3 ] || { echo "usage: $0 PROGRAM TOOL_DIR EXPECTED_EXPORT [OUT_DIR]" >&2; exit 64; }
program=$1 tool_source=$2 expected=$3
here=$(cd "$(dirname "$0")" && pwd)
repo=$(git -C "$here" rev-parse --show-toplevel 2>/dev/null || (cd "$here/../.." && pwd))
driver="$repo/../shared/tools/drive-window.sh"
if [ ! -f "$driver" ]; then
    echo "SKIP: the window driver $driver is absent, so the end-to-end test cannot run"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tool="$work/tool"
mkdir -p "$tool/Projects"
cp "$program" "$tool/velmora-zelt-parser"
cp "$tool_source/Projects/LabelNames.list" "$tool/Projects/"
cp "$tool_source/sample.ZELT" "$tool/"
out=${4:-"$work/out"}

bash "$driver" --title '^Velmora ZELT Parser v1\.0\.0\.1$' --click 45,564 \
    --file "$tool/sample.ZELT" --out "$out" --dismiss --exit-click 691,564 \
    -- "$tool/velmora-zelt-parser"
rc=$?
box=$(cat "$out/box-title.txt" 2>/dev/null)
# The driver can take a box for an error box when it appears between two of its looks.
if [ $rc -ne 0 ] && ! { [ $rc -eq 2 ] && [ "$box" = "Done" ]; }; then
    echo "FAIL: the driver ended with $rc ($(cat "$out/result.txt" 2>/dev/null)), box '$box'"
    exit 1
fi
if ! grep -q ' exit=0' "$out/result.txt"; then
    echo "FAIL: [EXIT] did not end the program with code 0: $(cat "$out/result.txt")"
    exit 1
fi
if ! cmp "$tool/Parsed/sample.ZELT.txt" "$expected"; then
    echo "FAIL: the export differs from $expected"
    exit 1
fi
echo "PASS: the window converted the sample; $(grep -o 'box .* ms after Enter' "$out/drive.log")"
