#include "image/RasterEngine.h"

#include "image/DibLayout.h"

#include <algorithm>
#include <cstring>

namespace {

// A header and colour table for GDI built from a format, so that GDI never reads more than the format
// holds: 40-byte header, dimensions of the colour rows only (a mask is never shown), at most 256 entries.
struct DibInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

bool BuildDibInfo(const CImageFormat* format, const RasterRows& rows, DibInfo* info) {
    const BITMAPINFOHEADER* source = format->m_header;
    const BYTE* base = reinterpret_cast<const BYTE*>(source);
    std::memset(info, 0, sizeof(*info));
    std::memcpy(&info->header, source, sizeof(info->header));
    info->header.biSize = sizeof(info->header);
    info->header.biWidth = rows.width;
    info->header.biHeight = rows.bottomUp ? rows.height : -rows.height;
    info->header.biSizeImage = 0;
    const ptrdiff_t available = rows.bits - base; // header, table or masks: all before the colour rows
    if (source->biCompression == BI_BITFIELDS) {
        // The three channel masks follow the first 40 header bytes.
        if (rows.bitCount != 16 && rows.bitCount != 32)
            return false;
        if (available < 40 + 12)
            return false;
        std::memcpy(info->colors, base + 40, 12);
        info->header.biClrUsed = 0;
        return true;
    }
    if (source->biCompression != BI_RGB)
        return false;
    const ptrdiff_t tableOffset = source->biSize;
    int64_t entries = std::min<int64_t>(GetDibPaletteColors(source), 256);
    if (tableOffset > available)
        entries = 0;
    else
        entries = std::min<int64_t>(entries, (available - tableOffset) / 4);
    if (entries > 0)
        std::memcpy(info->colors, base + tableOffset, static_cast<size_t>(entries) * 4);
    if (rows.bitCount <= 8 || source->biClrUsed != 0)
        info->header.biClrUsed = static_cast<DWORD>(entries);
    info->header.biClrImportant = 0;
    return true;
}

// The bitmap every new memory DC holds until another one is selected: a DC holding it has no bitmap of
// its own. A stock object, so the handle stays valid for the life of the process.
HBITMAP DefaultDcBitmap() {
    static const HBITMAP bitmap = [] {
        HDC dc = CreateCompatibleDC(nullptr);
        if (!dc)
            return static_cast<HBITMAP>(nullptr);
        HBITMAP stock = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
        DeleteDC(dc);
        return stock;
    }();
    return bitmap;
}

HBITMAP SelectedBitmap(HDC dc) {
    HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    if (!bitmap || bitmap == DefaultDcBitmap())
        return nullptr;
    return bitmap;
}

size_t PixelCount(const RasterRows& rows) {
    return static_cast<size_t>(rows.width) * static_cast<size_t>(rows.height);
}

} // namespace

CImageFormat* ImageFormatFromDcBits(HDC dc, int bitCount) {
    if (!dc)
        return nullptr;
    HBITMAP bitmap = SelectedBitmap(dc);
    SIZE size;
    if (!bitmap || !GetBitmapSize(bitmap, &size) || size.cx <= 0 || size.cy <= 0)
        return nullptr;
    CImageFormat* format = CreateImageFormat(size.cx, size.cy, bitCount, false);
    if (!format)
        return nullptr;
    // GDI may rewrite header fields; our layout depends on them, so they are put back (the table stays).
    const BITMAPINFOHEADER header = *format->m_header;
    const int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(size.cy), format->m_colorBits,
                                reinterpret_cast<BITMAPINFO*>(format->m_header), DIB_RGB_COLORS);
    *format->m_header = header;
    if (lines <= 0) {
        delete format;
        return nullptr;
    }
    return format;
}

bool ShowImageInDc(HDC dc, const CImageFormat* format) {
    const RasterRows rows = GetColorRows(format);
    if (!dc || !rows.Valid())
        return false;
    HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    if (!bitmap)
        return false;
    DibInfo info;
    if (!BuildDibInfo(format, rows, &info))
        return false;
    const int lines = SetDIBits(dc, bitmap, 0, static_cast<UINT>(rows.height), rows.bits,
                                reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
    return lines > 0;
}

bool FillImage(CImageFormat* format, uint32_t value) {
    const RasterRows rows = GetColorRows(format, 32);
    if (!rows.Valid())
        return false;
    // 32-bit rows carry no padding: the pixels are one run.
    std::fill_n(reinterpret_cast<uint32_t*>(rows.bits), PixelCount(rows), value);
    return true;
}

bool FillImageRect(CImageFormat* format, const RECT* rect, uint32_t value) {
    const RasterRows rows = GetColorRows(format, 32);
    RECT clip;
    if (!rows.Valid() || !ClipRectToImage(format, rect, &clip))
        return false;
    const size_t count = static_cast<size_t>(clip.right - clip.left);
    for (int y = clip.top; y < clip.bottom; ++y)
        std::fill_n(rows.Row32(y) + clip.left, count, value);
    return true;
}

bool SetAlphaAll(CImageFormat* format, BYTE alpha) {
    const RasterRows rows = GetColorRows(format, 32);
    if (!rows.Valid())
        return false;
    const uint32_t top = static_cast<uint32_t>(alpha) << 24;
    uint32_t* p = reinterpret_cast<uint32_t*>(rows.bits);
    for (uint32_t* end = p + PixelCount(rows); p != end; ++p)
        *p = (*p & 0x00FFFFFFu) | top;
    return true;
}

bool BlitImageRect(CImageFormat* dest, const RECT* rect, const CImageFormat* source, int sourceX, int sourceY) {
    const RasterRows to = GetColorRows(dest, 32);
    const RasterRows from = GetColorRows(source, 32);
    RECT destRect;
    RECT sourceRect;
    if (!to.Valid() || !from.Valid() || !ClipCopyRects(dest, rect, source, sourceX, sourceY, &destRect, &sourceRect))
        return false;
    const size_t bytes = static_cast<size_t>(destRect.right - destRect.left) * 4;
    const int dy = sourceRect.top - destRect.top;
    // Within one image, a copy downwards runs from the last row up so that no row is read after it was written.
    const bool upwards = to.bits == from.bits && dy < 0;
    const int rowCount = destRect.bottom - destRect.top;
    for (int i = 0; i < rowCount; ++i) {
        const int y = upwards ? destRect.bottom - 1 - i : destRect.top + i;
        std::memmove(to.Row32(y) + destRect.left, from.Row32(y + dy) + sourceRect.left, bytes);
    }
    return true;
}

bool SetTransparentPixelValue(CImageFormat* format, uint32_t value) {
    const RasterRows rows = GetColorRows(format, 32);
    if (!rows.Valid())
        return false;
    uint32_t* p = reinterpret_cast<uint32_t*>(rows.bits);
    for (uint32_t* end = p + PixelCount(rows); p != end; ++p)
        if ((*p & 0xFF000000u) == 0)
            *p = value;
    return true;
}

bool IsFullyTransparent(const CImageFormat* format) {
    const RasterRows rows = GetColorRows(format, 32);
    if (!rows.Valid())
        return false;
    const uint32_t* p = reinterpret_cast<const uint32_t*>(rows.bits);
    const uint32_t first = *p;
    bool allEqual = true;
    for (const uint32_t* end = p + PixelCount(rows); p != end; ++p) {
        if (*p & 0xFF000000u)
            return false;
        if (*p != first)
            allEqual = false;
    }
    return !allEqual;
}

CImageFormat* RecolorNonZeroPixels(const CImageFormat* coverage, COLORREF color) {
    if (!GetColorRows(coverage, 32).Valid())
        return nullptr;
    CImageFormat* result = DuplicateImageFormat(coverage);
    const RasterRows rows = GetColorRows(result, 32);
    if (!rows.Valid()) {
        delete result;
        return nullptr;
    }
    const uint32_t rgb = ColorToBgra(color, 0);
    const uint32_t empty = GetTransparentPixel();
    uint32_t* p = reinterpret_cast<uint32_t*>(rows.bits);
    for (uint32_t* end = p + PixelCount(rows); p != end; ++p)
        if (!PixelsEqual(*p, empty))
            *p = rgb | ((*p & 0x00FF0000u) << 8); // the red byte becomes the alpha
    return result;
}
