#pragma once

// Memory DCs of the screen's depth for tests, and reading them back without the code under test.

#include "image/ImageFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using FormatPtr = std::unique_ptr<CImageFormat>;

inline std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(v));
    return text;
}

inline RECT MakeRect(int left, int top, int right, int bottom) {
    RECT r;
    SetRect(&r, left, top, right, bottom);
    return r;
}

// A memory DC holding a bitmap compatible with the screen (or a monochrome one).
class TestDc {
public:
    TestDc(int width, int height, bool monochrome = false) : width_(width), height_(height) {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = monochrome ? CreateBitmap(width, height, 1, 1, nullptr) : CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~TestDc() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    TestDc(const TestDc&) = delete;
    TestDc& operator=(const TestDc&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Pixels top row first as 0x00RRGGBB, read with GetDIBits.
    std::vector<uint32_t> Read() const {
        std::vector<uint32_t> pixels(static_cast<size_t>(width_) * height_);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -height_;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        GetDIBits(dc_, bitmap_, 0, static_cast<UINT>(height_), pixels.data(), &info, DIB_RGB_COLORS);
        for (uint32_t& p : pixels)
            p &= 0x00FFFFFF;
        return pixels;
    }
    uint32_t At(int x, int y) const { return Read()[static_cast<size_t>(y) * width_ + x]; }

    void Fill(COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        RECT r = MakeRect(0, 0, width_, height_);
        FillRect(dc_, &r, brush);
        DeleteObject(brush);
    }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

// The pixel value (0x00RRGGBB) a screen-compatible bitmap holds after the colour is written into it as a
// 32-bit DIB: the colour itself on 32-bit screens, its nearest 16-bit value on a 16-bit screen.
inline uint32_t StoredValue(COLORREF color) {
    TestDc one(1, 1);
    uint32_t pixel = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBits(one.dc(), one.bitmap(), 0, 1, &pixel, &info, DIB_RGB_COLORS);
    return one.At(0, 0);
}

inline COLORREF ToColorref(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// A colour the screen's bitmaps hold exactly.
inline COLORREF Representable(COLORREF color) { return ToColorref(StoredValue(color)); }

inline int ScreenBits() {
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bits;
}

// Prints a grid of pixels that differ from the expected ones, for a readable failure.
inline std::string DiffGrid(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int width) {
    std::string out;
    int shown = 0;
    for (size_t i = 0; i < got.size() && shown < 12; ++i)
        if (got[i] != want[i]) {
            out += "(" + std::to_string(i % width) + "," + std::to_string(i / width) + ") got " + Hex(got[i]) +
                   " want " + Hex(want[i]) + "\n";
            ++shown;
        }
    return out;
}
