#!/usr/bin/env bash
# Builds everything and runs all tests under Wine, doing the whole set-up on a fresh Debian 12 machine.
# Extra arguments go to ctest, e.g. scripts/test.sh -R image_ -V
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

"$root/scripts/build.sh"

if [ "$("$root/scripts/test-arch.sh")" = i686 ]; then
    tree="$build" wine_arch=win32
else
    tree="$build/x86_64" wine_arch=win64
    echo "test.sh: this machine's Linux cannot run 32-bit programs; the tests run as 64-bit Windows programs"
fi

screens=(null x24 x16)
xvfb_pids=()
started=()

cleanup() {
    local screen pid
    for screen in "${started[@]}"; do
        LUM_WINE_SCREEN="$screen" LUM_WINE_ARCH="$wine_arch" "$root/scripts/wine-run.sh" --kill || true
    done
    for pid in "${xvfb_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Starts Xvfb with a screen of the given depth on a free display and prints the display once it accepts clients.
start_xvfb() { # depth
    local depth="$1" n ready pid i
    ready="$(mktemp)"
    for n in $(seq 40 139); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        # -displayfd: Xvfb writes the display number there when it is ready.
        Xvfb ":$n" -screen 0 "1024x768x$depth" -nolisten tcp -displayfd 3 3>"$ready" \
            </dev/null >"$build/xvfb-$depth.log" 2>&1 &
        pid=$!
        for i in $(seq 300); do
            [ -s "$ready" ] && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if [ -s "$ready" ]; then
            rm -f "$ready"
            xvfb_pids+=("$pid")
            xvfb_display=":$n"
            return 0
        fi
        # Taken meanwhile, or too slow: try the next one.
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        : >"$ready"
    done
    rm -f "$ready"
    echo "test.sh: could not start Xvfb (see $build/xvfb-$depth.log)" >&2
    return 1
}

start_xvfb 24
export LUM_DISPLAY_X24="$xvfb_display"
start_xvfb 16
export LUM_DISPLAY_X16="$xvfb_display"

# Create (first time only) and start the prefixes side by side, before ctest runs anything in them.
pids=()
for screen in "${screens[@]}"; do
    started+=("$screen")
    LUM_WINE_SCREEN="$screen" LUM_WINE_ARCH="$wine_arch" "$root/scripts/wine-run.sh" --start &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid" || { echo "test.sh: a Wine prefix could not be started" >&2; exit 1; }
done

rc=0
(cd "$tree" && ctest --output-on-failure -j "$(nproc)" "$@") || rc=$?
exit "$rc"
