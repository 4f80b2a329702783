#!/usr/bin/env python3
"""Times Pillow's equivalents of the raster benchmark's operations on the same generated 1024 x 1024 image
and prints one line per operation, in raster_bench's format and with its names, so that scripts/bench.sh
--compare can set the two side by side. Run with Debian's Python (/usr/bin/python3), which python3-pil serves:

    /usr/bin/python3 bench/pillow_bench.py [runs]
"""
import sys
import time

from PIL import Image, ImageEnhance, ImageFilter

SIZE = 1024


def make_source():
    """raster_bench's image: ramps with noise and a band of partial alpha, row 0 first."""
    data = bytearray(SIZE * SIZE * 4)
    seed = 12345
    i = 0
    for y in range(SIZE):
        band = (y // 64) % 4 == 3
        green = (y // 4) & 0xFF
        for x in range(SIZE):
            seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
            noise = (seed >> 16) & 0x1F
            data[i] = ((x // 4 + noise) & 0xFF)
            data[i + 1] = green
            data[i + 2] = (((x + y) // 8 + noise) & 0xFF)
            data[i + 3] = (x // 4) & 0xFF if band else 0xFF
            i += 4
    return Image.frombytes("RGBA", (SIZE, SIZE), bytes(data))


def best(runs, run, prepare=lambda: None):
    """Best time in milliseconds; `prepare` runs untimed before each run and hands run its argument."""
    times = []
    for _ in range(runs):
        arg = prepare()
        start = time.perf_counter()
        run(arg)
        times.append((time.perf_counter() - start) * 1000)
    return min(times)


def report(what, ms):
    print("%-40s %8.1f ms" % (what, ms), flush=True)


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    rgba = make_source()
    rgb = rgba.convert("RGB")  # the quantiser and the conversion ignore alpha as ours do
    print("%dx%d RGBA image, Pillow %s, best of %d runs" % (SIZE, SIZE, Image.__version__, runs), flush=True)

    fast = Image.Quantize.FASTOCTREE
    report("octree quantise to 256 colours", best(runs, lambda _: rgb.quantize(256, method=fast)))
    palette = rgb.quantize(256, method=fast)
    fs = Image.Dither.FLOYDSTEINBERG
    report("dither to 8 bits", best(runs, lambda _: rgb.quantize(palette=palette, dither=fs)))
    report("convert 32 to 8 bits, dithered",
           best(runs, lambda _: rgb.quantize(palette=rgb.quantize(256, method=fast), dither=fs)))

    half = (SIZE // 2, SIZE // 2)
    for name, mode in (("bilinear", Image.Resampling.BILINEAR), ("bicubic", Image.Resampling.BICUBIC),
                       ("nearest", Image.Resampling.NEAREST)):
        report("resample %s to half" % name, best(runs, lambda _: rgba.resize(half, mode)))
        small = rgba.resize(half, mode)
        report("resample %s back to full" % name, best(runs, lambda _: small.resize((SIZE, SIZE), mode)))

    box = ImageFilter.Kernel((3, 3), [1] * 9, 9)
    effects = [
        ("effect grayscale", lambda im: im.convert("LA")),
        ("effect smooth", lambda im: im.filter(ImageFilter.SMOOTH)),
        ("effect blur", lambda im: im.filter(box)),
        ("effect sharpen", lambda im: im.filter(ImageFilter.SHARPEN)),
        ("effect edges (and emboss)", lambda im: im.filter(ImageFilter.FIND_EDGES)),
        ("effect brightness +40", lambda im: ImageEnhance.Brightness(im).enhance(1.3)),
        ("effect contrast +50", lambda im: ImageEnhance.Contrast(im).enhance(1.5)),
    ]
    for what, run in effects:
        report(what, best(runs, run, prepare=rgba.copy))

    # Opacity as ours rounds it, through a table over the alpha channel built on each run as ours is.
    def opacity(table):
        return lambda im: im.putalpha(im.getchannel("A").point([a if a < 5 else table(a) for a in range(256)]))

    report("effect opacity +50%", best(runs, opacity(lambda a: (100 * a + (255 - a) * 50 + 50) // 100),
                                       prepare=rgba.copy))
    report("effect opacity -50%", best(runs, opacity(lambda a: (a * 50 + 50) // 100), prepare=rgba.copy))


if __name__ == "__main__":
    main()
