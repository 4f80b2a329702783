// Whole-image and rectangle operations on 32-bit working images: channel copies, fills, compositing a
// colour, mirroring, quarter-turn rotation, inversion and opacity. They change the format in place and
// report success. Rules of the raster engine apply (RasterEngine.h).
#pragma once

#include "image/RasterEngine.h"

// Copies. Formats of equal width, height and bit count; pixels are matched by (x, y).
// Copies every pixel, then every destination pixel equal to 0 becomes ColorToBgra(color, alpha) (or value).
bool CopyReplacingZero(CImageFormat* dest, const CImageFormat* source, COLORREF color, BYTE alpha);
bool CopyReplacingZero(CImageFormat* dest, const CImageFormat* source, uint32_t value);
bool CopyAlphaChannel(const CImageFormat* source, CImageFormat* dest);
bool CopyColorChannels(const CImageFormat* source, CImageFormat* dest);
// Whole pixels, only where the source alpha is 0.
bool CopyTransparentPixels(const CImageFormat* source, CImageFormat* dest);

// Fills.
bool ClearImage(CImageFormat* format);
bool ClearImageRect(CImageFormat* format, const RECT* rect);
// Composites the 32-bit colour over every pixel (of the clipped rectangle).
bool CompositeColorOverImage(CImageFormat* format, uint32_t color);
bool CompositeColorOverRect(CImageFormat* format, const RECT* rect, uint32_t color);

// Geometry and colour.
// horizontal: columns exchange places (left-right); otherwise rows (top-bottom).
bool MirrorImage(CImageFormat* format, bool horizontal);
bool MirrorRect(CImageFormat* format, const RECT* rect, bool horizontal);
// Angles 90 (clockwise), 180, 270 and -90, -180, -270. A format with a mask gets a block sized for the
// rotated mask, whose bits turn with the pixels, or are rebuilt from alpha when rebuildMask is set.
bool RotateImage(CImageFormat* format, int angle, bool rebuildMask);
// RotateImage, then shows the format in the DC; when the size changed the DC pair {dc, bitmapSlot} is
// replaced by one of the new size compatible with the old DC.
bool RotateImageInDc(HDC* dc, HGDIOBJ* bitmapSlot, CImageFormat* format, int angle);
// Blue, green and red become 255 minus themselves in pixels whose alpha is not 0.
bool InvertImage(CImageFormat* format);
bool InvertRect(CImageFormat* format, const RECT* rect);
// Percent (capped at 100) of the way to opaque, or to transparent; pixels with alpha below 5 stay.
bool IncreaseOpacityPercent(CImageFormat* format, BYTE percent);
bool DecreaseOpacityPercent(CImageFormat* format, BYTE percent);
