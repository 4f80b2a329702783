# Describes what wrestool extracted (one folder per module) as the lines of expected.txt:
#   <module> <kind> <name> ok <width>x<height>x<bits>@<hot x>,<hot y>:<mode>:<crc32> ...
#   <module> <kind> <name> code <n>
# kind 1 icon group, 2 cursor group, 3 bitmap. The pixels are decoded by icotool (icon and cursor images,
# each written alone into a single-image file) and by Pillow (bitmaps), top row first, as R, G, B, A bytes;
# mode "rgb" takes alpha as 255 (Pillow reads no alpha there); a pixel of alpha 0 counts as 0, 0, 0, 0.
import glob, os, re, struct, subprocess, sys, tempfile, zlib
from PIL import Image

def crc(image, mode):
    data = bytearray()
    for r, g, b, a in image.convert('RGBA').getdata():
        if mode == 'rgb':
            a = 255
        data += bytes((0, 0, 0, 0)) if a == 0 else bytes((r, g, b, a))
    return '%08x' % (zlib.crc32(bytes(data)) & 0xffffffff)

def dib_size(dib):
    size, width, height, planes, bits, compression, _, _, _, used = struct.unpack('<IiiHHIIiiI', dib[:36])
    table = (used or (1 << bits)) * 4 if bits <= 8 else 0
    rows = height // 2
    return size + table + ((width * bits + 31) // 32 * 4) * rows + ((width + 31) // 32 * 4) * rows

def refusal(dib):
    if dib[:4] == b'\x89PNG':
        return 14
    bits, compression = struct.unpack('<HI', dib[14:20])
    if bits == 16:
        return 13
    if compression != 0:
        return 14
    return 0

def describe_group(path, kind):
    data = open(path, 'rb').read()
    count = struct.unpack('<H', data[4:6])[0]
    images = []
    for i in range(count):
        entry = data[6 + 16 * i:22 + 16 * i]
        hot_x, hot_y, size, offset = struct.unpack('<HHII', entry[4:16])
        images.append((entry, hot_x, hot_y, data[offset:offset + size]))
    out = []
    for entry, hot_x, hot_y, dib in images:
        code = refusal(dib)
        if code:
            return 'code %d' % code
        width, height, bits = struct.unpack('<iiH', dib[4:12] + dib[14:16])
        dib = dib[:dib_size(dib)]
        with tempfile.TemporaryDirectory() as tmp:
            single = os.path.join(tmp, 'one.ico')
            # One image, the entry's first four bytes kept, planes 1 and the real bit count.
            header = struct.pack('<HHH', 0, 1, 1) + entry[:4] + struct.pack('<HHII', 1, bits, len(dib), 22)
            open(single, 'wb').write(header + dib)
            png = os.path.join(tmp, 'one.png')
            subprocess.run(["icotool", "-x", "-o", png, single], check=True, stderr=subprocess.DEVNULL)
            image = Image.open(png)
            assert image.size == (width, height // 2), path
            if kind == 1:
                hot_x = hot_y = 0
            out.append('%dx%dx%d@%d,%d:rgba:%s' % (width, height // 2, bits, hot_x, hot_y, crc(image, 'rgba')))
    return 'ok ' + ' '.join(out)

def describe_bitmap(path):
    data = open(path, 'rb').read()
    dib = data[14:]
    bits, compression = struct.unpack('<HI', dib[14:20])
    if bits == 16:
        return 'code 13'
    if compression != 0 and not (compression == 3 and bits == 32):
        return 'code 14'
    width, height = struct.unpack('<ii', dib[4:12])
    image = Image.open(path)
    mode = 'rgba' if image.mode == 'RGBA' else 'rgb'
    return 'ok %dx%dx%d@0,0:%s:%s' % (width, abs(height), bits, mode, crc(image, mode))

def key(path):
    module, kind, name = re.match(r'(.+\.dll)_(\d+)_(.+)_\d+\.\w+$', os.path.basename(path)).groups()
    return module, int(kind), (0, int(name), '') if name.isdigit() else (1, 0, name)

def main(work):
    kinds = {14: 1, 12: 2, 2: 3}
    for path in sorted(glob.glob(os.path.join(work, '*', '*')), key=key):
        module, rtype, name = key(path)
        kind = kinds[rtype]
        text = describe_bitmap(path) if kind == 3 else describe_group(path, kind)
        print(module, kind, name[1] if name[0] == 0 else name[2], text)

main(sys.argv[1])
