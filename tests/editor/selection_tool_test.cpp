// test-screen: x24
#include "SelectionMoveCheck.h"

#include "../image/GdiTracker.h"
#include "image/DisplayCopy.h"
#include "image/Effects.h"
#include "image/ImageEffect.h"
#include "image/PixelOps.h"

using namespace canvas;

namespace {

struct Depth {
    int kind;
    int bits;
};

const Depth kDepths[] = {
    {IMAGE_KIND_BITMAP, 1},  {IMAGE_KIND_BITMAP, 4}, {IMAGE_KIND_BITMAP, 8}, {IMAGE_KIND_BITMAP, 24},
    {IMAGE_KIND_BITMAP, 32}, {IMAGE_KIND_ICON, 1},   {IMAGE_KIND_ICON, 4},   {IMAGE_KIND_ICON, 8},
    {IMAGE_KIND_ICON, 24},   {IMAGE_KIND_ICON, 32},
};

std::string Name(const Depth& d) { return (d.kind == IMAGE_KIND_ICON ? "icon " : "bitmap ") + std::to_string(d.bits); }

RECT Selection(HWND canvas) {
    RECT r{-1, -1, -1, -1};
    SendMessageA(canvas, XIM_GETSELECTIONRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r;
}

bool NoSelection(HWND canvas) {
    const RECT r = Selection(canvas);
    return IsRectEmpty(&r) != FALSE;
}

std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

PixelSet Area(int left, int top, int right, int bottom) {
    PixelSet out;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            out.insert({x, y});
    return out;
}

// The pixel landed from (sx, sy) of the original: the same value and mask bit.
void ExpectMovedFrom(const CImageFormat* original, const CImageFormat* got, int sx, int sy, int x, int y,
                     const std::string& at) {
    if (original->m_bitCount == 32)
        EXPECT_EQ(GetPixel32(original, sx, sy), GetPixel32(got, x, y)) << at;
    else
        EXPECT_EQ(ColorAt(original, sx, sy), ColorAt(got, x, y)) << at;
    EXPECT_EQ(MaskSet(original, sx, sy), MaskSet(got, x, y)) << at;
}

// A lifted source pixel: transparent for icons and 32 bits, the background colour (black) for bitmaps.
void ExpectCleared(const CImageFormat* got, int x, int y, bool icon, const std::string& at) {
    EXPECT_EQ(0u, got->m_bitCount == 32 ? GetPixel32(got, x, y) : ColorAt(got, x, y)) << at;
    EXPECT_EQ(icon, MaskSet(got, x, y)) << at;
}

class SelectionToolTest : public CanvasTest {
  protected:
    // A canvas with the selection tool, a black background brush and the given background mode.
    HWND SelectionCanvas(CMultiImage* image, int mode) {
        HWND canvas = Canvas(image);
        EXPECT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_SELECTION));
        SetBrushes(canvas, CBrushSpec(RGB(255, 255, 255), BS_SOLID, 0), CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0));
        SendMessageA(canvas, XIM_SETBKMODE, 0, mode);
        SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1); // the history starts with the shown state
        return canvas;
    }

    static size_t Steps(HWND canvas) { return Data(canvas)->m_undo.size(); }
};

// A selection lifted and moved to (2, 1) from where it was lands with its exact pixels, its source is cleared, the rest
// stays; the marquee records nothing, the move one undo step, and undo brings the original back.
TEST_F(SelectionToolTest, LiftAndMoveOnEveryDepth) {
    for (const Depth& d : kDepths) {
        const bool icon = d.kind == IMAGE_KIND_ICON;
        FormatPtr original(MakeFormat(8, 6, d.bits, icon));
        CMultiImage image = MakeImage(d.kind, {DuplicateImageFormat(original.get())});
        HWND canvas = SelectionCanvas(&image, 2);
        const size_t steps = Steps(canvas);
        Drag(canvas, {{1, 1}, {3, 2}});
        EXPECT_EQ("1,1,4,3", Text(Selection(canvas))) << Name(d);
        EXPECT_EQ(steps, Steps(canvas)) << Name(d);
        testwin::ParentRecorder().reports.clear();
        // Out over the image's edge and back: each place gets back what lay under the selection.
        Drag(canvas, {{2, 2}, {7, 5}, {4, 3}});
        EXPECT_EQ("3,2,6,4", Text(Selection(canvas))) << Name(d);
        EXPECT_EQ(steps + 1, Steps(canvas)) << Name(d);
        EXPECT_LE(1, testwin::ParentRecorder().Count(XIMN_PIXELSCHANGED)) << Name(d);
        EXPECT_EQ(1, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0)) << Name(d);
        // The selection is reported just before and just after the undo step.
        const auto& reports = testwin::ParentRecorder().reports;
        ASSERT_EQ(1, testwin::ParentRecorder().Count(XIMN_UNDOSTEP)) << Name(d);
        for (size_t i = 0; i < reports.size(); ++i) {
            if (reports[i].code != XIMN_UNDOSTEP)
                continue;
            ASSERT_TRUE(i > 0 && i + 1 < reports.size()) << Name(d);
            EXPECT_EQ(XIMN_SELECTION, reports[i - 1].code) << Name(d);
            EXPECT_EQ(XIMN_SELECTION, reports[i + 1].code) << Name(d);
        }
        const PixelSet moved = Area(3, 2, 6, 4);
        PixelSet changed = Area(1, 1, 4, 3);
        changed.insert(moved.begin(), moved.end());
        const CImageFormat* got = Committed(canvas);
        ExpectOnly(
            original.get(), got, changed,
            [&](int x, int y) {
                const std::string at = Name(d) + " at " + Where(x, y);
                if (moved.count({x, y}))
                    ExpectMovedFrom(original.get(), got, x - 2, y - 1, x, y, at);
                else
                    ExpectCleared(got, x, y, icon, at);
            },
            Name(d));
        ASSERT_EQ(1, SendMessageA(canvas, XIM_UNDO, 0, 0)) << Name(d);
        ExpectOnly(
            original.get(), Committed(canvas), PixelSet(), [](int, int) {}, Name(d) + " after undo");
        DestroyWindow(canvas);
    }
}

// A selection dragged partly past the left or top edge and then moved on, erased or changed by an effect:
// every pixel of the whole image is what the gesture makes of it, with no trace of the earlier places.
TEST_F(SelectionToolTest, PastTheLeftOrTopEdgeLeavesNoTrace) {
    struct Path {
        const char* name;
        POINT press, edge, on; // press inside (2, 1, 5, 4), drag past the edge, then on
        RECT end;              // the selection where it ends
    };
    const Path paths[] = {
        {"left", {4, 2}, {0, 2}, {1, 3}, {-1, 2, 2, 5}},
        {"top", {3, 3}, {3, 0}, {4, 1}, {3, -1, 6, 2}},
    };
    enum Then { kMoveOn, kErase, kEffect };
    for (const Depth& d : kDepths) {
        for (const Path& path : paths) {
            for (Then then : {kMoveOn, kErase, kEffect}) {
                if (then == kEffect && d.bits != 32)
                    continue; // effects are offered for 32 bits only
                const bool icon = d.kind == IMAGE_KIND_ICON;
                const std::string what = Name(d) + " " + path.name + " then " + std::to_string(then);
                FormatPtr original(MakeFormat(8, 6, d.bits, icon));
                CMultiImage image = MakeImage(d.kind, {DuplicateImageFormat(original.get())});
                // The effect composites in transparent mode, where a wrong background shows through.
                HWND canvas = SelectionCanvas(&image, then == kEffect ? 1 : 2);
                Drag(canvas, {{2, 1}, {4, 3}});
                const POINT mid{(path.press.x + path.edge.x) / 2, (path.press.y + path.edge.y) / 2};
                if (then == kMoveOn) {
                    Drag(canvas, {path.press, mid, path.edge, path.on});
                } else {
                    const RECT first{path.end.left - (path.on.x - path.edge.x), path.end.top - (path.on.y - path.edge.y),
                                     path.end.right - (path.on.x - path.edge.x),
                                     path.end.bottom - (path.on.y - path.edge.y)};
                    Drag(canvas, {path.press, mid, path.edge});
                    ASSERT_EQ(Text(first), Text(Selection(canvas))) << what;
                    Drag(canvas, {path.edge, path.on}); // a second drag: the saved background goes back first
                }
                ASSERT_EQ(Text(path.end), Text(Selection(canvas))) << what;
                const RECT source{2, 1, 5, 4};
                PixelSet moved;
                for (int y = path.end.top; y < path.end.bottom; ++y)
                    for (int x = path.end.left; x < path.end.right; ++x)
                        if (x >= 0 && y >= 0)
                            moved.insert({x, y});
                PixelSet changed = Area(2, 1, 5, 4);
                FormatPtr lifted(CopyClippedRect(original.get(), &source));
                if (then == kErase) {
                    ASSERT_EQ(1, SendMessageA(canvas, XIM_ERASESELECTION, 0, 0)) << what;
                    moved.clear();
                } else if (then == kEffect) {
                    CImageEffect e(kEffectGrayscale);
                    e.m_commit = 1;
                    ASSERT_EQ(1, SendMessageA(canvas, XIM_APPLYEFFECT, reinterpret_cast<WPARAM>(&e), 0)) << what;
                    const RECT whole{0, 0, 3, 3};
                    ASSERT_TRUE(GrayscaleRect(lifted.get(), &whole));
                }
                changed.insert(moved.begin(), moved.end());
                // The expected floating pixels over what lay below them (transparent mode composites).
                FormatPtr expected(DuplicateImageFormat(original.get()));
                if (d.bits == 32) {
                    ClearImageRect(expected.get(), &source);
                    const RECT end = path.end;
                    if (then == kEffect) {
                        ASSERT_TRUE(BlendImageRect(expected.get(), &end, lifted.get(), 0, 0, nullptr)) << what;
                    }
                }
                const CImageFormat* got = Committed(canvas);
                const int ox = path.end.left - source.left;
                const int oy = path.end.top - source.top;
                ExpectOnly(
                    original.get(), got, changed,
                    [&](int x, int y) {
                        const std::string at = what + " at " + Where(x, y);
                        if (!moved.count({x, y})) {
                            ExpectCleared(got, x, y, icon, at);
                        } else if (then == kEffect) { // composited: the value holds the transparency
                            EXPECT_EQ(GetPixel32(expected.get(), x, y), GetPixel32(got, x, y)) << at;
                        } else {
                            ExpectMovedFrom(original.get(), got, x - ox, y - oy, x, y, at);
                        }
                    },
                    what);
                DestroyWindow(canvas);
            }
        }
    }
}

// Clicks: one pixel outside leaves no selection, a still click inside drops it; neither is an undo step.
// A click inside a moved selection records one more step, then drops it where it stands.
TEST_F(SelectionToolTest, ClicksRemoveOrDropTheSelection) {
    FormatPtr original(MakeFormat(8, 6, 24, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = SelectionCanvas(&image, 2);
    const size_t steps = Steps(canvas);
    Drag(canvas, {{5, 5}});
    EXPECT_TRUE(NoSelection(canvas));
    Drag(canvas, {{1, 1}, {3, 2}});
    Drag(canvas, {{2, 2}});
    EXPECT_TRUE(NoSelection(canvas));
    EXPECT_EQ(steps, Steps(canvas));
    ExpectOnly(
        original.get(), Committed(canvas), PixelSet(), [](int, int) {}, "still click");

    Drag(canvas, {{1, 1}, {3, 2}});
    Drag(canvas, {{2, 2}, {3, 2}});
    EXPECT_EQ(steps + 1, Steps(canvas));
    testwin::ParentRecorder().reports.clear();
    Drag(canvas, {{3, 1}});
    EXPECT_EQ(steps + 2, Steps(canvas));
    EXPECT_TRUE(NoSelection(canvas));
    EXPECT_LE(2, testwin::ParentRecorder().Count(XIMN_SELECTION));
    const CImageFormat* got = Committed(canvas);
    EXPECT_EQ(RgbAt(original.get(), 1, 1), RgbAt(got, 2, 1));
    EXPECT_EQ(0u, RgbAt(got, 1, 1)); // the source, cleared to the background colour
}

// A move after a commit (as a save makes it) marks the image modified again and is committed too.
TEST_F(SelectionToolTest, MoveAfterCommitIsNotLost) {
    for (int bits : {4, 32}) {
        FormatPtr original(MakeFormat(8, 6, bits, false));
        CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
        HWND canvas = SelectionCanvas(&image, 2);
        Drag(canvas, {{1, 1}, {2, 2}});
        Drag(canvas, {{1, 1}, {2, 1}});
        ASSERT_TRUE(Committed(canvas));
        SendMessageA(canvas, XIM_SETMODIFIED, 0, 0);
        Drag(canvas, {{2, 1}, {5, 3}});
        EXPECT_EQ(1, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0)) << bits;
        const CImageFormat* got = Committed(canvas);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(ColorAt(original.get(), x + 1, y + 1), ColorAt(got, x + 5, y + 3)) << bits << Where(x, y);
        DestroyWindow(canvas);
    }
}

// Shift makes a square of the shorter side that keeps the pressed pixel's corner.
TEST_F(SelectionToolTest, ShiftDragsASquare) {
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(8, 6, 24, false)});
    HWND canvas = SelectionCanvas(&image, 2);
    Mouse(canvas, WM_LBUTTONDOWN, 5, 4, MK_LBUTTON);
    Mouse(canvas, WM_MOUSEMOVE, 1, 2, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ("3,2,6,5", Text(Selection(canvas)));
    Mouse(canvas, WM_MOUSEMOVE, 7, 5, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ("5,4,7,6", Text(Selection(canvas)));
    Mouse(canvas, WM_LBUTTONUP, 7, 5, 0);
}

// Ctrl alone at the release stamps the selection: the next move leaves a copy. Ctrl with Shift does not.
TEST_F(SelectionToolTest, CtrlReleaseStampsACopy) {
    for (int bits : {8, 32}) {
        for (UINT keys : {UINT(MK_CONTROL), UINT(MK_CONTROL | MK_SHIFT)}) {
            FormatPtr original(MakeFormat(8, 6, bits, false));
            CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
            HWND canvas = SelectionCanvas(&image, 2);
            Drag(canvas, {{0, 0}, {1, 0}}); // (0, 0, 2, 1)
            Mouse(canvas, WM_LBUTTONDOWN, 0, 0, MK_LBUTTON);
            Mouse(canvas, WM_MOUSEMOVE, 0, 0, MK_LBUTTON);
            Mouse(canvas, WM_MOUSEMOVE, 0, 2, MK_LBUTTON);
            Mouse(canvas, WM_LBUTTONUP, 0, 2, keys);
            Drag(canvas, {{0, 2}, {0, 4}});
            const CImageFormat* got = Committed(canvas);
            const bool stamped = keys == MK_CONTROL;
            for (int x = 0; x < 2; ++x) {
                const std::string at = std::to_string(bits) + " keys " + std::to_string(keys) + " x " + Where(x, 2);
                EXPECT_EQ(ColorAt(original.get(), x, 0), ColorAt(got, x, 4)) << at;
                if (stamped)
                    EXPECT_EQ(ColorAt(original.get(), x, 0), ColorAt(got, x, 2)) << at;
                else
                    EXPECT_EQ(ColorAt(original.get(), x, 2), ColorAt(got, x, 2)) << at;
            }
            DestroyWindow(canvas);
        }
    }
}

// In transparent mode the pixels of a bitmap selection that show the background colour leave the image
// below unpainted; in opaque mode they cover it.
TEST_F(SelectionToolTest, TransparentModeKeepsBackgroundColouredPixelsOff) {
    for (int mode : {1, 2}) {
        FormatPtr original(MakeFormat(8, 6, 24, false));
        CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
        HWND canvas = SelectionCanvas(&image, mode);
        const uint32_t keyRgb = RgbAt(original.get(), 0, 1);
        CBrushSpec back(RGB(keyRgb >> 16, (keyRgb >> 8) & 0xFF, keyRgb & 0xFF), BS_SOLID, 0);
        SendMessageA(canvas, XIM_SETBACKCOLOR, 0, reinterpret_cast<LPARAM>(&back));
        Drag(canvas, {{0, 0}, {1, 1}}); // (0, 0, 2, 2)
        Drag(canvas, {{0, 0}, {4, 2}});
        const CImageFormat* got = Committed(canvas);
        EXPECT_EQ(mode == 1 ? RgbAt(original.get(), 4, 3) : keyRgb, RgbAt(got, 4, 3)) << mode;
        EXPECT_EQ(RgbAt(original.get(), 1, 1), RgbAt(got, 5, 3)) << mode;
        DestroyWindow(canvas);
    }
}

// In transparent mode an icon's inverse pixels invert what they are moved over, and its transparent
// pixels leave it alone.
TEST_F(SelectionToolTest, IconInversePixelsInvertTheImageBelow) {
    for (int bits : {24, 4}) {
        FormatPtr original(MakeFormat(8, 6, bits, true));
        ASSERT_EQ('i', MaskKind(2, 3));
        ASSERT_EQ('t', MaskKind(1, 3));
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        HWND canvas = SelectionCanvas(&image, 1);
        Drag(canvas, {{1, 2}, {3, 4}});
        Drag(canvas, {{1, 2}, {5, 2}});
        const CImageFormat* got = Committed(canvas);
        const std::string what = std::to_string(bits);
        EXPECT_FALSE(MaskSet(got, 6, 3)) << what;
        if (bits == 24)
            EXPECT_EQ(~RgbAt(original.get(), 6, 3) & 0xFFFFFF, RgbAt(got, 6, 3)) << what;
        else
            EXPECT_NE(ColorAt(original.get(), 6, 3), ColorAt(got, 6, 3)) << what;
        EXPECT_EQ(ColorAt(original.get(), 5, 3), ColorAt(got, 5, 3)) << what;
        EXPECT_FALSE(MaskSet(got, 5, 3)) << what;
        DestroyWindow(canvas);
    }
}

// Moved in transparent mode, a selection with inverse pixels changes no other pixel's kind, at every depth.
TEST_F(SelectionToolTest, InverseSelectionMoveKeepsEveryPixelsKind) {
    for (int bits : {1, 4, 8, 24}) {
        FormatPtr original(MakeFormat(8, 6, bits, true));
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        HWND canvas = Canvas(&image);
        ExpectInverseMoveKeepsKinds(canvas, original.get(), "icon " + std::to_string(bits));
        DestroyWindow(canvas);
    }
}

// A 32-bit selection moved in transparent mode is composited over what lies below.
TEST_F(SelectionToolTest, TransparentMode32BitBlends) {
    FormatPtr original(MakeFormat(8, 6, 32, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = SelectionCanvas(&image, 1);
    Drag(canvas, {{0, 0}, {1, 0}});
    Drag(canvas, {{0, 0}, {4, 3}});
    FormatPtr expected(DuplicateImageFormat(original.get()));
    const RECT source{0, 0, 2, 1};
    FormatPtr lifted(CopyClippedRect(original.get(), &source));
    const RECT dest{4, 3, 6, 4};
    ASSERT_TRUE(BlendImageRect(expected.get(), &dest, lifted.get(), 0, 0, nullptr));
    const CImageFormat* got = Committed(canvas);
    for (int x = 4; x < 6; ++x)
        EXPECT_EQ(GetPixel32(expected.get(), x, 3), GetPixel32(got, x, 3)) << x;
}

// The marquee and the floating selection free every GDI object and DC they made.
TEST_F(SelectionToolTest, LeavesNoGdiObjects) {
    GdiTracker tracker;
    for (const Depth& d : {Depth{IMAGE_KIND_BITMAP, 8}, Depth{IMAGE_KIND_ICON, 4}, Depth{IMAGE_KIND_ICON, 32}}) {
        CMultiImage image = MakeImage(d.kind, {MakeFormat(8, 6, d.bits, d.kind == IMAGE_KIND_ICON)});
        HWND canvas = SelectionCanvas(&image, 1);
        Drag(canvas, {{1, 1}, {3, 2}});
        Drag(canvas, {{2, 2}, {4, 3}});
        Drag(canvas, {{4, 3}, {5, 4}});
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
        DestroyWindow(canvas);
    }
    EXPECT_EQ("", tracker.Leaked());
}

} // namespace
