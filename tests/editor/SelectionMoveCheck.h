#pragma once

// Moving an icon's selection that holds transparent and inverse pixels in transparent mode, and checking
// every pixel of the image afterwards.

#include "FormatPixels.h"

namespace canvas {

// 't' transparent, 'i' inverse, 'o' opaque, as the committed file holds them.
inline char KindAt(const CImageFormat* format, int x, int y) {
    if (!MaskSet(format, x, y))
        return 'o';
    const uint32_t c = ColorAt(format, x, y);
    return c == 0 ? 't' : c == 0xFFFFFF ? 'i' : '?';
}

// Selects (2, 2, 6, 6) of an 8 x 6 icon of the depth, moves it two pixels right and checks the whole image:
// the cleared source is transparent, the moved opaque pixels land as they were, its transparent pixels leave
// what lies below, its inverse pixels invert it (transparent and inverse swap), and nothing else changes.
inline void ExpectInverseMoveKeepsKinds(HWND canvas, const CImageFormat* original, const std::string& what) {
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_SELECTION);
    SendMessageA(canvas, XIM_SETBKMODE, 0, 1);
    SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1);
    SendMessageA(canvas, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageA(canvas, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(canvas, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    SendMessageA(canvas, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageA(canvas, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4, 3));
    SendMessageA(canvas, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 3));
    SendMessageA(canvas, WM_LBUTTONUP, 0, MAKELPARAM(5, 3));
    const CImageFormat* got = Committed(canvas);
    ASSERT_TRUE(got) << what;
    const RECT source{2, 2, 6, 6};
    const RECT moved{4, 2, 8, 6};
    const bool deep = original->m_bitCount > 8;
    for (int y = 0; y < original->m_height; ++y) {
        for (int x = 0; x < original->m_width; ++x) {
            const std::string at = what + " at " + Where(x, y);
            const POINT p{x, y};
            const bool cleared = PtInRect(&source, p) != FALSE;
            const char below = cleared ? 't' : KindAt(original, x, y);
            const char floating = PtInRect(&moved, p) ? KindAt(original, x - 2, y) : 't';
            if (floating == 'o') {
                EXPECT_EQ('o', KindAt(got, x, y)) << at;
                EXPECT_EQ(ColorAt(original, x - 2, y), ColorAt(got, x, y)) << at;
                continue;
            }
            if (floating == 'i' && below != 'o') {
                EXPECT_EQ(below == 't' ? 'i' : 't', KindAt(got, x, y)) << at;
                continue;
            }
            EXPECT_EQ(below, KindAt(got, x, y)) << at;
            if (below != 'o')
                continue;
            if (floating == 't') {
                EXPECT_EQ(ColorAt(original, x, y), ColorAt(got, x, y)) << at;
            } else if (deep) {
                EXPECT_EQ(~ColorAt(original, x, y) & 0xFFFFFF, ColorAt(got, x, y)) << at;
            }
        }
    }
}

} // namespace canvas
