// The display copy of a 32-bit working image and the wrappers that change the working image, keep the
// display copy in step and redraw.
//
// The canvas shows a working image through a memory DC. Its display copy is a 32-bit format of the same
// size in which every pixel is the working pixel flattened onto the screen colour (opaque). The caller
// owns the slot (a CImageFormat* it keeps per image); the functions replace a slot format that does not
// match the working image and never delete the final one.
//
// Done map: an optional 32-bit mask image of the working image's size marking the pixels painted during
// one stroke: a pixel whose map value is 0 is skipped, and every painted pixel gets 0.
// Rules of the raster engine apply (RasterEngine.h).
#pragma once

#include "image/RasterEngine.h"

// Display copy and output.
bool EnsureSameSizeFormat(CImageFormat** slot, const CImageFormat* image);
bool UpdateDisplayCopy(CImageFormat** slot, const CImageFormat* image, COLORREF screenColor);
bool UpdateDisplayCopyRect(CImageFormat** slot, const CImageFormat* image, const RECT* rect, COLORREF screenColor);
// Writes the rectangle (clipped to the format) of a 32-bit format into the same place of the DC's bitmap.
bool ShowImageRectInDc(HDC dc, const CImageFormat* format, const RECT* rect);
bool UpdateAndShowDisplayCopy(HDC dc, CImageFormat** slot, const CImageFormat* image, COLORREF screenColor);
bool UpdateAndShowDisplayRect(HDC dc, CImageFormat** slot, const CImageFormat* image, const RECT* rect,
                              COLORREF screenColor);

// Compositing: source pixel (X + sourceX - rect.left, Y + sourceY - rect.top) over destination pixel (X, Y).
// Source pixels with alpha 0 change nothing.
bool BlendImageRect(CImageFormat* dest, const RECT* rect, const CImageFormat* source, int sourceX, int sourceY,
                    CImageFormat* doneMap);
bool BlendImage(CImageFormat* dest, const CImageFormat* source, CImageFormat* doneMap);
// The same, except that a source pixel equal to the key makes the destination pixel 0.
bool BlendImageRectKeyed(CImageFormat* dest, const RECT* rect, const CImageFormat* source, int sourceX,
                         int sourceY, uint32_t key);
bool BlendImageKeyed(CImageFormat* dest, const CImageFormat* source, uint32_t key);

// Changes that keep the display copy in step.
bool BlendImageRectWithDisplay(CImageFormat** slot, CImageFormat* dest, const RECT* rect, const CImageFormat* source,
                               int x, int y, CImageFormat* doneMap, COLORREF screenColor);
bool BlendImageRectKeyedWithDisplay(CImageFormat** slot, CImageFormat* dest, const RECT* rect,
                                    const CImageFormat* source, int x, int y, CImageFormat* doneMap,
                                    COLORREF screenColor, uint32_t key);
bool BlendImageKeyedWithDisplay(CImageFormat** slot, CImageFormat* dest, const CImageFormat* source,
                                CImageFormat* doneMap, COLORREF screenColor, uint32_t key);
bool PasteRect(CImageFormat** slot, CImageFormat* dest, const RECT* rect, const CImageFormat* source, int x, int y,
               COLORREF screenColor);
// Composites the colour over one pixel; refused for a colour of alpha 0, outside the image, or where the
// done map is 0.
bool PaintPixelWithDisplay(CImageFormat** slot, CImageFormat* image, int x, int y, uint32_t color,
                           CImageFormat* doneMap, COLORREF screenColor);
bool ErasePixelWithDisplay(CImageFormat** slot, CImageFormat* image, int x, int y, COLORREF screenColor);
bool MirrorImageWithDisplay(CImageFormat** slot, CImageFormat* image, bool horizontal, COLORREF screenColor);
bool MirrorRectWithDisplay(CImageFormat** slot, CImageFormat* image, const RECT* rect, bool horizontal,
                           COLORREF screenColor);
bool RotateImageWithDisplay(CImageFormat** slot, CImageFormat* image, int angle, COLORREF screenColor);
bool InvertImageWithDisplay(CImageFormat** slot, CImageFormat* image, COLORREF screenColor);
bool InvertRectWithDisplay(CImageFormat** slot, CImageFormat* image, const RECT* rect, COLORREF screenColor);

// The same changes, then the changed part of the display copy is written into the DC's bitmap.
bool PasteRectAndShow(HDC dc, CImageFormat** slot, CImageFormat* dest, const RECT* rect, const CImageFormat* source,
                      int x, int y, COLORREF screenColor);
bool BlendImageRectAndShow(HDC dc, CImageFormat** slot, CImageFormat* dest, const RECT* rect,
                           const CImageFormat* source, int x, int y, CImageFormat* doneMap, COLORREF screenColor);
bool BlendKeyedRectAndShow(HDC dc, CImageFormat** slot, CImageFormat* dest, const RECT* rect,
                           const CImageFormat* source, int x, int y, CImageFormat* doneMap, COLORREF screenColor,
                           uint32_t key);
bool SetPixelAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, int x, int y, uint32_t color,
                     CImageFormat* doneMap, COLORREF screenColor);
bool ErasePixelAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, int x, int y, COLORREF screenColor);
bool MirrorImageAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, bool horizontal, COLORREF screenColor);
bool MirrorRectAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, const RECT* rect, bool horizontal,
                       COLORREF screenColor);
bool InvertImageAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, COLORREF screenColor);
bool InvertRectAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, const RECT* rect, COLORREF screenColor);
// Rotates and shows; when the size changed the DC pair {*dc, *bitmapSlot} is replaced by one of the new size.
bool RotateImageAndShow(HDC* dc, HGDIOBJ* bitmapSlot, CImageFormat** slot, CImageFormat* image, int angle,
                        COLORREF screenColor);

// For the other display updates of the raster engine: makes the slot match the image; *replaced tells
// whether it had to be (re)made, in which case the caller rebuilds the whole display copy after its change.
bool PrepareDisplaySlot(CImageFormat** slot, const CImageFormat* image, bool* replaced);
// Sets the display pixel at (x, y) to the working pixel there, flattened onto the screen colour.
void UpdateDisplayPixel(CImageFormat* display, const CImageFormat* image, int x, int y, COLORREF screenColor);
