/*
 * Round-trip tests for images of 1, 4, 8, 24 and 32 bits. Each image is filled with random opaque,
 * transparent and inverse pixels, shown in a screen-compatible colour DC and a monochrome mask DC,
 * and rebuilt with ImageFormatFromDc. The test demands that the colour bytes, the mask or alpha,
 * and any palette come back unchanged, and that GdiTracker reports no GDI objects left over.
 * Colours go through Representable first, so a 16-bit screen that cannot hold a colour does not
 * count as a mismatch. Further tests read bitmaps that carry no alpha, and check screen colours,
 * inverse colours and alpha masks in DCs.
 */
#pragma once

// Formats through a colour DC and a mask DC and back, run on a 24-bit and on a 16-bit screen.

#include "image/DcFormats.h"
#include "image/DibLayout.h"
#include "image/ExactDraw.h"
#include "tests/image/DcTestUtil.h"
#include "tests/image/GdiTracker.h"
#include "tests/image/Pixels32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// For 1 bit it gives black and white, for 4 bits the default colours, and for any other depth a
// 256-entry grid. In that grid, for example, r = 1 gives 255 / 7 = 36 and blue takes 0, 85, 170,
// 255. The caller owns the palette and deletes it after the checks.
HPALETTE PaletteFor(int bitCount) {
    ColorList colors;
    if (bitCount == 1) {
        colors = {RGB(0, 0, 0), RGB(255, 255, 255)};
    } else if (bitCount == 4) {
        GetDefaultColors(4, &colors);
    } else {
        // 256 well separated colours: 8 levels of red and green, 4 of blue.
        for (int r = 0; r < 8; ++r)
            for (int g = 0; g < 8; ++g)
                for (int b = 0; b < 4; ++b)
                    colors.push_back(RGB(r * 255 / 7, g * 255 / 7, b * 255 / 3));
    }
    return CreatePaletteFromColorList(&colors);
}

// Copies the bytes into a vector so that gtest's EXPECT_EQ can compare two buffers and print them
// when they differ.
std::vector<uint8_t> Bytes(const BYTE* p, size_t n) { return std::vector<uint8_t>(p, p + n); }

TEST(DcPairRoundTrip, FormatsComeBackExactWithTransparentAndInversePixelsApart) {
    const int width = 13, height = 7;
    // Not a colour a 16-bit screen can hold: what the colour DC holds for it is another value.
    const COLORREF screenColor = RGB(0, 128, 128);
    // Each colour is stored as the screen's bitmaps hold it, so a 16-bit screen reads back exactly
    // what was written.
    std::vector<COLORREF> opaque;
    for (COLORREF c : {RGB(255, 0, 0), RGB(0x12, 0x9A, 0xE4), RGB(1, 2, 3), RGB(250, 250, 250), RGB(0, 0, 0),
                       RGB(0x80, 0x40, 0x20), RGB(0, 255, 255)})
        opaque.push_back(Representable(c));
    // The inverse of the screen colour, again as the screen holds it, is what an inverse pixel
    // shows in the colour DC.
    const COLORREF inverseShown = Representable(GetInverseColor(screenColor));

    for (int bitCount : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(bitCount);
        // Only the indexed depths get a palette; 24 and 32 bits pass null throughout.
        HPALETTE palette = bitCount <= 8 ? PaletteFor(bitCount) : nullptr;
        TestDc colorDc(width, height), maskDc(width, height, true);
        COLORREF screen = screenColor;
        int screenIndex = -1, inverseIndex = -1;
        if (palette) {
            // Supplies the palette indices that transparent and inverse pixels must hold in the
            // indexed rows below. The screen colour is passed by address, and the value it has
            // after this call is the one used from here on.
            ASSERT_TRUE(FindNearestPaletteColors(colorDc.dc(), palette, &screen, nullptr, &screenIndex, &inverseIndex));
        }

        // The last argument is false only at 32 bits, where transparency lives in alpha; the other
        // depths fill mask rows below.
        FormatPtr original(CreateImageFormat(width, height, bitCount, bitCount != 32));
        if (palette)
            SetDibColorTable(original->m_header, palette);
        const RasterRows rows = GetColorRows(original.get());
        const RasterRows mask = GetMaskRows(original.get());
        // At 32 bits the colour DC is given this opaque picture of what the image looks like over
        // the screen colour, not the original with its alpha.
        FormatPtr shown(bitCount == 32 ? CreateImageFormat(width, height, 32, false) : nullptr);
        // Seeding with the depth makes each depth's pixels the same from run to run.
        TestRandom random(static_cast<uint32_t>(bitCount));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Half of the pixels are opaque and a quarter each are transparent or inverse.
                const int kind = random.Below(4); // 0, 1 opaque, 2 transparent, 3 inverse
                const COLORREF color = opaque[random.Below(static_cast<int>(opaque.size()))];
                if (bitCount == 32) {
                    // At 32 bits, transparent is 0 (black with alpha 0), inverse is white with
                    // alpha 0, and opaque carries alpha 255.
                    const uint32_t p = kind < 2 ? ColorToBgra(color, 255) : kind == 2 ? 0u : 0x00FFFFFFu;
                    *GetPixelPtr32(original.get(), x, y) = p;
                    *GetPixelPtr32(shown.get(), x, y) =
                        ColorToBgra(kind < 2 ? color : kind == 2 ? screen : inverseShown, 255);
                    continue;
                }
                // A set mask bit marks a pixel as transparent or inverse. The colour then tells
                // them apart: the screen colour for transparent, the inverse colour for inverse.
                if (kind >= 2)
                    SetPackedPixel(mask.Row(y), x, 1, 1);
                if (bitCount == 24) {
                    // 24-bit rows hold blue, green, red in that order, three bytes per pixel.
                    const COLORREF c = kind < 2 ? color : kind == 2 ? Representable(screen) : inverseShown;
                    BYTE* p = rows.Row(y) + 3 * x;
                    p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
                } else {
                    // Opaque pixels take any of the 2^bitCount indices, for example 0 to 15 at 4
                    // bits.
                    const int count = 1 << bitCount;
                    const int index = kind < 2 ? random.Below(count) : kind == 2 ? screenIndex : inverseIndex;
                    SetPackedPixel(rows.Row(y), x, bitCount, index);
                }
            }

        // Made after the images are built, so the count covers only what showing and reading back
        // create.
        GdiTracker tracker;
        if (bitCount == 32) {
            ASSERT_TRUE(ShowImageInDc(colorDc.dc(), shown.get()));
            ASSERT_TRUE(ShowAlphaMaskInDc(maskDc.dc(), original.get()));
        } else {
            ASSERT_TRUE(ShowImageInDc(colorDc.dc(), original.get()));
            ASSERT_TRUE(ShowAndMaskInDc(maskDc.dc(), original.get()));
        }
        // Rebuilds at the same depth with the same palette and screen colour, so any difference
        // from the original comes from the round trip alone.
        FormatPtr back(ImageFormatFromDc(colorDc.dc(), maskDc.dc(), bitCount, true, palette, screen));
        ASSERT_TRUE(back);
        EXPECT_EQ("", tracker.Leaked());

        const RasterRows backRows = GetColorRows(back.get());
        const RasterRows backMask = GetMaskRows(back.get());
        ASSERT_TRUE(backRows.Valid() && backMask.Valid());
        // The rows are compared as whole strides, padding included, over every row.
        EXPECT_EQ(Bytes(rows.bits, static_cast<size_t>(rows.stride) * height),
                  Bytes(backRows.bits, static_cast<size_t>(backRows.stride) * height));
        if (bitCount == 32) {
            // At 32 bits the transparent and inverse pixels live in alpha, so the pixels
            // themselves are compared instead of mask rows.
            EXPECT_EQ(Read32(original.get()), Read32(back.get()));
            // Per the messages here, the comparison holds while the colour DC still shows inverse
            // colours at white mask pixels. Painting the screen colour everywhere removes them, so
            // the next comparison must fail.
            EXPECT_TRUE(CompareDcImages(colorDc.dc(), maskDc.dc(), screen)) << "the DCs hold inverse pixels";
            // Where the mask is white the colour DC now shows the screen colour only.
            FillRectColorXYWH(colorDc.dc(), 0, 0, width, height, screen);
            EXPECT_FALSE(CompareDcImages(colorDc.dc(), maskDc.dc(), screen));
        } else {
            EXPECT_EQ(Bytes(mask.bits, static_cast<size_t>(mask.stride) * height),
                      Bytes(backMask.bits, static_cast<size_t>(backMask.stride) * height));
        }
        if (palette) {
            // The colour table follows the header at 4 bytes per entry, so 4u << bitCount covers
            // it whole, for example 1024 bytes at 8 bits.
            EXPECT_EQ(0, std::memcmp(original->m_header + 1, back->m_header + 1, 4u << bitCount));
            DeleteObject(palette);
        }
    }
}

TEST(DcFormats, BitmapsWithoutAlphaAreReadOpaque) {
    HDC screen = GetDC(nullptr);
    HBITMAP ddb = CreateCompatibleBitmap(screen, 5, 3);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, ddb);
    // BLACKNESS fills with zeros, and a bitmap compatible with the screen has no alpha. Reading it
    // back must therefore give opaque black, 0xFF000000, rather than alpha 0.
    PatBlt(dc, 0, 0, 5, 3, BLACKNESS);
    SelectObject(dc, old);
    DeleteDC(dc);

    // A DIB section whose alpha is real keeps it.
    BITMAPINFO info = {};
    // A 2 x 1 bottom-up 32-bit DIB section, whose pixels are written directly through `bits`.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    static_cast<uint32_t*>(bits)[0] = 0x80112233u;
    // The second pixel's alpha is 0, yet the expected result keeps it as written: in a section, a
    // zero alpha is not replaced by an opaque one.
    static_cast<uint32_t*>(bits)[1] = 0x00445566u;

    {
        GdiTracker tracker;
        FormatPtr fromDdb(ImageFormatFromBitmapHandle(ddb, 32));
        ASSERT_TRUE(fromDdb);
        for (uint32_t p : Read32(fromDdb.get()))
            EXPECT_EQ(0xFF000000u, p);
        FormatPtr fromSection(ImageFormatFromBitmapHandle(section, 32));
        ASSERT_TRUE(fromSection);
        EXPECT_EQ((Pixels{0x80112233u, 0x00445566u}), Read32(fromSection.get()));
        // A null handle gives a null format.
        EXPECT_EQ(nullptr, ImageFormatFromBitmapHandle(nullptr, 32));
        EXPECT_EQ("", tracker.Leaked());
    }
    // The same through a DC that holds the bitmap, as the canvas reads its colour plane.
    HDC holder = CreateCompatibleDC(nullptr);
    HGDIOBJ held = SelectObject(holder, ddb);
    FormatPtr fromDc(ImageFormat32FromDc(holder));
    ASSERT_TRUE(fromDc);
    EXPECT_EQ(Pixels(15, 0xFF000000u), Read32(fromDc.get()));
    // The DDB is taken back out of the DC before the DC and the bitmaps are deleted.
    SelectObject(holder, held);
    DeleteDC(holder);
    DeleteObject(section);
    DeleteObject(ddb);
}

TEST(DcFormats, ScreenColoursAndMasksInDcs) {
    // Only a screen of 32 bits or more holds the colour unchanged; on fewer bits MapToScreenColor
    // may move it, so the check is skipped there.
    if (ScreenBits() >= 32) {
        COLORREF c = RGB(0x99, 0x66, 0x33);
        MapToScreenColor(&c);
        EXPECT_EQ(RGB(0x99, 0x66, 0x33), c);
    }
    // Exact on every screen: the canvas's planes hold every colour.
    EXPECT_EQ(RGB(0x66, 0x99, 0xCC), GetInverseColor(RGB(0x99, 0x66, 0x33)));
    TestDc color(3, 2), mask(3, 2, true);
    // The alphas are FF, 00, 80, 00, 01, 00.
    FormatPtr image = Make32(3, 2, {0xFF000000u, 0, 0x80FFFFFFu, 0x00FFFFFFu, 0x01000000u, 0});
    EXPECT_FALSE(ShowAlphaMaskInDc(color.dc(), image.get())) << "not a monochrome bitmap";
    ASSERT_TRUE(ShowAlphaMaskInDc(mask.dc(), image.get()));
    // Only alpha 0 gives white; any other alpha, down to 0x01, gives black.
    EXPECT_EQ((std::vector<uint32_t>{0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF}), mask.Read());
    FormatPtr fromMask(MaskFromDc(mask.dc()));
    ASSERT_TRUE(fromMask);
    // The read-back mask is the opposite of the DC's: black mask pixels read 0x00FFFFFF and white
    // ones read 0.
    EXPECT_EQ((Pixels{0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF, 0}), Read32(fromMask.get()));
}

} // namespace
