// The raster engine: free functions over CImageFormat records.
//
// Common rules of every function here:
// - Every pointer argument may be null; the function then does nothing and returns false, null, 0 or -1.
//   So does a format without a header or colour bits, or of a bit count the function does not handle.
// - A returned CImageFormat* is allocated with new and owned by the caller.
// - Coordinates are columns x (0 = left) and rows y (0 = top) whatever the storage order: rows are stored
//   bottom-up when biHeight > 0 and top-down otherwise, decided per format.
// - Rectangles are RECTs in these coordinates, right and bottom exclusive.
// - 32-bit pixels are 0xAARRGGBB words (bytes blue, green, red, alpha); alpha 0 is transparent.
#pragma once

#include "image/ImageFormat.h"
#include "image/WinApi.h"

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------------
// Pixels and colours
// ---------------------------------------------------------------------------------------------------

// The transparent pixel of a working image (the screen shows through).
constexpr uint32_t kTransparentPixel = 0x00000000u;
// The inverse pixel of an icon image; also how files and the clipboard hold transparent pixels.
constexpr uint32_t kInversePixel = 0x00FFFFFFu;

uint32_t MakeBgra(BYTE red, BYTE green, BYTE blue, BYTE alpha);
uint32_t ColorToBgra(COLORREF color, BYTE alpha);
COLORREF BgraToColorref(uint32_t pixel);
// Writes the colour's blue, green and red bytes into the pixel; its alpha byte stays.
void SetPixelColor(uint32_t* pixel, COLORREF color);
// 0x00FFFFFF when set, 0 when clear.
uint32_t GetMaskPixel(bool set);
// 0 (the transparent pixel) when screen is true, 0x00FFFFFF (the inverse pixel) when false.
uint32_t GetTransparentPixel(bool screen = true);
uint32_t GetWhiteTransparentPixel();
bool PixelsEqual(uint32_t a, uint32_t b);

// ---------------------------------------------------------------------------------------------------
// Queries and addressing
// ---------------------------------------------------------------------------------------------------

// Width and height of a GDI bitmap.
bool GetBitmapSize(HBITMAP bitmap, SIZE* size);
bool SameSizeAndDepth(const CImageFormat* a, const CImageFormat* b);
// Address of the first byte of row y's colour bits (any bit count); null when out of range.
BYTE* GetRowPtr(CImageFormat* format, int y);
const BYTE* GetRowPtr(const CImageFormat* format, int y);
// Address of pixel (x, y) of a 32-bit format; null out of range or for another bit count.
uint32_t* GetPixelPtr32(CImageFormat* format, int x, int y);
const uint32_t* GetPixelPtr32(const CImageFormat* format, int x, int y);
uint32_t GetPixel32(const CImageFormat* format, int x, int y);
// Index of pixel (x, y) counted in pixels from the start of the colour bits; -1 out of range.
int PixelIndex(const CImageFormat* format, int x, int y);
int PixelIndexInSize(SIZE size, int x, int y, bool bottomUp);
// out = rect with ordered sides intersected with the image; true when not empty.
bool ClipRectToImage(const CImageFormat* format, const RECT* rect, RECT* out);
// The rectangles of a copy from source (starting at sourceX, sourceY) into destRect of the destination:
// destination pixel (X, Y) takes source pixel (X + sourceX - destRect.left, Y + sourceY - destRect.top).
bool ClipCopyRects(const CImageFormat* dest, const RECT* destRect, const CImageFormat* source, int sourceX,
                   int sourceY, RECT* outDest, RECT* outSource);

// The colour (or mask) rows of a format, checked once against its block so that kernels can take one row
// pointer per row. Empty (bits null) when the format has no such rows, is of another bit count than
// asked for, or its rows do not fit its block. Row(y) expects 0 <= y < height.
struct RasterRows {
    BYTE* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // bytes per row, a multiple of 4
    int bitCount = 0;
    bool bottomUp = true;

    bool Valid() const { return bits != nullptr; }
    BYTE* Row(int y) const { return bits + static_cast<ptrdiff_t>(bottomUp ? height - 1 - y : y) * stride; }
    uint32_t* Row32(int y) const { return reinterpret_cast<uint32_t*>(Row(y)); }
};

// Colour rows; requiredBitCount 0 takes any bit count.
RasterRows GetColorRows(const CImageFormat* format, int requiredBitCount = 0);
// The 1-bit AND mask rows; empty for a format without a mask.
RasterRows GetMaskRows(const CImageFormat* format);

// Packed pixels of 1-, 4- and 8-bit rows, as a DIB holds them.
inline int GetPackedPixel(const BYTE* row, int x, int bitCount) {
    switch (bitCount) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8:
        return row[x];
    default:
        return 0;
    }
}

inline void SetPackedPixel(BYTE* row, int x, int bitCount, int index) {
    switch (bitCount) {
    case 1: {
        const BYTE bit = static_cast<BYTE>(0x80u >> (x & 7));
        if (index & 1)
            row[x >> 3] = static_cast<BYTE>(row[x >> 3] | bit);
        else
            row[x >> 3] = static_cast<BYTE>(row[x >> 3] & ~bit);
        break;
    }
    case 4:
        if (x & 1)
            row[x >> 1] = static_cast<BYTE>((row[x >> 1] & 0xF0) | (index & 0x0F));
        else
            row[x >> 1] = static_cast<BYTE>((row[x >> 1] & 0x0F) | ((index & 0x0F) << 4));
        break;
    case 8:
        row[x] = static_cast<BYTE>(index);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Construction and block copies
// ---------------------------------------------------------------------------------------------------

// A new zeroed bottom-up format (|height| rows) with a 40-byte header and an all-black colour table.
CImageFormat* CreateImageFormat(int width, int height, int bitCount, bool withMask);
// A new format of another size with the source's bit count, header fields and colour table; rows run the
// source's way. The mask is made only when asked for and the source has one.
CImageFormat* CreateImageFormatLike(const CImageFormat* source, bool withMask, int width, int height, bool zero);
// A new format of the source's size and depth whose colour bits (and mask) are copied or zeroed.
CImageFormat* CopyImageFormatBits(const CImageFormat* source, bool withMask, bool copyBits);
// Deep copy; the record is returned even when its block could not be allocated.
CImageFormat* DuplicateImageFormat(const CImageFormat* source);
bool CopyColorTable(CImageFormat* dest, const CImageFormat* source);
bool CopyXorBits(CImageFormat* dest, const CImageFormat* source);
bool CopyAndMask(CImageFormat* dest, const CImageFormat* source);

// ---------------------------------------------------------------------------------------------------
// Row order and channel layout
// ---------------------------------------------------------------------------------------------------

// Turns a top-down 32-bit format into a bottom-up one in place; true when it was bottom-up already or
// has been turned; false for other bit counts or on failure (the format is then unchanged).
bool NormalizeRowsBottomUp(CImageFormat* format);
// Turns `count` 32-bit pixels laid out by the red, green, blue and alpha masks into plain blue, green, red,
// alpha pixels. A channel is its mask's bits from the lowest set one, scaled to 8 bits and rounded; a
// colour mask of 0 reads the low byte, an alpha mask of 0 makes the pixels opaque. `to` must not overlap
// `from`.
void UnpackBitfieldPixels(const BYTE* from, uint32_t* to, size_t count, const uint32_t masks[4]);
// Turns a 32-bit BI_BITFIELDS format into plain blue, green, red, alpha order in place, channels as
// UnpackBitfieldPixels reads them.
void ReorderBitfields32(CImageFormat* format);
// Reverses the storage order of the rows and negates biHeight; the picture stays the same.
bool ToggleRowOrder(CImageFormat* format);

// ---------------------------------------------------------------------------------------------------
// Block fills, rectangle copies and device-context transfer
// ---------------------------------------------------------------------------------------------------

// A new maskless format of the given bit count holding the bitmap selected into the DC.
CImageFormat* ImageFormatFromDcBits(HDC dc, int bitCount);
// Writes the format's colour rows into the bitmap selected into the DC.
bool ShowImageInDc(HDC dc, const CImageFormat* format);
bool FillImage(CImageFormat* format, uint32_t value);
bool FillImageRect(CImageFormat* format, const RECT* rect, uint32_t value);
bool SetAlphaAll(CImageFormat* format, BYTE alpha);
// Copies the pixels that ClipCopyRects pairs; both formats 32-bit; false when the rectangles do not meet.
bool BlitImageRect(CImageFormat* dest, const RECT* rect, const CImageFormat* source, int sourceX, int sourceY);
// Every pixel with alpha 0 becomes value.
bool SetTransparentPixelValue(CImageFormat* format, uint32_t value);
// True when every pixel of a 32-bit format has alpha 0 and not all pixels are equal.
bool IsFullyTransparent(const CImageFormat* format);
// A copy of a 32-bit coverage image: every non-zero pixel becomes the colour with alpha = its red byte.
CImageFormat* RecolorNonZeroPixels(const CImageFormat* coverage, COLORREF color);
