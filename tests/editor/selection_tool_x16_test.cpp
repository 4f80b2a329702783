// test-screen: x16
// On a 16-bit screen an icon's inverse pixels, moved in transparent mode, still invert what lies below, and
// the other pixels keep their exact colours.
#include "SelectionMoveCheck.h"

using namespace canvas;

namespace {

class SelectionToolX16Test : public CanvasTest {};

TEST_F(SelectionToolX16Test, InversePixelsOnASixteenBitScreen) {
    for (int bits : {4, 8}) {
        FormatPtr original(MakeFormat(8, 6, bits, true));
        ASSERT_EQ('i', MaskKind(2, 3));
        ASSERT_EQ('t', MaskKind(1, 3));
        ASSERT_EQ('o', MaskKind(2, 2));
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        HWND canvas = Canvas(&image, 1, RGB(3, 130, 129));
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_SELECTION);
        SendMessageA(canvas, XIM_SETBKMODE, 0, 1);
        SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1);
        Drag(canvas, {{1, 2}, {3, 4}});
        Drag(canvas, {{1, 2}, {5, 2}});
        const CImageFormat* got = Committed(canvas);
        const std::string what = std::to_string(bits);
        EXPECT_FALSE(MaskSet(got, 6, 3)) << what;
        EXPECT_NE(ColorAt(original.get(), 6, 3), ColorAt(got, 6, 3)) << what;
        EXPECT_EQ(ColorAt(original.get(), 5, 3), ColorAt(got, 5, 3)) << what;
        EXPECT_EQ(ColorAt(original.get(), 2, 2), ColorAt(got, 6, 2)) << what;
        EXPECT_FALSE(MaskSet(got, 6, 2)) << what;
        // The lifted source is transparent.
        EXPECT_TRUE(MaskSet(got, 2, 2)) << what;
        DestroyWindow(canvas);
    }
}

// The same move keeps every other pixel's kind and colour on this screen, at every depth below 32 bits: the
// planes hold 24-bit colours the screen cannot show.
TEST_F(SelectionToolX16Test, InverseSelectionMoveKeepsEveryPixelsKind) {
    for (int bits : {1, 4, 8, 24}) {
        FormatPtr original(MakeFormat(8, 6, bits, true));
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        HWND canvas = Canvas(&image, 1, RGB(3, 130, 129));
        ExpectInverseMoveKeepsKinds(canvas, original.get(), "icon " + std::to_string(bits));
        DestroyWindow(canvas);
    }
}

} // namespace
