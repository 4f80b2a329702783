// The image object and the Windows graphics interface: global blocks, bitmap and icon handles, drawing into
// device contexts.
#include "codec/CodecDrawing.h"

#include "codec/BmpDecoder.h"
#include "codec/CodecGdi.h"
#include "codec/CodecMemoryStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

using codec_gdi::GdiObject;
using codec_gdi::GlobalLockGuard;
using codec_gdi::MemoryDc;
using codec_gdi::ScreenDc;
using codec_gdi::Selection;

namespace {

// Sizes in bytes of a bitmap file header, a plain info header and a core header;
// CreateFromDibHandle wraps a DIB in a file built from the first two.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCoreHeaderSize = 12;

// Bitmap headers are little-endian and may sit at any alignment, so values are put together byte
// by byte; the caller must supply 4 (or 2) readable bytes.
uint32_t ReadU32(const BYTE* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t ReadU16(const BYTE* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Least significant byte first, e.g. 1078 (0x436) is written as 36 04 00 00.
void PutU32(BYTE* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Where the pixels of a packed DIB start: after its header, the bit-field masks of a plain header and the
// colour table it declares.
uint64_t PackedDibPixelOffset(const BYTE* dib, size_t size)
{
    // Fewer than 4 bytes hold no header size; 0 then places the pixels right after the file
    // header.
    if (size < 4)
        return 0;
    const uint32_t headerSize = ReadU32(dib);
    if (headerSize == kCoreHeaderSize) {
        const uint32_t bits = size >= 12 ? ReadU16(dib + 10) : 0;
        // Core-header colour tables have 3-byte entries and always 2^bits of them, e.g. 8 bits
        // gives 12 + 256 * 3 = 780.
        return kCoreHeaderSize + (bits <= 8 ? (uint64_t{1} << bits) * 3 : 0);
    }
    // Too short for the full info header: the pixels are taken to follow the header size the DIB
    // claims.
    if (size < kInfoHeaderSize)
        return headerSize;
    const uint32_t bits = ReadU16(dib + 14);
    const uint32_t compression = ReadU32(dib + 16);
    const uint32_t colorsUsed = ReadU32(dib + 32);
    // Only a 40-byte header with BI_BITFIELDS at 16 or 32 bits is followed by three 4-byte masks;
    // longer headers get no extra bytes here.
    const uint64_t masks = headerSize == kInfoHeaderSize && compression == BI_BITFIELDS && (bits == 16 || bits == 32) ? 12 : 0;
    // 64-bit arithmetic, so even a colour count of 0xFFFFFFFF times 4 cannot wrap. Example: 8
    // bits, 40-byte header, colour count 0 gives 40 + 0 + 256 * 4 = 1064.
    const uint64_t entries = colorsUsed != 0 ? colorsUsed : (bits <= 8 ? (uint64_t{1} << bits) : 0);
    return headerSize + masks + entries * 4;
}

// Restores a DC's clip region, or its lack of one, on scope exit.
class ClipRestorer {
public:
    // The empty region only receives a copy of the clip; GetClipRgn returns 1 when the DC has a
    // clip region, 0 when it has none and -1 on error, and -1 is also kept when the region could
    // not be made, so the destructor then leaves the DC alone.
    explicit ClipRestorer(HDC dc) : m_dc(dc), m_saved(CreateRectRgn(0, 0, 0, 0))
    {
        m_state = m_saved ? GetClipRgn(dc, m_saved) : -1;
    }
    ~ClipRestorer()
    {
        // State 1 puts the saved copy back; state 0 selects null, which removes any clip added
        // meanwhile.
        if (m_state >= 0)
            SelectClipRgn(m_dc, m_state == 1 ? m_saved : nullptr);
        if (m_saved)
            DeleteObject(m_saved);
    }
    ClipRestorer(const ClipRestorer&) = delete;
    ClipRestorer& operator=(const ClipRestorer&) = delete;

private:
    HDC m_dc;
    HRGN m_saved;
    int m_state;
};

// Restores a DC's stretch mode on scope exit.
class StretchModeGuard {
public:
    // SetStretchBltMode returns the previous mode, or 0 on failure, in which case there is nothing
    // to restore.
    StretchModeGuard(HDC dc, int mode) : m_dc(dc), m_old(SetStretchBltMode(dc, mode)) {}
    ~StretchModeGuard()
    {
        if (m_old)
            SetStretchBltMode(m_dc, m_old);
    }
    StretchModeGuard(const StretchModeGuard&) = delete;
    StretchModeGuard& operator=(const StretchModeGuard&) = delete;

private:
    HDC m_dc;
    int m_old;
};

// Saturates 64-bit sums such as x + cx, e.g. 2000000000 + 500000000 becomes INT_MAX instead of
// wrapping negative.
int ClampToInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// m_block begins with a header that GDI reads as BITMAPINFO; m_header is the one kept current, so
// every path that hands m_block to GDI copies it in first.
void CCodecImage::SyncBlockHeader()
{
    if (m_block)
        std::memcpy(m_block, &m_header, sizeof(m_header));
}

HGLOBAL CCodecImage::CopyToGlobalMemory() const
{
    if (!m_block)
        return nullptr;
    // The global block gets the whole DIB, then its header is overwritten with m_header, so the
    // copy is current while this const object stays untouched; the caller owns the returned
    // handle.
    const uint32_t size = GetDibSize();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block)
        return nullptr;
    {
        GlobalLockGuard lock(block);
        if (lock.get()) {
            std::memcpy(lock.get(), m_block, size);
            std::memcpy(lock.get(), &m_header, sizeof(m_header));
            return block;
        }
    }
    // The lock's scope has ended here, so the block is freed unlocked.
    GlobalFree(block);
    return nullptr;
}

bool CCodecImage::CreateFromDibHandle(HGLOBAL block)
{
    if (m_sharedSource || !block)
        return false;
    const SIZE_T blockSize = GlobalSize(block);
    if (blockSize == 0)
        return false;
    GlobalLockGuard lock(block);
    if (!lock.get())
        return false;
    // The bitmap reader takes it as a file: a file header that points at the pixels, then the DIB, padded
    // to a whole info header so that a small core-header DIB is read too.
    const size_t dibSize = std::min<SIZE_T>(blockSize, std::numeric_limits<int32_t>::max() - kFileHeaderSize - kInfoHeaderSize);
    // At least 54 bytes, because the decoder reads the 14-byte file header and then a full 40-byte
    // info block in one read even for a 12-byte core header; the extra bytes are zero.
    const size_t fileSize = std::max<size_t>(kFileHeaderSize + dibSize, kFileHeaderSize + kInfoHeaderSize);
    std::unique_ptr<BYTE[]> file(new (std::nothrow) BYTE[fileSize]());
    if (!file) {
        SetLastErrorText("CCodecImage::Create can't allocate memory");
        return false;
    }
    file[0] = 'B';
    file[1] = 'M';
    PutU32(&file[2], static_cast<uint32_t>(fileSize));
    // Example: an 8-bit DIB with a 40-byte header and 256 colours gets 14 + 1064 = 1078, the
    // offset the decoder seeks to from the file start.
    const uint64_t pixelOffset = kFileHeaderSize + PackedDibPixelOffset(lock.get(), dibSize);
    // The decoder refuses seek targets beyond INT32_MAX, so a larger offset only leaves the pixels
    // unread.
    PutU32(&file[10], static_cast<uint32_t>(std::min<uint64_t>(pixelOffset, UINT32_MAX)));
    std::memcpy(&file[kFileHeaderSize], lock.get(), dibSize);

    // The stream reads from `file`, which lives until this method returns, past the decode.
    CMemoryImageStream stream(file.get(), static_cast<uint32_t>(fileSize));
    std::unique_ptr<CBmpCodec> codec(new (std::nothrow) CBmpCodec());
    if (!codec)
        return false;
    codec->CopyInfoFrom(*this);
    // Escape 0 makes Decode do the full decode: -1 would return only the dimensions and any other
    // value cancels.
    codec->SetEscape(0);
    bool decoded = false;
    // No exception from the decoder leaves this method; it counts as a failed decode.
    try {
        decoded = codec->Decode(&stream);
    } catch (...) {
        decoded = false;
    }
    if (!decoded) {
        SetLastErrorText(codec->GetLastErrorText());
        return false;
    }
    // Read before TakeOver and written back after it, so the object keeps its own escape value;
    // the format id is marked unknown because the source was a handle, not a file.
    const int32_t escape = GetEscape();
    if (!TakeOver(*codec))
        return false;
    m_info.formatId = CODEC_FORMAT_UNKNOWN;
    m_info.escape = escape;
    // A DIB without a resolution is taken as 96 DPI.
    if (m_header.biXPelsPerMeter == 0)
        SetHorizontalDpi(96);
    if (m_header.biYPelsPerMeter == 0)
        SetVerticalDpi(96);
    return true;
}

HBITMAP CCodecImage::CreateBitmapHandle(HDC dc)
{
    if (!m_block)
        return nullptr;
    // CreateDIBitmap and CreateDIBSection both read the colour table from the block, so its header
    // must match m_header.
    SyncBlockHeader();
    const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(m_block);
    if (dc)
        return CreateDIBitmap(dc, &m_header, CBM_INIT, m_pixels, info, DIB_RGB_COLORS);
    MemoryDc memory(nullptr);
    if (!memory.get())
        return nullptr;
    void* bits = nullptr;
    // Without a DC the result is a DIB section made on a MemoryDc; it has the same header, so the
    // pixels copy over byte for byte. The caller owns the returned handle.
    HBITMAP section = CreateDIBSection(memory.get(), info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section && bits)
        std::memcpy(bits, m_pixels, m_header.biSizeImage);
    return section;
}

bool CCodecImage::CreateFromBitmap(HBITMAP bitmap, HPALETTE palette)
{
    if (m_sharedSource || !bitmap)
        return false;
    BITMAP description = {};
    if (GetObjectA(bitmap, sizeof(description), &description) == 0)
        return false;
    // The image is sized from the bitmap's own width, height and bits per pixel before GetDIBits
    // fills it.
    if (!Create(description.bmWidth, description.bmHeight, description.bmBitsPixel, CODEC_FORMAT_UNKNOWN))
        return false;
    ScreenDc screen;
    if (!screen.get())
        return false;
    HPALETTE oldPalette = nullptr;
    if (palette) {
        oldPalette = SelectPalette(screen.get(), palette, FALSE);
        RealizePalette(screen.get());
    }
    // GetDIBits writes the pixels in the format the block's header describes, using the screen DC,
    // with the caller's palette realised in it when one is given; it returns the rows copied, 0 on
    // failure.
    const int rows = GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(m_header.biHeight), m_pixels,
                               reinterpret_cast<BITMAPINFO*>(m_block), DIB_RGB_COLORS);
    // The old palette goes back before the failure check, so the screen DC is left as found either
    // way.
    if (oldPalette)
        SelectPalette(screen.get(), oldPalette, FALSE);
    // GetDIBits rewrites the header in the block; the header field stays what the pixels are.
    SyncBlockHeader();
    InvalidateNearestColor();
    if (rows == 0) {
        SetLastErrorText("GetDIBits failed");
        return false;
    }
    return true;
}

bool CCodecImage::CreateFromIcon(HICON icon)
{
    if (m_sharedSource || !icon)
        return false;
    ICONINFO iconInfo = {};
    if (!GetIconInfo(icon, &iconInfo))
        return false;
    // GetIconInfo hands over copies of both bitmaps.
    GdiObject<HBITMAP> color(iconInfo.hbmColor);
    GdiObject<HBITMAP> mask(iconInfo.hbmMask);
    if (!color.get() || !CreateFromBitmap(color.get(), nullptr))
        return false;
    // Set mask bits (transparent) become alpha 0, clear bits alpha 255.
    CCodecImage maskImage;
    // Example: a set mask bit is white, grey 255, inverted to 0, and becomes alpha 0.
    if (!maskImage.CreateFromBitmap(mask.get(), nullptr) || !maskImage.ConvertToGrey() || !maskImage.InvertColors())
        return false;
    return AlphaFromGray(maskImage);
}

bool CCodecImage::DrawSampled(HDC dc, int x, int y, int cx, int cy, bool blend)
{
    RECT clipBox;
    const int clipKind = GetClipBox(dc, &clipBox);
    // An empty clip means nothing can show, which counts as success; only an error fails.
    if (clipKind == ERROR)
        return false;
    if (clipKind == NULLREGION)
        return true;
    const RECT target = {x, y, ClampToInt(int64_t{x} + cx), ClampToInt(int64_t{y} + cy)};
    RECT visible;
    if (!IntersectRect(&visible, &target, &clipBox))
        return true;
    const int w = visible.right - visible.left;
    const int h = visible.bottom - visible.top;

    BYTE* bits = nullptr;
    uint32_t stride = 0;
    GdiObject<HBITMAP> section(codec_gdi::CreateSection24(dc, w, h, &bits, &stride));
    if (!section.get())
        return false;
    // When blending, the section starts as a copy of what the DC shows under the visible part, so
    // skipped and partly transparent pixels mix with it; GdiFlush makes GDI finish that copy
    // before the loop reads the bits.
    if (blend) {
        MemoryDc memory(dc);
        if (!memory.get())
            return false;
        Selection selected(memory.get(), section.get());
        if (!selected.ok() || !BitBlt(memory.get(), 0, 0, w, h, dc, visible.left, visible.top, SRCCOPY))
            return false;
        GdiFlush();
    }

    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const bool sameSize = cx == width && cy == height;
    // Image pixels per target pixel. Example: width 100 drawn at cx 200 gives fx 0.5, and target
    // column 7 reads image column floor(3.5) = 3; the clamp below catches rounding and columns
    // left of x.
    const float fx = static_cast<float>(width) / static_cast<float>(cx);
    const float fy = static_cast<float>(height) / static_cast<float>(cy);
    // Image column of every section column, computed once.
    std::unique_ptr<int32_t[]> columns(new (std::nothrow) int32_t[static_cast<size_t>(w)]);
    if (!columns)
        return false;
    for (int j = 0; j < w; ++j) {
        const int64_t offset = int64_t{visible.left} + j - x;
        const int64_t column = sameSize ? offset : static_cast<int64_t>(std::floor(static_cast<float>(offset) * fx));
        columns[static_cast<size_t>(j)] = static_cast<int32_t>(std::clamp<int64_t>(column, 0, width - 1));
    }

    const uint32_t bitCount = GetBitCount();
    const RGBQUAD* palette = GetPaletteData();
    const bool paletteAlpha = m_info.paletteAlphaEnabled && palette;
    const int32_t transparentIndex = m_info.transparentIndex;
    const RGBQUAD transparent = m_info.transparentColor;
    const uint32_t alphaScale = uint32_t{m_info.alphaMaximum} + 1;
    for (int i = 0; i < h; ++i) {
        // i counts section rows from the bottom edge of the visible part.
        int64_t row;
        // The image rows are bottom-up. Example same size: height 50, y 10, visible.bottom 60, i 0
        // gives row 0, the bottom row. Stretched: height 50, cy 100, y 0, i 99 gives 50 - ceil(1 *
        // 0.5) = 49.
        if (sameSize)
            row = int64_t{height} + y - visible.bottom + i;
        else
            row = int64_t{height} - static_cast<int64_t>(std::ceil(static_cast<float>(int64_t{visible.bottom} - i - y) * fy));
        row = std::clamp<int64_t>(row, 0, height - 1);
        const BYTE* source = m_pixels + static_cast<size_t>(row) * m_info.rowWidth;
        // The alpha plane has one byte per pixel and `width` bytes per row, in the same row order
        // as the pixels.
        const BYTE* alphaRow = m_alpha ? m_alpha + static_cast<size_t>(row) * static_cast<size_t>(width) : nullptr;
        BYTE* out = bits + static_cast<size_t>(i) * stride;
        for (int j = 0; j < w; ++j, out += 3) {
            const int32_t column = columns[static_cast<size_t>(j)];
            BYTE blue;
            BYTE green;
            BYTE red;
            uint32_t weight = alphaRow ? alphaRow[column] : 255;
            // alphaMaximum scales every alpha: with alphaMaximum 127, alpha 255 becomes 255 * 128
            // / 256 = 127.
            weight = weight * alphaScale / 256;
            if (bitCount == 24) {
                const BYTE* pixel = source + 3 * column;
                blue = pixel[0];
                green = pixel[1];
                red = pixel[2];
                // A pixel of the transparent colour keeps whatever the section already holds at
                // that place.
                if (transparentIndex != -1 && blue == transparent.rgbBlue && green == transparent.rgbGreen &&
                    red == transparent.rgbRed)
                    continue;
            } else {
                uint32_t index;
                if (bitCount == 8)
                    index = source[column];
                else if (bitCount == 4)
                    index = (source[column / 2] >> (column % 2 == 0 ? 4 : 0)) & 0x0F;
                else
                    index = (source[column / 8] >> (7 - column % 8)) & 1;
                if (transparentIndex != -1 && static_cast<int32_t>(index) == transparentIndex)
                    continue;
                // An index at or beyond the palette's colour count draws black.
                const RGBQUAD entry = palette && index < GetColorsUsed() ? palette[index] : RGBQUAD{0, 0, 0, 0};
                blue = entry.rgbBlue;
                green = entry.rgbGreen;
                red = entry.rgbRed;
                if (paletteAlpha)
                    weight = weight * (uint32_t{entry.rgbReserved} + 1) / 256;
            }
            // Example blend: background 200, colour 100, weight 128 gives (200 * 127 + 128 * 100)
            // >> 8 = 149; weight 0 leaves the background.
            if (!blend || weight == 255) {
                out[0] = blue;
                out[1] = green;
                out[2] = red;
            } else if (weight != 0) {
                out[0] = static_cast<BYTE>((out[0] * (255 - weight) + weight * blue) >> 8);
                out[1] = static_cast<BYTE>((out[1] * (255 - weight) + weight * green) >> 8);
                out[2] = static_cast<BYTE>((out[2] * (255 - weight) + weight * red) >> 8);
            }
        }
    }

    // A positive height makes the section bottom-up, the order the row calculation above assumes;
    // it lands at the top-left of the visible part.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    return SetDIBitsToDevice(dc, visible.left, visible.top, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0,
                             static_cast<UINT>(h), bits, &info, DIB_RGB_COLORS) != 0;
}

bool CCodecImage::DrawToDc(HDC dc, int x, int y, int cx, int cy, const RECT* clip)
{
    if (!m_block || !dc || cx == 0 || cy == 0 || !m_info.drawingEnabled)
        return false;
    // A negative size means the image's own size; zero was refused above.
    if (cx < 0)
        cx = GetWidth();
    if (cy < 0)
        cy = GetHeight();

    // The caller's clip region comes back exactly as it was.
    std::unique_ptr<ClipRestorer> restorer;
    if (clip) {
        restorer.reset(new (std::nothrow) ClipRestorer(dc));
        if (!restorer)
            return false;
        IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
    }

    // Any transparency or alpha goes through per-pixel sampling with blending, whatever the size.
    if (m_info.transparentIndex != -1 || m_alpha || m_info.paletteAlphaEnabled)
        return DrawSampled(dc, x, y, cx, cy, true);
    if (cx == GetWidth() && cy == GetHeight()) {
        StretchModeGuard mode(dc, COLORONCOLOR);
        SyncBlockHeader();
        SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(cx), static_cast<DWORD>(cy), 0, 0, 0,
                          static_cast<UINT>(GetHeight()), m_pixels, reinterpret_cast<const BITMAPINFO*>(m_block),
                          DIB_RGB_COLORS);
        return true;
    }
    // A scaled image without transparency is sampled without blending; its result is not reported.
    DrawSampled(dc, x, y, cx, cy, false);
    return true;
}

bool CCodecImage::DrawTransparentToDc(HDC dc, int x, int y, int cx, int cy)
{
    if (!m_block || !dc || cx == 0 || cy == 0 || !m_info.drawingEnabled)
        return false;
    if (cx < 0)
        cx = GetWidth();
    if (cy < 0)
        cy = GetHeight();
    const int width = GetWidth();
    const int height = GetHeight();
    SyncBlockHeader();
    const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(m_block);
    StretchModeGuard mode(dc, COLORONCOLOR);
    if (m_info.transparentIndex == -1) {
        // Without a transparent index the image is simply stretched in.
        StretchDIBits(dc, x, y, cx, cy, 0, 0, width, height, m_pixels, info, DIB_RGB_COLORS, SRCCOPY);
        return true;
    }
    const RECT target = {x, y, ClampToInt(int64_t{x} + cx), ClampToInt(int64_t{y} + cy)};
    if (!RectVisible(dc, &target))
        return true;

    MemoryDc imageDc(dc);
    MemoryDc maskDc(dc);
    GdiObject<HBITMAP> image(CreateCompatibleBitmap(dc, width, height));
    GdiObject<HBITMAP> mask(CreateBitmap(width, height, 1, 1, nullptr));
    if (!imageDc.get() || !maskDc.get() || !image.get() || !mask.get())
        return false;
    Selection imageSelected(imageDc.get(), image.get());
    Selection maskSelected(maskDc.get(), mask.get());
    if (!imageSelected.ok() || !maskSelected.ok())
        return false;
    // The DIB is first rendered into a device-compatible bitmap so that the mask can be made from
    // device colours.
    SetDIBitsToDevice(imageDc.get(), 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), m_pixels, info, DIB_RGB_COLORS);
    // Pixels of the background colour become 1 in the mask, all others 0.
    const RGBQUAD key = GetTransparentColor();
    SetBkColor(imageDc.get(), RGB(key.rgbRed, key.rgbGreen, key.rgbBlue));
    BitBlt(maskDc.get(), 0, 0, width, height, imageDc.get(), 0, 0, SRCCOPY);

    // The mask reaches the colour DC through its text (0) and background (1) colours.
    const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    // XOR, AND with the mask, XOR again: where the mask is 1 (white) the destination becomes d ^ i
    // ^ i = d, unchanged; where it is 0 (black) it becomes 0 ^ i = i, the image pixel.
    StretchBlt(dc, x, y, cx, cy, imageDc.get(), 0, 0, width, height, SRCINVERT);
    StretchBlt(dc, x, y, cx, cy, maskDc.get(), 0, 0, width, height, SRCAND);
    StretchBlt(dc, x, y, cx, cy, imageDc.get(), 0, 0, width, height, SRCINVERT);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
    return true;
}

bool CCodecImage::StretchToDc(HDC dc, int x, int y, int cx, int cy, DWORD rop)
{
    if (!m_block || !dc)
        return false;
    StretchModeGuard mode(dc, COLORONCOLOR);
    SyncBlockHeader();
    // Stretches the whole image with the caller's raster operation; GDI's result is not checked.
    StretchDIBits(dc, x, y, cx, cy, 0, 0, GetWidth(), GetHeight(), m_pixels,
                  reinterpret_cast<const BITMAPINFO*>(m_block), DIB_RGB_COLORS, rop);
    return true;
}

bool CCodecImage::TileToDc(HDC dc, const RECT* rect)
{
    if (!m_block || !dc || !rect)
        return false;
    const int64_t width = GetWidth();
    const int64_t height = GetHeight();
    // 64-bit positions, so adding the image height near the end of the int range cannot wrap. Each
    // tile is drawn at full image size and clipped to the rectangle, so edge tiles are cut off.
    for (int64_t top = rect->top; top < rect->bottom; top += height) {
        for (int64_t left = rect->left; left < rect->right; left += width) {
            const RECT tile = {static_cast<LONG>(left), static_cast<LONG>(top),
                               static_cast<LONG>(std::min<int64_t>(left + width, rect->right)),
                               static_cast<LONG>(std::min<int64_t>(top + height, rect->bottom))};
            DrawToDc(dc, static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                     static_cast<int>(height), &tile);
        }
    }
    return true;
}

HBITMAP LoadImageBitmap(const char* path, uint8_t pngFirst)
{
    CCodecImage image;
    // A nonzero pngFirst gives PNG as the format hint, otherwise JPEG; the load result is not
    // checked, since CreateBitmapHandle returns null when the image has no block.
    image.LoadFile(path, pngFirst ? CODEC_FORMAT_PNG : CODEC_FORMAT_JPEG);
    return image.CreateBitmapHandle(nullptr);
}
