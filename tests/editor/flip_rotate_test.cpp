// test-screen: x24
#include "CanvasTestUtil.h"

#include "../image/GdiTracker.h"
#include "editor/FlipRotate.h"
#include "image/ExactDraw.h"

#include <functional>
#include <sstream>
#include <string>

using namespace canvas;

namespace {

// A palette whose entries come in pairs (c, inverse of c), black and white first: every inverted colour
// is exact in it, so inverted palette images can be checked pixel by pixel.
std::vector<COLORREF> InvertiblePalette(int bits) {
    std::vector<COLORREF> colors;
    // Half the entries are base colours and half their inverses, so the vector holds exactly
    // 2^bits colours: 1 bit gives 1 pair, 4 bits 8 pairs, 8 bits 128 pairs.
    const int pairs = (1 << bits) / 2;
    for (int i = 0; i < pairs; ++i) {
        // The (i != 0) terms vanish only for i = 0, so the first pair is black and white; for i =
        // 1 the colour is RGB(1, 48, 96). Red is i (below 128) and the inverse's red is 255 - i
        // (at least 128), so no two entries of the table coincide.
        const COLORREF c = RGB(i, (i * 37 + 11 * (i != 0)) % 256, (i * 91 + 5 * (i != 0)) % 256);
        colors.push_back(c);
        colors.push_back(RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)));
    }
    return colors;
}

// MakeFormat's picture; palette images use the invertible palette (index 0 black, 1 white).
CImageFormat* MakeFixture(int width, int height, int bits, bool withMask, bool topDown) {
    // Only palette depths get their indices rewritten here; 24- and 32-bit fixtures keep
    // MakeFormat's pixels as they are.
    CImageFormat* format = MakeFormat(width, height, bits, withMask);
    if (bits <= 8) {
        const std::vector<COLORREF> colors = InvertiblePalette(bits);
        // The palette object serves only to fill the header's colour table and is deleted at once.
        HPALETTE palette = CreatePaletteFromColors(&colors, bits);
        SetDibColorTable(format->m_header, palette);
        DeleteObject(palette);
        const RasterRows rows = GetColorRows(format);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Without a mask every pixel counts as opaque ('o'). Transparent pixels take index
                // 0 (black), inverse ones index 1 (white), and opaque ones cycle: at 4 bits, (2,
                // 1) gets (2 + 3 * 1) % 16 = 5.
                const char kind = withMask ? MaskKind(x, y) : 'o';
                const int index = kind == 't' ? 0 : kind == 'i' ? 1 : (x + 3 * y) % (1 << bits);
                SetPackedPixel(rows.Row(y), x, bits, index);
            }
    }
    // The row order is switched only after the indices have been written through GetColorRows.
    if (topDown)
        ToggleRowOrder(format);
    return format;
}

// What a file holds at (x, y): the colour (with alpha for 32 bits) and the mask bit (-1 without a mask).
struct Pixel {
    uint32_t color;
    int mask;
    bool operator==(const Pixel& o) const { return color == o.color && mask == o.mask; }
};

// Palette pixels are looked up in the format's own colour table, so two formats compare by colour,
// not by index; 24-bit pixels go through RgbAt, and every other depth (32 here) through
// GetPixel32, which keeps alpha.
Pixel PixelAt(const CImageFormat* format, int x, int y) {
    Pixel p{0, -1};
    const RasterRows rows = GetColorRows(format);
    if (format->m_bitCount <= 8) {
        ColorList colors;
        GetDibColors(format->m_header, &colors);
        p.color = Rgb(colors[GetPackedPixel(rows.Row(y), x, format->m_bitCount)]);
    } else if (format->m_bitCount == 24) {
        p.color = RgbAt(format, x, y);
    } else {
        p.color = GetPixel32(format, x, y);
    }
    const RasterRows mask = GetMaskRows(format);
    // Without mask rows the mask stays -1, which the invert transform treats like an opaque pixel.
    if (mask.Valid())
        p.mask = GetPackedPixel(mask.Row(y), x, 1);
    return p;
}

struct Fixture {
    int kind;
    int bits;
    bool topDown;
    // Names a fixture in failure messages, e.g. "bitmap 4 bits top-down".
    std::string Name() const {
        std::ostringstream out;
        out << (kind == IMAGE_KIND_ICON ? "icon " : "bitmap ") << bits << " bits" << (topDown ? " top-down" : "");
        return out.str();
    }
};

// Five depths times icon, bottom-up bitmap and top-down bitmap: 15 fixtures. The tests build icons
// with a mask and bitmaps without.
std::vector<Fixture> AllFixtures() {
    std::vector<Fixture> out;
    for (int bits : {1, 4, 8, 24, 32}) {
        out.push_back({IMAGE_KIND_ICON, bits, false});
        out.push_back({IMAGE_KIND_BITMAP, bits, false});
        out.push_back({IMAGE_KIND_BITMAP, bits, true});
    }
    return out;
}

// The committed picture: every pixel is the original's pixel that the mapping names (or its transform).
using SourceOf = std::function<POINT(int x, int y, int width, int height)>;
using Transform = std::function<Pixel(Pixel)>;

// Size and validity are checked first with ASSERTs, which return only from this helper; then every
// mismatching pixel is counted but just the first is described, so one failure line covers the
// whole picture.
void ExpectMapped(const CImageFormat* original, const CImageFormat* got, int width, int height, const SourceOf& source,
                  const Transform& transform, const std::string& what) {
    ASSERT_TRUE(got && got->m_header) << what;
    ASSERT_EQ(width, got->m_width) << what;
    ASSERT_EQ(height, got->m_height) << what;
    ASSERT_TRUE(GetColorRows(got).Valid()) << what;
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The mapping gets the original's size, not the result's: for a quarter turn of 5 x 3
            // it still receives width 5 and height 3.
            const POINT from = source(x, y, original->m_width, original->m_height);
            const Pixel want = transform(PixelAt(original, from.x, from.y));
            const Pixel have = PixelAt(got, x, y);
            // The post-increment is zero only on the first mismatch, so only that one is written
            // to the message.
            if (!(want == have) && wrong++ == 0)
                first << std::hex << " at (" << x << ", " << y << ") want " << want.color << "/" << want.mask
                      << " got " << have.color << "/" << have.mask;
        }
    EXPECT_EQ(0, wrong) << what << first.str();
}

class FlipRotateTest : public CanvasTest {
protected:
    static CImageFormat* Committed(HWND canvas) {
        // wParam 1 asks for the committed image; the pointer is not freed by the tests that use
        // it.
        return reinterpret_cast<CImageFormat*>(SendMessageA(canvas, XIM_GETIMAGE, 1, 0));
    }
    static SIZE WindowSize(HWND canvas) {
        // The outer window rectangle, so a rotation that changes the picture's shape shows up as a
        // change of the window's size.
        RECT r;
        GetWindowRect(canvas, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
};

struct Operation {
    const char* name;
    UINT message;
    LPARAM argument;
    bool turns; // width and height exchange
    // Maps a pixel of the result back to the original pixel it must hold, given the original's
    // width and height.
    SourceOf source;
};

// Rotate 90 and -270 share one mapping, as do 270 and -90. For a 5 x 3 original, rotate 90 fills
// the result's (0, 0) from the original's (0, 2), its bottom-left corner. The flips send 0 for
// vertical and 1 for horizontal in lParam.
const Operation kOperations[] = {
    {"flip vertical", XIM_FLIP, 0, false, [](int x, int y, int, int h) { return POINT{x, h - 1 - y}; }},
    {"flip horizontal", XIM_FLIP, 1, false, [](int x, int y, int w, int) { return POINT{w - 1 - x, y}; }},
    {"rotate 90", XIM_ROTATE, 90, true, [](int x, int y, int, int h) { return POINT{y, h - 1 - x}; }},
    {"rotate 180", XIM_ROTATE, 180, false, [](int x, int y, int w, int h) { return POINT{w - 1 - x, h - 1 - y}; }},
    {"rotate 270", XIM_ROTATE, 270, true, [](int x, int y, int w, int) { return POINT{w - 1 - y, x}; }},
    {"rotate -90", XIM_ROTATE, -90, true, [](int x, int y, int w, int) { return POINT{w - 1 - y, x}; }},
    {"rotate -270", XIM_ROTATE, -270, true, [](int x, int y, int, int h) { return POINT{y, h - 1 - x}; }},
};

// Odd width and height: the middle row and column of a flip stay, a quarter turn exchanges the sizes.
TEST_F(FlipRotateTest, EveryDepthAndRowOrderTurnsPixelsAndMask) {
    // 15 fixtures times 7 operations; each operation starts from a fresh copy of the fixture, so
    // turns never add up.
    for (const Fixture& fixture : AllFixtures()) {
        // Only icons get a mask; the original stays outside the canvas as the reference.
        FormatPtr original(MakeFixture(5, 3, fixture.bits, fixture.kind != IMAGE_KIND_BITMAP, fixture.topDown));
        for (const Operation& op : kOperations) {
            CMultiImage image = MakeImage(fixture.kind, {DuplicateImageFormat(original.get())});
            HWND canvas = Canvas(&image);
            const std::string what = fixture.Name() + ", " + op.name;
            // Success answers 0; the refusals further down answer other codes (400 for an angle, 2
            // for an icon size clash).
            EXPECT_EQ(0, SendMessageA(canvas, op.message, 0, op.argument)) << what;
            EXPECT_EQ(1, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0)) << what;
            // A quarter turn of 5 x 3 must commit as 3 x 5, and the identity transform demands
            // that every colour and mask bit move unchanged.
            ExpectMapped(original.get(), Committed(canvas), op.turns ? 3 : 5, op.turns ? 5 : 3, op.source,
                         [](Pixel p) { return p; }, what);
            DestroyWindow(canvas);
        }
    }
}

// Opaque pixels take the inverse colour; transparent and inverse pixels of icons stay as they were.
TEST_F(FlipRotateTest, InvertChangesOnlyOpaquePixels) {
    for (const Fixture& fixture : AllFixtures()) {
        // A 7 x 4 fixture compared position for position: each pixel against its own original.
        FormatPtr original(MakeFixture(7, 4, fixture.bits, fixture.kind != IMAGE_KIND_BITMAP, fixture.topDown));
        CMultiImage image = MakeImage(fixture.kind, {DuplicateImageFormat(original.get())});
        HWND canvas = Canvas(&image);
        EXPECT_EQ(0, SendMessageA(canvas, XIM_INVERT, 0, 0));
        const bool is32 = fixture.bits == 32;
        ExpectMapped(
            original.get(), Committed(canvas), 7, 4, [](int x, int y, int, int) { return POINT{x, y}; },
            [is32](Pixel p) {
                // Kept as they were: icon pixels with mask bit 1, and 32-bit pixels with alpha 0.
                // Bitmaps have mask -1 and so are always inverted.
                if (p.mask == 1 || (is32 && (p.color >> 24) == 0))
                    return p;
                // XOR with 0xFFFFFF flips red, green and blue and leaves a 32-bit pixel's alpha;
                // for palette fixtures the result exists in the table because InvertiblePalette
                // holds each colour's inverse.
                p.color ^= 0xFFFFFF;
                return p;
            },
            fixture.Name());
        DestroyWindow(canvas);
    }
}

TEST_F(FlipRotateTest, AnglesOtherThanQuarterTurnsAreRefused) {
    // One 8-bit icon canvas serves every refused angle, so a refusal that changed anything would
    // show in the checks after the loop.
    FormatPtr original(MakeFixture(5, 3, 8, true, false));
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
    HWND canvas = Canvas(&image);
    // 0 and 360, which would leave the picture as it is, are refused along with 45, -45 and 91.
    for (int angle : {45, 0, 360, -45, 91}) {
        testwin::ParentRecorder().reports.clear();
        // A refused angle answers 400 and sends the parent no report at all.
        EXPECT_EQ(400, SendMessageA(canvas, XIM_ROTATE, 0, angle)) << angle;
        EXPECT_TRUE(testwin::ParentRecorder().reports.empty()) << angle;
    }
    EXPECT_EQ(0, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0));
    ExpectSameDib(original.get(), Committed(canvas), "after refused angles");
}

// An icon may not get two formats of one size and depth: a turn to a size it holds already is refused.
TEST_F(FlipRotateTest, IconTurnToAnExistingSizeIsRefused) {
    // The icon holds 5 x 3 and 3 x 5 at 4 bits and shows the first, so a quarter turn would make a
    // second 3 x 5 4-bit format.
    FormatPtr wide(MakeFixture(5, 3, 4, true, false));
    CMultiImage image =
        MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(wide.get()), MakeFixture(3, 5, 4, true, false)});
    HWND canvas = Canvas(&image);
    testwin::ParentRecorder().reports.clear();
    // Refused with 2, one XIMN_ROTATEREFUSED report and no pixel change; the image stays
    // unmodified.
    EXPECT_EQ(2, SendMessageA(canvas, XIM_ROTATE, 0, 90));
    EXPECT_EQ(1, testwin::ParentRecorder().Count(XIMN_ROTATEREFUSED));
    EXPECT_EQ(0, testwin::ParentRecorder().Count(XIMN_PIXELSCHANGED));
    EXPECT_EQ(0, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0));
    EXPECT_EQ(0, SendMessageA(canvas, XIM_ROTATE, 0, 180)); // the size stays: no test
    // The 3 x 5 4-bit format is the one the icon held, and no 8-bit one appeared.
    EXPECT_TRUE(FormatExists(canvas, 3, 5, 4));
    EXPECT_FALSE(FormatExists(canvas, 3, 5, 8));
    EXPECT_FALSE(IsBitmapImage(canvas));

    // Another depth, and bitmaps, are not held back.
    CMultiImage deeper =
        MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(wide.get()), MakeFixture(3, 5, 8, true, false)});
    // Here the 3 x 5 format has 8 bits, so turning the 4-bit 5 x 3 clashes with nothing and
    // succeeds.
    EXPECT_EQ(0, SendMessageA(Canvas(&deeper), XIM_ROTATE, 0, 90));
    CMultiImage bitmap = MakeImage(IMAGE_KIND_BITMAP, {MakeFixture(5, 3, 24, false, false)});
    HWND bitmapCanvas = Canvas(&bitmap);
    EXPECT_TRUE(IsBitmapImage(bitmapCanvas));
    // A bitmap's single format has nothing to clash with.
    EXPECT_EQ(0, SendMessageA(bitmapCanvas, XIM_ROTATE, 0, 90));
}

// With a tool current: one snapshot per rotation and inversion, none of its own for XIM_FLIP; the flip tools
// flip, go back to the tool before them and record the snapshot there; undo brings back size and pixels.
TEST_F(FlipRotateTest, SnapshotsNotificationsAndWindowSize) {
    FormatPtr original(MakeFixture(5, 3, 4, true, false));
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
    // Format number 1, screen colour RGB(0, 128, 128) and zoom 3; the zoom gives the window size
    // checks below their factor of 3.
    HWND canvas = Canvas(&image, 1, RGB(0, 128, 128), 3);
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
    SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1);
    // The undo list holds one entry before any operation; the counts below grow from it.
    ASSERT_EQ(1u, Data(canvas)->m_undo.size());
    testwin::Recorder& recorder = testwin::ParentRecorder();

    recorder.reports.clear();
    SendMessageA(canvas, XIM_FLIP, 0, 0);
    // A direct XIM_FLIP adds no undo entry but still reports changed pixels.
    EXPECT_EQ(1u, Data(canvas)->m_undo.size());
    EXPECT_EQ(1, recorder.Count(XIMN_PIXELSCHANGED));
    EXPECT_EQ(0, recorder.Count(XIMN_TOOLCHANGED)); // the pencil is no momentary tool

    recorder.reports.clear();
    // Choosing the flip tool answers 1, flips at once and returns to the pencil: two tool changes,
    // one tool sync and one undo step are recorded.
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_FLIP_VERTICAL)); // flips back
    EXPECT_EQ(TOOL_PENCIL, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    EXPECT_EQ(2u, Data(canvas)->m_undo.size());
    EXPECT_EQ(1, recorder.Count(XIMN_UNDOSTEP));
    EXPECT_EQ(1, recorder.Count(XIMN_TOOLSYNC));
    EXPECT_EQ(2, recorder.Count(XIMN_TOOLCHANGED));
    ExpectSameDib(original.get(), Committed(canvas), "flipped twice");
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_FLIP_HORIZONTAL));
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_FLIP_HORIZONTAL));
    // Two more tool flips add two more entries, 4 in all, and the picture is back to the original.
    EXPECT_EQ(4u, Data(canvas)->m_undo.size());
    ExpectSameDib(original.get(), Committed(canvas), "flipped horizontally twice");

    const SIZE before = WindowSize(canvas);
    recorder.reports.clear();
    // The rotation answers 0 and reports one size change, one pixel change and one undo step.
    ASSERT_EQ(0, SendMessageA(canvas, XIM_ROTATE, 0, 90));
    const SIZE after = WindowSize(canvas);
    EXPECT_EQ(before.cx - 3 * 2, after.cx); // 5 x 3 becomes 3 x 5 at zoom 3
    EXPECT_EQ(before.cy + 3 * 2, after.cy);
    EXPECT_EQ(1, recorder.Count(XIMN_SIZECHANGED));
    EXPECT_EQ(1, recorder.Count(XIMN_PIXELSCHANGED));
    EXPECT_EQ(1, recorder.Count(XIMN_UNDOSTEP));
    EXPECT_EQ(5u, Data(canvas)->m_undo.size());
    // Undo restores the 5-pixel width and the original pixels; redo brings the 3 x 5 picture back.
    ASSERT_EQ(1, SendMessageA(canvas, XIM_UNDO, 0, 0));
    EXPECT_EQ(5, Data(canvas)->m_format->m_width);
    ExpectSameDib(original.get(), Committed(canvas), "rotation undone");
    ASSERT_EQ(1, SendMessageA(canvas, XIM_REDO, 0, 0));
    EXPECT_EQ(3, Committed(canvas)->m_width);

    recorder.reports.clear();
    // Inversion is one more undo entry, 6 in all.
    EXPECT_EQ(0, SendMessageA(canvas, XIM_INVERT, 0, 0));
    EXPECT_EQ(1, recorder.Count(XIMN_PIXELSCHANGED));
    EXPECT_EQ(1, recorder.Count(XIMN_UNDOSTEP));
    EXPECT_EQ(6u, Data(canvas)->m_undo.size());
}

// The rotation dialog is the shell's: the canvas makes it once, shows it for each use of the tool, hides it
// when the tool ends, and destroys it with itself (as a pop-up it would belong to the top-level window).
HWND g_made = nullptr;
int g_makes = 0;
HWND MakeTestDialog(HWND canvas) {
    ++g_makes;
    // A STATIC pop-up owned by the canvas serves as the dialog, so destroying the canvas takes it
    // along.
    g_made = CreateWindowExA(0, "STATIC", "Rotation Tool", WS_POPUP, 0, 0, 50, 20, canvas, nullptr, nullptr, nullptr);
    return g_made;
}

TEST_F(FlipRotateTest, RotateToolShowsItsDialogAndRoutesItsMessages) {
    // SetRotationDialogMaker answers the maker it replaces, which is put back at the end.
    const RotationDialogMaker previous = SetRotationDialogMaker(&MakeTestDialog);
    g_makes = 0;
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFixture(4, 2, 24, false, false)});
    HWND canvas = Canvas(&image);
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_LINE);
    SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1);
    // Choosing the rotate tool makes the dialog once and shows it.
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_ROTATE));
    ASSERT_EQ(1, g_makes);
    const HWND dialog = g_made;
    EXPECT_TRUE(IsWindowVisible(dialog));
    // The dialog's Rotate and Close buttons.
    EXPECT_EQ(0, SendMessageA(canvas, XIM_ROTATE, 0, -90));
    EXPECT_EQ(2, Data(canvas)->m_format->m_width);
    EXPECT_EQ(2u, Data(canvas)->m_undo.size());
    // Ending the momentary tool returns to the line tool and hides the dialog without destroying
    // it.
    SendMessageA(canvas, XIM_ENDMOMENTARYTOOL, 0, 0);
    EXPECT_EQ(TOOL_LINE, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    EXPECT_FALSE(IsWindowVisible(dialog));
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_ROTATE));
    // The second use shows the same dialog: the maker is not called again.
    EXPECT_EQ(1, g_makes);
    EXPECT_TRUE(IsWindowVisible(dialog));
    // An undo step ends the rotate tool first.
    ASSERT_EQ(1, SendMessageA(canvas, XIM_UNDO, 0, 0));
    EXPECT_EQ(TOOL_LINE, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_EQ(4, Data(canvas)->m_format->m_width);
    DestroyWindow(canvas);
    // The dialog went with the canvas that owns it.
    EXPECT_FALSE(IsWindow(dialog));
    SetRotationDialogMaker(previous);
}

// A new screen colour reaches the selection's floating content and saved background of an icon.
TEST_F(FlipRotateTest, ScreenColourReachesTheFloatingSelection) {
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFixture(7, 4, 4, true, false)});
    HWND canvas = Canvas(&image);
    // With the selection tool current, the floating and saved planes are made by hand at the
    // image's 7 x 4 size.
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_SELECTION);
    CXImageControlData* data = Data(canvas);
    for (CDcPair* pair : {&data->m_floatingColor, &data->m_savedColor})
        ASSERT_TRUE(CreateMemoryDC(&pair->dc, &pair->old, data->m_imagePlane.dc, 7, 4, nullptr, true, 0, 0));
    for (CDcPair* pair : {&data->m_floatingMask, &data->m_savedMask})
        ASSERT_TRUE(CreateMaskDC(&pair->dc, &pair->old, data->m_maskPlane.dc, 7, 4, nullptr, true, 0, 0));
    // (0, 0) is a transparent pixel, so it shows the screen colour on every plane checked below.
    ASSERT_EQ('t', MaskKind(0, 0));
    // Setting the colour answers 1 and repaints transparent pixels red on the image plane and on
    // both selection colour planes.
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETSCREENCOLOR, 0, RGB(255, 0, 0)));
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(data->m_imagePlane.dc, 0, 0));
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(data->m_floatingColor.dc, 0, 0));
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(data->m_savedColor.dc, 0, 0));
    // The same colour again changes no pixel.
    SetPixel(data->m_floatingColor.dc, 0, 0, RGB(1, 2, 3));
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETSCREENCOLOR, 0, RGB(255, 0, 0)));
    EXPECT_EQ(RGB(1, 2, 3), GetPixel(data->m_floatingColor.dc, 0, 0));
}

TEST_F(FlipRotateTest, OperationsLeaveNoGdiObjectsBehind) {
    // The inner block ends every canvas and image before the tracker is asked what is left.
    GdiTracker tracker;
    {
        for (int bits : {8, 32}) {
            CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFixture(5, 3, bits, true, false)});
            HWND canvas = Canvas(&image);
            SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
            // Flip, two rotations, inversion and undo on 8- and 32-bit icons, then a commit
            // through Committed.
            SendMessageA(canvas, XIM_FLIP, 0, 1);
            SendMessageA(canvas, XIM_ROTATE, 0, 90);
            SendMessageA(canvas, XIM_ROTATE, 0, 180);
            SendMessageA(canvas, XIM_INVERT, 0, 0);
            SendMessageA(canvas, XIM_UNDO, 0, 0);
            Committed(canvas);
            DestroyWindow(canvas);
        }
    }
    EXPECT_EQ("", tracker.Leaked());
}

} // namespace
