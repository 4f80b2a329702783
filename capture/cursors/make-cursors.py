#!/usr/bin/env python3
"""Writes the capture library's monochrome cursors from the pictures below.

Run from this folder: python3 make-cursors.py. The .cur files it writes are kept in the repository.
Picture legend: '.' transparent, 'X' black, 'o' white, '~' inverts the screen.
"""
import struct

HAND = """
....XX
...XooX
...XooX
...XooX
...XooX
...XooXXX
...XooXooXXX
...XooXooXooXX
XX.XooXooXooXoX
XoXXooooooooXoX
XooXoooooooooooX
.XoXoooooooooooX
.XooooooooooooX
..XoooooooooooX
..XooooooooooX
...XoooooooooX
...XooooooooX
....XoooooooX
....XXXXXXXXX
"""

OPEN_HAND = """
......XX.XX.....
...XX.XoXXoX....
..XooXXoXXoX.XX.
..XooXXoXXoXXooX
...XooXoXXoXXoX.
...XooXoXXoXoX..
.XX.XoooooooXX..
XooXXoooooooX...
XoooXooooooooX..
.XoooooooooooX..
..XooooooooooX..
...XoooooooooX..
....XoooooooX...
.....XooooooX...
.....XXXXXXXX...
"""


def grid(picture, size, dx=0, dy=0):
    """The picture placed at (dx, dy) on a transparent size x size grid."""
    cells = [["."] * size for _ in range(size)]
    for y, line in enumerate(picture.strip("\n").split("\n")):
        for x, c in enumerate(line):
            if 0 <= y + dy < size and 0 <= x + dx < size and c != ".":
                cells[y + dy][x + dx] = c
    return cells


def crosshair(cells, cx, cy, arm):
    for d in range(-arm, arm + 1):
        cells[cy][cx + d] = "~"
        cells[cy + d][cx] = "~"
    return cells


def scale2(cells):
    return [[c for c in row for _ in (0, 1)] for row in cells for _ in (0, 1)]


def dib(cells):
    """A 1-bit cursor image: header, black and white palette, colour rows, then mask rows, bottom-up."""
    size = len(cells)
    stride = (size + 31) // 32 * 4

    def rows(bit_of):
        out = b""
        for row in reversed(cells):
            bits = 0
            for c in row:
                bits = (bits << 1) | bit_of(c)
            out += bits.to_bytes(size // 8, "big") + bytes(stride - size // 8)
        return out

    colour = rows(lambda c: 1 if c in "o~" else 0)
    mask = rows(lambda c: 1 if c in ".~" else 0)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, len(colour) + len(mask), 0, 0, 2, 0)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    return header + palette + colour + mask


def write_cur(path, images):
    """images: list of (cells, hot x, hot y)."""
    blocks = [dib(cells) for cells, _, _ in images]
    out = struct.pack("<HHH", 0, 2, len(images))
    offset = 6 + 16 * len(images)
    for (cells, hx, hy), block in zip(images, blocks):
        size = len(cells)
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 2, 0, hx, hy, len(block), offset)
        offset += len(block)
    with open(path, "wb") as f:
        f.write(out + b"".join(blocks))


write_cur("window.cur", [(grid(HAND, 32), 5, 0)])
write_cur("region.cur", [(crosshair(grid(HAND, 32, 6, 7), 4, 4, 4), 4, 4)])
write_cur("openhand.cur", [(scale2(grid(OPEN_HAND, 16)), 8, 8), (grid(OPEN_HAND, 16), 8, 8)])
