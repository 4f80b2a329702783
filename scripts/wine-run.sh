#!/usr/bin/env bash
# Runs a Windows program under Wine in one of the project's own prefixes and passes its exit code through.
#   wine-run.sh PROGRAM [ARGS...]   ctest's emulator for the test programs
#   wine-run.sh --init              creates the prefix if it is missing (scripts/test.sh does this before ctest)
#   wine-run.sh --start             keeps the prefix's wineserver and Wine's own services running until --kill
#   wine-run.sh --kill              ends the prefix's wineserver and every program in it
# The environment chooses the prefix:
#   LUM_WINE_SCREEN  null (default: headless, Wine's null graphics driver), x24 or x16 (X11 driver on the Xvfb
#                    screens whose displays are in LUM_DISPLAY_X24 / LUM_DISPLAY_X16), desktop (X11, $DISPLAY)
#   LUM_WINE_ARCH    win32 (default) or win64
#   LUM_WINE_ROOT    folder of the prefixes (default build/wine)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
screen="${LUM_WINE_SCREEN:-null}"
arch="${LUM_WINE_ARCH:-win32}"
wine_root="${LUM_WINE_ROOT:-$root/build/wine}"

case "$arch" in
    win32) prefix="$wine_root/$screen" wine=(wine) ;;
    win64) prefix="$wine_root/win64/$screen" wine=(/usr/lib/wine/wine64) ;;
    *) echo "wine-run.sh: LUM_WINE_ARCH must be win32 or win64, not '$arch'" >&2; exit 2 ;;
esac

export WINEPREFIX="$prefix" WINEARCH="$arch" WINEDEBUG="${LUM_WINEDEBUG:--all}"
[ "$arch" = win64 ] && export WINELOADER=/usr/lib/wine/wine64

mode="${1:-}"
case "$mode" in
    "") echo "usage: wine-run.sh PROGRAM [ARGS...] | --init | --start | --kill" >&2; exit 2 ;;
    --kill)
        [ -d "$prefix" ] && wineserver -k >/dev/null 2>&1 || true
        exit 0
        ;;
esac

case "$screen" in
    null) unset DISPLAY WAYLAND_DISPLAY ;;
    x24 | x16)
        var="LUM_DISPLAY_${screen^^}"
        if [ -z "${!var:-}" ]; then
            echo "wine-run.sh: no X screen for '$screen' ($var is unset); scripts/test.sh starts one" >&2
            exit 77 # ctest counts the test as skipped
        fi
        export DISPLAY="${!var}"
        ;;
    desktop)
        [ -n "${DISPLAY:-}" ] || { echo "wine-run.sh: DISPLAY is unset" >&2; exit 2; }
        ;;
    *) echo "wine-run.sh: unknown screen '$screen'" >&2; exit 2 ;;
esac

ready="$prefix/.lumadrel-ready"
fonts_ready="$prefix/.lumadrel-fonts"

# Wine finds the fonts of Debian's fonts-wine only in the prefix's Fonts folder: without them caption buttons
# and other symbols show as letters ("0 1 r") and dialogs take look-alike fonts.
install_fonts() {
    local from=/usr/share/wine/fonts to="$prefix/drive_c/windows/Fonts"
    if [ -d "$from" ] && [ -d "$to" ]; then
        cp -n "$from"/*.ttf "$to"/ 2>/dev/null || true
    fi
    touch "$fonts_ready"
}

init_prefix() {
    [ -f "$ready" ] && [ -f "$fonts_ready" ] && return 0
    mkdir -p "$(dirname "$prefix")"
    # One creator at a time; the others wait and then find it made.
    exec 8>"$prefix.lock"
    flock 8
    if [ -f "$ready" ] && [ ! -f "$fonts_ready" ]; then
        install_fonts
    fi
    if [ ! -f "$ready" ]; then
        rm -rf "$prefix"
        echo "wine-run.sh: creating the Wine prefix $prefix" >&2
        # No Mono or Gecko installers: the tests need neither.
        WINEDLLOVERRIDES="mscoree=;mshtml=" "${wine[@]}" wineboot -i </dev/null >"$prefix.log" 2>&1 ||
            { cat "$prefix.log" >&2; exit 1; }
        if [ "$screen" = null ]; then
            "${wine[@]}" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >>"$prefix.log" 2>&1
        fi
        # The registry is written when the server ends; the next start reads the driver from it.
        wineserver -w
        install_fonts
        touch "$ready"
    fi
    exec 8>&-
}

case "$mode" in
    --init)
        init_prefix
        ;;
    --start)
        init_prefix
        # Debian's wineserver wrapper makes the server end with its last program; this one stays until --kill.
        server=/usr/lib/wine/wineserver64
        [ -x "$server" ] || server=/usr/lib/wine/wineserver32
        "$server" -p </dev/null >/dev/null 2>&1
        # Wine starts its services with the first program and they keep that program's output open: start them
        # here with no output, not inside a test whose output ctest reads to the end.
        "${wine[@]}" cmd /c exit 0 </dev/null >/dev/null 2>&1
        ;;
    *)
        init_prefix
        exec "${wine[@]}" "$@"
        ;;
esac
