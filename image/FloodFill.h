// Flood fill of the 4-connected region of pixels equal to the start pixel of a 32-bit working image.
//
// A span fill driven by an explicit stack; the filled map (a 32-bit mask image of the image's size, made
// with CreateBlankLike) gets 0 at every filled pixel and stops spans from being filled twice, so the fill
// ends even where new pixels still equal the old ones. The caller owns and deletes the map.
// Rules of the raster engine apply (RasterEngine.h).
#pragma once

#include "image/RasterEngine.h"

// Composites the colour (a 32-bit pixel value) over the region; false when nothing was done.
bool FloodFillOpaque(CImageFormat* image, int x, int y, uint32_t color, CImageFormat* filledMap);
// Sets the region to GetTransparentPixel(screen): 0 for the screen brush, 0x00FFFFFF for the inverse brush.
bool FloodFillTransparent(CImageFormat* image, int x, int y, CImageFormat* filledMap, bool screen);
// The fills keeping the display copy in step (DisplayCopy.h), then the whole display copy is shown in the DC.
bool FloodFillOpaqueAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, int x, int y, uint32_t color,
                            COLORREF screenColor, CImageFormat* filledMap);
bool FloodFillTransparentAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, int x, int y,
                                 COLORREF screenColor, CImageFormat* filledMap, bool screen);
