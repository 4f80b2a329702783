// test-screen: x24
// The canvas routines no tool calls: the rubber band and its commits, gradient colour lists, the shown pixel
// under a point, blank planes, plane conversions, the mask query and the second question.
#include "FormatPixels.h"

#include "../image/GdiTracker.h"
#include "editor/ToolSupport.h"

#include <vector>

using namespace canvas;

namespace {

class CanvasExtrasTest : public CanvasTest {
  protected:
    // A canvas on the pencil whose press and current points (client, snapped) are the given pixels.
    HWND SpanCanvas(CMultiImage* image, POINT from, POINT to, int zoom = 1) {
        HWND canvas = Canvas(image, 1, RGB(0, 128, 128), zoom);
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
        SetBrushes(canvas, CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0), CBrushSpec(RGB(0, 0, 255), BS_SOLID, 0));
        CXImageControlData* data = Data(canvas);
        *data->m_strokeBrush = *data->Item()->m_foreBrush;
        data->m_downPoint = POINT{from.x * zoom, from.y * zoom};
        data->m_previousPoint = data->m_downPoint;
        data->m_currentPoint = POINT{to.x * zoom, to.y * zoom};
        return canvas;
    }
};

// A 3 x 1 colour DC of red, green and blue, and a monochrome one of white, black, white.
struct SmallDcs {
    SmallDcs() {
        HDC screen = GetDC(nullptr);
        color = CreateCompatibleDC(screen);
        colorBitmap = CreateCompatibleBitmap(screen, 3, 1);
        ReleaseDC(nullptr, screen);
        oldColor = SelectObject(color, colorBitmap);
        const COLORREF colors[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
        for (int x = 0; x < 3; ++x)
            SetPixel(color, x, 0, colors[x]);
        mono = CreateCompatibleDC(nullptr);
        monoBitmap = CreateBitmap(3, 1, 1, 1, nullptr);
        oldMono = SelectObject(mono, monoBitmap);
        PatBlt(mono, 0, 0, 3, 1, WHITENESS);
        SetPixel(mono, 1, 0, RGB(0, 0, 0));
    }
    ~SmallDcs() {
        SelectObject(color, oldColor);
        DeleteObject(colorBitmap);
        DeleteDC(color);
        SelectObject(mono, oldMono);
        DeleteObject(monoBitmap);
        DeleteDC(mono);
    }
    std::vector<COLORREF> Colors() const {
        std::vector<COLORREF> out;
        for (int x = 0; x < 3; ++x)
            out.push_back(GetPixel(color, x, 0));
        return out;
    }
    HDC color, mono;
    HBITMAP colorBitmap, monoBitmap;
    HGDIOBJ oldColor, oldMono;
};

// Committing the rubber band draws the span from the press pixel to the current pixel, both included, in
// the stroke colour, and leaves nothing else changed; the band's window DC is given back.
TEST_F(CanvasExtrasTest, RubberBandCommitsDrawTheSpan) {
    GdiTracker tracker;
    struct Case {
        const char* name;
        void (*commit)(HWND);
        bool (*drawn)(int x, int y); // null: only probe the centre and the corners
    };
    const Case cases[] = {
        {"filled rectangle", [](HWND w) { CommitRubberRectangle(w, true); },
         [](int x, int y) { return x >= 1 && x <= 4 && y >= 1 && y <= 3; }},
        {"outlined rectangle", [](HWND w) { CommitRubberRectangle(w, false); },
         [](int x, int y) { return (x == 1 || x == 4 || y == 1 || y == 3) && x >= 1 && x <= 4 && y >= 1 && y <= 3; }},
        {"line", [](HWND w) { CommitRubberLine(w); },
         [](int x, int y) {
             return (x == 1 && y == 1) || (x == 2 && y == 2) || (x == 3 && y == 2) || (x == 4 && y == 3);
         }},
        {"filled ellipse", [](HWND w) { CommitRubberEllipse(w, true); }, nullptr},
    };
    for (const Case& c : cases) {
        FormatPtr original(MakeFormat(8, 6, 24, false));
        CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
        HWND canvas = SpanCanvas(&image, {1, 1}, {4, 3}, 2);
        BeginRubberBand(canvas);
        ASSERT_EQ(1, Data(canvas)->m_rubberHeld) << c.name;
        XorRectangleRubberBand(canvas, true);
        XorRectangleRubberBand(canvas, false);
        c.commit(canvas);
        EXPECT_EQ(0, Data(canvas)->m_rubberHeld) << c.name;
        EXPECT_EQ(1, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0)) << c.name;
        const CImageFormat* got = Committed(canvas);
        if (c.drawn) {
            PixelSet drawn;
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x)
                    if (c.drawn(x, y))
                        drawn.insert({x, y});
            ExpectOnly(
                original.get(), got, drawn,
                [&](int x, int y) { EXPECT_EQ(0xFF0000u, RgbAt(got, x, y)) << c.name << " " << Where(x, y); },
                c.name);
        } else {
            EXPECT_EQ(0xFF0000u, RgbAt(got, 2, 2)) << c.name;
            for (const POINT& p : {POINT{0, 0}, POINT{5, 4}, POINT{1, 1}, POINT{4, 3}})
                EXPECT_EQ(RgbAt(original.get(), p.x, p.y), RgbAt(got, p.x, p.y)) << c.name << Where(p.x, p.y);
        }
        DestroyWindow(canvas);
    }
    EXPECT_EQ("", tracker.Leaked());
}

// A vertical gradient ellipse runs from the foreground colour in its top row to the background colour in
// its bottom row; the box's corners stay as they were.
TEST_F(CanvasExtrasTest, GradientEllipseRunsFromForeToBack) {
    FormatPtr original(MakeFormat(12, 12, 24, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = SpanCanvas(&image, {1, 1}, {9, 9});
    CommitRubberGradientEllipse(canvas, true);
    const CImageFormat* got = Committed(canvas);
    EXPECT_EQ(0xFF0000u, RgbAt(got, 5, 1));
    EXPECT_EQ(0x0000FFu, RgbAt(got, 5, 9));
    EXPECT_EQ(0x80007Fu, RgbAt(got, 5, 5)); // row 4 of 0 to 8: 255 - 255 * 4 / 8, 255 * 4 / 8
    EXPECT_EQ(RgbAt(original.get(), 1, 1), RgbAt(got, 1, 1));
    EXPECT_EQ(RgbAt(original.get(), 9, 9), RgbAt(got, 9, 9));
}

// Channels step evenly by integer division; one colour is the start alone; a palette snaps each.
TEST(GradientColorList, StepsAndSnaps) {
    const PALETTEENTRY blackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = 2;
    log->palPalEntry[0] = blackWhite[0];
    log->palPalEntry[1] = blackWhite[1];
    HPALETTE palette = CreatePalette(log);
    struct Case {
        int count;
        COLORREF from, to;
        HPALETTE palette;
        std::vector<COLORREF> want;
    };
    const Case cases[] = {
        {1, RGB(9, 8, 7), RGB(200, 200, 200), nullptr, {RGB(9, 8, 7)}},
        {3, RGB(0, 0, 0), RGB(255, 100, 11), nullptr, {RGB(0, 0, 0), RGB(127, 50, 5), RGB(255, 100, 11)}},
        {3, RGB(255, 255, 255), RGB(0, 0, 0), nullptr, {RGB(255, 255, 255), RGB(128, 128, 128), RGB(0, 0, 0)}},
        {4, RGB(0, 0, 0), RGB(255, 255, 255), palette,
         {RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255)}},
    };
    for (const Case& c : cases) {
        std::vector<COLORREF> list{RGB(1, 2, 3)}; // appended to
        BuildGradientColorList(c.count, c.from, c.to, c.palette, &list);
        std::vector<COLORREF> want{RGB(1, 2, 3)};
        want.insert(want.end(), c.want.begin(), c.want.end());
        EXPECT_EQ(want, list) << c.count;
    }
    DeleteObject(palette);
}

// The shown pixel is the one at the top-left of the zoomed cell under the point.
TEST_F(CanvasExtrasTest, ScreenPixelAtPointReadsTheZoomedCell) {
    FormatPtr original(MakeFormat(8, 6, 24, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = Canvas(&image, 1, RGB(0, 128, 128), 4);
    ShowWindow(canvas, SW_SHOW);
    UpdateWindow(canvas);
    COLORREF color = 0;
    ASSERT_TRUE(GetScreenPixelAtPoint(canvas, POINT{7, 9}, &color));
    EXPECT_EQ(RgbAt(original.get(), 1, 2), Rgb(color));
    EXPECT_FALSE(GetScreenPixelAtPoint(nullptr, POINT{0, 0}, &color));
}

// The screen colour's brush, blank planes, the mask query and the second question.
TEST_F(CanvasExtrasTest, ScreenBrushBlankPlanesMaskQueryAndSecondQuestion) {
    CMultiImage icon = MakeImage(IMAGE_KIND_ICON, {MakeFormat(8, 6, 4, true)});
    HWND canvas = Canvas(&icon, 1, RGB(10, 20, 30));
    const LOGBRUSH* brush = GetScreenColorLogBrush(canvas);
    ASSERT_TRUE(brush);
    EXPECT_EQ(RGB(10, 20, 30), brush->lbColor);

    ASSERT_EQ('t', MaskKind(0, 0));
    ASSERT_EQ('i', MaskKind(2, 3));
    ASSERT_EQ('o', MaskKind(1, 0));
    EXPECT_TRUE(IsMaskPixelTransparent(canvas, 0, 0));
    EXPECT_TRUE(IsMaskPixelTransparent(canvas, 2, 3));
    EXPECT_FALSE(IsMaskPixelTransparent(canvas, 1, 0));
    EXPECT_FALSE(IsMaskPixelTransparent(canvas, 8, 0));

    ASSERT_TRUE(CreateBlankImagePlanes(canvas));
    CXImageControlData* data = Data(canvas);
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(data->m_imagePlane.dc, 3, 3));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(data->m_imagePlane.dc, 0, 0));
    EXPECT_FALSE(IsMaskPixelTransparent(canvas, 0, 0));
    EXPECT_EQ(1, data->m_planesOwned);

    EXPECT_EQ(1, AskSecondQuestion(canvas)); // nobody answers
    testwin::ParentRecorder().onNotify = [](const NMHDR* header) {
        if (header->code == static_cast<UINT>(XIMN_ASK2))
            SendMessageA(header->hwndFrom, XIM_SETREPLY2, 3, 0);
    };
    EXPECT_EQ(3, AskSecondQuestion(canvas));
    testwin::ParentRecorder().onNotify = nullptr;
    DestroyWindow(canvas);

    CMultiImage bitmap = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(8, 6, 4, false)});
    canvas = Canvas(&bitmap);
    EXPECT_FALSE(IsMaskPixelTransparent(canvas, 0, 0)); // no mask plane
    DestroyWindow(canvas);
}

// The plane conversions: a brush XOR-ed in where the monochrome plane is white (both routines), the
// reduction to black and white, and the round trip through 32 bits.
TEST(PlaneConversions, XorThroughMaskReduceAndRoundTrip) {
    GdiTracker tracker;
    for (auto xorIn : {FillPatternThroughMask, XorMonochromeInColor}) {
        SmallDcs dcs;
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        ASSERT_TRUE(xorIn(dcs.color, 3, 1, dcs.mono, white));
        DeleteObject(white);
        EXPECT_EQ((std::vector<COLORREF>{RGB(0, 255, 255), RGB(0, 255, 0), RGB(255, 255, 0)}), dcs.Colors());
    }
    {
        SmallDcs dcs;
        SetPixel(dcs.color, 2, 0, RGB(255, 255, 255));
        ASSERT_TRUE(ReduceDcToMonochrome(dcs.color, 3, 1));
        EXPECT_EQ((std::vector<COLORREF>{RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255)}), dcs.Colors());
    }
    {
        SmallDcs dcs;
        const std::vector<COLORREF> before = dcs.Colors();
        ASSERT_TRUE(PassDcThrough32Bit(dcs.color, 3, 1));
        EXPECT_EQ(before, dcs.Colors());
    }
    EXPECT_EQ("", tracker.Leaked());
}

} // namespace
