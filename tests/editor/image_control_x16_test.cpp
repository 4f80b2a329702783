// test-screen: x16
// On a 16-bit screen the planes hold colours as the screen shows them: transparent and inverse pixels and
// palette images must still come back exactly.
#include "CanvasTestUtil.h"

using namespace canvas;

namespace {

class ImageControlX16Test : public CanvasTest {};

TEST_F(ImageControlX16Test, PaletteIconsCommitBackByteExactly) {
    for (int bits : {1, 4}) {
        FormatPtr original(MakeFormat(11, 7, bits, true));
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        HWND canvas = Canvas(&image, 1, RGB(3, 130, 129));
        CXImageControlData* data = Data(canvas);
        ASSERT_TRUE(data && data->m_maskPlane.Held());
        data->m_planesDirty = 1;
        ASSERT_TRUE(CommitImageControlEdits(canvas)) << bits;
        ExpectSameDib(original.get(), data->m_format, bits == 1 ? "1 bit" : "4 bits");
        DestroyWindow(canvas);
    }
}

TEST_F(ImageControlX16Test, TransparentPixelsShowTheScreenColourAsTheScreenShowsIt) {
    COLORREF screen = RGB(3, 130, 129);
    FormatPtr original(MakeFormat(8, 6, 24, true));
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
    HWND canvas = Canvas(&image, 1, screen);
    MapToScreenColor(&screen);
    EXPECT_EQ(screen, static_cast<COLORREF>(SendMessageA(canvas, XIM_GETSCREENCOLOR, 0, 0)));
    FormatPtr shown(ImageFormatFromDcBits(Data(canvas)->m_imagePlane.dc, 32));
    const uint32_t inverse = Rgb(GetInverseColor(screen));
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const uint32_t pixel = GetPixel32(shown.get(), x, y) & 0xFFFFFF;
            const char kind = MaskKind(x, y);
            if (kind != 'o') {
                EXPECT_EQ(kind == 't' ? Rgb(screen) : inverse, pixel) << x << "," << y;
            }
        }
    }
    // Transparent and inverse pixels keep their file form through a commit.
    Data(canvas)->m_planesDirty = 1;
    ASSERT_TRUE(CommitImageControlEdits(canvas));
    const CImageFormat* format = Data(canvas)->m_format;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const char kind = MaskKind(x, y);
            if (kind != 'o') {
                EXPECT_EQ(kind == 't' ? 0u : 0xFFFFFFu, RgbAt(format, x, y)) << x << "," << y;
            }
        }
    }
    const RasterRows want = GetMaskRows(original.get());
    const RasterRows got = GetMaskRows(format);
    ASSERT_TRUE(got.Valid());
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(want.Row(y)[0], got.Row(y)[0]) << "mask row " << y;
}

} // namespace
