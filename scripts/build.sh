#!/usr/bin/env bash
# The set-up that test.sh and run.sh share: packages, libpng and libjpeg, and the build of everything.
# build/ is the 32-bit Windows build (the product). Where Linux cannot run 32-bit programs (see test-arch.sh),
# build/x86_64/ builds the same sources for 64-bit Windows as well, to run the tests under wine64.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
jobs="$(nproc)"

"$root/scripts/install-packages.sh"

configure_and_build() { # arch, binary dir, toolchain file, deps prefix
    local arch="$1" dir="$2" toolchain="$3" prefix="$4"
    "$root/scripts/build-deps.sh" "$arch"
    local args=(-S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DLUM_DEPS_PREFIX="$prefix"
        -DLUM_WINE_ROOT="$build/wine" -DCMAKE_BUILD_TYPE=Release
        # -O2 and assertions kept on: the tests check programmers' mistakes too.
        -DCMAKE_C_FLAGS_RELEASE=-O2 -DCMAKE_CXX_FLAGS_RELEASE=-O2)
    # Configure when new or when these arguments changed; the build itself re-runs CMake when the tree changes.
    if [ ! -f "$dir/CMakeCache.txt" ] || [ "$(cat "$dir/.lumadrel-configure" 2>/dev/null)" != "${args[*]}" ]; then
        cmake "${args[@]}"
        echo "${args[*]}" >"$dir/.lumadrel-configure"
    fi
    cmake --build "$dir" -j "$jobs"
}

configure_and_build i686 "$build" "$root/cmake/toolchain-mingw32-i686.cmake" "$build/deps/prefix"
if [ "$("$root/scripts/test-arch.sh")" = x86_64 ]; then
    configure_and_build x86_64 "$build/x86_64" "$root/cmake/toolchain-mingw64-x86_64.cmake" \
        "$build/deps/prefix-x86_64"
fi
