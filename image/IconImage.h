// The checks every reader of icon and cursor images makes, whether the image comes from a file or a module.
#pragma once

#include "image/ImageFormat.h"

// Checks the DIB block that `format` holds (block and block size set) as an icon or cursor image: the
// header, colour table, colour rows and mask must lie inside the block. A 32-bit image stored without its
// AND mask gets one built from its alpha channel, so that every image has the same layout.
// Returns 0, 8 (the block does not hold such an image), 13 (16 bits), 14 (compressed) or 1 (no memory).
int CheckIconImageBlock(CImageFormat* format);

// Clears the colour of every fully transparent pixel of a 32-bit icon or cursor image (pointers set), so that
// images from files and from modules are alike; a 1-, 4- or 8-bit copy would otherwise make them inverse.
void TakeTransparentPixels(CImageFormat* format);
