// test-screen: x24 alone
// Alone: real mouse and keyboard input, and the clipboard, are shared with every test program of the Wine prefix.
// Keys, clicks and the wheel as the user gives them to the running main frame: after a click in a tool box, on
// the thumbnail strip and in its pop-up menu, and when the tip of the day closes.
#include "app/ChildFrame.h"
#include "controls/ChildWindows.h"
#include "editor/EditImageControl.h"
#include "editor/EditImageControlData.h"
#include "image/IconFile.h"
#include "image/RasterEngine.h"
#include "resources/ResourceIds.h"

#include "tests/TestUtil.h"
#include "tests/app/MainFrameFixture.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/ProductKeyGuard.h"

#include <commctrl.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

void SendKey(WORD vk, bool down) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof(in));
}

void SendMouse(DWORD flags, int wheel = 0) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    in.mi.mouseData = static_cast<DWORD>(wheel);
    SendInput(1, &in, sizeof(in));
}

// The middle of a window, or a point of its client area, on the screen.
POINT ScreenPoint(HWND window, POINT client = {-1, -1}) {
    if (client.x < 0) {
        RECT rect = {};
        GetClientRect(window, &rect);
        client = {rect.right / 2, rect.bottom / 2};
    }
    ClientToScreen(window, &client);
    return client;
}

// The window or one inside it.
bool Within(HWND outer, HWND window) { return window && (window == outer || IsChild(outer, window)); }

BOOL CALLBACK KeepTopField(HWND child, LPARAM param) {
    char name[16] = {};
    GetClassNameA(child, name, sizeof(name));
    HWND& top = *reinterpret_cast<HWND*>(param);
    RECT rect = {}, best = {};
    GetWindowRect(child, &rect);
    if (top)
        GetWindowRect(top, &best);
    if (lstrcmpiA(name, "Edit") == 0 && IsWindowVisible(child) && (!top || rect.top < best.top))
        top = child;
    return TRUE;
}

// The topmost edit field inside the window (the red value of the colour box).
HWND TopField(HWND window) {
    HWND found = nullptr;
    EnumChildWindows(window, KeepTopField, reinterpret_cast<LPARAM>(&found));
    return found;
}

// What a menu loop of this thread showed, read from inside it before it is ended.
struct MenuSeen {
    HWND owner = nullptr;
    HMENU popup = nullptr;            // the first pop-up shown, null for the menu bar alone
    std::vector<UINT> states;         // of the pop-up's items, by position
    std::vector<bool> buttonsEnabled; // of s_buttons on the main toolbar, while the menu was open
};

class KeysAndFocusTest : public MainFrameFixture {
  protected:
    void SetUp() override {
        ProductKeyGuard::Clean();
        MainFrameFixture::SetUp();
        ShowWindow(m_frame->m_hWnd, SW_SHOWMAXIMIZED);
        SetForegroundWindow(m_frame->m_hWnd);
        Run();
    }
    void TearDown() override {
        for (CChildFrame* frame : std::vector<CChildFrame*>(m_app->GetImageFrames()))
            SendMessageA(frame->GetView().GetEditorWnd(), XEIM_SETMODIFIED, 0, 0);
        MainFrameFixture::TearDown();
        ProductKeyGuard::Clean();
    }

    // The message loop of the program for a while: the pre-translation first, as the application runs it.
    void Run(DWORD milliseconds = 150) {
        const DWORD start = GetTickCount();
        do {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (!m_app->PreTranslateMessage(&msg)) {
                    TranslateMessage(&msg);
                    DispatchMessageA(&msg);
                }
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        } while (GetTickCount() - start < milliseconds);
        m_frame->OnIdleUpdateCmdUI();
    }
    void Click(POINT screen, bool right = false) {
        SetCursorPos(screen.x, screen.y);
        Run(50);
        SendMouse(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
        SendMouse(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
        Run();
    }
    // A key with Ctrl, Shift or Alt held (VK_CONTROL, VK_SHIFT, VK_MENU, or 0 for none).
    void Press(WORD key, WORD held = 0) {
        if (held)
            SendKey(held, true);
        SendKey(key, true);
        SendKey(key, false);
        if (held)
            SendKey(held, false);
        Run();
    }
    // Runs the action while a timer looks into the menu loop it opens, then ends that loop.
    MenuSeen SeeMenu(const std::function<void()>& action) {
        s_seen = MenuSeen();
        s_done = false;
        s_toolbar = m_frame->GetToolBar().m_hWnd;
        const UINT_PTR timer = SetTimer(nullptr, 0, 30, LookIntoMenu);
        action();
        for (int i = 0; i < 40 && !s_done; ++i)
            Run(50);
        KillTimer(nullptr, timer);
        return s_seen;
    }
    static void CALLBACK LookIntoMenu(HWND, UINT, UINT_PTR, DWORD) {
        GUITHREADINFO gui = {};
        gui.cbSize = sizeof(gui);
        if (s_done || !GetGUIThreadInfo(GetCurrentThreadId(), &gui) || !(gui.flags & GUI_INMENUMODE))
            return;
        s_seen.owner = gui.hwndMenuOwner;
        if (const HWND shown = FindWindowA("#32768", nullptr); shown && IsWindowVisible(shown)) {
            s_seen.popup = reinterpret_cast<HMENU>(SendMessageA(shown, MN_GETHMENU, 0, 0));
            for (int i = 0; s_seen.popup && i < GetMenuItemCount(s_seen.popup); ++i)
                s_seen.states.push_back(GetMenuState(s_seen.popup, static_cast<UINT>(i), MF_BYPOSITION));
        }
        for (UINT id : s_buttons)
            s_seen.buttonsEnabled.push_back(SendMessageA(s_toolbar, TB_ISBUTTONENABLED, id, 0) != 0);
        s_done = true;
        EndMenu();
    }

    CChildFrame* Open(const std::string& path) {
        if (!m_app->OpenDocumentFile(path.c_str()) || m_app->GetImageFrames().empty())
            return nullptr;
        Run();
        return m_app->GetImageFrames().back();
    }
    CChildFrame* NewIcon() {
        m_app->NewImage(1, true);
        Run();
        return m_app->GetImageFrames().empty() ? nullptr : m_app->GetImageFrames().back();
    }
    static HWND Editor(CChildFrame* frame) { return frame->GetView().GetEditorWnd(); }
    static HWND Strip(CChildFrame* frame) {
        const CXEditImageControlData* data = GetEditImageControlData(Editor(frame));
        return data ? data->m_strip : nullptr;
    }
    static int FormatNumber(CChildFrame* frame) { return frame->GetView().GetCurrentFormatNumber(); }
    static bool CanUndo(CChildFrame* frame) { return SendMessageA(Editor(frame), XEIM_CANUNDO, 0, 0) != 0; }
    // The selection tool with all of the image selected.
    static void SelectAll(CChildFrame* frame) {
        SendMessageA(Editor(frame), XEIM_SETTOOL, 0, 1);
        frame->GetView().SelectAll();
    }

    static MenuSeen s_seen;
    static bool s_done;
    static HWND s_toolbar;
    static const UINT s_buttons[3];
};

MenuSeen KeysAndFocusTest::s_seen;
bool KeysAndFocusTest::s_done = false;
HWND KeysAndFocusTest::s_toolbar = nullptr;
const UINT KeysAndFocusTest::s_buttons[3] = {ID_DELETE_IMAGE, ID_MOVE_IMAGE_UP, ID_MOVE_IMAGE_DOWN};

// An icon of twelve 32-bit formats, 16 x 16 to 60 x 60.
std::string TwelveFormatIcon() {
    const std::string path = TestTempPath("twelve.ico");
    ImageFormatList formats;
    for (int i = 0; i < 12; ++i)
        formats.push_back(CreateImageFormat(16 + 4 * i, 16 + 4 * i, 32, true));
    CImageIoResult result;
    const bool written = WriteIconFile(path, true, &formats, &result);
    for (CImageFormat* format : formats)
        delete format;
    EXPECT_TRUE(written) << result.m_message;
    return path;
}

// The keys the image frame takes before the accelerators reach it after a click on a control of either box,
// which keeps the focus; a click on the frame's caption gives the image the keyboard back.
TEST_F(KeysAndFocusTest, EditKeysReachTheImageAfterAClickInAToolBox) {
    const HWND colors = m_frame->m_colorBoxWnd;
    const HWND palette = GetDlgItem(colors, kColorBoxGridId);
    const HWND swatches = GetDlgItem(colors, kColorBoxSwatchesId);
    const HWND screens = GetDlgItem(colors, kColorBoxScreenSwatchesId);
    ASSERT_NE(nullptr, palette);
    ASSERT_NE(nullptr, swatches);
    const struct {
        const char* name;
        HWND target;
        WORD key;
        WORD held;
    } cases[] = {
        {"palette colour, Delete", GetChildByIndex(palette, 0), VK_DELETE, 0},
        {"swatch, Delete", GetChildByIndex(swatches, 0), VK_DELETE, 0},
        {"screen colour, Delete", GetDlgItem(screens, kColorBoxScreenId), VK_DELETE, 0},
        {"inverse colour, Delete", GetDlgItem(screens, kColorBoxInverseId), VK_DELETE, 0},
        {"drawing tool, Delete", GetWindow(m_frame->m_drawToolsWnd, GW_CHILD), VK_DELETE, 0},
        {"palette colour, Shift+Delete", GetChildByIndex(palette, 1), VK_DELETE, VK_SHIFT},
        {"palette colour, Ctrl+X", GetChildByIndex(palette, 2), 'X', VK_CONTROL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, c.target);
        CChildFrame* frame = NewIcon();
        ASSERT_NE(nullptr, frame);
        SelectAll(frame);
        ASSERT_FALSE(CanUndo(frame));
        Click(ScreenPoint(c.target));
        ASSERT_TRUE(Within(colors, GetFocus()) || Within(m_frame->m_drawToolsWnd, GetFocus())) << "kept in the box";
        Press(c.key, c.held);
        EXPECT_TRUE(CanUndo(frame)) << "the selection was not taken away";
    }

    // The caption of the active frame, with the focus still in the box.
    CChildFrame* frame = m_app->GetImageFrames().back();
    Click(ScreenPoint(GetChildByIndex(palette, 3)));
    ASSERT_FALSE(IsChild(frame->m_hWnd, GetFocus()));
    RECT outer = {};
    GetWindowRect(frame->m_hWnd, &outer);
    Click({outer.left + 60, outer.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2});
    EXPECT_TRUE(IsChild(frame->m_hWnd, GetFocus()));

    // A field of the colour box keeps the keys typed in it.
    SelectAll(frame = NewIcon());
    const HWND field = TopField(colors);
    ASSERT_NE(nullptr, field);
    Click(ScreenPoint(field));
    ASSERT_EQ(field, GetFocus());
    SetWindowTextA(field, "123");
    SendMessageA(field, EM_SETSEL, 0, 1);
    Press(VK_DELETE);
    EXPECT_EQ("23", TextOf(field));
    EXPECT_FALSE(CanUndo(frame));
}

// A floating Drawing Tools box leaves the main window active, also when it floats with the focus in one of its
// tools and after a click on a tool in it: Alt+F, Alt+V and F10 open the main window's menus.
TEST_F(KeysAndFocusTest, AFloatingBoxLeavesTheMenusToTheMainWindow) {
    ASSERT_NE(nullptr, NewIcon());
    const HMENU bar = GetMenu(m_frame->m_hWnd);
    const HWND tool = GetWindow(m_frame->m_drawToolsWnd, GW_CHILD);
    Click(ScreenPoint(tool));
    ASSERT_TRUE(Within(m_frame->m_drawToolsWnd, GetFocus()));
    CToolBoxBar& tools = m_frame->GetDrawToolsBox();
    ASSERT_TRUE(m_frame->FloatControlBar(&tools, {560, 220}));
    Run();
    ASSERT_TRUE(tools.IsFloating());
    EXPECT_FALSE(Within(tools.m_miniFrame->m_hWnd, GetFocus())) << "the focus went with the box";
    MenuSeen seen = SeeMenu([&] { Press('F', VK_MENU); });
    EXPECT_EQ(GetSubMenu(bar, 0), seen.popup);
    Press(VK_ESCAPE);

    const struct {
        WORD key;
        WORD held;
        HMENU popup;
    } cases[] = {{'F', VK_MENU, GetSubMenu(bar, 0)}, {'V', VK_MENU, GetSubMenu(bar, 1)}, {VK_F10, 0, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Click(ScreenPoint(tool));
        EXPECT_EQ(m_frame->m_hWnd, GetActiveWindow());
        seen = SeeMenu([&] { Press(c.key, c.held); });
        EXPECT_EQ(m_frame->m_hWnd, seen.owner) << "no menu of the main window";
        EXPECT_EQ(c.popup, seen.popup);
        Press(VK_ESCAPE);
    }
}

// The strip's pop-up menu enables and checks its items by the rules of the frame's menu, and the toolbar shows the
// same while the menu is open.
TEST_F(KeysAndFocusTest, ThumbnailMenuItemsFollowTheImage) {
    const struct {
        const char* file;
        bool canDelete;
        bool canMoveDown;
    } cases[] = {{"image/files/pillow-8bit.ico", false, false}, {"image/files/icotool-depths.ico", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CChildFrame* frame = Open(TestDataPath(c.file));
        ASSERT_NE(nullptr, frame);
        const HWND first = GetChildByIndex(Strip(frame), 0);
        ASSERT_NE(nullptr, first);
        const MenuSeen seen = SeeMenu([&] { Click(ScreenPoint(first), true); });
        ASSERT_NE(nullptr, seen.popup);
        // New Format Image, Delete Image, Move Image Up, Move Image Down, separator, Toggle Thumbnails Window.
        ASSERT_EQ(6u, seen.states.size());
        EXPECT_FALSE(seen.states[0] & MF_GRAYED);
        EXPECT_EQ(!c.canDelete, (seen.states[1] & MF_GRAYED) != 0);
        EXPECT_TRUE(seen.states[2] & MF_GRAYED) << "up from the first format";
        EXPECT_EQ(!c.canMoveDown, (seen.states[3] & MF_GRAYED) != 0);
        EXPECT_TRUE(seen.states[5] & MF_CHECKED);
        EXPECT_EQ((std::vector<bool>{c.canDelete, false, c.canMoveDown}), seen.buttonsEnabled);
    }
}

// Each notch of the wheel over the strip moves one format, and the strip keeps the current one in view, also when
// the wheel reaches the window with the keyboard focus.
TEST_F(KeysAndFocusTest, WheelOverTheStripMovesOneFormatPerNotch) {
    CChildFrame* frame = Open(TwelveFormatIcon());
    ASSERT_NE(nullptr, frame);
    const HWND strip = Strip(frame);
    ASSERT_EQ(12, CountChildWindows(strip));
    const HWND first = GetChildByIndex(strip, 0);
    Click(ScreenPoint(first));
    ASSERT_EQ(1, FormatNumber(frame));
    auto inView = [strip](int index) {
        RECT cell = {}, client = {};
        GetWindowRect(GetChildByIndex(strip, index), &cell);
        MapWindowPoints(nullptr, strip, reinterpret_cast<POINT*>(&cell), 2);
        GetClientRect(strip, &client);
        return cell.top >= 0 && cell.bottom <= client.bottom;
    };
    for (int i = 0; i < 4; ++i) {
        SendMouse(MOUSEEVENTF_WHEEL, -WHEEL_DELTA);
        Run();
    }
    EXPECT_EQ(5, FormatNumber(frame));
    for (int i = 0; i < 6; ++i) {
        SendMouse(MOUSEEVENTF_WHEEL, -WHEEL_DELTA);
        Run();
    }
    EXPECT_EQ(11, FormatNumber(frame));
    EXPECT_TRUE(inView(10));
    SendMouse(MOUSEEVENTF_WHEEL, WHEEL_DELTA);
    Run();
    EXPECT_EQ(10, FormatNumber(frame));

    // The system may give the wheel to the window with the focus, a tool of the box here, while the cursor stays
    // over the strip.
    const HWND tools = m_frame->m_drawToolsWnd;
    Click(ScreenPoint(GetWindow(tools, GW_CHILD)));
    const HWND focus = GetFocus();
    ASSERT_TRUE(Within(tools, focus));
    const POINT over = ScreenPoint(GetChildByIndex(strip, 9));
    SetCursorPos(over.x, over.y);
    PostMessageA(focus, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(over.x, over.y));
    Run();
    EXPECT_EQ(11, FormatNumber(frame));
}

// The tip of the day, left while another window took the activation, hands the keyboard to the main window when it
// closes.
TEST_F(KeysAndFocusTest, MainWindowIsActiveWhenTheTipCloses) {
    const std::string tips = CEditorApp::GetModuleFolder() + "\\tips.txt";
    FILE* file = fopen(tips.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    fputs("A tip.\r\n", file);
    fclose(file);
    const HWND other = CreateWindowExA(0, "STATIC", "another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300,
                                       200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, other);
    bool shown = false;
    ModalDriver driver({[&](HWND tip) {
        shown = true;
        SetForegroundWindow(other);
        ::Press(tip, IDOK);
    }});
    m_app->ShowTipAtStartup();
    Run();
    EXPECT_TRUE(shown);
    EXPECT_EQ(m_frame->m_hWnd, GetForegroundWindow());
    EXPECT_EQ(m_frame->m_hWnd, GetActiveWindow());
    DestroyWindow(other);
    DeleteFileA(tips.c_str());
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ProductKeyGuard("Software\\LumadrelTests-i20keys-KeysAndFocus"));
    return RUN_ALL_TESTS();
}
