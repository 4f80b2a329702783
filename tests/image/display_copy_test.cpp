/*
 * Checks the display copy: a bottom-up 32-bit copy of a working image, with every pixel flattened
 * onto a screen colour, together with the blending helpers, the wrappers that change one pixel,
 * and a random-operation property run. The copy lives in a caller-owned slot pointer, which the
 * helpers may delete and replace when its size no longer matches.
 */
#include "image/Argb.h"
#include "image/DisplayCopy.h"
#include "image/ExactDraw.h"
#include "tests/image/DisplayProperty.h"
#include "tests/image/GdiTracker.h"

#include <gtest/gtest.h>

namespace {

// The background that transparent pixels are flattened onto.
const COLORREF kScreen = RGB(0xC0, 0xD0, 0xE0);

TEST(DisplayCopy, FlattensOntoTheScreenColour) {
    FormatPtr image = Make32(3, 1, {0, 0x80000000u, 0xFF123456u}, true);
    CImageFormat* slot = nullptr;
    ASSERT_TRUE(UpdateDisplayCopy(&slot, image.get(), RGB(255, 255, 255)));
    // Transparent becomes the white background; 0x80 black over white gives 255 x 127 / 255 =
    // 0x7F; the opaque pixel is kept. All outputs are opaque.
    EXPECT_EQ((Pixels{0xFFFFFFFFu, 0xFF7F7F7Fu, 0xFF123456u}), Read32(slot));
    EXPECT_GT(slot->m_header->biHeight, 0) << "made bottom-up";
    // The slot belongs to the caller, who deletes it.
    delete slot;

    // A slot of another size is replaced: a one-pixel change rebuilds everything.
    slot = CreateImageFormat(5, 5, 32, false);
    // The 5 x 5 slot does not match the 3 x 1 image, so the whole copy is rebuilt and the slot
    // becomes 3 pixels wide.
    ASSERT_TRUE(ErasePixelWithDisplay(&slot, image.get(), 2, 0, kScreen));
    EXPECT_EQ(3, slot->m_width);
    EXPECT_EQ(RebuiltDisplay(image.get(), kScreen), Read32(slot));
    // x = 3 lies outside the 3-pixel-wide image.
    EXPECT_FALSE(ErasePixelWithDisplay(&slot, image.get(), 3, 0, kScreen));
    delete slot;
}

TEST(DisplayCopy, BlendsSkipTransparentSourcePixelsAndHonourTheDoneMap) {
    FormatPtr dest = Make32(4, 1, {0xFF102030u, 0xFF102030u, 0xFF102030u, 0xFF102030u});
    FormatPtr source = Make32(4, 1, {0x00FFFFFFu, 0xFF00FF00u, 0xFF00FF00u, 0x80000000u}, true);
    // A non-zero done entry marks a pixel that may still be painted; painting it sets the entry to
    // 0.
    FormatPtr done = Make32(4, 1, {0x00FFFFFFu, 0, 0x00FFFFFFu, 0x00FFFFFFu});
    const RECT r = MakeRect(0, 0, 4, 1);
    ASSERT_TRUE(BlendImageRect(dest.get(), &r, source.get(), 0, 0, done.get()));
    // Pixel 0 is transparent and skipped; pixel 1 is already done and kept; pixel 2 becomes green;
    // pixel 3 is half black over 0x102030, giving 0x081018.
    EXPECT_EQ((Pixels{0xFF102030u, 0xFF102030u, 0xFF00FF00u, 0xFF081018u}), Read32(dest.get()));
    // Pixel 0 keeps its mark because nothing was painted there.
    EXPECT_EQ((Pixels{0x00FFFFFFu, 0, 0, 0}), Read32(done.get())) << "painted pixels are marked";

    // Keyed: the key clears the destination, even an opaque key.
    FormatPtr keyed = Make32(3, 1, {0xFF111111u, 0xFF111111u, 0xFF111111u});
    FormatPtr keySource = Make32(3, 1, {0xFF00FF00u, 0x00000000u, 0xFF0000FFu});
    ASSERT_TRUE(BlendImageKeyed(keyed.get(), keySource.get(), 0xFF00FF00u));
    // The key pixel clears its target to 0, the transparent source pixel leaves its target alone,
    // and the opaque blue is copied.
    EXPECT_EQ((Pixels{0, 0xFF111111u, 0xFF0000FFu}), Read32(keyed.get()));
    const RECT outside = MakeRect(5, 0, 9, 1);
    // The rectangle starts at x = 5, entirely past the 4-pixel-wide destination.
    EXPECT_FALSE(BlendImageRect(dest.get(), &outside, source.get(), 0, 0, nullptr));
}

TEST(DisplayCopy, PixelWrappersRefuseWhatTheyCannotPaint) {
    FormatPtr image = Make32(2, 2, {0, 0, 0, 0});
    // The zero at done index 1, that is (1, 0), marks that pixel as already done.
    FormatPtr done = Make32(2, 2, {0x00FFFFFFu, 0, 0x00FFFFFFu, 0x00FFFFFFu});
    CImageFormat* slot = nullptr;
    ASSERT_TRUE(UpdateDisplayCopy(&slot, image.get(), kScreen));
    TestDcPair dc(2, 2);
    ShowImageInDc(dc.dc, slot);
    EXPECT_FALSE(SetPixelAndShow(dc.dc, &slot, image.get(), 0, 0, 0x00FF0000u, nullptr, kScreen)) << "alpha 0";
    EXPECT_FALSE(SetPixelAndShow(dc.dc, &slot, image.get(), 1, 0, 0xFFFF0000u, done.get(), kScreen)) << "done";
    EXPECT_FALSE(SetPixelAndShow(dc.dc, &slot, image.get(), 2, 0, 0xFFFF0000u, nullptr, kScreen)) << "outside";
    EXPECT_FALSE(SetPixelAndShow(nullptr, &slot, image.get(), 0, 0, 0xFFFF0000u, nullptr, kScreen)) << "no DC";
    // None of the four refused calls wrote into the image.
    EXPECT_EQ(Pixels(4, 0u), Read32(image.get()));
    // Started after the DC and slot exist, so only GDI objects made by the call below are counted.
    GdiTracker tracker;
    EXPECT_TRUE(SetPixelAndShow(dc.dc, &slot, image.get(), 0, 1, 0xFFFF0000u, done.get(), kScreen));
    // Index 2 is (0, 1) in the 2-wide done map; painting clears its mark.
    EXPECT_EQ(0u, Read32(done.get())[2]);
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc.dc, 0, 1));
    // The untouched transparent pixel shows as the screen colour once flattened.
    EXPECT_EQ(kScreen, GetPixel(dc.dc, 1, 1));
    // An empty report means the wrapper left no GDI objects behind.
    EXPECT_EQ("", tracker.Leaked());
    delete slot;
}

// Random operations on random images in both row orders: after every one, the display copy equals one
// rebuilt from the working image, and a DC that is shown the changes holds the display copy.
TEST(DisplayCopyProperty, EveryWrapperKeepsTheDisplayCopyInStep) {
    RunDisplayProperty(DisplayOperations(), 400);
}

} // namespace
