#!/usr/bin/env bash
# Regenerates the icon, cursor and bitmap fixtures made by independent tools, and the pixels those tools
# decode from them. Needs python3-pil, imagemagick, icoutils and netpbm; the tests only read the results.
set -euo pipefail
cd "$(dirname "$0")"
PY=/usr/bin/python3
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

# Source pictures: gradients, a hard transparent corner and a soft alpha band.
$PY - "$work" <<'PYEOF'
import sys
from PIL import Image
w = sys.argv[1]
def picture(n):
    im = Image.new("RGBA", (n, n))
    px = im.load()
    for y in range(n):
        for x in range(n):
            a = 255
            if x < n // 4 and y < n // 4: a = 0
            elif y >= n - n // 4: a = (x * 255) // (n - 1)
            px[x, y] = ((x * 255) // (n - 1), (y * 255) // (n - 1), ((x + y) * 127) // (n - 1), a)
    return im
for n in (16, 24, 32, 48, 256):
    im = picture(n)
    im.save(f"{w}/rgba{n}.png")
    # Hard-edged versions with few colours for palette depths
    flat = im.copy(); flat.putalpha(im.getchannel("A").point(lambda a: 255 if a >= 128 else 0))
    flat.save(f"{w}/hard{n}.png")
    flat.quantize(colors=2).convert("RGBA").save(f"{w}/q2_{n}.png")
    q16 = flat.convert("RGB").quantize(colors=16).convert("RGBA"); q16.putalpha(flat.getchannel("A")); q16.save(f"{w}/q16_{n}.png")
    q256 = flat.convert("RGB").quantize(colors=200).convert("RGBA"); q256.putalpha(flat.getchannel("A")); q256.save(f"{w}/q256_{n}.png")
    bw = flat.convert("1").convert("RGBA"); bw.putalpha(flat.getchannel("A")); bw.save(f"{w}/bw{n}.png")
    flat.convert("RGB").save(f"{w}/rgb{n}.ppm")
    flat.getchannel("A").point(lambda a: 0 if a else 255).save(f"{w}/and{n}.pgm")
PYEOF

# icotool: every depth in one icon, and a cursor with a hot spot
icotool -c -o icotool-depths.ico -b 1 "$work/bw16.png" -b 4 "$work/q16_16.png" -b 8 "$work/q256_24.png" \
    -b 24 "$work/hard32.png" -b 32 "$work/rgba48.png"
icotool -c --cursor -X 3 -Y 11 -o icotool-hotspot.cur -b 32 "$work/rgba32.png"
icotool -c --cursor -X 15 -Y 2 -o icotool-8bit.cur -b 8 "$work/q256_16.png"
# The largest size, whose directory entry says 0 for 256 (1 bit keeps the file small)
icotool -c -o icotool-256.ico -b 1 "$work/bw256.png"

# Pillow: BMP-encoded icon images at 1, 8, 24 and 32 bits (its 32-bit images carry no AND mask)
$PY - "$work" <<'PYEOF'
import sys
from PIL import Image
w = sys.argv[1]
src = Image.open(f"{w}/rgba32.png")
src.convert("1").save("pillow-1bit.ico", sizes=[(32, 32)], bitmap_format="bmp")
src.convert("RGB").quantize(colors=256).save("pillow-8bit.ico", sizes=[(32, 32)], bitmap_format="bmp")
src.convert("RGB").save("pillow-24bit.ico", sizes=[(32, 32)], bitmap_format="bmp")
src.save("pillow-32bit.ico", sizes=[(16, 16), (32, 32)], bitmap_format="bmp")
# Bitmaps at every depth Pillow writes
src.convert("1").save("pillow-1bit.bmp")
src.convert("L").save("pillow-8bit-grey.bmp")
src.convert("RGB").quantize(colors=100).save("pillow-8bit.bmp")
src.convert("RGB").save("pillow-24bit.bmp")
src.save("pillow-32bit.bmp")
PYEOF

# ImageMagick: 32-bit icon images, and bitmaps with the default (V5) and BMP3 headers
convert "$work/rgba48.png" -define icon:auto-resize=16,32,48 imagick-32bit.ico
convert "$work/rgba32.png" imagick-v5-32bit.bmp
convert "$work/hard32.png" -alpha off imagick-v5-24bit.bmp
convert "$work/hard32.png" -alpha off BMP3:imagick-bmp3-24bit.bmp
convert "$work/q16_16.png" -alpha off -type Palette -colors 16 BMP3:imagick-bmp3-4bit.bmp
convert "$work/q256_24.png" -alpha off -type Palette -compress none BMP3:imagick-bmp3-8bit.bmp
convert "$work/q256_24.png" -alpha off -type Palette -compress none imagick-v5-8bit.bmp
convert "$work/q256_24.png" -alpha off -type Palette BMP3:imagick-bmp3-8bit-rle.bmp

# netpbm: icons with an AND mask from a PGM, bitmaps at 1, 4, 8 and 24 bits
ppmtowinicon -andpgms -output netpbm.ico "$work/rgb16.ppm" "$work/and16.pgm" 2>/dev/null
pamdepth 255 "$work/rgb24.ppm" | ppmquant 16 2>/dev/null | ppmtobmp -bpp 4 > netpbm-4bit.bmp 2>/dev/null
pamdepth 255 "$work/rgb24.ppm" | ppmquant 200 2>/dev/null | ppmtobmp -bpp 8 > netpbm-8bit.bmp 2>/dev/null
ppmtobmp -bpp 24 "$work/rgb24.ppm" > netpbm-24bit.bmp 2>/dev/null
ppmtobmp -os2 -bpp 24 "$work/rgb16.ppm" > netpbm-os2.bmp 2>/dev/null
pbmmake -g 13 7 | ppmtobmp -bpp 1 > netpbm-1bit.bmp 2>/dev/null

# A top-down 8-bit and 32-bit bitmap, rows flipped and the height negated from Pillow's bottom-up files.
$PY - <<'PYEOF'
import struct
for src, dst in (("pillow-8bit.bmp", "topdown-8bit.bmp"), ("pillow-32bit.bmp", "topdown-32bit.bmp")):
    b = bytearray(open(src, "rb").read())
    off, w, h, bits = struct.unpack_from("<I", b, 10)[0], *struct.unpack_from("<iiHH", b, 18)[:2], struct.unpack_from("<H", b, 28)[0]
    row = (w * bits + 31) // 32 * 4
    rows = [bytes(b[off + i * row: off + (i + 1) * row]) for i in range(h)]
    b[off: off + h * row] = b"".join(reversed(rows))
    struct.pack_into("<i", b, 22, -h)
    open(dst, "wb").write(b)
PYEOF

# ours-* are files our own writers made of the images above (tests IconFile.WrittenFilesAreTheOnesOtherToolsDecoded
# and BitmapFile.WrittenFilesAreTheOnesOtherToolsDecoded check that they still write exactly these). To renew them
# after a deliberate change of a writer, run those tests with LUM_FIXTURE_OUT set to this folder as a Windows path:
#   LUM_FIXTURE_OUT="Z:$(pwd | tr / '\\')" scripts/test.sh -R 'image_(icon|bitmap)_file'
# then run this script again so that the decoders below see them.

# What the independent decoders see: icotool for icons and cursors, Pillow for bitmaps.
rm -rf expected && mkdir expected
for f in *.ico *.cur; do
    case "$f" in pillow-*) continue ;; esac # icotool refuses Pillow's maskless 32-bit images
    icotool -x -o "$work" "$f"
    icotool -l "$f" > "expected/$f.list"
done
$PY - "$work" <<'PYEOF'
import sys, glob, os, re
from PIL import Image
w = sys.argv[1]
for f in sorted(glob.glob(f"{w}/*.png")):
    m = re.match(r"(.+)_(\d+)_\d+x\d+x\d+\.png$", os.path.basename(f))
    if not m: continue
    im = Image.open(f).convert("RGBA")
    open(f"expected/{m.group(1)}.{m.group(2)}.rgba", "wb").write(im.tobytes())
from PIL import IcoImagePlugin
for f in sorted(glob.glob("pillow-*.ico")):
    ico = IcoImagePlugin.IcoFile(open(f, "rb"))
    # Pillow lists the entries largest first; the expected files follow the order in the file.
    order = sorted(range(len(ico.entry)), key=lambda k: ico.entry[k]["offset"])
    for i, k in enumerate(order):
        im = ico.frame(k).convert("RGBA")
        open(f"expected/{f[:-4]}.{i + 1}.rgba", "wb").write(im.tobytes())
for f in sorted(glob.glob("*.bmp")):
    try:
        im = Image.open(f); im.load()
    except Exception:
        continue
    open(f"expected/{f}.rgba", "wb").write(im.convert("RGBA").tobytes())
PYEOF
