#!/usr/bin/python3
"""Writes bmp/expected.txt: what Pillow decodes from each BMP fixture, as a pixel hash.

One line per file Pillow can decode:  name width height mask hash
  - pixels are taken as the codec hands them out: 32-bit entries, bytes blue, green, red, alpha,
    bottom row first, alpha 255 (bitmaps carry no alpha);
  - mask is the hex byte mask applied to blue, green, red before hashing (ff ff ff for exact files;
    f8 fc f8 or f8 f8 f8 for 16-bit files, whose low bits decoders fill in differently);
  - hash is FNV-1a 64 of the masked bytes.
Where Pillow's own BMP reader parts ways with the BMP suite's reference rendering (its RLE4 absolute runs,
cut RLE data) the suite's reference PNG in bmp/ref/ is read instead. Files without an agreed picture (bad
RLE data, bad palette indices, headers the codec refuses) get no line. Run it again with Debian's
python3-pil when fixtures change. The fixtures are files of the BMP suite (g-, q- and b- for its folders)
and two of tests/data/image/files (made by its make-fixtures.sh): imagick-v5-24bit.bmp as v5-24bit.bmp (a
124-byte header the codec takes) and topdown-32bit.bmp:
  /usr/bin/python3 tests/data/codec/make_bmp_expected.py
"""
import os
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
BMP = os.path.join(HERE, "bmp")

# 16-bit fixtures: which bits of blue, green, red are significant.
MASKS = {
    "g-rgb16.bmp": (0xF8, 0xF8, 0xF8),
    "g-rgb16-565.bmp": (0xF8, 0xFC, 0xF8),
}


# Fixture -> picture Pillow reads for it (the fixture itself unless named here).
REFERENCE = {
    "g-pal4rle.bmp": "ref/pal4.png",
    "q-pal4rlecut.bmp": "ref/pal4rlecut-0.png",  # pixels the data skips take palette colour 0
    "q-pal8rlecut.bmp": "ref/pal8rlecut-0.png",
}

# Fixtures with no agreed picture.
NO_EXPECTATION = {
    "g-pal8v5.bmp",  # a 124-byte header that names its colour count: refused by the codec
    "b-rletopdown.bmp",  # top-down RLE: not a valid combination
    "b-badrle.bmp", "b-badrlebis.bmp", "b-badrleter.bmp",
    "b-badrle4.bmp", "b-badrle4bis.bmp", "b-badrle4ter.bmp",
    "b-pal8badindex.bmp",  # indices past the palette
}


def fnv1a64(data):
    h = 0xCBF29CE484222325
    for byte in data:
        h ^= byte
        h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def main():
    lines = []
    for name in sorted(os.listdir(BMP)):
        if not name.endswith(".bmp") or name in NO_EXPECTATION:
            continue
        try:
            with Image.open(os.path.join(BMP, REFERENCE.get(name, name))) as im:
                im.load()
                rgb = im.convert("RGB")
        except Exception as e:  # Pillow refuses it: no expectation
            print("skipped", name, type(e).__name__, e, file=sys.stderr)
            continue
        w, h = rgb.size
        mb, mg, mr = MASKS.get(name, (0xFF, 0xFF, 0xFF))
        px = rgb.load()
        out = bytearray()
        for y in range(h - 1, -1, -1):
            for x in range(w):
                r, g, b = px[x, y]
                out += bytes((b & mb, g & mg, r & mr, 255))
        lines.append("%s %d %d %02x%02x%02x %016x" % (name, w, h, mb, mg, mr, fnv1a64(out)))
    with open(os.path.join(BMP, "expected.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
