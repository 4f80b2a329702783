// What a control's painting draws, caught in a 32-bit memory bitmap of the control's client size that is
// first filled with magenta; pixels read as 0xRRGGBB.
#pragma once

#include "image/GdiHolders.h"
#include "image/WinApi.h"

namespace testwin {

// Any pixel still this colour after painting is one the paint function never touched.
constexpr DWORD kUnpainted = 0xFF00FF;

// A COLORREF keeps red in its low byte; this moves it to the 0xRRGGBB order that At returns, so
// RGB(1, 2, 3) becomes 0x010203.
inline DWORD Rgb(COLORREF color) { return (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color); }

class PaintedCanvas {
public:
    PaintedCanvas(HWND window, void (*paint)(HWND, HDC)) {
        RECT client{};
        GetClientRect(window, &client);
        m_width = client.right;
        m_height = client.bottom;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = m_width;
        // A negative height makes the bitmap top-down, so row 0 is the top of the control, as At's
        // y * width + x indexing assumes.
        info.bmiHeader.biHeight = -m_height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0));
        m_dc = CreateCompatibleDC(nullptr);
        m_old = SelectObject(m_dc, m_bitmap.get());
        for (int i = 0; i < m_width * m_height; ++i)
            m_bits[i] = kUnpainted;
        paint(window, m_dc);
        // Flushes GDI's batched drawing so the pixels are in the bitmap before anything reads
        // them.
        GdiFlush();
    }
    ~PaintedCanvas() {
        // Deselects the bitmap before the DC is deleted; m_bitmap is destroyed after this body
        // runs, so the bitmap is no longer selected when it is freed.
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
    }
    PaintedCanvas(const PaintedCanvas&) = delete;
    PaintedCanvas& operator=(const PaintedCanvas&) = delete;

    // Masks off the top byte, which GDI drawing does not keep meaningful.
    DWORD At(int x, int y) const { return m_bits[y * m_width + x] & 0xFFFFFF; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    HDC Dc() const { return m_dc; }

    // The bounding box of the pixels of one colour; empty when there is none.
    RECT BoundsOf(DWORD rgb) const {
        // The box starts inverted, and each matching pixel widens it. Matches at (2, 3) and (5, 1)
        // give {2, 1, 6, 4}. If nothing matches, right stays 0, and the box is returned as all
        // zeros.
        RECT box{m_width, m_height, 0, 0};
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                if (At(x, y) != rgb)
                    continue;
                box.left = x < box.left ? x : box.left;
                box.top = y < box.top ? y : box.top;
                box.right = x + 1 > box.right ? x + 1 : box.right;
                box.bottom = y + 1 > box.bottom ? y + 1 : box.bottom;
            }
        }
        if (box.right == 0)
            box = RECT{0, 0, 0, 0};
        return box;
    }

private:
    GdiObject<HBITMAP> m_bitmap;
    // Points into the section's memory and is valid only while m_bitmap holds the bitmap.
    DWORD* m_bits = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_old = nullptr;
    int m_width = 0;
    int m_height = 0;
};

} // namespace testwin
