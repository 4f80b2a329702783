// test-screen: x24
// Panels made from the builders' descriptions as real windows: the drawing-tools panel lays out its buttons,
// reports tool and option clicks and passes Invert on; the colour panel binds its swatches, grid, buttons and
// colour editor; a whole editor built from its creation record loads its file and shows it in its strip.
#include "../TestUtil.h"
#include "../controls/ControlTestWindows.h"
#include "controls/ContainerLayout.h"
#include "controls/XBrushControl.h"
#include "controls/XDrawToolsControl.h"
#include "controls/XPickBrushControl.h"
#include "controls/XSliderControl.h"
#include "editor/ColorPanelBuilder.h"
#include "editor/DrawToolsBuilder.h"
#include "editor/EditImageBuilder.h"
#include "editor/EditImageControl.h"

#include <set>
#include <vector>

namespace {

using testwin::ParentRecorder;

// Fixture shared by the panel tests: it makes sure the image and editor window classes exist
// before any panel is created, and it offers a synchronous click plus two queries over what the
// parent recorder has collected from the panels' notifications.
class PanelWindowTest : public testwin::WindowTest {
  protected:
    void SetUp() override {
        // The base set-up runs first; the two ASSERTs then stop the test early, because the panels
        // create children of these classes and would otherwise fail to build.
        testwin::WindowTest::SetUp();
        ASSERT_TRUE(IsImageControlClassRegistered());
        ASSERT_TRUE(IsEditImageControlClassRegistered());
    }

    // A press and release at client point (2, 2). Adding 1 to the down message gives the matching
    // up message: WM_LBUTTONDOWN + 1 is WM_LBUTTONUP, and WM_RBUTTONDOWN + 1 is WM_RBUTTONUP.
    // SendMessageA is synchronous, so the control has handled both messages before Click returns.
    static void Click(HWND window, bool left = true) {
        ASSERT_NE(window, nullptr);
        const UINT down = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
        SendMessageA(window, down, left ? MK_LBUTTON : MK_RBUTTON, MAKELPARAM(2, 2));
        SendMessageA(window, down + 1, 0, MAKELPARAM(2, 2));
    }
    // Counts every report in the recorder with this code, including reports sent while the panel
    // was being created.
    static int Notified(int code) { return ParentRecorder().Count(code); }
    // Scans every report and keeps the id of the last WM_NOTIFY with the code, so a later match
    // overrides an earlier one; it returns -1 when there is none.
    static int LastNotifiedId(int code) {
        int id = -1;
        for (const auto& r : ParentRecorder().reports) {
            if (r.message == WM_NOTIFY && r.code == code)
                id = r.id;
        }
        return id;
    }
};

TEST_F(PanelWindowTest, DrawToolsPanelWorksAsBuilt) {
    CDrawToolsBoxLayout layout;
    CXDrawToolsItem item;
    BuildDrawToolsPanel(&item, &layout);
    const HWND box = Create(&item);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ("XDrawToolsControl", GetWindowClassName(box));

    // Sixteen buttons laid out in the tool group without overlapping.
    const HWND tools = FindChildWindowById(box, 50);
    // This is an ASSERT and not an EXPECT, so the loop below never asks for a child index that
    // does not exist.
    ASSERT_EQ(16, CountChildWindows(tools));
    RECT client{};
    GetClientRect(tools, &client);
    std::vector<RECT> places;
    // Each button must be 22 wide and lie inside the group's client area. It is compared with
    // every earlier button, so all pairs are checked once. Buttons that only share an edge do not
    // intersect, because a RECT's right and bottom edges are exclusive.
    for (int i = 0; i < 16; ++i) {
        RECT r{};
        ASSERT_TRUE(GetChildRectInParent(tools, GetChildByIndex(tools, i), &r));
        EXPECT_EQ(22, r.right - r.left);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom) << i;
        for (const RECT& other : places) {
            RECT overlap{};
            EXPECT_FALSE(IntersectRect(&overlap, &r, &other)) << i;
        }
        places.push_back(r);
    }

    EXPECT_EQ(6, SendMessageA(box, XDTM_GETTOOL, 0, 0));
    Click(FindChildWindowById(tools, 109)); // Rectangle
    EXPECT_EQ(1, Notified(XDTN_TOOLCHANGED));
    EXPECT_EQ(10, SendMessageA(box, XDTM_GETTOOL, 0, 0));
    std::set<int> shown;
    // After Rectangle is chosen, only groups 53 and 54 among the option groups 51 to 56 may be
    // visible.
    for (int id : {51, 52, 53, 54, 55, 56}) {
        if (IsWindowVisible(FindChildWindowById(box, id)))
            shown.insert(id);
    }
    EXPECT_EQ((std::set<int>{53, 54}), shown);

    Click(FindChildWindowById(FindChildWindowById(box, 53), 183)); // 4 pixel
    EXPECT_EQ(1, Notified(XDTN_LINEWIDTHCHANGED));
    EXPECT_EQ(4, SendMessageA(box, XDTM_GETLINEWIDTH, 0, 0));
    Click(FindChildWindowById(FindChildWindowById(box, 54), 187)); // Filled Rectangle
    EXPECT_EQ(2, SendMessageA(box, XDTM_GETRECTSTYLE, 0, 0));

    // Invert selects no tool: the click is passed on with the button's id.
    Click(FindChildWindowById(tools, 115));
    // The tool stays 10 after Invert, which shows the click went to the parent and selected
    // nothing.
    EXPECT_EQ(115, LastNotifiedId(XCN_LBUTTONDOWN));
    EXPECT_EQ(10, SendMessageA(box, XDTM_GETTOOL, 0, 0));

    Click(FindChildWindowById(tools, 105)); // Brush shows the brush tips
    EXPECT_TRUE(IsWindowVisible(FindChildWindowById(box, 51)));
    Click(FindChildWindowById(FindChildWindowById(box, 51), 157)); // Circle (extra large)
    EXPECT_EQ(1, Notified(XDTN_BRUSHSHAPECHANGED));
    EXPECT_EQ(7, SendMessageA(box, XDTM_GETBRUSHSHAPE, 0, 0));
}

TEST_F(PanelWindowTest, ColorPanelWorksAsBuilt) {
    CColorBoxParams params;
    CXPickBrushItem item(1); // sixteen standard colours
    BuildPickBrushPanel(&item, &params);
    const HWND box = Create(&item);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ("XPickBrushControl", GetWindowClassName(box));
    // The message's result is read as a pointer to the brush. A null result gives CLR_INVALID, so
    // the comparison fails instead of dereferencing null.
    const auto colorOf = [box](UINT message) {
        const auto* brush = reinterpret_cast<const CBrushSpec*>(SendMessageA(box, message, 0, 0));
        return brush ? brush->GetColor() : CLR_INVALID;
    };
    EXPECT_EQ(RGB(0, 0, 0), colorOf(XPBM_GETFOREBRUSH));
    EXPECT_EQ(RGB(255, 255, 255), colorOf(XPBM_GETBACKBRUSH));

    const HWND grid = FindChildWindowById(box, 78);
    ASSERT_EQ(16, CountChildWindows(grid));
    const auto cellColor = [grid](int i) {
        return static_cast<COLORREF>(SendMessageA(GetChildByIndex(grid, i), XBRM_GETCOLOR, 0, 0));
    };
    const COLORREF fore = cellColor(5), back = cellColor(13);
    // The two cells must differ, or the fore and back checks below could pass without telling the
    // brushes apart.
    ASSERT_NE(fore, back);
    // The counts now include only what the click below reports.
    ParentRecorder().reports.clear(); // what the box reported while it was made
    Click(GetChildByIndex(grid, 5));
    EXPECT_GE(Notified(XPBN_FORECHANGED), 1);
    EXPECT_EQ(fore, colorOf(XPBM_GETFOREBRUSH));
    const HWND editor = FindChildWindowById(box, 85);
    EXPECT_EQ("PickClrSliderControl", GetWindowClassName(editor));
    // The editor's slider 231 shows the red component of the colour just picked.
    EXPECT_EQ(GetRValue(fore), SendMessageA(FindChildWindowById(editor, 231), XSLM_GETVALUE, 0, 0));
    EXPECT_EQ("XSliderControl", GetWindowClassName(FindChildWindowById(editor, 236)));

    // A right press on a cell sets the back brush and leaves the fore brush alone.
    Click(GetChildByIndex(grid, 13), false);
    EXPECT_EQ(back, colorOf(XPBM_GETBACKBRUSH));

    // The palette buttons ask the owner to act.
    Click(FindChildWindowById(FindChildWindowById(box, 70), 72));
    EXPECT_EQ(1, Notified(XPBN_SAVEPALETTE));
}

TEST_F(PanelWindowTest, EditorBuiltFromItsRecordLoadsItsFile) {
    CXEditImageCreateParams params;
    params.name = TestDataPath("image/files/icotool-depths.ico");
    CXEditImageItem item;
    BuildEditImagePanel(&item, &params);
    const RECT whole{0, 0, 640, 540};
    item.SetRect(&whole);
    // The item's rect and the window's rect are both the 640 x 540 area.
    const HWND editor = Create(&item, &whole);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(1, SendMessageA(editor, XEIM_HASCANVAS, 0, 0));
    const int formats = static_cast<int>(SendMessageA(editor, XEIM_GETFORMATCOUNT, 0, 0));
    EXPECT_GT(formats, 1);
    const struct {
        int id;
        const char* className;
    } children[] = {
        {300, "XThumbnailsControl"}, {301, "ContainerControl"}, {302, "XDrawToolsControl"}, {303, "XPickBrushControl"}};
    for (const auto& c : children)
        EXPECT_EQ(c.className, GetWindowClassName(FindChildWindowById(editor, c.id))) << c.id;
    const HWND strip = FindChildWindowById(editor, 300);
    EXPECT_EQ(formats, CountChildWindows(strip));
    const HWND canvas = FindChildWindowById(FindChildWindowById(editor, 301), 400);
    EXPECT_EQ("XImageControl", GetWindowClassName(canvas));
    EXPECT_EQ(9, SendMessageA(editor, XEIM_GETZOOM, 0, 0));

    // A tool chosen in the editor's own panel reaches its canvas.
    Click(FindChildWindowById(FindChildWindowById(FindChildWindowById(editor, 302), 50), 110)); // Ellipse
    EXPECT_EQ(12, SendMessageA(editor, XEIM_GETTOOL, 0, 0));

    // Without children the editor has no canvas to relay to.
    CXEditImageCreateParams none;
    // The chained assignment sets all four flags to 0.
    none.showCanvas = none.showThumbnails = none.showDrawTools = none.showColorPanel = 0;
    CXEditImageItem bare;
    BuildEditImagePanel(&bare, &none);
    const HWND empty = Create(&bare, &whole);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(0, SendMessageA(empty, XEIM_HASCANVAS, 0, 0));
    // With every part turned off, the editor window has no child windows at all.
    EXPECT_EQ(nullptr, GetWindow(empty, GW_CHILD));
}

} // namespace
