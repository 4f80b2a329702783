#!/usr/bin/env python3
"""Draws the main toolbar's button pictures (toolbar128.bmp), the frame icon (Lumadrel.ico) and the pictures
and cursors of the editor's panels (panels/<resource id>.bmp and .cur).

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


def search_glyph(name):
    g = Glyph()
    if name == 'filter':
        g.line(1, 2, 14, 2, BLACK)
        g.line(1, 2, 6, 8, BLACK)
        g.line(14, 2, 9, 8, BLACK)
        g.rect(6, 8, 9, 14, BLACK, TEAL)
        for y in range(3, 8):
            g.line(3 + y - 3 + 1, y, 12 - (y - 3) - 1, y, TEAL)
    elif name == 'unfilter':
        g.line(1, 2, 14, 2, DGRAY)
        g.line(1, 2, 6, 8, DGRAY)
        g.line(14, 2, 9, 8, DGRAY)
        g.rect(6, 8, 9, 14, DGRAY)
        g.line(2, 9, 7, 14, RED)
        g.line(7, 9, 2, 14, RED)
    elif name == 'open':
        page(g)
        g.line(5, 9, 10, 9, NAVY)
        g.line(10, 9, 8, 7, NAVY)
        g.line(10, 9, 8, 11, NAVY)
    elif name in ('first', 'last'):
        left = name == 'first'
        bar = 3 if left else 12
        g.rect(bar, 3, bar, 12, BLACK)
        for i in range(5):
            x = (5 + i) if left else (10 - i)
            g.line(x, 7 - i, x, 8 + i, NAVY)
    elif name in ('previous', 'next'):
        left = name == 'previous'
        for i in range(5):
            x = (5 + i) if left else (10 - i)
            g.line(x, 7 - i, x, 8 + i, NAVY)
    return g


# The search frame's toolbar 252: Filter, Undo all filters, Open, then first, previous, next, last.
SEARCH_BUTTONS = ['filter', 'unfilter', 'open', 'first', 'previous', 'next', 'last']


def search_toolbar():
    glyphs = [search_glyph(name) for name in SEARCH_BUTTONS]
    rows = [sum((g.px[y] for g in glyphs), []) for y in range(SIZE)]
    write_bmp8('toolbar252.bmp', SIZE * len(glyphs), SIZE, rows)


def search_icon_image(size):
    """The search frame's icon: a magnifier over a sheet."""
    px = [[None] * size for _ in range(size)]
    s = size / 32.0
    for y in range(size):
        for x in range(size):
            u, v = x / s, y / s
            if 4 <= u < 22 and 3 <= v < 27:
                border = u < 5.5 or u >= 20.5 or v < 4.5 or v >= 25.5
                px[y][x] = (40, 70, 160, 255) if border else (250, 250, 250, 255)
            d = ((u - 19) ** 2 + (v - 14) ** 2) ** 0.5
            if 5 <= d < 7.5:
                px[y][x] = (30, 30, 30, 255)
            elif d < 5:
                px[y][x] = (170, 210, 240, 255)
            if 23 <= u < 30 and 19 <= v < 30 and abs((u - 23) - (v - 19)) < 2:
                px[y][x] = (120, 70, 20, 255)
    return px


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


def frame_icon_image(kind, size):
    """An image frame's icon: a sheet framed in the kind's colour, with an arrow for a cursor and a
    grid of pixels for a bitmap."""
    px = [[None] * size for _ in range(size)]
    s = size / 32.0
    frame = {'bitmap': (30, 130, 60, 255), 'icon': (40, 70, 160, 255), 'cursor': (170, 40, 40, 255)}[kind]
    for y in range(size):
        for x in range(size):
            if 3 * s <= x < 29 * s and 3 * s <= y < 29 * s:
                border = x < 5 * s or x >= 27 * s or y < 5 * s or y >= 27 * s
                px[y][x] = frame if border else (250, 250, 250, 255)
    for y in range(size):
        for x in range(size):
            u, v = x / s, y / s
            if kind == 'cursor' and 9 <= u < 23 and 8 <= v < 24 and u - 9 <= v - 8 and u - 9 < 11 - abs(v - 19) + 3:
                px[y][x] = (20, 20, 20, 255)
            elif kind == 'bitmap' and 8 <= u < 24 and 8 <= v < 24 and (int(u) // 4 + int(v) // 4) % 2 == 0:
                px[y][x] = (60, 160, 220, 255)
            elif kind == 'icon' and (u - 16) ** 2 + (v - 16) ** 2 < 49:
                px[y][x] = (230, 180, 20, 255)
    return px


def write_ico(path, sizes, draw_image=icon_image):
    images = []
    for size in sizes:
        px = draw_image(size)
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


# ---- Panels: drawing tools, colour panel, canvas patterns (24-bit pictures, one file per resource id)

K, W, R, NV, YL = (0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 0, 128), (255, 255, 0)
GR, DG, LG, BL, GN = (128, 128, 128), (64, 64, 64), (220, 220, 220), (0, 0, 255), (0, 160, 0)


class Picture:
    def __init__(self, width, height, back):
        self.w, self.h = width, height
        self.px = [[back] * width for _ in range(height)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.dot(x, y0, c)
            self.dot(x, y1, c)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, c)
            self.dot(x1, y, c)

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

    def ellipse(self, x0, y0, x1, y1, c, inside=None):
        cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
        rx, ry = (x1 - x0 + 1) / 2.0, (y1 - y0 + 1) / 2.0
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
                if d <= 1.0:
                    edge = any(((x + ex - cx) / rx) ** 2 + ((y + ey - cy) / ry) ** 2 > 1.0
                               for ex, ey in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                    if edge:
                        self.dot(x, y, c)
                    elif inside is not None:
                        self.dot(x, y, inside(x, y) if callable(inside) else inside)

    def paste(self, other, x0):
        for y in range(min(self.h, other.h)):
            for x in range(other.w):
                self.dot(x0 + x, y, other.px[y][x])


def write_bmp24(path, pic):
    stride = (pic.w * 3 + 3) & ~3
    bits = b''.join(bytes(v for (r, g, b) in pic.px[y] for v in (b, g, r)) + b'\0' * (stride - pic.w * 3)
                    for y in range(pic.h - 1, -1, -1))
    info = struct.pack('<IiiHHIIiiII', 40, pic.w, pic.h, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(bits), 0, 0, 14 + len(info)))
        f.write(info + bits)


def tool_picture(name):
    p = Picture(16, 16, R)
    if name == 'selection':
        for x in range(2, 14, 2):
            p.dot(x, 2, K); p.dot(x, 13, K)
        for y in range(2, 14, 2):
            p.dot(2, y, K); p.dot(13, y, K)
    elif name == 'eraser':
        for i in range(6):
            p.line(3 + i, 12 - i, 8 + i, 12 - i, W if i < 4 else (255, 160, 160))
        p.line(3, 12, 8, 12, K); p.line(8, 12, 13, 7, K); p.line(3, 12, 8, 7, K); p.line(8, 7, 13, 7, K)
    elif name == 'replacer':
        p.fill(2, 2, 7, 7, BL); p.fill(8, 8, 13, 13, GN); p.line(7, 9, 10, 6, K); p.line(10, 6, 10, 8, K)
    elif name == 'pick':
        p.line(3, 12, 10, 5, K); p.fill(10, 3, 12, 5, K); p.dot(2, 13, BL)
    elif name == 'pencil':
        p.line(3, 12, 11, 4, K); p.line(4, 12, 12, 4, YL); p.line(4, 13, 12, 5, K); p.dot(2, 13, K)
    elif name == 'brush':
        p.line(8, 7, 13, 2, (128, 64, 0)); p.fill(4, 8, 7, 11, K); p.dot(3, 12, K); p.dot(2, 13, K)
    elif name == 'text':
        p.line(4, 3, 11, 3, K); p.line(7, 3, 7, 12, K); p.line(8, 3, 8, 12, K); p.line(6, 12, 9, 12, K)
    elif name == 'fill':
        p.line(3, 7, 8, 2, K); p.line(8, 2, 13, 7, K); p.line(13, 7, 8, 12, K); p.line(8, 12, 3, 7, K)
        p.fill(6, 7, 10, 8, BL); p.line(13, 8, 13, 12, BL)
    elif name == 'line':
        p.line(2, 13, 13, 2, K)
    elif name == 'rectangle':
        p.frame(2, 4, 13, 11, K)
    elif name == 'roundrect':
        p.frame(2, 4, 13, 11, K)
        for x, y in ((2, 4), (13, 4), (2, 11), (13, 11)):
            p.dot(x, y, R)
    elif name == 'ellipse':
        p.ellipse(1, 3, 14, 12, K)
    elif name == 'flipv':
        p.line(7, 2, 7, 13, K); p.line(7, 2, 4, 5, K); p.line(7, 2, 10, 5, K)
        p.line(7, 13, 4, 10, K); p.line(7, 13, 10, 10, K)
    elif name == 'fliph':
        p.line(2, 7, 13, 7, K); p.line(2, 7, 5, 4, K); p.line(2, 7, 5, 10, K)
        p.line(13, 7, 10, 4, K); p.line(13, 7, 10, 10, K)
    elif name == 'rotate':
        p.ellipse(2, 2, 13, 13, K)
        p.fill(9, 0, 13, 6, R); p.line(9, 2, 12, 2, K); p.line(12, 2, 12, 5, K)
    elif name == 'invert':
        p.fill(2, 2, 7, 13, K); p.fill(8, 2, 13, 13, W); p.frame(2, 2, 13, 13, K)
    return p


TOOL_PICTURES = {138: 'selection', 139: 'eraser', 199: 'replacer', 140: 'pick', 141: 'pencil', 142: 'brush',
                 143: 'text', 144: 'fill', 145: 'line', 146: 'rectangle', 193: 'roundrect', 148: 'ellipse',
                 162: 'flipv', 163: 'fliph', 164: 'rotate', 237: 'invert'}


def brush_tip(kind, n):
    """The tip itself, black on the red mask colour."""
    p = Picture(n, n, R)
    if kind == 'square':
        p.fill(0, 0, n - 1, n - 1, K)
    elif kind == 'circle':
        if n == 1:
            p.dot(0, 0, K)
        else:
            p.ellipse(0, 0, n - 1, n - 1, K, K)
    elif kind == 'back':
        p.line(0, 0, n - 1, n - 1, K)
    else:
        p.line(n - 1, 0, 0, n - 1, K)
    return p


BRUSH_TIPS = {151: ('square', 2), 152: ('square', 3), 153: ('square', 5), 154: ('square', 7),
              155: ('circle', 1), 156: ('circle', 4), 157: ('circle', 5), 158: ('circle', 7),
              175: ('back', 7), 176: ('back', 5), 177: ('back', 3), 178: ('back', 2),
              179: ('slash', 7), 180: ('slash', 5), 181: ('slash', 3), 182: ('slash', 2)}


def mode_picture(opaque):
    p = Picture(35, 23, NV)
    p.fill(4, 4, 30, 18, W if opaque else (192, 192, 192))
    if not opaque:
        for y in range(4, 19):
            for x in range(4, 31):
                if (x // 3 + y // 3) % 2:
                    p.dot(x, y, W)
    p.ellipse(10, 6, 24, 16, K, (0, 128, 192))
    p.frame(4, 4, 30, 18, GR)
    return p


def line_picture(width):
    p = Picture(80, 5, R)
    top = (5 - width) // 2
    p.fill(2, top, 77, top + width - 1, K)
    return p


def style_picture(shape, style):
    """Contour, outlined, filled, horizontal and vertical gradient of a 14 x 13 shape."""
    p = Picture(14, 13, R)

    def inside(x, y):
        if style == 1:
            return W
        if style == 2:
            return GR
        t = x / 13.0 if style == 3 else y / 12.0
        return (int(255 * (1 - t)), int(255 * (1 - t)), 255)

    fill = None if style == 0 else inside
    if shape == 'ellipse':
        p.ellipse(0, 0, 13, 12, K, fill)
    else:
        if fill:
            for y in range(1, 12):
                for x in range(1, 13):
                    p.dot(x, y, fill(x, y))
        p.frame(0, 0, 13, 12, K)
        if shape == 'round':
            for x, y in ((0, 0), (13, 0), (0, 12), (13, 12)):
                p.dot(x, y, R)
    return p


STYLE_PICTURES = {189: ('rect', 0), 188: ('rect', 1), 147: ('rect', 2), 169: ('rect', 3), 170: ('rect', 4),
                  190: ('ellipse', 0), 191: ('ellipse', 1), 192: ('ellipse', 2), 171: ('ellipse', 3),
                  172: ('ellipse', 4), 194: ('round', 0), 195: ('round', 1), 196: ('round', 2),
                  197: ('round', 3), 198: ('round', 4)}


def pattern(kind):
    p = Picture(8, 8, W)
    for y in range(8):
        for x in range(8):
            if kind == 'grid':            # 135: the canvas grid, dotted
                p.dot(x, y, GR if (x + y) % 2 == 0 else W)
            elif kind == 'canvas':        # 238: the canvas container's blue-grey weave
                p.dot(x, y, (188, 196, 219) if (x // 4 + y // 4) % 2 else (172, 182, 210))
            elif kind == 'canvasgrey':    # 260: the same in greys
                p.dot(x, y, (220, 220, 220) if (x // 4 + y // 4) % 2 else (200, 200, 200))
            elif kind == 'vertical':      # 263: a vertical groove
                p.dot(x, y, (122, 138, 183) if x % 2 == 0 else W)
            else:                         # 264: a horizontal groove
                p.dot(x, y, (122, 138, 183) if y % 2 == 0 else W)
    return p


PATTERNS = {135: 'grid', 238: 'canvas', 260: 'canvasgrey', 263: 'vertical', 264: 'horizontal'}


def palette_button(kind):
    p = Picture(16, 16, NV)
    p.fill(2, 4, 13, 13, W)
    p.frame(2, 4, 13, 13, K)
    for i, c in enumerate([(255, 0, 0), (0, 160, 0), (0, 0, 255), (255, 255, 0)]):
        p.fill(4 + (i % 2) * 4, 6 + (i // 2) * 3, 6 + (i % 2) * 4, 7 + (i // 2) * 3, c)
    if kind == 'load':
        p.line(11, 0, 11, 4, GN); p.line(9, 2, 11, 0, GN); p.line(13, 2, 11, 0, GN)
    elif kind == 'save':
        p.fill(10, 0, 15, 3, (0, 0, 255)); p.fill(11, 1, 14, 1, W)
    elif kind == 'restore':
        p.line(10, 1, 14, 1, GN); p.line(10, 1, 12, 0, GN); p.line(10, 1, 12, 2, GN)
    else:
        p.line(10, 0, 15, 0, K); p.line(10, 2, 15, 2, K)
    return p


PALETTE_BUTTONS = {227: 'load', 228: 'save', 229: 'restore', 265: 'options'}


def swatch_back(width, height, screen):
    """Behind the screen-colour swatches: a monitor (screen colour) or a monitor with an inverted screen."""
    p = Picture(width, height, W)
    p.frame(0, 0, width - 1, height - 1, GR)
    for y in range(1, height - 1):
        for x in range(1, width - 1):
            if (x // 2 + y // 2) % 2:
                p.dot(x, y, LG if screen else DG)
    return p


SWATCH_BACKS = {159: (15, 16, True), 160: (15, 16, False), 250: (26, 26, True), 249: (26, 26, False)}


def slider_picture(color, images=3, width=13, height=17, mask=W):
    """One image per state (normal, hot, pressed): a colour bar in a frame."""
    p = Picture(width * images, height, mask)
    for i in range(images):
        one = Picture(width, height, mask)
        one.fill(2, 2, width - 3, height - 3, color)
        one.frame(1, 1, width - 2, height - 2, [GR, K, BL][i])
        p.paste(one, i * width)
    return p


SLIDERS = {240: (255, 0, 0), 241: (0, 160, 0), 242: (0, 0, 255), 243: (128, 128, 128), 245: (255, 128, 0),
           246: (0, 160, 160), 247: (200, 200, 200)}


def write_cur(path, hot, pixels):
    """A 32 x 32 monochrome cursor: 'X' black, '.' white, anything else transparent."""
    size = 32
    rows = pixels + [''] * (size - len(pixels))
    xor = b''
    mask = b''
    for y in range(size - 1, -1, -1):
        line = rows[y].ljust(size)
        xb = bytearray(4)
        mb = bytearray(4)
        for x in range(size):
            if line[x] == '.':
                xb[x // 8] |= 0x80 >> (x % 8)
            elif line[x] != 'X':
                mb[x // 8] |= 0x80 >> (x % 8)
        xor += bytes(xb)
        mask += bytes(mb)
    colors = struct.pack('<BBBBBBBB', 0, 0, 0, 0, 255, 255, 255, 0)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 0)
    image = header + colors + xor + mask
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 2, 1))
        f.write(struct.pack('<BBBBHHII', size, size, 2, 0, hot[0], hot[1], len(image), 22))
        f.write(image)


HAND = ['     XX', '    X..X', '    X..X', '    X..X', '    X..XXX', '    X..X..XXX', ' XX X..X..X..XX',
        'X..XX........X.X', 'X...X..........X', ' X.............X', '  X............X', '  X...........X',
        '   X..........X', '    X........X', '    X........X', '    XXXXXXXXXX']
DROPPER = ['            XXX', '           X...X', '          X....X', '        XX....X', '       X.X...X',
           '      X...XXX', '     X...X X', '    X...X', '   X...X', '  X...X', ' X...X', ' X..X', 'X.XX', 'X']


def crosshair(mark):
    """A crosshair whose centre (7, 7) is the hot spot, with a small mark of the tool below right."""
    rows = [[' '] * 32 for _ in range(32)]
    for i in range(15):
        if abs(i - 7) > 1:
            rows[7][i] = 'X'
            rows[i][7] = 'X'
    for y, line in enumerate(mark):
        for x, c in enumerate(line):
            rows[10 + y][10 + x] = c
    return [''.join(r).rstrip() for r in rows]


SQUARE = ['XXXXXXX', 'X.....X', 'X.....X', 'X.....X', 'XXXXXXX']
ROUND = [' XXXXX', 'X.....X', 'X.....X', 'X.....X', ' XXXXX']
ELLIPSE = ['  XXX', ' X...X', 'X.....X', ' X...X', '  XXX']
LINE = ['X', ' X', '  X', '   X', '    X', '     X']
BRUSH = ['  XX', ' X..X', 'X....X', 'X....X', ' X..X', '  XX']
REPLACE = ['XXXX', 'X...X', 'XXXX', 'X..X', 'X...X']
DOT = ['XXX', 'X.X', 'XXX']
PENCIL = ['              XX', '             X..X', '            X...X', '           X...X', '          X...X',
          '         X...X', '        X...X', '       X...X', '      X...X', '     X...X', '    X...X', '   X...X',
          '  XX..X', '  X.XX', ' XXX', ' X']
ERASER = ['XXXXXXXXX', 'X.......X', 'X.......X', 'X.......X', 'X.......X', 'X.......X', 'X.......X',
          'X.......X', 'XXXXXXXXX']
IBEAM = ['XXX XXX', '   X', '   X', '   X', '   X', '   X', '   X', '   X', '   X', '   X', '   X', '   X',
         'XXX XXX']
BUCKET = ['      X', '     X.X', '    X...X', '   X.....X', '  X.......X', ' X.........X', 'XX........X',
          'XX.......X', 'XX......X', ' X.....X', '  X...X', '   XXX']


def tool_cursors():
    """The canvas's cursor of each tool (resource ids 268 to 285)."""
    import os
    os.makedirs('cursors', exist_ok=True)
    cursors = {268: ((7, 7), crosshair([])), 275: ((4, 4), ERASER), 276: ((7, 7), crosshair(REPLACE)),
               273: ((0, 13), DROPPER), 280: ((6, 0), BUCKET), 277: ((1, 15), PENCIL),
               278: ((7, 7), crosshair(BRUSH)), 279: ((3, 6), IBEAM), 281: ((7, 7), crosshair(LINE)),
               282: ((7, 7), crosshair(SQUARE)), 283: ((7, 7), crosshair(ROUND)), 284: ((7, 7), crosshair(ELLIPSE)),
               285: ((7, 7), crosshair(DOT))}
    for rid, (hot, pixels) in sorted(cursors.items()):
        write_cur('cursors/%d.cur' % rid, hot, pixels)


def panels():
    import os
    os.makedirs('panels', exist_ok=True)
    pictures = {}
    for rid, name in TOOL_PICTURES.items():
        pictures[rid] = tool_picture(name)
    for rid, (kind, n) in BRUSH_TIPS.items():
        pictures[rid] = brush_tip(kind, n)
    pictures[173] = mode_picture(False)
    pictures[174] = mode_picture(True)
    for rid, width in {183: 1, 186: 2, 184: 3, 187: 4, 185: 5}.items():
        pictures[rid] = line_picture(width)
    for rid, (shape, style) in STYLE_PICTURES.items():
        pictures[rid] = style_picture(shape, style)
    for rid, kind in PATTERNS.items():
        pictures[rid] = pattern(kind)
    for rid, kind in PALETTE_BUTTONS.items():
        pictures[rid] = palette_button(kind)
    for rid, (w, h, screen) in SWATCH_BACKS.items():
        pictures[rid] = swatch_back(w, h, screen)
    for rid, color in SLIDERS.items():
        pictures[rid] = slider_picture(color)
    pictures[244] = slider_picture((255, 255, 255), width=25, height=9, mask=YL)
    for rid, pic in sorted(pictures.items()):
        write_bmp24('panels/%d.bmp' % rid, pic)
    write_cur('panels/272.cur', (6, 0), HAND)
    write_cur('panels/292.cur', (0, 13), DROPPER)


def toolbox_bars():
    """The tool boxes' bar pictures: three plain 2-pixel buttons as tall as the box's control."""
    for name, height in (('toolbox295.bmp', 207), ('toolbox297.bmp', 312)):
        write_bmp8(name, 6, height, [[BG] * 6 for _ in range(height)])


if __name__ == '__main__':
    toolbar()
    search_toolbar()
    write_ico('search252.ico', [16, 32], search_icon_image)
    toolbox_bars()
    write_ico('Lumadrel.ico', [16, 32, 48])
    for kind in ('bitmap', 'icon', 'cursor'):
        write_ico('frame-%s.ico' % kind, [16, 32], lambda size, k=kind: frame_icon_image(k, size))
    panels()
    tool_cursors()
