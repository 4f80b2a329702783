// test-screen: x24
#include "app/ImageViews.h"

#include "controls/ImageControl.h"
#include "image/DcFormats.h"
#include "image/RasterEngine.h"

#include "tests/app/ModalDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ClassOf(HWND window) {
    char name[64] = {};
    // GetClassNameA truncates to 63 characters and always terminates, so the zeroed buffer yields
    // a comparable string even when the call fails.
    GetClassNameA(window, name, sizeof(name));
    return name;
}

// The colour a window's background erase leaves in its top left pixel.
COLORREF ErasedColor(HWND window) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // An 8 x 8 off-screen bitmap compatible with the screen gives the erase a real surface to
    // paint without showing anything.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The erase handler paints into the memory DC passed as WPARAM, so the pixel read next is
    // whatever brush the window uses for its background.
    SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const COLORREF color = GetPixel(dc, 0, 0);
    // The original object goes back into the DC before the bitmap is deleted, because a bitmap
    // still selected into a DC cannot be freed.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return color;
}

class ImageViewsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A plain hidden STATIC popup is enough as a parent; destroying it in TearDown also
        // destroys every view created under it.
        m_parent = CreateWindowExA(0, "STATIC", nullptr, WS_POPUP, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
        // Formats sit at indexes 0 to 3 in this order, so index 2 is the 64 x 48 one and index 0
        // the 16 x 16 one used below.
        for (const SIZE size : {SIZE{16, 16}, SIZE{32, 32}, SIZE{64, 48}, SIZE{20, 96}})
            ASSERT_TRUE(m_image.AppendFormat(CreateImageFormat(size.cx, size.cy, 32, true)));
    }
    void TearDown() override { DestroyWindow(m_parent); }

    HWND m_parent = nullptr;
    CMultiImage m_image;
};

TEST_F(ImageViewsTest, ImageViewShowsTheChosenFormatAndFollowsItsSize) {
    CViewImg view;
    ASSERT_TRUE(view.CreateView(m_parent, 7, RECT{0, 0, 200, 150}));
    EXPECT_EQ(GetWindowLongPtrA(view.m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
    EXPECT_EQ(ErasedColor(view.m_hWnd), RGB(255, 255, 255));

    // Format index 2 is 64 x 48, which the control reports back through its width and height
    // messages.
    ASSERT_TRUE(view.ShowFormat(&m_image, 2));
    HWND image = view.GetImageWnd();
    EXPECT_EQ(ClassOf(image), kImageControlClass);
    EXPECT_EQ(GetDlgCtrlID(image), 1);
    EXPECT_EQ(SendMessageA(image, IMCM_GETWIDTH, 0, 0), 64);
    EXPECT_EQ(SendMessageA(image, IMCM_GETHEIGHT, 0, 0), 48);

    // Only the view is resized; the image control matching the new client area shows the view
    // resizes its child itself.
    SetWindowPos(view.m_hWnd, nullptr, 0, 0, 300, 250, SWP_NOZORDER);
    RECT client = {}, shown = {};
    GetClientRect(view.m_hWnd, &client);
    GetClientRect(image, &shown);
    EXPECT_EQ(shown.right, client.right);
    EXPECT_EQ(shown.bottom, client.bottom);

    // Another choice replaces the control; a missing format leaves none.
    ASSERT_TRUE(view.ShowFormat(&m_image, 0));
    EXPECT_EQ(SendMessageA(view.GetImageWnd(), IMCM_GETWIDTH, 0, 0), 16);
    EXPECT_FALSE(IsWindow(image));
    // Index 9 is past the four formats, so the call fails and the view must drop the previous
    // control as well.
    EXPECT_FALSE(view.ShowFormat(&m_image, 9));
    EXPECT_EQ(view.GetImageWnd(), nullptr);
    EXPECT_EQ(GetWindow(view.m_hWnd, GW_CHILD), nullptr);
}

TEST_F(ImageViewsTest, ThumbnailsViewLaysOutOneCaptionedCellPerFormat) {
    CViewThumbnails view;
    ASSERT_TRUE(view.CreateView(m_parent, 8, RECT{0, 0, 120, 380}));
    // The thumbnails view erases to light grey, unlike the white image view, which helps tell the
    // two apart.
    EXPECT_EQ(ErasedColor(view.m_hWnd), RGB(192, 192, 192));
    ASSERT_TRUE(view.ShowImage(&m_image));
    ASSERT_EQ(view.GetCells().size(), 4u);

    // Cell origin, caption, and the picture: small formats at their size, larger ones shrunk into 48 x 48
    // keeping proportions, centred above the 18-pixel caption.
    const struct {
        int top;
        const char* caption;
        RECT picture;
    } cases[] = {
        {5, "16x16", {37, 18, 53, 34}},
        {80, "32x32", {29, 10, 61, 42}},
        {155, "64x48", {21, 8, 69, 44}},
        {230, "20x96", {40, 2, 50, 50}},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].caption);
        const CThumbnailCell& cell = *view.GetCells()[i];
        const RECT at = RectInParent(cell.m_hWnd);
        EXPECT_EQ(at.left, 5);
        EXPECT_EQ(at.top, cases[i].top);
        EXPECT_EQ(at.right - at.left, 90);
        EXPECT_EQ(at.bottom - at.top, 70);
        EXPECT_EQ(ClassOf(cell.GetImageWnd()), kImageControlClass);
        // Worked case for 64 x 48: scaled by 48/64 to 48 x 36, then centred on x 45 (half of 90)
        // and y 26 (half of 52), giving 21, 8, 69, 44.
        const RECT picture = RectInParent(cell.GetImageWnd());
        EXPECT_EQ(picture.left, cases[i].picture.left);
        EXPECT_EQ(picture.top, cases[i].picture.top);
        EXPECT_EQ(picture.right, cases[i].picture.right);
        EXPECT_EQ(picture.bottom, cases[i].picture.bottom);
        EXPECT_EQ(TextOf(cell.GetCaptionWnd()), cases[i].caption);
        // The caption starts at 52 in every cell, which is the height the pictures are centred in.
        EXPECT_EQ(RectInParent(cell.GetCaptionWnd()).top, 52);
        EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(cell.GetCaptionWnd(), WM_GETFONT, 0, 0)),
                  GetStockObject(DEFAULT_GUI_FONT));
    }

    // A second image replaces the cells.
    CMultiImage one;
    ASSERT_TRUE(one.AppendFormat(CreateImageFormat(8, 8, 4, true)));
    ASSERT_TRUE(view.ShowImage(&one));
    ASSERT_EQ(view.GetCells().size(), 1u);
    // With one cell the view's first child has no next sibling, so the four earlier cells were
    // destroyed, not hidden.
    EXPECT_EQ(GetWindow(GetWindow(view.m_hWnd, GW_CHILD), GW_HWNDNEXT), nullptr);
}

// A source for a bitmap keeps the mask it brings: from alpha at 32 bits, as it was at lower depths.
TEST(RebuildAndMaskTest, RecomputesOnlyWhatTheFormatCanTell) {
    const struct {
        int bitCount;
        bool withMask;
        bool rebuilt;
        // Checked only when the format still has a mask; 0x80 is the first pixel's bit.
        BYTE firstMaskBit; // top bit of the first mask byte afterwards
    } cases[] = {
        {32, true, true, 0x80}, // alpha 0 at the first pixel: transparent
        {8, true, true, 0x00},  // the stored mask (clear) stays
        {32, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitCount);
        std::unique_ptr<CImageFormat> format(CreateImageFormat(4, 4, c.bitCount, c.withMask));
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(RebuildAndMask(format.get()), c.rebuilt);
        // The third case creates no mask, so nothing is checked for it beyond the false result.
        if (format->m_mask) {
            EXPECT_EQ(format->m_mask[0] & 0x80, c.firstMaskBit);
        }
    }
    // A null format is rejected rather than dereferenced.
    EXPECT_FALSE(RebuildAndMask(nullptr));
}

} // namespace
