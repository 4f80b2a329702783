#include "framework/SplitterWnd.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::pair<UINT, WPARAM>> g_parentMessages; // message, wParam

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
        g_parentMessages.clear();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "SplitterTestParent";
        RegisterClassA(&wc);
        m_parent = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                   wc.hInstance, nullptr);
        ASSERT_TRUE(m_parent);
        ASSERT_TRUE(m_splitter.CreateStatic(m_parent, WS_VISIBLE, 0xE900));
        MoveWindow(m_splitter.m_hWnd, 0, 0, 300, 200, FALSE);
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

TEST_F(SplitterTest, ColumnsShareTheWidthAroundTheBarAndTheBarStaysInside) {
    m_splitter.SetColumnWidth(0, 120);
    EXPECT_EQ(120, m_splitter.GetColumnWidth(0));
    EXPECT_EQ(120 + CSplitterWnd::kBarWidth, PaneRect(1).left);
    EXPECT_EQ(300, PaneRect(1).right);
    EXPECT_EQ(200, PaneRect(1).bottom);
    // A wanted width beyond the window keeps the bar visible at the right edge.
    m_splitter.SetColumnWidth(0, 1000);
    EXPECT_EQ(300 - CSplitterWnd::kBarWidth, m_splitter.GetColumnWidth(0));
    EXPECT_EQ(0, m_splitter.GetColumnWidth(1));
    EXPECT_EQ(-1, m_splitter.GetColumnWidth(2));
}

TEST_F(SplitterTest, DraggingTheBarMovesIt) {
    m_splitter.SetColumnWidth(0, 100);
    const HWND s = m_splitter.m_hWnd;
    // A press beside the bar does nothing.
    SendMessageA(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 10));
    SendMessageA(s, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(80, 10));
    SendMessageA(s, WM_LBUTTONUP, 0, MAKELPARAM(80, 10));
    EXPECT_EQ(100, m_splitter.GetColumnWidth(0));
    // The bar follows the pointer by the offset at which it was taken.
    SendMessageA(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(102, 10));
    SendMessageA(s, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(162, 10));
    SendMessageA(s, WM_LBUTTONUP, 0, MAKELPARAM(162, 10));
    EXPECT_EQ(160, m_splitter.GetColumnWidth(0));
    SendMessageA(s, WM_MOUSEMOVE, 0, MAKELPARAM(20, 10));
    EXPECT_EQ(160, m_splitter.GetColumnWidth(0));
}

TEST_F(SplitterTest, PanesNotificationsAndCommandsReachTheParent) {
    NMHDR header = {m_panes[0], 0xE900, 5};
    EXPECT_EQ(7, SendMessageA(m_splitter.m_hWnd, WM_NOTIFY, 0xE900, reinterpret_cast<LPARAM>(&header)));
    SendMessageA(m_splitter.m_hWnd, WM_COMMAND, MAKEWPARAM(0xE901, 0), reinterpret_cast<LPARAM>(m_panes[1]));
    ASSERT_EQ(2u, g_parentMessages.size());
    EXPECT_EQ(static_cast<UINT>(WM_NOTIFY), g_parentMessages[0].first);
    EXPECT_EQ(0xE900u, g_parentMessages[0].second);
    EXPECT_EQ(static_cast<UINT>(WM_COMMAND), g_parentMessages[1].first);
}

} // namespace
