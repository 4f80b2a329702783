// test-screen: x16
// The image object on a 16-bit screen, where bitmaps compatible with the screen hold fewer colour levels
// than the image: the transparent colour must still be found after the reduction.
#include "codec/CodecImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 16-bit bitmap compatible with the screen, selected into a memory DC and filled with one colour.
class ScreenCanvas {
public:
    ScreenCanvas(int width, int height, COLORREF fill) : m_width(width), m_height(height)
    {
        HDC screen = GetDC(nullptr);
        m_dc = CreateCompatibleDC(screen);
        m_bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        m_old = SelectObject(m_dc, m_bitmap);
        HBRUSH brush = CreateSolidBrush(fill);
        const RECT all = {0, 0, width, height};
        FillRect(m_dc, &all, brush);
        DeleteObject(brush);
    }
    ~ScreenCanvas()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    ScreenCanvas(const ScreenCanvas&) = delete;
    ScreenCanvas& operator=(const ScreenCanvas&) = delete;

    HDC dc() const { return m_dc; }
    HBITMAP bitmap() const { return m_bitmap; }
    // What the screen's format makes of a colour.
    COLORREF Reduced(COLORREF color) const
    {
        const COLORREF old = GetPixel(m_dc, 0, 0);
        SetPixel(m_dc, 0, 0, color);
        const COLORREF reduced = GetPixel(m_dc, 0, 0);
        SetPixel(m_dc, 0, 0, old);
        return reduced;
    }
    std::string Dump() const
    {
        std::string out;
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x)
                out += std::to_string(GetPixel(m_dc, x, y)) + " ";
            out += "\n";
        }
        return out;
    }

private:
    int m_width;
    int m_height;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

TEST(CodecDrawingX16Test, TransparentColourIsFoundInTheReducedBitmap)
{
    {
        HDC screen = GetDC(nullptr);
        const int depth = GetDeviceCaps(screen, BITSPIXEL);
        ReleaseDC(nullptr, screen);
        if (depth != 16)
            GTEST_SKIP() << "needs a 16-bit screen, got " << depth;
    }
    // Neither colour is exact in 5-6-5; index 1 is transparent.
    CCodecImage image;
    ASSERT_NE(image.Create(2, 2, 8, 0), nullptr);
    image.SetPaletteEntry(0u, 0x83, 0x41, 0x22);
    image.SetPaletteEntry(1u, 0x13, 0x25, 0x37);
    image.SetPixelPaletteIndex(0, 1, 1);
    image.SetPixelPaletteIndex(1, 0, 1);
    image.SetTransparentIndex(1);

    for (int way = 0; way < 2; ++way) {
        ScreenCanvas canvas(4, 4, RGB(0, 0, 255));
        const bool drawn = way == 0 ? image.DrawTransparentToDc(canvas.dc(), 0, 0, 4, 4)
                                    : image.DrawToDc(canvas.dc(), 0, 0, 4, 4, nullptr);
        EXPECT_TRUE(drawn);
        const std::string blue = std::to_string(canvas.Reduced(RGB(0, 0, 255))) + " ";
        const std::string color = std::to_string(canvas.Reduced(RGB(0x83, 0x41, 0x22))) + " ";
        EXPECT_EQ(canvas.Dump(), blue + blue + color + color + "\n" + blue + blue + color + color + "\n" + color +
                                     color + blue + blue + "\n" + color + color + blue + blue + "\n")
            << (way == 0 ? "DrawTransparentToDc" : "DrawToDc");
    }

    // A 16-bit bitmap becomes a 24-bit image of the colours it holds.
    ScreenCanvas canvas(3, 2, RGB(0x83, 0x41, 0x22));
    CCodecImage copy;
    ASSERT_TRUE(copy.CreateFromBitmap(canvas.bitmap(), nullptr));
    EXPECT_EQ(copy.GetBitCount(), 24u);
    const COLORREF reduced = canvas.Reduced(RGB(0x83, 0x41, 0x22));
    const RGBQUAD pixel = copy.GetPixelRgba(2, 1, false);
    EXPECT_EQ(RGB(pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue), reduced);
}

} // namespace
