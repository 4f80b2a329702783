/*
 * Tests a two-column splitter window inside a parent whose class the test registers itself. The
 * tests cover column widths around the bar as the window is resized, dragging the bar with mouse
 * messages sent straight to the splitter, and panes' WM_NOTIFY and WM_COMMAND reaching the parent.
 * The fixture creates the parent, then a 600 x 200 splitter, then two STATIC panes whose IDs
 * follow the splitter's own, and hands each pane to SetPane. Tests read pane geometry back in
 * splitter client coordinates through PaneRect. The parent's procedure records what it receives in
 * a global list that SetUp empties.
 */
#include "framework/SplitterWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Filled in arrival order by ParentProc, so a test can check both which messages reached the
// parent and their sequence.
std::vector<std::pair<UINT, WPARAM>> g_parentMessages; // message, wParam

// For the two recorded messages it returns 7, a value DefWindowProcA would not give, so a test can
// see that the splitter hands the parent's result back to the sender.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY || message == WM_COMMAND) {
        g_parentMessages.push_back({message, wParam});
        return 7;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class SplitterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Emptied first so that messages from an earlier test are not counted in this one.
        g_parentMessages.clear();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "SplitterTestParent";
        // From the second test on, the class already exists and registration fails; the result is
        // ignored and the existing class is used.
        RegisterClassA(&wc);
        m_parent = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 700, 300, nullptr, nullptr,
                                   wc.hInstance, nullptr);
        ASSERT_TRUE(m_parent);
        // The panes below take this ID and the next one (0xE900 and 0xE901), which the forwarding
        // test sends back in its messages.
        ASSERT_TRUE(m_splitter.CreateStatic(m_parent, WS_VISIBLE, 0xE900));
        // Every width the tests expect is reckoned against these 600 pixels until a test moves the
        // window again.
        MoveWindow(m_splitter.m_hWnd, 0, 0, 600, 200, FALSE);
        for (int i = 0; i < 2; ++i) {
            m_panes[i] = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_splitter.m_hWnd,
                                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(0xE900 + i)), nullptr, nullptr);
            m_splitter.SetPane(i, m_panes[i]);
        }
    }
    void TearDown() override {
        if (m_parent)
            DestroyWindow(m_parent);
    }
    // Maps the pane's screen rectangle, as its two corner points, into the splitter's client
    // coordinates, so that pane 1 filling the splitter ends at right 600 and bottom 200.
    RECT PaneRect(int i) const {
        RECT rect = {};
        GetWindowRect(m_panes[i], &rect);
        MapWindowPoints(nullptr, m_splitter.m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    HWND m_parent = nullptr;
    CSplitterWnd m_splitter;
    HWND m_panes[2] = {};
};

TEST_F(SplitterTest, ColumnsShareTheWidthAroundTheBarAndNeitherPaneVanishes) {
    m_splitter.SetColumnWidth(0, 220);
    EXPECT_EQ(220, m_splitter.GetColumnWidth(0));
    // Column 1 starts right after the bar, so its left edge is the width of column 0 plus
    // kBarWidth.
    EXPECT_EQ(220 + CSplitterWnd::kBarWidth, PaneRect(1).left);
    EXPECT_EQ(600, PaneRect(1).right);
    EXPECT_EQ(200, PaneRect(1).bottom);
    // Only columns 0 and 1 exist; asking for column 2 gives -1.
    EXPECT_EQ(-1, m_splitter.GetColumnWidth(2));

    const int least = CSplitterWnd::kMinPaneWidth;
    // In turn: the wanted width of column 0 (-1: left as it was), the window's width, the width shown.
    const struct {
        int wanted;
        int window;
        int width0;
    } cases[] = {
        {1000, 1200, 1000},                               // maximised, the list widened
        {-1, 600, 600 - CSplitterWnd::kBarWidth - least}, // restored: the preview keeps its least width
        {-1, 1200, 1000},                                 // maximised again: the wanted width is back
        {0, 600, least},                                  // the list keeps its least width too
        {1000, 200, (200 - CSplitterWnd::kBarWidth) / 2}, // too narrow for both: they share
        {0, 200, (200 - CSplitterWnd::kBarWidth) / 2},
    };
    // The rows depend on each other: a -1 row keeps the width wanted by the row above. For
    // example, row three shows 1000 again only because row one asked for 1000, so reordering the
    // rows changes what they test.
    for (const auto& c : cases) {
        if (c.wanted >= 0)
            m_splitter.SetColumnWidth(0, c.wanted);
        MoveWindow(m_splitter.m_hWnd, 0, 0, c.window, 200, FALSE);
        EXPECT_EQ(c.width0, m_splitter.GetColumnWidth(0)) << c.wanted << " in " << c.window;
        EXPECT_EQ(c.window, PaneRect(1).right) << c.wanted << " in " << c.window;
        // Column 1 never drops below the least width. When the window cannot hold two least
        // widths, the floor becomes half of what is left after the bar, matching the shared width
        // in the last two rows.
        EXPECT_GE(m_splitter.GetColumnWidth(1), std::min(least, (c.window - CSplitterWnd::kBarWidth) / 2))
            << c.wanted << " in " << c.window;
    }
}

TEST_F(SplitterTest, DraggingTheBarMovesIt) {
    m_splitter.SetColumnWidth(0, 200);
    const HWND s = m_splitter.m_hWnd;
    // A press beside the bar does nothing.
    SendMessageA(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 10));
    SendMessageA(s, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(180, 10));
    SendMessageA(s, WM_LBUTTONUP, 0, MAKELPARAM(180, 10));
    EXPECT_EQ(200, m_splitter.GetColumnWidth(0));
    // The bar follows the pointer by the offset at which it was taken.
    SendMessageA(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(202, 10));
    SendMessageA(s, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(262, 10));
    SendMessageA(s, WM_LBUTTONUP, 0, MAKELPARAM(262, 10));
    EXPECT_EQ(260, m_splitter.GetColumnWidth(0));
    // After the release, a move with no button down does not drag.
    SendMessageA(s, WM_MOUSEMOVE, 0, MAKELPARAM(20, 10));
    EXPECT_EQ(260, m_splitter.GetColumnWidth(0));
    // Dragged to either edge, the bar stops where the other pane keeps its least width.
    SendMessageA(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(262, 10));
    // At x = 599, column 1 would fall below kMinPaneWidth, so column 0 stops at 600 - kBarWidth -
    // kMinPaneWidth.
    SendMessageA(s, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(599, 10));
    EXPECT_EQ(600 - CSplitterWnd::kBarWidth - CSplitterWnd::kMinPaneWidth, m_splitter.GetColumnWidth(0));
    // This is the same drag, with no release since the previous move; at x = 0 it stops with
    // column 0 at its least width.
    SendMessageA(s, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(0, 10));
    SendMessageA(s, WM_LBUTTONUP, 0, MAKELPARAM(0, 10));
    EXPECT_EQ(CSplitterWnd::kMinPaneWidth, m_splitter.GetColumnWidth(0));
}

TEST_F(SplitterTest, PanesNotificationsAndCommandsReachTheParent) {
    // The fields are the sending pane, its ID and the notification code 5, as if pane 0 had sent
    // it.
    NMHDR header = {m_panes[0], 0xE900, 5};
    // The 7 returned by ParentProc must come back through the splitter to this call.
    EXPECT_EQ(7, SendMessageA(m_splitter.m_hWnd, WM_NOTIFY, 0xE900, reinterpret_cast<LPARAM>(&header)));
    SendMessageA(m_splitter.m_hWnd, WM_COMMAND, MAKEWPARAM(0xE901, 0), reinterpret_cast<LPARAM>(m_panes[1]));
    // Each message is forwarded once; a second copy or a missing one changes the count.
    ASSERT_EQ(2u, g_parentMessages.size());
    EXPECT_EQ(static_cast<UINT>(WM_NOTIFY), g_parentMessages[0].first);
    EXPECT_EQ(0xE900u, g_parentMessages[0].second);
    EXPECT_EQ(static_cast<UINT>(WM_COMMAND), g_parentMessages[1].first);
}

} // namespace
