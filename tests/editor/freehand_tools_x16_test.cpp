// test-screen: x16
// On a 16-bit screen strokes, palettes and colour replacement must still leave exact colours, transparent
// and inverse pixels in the committed format.
#include "FormatPixels.h"

#include "controls/PaletteSettings.h"

using namespace canvas;

namespace {

class FreehandToolsX16Test : public CanvasTest {
  protected:
    // The screen colour passed to Canvas is RGB(3, 130, 129), which image_control_x16_test.cpp
    // describes as no colour of a 16-bit screen. The tool is set before format 1 is selected, so
    // each test starts with that tool already active on the first format.
    HWND ToolCanvas(CMultiImage* image, int tool) {
        HWND canvas = Canvas(image, 1, RGB(3, 130, 129));
        SendMessageA(canvas, XIM_SETTOOL, 0, tool);
        SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1);
        return canvas;
    }
};

// Three tools draw on one format, and every touched pixel must hold an exact 0xRRGGBB value. The
// expected colours show that the drag passed true paints with the second brush (blue), while the
// other drags paint with the first brush (red).
TEST_F(FreehandToolsX16Test, StrokesLeaveExactColours) {
    for (int bits : {4, 8, 24}) { // 24-bit pixels stay exact though the screen cannot show them
        FormatPtr original(MakeFormat(8, 6, bits, true));
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        HWND canvas = ToolCanvas(&image, TOOL_PENCIL);
        SetBrushes(canvas, CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0), CBrushSpec(RGB(0, 0, 255), BS_SOLID, 0));
        // A two-point drag is expected to cover the whole segment: (1,1) to (4,1) touches (1,1),
        // (2,1), (3,1) and (4,1), and all four appear in the list given to ExpectOnly.
        Drag(canvas, {{1, 1}, {4, 1}});
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_BRUSH);
        Drag(canvas, {{1, 3}, {2, 3}}, true);
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_ERASER);
        Drag(canvas, {{6, 4}});
        SendMessageA(canvas, WM_MOUSELEAVE, 0, 0);
        const CImageFormat* got = Committed(canvas);
        const std::string what = std::to_string(bits);
        ExpectOnly(
            original.get(), got, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 3}, {2, 3}, {6, 4}},
            [&](int x, int y) {
                // Column 6 holds only the erased pixel (6,4). The eraser leaves it in transparent
                // file form, which means its mask bit is set and its colour is 0.
                if (x == 6) {
                    EXPECT_TRUE(MaskSet(got, x, y) && ColorAt(got, x, y) == 0) << what;
                    return;
                }
                EXPECT_EQ(y == 1 ? 0xFF0000u : 0x0000FFu, ColorAt(got, x, y)) << what << " " << Where(x, y);
                EXPECT_FALSE(MaskSet(got, x, y)) << what << " " << Where(x, y);
            },
            what);
        DestroyWindow(canvas);
    }
}

// The palette is replaced with the reversed default 4-bit list, and then one colour is replaced
// with white. Afterwards every pixel must keep its mask and its colour, except pixels that held
// the replaced colour.
TEST_F(FreehandToolsX16Test, PaletteAndReplacementKeepTransparency) {
    FormatPtr original(MakeFormat(7, 5, 4, true));
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
    HWND canvas = ToolCanvas(&image, TOOL_PENCIL);
    ColorList colors;
    GetDefaultColors(4, &colors);
    std::vector<COLORREF> reversed(colors.rbegin(), colors.rend());
    CPaletteSettings settings;
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETPALETTEFROMLIST, reinterpret_cast<WPARAM>(&settings),
                              reinterpret_cast<LPARAM>(&reversed)));
    // ColorAt returns 0xRRGGBB, so the value is split back into a COLORREF. For example, 0x123456
    // becomes RGB(0x12, 0x34, 0x56).
    const uint32_t from = ColorAt(original.get(), 1, 0);
    SendMessageA(canvas, XIM_REPLACECOLOR, RGB(from >> 16, (from >> 8) & 255, from & 255), RGB(255, 255, 255));
    // Marking the planes dirty makes Committed write the displayed planes back into the format.
    Data(canvas)->m_planesDirty = 1;
    const CImageFormat* got = Committed(canvas);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            const char kind = MaskKind(x, y);
            EXPECT_EQ(kind != 'o', MaskSet(got, x, y)) << Where(x, y);
            const uint32_t before = ColorAt(original.get(), x, y);
            // Transparent pixels must read 0 and inverse pixels 0xFFFFFF. Opaque pixels that held
            // the replaced colour become white. All other pixels keep their original colour, so
            // reversing the palette leaves no visible change.
            const uint32_t want = kind == 't' ? 0 : kind == 'i' ? 0xFFFFFF : before == from ? 0xFFFFFF : before;
            EXPECT_EQ(want, ColorAt(got, x, y)) << Where(x, y);
        }
    }
}

} // namespace
