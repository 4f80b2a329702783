#!/usr/bin/env python3
"""Copies the PNG and JPEG fixtures of the codec tests, makes the generated ones, and writes the pixels an
independent decoder gives for each into png/expected.txt and jpeg/expected.txt.

Run by hand when fixtures change (the tests never run it):
    python3 tests/data/codec/make_expected.py [--copy]
--copy fetches the fixtures again from the Debian packages libsixel-examples and golang-1.19-src.

Oracles:
- PNG: a small pure-Python PNG reader below (zlib, unfiltering, Adam7) gives the samples at full depth;
  where Pillow shows the same information (8-bit views) the two are checked against each other. The
  decoder's rules are then applied: 16-bit samples keep their high byte, 8-bit RGBA and 16-bit grey+alpha
  keep alpha, every other transparency is composited (libpng's rounding) onto the bKGD colour or grey 192,
  and palette alpha from tRNS stays with each pixel.
- JPEG: djpeg (libjpeg-turbo-progs) for grey and colour files; Pillow for CMYK, whose stored C, M, Y, K
  give blue = K*Y/255, green = K*M/255, red = K*C/255 as the decoder computes them.

Each expected line: name width height bits alpha crc32 samples...
  bits: bit count of the decoded image; alpha: none, plane or palette;
  crc32: CRC-32 of the 32-bit block (bytes blue, green, red, alpha; bottom row first) with the alpha rule
  above (255 where the image has no alpha); samples: x,y=AARRGGBB at a 4 x 4 grid (y from the bottom).
"""
import os
import shutil
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PNG_DIR = os.path.join(HERE, "png")
JPEG_DIR = os.path.join(HERE, "jpeg")

PNGSUITE = "/usr/share/doc/libsixel-examples/examples/images/pngsuite"
GO_PNGSUITE = "/usr/share/go-1.19/src/image/png/testdata/pngsuite"
GO_IMAGES = "/usr/share/go-1.19/src/image/testdata"

PNG_COPIES = (
    [(f"{PNGSUITE}/basic/basn{t}.png", f"basn{t}.png") for t in
     ["0g01", "0g02", "0g04", "0g08", "0g16", "2c08", "2c16", "3p01", "3p02", "3p04", "3p08",
      "4a08", "4a16", "6a08", "6a16"]]
    + [(f"{PNGSUITE}/interlacing/basi{t}.png", f"basi{t}.png") for t in
       ["0g01", "0g02", "0g04", "0g08", "0g16", "2c08", "2c16", "3p01", "3p02", "3p04", "3p08",
        "4a08", "4a16", "6a08", "6a16"]]
    + [(f"{PNGSUITE}/background/{n}.png", f"{n}.png") for n in
       ["bgai4a08", "bgai4a16", "bgan6a08", "bgan6a16", "bgbn4a08", "bggn4a16", "bgwn6a08", "bgyn6a16"]]
    + [(f"{PNGSUITE}/transparency/{n}.png", f"{n}.png") for n in
       ["tbbn0g04", "tbbn2c16", "tbbn3p08", "tbgn2c16", "tbgn3p08", "tbrn2c08"]]
    + [(f"{GO_PNGSUITE}/{n}.png", f"{n}.png") for n in
       ["basn3p08-trns", "ftp0n3p08", "ftp1n3p08", "ftbbn0g01", "ftbbn0g02", "ftbwn0g16", "ftp0n2c08"]]
    + [(f"{PNGSUITE}/odd/{n}.png", f"{n}.png") for n in
       ["s01i3p01", "s01n3p01", "s09i3p02", "s09n3p02", "s35i3p04", "s35n3p04"]]
)
# Broken files: each must fail cleanly (no expected pixels).
PNG_CORRUPT_COPIES = [(f"{PNGSUITE}/corrupted/{n}.png", f"{n}.png") for n in
                      ["xc1n0g08", "xc9n2c08", "xcrn0g04", "xcsn0g01", "xd0n2c08", "xd3n2c08",
                       "xd9n2c08", "xdtn0g01", "xhdn0g08", "xlfn0g04", "xs1n0g01"]]

JPEG_COPIES = [(f"{GO_IMAGES}/{n}", n) for n in [
    "video-001.jpeg", "video-001.progressive.jpeg", "video-001.progressive.truncated.jpeg",
    "video-001.q50.410.jpeg", "video-001.q50.411.jpeg", "video-001.q50.420.jpeg", "video-001.q50.422.jpeg",
    "video-001.q50.440.jpeg", "video-001.q50.444.jpeg", "video-001.q50.420.progressive.jpeg",
    "video-001.q50.444.progressive.jpeg", "video-001.cmyk.jpeg", "video-001.rgb.jpeg",
    "video-005.gray.jpeg", "video-005.gray.q50.2x2.progressive.jpeg"]]


# ---------------------------------------------------------------- PNG writing (generated fixtures)

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def make_png(width, height, depth, ctype, rows, extra=(), interlace=0):
    """rows: packed scanline bytes without filter bytes (no interlace support needed here)."""
    ihdr = struct.pack(">IIBBBBB", width, height, depth, ctype, 0, 0, interlace)
    raw = b"".join(b"\0" + r for r in rows)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
    for kind, body in extra:
        out += chunk(kind, body)
    out += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    return out


def pack_samples(values, depth):
    if depth >= 8:
        fmt = ">B" if depth == 8 else ">H"
        return b"".join(struct.pack(fmt, v) for v in values)
    out, acc, nbits = bytearray(), 0, 0
    for v in values:
        acc = (acc << depth) | v
        nbits += depth
        if nbits == 8:
            out.append(acc)
            acc, nbits = 0, 0
    if nbits:
        out.append(acc << (8 - nbits))
    return bytes(out)


def generated_pngs():
    """Transparency cases PngSuite lacks: grey with tRNS and no bKGD at 1, 2, 4, 8 and 16 bits, RGB 16 with
    tRNS and no bKGD, grey+alpha without bKGD, a palette with a single transparent entry, and RGBA 16
    without bKGD."""
    files = {}
    w, h = 8, 4
    for depth in (1, 2, 4, 8, 16):
        top = (1 << depth) - 1
        vals = [[(x * top) // (w - 1) for x in range(w)] for _ in range(h)]
        trns = struct.pack(">H", vals[0][3])
        files[f"gen_g{depth:02d}_trns.png"] = make_png(
            w, h, depth, 0, [pack_samples(r, depth) for r in vals], [(b"tRNS", trns)])
    ga = [[(x * 36, y * 80 + 15) for x in range(w)] for y in range(h)]
    files["gen_ga08_nobkgd.png"] = make_png(w, h, 8, 4, [bytes(v for p in r for v in p) for r in ga])
    plte = bytes([10, 20, 30, 200, 100, 50, 0, 255, 0, 255, 255, 255])
    idx = [[(x + y) % 4 for x in range(w)] for y in range(h)]
    files["gen_p2_trns1.png"] = make_png(w, h, 2, 3, [pack_samples(r, 2) for r in idx],
                                         [(b"PLTE", plte), (b"tRNS", bytes([0]))])
    files["gen_p8_trns3.png"] = make_png(w, h, 8, 3, [bytes(r) for r in idx],
                                         [(b"PLTE", plte), (b"tRNS", bytes([0, 128, 255]))])
    rgba16 = [[(x * 9000, y * 20000, 65535 - x * 8000, (x * 9362) & 0xFFFF) for x in range(w)] for y in range(h)]
    rgb16 = [[(x * 9000, y * 20000, 65535 - x * 8000) for x in range(w)] for y in range(h)]
    files["gen_rgb16_trns.png"] = make_png(w, h, 16, 2, [pack_samples([v for p in r for v in p], 16) for r in rgb16],
                                           [(b"tRNS", struct.pack(">HHH", *rgb16[1][2]))])
    files["gen_rgba16_nobkgd.png"] = make_png(w, h, 16, 6, [pack_samples([v for p in r for v in p], 16) for r in rgba16])
    return files


def hostile_pngs(base):
    """Damaged variants of a good file: cut inside IDAT, IDAT with broken zlib data (valid CRC), absurd
    dimensions with a valid header CRC, and an empty file."""
    chunks = list(iter_chunks(base))
    sig = base[:8]
    files = {}
    # Cut in the middle of the IDAT data.
    idat_at = base.index(b"IDAT")
    files["hostile_cut_idat.png"] = base[: idat_at + 4 + 40]
    # Replace the zlib stream by garbage with a correct CRC.
    out = sig
    for kind, body in chunks:
        if kind == b"IDAT":
            body = body[:2] + bytes((b ^ 0x5A) for b in body[2:])
        out += chunk(kind, body)
    files["hostile_bad_zlib.png"] = out
    # A million by a million pixels.
    out = sig
    for kind, body in chunks:
        if kind == b"IHDR":
            body = struct.pack(">II", 1000000, 1000000) + body[8:]
        out += chunk(kind, body)
    files["hostile_huge.png"] = out
    files["hostile_empty.png"] = b""
    return files


# ---------------------------------------------------------------- PNG reading (reference)

def iter_chunks(data):
    pos = 8
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def unfilter(data, pos, rows, stride, bpp):
    out, prev = [], bytearray(stride)
    for _ in range(rows):
        ftype = data[pos]
        line = bytearray(data[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 255
            elif ftype == 2:
                line[i] = (line[i] + b) & 255
            elif ftype == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        out.append(bytes(line))
        prev = line
    return out, pos


def unpack_row(line, count, depth):
    if depth == 16:
        return [struct.unpack(">H", line[2 * i:2 * i + 2])[0] for i in range(count)]
    if depth == 8:
        return list(line[:count])
    per = 8 // depth
    return [(line[i // per] >> (8 - depth * (i % per + 1))) & ((1 << depth) - 1) for i in range(count)]


def read_png(data):
    info = {"plte": None, "trns": None, "bkgd": None, "gama": None}
    idat = b""
    for kind, body in iter_chunks(data):
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            info["plte"] = [tuple(body[i:i + 3]) for i in range(0, len(body) - 2, 3)]
        elif kind == b"tRNS":
            info["trns"] = body
        elif kind == b"bKGD":
            info["bkgd"] = body
        elif kind == b"gAMA":
            info["gama"] = struct.unpack(">I", body)[0]
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    ch = CHANNELS[ctype]
    bits_pp = ch * depth
    bpp = max(1, bits_pp // 8)
    pixels = [[None] * w for _ in range(h)]  # top row first, tuples of samples
    pos = 0
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        pw = (w - x0 + dx - 1) // dx if w > x0 else 0
        ph = (h - y0 + dy - 1) // dy if h > y0 else 0
        if pw == 0 or ph == 0:
            continue
        stride = (pw * bits_pp + 7) // 8
        lines, pos = unfilter(raw, pos, ph, stride, bpp)
        for j, line in enumerate(lines):
            samples = unpack_row(line, pw * ch, depth)
            for i in range(pw):
                pixels[y0 + j * dy][x0 + i * dx] = tuple(samples[i * ch:(i + 1) * ch])
    info.update(width=w, height=h, depth=depth, ctype=ctype, pixels=pixels)
    return info


def composite8(fg, alpha, bg):
    t = fg * alpha + bg * (255 - alpha) + 128
    return (t + (t >> 8)) >> 8


def composite16(fg, alpha, bg):
    t = fg * alpha + bg * (65535 - alpha) + 32768
    return ((t + (t >> 16)) >> 16) & 0xFFFF


def scale_grey(v, depth):
    return {1: 255, 2: 85, 4: 17, 8: 1}[depth] * v if depth <= 8 else v >> 8


def expected_png(info):
    """Pixels (b, g, r, a) top row first, the image bit count and the alpha kind, by the decoder's rules."""
    depth, ctype = info["depth"], info["ctype"]
    pixel_depth = depth * CHANNELS[ctype]
    composites = pixel_depth != 32
    bk = info["bkgd"]
    if info["gama"] not in (None, 100000) and composites and ctype in (4, 6):
        raise SystemExit(f"gamma {info['gama']} would change compositing; pick another file")
    bits = 24 if pixel_depth > 16 else 8 if pixel_depth == 16 else {2: 4}.get(pixel_depth, pixel_depth)
    alpha_kind = "plane" if ctype == 6 or (ctype == 4 and pixel_depth == 32) else "none"
    out = []
    trns = info["trns"]
    if ctype == 3:
        plte = info["plte"]
        alphas = list(trns) if trns else []
        if alphas:
            alpha_kind = "palette"
        for row in info["pixels"]:
            line = []
            for (i,) in row:
                r, g, b = plte[i] if i < len(plte) else (0, 0, 0)
                a = (alphas[i] if i < len(alphas) else 255) if alphas else 255
                line.append((b, g, r, a))
            out.append(line)
        return out, bits, alpha_kind
    if ctype == 0:
        tg = struct.unpack(">H", trns)[0] if trns else None
        if bk:
            bgv = struct.unpack(">H", bk)[0]
        else:
            bgv = 192 if depth == 8 else 192 * 257
        for row in info["pixels"]:
            line = []
            for (v,) in row:
                if tg is not None and v == tg and not bk and depth < 8:
                    line.append((192, 192, 192, 255))  # no level of grey 192 at this depth: its palette entry
                    continue
                if tg is not None and v == tg:
                    v = bgv
                g8 = scale_grey(v, depth)
                line.append((g8, g8, g8, 255))
            out.append(line)
        return out, bits, alpha_kind
    if ctype == 4:
        if depth == 16:
            for row in info["pixels"]:
                out.append([(v >> 8, v >> 8, v >> 8, a >> 8) for (v, a) in row])
            return out, bits, alpha_kind
        bgv = struct.unpack(">H", bk)[0] if bk else 192
        for row in info["pixels"]:
            out.append([(c, c, c, 255) for c in (composite8(v, a, bgv) for (v, a) in row)])
        return out, bits, alpha_kind
    if ctype == 2:
        tc = struct.unpack(">HHH", trns) if trns else None
        if bk:
            bgc = struct.unpack(">HHH", bk)
        else:
            bgc = (192, 192, 192) if depth == 8 else (192 * 257,) * 3
        for row in info["pixels"]:
            line = []
            for p in row:
                if tc is not None and tuple(p) == tc:
                    p = bgc
                r, g, b = (v >> 8 for v in p) if depth == 16 else p
                line.append((b, g, r, 255))
            out.append(line)
        return out, bits, alpha_kind
    # ctype 6
    if depth == 8:
        for row in info["pixels"]:
            out.append([(b, g, r, a) for (r, g, b, a) in row])
        return out, bits, alpha_kind
    bgc = struct.unpack(">HHH", bk) if bk else (192 * 257,) * 3
    for row in info["pixels"]:
        line = []
        for (r, g, b, a) in row:
            rr, gg, bb = (composite16(c, a, k) >> 8 for c, k in zip((r, g, b), bgc))
            line.append((bb, gg, rr, 255))
        out.append(line)
    return out, bits, alpha_kind


def pillow_check_png(path, info):
    """Checks the reference reader against Pillow's view of the same file, where Pillow keeps 8 bits."""
    try:
        from PIL import Image
    except ImportError:
        return False
    im = Image.open(path)
    im.load()
    depth, ctype = info["depth"], info["ctype"]
    w, h = info["width"], info["height"]
    if ctype == 3:
        data = list(im.getdata())
        ours = [p[0] for row in info["pixels"] for p in row]
        assert data == ours, path
    elif ctype == 0 and depth <= 8:
        data = list(im.convert("L").getdata())
        ours = [scale_grey(p[0], depth) for row in info["pixels"] for p in row]
        assert data == ours, path
    elif ctype in (2, 6) and im.mode in ("RGB", "RGBA"):
        data = list(im.getdata())
        shift = 8 if depth == 16 else 0
        ours = [tuple(v >> shift for v in p) for row in info["pixels"] for p in row]
        assert data == ours, path
    elif ctype == 4 and im.mode == "LA":
        data = list(im.getdata())
        shift = 8 if depth == 16 else 0
        ours = [tuple(v >> shift for v in p) for row in info["pixels"] for p in row]
        assert data == ours, path
    assert im.size == (w, h)
    return True


# ---------------------------------------------------------------- JPEG reference

def read_pnm(data):
    parts, pos = [], 0
    while len(parts) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        parts.append(data[start:pos])
    pos += 1
    kind, w, h = parts[0], int(parts[1]), int(parts[2])
    return kind, w, h, data[pos:]


def expected_jpeg(path):
    name = os.path.basename(path)
    if "cmyk" in name:
        from PIL import Image
        im = Image.open(path)
        assert im.mode == "CMYK"
        w, h = im.size
        stored = im.tobytes("raw", "CMYK;I")  # Adobe files store inverted values; Pillow undoes that
        out = []
        for y in range(h):
            line = []
            for x in range(w):
                c, m, yy, k = stored[4 * (y * w + x):4 * (y * w + x) + 4]
                line.append((k * yy // 255, k * m // 255, k * c // 255, 255))
            out.append(line)
        return out, 24, "none"
    pnm = subprocess.run(["djpeg", "-pnm", path], check=True, capture_output=True).stdout
    kind, w, h, px = read_pnm(pnm)
    out = []
    for y in range(h):
        if kind == b"P5":
            out.append([(v, v, v, 255) for v in px[y * w:(y + 1) * w]])
        else:
            row = px[3 * y * w:3 * (y + 1) * w]
            out.append([(row[3 * x + 2], row[3 * x + 1], row[3 * x], 255) for x in range(w)])
    return out, 8 if kind == b"P5" else 24, "none"


def pillow_check_jpeg(path, pixels):
    try:
        from PIL import Image
    except ImportError:
        return False
    if "cmyk" in path or "truncated" in path:
        return True
    im = Image.open(path)
    data = list(im.getdata())
    ours = [(p[2], p[1], p[0]) if im.mode == "RGB" else p[0] for row in pixels for p in row]
    assert data == ours, path
    return True


# ---------------------------------------------------------------- expected lines

def expected_line(name, pixels, bits, alpha_kind):
    h, w = len(pixels), len(pixels[0])
    block = bytearray()
    for row in reversed(pixels):  # bottom row first
        for p in row:
            block += bytes(p)
    xs = sorted({0, w // 3, (2 * w) // 3, w - 1})
    ys = sorted({0, h // 3, (2 * h) // 3, h - 1})
    samples = []
    for y in ys:
        for x in xs:
            b, g, r, a = pixels[h - 1 - y][x]
            samples.append(f"{x},{y}={a:02X}{r:02X}{g:02X}{b:02X}")
    crc = zlib.crc32(bytes(block)) & 0xFFFFFFFF
    return f"{name} {w} {h} {bits} {alpha_kind} {crc:08X} " + " ".join(samples)


def main():
    os.makedirs(PNG_DIR, exist_ok=True)
    os.makedirs(JPEG_DIR, exist_ok=True)
    if "--copy" in sys.argv:
        for src, dst in PNG_COPIES + PNG_CORRUPT_COPIES:
            shutil.copyfile(src, os.path.join(PNG_DIR, dst))
        for src, dst in JPEG_COPIES:
            shutil.copyfile(src, os.path.join(JPEG_DIR, dst))
        for name, data in generated_pngs().items():
            with open(os.path.join(PNG_DIR, name), "wb") as f:
                f.write(data)
        with open(os.path.join(PNG_DIR, "basn2c08.png"), "rb") as f:
            for name, data in hostile_pngs(f.read()).items():
                with open(os.path.join(PNG_DIR, name), "wb") as out:
                    out.write(data)

    # Generated files are written when missing, so that existing fixtures keep their bytes.
    for name, data in generated_pngs().items():
        path = os.path.join(PNG_DIR, name)
        if not os.path.exists(path):
            with open(path, "wb") as f:
                f.write(data)

    checked = 0
    lines = []
    for name in sorted(os.listdir(PNG_DIR)):
        if not name.endswith(".png") or name.startswith(("x", "hostile_")):
            continue
        path = os.path.join(PNG_DIR, name)
        with open(path, "rb") as f:
            info = read_png(f.read())
        checked += pillow_check_png(path, info)
        pixels, bits, alpha_kind = expected_png(info)
        lines.append(expected_line(name, pixels, bits, alpha_kind))
    with open(os.path.join(PNG_DIR, "expected.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")

    jlines = []
    for name in sorted(os.listdir(JPEG_DIR)):
        if not name.endswith(".jpeg"):
            continue
        path = os.path.join(JPEG_DIR, name)
        try:
            pixels, bits, alpha_kind = expected_jpeg(path)
        except ImportError:
            print(f"Pillow is needed for {name}; skipped")
            continue
        checked += pillow_check_jpeg(path, pixels)
        jlines.append(expected_line(name, pixels, bits, alpha_kind))
    with open(os.path.join(JPEG_DIR, "expected.txt"), "w") as f:
        f.write("\n".join(jlines) + "\n")
    print(f"{len(lines)} PNG and {len(jlines)} JPEG expectations; {checked} files cross-checked with Pillow")


if __name__ == "__main__":
    main()
