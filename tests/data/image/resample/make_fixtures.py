#!/usr/bin/env python3
"""Makes the resampling fixtures with Pillow (python3-pil). Run from this folder:

    /usr/bin/python3 make_fixtures.py   (Debian's Python, which python3-pil serves)

Every file is raw 32-bit pixels, 4 bytes blue, green, red, alpha, rows in the order Pillow keeps them
(row 0 first), with the size in the file name: NAME-WxH.bgra.
"""
import random
import struct

from PIL import Image

W, H = 48, 36

# Alphas whose premultiplication is exact in Pillow (colour x alpha / 255 an integer), each with the
# colour step that makes it so; alpha 0 keeps a random colour that must not leak into its neighbours.
ALPHA_STEP = {0: 1, 15: 17, 51: 5, 85: 3, 255: 1}


def make_source():
    rnd = random.Random(20240611)
    px = []
    for y in range(H):
        for x in range(W):
            if x < 16:  # noise: every alpha, colours on the alpha's step
                a = rnd.choice(list(ALPHA_STEP))
                step = ALPHA_STEP[a]
                r, g, b = (rnd.randrange(0, 256 // step) * step for _ in range(3))
            elif x < 32:  # smooth opaque ramps
                a = 255
                r, g, b = x * 8 % 256, y * 7, (x + y) * 3
            else:  # hard-edged blocks, transparent holes holding colour
                block = (x // 4 + y // 3) % 4
                a = (255, 0, 85, 255)[block]
                r, g, b = ((255, 0, 0), (0, 0, 255), (0, 255, 0), (255, 255, 255))[block]
            px.append((r, g, b, a))
    im = Image.new("RGBA", (W, H))
    im.putdata(px)
    return im


def save(name, im):
    data = im.tobytes()  # RGBA or RGBa
    out = bytearray()
    for i in range(0, len(data), 4):
        r, g, b, a = data[i:i + 4]
        out += bytes((b, g, r, a))
    with open("%s-%dx%d.bgra" % (name, im.width, im.height), "wb") as f:
        f.write(out)


def nearest_map(src, dst, j):
    return (src * j + src // 2) // dst


def main():
    src = make_source()
    save("source", src)
    # BOX on premultiplied pixels, kept premultiplied: shrinks by whole factors, where a box is the
    # exact area of the destination pixel.
    for size in [(24, 18), (16, 12), (12, 9), (24, 36), (48, 12), (4, 3), (1, 1)]:
        save("box", src.convert("RGBa").resize(size, Image.BOX))
    # NEAREST on the raw pixels, for sizes where Pillow's choice of source pixel is the integer
    # mapping (src x j + src / 2) / dst. With an even source size both mean floor((j + 1/2) x src / dst),
    # but Pillow multiplies by a rounded scale and can land just below an exact integer (48 -> 120 at
    # j = 7 gives 2, not 3): these sizes never put a position on an integer, or have an exact scale.
    for size in [(96, 72), (144, 108), (80, 60), (64, 48), (32, 24), (24, 18), (16, 12)]:
        got = src.resize(size, Image.NEAREST)
        s, g = src.load(), got.load()
        for y in range(size[1]):
            for x in range(size[0]):
                assert g[x, y] == s[nearest_map(W, size[0], x), nearest_map(H, size[1], y)], (size, x, y)
        save("nearest", got)


if __name__ == "__main__":
    main()
