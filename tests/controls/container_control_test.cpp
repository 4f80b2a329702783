// test-screen: x24
// The container: children made at creation, the radio group, mirroring into the descendants, the children's
// notifications passed on, scrolling by keyboard and wheel, size changes, focus and painting around the
// children.
#include "tests/controls/ControlCanvas.h"
#include "tests/controls/ControlTestWindows.h"
#include "tests/image/GdiTracker.h"

#include "controls/ContainerControl.h"
#include "controls/ContainerLayout.h"
#include "controls/ControlItems.h"
#include "controls/XBrushControl.h"
#include "controls/XButtonControl.h"



#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using testwin::ParentRecorder;
using testwin::SentCount;
using testwin::Spy;
using testwin::SpyLog;
using testwin::WindowTest;

// Drives real container windows through their messages and checks the results: children built from
// the description's entries, a single selected child, presses and states passed down when
// mirroring, children's codes relayed or kept, scrolling by keys, wheel and bar messages, size
// reports and painting around children. Each test fills a CContainerItem with Child and Append,
// creates the window with MakeContainer, then sends messages. It reads the outcome back through
// GetContainerItem, GetControlItem and the reports the parent collected. The stack item is only
// the description; every assertion reads the window's own state.
LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

template <class Item>
Item* Child(int id, RECT rect) {
    // Heap-allocates an item of any item type and gives it the child id and a rectangle in the
    // container's client coordinates; the tests pass the result straight to Append and never
    // delete it.
    auto* item = new Item;
    item->m_childId = id;
    item->SetRect(&rect);
    return item;
}

void Append(CContainerItem& container, CControlItem* item) {
    // Wraps the item in a new entry at the end of m_children, so the order of Append calls is the
    // child index GetChildByIndex later reads: the first appended is index 0.
    auto* entry = new CChildItemEntry;
    entry->m_item = item;
    container.m_children.push_back(entry);
}

// Two looks, so that hovering changes the state.
void GiveTwoLooks(CControlItem& item) {
    item.m_brushes.push_back(new CBrushSpec(RGB(0, 0, 255), BS_SOLID, 0));
}

// Adds container helpers to WindowTest, whose m_parent hosts the windows created here and whose
// ParentRecorder collects what reaches that parent.
class ContainerTest : public WindowTest {
protected:
    // Places the description at the origin with the given size and id, then creates the window
    // from that rect; tests making a second container pass 41 so the two ids differ.
    HWND MakeContainer(CContainerItem& item, int width, int height, int id = 40) {
        const RECT rect{0, 0, width, height};
        item.SetRect(&rect);
        item.m_childId = id;
        return Create(&item, &rect);
    }

    // A 100 x 60 container with the window's own bars, as the editor's canvas container, around one child.
    HWND MakeWithOwnBars(RECT childRect, HWND* child) {
        CContainerItem item;
        // The own-bar flags use the window's own scroll bars, read with SB_VERT and SB_HORZ,
        // unlike m_separateVScroll, whose bar is a separate child window read with SB_CTL.
        item.m_ownVScroll = 1;
        item.m_ownHScroll = 1;
        Append(item, Child<CControlItem>(1, childRect));
        const HWND container = MakeContainer(item, 100, 60);
        *child = GetChildByIndex(container, 0);
        return container;
    }

    // Gives the child's current rect in the parent's client coordinates, so scrolling shows up as
    // a left or top moved away from its described value.
    static RECT RectIn(HWND parent, HWND child) {
        RECT rect{};
        GetChildRectInParent(parent, child, &rect);
        return rect;
    }
};

TEST_F(ContainerTest, PressesOnChildrenSelectOneAtATimeAndReachTheParentAsTheChildren) {
    CContainerItem item;
    Append(item, Child<CControlItem>(1, {0, 0, 20, 20}));
    Append(item, Child<CControlItem>(2, {30, 0, 50, 20}));
    const HWND container = MakeContainer(item, 100, 60);
    ASSERT_NE(container, nullptr);
    const HWND a = GetChildByIndex(container, 0);
    const HWND b = GetChildByIndex(container, 1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(GetWindowId(b), 2);

    // lParam 1 selects the child named in wParam, and the selected child is marked pressed.
    SendMessageA(container, CCM_SELECTCHILD, reinterpret_cast<WPARAM>(a), 1);
    EXPECT_EQ(GetControlItem(a)->m_pressed, 1);
    // A left press on b moves the selection to b and unpresses a.
    SendMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, Point(1, 1));
    EXPECT_EQ(GetControlItem(a)->m_pressed, 0);
    EXPECT_EQ(GetControlState(a), STATE_NORMAL);
    EXPECT_EQ(GetControlItem(b)->m_pressed, 0); // a press selects without latching
    // Both ways of asking for the selection give the same handle.
    EXPECT_EQ(SendMessageA(container, CCM_GETSELECTEDCHILD, 0, 0), reinterpret_cast<LRESULT>(b));
    SendMessageA(a, WM_LBUTTONDOWN, MK_LBUTTON, Point(1, 1));
    EXPECT_EQ(GetSelectedChild(container), a);

    // Each press yields two reports in order: the XCN_LBUTTONDOWN notification, then a WM_COMMAND
    // carrying the child's window id. Both come from the child itself, not the container, b first
    // and then a.
    const auto& r = ParentRecorder().reports;
    ASSERT_EQ(r.size(), 4u);
    const HWND order[] = {b, a};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(r[2 * i].code, XCN_LBUTTONDOWN);
        EXPECT_EQ(r[2 * i].from, order[i]);
        EXPECT_EQ(r[2 * i + 1].message, static_cast<UINT>(WM_COMMAND));
        EXPECT_EQ(r[2 * i + 1].from, order[i]);
        EXPECT_EQ(r[2 * i + 1].id, GetWindowId(order[i]));
    }

    // Unselecting names a child: the selection goes, only that child is unpressed.
    SendMessageA(container, CCM_SELECTCHILD, reinterpret_cast<WPARAM>(b), 1);
    // a is pressed by hand while b is the selection, so b staying pressed afterwards shows the
    // unselect touched only a, even though it cleared b's selection.
    SetControlPressed(a, true);
    SendMessageA(container, CCM_SELECTCHILD, reinterpret_cast<WPARAM>(a), 0);
    EXPECT_EQ(GetSelectedChild(container), nullptr);
    EXPECT_EQ(GetControlItem(b)->m_pressed, 1);
    EXPECT_EQ(GetControlItem(a)->m_pressed, 0);

    // Only its own children are selected.
    SendMessageA(container, CCM_SELECTCHILD, reinterpret_cast<WPARAM>(m_parent), 1);
    SendMessageA(container, CCM_SELECTCHILD, 0, 1);
    EXPECT_EQ(GetSelectedChild(container), nullptr);
}

TEST_F(ContainerTest, MirroringPassesPressesStatesAndTheHoverToEveryDescendant) {
    CContainerItem inner;
    inner.m_childId = 5;
    const RECT innerRect{40, 0, 80, 40};
    inner.SetRect(&innerRect);
    Append(inner, Child<CControlItem>(6, {0, 0, 10, 10}));
    CContainerItem item;
    // m_mirrorState makes the container pass its state and pressed flag to its children and,
    // through the nested container, to the grandchild.
    item.m_mirrorState = 1;
    // With two looks the container itself can turn hot; with a single look a hit test leaves a
    // control normal, as the core tests show.
    GiveTwoLooks(item);
    Append(item, Child<CXButtonItem>(1, {0, 0, 20, 20}));
    Append(item, Child<CControlItem>(2, {20, 0, 40, 20}));
    // The copy carries inner's child list with it, so the nested window makes the deep child.
    Append(item, new CContainerItem(inner));
    CXBrushItem* swatch = Child<CXBrushItem>(3, {0, 20, 20, 40});
    // A distinct swatch colour lets the test see later that the mirrored press did not change the
    // brush's colour.
    swatch->m_swatchBrush->SetLogBrush(RGB(1, 2, 3), BS_SOLID, 0);
    Append(item, swatch);
    const HWND container = MakeContainer(item, 100, 60);
    ASSERT_NE(container, nullptr);
    const HWND button = FindChildWindowById(container, 1);
    const HWND panel = FindChildWindowById(container, 2);
    const HWND nested = FindChildWindowById(container, 5);
    const HWND brush = FindChildWindowById(container, 3);
    ASSERT_TRUE(button && panel && nested && brush);
    const HWND deep = GetChildByIndex(nested, 0);
    ASSERT_NE(deep, nullptr);
    // Spy records the messages each window receives, so SentCount can tell which message each kind
    // of child got.
    for (HWND w : {button, panel, nested, brush, deep})
        Spy(w);

    // A hit test anywhere makes the container hot, and every descendant follows. The button gets
    // XBTM_SETSTATE and the nested container CCM_SETSTATE, each exactly once.
    SendMessageA(container, WM_NCHITTEST, 0, Point(50, 50));
    EXPECT_EQ(GetControlState(container), STATE_HOT);
    for (HWND w : {button, panel, nested, brush, deep})
        EXPECT_EQ(GetControlState(w), STATE_HOT);
    EXPECT_EQ(SentCount(button, XBTM_SETSTATE), 1);
    EXPECT_EQ(SentCount(nested, CCM_SETSTATE), 1);

    // The pressed flag reaches each child by its own class's message: XBTM_SETPRESSED for the
    // button, WM_USER + 2 for the plain panel. The brush is reached without XBRM_SETCOLOR, so its
    // colour stays RGB(1, 2, 3) while its m_pressed still becomes 1.
    SendMessageA(container, CCM_SETPRESSED, 0, 1);
    EXPECT_EQ(SentCount(button, XBTM_SETPRESSED), 1);
    EXPECT_EQ(SentCount(panel, WM_USER + 2), 1);
    EXPECT_EQ(SentCount(brush, XBRM_SETCOLOR), 0); // its 1026 would set the colour
    EXPECT_EQ(SendMessageA(brush, XBRM_GETCOLOR, 0, 0), static_cast<LRESULT>(RGB(1, 2, 3)));
    for (HWND w : {button, panel, nested, brush, deep})
        EXPECT_EQ(GetControlItem(w)->m_pressed, 1);

    // The normal state goes down two levels, to the nested container's child.
    SendMessageA(container, CCM_SETSTATE, STATE_NORMAL, 0);
    EXPECT_EQ(GetControlState(deep), STATE_NORMAL);

    // A child's press reaches the parent as the container's own.
    ParentRecorder().reports.clear();
    SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, Point(1, 1));
    ASSERT_GE(ParentRecorder().reports.size(), 1u);
    EXPECT_EQ(ParentRecorder().reports[0].code, XCN_LBUTTONDOWN);
    EXPECT_EQ(ParentRecorder().reports[0].from, container);
    // Unlike the first test, a press under mirroring leaves no child selected.
    EXPECT_EQ(GetSelectedChild(container), nullptr);
}

TEST_F(ContainerTest, ChildrensCodesArePassedOnOrKeptByTable) {
    CContainerItem item;
    Append(item, Child<CControlItem>(1, {0, 0, 20, 20}));
    const HWND container = MakeContainer(item, 100, 60);
    const HWND child = GetChildByIndex(container, 0);
    ASSERT_NE(child, nullptr);

    // Each case pairs a code a child may send with whether the container forwards it to its
    // parent. WM_NOTIFY returns 1 either way, and a forwarded report keeps the child as sender and
    // the code unchanged.
    const struct {
        int code;
        bool relayed;
    } cases[] = {
        {XCN_HOT, false},  {XCN_LEAVE, false}, {XCN_LBUTTONUP, false}, {XCN_RBUTTONUP, false},
        {XCN_ACTIVATED, false}, {-960, false}, {-965, false}, {-966, true}, {-967, true}, {-968, true},
        {-969, false}, {-970, true}, {-973, true}, {-974, false}, {-979, true}, {-982, true}, {-991, true},
        {-992, false}, {-996, false}, {WM_LBUTTONDBLCLK, true}, {WM_RBUTTONDBLCLK, true}, {0, false},
    };
    for (const auto& c : cases) {
        ParentRecorder().reports.clear();
        // The header names the child as sender with its id 1, as the child itself would send it.
        NMHDR header{child, 1, static_cast<UINT>(c.code)};
        EXPECT_EQ(SendMessageA(container, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header)), 1) << c.code;
        ASSERT_EQ(ParentRecorder().reports.size(), c.relayed ? 1u : 0u) << c.code;
        if (c.relayed) {
            EXPECT_EQ(ParentRecorder().reports[0].from, child);
            EXPECT_EQ(ParentRecorder().reports[0].code, c.code);
        }
    }

    // A right press relays and hands the child's popup point to the container.
    ParentRecorder().reports.clear();
    // The right press goes to the child itself, so the container's popup point can only have come
    // from the child's own handling.
    SendMessageA(child, WM_RBUTTONDOWN, MK_RBUTTON, Point(3, 4));
    POINT childPoint{}, containerPoint{};
    ASSERT_TRUE(GetControlPopupPoint(child, &childPoint));
    ASSERT_TRUE(GetControlPopupPoint(container, &containerPoint));
    EXPECT_EQ(containerPoint.x, childPoint.x);
    EXPECT_EQ(containerPoint.y, childPoint.y);
    ASSERT_EQ(ParentRecorder().Count(XCN_RBUTTONDOWN), 1);
    EXPECT_EQ(ParentRecorder().reports[0].from, child);

    // A container made straight from the window class with no description: WM_NOTIFY returns 0 and
    // there is no selection.
    const HWND bare = CreateWindowExA(0, "ContainerControl", nullptr, WS_CHILD, 0, 0, 20, 20, m_parent, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
    NMHDR header{child, 1, static_cast<UINT>(-966)};
    EXPECT_EQ(SendMessageA(bare, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header)), 0);
    EXPECT_EQ(SendMessageA(bare, CCM_GETSELECTEDCHILD, 0, 0), 0);
}

TEST_F(ContainerTest, KeysAndTheWheelScrollTheShownBar) {
    // Only a horizontal bar is needed: the vertical keys scroll horizontally, the wheel does nothing.
    HWND child = nullptr;
    const HWND container = MakeWithOwnBars({3, 3, 300, 20}, &child);
    ASSERT_NE(child, nullptr);
    // The 300-wide child needs the horizontal bar in a 100-wide view, while its height of 17 (from
    // 3 to 20) fits in 60, so no vertical bar is shown.
    ASSERT_EQ(GetContainerItem(container)->m_hBarShown, 1);
    ASSERT_EQ(GetContainerItem(container)->m_vBarShown, 0);

    // End moves the horizontal bar forward, and the child's left falls below its described 3.
    SendMessageA(container, WM_KEYDOWN, VK_END, 0);
    EXPECT_GT(GetScrollPos(container, SB_HORZ), 0);
    EXPECT_LT(RectIn(container, child).left, 3);
    // The wheel works only on a vertical bar, so with none shown the child stays where End put it.
    SendMessageA(container, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_LT(RectIn(container, child).left, 3);
    SendMessageA(container, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(GetScrollPos(container, SB_HORZ), 0);
    EXPECT_EQ(RectIn(container, child).left, 3);
    // With no vertical bar, Down moves the horizontal bar by a single step, from 0 to 1.
    SendMessageA(container, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(GetScrollPos(container, SB_HORZ), 1);
    // A key the container does not use returns 0 and leaves the position alone.
    EXPECT_EQ(SendMessageA(container, WM_KEYDOWN, 'A', 0), 0);
    EXPECT_EQ(GetScrollPos(container, SB_HORZ), 1);
    EXPECT_EQ(GetFocus(), container); // scrolling takes the focus
    EXPECT_EQ(GetControlState(container), STATE_ACTIVE);

    // A tall child: the wheel pages the vertical bar.
    CContainerItem tall;
    // m_separateVScroll makes a separate scroll bar window, a child of the container, whose
    // position is read with SB_CTL.
    tall.m_separateVScroll = 1;
    Append(tall, Child<CControlItem>(1, {3, 3, 50, 300}));
    const HWND scrolled = MakeContainer(tall, 100, 60, 41);
    const CContainerItem* own = GetContainerItem(scrolled);
    ASSERT_NE(own->m_vScrollWindow, nullptr);
    EXPECT_EQ(GetParent(own->m_vScrollWindow), scrolled);
    ASSERT_EQ(own->m_vBarShown, 1);
    // One notch down (negative delta) moves the bar by m_vPageStep, and one notch up brings it
    // back to 0.
    SendMessageA(scrolled, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_EQ(GetScrollPos(own->m_vScrollWindow, SB_CTL), own->m_vPageStep);
    SendMessageA(scrolled, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(GetScrollPos(own->m_vScrollWindow, SB_CTL), 0);
}

// A child larger than the view both ways, as the editor's canvas: turned to the end by any gesture, its far
// edges stop at the view's edges inside the border and margins, within one unit, never beyond.
TEST_F(ContainerTest, TurnedToTheEndTheChildEndsAtTheViewsEdge) {
    HWND child = nullptr;
    const HWND container = MakeWithOwnBars({3, 3, 303, 203}, &child);
    ASSERT_NE(child, nullptr);
    const CContainerItem* own = GetContainerItem(container);
    ASSERT_TRUE(own->m_vBarShown && own->m_hBarShown);
    const int inset = own->m_borderWidth + own->m_margins->right; // the same on every side here

    // Measures from the child's far edges to the client edges less the inset. A gap below 0 means
    // the child is cut, and a gap of a whole scroll unit means empty space: with a unit of 5, gaps
    // from 0 to 4 pass.
    const auto expectAtTheEnd = [&](const char* what) {
        RECT client{};
        GetClientRect(container, &client);
        const RECT rect = RectIn(container, child);
        const int units[] = {GetContainerItem(container)->m_hScrollUnit, GetContainerItem(container)->m_vScrollUnit};
        const int gaps[] = {client.right - inset - static_cast<int>(rect.right),
                            client.bottom - inset - static_cast<int>(rect.bottom)};
        for (int i = 0; i < 2; ++i) {
            EXPECT_GE(gaps[i], 0) << what << (i ? ": cut at the bottom" : ": cut at the right");
            EXPECT_LT(gaps[i], units[i]) << what << (i ? ": empty space below" : ": empty space at the right");
        }
    };
    // With controlShift true, the key is pressed with both Ctrl and Shift held.
    const auto key = [container](WPARAM vk, bool controlShift) {
        testwin::PressKey(container, vk, controlShift, controlShift);
    };
    // Sends the bar message 60 times, which the test counts on to reach the end of either bar.
    const auto toTheEnd = [container](UINT message, int code) {
        for (int i = 0; i < 60; ++i)
            SendMessageA(container, message, static_cast<WPARAM>(code), 0);
    };
    const struct {
        const char* name;
        std::function<void()> turn;
    } cases[] = {
        {"End and Ctrl+Shift+Right",
         [&] {
             key(VK_END, false);
             key(VK_RIGHT, true);
         }},
        {"wheel and Right",
         [&] {
             for (int i = 0; i < 10; ++i)
                 SendMessageA(container, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
             for (int i = 0; i < 60; ++i)
                 key(VK_RIGHT, false);
         }},
        {"bar arrows",
         [&] {
             toTheEnd(WM_VSCROLL, SB_LINEDOWN);
             toTheEnd(WM_HSCROLL, SB_LINEDOWN);
         }},
        {"bar pages",
         [&] {
             toTheEnd(WM_VSCROLL, SB_PAGEDOWN);
             toTheEnd(WM_HSCROLL, SB_PAGEDOWN);
         }},
        {"thumbs dragged",
         [&] {
             // Each thumb is dragged to the maximum read from its bar; the check then shows that
             // even this position leaves the child ending at the view's edge.
             for (const auto& bar : {std::make_pair(WM_VSCROLL, SB_VERT), std::make_pair(WM_HSCROLL, SB_HORZ)}) {
                 int min = 0, max = 0;
                 GetScrollRange(container, bar.second, &min, &max);
                 SendMessageA(container, bar.first, MAKEWPARAM(SB_THUMBTRACK, max), 0);
             }
         }},
    };
    for (const auto& c : cases) {
        // Home and Ctrl+Shift+Left together take both bars back to the start, so each case begins
        // with the child at its described (3, 3).
        key(VK_HOME, false);
        key(VK_LEFT, true);
        EXPECT_EQ(RectIn(container, child).top, 3) << c.name;
        EXPECT_EQ(RectIn(container, child).left, 3) << c.name;
        c.turn();
        expectAtTheEnd(c.name);
    }

    // A larger container turned to the end still ends with the child.
    MoveWindow(container, 0, 0, 140, 90, TRUE);
    expectAtTheEnd("resized");
}

TEST_F(ContainerTest, SizeChangesAreReportedOnlyByContainersWithBars) {
    CContainerItem plain;
    Append(plain, Child<CControlItem>(1, {3, 3, 50, 20}));
    const HWND without = MakeContainer(plain, 100, 60);
    CContainerItem barred;
    barred.m_separateVScroll = 1;
    Append(barred, Child<CControlItem>(1, {3, 3, 50, 20}));
    const HWND with = MakeContainer(barred, 100, 60, 41);
    ASSERT_TRUE(without && with);
    EXPECT_FALSE(IsWindowVisible(GetContainerItem(with)->m_vScrollWindow)); // not needed yet

    ParentRecorder().reports.clear();
    MoveWindow(without, 0, 0, 80, 30, FALSE);
    EXPECT_EQ(ParentRecorder().Count(CCN_SIZECHANGED), 0);
    // At 15 high the child, reaching down to 20, no longer fits, so the bar is shown and a single
    // report comes from the container.
    MoveWindow(with, 0, 0, 80, 15, FALSE);
    ASSERT_EQ(ParentRecorder().Count(CCN_SIZECHANGED), 1);
    EXPECT_EQ(ParentRecorder().reports.back().from, with);
    EXPECT_TRUE(IsWindowVisible(GetContainerItem(with)->m_vScrollWindow)); // now needed
}

TEST_F(ContainerTest, ChildsReportedSizeIsStoredAndTheScrollStartsOver) {
    CContainerItem item;
    item.m_separateVScroll = 1;
    Append(item, Child<CControlItem>(1, {3, 3, 50, 100}));
    const HWND container = MakeContainer(item, 100, 60);
    const HWND child = GetChildByIndex(container, 0);
    const HWND bar = GetContainerItem(container)->m_vScrollWindow;
    ASSERT_TRUE(child && bar);
    // Moving the bar to 4 shifts the child up, so the rect read next is in scrolled coordinates.
    ASSERT_TRUE(OnContainerVScroll(container, SB_THUMBPOSITION, 4));
    const RECT at = RectIn(container, child);
    // The child is resized in place to 60 x 150 before it sends the notification.
    MoveWindow(child, at.left, at.top, 60, 150, FALSE);

    ParentRecorder().reports.clear();
    // The notification is forwarded to the parent, and the child's rect is stored unscrolled: top
    // 3 instead of the scrolled top, bottom 3 + 150 = 153. The bar goes back to 0.
    NMHDR header{child, 1, static_cast<UINT>(-975)};
    SendMessageA(container, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header));
    ASSERT_EQ(ParentRecorder().reports.size(), 1u);
    EXPECT_EQ(ParentRecorder().reports[0].from, child);
    const RECT* stored = GetContainerItem(container)->m_children[0]->m_item->GetRect();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->left, 3);
    EXPECT_EQ(stored->top, 3); // the scroll undone
    EXPECT_EQ(stored->bottom, 153);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
    EXPECT_EQ(RectIn(container, child).top, 3);
}

TEST_F(ContainerTest, PaintingLeavesTheVisibleChildrenAlone) {
    CContainerItem item;
    // With no border and the looks emptied down to one yellow brush, every pixel the container
    // paints is yellow.
    item.m_borderWidth = 0;
    item.FreeStateLists(0);
    item.m_brushes.push_back(new CBrushSpec(RGB(255, 255, 0), BS_SOLID, 0));
    Append(item, Child<CControlItem>(1, {10, 10, 30, 30}));
    CControlItem* hidden = Child<CControlItem>(2, {40, 10, 60, 30});
    // WS_CHILD alone, without WS_VISIBLE, so this child's window is hidden.
    hidden->m_style = WS_CHILD;
    Append(item, hidden);
    const HWND container = MakeContainer(item, 100, 60);
    ASSERT_NE(container, nullptr);
    // The tracker watches the GDI objects made from here on, so Leaked can list any still alive
    // after painting.
    GdiTracker tracker;
    {
        const testwin::PaintedCanvas canvas(container, PaintContainerControl);
        EXPECT_EQ(canvas.At(5, 5), 0xFFFF00u);
        // The visible child covers (10, 10) up to (30, 30) with the right and bottom edges
        // excluded. (29, 29) is its last pixel and stays unpainted, while (30, 30) is already
        // background.
        EXPECT_EQ(canvas.At(15, 15), testwin::kUnpainted);
        EXPECT_EQ(canvas.At(29, 29), testwin::kUnpainted);
        EXPECT_EQ(canvas.At(30, 30), 0xFFFF00u);
        EXPECT_EQ(canvas.At(50, 20), 0xFFFF00u); // a hidden child is painted over
        // The painting's clipping does not stay behind in the device context.
        EXPECT_EQ(GetClipRgn(canvas.Dc(), nullptr), 0);
    }
    EXPECT_EQ(tracker.Leaked(), "");
}

// A description read from one container and given to a new one: the new container makes its own
// children, and the first container's windows stay where they are.
TEST_F(ContainerTest, ContainerMadeFromAnotherContainersDescriptionMakesItsOwnChildren) {
    CContainerItem item;
    item.m_separateVScroll = 1;
    Append(item, Child<CControlItem>(1, {3, 3, 50, 20}));
    const HWND first = MakeContainer(item, 100, 60);
    ASSERT_NE(first, nullptr);
    const HWND firstChild = GetChildByIndex(first, 0);
    // The copy's entries still name the first container's child window.
    CContainerItem copy(*GetContainerItem(first));
    ASSERT_EQ(copy.m_children[0]->m_window, firstChild);

    // Made from that copy, the second container creates fresh children of its own instead of
    // taking over the named windows.
    const HWND second = MakeContainer(copy, 100, 60, 41);
    ASSERT_NE(second, nullptr);
    const HWND secondChild = GetChildByIndex(second, 0);
    ASSERT_NE(secondChild, nullptr);
    EXPECT_NE(secondChild, firstChild);
    EXPECT_EQ(GetParent(secondChild), second);
    EXPECT_EQ(GetParent(GetContainerItem(second)->m_vScrollWindow), second);
    // Destroying the second container's child at index 0 leaves the first container's child alive,
    // so the handle copied into the description was not used.
    DestroyChildWindowRange(second, 0, 0);
    EXPECT_TRUE(IsWindow(firstChild));
}

// Replacing the description keeps the windows and their handles as given, and ends the selection.
TEST_F(ContainerTest, NewDescriptionEndsTheSelection) {
    CContainerItem item;
    Append(item, Child<CControlItem>(1, {3, 3, 50, 20}));
    const HWND container = MakeContainer(item, 100, 60);
    const HWND child = GetChildByIndex(container, 0);
    SendMessageA(container, CCM_SELECTCHILD, reinterpret_cast<WPARAM>(child), 1);
    // A copy of the container's own description, so its entries name the existing child window.
    CContainerItem replacement(*GetContainerItem(container));
    // XCM_SETITEM returns 1 when it replaces a description the window already has; the core tests
    // show 0 for the first one.
    EXPECT_EQ(SendMessageA(container, XCM_SETITEM, 0, reinterpret_cast<LPARAM>(&replacement)), 1);
    EXPECT_EQ(GetSelectedChild(container), nullptr);
    EXPECT_EQ(GetChildByIndex(container, 0), child);
    EXPECT_TRUE(IsWindow(child));
}

TEST_F(ContainerTest, FocusGivesTheActiveLookAndCommandsClimb) {
    CContainerItem item;
    Append(item, Child<CControlItem>(1, {3, 3, 50, 20}));
    const HWND container = MakeContainer(item, 100, 60);
    // Focus alone makes the container active and sends XCN_ACTIVATED; giving the focus back to the
    // parent returns it to normal with XCN_DEACTIVATED.
    SetFocus(container);
    EXPECT_EQ(GetControlState(container), STATE_ACTIVE);
    EXPECT_EQ(ParentRecorder().Count(XCN_ACTIVATED), 1);
    SetFocus(m_parent);
    EXPECT_EQ(GetControlState(container), STATE_NORMAL);
    EXPECT_EQ(ParentRecorder().Count(XCN_DEACTIVATED), 1);

    // A WM_COMMAND arriving at the container reaches the parent with its id 77 and code 3
    // unchanged.
    SendMessageA(container, WM_COMMAND, MAKEWPARAM(77, 3), reinterpret_cast<LPARAM>(m_parent));
    ASSERT_EQ(ParentRecorder().Commands(), 1);
    EXPECT_EQ(ParentRecorder().reports.back().id, 77);
    EXPECT_EQ(ParentRecorder().reports.back().code, 3);
}

} // namespace
