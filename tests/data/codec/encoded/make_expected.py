#!/usr/bin/env python3
"""Writes expected.txt: for every fixture in this folder the pixels an independent decoder gives.

PNG and BMP: Pillow, converted to RGBA (palette transparency from tRNS included).
JPEG: djpeg (libjpeg-turbo-progs) to PNM; alpha 255.
Each line: name width height, then every pixel as RRGGBBAA, rows from the top.
"""
import os
import subprocess

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def read_pnm(data):
    """Parses binary PGM (P5) or PPM (P6) of 8-bit samples into (width, height, RGBA tuples)."""
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] not in (b"\n", b""):
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    magic, width, height, top = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    assert top == 255
    channels = 1 if magic == b"P5" else 3
    samples = data[pos:pos + width * height * channels]
    pixels = []
    for i in range(width * height):
        s = samples[i * channels:(i + 1) * channels]
        pixels.append((s[0], s[0], s[0], 255) if channels == 1 else (s[0], s[1], s[2], 255))
    return width, height, pixels


def main():
    lines = []
    for name in sorted(os.listdir(HERE)):
        path = os.path.join(HERE, name)
        if name.endswith(".jpg"):
            width, height, pixels = read_pnm(subprocess.run(["djpeg", "-pnm", path], check=True,
                                                             capture_output=True).stdout)
        elif name.endswith((".png", ".bmp")):
            with Image.open(path) as image:
                rgba = image.convert("RGBA")
                width, height = rgba.size
                pixels = list(rgba.getdata())
        else:
            continue
        lines.append(" ".join([name, str(width), str(height)] + ["%02X%02X%02X%02X" % p for p in pixels]))
    with open(os.path.join(HERE, "expected.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
