#!/usr/bin/env python3
"""Draws the picture of the tip of the day (tip203.bmp, 64 x 53); make-about-images.sh draws the About box's.

Pure Python, no libraries: run it from this folder and commit its output.
"""
import struct

PALETTE = [(0, 0, 0), (192, 192, 192), (0, 128, 128), (255, 255, 255), (255, 255, 0), (128, 128, 128)]
BLACK, LGRAY, TEAL, WHITE, YELLOW, DGRAY = range(6)


def write_bmp8(path, rows):
    """rows: top-down lists of palette indexes."""
    height, width = len(rows), len(rows[0])
    stride = (width + 3) & ~3
    pixels = b"".join(bytes(row) + b"\0" * (stride - width) for row in reversed(rows))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE) + b"\0" * 4 * (256 - len(PALETTE))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    offset = 14 + len(header) + len(palette)
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset))
        f.write(header + palette + pixels)


def bulb(width=64, height=53):
    rows = [[DGRAY] * width for _ in range(height)]
    cx, cy, r = 32, 22, 14
    for y in range(height):
        for x in range(width):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                rows[y][x] = YELLOW
            elif 26 <= x <= 38 and 36 <= y <= 44:
                rows[y][x] = LGRAY
    return rows


write_bmp8("tip203.bmp", bulb())
