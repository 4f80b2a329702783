/*
 * Tests the gradient fills on 32-bit images: a plain rectangle fill clipped to the image, a fill
 * limited by a mask image, and fills shaped inside a bounding box. They also run random operation
 * sequences that keep the display copy in step. Results are compared with the values that the
 * compositing helper gives for the same colour over the same pixel.
 */
#include "image/Gradients.h"
#include "image/Helpers.h"
#include "tests/image/DisplayProperty.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t W = 0xFFFFFFFFu;

// Composites the colour over a copy of the pixel and returns the result, giving the expected value
// for a gradient step.
uint32_t Over(uint32_t color, uint32_t pixel) {
    CompositeOverPixel(color, &pixel);
    return pixel;
}

TEST(Gradient32, RowsDarkenStepByStep) {
    for (bool topDown : {false, true}) {
        FormatPtr f = Make32(2, 256, Pixels(512, W), topDown);
        // The sides are given reversed, from (2, 256) to (0, 0).
        const RECT r = MakeRect(2, 256, 0, 0); // from the far corner
        ASSERT_TRUE(GradientFillRect(f.get(), &r, false, 0x00000000u, 0xFF000000u));
        const Pixels got = Read32(f.get());
        EXPECT_EQ(W, got[0]) << "alpha 0 composites nothing";
        EXPECT_EQ(0xFF000000u, got[511]);
        // With 256 rows the alpha rises from 0 to 255 by one per row, so row y composites black at
        // alpha y over white; only the right-hand column is checked.
        for (int y = 0; y < 256; ++y)
            ASSERT_EQ(Over(static_cast<uint32_t>(y) << 24, W), got[y * 2 + 1]) << y;
    }
    // One row high: the from colour only.
    FormatPtr line = Make32(3, 1, Pixels(3, W));
    const RECT one = MakeRect(0, 0, 3, 1);
    // With a single row there is no second step, so every pixel takes the from colour.
    ASSERT_TRUE(GradientFillRect(line.get(), &one, false, 0xFF123456u, 0xFF654321u));
    EXPECT_EQ(Pixels(3, 0xFF123456u), Read32(line.get()));
}

TEST(Gradient32, ColumnsPastTheEdgeAreClipped) {
    FormatPtr f = Make32(3, 2, Pixels(6, 0u), true);
    const RECT r = MakeRect(-2, 1, 4, 5); // six columns, two of them left of the image
    ASSERT_TRUE(GradientFillRect(f.get(), &r, true, 0xFF000000u, 0xFF0000FFu));
    // Column x takes step x + 2 of 6: blue 255 x (x + 2) / 5.
    EXPECT_EQ((Pixels{0, 0, 0, 0xFF000066u, 0xFF000099u, 0xFF0000CCu}), Read32(f.get()));
    // An 8-bit image is refused.
    FormatPtr eight(CreateImageFormat(3, 2, 8, false));
    EXPECT_FALSE(GradientFillRect(eight.get(), &r, true, 0, 0));
}

TEST(Gradient32, ThroughMaskAndShapes) {
    FormatPtr f = Make32(4, 2, Pixels(8, W));
    FormatPtr mask = Make32(3, 2, {0, 0x00FFFFFFu, 0, 0x00FFFFFFu, 0, 0}, true);
    const RECT r = MakeRect(1, 0, 4, 2);
    // A mask pixel of 0 lets the gradient through, and 0x00FFFFFF keeps the image pixel. Over
    // three columns the middle one takes the half step: red 0x80 and blue 0x7F.
    ASSERT_TRUE(GradientFillThroughMask(f.get(), mask.get(), &r, true, 0xFFFF0000u, 0xFF0000FFu));
    EXPECT_EQ((Pixels{W, 0xFFFF0000u, W, 0xFF0000FFu, W, W, 0xFF80007Fu, 0xFF0000FFu}), Read32(f.get()));
    const RECT other = MakeRect(0, 0, 4, 2);
    const Pixels before = Read32(f.get());
    // The rectangle is four columns wide but the mask only three, so the call is refused.
    EXPECT_FALSE(GradientFillThroughMask(f.get(), mask.get(), &other, true, 0xFF00FF00u, 0xFF00FF00u));
    EXPECT_EQ(before, Read32(f.get())) << "a mask of another size";

    // Records GDI objects so that any left behind by the shape fills shows up in Leaked.
    GdiTracker tracker;
    for (BYTE shape : {BYTE(1), BYTE(0)}) {
        FormatPtr image = Make32(20, 14, Pixels(280, W));
        const RECT box = MakeRect(2, 1, 18, 13);
        // For both shape codes the box corners stay white, a pixel just left of the box stays
        // white, and the centre and the middle of the top edge take the fill colour.
        ASSERT_TRUE(GradientFillShape(image.get(), shape, &box, false, 0xFF00FF00u, 0xFF00FF00u));
        EXPECT_EQ(W, GetPixel32(image.get(), 2, 1)) << "corner of shape " << int(shape);
        EXPECT_EQ(W, GetPixel32(image.get(), 17, 12));
        EXPECT_EQ(W, GetPixel32(image.get(), 1, 7)) << "outside the rectangle";
        EXPECT_EQ(0xFF00FF00u, GetPixel32(image.get(), 10, 7)) << "centre";
        EXPECT_EQ(0xFF00FF00u, GetPixel32(image.get(), 10, 1)) << "top edge";
    }
    EXPECT_EQ("", tracker.Leaked());
}

TEST(Gradient32, DisplayCopyStaysInStep) {
    // Gradient operations are combined with the drawing operations from the shared list.
    std::vector<DisplayOperation> operations = GradientOperations();
    for (const DisplayOperation& op : DisplayOperations())
        if (op.draws)
            operations.push_back(op);
    RunDisplayProperty(operations, 300);
}

} // namespace
