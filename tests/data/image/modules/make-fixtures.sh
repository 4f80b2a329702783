#!/usr/bin/env bash
# Makes expected.txt: what icoutils and Pillow see in the cursor groups of user32.dll, the icon groups of
# comdlg32.dll and the bitmaps of comctl32.dll shipped with Wine. Needs icoutils (wrestool, icotool) and
# python3-pil at fixture time only; the test reads the same modules and compares.
#   tests/data/image/modules/make-fixtures.sh [folder of Wine's PE modules; the 64-bit ones give the same file]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
modules="${1:-/usr/lib/i386-linux-gnu/wine/i386-windows}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/user32" "$work/comdlg32" "$work/comctl32"
wrestool -x --type=12 -o "$work/user32" "$modules/user32.dll"
wrestool -x --type=14 -o "$work/comdlg32" "$modules/comdlg32.dll"
wrestool -x --type=2 -o "$work/comctl32" "$modules/comctl32.dll"

/usr/bin/python3 "$here/describe.py" "$work" >"$here/expected.txt"
echo "wrote $here/expected.txt ($(wc -l <"$here/expected.txt") lines)"
