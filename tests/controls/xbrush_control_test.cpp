// test-screen: x24
// The swatch: where the swatch goes, its frame and its checkerboard when it is not opaque, its messages, its
// tooltip text, its clicks and double clicks with the colour dialog (replaced here, never shown), and the GDI
// objects it frees.
#include "tests/controls/ControlCanvas.h"
#include "tests/controls/ControlTestWindows.h"
#include "tests/image/GdiTracker.h"

#include "controls/ControlItems.h"
#include "controls/HoverTooltip.h"
#include "controls/XBrushControl.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using testwin::kUnpainted;
using testwin::PaintedCanvas;
using testwin::ParentRecorder;
using testwin::WindowTest;

// The light and dark pens of every swatch frame that SwatchItem builds.
constexpr COLORREF kLight = RGB(0, 0, 255);
constexpr COLORREF kDark = RGB(0, 128, 0);

// A swatch of `color` with a blue-and-green frame of width 1, at `rect` in the parent, id 30.
CXBrushItem SwatchItem(COLORREF color, RECT rect) {
    CXBrushItem item(color);
    item.m_childId = 30;
    item.SetRect(&rect);
    *item.m_swatchPens = CBorderPens(kLight, kDark);
    return item;
}

// The text the swatch gives its tooltip.
std::string TooltipText(HWND swatch) {
    // Asks the way a tooltip would, with a TTN_GETDISPINFOA notification sent to the swatch. The
    // swatch must answer 1 and point lpszText at its text.
    NMTTDISPINFOA info{};
    info.hdr.hwndFrom = swatch;
    info.hdr.code = TTN_GETDISPINFOA;
    if (SendMessageA(swatch, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)) != 1 || !info.lpszText)
        return "(no answer)";
    return info.lpszText;
}

// The stand-in colour dialog: what it was given, and what it answers.
struct Dialog {
    int calls = 0;
    CHOOSECOLORA seen{};
    // answer is what the dialog returns. chosen is written to rgbResult even when answer is FALSE,
    // so a cancelled call shows whether the control ignores the result.
    BOOL answer = TRUE;
    COLORREF chosen = 0;
    // destroyOwner makes the dialog destroy the swatch while it is open.
    bool destroyOwner = false;
};
Dialog& TheDialog() {
    static Dialog dialog;
    return dialog;
}
BOOL WINAPI FakeChooseColor(LPCHOOSECOLORA choose) {
    Dialog& d = TheDialog();
    ++d.calls;
    // The structure is copied before rgbResult is written, so seen.rgbResult is the colour the
    // control passed in.
    d.seen = *choose;
    choose->rgbResult = d.chosen;
    if (d.destroyOwner)
        DestroyWindow(choose->hwndOwner);
    return d.answer;
}

class SwatchTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Each test starts from a fresh dialog record with the fake installed. TearDown puts the
        // previous function back before the base class tears down the windows.
        TheDialog() = Dialog();
        m_previous = SetXBrushChooseColor(&FakeChooseColor);
    }
    void TearDown() override {
        SetXBrushChooseColor(m_previous);
        WindowTest::TearDown();
    }

    static std::vector<int> Codes() {
        // WM_COMMAND reports become 0, so one list holds both the commands and the notification
        // codes in order.
        std::vector<int> codes;
        for (const testwin::Report& r : ParentRecorder().reports)
            codes.push_back(r.message == WM_COMMAND ? 0 : r.code);
        return codes;
    }

    ChooseColorFunction m_previous = nullptr;
};

TEST_F(SwatchTest, HalfOpaqueSwatchIsACheckerboardOfTheTwoBlendsInsideItsFrame) {
    CXBrushItem item = SwatchItem(RGB(255, 0, 0), {0, 0, 20, 20});
    const RECT swatch{2, 2, 18, 18};
    // A 16 x 16 swatch at (2, 2) with a one-pixel frame, which leaves 3..16 for the fill.
    item.SetSwatchRect(&swatch);
    item.m_swatchBrush->m_opacity = 128;
    const HWND window = Create(&item);
    ASSERT_NE(window, nullptr);
    GdiTracker tracker;
    {
        const PaintedCanvas canvas(window, PaintXBrushControl);
        const DWORD grey = 0xEE6E6E;  // red at 128 over 0xDCDCDC
        const DWORD white = 0xFF7F7F; // red at 128 over white
        const struct {
            int x, y;
            DWORD rgb;
        } pixels[] = {
            {3, 3, grey},   {5, 5, grey},   {6, 3, white},  {3, 6, white},   {7, 7, grey},  {10, 3, grey},
            {14, 3, white}, {3, 14, white}, {11, 7, white}, {13, 13, grey}, {16, 16, grey},
            {2, 10, testwin::Rgb(kLight)}, {10, 2, testwin::Rgb(kLight)}, {17, 2, testwin::Rgb(kLight)},
            {17, 10, testwin::Rgb(kDark)}, {10, 17, testwin::Rgb(kDark)}, {2, 17, testwin::Rgb(kDark)},
        };
        // The sampled points alternate between the two blends in cells three pixels wide starting
        // at 3, so row 3 is grey for x 3..5 and white for 6..8. The frame is light on its top and
        // left edges and dark on its bottom and right.
        for (const auto& p : pixels)
            EXPECT_EQ(canvas.At(p.x, p.y), p.rgb) << p.x << "," << p.y;
        EXPECT_NE(canvas.At(0, 0), kUnpainted); // the control's own border
        EXPECT_NE(canvas.At(1, 10), kUnpainted);
        // Painting must leave no clip region selected on the canvas DC.
        EXPECT_EQ(GetClipRgn(canvas.Dc(), nullptr), 0);
    }
    EXPECT_EQ(tracker.Leaked(), "");
}

TEST_F(SwatchTest, SizedSwatchIsCentredAndCutByTheClientArea) {
    const struct {
        int width, height;
        RECT expected; // the swatch
    } cases[] = {{20, 12, {6, 2, 14, 10}}, {6, 6, {0, 0, 8, 8}}};
    for (const auto& c : cases) {
        CXBrushItem item = SwatchItem(RGB(255, 255, 0), {0, 0, c.width, c.height});
        item.m_swatchBorderWidth = 3;
        const HWND window = Create(&item);
        ASSERT_NE(window, nullptr);
        GdiTracker tracker;
        {
            const PaintedCanvas canvas(window, PaintXBrushControl);
            const RECT& e = c.expected;
            EXPECT_EQ(canvas.At(e.left, e.top), testwin::Rgb(kLight));
            // With a 3-pixel frame, the point 4 in from the corner lies inside the yellow fill.
            EXPECT_EQ(canvas.At(e.left + 4, e.top + 4), 0xFFFF00u);
            // The right edge and the pixel left of the swatch are checked only when the whole
            // swatch fits, which the 6 x 6 case does not.
            if (e.right <= c.width) {
                EXPECT_EQ(canvas.At(e.right - 1, e.top + 4), testwin::Rgb(kDark));
                EXPECT_NE(canvas.At(e.left - 1, e.top + 4), 0xFFFF00u);
                EXPECT_NE(canvas.At(e.left - 1, e.top + 4), testwin::Rgb(kLight));
            }
        }
        EXPECT_EQ(tracker.Leaked(), "");
        const CXBrushItem* own = static_cast<const CXBrushItem*>(GetControlItem(window));
        // The frame pens take m_swatchBorderWidth as their width.
        EXPECT_EQ(own->m_swatchPens->GetLightPen()->GetWidth(), 3);
        DestroyWindow(window);
    }
}

TEST_F(SwatchTest, WindowPaintsTheSwatchItself) {
    CXBrushItem item = SwatchItem(RGB(255, 0, 255), {20, 20, 60, 60});
    const SIZE size{20, 20};
    item.SetSwatchSize(&size);
    const HWND window = Create(&item);
    ASSERT_NE(window, nullptr);
    // Paints through the window's own WM_PAINT, not through PaintXBrushControl on a canvas.
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    const HDC dc = GetDC(window);
    // Point (20, 20) is the middle of the 40 x 40 client, inside the 20 x 20 swatch centred at
    // (10, 10).
    EXPECT_EQ(GetPixel(dc, 20, 20), RGB(255, 0, 255));
    ReleaseDC(window, dc);
}

TEST_F(SwatchTest, SeparatorPaintsTheSharedPatternItBorrows) {
    // A separator's swatch borrows the application's pattern brush and has no LOGBRUSH of its own. Unpainted,
    // it showed whatever the screen held there before, another box's colours once the boxes moved.
    struct {
        BITMAPINFOHEADER header;
        DWORD rows[2][8]; // bottom-up: the lower row first
    } pattern{{sizeof(BITMAPINFOHEADER), 8, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0}, {}};
    for (int x = 0; x < 8; ++x) {
        pattern.rows[1][x] = 0x7A8AB7; // the top row
        pattern.rows[0][x] = 0xFFFFFF;
    }
    // The 8 x 2 pattern alternates by row, so when painted from y = 0, even rows show the top
    // row's value and odd rows show white.
    const HBRUSH shared = CreateDIBPatternBrushPt(&pattern, DIB_RGB_COLORS);
    ASSERT_NE(shared, nullptr);
    CXBrushItem item = SwatchItem(RGB(0, 0, 0), {0, 0, 30, 4});
    item.m_borderWidth = 0;
    item.m_swatchBorderWidth = 0;
    const RECT whole{0, 0, 30, 4};
    item.SetSwatchRect(&whole);
    item.m_swatchBrush->Free();
    item.m_swatchBrush->SetSharedBrush(shared);
    const HWND window = Create(&item);
    ASSERT_NE(window, nullptr);
    {
        const PaintedCanvas canvas(window, PaintXBrushControl);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(canvas.At(x, y), y % 2 == 0 ? 0x7A8AB7u : 0xFFFFFFu) << x << ", " << y;
    }
    DestroyWindow(window);
    DeleteObject(shared); // the control only borrowed it
}

TEST_F(SwatchTest, ColourMessagesChangeNotifyAndAnswerAsTheyShould) {
    CXBrushItem item = SwatchItem(RGB(255, 0, 0), {0, 0, 20, 20});
    const HWND window = Create(&item);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SendMessageA(window, XBRM_GETCOLOR, 0, 0), static_cast<LRESULT>(RGB(255, 0, 0)));
    // wParam 1 with the current colour changes nothing and answers 0. Of the two real changes that
    // follow, only one sends XBRN_COLORCHANGED, so wParam decides whether a change is reported.
    EXPECT_EQ(SendMessageA(window, XBRM_SETCOLOR, 1, RGB(255, 0, 0)), 0);
    EXPECT_EQ(ParentRecorder().Count(XBRN_COLORCHANGED), 0);
    EXPECT_EQ(SendMessageA(window, XBRM_SETCOLOR, 1, RGB(0, 0, 9)), 1);
    EXPECT_EQ(SendMessageA(window, XBRM_SETCOLOR, 0, RGB(0, 0, 10)), 1);
    EXPECT_EQ(ParentRecorder().Count(XBRN_COLORCHANGED), 1);
    EXPECT_EQ(SendMessageA(window, XBRM_GETCOLOR, 0, 0), static_cast<LRESULT>(RGB(0, 0, 10)));

    LOGBRUSH hatched{BS_HATCHED, RGB(1, 2, 3), HS_CROSS};
    // A hatched LOGBRUSH is accepted and read back with its style. A null pointer is refused with
    // 0.
    EXPECT_EQ(SendMessageA(window, XBRM_SETLOGBRUSH, 0, reinterpret_cast<LPARAM>(&hatched)), 1);
    const auto* logBrush = reinterpret_cast<const LOGBRUSH*>(SendMessageA(window, XBRM_GETLOGBRUSH, 0, 0));
    ASSERT_NE(logBrush, nullptr);
    EXPECT_EQ(logBrush->lbStyle, static_cast<UINT>(BS_HATCHED));
    EXPECT_EQ(SendMessageA(window, XBRM_SETLOGBRUSH, 0, 0), 0);

    // Only the low byte of lParam is kept, so 0x1280 stores opacity 0x80.
    EXPECT_EQ(SendMessageA(window, XBRM_SETOPACITY, 0, 0x1280), 1);
    EXPECT_EQ(SendMessageA(window, XBRM_GETOPACITY, 0, 0), 0x80);

    // A brush borrowed from the cache: no LOGBRUSH and colour 0; the swatch is painted with it.
    const HBRUSH shared = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    CBrushSpec borrowed(shared);
    borrowed.m_kind = 2;
    // The spec is copied: XBRM_GETBRUSH returns a different object carrying the same kind and
    // shared handle.
    EXPECT_EQ(SendMessageA(window, XBRM_SETBRUSH, 1, reinterpret_cast<LPARAM>(&borrowed)), 1);
    const auto* own = reinterpret_cast<const CBrushSpec*>(SendMessageA(window, XBRM_GETBRUSH, 0, 0));
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &borrowed);
    EXPECT_EQ(own->m_kind, 2);
    EXPECT_EQ(own->GetSharedBrush(), shared);
    EXPECT_EQ(SendMessageA(window, XBRM_GETLOGBRUSH, 0, 0), 0);
    EXPECT_EQ(SendMessageA(window, XBRM_GETCOLOR, 0, 0), 0);
    // The stock grey brush paints 0x808080 inside the swatch.
    EXPECT_EQ(PaintedCanvas(window, PaintXBrushControl).At(10, 10), 0x808080u);

    // With no creation data there is no description. Opacity reads 255, the setters answer 0,
    // there is no brush, and the tooltip query gets no answer.
    const HWND bare = CreateWindowExA(0, "XBrushControl", nullptr, WS_CHILD, 0, 0, 20, 20, m_parent, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(SendMessageA(bare, XBRM_GETOPACITY, 0, 0), 255);
    EXPECT_EQ(SendMessageA(bare, XBRM_SETCOLOR, 1, RGB(1, 1, 1)), 0);
    EXPECT_EQ(SendMessageA(bare, XBRM_SETTEXTFLAGS, 1, 1), 0);
    EXPECT_EQ(SendMessageA(bare, XBRM_SETOPACITY, 1, 1), 0);
    EXPECT_EQ(SendMessageA(bare, XBRM_GETBRUSH, 0, 0), 0);
    EXPECT_EQ(TooltipText(bare), "(no answer)");
}

TEST_F(SwatchTest, TooltipTextNamesTheKindAndTheValues) {
    const struct {
        int kind;
        const char* tip;
        COLORREF color;
        BYTE opacity;
        bool showOpacity, hex;
        const char* expected;
    } cases[] = {
        {2, "", RGB(0, 0, 0), 255, true, true, "Inverse Color {R:00, G:00, B:00, O:00}"},
        {0, "Fore", RGB(255, 0, 0), 255, false, false, "Fore {R:255, G:0, B:0}"},
        {1, "Back", RGB(255, 255, 255), 77, true, false, "Back (SCREEN) {R:255, G:255, B:255, O:0}"},
        {1, "", RGB(1, 2, 3), 255, false, false, "Screen Color {R:1, G:2, B:3}"},
        {2, "Back", RGB(1, 2, 3), 255, false, false, "Back (INVERSE) {R:1, G:2, B:3}"},
        {0, "", RGB(1, 2, 171), 255, false, true, "{R:01, G:02, B:AB}"},
        {0, "", RGB(1, 2, 171), 128, true, false, "{R:1, G:2, B:171, O:128}"},
    };
    // Kinds 1 and 2 give "Screen Color" or "Inverse Color", or append (SCREEN) or (INVERSE) to a
    // given tip. Hex prints two upper-case digits. These two kinds show O:0 or O:00 whatever the
    // opacity, while kind 0 shows the stored value.
    for (const auto& c : cases) {
        CXBrushItem item = SwatchItem(c.color, {0, 0, 20, 20});
        item.m_tooltipText = c.tip;
        item.m_swatchBrush->m_kind = c.kind;
        item.m_swatchBrush->m_opacity = c.opacity;
        const HWND window = Create(&item);
        ASSERT_NE(window, nullptr);
        // wParam turns on the opacity field, and lParam switches the numbers to hex.
        EXPECT_EQ(SendMessageA(window, XBRM_SETTEXTFLAGS, c.showOpacity, c.hex), 1);
        EXPECT_EQ(TooltipText(window), c.expected);
        DestroyWindow(window);
    }
    // Each of the seven queries first notifies the parent with XBRN_TIPTEXT.
    EXPECT_EQ(ParentRecorder().Count(XBRN_TIPTEXT), 7);

    // A long text is cut to the buffer, never written past it.
    CXBrushItem item = SwatchItem(RGB(0, 0, 0), {0, 0, 20, 20});
    item.m_tooltipText.assign(300, 'x');
    const HWND window = Create(&item);
    const std::string text = TooltipText(window);
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.find_first_not_of('x'), std::string::npos);
}

BOOL CALLBACK FindShownTip(HWND window, LPARAM found) {
    char name[32] = {};
    GetClassNameA(window, name, sizeof(name));
    // Stops the enumeration at the first visible tooltip window of the thread and hands it back
    // through found.
    if (lstrcmpiA(name, TOOLTIPS_CLASSA) == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// The hover tip shows at the pointer, wherever the swatch is on the screen.
TEST_F(SwatchTest, TooltipAppearsJustBelowThePointer) {
    // Two swatch positions, each 20 x 20, with the point 5 pixels inside the top-left corner.
    for (const POINT inSwatch : {POINT{45, 45}, POINT{150, 120}}) {
        CXBrushItem item = SwatchItem(RGB(0, 0, 0), {inSwatch.x - 5, inSwatch.y - 5, inSwatch.x + 15, inSwatch.y + 15});
        item.m_tooltipText = "Fore";
        const HWND window = Create(&item);
        ASSERT_NE(window, nullptr);
        POINT pointer = inSwatch;
        ClientToScreen(m_parent, &pointer);
        SetCursorPos(pointer.x, pointer.y);
        // The position is read back because the one actually set can differ from the one asked
        // for, and the tip must follow the real one.
        GetCursorPos(&pointer);
        SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(pointer.x, pointer.y));
        // After a hit test at the pointer's screen position, the delay timer message is sent
        // directly instead of waiting for it.
        SendMessageA(window, WM_TIMER, kTooltipDelayTimer, 0);
        HWND tip = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), FindShownTip, reinterpret_cast<LPARAM>(&tip));
        ASSERT_NE(tip, nullptr);
        RECT rect{};
        GetWindowRect(tip, &rect);
        // The tip's top edge must be from 0 to 32 pixels below the pointer, and its left edge
        // within 16 of it.
        EXPECT_GE(rect.top, pointer.y) << rect.left << "," << rect.top;
        EXPECT_LE(rect.top, pointer.y + 32) << rect.left << "," << rect.top;
        EXPECT_LE(std::abs(rect.left - pointer.x), 16) << rect.left << "," << rect.top;
        SendMessageA(window, WM_MOUSELEAVE, 0, 0);
        DestroyWindow(window);
    }
}

// The parent is asked first and may change the swatch or give the control a new description.
TEST_F(SwatchTest, ParentUpdatesTheSwatchBeforeTheTextIsBuilt) {
    CXBrushItem item = SwatchItem(RGB(0, 0, 0), {0, 0, 20, 20});
    const HWND window = Create(&item);
    ASSERT_NE(window, nullptr);
    // The handler runs while the control builds the text, so the colour it sets is the one
    // printed.
    ParentRecorder().onNotify = [](const NMHDR* header) {
        if (static_cast<int>(header->code) == XBRN_TIPTEXT)
            SendMessageA(header->hwndFrom, XBRM_SETCOLOR, 0, RGB(0, 200, 0));
    };
    EXPECT_EQ(TooltipText(window), "{R:0, G:200, B:0}");

    ParentRecorder().onNotify = [](const NMHDR* header) {
        if (static_cast<int>(header->code) != XBRN_TIPTEXT)
            return;
        CXBrushItem replacement(RGB(0, 0, 7));
        replacement.m_tooltipText = "New";
        // Replacing the whole item during the notification makes the text come from the
        // replacement.
        SendMessageA(header->hwndFrom, XCM_SETITEM, 0, reinterpret_cast<LPARAM>(&replacement));
    };
    EXPECT_EQ(TooltipText(window), "New {R:0, G:0, B:7}");

    ParentRecorder().onNotify = [](const NMHDR* header) {
        if (static_cast<int>(header->code) == XBRN_TIPTEXT)
            DestroyWindow(header->hwndFrom);
    };
    // Destroying the swatch in the handler still yields an answer of 1, but with empty text.
    EXPECT_EQ(TooltipText(window), "");
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(SwatchTest, ClicksAndDoubleClicksReportInOrderAndTheDialogSetsTheColour) {
    CXBrushItem item = SwatchItem(RGB(10, 20, 30), {0, 0, 20, 20});
    // m_leftDblClkEdits lets a left double click open the colour dialog.
    item.m_leftDblClkEdits = 1;
    const HWND window = Create(&item);
    ASSERT_NE(window, nullptr);

    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageA(window, WM_LBUTTONUP, 0, 0);
    TheDialog().chosen = RGB(40, 50, 60);
    SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    SendMessageA(window, WM_LBUTTONUP, 0, 0);
    // The order is press, command, click, release. On the double click the dialog runs first, so
    // XBRN_COLORCHANGED comes before the WM_LBUTTONDBLCLK code and the click that follows.
    EXPECT_EQ(Codes(), (std::vector<int>{XCN_LBUTTONDOWN, 0, XBRN_LCLICK, XCN_LBUTTONUP, XBRN_COLORCHANGED,
                                         WM_LBUTTONDBLCLK, XBRN_LCLICK, XCN_LBUTTONUP}));
    ASSERT_EQ(TheDialog().calls, 1);
    const CHOOSECOLORA& seen = TheDialog().seen;
    EXPECT_EQ(seen.lStructSize, sizeof(CHOOSECOLORA));
    EXPECT_EQ(seen.hwndOwner, window);
    // The dialog starts from the current colour, with CC_RGBINIT | CC_FULLOPEN and a custom colour
    // array.
    EXPECT_EQ(seen.rgbResult, RGB(10, 20, 30));
    EXPECT_EQ(seen.Flags, static_cast<DWORD>(CC_RGBINIT | CC_FULLOPEN));
    EXPECT_NE(seen.lpCustColors, nullptr);
    EXPECT_EQ(SendMessageA(window, XBRM_GETCOLOR, 0, 0), static_cast<LRESULT>(RGB(40, 50, 60)));

    // Cancelled: nothing changes, the double click is still reported.
    ParentRecorder().reports.clear();
    TheDialog().answer = FALSE;
    // The fake still writes rgbResult. With answer FALSE the colour must stay RGB(40, 50, 60), and
    // no XBRN_COLORCHANGED appears.
    TheDialog().chosen = RGB(1, 1, 1);
    SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    EXPECT_EQ(Codes(), (std::vector<int>{WM_LBUTTONDBLCLK, XBRN_LCLICK}));
    EXPECT_EQ(SendMessageA(window, XBRM_GETCOLOR, 0, 0), static_cast<LRESULT>(RGB(40, 50, 60)));

    // The right button edits only with its own flag.
    ParentRecorder().reports.clear();
    SendMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, 0);
    SendMessageA(window, WM_RBUTTONDBLCLK, MK_RBUTTON, 0);
    EXPECT_EQ(Codes(), (std::vector<int>{XCN_RBUTTONDOWN, XBRN_RCLICK, WM_RBUTTONDBLCLK, XBRN_RCLICK}));
    // The count of 2 includes only the cancelled left double click, because the right double click
    // opened no dialog.
    EXPECT_EQ(TheDialog().calls, 2);

    // A swatch destroyed while its dialog runs reports nothing afterwards.
    ParentRecorder().reports.clear();
    TheDialog().answer = TRUE;
    TheDialog().destroyOwner = true;
    SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    EXPECT_FALSE(IsWindow(window));
    // Once the window is gone, not even the double-click code, which follows the dialog, reaches
    // the parent.
    EXPECT_TRUE(Codes().empty());
}

} // namespace
