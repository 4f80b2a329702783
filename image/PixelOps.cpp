/*
 * Pixel operations on 32-bit working images, all built on a few local walkers. GetColorRows(…, 32)
 * hands them checked rows, and ClipRectToImage limits them to a rectangle. Each whole-image
 * function builds a rectangle covering the image and calls its rectangle variant. RotateImage
 * builds a fresh format and moves its block into the caller's record with TakeBlock. The opacity
 * functions map alpha through a 256-entry table built by MapAlpha. The walkers return false
 * without touching a pixel when a format is not 32-bit, the sizes differ or the clipped rectangle
 * is empty.
 */
#include "image/PixelOps.h"

#include "image/Argb.h"
#include "image/DcFormats.h"
#include "image/ExactDraw.h"

#include <algorithm>
#include <memory>

namespace {

using FormatPtr = std::unique_ptr<CImageFormat>;

// Only width and height are compared here; the bit count was already required to be 32 by
// GetColorRows.
bool SameSize(const RasterRows& a, const RasterRows& b) { return a.width == b.width && a.height == b.height; }

// Calls f(dest pixel, source pixel) for every pixel of two 32-bit formats of one size, matched by (x, y).
template <class F>
bool ForEachPair(CImageFormat* dest, const CImageFormat* source, F f) {
    const RasterRows to = GetColorRows(dest, 32);
    const RasterRows from = GetColorRows(source, 32);
    // Any failed check returns before the first pixel is visited, so a rejected call leaves the
    // destination unchanged.
    if (!to.Valid() || !from.Valid() || !SameSize(to, from))
        return false;
    for (int y = 0; y < to.height; ++y) {
        uint32_t* d = to.Row32(y);
        const uint32_t* s = from.Row32(y);
        for (int x = 0; x < to.width; ++x)
            f(d[x], s[x]);
    }
    return true;
}

// Calls f(first pixel, pixel count) for every row of the rectangle clipped to a 32-bit format.
template <class F>
bool ForEachRowInRect(CImageFormat* format, const RECT* rect, F f) {
    const RasterRows rows = GetColorRows(format, 32);
    RECT r;
    // An empty clip counts as failure, so an off-image or zero-area rectangle reports false rather
    // than success.
    if (!rows.Valid() || !ClipRectToImage(format, rect, &r))
        return false;
    for (int y = r.top; y < r.bottom; ++y)
        f(rows.Row32(y) + r.left, r.right - r.left);
    return true;
}

// Calls f(pixel) for every pixel of the rectangle clipped to a 32-bit format.
template <class F>
bool ForEachInRect(CImageFormat* format, const RECT* rect, F f) {
    return ForEachRowInRect(format, rect, [&f](uint32_t* p, int n) {
        for (int x = 0; x < n; ++x)
            f(p[x]);
    });
}

// A null format gives an empty rectangle; the called function then fails on its own null checks.
RECT WholeImage(const CImageFormat* format) {
    RECT r;
    SetRect(&r, 0, 0, format ? format->m_width : 0, format ? format->m_height : 0);
    return r;
}

// Puts the block of `source` into `target`, which keeps its colour count and hot spot; source is deleted.
void TakeBlock(CImageFormat* target, CImageFormat* source) {
    target->Free();
    target->m_width = source->m_width;
    target->m_height = source->m_height;
    target->m_bitCount = source->m_bitCount;
    target->m_blockSize = source->m_blockSize;
    target->m_block = source->m_block;
    target->m_header = source->m_header;
    target->m_colorBits = source->m_colorBits;
    target->m_mask = source->m_mask;
    // The four pointers are cleared before the delete so that source no longer refers to the block
    // target now holds.
    source->m_block = nullptr;
    source->m_header = nullptr;
    source->m_colorBits = nullptr;
    source->m_mask = nullptr;
    delete source;
}

// Capping keeps 100 - pc from wrapping below zero as unsigned: 150 becomes 100.
BYTE CappedPercent(BYTE percent) { return percent > 100 ? 100 : percent; }

// Every alpha of the whole 32-bit format through a table of newAlpha(alpha), made once; alpha below 5
// stays. Only the alpha bytes are read and written.
template <class F>
bool MapAlpha(CImageFormat* format, F newAlpha) {
    BYTE table[256];
    // newAlpha is called 256 times in all, not once per pixel; alpha 0 to 4 map to themselves.
    for (uint32_t a = 0; a < 256; ++a)
        table[a] = static_cast<BYTE>(a < 5 ? a : newAlpha(a));
    const RECT whole = WholeImage(format);
    return ForEachRowInRect(format, &whole, [&table](uint32_t* row, int n) {
        // Stepping 4 bytes from this address visits the alpha byte of each pixel in turn.
        BYTE* alpha = reinterpret_cast<BYTE*>(row) + 3; // a pixel's bytes are blue, green, red, alpha
        for (int x = 0; x < n; ++x)
            alpha[4 * x] = table[alpha[4 * x]];
    });
}

} // namespace

// --- Copies ----------------------------------------------------------------------------------------

bool CopyReplacingZero(CImageFormat* dest, const CImageFormat* source, COLORREF color, BYTE alpha) {
    return CopyReplacingZero(dest, source, ColorToBgra(color, alpha));
}

bool CopyReplacingZero(CImageFormat* dest, const CImageFormat* source, uint32_t value) {
    // The test is on the source pixel, so only exact zeros are replaced; 0x00FFFFFF, for example,
    // is copied as it is.
    return ForEachPair(dest, source, [value](uint32_t& d, uint32_t s) { d = s == kTransparentPixel ? value : s; });
}

bool CopyAlphaChannel(const CImageFormat* source, CImageFormat* dest) {
    // The destination keeps its colour and takes the source's alpha: d 0x11223344 with s
    // 0xAABBCCDD gives 0xAA223344.
    return ForEachPair(dest, source, [](uint32_t& d, uint32_t s) { d = (d & 0x00FFFFFFu) | (s & 0xFF000000u); });
}

bool CopyColorChannels(const CImageFormat* source, CImageFormat* dest) {
    // The reverse of the alpha copy: the same pair gives 0x11BBCCDD.
    return ForEachPair(dest, source, [](uint32_t& d, uint32_t s) { d = (d & 0xFF000000u) | (s & 0x00FFFFFFu); });
}

bool CopyTransparentPixels(const CImageFormat* source, CImageFormat* dest) {
    return ForEachPair(dest, source, [](uint32_t& d, uint32_t s) {
        // Destination pixels whose source alpha is non-zero are left as they were.
        if ((s >> 24) == 0)
            d = s;
    });
}

// --- Fills -----------------------------------------------------------------------------------------

bool ClearImage(CImageFormat* format) { return FillImage(format, kTransparentPixel); }

bool ClearImageRect(CImageFormat* format, const RECT* rect) { return FillImageRect(format, rect, kTransparentPixel); }

bool CompositeColorOverImage(CImageFormat* format, uint32_t color) {
    const RECT whole = WholeImage(format);
    return CompositeColorOverRect(format, &whole, color);
}

bool CompositeColorOverRect(CImageFormat* format, const RECT* rect, uint32_t color) {
    return ForEachInRect(format, rect, [color](uint32_t& p) { CompositeOverPixel(color, &p); });
}

// --- Geometry and colour ---------------------------------------------------------------------------

bool MirrorImage(CImageFormat* format, bool horizontal) {
    const RECT whole = WholeImage(format);
    return MirrorRect(format, &whole, horizontal);
}

bool MirrorRect(CImageFormat* format, const RECT* rect, bool horizontal) {
    const RasterRows rows = GetColorRows(format, 32);
    RECT r;
    if (!rows.Valid() || !ClipRectToImage(format, rect, &r))
        return false;
    if (horizontal) {
        for (int y = r.top; y < r.bottom; ++y)
            std::reverse(rows.Row32(y) + r.left, rows.Row32(y) + r.right);
    } else {
        // Rows are swapped from the outside in, and the middle row of an odd height stays: for
        // rows 2 to 5 the pairs are 2 with 5 and 3 with 4.
        for (int top = r.top, bottom = r.bottom - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(rows.Row32(top) + r.left, rows.Row32(top) + r.right, rows.Row32(bottom) + r.left);
    }
    return true;
}

bool RotateImage(CImageFormat* format, int angle, bool rebuildMask) {
    const RasterRows rows = GetColorRows(format, 32);
    if (!rows.Valid())
        return false;
    switch (angle) {
    // Negative angles become the equal clockwise turn; any other value, 0 or 360 for example,
    // fails with nothing changed.
    case -270: angle = 90; break;
    case -180: angle = 180; break;
    case -90: angle = 270; break;
    case 90: case 180: case 270: break;
    default: return false;
    }
    const RasterRows mask = GetMaskRows(format);
    const bool hasMask = format->m_mask != nullptr;
    // A mask pointer without usable rows aborts before anything is allocated.
    if (hasMask && !mask.Valid())
        return false;
    const int w = rows.width;
    const int h = rows.height;
    // A quarter turn swaps the dimensions: 4 by 2 becomes 2 by 4.
    const int newWidth = angle == 180 ? w : h;
    const int newHeight = angle == 180 ? h : w;
    // A new block: the rotated mask of a non-square image needs another number of bytes than the old one.
    FormatPtr rotated(CreateImageFormatLike(format, hasMask, newWidth, newHeight, true));
    const RasterRows out = GetColorRows(rotated.get(), 32);
    const RasterRows outMask = GetMaskRows(rotated.get());
    // On failure the unique_ptr frees the new format and the caller's format is untouched.
    if (!out.Valid() || (hasMask && !outMask.Valid()))
        return false;
    for (int y = 0; y < newHeight; ++y) {
        uint32_t* o = out.Row32(y);
        BYTE* m = hasMask ? outMask.Row(y) : nullptr;
        for (int x = 0; x < newWidth; ++x) {
            int sx, sy;
            // The 90 case: with w 3 and h 2, output (0, 0) takes source (0, 1), the bottom-left
            // pixel, as a clockwise turn needs.
            if (angle == 90)
                sx = y, sy = h - 1 - x;
            else if (angle == 270)
                sx = w - 1 - y, sy = x;
            else
                sx = w - 1 - x, sy = h - 1 - y;
            o[x] = rows.Row32(sy)[sx];
            if (m)
                SetPackedPixel(m, x, 1, GetPackedPixel(mask.Row(sy), sx, 1));
        }
    }
    if (hasMask && rebuildMask)
        UpdateAndMaskFromAlpha(rotated.get());
    // This step is reached only after every pixel is written, so the format changes all at once;
    // TakeBlock deletes the released record.
    TakeBlock(format, rotated.release());
    return true;
}

bool RotateImageInDc(HDC* dc, HGDIOBJ* bitmapSlot, CImageFormat* format, int angle) {
    if (!dc || !*dc || !bitmapSlot || !format)
        return false;
    const int oldWidth = format->m_width;
    const int oldHeight = format->m_height;
    if (!RotateImage(format, angle, false))
        return false;
    // A 180 turn or a square image keeps its size, so the selected bitmap is reused.
    if (format->m_width == oldWidth && format->m_height == oldHeight)
        return ShowImageInDc(*dc, format);
    // The new pair is made compatible with a bitmap of the old DC's kind.
    HDC model = nullptr;
    HGDIOBJ modelOld = nullptr;
    if (!CreateMemoryDC(&model, &modelOld, *dc, format->m_width, format->m_height, nullptr, false, 0, 0))
        return false;
    const bool made = CreateMemoryDC(dc, bitmapSlot, model, format->m_width, format->m_height, nullptr, false, 0, 0);
    // The model DC is deleted whether or not the new pair was made.
    DeleteMemoryDC(&model, &modelOld);
    return made && ShowImageInDc(*dc, format);
}

bool InvertImage(CImageFormat* format) {
    const RECT whole = WholeImage(format);
    return InvertRect(format, &whole);
}

bool InvertRect(CImageFormat* format, const RECT* rect) {
    return ForEachInRect(format, rect, [](uint32_t& p) {
        // Pixels with alpha 0 are skipped; XOR turns 0x80102030 into 0x80EFDFCF.
        if (p >> 24)
            p ^= 0x00FFFFFFu;
    });
}

bool IncreaseOpacityPercent(CImageFormat* format, BYTE percent) {
    const uint32_t pc = CappedPercent(percent);
    return MapAlpha(format, [pc](uint32_t alpha) {
        // Rounds half up: alpha 100 at 50 percent gives e 7750, so 100 + 77 = 177, and a remainder
        // of 50 makes it 178.
        const uint32_t e = (255 - alpha) * pc;
        uint32_t a = alpha + e / 100;
        if (e % 100 >= 50 && a < 255)
            ++a;
        return a;
    });
}

bool DecreaseOpacityPercent(CImageFormat* format, BYTE percent) {
    const uint32_t pc = CappedPercent(percent);
    return MapAlpha(format, [pc](uint32_t alpha) {
        // Alpha 101 at 50 percent gives d 5050, so 50 with remainder 50, which rounds to 51; the
        // result may fall below 5.
        const uint32_t d = alpha * (100 - pc);
        uint32_t a = d / 100;
        if (d % 100 >= 50 && a < 255)
            ++a;
        return a;
    });
}
