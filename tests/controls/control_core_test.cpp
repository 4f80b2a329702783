// test-screen: x24
// The control core on a real screen: descriptions kept by windows, visual states and notifications driven by
// mouse messages, and the painting of background and border.
#include "tests/controls/ControlCanvas.h"
#include "tests/controls/ControlTestWindows.h"
#include "tests/image/GdiTracker.h"

#include "controls/ControlItems.h"
#include "image/GdiHolders.h"

#include <commctrl.h>

#include <gtest/gtest.h>

namespace {

using testwin::ParentRecorder;
using testwin::WindowTest;

// Checks the basic control behaviour on real windows: a window holds its own description once one
// is set, and mouse messages move it between the normal, hot, pressed and active states and report
// to the parent. Painting draws the current look's brush inside its border pens. Tests build
// descriptions with PanelItem and create windows through the WindowTest fixture. They read state
// back with GetControlState and GetControlItem and pixels through Canvas. GdiTracker checks that
// painting frees the pens and brushes it creates and leaves a shared bitmap alone.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
using testwin::kUnpainted;

// What PaintControlItem draws for a window.
class Canvas : public testwin::PaintedCanvas {
public:
    // Paints the window with PaintControlItem so that At(x, y) reads the colour at a point of the
    // window.
    explicit Canvas(HWND window) : PaintedCanvas(window, PaintControlItem) {}
};

using testwin::Rgb;

// A panel description at (10, 10, 50, 40) with id 7 and the given looks.
CControlItem PanelItem(int looks = 1) {
    CControlItem item;
    item.m_childId = 7;
    const RECT rect{10, 10, 50, 40};
    item.SetRect(&rect);
    // FreeStateLists(0) empties the default lists first, so the item ends with exactly looks pen
    // pairs and brushes, and PanelItem(0) has none.
    item.FreeStateLists(0);
    for (int i = 0; i < looks; ++i) {
        // Each look pairs a red light pen and a blue dark pen with a green solid brush.
        item.m_borderPens.push_back(new CBorderPens(kRed, kBlue));
        item.m_brushes.push_back(new CBrushSpec(kGreen, BS_SOLID, 0));
    }
    return item;
}

LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

using CoreTest = WindowTest;

TEST_F(CoreTest, WindowWithoutDescriptionIsInertUntilOneIsSet) {
    const HWND panel = CreateWindowExA(0, "PanelControl", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, m_parent,
                                       nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(panel, nullptr);
    // Without a description XCM_GETITEM returns 0, nothing is painted and a press reports nothing.
    EXPECT_EQ(SendMessageA(panel, XCM_GETITEM, 0, 0), 0);
    EXPECT_EQ(GetControlItem(panel), nullptr);
    {
        const Canvas canvas(panel);
        EXPECT_EQ(canvas.At(10, 10), kUnpainted);
    }
    SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, Point(3, 3));
    EXPECT_TRUE(ParentRecorder().reports.empty());

    CControlItem item = PanelItem();
    // A null description returns 0 and sets nothing.
    EXPECT_EQ(SendMessageA(panel, XCM_SETITEM, 0, 0), 0);
    EXPECT_EQ(SendMessageA(panel, XCM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)), 0); // the first record
    CControlItem* own = GetControlItem(panel);
    ASSERT_NE(own, nullptr);
    // The window keeps its own record, apart from the caller's item, so changing item afterwards
    // has no effect until it is set again.
    EXPECT_NE(own, &item);
    EXPECT_EQ(own->m_childId, 7);
    item.m_childId = 8;
    EXPECT_EQ(SendMessageA(panel, XCM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)), 1); // replaced
    EXPECT_EQ(GetControlItem(panel)->m_childId, 8);
    // Painting now works: a point inside the border shows the green brush.
    EXPECT_EQ(Canvas(panel).At(10, 10), Rgb(kGreen));
}

// The record is rebuilt from the given description; the control's own one must not be freed first.
TEST_F(CoreTest, SetItemAcceptsTheControlsOwnDescription) {
    CControlItem item = PanelItem(3);
    item.m_tooltipText = "own";
    const HWND panel = Create(&item);
    ASSERT_NE(panel, nullptr);
    CControlItem* own = GetControlItem(panel);
    // own is the window's own record; setting it again returns 1, and the rebuilt record keeps the
    // tooltip text, the id and all three pen pairs.
    EXPECT_EQ(SendMessageA(panel, XCM_SETITEM, 0, reinterpret_cast<LPARAM>(own)), 1);
    const CControlItem* now = GetControlItem(panel);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->m_tooltipText, "own");
    EXPECT_EQ(now->m_childId, 7);
    EXPECT_EQ(now->m_borderPens.size(), 3u);
}

TEST_F(CoreTest, HotStateAndLeaveFollowTheNumberOfLooks) {
    CControlItem single = PanelItem(1);
    CControlItem several = PanelItem(2);
    several.m_childId = 9;
    const HWND one = Create(&single);
    const HWND two = Create(&several);
    ASSERT_TRUE(one && two);

    // With a single look a hit test leaves the state normal. Two looks turn the control hot, and
    // the second hit test sends no second XCN_HOT.
    SendMessageA(one, WM_NCHITTEST, 0, Point(20, 20));
    EXPECT_EQ(GetControlState(one), STATE_NORMAL);
    SendMessageA(two, WM_NCHITTEST, 0, Point(20, 20));
    SendMessageA(two, WM_NCHITTEST, 0, Point(21, 20));
    EXPECT_EQ(GetControlState(two), STATE_HOT);
    ASSERT_EQ(ParentRecorder().Count(XCN_HOT), 1);
    EXPECT_EQ(ParentRecorder().reports[0].from, two);
    EXPECT_EQ(ParentRecorder().reports[0].id, 9);

    // Every leave sends XCN_LEAVE, even to a control that never turned hot: one from two and two
    // from one make 3.
    SendMessageA(two, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(GetControlState(two), STATE_NORMAL);
    SendMessageA(one, WM_MOUSELEAVE, 0, 0);
    SendMessageA(one, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(ParentRecorder().Count(XCN_LEAVE), 3);

    // A mouse move starts leave tracking, and the leave ends it.
    SendMessageA(one, WM_MOUSEMOVE, 0, Point(2, 2));
    EXPECT_EQ(GetControlItem(one)->m_trackingLeave, 1);
    SendMessageA(one, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(GetControlItem(one)->m_trackingLeave, 0);
}

TEST_F(CoreTest, ClicksMoveThroughTheStatesAndReachTheParent) {
    CControlItem item = PanelItem(1);
    const HWND panel = Create(&item);
    ASSERT_NE(panel, nullptr);

    // With its last argument false, GetControlClickPoint gives the client point as sent, here (4,
    // -3) with a negative y.
    SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, Point(4, -3));
    EXPECT_EQ(GetControlState(panel), STATE_PRESSED);
    EXPECT_EQ(GetFocus(), panel);
    POINT point{};
    ASSERT_TRUE(GetControlClickPoint(panel, true, &point, false));
    EXPECT_EQ(point.x, 4);
    EXPECT_EQ(point.y, -3);
    // The press takes the focus and sends two reports: XCN_LBUTTONDOWN, then a WM_COMMAND with the
    // id 7 from the panel.
    ASSERT_EQ(ParentRecorder().reports.size(), 2u);
    EXPECT_EQ(ParentRecorder().reports[0].code, XCN_LBUTTONDOWN);
    EXPECT_EQ(ParentRecorder().reports[1].message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(ParentRecorder().reports[1].id, 7);
    EXPECT_EQ(ParentRecorder().reports[1].from, panel);

    SendMessageA(panel, WM_LBUTTONUP, 0, Point(4, 3));
    EXPECT_EQ(GetControlState(panel), STATE_HOT); // also with a single look
    EXPECT_EQ(ParentRecorder().Count(XCN_LBUTTONUP), 1);

    SendMessageA(panel, WM_RBUTTONDOWN, MK_RBUTTON, Point(6, 8));
    SendMessageA(panel, WM_RBUTTONUP, 0, Point(6, 8));
    // The popup point, and the click point asked for with the last argument true, are screen
    // coordinates: client (6, 8) passed through ClientToScreen.
    POINT screen{6, 8};
    ClientToScreen(panel, &screen);
    ASSERT_TRUE(GetControlPopupPoint(panel, &point));
    EXPECT_EQ(point.x, screen.x);
    EXPECT_EQ(point.y, screen.y);
    ASSERT_TRUE(GetControlClickPoint(panel, false, &point, true));
    EXPECT_EQ(point.x, screen.x);
    EXPECT_EQ(ParentRecorder().Count(XCN_RBUTTONDOWN), 1);
    EXPECT_EQ(ParentRecorder().Count(XCN_RBUTTONUP), 1);
    // A null point or a null window gives false.
    EXPECT_FALSE(GetControlPopupPoint(panel, nullptr));
    EXPECT_FALSE(GetControlClickPoint(nullptr, true, &point, false));
}

TEST_F(CoreTest, PressedAndActiveStates) {
    CControlItem item = PanelItem(2);
    const HWND panel = Create(&item);
    ASSERT_NE(panel, nullptr);

    // A latched press outlasts clicks and leaving: the state stays pressed.
    SetControlPressed(panel, true);
    EXPECT_EQ(GetControlState(panel), STATE_PRESSED);
    SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, Point(1, 1));
    SendMessageA(panel, WM_LBUTTONUP, 0, Point(1, 1));
    SendMessageA(panel, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(GetControlState(panel), STATE_PRESSED);

    // Active is set twice and reported twice. Clearing it returns to the pressed state beneath,
    // and the second clear is still reported.
    SetControlActive(panel);
    SetControlActive(panel);
    EXPECT_EQ(GetControlState(panel), STATE_ACTIVE);
    EXPECT_EQ(ParentRecorder().Count(XCN_ACTIVATED), 2);
    ClearControlActive(panel);
    EXPECT_EQ(GetControlState(panel), STATE_PRESSED);
    ClearControlActive(panel);
    EXPECT_EQ(ParentRecorder().Count(XCN_DEACTIVATED), 2);

    // Unlatching returns to normal, after which SetControlState can set hot directly; a null
    // window's value is 0.
    SetControlPressed(panel, false);
    EXPECT_EQ(GetControlState(panel), STATE_NORMAL);
    SetControlState(panel, STATE_HOT, false);
    EXPECT_EQ(GetControlState(panel), STATE_HOT);
    EXPECT_EQ(GetControlValue(nullptr), 0);
}

// A parent may destroy the control while it handles the press.
TEST_F(CoreTest, ParentDestroyingTheControlDuringANotificationEndsThePressCleanly) {
    CControlItem item = PanelItem(2);
    const HWND panel = Create(&item);
    ASSERT_NE(panel, nullptr);
    // The parent destroys the sender on its press notification, and the control then sends no
    // WM_COMMAND.
    ParentRecorder().onNotify = [](const NMHDR* header) {
        if (static_cast<int>(header->code) == XCN_LBUTTONDOWN)
            DestroyWindow(header->hwndFrom);
    };
    SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, Point(1, 1));
    EXPECT_FALSE(IsWindow(panel));
    EXPECT_EQ(ParentRecorder().Commands(), 0);
}

TEST_F(CoreTest, BorderIsDrawnWithTheLightOutlineAndTheDarkBottomRight) {
    CControlItem item = PanelItem(1);
    const HWND panel = Create(&item);
    ASSERT_NE(panel, nullptr);
    GdiTracker tracker;
    {
        const Canvas canvas(panel);
        // r and b are the last column and row. The light pen draws the top and left and the dark
        // pen the bottom and right, including (r, 1). Inside, the fill is green.
        const int r = canvas.Width() - 1;
        const int b = canvas.Height() - 1;
        EXPECT_EQ(canvas.At(0, 0), Rgb(kRed));
        EXPECT_EQ(canvas.At(r, 0), Rgb(kRed));
        EXPECT_EQ(canvas.At(0, b), Rgb(kBlue));
        EXPECT_EQ(canvas.At(r, b), Rgb(kBlue));
        EXPECT_EQ(canvas.At(r, 1), Rgb(kBlue));
        EXPECT_EQ(canvas.At(r / 2, b / 2), Rgb(kGreen));
        EXPECT_EQ(canvas.At(1, 1), Rgb(kGreen));
    }
    EXPECT_EQ(tracker.Leaked(), "");
    // One paint creates a pen for each of the two colours and one brush, and the leak check shows
    // all of them freed.
    EXPECT_EQ(tracker.Calls("CreatePenIndirect"), 2);
    EXPECT_EQ(tracker.Calls("CreateBrushIndirect"), 1);
}

TEST_F(CoreTest, BorderWidthIsWrittenIntoThePens) {
    CControlItem item = PanelItem(1);
    item.m_borderWidth = 3;
    const HWND panel = Create(&item);
    ASSERT_NE(panel, nullptr);
    const Canvas canvas(panel);
    // The border width of 3 is written into both pens of the current look.
    const CBorderPens* pens = GetControlItem(panel)->GetCurrentBorderPens();
    EXPECT_EQ(pens->GetLightPen()->GetWidth(), 3);
    EXPECT_EQ(pens->GetDarkPen()->GetWidth(), 3);
    EXPECT_EQ(canvas.At(1, 10), Rgb(kRed)); // inside a 1-pixel pen's reach no more
    EXPECT_EQ(canvas.At(20, 15), Rgb(kGreen));
}

TEST_F(CoreTest, LooksOutsideTheListsAndMissingListsPaintWithDefaults) {
    CControlItem item = PanelItem(0);
    item.m_brushes.push_back(new CBrushSpec(kYellow, BS_SOLID, 0));
    item.m_brushes.push_back(new CBrushSpec(kBlue, BS_SOLID, 0));
    item.m_brushes.push_back(new CBrushSpec(kRed, BS_SOLID, 0));
    item.m_state = STATE_ACTIVE; // entries 0 to 2 only
    const HWND panel = Create(&item);
    ASSERT_NE(panel, nullptr);
    {
        // The active state has no entry among the three brushes, so painting uses the first one,
        // yellow.
        const Canvas canvas(panel);
        EXPECT_EQ(canvas.At(15, 15), Rgb(kYellow));
        EXPECT_EQ(canvas.At(0, 0), Rgb(kYellow)); // no pens: the border takes the brush colour
    }
    // With every list emptied and no border, nothing is left to paint with, and the control fills
    // black.
    GetControlItem(panel)->FreeStateLists(0);
    GetControlItem(panel)->m_borderWidth = 0;
    const Canvas canvas(panel);
    EXPECT_EQ(canvas.At(0, 0), 0u); // no brush: black
    EXPECT_EQ(canvas.At(15, 15), 0u);
}

TEST_F(CoreTest, SharedBitmapWithoutBorderPaintsOnlyTheBitmap) {
    // Every pixel of the 4 x 4 bitmap is yellow, as the first checks read back.
    BYTE yellow[4 * 4 * 4];
    for (int i = 0; i < 16; ++i) {
        yellow[i * 4] = 0;
        yellow[i * 4 + 1] = 255;
        yellow[i * 4 + 2] = 255;
        yellow[i * 4 + 3] = 0;
    }
    GdiObject<HBITMAP> bitmap(CreateBitmap(4, 4, 1, 32, yellow));
    ASSERT_TRUE(bitmap);
    CControlItem item = PanelItem(1);
    item.m_borderWidth = 0;
    // The brush's own object is freed, and the shared bitmap held by the test takes its place.
    item.m_brushes[0]->Free();
    item.m_brushes[0]->SetSharedBitmap(bitmap.get());
    const HWND panel = Create(&item);
    ASSERT_NE(panel, nullptr);
    GdiTracker tracker;
    {
        const Canvas canvas(panel);
        // Only the bitmap's 4 x 4 pixels are drawn, from (0, 0) to (3, 3); the rest of the window
        // is left unpainted, not tiled.
        EXPECT_EQ(canvas.At(0, 0), Rgb(kYellow));
        EXPECT_EQ(canvas.At(3, 3), Rgb(kYellow));
        EXPECT_EQ(canvas.At(4, 4), kUnpainted);
        EXPECT_EQ(canvas.At(20, 20), kUnpainted);
    }
    // The bitmap is left out of the leak check because the test's holder owns it.
    EXPECT_EQ(tracker.Leaked({bitmap.get()}), "");
    EXPECT_NE(GetObjectType(bitmap.get()), 0u); // borrowed, never deleted
}

TEST_F(CoreTest, DescriptionsOfStandardWindowsComeFromTheirUserData) {
    // The trackbar class belongs to the bar classes, which need registering first.
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_BAR_CLASSES};
    InitCommonControlsEx(&init);
    CEditItem edit;
    edit.m_childId = 222;
    CTrackbarItem trackbar;
    trackbar.m_childId = 221;
    const RECT rect{0, 0, 60, 20};
    const HWND editWindow = Create(&edit, &rect);
    const HWND trackWindow = Create(&trackbar, &rect);
    ASSERT_TRUE(editWindow && trackWindow);
    // For standard classes the description is the caller's own item, found through the window's
    // user data.
    EXPECT_EQ(GetControlItem(editWindow), &edit);
    EXPECT_EQ(GetControlItem(trackWindow), &trackbar);
    EXPECT_EQ(GetWindowId(editWindow), 222);
    EXPECT_EQ(GetControlItem(m_parent), nullptr); // a class of no description
    EXPECT_EQ(GetWindowClassName(editWindow), "Edit");
    EXPECT_EQ(GetWindowClassName(nullptr), "");
    DestroyWindow(editWindow);
    DestroyWindow(trackWindow);
}

TEST_F(CoreTest, NotificationsCanBeRelayedForAChild) {
    CControlItem item = PanelItem(1);
    const HWND panel = Create(&item);
    CControlItem innerItem = PanelItem(1);
    innerItem.m_childId = 31;
    const HWND inner = Create(&innerItem, nullptr, panel);
    ASSERT_TRUE(panel && inner);
    // NotifyParentFor sends on behalf of the inner window, so the report names it with its id 31,
    // and the call returns 0. A null sender or a null window sends nothing.
    EXPECT_EQ(NotifyParentFor(panel, inner, -1000), 0);
    ASSERT_EQ(ParentRecorder().reports.size(), 1u);
    EXPECT_EQ(ParentRecorder().reports[0].from, inner);
    EXPECT_EQ(ParentRecorder().reports[0].id, 31);
    EXPECT_EQ(ParentRecorder().reports[0].code, -1000);
    EXPECT_EQ(NotifyParentFor(panel, nullptr, -1000), 0);
    EXPECT_EQ(NotifyParent(nullptr, -1000), 0);
    EXPECT_EQ(ParentRecorder().reports.size(), 1u);
}

} // namespace
