// Palette, pixel and alpha-plane access of CCodecImage, and the row cursor.
#include "codec/CodecImage.h"

#include <algorithm>
#include <cstring>

namespace {

// The palette starts immediately after the BITMAPINFOHEADER at the front of m_block, so this size
// is the palette's byte offset in that block.
constexpr uint32_t kHeaderSize = sizeof(BITMAPINFOHEADER);

// All four bytes are compared, rgbReserved included; GetPixelRgba without alpha fills rgbReserved
// from m_info.transparentColor, so for a 24-bit colour-key test that byte always matches and only
// red, green and blue decide.
bool SameQuad(RGBQUAD a, RGBQUAD b)
{
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed &&
           a.rgbReserved == b.rgbReserved;
}

// Arguments come in red, green, blue order, but RGBQUAD stores blue first; the fourth byte lands
// in rgbReserved.
RGBQUAD MakeQuad(BYTE red, BYTE green, BYTE blue, BYTE fourth)
{
    RGBQUAD quad;
    quad.rgbBlue = blue;
    quad.rgbGreen = green;
    quad.rgbRed = red;
    quad.rgbReserved = fourth;
    return quad;
}

} // namespace

// The reserved byte is set to 0, since COLORREF carries no fourth channel.
RGBQUAD RgbToRgbQuad(COLORREF color)
{
    return MakeQuad(GetRValue(color), GetGValue(color), GetBValue(color), 0);
}

// rgbReserved is dropped.
COLORREF RgbQuadToRgb(RGBQUAD color)
{
    return RGB(color.rgbRed, color.rgbGreen, color.rgbBlue);
}

uint8_t ColorLuminance(RGBQUAD color)
{
    // The weights 117 + 601 + 306 sum to 1024, so the shift by 10 divides by their total: white
    // gives 255 * 1024 >> 10 = 255, and pure red gives 255 * 306 = 78030 >> 10 = 76; rgbReserved
    // plays no part.
    return static_cast<uint8_t>((color.rgbBlue * 117 + color.rgbGreen * 601 + color.rgbRed * 306) >> 10);
}

int CompareColorLuminance(const void* a, const void* b)
{
    // A comparator for qsort-style sorting of RGBQUAD arrays by ascending luminance; both values
    // are 0 to 255, so the difference cannot overflow.
    return ColorLuminance(*static_cast<const RGBQUAD*>(a)) - ColorLuminance(*static_cast<const RGBQUAD*>(b));
}

// ---- palette

RGBQUAD* CCodecImage::GetPaletteData()
{
    // Only palettised images have biClrUsed above zero; direct-colour images get null here.
    if (!m_block || m_header.biClrUsed == 0)
        return nullptr;
    // The caller may write entries through the returned pointer, so the cached nearest-colour
    // result is dropped first; the const overload below does not do this.
    InvalidateNearestColor();
    return reinterpret_cast<RGBQUAD*>(m_block + kHeaderSize);
}

const RGBQUAD* CCodecImage::GetPaletteData() const
{
    if (!m_block || m_header.biClrUsed == 0)
        return nullptr;
    return reinterpret_cast<const RGBQUAD*>(m_block + kHeaderSize);
}

RGBQUAD CCodecImage::GetPaletteEntry(uint32_t index) const
{
    const RGBQUAD* palette = GetPaletteData();
    // An index past biClrUsed, or a missing palette, yields all-zero black rather than failing.
    if (!palette || index >= m_header.biClrUsed)
        return MakeQuad(0, 0, 0, 0);
    return palette[index];
}

// Any null out-pointer is skipped, so callers can ask for a single channel; false means there is
// no palette or the index is out of range.
bool CCodecImage::GetPaletteEntryRgb(uint32_t index, BYTE* red, BYTE* green, BYTE* blue) const
{
    const RGBQUAD* palette = GetPaletteData();
    if (!palette || index >= m_header.biClrUsed)
        return false;
    if (red)
        *red = palette[index].rgbRed;
    if (green)
        *green = palette[index].rgbGreen;
    if (blue)
        *blue = palette[index].rgbBlue;
    return true;
}

void CCodecImage::SetPaletteEntry(uint32_t index, BYTE red, BYTE green, BYTE blue, BYTE fourth)
{
    SetPaletteEntry(index, MakeQuad(red, green, blue, fourth));
}

// Out-of-range indices are ignored silently.
void CCodecImage::SetPaletteEntry(uint32_t index, RGBQUAD color)
{
    RGBQUAD* palette = GetPaletteData();
    if (palette && index < m_header.biClrUsed)
        palette[index] = color;
}

void CCodecImage::SetPaletteEntry(uint32_t index, COLORREF color)
{
    SetPaletteEntry(index, RgbToRgbQuad(color));
}

void CCodecImage::SetPaletteEntries(const RGBQUAD* entries, uint32_t count)
{
    RGBQUAD* palette = GetPaletteData();
    if (!entries || !palette)
        return;
    // Copies min(count, biClrUsed) entries: surplus input is ignored, and a short input leaves the
    // remaining entries as they were.
    std::memcpy(palette, entries, std::min<uint32_t>(count, m_header.biClrUsed) * sizeof(RGBQUAD));
}

// Input is packed red, green, blue, three bytes per entry; rgbReserved of each entry is left
// untouched.
void CCodecImage::SetPaletteFromTriples(const BYTE* triples, uint32_t count)
{
    RGBQUAD* palette = GetPaletteData();
    if (!triples || !palette)
        return;
    const uint32_t n = std::min<uint32_t>(count, m_header.biClrUsed);
    for (uint32_t i = 0; i < n; ++i) {
        palette[i].rgbRed = triples[3 * i];
        palette[i].rgbGreen = triples[3 * i + 1];
        palette[i].rgbBlue = triples[3 * i + 2];
    }
}

void CCodecImage::SetPaletteFromChannels(uint32_t count, const BYTE* red, const BYTE* green, const BYTE* blue)
{
    RGBQUAD* palette = GetPaletteData();
    if (!red || !palette)
        return;
    // A missing green channel falls back to red, and a missing blue to green, so passing only red
    // builds a grey palette.
    if (!green)
        green = red;
    if (!blue)
        blue = green;
    const uint32_t n = std::min<uint32_t>(count, m_header.biClrUsed);
    for (uint32_t i = 0; i < n; ++i) {
        palette[i].rgbRed = red[i];
        palette[i].rgbGreen = green[i];
        palette[i].rgbBlue = blue[i];
    }
}

void CCodecImage::SetGreyPalette()
{
    RGBQUAD* palette = GetPaletteData();
    // At least two entries are needed, because the step divides by biClrUsed - 1.
    if (!palette || m_header.biClrUsed < 2)
        return;
    // Integer step: 256 entries give 1 (0..255), 16 give 17 (0..255), and 3 give 127 (0, 127,
    // 254).
    const uint32_t step = 255 / (m_header.biClrUsed - 1);
    for (uint32_t i = 0; i < m_header.biClrUsed; ++i) {
        const BYTE grey = static_cast<BYTE>(i * step);
        palette[i].rgbBlue = grey;
        palette[i].rgbGreen = grey;
        palette[i].rgbRed = grey;
    }
}

// Entry i must hold grey level i exactly, so each index equals its own grey value; a 256-entry
// SetGreyPalette result passes, while a 16-entry one (0, 17, 34...) does not.
bool CCodecImage::HasGreyPalette() const
{
    const RGBQUAD* palette = GetPaletteData();
    if (!palette)
        return false;
    for (uint32_t i = 0; i < m_header.biClrUsed; ++i) {
        if (palette[i].rgbBlue != i || palette[i].rgbGreen != i || palette[i].rgbRed != i)
            return false;
    }
    return true;
}

// Swapping two entries and then remapping every pixel that used either index leaves the visible
// image unchanged; equal or out-of-range indices do nothing.
void CCodecImage::SwapPaletteIndices(uint8_t a, uint8_t b)
{
    RGBQUAD* palette = GetPaletteData();
    if (!palette || a >= m_header.biClrUsed || b >= m_header.biClrUsed || a == b)
        return;
    std::swap(palette[a], palette[b]);
    // Every pixel is read once, so the cost grows with width times height.
    for (int32_t y = 0; y < m_header.biHeight; ++y) {
        for (int32_t x = 0; x < m_header.biWidth; ++x) {
            const uint8_t index = GetPixelPaletteIndex(x, y);
            if (index == a)
                SetPixelPaletteIndex(x, y, b);
            else if (index == b)
                SetPixelPaletteIndex(x, y, a);
        }
    }
}

void CCodecImage::BlendPaletteWithColor(COLORREF color, uint32_t percent)
{
    RGBQUAD* palette = GetPaletteData();
    if (!palette)
        return;
    // Percent is clamped to 100: 0 leaves entries unchanged and 100 replaces them. For example,
    // blue 200 blended with blue 100 at 25 gives (200 * 75 + 100 * 25) / 100 = 175; rgbReserved is
    // kept.
    percent = std::min<uint32_t>(percent, 100);
    const uint32_t keep = 100 - percent;
    for (uint32_t i = 0; i < m_header.biClrUsed; ++i) {
        palette[i].rgbBlue = static_cast<BYTE>((palette[i].rgbBlue * keep + GetBValue(color) * percent) / 100);
        palette[i].rgbGreen = static_cast<BYTE>((palette[i].rgbGreen * keep + GetGValue(color) * percent) / 100);
        palette[i].rgbRed = static_cast<BYTE>((palette[i].rgbRed * keep + GetRValue(color) * percent) / 100);
    }
}

void CCodecImage::SetImportantColorCount(uint32_t count)
{
    // Zero or more than 256 stores 0, which FindNearestPaletteIndex reads as "search all biClrUsed
    // entries".
    if (count == 0 || count > 256) {
        m_header.biClrImportant = 0;
        return;
    }
    // The count is capped by bit depth; any depth other than 1, 4 or 8 returns without changing
    // the header or the cache.
    switch (m_header.biBitCount) {
    case 1:
        m_header.biClrImportant = std::min<uint32_t>(count, 2);
        break;
    case 4:
        m_header.biClrImportant = std::min<uint32_t>(count, 16);
        break;
    case 8:
        m_header.biClrImportant = count;
        break;
    default:
        return;
    }
    // The nearest-colour search looks at the important entries only.
    InvalidateNearestColor();
}

void CCodecImage::SetStandardPalette()
{
    // The twenty static colours of the Windows default palette: ten at the start, ten at the end.
    static const BYTE kStaticLow[10][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                           {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                           {192, 220, 192}, {166, 202, 240}};
    static const BYTE kStaticHigh[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                                            {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                                            {0, 255, 255},   {255, 255, 255}};
    static const BYTE kSixteen[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                         {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                         {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                         {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

    // No check against biClrUsed follows: 4 bits writes entries 0 to 15 and 8 bits writes 0 to
    // 255, so the palette must hold that many entries.
    RGBQUAD* palette = GetPaletteData();
    if (!palette)
        return;
    if (m_header.biBitCount == 4) {
        for (uint32_t i = 0; i < 16; ++i)
            palette[i] = MakeQuad(kSixteen[i][0], kSixteen[i][1], kSixteen[i][2], 0);
    } else if (m_header.biBitCount == 8) {
        // The low statics fill entries 0 to 9 and the high statics fill 246 to 255.
        for (uint32_t i = 0; i < 10; ++i) {
            palette[i] = MakeQuad(kStaticLow[i][0], kStaticLow[i][1], kStaticLow[i][2], 0);
            palette[246 + i] = MakeQuad(kStaticHigh[i][0], kStaticHigh[i][1], kStaticHigh[i][2], 0);
        }
        // Entries 10 to 225: a 6 x 6 x 6 colour cube; 226 to 245: a grey ramp.
        uint32_t entry = 10;
        // 6 * 6 * 6 = 216 entries fill 10 to 225, each channel stepping through 0, 51, 102, 153,
        // 204, 255.
        for (uint32_t r = 0; r < 6; ++r)
            for (uint32_t g = 0; g < 6; ++g)
                for (uint32_t b = 0; b < 6; ++b)
                    palette[entry++] = MakeQuad(static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51),
                                                static_cast<BYTE>(b * 51), 0);
        // Twenty greys fill 226 to 245, from 12 up to 12 + 19 * 12 = 240.
        for (uint32_t i = 0; entry < 246; ++i, ++entry) {
            const BYTE grey = static_cast<BYTE>(12 + i * 12);
            palette[entry] = MakeQuad(grey, grey, grey, 0);
        }
    }
}

// Resets rgbReserved, the per-entry fourth byte, to zero.
void CCodecImage::ClearPaletteAlpha()
{
    RGBQUAD* palette = GetPaletteData();
    if (!palette)
        return;
    for (uint32_t i = 0; i < m_header.biClrUsed; ++i)
        palette[i].rgbReserved = 0;
}

// True as soon as any entry has a nonzero rgbReserved.
bool CCodecImage::HasPaletteAlpha() const
{
    const RGBQUAD* palette = GetPaletteData();
    if (!palette)
        return false;
    for (uint32_t i = 0; i < m_header.biClrUsed; ++i) {
        if (palette[i].rgbReserved != 0)
            return true;
    }
    return false;
}

// ---- pixels

const BYTE* CCodecImage::PixelByteAddress(int32_t x, int32_t y) const
{
    // Row offset is y times the padded row width, plus x * bitCount / 8 bytes: at 4 bits x = 5
    // lands in byte 2, and at 1 bit x = 13 in byte 1. Callers pick the nibble or bit themselves
    // and must bound x and y first.
    return m_pixels + static_cast<size_t>(y) * m_info.rowWidth +
           static_cast<size_t>(x) * m_header.biBitCount / 8;
}

uint8_t CCodecImage::GetPixelPaletteIndex(int32_t x, int32_t y) const
{
    // Direct-colour images have no indices, so 0 is returned.
    if (!m_block || m_header.biClrUsed == 0)
        return 0;
    // Outside the image, the transparent index is returned when one is set; otherwise the first
    // byte of the pixel buffer is returned as is.
    if (!ContainsPoint(x, y)) {
        if (m_info.transparentIndex != -1)
            return static_cast<uint8_t>(m_info.transparentIndex);
        return m_pixels[0];
    }
    const BYTE byte = *PixelByteAddress(x, y);
    switch (m_header.biBitCount) {
    case 8:
        return byte;
    case 4:
        // Even x is in the high nibble and odd x in the low one: byte 0xA7 gives 10 for x = 2 and
        // 7 for x = 3.
        return (x & 1) ? (byte & 0x0F) : static_cast<uint8_t>(byte >> 4);
    case 1:
        // The leftmost pixel is in the top bit: x = 10 reads bit 7 - 2 = 5.
        return static_cast<uint8_t>((byte >> (7 - (x & 7))) & 1);
    default:
        return 0;
    }
}

RGBQUAD CCodecImage::GetPixelRgba(int32_t x, int32_t y, bool withAlpha) const
{
    // Out of range: with a transparent index, palettised images return that entry and deeper
    // images the stored colour; otherwise an allocated image returns pixel (0, 0) with its alpha,
    // and an empty one returns the stored transparent colour.
    if (!m_block || !ContainsPoint(x, y)) {
        if (m_info.transparentIndex != -1) {
            if (m_header.biBitCount < 24)
                return GetPaletteEntry(static_cast<uint32_t>(m_info.transparentIndex));
            return m_info.transparentColor;
        }
        if (m_block)
            return GetPixelRgba(0, 0, true);
        return m_info.transparentColor;
    }

    RGBQUAD color;
    // Palettised pixels go through their index; direct pixels are read as blue, green, red bytes,
    // with rgbReserved taken from the transparent colour.
    if (m_header.biClrUsed != 0) {
        color = GetPaletteEntry(GetPixelPaletteIndex(x, y));
    } else {
        const BYTE* pixel = PixelByteAddress(x, y);
        color = MakeQuad(pixel[2], pixel[1], pixel[0], m_info.transparentColor.rgbReserved);
    }
    // The alpha plane overrides rgbReserved only when asked for and when the plane exists.
    if (withAlpha && m_alpha)
        color.rgbReserved = GetAlphaAt(x, y);
    return color;
}

uint8_t CCodecImage::GetPixelLuminance(int32_t x, int32_t y) const
{
    return ColorLuminance(GetPixelRgba(x, y, true));
}

void CCodecImage::SetPixelPaletteIndex(int32_t x, int32_t y, uint8_t index)
{
    if (!m_block || m_header.biClrUsed == 0 || !ContainsPoint(x, y))
        return;
    // PixelByteAddress is const; the buffer it points into is the image's own writable pixel
    // memory.
    BYTE* byte = const_cast<BYTE*>(PixelByteAddress(x, y));
    switch (m_header.biBitCount) {
    case 8:
        *byte = index;
        break;
    case 4:
        // The other nibble of the shared byte is preserved: writing 5 at odd x into 0xA7 gives
        // 0xA5.
        if (x & 1)
            *byte = static_cast<BYTE>((*byte & 0xF0) | (index & 0x0F));
        else
            *byte = static_cast<BYTE>((*byte & 0x0F) | ((index & 0x0F) << 4));
        break;
    case 1: {
        // Only bit 0 of the index is stored; x = 10 gives the mask 0x80 >> 2 = 0x20.
        const BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
        *byte = (index & 1) ? static_cast<BYTE>(*byte | mask) : static_cast<BYTE>(*byte & ~mask);
        break;
    }
    default:
        break;
    }
}

void CCodecImage::SetPixelRgba(int32_t x, int32_t y, RGBQUAD color, bool setAlpha)
{
    if (!m_block || !ContainsPoint(x, y))
        return;
    // Palettised targets store the nearest entry instead; setAlpha is not honoured on this path.
    if (m_header.biClrUsed != 0) {
        SetPixelPaletteIndex(x, y, FindNearestPaletteIndex(color));
        return;
    }
    // Among direct-colour depths only 24 bits is written; the others are ignored.
    if (m_header.biBitCount != 24)
        return;
    BYTE* pixel = const_cast<BYTE*>(PixelByteAddress(x, y));
    pixel[0] = color.rgbBlue;
    pixel[1] = color.rgbGreen;
    pixel[2] = color.rgbRed;
    // SetAlphaAt does nothing when there is no alpha plane, so this needs no check.
    if (setAlpha)
        SetAlphaAt(x, y, color.rgbReserved);
}

void CCodecImage::SetPixelRgba(int32_t x, int32_t y, COLORREF color)
{
    // The COLORREF overload never touches alpha.
    SetPixelRgba(x, y, RgbToRgbQuad(color), false);
}

uint8_t CCodecImage::FindNearestPaletteIndex(RGBQUAD color)
{
    // The const GetPaletteData is used so this lookup does not invalidate the cache it is about to
    // consult.
    const RGBQUAD* palette = static_cast<const CCodecImage*>(this)->GetPaletteData();
    if (!palette)
        return 0;
    // A one-entry cache: repeating the last colour returns the last answer. The match covers all
    // four bytes, although the search itself ignores rgbReserved.
    if (m_info.nearestValid && m_info.nearestColor.rgbBlue == color.rgbBlue &&
        m_info.nearestColor.rgbGreen == color.rgbGreen && m_info.nearestColor.rgbRed == color.rgbRed &&
        m_info.nearestColor.rgbReserved == color.rgbReserved)
        return m_info.nearestIndex;

    // The search is limited to the important entries when biClrImportant is set, capped at
    // biClrUsed.
    uint32_t count = m_header.biClrImportant != 0 ? m_header.biClrImportant : m_header.biClrUsed;
    count = std::min<uint32_t>(count, m_header.biClrUsed);
    // 200000 exceeds the largest possible squared distance, 3 * 255 * 255 = 195075, so entry 0
    // always becomes the first best; with strict less-than, ties keep the lowest index.
    int32_t best = 200000;
    uint8_t bestIndex = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t db = palette[i].rgbBlue - color.rgbBlue;
        const int32_t dg = palette[i].rgbGreen - color.rgbGreen;
        const int32_t dr = palette[i].rgbRed - color.rgbRed;
        const int32_t distance = db * db + dg * dg + dr * dr;
        if (distance < best) {
            best = distance;
            bestIndex = static_cast<uint8_t>(i);
            // An exact match cannot be beaten, so the search stops.
            if (distance == 0)
                break;
        }
    }
    m_info.nearestColor = color;
    m_info.nearestIndex = bestIndex;
    m_info.nearestValid = true;
    return bestIndex;
}

// Only direct-colour rows are swapped. Bytes 0 and 2 of each whole three-byte group within
// min(length, rowWidth) are exchanged: with n = 10, groups start at 0, 3 and 6, and byte 9 is left
// alone.
void CCodecImage::SwapRedBlue(BYTE* buffer, uint32_t length) const
{
    if (!buffer || m_header.biClrUsed != 0)
        return;
    const uint32_t n = std::min(length, m_info.rowWidth);
    for (uint32_t i = 0; i + 3 <= n; i += 3)
        std::swap(buffer[i], buffer[i + 2]);
}

RGBQUAD CCodecImage::GetTransparentColor() const
{
    // Palettised images report their transparent entry; otherwise the stored colour is returned.
    if (m_header.biBitCount < 24 && m_info.transparentIndex != -1)
        return GetPaletteEntry(static_cast<uint32_t>(m_info.transparentIndex));
    return m_info.transparentColor;
}

bool CCodecImage::IsTransparentAt(int32_t x, int32_t y) const
{
    if (!m_block)
        return false;
    // An index or colour key takes precedence; the alpha plane is consulted only when no
    // transparent index is set.
    if (m_info.transparentIndex >= 0) {
        if (m_header.biClrUsed != 0)
            return GetPixelPaletteIndex(x, y) == m_info.transparentIndex;
        if (m_header.biBitCount == 24)
            return SameQuad(GetPixelRgba(x, y, false), m_info.transparentColor);
        return false;
    }
    // Alpha 0 counts as transparent; any other value does not.
    if (m_alpha)
        return GetAlphaAt(x, y) == 0;
    return false;
}

// ---- alpha plane

bool CCodecImage::CreateAlphaPlane()
{
    // Idempotent: an existing plane is kept with its contents.
    if (!m_alpha) {
        // The plane is sized by the image it belongs to; a view owns nothing, so it cannot take one.
        if (!m_block || m_sharedSource)
            return false;
        // One byte per pixel, indexed x + y * width by SetAlphaAt and GetAlphaAt, with no row
        // padding.
        const size_t size = PixelCount();
        if (size == 0)
            return false;
        // nothrow turns an allocation failure into a false return instead of an exception.
        m_alpha = new (std::nothrow) BYTE[size];
        if (!m_alpha)
            return false;
        // A new plane starts fully opaque.
        std::memset(m_alpha, 255, size);
    }
    return true;
}

void CCodecImage::DeleteAlphaPlane()
{
    // A view does not own its plane, so it neither frees it nor clears its pointer.
    if (m_sharedSource)
        return;
    delete[] m_alpha;
    m_alpha = nullptr;
}

void CCodecImage::SetAlphaAt(int32_t x, int32_t y, uint8_t value)
{
    // Out-of-range writes, and writes without a plane, are dropped.
    if (m_alpha && ContainsPoint(x, y))
        m_alpha[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_header.biWidth)] = value;
}

uint8_t CCodecImage::GetAlphaAt(int32_t x, int32_t y) const
{
    // With no plane, or outside the image, 0 is returned.
    if (!m_alpha || !ContainsPoint(x, y))
        return 0;
    return m_alpha[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_header.biWidth)];
}

void CCodecImage::ClearAlpha()
{
    // Every pixel becomes transparent as IsTransparentAt reads it.
    FillAlpha(0);
}

void CCodecImage::FillAlpha(uint8_t value)
{
    if (m_alpha)
        std::memset(m_alpha, value, PixelCount());
}

void CCodecImage::InvertAlpha()
{
    if (!m_alpha)
        return;
    const size_t size = PixelCount();
    // Bitwise not maps each value v to 255 - v.
    for (size_t i = 0; i < size; ++i)
        m_alpha[i] = static_cast<BYTE>(~m_alpha[i]);
}

bool CCodecImage::CopyAlphaFrom(const CCodecImage& other)
{
    // Copying from itself needs no work; it succeeds exactly when a plane exists.
    if (&other == this)
        return m_alpha != nullptr;
    if (!other.m_alpha || other.GetWidth() != GetWidth() || other.GetHeight() != GetHeight())
        return false;
    // Creates the plane if missing, which fails for a view or a zero-sized image; an existing
    // plane is simply overwritten.
    if (!CreateAlphaPlane())
        return false;
    std::memcpy(m_alpha, other.m_alpha, PixelCount());
    // The recorded alpha maximum travels with the data.
    m_info.alphaMaximum = other.m_info.alphaMaximum;
    return true;
}

bool CCodecImage::AlphaFromGray(const CCodecImage& other)
{
    // The source's identity grey palette makes each pixel byte equal its grey level, so those
    // bytes are used as alpha values directly.
    if (!other.HasGreyPalette() || other.GetWidth() != GetWidth() || other.GetHeight() != GetHeight())
        return false;
    if (!CreateAlphaPlane())
        return false;
    const size_t width = static_cast<size_t>(GetWidth());
    // Copied row by row because source rows are padded to the row width, while plane rows are
    // exactly width bytes.
    for (int32_t y = 0; y < GetHeight(); ++y)
        std::memcpy(m_alpha + static_cast<size_t>(y) * width, other.GetRowBits(static_cast<uint32_t>(y)), width);
    return true;
}

// ---- row cursor

CPixelRowIterator::CPixelRowIterator(CCodecImage* image)
    : m_column(0), m_rowIndex(0), m_columnStep(0), m_rowStep(0),
      m_row(image ? image->GetRowBits(0) : nullptr), m_image(image)
{
}

void CPixelRowIterator::SetRowIndex(int32_t row)
{
    // An invalid row nulls m_row but keeps m_rowIndex, so a later MoveDown resumes from the last
    // valid row.
    if (!m_image || row < 0 || row >= m_image->GetHeight()) {
        // No row there: nothing may be read or written through the cursor until it is placed again.
        m_row = nullptr;
        return;
    }
    m_rowIndex = row;
    m_row = m_image->GetRowBits(static_cast<uint32_t>(row));
}

// Returns null when the row is out of range.
BYTE* CPixelRowIterator::GetRowAt(int32_t row)
{
    SetRowIndex(row);
    return m_row;
}

void CPixelRowIterator::MoveToTop()
{
    // Places the cursor at index height - 1, where MoveDown starts; without an image, -1 nulls the
    // cursor.
    SetRowIndex(m_image ? m_image->GetHeight() - 1 : -1);
}

bool CPixelRowIterator::MoveDown()
{
    // At row 0 it returns false and stays on row 0.
    if (!m_image || m_rowIndex - 1 < 0)
        return false;
    --m_rowIndex;
    m_row = m_image->GetRowBits(static_cast<uint32_t>(m_rowIndex));
    return true;
}

void CPixelRowIterator::StoreRow(const BYTE* buffer, int32_t length)
{
    if (!m_row || !buffer || !m_image)
        return;
    const uint32_t rowWidth = m_image->GetRowWidth();
    // A negative or oversized length copies the whole row width: length 10 with width 12 copies
    // 10, and -1 copies 12.
    const uint32_t n = (length < 0 || static_cast<uint32_t>(length) > rowWidth) ? rowWidth
                                                                               : static_cast<uint32_t>(length);
    std::memcpy(m_row, buffer, n);
}

void CPixelRowIterator::LoadRow(BYTE* buffer, int32_t length) const
{
    // Unlike StoreRow, a zero or negative length copies nothing here.
    if (!m_row || !buffer || length <= 0 || !m_image)
        return;
    std::memcpy(buffer, m_row, std::min(static_cast<uint32_t>(length), m_image->GetRowWidth()));
}
