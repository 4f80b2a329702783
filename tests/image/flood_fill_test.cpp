/*
 * Tests the flood fills on 32-bit images: an opaque fill with a given colour, a transparent fill,
 * and a variant that fills and also draws the result through a device context. Each fill takes a
 * map image made blank like the source. Filled pixels become 0 in the map and the others keep the
 * blank value 0x00FFFFFF. The tests check four-connected regions and calls that are refused and
 * must leave image and map unchanged. They also check that a fill ends when it does not change the
 * colour, that a million-pixel path fills without recursion, and that random operation sequences
 * keep the display copy matching the image.
 */
#include "image/DcFormats.h"
#include "image/FloodFill.h"
#include "tests/image/DisplayProperty.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr uint32_t W = 0xFFFFFFFFu; // opaque white
constexpr uint32_t K = 0xFF000000u; // opaque black
constexpr uint32_t R = 0xFFFF0000u; // opaque red

// Returns an owned blank image with the same size as the given one, used as the fill map; its
// pixels start at 0x00FFFFFF, as the refusal test shows.
FormatPtr Blank(const CImageFormat* image) { return FormatPtr(CreateBlankLike(image)); }

TEST(FloodFill, FillsTheFourConnectedRegionOnly) {
    // The white pixel at (3, 0) touches the region at a corner only.
    const Pixels image = {W, W, K, W,  //
                          W, K, W, K,  //
                          W, W, K, W};
    // Runs once with bottom-up and once with top-down rows, so the fill's row addressing is
    // checked for both layouts while the expected pixels stay in the same order.
    for (bool topDown : {false, true}) {
        FormatPtr f = Make32(4, 3, image, topDown);
        FormatPtr map = Blank(f.get());
        // Starting at the bottom-left white pixel, the region is (0,0), (1,0), (0,1), (0,2) and
        // (1,2); the white pixel at (2,1) is walled off by black on all four sides.
        ASSERT_TRUE(FloodFillOpaque(f.get(), 0, 2, R, map.get()));
        EXPECT_EQ((Pixels{R, R, K, W, R, K, W, K, R, R, K, W}), Read32(f.get()));
        const uint32_t S = 0x00FFFFFFu;
        EXPECT_EQ((Pixels{0, 0, S, S, 0, S, S, S, 0, 0, S, S}), Read32(map.get()));
    }
    FormatPtr solid = Make32(5, 4, Pixels(20, K));
    FormatPtr map = Blank(solid.get());
    // Starting from the last corner still floods the whole solid image, because every pixel shares
    // the start colour.
    ASSERT_TRUE(FloodFillTransparent(solid.get(), 4, 3, map.get(), false));
    EXPECT_EQ(Pixels(20, 0x00FFFFFFu), Read32(solid.get()));
    EXPECT_EQ(Pixels(20, 0u), Read32(map.get()));
}

TEST(FloodFill, RefusalsChangeNothing) {
    FormatPtr f = Make32(3, 2, {K, K, 0x00FFFFFFu, K, 0, 0});
    const Pixels before = Read32(f.get());
    FormatPtr map = Blank(f.get());
    FormatPtr small = Make32(2, 2, Pixels(4, 0x00FFFFFFu));
    struct Case {
        const char* what;
        bool done;
    };
    // Every call runs while the array is built, before any check, so each case must be refused for
    // the image and map to reach the later checks unchanged.
    const Case cases[] = {
        {"same colour", FloodFillOpaque(f.get(), 0, 0, K, map.get())},
        {"already inverse", FloodFillTransparent(f.get(), 2, 0, map.get(), false)},
        {"already transparent", FloodFillTransparent(f.get(), 1, 1, map.get(), true)},
        {"start at (width, 0)", FloodFillOpaque(f.get(), 3, 0, R, map.get())},
        {"start above", FloodFillOpaque(f.get(), 0, -1, R, map.get())},
        {"map of another size", FloodFillOpaque(f.get(), 0, 0, R, small.get())},
        {"no map", FloodFillOpaque(f.get(), 0, 0, R, nullptr)},
    };
    // The cases cover a fill colour equal to the start pixel, a start pixel that already holds the
    // transparent value for each flag, a start outside the image on either side, a map whose size
    // differs, and no map at all.
    for (const Case& c : cases)
        EXPECT_FALSE(c.done) << c.what;
    EXPECT_EQ(before, Read32(f.get()));
    EXPECT_EQ(Pixels(6, 0x00FFFFFFu), Read32(map.get()));
    EXPECT_EQ(Pixels(4, 0x00FFFFFFu), Read32(small.get())) << "a map of another size is not written";
}

TEST(FloodFill, TranslucentFillOverItsOwnColourEnds) {
    // Half red over opaque red leaves red: every pixel still equals the start pixel after it is filled.
    FormatPtr f = Make32(6, 5, Pixels(30, R));
    FormatPtr map = Blank(f.get());
    // Compositing half red over opaque red gives opaque red, so the image never changes; the fill
    // can only end through its map, and all 30 map entries at 0 show every pixel was visited once.
    ASSERT_TRUE(FloodFillOpaque(f.get(), 2, 2, 0x80FF0000u, map.get()));
    EXPECT_EQ(Pixels(30, R), Read32(f.get()));
    EXPECT_EQ(Pixels(30, 0u), Read32(map.get()));
}

TEST(FloodFill, AndShowFillsWithTheStartColourToo) {
    FormatPtr f = Make32(3, 1, {K, K, W});
    CImageFormat* slot = nullptr;
    // Builds the display copy in slot from the image over a blue background; the test owns the
    // copy and deletes it at the end.
    ASSERT_TRUE(UpdateDisplayCopy(&slot, f.get(), RGB(0, 0, 255)));
    TestDcPair dc(3, 1);
    FormatPtr map = Blank(f.get());
    // Unlike the plain opaque fill, which refuses a colour equal to the start pixel, this variant
    // returns true and marks the two black pixels in the map while leaving the image and the drawn
    // output unchanged.
    EXPECT_TRUE(FloodFillOpaqueAndShow(dc.dc, &slot, f.get(), 0, 0, K, RGB(0, 0, 255), map.get()));
    EXPECT_EQ((Pixels{K, K, W}), Read32(f.get()));
    EXPECT_EQ((Pixels{0, 0, 0x00FFFFFFu}), Read32(map.get()));
    EXPECT_EQ((Pixels{K, K, W}), dc.Read());
    // A null device context makes the call fail.
    EXPECT_FALSE(FloodFillOpaqueAndShow(nullptr, &slot, f.get(), 0, 0, R, RGB(0, 0, 255), map.get()));
    delete slot;
}

// Converts counter ticks to milliseconds: for example 3,000,000 ticks at a frequency of 10,000,000
// give 300 ms.
double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

TEST(FloodFill, AMillionPixelsFillQuicklyWithoutRecursion) {
    // A serpentine: walls in every other column, open at alternate ends, so the region is one path of a
    // million steps that a recursive fill could not follow.
    const int n = 1000;
    Pixels pixels(static_cast<size_t>(n) * n, W);
    // Odd columns become walls with one gap: when (x / 2) is odd the gap is at the top row,
    // otherwise at the bottom. Column 1 opens at y = 999 and column 3 at y = 0, so the path runs
    // down column 0, up column 2, and so on.
    for (int x = 1; x < n; x += 2)
        for (int y = 0; y < n; ++y)
            if (y != ((x / 2) % 2 ? 0 : n - 1))
                pixels[static_cast<size_t>(y) * n + x] = K;
    // The show flag also selects the row order, so the plain fill runs on a bottom-up image and
    // the displayed fill on a top-down one; without display the device context is only 1 x 1.
    for (bool show : {false, true}) {
        FormatPtr f = Make32(n, n, pixels, show);
        FormatPtr map = Blank(f.get());
        CImageFormat* slot = nullptr;
        UpdateDisplayCopy(&slot, f.get(), RGB(0, 0, 255));
        TestDcPair dc(show ? n : 1, show ? n : 1);
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        const bool filled = show ? FloodFillOpaqueAndShow(dc.dc, &slot, f.get(), 0, 0, R, RGB(0, 0, 255), map.get())
                                 : FloodFillOpaque(f.get(), 0, 0, R, map.get());
        QueryPerformanceCounter(&end);
        ASSERT_TRUE(filled);
        const double ms = Milliseconds(start, end);
        std::printf("1000 x 1000 flood fill %s: %.1f ms\n", show ? "with display" : "plain", ms);
        EXPECT_LT(ms, 1000.0) << (show ? "with display" : "plain");
        // Column 998 is entered only through the gap at the bottom of wall column 997, so its
        // bottom pixel is reached only after every earlier wall gap.
        EXPECT_EQ(R, GetPixel32(f.get(), n - 2, n - 1)) << "the far end of the path";
        // Column 1 is a wall everywhere except its bottom row, so (1, 0) must stay black.
        EXPECT_EQ(K, GetPixel32(f.get(), 1, 0));
        if (show) {
            // The display copy must also show the red fill at the far end, not just the image.
            EXPECT_EQ(0xFFFF0000u, GetPixel32(slot, n - 2, n - 1));
        }
        delete slot;
    }
}

TEST(FloodFill, DisplayCopyStaysInStep) {
    // Mixed with the other wrappers, so that fills meet rotated, mirrored and blended images.
    std::vector<DisplayOperation> operations = FloodFillOperations();
    // Only operations that draw are mixed in with the fill operations.
    for (const DisplayOperation& op : DisplayOperations())
        if (op.draws)
            operations.push_back(op);
    RunDisplayProperty(operations, 300);
}

} // namespace
