/*
 * Works out where the parts of a packed DIB lie (header of biSize bytes, a colour table of 4-byte
 * blue-green-red-reserved entries, rows padded to 4 bytes, and for icon images an AND mask after
 * the colour rows), checks such blocks against their length, and builds GDI palettes from DIB
 * tables, colour lists, pixels or a default table. Palettes are built in a zeroed LOGPALETTE that
 * the unique_ptr frees once CreatePalette has copied it. In icon images biHeight counts both
 * halves, so the colour rows number biHeight / 2.
 */
#include "image/DibLayout.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The block comes from calloc, so it is released with free rather than delete.
struct LogPaletteDeleter {
    void operator()(LOGPALETTE* p) const { std::free(p); }
};
using LogPalettePtr = std::unique_ptr<LOGPALETTE, LogPaletteDeleter>;

// A zeroed LOGPALETTE of `count` entries, so entries left unset are black.
LogPalettePtr AllocLogPalette(int count) {
    // Counts outside 1..65535 yield null, so an empty or oversized request makes every palette
    // builder here return null.
    if (count <= 0 || count > 65535)
        return nullptr;
    size_t bytes = sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(count);
    auto* p = static_cast<LOGPALETTE*>(std::calloc(1, bytes));
    if (p) {
        p->palVersion = 0x0300;
        p->palNumEntries = static_cast<WORD>(count);
    }
    return LogPalettePtr(p);
}

// The first 16 entries of the 4- and 8-bit default palettes, each as red, green, blue.
const BYTE kPalette16[16][3] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// Unlike GetPaletteColorsForBits, every depth other than 1 and 4 gets 256 entries, so 24 and 32
// bits get the 8-bit default palette.
int DefaultPaletteSize(int bitCount) {
    if (bitCount == 1)
        return 2;
    if (bitCount == 4)
        return 16;
    return 256;
}

const BYTE* ColorTable(const BITMAPINFOHEADER* header) {
    return reinterpret_cast<const BYTE*>(header) + header->biSize;
}

} // namespace

int GetPaletteColorsForBits(int bitCount) {
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

int GetDibPaletteSize(int bitCount) { return GetPaletteColorsForBits(bitCount); }

// Checks only the length, planes and depth; biSize, compression and the mask flag are not looked
// at.
bool IsValidDibHeader(const BITMAPINFOHEADER* header, uint32_t dataLength, bool /*hasMask*/) {
    if (!header || dataLength < sizeof(BITMAPINFOHEADER))
        return false;
    if (header->biPlanes != 1)
        return false;
    switch (header->biBitCount) {
    case 1: case 4: case 8: case 24: case 32: return true;
    default: return false;
    }
}

int GetDibPaletteColors(const BITMAPINFOHEADER* header) {
    if (!header)
        return 0;
    // A non-zero biClrUsed overrides the depth's count and is clamped so the cast to int cannot go
    // negative.
    if (header->biClrUsed != 0)
        return static_cast<int>(std::min<DWORD>(header->biClrUsed, INT_MAX));
    return GetPaletteColorsForBits(header->biBitCount);
}

int GetDibColorTableSize(const BITMAPINFOHEADER* header) {
    // A damaged header's count saturates instead of wrapping to a small or negative size.
    return header ? static_cast<int>(std::min<int64_t>(4 * int64_t{GetDibPaletteColors(header)}, INT_MAX)) : 0;
}

int GetColorTableSizeForBits(int bitCount) { return 4 * GetPaletteColorsForBits(bitCount); }

// Example: width 10 at 24 bits gives (240 + 31) / 32 * 4 = 32 bytes per row.
int GetDibRowSize(const BITMAPINFOHEADER* header) {
    if (!header)
        return 0;
    // Wide enough that a hostile header cannot overflow the product.
    return static_cast<int>((int64_t{header->biPlanes} * header->biWidth * header->biBitCount + 31) / 32 * 4);
}

// Each row is padded up to a whole number of 32-bit words.
int GetRowSize(int width, int bitCount, int planes) {
    return (static_cast<int16_t>(planes) * width * static_cast<int16_t>(bitCount) + 31) / 32 * 4;
}

int GetRowsSize(int bitCount, int width, int rows) {
    return rows * ((width * static_cast<int16_t>(bitCount) + 31) / 32) * 4;
}

// One bit per pixel, rows padded to 4 bytes: width 33 needs 8 bytes a row.
int GetMaskSize(int width, int height) { return ((width + 31) / 32 * 4) * height; }

const BYTE* GetDibXorBits(const BITMAPINFOHEADER* header) {
    if (!header)
        return nullptr;
    // Skips the header by its own biSize, so larger headers are handled, then the colour table.
    return reinterpret_cast<const BYTE*>(header) + header->biSize + GetDibColorTableSize(header);
}

// biClrUsed stays 0, so readers take the depth's full colour table.
BITMAPINFOHEADER PlainDibHeader(int width, int height, int bitCount) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bitCount);
    header.biCompression = BI_RGB;
    return header;
}

BYTE* GetDibXorBits(BITMAPINFOHEADER* header) {
    return const_cast<BYTE*>(GetDibXorBits(static_cast<const BITMAPINFOHEADER*>(header)));
}

const BYTE* GetDibAndMask(const BITMAPINFOHEADER* header) {
    if (!header)
        return nullptr;
    // biHeight / 2 assumes an icon image whose height counts colour and mask rows together.
    return GetDibXorBits(header) + (header->biHeight / 2) * GetDibRowSize(header);
}

BYTE* GetDibAndMask(BITMAPINFOHEADER* header) {
    return const_cast<BYTE*>(GetDibAndMask(static_cast<const BITMAPINFOHEADER*>(header)));
}

// Example: width 32, 4 bits, height 64 with mask gives 32 colour rows of 16 bytes (512), mask rows
// of 4 bytes (128), a 64-byte table and, with a 40-byte header, a total of 744, which must not
// exceed length. The layout is written only on success.
bool CheckDibBlock(const BITMAPINFOHEADER* header, size_t length, bool hasMask, DibBlockLayout* layout) {
    if (!header || length < sizeof(BITMAPINFOHEADER))
        return false;
    const uint32_t headerSize = header->biSize;
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > length)
        return false;
    if (header->biPlanes != 1)
        return false;
    const int bits = header->biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    const int64_t width = header->biWidth;
    int64_t height = header->biHeight;
    if (width <= 0 || height == 0)
        return false;
    // Without a mask a top-down image is accepted and measured by its absolute height.
    if (height < 0) {
        if (hasMask)
            return false; // icon images are bottom-up only
        height = -height;
    }
    uint64_t colorRows = static_cast<uint64_t>(height);
    if (hasMask) {
        if (height < 2)
            return false;
        colorRows = static_cast<uint64_t>(height / 2);
    }
    // A colour table larger than the depth can index is refused; 24/32 bits may carry a short one.
    uint64_t colors = header->biClrUsed;
    const int maxColors = GetPaletteColorsForBits(bits);
    if (colors == 0)
        colors = static_cast<uint64_t>(maxColors);
    else if (maxColors != 0 && colors > static_cast<uint64_t>(maxColors))
        return false;
    else if (maxColors == 0 && colors > 256)
        return false;
    // All sizes are computed in 64 bits so that a hostile width or count cannot wrap before the
    // comparison with length.
    const uint64_t tableSize = colors * 4;
    const uint64_t rowSize = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    const uint64_t colorBitsSize = rowSize * colorRows;
    const uint64_t maskRowSize = hasMask ? (static_cast<uint64_t>(width) + 31) / 32 * 4 : 0;
    const uint64_t maskSize = maskRowSize * colorRows;
    const uint64_t total = headerSize + tableSize + colorBitsSize + maskSize;
    // The 0x7FFFFFFF limit keeps every later cast to uint32_t or int in range.
    if (total > length || total > 0x7FFFFFFFu)
        return false;
    if (layout) {
        layout->headerSize = headerSize;
        layout->colorTableSize = static_cast<uint32_t>(tableSize);
        layout->rowSize = static_cast<uint32_t>(rowSize);
        layout->colorRows = static_cast<uint32_t>(colorRows);
        layout->colorBitsSize = static_cast<uint32_t>(colorBitsSize);
        layout->maskRowSize = static_cast<uint32_t>(maskRowSize);
        layout->maskSize = static_cast<uint32_t>(maskSize);
        layout->totalSize = static_cast<uint32_t>(total);
    }
    return true;
}

COLORREF GetDefaultPaletteColor(int bitCount, int index) {
    // At 1 bit index 0 is black and every other index white.
    if (bitCount == 1)
        return index == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255);
    if (index < 0)
        return 0;
    if (index < 16)
        return RGB(kPalette16[index][0], kPalette16[index][1], kPalette16[index][2]);
    if (bitCount == 4 || index > 255)
        return 0;
    // Generated entries: red steps by 32; its wrap carries 32 into green; green's wrap carries 64 into blue.
    const int n = index - 15; // the first generated entry is one step from black
    const int red = (n % 8) * 32;
    const int green = ((n / 8) % 8) * 32;
    const int blue = ((n / 64) * 64) % 256;
    return RGB(red, green, blue);
}

HPALETTE CreateDefaultPalette(int bitCount) {
    const int size = DefaultPaletteSize(bitCount);
    LogPalettePtr lp = AllocLogPalette(size);
    if (!lp)
        return nullptr;
    for (int i = 0; i < size; ++i) {
        // Depths other than 1 and 4 are treated as 8 to match DefaultPaletteSize.
        COLORREF c = GetDefaultPaletteColor(bitCount == 1 || bitCount == 4 ? bitCount : 8, i);
        lp->palPalEntry[i] = {GetRValue(c), GetGValue(c), GetBValue(c), 0};
    }
    return CreatePalette(lp.get());
}

bool GetDefaultColors(int bitCount, ColorList* colors) {
    if (!colors)
        return false;
    colors->clear();
    // As in CreateDefaultPalette, any depth but 1 and 4 gets the 256 colours of the 8-bit default.
    const int depth = bitCount == 1 || bitCount == 4 ? bitCount : 8;
    const int size = DefaultPaletteSize(depth);
    for (int i = 0; i < size; ++i)
        colors->push_back(GetDefaultPaletteColor(depth, i));
    return true;
}

// The colour table follows the header's own size: files often carry 108- or 124-byte headers.
HPALETTE CreateDibPalette(const BITMAPINFOHEADER* header) {
    if (!header || header->biSize < sizeof(BITMAPINFOHEADER))
        return nullptr;
    const int n = GetDibPaletteColors(header);
    // 24- and 32-bit headers with biClrUsed 0 get the 8-bit default palette.
    if (n == 0)
        return CreateDefaultPalette(header->biBitCount);
    const int forBits = GetPaletteColorsForBits(header->biBitCount);
    // At 1, 4 and 8 bits the palette always has the depth's full size; entries past a short
    // biClrUsed stay black from calloc.
    const int size = forBits ? forBits : n;
    LogPalettePtr lp = AllocLogPalette(size);
    if (!lp)
        return nullptr;
    const BYTE* table = ColorTable(header);
    for (int i = 0, count = std::min(n, size); i < count; ++i)
        lp->palPalEntry[i] = {table[4 * i + 2], table[4 * i + 1], table[4 * i], 0};
    return CreatePalette(lp.get());
}

HPALETTE CreateDibPaletteFromHandle(HGLOBAL block) {
    if (!block)
        return nullptr;
    // A lock failure returns null without an unlock; after a successful lock every path unlocks
    // exactly once.
    auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(block));
    if (!header)
        return nullptr;
    HPALETTE palette = nullptr;
    if (GlobalSize(block) >= sizeof(BITMAPINFOHEADER)) {
        // Only a table that lies inside the block is read.
        if (header->biSize >= sizeof(BITMAPINFOHEADER) &&
            static_cast<uint64_t>(header->biSize) + GetDibColorTableSize(header) <= GlobalSize(block))
            palette = CreateDibPalette(header);
    }
    GlobalUnlock(block);
    return palette;
}

// Pixels are read as 0x00RRGGBB; count must be at least 1 and pixels must hold count values.
HPALETTE CreatePaletteFromPixels(const uint32_t* pixels, int count) {
    if (!pixels)
        return nullptr;
    LogPalettePtr lp = AllocLogPalette(count);
    if (!lp)
        return nullptr;
    for (int i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        lp->palPalEntry[i] = {static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p), 0};
    }
    return CreatePalette(lp.get());
}

HPALETTE CreatePaletteFromColors(const ColorList* colors, int bitCount) {
    if (!colors)
        return nullptr;
    // At 8 bits or fewer the palette has the depth's full size, padded with black; above 8 it
    // matches the list, and an empty list gives null.
    const int size = bitCount > 8 ? static_cast<int>(colors->size()) : GetPaletteColorsForBits(bitCount);
    LogPalettePtr lp = AllocLogPalette(size);
    if (!lp)
        return nullptr;
    for (int i = 0, count = std::min<int>(static_cast<int>(colors->size()), size); i < count; ++i) {
        const COLORREF c = (*colors)[i];
        lp->palPalEntry[i] = {GetRValue(c), GetGValue(c), GetBValue(c), 0};
    }
    return CreatePalette(lp.get());
}

HPALETTE CreatePaletteFromColorList(const ColorList* colors) {
    if (!colors)
        return nullptr;
    // 32 selects the list's own length as the palette size.
    return CreatePaletteFromColors(colors, 32);
}

bool SetDibColorTable(BITMAPINFOHEADER* header, HPALETTE palette) {
    if (!header || !palette)
        return false;
    // The entry count comes from the header, so the caller must already have space for that many
    // 4-byte entries after biSize.
    const int tableEntries = GetDibPaletteColors(header);
    if (tableEntries == 0)
        return false;
    const int paletteEntries = GetPaletteEntries(palette, 0, 0, nullptr);
    if (paletteEntries <= 0)
        return false;
    const int count = std::min(tableEntries, paletteEntries);
    std::vector<PALETTEENTRY> entries(static_cast<size_t>(count));
    // Only the overlap of table and palette is written; later table entries keep their values.
    GetPaletteEntries(palette, 0, static_cast<UINT>(count), entries.data());
    // The table follows the header's own size: a file's larger header must not be overwritten.
    BYTE* table = reinterpret_cast<BYTE*>(header) + header->biSize;
    for (int i = 0; i < count; ++i) {
        table[4 * i] = entries[i].peBlue;
        table[4 * i + 1] = entries[i].peGreen;
        table[4 * i + 2] = entries[i].peRed;
        // The reserved byte of each entry is set to 0.
        table[4 * i + 3] = 0;
    }
    return true;
}

COLORREF GetPaletteColor(HPALETTE palette, int index) {
    if (!palette || index < 0)
        return 0;
    // Called with a null buffer, GetPaletteEntries returns the palette's entry count, which bounds
    // the index.
    const int entries = GetPaletteEntries(palette, 0, 0, nullptr);
    if (index >= entries)
        return 0;
    PALETTEENTRY e{};
    if (GetPaletteEntries(palette, static_cast<UINT>(index), 1, &e) != 1)
        return 0;
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

bool GetDibColors(const BITMAPINFOHEADER* header, ColorList* colors) {
    if (!header || !colors || header->biSize < sizeof(BITMAPINFOHEADER))
        return false;
    colors->clear();
    const int n = GetDibPaletteColors(header);
    // A 24- or 32-bit header with biClrUsed 0 has no table and yields an empty list with success.
    if (n == 0)
        return true;
    const int forBits = GetPaletteColorsForBits(header->biBitCount);
    // biClrUsed above the depth's count is cut to that count; at 24 and 32 bits all biClrUsed
    // entries are read.
    const int count = forBits ? std::min(n, forBits) : n;
    const BYTE* table = ColorTable(header);
    for (int i = 0; i < count; ++i)
        colors->push_back(RGB(table[4 * i + 2], table[4 * i + 1], table[4 * i]));
    return true;
}
