// test-screen: x24
// The main frame's tool boxes: made with their controls and captions, shown and hidden from the View menu,
// their layout kept in the registry between runs, and the colour box's swatches kept in the swatch file.
#include "app/ChildFrame.h"
#include "app/SettingsRecords.h"
#include "app/SettingsStore.h"
#include "controls/ToolCodes.h"
#include "controls/XDrawToolsControl.h"
#include "controls/XPickBrushControl.h"
#include "editor/EditImageControl.h"
#include "framework/FileDlg.h"
#include "image/DibLayout.h"
#include "image/DrawSpecs.h"
#include "image/ImageFormat.h"
#include "image/PaletteFile.h"

#include "tests/TestUtil.h"
#include "tests/app/MainFrameFixture.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/ProductKeyGuard.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string WindowText(HWND window) {
    char text[128] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

class ToolBoxesTest : public MainFrameFixture {
  protected:
    void SetUp() override {
        ProductKeyGuard::Clean();
        DeleteFileA(SwatchFile().c_str());
        MainFrameFixture::SetUp();
    }
    void TearDown() override {
        MainFrameFixture::TearDown();
        DeleteFileA(SwatchFile().c_str());
        ProductKeyGuard::Clean();
    }
    static std::string SwatchFile() { return CEditorApp::GetModuleFolder() + "\\DefClrSwatches.pal"; }

    void Close() {
        SendMessageA(m_frame->m_hWnd, WM_CLOSE, 0, 0);
        Pump();
    }
    // A fresh frame, as at the next start of the program.
    void Restart() {
        if (m_app->m_pMainWnd)
            m_app->m_pMainWnd->DestroyWindow();
        Pump();
        m_app.reset();
        MainFrameFixture::SetUp();
    }
    // The colour box's swatches as it writes them to the swatch file.
    ColorList BoxSwatches() {
        const std::string copy = CEditorApp::GetModuleFolder() + "\\swatch-check.pal";
        ColorList list;
        EXPECT_EQ(0,
                  SendMessageA(m_frame->m_colorBoxWnd, XPBM_WRITESWATCHES, 0, reinterpret_cast<LPARAM>(copy.c_str())));
        EXPECT_EQ(0, ReadPaletteFile(copy.c_str(), &list, true));
        DeleteFileA(copy.c_str());
        return list;
    }
    // The check the View menu's update gives the command.
    int CheckOf(UINT id) {
        int check = -1;
        EXPECT_TRUE(m_frame->QueryCommand(id, &check));
        return check;
    }
    RECT ScreenRect(HWND window) {
        RECT rect = {};
        GetWindowRect(window, &rect);
        return rect;
    }
};

// The boxes docked on the right, from the top down, in the right dock bar's client coordinates.
std::vector<RECT> DockedRects(CMainFrame& frame) {
    std::vector<RECT> rects;
    CDockBar* dock = frame.GetDockBar(kBarAlignRight);
    for (CToolBoxBar* box : {&frame.GetDrawToolsBox(), &frame.GetColorBox()}) {
        if (!dock || box->m_dockBar != dock || !box->IsVisible())
            continue;
        RECT rect = {};
        GetWindowRect(box->m_hWnd, &rect);
        MapWindowPoints(nullptr, dock->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        rects.push_back(rect);
    }
    std::sort(rects.begin(), rects.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
    return rects;
}

// The docked boxes stand one below the other from the top of their column: none covers another, and no gap
// is left above or between them.
std::string PackingFault(CMainFrame& frame) {
    int bottom = 0;
    std::string fault;
    for (const RECT& rect : DockedRects(frame)) {
        if (rect.top != bottom)
            fault += "box at " + std::to_string(rect.top) + " where " + std::to_string(bottom) + " was expected; ";
        bottom = rect.bottom;
    }
    return fault;
}

TEST_F(ToolBoxesTest, BoxesComeUpDockedRightWithTheirControlsAndCaptions) {
    CToolBoxBar& tools = m_frame->GetDrawToolsBox();
    CToolBoxBar& colors = m_frame->GetColorBox();
    ASSERT_TRUE(tools.m_hWnd && colors.m_hWnd);
    EXPECT_EQ("Drawing Tools", WindowText(tools.m_hWnd));
    EXPECT_EQ("Color", WindowText(colors.m_hWnd));
    EXPECT_TRUE(HasVisibleStyle(tools.m_hWnd));
    EXPECT_TRUE(HasVisibleStyle(colors.m_hWnd));

    ASSERT_NE(nullptr, m_frame->m_drawToolsWnd);
    ASSERT_NE(nullptr, m_frame->m_colorBoxWnd);
    EXPECT_EQ("XDrawToolsControl", ClassOf(m_frame->m_drawToolsWnd));
    EXPECT_EQ("XPickBrushControl", ClassOf(m_frame->m_colorBoxWnd));
    EXPECT_EQ(tools.m_hWnd, GetParent(m_frame->m_drawToolsWnd));
    EXPECT_EQ(colors.m_hWnd, GetParent(m_frame->m_colorBoxWnd));
    EXPECT_EQ(m_frame->m_drawToolsWnd, m_app->GetDrawToolsWnd());
    EXPECT_EQ(m_frame->m_colorBoxWnd, m_app->GetColorBoxWnd());

    // Without a stored layout both sit on the right, Color below Drawing Tools, and the client window
    // ends where they begin.
    ASSERT_TRUE(tools.IsDocked() && colors.IsDocked());
    EXPECT_EQ(kBarAlignRight, tools.m_dockBar->GetSide());
    EXPECT_EQ(kBarAlignRight, colors.m_dockBar->GetSide());
    const RECT toolsRect = ScreenRect(tools.m_hWnd), colorRect = ScreenRect(colors.m_hWnd);
    EXPECT_GE(colorRect.top, toolsRect.bottom);
    const RECT client = ScreenRect(m_frame->m_hWndMDIClient);
    EXPECT_LE(client.right, toolsRect.left);
    // The control covers the box's middle.
    const RECT control = ScreenRect(m_frame->m_drawToolsWnd);
    EXPECT_EQ(112, control.right - control.left);
    EXPECT_TRUE(control.left >= toolsRect.left && control.right <= toolsRect.right);
    EXPECT_TRUE(control.top >= toolsRect.top && control.bottom <= toolsRect.bottom);
}

TEST_F(ToolBoxesTest, DialogBarTakesBothBoxControlsOnlyOnceItHasAWindow) {
    CCvDialogBar& bar = m_frame->GetDialogBar();
    ASSERT_EQ(nullptr, bar.m_hWnd);
    m_frame->LayoutDialogBar();
    EXPECT_FALSE(m_frame->CreateBoxControlsInDialogBar());
    EXPECT_EQ(m_frame->GetColorBox().m_hWnd, GetParent(m_frame->m_colorBoxWnd));

    const char* cls = CWnd::RegisterClassOnce("DialogBarTestClass", 0, nullptr, nullptr);
    ASSERT_TRUE(bar.Create(0, cls, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 150, 700, m_frame->m_hWnd, nullptr));
    ASSERT_TRUE(m_frame->CreateBoxControlsInDialogBar());
    RECT client = {};
    GetClientRect(bar.m_hWnd, &client);
    const RECT tools = ScreenRect(m_frame->m_drawToolsWnd), colors = ScreenRect(m_frame->m_colorBoxWnd);
    EXPECT_EQ(bar.m_hWnd, GetParent(m_frame->m_drawToolsWnd));
    EXPECT_EQ(bar.m_hWnd, GetParent(m_frame->m_colorBoxWnd));
    EXPECT_EQ(tools.bottom, colors.top);
    EXPECT_EQ(150, colors.right - colors.left);
    POINT end = {0, colors.bottom};
    ScreenToClient(bar.m_hWnd, &end);
    EXPECT_EQ(client.bottom - 2, end.y);

    // The bar paints its controls like the boxes.
    EXPECT_EQ(reinterpret_cast<LRESULT>(bar.GetBackgroundBrush()),
              SendMessageA(bar.m_hWnd, WM_CTLCOLORSTATIC, 0, 0));
}

TEST_F(ToolBoxesTest, ViewCommandsHideAndShowEachBoxWithTheirChecks) {
    struct Case {
        UINT command;
        CToolBoxBar* box;
        CToolBoxBar* other;
    } cases[] = {{ID_TOGGLE_DRAW_TOOLS, &m_frame->GetDrawToolsBox(), &m_frame->GetColorBox()},
                 {ID_TOGGLE_COLOR_BOX, &m_frame->GetColorBox(), &m_frame->GetDrawToolsBox()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(1, CheckOf(c.command));
        const RECT before = ScreenRect(m_frame->m_hWndMDIClient);
        ASSERT_TRUE(m_frame->ExecuteCommand(c.command));
        EXPECT_FALSE(HasVisibleStyle(c.box->m_hWnd));
        EXPECT_TRUE(HasVisibleStyle(c.other->m_hWnd));
        EXPECT_EQ(0, CheckOf(c.command));
        ASSERT_TRUE(m_frame->ExecuteCommand(c.command));
        EXPECT_TRUE(HasVisibleStyle(c.box->m_hWnd));
        EXPECT_EQ(1, CheckOf(c.command));
        const RECT after = ScreenRect(m_frame->m_hWndMDIClient);
        EXPECT_EQ(before.right, after.right);
    }
    // With both hidden the client window takes the whole width.
    m_frame->ExecuteCommand(ID_TOGGLE_DRAW_TOOLS);
    m_frame->ExecuteCommand(ID_TOGGLE_COLOR_BOX);
    RECT frameClient = {};
    GetClientRect(m_frame->m_hWnd, &frameClient);
    RECT client = {};
    GetWindowRect(m_frame->m_hWndMDIClient, &client);
    EXPECT_EQ(frameClient.right - frameClient.left, client.right - client.left);
}

TEST_F(ToolBoxesTest, GripperFloatsABoxAndItsWindowDocksOrHidesIt) {
    CToolBoxBar& colors = m_frame->GetColorBox();
    ASSERT_TRUE(m_frame->DockControlBar(&colors, kBarAlignLeft));
    const RECT docked = ScreenRect(colors.m_hWnd);
    const RECT control = ScreenRect(m_frame->m_colorBoxWnd);
    // The gripper is the strip above the control.
    const LPARAM grip = MAKELPARAM(docked.left + 20, docked.top + 2);
    EXPECT_EQ(HTCAPTION, SendMessageA(colors.m_hWnd, WM_NCHITTEST, 0, grip));
    EXPECT_LE(docked.top + CToolBar::kGripperSize, control.top);

    SendMessageA(colors.m_hWnd, WM_NCLBUTTONDBLCLK, HTCAPTION, grip);
    ASSERT_TRUE(colors.IsFloating());
    EXPECT_FALSE(colors.IsDocked());
    const HWND floating = colors.m_miniFrame->m_hWnd;
    EXPECT_EQ("Color", WindowText(floating));
    EXPECT_EQ(floating, GetParent(colors.m_hWnd));
    EXPECT_TRUE(IsWindowVisible(floating));
    // Its notifications still reach the frame through the floating window.
    EXPECT_EQ(colors.m_hWnd, GetParent(m_frame->m_colorBoxWnd));
    EXPECT_EQ(1, CheckOf(ID_TOGGLE_COLOR_BOX));

    // Closing the floating window hides the box; the View command brings both back.
    SendMessageA(floating, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(floating));
    EXPECT_EQ(0, CheckOf(ID_TOGGLE_COLOR_BOX));
    m_frame->ExecuteCommand(ID_TOGGLE_COLOR_BOX);
    EXPECT_TRUE(IsWindowVisible(floating));
    EXPECT_TRUE(HasVisibleStyle(colors.m_hWnd));

    // A double click on its caption docks the box where it came from.
    SendMessageA(floating, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    Pump();
    EXPECT_FALSE(IsWindow(floating));
    ASSERT_TRUE(colors.IsDocked());
    EXPECT_EQ(kBarAlignLeft, colors.m_dockBar->GetSide());
    EXPECT_TRUE(HasVisibleStyle(colors.m_hWnd));
}

// Drawing Tools floated and docked again on the right, dropped at the top, inside the Color box or below it
// (the last two as the floating window's double click does): the docked boxes never cover each other, and a box
// dropped at the top stays on top.
TEST_F(ToolBoxesTest, RedockedBoxesNeverCoverEachOther) {
    CToolBoxBar& tools = m_frame->GetDrawToolsBox();
    CToolBoxBar& colors = m_frame->GetColorBox();
    const struct {
        const char* drop;
        int fromColorTop; // where the drop lands, from the top of the Color box; INT_MIN drops at the top
        bool useRect;
    } cases[] = {{"at the top", INT_MIN, true}, {"inside Color", 20, true}, {"double click", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drop);
        const RECT before = ScreenRect(tools.m_hWnd);
        ASSERT_TRUE(m_frame->FloatControlBar(&tools, {before.left - 300, before.top + 40}));
        Pump();
        const RECT colorRect = ScreenRect(colors.m_hWnd);
        RECT at = ScreenRect(tools.m_hWnd);
        const int top =
            c.fromColorTop == INT_MIN ? ScreenRect(colors.m_dockBar->m_hWnd).top : colorRect.top + c.fromColorTop;
        OffsetRect(&at, 0, top - at.top);
        ASSERT_TRUE(m_frame->DockControlBar(&tools, kBarAlignRight, c.useRect ? &at : nullptr));
        Pump();
        const RECT t = ScreenRect(tools.m_hWnd);
        const RECT k = ScreenRect(colors.m_hWnd);
        RECT common = {};
        EXPECT_FALSE(IntersectRect(&common, &t, &k)) << t.top << "-" << t.bottom << " / " << k.top << "-" << k.bottom;
        EXPECT_EQ("", PackingFault(*m_frame));
        // Each box shows its whole control.
        const RECT control = ScreenRect(m_frame->m_colorBoxWnd);
        EXPECT_LE(control.bottom, k.bottom);
        if (c.fromColorTop == INT_MIN) {
            EXPECT_LT(t.top, k.top);
        }
    }
}

// A box that the column moves is painted anew where it lands. Bits copied from where it stood could lie under
// a box moved there first, and showed an empty Color box after Drawing Tools was dragged above it.
TEST_F(ToolBoxesTest, BoxesMovedByTheColumnArePaintedWhole) {
    CToolBoxBar& tools = m_frame->GetDrawToolsBox();
    CToolBoxBar& colors = m_frame->GetColorBox();
    ShowWindow(m_frame->m_hWnd, SW_SHOWMAXIMIZED);
    Pump();
    const RECT column = ScreenRect(colors.m_dockBar->m_hWnd);
    RECT below = ScreenRect(tools.m_hWnd);
    OffsetRect(&below, 0, column.bottom - 10 - below.top);
    ASSERT_TRUE(m_frame->DockControlBar(&tools, kBarAlignRight, &below));
    Pump();
    ASSERT_LT(ScreenRect(colors.m_hWnd).top, ScreenRect(tools.m_hWnd).top);
    RECT top = ScreenRect(tools.m_hWnd);
    OffsetRect(&top, 0, column.top - top.top);
    ASSERT_TRUE(m_frame->DockControlBar(&tools, kBarAlignRight, &top));
    ASSERT_LT(ScreenRect(tools.m_hWnd).top, ScreenRect(colors.m_hWnd).top);
    // All of the Color box's control that the column shows waits for its paint.
    const RECT control = ScreenRect(m_frame->m_colorBoxWnd);
    RECT shown = {}, waiting = {};
    IntersectRect(&shown, &control, &column);
    OffsetRect(&shown, -control.left, -control.top);
    GetUpdateRect(m_frame->m_colorBoxWnd, &waiting, FALSE);
    EXPECT_TRUE(EqualRect(&shown, &waiting)) << waiting.top << "-" << waiting.bottom << " of " << shown.top << "-"
                                             << shown.bottom;
    Pump();
}

// The user's ways of floating Drawing Tools and docking it again: a double click on its gripper floats it, then
// a double click on the floating window's caption, or a drag of that caption onto the frame's right edge at the
// top of the column or far below the Color box. Every step, and the next start from the stored layout, shows the
// docked boxes packed from the top of their column, in a main window as large as the screen or a small one.
TEST_F(ToolBoxesTest, BoxesFloatedAndDockedAgainStandPackedInTheirColumn) {
    enum Redock { kCaptionDoubleClick, kDragToTop, kDragFarBelow };
    const struct {
        const char* how;
        Redock redock;
        bool small;
    } cases[] = {{"caption double click", kCaptionDoubleClick, false},
                 {"drag to the top", kDragToTop, false},
                 {"drag far below", kDragFarBelow, false},
                 {"drag to the top, small window", kDragToTop, true}};
    const auto sizeFrame = [this](bool small) {
        RECT area = {};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
        if (small)
            area = {area.left + 20, area.top + 20, area.left + 820, area.top + 480};
        SetWindowPos(m_frame->m_hWnd, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        Pump();
    };
    const auto floatByGripper = [this](CToolBoxBar& box) {
        const RECT docked = ScreenRect(box.m_hWnd);
        SendMessageA(box.m_hWnd, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(docked.left + 20, docked.top + 2));
        Pump();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ProductKeyGuard::Clean();
        Restart();
        sizeFrame(c.small);
        CToolBoxBar* tools = &m_frame->GetDrawToolsBox();
        CToolBoxBar* colors = &m_frame->GetColorBox();
        ASSERT_EQ("", PackingFault(*m_frame)) << "at the first start";
        ASSERT_LT(ScreenRect(tools->m_hWnd).top, ScreenRect(colors->m_hWnd).top);

        // Floated, Drawing Tools leaves its place to Color and stands beside the column, over none of it.
        floatByGripper(*tools);
        ASSERT_TRUE(tools->IsFloating());
        EXPECT_EQ("", PackingFault(*m_frame)) << "after floating";
        RECT common = {};
        const RECT floating = ScreenRect(tools->m_miniFrame->m_hWnd), column = ScreenRect(colors->m_hWnd);
        EXPECT_FALSE(IntersectRect(&common, &floating, &column));

        const HWND mini = tools->m_miniFrame->m_hWnd;
        const POINT caption = {floating.left + 20, floating.top + GetSystemMetrics(SM_CYSMCAPTION) / 2};
        SetCursorPos(caption.x, caption.y);
        if (c.redock == kCaptionDoubleClick) {
            // The first press and release of a double click neither moves nor docks the window.
            SendMessageA(mini, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(caption.x, caption.y));
            SendMessageA(mini, WM_LBUTTONUP, 0, 0);
            ASSERT_TRUE(tools->IsFloating());
            const RECT still = ScreenRect(mini);
            EXPECT_TRUE(EqualRect(&floating, &still));
            SendMessageA(mini, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(caption.x, caption.y));
        } else {
            RECT frame = {};
            GetClientRect(m_frame->m_hWnd, &frame);
            MapWindowPoints(m_frame->m_hWnd, nullptr, reinterpret_cast<POINT*>(&frame), 2);
            const RECT dock = ScreenRect(colors->m_dockBar->m_hWnd);
            const POINT to = {frame.right - 5,
                              c.redock == kDragToTop ? dock.top : ScreenRect(colors->m_hWnd).bottom + 150};
            SendMessageA(mini, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(caption.x, caption.y));
            SetCursorPos(to.x, to.y);
            SendMessageA(mini, WM_MOUSEMOVE, 0, 0);
            SendMessageA(mini, WM_LBUTTONUP, 0, 0);
        }
        Pump();
        ASSERT_TRUE(tools->IsDocked());
        EXPECT_FALSE(IsWindow(mini));
        EXPECT_EQ("", PackingFault(*m_frame)) << "docked again";
        EXPECT_EQ(2u, DockedRects(*m_frame).size());
        const bool toolsOnTop = ScreenRect(tools->m_hWnd).top < ScreenRect(colors->m_hWnd).top;
        EXPECT_EQ(c.redock == kDragToTop, toolsOnTop);

        // The next start comes back the same; the box on top floated then leaves no gap either.
        Close();
        Restart();
        sizeFrame(c.small);
        tools = &m_frame->GetDrawToolsBox();
        colors = &m_frame->GetColorBox();
        EXPECT_EQ("", PackingFault(*m_frame)) << "after a restart";
        EXPECT_EQ(toolsOnTop, ScreenRect(tools->m_hWnd).top < ScreenRect(colors->m_hWnd).top);
        CToolBoxBar* upper = toolsOnTop ? tools : colors;
        floatByGripper(*upper);
        ASSERT_TRUE(upper->IsFloating());
        EXPECT_EQ("", PackingFault(*m_frame)) << "after floating the upper box after a restart";
    }
}

TEST_F(ToolBoxesTest, DraggingTheGripperDocksAtAnEdgeOrFloats) {
    CToolBoxBar& colors = m_frame->GetColorBox();
    RECT client = ScreenRect(m_frame->m_hWndMDIClient);
    const auto drag = [this, &colors](POINT to) {
        const RECT from = ScreenRect(colors.m_hWnd);
        const POINT start = {from.left + 30, from.top + 3};
        SetCursorPos(start.x, start.y);
        SendMessageA(colors.m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(start.x, start.y));
        SetCursorPos(to.x, to.y);
        SendMessageA(colors.m_hWnd, WM_LBUTTONUP, 0, 0);
    };
    // The bar's class gets double clicks: a quick second press floats it instead.
    ASSERT_TRUE(GetClassLongA(colors.m_hWnd, GCL_STYLE) & CS_DBLCLKS);
    drag({client.left + 5, client.top + 40});
    ASSERT_TRUE(colors.IsDocked());
    EXPECT_EQ(kBarAlignLeft, colors.m_dockBar->GetSide());

    client = ScreenRect(m_frame->m_hWndMDIClient);
    const POINT middle = {(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    drag(middle);
    ASSERT_TRUE(colors.IsFloating());
    EXPECT_EQ(middle.y, ScreenRect(colors.m_miniFrame->m_hWnd).top);

    // The floating window moved onto the frame's right edge docks the box there.
    RECT frame = {};
    GetClientRect(m_frame->m_hWnd, &frame);
    MapWindowPoints(m_frame->m_hWnd, nullptr, reinterpret_cast<POINT*>(&frame), 2);
    SetCursorPos(frame.right - 5, middle.y);
    SendMessageA(colors.m_miniFrame->m_hWnd, WM_EXITSIZEMOVE, 0, 0);
    Pump();
    ASSERT_TRUE(colors.IsDocked());
    EXPECT_EQ(kBarAlignRight, colors.m_dockBar->GetSide());
}

TEST_F(ToolBoxesTest, SyncPutsAMomentaryToolBackToTheLastDrawingTool) {
    const HWND tools = m_frame->m_drawToolsWnd;
    ASSERT_NE(nullptr, tools);
    ASSERT_TRUE(SendMessageA(tools, XDTM_SETTOOL, 0, TOOL_RECTANGLE));
    EXPECT_EQ(0, m_app->SyncDrawTools()); // nothing to put back
    ASSERT_TRUE(SendMessageA(tools, XDTM_SETTOOL, 0, TOOL_ROTATE));
    EXPECT_EQ(1, m_app->SyncDrawTools());
    EXPECT_EQ(TOOL_RECTANGLE, SendMessageA(tools, XDTM_GETTOOL, 0, 0));
    EXPECT_EQ(0, m_app->SyncDrawTools());
}

// Whether `upper` comes before `lower` in the order of top-level windows, from the top down.
bool IsAbove(HWND upper, HWND lower) {
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == upper)
            return true;
        if (w == lower)
            return false;
    }
    return false;
}

// A box left floating comes up only once the frame shows, then above it; hidden and shown again from the View
// menu it comes back above the frame.
TEST_F(ToolBoxesTest, FloatingBoxComesBackAboveTheFrame) {
    ASSERT_TRUE(m_frame->FloatControlBar(&m_frame->GetDrawToolsBox(), {100, 120}));
    Close();
    Restart();
    CToolBoxBar& tools = m_frame->GetDrawToolsBox();
    ASSERT_TRUE(tools.IsFloating());
    const HWND floating = tools.m_miniFrame->m_hWnd;
    EXPECT_FALSE(IsWindowVisible(floating)) << "before the frame";
    ShowWindow(m_frame->m_hWnd, SW_SHOWMAXIMIZED);
    m_frame->ShowFloatingBar(&tools);
    Pump();
    EXPECT_TRUE(IsWindowVisible(floating));
    EXPECT_TRUE(IsAbove(floating, m_frame->m_hWnd));
    for (int i = 0; i < 2; ++i)
        m_frame->ExecuteCommand(ID_TOGGLE_DRAW_TOOLS);
    Pump();
    EXPECT_TRUE(IsWindowVisible(floating));
    EXPECT_TRUE(IsAbove(floating, m_frame->m_hWnd));
}

TEST_F(ToolBoxesTest, LayoutComesBackAtTheNextStart) {
    CToolBoxBar* tools = &m_frame->GetDrawToolsBox();
    CToolBoxBar* colors = &m_frame->GetColorBox();
    // Color above Drawing Tools on the left, then Drawing Tools hidden.
    ASSERT_TRUE(m_frame->DockControlBar(colors, kBarAlignLeft));
    RECT below = ScreenRect(colors->m_hWnd);
    OffsetRect(&below, 0, 1);
    ASSERT_TRUE(m_frame->DockControlBar(tools, kBarAlignLeft, &below));
    m_frame->ExecuteCommand(ID_TOGGLE_DRAW_TOOLS);
    Close();
    Pump();

    ToolWindowStateList stored;
    ASSERT_TRUE(CSettingsStore::LoadToolBars(stored));
    ASSERT_EQ(2u, stored.size());
    EXPECT_EQ("DrawToolsBox", stored[0]->m_name);
    EXPECT_EQ("ColorBox", stored[1]->m_name);
    EXPECT_EQ(0, stored[0]->m_visible);
    EXPECT_EQ(1, stored[1]->m_visible);
    EXPECT_EQ(0x1000, stored[0]->m_dockSide);
    EXPECT_EQ(0x1000, stored[1]->m_dockSide);
    EXPECT_LT(stored[1]->m_top, stored[0]->m_top);

    Restart();
    tools = &m_frame->GetDrawToolsBox();
    colors = &m_frame->GetColorBox();
    ASSERT_TRUE(tools->IsDocked() && colors->IsDocked());
    EXPECT_EQ(kBarAlignLeft, colors->m_dockBar->GetSide());
    EXPECT_EQ(kBarAlignLeft, tools->m_dockBar->GetSide());
    EXPECT_FALSE(HasVisibleStyle(tools->m_hWnd));
    EXPECT_TRUE(HasVisibleStyle(colors->m_hWnd));
    EXPECT_EQ(0, CheckOf(ID_TOGGLE_DRAW_TOOLS));
    m_frame->ExecuteCommand(ID_TOGGLE_DRAW_TOOLS);
    EXPECT_LT(ScreenRect(colors->m_hWnd).top, ScreenRect(tools->m_hWnd).top);
    RECT client = ScreenRect(m_frame->m_hWndMDIClient);
    EXPECT_GE(client.left, ScreenRect(colors->m_hWnd).right);

    // A floating box comes back floating where it was.
    ASSERT_TRUE(m_frame->FloatControlBar(colors, {200, 150}));
    ASSERT_TRUE(colors->IsFloating());
    EXPECT_EQ("Color", WindowText(colors->m_miniFrame->m_hWnd));
    Close();
    Pump();
    Restart();
    colors = &m_frame->GetColorBox();
    ASSERT_TRUE(colors->IsFloating());
    const RECT floating = ScreenRect(colors->m_miniFrame->m_hWnd);
    EXPECT_EQ(200, floating.left);
    EXPECT_EQ(150, floating.top);
    EXPECT_EQ(kBarAlignLeft, m_frame->GetDrawToolsBox().m_dockBar->GetSide());
}

TEST_F(ToolBoxesTest, LayoutWithOneRecordMissingIsIgnored) {
    ToolWindowStateList list;
    list.push_back(std::make_unique<CToolWindowState>());
    list.back()->m_name = "ColorBox";
    list.back()->m_dockSide = 0x1000;
    list.back()->m_visible = 0;
    ASSERT_TRUE(CSettingsStore::SaveToolBars(&list));
    Restart();
    CToolBoxBar& tools = m_frame->GetDrawToolsBox();
    CToolBoxBar& colors = m_frame->GetColorBox();
    ASSERT_TRUE(tools.IsDocked() && colors.IsDocked());
    EXPECT_EQ(kBarAlignRight, colors.m_dockBar->GetSide());
    EXPECT_TRUE(HasVisibleStyle(colors.m_hWnd));
    EXPECT_GE(ScreenRect(colors.m_hWnd).top, ScreenRect(tools.m_hWnd).bottom);
}

TEST_F(ToolBoxesTest, SwatchesAreWrittenOnCloseAndReadAtStart) {
    ASSERT_NE(nullptr, m_frame->m_colorBoxWnd);
    ColorList colors;
    ASSERT_NE(0, ReadPaletteFile(SwatchFile().c_str(), &colors)); // no file yet

    // The swatch file is read at start.
    const ColorList stored = {RGB(12, 34, 56), RGB(1, 2, 3), RGB(200, 100, 50)};
    ASSERT_EQ(0, WritePaletteFile(SwatchFile().c_str(), &stored, PaletteFileOwn));
    Restart();
    ASSERT_EQ(stored, BoxSwatches());

    // With a true-colour image the grid shows the swatches; New Swatch adds a white one, and closing
    // writes them.
    const HWND box = m_frame->m_colorBoxWnd;
    SendMessageA(box, XPBM_SETBITCOUNT, 0, 32);
    ColorList none;
    SendMessageA(box, XPBM_SETPALETTECOLORS, 0, reinterpret_cast<LPARAM>(&none));
    EXPECT_EQ(1, m_frame->QueryCommand(ID_NEW_SWATCH));
    m_frame->OnNewSwatch();
    Close();
    ASSERT_EQ(0, ReadPaletteFile(SwatchFile().c_str(), &colors));
    ASSERT_EQ(stored.size() + 1, colors.size());
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), colors.begin()));
    EXPECT_EQ(RGB(255, 255, 255), colors.back());
}

// A swatch file of no colours (as closing writes after every swatch was deleted) gives an empty swatch list,
// as the user left it, though Load Palette refuses such a file.
TEST_F(ToolBoxesTest, SwatchFileWithoutColoursGivesNoSwatches) {
    ColorList defaults;
    GetDefaultColors(24, &defaults);
    ASSERT_EQ(defaults, BoxSwatches());
    const ColorList none;
    ASSERT_EQ(0, WritePaletteFile(SwatchFile().c_str(), &none, PaletteFileOwn));
    Restart();
    EXPECT_TRUE(BoxSwatches().empty());
}

TEST_F(ToolBoxesTest, PaletteOptionsReachTheColorBoxOnlyAfterOk) {
    const HWND box = m_frame->m_colorBoxWnd;
    ASSERT_NE(nullptr, box);
    const auto applyType = [box]() {
        const auto* options = reinterpret_cast<const CPaletteSettings*>(SendMessageA(box, XPBM_GETPALETTEOPTIONS, 0, 0));
        return options ? options->m_applyType : -1;
    };
    ASSERT_EQ(0, applyType());
    for (int closeWith : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(closeWith);
        bool shown = false;
        ModalDriver driver({[&](HWND dialog) {
            for (HWND page = FindWindowExA(dialog, nullptr, "#32770", nullptr); page;
                 page = FindWindowExA(dialog, page, "#32770", nullptr)) {
                if (IsWindowVisible(page) && GetDlgItem(page, IDC_OPT_PAL_DITHER)) {
                    shown = true;
                    // A change cancelled would be questioned: Cancel leaves the page as it is.
                    if (closeWith == IDOK) {
                        CheckDlgButton(page, IDC_OPT_PAL_NEAREST, BST_UNCHECKED);
                        SetCheckAndNotify(page, IDC_OPT_PAL_DITHER, true);
                    }
                }
            }
            Press(dialog, closeWith);
        }});
        EXPECT_TRUE(m_frame->ExecuteCommand(ID_PALETTE_OPTIONS));
        EXPECT_EQ(1u, driver.StepsRun());
        EXPECT_TRUE(shown);
        EXPECT_EQ(closeWith == IDOK ? 2 : 0, applyType());
    }
}

TEST_F(ToolBoxesTest, LoadPaletteWithoutAnImageAsksForOne) {
    std::string text;
    ModalDriver driver({[&](HWND dialog) {
        char buffer[256] = {};
        GetDlgItemTextA(dialog, 0xFFFF, buffer, sizeof(buffer));
        text = buffer;
        Press(dialog, IDOK);
    }});
    m_frame->OnLoadPalette();
    EXPECT_EQ(1u, driver.StepsRun());
    EXPECT_EQ("You cannot change the palette now! Open an image first!", text);
}

// While it lives, the file dialogs answer with this path.
class ChosenFile {
  public:
    explicit ChosenFile(std::string path) : m_previous(SetFileDialogFunction(Choose)) { Path() = std::move(path); }
    ~ChosenFile() { SetFileDialogFunction(m_previous); }
    ChosenFile(const ChosenFile&) = delete;
    ChosenFile& operator=(const ChosenFile&) = delete;
    static std::string& Path() {
        static std::string path;
        return path;
    }

  private:
    static BOOL Choose(bool, OPENFILENAMEA* record) {
        lstrcpynA(record->lpstrFile, Path().c_str(), static_cast<int>(record->nMaxFile));
        return TRUE;
    }
    FileDialogFunction m_previous;
};

// What Load Palette may change: the picture and its palette, the colour box's cells and colours, the
// history.
struct PaletteState {
    std::vector<BYTE> block;
    ColorList cells;
    COLORREF fore = 0;
    COLORREF back = 0;
    bool modified = false;
    bool canUndo = false;

    static PaletteState Of(HWND editor, HWND box) {
        PaletteState state;
        const auto* format = reinterpret_cast<const CImageFormat*>(SendMessageA(editor, XEIM_GETIMAGE, 1, 0));
        if (format && format->HasBlock()) {
            const BYTE* bytes = reinterpret_cast<const BYTE*>(format->m_header);
            state.block.assign(bytes, bytes + format->m_blockSize);
        }
        SendMessageA(box, XPBM_GETPALETTECOLORS, 0, reinterpret_cast<LPARAM>(&state.cells));
        state.fore = reinterpret_cast<const CBrushSpec*>(SendMessageA(box, XPBM_GETFOREBRUSH, 0, 0))->GetColor();
        state.back = reinterpret_cast<const CBrushSpec*>(SendMessageA(box, XPBM_GETBACKBRUSH, 0, 0))->GetColor();
        state.modified = SendMessageA(editor, XEIM_ISMODIFIED, 0, 0) != 0;
        state.canUndo = SendMessageA(editor, XEIM_CANUNDO, 0, 0) != 0;
        return state;
    }
};

// A palette file of no colours would pad the palette with black and turn every pixel black: in each format
// it is refused with the palette load error, and the picture and the colour box stay as they were.
TEST_F(ToolBoxesTest, LoadPaletteOfNoColoursIsRefusedAndChangesNothing) {
    ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath("image/files/pillow-8bit.bmp").c_str()));
    ASSERT_FALSE(m_app->GetImageFrames().empty());
    CChildFrame* frame = m_app->GetImageFrames().back();
    const HWND editor = frame->GetView().GetEditorWnd();
    const HWND box = m_frame->m_colorBoxWnd;
    const PaletteState before = PaletteState::Of(editor, box);
    ASSERT_EQ(256u, before.cells.size());
    ASSERT_FALSE(before.block.empty());

    const struct {
        const char* what;
        std::string bytes;
    } files[] = {
        // "RIFF", size 20, "PAL data", chunk size 8, version 0x0300, count 0, the closing zero
        {"RIFF", std::string("RIFF\x14\0\0\0PAL data\x08\0\0\0\0\x03\0\0\0\0\0\0", 28)},
        // "C", count 0, 47 zero bytes
        {"own", std::string("C") + std::string(49, '\0')},
        {"JASC", "JASC-PAL\r\n0100\r\n0\r\n"},
    };
    const ChosenFile chosen(TestTempPath("lum-no-colours.pal"));
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        {
            std::ofstream out(ChosenFile::Path(), std::ios::binary | std::ios::trunc);
            out << f.bytes;
        }
        const std::vector<std::string> shown = AnswerMessageBoxes({IDOK}, [this] { m_frame->OnLoadPalette(); });
        EXPECT_EQ(std::vector<std::string>{"An error occurred when loading the palette!"}, shown);
        const PaletteState after = PaletteState::Of(editor, box);
        EXPECT_TRUE(before.block == after.block) << "the picture or its palette changed";
        EXPECT_TRUE(before.cells == after.cells) << "the colour box's cells changed";
        EXPECT_EQ(before.fore, after.fore);
        EXPECT_EQ(before.back, after.back);
        EXPECT_EQ(before.modified, after.modified);
        EXPECT_EQ(before.canUndo, after.canUndo);
    }
    DeleteFileA(ChosenFile::Path().c_str());
    SendMessageA(editor, XEIM_SETMODIFIED, 0, 0); // closes without a question
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ProductKeyGuard("Software\\LumadrelTests-boxes-ToolBoxes"));
    return RUN_ALL_TESTS();
}
