#!/usr/bin/env bash
# Builds everything and runs the raster benchmark under Wine: one line per operation on a 1024 x 1024 image.
#   scripts/bench.sh [--compare] [--runs N]
# --compare also times Pillow's equivalents (bench/pillow_bench.py, Debian's python3-pil, installed when
# missing) on the same generated image and prints ours, Pillow's and the ratio per operation.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
compare=false runs=3
while [ $# -gt 0 ]; do
    case "$1" in
    --compare) compare=true ;;
    --runs) runs="$2"; shift ;;
    *) echo "usage: $0 [--compare] [--runs N]" >&2; exit 2 ;;
    esac
    shift
done

"$root/scripts/build.sh"

if [ "$("$root/scripts/test-arch.sh")" = i686 ]; then
    tree="$build" arch=win32
else
    tree="$build/x86_64" arch=win64
    echo "bench.sh: this machine's Linux cannot run 32-bit programs; the benchmark runs as a 64-bit Windows program"
fi

# The headless prefix of the tests; its wineserver ends with the benchmark.
trap 'LUM_WINE_SCREEN=null LUM_WINE_ARCH="$arch" "$root/scripts/wine-run.sh" --kill || true' EXIT
ours() { LUM_WINE_SCREEN=null LUM_WINE_ARCH="$arch" "$root/scripts/wine-run.sh" "$tree/bench/raster_bench.exe" "$runs"; }
if ! $compare; then
    ours
    exit
fi

# Debian's Python: python3-pil serves it, not a python3 of another installation earlier on PATH.
python=/usr/bin/python3
if ! "$python" -c 'import PIL' 2>/dev/null; then
    apt-get install -y --no-install-recommends python3-pil >/dev/null
fi
mine="$(mktemp)" theirs="$(mktemp)"
trap 'rm -f "$mine" "$theirs"; LUM_WINE_SCREEN=null LUM_WINE_ARCH="$arch" "$root/scripts/wine-run.sh" --kill || true' EXIT
ours | tee "$mine"
"$python" "$root/bench/pillow_bench.py" "$runs" | tee "$theirs"
echo
# Lines are "<operation> <milliseconds> ms"; operations without a Pillow equivalent show a dash.
awk '
    function parse(line) {
        if (!match(line, / +[0-9.]+ ms/)) return 0
        op = substr(line, 1, RSTART - 1); ms = substr(line, RSTART, RLENGTH) + 0; return 1
    }
    FNR == NR { if (parse($0)) pillow[op] = ms; next }
    parse($0) {
        if (!header++) printf "%-40s %10s %10s %7s\n", "operation", "ours ms", "Pillow ms", "ratio"
        if (op in pillow && pillow[op] > 0) printf "%-40s %10.1f %10.1f %7.2f\n", op, ms, pillow[op], ms / pillow[op]
        else printf "%-40s %10.1f %10s %7s\n", op, ms, "-", "-"
    }
' "$theirs" "$mine"
