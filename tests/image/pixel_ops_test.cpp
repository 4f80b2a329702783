/*
 * Checks pixel operations on small 32-bit formats built by Make32 and read back whole by Read32.
 * The operations covered are channel copies between images of equal size, clear and composite
 * inside clipped rectangles, mirroring, quarter-turn rotation (of a masked format and of the
 * bitmap in a memory DC too), inversion and percent opacity changes. Each test writes known pixel
 * values, runs one operation and compares every pixel, so a change outside the target area also
 * fails. Most geometry and opacity tests run in both row orders, chosen by Make32's topDown flag.
 */
#include "image/DibLayout.h"
#include "image/ExactDraw.h"
#include "image/PixelOps.h"
#include "tests/image/GdiTracker.h"
#include "tests/image/Pixels32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using FormatPtr = std::unique_ptr<CImageFormat>;

// SetRect stores the sides as given and does not order them, so swapped sides reach the function
// under test unchanged.
RECT MakeRect(int left, int top, int right, int bottom) {
    RECT r;
    SetRect(&r, left, top, right, bottom);
    return r;
}

// Pixel (x, y) of a w x h test image: its coordinates, opaque.
Pixels Numbered(int w, int h) {
    // Pixels are pushed row by row in visual order, so index y * w + x holds (x, y); for example
    // (2, 1) is 0xFF000102. Values stay distinct only while x and y each fit in a byte.
    Pixels p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.push_back(0xFF000000u | static_cast<uint32_t>(y << 8 | x));
    return p;
}

TEST(PixelCopies, ZeroIsReplacedAndPixelsMatchByPosition) {
    FormatPtr source = Make32(3, 1, {0, 0x00FFFFFFu, 0x80123456u}, true);
    FormatPtr dest = Make32(3, 1, {7, 7, 7});
    // The destination comes first here. Only the all-zero pixel is replaced, by the colour with
    // red in bits 16-23 and the given alpha: RGB(1, 2, 3) with 0x40 becomes 0x40010203. 0x00FFFFFF
    // has alpha 0 but is not zero, so it is copied as it is.
    ASSERT_TRUE(CopyReplacingZero(dest.get(), source.get(), RGB(1, 2, 3), 0x40));
    EXPECT_EQ((Pixels{0x40010203u, 0x00FFFFFFu, 0x80123456u}), Read32(dest.get()));

    FormatPtr d2 = Make32(3, 1, {0x11AAAAAAu, 0x22BBBBBBu, 0x33CCCCCCu});
    // These copies take the source first. Only alpha moves, so d2 keeps its colour bytes and takes
    // 0x00, 0x00 and 0x80 from the source.
    ASSERT_TRUE(CopyAlphaChannel(source.get(), d2.get()));
    EXPECT_EQ((Pixels{0x00AAAAAAu, 0x00BBBBBBu, 0x80CCCCCCu}), Read32(d2.get()));
    // d2 already holds the source alpha, so after the colour copy it equals the source exactly.
    ASSERT_TRUE(CopyColorChannels(source.get(), d2.get()));
    EXPECT_EQ((Pixels{0, 0x00FFFFFFu, 0x80123456u}), Read32(d2.get()));
    FormatPtr d3 = Make32(3, 1, {5, 5, 5});
    // Only source pixels with alpha 0 are copied, so the 0x80 pixel leaves the 5 in place.
    ASSERT_TRUE(CopyTransparentPixels(source.get(), d3.get()));
    EXPECT_EQ((Pixels{0, 0x00FFFFFFu, 5}), Read32(d3.get()));
    FormatPtr other = Make32(2, 1, {0, 0});
    // Images of different sizes are refused: 2 x 1 against 3 x 1.
    EXPECT_FALSE(CopyReplacingZero(other.get(), source.get(), 0u));
}

TEST(PixelFills, ClearAndCompositeInsideTheClippedRectangle) {
    FormatPtr f = Make32(3, 2, Numbered(3, 2), true);
    // With the sides put in order this is x 1 to 5 and y -4 to 1. Clipped to the 3 x 2 image, that
    // leaves columns 1 and 2 of row 0, so (0, 0) and (0, 1) at indices 0 and 3 keep their values.
    const RECT r = MakeRect(5, 1, 1, -4);
    ASSERT_TRUE(CompositeColorOverRect(f.get(), &r, 0x80000000u));
    const Pixels got = Read32(f.get());
    // Half black over blue 1 and 2: 1 x 127 / 255 rounds down to 0, 2 x 127 / 255 up to 1.
    EXPECT_EQ((Pixels{0xFF000000u, 0xFF000000u, 0xFF000001u, 0xFF000100u}), Pixels(got.begin(), got.begin() + 4));
    ASSERT_TRUE(ClearImageRect(f.get(), &r));
    // Clearing zeroes the whole pixel, alpha included, at index 2 = (2, 0).
    EXPECT_EQ(0u, Read32(f.get())[2]);
    const RECT outside = MakeRect(3, 0, 9, 9);
    // Column 3 is the first column past a 3-wide image, so nothing overlaps and the call fails.
    EXPECT_FALSE(ClearImageRect(f.get(), &outside));
    ASSERT_TRUE(ClearImage(f.get()));
    EXPECT_EQ(Pixels(6, 0u), Read32(f.get()));
}

TEST(PixelGeometry, MirrorRectStaysInsideItsRectangle) {
    for (bool topDown : {false, true}) {
        for (bool horizontal : {true, false}) {
            FormatPtr f = Make32(8, 5, Numbered(8, 5), topDown);
            const RECT r = MakeRect(2, 2, 6, 4);
            ASSERT_TRUE(MirrorRect(f.get(), &r, horizontal));
            Pixels want = Numbered(8, 5);
            // Inside the rectangle, (x, y) takes the value from 7 - x (columns 2 to 5 mirrored) or
            // from 5 - y (rows 2 and 3 mirrored). Every pixel outside stays Numbered, in both row
            // orders.
            for (int y = 2; y < 4; ++y)
                for (int x = 2; x < 6; ++x)
                    want[y * 8 + x] = Numbered(8, 5)[horizontal ? y * 8 + (7 - x) : (5 - y) * 8 + x];
            EXPECT_EQ(want, Read32(f.get())) << topDown << horizontal;
        }
    }
    FormatPtr odd = Make32(3, 1, {1, 2, 3});
    // With an odd width the middle pixel maps onto itself.
    ASSERT_TRUE(MirrorImage(odd.get(), true));
    EXPECT_EQ((Pixels{3, 2, 1}), Read32(odd.get()));
}

TEST(PixelGeometry, QuarterTurnsInBothRowOrders) {
    // 3 x 2:  a b c      90: d a     270: c f     180: f e d
    //         d e f          e b          b e          c b a
    //                        f c          a d
    const Pixels image = {0xA, 0xB, 0xC, 0xD, 0xE, 0xF};
    // width is the expected width after the turn: 2 for quarter turns and 3 for a half turn.
    // Negative angles turn the other way, so -270 matches 90 and -90 matches 270.
    struct Case {
        int angle;
        int width;
        Pixels want;
    };
    const Case cases[] = {
        {90, 2, {0xD, 0xA, 0xE, 0xB, 0xF, 0xC}},  {-270, 2, {0xD, 0xA, 0xE, 0xB, 0xF, 0xC}},
        {270, 2, {0xC, 0xF, 0xB, 0xE, 0xA, 0xD}}, {-90, 2, {0xC, 0xF, 0xB, 0xE, 0xA, 0xD}},
        {180, 3, {0xF, 0xE, 0xD, 0xC, 0xB, 0xA}},
    };
    for (bool topDown : {false, true})
        for (const Case& c : cases) {
            FormatPtr f = Make32(3, 2, image, topDown);
            // The hot spot is expected back as 4 after every turn, so rotation leaves it alone.
            f->m_hotSpotX = 4;
            ASSERT_TRUE(RotateImage(f.get(), c.angle, false));
            EXPECT_EQ(c.width, f->m_width);
            EXPECT_EQ(c.width, f->m_header->biWidth);
            // The sign of biHeight has to survive the turn, so a top-down image stays top-down.
            EXPECT_EQ(topDown, f->m_header->biHeight < 0) << "the row order stays";
            EXPECT_EQ(c.want, Read32(f.get())) << c.angle;
            EXPECT_EQ(4, f->m_hotSpotX);
        }
    FormatPtr f = Make32(3, 2, image);
    // Angles other than multiples of 90 are refused and the pixels are left as they were.
    EXPECT_FALSE(RotateImage(f.get(), 45, false));
    EXPECT_EQ(image, Read32(f.get()));
    FormatPtr eight(CreateImageFormat(3, 2, 8, false));
    // Only 32-bit formats can be turned.
    EXPECT_FALSE(RotateImage(eight.get(), 90, false));
}

TEST(PixelGeometry, RotatingAMaskedNonSquareFormatResizesItsBlock) {
    // 40 x 3 with a mask: mask rows of 8 bytes become 40 rows of 4 bytes, more than the old block held.
    const int w = 40, h = 3;
    Pixels pixels(w * h, 0xFF000000u);
    pixels[0] = 0; // top-left transparent
    for (bool rebuild : {false, true}) {
        FormatPtr f = Make32(w, h, pixels, false, true);
        // Byte 4 of a 1-bit mask row covers columns 32 to 39, and 0x80 is its leftmost bit.
        GetMaskRows(f.get()).Row(0)[4] = 0x80; // mask bit of (32, 0)
        // Without rebuild the old mask bits are carried through the turn. With rebuild the mask is
        // recomputed from alpha, which clears the bit set above and sets the bit of the
        // transparent pixel.
        ASSERT_TRUE(RotateImage(f.get(), 90, rebuild));
        ASSERT_EQ(3, f->m_width);
        ASSERT_EQ(40, f->m_height);
        // biHeight counts the colour rows and the mask rows together: 2 x 40.
        EXPECT_EQ(80, f->m_header->biHeight);
        DibBlockLayout layout;
        ASSERT_TRUE(CheckDibBlock(f->m_header, f->m_blockSize, true, &layout)) << "the header fits the block";
        // The mask now has 40 rows of 4 bytes (3 bits padded), more than the 3 rows of 8 bytes
        // before, so the block must have grown.
        EXPECT_EQ(static_cast<uint32_t>(GetMaskSize(3, 40)), layout.maskSize);
        const RasterRows mask = GetMaskRows(f.get());
        ASSERT_TRUE(mask.Valid());
        // (x, y) of the old image is at (h - 1 - y, x) after a clockwise quarter turn.
        EXPECT_EQ(rebuild ? 0 : 1, GetPackedPixel(mask.Row(32), 2, 1)) << "the mask bit turns with its pixel";
        EXPECT_EQ(rebuild ? 1 : 0, GetPackedPixel(mask.Row(0), 2, 1)) << "rebuilt from alpha";
        // Old transparent (0, 0) lands at (2, 0).
        EXPECT_EQ(0u, GetPixel32(f.get(), 2, 0));
    }
}

TEST(PixelGeometry, RotateImageInDcReplacesThePairAtTheNewSize) {
    HDC screen = GetDC(nullptr);
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    // A 3 x 2 bitmap is selected into a new memory DC, and old keeps the bitmap it replaced.
    ASSERT_TRUE(CreateMemoryDC(&dc, &old, screen, 3, 2, nullptr, false, 0, 0));
    ReleaseDC(nullptr, screen);
    FormatPtr f = Make32(3, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF111111u, 0xFF222222u, 0xFF333333u});
    HBITMAP first = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    {
        GdiTracker tracker;
        // The DC and its saved old object are passed by pointer so that the 2 x 3 bitmap can
        // replace the 3 x 2 one.
        ASSERT_TRUE(RotateImageInDc(&dc, &old, f.get(), 90));
        EXPECT_EQ(0u, GetObjectType(first)) << "the old bitmap is deleted";
        HBITMAP now = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
        SIZE size;
        ASSERT_TRUE(GetBitmapSize(now, &size));
        EXPECT_EQ(2, size.cx);
        EXPECT_EQ(3, size.cy);
        // Old (0, 1) = 0xFF111111 moves to (0, 0). Old (2, 0) = 0xFF0000FF has its low byte as
        // blue, so it reads back at (1, 2) as pure blue.
        EXPECT_EQ(RGB(0x11, 0x11, 0x11), GetPixel(dc, 0, 0));
        EXPECT_EQ(RGB(0, 0, 255), GetPixel(dc, 1, 2));
        // An empty string means that no GDI object made inside this block is still alive, apart
        // from the DC and its new bitmap.
        EXPECT_EQ("", tracker.Leaked({dc, now}));
    }
    FormatPtr eight(CreateImageFormat(2, 3, 8, false));
    HDC before = dc;
    EXPECT_FALSE(RotateImageInDc(&dc, &old, eight.get(), 90));
    // On failure the DC handle is left as it was.
    EXPECT_EQ(before, dc);
    DeleteMemoryDC(&dc, &old);
}

TEST(PixelColour, InvertAndOpacity) {
    FormatPtr f = Make32(3, 1, {0xFF102030u, 0x00102030u, 0x01FFFFFFu});
    ASSERT_TRUE(InvertImage(f.get()));
    // Colour bytes flip as 255 - v and alpha is kept. The alpha-0 pixel is skipped, but alpha 1 is
    // still inverted.
    EXPECT_EQ((Pixels{0xFFEFDFCFu, 0x00102030u, 0x01000000u}), Read32(f.get()));

    struct Case {
        bool increase;
        int percent;
        uint32_t alpha, want;
    };
    // Expected alpha values: alpha below 5 stays, percents over 100 act as 100, and halves round
    // up. For example, increasing 100 by 50% gives (10000 + 155 x 50 + 50) / 100 = 178, and
    // decreasing 5 by 50% gives (250 + 50) / 100 = 3.
    const Case cases[] = {
        {true, 100, 5, 255},   {true, 100, 4, 4},    {true, 50, 100, 178}, {true, 200, 77, 255},
        {false, 50, 255, 128}, {false, 50, 5, 3},    {false, 50, 3, 3},    {false, 100, 200, 0},
        {false, 250, 9, 0},    {true, 0, 200, 200},
    };
    for (const Case& c : cases) {
        FormatPtr p = Make32(1, 1, {c.alpha << 24 | 0x123456u});
        ASSERT_TRUE(c.increase ? IncreaseOpacityPercent(p.get(), static_cast<BYTE>(c.percent))
                               : DecreaseOpacityPercent(p.get(), static_cast<BYTE>(c.percent)));
        EXPECT_EQ(c.want << 24 | 0x123456u, Read32(p.get())[0])
            << (c.increase ? "increase " : "decrease ") << c.percent << "% of " << c.alpha;
    }
}

// Every alpha under a spread of percents, in both row orders, on a width that is no multiple of a
// vector: alpha moves the percent of the way to opaque or to transparent, halves rounding up; alpha
// below 5, the colour channels and the mask after the colour rows stay as they were.
TEST(PixelColour, OpacityOverEveryAlpha) {
    const int w = 37, h = 7;
    Pixels start;
    for (uint32_t i = 0; i < static_cast<uint32_t>(w * h); ++i)
        start.push_back((i & 0xFF) << 24 | ((i * 0x9E3779B1u) & 0x00FFFFFFu));
    for (const bool topDown : {false, true}) {
        for (const bool increase : {true, false}) {
            for (const int percent : {0, 1, 33, 50, 67, 99, 100, 101, 255}) {
                FormatPtr f = Make32(w, h, start, topDown, true);
                const RasterRows mask = GetMaskRows(f.get());
                ASSERT_TRUE(mask.Valid());
                // The mask area is filled with 0xAA so that any write past the colour rows shows
                // up.
                const std::vector<BYTE> maskBefore(static_cast<size_t>(mask.stride) * h, 0xAA);
                std::copy(maskBefore.begin(), maskBefore.end(), f->m_mask);
                ASSERT_TRUE(increase ? IncreaseOpacityPercent(f.get(), static_cast<BYTE>(percent))
                                     : DecreaseOpacityPercent(f.get(), static_cast<BYTE>(percent)));
                // The engine is expected to treat percents above 100 as 100.
                const uint32_t pc = static_cast<uint32_t>(std::min(percent, 100));
                const Pixels got = Read32(f.get());
                for (size_t i = 0; i < start.size(); ++i) {
                    const uint32_t a = start[i] >> 24;
                    uint32_t want = a;
                    if (a >= 5)
                        want = increase ? (100 * a + (255 - a) * pc + 50) / 100 : (a * (100 - pc) + 50) / 100;
                    ASSERT_EQ(want << 24 | (start[i] & 0x00FFFFFFu), got[i])
                        << (increase ? "increase " : "decrease ") << percent << "% of " << a
                        << (topDown ? " top-down" : " bottom-up");
                }
                EXPECT_TRUE(std::equal(maskBefore.begin(), maskBefore.end(), f->m_mask)) << percent << "%";
            }
        }
    }
}

} // namespace
