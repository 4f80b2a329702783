// Drawing into memory DCs for the canvas, the raster engine and printing: memory DCs, blits through a
// monochrome mask, rectangle fills, shapes with the DC's current pen and brush, two-colour gradients.
//
// Exact-colour drawing: into a bitmap of fewer than 24 bits per pixel on a screen below 32 bits GDI maps
// pen and brush colours to the device, so the shape and fill functions there render the shape's coverage as
// masks and write the colour values into the pixels through a 32-bit image. On 32-bit screens, into
// true-colour memory DCs, for black and white, and for hatched or pattern brushes they draw with GDI
// directly.
//
// Every function does nothing (or returns false, 0) for a null DC or a null required pointer.
#pragma once

#include "image/WinApi.h"

#include <vector>

class CBrushSpec;

// Memory DCs: a pair {dc, oldBitmap} owned by the caller and released with DeleteMemoryDC.
// Releases the pair already held first; then makes a DC and a bitmap of width x height compatible with
// source, fills it (FillRectExact with the description's brush, white when it has none) when fill is given
// and copies width x height from source at (sx, sy) when copy is set. *dc is null when that failed.
bool CreateMemoryDC(HDC* dc, HGDIOBJ* oldBitmap, HDC source, int width, int height, const CBrushSpec* fill,
                    bool copy, int sx, int sy);
// The same with a bitmap that holds every colour exactly, for pictures that are edited: compatible with the
// source on screens of 32 bits, else a 24-bit DIB section (bitmaps compatible with it are DIB sections too).
bool CreateTrueColorDC(HDC* dc, HGDIOBJ* oldBitmap, HDC source, int width, int height, const CBrushSpec* fill,
                       bool copy, int sx, int sy);
// The same with a monochrome bitmap.
bool CreateMaskDC(HDC* dc, HGDIOBJ* oldBitmap, HDC source, int width, int height, const CBrushSpec* fill,
                  bool copy, int sx, int sy);
// Selects oldBitmap back, deletes the bitmap that was selected and the DC; both become null.
void DeleteMemoryDC(HDC* dc, HGDIOBJ* oldBitmap);
// Kind 2: a monochrome bitmap; any other kind: a bitmap compatible with the DC.
HBITMAP CreateBitmapOfKind(HDC dc, int width, int height, int kind);
// BITSPIXEL of the screen; 1 when no screen DC can be had.
BYTE GetScreenBitsPerPixel();
// Whether the DC keeps every colour drawn into it: any DC on a screen of 32 bits, else a memory DC whose
// bitmap has 24 or more bits per pixel.
bool HoldsExactColors(HDC dc);
// The colour GetNearestColor reports for a 1 x 1 bitmap of that kind (16 unless useKind); unchanged on failure.
COLORREF GetNearestColorAtDepth(HDC dc, COLORREF color, bool useKind, int kind);

// Blits: the image shows where the mask is black; the destination stays where it is white.
void BlitThroughMask(HDC dest, HDC image, HDC mask, int x, int y, int sx, int sy, int cx, int cy);
void StretchBlitThroughMask(HDC dest, HDC image, HDC mask, const RECT* destRect, const RECT* sourceRect);
void BlitRect(HDC dest, const RECT* rect, HDC source, int sx, int sy, DWORD rop);
void PatBltRect(HDC dc, const RECT* rect, DWORD rop);

// Rectangle fills.
void FillRectExact(HDC dc, int x, int y, int cx, int cy, const LOGBRUSH* brush);
void FillRectColor(HDC dc, const RECT* rect, COLORREF color);
void FillRectColorXYWH(HDC dc, int x, int y, int cx, int cy, COLORREF color);
void FillRectBrush(HDC dc, const RECT* rect, const LOGBRUSH* brush);

// Shapes with the DC's current pen and brush. shape: non-zero an ellipse, zero a round rectangle whose
// corner ellipse is half the width by half the height.
void DrawShapeExact(HDC dc, BYTE shape, int left, int top, int right, int bottom);
void DrawShapeInRect(HDC dc, BYTE shape, const RECT* rect);
void DrawShapeBetween(HDC dc, BYTE shape, const POINT* a, const POINT* b);
void DrawRectangleExact(HDC dc, const RECT* rect);
void DrawRectangleBetween(HDC dc, const POINT* a, const POINT* b);

// Gradients: direction non-zero runs left to right (one column per colour), zero top to bottom.
// Appends n colours from `from` to `to`; with a palette each becomes its nearest palette entry.
bool MakeGradientColors(int n, COLORREF from, COLORREF to, HPALETTE palette, std::vector<COLORREF>* out);
void FillGradientRect(HDC dc, const RECT* rect, BYTE direction, COLORREF from, COLORREF to, HPALETTE palette);
void FillGradientRect(HDC dc, int left, int top, int right, int bottom, BYTE direction, COLORREF from,
                      COLORREF to, HPALETTE palette);
void FillGradientRectBetween(HDC dc, const POINT* a, const POINT* b, BYTE direction, COLORREF from, COLORREF to,
                             HPALETTE palette);
// The gradient over the rectangle where the mask DC is black.
void FillMaskedGradient(HDC dest, HDC mask, const RECT* rect, BYTE direction, COLORREF from, COLORREF to,
                        HPALETTE palette);
void FillMaskedGradientBetween(HDC dest, HDC mask, const POINT* a, const POINT* b, BYTE direction, COLORREF from,
                               COLORREF to, HPALETTE palette);
void FillMaskedGradient(HDC dest, HDC mask, int left, int top, int right, int bottom, BYTE direction,
                        COLORREF from, COLORREF to, HPALETTE palette);
// The gradient inside an ellipse or round rectangle.
void FillShapeGradient(HDC dc, BYTE shape, const RECT* rect, BYTE direction, COLORREF from, COLORREF to,
                       HPALETTE palette);
void FillShapeGradientBetween(HDC dc, BYTE shape, const POINT* a, const POINT* b, BYTE direction, COLORREF from,
                              COLORREF to, HPALETTE palette);
void FillShapeGradient(HDC dc, BYTE shape, int left, int top, int right, int bottom, BYTE direction,
                       COLORREF from, COLORREF to, HPALETTE palette);
