// test-screen: x24
// The drawing-tools box: the selected button of each group, the option groups each tool shows, momentary
// tools handing back to the last drawing tool, values refused by their group, the notifications of clicks
// (and none for values set by message), missing groups, painting around the children and its GDI objects.
#include "tests/controls/ControlCanvas.h"
#include "tests/controls/ControlTestWindows.h"
#include "tests/image/GdiTracker.h"

#include "controls/ContainerControl.h"
#include "controls/ControlItems.h"
#include "controls/XButtonControl.h"
#include "controls/XDrawToolsControl.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using testwin::ParentRecorder;
using testwin::WindowTest;

// The control id of the box; notifications must carry it.
constexpr int kBox = 302;
// The option groups only; 50, the tool group, is always shown and is checked apart.
constexpr int kOptionGroups[] = {51, 52, 53, 54, 55, 56};

// Button ids: group * 100 + value (tool 0 is the Invert command button).
int ButtonId(int group, int value) { return group * 100 + value; }

// Lays buttons out six to a row with an 18-pixel pitch and a 16-pixel size. For example, slot 7 is
// column 1, row 1: (18, 18, 34, 34).
CXButtonItem* Button(int group, int value, int slot) {
    auto* item = new CXButtonItem;
    item->m_childId = ButtonId(group, value);
    item->m_value = value;
    const RECT rect{(slot % 6) * 18, (slot / 6) * 18, (slot % 6) * 18 + 16, (slot / 6) * 18 + 16};
    item->SetRect(&rect);
    return item;
}

// Wraps the item in a child entry and appends it, so children are created in the order they are
// appended.
void Append(CContainerItem& container, CControlItem* item) {
    auto* entry = new CChildItemEntry;
    entry->m_item = item;
    container.m_children.push_back(entry);
}

// Slots follow the order of values. So in group 50 the Invert button, listed last, lands in slot
// 16 at (72, 36).
CContainerItem* Group(int id, RECT rect, const std::vector<int>& values) {
    auto* group = new CContainerItem;
    group->m_childId = id;
    group->SetRect(&rect);
    for (size_t i = 0; i < values.size(); ++i)
        Append(*group, Button(id, values[i], static_cast<int>(i)));
    return group;
}

// The editor's layout: tools above, the option groups sharing the area below; box face green.
void AddGroups(CXDrawToolsItem& box, const std::set<int>& leaveOut = {}) {
    // Groups 51 and 52 share one area, and groups 54, 55 and 56 another at y 120..136, with 53
    // below them. The box alone decides which are visible. leaveOut drops groups to test a box
    // that lacks them.
    const std::vector<int> tools = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0};
    const struct {
        int id;
        RECT rect;
        std::vector<int> values;
    } groups[] = {
        {50, {1, 1, 111, 110}, tools},
        {51, {2, 120, 110, 198}, {0, 1, 2, 3}},
        {52, {2, 120, 110, 198}, {1, 2}},
        {54, {2, 120, 110, 136}, {0, 1, 2, 3, 4}},
        {55, {2, 120, 110, 136}, {0, 1, 2, 3, 4}},
        {56, {2, 120, 110, 136}, {0, 1, 2, 3, 4}},
        {53, {2, 136, 110, 210}, {1, 2, 3, 4, 5}},
    };
    for (const auto& g : groups) {
        if (leaveOut.count(g.id) == 0)
            Append(box, Group(g.id, g.rect, g.values));
    }
}

void Dress(CXDrawToolsItem& box) {
    box.m_childId = kBox;
    const RECT rect{0, 0, 112, 212};
    box.SetRect(&rect);
    // Face green RGB(0, 128, 0), read back as 0x008000 in the paint test.
    box.m_brushes[0]->SetLogBrush(RGB(0, 128, 0), BS_SOLID, 0);
}

class DrawToolsTest : public WindowTest {
protected:
    HWND MakeBox(CXDrawToolsItem& item) {
        Dress(item);
        // m_box is kept so that the lookup helpers below search this box.
        m_box = Create(&item);
        return m_box;
    }
    HWND MakeBox(const std::set<int>& leaveOut = {}) {
        CXDrawToolsItem item;
        AddGroups(item, leaveOut);
        return MakeBox(item);
    }

    HWND GroupWindow(int id) const { return FindChildWindowById(m_box, id); }
    HWND ButtonOf(int group, int value) const { return FindChildWindowById(GroupWindow(group), ButtonId(group, value)); }
    // Every XDTM message used here takes its argument in lParam, with wParam 0.
    LRESULT Send(UINT message, LPARAM lParam = 0) const { return SendMessageA(m_box, message, 0, lParam); }

    // The value of the group's selected button, -1 when none is selected.
    int SelectedValue(int group) const {
        // Also checks that the selected child's description is pressed, so selection and pressed
        // state agree.
        const HWND selected = GetSelectedChild(GroupWindow(group));
        if (!selected)
            return -1;
        EXPECT_EQ(GetControlItem(selected)->m_pressed, 1) << "group " << group;
        return GetControlValue(selected);
    }

    std::set<int> VisibleOptionGroups() const {
        std::set<int> shown;
        for (int id : kOptionGroups) {
            if (IsWindowVisible(GroupWindow(id)))
                shown.insert(id);
        }
        return shown;
    }

    void Click(int group, int value, UINT message = WM_LBUTTONDOWN) const {
        const HWND button = ButtonOf(group, value);
        ASSERT_NE(button, nullptr) << group << "/" << value;
        // message + 1 is the matching button-up message for both the left and the right button.
        // (2, 2) lies inside the 16-pixel button.
        SendMessageA(button, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, MAKELPARAM(2, 2));
        SendMessageA(button, message + 1, 0, MAKELPARAM(2, 2));
    }

    // Keeps only WM_NOTIFY reports; WM_COMMAND and other reports are dropped.
    std::vector<testwin::Report> Notices() const {
        std::vector<testwin::Report> out;
        for (const auto& r : ParentRecorder().reports) {
            if (r.message == WM_NOTIFY)
                out.push_back(r);
        }
        return out;
    }

    HWND m_box = nullptr;
};

TEST_F(DrawToolsTest, DefaultValuesSelectTheirButtonsAndThePencilShowsNoOptions) {
    ASSERT_NE(MakeBox(), nullptr);
    // The default tool is 6, which is also the default last drawing tool. Tool 6 shows no option
    // group.
    EXPECT_EQ(Send(XDTM_GETTOOL), 6);
    EXPECT_EQ(Send(XDTM_GETLASTDRAWTOOL), 6);
    EXPECT_EQ(SelectedValue(50), 6);
    EXPECT_TRUE(VisibleOptionGroups().empty());
    EXPECT_TRUE(IsWindowVisible(GroupWindow(50)));

    const struct {
        UINT get;
        int group;
        int value;
    } defaults[] = {{XDTM_GETBRUSHSHAPE, 51, 0}, {XDTM_GETBKMODE, 52, 1}, {XDTM_GETLINEWIDTH, 53, 1},
                    {XDTM_GETRECTSTYLE, 54, 0},  {XDTM_GETELLIPSESTYLE, 55, 0}, {XDTM_GETROUNDRECTSTYLE, 56, 0}};
    for (const auto& d : defaults) {
        EXPECT_EQ(Send(d.get), d.value) << d.group;
        EXPECT_EQ(SelectedValue(d.group), d.value) << d.group;
    }
    // Defaults applied at creation send no notification.
    EXPECT_TRUE(Notices().empty());
}

TEST_F(DrawToolsTest, DescriptionValuesAreAppliedAtCreation) {
    CXDrawToolsItem item;
    AddGroups(item);
    item.m_tool = 12;
    item.m_lineWidth = 4;
    item.m_ellipseStyle = 3;
    item.m_backgroundMode = 7; // no button: refused, the value stays in the description
    ASSERT_NE(MakeBox(item), nullptr);
    EXPECT_EQ(Send(XDTM_GETTOOL), 12);
    EXPECT_EQ(SelectedValue(50), 12);
    EXPECT_EQ(Send(XDTM_GETLINEWIDTH), 4);
    EXPECT_EQ(SelectedValue(53), 4);
    EXPECT_EQ(SelectedValue(55), 3);
    EXPECT_EQ(SelectedValue(52), -1);
    // Tool 12 shows the line widths (53) and the ellipse styles (55).
    EXPECT_EQ(VisibleOptionGroups(), (std::set<int>{53, 55}));
}

TEST_F(DrawToolsTest, EachToolShowsItsOptionGroupsOnly) {
    ASSERT_NE(MakeBox(), nullptr);
    // Tool-to-option-group table. Setting a tool by message shows its groups but sends no
    // notification.
    const struct {
        int tool;
        std::set<int> shown;
    } cases[] = {
        {1, {52}},     {2, {51}},     {3, {51}},     {4, {}},   {5, {}},   {6, {}},       {7, {51}},
        {8, {52}},     {9, {53}},     {10, {53, 54}}, {11, {53, 56}}, {12, {53, 55}}, {13, {}}, {14, {}},
        {15, {}},      {16, {}},      {0, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Send(XDTM_SETTOOL, c.tool), 1) << c.tool;
        EXPECT_EQ(Send(XDTM_GETTOOL), c.tool);
        EXPECT_EQ(VisibleOptionGroups(), c.shown) << "tool " << c.tool;
        EXPECT_TRUE(IsWindowVisible(GroupWindow(50)));
    }
    EXPECT_TRUE(Notices().empty());
}

TEST_F(DrawToolsTest, MomentaryToolsHandBackToTheLastDrawingTool) {
    ASSERT_NE(MakeBox(), nullptr);
    // -1 and 17 check values outside the tool numbers; only 4, 8 and 13..16 are momentary.
    for (int tool = -1; tool <= 17; ++tool) {
        const bool momentary = tool == 4 || tool == 8 || tool == 13 || tool == 14 || tool == 15 || tool == 16;
        EXPECT_EQ(Send(XDTM_ISMOMENTARYTOOL, tool), momentary ? 1 : 0) << tool;
    }
    // The question needs no record.
    const HWND bare = CreateWindowExA(0, "XDrawToolsControl", nullptr, WS_CHILD, 0, 0, 10, 10, m_parent, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(bare, nullptr);
    // The momentary question is answered from the tool number alone, while GETTOOL without a
    // description answers 0.
    EXPECT_EQ(SendMessageA(bare, XDTM_ISMOMENTARYTOOL, 0, 4), 1);
    EXPECT_EQ(SendMessageA(bare, XDTM_GETTOOL, 0, 0), 0);

    for (int tool : {4, 8, 13, 14, 15, 16}) {
        // Tool 10 first, so it becomes the last drawing tool; a momentary tool does not replace
        // it.
        ASSERT_EQ(Send(XDTM_SETTOOL, 10), 1);
        ASSERT_EQ(Send(XDTM_SETTOOL, tool), 1);
        EXPECT_EQ(Send(XDTM_GETTOOL), tool);
        EXPECT_EQ(SelectedValue(50), tool);
        EXPECT_EQ(Send(XDTM_GETLASTDRAWTOOL), 10) << tool;
        // What the main frame does once the tool has acted.
        const int current = static_cast<int>(Send(XDTM_GETTOOL));
        if (Send(XDTM_ISMOMENTARYTOOL, current))
            Send(XDTM_SETTOOL, Send(XDTM_GETLASTDRAWTOOL));
        EXPECT_EQ(Send(XDTM_GETTOOL), 10);
        EXPECT_EQ(SelectedValue(50), 10);
        // Back on tool 10, its groups 53 and 54 show again.
        EXPECT_EQ(VisibleOptionGroups(), (std::set<int>{53, 54}));
    }
}

TEST_F(DrawToolsTest, AToolNoButtonCarriesIsStoredWithNoButtonSelected) {
    ASSERT_NE(MakeBox(), nullptr);
    // The tool is accepted even with no button, and no group is shown for it.
    EXPECT_EQ(Send(XDTM_SETTOOL, 40), 1);
    EXPECT_EQ(Send(XDTM_GETTOOL), 40);
    EXPECT_EQ(GetSelectedChild(GroupWindow(50)), nullptr);
    // The previously selected button, 6, is released.
    EXPECT_EQ(GetControlItem(ButtonOf(50, 6))->m_pressed, 0);
    EXPECT_TRUE(VisibleOptionGroups().empty());
}

TEST_F(DrawToolsTest, OptionValuesNoButtonCarriesAreRefused) {
    ASSERT_NE(MakeBox(), nullptr);
    const struct {
        UINT set;
        UINT get;
        int group;
        int good;
        int bad;
    } cases[] = {
        {XDTM_SETBRUSHSHAPE, XDTM_GETBRUSHSHAPE, 51, 3, 16},
        {XDTM_SETBKMODE, XDTM_GETBKMODE, 52, 2, 0},
        {XDTM_SETLINEWIDTH, XDTM_GETLINEWIDTH, 53, 5, 6},
        {XDTM_SETRECTSTYLE, XDTM_GETRECTSTYLE, 54, 4, -1},
        {XDTM_SETELLIPSESTYLE, XDTM_GETELLIPSESTYLE, 55, 2, 5},
        {XDTM_SETROUNDRECTSTYLE, XDTM_GETROUNDRECTSTYLE, 56, 1, 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Send(c.set, c.good), 1) << c.group;
        EXPECT_EQ(Send(c.get), c.good) << c.group;
        EXPECT_EQ(SelectedValue(c.group), c.good) << c.group;
        EXPECT_EQ(Send(c.set, c.bad), 0) << c.group;
        EXPECT_EQ(Send(c.get), c.good) << c.group;
        EXPECT_EQ(SelectedValue(c.group), c.good) << c.group;
    }
    // The line width keeps the low byte only.
    EXPECT_EQ(Send(XDTM_SETLINEWIDTH, 257), 1);
    EXPECT_EQ(Send(XDTM_GETLINEWIDTH), 1);
    EXPECT_EQ(SelectedValue(53), 1);
    EXPECT_TRUE(Notices().empty());
}

// The brush-shape buttons have no bitmap here: one of them answers with an image list of the test's own.
HIMAGELIST g_shapeList = nullptr;
WNDPROC g_buttonProc = nullptr;
LRESULT CALLBACK ShapeButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == XBTM_GETIMAGELIST)
        return reinterpret_cast<LRESULT>(g_shapeList);
    return CallWindowProcA(g_buttonProc, window, message, wParam, lParam);
}

// Each click yields exactly one WM_NOTIFY, sent from the box with the box's id and the group's
// code. After the brush-shape click, the box hands out the selected shape button's image list.
TEST_F(DrawToolsTest, ClicksStoreSelectAndNotifyOncePerGroup) {
    ASSERT_NE(MakeBox(), nullptr);
    g_shapeList = ImageList_Create(8, 8, ILC_COLOR24, 1, 1);
    ASSERT_NE(g_shapeList, nullptr);
    const HWND shape2 = ButtonOf(51, 2);
    g_buttonProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(shape2, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ShapeButtonProc)));

    const struct {
        int group;
        int value;
        UINT get;
        int code;
    } cases[] = {
        {50, 7, XDTM_GETTOOL, XDTN_TOOLCHANGED},
        {51, 2, XDTM_GETBRUSHSHAPE, XDTN_BRUSHSHAPECHANGED},
        {50, 1, XDTM_GETTOOL, XDTN_TOOLCHANGED},
        {52, 2, XDTM_GETBKMODE, XDTN_BKMODECHANGED},
        {50, 10, XDTM_GETTOOL, XDTN_TOOLCHANGED},
        {53, 3, XDTM_GETLINEWIDTH, XDTN_LINEWIDTHCHANGED},
        {54, 1, XDTM_GETRECTSTYLE, XDTN_RECTSTYLECHANGED},
        {55, 4, XDTM_GETELLIPSESTYLE, XDTN_ELLIPSESTYLECHANGED},
        {56, 2, XDTM_GETROUNDRECTSTYLE, XDTN_ROUNDRECTSTYLECHANGED},
    };
    for (const auto& c : cases) {
        ParentRecorder().reports.clear();
        Click(c.group, c.value);
        const auto notices = Notices();
        ASSERT_EQ(notices.size(), 1u) << c.group << "/" << c.value;
        EXPECT_EQ(notices[0].code, c.code);
        EXPECT_EQ(notices[0].from, m_box);
        EXPECT_EQ(notices[0].id, kBox);
        EXPECT_EQ(Send(c.get), c.value);
        EXPECT_EQ(SelectedValue(c.group), c.value);
        if (c.group == 51) {
            EXPECT_EQ(Send(XDTM_GETBRUSHIMAGELIST), reinterpret_cast<LRESULT>(g_shapeList));
        }
    }
    // The last tool clicked, 10, decides which option groups show.
    EXPECT_EQ(VisibleOptionGroups(), (std::set<int>{53, 54}));
    // The old procedure is put back before the list is destroyed, so the button never hands out a
    // destroyed list.
    SetWindowLongPtrA(shape2, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_buttonProc));
    ImageList_Destroy(g_shapeList);
}

TEST_F(DrawToolsTest, TheCommandAmongTheToolsReachesTheParentAndTheLastToolComesBack) {
    ASSERT_NE(MakeBox(), nullptr);
    Click(50, 12);
    // 4 is momentary, so the last drawing tool stays 12.
    Click(50, 4); // momentary: not the last drawing tool
    ParentRecorder().reports.clear();
    const HWND invert = ButtonOf(50, 0);
    Click(50, 0);
    const auto notices = Notices();
    // The Invert press passes through as XCN_LBUTTONDOWN from the Invert button, followed by a
    // tool change back to 12. The Invert button is not left pressed.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].code, XCN_LBUTTONDOWN);
    EXPECT_EQ(notices[0].from, invert);
    EXPECT_EQ(notices[1].code, XDTN_TOOLCHANGED);
    EXPECT_EQ(Send(XDTM_GETTOOL), 12);
    EXPECT_EQ(SelectedValue(50), 12);
    EXPECT_EQ(GetControlItem(invert)->m_pressed, 0);

    // A right press on any button is passed on with the button as sender.
    ParentRecorder().reports.clear();
    Click(53, 2, WM_RBUTTONDOWN);
    ASSERT_EQ(ParentRecorder().Count(XCN_RBUTTONDOWN), 1);
    EXPECT_EQ(Notices()[0].from, ButtonOf(53, 2));
    // A right press does not select; the line width keeps its default, 1.
    EXPECT_EQ(Send(XDTM_GETLINEWIDTH), 1);
}

TEST_F(DrawToolsTest, MissingOrForeignGroupsAnswerDefaultsAndRefuseValues) {
    CXDrawToolsItem item;
    // Groups 50 and 52 are left out, and a plain control takes 52's id. Queries answer defaults
    // and sets are refused, while group 53 still takes the description's width 3.
    AddGroups(item, {50, 52});
    auto* panel = new CControlItem; // a panel in the place of group 52 is no group
    panel->m_childId = 52;
    const RECT rect{2, 120, 110, 198};
    panel->SetRect(&rect);
    Append(item, panel);
    item.m_lineWidth = 3;
    ASSERT_NE(MakeBox(item), nullptr);
    EXPECT_EQ(Send(XDTM_GETBKMODE), 1);
    EXPECT_EQ(Send(XDTM_SETBKMODE, 2), 0);
    EXPECT_EQ(Send(XDTM_GETTOOL), 0);
    EXPECT_EQ(Send(XDTM_SETTOOL, 10), 0);
    EXPECT_EQ(Send(XDTM_GETLASTDRAWTOOL), 0);
    EXPECT_EQ(Send(XDTM_GETLINEWIDTH), 3);

    // A new description leaves the windows but forgets the groups until the box is made again.
    CXDrawToolsItem other;
    EXPECT_NE(Send(XCM_SETITEM, reinterpret_cast<LPARAM>(&other)), 0);
    // After the new description, the width reads the new description's default and sets are
    // refused.
    EXPECT_EQ(Send(XDTM_GETLINEWIDTH), 1);
    EXPECT_EQ(Send(XDTM_SETLINEWIDTH, 2), 0);
    EXPECT_EQ(Send(XDTM_GETBRUSHIMAGELIST), 0);
    // A null description is refused with 0.
    EXPECT_EQ(Send(XCM_SETITEM, 0), 0);
}

TEST_F(DrawToolsTest, AMirroringBoxGivesItsStateToEveryDescendant) {
    CXDrawToolsItem item;
    AddGroups(item);
    item.m_mirrorState = 1;
    ASSERT_NE(MakeBox(item), nullptr);
    // (50, 115) lies between the tool group (ending at 110) and the option area (starting at 120),
    // so the press lands on the box face.
    SendMessageA(m_box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 115));
    EXPECT_EQ(GetControlState(m_box), STATE_PRESSED);
    // Group 53 is hidden under tool 6 and still takes the state.
    EXPECT_EQ(GetControlState(GroupWindow(53)), STATE_PRESSED);
    EXPECT_EQ(GetControlState(ButtonOf(50, 9)), STATE_PRESSED);
}

TEST_F(DrawToolsTest, PaintsItsFaceOnlyOutsideVisibleChildrenAndFreesWhatItMakes) {
    GdiTracker tracker;
    {
        ASSERT_NE(MakeBox(), nullptr);
        // Tool 9 shows only group 53. Groups 54..56 stay hidden in the area at y 120..136.
        Send(XDTM_SETTOOL, 9); // only the line widths below the tools
        testwin::PaintedCanvas canvas(m_box, PaintXDrawToolsControl);
        EXPECT_EQ(canvas.At(50, 50), testwin::kUnpainted);  // the tool group
        EXPECT_EQ(canvas.At(50, 170), testwin::kUnpainted); // the line widths
        // Hidden children do not keep the face from being painted; only visible ones leave their
        // area unpainted.
        EXPECT_EQ(canvas.At(50, 125), 0x008000u);           // hidden style groups
        EXPECT_EQ(canvas.At(50, 115), 0x008000u);           // between the groups
        // The box is destroyed inside the scope, before the tracker checks for leaks.
        UpdateWindow(m_box);
        DestroyWindow(m_box);
    }
    EXPECT_EQ(tracker.Leaked(), "");
}

} // namespace
