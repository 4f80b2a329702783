#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Quick when all are present.
set -euo pipefail

pkgs=(g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev libz-mingw-w64-dev
      cmake make googletest wine wine32:i386 wine64 xvfb xauth dpkg-dev ca-certificates
      imagemagick x11-apps
      # Wine draws caption buttons and symbols with these fonts; without them they show as letters.
      fonts-wine
      # chmcmd compiles the help file, chmls lets the tests look inside it.
      fp-utils)

# Where Linux cannot run 32-bit programs, the tests are built for 64-bit Windows too (see test-arch.sh).
x64_pkgs=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev)
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ "$("$here/test-arch.sh")" = x86_64 ] && pkgs+=("${x64_pkgs[@]}")

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
srcs_ok=1
grep -qs 'deb-src' /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list 2>/dev/null || srcs_ok=0
[ ${#missing[@]} -eq 0 ] && [ $srcs_ok -eq 1 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
if [ $srcs_ok -eq 0 ] && [ -f /etc/apt/sources.list.d/debian.sources ]; then
  $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
fi
dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
$SUDO apt-get update -qq
[ ${#missing[@]} -eq 0 ] || \
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
