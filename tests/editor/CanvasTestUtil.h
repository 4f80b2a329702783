#pragma once

// Canvases in a recording parent window, image fixtures of every depth and reading painted pixels back.

#include "../controls/ControlTestWindows.h"
#include "controls/ControlItems.h"
#include "editor/ImageControl.h"
#include "editor/ImageControlData.h"
#include "image/ColorReduction.h"
#include "image/DcFormats.h"
#include "image/DibLayout.h"
#include "image/RasterEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace canvas {

using FormatPtr = std::unique_ptr<CImageFormat>;

// First index of each distinct colour of a format's table: pixels of these indexes map back to themselves.
inline std::vector<int> DistinctIndexes(const CImageFormat* format) {
    ColorList colors;
    GetDibColors(format->m_header, &colors);
    std::vector<int> out;
    for (size_t i = 0; i < colors.size(); ++i) {
        bool seen = false;
        for (size_t j = 0; j < i; ++j)
            seen |= colors[j] == colors[i];
        if (!seen)
            out.push_back(static_cast<int>(i));
    }
    return out;
}

inline int IndexOf(const CImageFormat* format, COLORREF color) {
    ColorList colors;
    GetDibColors(format->m_header, &colors);
    for (size_t i = 0; i < colors.size(); ++i)
        if (colors[i] == color)
            return static_cast<int>(i);
    return -1;
}

// Whether pixel (x, y) of a fixture is transparent (t) or inverse (i) under the mask; others are opaque.
inline char MaskKind(int x, int y) {
    if ((x + 2 * y) % 7 == 0)
        return 't';
    if ((x + 3 * y) % 11 == 0)
        return 'i';
    return 'o';
}

// A format of the depth filled with a pattern; with a mask, transparent and inverse pixels as a file holds
// them (black and white under a set mask bit; for 32 bits alpha 0 and the mask from it).
inline CImageFormat* MakeFormat(int width, int height, int bits, bool withMask) {
    CImageFormat* format = CreateImageFormat(width, height, bits, withMask);
    if (!format)
        return nullptr;
    if (bits <= 8) {
        HPALETTE palette = CreateDefaultPalette(bits);
        SetDibColorTable(format->m_header, palette);
        DeleteObject(palette);
    }
    const std::vector<int> indexes = bits <= 8 ? DistinctIndexes(format) : std::vector<int>();
    const int black = bits <= 8 ? IndexOf(format, RGB(0, 0, 0)) : 0;
    const int white = bits <= 8 ? IndexOf(format, RGB(255, 255, 255)) : 0;
    const RasterRows rows = GetColorRows(format);
    const RasterRows mask = GetMaskRows(format);
    for (int y = 0; y < height; ++y) {
        BYTE* row = rows.Row(y);
        for (int x = 0; x < width; ++x) {
            const char kind = withMask ? MaskKind(x, y) : 'o';
            const uint32_t rgb = (0x10 + 23 * x) << 16 | (0x20 + 41 * y) % 256 << 8 | (7 * x * y) % 256;
            if (bits <= 8) {
                const int index = kind == 't' ? black
                                  : kind == 'i' ? white
                                                : indexes[(x + 3 * y) % indexes.size()];
                SetPackedPixel(row, x, bits, index);
            } else if (bits == 24) {
                const uint32_t value = kind == 't' ? 0 : kind == 'i' ? 0xFFFFFF : rgb;
                std::memcpy(row + 3 * x, &value, 3);
            } else {
                const uint32_t alpha = kind == 'o' ? (x * 37 + 60) % 256 | 1 : 0;
                const uint32_t value = kind == 't' ? 0 : kind == 'i' ? 0xFFFFFF : (alpha << 24 | rgb);
                reinterpret_cast<uint32_t*>(row)[x] = value;
            }
            if (withMask && bits != 32 && kind != 'o')
                mask.Row(y)[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    if (withMask && bits == 32)
        UpdateAndMaskFromAlpha(format);
    return format;
}

// 0xRRGGBB of a 24- or 32-bit format's pixel.
inline uint32_t RgbAt(const CImageFormat* format, int x, int y) {
    const RasterRows rows = GetColorRows(format);
    const BYTE* p = rows.Row(y) + x * rows.bitCount / 8;
    return static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
}

inline CMultiImage MakeImage(int kind, std::vector<CImageFormat*> formats) {
    CMultiImage image;
    image.m_kind = kind;
    for (CImageFormat* format : formats)
        image.AppendFormat(format);
    return image;
}

// Colour table, colour rows and mask rows of two formats are the same bytes.
inline void ExpectSameDib(const CImageFormat* want, const CImageFormat* got, const char* what) {
    ASSERT_TRUE(got && got->m_header) << what;
    EXPECT_EQ(got->m_width, want->m_width) << what;
    EXPECT_EQ(got->m_height, want->m_height) << what;
    EXPECT_EQ(got->m_header->biBitCount, want->m_header->biBitCount) << what;
    EXPECT_EQ(got->m_header->biHeight, want->m_header->biHeight) << what;
    const int table = GetDibColorTableSize(want->m_header);
    EXPECT_EQ(0, std::memcmp(reinterpret_cast<const BYTE*>(got->m_header) + 40,
                             reinterpret_cast<const BYTE*>(want->m_header) + 40, table))
        << what << ": colour table";
    const RasterRows a = GetColorRows(want);
    const RasterRows b = GetColorRows(got);
    ASSERT_TRUE(b.Valid()) << what;
    for (int y = 0; y < a.height; ++y)
        ASSERT_EQ(0, std::memcmp(a.Row(y), b.Row(y), a.stride)) << what << ": colour row " << y;
    const RasterRows ma = GetMaskRows(want);
    const RasterRows mb = GetMaskRows(got);
    ASSERT_EQ(ma.Valid(), mb.Valid()) << what;
    for (int y = 0; ma.Valid() && y < ma.height; ++y)
        ASSERT_EQ(0, std::memcmp(ma.Row(y), mb.Row(y), ma.stride)) << what << ": mask row " << y;
}

// Pixels painted by the canvas into a 32-bit DIB section of its client size, as 0xRRGGBB.
struct Painted {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline Painted PaintToMemory(HWND canvas, uint32_t fill = 0x123456) {
    Painted out;
    RECT client;
    GetClientRect(canvas, &client);
    out.width = client.right;
    out.height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = out.width;
    info.bmiHeader.biHeight = -out.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, section);
    std::fill_n(static_cast<uint32_t*>(bits), out.width * out.height, fill);
    PaintImageControl(canvas, dc);
    GdiFlush();
    out.pixels.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + out.width * out.height);
    for (uint32_t& p : out.pixels)
        p &= 0xFFFFFF;
    SelectObject(dc, old);
    DeleteObject(section);
    DeleteDC(dc);
    return out;
}

inline uint32_t Rgb(COLORREF c) { return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }

class CanvasTest : public testwin::WindowTest {
protected:
    void SetUp() override {
        testwin::WindowTest::SetUp();
        ASSERT_TRUE(IsImageControlClassRegistered());
    }

    // A canvas showing (a deep copy of) the image, placed at 0, 0 with no size of its own.
    HWND Canvas(CMultiImage* image, int number = 1, COLORREF screen = RGB(0, 128, 128), int zoom = 1,
                int fitMode = 4) {
        CXImageItem item;
        item.SetImage(image, true);
        item.m_formatNumber = static_cast<BYTE>(number);
        item.m_zoom = static_cast<BYTE>(zoom);
        item.m_fitMode = fitMode;
        item.m_borderWidth = 0;
        BrushSpecList screens{new CBrushSpec(screen, BS_SOLID, 0)};
        item.SetScreenBrushes(screens);
        delete screens[0];
        const RECT place{0, 0, 0, 0};
        return Create(&item, &place);
    }

    static CXImageControlData* Data(HWND canvas) { return GetImageControlData(canvas); }
};

} // namespace canvas
