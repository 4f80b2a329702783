#!/usr/bin/env bash
# Builds libpng 1.6 and libjpeg-turbo (libjpeg 6b API) for MinGW from Debian's source packages and installs them
# into build/deps/prefix (i686, the default) or build/deps/prefix-x86_64 (argument x86_64).
# Does nothing when both are built with the current script and toolchain.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
arch="${1:-i686}"
build="${LUM_BUILD_DIR:-$root/build}"
deps="$build/deps"
src="$deps/src"
case "$arch" in
    i686) prefix="$deps/prefix" toolchain="$root/cmake/toolchain-mingw32-i686.cmake" ;;
    x86_64) prefix="$deps/prefix-x86_64" toolchain="$root/cmake/toolchain-mingw64-x86_64.cmake" ;;
    *) echo "usage: $0 [i686|x86_64]" >&2; exit 2 ;;
esac
mingw="/usr/$arch-w64-mingw32"

mkdir -p "$src" "$prefix"
# Two set-ups at once must not build into the same prefix.
exec 9>"$deps/.lock"
flock 9

# Rebuild when this script or the toolchain changes.
fingerprint="$(cat "${BASH_SOURCE[0]}" "$toolchain" "$root/cmake/mingw-common.cmake" | sha256sum | cut -c1-16)"

is_built() { # name
    [ -f "$prefix/.built-$1" ] && [ "$(cat "$prefix/.built-$1")" = "$fingerprint" ]
}

log() { echo "build-deps: $*"; }

ensure_source_index() { # source package
    if [ -z "$(apt-cache showsrc "$1" 2>/dev/null)" ]; then
        log "no source index for $1; running apt-get update"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo=sudo
        $sudo apt-get update -qq
    fi
}

# Prints the directory of the unpacked source of a Debian source package, downloading it into $src if needed.
# The security suite may answer 404 for the newest .dsc while its .orig tarball arrives: then a version that
# `apt-cache showsrc` lists is tried, and the .orig tarball alone is the last resort.
fetch_source() { # source package, upstream tarball prefix
    local pkg="$1" upstream="$2"
    local dsc orig dir
    (
        cd "$src"
        if ! ls "${pkg}"_*.dsc >/dev/null 2>&1; then
            ensure_source_index "$pkg" >&2
            apt-get source --download-only "$pkg" >&2 || log "apt-get source $pkg failed; trying listed versions" >&2
        fi
        if ! ls "${pkg}"_*.dsc >/dev/null 2>&1; then
            local v
            for v in $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -urV); do
                apt-get source --download-only "$pkg=$v" >&2 && ls "${pkg}"_*.dsc >/dev/null 2>&1 && break
            done
        fi
    )
    dsc="$(ls "$src/${pkg}"_*.dsc 2>/dev/null | sort -V | tail -n1 || true)"
    if [ -n "$dsc" ]; then
        dir="$src/$(basename "$dsc" .dsc)"
        if [ ! -d "$dir" ]; then
            rm -rf "$dir.tmp"
            dpkg-source --no-check -x "$dsc" "$dir.tmp" >&2
            mv "$dir.tmp" "$dir"
        fi
    else
        orig="$(ls "$src/${pkg}"_*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | sort -V | tail -n1 || true)"
        if [ -z "$orig" ]; then
            log "could not download the sources of $pkg" >&2
            exit 1
        fi
        log "no .dsc for $pkg; building the upstream tarball $(basename "$orig") without Debian's patches" >&2
        dir="$src/$(basename "$orig" | sed 's/\.orig\.tar\..*//')-orig"
        if [ ! -d "$dir" ]; then
            rm -rf "$dir.tmp"
            mkdir -p "$dir.tmp"
            tar -xf "$orig" -C "$dir.tmp" --strip-components=1
            mv "$dir.tmp" "$dir"
        fi
    fi
    [ -f "$dir/CMakeLists.txt" ] || { log "$dir has no CMakeLists.txt ($upstream)" >&2; exit 1; }
    echo "$dir"
}

cmake_build() { # name, source dir, cmake options...
    local name="$1" dir="$2"
    shift 2
    local bdir="$deps/build-$arch-$name"
    rm -rf "$bdir"
    cmake -S "$dir" -B "$bdir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DLUM_DEPS_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -Wno-dev --log-level=WARNING "$@" >"$deps/$arch-$name-configure.log" 2>&1 ||
        { cat "$deps/$arch-$name-configure.log"; exit 1; }
    cmake --build "$bdir" -j "$(nproc)" >"$deps/$arch-$name-build.log" 2>&1 ||
        { tail -n 50 "$deps/$arch-$name-build.log"; exit 1; }
    cmake --install "$bdir" >"$deps/$arch-$name-install.log" 2>&1 || { cat "$deps/$arch-$name-install.log"; exit 1; }
    rm -rf "$bdir"
    echo "$fingerprint" >"$prefix/.built-$name"
    log "$name ($arch) installed into $prefix"
}

if ! is_built zlib; then
    # zlib comes from Debian's MinGW package; only check that it is there.
    [ -f "$mingw/lib/libz.a" ] || { log "$mingw/lib/libz.a missing: run scripts/install-packages.sh"; exit 1; }
    echo "$fingerprint" >"$prefix/.built-zlib"
fi

if ! is_built libjpeg; then
    dir="$(fetch_source libjpeg-turbo libjpeg-turbo)"
    cmake_build libjpeg "$dir" -DWITH_SIMD=0 -DENABLE_SHARED=0 -DENABLE_STATIC=1 -DWITH_TURBOJPEG=0 \
        -DWITH_JPEG7=0 -DWITH_JPEG8=0
fi

if ! is_built libpng; then
    dir="$(fetch_source libpng1.6 libpng)"
    cmake_build libpng "$dir" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_EXECUTABLES=ON \
        -DZLIB_LIBRARY="$mingw/lib/libz.a" -DZLIB_INCLUDE_DIR="$mingw/include"
fi
