// Test-side clipboard writer: puts CF_DIB, CF_BITMAP and the mask format on the clipboard the way the
// editor's copy does, so that the reader can be tried against real clipboard data.
#pragma once

#include "image/ClipboardReader.h"
#include "image/WinApi.h"

#include <cstring>
#include <vector>

namespace clipboard_writer {

// A moveable, zero-initialised block holding the bytes; null when it cannot be made.
inline HGLOBAL MakeBlock(const void* bytes, size_t size, size_t blockSize) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, blockSize);
    if (!block)
        return nullptr;
    if (void* p = GlobalLock(block)) {
        std::memcpy(p, bytes, size < blockSize ? size : blockSize);
        GlobalUnlock(block);
        return block;
    }
    GlobalFree(block);
    return nullptr;
}

// A bitmap compatible with the screen showing top-down 0x00RRGGBB pixels.
inline HBITMAP MakeScreenBitmap(const std::vector<uint32_t>& pixels, int width, int height) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    if (bitmap)
        SetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                  reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// The mask format's block for top-down flags (true = white, a transparent or inverse pixel): the colour
// 0x00FFFFFF, then rows padded to 16 bits as GetBitmapBits gives them, in a block sized for rows padded to
// 32 bits as the editor's copy makes it. `size` other than 0 makes a block of that many bytes instead.
inline std::vector<BYTE> MaskBlockBytes(const std::vector<bool>& white, int width, int height, size_t size = 0) {
    const int rowBytes = (width + 15) / 16 * 2;
    std::vector<BYTE> bytes(size ? size : 4 + static_cast<size_t>((width + 31) / 32) * 4 * height, 0);
    const BYTE colour[4] = {0xFF, 0xFF, 0xFF, 0x00};
    std::memcpy(bytes.data(), colour, bytes.size() < 4 ? bytes.size() : 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = 4 + static_cast<size_t>(y) * rowBytes + x / 8;
            if (white[static_cast<size_t>(y) * width + x] && at < bytes.size())
                bytes[at] = static_cast<BYTE>(bytes[at] | (0x80 >> (x % 8)));
        }
    return bytes;
}

// What one test puts on the clipboard; empty parts are left off.
struct Content {
    std::vector<BYTE> dib;        // a packed DIB for CF_DIB
    std::vector<uint32_t> bitmap; // top-down pixels for CF_BITMAP
    int width = 0;
    int height = 0;
    std::vector<BYTE> mask; // the mask format's block
};

// Empties the clipboard and puts the content on it; false when any part could not be set.
inline bool Put(const Content& content) {
    if (!OpenClipboard(nullptr))
        return false;
    bool ok = EmptyClipboard() != FALSE;
    if (ok && !content.dib.empty()) {
        HGLOBAL block = MakeBlock(content.dib.data(), content.dib.size(), content.dib.size());
        ok = block && SetClipboardData(CF_DIB, block);
        if (!ok && block)
            GlobalFree(block);
    }
    if (ok && !content.bitmap.empty()) {
        HBITMAP bitmap = MakeScreenBitmap(content.bitmap, content.width, content.height);
        ok = bitmap && SetClipboardData(CF_BITMAP, bitmap);
        if (!ok && bitmap)
            DeleteObject(bitmap);
    }
    if (ok && !content.mask.empty()) {
        HGLOBAL block = MakeBlock(content.mask.data(), content.mask.size(), content.mask.size());
        ok = block && SetClipboardData(RegisterClipboardFormatA(kMaskClipboardFormatName), block);
        if (!ok && block)
            GlobalFree(block);
    }
    CloseClipboard();
    return ok;
}

inline bool Clear() {
    if (!OpenClipboard(nullptr))
        return false;
    const bool ok = EmptyClipboard() != FALSE;
    CloseClipboard();
    return ok;
}

} // namespace clipboard_writer
