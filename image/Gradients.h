// Two-colour gradients with alpha composited into 32-bit working images: over a rectangle, through a
// shape mask, or inside an ellipse or round rectangle rendered by GDI. Colours are 0xAARRGGBB; the
// direction false runs top to bottom (one step per row), true left to right (one step per column).
// Rules of the raster engine apply (RasterEngine.h).
#pragma once

#include "image/RasterEngine.h"

bool GradientFillRect(CImageFormat* image, const RECT* rect, bool direction, uint32_t from, uint32_t to);
// The shape mask is a 32-bit format of the rectangle's size: 0 where the shape covers.
bool GradientFillThroughMask(CImageFormat* image, const CImageFormat* shapeMask, const RECT* rect, bool direction,
                             uint32_t from, uint32_t to);
// shape 0: a round rectangle whose corner ellipse is half the width by half the height; otherwise an ellipse.
bool GradientFillShape(CImageFormat* image, BYTE shape, const RECT* rect, bool direction, uint32_t from,
                       uint32_t to);

// The fills, then the rectangle of the display copy (DisplayCopy.h) is brought up to date and shown.
bool GradientFillRectAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, const RECT* rect, bool direction,
                             uint32_t from, uint32_t to, COLORREF screenColor);
bool GradientFillShapeAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, BYTE shape, const RECT* rect,
                              bool direction, uint32_t from, uint32_t to, COLORREF screenColor);
bool GradientFillThroughMaskAndShow(HDC dc, CImageFormat** slot, CImageFormat* image,
                                    const CImageFormat* shapeMask, const RECT* rect, bool direction, uint32_t from,
                                    uint32_t to, COLORREF screenColor);
