// Image formats from device contexts and back, masks and the two kinds of transparent pixel.
//
// The canvas keeps an image in a colour DC and, for icons and cursors, a monochrome mask DC in which
// white marks a transparent pixel. Where the mask is white the colour DC holds the screen colour for a
// transparent pixel (0 in a 32-bit image) and any other colour for an inverse pixel (0x00FFFFFF).
// Mask images are 32-bit formats used as flags: set 0x00FFFFFF, clear 0.
// Rules of the raster engine apply (RasterEngine.h): null-safe, quiet failure, new formats owned by the caller.
#pragma once

#include "image/RasterEngine.h"

// From device contexts and handles.
// The DC's bitmap as 32 bits; a bitmap without alpha (all alpha 0 as read) comes out opaque.
CImageFormat* ImageFormat32FromDc(HDC dc);
// The bitmap at the bit count, read through a temporary DC; at 32 bits a bitmap without alpha is opaque.
CImageFormat* ImageFormatFromBitmapHandle(HBITMAP bitmap, int bitCount);
// A format of the bit count built from the two DCs (the mask DC may be null); 8 bits or fewer need a palette.
CImageFormat* ImageFormatFromDc(HDC colorDc, HDC maskDc, int bitCount, bool withMask, HPALETTE palette,
                                COLORREF screenColor);
// A 32-bit format from a packed 32-bit DIB of `size` bytes (clipboard data); alpha-0 pixels become 0.
CImageFormat* ImageFormatFromPackedDib32(const void* packed, size_t size);
// Replaces the colour by the one the screen shows for it on screens below 32 bits per pixel.
void MapToScreenColor(COLORREF* color);

// Into device contexts.
// Black where alpha is not 0, white where it is 0; the DC's bitmap must be monochrome of the format's size.
bool ShowAlphaMaskInDc(HDC dc, const CImageFormat* format);
// The AND mask of a 32-bit format with a mask becomes 1 where alpha is 0, 0 elsewhere.
bool UpdateAndMaskFromAlpha(CImageFormat* format);
// Recomputes the AND mask of a format that has one: from alpha at 32 bits; at lower depths the mask is the
// only record of transparency and stays. False without a mask.
bool RebuildAndMask(CImageFormat* format);
bool ShowAndMaskInDc(HDC dc, const CImageFormat* format);

// Masks and coverage.
// White in the mask DC becomes clear, everything else set (set = opaque).
CImageFormat* MaskFromDc(HDC dc);
CImageFormat* MaskFromWhitePixels(const CImageFormat* format);
CImageFormat* AlphaToMaskImage(const CImageFormat* format);
CImageFormat* AlphaToGrayImage(const CImageFormat* format);
CImageFormat* CreateBlankLike(const CImageFormat* format);
// The rectangle's full size; the part inside the image at the same place, the rest 0.
CImageFormat* CopyImageRect(const CImageFormat* format, const RECT* rect);
CImageFormat* CopyClippedRect(const CImageFormat* format, const RECT* rect);
// mode 0: opaque pixels of the colour; 1: transparent pixels (0); 2: inverse pixels (0x00FFFFFF).
CImageFormat* BuildColorMask(const CImageFormat* format, const RECT* rect, COLORREF color, int mode, bool invert);
CImageFormat* BuildColorMaskFull(const CImageFormat* format, COLORREF color, int mode, bool invert);
bool MergeMasks(CImageFormat* out, const CImageFormat* a, const CImageFormat* b);
bool PaintThroughMask(CImageFormat* dest, const RECT* rect, const CImageFormat* mask, int maskX, int maskY,
                      COLORREF color, BYTE alpha, bool setAlpha);
CImageFormat* ColorizeCoverageArgb(const CImageFormat* coverage, uint32_t color);
CImageFormat* ColorizeCoverageFromImage(const CImageFormat* coverage, const CImageFormat* image);
CImageFormat* CombineImageAndMask(const CImageFormat* maskImage, const CImageFormat* image, COLORREF screenColor);

// Transparency.
bool FillTransparentPixels(CImageFormat* format, COLORREF color);
bool ClearAlphaBelow(CImageFormat* format, BYTE threshold);
COLORREF FirstTransparentColor(const CImageFormat* format);
bool ReplaceColorViaPalette(CImageFormat* format, COLORREF color, COLORREF newColor, HPALETTE palette);
bool HasHiddenTransparentColor(const CImageFormat* format);
bool CompareDcImages(HDC colorDc, HDC maskDc, COLORREF screenColor);
bool EnsureAndMask(CImageFormat* format);
bool FindNearestPaletteColors(HDC dc, HPALETTE palette, COLORREF* screenColor, COLORREF* inverseColor,
                              int* screenIndex, int* inverseIndex);
COLORREF GetInverseColor(COLORREF color);
COLORREF GetWindowInverseColor(HWND window, COLORREF color);
COLORREF GetPaletteInverseColor(HPALETTE palette, COLORREF color);
