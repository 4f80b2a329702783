#!/usr/bin/env bash
# Does the whole set-up, builds everything and starts the editor under Wine on the user's X display.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

"$root/scripts/build.sh"

if [ "$("$root/scripts/test-arch.sh")" = i686 ]; then
    exe="$build/Lumadrel.exe" wine_arch=win32
else
    exe="$build/x86_64/Lumadrel.exe" wine_arch=win64
fi

if [ ! -f "$exe" ]; then
    echo "Lumadrel.exe is not built yet: the editor program does not exist yet; everything else was built."
    exit 0
fi
if [ -z "${DISPLAY:-}" ]; then
    echo "run.sh: DISPLAY is unset: the editor needs an X display" >&2
    exit 1
fi
[ "$wine_arch" = win32 ] ||
    echo "run.sh: this machine's Linux cannot run 32-bit programs; starting the 64-bit build of the editor"

export LUM_WINE_SCREEN=desktop LUM_WINE_ARCH="$wine_arch"
"$root/scripts/wine-run.sh" --init
exec "$root/scripts/wine-run.sh" "$exe" "$@"
