// test-screen: x16
// On a 16-bit screen the planes still hold every colour exactly: transparent and inverse pixels show the
// screen colour and its inverse as given, and palette images come back exactly.
#include "FormatPixels.h"

#include <functional>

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

TEST_F(ImageControlX16Test, TransparentPixelsShowTheScreenColourExactly) {
    const COLORREF screen = RGB(3, 130, 129); // no colour of a 16-bit screen
    FormatPtr original(MakeFormat(8, 6, 24, true));
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
    HWND canvas = Canvas(&image, 1, screen);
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

// Palettes whose entries lie closer than one step of a 16-bit screen: the screen shows runs of them alike.
COLORREF Grey(int level) { return RGB(level, level, level); }

ColorList CloseGreys() { // 256 grey levels
    ColorList colors;
    for (int i = 0; i < 256; ++i)
        colors.push_back(Grey(i));
    return colors;
}

ColorList CubeAndGreys() { // a colour cube of six levels, then a ramp of greys two apart
    ColorList colors;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                colors.push_back(RGB(51 * r, 51 * g, 51 * b));
    for (int i = 0; i < 40; ++i)
        colors.push_back(Grey(60 + 2 * i));
    return colors;
}

ColorList BlackGreysWhite() { // 16 entries: black, 14 neighbouring greys, white
    ColorList colors{Grey(0)};
    for (int i = 0; i < 14; ++i)
        colors.push_back(Grey(100 + i));
    colors.push_back(Grey(255));
    return colors;
}

int IndexAt(const CImageFormat* format, int x, int y) {
    const RasterRows rows = GetColorRows(format);
    return GetPackedPixel(rows.Row(y), x, rows.bitCount);
}

// Pixels walk through every entry; under a mask, transparent pixels hold black and inverse ones white.
CImageFormat* MakePaletteFormat(int width, int height, int bits, bool withMask, const ColorList& colors) {
    CImageFormat* format = CreateImageFormat(width, height, bits, withMask);
    HPALETTE palette = CreatePaletteFromColors(&colors, bits);
    SetDibColorTable(format->m_header, palette);
    DeleteObject(palette);
    const int black = IndexOf(format, RGB(0, 0, 0));
    const int white = IndexOf(format, RGB(255, 255, 255));
    const RasterRows rows = GetColorRows(format);
    const RasterRows mask = GetMaskRows(format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const char kind = withMask ? MaskKind(x, y) : 'o';
            const int index = kind == 't'   ? black
                              : kind == 'i' ? white
                                            : (x + width * y) % static_cast<int>(colors.size());
            SetPackedPixel(rows.Row(y), x, bits, index);
            if (kind != 'o')
                mask.Row(y)[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    return format;
}

TEST_F(ImageControlX16Test, PaletteEditsKeepUntouchedPixelsAndUndoBringsThemBack) {
    struct Case {
        const char* name;
        int kind;
        int bits;
        std::function<ColorList()> colors;
        POINT dot;
        int entry;  // drawn with; the screen shows neighbours of it alike, and not the entry under the dot
        POINT pick; // a pixel whose entry the screen shows like its neighbours
    };
    const Case cases[] = {
        {"greys bitmap", IMAGE_KIND_BITMAP, 8, CloseGreys, {3, 2}, 77, {5, 2}},
        {"cube icon", IMAGE_KIND_ICON, 8, CubeAndGreys, {5, 4}, 230, {14, 13}},
        {"4-bit icon", IMAGE_KIND_ICON, 4, BlackGreysWhite, {2, 1}, 5, {3, 0}},
    };
    for (const Case& c : cases) {
        const ColorList colors = c.colors();
        FormatPtr original(MakePaletteFormat(16, 16, c.bits, c.kind == IMAGE_KIND_ICON, colors));
        ASSERT_NE(c.entry, IndexAt(original.get(), c.dot.x, c.dot.y)) << c.name;
        CMultiImage image = MakeImage(c.kind, {DuplicateImageFormat(original.get())});
        HWND canvas = Canvas(&image, 1, RGB(3, 130, 129));
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
        SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1);
        const COLORREF drawn = colors[static_cast<size_t>(c.entry)];
        SetBrushes(canvas, CBrushSpec(drawn, BS_SOLID, 0), CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0));
        Drag(canvas, {c.dot});
        const CImageFormat* got = Committed(canvas);
        ExpectOnly(
            original.get(), got, {{c.dot.x, c.dot.y}},
            [&](int x, int y) { EXPECT_EQ(c.entry, IndexAt(got, x, y)) << c.name; }, c.name);
        ASSERT_EQ(1, SendMessageA(canvas, XIM_UNDO, 1, 0)) << c.name;
        ExpectSameDib(original.get(), Committed(canvas), c.name);
        // The picker hands back the entry the pixel holds.
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PICK_COLOR);
        Mouse(canvas, WM_LBUTTONDOWN, c.pick.x, c.pick.y, MK_LBUTTON);
        Mouse(canvas, WM_LBUTTONUP, c.pick.x, c.pick.y, 0);
        const auto* fore = reinterpret_cast<const CBrushSpec*>(SendMessageA(canvas, XIM_GETFORECOLOR, 0, 0));
        const int picked = IndexAt(original.get(), c.pick.x, c.pick.y);
        EXPECT_EQ(colors[static_cast<size_t>(picked)], fore->GetColor()) << c.name << ": picked";
        DestroyWindow(canvas);
    }
}

} // namespace
