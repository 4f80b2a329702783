#!/usr/bin/env bash
# Prints the Windows architecture the tests run as on this machine: i686 where Linux runs 32-bit x86 programs
# natively (Wine's 32-bit loader is one), else x86_64: the same sources built for 64-bit Windows, under wine64.
# Some kernels have no 32-bit user mode at all; an emulator registered for i386 programs is too slow for Wine.
# LUM_TEST_ARCH=i686 or x86_64 overrides.
set -euo pipefail

if [ -n "${LUM_TEST_ARCH:-}" ]; then
    echo "$LUM_TEST_ARCH"
    exit 0
fi

for entry in /proc/sys/fs/binfmt_misc/*; do
    case "$entry" in */register | */status) continue ;; esac
    if [ -r "$entry" ] && grep -qx enabled "$entry" &&
        grep -q '^magic 7f454c460101010000000000000000000200' "$entry"; then
        echo x86_64
        exit 0
    fi
done

# The smallest static i386 program: exit(0) through int 0x80.
probe="$(mktemp)"
trap 'rm -f "$probe"' EXIT
printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$probe"                 # ident: 32-bit, LE
printf '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00' >>"$probe"        # exec, i386, entry
printf '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00' >>"$probe" # one program header
printf '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08' >>"$probe"        # PT_LOAD at 0x8048000
printf '\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00' >>"$probe"        # 93 bytes, r-x
printf '\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >>"$probe"                                    # exit(0)
chmod +x "$probe"
if "$probe" 2>/dev/null; then
    echo i686
else
    echo x86_64
fi
