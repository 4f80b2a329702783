#pragma once

// Reading a committed format's pixels as colours, and driving a canvas with the mouse.

#include "CanvasTestUtil.h"

#include <set>
#include <string>
#include <utility>

namespace canvas {

// 0xRRGGBB of pixel (x, y) of a format of any depth (through its colour table below 24 bits).
inline uint32_t ColorAt(const CImageFormat* format, int x, int y) {
    if (format->m_bitCount >= 24)
        return RgbAt(format, x, y);
    const RasterRows rows = GetColorRows(format);
    const int index = GetPackedPixel(rows.Row(y), x, rows.bitCount);
    ColorList colors;
    GetDibColors(format->m_header, &colors);
    return Rgb(colors.at(static_cast<size_t>(index)));
}

// True where the AND mask marks the pixel transparent.
inline bool MaskSet(const CImageFormat* format, int x, int y) {
    const RasterRows mask = GetMaskRows(format);
    return mask.Valid() && (mask.Row(y)[x / 8] & (0x80 >> (x % 8))) != 0;
}

inline void Mouse(HWND canvas, UINT message, int x, int y, UINT keys) {
    SendMessageA(canvas, message, keys, MAKELPARAM(x, y));
}

// Press at the first point, move through the others with the button held, release at the last.
inline void Drag(HWND canvas, std::initializer_list<POINT> points, bool right = false) {
    const UINT keys = right ? MK_RBUTTON : MK_LBUTTON;
    const POINT first = *points.begin();
    Mouse(canvas, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, first.x, first.y, keys);
    POINT last = first;
    for (const POINT& p : points) {
        Mouse(canvas, WM_MOUSEMOVE, p.x, p.y, keys);
        last = p;
    }
    Mouse(canvas, right ? WM_RBUTTONUP : WM_LBUTTONUP, last.x, last.y, 0);
}

inline const CImageFormat* Committed(HWND canvas) {
    return reinterpret_cast<const CImageFormat*>(SendMessageA(canvas, XIM_GETIMAGE, 1, 0));
}

inline void SetBrushes(HWND canvas, const CBrushSpec& fore, const CBrushSpec& back) {
    SendMessageA(canvas, XIM_SETFORECOLOR, 0, reinterpret_cast<LPARAM>(&fore));
    SendMessageA(canvas, XIM_SETBACKCOLOR, 0, reinterpret_cast<LPARAM>(&back));
}

// The left button paints transparent pixels (a screen-colour brush), the right button inverse ones.
inline void SetTransparentAndInverseBrushes(HWND canvas) {
    CBrushSpec screen(RGB(0, 128, 128), BS_SOLID, 0);
    screen.m_kind = 1;
    CBrushSpec inverse(RGB(255, 127, 127), BS_SOLID, 0);
    inverse.m_kind = 2;
    SetBrushes(canvas, screen, inverse);
}

inline std::string Where(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

using PixelSet = std::set<std::pair<int, int>>;

// Every pixel of `got` outside `changed` equals the original's; the changed ones pass `check`.
template <class Check>
void ExpectOnly(const CImageFormat* original, const CImageFormat* got, const PixelSet& changed, Check check,
                const std::string& what) {
    ASSERT_TRUE(got);
    for (int y = 0; y < original->m_height; ++y) {
        for (int x = 0; x < original->m_width; ++x) {
            if (changed.count({x, y})) {
                check(x, y);
                continue;
            }
            if (original->m_bitCount == 32)
                EXPECT_EQ(GetPixel32(original, x, y), GetPixel32(got, x, y)) << what << " at " << Where(x, y);
            else
                EXPECT_EQ(ColorAt(original, x, y), ColorAt(got, x, y)) << what << " at " << Where(x, y);
            EXPECT_EQ(MaskSet(original, x, y), MaskSet(got, x, y)) << what << " mask at " << Where(x, y);
        }
    }
}

} // namespace canvas
