// Where things lie in a packed DIB, palettes built from colour tables and lists, and the default palettes.
#pragma once

#include "image/WinApi.h"

#include <vector>

using ColorList = std::vector<COLORREF>;

int GetPaletteColorsForBits(int bitCount);
int GetDibPaletteSize(int bitCount);
bool IsValidDibHeader(const BITMAPINFOHEADER* header, uint32_t dataLength, bool hasMask);

int GetDibPaletteColors(const BITMAPINFOHEADER* header);
int GetDibColorTableSize(const BITMAPINFOHEADER* header);
int GetColorTableSizeForBits(int bitCount);
int GetDibRowSize(const BITMAPINFOHEADER* header);
int GetRowSize(int width, int bitCount, int planes = 1);
int GetRowsSize(int bitCount, int width, int rows);
int GetMaskSize(int width, int height);
// An uncompressed, one-plane header without a colour table; bottom-up for a positive height.
BITMAPINFOHEADER PlainDibHeader(int width, int height, int bitCount);
BYTE* GetDibXorBits(BITMAPINFOHEADER* header);
const BYTE* GetDibXorBits(const BITMAPINFOHEADER* header);
BYTE* GetDibAndMask(BITMAPINFOHEADER* header);
const BYTE* GetDibAndMask(const BITMAPINFOHEADER* header);

// Result of checking a DIB block against the bytes that hold it.
struct DibBlockLayout {
    uint32_t headerSize = 0;
    uint32_t colorTableSize = 0;
    uint32_t rowSize = 0;
    uint32_t colorRows = 0; // rows of colour bits (biHeight / 2 with a mask)
    uint32_t colorBitsSize = 0;
    uint32_t maskRowSize = 0;
    uint32_t maskSize = 0;
    uint32_t totalSize = 0; // header + table + colour bits + mask
};

// The one check every reader makes before touching a DIB block of `length` bytes: header size, planes,
// bit count, dimensions, colour table and row sizes must fit the block, with no product overflowing.
// `hasMask`: biHeight counts colour rows and mask rows together. `colorUsedLimit`: biClrUsed entries above
// the depth's palette size are refused. Returns false on any mismatch; `layout` is filled on success.
bool CheckDibBlock(const BITMAPINFOHEADER* header, size_t length, bool hasMask, DibBlockLayout* layout);

HPALETTE CreateDibPalette(const BITMAPINFOHEADER* header);
HPALETTE CreateDibPaletteFromHandle(HGLOBAL block);
HPALETTE CreatePaletteFromPixels(const uint32_t* pixels, int count);
HPALETTE CreatePaletteFromColors(const ColorList* colors, int bitCount);
HPALETTE CreatePaletteFromColorList(const ColorList* colors);
HPALETTE CreateDefaultPalette(int bitCount);
bool GetDefaultColors(int bitCount, ColorList* colors);
bool SetDibColorTable(BITMAPINFOHEADER* header, HPALETTE palette);
COLORREF GetPaletteColor(HPALETTE palette, int index);
bool GetDibColors(const BITMAPINFOHEADER* header, ColorList* colors);

// Default palette entry i of a depth as COLORREF (1 bit: 2 entries, 4 bits: 16, otherwise 256).
COLORREF GetDefaultPaletteColor(int bitCount, int index);
