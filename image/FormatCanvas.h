// A format's picture placed on a canvas of another size, without scaling.
// Rules of the raster engine apply (RasterEngine.h).
#pragma once

#include "image/RasterEngine.h"

// A new format of width x height with the source's depth and colour table, holding the pixels (and mask
// bits, when withMask and the source has a mask) that both sizes share, anchored at the top-left. The new
// area is zero; its mask bits are set (transparent) when transparentMask is set.
CImageFormat* ResizeImageFormatCanvas(const CImageFormat* format, bool withMask, int width, int height,
                                      bool transparentMask);
