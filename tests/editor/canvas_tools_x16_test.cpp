// test-screen: x16
// On a 16-bit screen shapes, lines and fills must still leave exact palette colours in the committed format,
// the picker must hand back palette colours, and 32-bit images keep colours the screen cannot show.
#include "FormatPixels.h"
#include "TextToolFixtures.h"

#include "resources/ResourceIds.h"

using namespace canvas;

namespace {

class ShapeFillX16Test : public CanvasTest {
  protected:
    // Each test gets its canvas from this helper, so format 1 is already selected and the
    // requested tool is active before any brush is set or any drag is made.
    HWND ToolCanvas(CMultiImage* image, int tool) {
        HWND canvas = Canvas(image, 1, RGB(3, 130, 129));
        SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1);
        SendMessageA(canvas, XIM_SETTOOL, 0, tool);
        return canvas;
    }
};

// The same drawing runs on a 4-bit and an 8-bit icon format, so the committed colours are checked
// against two palette sizes.
TEST_F(ShapeFillX16Test, ShapesLinesAndFillsKeepPaletteColours) {
    for (int bits : {4, 8}) {
        FormatPtr original(MakeFormat(12, 10, bits, true));
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        HWND canvas = ToolCanvas(&image, TOOL_RECTANGLE);
        // Both colours are checked for exact equality below, so any nearest-colour shift in the
        // committed format fails the test.
        const COLORREF dark = RGB(128, 0, 0);
        const COLORREF teal = RGB(0, 128, 128);
        SetBrushes(canvas, CBrushSpec(dark, BS_SOLID, 0), CBrushSpec(teal, BS_SOLID, 0));
        // With rectangle style 1 the expectation below wants an outline in the first brush and an
        // inside in the second.
        SendMessageA(canvas, XIM_SETRECTSTYLE, 0, 1);
        Drag(canvas, {{1, 1}, {5, 4}});
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_LINE);
        // The extra true argument makes this line come out in teal, the second brush, as the check
        // on row 8 requires.
        Drag(canvas, {{1, 8}, {10, 8}}, true);
        const CImageFormat* got = Committed(canvas);
        // The drag corners are inclusive, so the rectangle covers 5 x 4 = 20 pixels; the line adds
        // 10 more on row 8, giving 30 expected changes.
        PixelSet changed;
        for (int y = 1; y <= 4; ++y)
            for (int x = 1; x <= 5; ++x)
                changed.insert({x, y});
        for (int x = 1; x <= 10; ++x)
            changed.insert({x, 8});
        const std::string what = std::to_string(bits);
        // The lambda receives the pixels of changed; the tag carries the bit depth into every
        // failure message.
        ExpectOnly(
            original.get(), got, changed,
            [&](int x, int y) {
                // For example, (3, 2) lies inside and must be teal, (1, 3) lies on the left edge
                // and must be dark, and every pixel of row 8 must be teal.
                const bool outline = y == 1 || y == 4 || x == 1 || x == 5;
                EXPECT_EQ(y == 8 || !outline ? Rgb(teal) : Rgb(dark), ColorAt(got, x, y)) << what << " " << Where(x, y);
                // Painted pixels must leave the mask bit clear.
                EXPECT_FALSE(MaskSet(got, x, y)) << what << " " << Where(x, y);
            },
            what);
        // Each depth gets its own canvas, so the window is destroyed before the next iteration
        // builds another.
        DestroyWindow(canvas);
    }
}

TEST_F(ShapeFillX16Test, FillAndPickerOnPaletteImages) {
    FormatPtr original(CreateImageFormat(6, 4, 8, false));
    // The default palette is written into the header so that the indexes set below map to known
    // colours.
    HPALETTE palette = CreateDefaultPalette(8);
    SetDibColorTable(original->m_header, palette);
    DeleteObject(palette);
    // Only indexes[7] and indexes[100] are used, so the list needs at least 101 entries; they come
    // from a list of distinct indexes, so the two halves differ and the fill stops at x = 3.
    const std::vector<int> indexes = DistinctIndexes(original.get());
    const RasterRows rows = GetColorRows(original.get());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            SetPackedPixel(rows.Row(y), x, 8, indexes[x < 3 ? 7 : 100]);
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = ToolCanvas(&image, TOOL_FILL);
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PICK_COLOR);
    // The pick at (4, 1) lands in the right half, so the foreground becomes that half's colour.
    Mouse(canvas, WM_LBUTTONDOWN, 4, 1, MK_LBUTTON);
    Mouse(canvas, WM_LBUTTONUP, 4, 1, 0);
    const auto* fore = reinterpret_cast<const CBrushSpec*>(SendMessageA(canvas, XIM_GETFORECOLOR, 0, 0));
    EXPECT_EQ(ColorAt(original.get(), 4, 1), Rgb(fore->GetColor()));
    // After one pick the canvas is back on the fill tool, so the next click floods instead of
    // picking again.
    EXPECT_EQ(TOOL_FILL, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    Mouse(canvas, WM_LBUTTONDOWN, 0, 0, MK_LBUTTON);
    Mouse(canvas, WM_LBUTTONUP, 0, 0, 0);
    const CImageFormat* got = Committed(canvas);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(ColorAt(original.get(), x < 3 ? 4 : x, y), ColorAt(got, x, y)) << Where(x, y);
}

} // namespace

namespace {

// 32-bit images keep exact colours that a 16-bit screen cannot show: shapes, lines and fills.
TEST_F(ShapeFillX16Test, ExactColoursOn32BitImages) {
    // Neither colour survives a cut to 5 bits per channel (201 ends in binary 001), so a round
    // trip through the screen format would show up as a changed value.
    const COLORREF odd = RGB(201, 101, 51);
    const COLORREF other = RGB(3, 5, 7);
    for (int tool : {TOOL_RECTANGLE, TOOL_ELLIPSE, TOOL_LINE, TOOL_FILL}) {
        FormatPtr original(CreateImageFormat(12, 10, 32, false));
        // The opaque background 0xFF102030 is the value every untouched pixel must keep.
        FillImage(original.get(), 0xFF102030);
        CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
        HWND canvas = ToolCanvas(&image, tool);
        SetBrushes(canvas, CBrushSpec(odd, BS_SOLID, 0), CBrushSpec(other, BS_SOLID, 0));
        // Both style messages are sent on every pass, whichever tool is active.
        SendMessageA(canvas, XIM_SETRECTSTYLE, 0, 1);
        SendMessageA(canvas, XIM_SETELLIPSESTYLE, 0, 1);
        Drag(canvas, {{1, 1}, {9, 8}});
        const CImageFormat* got = Committed(canvas);
        int changed = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                const uint32_t p = GetPixel32(got, x, y);
                changed += p != 0xFF102030u;
                // Each pixel must be the untouched background or one of the two brush colours with
                // full alpha; no blended or rounded value may appear.
                EXPECT_TRUE(p == 0xFF102030u || p == (0xFF000000u | Rgb(odd)) || p == (0xFF000000u | Rgb(other)))
                    << tool << " " << Where(x, y) << " " << std::hex << p;
            }
        // At least one pixel must differ from the background, so a tool that drew nothing cannot
        // pass.
        EXPECT_LT(0, changed) << tool;
        DestroyWindow(canvas);
    }
}

} // namespace

namespace {

TEST_F(ShapeFillX16Test, TextKeepsExactColoursOn32BitImages) {
    const TextToolResources resources;
    // Without the text resources no glyphs can be rendered, so the test stops here rather than
    // checking an empty result.
    ASSERT_TRUE(resources.Loaded());
    FormatPtr original(CreateImageFormat(40, 16, 32, false));
    FillImage(original.get(), 0xFF102030);
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    // The canvas starts on the pencil and is switched to the text tool only after the font has
    // been set.
    HWND canvas = ToolCanvas(&image, TOOL_PENCIL);
    const COLORREF odd = RGB(201, 101, 51);
    SetBrushes(canvas, CBrushSpec(odd, BS_SOLID, 0), CBrushSpec(RGB(3, 5, 7), BS_SOLID, 0));
    const LOGFONTA font = PlainTextFont();
    SendMessageA(canvas, XIM_SETFONT, 1, reinterpret_cast<LPARAM>(&font));
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_TEXT);
    // The string travels in wParam; with lParam 1 the text is rendered and committed, which
    // Committed then reads.
    SendMessageA(canvas, XIM_RENDERTEXT, reinterpret_cast<WPARAM>("Hey"), 1);
    const CImageFormat* got = Committed(canvas);
    int glyphs = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint32_t p = GetPixel32(got, x, y);
            glyphs += p != 0xFF102030u;
            // Only the colour bits are compared here, so glyph pixels may carry any alpha but must
            // have exactly the first brush's RGB.
            EXPECT_TRUE(p == 0xFF102030u || (p & 0xFFFFFF) == Rgb(odd)) << Where(x, y) << " " << std::hex << p;
        }
    EXPECT_LT(0, glyphs);
    DestroyWindow(canvas);
}

} // namespace
