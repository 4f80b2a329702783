#!/usr/bin/env python3
"""Draws the main toolbar's button pictures (toolbar128.bmp) and the frame icon (Lumadrel.ico).

Pure Python, no libraries: run it from this folder after changing a picture and commit its output.
The toolbar bitmap is an 8-bit DIB on light grey (192,192,192); the program maps that grey, black, dark
grey and white to the system's button colours when it loads the bitmap.
"""
import struct

BG, BLACK, DGRAY, WHITE, NAVY, BLUE, OLIVE, YELLOW, RED, GREEN, TEAL, LGRAY = range(12)
PALETTE = [(192, 192, 192), (0, 0, 0), (128, 128, 128), (255, 255, 255), (0, 0, 128), (0, 0, 255),
           (128, 128, 0), (255, 255, 0), (192, 0, 0), (0, 128, 0), (0, 128, 128), (224, 224, 224)]
SIZE = 16


class Glyph:
    def __init__(self):
        self.px = [[BG] * SIZE for _ in range(SIZE)]

    def dot(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge:
                    self.dot(x, y, c)
                elif fill is not None:
                    self.dot(x, y, fill)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.dot(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy


def page(g, fill=WHITE):
    g.rect(3, 1, 12, 14, BLACK, fill)
    g.line(9, 1, 12, 4, BLACK)
    g.rect(9, 1, 9, 4, BLACK)
    g.rect(9, 4, 12, 4, BLACK)


def arrow_h(g, left, c):
    y = 8
    if left:
        g.line(2, y, 13, y, c)
        g.line(2, y, 6, y - 4, c)
        g.line(2, y, 6, y + 4, c)
    else:
        g.line(2, y, 13, y, c)
        g.line(13, y, 9, y - 4, c)
        g.line(13, y, 9, y + 4, c)


def arrow_v(g, up, c):
    for dx in (0, 1):
        g.line(7 + dx, 2, 7 + dx, 13, c)
    if up:
        g.line(7, 2, 3, 6, c)
        g.line(8, 2, 12, 6, c)
    else:
        g.line(7, 13, 3, 9, c)
        g.line(8, 13, 12, 9, c)


def magnifier(g, sign):
    g.rect(2, 2, 10, 10, BLACK, WHITE)
    for d in range(4):
        g.dot(10 + d, 10 + d, BLACK)
        g.dot(11 + d, 10 + d, BLACK)
    g.line(4, 6, 8, 6, BLACK)
    if sign == '+':
        g.line(6, 4, 6, 8, BLACK)


DIGITS = {'1': ["010", "110", "010", "010", "111"], '0': ["111", "101", "101", "101", "111"],
          ':': ["0", "1", "0", "1", "0"]}


def text(g, x, y, s, c):
    for ch in s:
        rows = DIGITS[ch]
        for j, row in enumerate(rows):
            for i, bit in enumerate(row):
                if bit == '1':
                    g.dot(x + i, y + j, c)
        x += len(rows[0]) + 1


def draw(name):
    g = Glyph()
    if name == 'new':
        page(g)
    elif name == 'open':
        g.rect(1, 4, 13, 13, BLACK, YELLOW)
        g.rect(1, 3, 6, 4, BLACK, YELLOW)
        g.line(3, 8, 15, 8, BLACK)
    elif name == 'save':
        g.rect(2, 2, 13, 13, BLACK, NAVY)
        g.rect(4, 2, 11, 7, BLACK, WHITE)
        g.rect(5, 10, 10, 13, BLACK, DGRAY)
    elif name == 'print':
        g.rect(4, 1, 11, 6, BLACK, WHITE)
        g.rect(1, 6, 14, 11, BLACK, LGRAY)
        g.rect(4, 10, 11, 14, BLACK, WHITE)
        g.dot(12, 8, GREEN)
    elif name == 'undo':
        arrow_h(g, True, NAVY)
    elif name == 'redo':
        arrow_h(g, False, NAVY)
    elif name == 'copy':
        g.rect(1, 1, 8, 10, BLACK, WHITE)
        g.rect(6, 5, 13, 14, BLACK, WHITE)
    elif name == 'cut':
        g.line(4, 1, 10, 10, BLACK)
        g.line(10, 1, 4, 10, BLACK)
        g.rect(2, 10, 5, 13, NAVY)
        g.rect(9, 10, 12, 13, NAVY)
    elif name == 'paste':
        g.rect(2, 2, 12, 14, BLACK, OLIVE)
        g.rect(5, 1, 9, 3, BLACK, DGRAY)
        g.rect(6, 6, 13, 14, BLACK, WHITE)
    elif name == 'zoom11':
        text(g, 2, 5, '1:1', BLACK)
    elif name == 'zoomout':
        magnifier(g, '-')
    elif name == 'zoomin':
        magnifier(g, '+')
    elif name == 'zoom101':
        text(g, 0, 5, '10:1', BLACK)
    elif name == 'resize':
        g.rect(1, 1, 9, 9, DGRAY)
        g.rect(1, 1, 14, 14, BLACK)
        g.line(5, 5, 12, 12, RED)
        g.line(12, 12, 12, 9, RED)
        g.line(12, 12, 9, 12, RED)
    elif name == 'grid':
        for v in (1, 5, 9, 13):
            g.line(v, 1, v, 13, DGRAY)
            g.line(1, v, 13, v, DGRAY)
    elif name == 'thumbs':
        for y in (1, 6, 11):
            g.rect(1, y, 4, y + 3, BLACK, TEAL)
            g.rect(6, y + 1, 14, y + 2, DGRAY)
    elif name == 'newformat':
        page(g)
        g.line(5, 9, 9, 9, GREEN)
        g.line(7, 7, 7, 11, GREEN)
    elif name == 'deleteformat':
        page(g)
        g.line(5, 7, 9, 11, RED)
        g.line(9, 7, 5, 11, RED)
    elif name == 'up':
        arrow_v(g, True, NAVY)
    elif name == 'down':
        arrow_v(g, False, NAVY)
    elif name == 'hotspot':
        g.line(7, 1, 7, 14, BLACK)
        g.line(1, 7, 14, 7, BLACK)
        g.rect(5, 5, 9, 9, RED)
    return g


# One picture per button that is not a separator, in the order of toolbar 128.
BUTTONS = ['new', 'open', 'save', 'print', 'undo', 'redo', 'copy', 'cut', 'paste', 'zoom11', 'zoomout',
           'zoomin', 'zoom101', 'resize', 'grid', 'thumbs', 'blank', 'blank', 'newformat', 'deleteformat',
           'up', 'down', 'blank', 'hotspot', 'blank', 'blank', 'blank']


def write_bmp8(path, width, height, rows):
    stride = (width + 3) & ~3
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE + [(0, 0, 0)] * (256 - len(PALETTE)))
    bits = b''.join(bytes(rows[y]) + b'\0' * (stride - width) for y in range(height - 1, -1, -1))
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 8, 0, len(bits), 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(palette)
    with open(path, 'wb') as f:
        f.write(struct.pack('<2sIHHI', b'BM', offset + len(bits), 0, 0, offset))
        f.write(info + palette + bits)


def toolbar():
    glyphs = [draw(name) for name in BUTTONS]
    rows = [sum((g.px[y] for g in glyphs), []) for y in range(SIZE)]
    write_bmp8('toolbar128.bmp', SIZE * len(glyphs), SIZE, rows)


def icon_image(size):
    """A 32-bit icon image: a blue-framed canvas with a yellow pencil stroke and an 'L'."""
    px = [[None] * size for _ in range(size)]
    s = size / 32.0
    for y in range(size):
        for x in range(size):
            if 2 * s <= x < 30 * s and 2 * s <= y < 30 * s:
                border = x < 4 * s or x >= 28 * s or y < 4 * s or y >= 28 * s
                px[y][x] = (40, 70, 160, 255) if border else (250, 250, 250, 255)
    for y in range(size):
        for x in range(size):
            if 8 * s <= x < 12 * s and 7 * s <= y < 24 * s or 8 * s <= x < 22 * s and 20 * s <= y < 24 * s:
                px[y][x] = (20, 20, 20, 255)
            if abs((x - 14 * s) - (24 * s - y)) < 1.6 * s and 13 * s < x < 26 * s and 6 * s < y < 18 * s:
                px[y][x] = (230, 180, 20, 255)
    return px


def write_ico(path, sizes):
    images = []
    for size in sizes:
        px = icon_image(size)
        xor = b''.join(bytes(c for p in px[y] for c in ((p[2], p[1], p[0], p[3]) if p else (0, 0, 0, 0)))
                       for y in range(size - 1, -1, -1))
        mask_stride = ((size + 31) // 32) * 4
        mask = b''
        for y in range(size - 1, -1, -1):
            row = bytearray(mask_stride)
            for x in range(size):
                if px[y][x] is None:
                    row[x // 8] |= 0x80 >> (x % 8)
            mask += bytes(row)
        header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        images.append(header + xor + mask)
    offset = 6 + 16 * len(sizes)
    out = struct.pack('<HHH', 0, 1, len(sizes))
    for size, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    toolbar()
    write_ico('Lumadrel.ico', [16, 32, 48])
