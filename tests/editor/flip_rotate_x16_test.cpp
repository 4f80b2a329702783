// test-screen: x16
// On a 16-bit screen turned and inverted palette icons must still commit back exactly.
#include "CanvasTestUtil.h"

using namespace canvas;

namespace {

class FlipRotateX16Test : public CanvasTest {
  protected:
    // wParam 1 returns the committed format, which these tests only read and never free.
    static CImageFormat* Committed(HWND canvas) {
        return reinterpret_cast<CImageFormat*>(SendMessageA(canvas, XIM_GETIMAGE, 1, 0));
    }
};

// The raw palette index, not its colour: equal indices show that committing on this screen changed
// no index.
int IndexAt(const CImageFormat* format, int x, int y) {
    return GetPackedPixel(GetColorRows(format).Row(y), x, format->m_bitCount);
}
int MaskAt(const CImageFormat* format, int x, int y) { return GetPackedPixel(GetMaskRows(format).Row(y), x, 1); }

// For each depth, a 5 x 3 icon is turned a quarter and checked index by index, then turned back
// and flipped twice to come back to the original.
TEST_F(FlipRotateX16Test, PaletteIconsTurnAndComeBackExactly) {
    for (int bits : {1, 4}) {
        FormatPtr original(MakeFormat(5, 3, bits, true));
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        HWND canvas = Canvas(&image, 1, RGB(3, 130, 129));
        ASSERT_EQ(0, SendMessageA(canvas, XIM_ROTATE, 0, 90));
        const CImageFormat* turned = Committed(canvas);
        ASSERT_EQ(3, turned->m_width) << bits;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x) {
                // Rotate 90: result (x, y) holds original (y, 2 - x), 2 being the original height
                // minus 1; the loops cover the turned 3 x 5 picture.
                EXPECT_EQ(IndexAt(original.get(), y, 2 - x), IndexAt(turned, x, y)) << bits << ": " << x << "," << y;
                EXPECT_EQ(MaskAt(original.get(), y, 2 - x), MaskAt(turned, x, y)) << bits << ": " << x << "," << y;
            }
        // -90 takes back the turn and the two horizontal flips cancel, so the committed DIB must
        // equal the original.
        SendMessageA(canvas, XIM_ROTATE, 0, -90);
        SendMessageA(canvas, XIM_FLIP, 0, 1);
        SendMessageA(canvas, XIM_FLIP, 0, 1);
        ExpectSameDib(original.get(), Committed(canvas), bits == 1 ? "1 bit" : "4 bits");
        DestroyWindow(canvas);
    }
}

TEST_F(FlipRotateX16Test, InvertedMonochromeIconKeepsItsTransparentPixels) {
    FormatPtr original(MakeFormat(9, 5, 1, true));
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
    HWND canvas = Canvas(&image, 1, RGB(3, 130, 129));
    SendMessageA(canvas, XIM_INVERT, 0, 0);
    const CImageFormat* inverted = Committed(canvas);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) {
            // Mask 0 marks an opaque pixel; only those have their 1-bit index flipped by XOR 1,
            // while masked pixels keep both index and mask.
            const bool opaque = MaskAt(original.get(), x, y) == 0;
            EXPECT_EQ(MaskAt(original.get(), x, y), MaskAt(inverted, x, y)) << x << "," << y;
            EXPECT_EQ(IndexAt(original.get(), x, y) ^ (opaque ? 1 : 0), IndexAt(inverted, x, y)) << x << "," << y;
        }
}

} // namespace
