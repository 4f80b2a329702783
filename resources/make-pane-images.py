#!/usr/bin/env python3
"""Draws the status bar's pane pictures: zoom (pane-zoom.bmp), selection size (pane-size.bmp) and cursor
position (pane-position.bmp), 16 x 16 24-bit DIBs on button grey. Pure Python: run it from this folder."""
import struct

SIZE = 16
GREY, BLACK, DGRAY, WHITE, NAVY, BLUE = (192, 192, 192), (0, 0, 0), (128, 128, 128), (255, 255, 255), (0, 0, 128), (0, 0, 255)


def blank():
    return [[GREY] * SIZE for _ in range(SIZE)]


def dot(px, x, y, c):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        px[y][x] = c


def zoom():
    px = blank()
    # A lens with a handle.
    for y in range(SIZE):
        for x in range(SIZE):
            d = (x - 6) ** 2 + (y - 6) ** 2
            if 16 <= d <= 26:
                dot(px, x, y, NAVY)
            elif d < 16:
                dot(px, x, y, WHITE)
    for i in range(4):
        dot(px, 10 + i, 10 + i, BLACK)
        dot(px, 11 + i, 10 + i, BLACK)
    return px


def size():
    px = blank()
    # A dashed selection rectangle.
    for i in range(2, 14):
        c = BLACK if i % 2 == 0 else WHITE
        for x, y in ((i, 2), (i, 13), (2, i), (13, i)):
            dot(px, x, y, c)
    return px


def position():
    px = blank()
    # Cross hairs with a blue centre.
    for i in range(1, 15):
        if abs(i - 7) > 1:
            dot(px, i, 7, BLACK)
            dot(px, 7, i, BLACK)
    dot(px, 7, 7, BLUE)
    return px


def write(name, px):
    stride = (SIZE * 3 + 3) & ~3
    rows = b''
    for row in reversed(px):  # bottom-up
        line = b''.join(bytes((b, g, r)) for (r, g, b) in row)
        rows += line + b'\0' * (stride - len(line))
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(name, 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', 14 + len(header) + len(rows), 0, 0, 14 + len(header)))
        f.write(header + rows)


write('pane-zoom.bmp', zoom())
write('pane-size.bmp', size())
write('pane-position.bmp', position())
