#include "image/IconImage.h"

#include "image/DibLayout.h"

#include <cstring>

namespace {

// Some writers leave the AND mask out of 32-bit images, whose alpha says it all: build the mask from
// alpha so the image has the layout every other icon image has. 8 when the block is not such an image.
int AddMaskFromAlpha(CImageFormat* format) {
    const BITMAPINFOHEADER* h = format->m_header;
    if (h->biBitCount != 32 || h->biHeight <= 0)
        return 8;
    BITMAPINFOHEADER colorOnly = *h;
    colorOnly.biHeight = h->biHeight / 2;
    DibBlockLayout layout;
    if (!CheckDibBlock(&colorOnly, format->m_blockSize, false, &layout))
        return 8;
    const uint32_t colorEnd = layout.headerSize + layout.colorTableSize + layout.colorBitsSize;
    const uint32_t maskRow = (static_cast<uint32_t>(h->biWidth) + 31) / 32 * 4;
    CImageFormat full;
    if (!full.AllocateBlock(colorEnd + maskRow * layout.colorRows))
        return 1;
    BYTE* dst = reinterpret_cast<BYTE*>(full.m_header);
    std::memcpy(dst, format->m_header, colorEnd);
    const BYTE* pixels = dst + layout.headerSize + layout.colorTableSize;
    BYTE* mask = dst + colorEnd;
    for (uint32_t y = 0; y < layout.colorRows; ++y) {
        for (uint32_t x = 0; x < static_cast<uint32_t>(h->biWidth); ++x) {
            if (pixels[y * layout.rowSize + 4 * x + 3] == 0)
                mask[y * maskRow + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    full.m_hotSpotX = format->m_hotSpotX;
    full.m_hotSpotY = format->m_hotSpotY;
    full.m_colorCount = format->m_colorCount;
    *format = full;
    return format->m_header ? 0 : 1;
}

} // namespace

int CheckIconImageBlock(CImageFormat* format) {
    if (!format || !format->m_header)
        return 1;
    if (format->m_blockSize < sizeof(BITMAPINFOHEADER))
        return 8;
    const BITMAPINFOHEADER* h = format->m_header;
    if (h->biBitCount == 16)
        return 13;
    if (h->biCompression != BI_RGB)
        return 14;
    // One check of header, dimensions, table and rows against the block; a negative height is refused.
    if (!IsValidDibHeader(h, format->m_blockSize, true))
        return 8;
    if (!CheckDibBlock(h, format->m_blockSize, true, nullptr))
        return AddMaskFromAlpha(format);
    return 0;
}

// Writers store the transparent pixels of 32-bit images as 0x00FFFFFF, which a working icon image takes for the
// inverse pixel. An image with any alpha is drawn by its alpha, so every alpha-0 pixel of it is transparent;
// in one without alpha the mask says which pixels are.
void TakeTransparentPixels(CImageFormat* format) {
    const BITMAPINFOHEADER* h = format->m_header;
    if (h->biBitCount != 32 || !format->m_colorBits || !format->m_mask || h->biHeight <= 0)
        return;
    const uint32_t width = static_cast<uint32_t>(h->biWidth);
    const uint32_t rows = static_cast<uint32_t>(h->biHeight / 2);
    const uint32_t maskRow = (width + 31) / 32 * 4;
    BYTE* pixels = format->m_colorBits;
    bool hasAlpha = false;
    for (uint32_t i = 0; i < width * rows && !hasAlpha; ++i)
        hasAlpha = pixels[4 * i + 3] != 0;
    for (uint32_t y = 0; y < rows; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            BYTE* p = pixels + 4 * (y * width + x);
            const bool masked = (format->m_mask[y * maskRow + x / 8] & (0x80 >> (x % 8))) != 0;
            if (p[3] == 0 && (hasAlpha || masked))
                std::memset(p, 0, 4);
        }
    }
}
