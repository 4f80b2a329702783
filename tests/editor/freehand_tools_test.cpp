// test-screen: x24
#include "FormatPixels.h"

#include "../image/GdiTracker.h"
#include "image/Argb.h"
#include "image/ExactDraw.h"

#include <commctrl.h>

using namespace canvas;

namespace {

// Pairs an image kind with a bit depth; the tests give a format a mask exactly when the kind is
// IMAGE_KIND_ICON.
struct Depth {
    int kind;
    int bits;
};

// Five depths for each of the two kinds, so a loop over this table builds ten separate canvases.
const Depth kDepths[] = {
    {IMAGE_KIND_BITMAP, 1},  {IMAGE_KIND_BITMAP, 4}, {IMAGE_KIND_BITMAP, 8}, {IMAGE_KIND_BITMAP, 24},
    {IMAGE_KIND_BITMAP, 32}, {IMAGE_KIND_ICON, 1},   {IMAGE_KIND_ICON, 4},   {IMAGE_KIND_ICON, 8},
    {IMAGE_KIND_ICON, 24},   {IMAGE_KIND_ICON, 32},
};

// Label used in failure messages; for example {IMAGE_KIND_ICON, 8} gives "icon 8".
std::string Name(const Depth& d) { return (d.kind == IMAGE_KIND_ICON ? "icon " : "bitmap ") + std::to_string(d.bits); }

// The pixels of a drag along (1,1) -> (6,1) -> (6,4): two straight runs, both ends included.
PixelSet LShape() {
    // (6,1) is inserted by both loops but the set keeps it once, so the shape has 6 + 4 - 1 = 9
    // pixels.
    PixelSet out;
    for (int x = 1; x <= 6; ++x)
        out.insert({x, 1});
    for (int y = 1; y <= 4; ++y)
        out.insert({6, y});
    return out;
}

class FreehandToolsTest : public CanvasTest {
  protected:
    // Builds a canvas with background RGB(0,128,128) at the given zoom; XIM_SETTOOL must return 1
    // to show the tool was accepted.
    HWND ToolCanvas(CMultiImage* image, int tool, int zoom = 1) {
        HWND canvas = Canvas(image, 1, RGB(0, 128, 128), zoom);
        EXPECT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, tool));
        SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1); // the history starts with the shown state
        return canvas;
    }

    // A 3 x 3 plus as the brush shape, handed over as the tool panel does: an image list of one image.
    static void SetPlusBrush(HWND canvas) {
        // The screen DC only supplies the format for the compatible DC and bitmap, so it is
        // released as soon as both exist.
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 3, 3);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // Black where x or y is 1 gives the middle row and column, five black pixels; the four
        // corners stay white.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                SetPixel(dc, x, y, x == 1 || y == 1 ? RGB(0, 0, 0) : RGB(255, 255, 255));
        // The bitmap is selected back out before the DC goes and before ImageList_Add, because a
        // GDI bitmap can be selected into only one DC at a time; ImageList_Add copies it, so it
        // can be deleted right after.
        SelectObject(dc, old);
        DeleteDC(dc);
        HIMAGELIST list = ImageList_Create(3, 3, ILC_COLOR24, 1, 0);
        ImageList_Add(list, bitmap, nullptr);
        DeleteObject(bitmap);
        // The message must return 1; the list is destroyed right after, so the canvas has to take
        // the shape during this call.
        EXPECT_EQ(1, SendMessageA(canvas, XIM_SETBRUSHSHAPE, 0, reinterpret_cast<LPARAM>(list)));
        ImageList_Destroy(list);
    }
};

// A fast drag leaves a gap-free line with both ends; the stroke is one undo step and undo takes it back.
TEST_F(FreehandToolsTest, PencilStrokeOnEveryDepth) {
    // Each depth gets its own image and canvas, destroyed at the end of the iteration.
    for (const Depth& d : kDepths) {
        const bool mask = d.kind == IMAGE_KIND_ICON;
        FormatPtr original(MakeFormat(8, 6, d.bits, mask));
        CMultiImage image = MakeImage(d.kind, {DuplicateImageFormat(original.get())});
        HWND canvas = ToolCanvas(&image, TOOL_PENCIL);
        // 1-bit formats draw white instead of red; the check at the end follows `color`, so both
        // cases share it.
        const COLORREF color = d.bits == 1 ? RGB(255, 255, 255) : RGB(255, 0, 0);
        SetBrushes(canvas, CBrushSpec(color, BS_SOLID, 0), CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0));
        // The undo count is taken before the drag so that the stroke must add exactly one entry.
        const size_t steps = Data(canvas)->m_undo.size();
        // Clearing the recorder makes the count below see only the reports from this drag.
        testwin::ParentRecorder().reports.clear();
        // The points are five and three pixels apart, so the pencil must fill the pixels in
        // between to give the nine pixels of LShape.
        Drag(canvas, {{1, 1}, {6, 1}, {6, 4}});
        EXPECT_EQ(steps + 1, Data(canvas)->m_undo.size()) << Name(d);
        // At least one change report is required; how many is not fixed.
        EXPECT_LE(1, testwin::ParentRecorder().Count(XIMN_PIXELSCHANGED)) << Name(d);
        EXPECT_EQ(1, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0)) << Name(d);
        const CImageFormat* got = Committed(canvas);
        // The pixels of LShape go through the lambda; the empty set after undo makes the same call
        // compare the whole image with the original.
        ExpectOnly(
            original.get(), got, LShape(),
            [&](int x, int y) {
                // 32-bit pixels are read as ARGB, where 0xFFFF0000 is opaque red; other depths are
                // compared as 0xRRGGBB.
                if (d.bits == 32)
                    EXPECT_EQ(0xFFFF0000u, GetPixel32(got, x, y)) << Name(d) << " at " << Where(x, y);
                else
                    EXPECT_EQ(Rgb(color), ColorAt(got, x, y)) << Name(d) << " at " << Where(x, y);
                // A painted pixel must leave the mask clear, so on icons it is opaque.
                EXPECT_FALSE(MaskSet(got, x, y)) << Name(d) << " at " << Where(x, y);
            },
            Name(d));
        // ASSERT leaves the whole test on failure, so the remaining depths are skipped and this
        // canvas is not destroyed.
        ASSERT_EQ(1, SendMessageA(canvas, XIM_UNDO, 0, 0)) << Name(d);
        ExpectOnly(
            original.get(), Committed(canvas), PixelSet(), [](int, int) {}, Name(d) + " after undo");
        DestroyWindow(canvas);
    }
}

// A click without a move sets one pixel; at zoom 3 the client point picks the pixel under it.
TEST_F(FreehandToolsTest, PencilClickSetsOnePixelAtTheZoomedPoint) {
    FormatPtr original(MakeFormat(8, 6, 24, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = ToolCanvas(&image, TOOL_PENCIL, 3);
    SetBrushes(canvas, CBrushSpec(RGB(1, 2, 3), BS_SOLID, 0), CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0));
    // At zoom 3 the client point (14,8) falls on pixel (14/3, 8/3) = (4,2).
    Mouse(canvas, WM_RBUTTONDOWN, 14, 8, MK_RBUTTON); // the right button paints the background colour
    Mouse(canvas, WM_RBUTTONUP, 14, 8, 0);
    // Client (7,17) maps to pixel (7/3, 17/3) = (2,5), painted with the foreground 0x010203.
    Mouse(canvas, WM_LBUTTONDOWN, 7, 17, MK_LBUTTON);
    Mouse(canvas, WM_LBUTTONUP, 7, 17, 0);
    const CImageFormat* got = Committed(canvas);
    ExpectOnly(
        original.get(), got, {{4, 2}, {2, 5}},
        [&](int x, int y) { EXPECT_EQ(x == 4 ? 0u : 0x010203u, ColorAt(got, x, y)) << Where(x, y); }, "zoom 3");
    // One entry for the shown state plus one for each of the two clicks.
    EXPECT_EQ(3u, Data(canvas)->m_undo.size());
}

// Screen-colour and inverse-colour brushes make pixels transparent or inverse.
TEST_F(FreehandToolsTest, PencilWithScreenOrInverseBrush) {
    // A palette icon and a 32-bit icon, both with masks.
    for (int bits : {4, 32}) {
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(8, 6, bits, true)});
        HWND canvas = ToolCanvas(&image, TOOL_PENCIL);
        SetTransparentAndInverseBrushes(canvas);
        // A left click at (2,2), then a right click at (4,2) because of the true flag; the
        // expectations below read the first as transparent and the second as inverse.
        Drag(canvas, {{2, 2}});
        Drag(canvas, {{4, 2}}, true);
        const CImageFormat* got = Committed(canvas);
        EXPECT_TRUE(MaskSet(got, 2, 2)) << bits;
        EXPECT_TRUE(MaskSet(got, 4, 2)) << bits;
        if (bits == 32) {
            // On 32 bits both results read as ARGB 0, with zero alpha and zero colour.
            EXPECT_EQ(0u, GetPixel32(got, 2, 2));
            EXPECT_EQ(0u, GetPixel32(got, 4, 2));
        } else {
            EXPECT_EQ(0u, ColorAt(got, 2, 2));        // transparent: black under the mask
            EXPECT_EQ(0xFFFFFFu, ColorAt(got, 4, 2)); // inverse: white under the mask
        }
        DestroyWindow(canvas);
    }
}

// A half-transparent colour reaches each pixel once per stroke, even where the stroke crosses itself.
TEST_F(FreehandToolsTest, HalfTransparentBrushOncePerStroke) {
    // An 8 x 5 32-bit bitmap filled with opaque blue.
    FormatPtr original(CreateImageFormat(8, 5, 32, false));
    FillImage(original.get(), 0xFF0000FF);
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = ToolCanvas(&image, TOOL_BRUSH);
    CBrushSpec fore(RGB(255, 0, 0), BS_SOLID, 0);
    // Opacity 128 becomes the 0x80 alpha in the 0x80FF0000 composited below.
    fore.m_opacity = 128;
    SetBrushes(canvas, fore, CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0));
    // The last leg (3,0)-(3,3) crosses the first row at (3,1), and the corners (5,1), (5,3) and
    // (3,3) are shared by legs; 15 pixels along the legs less these 4 repeats leave the 11 pixels
    // of `touched`.
    Drag(canvas, {{1, 1}, {5, 1}, {5, 3}, {3, 3}, {3, 0}});
    PixelSet touched;
    for (int x = 1; x <= 5; ++x)
        touched.insert({x, 1});
    for (int y = 1; y <= 3; ++y)
        touched.insert({5, y});
    for (int x = 3; x <= 5; ++x)
        touched.insert({x, 3});
    for (int y = 0; y <= 3; ++y)
        touched.insert({3, y});
    // Half red over blue once; a pixel reached twice, such as the crossing, would composite again
    // and differ.
    const uint32_t once = CompositeArgb(0x80FF0000, 0xFF0000FF);
    const CImageFormat* got = Committed(canvas);
    ExpectOnly(
        original.get(), got, touched, [&](int x, int y) { EXPECT_EQ(once, GetPixel32(got, x, y)) << Where(x, y); },
        "stroke");
    EXPECT_EQ(nullptr, Data(canvas)->m_strokeLayer); // released with the button
    // A single click on the crossing pixel starts a new stroke, so it composites a second time
    // over the first result.
    Drag(canvas, {{3, 1}});
    EXPECT_EQ(CompositeArgb(0x80FF0000, once), GetPixel32(Committed(canvas), 3, 1)); // a new stroke
    // The shown state plus the two strokes.
    EXPECT_EQ(3u, Data(canvas)->m_undo.size());
}

// The brush paints its shape, on the planes of a palette icon and on a 32-bit image alike.
TEST_F(FreehandToolsTest, BrushPaintsItsShape) {
    for (int bits : {4, 32}) {
        FormatPtr original(MakeFormat(8, 6, bits, true));
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        HWND canvas = ToolCanvas(&image, TOOL_BRUSH);
        SetPlusBrush(canvas);
        // The plus from SetPlusBrush, centred on the press at (3,3), covers exactly the five
        // pixels listed below.
        SetBrushes(canvas, CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0), CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0));
        Drag(canvas, {{3, 3}});
        const CImageFormat* got = Committed(canvas);
        const PixelSet plus{{3, 2}, {2, 3}, {3, 3}, {4, 3}, {3, 4}};
        ExpectOnly(
            original.get(), got, plus,
            [&](int x, int y) {
                // ColorAt gives 0xRRGGBB for both depths, so one check serves the palette and the
                // 32-bit icon.
                EXPECT_EQ(0xFF0000u, ColorAt(got, x, y)) << bits << " at " << Where(x, y);
                EXPECT_FALSE(MaskSet(got, x, y)) << bits << " at " << Where(x, y);
            },
            "plus " + std::to_string(bits));
        DestroyWindow(canvas);
    }
}

// A press paints its dab even when no hover preview of the same colour lies at that place.
TEST_F(FreehandToolsTest, BrushPressWithoutHoverPaints) {
    // Every byte 0x80 makes a mid grey; writing the full stride also fills the row padding.
    FormatPtr original(CreateImageFormat(8, 6, 24, false));
    const RasterRows rows = GetColorRows(original.get());
    for (int y = 0; y < 6; ++y)
        std::memset(rows.Row(y), 0x80, static_cast<size_t>(rows.stride));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = ToolCanvas(&image, TOOL_BRUSH);
    // Both colours are black, so a hover preview would already look like the dab it precedes.
    SetBrushes(canvas, CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0), CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0));
    Drag(canvas, {{1, 1}}); // the first dab of a new dab plane, in black
    // Hovering without a button leaves a preview at (3,1) but must not paint there.
    Mouse(canvas, WM_MOUSEMOVE, 3, 1, 0);
    Mouse(canvas, WM_LBUTTONDOWN, 5, 4, MK_LBUTTON); // pressed elsewhere without a move there
    Mouse(canvas, WM_LBUTTONUP, 5, 4, 0);
    const CImageFormat* got = Committed(canvas);
    // Only the two presses may change pixels; the hover at (3,1) must leave nothing behind.
    ExpectOnly(
        original.get(), got, {{1, 1}, {5, 4}}, [&](int x, int y) { EXPECT_EQ(0u, ColorAt(got, x, y)) << Where(x, y); },
        "black dabs");
}

// A tool change in the middle of a brush stroke ends it: the next tool does not paint on plain moves.
TEST_F(FreehandToolsTest, ToolChangeEndsABrushStroke) {
    FormatPtr original(MakeFormat(8, 6, 24, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = ToolCanvas(&image, TOOL_BRUSH);
    SetBrushes(canvas, CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0), CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0));
    // The press paints its first dab at once, and the button is never released.
    Mouse(canvas, WM_LBUTTONDOWN, 1, 1, MK_LBUTTON);
    // The tool changes while the stroke is open; the later moves carry no button flag.
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
    Mouse(canvas, WM_MOUSEMOVE, 4, 4, 0);
    Mouse(canvas, WM_MOUSEMOVE, 5, 4, 0);
    const CImageFormat* got = Committed(canvas);
    // Only the first dab stays red; the pencil moves afterwards paint nothing.
    ExpectOnly(
        original.get(), got, {{1, 1}}, [&](int x, int y) { EXPECT_EQ(0xFF0000u, ColorAt(got, x, y)) << Where(x, y); },
        "moves");
}

// The eraser paints the background colour into bitmaps and makes icon and 32-bit pixels transparent.
TEST_F(FreehandToolsTest, EraserOnEveryKind) {
    const struct {
        Depth depth;
    } cases[] = {{{IMAGE_KIND_BITMAP, 24}},
                 {{IMAGE_KIND_BITMAP, 8}},
                 {{IMAGE_KIND_ICON, 8}},
                 {{IMAGE_KIND_ICON, 32}},
                 {{IMAGE_KIND_BITMAP, 32}}};
    for (const auto& c : cases) {
        const Depth d = c.depth;
        // Icons get a mask, bitmaps do not.
        FormatPtr original(MakeFormat(8, 6, d.bits, d.kind == IMAGE_KIND_ICON));
        CMultiImage image = MakeImage(d.kind, {DuplicateImageFormat(original.get())});
        HWND canvas = ToolCanvas(&image, TOOL_ERASER);
        // Green is the background the eraser should paint into bitmaps.
        SetBrushes(canvas, CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0), CBrushSpec(RGB(0, 255, 0), BS_SOLID, 0));
        // Two points two pixels apart; the eraser must also reach (3,2) between them.
        Drag(canvas, {{2, 2}, {4, 2}});
        const CImageFormat* got = Committed(canvas);
        ExpectOnly(
            original.get(), got, {{2, 2}, {3, 2}, {4, 2}},
            [&](int x, int y) {
                // 32-bit images of either kind must end with a zero alpha byte, palette and 24-bit
                // bitmaps with the green background, and the 8-bit icon with a set mask over
                // black.
                if (d.bits == 32)
                    EXPECT_EQ(0u, GetPixel32(got, x, y) >> 24) << Name(d) << " at " << Where(x, y);
                else if (d.kind == IMAGE_KIND_BITMAP)
                    EXPECT_EQ(0x00FF00u, ColorAt(got, x, y)) << Name(d) << " at " << Where(x, y);
                else
                    EXPECT_TRUE(MaskSet(got, x, y) && ColorAt(got, x, y) == 0) << Name(d) << " at " << Where(x, y);
            },
            Name(d));
        DestroyWindow(canvas);
    }
}

// Left drag: foreground becomes background; right drag: background becomes foreground; the other
// colours stay. A screen-colour foreground finds the transparent pixels.
TEST_F(FreehandToolsTest, ColorReplacerSwapsOnlyTheFoundColour) {
    // A 9 x 2 24-bit image whose columns repeat red, blue and green by x % 3.
    FormatPtr stripes(CreateImageFormat(9, 2, 24, false));
    const uint32_t row[3] = {0xFF0000, 0x0000FF, 0x00FF00};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 9; ++x)
            std::memcpy(GetColorRows(stripes.get()).Row(y) + 3 * x, &row[x % 3], 3);
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(stripes.get())});
    HWND canvas = ToolCanvas(&image, TOOL_COLOR_REPLACER);
    SetBrushes(canvas, CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0), CBrushSpec(RGB(0, 255, 0), BS_SOLID, 0));
    // Left drag along row 0: red, the foreground, becomes green, the background; blue columns (x %
    // 3 == 1) and row 1 stay as they were.
    Drag(canvas, {{0, 0}, {8, 0}});
    SendMessageA(canvas, WM_MOUSELEAVE, 0, 0); // takes the hover preview away
    const CImageFormat* got = Committed(canvas);
    for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(x % 3 == 1 ? 0x0000FFu : 0x00FF00u, ColorAt(got, x, 0)) << x;
        EXPECT_EQ(row[x % 3], ColorAt(got, x, 1)) << x;
    }
    // Right drag: the green columns become red, and blue still stays.
    Drag(canvas, {{0, 0}, {8, 0}}, true);
    SendMessageA(canvas, WM_MOUSELEAVE, 0, 0);
    got = Committed(canvas);
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(x % 3 == 1 ? 0x0000FFu : 0xFF0000u, ColorAt(got, x, 0)) << x;
    // The shown state plus the two drags.
    EXPECT_EQ(3u, Data(canvas)->m_undo.size());

    FormatPtr original(MakeFormat(8, 6, 4, true));
    CMultiImage icon = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
    canvas = ToolCanvas(&icon, TOOL_COLOR_REPLACER);
    CBrushSpec screen(RGB(0, 128, 128), BS_SOLID, 0);
    // Following the test heading, kind 1 makes this a screen-colour foreground; its RGB matches
    // the canvas background.
    screen.m_kind = 1;
    SetBrushes(canvas, screen, CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0));
    PixelSet rowThree;
    // Collects the pixels of row 3 that the pattern marks 't'; only these should become red.
    for (int x = 0; x < 8; ++x) {
        if (MaskKind(x, 3) == 't')
            rowThree.insert({x, 3});
    }
    // Without such pixels the test would pass without replacing anything.
    ASSERT_FALSE(rowThree.empty());
    Drag(canvas, {{0, 3}, {7, 3}});
    SendMessageA(canvas, WM_MOUSELEAVE, 0, 0);
    got = Committed(canvas);
    ExpectOnly(
        original.get(), got, rowThree,
        [&](int x, int y) {
            // Found pixels become opaque red, their mask cleared.
            EXPECT_EQ(0xFF0000u, ColorAt(got, x, y)) << Where(x, y);
            EXPECT_FALSE(MaskSet(got, x, y)) << Where(x, y);
        },
        "transparent to red");
}

// The hover preview shows the footprint and goes again, without a trace, when the pointer leaves or
// another tool is chosen; it records nothing and changes nothing of the image.
TEST_F(FreehandToolsTest, HoverPreviewLeavesNoTrace) {
    // Two depths times three tools; one image serves all six canvases, which only holds because
    // the preview must not change it.
    for (int bits : {4, 32}) {
        FormatPtr original(MakeFormat(8, 6, bits, true));
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        for (int tool : {TOOL_BRUSH, TOOL_ERASER, TOOL_COLOR_REPLACER}) {
            HWND canvas = ToolCanvas(&image, tool);
            SetPlusBrush(canvas);
            SetBrushes(canvas, CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0), CBrushSpec(RGB(0, 0, 255), BS_SOLID, 0));
            // The preview is drawn into this plane, so pixel (3,3) of its DC is compared before
            // the hover and after the leave.
            const HDC plane = Data(canvas)->m_imagePlane.dc;
            const COLORREF before = GetPixel(plane, 3, 3);
            const size_t steps = Data(canvas)->m_undo.size();
            // At (0,0) the plus is cut by the image corner; the next move then shows it whole at
            // (3,3).
            Mouse(canvas, WM_MOUSEMOVE, 0, 0, 0); // at the corner: a clipped footprint
            Mouse(canvas, WM_MOUSEMOVE, 3, 3, 0);
            // Only the brush preview is expected to show the foreground colour.
            if (tool == TOOL_BRUSH) {
                EXPECT_EQ(RGB(255, 0, 0), GetPixel(plane, 3, 3)) << bits;
            }
            RECT shown;
            // The reported rectangle holds the plus centred on x = 3: left 2, and right 5 as the
            // bound just past x = 4.
            SendMessageA(canvas, XIM_GETSELECTIONRECT, 0, reinterpret_cast<LPARAM>(&shown));
            EXPECT_EQ(2, shown.left);
            EXPECT_EQ(5, shown.right);
            // Cleared so that the leave alone must send exactly one change report.
            testwin::ParentRecorder().reports.clear();
            SendMessageA(canvas, WM_MOUSELEAVE, 0, 0);
            EXPECT_EQ(before, GetPixel(plane, 3, 3)) << bits << " tool " << tool;
            EXPECT_EQ(1, testwin::ParentRecorder().Count(XIMN_PIXELSCHANGED));
            // A new preview, this time taken away by the tool change instead of a leave.
            Mouse(canvas, WM_MOUSEMOVE, 1, 2, 0);
            SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
            EXPECT_EQ(steps, Data(canvas)->m_undo.size());
            EXPECT_EQ(0, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0));
            Data(canvas)->m_planesDirty = 1;
            ExpectOnly(
                original.get(), Committed(canvas), PixelSet(), [](int, int) {},
                std::to_string(bits) + " tool " + std::to_string(tool));
            DestroyWindow(canvas);
        }
    }
}

// Strokes of every tool free every GDI object and DC they made once the canvas goes.
TEST_F(FreehandToolsTest, ToolsLeaveNoGdiObjects) {
    // Created before any canvas, so Leaked covers every object made in both iterations; the empty
    // string means none remain.
    GdiTracker tracker;
    for (int bits : {4, 32}) {
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(8, 6, bits, true)});
        HWND canvas = ToolCanvas(&image, TOOL_BRUSH, 2);
        SetPlusBrush(canvas);
        SetBrushes(canvas, CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0), CBrushSpec(RGB(0, 0, 255), BS_SOLID, 0));
        for (int tool : {TOOL_BRUSH, TOOL_ERASER, TOOL_COLOR_REPLACER, TOOL_PENCIL}) {
            SendMessageA(canvas, XIM_SETTOOL, 0, tool);
            // Hovers before and after each drag make previews too; at zoom 2 the drag goes from
            // pixel (1,1) to (4,3).
            Mouse(canvas, WM_MOUSEMOVE, 5, 5, 0);
            Drag(canvas, {{2, 2}, {9, 7}});
            Mouse(canvas, WM_MOUSEMOVE, 11, 3, 0);
        }
        // Undo and reading the committed image run before the canvas goes, so any objects they
        // make are counted as well.
        SendMessageA(canvas, XIM_UNDO, 0, 0);
        Committed(canvas);
        DestroyWindow(canvas);
    }
    EXPECT_EQ("", tracker.Leaked());
}

} // namespace
