/*
 * Tests the framework's command routing, frame windows and application object, using real windows.
 * FrameTest builds a frame whose File menu holds the test command ids; TestChild, TestFrame and
 * TestApp each claim some of those ids and append to g_calls when they run one, so a test reads
 * which target ran a command, and in what order, from g_calls. A handler called with a CCmdUI is
 * only being asked whether the item is enabled, so it records nothing. The other fixtures cover
 * profile values under a registry key of the tests' own, the recent-file list, command-line
 * parsing and resource string fields.
 */
#include "framework/ControlBars.h"
#include "framework/FrameWnd.h"
#include "framework/WinApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kShared = 40001;    // every target has it: the first one on the route wins
constexpr UINT kFrameOnly = 40002; // the frame and the application have it
constexpr UINT kAppOnly = 40003;
// No target claims this id, so sending it runs nothing and the menu update greys its item.
constexpr UINT kNobody = 40004;
constexpr UINT kDisabled = 40005; // the child has it, its updater disables it
// Only the child claims this id; its updater sets the check mark while the command still runs.
constexpr UINT kChecked = 40006;

// Shared log of which handler ran, cleared in SetUp; each test compares the whole vector, so both
// order and count matter.
std::vector<std::string> g_calls;

class TestApp : public CWinApp {
public:
    // Counts each call and returns 7, so the session tests can tell how many times the exit ran
    // and whether FinishRun passes on this value.
    int ExitInstance() override {
        ++m_exits;
        CWinApp::ExitInstance();
        return 7;
    }
    int m_exits = 0;
    // A null ui means the command is being run and is logged with its id; a non-null ui is an
    // update query, and returning true is enough to keep the item enabled.
    bool OnCmdMsg(UINT id, CCmdUI* ui) override {
        if (id == kShared || id == kFrameOnly || id == kAppOnly) {
            if (!ui)
                g_calls.push_back("app " + std::to_string(id));
            return true;
        }
        return CWinApp::OnCmdMsg(id, ui);
    }
};

class TestChild : public CMDIChildWnd {
public:
    // kDisabled and kChecked reach the same OnShared handler as kShared; only the updater passed
    // as the last argument differs. Disable blocks the run, and Check lets it run with a check
    // mark.
    bool OnCmdMsg(UINT id, CCmdUI* ui) override {
        switch (id) {
        case kShared:
            return DispatchCommand(this, ui, &TestChild::OnShared);
        case kDisabled:
            return DispatchCommand(this, ui, &TestChild::OnShared, &TestChild::Disable);
        case kChecked:
            return DispatchCommand(this, ui, &TestChild::OnShared, &TestChild::Check);
        default:
            return CMDIChildWnd::OnCmdMsg(id, ui);
        }
    }
    void OnShared() { g_calls.push_back("child"); }
    void Disable(CCmdUI* ui) { ui->Enable(false); }
    void Check(CCmdUI* ui) { ui->SetCheck(1); }
};

// Each command of one rule, run or updated by the shared helper.
class PlainChild : public CPlainChildFrame {
public:
    // The bool says whether the command is enabled; kDisabled passes false, so its lambda never
    // runs and "disabled ran" must never show up in g_calls. The trailing 1 on kChecked is the
    // check state reported to updates.
    bool OnCmdMsg(UINT id, CCmdUI* ui) override {
        switch (id) {
        case kShared:
            return RunOrUpdateCommand(ui, true, [] { g_calls.push_back("plain"); });
        case kDisabled:
            return RunOrUpdateCommand(ui, false, [] { g_calls.push_back("disabled ran"); });
        case kChecked:
            return RunOrUpdateCommand(ui, true, [] { g_calls.push_back("checked"); }, 1);
        default:
            return CPlainChildFrame::OnCmdMsg(id, ui);
        }
    }
    using CPlainChildFrame::SetFrameIcon;
};

// GetIconInfo fails once an icon is destroyed; on success it hands back bitmaps the caller must
// delete, hence the two DeleteObject calls.
bool IconAlive(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return false;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return true;
}

class TestFrame : public CMDIFrameWnd {
public:
    // Claims kShared and kFrameOnly; the frame comes after an active child on the route, so its
    // kShared handler runs only when no child is active.
    bool OnCmdMsg(UINT id, CCmdUI* ui) override {
        if (id == kShared || id == kFrameOnly) {
            if (!ui)
                g_calls.push_back("frame " + std::to_string(id));
            return true;
        }
        return CMDIFrameWnd::OnCmdMsg(id, ui);
    }
};

// A frame with a menu of its own (File: the test commands), made without resources.
class FrameTest : public ::testing::Test {
protected:
    // The menu is built in code and set as m_hMenuDefault before LoadFrame, so the frame starts
    // with it. ID_FILE_MRU_FILE1 is the placeholder the recent-file update replaces.
    void SetUp() override {
        g_calls.clear();
        m_menu = CreateMenu();
        m_popup = CreatePopupMenu();
        for (UINT id : {kShared, kFrameOnly, kAppOnly, kNobody, kDisabled, kChecked})
            AppendMenuA(m_popup, MF_STRING, id, ("Item " + std::to_string(id)).c_str());
        AppendMenuA(m_popup, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(m_popup, MF_STRING, ID_FILE_MRU_FILE1, "Recent File");
        AppendMenuA(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(m_popup), "&File");
        m_frame = new TestFrame;
        m_frame->m_hMenuDefault = m_menu;
        ASSERT_TRUE(m_frame->LoadFrame(1, WS_OVERLAPPEDWINDOW));
        m_app.m_pMainWnd = m_frame;
    }
    // Tests that end the frame themselves set m_frame to null, hence the check; draining the queue
    // keeps a posted WM_QUIT or other leftovers from reaching the next test.
    void TearDown() override {
        if (m_frame && m_frame->m_hWnd)
            m_frame->DestroyWindow();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // Returns null when Create fails and deletes the object itself, so callers only need to assert
    // on the result.
    TestChild* AddChild() {
        auto* child = new TestChild;
        if (!child->Create("child", WS_OVERLAPPEDWINDOW | WS_VISIBLE, m_frame, nullptr)) {
            delete child;
            return nullptr;
        }
        return child;
    }

    TestApp m_app;
    HMENU m_menu = nullptr;
    HMENU m_popup = nullptr;
    TestFrame* m_frame = nullptr;
};

// Expected route: kShared stops at the child, kFrameOnly at the frame, kAppOnly at the
// application. kNobody finds no target, and kDisabled is blocked by the child's updater, so
// neither adds an entry.
TEST_F(FrameTest, CommandsTakeTheFirstTargetOnTheRouteChildFrameApplication) {
    ASSERT_TRUE(AddChild());
    SendMessageA(m_frame->m_hWnd, WM_COMMAND, kShared, 0);
    SendMessageA(m_frame->m_hWnd, WM_COMMAND, kFrameOnly, 0);
    SendMessageA(m_frame->m_hWnd, WM_COMMAND, MAKEWPARAM(kAppOnly, 1), 0); // as an accelerator sends it
    SendMessageA(m_frame->m_hWnd, WM_COMMAND, kNobody, 0);
    SendMessageA(m_frame->m_hWnd, WM_COMMAND, kDisabled, 0);
    EXPECT_EQ((std::vector<std::string>{"child", "frame 40002", "app 40003"}), g_calls);
}

TEST_F(FrameTest, WithoutAChildTheFrameComesFirst) {
    SendMessageA(m_frame->m_hWnd, WM_COMMAND, kShared, 0);
    EXPECT_EQ((std::vector<std::string>{"frame 40001"}), g_calls);
    // With no child, nothing claims kDisabled, so the query reports it as not enabled.
    EXPECT_FALSE(m_frame->QueryCommand(kDisabled));
}

// One pass over the popup: claimed items stay enabled, unclaimed ones are greyed, and each
// claiming target's updater can grey or check its item.
TEST_F(FrameTest, MenuUpdateDisablesWhatNobodyHandlesAndAppliesTheUpdaters) {
    ASSERT_TRUE(AddChild());
    m_frame->UpdateMenuPopup(m_popup);
    auto state = [this](UINT id) { return GetMenuState(m_popup, id, MF_BYCOMMAND); };
    EXPECT_FALSE(state(kShared) & MF_GRAYED);
    EXPECT_FALSE(state(kAppOnly) & MF_GRAYED);
    EXPECT_TRUE(state(kNobody) & MF_GRAYED);
    EXPECT_TRUE(state(kDisabled) & MF_GRAYED);
    EXPECT_TRUE(state(kChecked) & MF_CHECKED);
}

// The menu given to Create is shown on the frame only while that child is active; closing the last
// child brings back the frame's default menu.
TEST_F(FrameTest, ChildMenuReplacesTheFrameMenuWhileActive) {
    const HMENU childMenu = CreateMenu();
    AppendMenuA(childMenu, MF_STRING, kShared, "Child");
    auto* child = new TestChild;
    ASSERT_TRUE(child->Create("child", WS_OVERLAPPEDWINDOW | WS_VISIBLE, m_frame, childMenu));
    child->MDIActivate();
    EXPECT_EQ(childMenu, GetMenu(m_frame->m_hWnd));
    SendMessageA(child->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(nullptr, m_frame->MDIGetActive());
    EXPECT_EQ(m_menu, GetMenu(m_frame->m_hWnd));
    DestroyMenu(childMenu);
}

// The frame's own title comes first; while a child is active and not maximized, " - " and the
// child's title are appended on the next idle update.
TEST_F(FrameTest, TitleAddsTheActiveChildsUnlessItIsMaximized) {
    m_frame->m_title = "Quillmere Lumadrel";
    auto title = [this] {
        char text[128] = {};
        GetWindowTextA(m_frame->m_hWnd, text, sizeof(text));
        return std::string(text);
    };
    m_frame->OnIdleUpdateCmdUI();
    EXPECT_EQ("Quillmere Lumadrel", title());
    TestChild* child = AddChild();
    ASSERT_TRUE(child);
    m_frame->OnIdleUpdateCmdUI();
    EXPECT_EQ("Quillmere Lumadrel - child", title());
    SendMessageA(m_frame->m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child->m_hWnd), 0);
    m_frame->OnIdleUpdateCmdUI();
    // Maximized: the frame's title still leads, and the " - child" suffix added in the normal case
    // is not there.
    EXPECT_EQ(0u, title().find("Quillmere Lumadrel"));
    EXPECT_EQ(std::string::npos, title().find("Quillmere Lumadrel - child - "));
}

// The keyboard state is set by hand so that TranslateAccelerator sees Ctrl, then Ctrl and Alt, as
// held; the real state is saved first and restored at the end.
TEST_F(FrameTest, AcceleratorsTranslateToCommandsOfTheRoute) {
    ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'N', static_cast<WORD>(kShared)},
                    {FVIRTKEY | FCONTROL | FALT, VK_ADD, static_cast<WORD>(kFrameOnly)}};
    m_frame->m_hAccelTable = CreateAcceleratorTableA(keys, 2);
    ASSERT_TRUE(m_frame->m_hAccelTable);
    BYTE keyboard[256] = {};
    GetKeyboardState(keyboard);
    BYTE pressed[256] = {};
    pressed[VK_CONTROL] = 0x80;
    SetKeyboardState(pressed);
    MSG msg = {m_frame->m_hWnd, WM_KEYDOWN, 'N', 0x00310001, 0, {0, 0}};
    // Ctrl+N matches the first entry; with no child the frame handles kShared, which gives the
    // "frame 40001" entry.
    EXPECT_TRUE(m_app.PreTranslateMessage(&msg));
    msg.wParam = VK_ADD; // Ctrl without Alt: not the Ctrl+Alt entry
    EXPECT_FALSE(m_app.PreTranslateMessage(&msg));
    // With Alt also held the key comes as WM_SYSKEYDOWN, which matches the Ctrl+Alt entry and runs
    // kFrameOnly on the frame.
    pressed[VK_MENU] = 0x80;
    SetKeyboardState(pressed);
    msg.message = WM_SYSKEYDOWN;
    EXPECT_TRUE(m_app.PreTranslateMessage(&msg));
    SetKeyboardState(keyboard);
    DestroyAcceleratorTable(m_frame->m_hAccelTable);
    m_frame->m_hAccelTable = nullptr;
    EXPECT_EQ((std::vector<std::string>{"frame 40001", "frame 40002"}), g_calls);
}

// ID_APP_EXIT destroys the main window, clears m_pMainWnd and posts WM_QUIT, which the loop below
// finds in the queue.
TEST_F(FrameTest, ExitClosesTheMainWindowAndEndsTheLoop) {
    SendMessageA(m_frame->m_hWnd, WM_COMMAND, ID_APP_EXIT, 0);
    EXPECT_EQ(nullptr, m_app.m_pMainWnd);
    m_frame = nullptr; // deleted with its window
    MSG msg;
    bool quit = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        quit = quit || msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

// Sent straight to the child window: the child runs kShared, kAppOnly still reaches the
// application, and kDisabled and kNobody run nothing.
TEST_F(FrameTest, CommandsSentToAChildFrameTakeTheChildsRoute) {
    TestChild* child = AddChild();
    ASSERT_TRUE(child);
    for (UINT id : {kShared, kAppOnly, kDisabled, kNobody})
        SendMessageA(child->m_hWnd, WM_COMMAND, id, 0);
    EXPECT_EQ((std::vector<std::string>{"child", "app 40003"}), g_calls);
}

// The plain child frame has no client edge. It runs only the commands its rules enable, and the
// check state set by its rule shows up through the frame's QueryCommand.
TEST_F(FrameTest, PlainChildRunsWhatItsRulesEnableAndOwnsItsIcon) {
    auto* child = new PlainChild;
    ASSERT_TRUE(child->Create("plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, m_frame, nullptr));
    EXPECT_EQ(0, GetWindowLongA(child->m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    for (UINT id : {kShared, kDisabled, kChecked})
        SendMessageA(child->m_hWnd, WM_COMMAND, id, 0);
    EXPECT_EQ((std::vector<std::string>{"plain", "checked"}), g_calls);
    int check = -1;
    EXPECT_TRUE(m_frame->QueryCommand(kChecked, &check));
    EXPECT_EQ(1, check);
    EXPECT_FALSE(m_frame->QueryCommand(kDisabled));

    const HMODULE user32 = GetModuleHandleA("user32.dll");
    EXPECT_FALSE(child->SetFrameIcon(user32, 0x7FFF)); // no such icon
    ASSERT_TRUE(child->SetFrameIcon(user32, 32512));
    const HICON first = reinterpret_cast<HICON>(SendMessageA(child->m_hWnd, WM_GETICON, ICON_BIG, 0));
    ASSERT_NE(nullptr, first);
    // Loading the same icon again gives a new handle; the frame destroys the one it replaces and,
    // as the last check shows, its current one when the window goes.
    ASSERT_TRUE(child->SetFrameIcon(user32, 32512));
    const HICON second = reinterpret_cast<HICON>(SendMessageA(child->m_hWnd, WM_GETICON, ICON_BIG, 0));
    EXPECT_NE(first, second);
    EXPECT_FALSE(IconAlive(first)) << "a replaced icon is destroyed";
    EXPECT_TRUE(IconAlive(second));
    SendMessageA(m_frame->m_hWndMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child->m_hWnd), 0);
    EXPECT_FALSE(IconAlive(second)) << "the frame destroys its icon when it goes";
}

// Only the session's real end closes the windows and runs the exit, once.
TEST_F(FrameTest, TheEndOfTheSessionRunsTheExitOnceAndOnlyWhenItEnds) {
    // WM_ENDSESSION with FALSE means the session goes on, so nothing closes; with TRUE the exit
    // runs once and the frame and child windows are destroyed.
    const HWND frame = m_frame->m_hWnd;
    TestChild* child = AddChild();
    ASSERT_TRUE(child);
    const HWND childWindow = child->m_hWnd;
    EXPECT_TRUE(SendMessageA(frame, WM_QUERYENDSESSION, 0, 0));
    SendMessageA(frame, WM_ENDSESSION, FALSE, 0);
    EXPECT_EQ(0, m_app.m_exits);
    EXPECT_TRUE(IsWindow(childWindow));
    SendMessageA(frame, WM_ENDSESSION, TRUE, 0);
    m_frame = nullptr; // gone with its window
    EXPECT_EQ(1, m_app.m_exits);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_FALSE(IsWindow(childWindow));
    // The loop's own end after it does not write a second time.
    EXPECT_EQ(7, m_app.FinishRun());
    EXPECT_EQ(1, m_app.m_exits);
}

// A modal dialog running over the windows when the session ends keeps them: its caller returns into them.
TEST_F(FrameTest, TheEndOfTheSessionUnderAModalDialogKeepsTheWindows) {
    // A disabled frame stands for one under a modal dialog: the exit still runs once, but the
    // windows stay, because the dialog's caller returns into them.
    const HWND frame = m_frame->m_hWnd;
    TestChild* child = AddChild();
    ASSERT_TRUE(child);
    EnableWindow(frame, FALSE);
    SendMessageA(frame, WM_ENDSESSION, TRUE, 0);
    EnableWindow(frame, TRUE);
    EXPECT_EQ(1, m_app.m_exits);
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_TRUE(IsWindow(child->m_hWnd));
}

// Profile functions and the recent-file list, below a key of the tests' own.
class ProfileTest : public ::testing::Test {
protected:
    // Each test starts and ends with the tests' registry key deleted, so values never carry over
    // between tests.
    void SetUp() override {
        m_app.SetRegistryKey("LumadrelFrameworkTests");
        m_app.m_profileName = "Profile";
        Clean();
    }
    void TearDown() override { Clean(); }
    static void Clean() { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\LumadrelFrameworkTests"); }

    TestApp m_app;
};

// A missing value gives the default; reading a value stored as the other type also gives the
// default. A null value deletes the entry, and a null entry deletes the whole section.
TEST_F(ProfileTest, StringsAndNumbersRoundTripAndFallBackToTheirDefaults) {
    EXPECT_EQ("fallback", m_app.GetProfileString("Tip", "FilePos", "fallback"));
    EXPECT_EQ(7u, m_app.GetProfileInt("Tip", "StartUp", 7));
    ASSERT_TRUE(m_app.WriteProfileString("Tip", "Name", "value"));
    ASSERT_TRUE(m_app.WriteProfileInt("Tip", "StartUp", 0));
    EXPECT_EQ("value", m_app.GetProfileString("Tip", "Name"));
    EXPECT_EQ(0u, m_app.GetProfileInt("Tip", "StartUp", 7));
    // A number is not a string and a string not a number.
    EXPECT_EQ("d", m_app.GetProfileString("Tip", "StartUp", "d"));
    EXPECT_EQ(5u, m_app.GetProfileInt("Tip", "Name", 5));
    ASSERT_TRUE(m_app.WriteProfileString("Tip", "Name", nullptr));
    EXPECT_EQ("gone", m_app.GetProfileString("Tip", "Name", "gone"));
    ASSERT_TRUE(m_app.WriteProfileString("Tip", nullptr, nullptr));
    EXPECT_EQ(7u, m_app.GetProfileInt("Tip", "StartUp", 7));
}

// Capacity 3. After a, b, c the list is [c, b, a]; "c:\B.ICO" matches b regardless of case and
// moves to the front with its new spelling: [B, c, a]; adding d pushes a out: [d, B, c].
TEST_F(ProfileTest, RecentFilesAreKeptNewestFirstWithoutRepeatsAndStoredAsFileN) {
    m_app.LoadStdProfileSettings(3);
    CRecentFileList* list = m_app.GetRecentFileList();
    ASSERT_TRUE(list);
    for (const char* path : {"C:\\a.ico", "C:\\b.ico", "C:\\c.ico", "c:\\B.ICO", "C:\\d.ico"})
        list->Add(path);
    EXPECT_EQ("C:\\d.ico", (*list)[0]);
    EXPECT_EQ("c:\\B.ICO", (*list)[1]);
    EXPECT_EQ("C:\\c.ico", (*list)[2]);
    m_app.WriteProfileString("Recent File List", "File9", "stale");
    // ExitInstance writes File1 to File3 and removes the stale File9, as the check after it
    // expects; a second app reading the same key then loads the same order.
    m_app.ExitInstance();
    EXPECT_EQ("C:\\d.ico", m_app.GetProfileString("Recent File List", "File1"));
    EXPECT_EQ("C:\\c.ico", m_app.GetProfileString("Recent File List", "File3"));
    EXPECT_EQ("none", m_app.GetProfileString("Recent File List", "File9", "none"));

    TestApp other;
    other.SetRegistryKey("LumadrelFrameworkTests");
    other.m_profileName = "Profile";
    other.LoadStdProfileSettings(3);
    EXPECT_EQ("c:\\B.ICO", (*other.GetRecentFileList())[1]);
}

// With the list empty, the placeholder keeps its text and is greyed. With entries, it is replaced
// by numbered items whose ids count up from ID_FILE_MRU_FILE1, and a "&" in a path is doubled.
TEST_F(ProfileTest, RecentFileMenuShowsTheEntriesOrAGreyedPlaceholder) {
    m_app.LoadStdProfileSettings(4);
    const HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 100, "Open");
    AppendMenuA(popup, MF_STRING, ID_FILE_MRU_FILE1, "Recent File");
    AppendMenuA(popup, MF_STRING, ID_APP_EXIT, "E&xit");
    auto text = [popup](int index) {
        char buffer[256] = {};
        GetMenuStringA(popup, index, buffer, sizeof(buffer), MF_BYPOSITION);
        return std::string(buffer);
    };
    CMenuCmdUI ui;
    ui.m_menu = popup;
    ui.m_index = 1;
    ui.m_indexMax = 3;
    ASSERT_TRUE(m_app.OnCmdMsg(ID_FILE_MRU_FILE1, &ui));
    EXPECT_EQ("Recent File", text(1));
    EXPECT_TRUE(GetMenuState(popup, 1, MF_BYPOSITION) & MF_GRAYED);

    m_app.AddToRecentFileList("C:\\x.ico");
    m_app.AddToRecentFileList("C:\\R&D.bmp");
    // The first update may have moved m_index, so it is pointed back at the placeholder. After two
    // entries, m_index ends on the last inserted item and m_indexMax grows by the one item added.
    ui.m_index = 1;
    ASSERT_TRUE(m_app.OnCmdMsg(ID_FILE_MRU_FILE1, &ui));
    EXPECT_EQ(4, GetMenuItemCount(popup));
    EXPECT_EQ("&1 C:\\R&&D.bmp", text(1));
    EXPECT_EQ("&2 C:\\x.ico", text(2));
    EXPECT_EQ(ID_FILE_MRU_FILE1 + 1, GetMenuItemID(popup, 2));
    EXPECT_EQ("E&xit", text(3));
    EXPECT_EQ(2u, ui.m_index);
    EXPECT_EQ(4u, ui.m_indexMax);
    DestroyMenu(popup);
}

// "/Embedding" or "-automation" turns the splash off; "/install" leaves it on. A plain argument
// becomes the file name, even after an option.
TEST(CommandLineTest, ShowSplashStaysOnUnlessAnAutomatedStart) {
    const struct {
        std::vector<std::string> args;
        bool splash;
        const char* file;
    } cases[] = {
        {{}, true, ""},
        {{"C:\\a.ico"}, true, "C:\\a.ico"},
        {{"/install"}, true, ""},
        {{"/Embedding"}, false, ""},
        {{"-automation", "C:\\b.ico"}, false, "C:\\b.ico"},
    };
    for (const auto& c : cases) {
        TestApp app;
        app.m_args = c.args;
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(c.splash, info.m_bShowSplash) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(c.file, info.m_fileName);
    }
}

// Fields are split at "\n"; an index past the last field gives "", as does an id with no string.
TEST(ResourceStringTest, FieldsAreSeparatedByLineFeeds) {
    EXPECT_EQ("Zoom in", GetStringField("Zoom in\nZoom int ( Ctrl + + )", 0));
    EXPECT_EQ("Zoom int ( Ctrl + + )", GetStringField("Zoom in\nZoom int ( Ctrl + + )", 1));
    EXPECT_EQ("", GetStringField("Only", 1));
    EXPECT_EQ("", LoadResourceString(12345)); // the test program has no strings
}

} // namespace
