#!/usr/bin/python3
# Makes attributes304.ico, the picture of the new-image dialogs' "Get Image Attributes" button: a frame
# with measuring arrows. Run from the repository root.
from PIL import Image, ImageDraw

def picture(size):
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    s = size / 16.0
    draw.rectangle([3 * s, 3 * s, 13 * s - 1, 13 * s - 1], outline=(0, 0, 128, 255), fill=(255, 255, 255, 255))
    draw.line([0, 1 * s, size - 1, 1 * s], fill=(128, 0, 0, 255))
    draw.line([1 * s, 0, 1 * s, size - 1], fill=(128, 0, 0, 255))
    return image

picture(32).save("resources/attributes304.ico", sizes=[(16, 16), (32, 32)], bitmap_format="bmp")
