/*
 * Builds a new format of the requested size from an existing one, copying row by row the top-left
 * area both sizes share. Bits past the shared width are cleared in the colour and mask rows. The
 * mask's new area is optionally marked transparent.
 */
#include "image/FormatCanvas.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

void SetMaskBits(BYTE* row, int from, int to) {
    for (int x = from; x < to; ++x)
        row[x >> 3] = static_cast<BYTE>(row[x >> 3] | (0x80u >> (x & 7)));
}

} // namespace

CImageFormat* ResizeImageFormatCanvas(const CImageFormat* format, bool withMask, int width, int height,
                                      bool transparentMask) {
    const RasterRows source = GetColorRows(format);
    if (!source.Valid() || width <= 0 || height <= 0)
        return nullptr;
    // The unique_ptr deletes the new format on every failure return; release hands it to the
    // caller only at the end.
    std::unique_ptr<CImageFormat> result(CreateImageFormatLike(format, withMask, width, height, true));
    const RasterRows out = GetColorRows(result.get());
    if (!out.Valid() || out.width != width || out.height != height)
        return nullptr;
    const int shareWidth = std::min(width, source.width);
    const int shareHeight = std::min(height, source.height);
    // Whole bytes of the shared columns; bits past the old width in the last byte are row padding.
    const size_t colorBytes = (static_cast<size_t>(shareWidth) * source.bitCount + 7) / 8;
    // Example: 3 shared pixels at 4 bits make 12 bits, so colorBytes is 2 and tailBits 4. The mask
    // 0xFF00 >> 4 keeps the top four bits of the second byte and clears the source's fourth pixel.
    const int tailBits = static_cast<int>((static_cast<size_t>(shareWidth) * source.bitCount) % 8);
    for (int y = 0; y < shareHeight; ++y) {
        BYTE* row = out.Row(y);
        std::memcpy(row, source.Row(y), std::min(colorBytes, static_cast<size_t>(out.stride)));
        if (tailBits)
            row[colorBytes - 1] = static_cast<BYTE>(row[colorBytes - 1] & (0xFF00u >> tailBits));
    }
    const RasterRows sourceMask = GetMaskRows(format);
    const RasterRows outMask = GetMaskRows(result.get());
    if (outMask.Valid() && sourceMask.Valid()) {
        const size_t maskBytes = (static_cast<size_t>(shareWidth) + 7) / 8;
        // Mask rows hold 1 bit per pixel, most significant bit first. Every output row is visited,
        // so rows below the shared height can be set wholly transparent.
        for (int y = 0; y < height; ++y) {
            BYTE* row = outMask.Row(y);
            if (y < shareHeight) {
                std::memcpy(row, sourceMask.Row(y), maskBytes);
                // The byte that holds the last shared column may carry source bits beyond it.
                if (shareWidth % 8)
                    row[shareWidth >> 3] = static_cast<BYTE>(row[shareWidth >> 3] & (0xFF00u >> (shareWidth % 8)));
                if (transparentMask)
                    SetMaskBits(row, shareWidth, width);
            } else if (transparentMask) {
                SetMaskBits(row, 0, width);
            }
        }
    }
    result->m_hotSpotX = format->m_hotSpotX;
    result->m_hotSpotY = format->m_hotSpotY;
    result->m_colorCount = format->m_colorCount;
    return result.release();
}
