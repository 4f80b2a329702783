#!/usr/bin/env bash
# Builds everything and runs the raster benchmark under Wine: one line per operation on a 1024 x 1024 image.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

"$root/scripts/build.sh"

if [ "$("$root/scripts/test-arch.sh")" = i686 ]; then
    tree="$build" arch=win32
else
    tree="$build/x86_64" arch=win64
    echo "bench.sh: this machine's Linux cannot run 32-bit programs; the benchmark runs as a 64-bit Windows program"
fi

# The headless prefix of the tests; its wineserver ends with the benchmark.
trap 'LUM_WINE_SCREEN=null LUM_WINE_ARCH="$arch" "$root/scripts/wine-run.sh" --kill || true' EXIT
LUM_WINE_SCREEN=null LUM_WINE_ARCH="$arch" "$root/scripts/wine-run.sh" "$tree/bench/raster_bench.exe"
