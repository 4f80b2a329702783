// test-screen: x24
// Children of a container: the factory, free and grid layouts with their origins, scrolling by numbers, and
// finding, notifying, selecting and destroying children.
#include "tests/controls/ControlTestWindows.h"
#include "tests/image/GdiTracker.h"

#include "controls/ContainerLayout.h"
#include "controls/ControlItems.h"
#include "controls/XThumbnailsControl.h"

#include <gtest/gtest.h>

namespace {

using testwin::SentCount;
using testwin::Spy;
using testwin::SpyLog;
using testwin::WindowTest;

// Allocates a description that is placed by cell size. Append hands the pointer to an entry in a
// container's list, and these tests do not delete it themselves.
CControlItem* CellChild(int id, int cx = 20, int cy = 20) {
    auto* item = new CControlItem;
    item->m_childId = id;
    const SIZE cell{cx, cy};
    item->SetCellSize(&cell);
    return item;
}

// A description placed by its own rectangle, the free-layout counterpart of CellChild.
CControlItem* RectChild(int id, RECT rect) {
    auto* item = new CControlItem;
    item->m_childId = id;
    item->SetRect(&rect);
    return item;
}

// Wraps the item in a new entry at the end of the list. A null item gives an entry without
// description, which the layout and window code has to pass over.
void Append(CContainerItem& container, CControlItem* item) {
    auto* entry = new CChildItemEntry;
    entry->m_item = item;
    container.m_children.push_back(entry);
}

// A container description with border 1, margins 2 and spacing 2, aligned to the top left.
CContainerItem ContainerItem(int alignment = 0) {
    // One alignment code goes to both axes, so a single number picks the top-left corner, the
    // bottom-right corner or the centre in the grid tests.
    CContainerItem item;
    item.m_vertAlign = alignment;
    item.m_horzAlign = alignment;
    return item;
}

// Written by the hook below and read after the hooked creation. Tests reset it first, so a value
// left by an earlier test cannot pass.
DWORD s_createdStyle = 0;

// CBT hook: on each window creation on this thread it keeps the requested style before the window
// procedure runs, and it always passes the call on.
LRESULT CALLBACK NoteCreatedStyle(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND)
        s_createdStyle = static_cast<DWORD>(reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs->style);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Gives the child's rectangle in the parent's client coordinates. A failed lookup is reported by
// the EXPECT and yields an all-zero rectangle instead of stopping the test.
RECT RectIn(HWND parent, HWND child) {
    RECT rect{};
    EXPECT_TRUE(GetChildRectInParent(parent, child, &rect));
    return rect;
}

class ChildWindowTest : public WindowTest {
protected:
    // The container window of `item` with a client area of width x height. The children are handed to the
    // window's own description after it is made, as its copy would hold them, without windows yet, so that
    // the factory's work can be watched on its own.
    HWND MakeContainer(CContainerItem& item, int width, int height) {
        const RECT rect{0, 0, width, height};
        item.SetRect(&rect);
        // The copy is taken while item still holds its children, so it can hand them to the
        // window's description later.
        CContainerItem children(item);
        ChildEntryList entries;
        // Emptying item for the creation keeps the factory from making child windows. The second
        // swap then gives the caller's list back unchanged.
        entries.swap(item.m_children);
        const HWND container = CreateControlWindow(m_parent, &rect, &item);
        entries.swap(item.m_children);
        EXPECT_NE(container, nullptr);
        // GetContainerItem answers null when creation failed, so the swap is skipped and the copy
        // keeps its children.
        if (CContainerItem* own = GetContainerItem(container))
            own->m_children.swap(children.m_children);
        return container;
    }

    // A separate vertical bar that the container's own description records, as its control would.
    HWND AddVerticalBar(HWND container) {
        // Created without WS_VISIBLE. The scroll code decides when to show it, which the scroll
        // tests check through IsWindowVisible.
        const HWND bar = CreateWindowExA(0, "SCROLLBAR", nullptr, WS_CHILD | SBS_VERT, 0, 0, 10, 10, container,
                                         nullptr, GetModuleHandleA(nullptr), nullptr);
        // Marked as separate, the bar is driven as an SB_CTL control. That is why the tests read
        // its range and position from the bar window itself.
        CContainerItem* own = GetContainerItem(container);
        own->m_separateVScroll = 1;
        own->m_vScrollWindow = bar;
        return bar;
    }

    // Counts real child windows through the window manager rather than through the description, so
    // leftover or doubled windows show up.
    static int WindowCount(HWND parent) {
        int n = 0;
        for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            ++n;
        return n;
    }
};

TEST_F(ChildWindowTest, GridOriginFollowsTheAlignment) {
    CContainerItem item = ContainerItem(2);
    for (int i = 0; i < 10; ++i)
        Append(item, CellChild(i));
    const HWND container = MakeContainer(item, 100, 200);
    CContainerItem* own = GetContainerItem(container);
    ASSERT_NE(own, nullptr);

    // Four 20-pixel cells with three gaps of 2 take 86 pixels and fit the width of 100, while five
    // would take 108. Traced for right and bottom alignment: left 11 = 100 - 86 - 1 - 2, and top
    // 133 = 200 - 64 - 3, where the three rows with two gaps are 64 high.
    const struct {
        int alignment;
        int width;
        int columns, left, top;
    } cases[] = {
        {2, 100, 4, 7, 68},   // centred: 1 + (100 - 2 - 80 - 6) / 2, 1 + (200 - 2 - 60 - 4) / 2
        {1, 100, 4, 11, 133}, // right and bottom
        {0, 100, 4, 3, 3},    // left and top: border and margin
        {2, 10, 1, 3, 3},     // narrower than a cell: one column, centring falls back to the margins
    };
    // Only the alignment and the area change from case to case; the same description serves them
    // all.
    for (const auto& c : cases) {
        own->m_horzAlign = own->m_vertAlign = c.alignment;
        const RECT area{0, 0, c.width, 200};
        int mode = -1, columns = 0, top = 0, left = 0;
        SIZE cell{};
        ComputeGridLayout(container, &area, &mode, &cell, &columns, &top, &left);
        EXPECT_EQ(mode, LAYOUT_GRID);
        EXPECT_EQ(cell.cx, 20);
        EXPECT_EQ(columns, c.columns) << c.alignment << " " << c.width;
        EXPECT_EQ(left, c.left) << c.alignment << " " << c.width;
        EXPECT_EQ(top, c.top) << c.alignment << " " << c.width;
    }

    // Cells and spacing of no width at all still give one column.
    const SIZE none{0, 0};
    *own->m_spacing = none;
    // Spacing and every cell size are set to zero, so there is no width at all to count columns
    // by. The test expects one column anyway.
    for (CChildItemEntry* entry : own->m_children)
        entry->m_item->SetCellSize(&none);
    const RECT area{0, 0, 100, 200};
    int columns = 0;
    // Null out-pointers are allowed for values the caller does not want; only the column count is
    // asked for here.
    ComputeGridLayout(container, &area, nullptr, nullptr, &columns, nullptr, nullptr);
    EXPECT_EQ(columns, 1);
}

TEST_F(ChildWindowTest, LayoutModeComesFromTheChildrenInOrder) {
    const RECT rect{0, 0, 5, 5};
    CContainerItem free = ContainerItem();
    // The free list begins with an entry without description, which is passed over before its
    // rectangle child decides the mode.
    Append(free, nullptr);
    Append(free, RectChild(1, rect));
    Append(free, CellChild(2));
    CContainerItem grid = ContainerItem();
    Append(grid, CellChild(1));
    Append(grid, RectChild(2, rect));
    Append(grid, CellChild(3, 30, 30)); // after a rectangle: not looked at
    CContainerItem mixed = ContainerItem();
    // Two cells of different sizes give the mixed mode.
    Append(mixed, CellChild(1));
    Append(mixed, CellChild(2, 30, 20));
    CContainerItem none = ContainerItem();
    Append(none, nullptr);

    int mode = -1;
    SIZE cell{};
    EXPECT_TRUE(GetChildLayoutMode(MakeContainer(free, 50, 50), &mode, &cell));
    EXPECT_EQ(mode, LAYOUT_FREE);
    EXPECT_TRUE(GetChildLayoutMode(MakeContainer(grid, 50, 50), &mode, &cell));
    EXPECT_EQ(mode, LAYOUT_GRID);
    EXPECT_EQ(cell.cx, 20);
    const HWND mixedWindow = MakeContainer(mixed, 50, 50);
    EXPECT_TRUE(GetChildLayoutMode(mixedWindow, &mode, &cell));
    EXPECT_EQ(mode, LAYOUT_MIXED);
    // A list holding only an entry without description gives no mode. A window without a container
    // description gives none either.
    EXPECT_FALSE(GetChildLayoutMode(MakeContainer(none, 50, 50), &mode, &cell));
    EXPECT_FALSE(GetChildLayoutMode(m_parent, &mode, &cell));

    // A mixed layout places nothing, so no child window is made.
    CreateAllChildWindows(mixedWindow, GetContainerItem(mixedWindow));
    EXPECT_EQ(WindowCount(mixedWindow), 0);
}

TEST_F(ChildWindowTest, GridWindowsAreMadeInTheirCellsOnce) {
    CContainerItem item = ContainerItem();
    for (int i = 0; i < 8; ++i)
        Append(item, CellChild(i));
    const HWND container = MakeContainer(item, 100, 100);
    CContainerItem* own = GetContainerItem(container);

    // Makes windows only for indices 5 to 7, both ends included, each in its grid cell. Index 4
    // stays without a window.
    CreateChildWindows(container, own, 5, 7);
    EXPECT_EQ(CountChildWindows(container), 3);
    EXPECT_EQ(GetChildByIndex(container, 4), nullptr);
    const HWND fifth = GetChildByIndex(container, 5);
    ASSERT_NE(fifth, nullptr);
    const RECT rect = RectIn(container, fifth);
    // Four columns fit in 100 pixels, so index 5 is row 1, column 1. Its place is border and
    // margin 3 plus one cell and gap of 22.
    EXPECT_EQ(rect.left, 3 + 22); // row 1, column 1
    EXPECT_EQ(rect.top, 3 + 22);
    EXPECT_EQ(rect.right - rect.left, 20);
    // The window id and the window's own description both carry the entry's child id.
    EXPECT_EQ(GetWindowId(fifth), 5);
    EXPECT_EQ(GetControlItem(fifth)->m_childId, 5);
    EXPECT_NE(GetControlItem(fifth), own->m_children[5]->m_item); // the window's own copy

    // Entries that have a window keep it: no second window is left behind.
    CreateAllChildWindows(container, own);
    // A second call must not make new windows for entries that already have one, so the count
    // stays at eight.
    CreateAllChildWindows(container, own);
    EXPECT_EQ(WindowCount(container), 8);
    EXPECT_EQ(GetChildByIndex(container, 5), fifth);
    // Index 8 lies past the eight entries and gives null.
    EXPECT_EQ(GetChildByIndex(container, 8), nullptr);
}

TEST_F(ChildWindowTest, FreeLayoutPlacesByRectangleAndDropsEntriesWithoutDescription) {
    CContainerItem item = ContainerItem();
    Append(item, RectChild(1, {5, 6, 25, 16}));
    Append(item, nullptr);
    Append(item, RectChild(3, {30, 6, 50, 16}));
    Append(item, CellChild(4)); // placed by cell in a free container: no window
    const HWND container = MakeContainer(item, 100, 100);
    CContainerItem* own = GetContainerItem(container);
    ASSERT_EQ(own->ChildCount(), 3); // the copy already left out the empty entry
    // An entry with no description is put back in by hand, so the test covers how the creation
    // itself drops such entries.
    own->m_children.insert(own->m_children.begin() + 1, new CChildItemEntry);

    // The empty entry is removed from the list. The two rectangle children get windows, and the
    // cell child in this free container gets none.
    CreateAllChildWindows(container, own);
    ASSERT_EQ(own->ChildCount(), 3);
    EXPECT_EQ(CountChildWindows(container), 2);
    const RECT first = RectIn(container, own->m_children[0]->m_window);
    EXPECT_EQ(first.left, 5);
    EXPECT_EQ(first.top, 6);
    EXPECT_EQ(RectIn(container, own->m_children[1]->m_window).left, 30);
    EXPECT_EQ(own->m_children[2]->m_window, nullptr);
}

TEST_F(ChildWindowTest, FactoryMakesTheClassOfTheTypeCode) {
    // Type codes map to class names, and one of them is the system trackbar class.
    EXPECT_STREQ(GetControlClassName(1), "XButtonControl");
    EXPECT_STREQ(GetControlClassName(9), "XSliderControl");
    EXPECT_STREQ(GetControlClassName(14), "msctls_trackbar32");
    EXPECT_STREQ(GetControlClassName(42), "PanelControl");

    const RECT rect{0, 0, 40, 40};
    CXThumbnailsItem strip;
    // Unregistering first shows that the factory needs the class to be registered. The class is
    // registered again right away so later tests can use it.
    UnregisterXThumbnailsControlClass(); // a class that is not registered makes no window
    EXPECT_EQ(CreateControlWindow(m_parent, &rect, &strip), nullptr);
    ASSERT_TRUE(RegisterXThumbnailsControlClass());
    // A missing rectangle or a missing parent also makes no window.
    EXPECT_EQ(CreateControlWindow(m_parent, nullptr, &strip), nullptr);
    EXPECT_EQ(CreateControlWindow(nullptr, &rect, &strip), nullptr);

    CContainerItem scrolled;
    scrolled.m_ownVScroll = 1;
    scrolled.m_ownHScroll = 1;
    scrolled.m_childId = 44;
    // The container hides its own bars until its children need them: the style is seen as it is created.
    s_createdStyle = 0;
    // The hook covers only this single creation on this thread, so the style it records is the
    // container's own.
    const HHOOK hook = SetWindowsHookExA(WH_CBT, NoteCreatedStyle, nullptr, GetCurrentThreadId());
    const HWND window = CreateControlWindow(m_parent, &rect, &scrolled);
    UnhookWindowsHookEx(hook);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(s_createdStyle & WS_VSCROLL);
    EXPECT_TRUE(s_createdStyle & WS_HSCROLL);
    EXPECT_EQ(GetWindowId(window), 44);
    EXPECT_EQ(GetWindowInstance(window), GetModuleHandleA(nullptr));

    // Another container type ignores the own-bar flags.
    CXDrawToolsItem tools;
    tools.m_ownVScroll = 1;
    CContainerItem host = ContainerItem();
    // The tools description is copied into the host's list with its own-bar flag still set.
    Append(host, new CXDrawToolsItem(tools));
    host.m_children[0]->m_item->SetRect(&rect);
    const HWND hostWindow = MakeContainer(host, 60, 60);
    CreateAllChildWindows(hostWindow, GetContainerItem(hostWindow));
    const HWND toolsWindow = GetChildByIndex(hostWindow, 0);
    ASSERT_NE(toolsWindow, nullptr);
    // The container's factory makes this window from the type of the copied description, and
    // WS_VSCROLL stays off despite m_ownVScroll.
    EXPECT_EQ(GetWindowClassName(toolsWindow), "XDrawToolsControl");
    EXPECT_FALSE(GetWindowLongA(toolsWindow, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ChildWindowTest, ChildrenAreFoundNotifiedSelectedAndDestroyed) {
    CContainerItem item = ContainerItem();
    Append(item, RectChild(11, {0, 0, 10, 10}));
    Append(item, RectChild(12, {10, 0, 20, 10}));
    Append(item, RectChild(13, {20, 0, 30, 10}));
    const HWND container = MakeContainer(item, 100, 100);
    CreateAllChildWindows(container, GetContainerItem(container));
    const HWND second = GetChildByIndex(container, 1);
    ASSERT_NE(second, nullptr);

    // Lookup by child id goes through the container's description. The item it finds is the
    // window's own copy.
    EXPECT_EQ(FindChildWindowById(container, 12), second);
    EXPECT_EQ(FindChildItemById(container, 12), GetControlItem(second));
    EXPECT_EQ(FindChildWindowById(container, 14), nullptr);
    EXPECT_EQ(FindChildIndex(container, second), 1);
    EXPECT_EQ(FindChildIndex(container, container), -1);
    // A child that is no container has no children to search.
    EXPECT_EQ(FindChildWindowById(second, 12), nullptr); // not a container

    for (int i = 0; i < 3; ++i)
        Spy(GetChildByIndex(container, i));
    Spy(container);
    // WM_NOTIFY goes to each of the three children, the sender included, and none goes to the
    // container, so the log holds exactly three entries.
    NotifyChildren(container, second, -1021);
    EXPECT_EQ(SpyLog().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SentCount(GetChildByIndex(container, i), WM_NOTIFY), 1);

    SpyLog().clear();
    // With the arguments swapped, the first window is no container, so no message is sent at all.
    SelectChild(second, container, true); // a panel selects nothing
    EXPECT_TRUE(SpyLog().empty());
    SelectChild(container, second, true);
    EXPECT_EQ(GetSelectedChild(container), second);
    EXPECT_EQ(GetSelectedChild(second), nullptr);

    SpyLog().clear();
    DestroyChildWindowRange(container, 0, 3); // outside the list
    EXPECT_TRUE(IsWindow(second));
    // Indices 1 and 2 are destroyed. The selected child is among them, so the selection is cleared
    // with one CCM_SELECTCHILD to the container, and only the first entry is left.
    DestroyChildWindowRange(container, 2, 1);
    EXPECT_FALSE(IsWindow(second));
    EXPECT_EQ(GetSelectedChild(container), nullptr);
    EXPECT_EQ(SentCount(container, CCM_SELECTCHILD), 1);
    EXPECT_EQ(GetContainerItem(container)->ChildCount(), 1);
    EXPECT_EQ(FindChildWindowById(container, 11), GetChildByIndex(container, 0));
    // Destroys the rest and empties the description's list as well.
    DestroyAllChildWindows(container);
    EXPECT_EQ(WindowCount(container), 0);
    EXPECT_EQ(GetContainerItem(container)->ChildCount(), 0);
}

// Free layout in a 100 x 50 container with a separate vertical bar; the unit stays 5 pixels.
class ScrollTest : public ChildWindowTest {
protected:
    // The child is 100 high from top 3 in a 50-high container, so it hangs below the view and
    // needs the vertical bar from the start.
    void SetUp() override {
        ChildWindowTest::SetUp();
        CContainerItem item = ContainerItem();
        Append(item, RectChild(1, {3, 3, 50, 103}));
        m_container = MakeContainer(item, 100, 50);
        m_bar = AddVerticalBar(m_container);
        CreateAllChildWindows(m_container, GetContainerItem(m_container));
        m_child = GetChildByIndex(m_container, 0);
        ASSERT_NE(m_child, nullptr);
    }

    // The child's top in the container's client area, which shows how far the children have been
    // moved.
    int Top() { return RectIn(m_container, m_child).top; }
    // The separate bar's position, read from the bar control itself.
    int Position() { return GetScrollPos(m_bar, SB_CTL); }

    HWND m_container = nullptr;
    HWND m_bar = nullptr;
    HWND m_child = nullptr;
};

TEST_F(ScrollTest, ScrollRequestsMoveTheChildrenByUnits) {
    EXPECT_EQ(GetContainerItem(m_container)->m_vBarShown, 1);
    EXPECT_TRUE(IsWindowVisible(m_bar));
    int min = -1, max = -1;
    GetScrollRange(m_bar, SB_CTL, &min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 12); // the child's bottom (103) up to the view's inside the border and margin (47), by 5
    EXPECT_EQ(Top(), 3);

    // At position 0 a line up moves nothing and answers false.
    EXPECT_FALSE(OnContainerVScroll(m_container, SB_LINEUP, 0));
    EXPECT_EQ(Top(), 3);
    // Thumb position 3 moves the child up by 3 units of 5, which is 15 pixels.
    EXPECT_TRUE(OnContainerVScroll(m_container, SB_THUMBPOSITION, 3));
    EXPECT_EQ(Top(), 3 - 15);
    EXPECT_TRUE(OnContainerVScroll(m_container, SB_TOP, 0));
    EXPECT_EQ(Top(), 3);
    EXPECT_EQ(Position(), 0);
    EXPECT_TRUE(OnContainerVScroll(m_container, SB_THUMBTRACK, 10));
    // Page down from 10 is held at the maximum of 12, so it moves only 2 units. The child then
    // sits 12 x 5 = 60 pixels up.
    EXPECT_TRUE(OnContainerVScroll(m_container, SB_PAGEDOWN, 0)); // two before the end: by 2
    EXPECT_EQ(Position(), 12);
    EXPECT_EQ(Top(), 3 - 60);
    // At the end of the range, a line down, a thumb past the range and the end of scrolling all
    // answer that nothing moved.
    EXPECT_FALSE(OnContainerVScroll(m_container, SB_LINEDOWN, 0));
    EXPECT_FALSE(OnContainerVScroll(m_container, SB_THUMBPOSITION, 13));
    EXPECT_FALSE(OnContainerVScroll(m_container, SB_ENDSCROLL, 0));
    // Page up from 12 lands on 7, so this page is 5 units, and the child ends up 7 x 5 = 35 pixels
    // up.
    EXPECT_TRUE(OnContainerVScroll(m_container, SB_PAGEUP, 0));
    EXPECT_EQ(Position(), 7);
    // A horizontal request without a horizontal bar changes nothing, and the vertical offset of 35
    // stays.
    EXPECT_FALSE(OnContainerHScroll(m_container, SB_LINEDOWN, 0)); // no horizontal bar
    EXPECT_EQ(Top(), 3 - 35);
}

TEST_F(ScrollTest, BarIsNeededFromOnePixelOverAndHiddenWhenTheChildrenShrink) {
    // horizontal starts as true so the test can see that the call writes false into it.
    bool vertical = false, horizontal = true;
    MoveWindow(m_child, 3, 3, 47, 47, FALSE); // 47 + 3 = 50: fits
    NeedContainerScrollBars(m_container, &vertical, &horizontal);
    EXPECT_FALSE(vertical);
    EXPECT_FALSE(horizontal);
    // One pixel taller, the child's bottom of 51 passes the client height of 50, and the bar
    // becomes needed.
    MoveWindow(m_child, 3, 3, 47, 48, FALSE);
    NeedContainerScrollBars(m_container, &vertical, &horizontal);
    EXPECT_TRUE(vertical);

    MoveWindow(m_child, 3, 3, 47, 100, FALSE);
    // The view is scrolled 4 units first, so hiding the bar also has to undo that offset.
    ASSERT_TRUE(OnContainerVScroll(m_container, SB_THUMBPOSITION, 4));
    const RECT small{3, 3, 50, 20};
    // Both the description and the window shrink, and the window stays at its scrolled place 20
    // pixels up. After that the update finds nothing hanging below the view.
    GetContainerItem(m_container)->m_children[0]->m_item->SetRect(&small);
    MoveWindow(m_child, 3, 3 - 20, 47, 17, FALSE);
    UpdateContainerScroll(m_container, false, false);
    EXPECT_EQ(GetContainerItem(m_container)->m_vBarShown, 0);
    EXPECT_FALSE(IsWindowVisible(m_bar));
    EXPECT_EQ(Position(), 0);
    EXPECT_EQ(Top(), 3); // back at its unscrolled place
}

TEST_F(ScrollTest, StripsBesideTheBarArePaintedWithTheContainersLook) {
    // Lets queued painting finish before the container's look is changed and its pixels are read
    // back.
    Pump();
    CControlItem* own = GetControlItem(m_container);
    // With no border and one solid yellow brush, every pixel of the strips should be that yellow.
    own->m_borderWidth = 0;
    own->FreeStateLists(0);
    own->m_brushes.push_back(new CBrushSpec(RGB(255, 255, 0), BS_SOLID, 0));
    // The tracker checks that painting the strips leaves no GDI object behind.
    GdiTracker tracker;
    PaintScrollBarArea(m_container);
    EXPECT_EQ(tracker.Leaked(), "");
    const HDC dc = GetDC(m_container);
    RECT bar = RectIn(m_container, m_bar);
    EXPECT_EQ(GetPixel(dc, 99, 10), RGB(255, 255, 0));  // right of the bar
    EXPECT_EQ(GetPixel(dc, bar.left - 1, 10), RGB(255, 255, 0));
    EXPECT_NE(GetPixel(dc, bar.left - 5, 10), RGB(255, 255, 0)); // the view is left alone
    ReleaseDC(m_container, dc);
}

TEST_F(ScrollTest, ChildrenMoveOnlyForValidRangesAndUnits) {
    // Index 1 names no child in a one-child list, and -2 names none either, so neither call moves
    // the child.
    ScrollChildrenVert(m_container, 5, 1, -1); // beyond the last child
    ScrollChildrenVert(m_container, 5, -2, 0);
    EXPECT_EQ(Top(), 3);
    // Index 0 to 0 moves the only child down by 5, to top 8.
    ScrollChildrenVert(m_container, 5, 0, 0);
    EXPECT_EQ(Top(), 8);
    // With -1 for both indices, the child moves left by 2, from 3 to 1.
    ScrollChildrenHorz(m_container, -2, -1, -1);
    EXPECT_EQ(RectIn(m_container, m_child).left, 1);

    // A unit of nothing gives no positions to scroll instead of a division by zero.
    GetContainerItem(m_container)->m_vScrollUnit = 0;
    UpdateContainerScroll(m_container, true, true);
    int min = -1, max = -1;
    GetScrollRange(m_bar, SB_CTL, &min, &max);
    EXPECT_EQ(max, 0);
}

TEST_F(ChildWindowTest, GridScrollStoresNewCellSizesAndKeepsChildrenInView) {
    CContainerItem item = ContainerItem();
    for (int i = 0; i < 12; ++i)
        Append(item, CellChild(i));
    const HWND container = MakeContainer(item, 100, 50);
    const HWND bar = AddVerticalBar(container);
    CreateAllChildWindows(container, GetContainerItem(container));
    const CContainerItem* own = GetContainerItem(container);
    ASSERT_EQ(own->m_vBarShown, 1);
    EXPECT_EQ(own->m_vScrollUnit, 22); // cell height and spacing
    int min = -1, max = -1;
    GetScrollRange(bar, SB_CTL, &min, &max);
    EXPECT_EQ(max, 2); // 12 cells in 3 columns (the bar takes its strip): 4 rows, of which the view holds 2

    // The last row (bottom 3 + 3 x 22 + 20 = 89) lies below the view (48): two lines bring it in.
    const HWND last = GetChildByIndex(container, 11);
    // The last row moves up in whole units until its bottom of 89 fits inside 48. At 89 - 22 = 67
    // it is still below, and at 89 - 44 = 45 it fits, so the position becomes 2.
    EnsureChildRectVisible(container, last);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 2);
    EXPECT_EQ(RectIn(container, last).bottom, 89 - 44);
    EXPECT_EQ(RectIn(container, GetChildByIndex(container, 0)).top, 3 - 44);
    // Bringing the first child into view takes the position back to 0.
    EnsureChildRectVisible(container, GetChildByIndex(container, 0));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);

    // One line down comes first, so the test can see that storing the geometry resets the scroll.
    ASSERT_TRUE(OnContainerVScroll(container, SB_LINEDOWN, 0));
    const HWND first = GetChildByIndex(container, 0);
    const RECT at = RectIn(container, first);
    MoveWindow(first, at.left, at.top, 30, 25, FALSE);
    // Resizing one grid child and storing it gives every entry the new cell size, and the scroll
    // position goes back to 0.
    StoreChildGeometry(container, first);
    for (const CChildItemEntry* entry : GetContainerItem(container)->m_children) {
        ASSERT_NE(entry->m_item->GetCellSize(), nullptr);
        EXPECT_EQ(entry->m_item->GetCellSize()->cx, 30);
        EXPECT_EQ(entry->m_item->GetCellSize()->cy, 25);
    }
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
}

// Scrolling a child into view stops at the ends of the range, so the children stay where the position says.
TEST_F(ChildWindowTest, ChildIsBroughtIntoViewOnlyWithinTheScrollRange) {
    CContainerItem item = ContainerItem();
    // Child 1 lies wholly above the view, from -10 to 0, while child 2 hangs below it, so the bar
    // is shown with a range that starts at 0.
    Append(item, RectChild(1, {3, -10, 50, 0}));
    Append(item, RectChild(2, {3, 3, 50, 103}));
    const HWND container = MakeContainer(item, 100, 50);
    const HWND bar = AddVerticalBar(container);
    CreateAllChildWindows(container, GetContainerItem(container));
    ASSERT_EQ(GetContainerItem(container)->m_vBarShown, 1);
    const HWND above = GetChildByIndex(container, 0);
    // Bringing the child above into view would need a negative position. The position stays at 0,
    // and the child stays at -10.
    EnsureChildRectVisible(container, above);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
    EXPECT_EQ(RectIn(container, above).top, -10);
}

// A description with a container's type code in a window that keeps it as a plain description.
TEST_F(ChildWindowTest, PanelHoldingAContainerCodeIsNoContainer) {
    CContainerItem item = ContainerItem();
    Append(item, RectChild(5, {0, 0, 10, 10}));
    CControlItem plain;
    const RECT rect{0, 0, 50, 50};
    // Made from a plain description, so this window is a panel and not a container window.
    const HWND panel = CreateControlWindow(m_parent, &rect, &plain);
    ASSERT_NE(panel, nullptr);
    // The container description comes in through XCM_SETITEM. Its type code shows up, but the
    // window does not treat it as a container.
    SendMessageA(panel, XCM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(GetControlItem(panel)->m_typeCode, CONTROL_CONTAINER);
    EXPECT_EQ(GetContainerItem(panel), nullptr);
    EXPECT_EQ(FindChildWindowById(panel, 5), nullptr);
    EXPECT_EQ(GetChildByIndex(panel, 0), nullptr);
    // These calls have to return quietly on a window that has no container description.
    DestroyChildWindowRange(panel, 0, 0);
    UpdateContainerScroll(panel, true, true);
    EXPECT_FALSE(GetChildLayoutMode(panel, nullptr, nullptr));
}

TEST_F(ChildWindowTest, VisibleRectanglesAreClippedToTheContainersView) {
    CContainerItem item = ContainerItem();
    // Child 1 starts 10 pixels left of the container and ends below its height of 30. Child 2 lies
    // wholly to the right of 100.
    Append(item, RectChild(1, {-10, 10, 40, 40}));
    Append(item, RectChild(2, {200, 0, 220, 10}));
    const HWND container = MakeContainer(item, 100, 30);
    CreateAllChildWindows(container, GetContainerItem(container));
    const HWND partly = GetChildByIndex(container, 0);
    const HWND outside = GetChildByIndex(container, 1);

    RECT rect{};
    // The rectangle is clipped to the view in container coordinates: left -10 becomes 0, and
    // bottom 40 becomes 30.
    ASSERT_TRUE(GetVisibleChildRect(container, partly, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.bottom, 30);
    // The same clip in the child's own coordinates. It runs from x 10, which is the container's 0,
    // to the child's width of 50, and down to 20, where the container's bottom of 30 falls on a
    // child that starts at 10.
    ASSERT_TRUE(GetVisibleClientRect(partly, &rect));
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 50);
    EXPECT_EQ(rect.bottom, 20);
    // A child wholly outside the view still answers true, with an empty rectangle.
    ASSERT_TRUE(GetVisibleChildRect(container, outside, &rect));
    EXPECT_TRUE(IsRectEmpty(&rect));
    EXPECT_FALSE(GetVisibleClientRect(nullptr, &rect));

    // A parent with a plain description loses its border width on every side.
    CControlItem panelItem;
    // With a panel border of 3, a 40 x 40 child is clipped to run from 3 to 37 on both axes.
    panelItem.m_borderWidth = 3;
    const RECT panelRect{0, 50, 40, 90};
    panelItem.SetRect(&panelRect);
    const HWND panel = CreateControlWindow(m_parent, &panelRect, &panelItem);
    CControlItem innerItem;
    const RECT innerRect{0, 0, 40, 40};
    const HWND inner = CreateControlWindow(panel, &innerRect, &innerItem);
    ASSERT_TRUE(GetVisibleChildRect(panel, inner, &rect));
    EXPECT_EQ(rect.left, 3);
    EXPECT_EQ(rect.bottom, 37);
}

} // namespace
