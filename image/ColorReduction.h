// Colour reduction and bit-depth conversion between the 32-bit working images and the stored depths of
// 1, 4, 8 and 24 bits. In images with an AND mask a transparent pixel is 0 and any other pixel with alpha
// 0 is an inverse pixel; at 8 bits or fewer they are stored as the palette entries nearest to black (the
// screen index) and nearest to its inverse colour (the inverse index).
// Rules of the raster engine apply (RasterEngine.h): null-safe, quiet failure, in-place conversions replace
// the format by a new one (its colour count and hot spot become 0).
#pragma once

#include "image/DibLayout.h"
#include "image/RasterEngine.h"

// Expands a bottom-up 1-, 4-, 8- or 24-bit format to 32 bits in place, keeping its mask. Where the mask is
// set a palettised pixel becomes 0 when it holds the screen index, else 0x00FFFFFF; a 24-bit pixel keeps
// its colour under alpha 0. False, with the format unchanged, for a top-down format or an index outside
// the colour table. True at once for 32 bits.
bool ConvertTo32Bit(CImageFormat* format);

// Reduces a 32-bit format in place to 1, 4, 8 or 24 bits (true at once for 32). Pixels below the opacity
// threshold become transparent; with blend the others are flattened onto the blend colour. Palettised
// results use the given palette, or for 8 bits an octree palette of the image (1 and 4 bits need one
// given); dither diffuses the error. A format with a mask gets its mask rebuilt from the result's alpha.
bool ConvertBitDepth(CImageFormat* format, int bitCount, HPALETTE palette, bool dither, bool blend,
                     COLORREF blendColor, BYTE threshold);

// The palette for reducing a format to 8 bits or fewer: the default palette with useDefault, an octree
// palette of 256 entries for 8 bits, null for 1 and 4 bits (the caller brings its own) and above 8 bits.
// The caller deletes it.
HPALETTE CreateReducedPalette(const CImageFormat* format, int bitCount, bool useDefault, bool addBlackAndWhite);

// One palette shared by two formats, as CreateReducedPalette makes it for one. The caller deletes it.
HPALETTE QuantizeToPalette(const CImageFormat* format, const CImageFormat* second, int bitCount, bool useDefault,
                           bool addBlackAndWhite);

// The slot (owned by the caller) is made to hold a 32-bit copy of the 32-bit format, flattened onto the
// colour. keepTransparent: pixels with 0 < alpha < threshold become 0 and alpha-0 pixels stay; without it
// pixels below the threshold only lose their alpha.
bool FlattenWithThreshold(CImageFormat** slot, const CImageFormat* format, COLORREF color, bool keepTransparent,
                          BYTE threshold);

// Replaces a format with a mask by a maskless copy, at 32 bits when it can be expanded (so alpha keeps the
// transparency), else at its own depth. True without change for a format without a mask.
bool RemoveAndMask(CImageFormat* format);

// Every distinct colour of a 32-bit format (alpha ignored) once, in ascending order of the COLORREF.
bool CountColors(const CImageFormat* format, ColorList* colors);
