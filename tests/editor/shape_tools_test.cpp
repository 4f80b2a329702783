// test-screen: x24
#include "FormatPixels.h"

#include "../image/GdiTracker.h"
#include "editor/ShapeTools.h"
#include "image/Argb.h"
#include "image/ExactDraw.h"
#include "image/Gradients.h"
#include "image/GdiHolders.h"

using namespace canvas;

namespace {

struct Depth {
    int kind;
    int bits;
};

const Depth kDepths[] = {
    {IMAGE_KIND_BITMAP, 1}, {IMAGE_KIND_BITMAP, 4}, {IMAGE_KIND_BITMAP, 8}, {IMAGE_KIND_BITMAP, 24},
    {IMAGE_KIND_BITMAP, 32}, {IMAGE_KIND_ICON, 4},  {IMAGE_KIND_ICON, 32},
};

std::string Name(const Depth& d) { return (d.kind == IMAGE_KIND_ICON ? "icon " : "bitmap ") + std::to_string(d.bits); }

// Colours every depth's default palette holds.
COLORREF StrokeColor(int bits) { return bits == 1 ? RGB(255, 255, 255) : RGB(255, 0, 0); }
COLORREF FillColor(int bits) { return bits == 1 ? RGB(0, 0, 0) : RGB(0, 0, 255); }

// Where a reference drawing of the shape (pen red, brush blue, on green) puts the stroke and the fill.
enum Part { kNone, kStroke, kFill };

using PartMap = std::vector<std::vector<Part>>;

// The shape drawn by GDI alone into a 32-bit DIB: the same pen and brush forms as the tool uses.
PartMap ReferenceShape(int width, int height, int kind, RECT r, int penWidth, bool filled, bool exactShape) {
    // The negative height makes a top-down DIB, so row y starts at bits[y * width]; the indexing
    // in the read-back loop relies on this.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, section);
    // Every pixel starts green (0x00FF00), a colour neither the red pen nor the blue brush can
    // produce, so any pixel still green after drawing counts as untouched.
    std::fill_n(static_cast<uint32_t*>(bits), width * height, 0x00FF00u);
    const LOGBRUSH red{BS_SOLID, RGB(255, 0, 0), 0};
    // A negative kind picks the rectangle path, which uses a geometric pen with flat end caps and
    // mitred joins; the other shapes use a plain cosmetic pen of the same width.
    HPEN pen = kind < 0 ? ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, penWidth, &red, 0,
                                       nullptr)
                        : CreatePen(PS_SOLID, penWidth, RGB(255, 0, 0));
    // With no fill, the stock NULL_BRUSH is selected, so GDI leaves the shape's interior green and
    // the map reports kNone there.
    HBRUSH brush = filled ? CreateSolidBrush(RGB(0, 0, 255)) : nullptr;
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
    if (kind < 0) {
        // The pen rectangle is inset by e on the left and top and by f on the right and bottom.
        // For example, width 1 gives e = 0 and f = 0, so inner equals r; width 6 gives e = 3 and f
        // = 2; width 5 gives e = 2 and f = 2.
        const int e = penWidth / 2;
        const int f = penWidth % 2 == 0 ? penWidth / 2 - 1 : penWidth / 2;
        const RECT inner{r.left + e, r.top + e, r.right - f, r.bottom - f};
        DrawRectangleExact(dc, &inner);
    } else if (exactShape) {
        DrawShapeExact(dc, static_cast<BYTE>(kind), r.left, r.top, r.right, r.bottom);
    } else {
        const POINT a{r.left, r.top};
        const POINT b{r.right, r.bottom};
        DrawShapeBetween(dc, static_cast<BYTE>(kind), &a, &b);
    }
    // GDI may batch drawing calls, so it must be flushed before the DIB memory is read directly.
    GdiFlush();
    PartMap out(height, std::vector<Part>(width, kNone));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The alpha byte is masked off. In a 32-bit DIB red reads as 0xFF0000 and blue as
            // 0x0000FF, so exactly those two values map to the stroke and the fill.
            const uint32_t p = static_cast<uint32_t*>(bits)[y * width + x] & 0xFFFFFF;
            out[y][x] = p == 0xFF0000 ? kStroke : p == 0x0000FF ? kFill : kNone;
        }
    // The pen, the brush and the bitmap are selected out again before they are deleted, because
    // GDI objects still selected into a DC are not freed.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    if (brush)
        DeleteObject(brush);
    SelectObject(dc, old);
    DeleteObject(section);
    DeleteDC(dc);
    return out;
}

// Collects every stroke or fill pixel, giving the set of pixels ExpectOnly lets differ from the
// original.
PixelSet PixelsOf(const PartMap& map) {
    PixelSet out;
    for (size_t y = 0; y < map.size(); ++y)
        for (size_t x = 0; x < map[y].size(); ++x)
            if (map[y][x] != kNone)
                out.insert({static_cast<int>(x), static_cast<int>(y)});
    return out;
}

class ShapeToolsTest : public CanvasTest {
  protected:
    // Switches the canvas to the given tool, expecting 1 back, then sends XIM_SELECTFORMAT before
    // any drawing happens.
    HWND ToolCanvas(CMultiImage* image, int tool) {
        HWND canvas = Canvas(image, 1, RGB(0, 128, 128));
        EXPECT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, tool));
        SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1);
        return canvas;
    }

    // The committed pixel holds the colour (opaque, mask clear).
    static void ExpectColor(const CImageFormat* got, int x, int y, COLORREF color, const std::string& what) {
        // At 32 bits the pixel must be the colour with alpha 0xFF; at other depths ColorAt must
        // equal the plain RGB value. In both cases the mask bit must be clear.
        if (got->m_bitCount == 32)
            EXPECT_EQ(0xFF000000u | Rgb(color), GetPixel32(got, x, y)) << what << " at " << Where(x, y);
        else
            EXPECT_EQ(Rgb(color), ColorAt(got, x, y)) << what << " at " << Where(x, y);
        EXPECT_FALSE(MaskSet(got, x, y)) << what << " at " << Where(x, y);
    }
};

// ShapesInEachStyleOnEveryDepth loops over these three tools; KindOf maps them to the kind value
// that ReferenceShape expects.
const int kShapeTools[] = {TOOL_RECTANGLE, TOOL_ROUND_RECTANGLE, TOOL_ELLIPSE};

// Rectangle maps to -1, which picks ReferenceShape's geometric-pen path; ellipse maps to 1; round
// rectangle maps to 0.
int KindOf(int tool) { return tool == TOOL_RECTANGLE ? -1 : tool == TOOL_ELLIPSE ? 1 : 0; }

// Each tool has its own style message; any tool other than rectangle and ellipse gets the
// round-rectangle one.
UINT StyleMessage(int tool) {
    return tool == TOOL_RECTANGLE ? XIM_SETRECTSTYLE : tool == TOOL_ELLIPSE ? XIM_SETELLIPSESTYLE : XIM_SETROUNDRECTSTYLE;
}

// Every shape in contour, outlined and filled style on every depth: the pixels GDI draws for the same
// shape, in the stroke and fill colours, and nothing else. A wandering drag leaves only its last shape.
TEST_F(ShapeToolsTest, ShapesInEachStyleOnEveryDepth) {
    // Seven depths, three tools and three styles give 63 separate canvases, each with a fresh
    // image.
    for (const Depth& d : kDepths) {
        for (int tool : kShapeTools) {
            for (int style : {0, 1, 2}) {
                const std::string what = Name(d) + " tool " + std::to_string(tool) + " style " + std::to_string(style);
                const bool mask = d.kind == IMAGE_KIND_ICON;
                FormatPtr original(MakeFormat(14, 12, d.bits, mask));
                CMultiImage image = MakeImage(d.kind, {DuplicateImageFormat(original.get())});
                HWND canvas = ToolCanvas(&image, tool);
                SendMessageA(canvas, StyleMessage(tool), 0, style);
                const COLORREF stroke = StrokeColor(d.bits);
                const COLORREF fill = FillColor(d.bits);
                SetBrushes(canvas, CBrushSpec(stroke, BS_SOLID, 0), CBrushSpec(fill, BS_SOLID, 0));
                const size_t steps = Data(canvas)->m_undo.size();
                // The press is at (2, 1) and the release at (11, 10). The detour through (12, 11)
                // and (1, 0) must leave no pixels, and the whole drag must record exactly one undo
                // step.
                Drag(canvas, {{2, 1}, {12, 11}, {1, 0}, {11, 10}});
                EXPECT_EQ(steps + 1, Data(canvas)->m_undo.size()) << what;
                // The pixels at press and release are both included, so the reference rectangle is
                // {2, 1, 12, 11}. Every style except 0 is drawn filled.
                const PartMap parts = ReferenceShape(14, 12, KindOf(tool), RECT{2, 1, 12, 11}, 1, style != 0,
                                                     d.bits == 32);
                const CImageFormat* got = Committed(canvas);
                ExpectOnly(
                    original.get(), got, PixelsOf(parts),
                    [&](int x, int y) {
                        // In style 2 every shape pixel is expected in the stroke colour. Only
                        // style 1 tells the stroke apart from a fill in the second colour.
                        const bool isStroke = parts[y][x] == kStroke || style == 2;
                        ExpectColor(got, x, y, isStroke ? stroke : fill, what);
                    },
                    what);
                DestroyWindow(canvas);
            }
        }
    }
}

// Lines of width 1 include both ends on every depth; with Shift they snap to 0, 45 and 90 degrees.
TEST_F(ShapeToolsTest, LinesAndTheShiftRule) {
    for (const Depth& d : kDepths) {
        FormatPtr original(MakeFormat(24, 24, d.bits, d.kind == IMAGE_KIND_ICON));
        const COLORREF color = StrokeColor(d.bits);
        // Drags of (10, 4), (10, 8) and (10, 16) from (2, 2) with Shift.
        struct Case {
            POINT to;
            PixelSet pixels;
        } cases[3];
        // With Shift held, a drag of (10, 4) snaps horizontal, (10, 8) snaps to 45 degrees, and
        // (10, 16) snaps vertical. The diagonal takes dx = 10 on both axes and so ends at (12,
        // 12), not at the pointer's (12, 10).
        cases[0].to = {12, 6};
        cases[1].to = {12, 10};
        cases[2].to = {12, 18};
        for (int i = 0; i <= 10; ++i) {
            cases[0].pixels.insert({2 + i, 2});
            cases[1].pixels.insert({2 + i, 2 + i});
        }
        // The vertical case keeps x = 2 and takes its length from dy = 16, covering y = 2 through
        // 18, 17 pixels in all.
        for (int i = 0; i <= 16; ++i)
            cases[2].pixels.insert({2, 2 + i});
        for (const Case& c : cases) {
            CMultiImage image = MakeImage(d.kind, {DuplicateImageFormat(original.get())});
            HWND canvas = ToolCanvas(&image, TOOL_LINE);
            SetBrushes(canvas, CBrushSpec(color, BS_SOLID, 0), CBrushSpec(FillColor(d.bits), BS_SOLID, 0));
            const std::string what = Name(d) + " to " + Where(c.to.x, c.to.y);
            Mouse(canvas, WM_LBUTTONDOWN, 2, 2, MK_LBUTTON);
            // This intermediate Shift move far to the right must leave no trace; only the line at
            // the release position is expected.
            Mouse(canvas, WM_MOUSEMOVE, 20, 3, MK_LBUTTON | MK_SHIFT);
            Mouse(canvas, WM_MOUSEMOVE, c.to.x, c.to.y, MK_LBUTTON | MK_SHIFT);
            Mouse(canvas, WM_LBUTTONUP, c.to.x, c.to.y, MK_SHIFT);
            const CImageFormat* got = Committed(canvas);
            ExpectOnly(
                original.get(), got, c.pixels, [&](int x, int y) { ExpectColor(got, x, y, color, what); }, what);
            DestroyWindow(canvas);
        }
    }
}

// A press alone draws one pixel and its release records one step; a rectangle press and release without
// a move changes nothing and records nothing; moves record nothing until the release.
TEST_F(ShapeToolsTest, PressesPreviewsAndUndoSteps) {
    for (int bits : {4, 32}) {
        FormatPtr original(MakeFormat(10, 8, bits, false));
        CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
        HWND canvas = ToolCanvas(&image, TOOL_LINE);
        SetBrushes(canvas, CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0), CBrushSpec(RGB(0, 0, 255), BS_SOLID, 0));
        const size_t steps = Data(canvas)->m_undo.size();
        Mouse(canvas, WM_LBUTTONDOWN, 3, 4, MK_LBUTTON);
        // Moving away and back to the press point, without releasing, must add no undo step yet.
        Mouse(canvas, WM_MOUSEMOVE, 7, 4, MK_LBUTTON);
        Mouse(canvas, WM_MOUSEMOVE, 3, 4, MK_LBUTTON);
        EXPECT_EQ(steps, Data(canvas)->m_undo.size()) << bits;
        Mouse(canvas, WM_LBUTTONUP, 3, 4, 0);
        EXPECT_EQ(steps + 1, Data(canvas)->m_undo.size()) << bits;
        const CImageFormat* got = Committed(canvas);
        // A line whose ends meet still draws the single pressed pixel, (3, 4), in the foreground
        // colour.
        ExpectOnly(
            original.get(), got, {{3, 4}}, [&](int x, int y) { ExpectColor(got, x, y, RGB(255, 0, 0), "dot"); },
            "line " + std::to_string(bits));
        // A rectangle click without any move must leave the step count at steps + 1, and (3, 4)
        // must remain the only changed pixel.
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_RECTANGLE);
        Mouse(canvas, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
        Mouse(canvas, WM_LBUTTONUP, 5, 5, 0);
        EXPECT_EQ(steps + 1, Data(canvas)->m_undo.size()) << bits;
        ExpectOnly(
            original.get(), Committed(canvas), {{3, 4}}, [](int, int) {}, "click " + std::to_string(bits));
        RECT shape{};
        Mouse(canvas, WM_LBUTTONDOWN, 1, 1, MK_LBUTTON);
        // While the button is down, the shape's box is reported through XIM_GETSELECTIONRECT: a
        // press at (1, 1) and a pointer at (4, 3), both included, give {1, 1, 5, 4}. After the
        // release the box is empty.
        Mouse(canvas, WM_MOUSEMOVE, 4, 3, MK_LBUTTON);
        SendMessageA(canvas, XIM_GETSELECTIONRECT, 0, reinterpret_cast<LPARAM>(&shape));
        const RECT box{1, 1, 5, 4};
        EXPECT_TRUE(EqualRect(&shape, &box)) << bits;
        Mouse(canvas, WM_LBUTTONUP, 4, 3, 0);
        SendMessageA(canvas, XIM_GETSELECTIONRECT, 0, reinterpret_cast<LPARAM>(&shape));
        EXPECT_TRUE(IsRectEmpty(&shape)) << bits;
        DestroyWindow(canvas);
    }
}

// A right drag strokes with the background brush and, outlined, fills with the foreground one.
TEST_F(ShapeToolsTest, RightDragSwapsTheBrushes) {
    for (int bits : {4, 32}) {
        FormatPtr original(MakeFormat(8, 8, bits, false));
        CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
        HWND canvas = ToolCanvas(&image, TOOL_RECTANGLE);
        SendMessageA(canvas, XIM_SETRECTSTYLE, 0, 1);
        SetBrushes(canvas, CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0), CBrushSpec(RGB(0, 0, 255), BS_SOLID, 0));
        // The true argument makes this a right drag, from (5, 5) back to (1, 1). The box covers 1
        // through 5 on both axes whichever way the drag runs.
        Drag(canvas, {{5, 5}, {1, 1}}, true);
        PixelSet box;
        for (int y = 1; y <= 5; ++y)
            for (int x = 1; x <= 5; ++x)
                box.insert({x, y});
        const CImageFormat* got = Committed(canvas);
        ExpectOnly(
            original.get(), got, box,
            [&](int x, int y) {
                // In the outlined style a right drag swaps the roles: the one-pixel border takes
                // the background brush (blue) and the interior takes the foreground (red).
                const bool edge = x == 1 || x == 5 || y == 1 || y == 5;
                ExpectColor(got, x, y, edge ? RGB(0, 0, 255) : RGB(255, 0, 0), std::to_string(bits));
            },
            std::to_string(bits));
        DestroyWindow(canvas);
    }
}

// Shift squares a rectangle toward the pointer; a pen at least as wide as the shape fills it.
TEST_F(ShapeToolsTest, SquaresAndThickPens) {
    FormatPtr original(MakeFormat(30, 30, 24, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = ToolCanvas(&image, TOOL_RECTANGLE);
    SetBrushes(canvas, CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0), CBrushSpec(RGB(0, 0, 255), BS_SOLID, 0));
    Mouse(canvas, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    // The press is at (20, 20) and the pointer at (13, 23), so dx = -7 and dy = 3. The shorter
    // side, 3, gives a square spanning x 17 to 20 and y 20 to 23, extending toward the pointer.
    // Only its outline is drawn, since the default style is used.
    Mouse(canvas, WM_MOUSEMOVE, 13, 23, MK_LBUTTON | MK_SHIFT);
    Mouse(canvas, WM_LBUTTONUP, 13, 23, MK_SHIFT);
    PixelSet square;
    for (int i = 0; i <= 3; ++i)
        for (POINT p : {POINT{17 + i, 20}, POINT{17 + i, 23}, POINT{17, 20 + i}, POINT{20, 20 + i}})
            square.insert({p.x, p.y});
    const CImageFormat* got = Committed(canvas);
    ExpectOnly(
        original.get(), got, square, [&](int x, int y) { ExpectColor(got, x, y, RGB(255, 0, 0), "square"); },
        "square");
    // The squared result becomes the new baseline, so the next check only looks at the thick-pen
    // block.
    FormatPtr squared(DuplicateImageFormat(got));
    SendMessageA(canvas, XIM_SETLINEWIDTH, 0, 6);
    // The box from (2, 2) to (6, 8) is 5 pixels wide and 7 tall. A pen width of 6 is at least the
    // width, so every pixel of the box is expected in the stroke colour.
    Drag(canvas, {{2, 2}, {6, 8}});
    PixelSet block;
    for (int y = 2; y <= 8; ++y)
        for (int x = 2; x <= 6; ++x)
            block.insert({x, y});
    got = Committed(canvas);
    ExpectOnly(
        squared.get(), got, block, [&](int x, int y) { ExpectColor(got, x, y, RGB(255, 0, 0), "thick"); }, "thick");
}

// Horizontal and vertical gradients run from the press side; 32-bit images get the same pixels as the
// raster engine's gradient, palette images only palette colours with exact ends.
TEST_F(ShapeToolsTest, Gradients) {
    const COLORREF fore = RGB(255, 0, 0);
    const COLORREF back = RGB(0, 0, 255);
    for (int tool : {TOOL_RECTANGLE, TOOL_ELLIPSE}) {
        for (int style : {3, 4}) {
            FormatPtr original(MakeFormat(16, 12, 32, false));
            CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
            HWND canvas = ToolCanvas(&image, tool);
            SendMessageA(canvas, StyleMessage(tool), 0, style);
            CBrushSpec half(fore, BS_SOLID, 0);
            // The foreground is half-transparent, at opacity 128. The matching alpha is passed to
            // ColorToBgra below, so the expected colour carries the same transparency.
            half.m_opacity = 128;
            SetBrushes(canvas, half, CBrushSpec(back, BS_SOLID, 0));
            // The press is at the right-bottom end, so the reference fill is given the background
            // colour first and the half-transparent foreground second. The box {2, 1, 14, 11}
            // includes both end pixels.
            Drag(canvas, {{13, 10}, {2, 1}}); // right to left, bottom to top
            FormatPtr want(DuplicateImageFormat(original.get()));
            const RECT r{2, 1, 14, 11};
            const uint32_t from = ColorToBgra(fore, 128);
            const uint32_t to = ColorToBgra(back, 255);
            if (tool == TOOL_RECTANGLE)
                GradientFillRect(want.get(), &r, style == 3, to, from);
            else
                GradientFillShape(want.get(), 1, &r, style == 3, to, from);
            const CImageFormat* got = Committed(canvas);
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 16; ++x)
                    EXPECT_EQ(GetPixel32(want.get(), x, y), GetPixel32(got, x, y))
                        << tool << " style " << style << " at " << Where(x, y);
            // The press side (bottom right) shows the foreground.
            if (tool == TOOL_RECTANGLE) {
                // At the press pixel the half-opaque foreground must be composited over the
                // original pixel, not replace it.
                EXPECT_EQ(CompositeArgb(from, GetPixel32(original.get(), 13, 10)), GetPixel32(got, 13, 10)) << style;
            }
            DestroyWindow(canvas);
        }
    }
    for (int bits : {4, 24}) { // on icons: the gradient is opaque
        FormatPtr original(MakeFormat(16, 6, bits, true));
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        HWND canvas = ToolCanvas(&image, TOOL_RECTANGLE);
        SendMessageA(canvas, XIM_SETRECTSTYLE, 0, 3);
        SetBrushes(canvas, CBrushSpec(fore, BS_SOLID, 0), CBrushSpec(back, BS_SOLID, 0));
        Drag(canvas, {{15, 5}, {0, 0}});
        const CImageFormat* got = Committed(canvas);
        // The checks expect style 3 on this drag to vary only across columns: column 15 holds
        // exactly the foreground, column 0 exactly the background, every column is uniform down
        // its rows, and no mask bit is set.
        for (int y = 0; y < 6; ++y) {
            EXPECT_EQ(Rgb(fore), ColorAt(got, 15, y)) << bits;
            EXPECT_EQ(Rgb(back), ColorAt(got, 0, y)) << bits;
            for (int x = 1; x < 15; ++x)
                EXPECT_EQ(ColorAt(got, x, 0), ColorAt(got, x, y)) << bits << " column " << x;
            for (int x = 0; x < 16; ++x)
                EXPECT_FALSE(MaskSet(got, x, y)) << bits << " " << Where(x, y);
        }
        DestroyWindow(canvas);
    }
}

// With a screen-colour brush, gradient styles draw as filled; on an icon the shape becomes transparent,
// in the mask plane of a palette icon and in the alpha of a 32-bit one; a half-transparent 32-bit line is
// composited once.
TEST_F(ShapeToolsTest, TransparentAndHalfTransparentStrokes) {
    for (int bits : {4, 32}) {
        for (int style : {0, 3}) {
            FormatPtr original(MakeFormat(10, 8, bits, true));
            CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
            HWND canvas = ToolCanvas(&image, TOOL_RECTANGLE);
            SendMessageA(canvas, XIM_SETRECTSTYLE, 0, style);
            // The brush has m_kind 1 and the same colour that ToolCanvas passes to Canvas. Style 3
            // is expected to cover the whole box, the way a filled style would.
            CBrushSpec screen(RGB(0, 128, 128), BS_SOLID, 0);
            screen.m_kind = 1;
            SetBrushes(canvas, screen, CBrushSpec(RGB(0, 0, 255), BS_SOLID, 0));
            Drag(canvas, {{1, 1}, {5, 4}});
            // The drag from (1, 1) to (5, 4) includes both corners. Style 0 changes only the
            // border; style 3 changes every pixel of the box.
            PixelSet shape;
            for (int y = 1; y <= 4; ++y)
                for (int x = 1; x <= 5; ++x)
                    if (style != 0 || x == 1 || x == 5 || y == 1 || y == 4)
                        shape.insert({x, y});
            const std::string what = std::to_string(bits) + " style " + std::to_string(style);
            const CImageFormat* got = Committed(canvas);
            ExpectOnly(
                original.get(), got, shape,
                [&](int x, int y) {
                    // Each changed pixel must have its mask bit set and a colour or 32-bit value
                    // of 0.
                    EXPECT_TRUE(MaskSet(got, x, y)) << what << " " << Where(x, y);
                    EXPECT_EQ(0u, bits == 32 ? GetPixel32(got, x, y) : ColorAt(got, x, y)) << what << " " << Where(x, y);
                },
                what);
            DestroyWindow(canvas);
        }
    }
    FormatPtr original(MakeFormat(10, 8, 32, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = ToolCanvas(&image, TOOL_LINE);
    CBrushSpec half(RGB(255, 0, 0), BS_SOLID, 0);
    // Opacity 100 makes the line half-transparent. The drag runs out to x = 8, back to 3 and ends
    // at 7, so the line covers x 1 to 7. Each pixel must equal a single composite over the
    // original, so the preview passes must not stack up.
    half.m_opacity = 100;
    SetBrushes(canvas, half, CBrushSpec(RGB(0, 0, 255), BS_SOLID, 0));
    Drag(canvas, {{1, 3}, {8, 3}, {3, 3}, {7, 3}});
    PixelSet line;
    for (int x = 1; x <= 7; ++x)
        line.insert({x, 3});
    const CImageFormat* got = Committed(canvas);
    ExpectOnly(
        original.get(), got, line,
        [&](int x, int y) {
            EXPECT_EQ(CompositeArgb(ColorToBgra(RGB(255, 0, 0), 100), GetPixel32(original.get(), x, y)),
                      GetPixel32(got, x, y))
                << Where(x, y);
        },
        "half");
}

// The tools free every GDI object and DC they made once the canvas goes.
TEST_F(ShapeToolsTest, ShapesLeaveNoGdiObjects) {
    // The tracker is created before any canvas exists; Leaked() must come back empty after every
    // canvas has been destroyed.
    GdiTracker tracker;
    for (int bits : {4, 32}) {
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(10, 8, bits, true)});
        HWND canvas = ToolCanvas(&image, TOOL_LINE);
        SetBrushes(canvas, CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0), CBrushSpec(RGB(0, 0, 255), BS_SOLID, 0));
        SendMessageA(canvas, XIM_SETLINEWIDTH, 0, 2);
        for (int tool : {TOOL_LINE, TOOL_RECTANGLE, TOOL_ROUND_RECTANGLE, TOOL_ELLIPSE}) {
            SendMessageA(canvas, XIM_SETTOOL, 0, tool);
            // Each style is drawn with a three-point drag, and style 1 is drawn with the right
            // button, so both brush orders are exercised.
            for (int style : {0, 1, 2, 3, 5}) {
                SendMessageA(canvas, StyleMessage(tool), 0, style);
                Drag(canvas, {{1, 1}, {8, 6}, {3, 5}}, style == 1);
            }
        }
        // This drag is never released. The tool change, the undo and the commit that follow must
        // still free whatever the unfinished shape had made.
        Mouse(canvas, WM_LBUTTONDOWN, 2, 2, MK_LBUTTON); // ended by a tool change mid-drag
        Mouse(canvas, WM_MOUSEMOVE, 6, 6, MK_LBUTTON);
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
        SendMessageA(canvas, XIM_UNDO, 0, 0);
        Committed(canvas);
        DestroyWindow(canvas);
    }
    EXPECT_EQ("", tracker.Leaked());
}

} // namespace

namespace {

// A brush picked from a transparent pixel (screen kind, black, opacity 0) erases only the line's pixels,
// not the rectangle around the line.
TEST_F(ShapeToolsTest, PickedTransparentBrushErasesOnlyTheLine) {
    FormatPtr original(MakeFormat(10, 8, 32, false));
    *GetPixelPtr32(original.get(), 0, 0) = 0;
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = ToolCanvas(&image, TOOL_LINE);
    // The picker is applied at (0, 0). The asserts below expect a screen-kind brush with opacity
    // 0, and expect the tool to return to TOOL_LINE afterwards.
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PICK_COLOR);
    Drag(canvas, {{0, 0}});
    const auto* fore = reinterpret_cast<const CBrushSpec*>(SendMessageA(canvas, XIM_GETFORECOLOR, 0, 0));
    ASSERT_EQ(1, fore->m_kind);
    ASSERT_EQ(0, fore->m_opacity);
    ASSERT_EQ(TOOL_LINE, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    // Drawing with the picked brush from (2, 3) to (6, 3) must set exactly those five pixels to 0,
    // leaving the rest of their bounding rectangle as it was.
    Drag(canvas, {{2, 3}, {6, 3}});
    const CImageFormat* got = Committed(canvas);
    ExpectOnly(
        original.get(), got, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}},
        [&](int x, int y) { EXPECT_EQ(0u, GetPixel32(got, x, y)) << Where(x, y); }, "erased");
}

} // namespace
