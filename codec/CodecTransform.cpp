// Whole-image operations of CCodecImage. Changes of geometry or depth are built in a second image that this
// image then takes over, so a failure leaves the image as it was.
#include "codec/CodecImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Reverses the row order (flip) or each row (mirror) of a width x height byte plane into a new plane.
BYTE* TransformPlane(const BYTE* plane, size_t width, size_t height, bool mirror)
{
    // Non-throwing allocation, so a failure comes back as null and the callers keep their current
    // plane.
    BYTE* result = new (std::nothrow) BYTE[width * height];
    if (!result)
        return nullptr;
    for (size_t y = 0; y < height; ++y) {
        // Mirror reverses the bytes within each row, so a row a b c becomes c b a. Flip copies
        // whole rows in reverse order, so row 0 of the result is the source's last row.
        if (mirror) {
            const BYTE* source = plane + y * width;
            BYTE* destination = result + y * width;
            for (size_t x = 0; x < width; ++x)
                destination[x] = source[width - 1 - x];
        } else {
            std::memcpy(result + y * width, plane + (height - 1 - y) * width, width);
        }
    }
    return result;
}

} // namespace

// Copies only the resolution fields, then rewrites the header at the start of m_block so that the
// stored block agrees with m_header.
void CCodecImage::CopyResolutionFrom(const CCodecImage& source)
{
    m_header.biXPelsPerMeter = source.m_header.biXPelsPerMeter;
    m_header.biYPelsPerMeter = source.m_header.biYPelsPerMeter;
    m_info.horizontalDpi = source.m_info.horizontalDpi;
    m_info.verticalDpi = source.m_info.verticalDpi;
    if (m_block)
        std::memcpy(m_block, &m_header, sizeof(m_header));
}

bool CCodecImage::MakeGreyImage(CCodecImage& grey) const
{
    // CopyInfoFrom runs before Create, and the resolution and grey palette are set after it. The
    // caller then fills the pixels of the new 8-bit image.
    grey.CopyInfoFrom(*this);
    if (!grey.Create(GetWidth(), GetHeight(), 8, GetFormatId()))
        return false;
    grey.CopyResolutionFrom(*this);
    grey.SetGreyPalette();
    return true;
}

bool CCodecImage::FlipAlphaPlane()
{
    // Returns false when the image shares its source, so a shared plane is never replaced. The old
    // plane is freed only after the new one exists.
    if (!m_alpha || m_sharedSource)
        return false;
    BYTE* flipped = TransformPlane(m_alpha, static_cast<size_t>(GetWidth()), static_cast<size_t>(GetHeight()), false);
    if (!flipped)
        return false;
    delete[] m_alpha;
    m_alpha = flipped;
    return true;
}

bool CCodecImage::MirrorAlphaPlane()
{
    if (!m_alpha || m_sharedSource)
        return false;
    BYTE* mirrored = TransformPlane(m_alpha, static_cast<size_t>(GetWidth()), static_cast<size_t>(GetHeight()), true);
    if (!mirrored)
        return false;
    delete[] m_alpha;
    m_alpha = mirrored;
    return true;
}

bool CCodecImage::FlipVertical()
{
    if (!m_block)
        return false;
    // The work is done on a copy that TakeOver hands back only at the end, so each early return
    // leaves this image unchanged.
    CCodecImage copy(GetFormatId());
    if (!copy.CopyFrom(*this, false, false, true) || !copy.IsValid())
        return false;
    const uint32_t height = static_cast<uint32_t>(GetHeight());
    for (uint32_t i = 0; i < height; ++i)
        std::memcpy(copy.GetRowBits(i), GetRowBits(height - 1 - i), m_info.rowWidth);
    // The alpha plane is a separate width x height byte array, so it is flipped on its own.
    if (copy.HasAlphaPlane() && !copy.FlipAlphaPlane())
        return false;
    return TakeOver(copy);
}

bool CCodecImage::MirrorHorizontal()
{
    if (!m_block)
        return false;
    CCodecImage copy(GetFormatId());
    if (!copy.CopyFrom(*this, false, false, true) || !copy.IsValid())
        return false;
    const int32_t width = GetWidth();
    for (int32_t y = 0; y < GetHeight(); ++y) {
        const BYTE* source = GetRowBits(static_cast<uint32_t>(y));
        BYTE* destination = copy.GetRowBits(static_cast<uint32_t>(y));
        // 8 and 24 bits move whole bytes per pixel; other depths are copied pixel by pixel through
        // the palette index accessors.
        switch (GetBitCount()) {
        case 8:
            for (int32_t x = 0; x < width; ++x)
                destination[x] = source[width - 1 - x];
            break;
        case 24:
            for (int32_t x = 0; x < width; ++x)
                std::memcpy(destination + 3 * x, source + 3 * (width - 1 - x), 3);
            break;
        default:
            for (int32_t x = 0; x < width; ++x)
                copy.SetPixelPaletteIndex(x, y, GetPixelPaletteIndex(width - 1 - x, y));
            break;
        }
    }
    if (copy.HasAlphaPlane() && !copy.MirrorAlphaPlane())
        return false;
    return TakeOver(copy);
}

bool CCodecImage::QuarterTurnLeft(CCodecImage* destination)
{
    return QuarterTurn(destination, true);
}

bool CCodecImage::QuarterTurnRight(CCodecImage* destination)
{
    return QuarterTurn(destination, false);
}

// Result width is the source height. Left: result (x, y) = source (y, resultWidth - 1 - x);
// right: result (x, y) = source (resultHeight - 1 - y, x).
bool CCodecImage::QuarterTurn(CCodecImage* destination, bool left)
{
    if (!m_block)
        return false;
    // Width and height swap, so a 4 x 2 source gives a 2 x 4 result. Turning left, result (0, 0)
    // takes source (0, 1); turning right, it takes source (3, 0).
    const int32_t resultWidth = GetHeight();
    const int32_t resultHeight = GetWidth();
    CCodecImage result(GetFormatId());
    result.CopyInfoFrom(*this);
    if (!result.Create(resultWidth, resultHeight, GetBitCount(), GetFormatId()))
        return false;
    result.CopyResolutionFrom(*this);
    // The const cast selects the const GetPaletteData overload; when it returns null, no palette
    // is copied.
    if (const RGBQUAD* palette = static_cast<const CCodecImage*>(this)->GetPaletteData())
        result.SetPaletteEntries(palette, GetColorsUsed());
    if (m_alpha && !result.CreateAlphaPlane())
        return false;

    // An image with a palette is copied by index; otherwise each pixel is copied as three bytes.
    const bool palettized = GetColorsUsed() != 0;
    auto copyPixel = [&](int32_t x, int32_t y, int32_t sx, int32_t sy) {
        if (palettized) {
            result.SetPixelPaletteIndex(x, y, GetPixelPaletteIndex(sx, sy));
        } else {
            const BYTE* from = GetRowBits(static_cast<uint32_t>(sy)) + 3 * static_cast<size_t>(sx);
            std::memcpy(result.GetRowBits(static_cast<uint32_t>(y)) + 3 * static_cast<size_t>(x), from, 3);
        }
        if (m_alpha)
            result.SetAlphaAt(x, y, GetAlphaAt(sx, sy));
    };

    if (left) {
        for (int32_t x = 0; x < resultWidth; ++x) {
            // Progress is written on this image as the percentage of outer-loop passes done,
            // computed in 64 bits so that x * 100 cannot overflow.
            m_info.progress = static_cast<int32_t>(static_cast<int64_t>(x) * 100 / resultWidth);
            for (int32_t y = 0; y < resultHeight; ++y)
                copyPixel(x, y, y, resultWidth - 1 - x);
        }
    } else {
        for (int32_t y = 0; y < resultHeight; ++y) {
            m_info.progress = static_cast<int32_t>(static_cast<int64_t>(y) * 100 / resultHeight);
            for (int32_t x = 0; x < resultWidth; ++x)
                copyPixel(x, y, resultHeight - 1 - y, x);
        }
    }
    result.m_info.progress = m_info.progress;
    // With a destination, the result goes there and this image keeps its pixels; otherwise this
    // image takes the turned result.
    return destination ? destination->TakeOver(result) : TakeOver(result);
}
bool CCodecImage::InvertColors()
{
    if (!m_block)
        return false;
    const RECT& box = m_info.selectionBox;
    auto inSelection = [&](int32_t x, int32_t y) {
        // Rows count from the bottom, so the box's top is its larger y. Left and bottom are
        // inclusive, right and top exclusive.
        return box.left <= x && x < box.right && box.bottom <= y && y < box.top;
    };

    if (GetBitCount() > 8) {
        if (m_selection) {
            for (int32_t y = 0; y < GetHeight(); ++y) {
                BYTE* row = GetRowBits(static_cast<uint32_t>(y));
                for (int32_t x = 0; x < GetWidth(); ++x) {
                    if (!inSelection(x, y))
                        continue;
                    for (int c = 0; c < 3; ++c)
                        row[3 * x + c] = static_cast<BYTE>(255 - row[3 * x + c]);
                }
            }
        } else {
            // Without a selection, every byte of the pixel data is inverted in one pass, row
            // padding included.
            for (uint32_t i = 0; i < m_header.biSizeImage; ++i)
                m_pixels[i] = static_cast<BYTE>(~m_pixels[i]);
        }
        // The transparent colour is inverted too, so it keeps matching the pixels that had it.
        RGBQUAD& t = m_info.transparentColor;
        t.rgbBlue = static_cast<BYTE>(255 - t.rgbBlue);
        t.rgbGreen = static_cast<BYTE>(255 - t.rgbGreen);
        t.rgbRed = static_cast<BYTE>(255 - t.rgbRed);
        return true;
    }

    // A coloured palette is inverted by editing its entries. This recolours every pixel that uses
    // those entries without touching the indices.
    if (!HasGreyPalette()) {
        RGBQUAD* palette = GetPaletteData();
        for (uint32_t i = 0; palette && i < GetColorsUsed(); ++i) {
            palette[i].rgbBlue = static_cast<BYTE>(255 - palette[i].rgbBlue);
            palette[i].rgbGreen = static_cast<BYTE>(255 - palette[i].rgbGreen);
            palette[i].rgbRed = static_cast<BYTE>(255 - palette[i].rgbRed);
        }
        return true;
    }

    // A grey palette stays as it is and the indices are mirrored instead: with 256 colours, index
    // 10 becomes 245.
    const uint8_t highest = static_cast<uint8_t>(GetColorsUsed() - 1);
    for (int32_t y = 0; y < GetHeight(); ++y) {
        for (int32_t x = 0; x < GetWidth(); ++x) {
            if (m_selection && !inSelection(x, y))
                continue;
            SetPixelPaletteIndex(x, y, static_cast<uint8_t>(highest - GetPixelPaletteIndex(x, y)));
        }
    }
    return true;
}

bool CCodecImage::ConvertToGrey()
{
    if (!m_block)
        return false;

    // Images above 8 bits become a new 8-bit image. Each pixel's byte is the luminance of its
    // blue, green and red bytes, and the alpha plane is carried over.
    if (GetBitCount() > 8) {
        CCodecImage grey(GetFormatId());
        if (!MakeGreyImage(grey))
            return false;
        if (m_alpha && !grey.CopyAlphaFrom(*this))
            return false;
        for (int32_t y = 0; y < GetHeight(); ++y) {
            const BYTE* source = GetRowBits(static_cast<uint32_t>(y));
            BYTE* destination = grey.GetRowBits(static_cast<uint32_t>(y));
            for (int32_t x = 0; x < GetWidth(); ++x) {
                RGBQUAD color;
                color.rgbBlue = source[3 * x];
                color.rgbGreen = source[3 * x + 1];
                color.rgbRed = source[3 * x + 2];
                color.rgbReserved = 0;
                destination[x] = ColorLuminance(color);
            }
        }
        return TakeOver(grey);
    }

    // Luminance of every entry; it becomes the entry's blue byte and the pixel's grey level.
    BYTE luminance[256] = {};
    const uint32_t colors = std::min<uint32_t>(GetColorsUsed(), 256);
    for (uint32_t i = 0; i < colors; ++i)
        luminance[i] = ColorLuminance(GetPaletteEntry(i));

    // Below 8 bits, the indices are expanded into a new 8-bit image of luminance values, and the
    // transparent index moves to the luminance of its entry.
    if (GetBitCount() < 8) {
        CCodecImage grey(GetFormatId());
        if (!MakeGreyImage(grey))
            return false;
        if (m_alpha && !grey.CopyAlphaFrom(*this))
            return false;
        for (int32_t y = 0; y < GetHeight(); ++y) {
            BYTE* destination = grey.GetRowBits(static_cast<uint32_t>(y));
            for (int32_t x = 0; x < GetWidth(); ++x)
                destination[x] = luminance[GetPixelPaletteIndex(x, y)];
        }
        if (m_info.transparentIndex >= 0 && static_cast<uint32_t>(m_info.transparentIndex) < colors)
            grey.m_info.transparentIndex = luminance[m_info.transparentIndex];
        return TakeOver(grey);
    }

    // 8-bit images are converted in place: each byte over biSizeImage is replaced by its entry's
    // luminance, then SetGreyPalette sets the palette.
    RGBQUAD* palette = GetPaletteData();
    for (uint32_t i = 0; i < colors; ++i)
        palette[i].rgbBlue = luminance[i];
    if (m_info.transparentIndex >= 0 && static_cast<uint32_t>(m_info.transparentIndex) < colors)
        m_info.transparentIndex = luminance[m_info.transparentIndex];
    for (uint32_t i = 0; i < m_header.biSizeImage; ++i)
        m_pixels[i] = luminance[m_pixels[i]];
    SetGreyPalette();
    return true;
}

void CCodecImage::StripAlpha()
{
    if (!m_block || (!m_alpha && !HasPaletteAlpha()))
        return;
    // Palette alpha counts only for images that are not 24-bit; 24-bit images use the alpha plane
    // alone.
    const bool paletteAlpha = GetBitCount() != 24 && HasPaletteAlpha();
    const RGBQUAD background = m_info.transparentColor;
    auto composite = [&](int32_t x, int32_t y, BYTE* pixel) {
        // The plane value is scaled by alphaMaximum, then by the palette alpha. Plane 128, maximum
        // 255 and palette alpha 255 give a = 128, so red 200 over background red 0 becomes 200 *
        // 128 / 255 = 100.
        uint32_t a = m_alpha ? GetAlphaAt(x, y) * m_info.alphaMaximum / 255u : m_info.alphaMaximum;
        const RGBQUAD color = GetPixelRgba(x, y, true);
        if (paletteAlpha)
            a = color.rgbReserved * a / 255u;
        pixel[0] = static_cast<BYTE>((color.rgbBlue * a + background.rgbBlue * (255 - a)) / 255);
        pixel[1] = static_cast<BYTE>((color.rgbGreen * a + background.rgbGreen * (255 - a)) / 255);
        pixel[2] = static_cast<BYTE>((color.rgbRed * a + background.rgbRed * (255 - a)) / 255);
    };

    // 24-bit images are composited in place and then lose their alpha plane. Other depths are
    // rendered into a new 24-bit image, and a failed Create returns with this image unchanged.
    if (GetBitCount() == 24) {
        for (int32_t y = 0; y < GetHeight(); ++y) {
            BYTE* row = GetRowBits(static_cast<uint32_t>(y));
            for (int32_t x = 0; x < GetWidth(); ++x)
                composite(x, y, row + 3 * x);
        }
        DeleteAlphaPlane();
        return;
    }

    CCodecImage flat(GetFormatId());
    flat.CopyInfoFrom(*this);
    if (!flat.Create(GetWidth(), GetHeight(), 24, GetFormatId()))
        return;
    flat.CopyResolutionFrom(*this);
    for (int32_t y = 0; y < GetHeight(); ++y) {
        BYTE* row = flat.GetRowBits(static_cast<uint32_t>(y));
        for (int32_t x = 0; x < GetWidth(); ++x)
            composite(x, y, row + 3 * x);
    }
    TakeOver(flat);
}

bool CCodecImage::SplitAlpha(CCodecImage* destination)
{
    if (!destination || !m_block || !m_alpha)
        return false;
    CCodecImage plane(GetFormatId());
    if (!MakeGreyImage(plane))
        return false;
    // The alpha plane has no row padding, so its row y starts at y * width; the grey image's rows
    // are copied one at a time.
    for (int32_t y = 0; y < GetHeight(); ++y)
        std::memcpy(plane.GetRowBits(static_cast<uint32_t>(y)), m_alpha + static_cast<size_t>(y) * GetWidth(),
                    static_cast<size_t>(GetWidth()));
    return destination->TakeOver(plane);
}

bool CCodecImage::SplitPaletteAlpha(CCodecImage* destination)
{
    if (!destination || !m_block || !HasPaletteAlpha())
        return false;
    CCodecImage plane(GetFormatId());
    if (!MakeGreyImage(plane))
        return false;
    for (int32_t y = 0; y < GetHeight(); ++y) {
        BYTE* row = plane.GetRowBits(static_cast<uint32_t>(y));
        for (int32_t x = 0; x < GetWidth(); ++x)
            row[x] = GetPixelRgba(x, y, true).rgbReserved;
    }
    return destination->TakeOver(plane);
}

// Bresenham line: the longer axis steps every time, the other when the accumulator reaches the count.
void CCodecImage::PlotLine(int32_t startX, int32_t endX, int32_t startY, int32_t endY, RGBQUAD color, bool setAlpha)
{
    if (!m_block)
        return;
    const int64_t dx = std::llabs(static_cast<int64_t>(endX) - startX);
    const int64_t dy = std::llabs(static_cast<int64_t>(endY) - startY);
    const int64_t stepX = endX < startX ? -1 : 1;
    const int64_t stepY = endY < startY ? -1 : 1;
    const bool alongX = dx >= dy;
    const int64_t count = alongX ? dx : dy;
    const int64_t shorter = alongX ? dy : dx;
    // The argument order is both x values, then both y values. The accumulator starts at half the
    // count so that side steps fall midway. From (0, 0) to (5, 2): count 5 and shorter 2 give
    // (0,0) (1,0) (2,1) (3,1) (4,2) (5,2), both ends included.
    int64_t accumulator = count / 2;
    int64_t x = startX;
    int64_t y = startY;
    for (int64_t i = 0; i <= count; ++i) {
        SetPixelRgba(static_cast<int32_t>(x), static_cast<int32_t>(y), color, setAlpha);
        accumulator += shorter;
        if (alongX)
            x += stepX;
        else
            y += stepY;
        if (accumulator >= count) {
            if (alongX)
                y += stepY;
            else
                x += stepX;
            accumulator -= count;
        }
    }
}

void CCodecImage::PlotLine(int32_t startX, int32_t endX, int32_t startY, int32_t endY, COLORREF color)
{
    // Converts the COLORREF and never sets alpha.
    PlotLine(startX, endX, startY, endY, RgbToRgbQuad(color), false);
}
