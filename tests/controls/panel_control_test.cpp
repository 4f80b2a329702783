// test-screen: x24
// The passive panel: hot and pressed looks, the notifications of a press, and a window without a
// description; with it the registration of the library's classes.
#include "tests/controls/ControlTestWindows.h"

#include "controls/ControlItems.h"
#include "controls/PanelControl.h"

#include <gtest/gtest.h>

namespace {

using testwin::ParentRecorder;
using testwin::WindowTest;

LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

// A panel description at (10, 10, 50, 40) with id 7 and the given number of looks.
CControlItem PanelItem(int looks) {
    CControlItem item;
    item.m_childId = 7;
    const RECT rect{10, 10, 50, 40};
    item.SetRect(&rect);
    item.FreeStateLists(0);
    for (int i = 0; i < looks; ++i) {
        item.m_borderPens.push_back(new CBorderPens(RGB(255, 0, 0), RGB(0, 0, 255)));
        item.m_brushes.push_back(new CBrushSpec(RGB(0, 255, 0), BS_SOLID, 0));
    }
    return item;
}

using PanelTest = WindowTest;

TEST_F(PanelTest, TwoLooksTurnHotUnderTheMouseAndBackWhenItLeaves) {
    CControlItem item = PanelItem(2);
    const HWND panel = Create(&item);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(GetWindowClassName(panel), "PanelControl");

    // A hit test is enough to make a panel with two looks hot. The parent gets one XCN_HOT, and
    // the leave brings one XCN_LEAVE.
    SendMessageA(panel, WM_NCHITTEST, 0, Point(20, 20));
    EXPECT_EQ(GetControlState(panel), STATE_HOT);
    SendMessageA(panel, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(GetControlState(panel), STATE_NORMAL);
    EXPECT_EQ(ParentRecorder().Count(XCN_HOT), 1);
    EXPECT_EQ(ParentRecorder().Count(XCN_LEAVE), 1);

    // Holding the panel pressed keeps that look through a hit test, a full click and a leave. Only
    // PCM_SETPRESSED with lParam 0 returns it to normal and clears m_pressed.
    EXPECT_EQ(SendMessageA(panel, PCM_SETPRESSED, 0, 1), 0);
    SendMessageA(panel, WM_NCHITTEST, 0, Point(20, 20));
    SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, Point(2, 2));
    SendMessageA(panel, WM_LBUTTONUP, 0, Point(2, 2));
    SendMessageA(panel, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(GetControlState(panel), STATE_PRESSED);
    SendMessageA(panel, PCM_SETPRESSED, 0, 0);
    EXPECT_EQ(GetControlState(panel), STATE_NORMAL);
    EXPECT_EQ(GetControlItem(panel)->m_pressed, 0);
}

TEST_F(PanelTest, LeftPressNotifiesThenCommandsAndADoubleClickAddsNothing) {
    CControlItem item = PanelItem(1);
    const HWND panel = Create(&item);
    ASSERT_NE(panel, nullptr);
    // One press reports twice, in this order: the XCN_LBUTTONDOWN notification from the panel,
    // then WM_COMMAND carrying the panel's id 7.
    SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, Point(2, 2));
    ASSERT_EQ(ParentRecorder().reports.size(), 2u);
    EXPECT_EQ(ParentRecorder().reports[0].code, XCN_LBUTTONDOWN);
    EXPECT_EQ(ParentRecorder().reports[0].from, panel);
    EXPECT_EQ(ParentRecorder().reports[1].message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(ParentRecorder().reports[1].id, 7);

    // The class has CS_DBLCLKS, yet a double click sends no further report.
    SendMessageA(panel, WM_LBUTTONDBLCLK, MK_LBUTTON, Point(2, 2));
    EXPECT_EQ(ParentRecorder().reports.size(), 2u);

    // A WM_NOTIFY carrying a header is answered with 1, and one with a null lParam with 0.
    NMHDR header{panel, 7, 0};
    EXPECT_EQ(SendMessageA(panel, WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&header)), 1);
    EXPECT_EQ(SendMessageA(panel, WM_NOTIFY, 7, 0), 0);
}

TEST_F(PanelTest, DerivedDescriptionKeepsItsBaseFieldsAndNoDescriptionKeepsThePanelInert) {
    CXButtonItem button;
    button.m_typeCode = CONTROL_PANEL; // made into a panel by the factory
    button.m_childId = 12;
    button.m_caption = "not a panel's";
    const RECT rect{0, 0, 30, 30};
    const HWND panel = Create(&button, &rect);
    ASSERT_NE(panel, nullptr);
    // The control keeps its own description as a plain CControlItem: the dynamic_cast fails, yet
    // the base field m_childId is carried over.
    const CControlItem* own = GetControlItem(panel);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(dynamic_cast<const CXButtonItem*>(own), nullptr);
    EXPECT_EQ(own->m_childId, 12);

    // Created without creation data, the panel has no description. PCM_SETPRESSED answers 0, and
    // neither a hit test nor a press sends anything to the parent.
    const HWND bare = CreateWindowExA(0, "PanelControl", nullptr, WS_CHILD, 0, 0, 20, 20, m_parent, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(SendMessageA(bare, PCM_SETPRESSED, 0, 1), 0);
    SendMessageA(bare, WM_NCHITTEST, 0, Point(2, 2));
    SendMessageA(bare, WM_LBUTTONDOWN, MK_LBUTTON, Point(2, 2));
    EXPECT_TRUE(ParentRecorder().reports.empty());
}

TEST_F(PanelTest, ClassesAreRegisteredOnceAndCanBeRegisteredAgainAfterRemoval) {
    // All four classes are expected to be registered with only CS_DBLCLKS and no background brush.
    const char* const names[] = {"PanelControl", "ContainerControl", "XButtonControl", "XBrushControl"};
    WNDCLASSEXA info{};
    info.cbSize = sizeof(info);
    for (const char* name : names) {
        ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), name, &info)) << name;
        EXPECT_EQ(info.style, static_cast<UINT>(CS_DBLCLKS)) << name;
        EXPECT_EQ(info.hbrBackground, nullptr) << name;
    }
    EXPECT_TRUE(RegisterControlClasses()); // already there
    // After removal none of the names resolves. Registering again brings them back, which leaves
    // the classes in place for the tests that follow.
    UnregisterControlClasses();
    for (const char* name : names)
        EXPECT_FALSE(GetClassInfoExA(GetModuleHandleA(nullptr), name, &info)) << name;
    EXPECT_TRUE(RegisterControlClasses());
    EXPECT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "PanelControl", &info));
}

} // namespace
