/*
 * Moves pixels between GDI device contexts and bitmaps and 32-bit CImageFormat images, and derives
 * masks, coverage images and transparency from them. Colour and mask DCs are each read at 32 bits
 * through ImageFormatFromDcBits. MaskFromDc turns the mask into 0 where the DC is white and
 * kMaskSet elsewhere. Combine then gives each set pixel the mask's red byte as alpha and each
 * clear pixel the transparent or inverse value, depending on whether its colour is the screen
 * colour as given or as the screen shows it. ImageFormatFromDc stores that result at the requested
 * depth, matching palettised pixels through PaletteMatcher and reading the AND mask back as 1-bit
 * rows.
 */
#include "image/DcFormats.h"

#include "image/Argb.h"
#include "image/DibLayout.h"
#include "image/ExactDraw.h"
#include "image/GdiHolders.h"
#include "image/Helpers.h"

#include <climits>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

using FormatPtr = std::unique_ptr<CImageFormat>;

// Selects the red, green and blue bytes of a BGRA pixel, dropping alpha.
constexpr uint32_t kRgbMask = 0x00FFFFFFu;
// The value of a set pixel in a 32-bit mask image, against 0 for a clear one. Its red byte is
// 0xFF, so Combine turns it into alpha 255.
constexpr uint32_t kMaskSet = 0x00FFFFFFu;

// Widened before multiplying so that large sizes do not overflow int.
size_t PixelCount(const RasterRows& rows) { return static_cast<size_t>(rows.width) * rows.height; }

uint32_t* Pixels(const RasterRows& rows) { return reinterpret_cast<uint32_t*>(rows.bits); }

bool SameSize(const RasterRows& a, const RasterRows& b) { return a.width == b.width && a.height == b.height; }

// A header with a colour table of up to 256 entries for GetDIBits and SetDIBits.
struct DibHeader {
    BITMAPINFOHEADER header;
    // Room for 256 entries, so GetDIBits can fill the colour table of an 8-bit read without
    // overrunning the header.
    RGBQUAD colors[256];

    DibHeader(int width, int height, int bitCount) {
        // Zeroing leaves every table entry black, so for 1 bit index 0 is black and only index 1
        // needs setting.
        std::memset(this, 0, sizeof(*this));
        header = PlainDibHeader(width, height, bitCount);
        if (bitCount == 1) {
            header.biClrUsed = 2;
            colors[1].rgbRed = colors[1].rgbGreen = colors[1].rgbBlue = 255; // index 1 is white
        }
    }
    // The fields lie in the same order as BITMAPINFO, a header followed by its colour table, so
    // the object can be passed where GDI expects one.
    BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// Null for a null DC; the result is the bitmap selected into the DC.
HBITMAP CurrentBitmap(HDC dc) { return dc ? static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP)) : nullptr; }

// A device-dependent bitmap carries no alpha, and neither does a DIB section whose alpha reads 0
// everywhere: their pixels are opaque, however GDI left the fourth byte.
void MakeOpaqueWithoutAlpha(CImageFormat* format, HBITMAP bitmap) {
    // Does nothing for a null or unreadable format.
    const RasterRows rows = GetColorRows(format, 32);
    if (!rows.Valid())
        return;
    DIBSECTION section;
    // GetObject fills a whole DIBSECTION only for a DIB section, so a shorter result marks a
    // device-dependent bitmap.
    const bool isDibSection = bitmap && GetObject(bitmap, sizeof(section), &section) == sizeof(section);
    // A single nonzero alpha in a 32-bit DIB section means its alpha is real and is kept as read.
    if (isDibSection && section.dsBm.bmBitsPixel == 32) {
        const uint32_t* p = Pixels(rows);
        for (const uint32_t* end = p + PixelCount(rows); p != end; ++p)
            if (*p >> 24)
                return;
    }
    SetAlphaAll(format, 255);
}

// Nearest palette entries by squared distance in red, green and blue, the first of equals winning, as
// GetNearestPaletteIndex chooses; the entries are read once and each colour is looked up once.
class PaletteMatcher {
public:
    // Only the first `limit` entries are candidates: a longer palette than the depth holds gives no index
    // that would not fit.
    explicit PaletteMatcher(HPALETTE palette, int limit = INT_MAX) {
        // Asking for zero entries with a null buffer returns the palette's entry count.
        int count = palette ? GetPaletteEntries(palette, 0, 0, nullptr) : 0;
        if (count > limit)
            count = limit;
        if (count <= 0)
            return;
        m_entries.resize(static_cast<size_t>(count));
        // A short read leaves the matcher empty, and Valid then reports failure.
        if (GetPaletteEntries(palette, 0, static_cast<UINT>(count), m_entries.data()) != static_cast<UINT>(count))
            m_entries.clear();
    }
    bool Valid() const { return !m_entries.empty(); }
    int Count() const { return static_cast<int>(m_entries.size()); }

    // Example: with entries black and white, RGB(100,100,100) is 30000 from black and 72075 from
    // white, so it gets index 0. Repeated colours come from the cache.
    int Nearest(COLORREF color) {
        const auto found = m_cache.find(color);
        if (found != m_cache.end())
            return found->second;
        int best = 0;
        int bestDistance = INT_MAX;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const int dr = m_entries[i].peRed - GetRValue(color);
            const int dg = m_entries[i].peGreen - GetGValue(color);
            const int db = m_entries[i].peBlue - GetBValue(color);
            const int distance = dr * dr + dg * dg + db * db;
            // The strict comparison keeps the earlier of two equally near entries.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<int>(i);
                // An exact match cannot be beaten, so the search stops early.
                if (distance == 0)
                    break;
            }
        }
        // A colour is cached whatever index it got. An empty matcher answers 0 for everything, so
        // callers check Valid first.
        m_cache.emplace(color, best);
        return best;
    }
    // Precondition: 0 <= index < Count(); the index is not checked.
    COLORREF Color(int index) const {
        const PALETTEENTRY& e = m_entries[static_cast<size_t>(index)];
        return RGB(e.peRed, e.peGreen, e.peBlue);
    }

private:
    std::vector<PALETTEENTRY> m_entries;
    std::unordered_map<COLORREF, int> m_cache;
};

// The screen colour as the colour DC holds it: a bitmap of the screen's kind below 32 bits stores the
// colour the screen can show, so a transparent pixel read back may be that colour rather than the one given.
uint32_t MappedScreenRgb(HDC colorDc, COLORREF screenColor) {
    COLORREF mapped = screenColor;
    // Where the DC stores colours only approximately, the screen colour is replaced by the colour
    // the screen actually shows.
    if (!HoldsExactColors(colorDc))
        MapToScreenColor(&mapped);
    return ColorToBgra(mapped, 0);
}

bool IsScreenRgb(uint32_t pixel, uint32_t screen, uint32_t mappedScreen) {
    // Compares colour only; both screen values are built with alpha 0 and pixel alpha is ignored.
    const uint32_t rgb = pixel & kRgbMask;
    return rgb == screen || rgb == mappedScreen;
}

// Without a mask image the result is a copy of the image made opaque. With one, both must be
// 32-bit readable and of equal size or the result is null. The copy is taken from the mask image,
// so its header and size are the mask's.
CImageFormat* Combine(const CImageFormat* maskImage, const CImageFormat* image, COLORREF screenColor,
                      uint32_t mappedScreen) {
    const RasterRows pixels = GetColorRows(image, 32);
    if (!pixels.Valid())
        return nullptr;
    if (!maskImage) {
        FormatPtr copy(DuplicateImageFormat(image));
        if (!SetAlphaAll(copy.get(), 255))
            return nullptr;
        return copy.release();
    }
    const RasterRows maskRows = GetColorRows(maskImage, 32);
    if (!maskRows.Valid() || !SameSize(maskRows, pixels))
        return nullptr;
    FormatPtr result(DuplicateImageFormat(maskImage));
    const RasterRows out = GetColorRows(result.get(), 32);
    if (!out.Valid())
        return nullptr;
    // Alpha 0 so that it matches the form MappedScreenRgb returns.
    const uint32_t screen = ColorToBgra(screenColor, 0);
    for (int y = 0; y < out.height; ++y) {
        uint32_t* o = out.Row32(y);
        const uint32_t* p = pixels.Row32(y);
        for (int x = 0; x < out.width; ++x) {
            // A set mask pixel takes its colour from the image. A clear pixel becomes transparent
            // where the image shows the screen colour, and inverse otherwise.
            if (o[x] != 0)
                o[x] = ((o[x] & 0x00FF0000u) << 8) | (p[x] & kRgbMask); // alpha = the mask's red byte
            else
                o[x] = IsScreenRgb(p[x], screen, mappedScreen) ? kTransparentPixel : kInversePixel;
        }
    }
    return result.release();
}

// Maps every pixel of a 32-bit copy through `f`.
template <class F>
CImageFormat* MapCopy(const CImageFormat* format, F f) {
    // Checked before duplicating, so a format that cannot be read at 32 bits gives null without
    // allocating.
    if (!GetColorRows(format, 32).Valid())
        return nullptr;
    FormatPtr copy(DuplicateImageFormat(format));
    const RasterRows rows = GetColorRows(copy.get(), 32);
    if (!rows.Valid())
        return nullptr;
    uint32_t* p = Pixels(rows);
    for (uint32_t* end = p + PixelCount(rows); p != end; ++p)
        *p = f(*p);
    return copy.release();
}

// White marks the masked area in a monochrome mask DC. It becomes 0 (clear), and every other
// colour becomes kMaskSet.
uint32_t WhiteToClear(uint32_t p) { return (p & kRgbMask) == kRgbMask ? 0 : kMaskSet; }

} // namespace

// --- From device contexts and handles --------------------------------------------------------------

CImageFormat* ImageFormat32FromDc(HDC dc) {
    // Read at 32 bits, then forced opaque unless the selected bitmap is a 32-bit DIB section with
    // some alpha.
    CImageFormat* format = ImageFormatFromDcBits(dc, 32);
    MakeOpaqueWithoutAlpha(format, CurrentBitmap(dc));
    return format;
}

CImageFormat* ImageFormatFromBitmapHandle(HBITMAP bitmap, int bitCount) {
    if (!bitmap)
        return nullptr;
    // The bitmap is selected into a memory DC compatible with the screen so that its bits can be
    // read. SelectGuard is expected to restore the old selection on scope exit.
    ScreenDcHolder screen;
    MemoryDc dc(screen.get());
    if (!dc)
        return nullptr;
    SelectGuard select(dc.get(), bitmap);
    if (!select.ok())
        return nullptr;
    CImageFormat* format = ImageFormatFromDcBits(dc.get(), bitCount);
    // Only a 32-bit read can carry alpha, so only it needs the opacity check.
    if (bitCount == 32)
        MakeOpaqueWithoutAlpha(format, bitmap);
    return format;
}

CImageFormat* ImageFormatFromDc(HDC colorDc, HDC maskDc, int bitCount, bool withMask, HPALETTE palette,
                                COLORREF screenColor) {
    // A depth of 8 bits or fewer needs a palette for its colour table and index matching.
    if (!colorDc || (bitCount <= 8 && !palette))
        return nullptr;
    // Pixels are always read at 32 bits first; the chosen depth is produced from them below.
    FormatPtr read(ImageFormatFromDcBits(colorDc, 32));
    if (!read)
        return nullptr;
    FormatPtr combined;
    const CImageFormat* pixels = read.get();
    if (maskDc) {
        FormatPtr maskImage(MaskFromDc(maskDc));
        if (!maskImage)
            return nullptr;
        // The screen colour is matched both as given and as this colour DC stores it.
        combined.reset(Combine(maskImage.get(), read.get(), screenColor, MappedScreenRgb(colorDc, screenColor)));
        if (!combined)
            return nullptr;
        pixels = combined.get();
    }
    // A mask is stored only when one is asked for and a mask DC is there to read it from.
    const bool mask = withMask && maskDc;
    FormatPtr result(CreateImageFormat(pixels->m_width, pixels->m_height, bitCount, mask));
    const RasterRows source = GetColorRows(pixels, 32);
    const RasterRows out = GetColorRows(result.get());
    // A result null from creation, or any unreadable rows, ends the call with null.
    if (!result || !source.Valid() || !out.Valid())
        return nullptr;
    const int width = out.width;
    const int height = out.height;
    if (bitCount == 32) {
        CopyXorBits(result.get(), pixels);
        // With a mask DC, Combine has already set every alpha. Without one the read colours are
        // made opaque.
        if (!maskDc)
            SetAlphaAll(result.get(), 255);
    } else if (bitCount > 8) {
        // Depths above 8 other than 32 are read again directly from the colour DC's bitmap at that
        // depth, so the combined mask pixels are not used here.
        DibHeader header(width, height, bitCount);
        if (GetDIBits(colorDc, CurrentBitmap(colorDc), 0, static_cast<UINT>(height), out.bits, header.info(),
                      DIB_RGB_COLORS) <= 0)
            return nullptr;
    } else {
        // Limited to the entries the depth can index, for example 16 at 4 bits, even if the
        // palette is longer.
        PaletteMatcher matcher(palette, 1 << bitCount);
        if (!matcher.Valid())
            return nullptr;
        // The stored colour table is the palette itself, so indices from the matcher refer to it.
        SetDibColorTable(result->m_header, palette);
        int screenIndex = -1;
        int inverseIndex = -1;
        if (maskDc) {
            FindNearestPaletteColors(colorDc, palette, nullptr, nullptr, &screenIndex, &inverseIndex);
            const int count = matcher.Count();
            if (screenIndex < 0 || screenIndex >= count || inverseIndex < 0 || inverseIndex >= count) {
                // Beyond the entries the depth holds: the nearest ones among those.
                screenIndex = matcher.Nearest(RGB(0, 0, 0));
                inverseIndex = matcher.Nearest(GetInverseColor(matcher.Color(screenIndex)));
                // The two indices must differ so that transparent and inverse pixels stay apart;
                // the neighbour is taken, or the previous entry when the screen index is the last.
                if (inverseIndex == screenIndex && count > 1)
                    inverseIndex = screenIndex + 1 < count ? screenIndex + 1 : screenIndex - 1;
            }
        }
        for (int y = 0; y < height; ++y) {
            const uint32_t* p = source.Row32(y);
            BYTE* row = out.Row(y);
            for (int x = 0; x < width; ++x) {
                int index;
                // Without a mask every pixel is matched by colour. With one, only pixels of alpha
                // 255 are; Combine gives the others alpha 0.
                if (!maskDc || (p[x] >> 24) == 255)
                    index = matcher.Nearest(BgraToColorref(p[x]));
                else
                    index = p[x] == kTransparentPixel ? screenIndex : inverseIndex;
                SetPackedPixel(row, x, bitCount, index);
            }
        }
    }
    if (mask) {
        DibHeader header(width, height, 1);
        // A positive height and the 1-bit header read the mask DC bottom-up into the stored mask.
        if (GetDIBits(maskDc, CurrentBitmap(maskDc), 0, static_cast<UINT>(height), result->m_mask, header.info(),
                      DIB_RGB_COLORS) <= 0)
            return nullptr;
    }
    return result.release();
}

CImageFormat* ImageFormatFromPackedDib32(const void* packed, size_t size) {
    // At least a full BITMAPINFOHEADER must be present before its fields are read; the copy avoids
    // unaligned access.
    if (!packed || size < sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPINFOHEADER header;
    std::memcpy(&header, packed, sizeof(header));
    // LONG_MIN is refused because its negation, taken below for top-down DIBs, overflows. biSize
    // must fit inside the buffer.
    if (header.biBitCount != 32 || header.biSize < sizeof(header) || header.biSize > size || header.biWidth <= 0 ||
        header.biHeight == 0 || header.biHeight == LONG_MIN || header.biClrUsed > 256 ||
        (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS))
        return nullptr;
    // Three channel masks follow a 40-byte header of a BI_BITFIELDS DIB; the pixels come after them.
    const size_t masks = header.biCompression == BI_BITFIELDS && header.biSize == sizeof(header) ? 12 : 0;
    // Example: a 40-byte BI_BITFIELDS header with no colour table puts the pixels at 40 + 12 = 52.
    // A 124-byte header holds its masks inside it, so the offset is just 124.
    const size_t offset = header.biSize + masks + 4 * static_cast<size_t>(header.biClrUsed);
    if (offset > size)
        return nullptr;
    const bool topDown = header.biHeight < 0;
    // Created with a positive height, which is made negative afterwards to keep the rows in
    // top-down order.
    FormatPtr format(CreateImageFormat(header.biWidth, topDown ? -header.biHeight : header.biHeight, 32, false));
    if (!format)
        return nullptr;
    if (topDown)
        format->m_header->biHeight = header.biHeight;
    const RasterRows rows = GetColorRows(format.get(), 32);
    const size_t want = PixelCount(rows) * 4;
    const size_t have = size - offset;
    // A buffer shorter than the image fills only the leading pixels. The remaining pixels are not
    // written.
    std::memcpy(rows.bits, static_cast<const BYTE*>(packed) + offset, want < have ? want : have);
    uint32_t* p = Pixels(rows);
    // Every alpha-0 pixel, whatever its colour, is made the transparent value.
    for (uint32_t* end = p + PixelCount(rows); p != end; ++p)
        if ((*p >> 24) == 0)
            *p = kTransparentPixel;
    return format.release();
}

void MapToScreenColor(COLORREF* color) {
    // Left unchanged on null, on a screen of 32 bits or more, and on any failure below.
    if (!color || GetScreenBitsPerPixel() >= 32)
        return;
    // One pixel of the colour is drawn into a 1x1 screen-compatible DC, and the pixel read back is
    // the colour the screen can show.
    FormatPtr one(CreateImageFormat(1, 1, 32, false));
    if (!one || !FillImage(one.get(), ColorToBgra(*color, 0)))
        return;
    ScreenDcHolder screen;
    if (!screen.get())
        return;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    if (!CreateMemoryDC(&dc, &old, screen.get(), 1, 1, nullptr, false, 0, 0))
        return;
    if (ShowImageInDc(dc, one.get())) {
        FormatPtr back(ImageFormatFromDcBits(dc, 32));
        if (back)
            *color = BgraToColorref(GetPixel32(back.get(), 0, 0));
    }
    // Called on every path after CreateMemoryDC succeeded, whether or not the drawing worked.
    DeleteMemoryDC(&dc, &old);
}

// --- Into device contexts --------------------------------------------------------------------------

bool ShowAlphaMaskInDc(HDC dc, const CImageFormat* format) {
    const RasterRows rows = GetColorRows(format, 32);
    HBITMAP bitmap = CurrentBitmap(dc);
    BITMAP info;
    if (!rows.Valid() || !bitmap || GetObject(bitmap, sizeof(info), &info) == 0)
        return false;
    // The DC must hold a monochrome bitmap of the image's exact size.
    if (info.bmWidth != rows.width || info.bmHeight != rows.height || info.bmBitsPixel != 1 || info.bmPlanes != 1)
        return false;
    // DIB rows are padded to 4 bytes. Example: width 33 gives (33+31)/32*4 = 8 bytes per row.
    const int stride = (rows.width + 31) / 32 * 4;
    std::vector<BYTE> bits;
    try {
        // An allocation failure is turned into a false return instead of escaping.
        bits.assign(static_cast<size_t>(stride) * rows.height, 0);
    } catch (const std::exception&) {
        return false;
    }
    for (int y = 0; y < rows.height; ++y) {
        const uint32_t* p = rows.Row32(y);
        // The header below has positive height, so the buffer is bottom-up and row y is stored at
        // row height-1-y. Alpha 0 writes bit 1, which is white in DibHeader's table.
        BYTE* row = bits.data() + static_cast<size_t>(rows.height - 1 - y) * stride;
        for (int x = 0; x < rows.width; ++x)
            SetPackedPixel(row, x, 1, (p[x] >> 24) == 0 ? 1 : 0); // white where transparent
    }
    DibHeader header(rows.width, rows.height, 1);
    // True only when every row was set.
    return SetDIBits(dc, bitmap, 0, static_cast<UINT>(rows.height), bits.data(), header.info(), DIB_RGB_COLORS) ==
           rows.height;
}

bool UpdateAndMaskFromAlpha(CImageFormat* format) {
    const RasterRows rows = GetColorRows(format, 32);
    const RasterRows mask = GetMaskRows(format);
    if (!rows.Valid() || !mask.Valid() || !SameSize(rows, mask))
        return false;
    // The same bits a monochrome DC would give back, computed in place, row by row in the format's order.
    for (int y = 0; y < rows.height; ++y) {
        const uint32_t* p = rows.Row32(y);
        BYTE* row = mask.Row(y);
        for (int x = 0; x < rows.width; ++x)
            SetPackedPixel(row, x, 1, (p[x] >> 24) == 0 ? 1 : 0);
    }
    return true;
}

bool RebuildAndMask(CImageFormat* format) {
    // False without a mask or with unreadable mask rows.
    if (!format || !format->m_mask || !GetMaskRows(format).Valid())
        return false;
    // For depths other than 32 there is no alpha to derive a mask from, so the mask is left as it
    // is and true is returned.
    return format->m_bitCount != 32 || UpdateAndMaskFromAlpha(format);
}

bool ShowAndMaskInDc(HDC dc, const CImageFormat* format) {
    const RasterRows mask = GetMaskRows(format);
    HBITMAP bitmap = CurrentBitmap(dc);
    if (!mask.Valid() || !bitmap)
        return false;
    // A negative height for a top-down mask makes SetDIBits read the rows in the mask's own order.
    DibHeader header(mask.width, mask.bottomUp ? mask.height : -mask.height, 1);
    return SetDIBits(dc, bitmap, 0, static_cast<UINT>(mask.height), mask.bits, header.info(), DIB_RGB_COLORS) > 0;
}

// --- Masks and coverage ----------------------------------------------------------------------------

CImageFormat* MaskFromDc(HDC dc) {
    // The DC is read at 32 bits and mapped into a second copy; the first read is freed on return.
    FormatPtr read(ImageFormatFromDcBits(dc, 32));
    if (!read)
        return nullptr;
    return MapCopy(read.get(), WhiteToClear);
}

CImageFormat* MaskFromWhitePixels(const CImageFormat* format) { return MapCopy(format, WhiteToClear); }

CImageFormat* AlphaToMaskImage(const CImageFormat* format) {
    // Alpha 0 becomes opaque white and any other alpha becomes opaque black.
    return MapCopy(format, [](uint32_t p) { return (p >> 24) ? 0xFF000000u : 0xFFFFFFFFu; });
}

CImageFormat* AlphaToGrayImage(const CImageFormat* format) {
    // Alpha copied into all three colour bytes with alpha 0. Example: alpha 0x80 gives 0x00808080.
    return MapCopy(format, [](uint32_t p) { return (p >> 24) * 0x010101u; });
}

CImageFormat* CreateBlankLike(const CImageFormat* format) {
    const RasterRows rows = GetColorRows(format, 32);
    if (!rows.Valid())
        return nullptr;
    FormatPtr blank(CreateImageFormat(rows.width, rows.height, 32, false));
    // Every pixel starts as a set mask pixel.
    if (!FillImage(blank.get(), kMaskSet))
        return nullptr;
    return blank.release();
}

CImageFormat* CopyImageRect(const CImageFormat* format, const RECT* rect) {
    if (!GetColorRows(format, 32).Valid() || !rect)
        return nullptr;
    RECT r = *rect;
    // A rectangle given with right before left or bottom before top is put in order first.
    NormalizeRect(&r);
    // The copy has the rectangle's size even where the rectangle leaves the image.
    FormatPtr copy(CreateImageFormat(r.right - r.left, r.bottom - r.top, 32, false));
    if (!GetColorRows(copy.get(), 32).Valid())
        return nullptr;
    RECT whole;
    SetRect(&whole, 0, 0, copy->m_width, copy->m_height);
    BlitImageRect(copy.get(), &whole, format, r.left, r.top); // nothing when they do not meet
    return copy.release();
}

CImageFormat* CopyClippedRect(const CImageFormat* format, const RECT* rect) {
    RECT clip;
    // False from ClipRectToImage gives null.
    if (!GetColorRows(format, 32).Valid() || !ClipRectToImage(format, rect, &clip))
        return nullptr;
    return CopyImageRect(format, &clip);
}

CImageFormat* BuildColorMask(const CImageFormat* format, const RECT* rect, COLORREF color, int mode, bool invert) {
    FormatPtr copy(CopyImageRect(format, rect));
    const RasterRows rows = GetColorRows(copy.get(), 32);
    if (!rows.Valid())
        return nullptr;
    // An unknown mode returns the plain copy of the rectangle, with no mask built.
    if (mode < 0 || mode > 2)
        return copy.release();
    // invert swaps the pixel written for matches and the one written for the rest.
    const uint32_t set = GetMaskPixel(!invert);
    const uint32_t clear = GetMaskPixel(invert);
    uint32_t* p = Pixels(rows);
    // Mode 0 matches an exact colour among non-transparent pixels. Mode 1 matches transparent
    // pixels and mode 2 matches inverse pixels.
    for (uint32_t* end = p + PixelCount(rows); p != end; ++p) {
        bool match;
        if (mode == 0)
            match = (*p >> 24) != 0 && BgraToColorref(*p) == color;
        else
            match = *p == (mode == 1 ? kTransparentPixel : kInversePixel);
        *p = match ? set : clear;
    }
    return copy.release();
}

CImageFormat* BuildColorMaskFull(const CImageFormat* format, COLORREF color, int mode, bool invert) {
    if (!format)
        return nullptr;
    RECT whole;
    SetRect(&whole, 0, 0, format->m_width, format->m_height);
    return BuildColorMask(format, &whole, color, mode, invert);
}

bool MergeMasks(CImageFormat* out, const CImageFormat* a, const CImageFormat* b) {
    const RasterRows o = GetColorRows(out, 32);
    const RasterRows ra = GetColorRows(a, 32);
    const RasterRows rb = GetColorRows(b, 32);
    // All three must be 32-bit readable and of one size.
    if (!o.Valid() || !ra.Valid() || !rb.Valid() || !SameSize(ra, rb) || !SameSize(o, rb))
        return false;
    // Out is clear only where both inputs are clear. Each input pixel is read before out's pixel
    // at the same place is written, so out may be a or b.
    for (int y = 0; y < o.height; ++y) {
        uint32_t* po = o.Row32(y);
        const uint32_t* pa = ra.Row32(y);
        const uint32_t* pb = rb.Row32(y);
        for (int x = 0; x < o.width; ++x)
            po[x] = pa[x] == 0 && pb[x] == 0 ? 0 : kMaskSet;
    }
    return true;
}

bool PaintThroughMask(CImageFormat* dest, const RECT* rect, const CImageFormat* mask, int maskX, int maskY,
                      COLORREF color, BYTE alpha, bool setAlpha) {
    const RasterRows to = GetColorRows(dest, 32);
    const RasterRows from = GetColorRows(mask, 32);
    RECT d, s;
    // The two images must store rows in the same order, since rows are addressed by the same y
    // offset.
    if (!to.Valid() || !from.Valid() || to.bottomUp != from.bottomUp ||
        !ClipCopyRects(dest, rect, mask, maskX, maskY, &d, &s))
        return false;
    // The colour only, with alpha 0, so either alpha can be combined with it.
    const uint32_t rgb = ColorToBgra(color, 0);
    const uint32_t top = static_cast<uint32_t>(alpha) << 24;
    for (int y = d.top; y < d.bottom; ++y) {
        uint32_t* pd = to.Row32(y);
        // Row and column of the mask are offset by the clipped source rectangle s.
        const uint32_t* pm = from.Row32(y - d.top + s.top);
        for (int x = d.left; x < d.right; ++x) {
            if (pm[x - d.left + s.left] != 0)
                continue;
            // Painted only where the mask pixel is 0. Without setAlpha the destination keeps its
            // own alpha.
            pd[x] = setAlpha ? (top | rgb) : ((pd[x] & 0xFF000000u) | rgb);
        }
    }
    return true;
}

CImageFormat* ColorizeCoverageArgb(const CImageFormat* coverage, uint32_t color) {
    // The top byte of color scales every coverage alpha.
    const BYTE opacity = static_cast<BYTE>(color >> 24);
    return MapCopy(coverage, [&](uint32_t p) {
        // Zero coverage stays 0.
        if (p == 0)
            return p;
        // The coverage pixel's red byte becomes alpha, and the colour comes from color.
        uint32_t q = ((p & 0x00FF0000u) << 8) | (color & kRgbMask);
        ScalePixelAlpha(&q, opacity);
        return q;
    });
}

CImageFormat* ColorizeCoverageFromImage(const CImageFormat* coverage, const CImageFormat* image) {
    const RasterRows pixels = GetColorRows(image, 32);
    if (!pixels.Valid())
        return nullptr;
    // As in Combine, no coverage gives an opaque copy of the image. Here clear pixels stay 0
    // instead of being sorted into transparent and inverse.
    if (!coverage) {
        FormatPtr copy(DuplicateImageFormat(image));
        if (!SetAlphaAll(copy.get(), 255))
            return nullptr;
        return copy.release();
    }
    const RasterRows cover = GetColorRows(coverage, 32);
    if (!cover.Valid() || !SameSize(cover, pixels))
        return nullptr;
    FormatPtr result(DuplicateImageFormat(coverage));
    const RasterRows out = GetColorRows(result.get(), 32);
    if (!out.Valid())
        return nullptr;
    for (int y = 0; y < out.height; ++y) {
        uint32_t* o = out.Row32(y);
        const uint32_t* p = pixels.Row32(y);
        for (int x = 0; x < out.width; ++x)
            if (o[x] != 0)
                o[x] = ((o[x] & 0x00FF0000u) << 8) | (p[x] & kRgbMask);
    }
    return result.release();
}

CImageFormat* CombineImageAndMask(const CImageFormat* maskImage, const CImageFormat* image, COLORREF screenColor) {
    // The mapped screen value equals the given one, so only the exact screen colour makes a pixel
    // transparent.
    return Combine(maskImage, image, screenColor, ColorToBgra(screenColor, 0));
}

// --- Transparency ----------------------------------------------------------------------------------

bool FillTransparentPixels(CImageFormat* format, COLORREF color) {
    // The colour is passed with alpha 0.
    return SetTransparentPixelValue(format, ColorToBgra(color, 0));
}

bool ClearAlphaBelow(CImageFormat* format, BYTE threshold) {
    const RasterRows rows = GetColorRows(format, 32);
    if (!rows.Valid())
        return false;
    // With threshold 0 nothing is cleared.
    if (threshold == 0)
        return true;
    uint32_t* p = Pixels(rows);
    // Inclusive. Example: threshold 128 clears alpha 128 and keeps 129.
    for (uint32_t* end = p + PixelCount(rows); p != end; ++p)
        if ((*p >> 24) <= threshold)
            *p = kTransparentPixel;
    return true;
}

COLORREF FirstTransparentColor(const CImageFormat* format) {
    const RasterRows rows = GetColorRows(format, 32);
    if (!rows.Valid())
        return 0;
    // The first alpha-0 pixel in memory order wins. An image without one, and an invalid format,
    // both answer 0, which is also black.
    const uint32_t* p = Pixels(rows);
    for (const uint32_t* end = p + PixelCount(rows); p != end; ++p)
        if ((*p >> 24) == 0)
            return BgraToColorref(*p);
    return 0;
}

bool ReplaceColorViaPalette(CImageFormat* format, COLORREF color, COLORREF newColor, HPALETTE palette) {
    const RasterRows rows = GetColorRows(format, 32);
    if (!rows.Valid())
        return false;
    PaletteMatcher matcher(palette);
    // A palette that cannot be read means colours are compared directly.
    const bool viaPalette = palette && matcher.Valid();
    // The replacement is written with alpha 0.
    const uint32_t replacement = ColorToBgra(newColor, 0);
    uint32_t* p = Pixels(rows);
    for (uint32_t* end = p + PixelCount(rows); p != end; ++p) {
        // Pixels of alpha 0 are never replaced.
        if ((*p >> 24) == 0)
            continue;
        COLORREF shown = BgraToColorref(*p);
        // With a palette, a pixel is compared by the palette colour it would be stored as.
        // Example: dark grey nearest to black matches a color of black.
        if (viaPalette)
            shown = matcher.Color(matcher.Nearest(shown));
        if (shown == color)
            *p = replacement;
    }
    return true;
}

bool HasHiddenTransparentColor(const CImageFormat* format) {
    const RasterRows rows = GetColorRows(format, 32);
    // Only images with a mask are looked at.
    if (!rows.Valid() || !format->m_mask)
        return false;
    const uint32_t* p = Pixels(rows);
    // Any alpha-0 pixel other than the transparent value, for example an inverse pixel, counts.
    for (const uint32_t* end = p + PixelCount(rows); p != end; ++p)
        if ((*p >> 24) == 0 && *p != kTransparentPixel)
            return true;
    return false;
}

bool CompareDcImages(HDC colorDc, HDC maskDc, COLORREF screenColor) {
    if (!colorDc || !maskDc)
        return false;
    FormatPtr color(ImageFormatFromDcBits(colorDc, 32));
    FormatPtr mask(ImageFormatFromDcBits(maskDc, 32));
    const RasterRows c = GetColorRows(color.get(), 32);
    const RasterRows m = GetColorRows(mask.get(), 32);
    // Both reads must succeed and agree in size and in block size.
    if (!c.Valid() || !m.Valid() || !SameSize(c, m) || color->m_blockSize != mask->m_blockSize)
        return false;
    const uint32_t screen = ColorToBgra(screenColor, 0);
    const uint32_t mapped = MappedScreenRgb(colorDc, screenColor);
    const uint32_t* pc = Pixels(c);
    const uint32_t* pm = Pixels(m);
    // True at the first pixel that is white in the mask DC while the colour DC shows something
    // other than the screen colour.
    for (size_t i = 0, n = PixelCount(c); i < n; ++i)
        if ((pm[i] & kRgbMask) == kRgbMask && !IsScreenRgb(pc[i], screen, mapped))
            return true;
    return false;
}

bool EnsureAndMask(CImageFormat* format) {
    const RasterRows rows = GetColorRows(format);
    if (!rows.Valid())
        return false;
    if (format->m_mask)
        return true;
    // Same size and depth, now with a mask. Colour table and pixels are copied, and any failure
    // leaves the format as it was.
    FormatPtr withMask(CreateImageFormat(rows.width, rows.height, rows.bitCount, true));
    if (!withMask || !CopyColorTable(withMask.get(), format) || !CopyXorBits(withMask.get(), format))
        return false;
    // At 32 bits the mask is derived from alpha. At other depths it keeps whatever
    // CreateImageFormat put there.
    if (rows.bitCount == 32 && !UpdateAndMaskFromAlpha(withMask.get()))
        return false;
    // The new block is handed over rather than copied, so no allocation can fail after the old one is
    // gone; the format keeps its colour count and hot spot.
    format->Free();
    format->m_blockSize = withMask->m_blockSize;
    format->m_block = withMask->m_block;
    format->m_header = withMask->m_header;
    format->m_colorBits = withMask->m_colorBits;
    format->m_mask = withMask->m_mask;
    // Cleared so that withMask's destruction cannot free the block now owned by format.
    withMask->m_block = nullptr;
    withMask->m_header = nullptr;
    withMask->m_colorBits = nullptr;
    withMask->m_mask = nullptr;
    return true;
}

bool FindNearestPaletteColors(HDC dc, HPALETTE palette, COLORREF* screenColor, COLORREF* inverseColor,
                              int* screenIndex, int* inverseIndex) {
    // Returned on failure: black, white and indices -1.
    COLORREF screen = 0;
    COLORREF inverse = RGB(255, 255, 255);
    int si = -1;
    int ii = -1;
    // Both a DC and a palette are needed; the DC is not otherwise used.
    const bool ok = dc && palette;
    if (ok) {
        const int count = GetPaletteEntries(palette, 0, 0, nullptr);
        const UINT nearestBlack = GetNearestPaletteIndex(palette, 0);
        // The screen colour is the entry nearest black, with index 0 if the search fails.
        si = nearestBlack == CLR_INVALID ? 0 : static_cast<int>(nearestBlack);
        screen = GetPaletteColor(palette, si);
        // The inverse index is the entry nearest the screen colour's inverse.
        const UINT nearestInverse = GetNearestPaletteIndex(palette, GetPaletteInverseColor(palette, screen));
        ii = nearestInverse == CLR_INVALID ? 0 : static_cast<int>(nearestInverse);
        // Example: a palette of three equal entries gives screen 0, then inverse 0, which is moved
        // to 1.
        if (ii == si && count > 1)
            ii = ii + 1 < count ? ii + 1 : ii - 1;
        inverse = GetPaletteColor(palette, ii);
    }
    if (screenColor)
        *screenColor = screen;
    if (inverseColor)
        *inverseColor = inverse;
    if (screenIndex)
        *screenIndex = si;
    if (inverseIndex)
        *inverseIndex = ii;
    return ok;
}

// Per channel 255 minus the value. Example: RGB(10,200,255) gives RGB(245,55,0).
COLORREF GetInverseColor(COLORREF color) {
    return RGB(255 - GetRValue(color), 255 - GetGValue(color), 255 - GetBValue(color));
}

// The handle is ignored, so this matches GetInverseColor; the palette version below does the same.
COLORREF GetWindowInverseColor(HWND, COLORREF color) { return GetInverseColor(color); }

COLORREF GetPaletteInverseColor(HPALETTE, COLORREF color) { return GetInverseColor(color); }
