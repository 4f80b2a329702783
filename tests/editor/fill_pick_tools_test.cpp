// test-screen: x24
#include "FormatPixels.h"

#include "../image/GdiTracker.h"
#include "image/Argb.h"

using namespace canvas;

namespace {

// Pairs an image kind with a bit depth, so one loop can run the same fill checks on bitmaps and
// icons at each depth in kDepths.
struct Depth {
    int kind;
    int bits;
};

// Eight kind and depth pairs; FillOnEveryDepth runs each with both buttons, which makes sixteen
// runs.
const Depth kDepths[] = {
    {IMAGE_KIND_BITMAP, 1}, {IMAGE_KIND_BITMAP, 4}, {IMAGE_KIND_BITMAP, 8}, {IMAGE_KIND_BITMAP, 24},
    {IMAGE_KIND_BITMAP, 32}, {IMAGE_KIND_ICON, 4},  {IMAGE_KIND_ICON, 24},  {IMAGE_KIND_ICON, 32},
};

// Labels failures in the loops, e.g. {IMAGE_KIND_ICON, 24} gives "icon 24".
std::string Name(const Depth& d) { return (d.kind == IMAGE_KIND_ICON ? "icon " : "bitmap ") + std::to_string(d.bits); }

// 8 x 6, white, with a black wall at x = 4 that parts the left region from the right one.
CImageFormat* WallFormat(int bits, bool withMask) {
    CImageFormat* format = MakeFormat(8, 6, bits, withMask);
    const RasterRows rows = GetColorRows(format);
    const RasterRows mask = GetMaskRows(format);
    // At 8 bits or fewer, pixels hold palette indexes, so white and black are looked up in the
    // format's own palette; at higher depths these values are never read.
    const int white = bits <= 8 ? IndexOf(format, RGB(255, 255, 255)) : 0;
    const int black = bits <= 8 ? IndexOf(format, RGB(0, 0, 0)) : 0;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Column 4 is the wall, so a fill started at x 0 to 3 must stop there and leave
            // columns 5 to 7 untouched.
            const bool wall = x == 4;
            // Packed palette indexes below 9 bits, three equal bytes (0 or 255) at 24 bits, and
            // opaque ARGB words at 32 bits.
            if (bits <= 8)
                SetPackedPixel(rows.Row(y), x, bits, wall ? black : white);
            else if (bits == 24)
                std::memset(rows.Row(y) + 3 * x, wall ? 0 : 255, 3);
            else
                rows.Row32(y)[x] = wall ? 0xFF000000u : 0xFFFFFFFFu;
            // Clearing each mask bit makes every icon pixel opaque; the mask packs eight pixels
            // per byte with the high bit first, so x = 5 clears 0x04 of byte 0. Formats without a
            // mask skip this.
            if (mask.Valid())
                mask.Row(y)[x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
        }
    }
    return format;
}

// The 24 pixels (4 x 6) left of the wall, passed to ExpectOnly as the pixels a fill from that side
// may change; after an undo an empty set is passed instead.
PixelSet LeftRegion() {
    PixelSet out;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            out.insert({x, y});
    return out;
}

// A solid brush with its kind and opacity set; the tests use kind 0 for plain colour, 1 for the
// screen-colour brush and 2 for the inverse one.
CBrushSpec Brush(COLORREF color, int kind = 0, BYTE opacity = 255) {
    CBrushSpec brush(color, BS_SOLID, 0);
    brush.m_kind = kind;
    brush.m_opacity = opacity;
    return brush;
}

class FillPickToolsTest : public CanvasTest {
  protected:
    // Sets the tool and selects format 1, the image's only format, so the clicks that follow land
    // on it.
    HWND ToolCanvas(CMultiImage* image, int tool) {
        HWND canvas = Canvas(image, 1, RGB(0, 128, 128));
        EXPECT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, tool));
        SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1);
        return canvas;
    }

    // Sends a press and then a release at the same point; only the press carries the button flag.
    static void Click(HWND canvas, int x, int y, bool right = false) {
        Mouse(canvas, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, x, y, right ? MK_RBUTTON : MK_LBUTTON);
        Mouse(canvas, right ? WM_RBUTTONUP : WM_LBUTTONUP, x, y, 0);
    }

    // The canvas answers with a brush pointer packed in the LRESULT, cast back here.
    static const CBrushSpec* Fore(HWND canvas) {
        return reinterpret_cast<const CBrushSpec*>(SendMessageA(canvas, XIM_GETFORECOLOR, 0, 0));
    }
    static const CBrushSpec* Back(HWND canvas) {
        return reinterpret_cast<const CBrushSpec*>(SendMessageA(canvas, XIM_GETBACKCOLOR, 0, 0));
    }
};

// A left click fills the region with the foreground, a right click with the background; one undo step each.
TEST_F(FillPickToolsTest, FillOnEveryDepth) {
    for (const Depth& d : kDepths) {
        for (bool right : {false, true}) {
            const std::string what = Name(d) + (right ? " right" : " left");
            FormatPtr original(WallFormat(d.bits, d.kind == IMAGE_KIND_ICON));
            CMultiImage image = MakeImage(d.kind, {DuplicateImageFormat(original.get())});
            HWND canvas = ToolCanvas(&image, TOOL_FILL);
            // At 1 bit both brushes are black, the one colour besides the white of the region, so
            // the fill still visibly changes it.
            const COLORREF fore = d.bits == 1 ? RGB(0, 0, 0) : RGB(255, 0, 0);
            const COLORREF back = d.bits == 1 ? RGB(0, 0, 0) : RGB(0, 0, 255);
            SetBrushes(canvas, Brush(fore), Brush(back));
            // Counted before the click so the check below proves that exactly one undo step is
            // added.
            const size_t steps = Data(canvas)->m_undo.size();
            testwin::ParentRecorder().reports.clear();
            Click(canvas, 2, 3, right);
            EXPECT_EQ(steps + 1, Data(canvas)->m_undo.size()) << what;
            EXPECT_EQ(1, testwin::ParentRecorder().Count(XIMN_PIXELSCHANGED)) << what;
            const CImageFormat* got = Committed(canvas);
            const uint32_t want = Rgb(right ? back : fore);
            ExpectOnly(
                original.get(), got, LeftRegion(),
                [&](int x, int y) {
                    EXPECT_EQ(want, ColorAt(got, x, y)) << what << " at " << Where(x, y);
                    // Fills with a plain colour leave icon pixels opaque: the mask bit stays
                    // clear.
                    EXPECT_FALSE(MaskSet(got, x, y)) << what << " at " << Where(x, y);
                },
                what);
            // The empty set demands that every pixel matches the original again.
            ASSERT_EQ(1, SendMessageA(canvas, XIM_UNDO, 0, 0)) << what;
            ExpectOnly(original.get(), Committed(canvas), PixelSet(), [](int, int) {}, what + " undone");
            DestroyWindow(canvas);
        }
    }
}

// Screen-colour and inverse-colour brushes fill transparent and inverse on icons of every kind of plane.
TEST_F(FillPickToolsTest, TransparentFills) {
    for (int bits : {4, 24, 32}) {
        for (int kind : {1, 2}) {
            const std::string what = std::to_string(bits) + " kind " + std::to_string(kind);
            FormatPtr original(WallFormat(bits, true));
            CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
            HWND canvas = ToolCanvas(&image, TOOL_FILL);
            // Kind 1 uses RGB(0,128,128), the screen colour ToolCanvas gives the canvas; kind 2
            // uses its inverse, each channel being 255 minus the screen's (255-128 = 127).
            SetBrushes(canvas, Brush(kind == 1 ? RGB(0, 128, 128) : RGB(255, 127, 127), kind), Brush(0));
            Click(canvas, 1, 1);
            const CImageFormat* got = Committed(canvas);
            ExpectOnly(
                original.get(), got, LeftRegion(),
                [&](int x, int y) {
                    EXPECT_TRUE(MaskSet(got, x, y)) << what << " at " << Where(x, y);
                    // Transparent pixels hold 0 and inverse ones 0xFFFFFF under a set mask bit; at
                    // 32 bits the whole ARGB word is compared, so alpha must be zero as well.
                    const uint32_t want = kind == 1 ? 0 : 0xFFFFFF;
                    EXPECT_EQ(want, bits == 32 ? GetPixel32(got, x, y) : ColorAt(got, x, y))
                        << what << " at " << Where(x, y);
                },
                what);
            DestroyWindow(canvas);
        }
    }
}

// A half-transparent colour is composited once per pixel on a 32-bit image, and fills opaquely below.
TEST_F(FillPickToolsTest, HalfTransparentFill) {
    for (int bits : {4, 32}) {
        FormatPtr original(WallFormat(bits, false));
        CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
        HWND canvas = ToolCanvas(&image, TOOL_FILL);
        // Foreground red at opacity 100 of 255; the background brush takes no part in a left
        // click.
        SetBrushes(canvas, Brush(RGB(255, 0, 0), 0, 100), Brush(0));
        Click(canvas, 0, 0);
        const CImageFormat* got = Committed(canvas);
        ExpectOnly(
            original.get(), got, LeftRegion(),
            [&](int x, int y) {
                // At 32 bits the red is blended once over the opaque white; at 4 bits there is no
                // alpha, so the plain red is written.
                if (bits == 32)
                    EXPECT_EQ(CompositeArgb(ColorToBgra(RGB(255, 0, 0), 100), 0xFFFFFFFFu), GetPixel32(got, x, y))
                        << Where(x, y);
                else
                    EXPECT_EQ(0xFF0000u, ColorAt(got, x, y)) << Where(x, y);
            },
            std::to_string(bits));
        DestroyWindow(canvas);
    }
}

// The picker reads colour, opacity and kind into the brush of its button, notifies, follows a drag and
// hands back to the last tool on release.
TEST_F(FillPickToolsTest, PickerReadsPixelsAndReturns) {
    FormatPtr format(CreateImageFormat(6, 4, 32, false));
    // Every pixel is 0x112233 at alpha 0x80, except (3,1), which is opaque 0x445566, and (5,1),
    // which is fully transparent zero.
    FillImage(format.get(), 0x80112233);
    *GetPixelPtr32(format.get(), 3, 1) = 0xFF445566;
    *GetPixelPtr32(format.get(), 5, 1) = 0;
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(format.get())});
    HWND canvas = ToolCanvas(&image, TOOL_PENCIL);
    SetBrushes(canvas, Brush(RGB(9, 9, 9)), Brush(RGB(8, 8, 8)));
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PICK_COLOR));
    testwin::ParentRecorder().reports.clear();
    // The press alone picks, before any move or release.
    Mouse(canvas, WM_LBUTTONDOWN, 0, 1, MK_LBUTTON);
    EXPECT_EQ(RGB(0x11, 0x22, 0x33), Fore(canvas)->GetColor());
    EXPECT_EQ(0x80, Fore(canvas)->m_opacity);
    Mouse(canvas, WM_MOUSEMOVE, 3, 1, MK_LBUTTON);
    EXPECT_EQ(RGB(0x44, 0x55, 0x66), Fore(canvas)->GetColor());
    EXPECT_EQ(255, Fore(canvas)->m_opacity);
    EXPECT_EQ(0, Fore(canvas)->m_kind);
    // A pixel with alpha 0 is read as kind 1 with opacity 0, not as black.
    Mouse(canvas, WM_MOUSEMOVE, 5, 1, MK_LBUTTON);
    EXPECT_EQ(1, Fore(canvas)->m_kind); // fully transparent: the screen-colour brush
    EXPECT_EQ(0, Fore(canvas)->m_opacity);
    // One pick for the press and one for each of the two moves.
    EXPECT_EQ(3, testwin::ParentRecorder().Count(XIMN_FOREPICKED));
    EXPECT_EQ(TOOL_PICK_COLOR, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    // Releasing the button hands the canvas back to the pencil, the tool set before the picker.
    Mouse(canvas, WM_LBUTTONUP, 5, 1, 0);
    EXPECT_EQ(TOOL_PENCIL, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    // A left-button pick never touches the background brush.
    EXPECT_EQ(RGB(8, 8, 8), Back(canvas)->GetColor());
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PICK_COLOR);
    // The picker has to be chosen again, since it handed back to the pencil on release.
    Click(canvas, 3, 1, true);
    EXPECT_EQ(RGB(0x44, 0x55, 0x66), Back(canvas)->GetColor());
    EXPECT_EQ(1, testwin::ParentRecorder().Count(XIMN_BACKPICKED));
    EXPECT_EQ(TOOL_PENCIL, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
}

// On icons below 32 bits the picker tells opaque, transparent and inverse pixels apart.
TEST_F(FillPickToolsTest, PickerKindsOnIcons) {
    for (int bits : {4, 24}) {
        FormatPtr format(MakeFormat(8, 6, bits, true));
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(format.get())});
        HWND canvas = ToolCanvas(&image, TOOL_PENCIL);
        const POINT transparent{0, 0};
        // MakeFormat's mask pattern is asserted first: (0,0) must be transparent and (1,1) opaque,
        // so the later picks test the canvas rather than the pattern.
        ASSERT_EQ('t', MaskKind(transparent.x, transparent.y));
        ASSERT_EQ('o', MaskKind(1, 1));
        // -1 marks that nothing has been found yet; both loops stop at the first inverse pixel,
        // scanning row by row.
        POINT inverse{-1, -1};
        for (int y = 0; y < 6 && inverse.x < 0; ++y)
            for (int x = 0; x < 8 && inverse.x < 0; ++x)
                if (MaskKind(x, y) == 'i')
                    inverse = POINT{x, y};
        ASSERT_LE(0, inverse.x);
        // Each click hands back to the pencil, so the picker is chosen again before every pick.
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PICK_COLOR);
        Click(canvas, transparent.x, transparent.y);
        EXPECT_EQ(1, Fore(canvas)->m_kind) << bits;
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PICK_COLOR);
        Click(canvas, inverse.x, inverse.y);
        EXPECT_EQ(2, Fore(canvas)->m_kind) << bits;
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PICK_COLOR);
        Click(canvas, 1, 1);
        EXPECT_EQ(0, Fore(canvas)->m_kind) << bits;
        // An opaque pick copies the pixel's own colour.
        EXPECT_EQ(ColorAt(format.get(), 1, 1), Rgb(Fore(canvas)->GetColor())) << bits;
        DestroyWindow(canvas);
    }
}

// The hot spot moves on release only, to the pixel last under the pointer, with no undo step; a click
// without a move before it takes the clicked pixel.
TEST_F(FillPickToolsTest, HotSpotOnRelease) {
    CMultiImage image = MakeImage(IMAGE_KIND_CURSOR, {MakeFormat(8, 6, 4, true)});
    // The hot spots seen here are the client point halved: (9,7) gives (4,3) and (11,5) gives
    // (5,2).
    HWND canvas = Canvas(&image, 1, RGB(0, 128, 128), 2);
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
    SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1);
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_HOT_SPOT));
    const size_t steps = Data(canvas)->m_undo.size();
    POINT hot{};
    testwin::ParentRecorder().reports.clear();
    Mouse(canvas, WM_LBUTTONDOWN, 2, 2, MK_LBUTTON);
    // While dragging, the hot spot stays at (0,0) and no change is reported.
    Mouse(canvas, WM_MOUSEMOVE, 9, 7, MK_LBUTTON);
    SendMessageA(canvas, XIM_GETHOTSPOT, 0, reinterpret_cast<LPARAM>(&hot));
    EXPECT_EQ(0, hot.x);
    EXPECT_EQ(0, hot.y);
    EXPECT_EQ(0, testwin::ParentRecorder().Count(XIMN_HOTSPOTCHANGED));
    Mouse(canvas, WM_LBUTTONUP, 9, 7, 0);
    SendMessageA(canvas, XIM_GETHOTSPOT, 0, reinterpret_cast<LPARAM>(&hot));
    EXPECT_EQ(4, hot.x);
    EXPECT_EQ(3, hot.y);
    EXPECT_EQ(1, testwin::ParentRecorder().Count(XIMN_HOTSPOTCHANGED));
    // Moving the hot spot marks the image modified but adds no undo step, and the tool returns to
    // the pencil.
    EXPECT_EQ(1, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0));
    EXPECT_EQ(TOOL_PENCIL, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    EXPECT_EQ(steps, Data(canvas)->m_undo.size());
    DestroyWindow(canvas);

    // A fresh canvas on a new image shows that a right press and release with no move sets the hot
    // spot at the pressed pixel.
    CMultiImage second = MakeImage(IMAGE_KIND_CURSOR, {MakeFormat(8, 6, 4, true)});
    canvas = Canvas(&second, 1, RGB(0, 128, 128), 2);
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_HOT_SPOT));
    Mouse(canvas, WM_RBUTTONDOWN, 11, 5, MK_RBUTTON);
    Mouse(canvas, WM_RBUTTONUP, 11, 5, 0);
    SendMessageA(canvas, XIM_GETHOTSPOT, 0, reinterpret_cast<LPARAM>(&hot));
    EXPECT_EQ(5, hot.x);
    EXPECT_EQ(2, hot.y);
}

// Runs a left fill, a right fill with the screen-colour brush, a pick and an undo at 4 and 32
// bits; the tracker then reports any GDI objects left behind.
TEST_F(FillPickToolsTest, FillsLeaveNoGdiObjects) {
    GdiTracker tracker;
    for (int bits : {4, 32}) {
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {WallFormat(bits, true)});
        HWND canvas = ToolCanvas(&image, TOOL_FILL);
        SetBrushes(canvas, Brush(RGB(255, 0, 0)), Brush(RGB(0, 128, 128), 1));
        Click(canvas, 1, 1);
        Click(canvas, 6, 1, true);
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PICK_COLOR);
        Click(canvas, 1, 1);
        SendMessageA(canvas, XIM_UNDO, 0, 0);
        // The committed image is read after the undo so that step's drawing is counted before the
        // canvas is destroyed.
        Committed(canvas);
        DestroyWindow(canvas);
    }
    EXPECT_EQ("", tracker.Leaked());
}

} // namespace
