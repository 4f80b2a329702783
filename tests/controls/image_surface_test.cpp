// test-screen: x24
// The image surface: fit modes and grid by pixels, the drawing tools driven by sent mouse messages, the
// fit-mode menu through a replaceable tracker, and the planes written back into the picture's DIB.
#include "tests/controls/PeripheryTestWindows.h"
#include "tests/image/GdiTracker.h"
#include "tests/image/ImageTestUtil.h"

#include "controls/ImageControl.h"
#include "image/DibLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using testwin::ClientPixels;
using testwin::HasUpdate;
using testwin::Rgb;

// PictureColor always has blue 200 and none of these four colours does, so every probe tells
// picture, background, grid and ink pixels apart.
constexpr COLORREF kBackground = RGB(0, 128, 0);
constexpr COLORREF kGrid = RGB(255, 0, 0);
constexpr COLORREF kInk = RGB(0, 0, 255);
constexpr COLORREF kInk2 = RGB(255, 255, 0);

// Colour of picture pixel (x, y), rows counted from the top.
COLORREF PictureColor(int x, int y) { return RGB(40 + x * 50, 40 + y * 50, 200); }

// A 24-bit picture of w x h pixels coloured by PictureColor; with `mask`, an icon whose pixel (0, 0) is
// transparent (colour 0, mask 1).
void MakePicture(CImageFormat& format, int w, int h, bool mask = false) {
    // A colour row and a mask row, each at DIB row size. The block is the 40-byte header, then the
    // colour rows and, for an icon, the mask rows; there is no colour table at 24 bits.
    const int rowSize = GetRowSize(w, 24);
    const int maskRow = GetRowSize(w, 1);
    const DWORD size = 40 + rowSize * h + (mask ? maskRow * h : 0);
    ASSERT_TRUE(format.AllocateBlock(size));
    BITMAPINFOHEADER* header = format.m_header;
    header->biSize = 40;
    header->biWidth = w;
    // An icon header counts the colour and mask rows together, so its height is doubled.
    header->biHeight = mask ? 2 * h : h;
    header->biPlanes = 1;
    header->biBitCount = 24;
    BYTE* bits = reinterpret_cast<BYTE*>(header) + 40;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const COLORREF c = mask && x == 0 && y == 0 ? RGB(0, 0, 0) : PictureColor(x, y);
            // Rows are stored bottom-up, so picture row y is stored row h - 1 - y, and each pixel
            // is written blue, green, red.
            BYTE* p = bits + (h - 1 - y) * rowSize + 3 * x;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    }
    if (mask)
        bits[rowSize * h + (h - 1) * maskRow] = 0x80; // top-left pixel
    // UpdatePointers sets the block's inner pointers, such as m_colorBits and m_mask, which later
    // tests read; the size fields are then set by hand.
    format.UpdatePointers(mask);
    format.m_width = w;
    format.m_height = h;
    format.m_bitCount = 24;
    format.m_colorCount = 0;
}

// A 4-bit picture of the default 16 colours: pixel (x, y) has index (x + y) % 16.
void MakePicture4(CImageFormat& format, int w, int h) {
    // The 64 bytes after the header are the 16-entry RGBQUAD colour table, filled with the default
    // palette in blue, green, red order.
    const int rowSize = GetRowSize(w, 4);
    ASSERT_TRUE(format.AllocateBlock(40 + 64 + rowSize * h));
    BITMAPINFOHEADER* header = format.m_header;
    header->biSize = 40;
    header->biWidth = w;
    header->biHeight = h;
    header->biPlanes = 1;
    header->biBitCount = 4;
    auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(header) + 40);
    for (int i = 0; i < 16; ++i) {
        const COLORREF c = GetDefaultPaletteColor(4, i);
        table[i] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
    }
    BYTE* bits = reinterpret_cast<BYTE*>(table + 16);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const BYTE index = static_cast<BYTE>((x + y) % 16);
            BYTE& b = bits[(h - 1 - y) * rowSize + x / 2];
            // Two pixels per byte: even x in the high nibble, odd x in the low, each write keeping
            // the other nibble. For example, pixel (1, 0) has index 1 and goes into the low nibble
            // of the first byte of the top row, which is stored last.
            b = static_cast<BYTE>(x % 2 ? (b & 0xF0) | index : (b & 0x0F) | (index << 4));
        }
    }
    format.UpdatePointers(false);
    format.m_width = w;
    format.m_height = h;
    format.m_bitCount = 4;
    format.m_colorCount = 16;
}

// A record with the picture, fit mode and zoom, plus the four colours the probes look for; other
// fields keep the record's defaults.
CImageControlParams Params(CImageFormat* picture, BYTE fitMode, BYTE zoom) {
    CImageControlParams params;
    params.picture = picture;
    params.fitMode = fitMode;
    params.zoom = zoom;
    params.backgroundColor = kBackground;
    params.gridColor = kGrid;
    params.color1 = kInk;
    params.color2 = kInk2;
    return params;
}

// Packs client coordinates as mouse messages carry them, 16 bits each, so a negative value such as
// -5 reads back as -5 through GET_Y_LPARAM.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// What the tracker saw: the check mark of each command; the command it then chooses (0: none).
std::vector<std::pair<UINT, bool>> g_menu;
UINT g_menuChoice = 0;

// Stands in for the control's popup tracking: it records each item's command id and check mark.
// Then, if a choice is set, it sends that WM_COMMAND to the owner at once, so the control handles
// the choice before this returns.
BOOL FakeTracker(HMENU menu, UINT, int, int, HWND owner) {
    g_menu.clear();
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const UINT id = GetMenuItemID(menu, i);
        g_menu.emplace_back(id, (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0);
    }
    if (g_menuChoice)
        SendMessageA(owner, WM_COMMAND, g_menuChoice, 0);
    return TRUE;
}

std::vector<std::string> g_boxes;
// Records caption and text as one string and answers IDOK, so nothing modal blocks the test.
int WINAPI FakeBox(HWND, LPCSTR text, LPCSTR caption, UINT) {
    g_boxes.push_back(std::string(caption) + ": " + text);
    return IDOK;
}

class SurfaceTest : public testwin::PeripheryTest {
protected:
    // Both fakes are installed and the globals reset before each test, so a test never sees the
    // menu or boxes left by the one before.
    void SetUp() override {
        PeripheryTest::SetUp();
        SetImageControlMenuTracker(&FakeTracker);
        SetImageControlMessageBox(&FakeBox);
        g_menu.clear();
        g_menuChoice = 0;
        g_boxes.clear();
    }
    // Both hooks are set back to nullptr after the base class's teardown.
    void TearDown() override {
        PeripheryTest::TearDown();
        SetImageControlMenuTracker(nullptr);
        SetImageControlMessageBox(nullptr);
    }
    // A child of the given client size at (5, 5), with the record passed as its creation
    // parameter.
    HWND Surface(const CImageControlParams& params, int w, int h) {
        return CreateChild(kImageControlClass, RECT{5, 5, 5 + w, 5 + h}, &params);
    }
};

// A 4 x 4 picture in a 40 x 20 client. Stretch fills it at 10 x 5 pixels per picture pixel, so
// (10, 5) shows (1, 1). Fit-sides spreads the picture over the 40 columns but keeps its 4 rows,
// centred from row (20 - 4) / 2 = 8. Fit-height spreads it over the 20 rows and keeps 4 columns
// from column 18. Zoom 4 shows 16 x 16 from (12, 2), and zoom 1 shows 4 x 4 from (18, 8).
TEST_F(SurfaceTest, FitModesPlaceThePictureOnTheBackground) {
    CImageFormat picture;
    MakePicture(picture, 4, 4);
    struct Probe {
        int x, y;
        COLORREF expected; // kBackground or a picture pixel
    };
    struct Case {
        BYTE mode, zoom;
        std::vector<Probe> probes;
    } cases[] = {
        {kImageStretch, 1, {{0, 0, PictureColor(0, 0)}, {39, 19, PictureColor(3, 3)}, {10, 5, PictureColor(1, 1)}}},
        {kImageFitSides, 1, {{0, 8, PictureColor(0, 0)}, {39, 11, PictureColor(3, 3)}, {5, 7, kBackground}, {5, 12, kBackground}}},
        {kImageFitHeight, 1, {{18, 0, PictureColor(0, 0)}, {21, 19, PictureColor(3, 3)}, {17, 5, kBackground}, {22, 5, kBackground}}},
        {kImageZoom, 4, {{12, 2, PictureColor(0, 0)}, {27, 17, PictureColor(3, 3)}, {11, 2, kBackground}, {12, 18, kBackground}}},
        {kImageZoom, 1, {{18, 8, PictureColor(0, 0)}, {21, 11, PictureColor(3, 3)}, {17, 8, kBackground}}},
    };
    for (const Case& c : cases) {
        // The label is mode * 10 + zoom, naming each case in failure output.
        SCOPED_TRACE(c.mode * 10 + c.zoom);
        const CImageControlParams params = Params(&picture, c.mode, c.zoom);
        const HWND surface = Surface(params, 40, 20);
        ASSERT_NE(surface, nullptr);
        // The size messages report the picture, not the client.
        EXPECT_EQ(SendMessageA(surface, IMCM_GETWIDTH, 0, 0), 4);
        EXPECT_EQ(SendMessageA(surface, IMCM_GETHEIGHT, 0, 0), 4);
        const ClientPixels pixels(surface);
        for (const Probe& p : c.probes)
            EXPECT_EQ(pixels.At(p.x, p.y), Rgb(p.expected)) << p.x << "," << p.y;
        DestroyWindow(surface);
    }
}

// At zoom 8 each picture pixel takes an 8 x 8 cell of the 32 x 32 client. With the grid on, the
// last column and row of every cell, 7 + 8k, are grid red, while (6 + 8k, 6) still shows the
// picture. At zoom 2 no grid is drawn: (1, 1), the last pixel of the first cell, shows the picture
// colour.
TEST_F(SurfaceTest, GridLinesFollowEachMagnifiedPixelFromZoomFour) {
    CImageFormat picture;
    MakePicture(picture, 4, 4);
    CImageControlParams params = Params(&picture, kImageZoom, 8);
    params.grid = 1;
    const HWND surface = Surface(params, 32, 32);
    const ClientPixels pixels(surface);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(pixels.At(7 + 8 * k, 3), Rgb(kGrid)) << k;
        EXPECT_EQ(pixels.At(3, 7 + 8 * k), Rgb(kGrid)) << k;
        EXPECT_EQ(pixels.At(6 + 8 * k, 6), Rgb(PictureColor(k, 0))) << k;
    }
    params.zoom = 2;
    const HWND small = Surface(params, 8, 8);
    const ClientPixels smallPixels(small);
    EXPECT_EQ(smallPixels.At(1, 1), Rgb(PictureColor(0, 0)));
    EXPECT_EQ(smallPixels.At(3, 3), Rgb(PictureColor(1, 1)));
}

// Right-clicking a surface whose record asks for a menu shows four commands, 100 to 103, with the
// current fit mode's entry checked. Stretch checks 0, fit-sides 1, and fit-height 2 even at zoom
// 2. Zoom mode checks entry 3 only at zoom 1; at zoom 2 nothing is checked. The pencil is set so a
// right press could draw, yet the pixel under it stays as it was.
TEST_F(SurfaceTest, MenuShowsTheCurrentFitModeAndItsChoiceTakesEffect) {
    CImageFormat picture;
    MakePicture(picture, 4, 4);
    struct Case {
        BYTE mode, zoom;
        int checked; // index of the checked entry, -1 none
    } cases[] = {{kImageStretch, 1, 0}, {kImageFitSides, 1, 1}, {kImageFitHeight, 2, 2}, {kImageZoom, 1, 3}, {kImageZoom, 2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.zoom);
        CImageControlParams params = Params(&picture, c.mode, c.zoom);
        params.menu = 1;
        params.tool = kImageToolPencil;
        const HWND surface = Surface(params, 16, 16);
        const ClientPixels before(surface);
        SendMessageA(surface, WM_RBUTTONDOWN, MK_RBUTTON, At(1, 1));
        SendMessageA(surface, WM_RBUTTONUP, 0, At(1, 1));
        ASSERT_EQ(g_menu.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(g_menu[i].first, 100u + i);
            EXPECT_EQ(g_menu[i].second, i == c.checked) << i;
        }
        const ClientPixels after(surface); // nothing drawn
        EXPECT_EQ(after.At(1, 1), before.At(1, 1));
        DestroyWindow(surface);
    }
    // Choosing "&100%" from stretch: fit mode 3 at zoom 1, the picture at the centre.
    const CImageControlParams params = Params(&picture, kImageStretch, 2);
    CImageControlParams withMenu = params;
    withMenu.menu = 1;
    const HWND surface = Surface(withMenu, 16, 16);
    g_menuChoice = kImageMenuActualSize;
    SendMessageA(surface, WM_RBUTTONDOWN, MK_RBUTTON, At(1, 1));
    const ClientPixels chosen(surface);
    EXPECT_EQ(chosen.At(6, 6), Rgb(PictureColor(0, 0)));
    EXPECT_EQ(chosen.At(5, 5), Rgb(kBackground));
}

// UpdateWindow clears any pending paint first, so HasUpdate shows whether the message invalidated.
// Asking for the fit mode already in force returns 1 without a repaint, while each change queues
// one.
TEST_F(SurfaceTest, FitModeMessagesRepaintOnlyOnChange) {
    CImageFormat picture;
    MakePicture(picture, 4, 4);
    const CImageControlParams params = Params(&picture, kImageStretch, 1);
    const HWND surface = Surface(params, 16, 16);
    UpdateWindow(surface);
    EXPECT_EQ(SendMessageA(surface, IMCM_STRETCH, 0, 0), 1);
    EXPECT_FALSE(HasUpdate(surface));
    EXPECT_EQ(SendMessageA(surface, IMCM_FITSIDES, 0, 0), 1);
    EXPECT_TRUE(HasUpdate(surface));
    UpdateWindow(surface);
    EXPECT_EQ(SendMessageA(surface, IMCM_ACTUALSIZE, 0, 0), 1);
    EXPECT_TRUE(HasUpdate(surface));
}

// At zoom 8 with a grid, the press at (20, 12) falls in picture cell (2, 1), shown at x 16 to 22
// and y 8 to 14. The cell is 7 x 7 because column 23 and row 15 belong to the grid. The move to
// (22, 14) stays in that cell, and no further solid brush is created, so the cell is painted only
// once.
TEST_F(SurfaceTest, PencilPaintsGridCellsOnceAPictureCellAndIntoThePlane) {
    CImageFormat picture;
    MakePicture(picture, 4, 4);
    CImageControlParams params = Params(&picture, kImageZoom, 8);
    params.grid = 1;
    params.tool = kImageToolPencil;
    const HWND surface = Surface(params, 32, 32);
    UpdateWindow(surface);
    GdiTracker tracker;
    SendMessageA(surface, WM_LBUTTONDOWN, MK_LBUTTON, At(20, 12));
    const int brushes = tracker.Calls("CreateSolidBrush");
    SendMessageA(surface, WM_MOUSEMOVE, MK_LBUTTON, At(22, 14)); // same picture cell
    EXPECT_EQ(tracker.Calls("CreateSolidBrush"), brushes);
    {
        // On the screen, before any repaint: a 7 x 7 cell.
        const HDC dc = GetDC(surface);
        // Read straight from a window DC, so the ink is already there without any WM_PAINT.
        EXPECT_EQ(GetPixel(dc, 16, 8), kInk);
        EXPECT_EQ(GetPixel(dc, 22, 14), kInk);
        EXPECT_NE(GetPixel(dc, 23, 14), kInk);
        EXPECT_NE(GetPixel(dc, 22, 15), kInk);
        ReleaseDC(surface, dc);
    }
    SendMessageA(surface, WM_MOUSEMOVE, MK_LBUTTON, At(4, 28)); // a line of dots to picture pixel (0, 3)
    SendMessageA(surface, WM_LBUTTONUP, 0, At(4, 28));
    SendMessageA(surface, WM_MOUSEMOVE, MK_LBUTTON, At(28, 28)); // the drag is over
    // Cells (2, 1), (1, 2) and (0, 3) carry ink; cell (3, 3), reached only after the release, and
    // cell (0, 0) keep the picture.
    const ClientPixels pixels(surface);
    EXPECT_EQ(pixels.At(18, 10), Rgb(kInk));
    EXPECT_EQ(pixels.At(10, 18), Rgb(kInk)); // (1, 2) on the line
    EXPECT_EQ(pixels.At(2, 26), Rgb(kInk));
    EXPECT_EQ(pixels.At(26, 26), Rgb(PictureColor(3, 3)));
    EXPECT_EQ(pixels.At(2, 2), Rgb(PictureColor(0, 0)));
    DestroyWindow(surface);
    // Every GDI object the tracker saw created has been freed once the window is gone.
    EXPECT_EQ(tracker.Leaked(), "");
}

// An 8 x 8 picture at zoom 2 fills the 16 x 16 client, so client (x, y) is picture (x / 2, y / 2).
// The press at (3, 2) is cell (1, 1), the middle move (6, 6) is (3, 3), and the release at (9, 11)
// is (4, 5), so each figure spans (1, 1) to (4, 5). Inked cells are probed at their top-left
// screen pixel, untouched ones at their bottom-right.
TEST_F(SurfaceTest, FiguresAreCommittedBetweenTheCornerCellsAtRelease) {
    CImageFormat picture;
    MakePicture(picture, 8, 8);
    struct Case {
        BYTE tool;
        bool rightButton;
        std::vector<std::pair<int, int>> inked, untouched;
    } cases[] = {
        {kImageToolFilledRectangle, false, {{1, 1}, {4, 5}, {2, 3}, {4, 1}}, {{0, 0}, {5, 5}, {5, 1}, {1, 6}}},
        {kImageToolRectangle, false, {{1, 1}, {4, 5}, {1, 5}, {4, 1}}, {{2, 3}, {5, 5}}},
        {kImageToolLine, true, {{1, 1}, {4, 5}}, {{4, 1}, {1, 5}}},
        {kImageToolFilledEllipse, false, {{2, 3}, {3, 3}}, {{0, 0}, {5, 5}}},
        {kImageToolEllipse, false, {{1, 3}, {4, 3}}, {{2, 3}, {6, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tool));
        CImageControlParams params = Params(&picture, kImageZoom, 2);
        params.tool = c.tool;
        const HWND surface = Surface(params, 16, 16);
        UpdateWindow(surface);
        GdiTracker tracker;
        // The line case uses the right button, whose ink is color2 rather than color1.
        const UINT down = c.rightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
        const UINT up = c.rightButton ? WM_RBUTTONUP : WM_LBUTTONUP;
        const WPARAM key = c.rightButton ? MK_RBUTTON : MK_LBUTTON;
        SendMessageA(surface, down, key, At(3, 2));
        SendMessageA(surface, WM_MOUSEMOVE, key, At(6, 6));
        SendMessageA(surface, WM_MOUSEMOVE, key, At(9, 11));
        SendMessageA(surface, up, 0, At(9, 11));
        const COLORREF ink = c.rightButton ? kInk2 : kInk;
        const ClientPixels pixels(surface);
        for (const auto& p : c.inked)
            EXPECT_EQ(pixels.At(2 * p.first, 2 * p.second), Rgb(ink)) << p.first << "," << p.second;
        for (const auto& p : c.untouched)
            EXPECT_EQ(pixels.At(2 * p.first + 1, 2 * p.second + 1), Rgb(PictureColor(p.first, p.second)))
                << p.first << "," << p.second;
        DestroyWindow(surface);
        EXPECT_EQ(tracker.Leaked(), "");
    }
}

// A 4 x 4 picture at zoom 1 in a 4 x 4 client. The press at (500, -5) is clamped to (3, 0), the
// top-right pixel, and its neighbour (2, 0) stays unchanged.
TEST_F(SurfaceTest, PressesOutsideThePictureAreClampedToItsEdge) {
    CImageFormat picture;
    MakePicture(picture, 4, 4);
    CImageControlParams params = Params(&picture, kImageZoom, 1);
    params.tool = kImageToolPencil;
    const HWND surface = Surface(params, 4, 4);
    SendMessageA(surface, WM_LBUTTONDOWN, MK_LBUTTON, At(500, -5));
    SendMessageA(surface, WM_LBUTTONUP, 0, At(500, -5));
    const ClientPixels pixels(surface);
    EXPECT_EQ(pixels.At(3, 0), Rgb(kInk));
    EXPECT_EQ(pixels.At(2, 0), Rgb(PictureColor(2, 0)));
}

TEST_F(SurfaceTest, FillReplacesTheConnectedAreaOfThePressedColour) {
    CImageFormat picture;
    MakePicture(picture, 6, 6);
    // A 3 x 3 block of one colour at the top left, with one pixel of it cut off at (5, 5).
    const int rowSize = GetRowSize(6, 24);
    // Stored rows are bottom-up, so picture row y is row 5 - y; each chosen pixel's three bytes
    // are set to 0x20.
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            if ((x < 3 && y < 3) || (x == 5 && y == 5))
                std::memset(picture.m_colorBits + (5 - y) * rowSize + 3 * x, 0x20, 3);
        }
    }
    CImageControlParams params = Params(&picture, kImageZoom, 1);
    params.tool = kImageToolFill;
    const HWND surface = Surface(params, 6, 6);
    GdiTracker tracker;
    // Filling from (1, 1) inks the whole 3 x 3 block. (3, 3) keeps its own colour, and (5, 5), the
    // same grey but not connected to the block, is left as it was.
    SendMessageA(surface, WM_LBUTTONDOWN, MK_LBUTTON, At(1, 1));
    SendMessageA(surface, WM_LBUTTONUP, 0, At(1, 1));
    const ClientPixels pixels(surface);
    EXPECT_EQ(pixels.At(0, 0), Rgb(kInk));
    EXPECT_EQ(pixels.At(2, 2), Rgb(kInk));
    EXPECT_EQ(pixels.At(3, 3), Rgb(PictureColor(3, 3)));
    EXPECT_EQ(pixels.At(5, 5), 0x202020u);
    EXPECT_EQ(tracker.Leaked(), "");
}

// An icon: kind 1 with a screen brush, whose colour shows through the transparent pixel (0, 0).
// IMCM_GETDIB then writes the planes back into a new block of the same size, with the doubled
// height and 24 bits. Every byte after the header must equal the original.
TEST_F(SurfaceTest, IconShowsTheScreenBrushThroughItsMaskAndWritesItsBitsBackUnchanged) {
    CImageFormat picture;
    MakePicture(picture, 4, 4, true);
    // The whole block as built, kept for the byte-for-byte comparison.
    const std::vector<BYTE> original(reinterpret_cast<BYTE*>(picture.m_header),
                                     reinterpret_cast<BYTE*>(picture.m_header) + picture.m_blockSize);
    CImageControlParams params = Params(&picture, kImageZoom, 1);
    params.kind = 1;
    params.screenBrush = CreateSolidBrush(RGB(255, 0, 255));
    const HWND surface = Surface(params, 4, 4);
    {
        const ClientPixels pixels(surface);
        EXPECT_EQ(pixels.At(0, 0), Rgb(RGB(255, 0, 255)));
        EXPECT_EQ(pixels.At(1, 0), Rgb(PictureColor(1, 0)));
    }
    const HGLOBAL oldBlock = picture.m_block;
    ASSERT_EQ(SendMessageA(surface, IMCM_GETDIB, 0, 0), 1);
    EXPECT_NE(picture.m_block, oldBlock);
    ASSERT_EQ(picture.m_blockSize, original.size());
    EXPECT_EQ(picture.m_header->biHeight, 8);
    EXPECT_EQ(picture.m_header->biBitCount, 24);
    // biSizeImage covers the colour rows plus the mask rows: the block size less the 40-byte
    // header.
    EXPECT_EQ(picture.m_header->biSizeImage, static_cast<DWORD>(original.size() - 40));
    EXPECT_EQ(std::memcmp(picture.m_header + 1, original.data() + 40, original.size() - 40), 0);
    ASSERT_NE(picture.m_mask, nullptr);
    // When each mask row takes 4 bytes, m_mask[3 * 4] starts the last stored row, the picture's
    // top row, whose byte is still 0x80.
    EXPECT_EQ(picture.m_mask[3 * 4], 0x80);
    // The surface still shows the composed picture.
    const ClientPixels again(surface);
    EXPECT_EQ(again.At(0, 0), Rgb(RGB(255, 0, 255)));
}

// A 5 x 3 picture at 4 bits; pixel (4, 2), the bottom-right, has index (4 + 2) % 16 = 6 and is
// drawn over with palette colour 12. After IMCM_GETDIB the picture is still 4-bit, 3 rows tall and
// without a mask. Every decoded pixel but the last is unchanged, and the last has colour 12.
TEST_F(SurfaceTest, PalettePictureIsWrittenBackWithItsDrawing) {
    CImageFormat picture;
    MakePicture4(picture, 5, 3);
    const std::vector<Rgba> before = DecodeToRgba(picture);
    CImageControlParams params = Params(&picture, kImageZoom, 1);
    params.tool = kImageToolPencil;
    params.color1 = GetDefaultPaletteColor(4, 12);
    const HWND surface = Surface(params, 5, 3);
    SendMessageA(surface, WM_LBUTTONDOWN, MK_LBUTTON, At(4, 2));
    SendMessageA(surface, WM_LBUTTONUP, 0, At(4, 2));
    ASSERT_EQ(SendMessageA(surface, IMCM_GETDIB, 0, 0), 1);
    EXPECT_EQ(picture.m_header->biBitCount, 4);
    EXPECT_EQ(picture.m_header->biHeight, 3);
    EXPECT_EQ(picture.m_mask, nullptr);
    const std::vector<Rgba> after = DecodeToRgba(picture);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i + 1 < after.size(); ++i) {
        EXPECT_EQ(after[i].r, before[i].r) << i;
        EXPECT_EQ(after[i].g, before[i].g) << i;
        EXPECT_EQ(after[i].b, before[i].b) << i;
    }
    const COLORREF drawn = GetDefaultPaletteColor(4, 12);
    EXPECT_EQ(after.back().r, GetRValue(drawn));
    EXPECT_EQ(after.back().g, GetGValue(drawn));
    EXPECT_EQ(after.back().b, GetBValue(drawn));
}

// A 32-bit picture: IMCM_GETDIB returns 0, the block keeps the same handle, and one message box,
// captioned Info, says why.
TEST_F(SurfaceTest, DeeperPicturesAreRefusedAndKeepTheirBlock) {
    CImageFormat picture;
    MakePicture(picture, 4, 4);
    picture.m_header->biBitCount = 32;
    picture.m_header->biSizeImage = 0;
    // A 32-bit block of the same rows would be longer: build it again.
    const int rowSize = GetRowSize(4, 32);
    // The block is allocated again at 40 bytes plus four 32-bit rows, and its header is filled
    // anew.
    ASSERT_TRUE(picture.AllocateBlock(40 + rowSize * 4));
    picture.m_header->biSize = 40;
    picture.m_header->biWidth = 4;
    picture.m_header->biHeight = 4;
    picture.m_header->biPlanes = 1;
    picture.m_header->biBitCount = 32;
    picture.UpdatePointers(false);
    picture.m_width = picture.m_height = 4;
    const CImageControlParams params = Params(&picture, kImageZoom, 1);
    const HWND surface = Surface(params, 4, 4);
    const HGLOBAL block = picture.m_block;
    EXPECT_EQ(SendMessageA(surface, IMCM_GETDIB, 0, 0), 0);
    EXPECT_EQ(picture.m_block, block);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Info: Bitmaps with a number of bits per pixel greater than 24 are not supported!");
}

// A surface whose record has no picture still stores and returns its tool, colours and brush size.
// It answers 0 for width and for IMCM_GETDIB. One created with no record at all answers 0 even to
// IMCM_SETTOOL.
TEST_F(SurfaceTest, SurfaceWithoutRecordOrPictureIsInert) {
    const HWND inert = Surface(CImageControlParams(), 10, 10);
    const HWND none = CreateChild(kImageControlClass, RECT{20, 5, 30, 15}, nullptr);
    ASSERT_TRUE(inert && none);
    EXPECT_EQ(SendMessageA(none, IMCM_SETTOOL, 0, kImageToolPencil), 0);
    EXPECT_EQ(SendMessageA(none, IMCM_GETDIB, 0, 0), 0);
    EXPECT_EQ(SendMessageA(inert, IMCM_SETTOOL, 0, kImageToolPencil), 1);
    EXPECT_EQ(SendMessageA(inert, IMCM_GETTOOL, 0, 0), kImageToolPencil);
    EXPECT_EQ(SendMessageA(inert, IMCM_GETWIDTH, 0, 0), 0);
    EXPECT_EQ(SendMessageA(inert, IMCM_GETDIB, 0, 0), 0);
    SendMessageA(inert, WM_LBUTTONDOWN, MK_LBUTTON, At(1, 1));
    SendMessageA(inert, WM_LBUTTONUP, 0, At(1, 1));
    struct Setting {
        UINT set, get;
        LPARAM value;
    } settings[] = {{IMCM_SETCOLOR, IMCM_GETCOLOR, 0x123456}, {IMCM_SETCOLOR2, IMCM_GETCOLOR2, 0x654321},
                    {IMCM_SETBRUSHSIZE, IMCM_GETBRUSHSIZE, 5}};
    for (const Setting& s : settings) {
        EXPECT_EQ(SendMessageA(inert, s.set, 0, s.value), 1);
        EXPECT_EQ(SendMessageA(inert, s.get, 0, 0), s.value);
    }
}

// The header claims 400 x 400 while the block holds 4 x 4, so the surface reports width 0 and
// refuses IMCM_GETDIB; a press is then sent to it.
TEST_F(SurfaceTest, PictureWhoseHeaderOverrunsItsBlockIsNotRead) {
    CImageFormat picture;
    MakePicture(picture, 4, 4);
    picture.m_header->biWidth = 400;
    picture.m_header->biHeight = 400;
    picture.m_width = picture.m_height = 400;
    const CImageControlParams params = Params(&picture, kImageZoom, 1);
    const HWND surface = Surface(params, 8, 8);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(SendMessageA(surface, IMCM_GETWIDTH, 0, 0), 0);
    EXPECT_EQ(SendMessageA(surface, IMCM_GETDIB, 0, 0), 0);
    SendMessageA(surface, WM_LBUTTONDOWN, MK_LBUTTON, At(1, 1));
}

// With autoSize the window is resized to the picture at its zoom, 4 pixels times 3 giving 12 x 12,
// not the 50 x 50 asked for.
TEST_F(SurfaceTest, AutoSizeZeroZoomAndADestroyedRubberBandAreSafe) {
    CImageFormat picture;
    MakePicture(picture, 4, 4);
    CImageControlParams params = Params(&picture, kImageZoom, 3);
    params.autoSize = 1;
    const HWND sized = Surface(params, 50, 50);
    RECT rect;
    GetWindowRect(sized, &rect);
    EXPECT_EQ(rect.right - rect.left, 12);
    EXPECT_EQ(rect.bottom - rect.top, 12);

    GdiTracker tracker;
    // Zoom 0 is shown as zoom 1, with the 4 x 4 picture centred in the 8 x 8 client from (8 - 4) /
    // 2 = 2.
    params = Params(&picture, kImageZoom, 0);
    params.tool = kImageToolPencil;
    params.screenBrush = CreateSolidBrush(RGB(1, 2, 3)); // handed over
    const HWND zero = Surface(params, 8, 8);
    SendMessageA(zero, WM_LBUTTONDOWN, MK_LBUTTON, At(2, 2));
    SendMessageA(zero, WM_MOUSEMOVE, MK_LBUTTON, At(3, 3));
    SendMessageA(zero, WM_LBUTTONUP, 0, At(3, 3));
    const ClientPixels pixels(zero); // shown at zoom 1, centred by 2 pixels
    EXPECT_EQ(pixels.At(4, 4), Rgb(kInk));
    EXPECT_EQ(pixels.At(5, 5), Rgb(kInk));
    // Switching to the rectangle and pressing starts a drag; the window is destroyed before any
    // release, and the tracker must still find nothing leaked.
    SendMessageA(zero, IMCM_SETTOOL, 0, kImageToolRectangle);
    SendMessageA(zero, WM_LBUTTONDOWN, MK_LBUTTON, At(1, 1));
    DestroyWindow(zero); // during the drag: its device context is given back
    EXPECT_EQ(tracker.Leaked(), "");
}

} // namespace
