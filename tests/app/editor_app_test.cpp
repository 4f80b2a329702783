/*
 * Tests the editor application object from end to end, against the per-user registry, its window
 * frames and the files beside the program. A global environment moves the company's registry key
 * aside for the whole run and puts it back at the end. Each fixture test starts with an empty
 * company key, a start-up setting of no new image, and the program file loaded as a resource data
 * file. Tests build the application through MakeApp and call InitInstance, then drive the main
 * frame by messages and check menus, bars, registry values and files. Later tests use
 * LongProgramPath to make the process report a long program path or one with no folder.
 * DeepFolder, RootFile and CurrentFolder then lay out files inside and outside that folder, so the
 * tests can check that switches and normal runs reach only the files beside the program.
 */
#include "app/ChildFrame.h"
#include "app/EditorApp.h"
#include "app/HelpLauncher.h"
#include "app/MainFrame.h"
#include "app/SettingsRecords.h"
#include "app/SettingsStore.h"
#include "controls/ControlServices.h"
#include "controls/XPickBrushControl.h"
#include "image/BitmapFile.h"
#include "image/PaletteFile.h"
#include "resources/ResourceIds.h"

#include "tests/TestUtil.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/RegistryTestUtil.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <winternl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The company key holds every product root below, so deleting it is how the tests wipe all product
// settings at once.
const std::string kCompanyKey = "Software\\Quillmere";
// The settings root that the application under test reads and writes; most registry checks look
// below it.
const std::string kRoot = "Software\\Quillmere\\Lumadrel\\1.30";
// The older root. The install switch is expected to carry its values into kRoot and remove it,
// while a normal start leaves it in place.
const std::string kOldRoot = "Software\\Quillmere\\Lumadrel\\1.20";
// ProductKeyGuard parks the user's existing company key here during the run. It is a separate
// tree, so the tests' deletions of kCompanyKey never reach it.
const std::string kBackup = "Software\\LumadrelAppTests-Backup\\Quillmere";
// Per-extension keys under HKEY_CURRENT_USER; the extension is appended, and their Progid value
// shows which program the extension is associated with.
const std::string kFileExts = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

// The program file, beside the tests' folder; its resources serve the tests.
std::string ProgramPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    // The first cut drops the test program's file name and the second drops its folder, leaving
    // the folder above the tests' folder. For example, C:\b\tests\t.exe gives C:\b plus the
    // program's file name.
    folder = folder.substr(0, folder.rfind('\\'));
    folder = folder.substr(0, folder.rfind('\\'));
    return folder + "\\Lumadrel.exe";
}

// EnumThreadWindows callback. It sets the bool behind param when a window's class is the main
// frame's, and it always returns TRUE so every window is visited.
BOOL CALLBACK NoteFrameWindow(HWND hwnd, LPARAM param) {
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof(name));
    if (lstrcmpA(name, "LumadrelFrame") == 0)
        *reinterpret_cast<bool*>(param) = true;
    return TRUE;
}

// A main frame of this test's thread (other test programs share the desktop).
bool HasFrameWindow() {
    bool found = false;
    // Only this thread's top-level windows are enumerated, so frames made by other test programs
    // on the same desktop are not counted.
    EnumThreadWindows(GetCurrentThreadId(), NoteFrameWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The prog id recorded for the extension; for example, ProgId(".ico") reads the Progid value of
// FileExts\.ico.
std::string ProgId(const char* extension) {
    return GetRaw(kFileExts + extension, "Progid").text();
}

// The product key of the prefix is put aside for the run and brought back at its end.
class ProductKeyGuard : public ::testing::Environment {
public:
    void SetUp() override {
        // Any backup still in place is cleared before the move, so MoveKey lands in an empty key.
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kBackup);
        if (RawKeyExists(kCompanyKey)) {
            // A fatal failure here stops the environment's set-up, so no test runs over the user's
            // real settings.
            ASSERT_TRUE(CRegistry::MoveKey(HKEY_CURRENT_USER, kCompanyKey, HKEY_CURRENT_USER, kBackup));
        }
    }
    void TearDown() override {
        // Whatever the tests left under the company key is removed before the backup is moved back
        // into its place.
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kCompanyKey);
        if (RawKeyExists(kBackup))
            CRegistry::MoveKey(HKEY_CURRENT_USER, kBackup, HKEY_CURRENT_USER, kCompanyKey);
        // The move leaves the backup's own parent key empty, so it is removed last.
        CRegistry::DeleteEmptyKey(HKEY_CURRENT_USER, "Software\\LumadrelAppTests-Backup");
    }
};

// Registered during static initialisation, so the guard's SetUp runs before the first test and its
// TearDown after the last; googletest takes ownership of the environment.
const ::testing::Environment* const g_guard = ::testing::AddGlobalTestEnvironment(new ProductKeyGuard);

// Fixture in which each test starts with no product settings and a start-up image type of -1. The
// program file is mapped as a data file, so the application can take its menus, strings and
// pictures from it.
class EditorAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kCompanyKey);
        // No new image at start-up unless a test asks for one.
        CGeneralSettings general;
        // -1 selects no start-up image; the start-up test shows that 0 and 2 give an Untitled
        // frame instead.
        general.m_startupImageType = -1;
        CSettingsStore::SaveGeneral(general);
        // LOAD_LIBRARY_AS_DATAFILE maps the program only for its resources; none of its code runs
        // in this process.
        m_resources = LoadLibraryExA(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(m_resources) << ProgramPath();
    }
    void TearDown() override {
        // A test may already have closed the frame, which leaves m_pMainWnd null; only a live
        // frame is destroyed here.
        if (m_app && m_app->m_pMainWnd)
            m_app->m_pMainWnd->DestroyWindow();
        MSG msg;
        // Drops every message left in this thread's queue, such as a quit message posted by a
        // closed frame, so it cannot reach the next test's modal loops.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        // The app is released before FreeLibrary because it uses m_resources as its resource
        // module.
        m_app.reset();
        if (m_resources)
            FreeLibrary(m_resources);
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kCompanyKey);
    }

    // The old application object is destroyed before the new one is built, so at most one lives at
    // a time. The services it lends to the controls are therefore handed back first. The new app
    // takes the fixture's resource module and uses args as its command line.
    CEditorApp& MakeApp(std::vector<std::string> args) {
        m_app.reset();
        m_app.reset(new CEditorApp);
        m_app->m_resourceModule = m_resources;
        m_app->m_args = std::move(args);
        return *m_app;
    }
    // Precondition: MakeApp must already have created m_app.
    CMainFrame* Frame() const { return m_app->GetMainFrame(); }

    // Owned by the fixture and freed in TearDown, after the app that borrows it.
    HMODULE m_resources = nullptr;
    std::unique_ptr<CEditorApp> m_app;
};

// Each switch does its work inside InitInstance, which then returns false, records action 1, makes
// no window and exits with 0.
TEST_F(EditorAppTest, EachSwitchRunsItsActionAndEndsWithoutAWindowOrSaving) {
    // The swatch file beside the program; the uninstall case creates it and expects it to be gone
    // afterwards.
    const std::string swatches = CEditorApp::GetModuleFolder() + "\\DefClrSwatches.pal";
    const struct {
        std::vector<const char*> run; // switches run before, then the one under test
        // Optional set-up, run after the company key has been cleared.
        std::function<void()> prepare;
        // Checks run once every switch in run has finished.
        std::function<void()> check;
    } cases[] = {
        {{"/associatebmp"}, nullptr, [] { EXPECT_EQ("LumadrelFile", ProgId(".bmp")); }},
        {{"/associatebmp", "/unassociatebmp"}, nullptr, [] { EXPECT_TRUE(GetRaw(kFileExts + ".bmp", "Progid").missing()); }},
        {{"/associateico"}, nullptr, [] { EXPECT_EQ("LumadrelFile", ProgId(".ico")); }},
        {{"/associateico", "/unassociateico"}, nullptr, [] { EXPECT_TRUE(GetRaw(kFileExts + ".ico", "Progid").missing()); }},
        {{"/associatecur"}, nullptr, [] { EXPECT_EQ("LumadrelFile", ProgId(".cur")); }},
        {{"/associatecur", "/unassociatecur"}, nullptr, [] { EXPECT_TRUE(GetRaw(kFileExts + ".cur", "Progid").missing()); }},
        {{"/install"}, [] { PutText(kOldRoot + "\\Settings\\InitDirectory", "ImgFiles", "C:\\old"); },
         [] {
             EXPECT_EQ("C:\\old", GetRaw(kRoot + "\\Settings\\InitDirectory", "ImgFiles").text());
             // The install switch carries the old root's folder into the current root and removes
             // the old root.
             EXPECT_FALSE(RawKeyExists(kOldRoot));
         }},
        {{"/uninstall"},
         [&swatches] {
             PutText(kRoot + "\\Settings\\InitDirectory", "ImgFiles", "C:\\x");
             // An empty file is enough, because the check only asks whether the file still exists.
             const HANDLE file = CreateFileA(swatches.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
             ASSERT_NE(INVALID_HANDLE_VALUE, file);
             CloseHandle(file);
         },
         [&swatches] {
             EXPECT_FALSE(RawKeyExists(kRoot));
             EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(swatches.c_str()));
         }},
    };
    for (const auto& c : cases) {
        // The last switch names the case in traces and picks out the install case below.
        const std::string name = c.run.back();
        SCOPED_TRACE(name);
        // Each case starts with no product settings, so one case's leftovers cannot satisfy the
        // next.
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kCompanyKey);
        if (c.prepare)
            c.prepare();
        for (const char* arg : c.run) {
            // A fresh app is made per switch. In a two-switch case, the registry changes from the
            // first switch stay in place for the second.
            CEditorApp& app = MakeApp({arg});
            // false from InitInstance ends the run without entering a message loop.
            EXPECT_FALSE(app.InitInstance());
            EXPECT_EQ(1, app.m_commandLineAction);
            EXPECT_EQ(nullptr, app.m_pMainWnd);
            EXPECT_FALSE(HasFrameWindow());
            // ExitInstance gives 0 because each of these switches succeeds; later tests show that
            // a failing switch gives 1.
            EXPECT_EQ(0, app.ExitInstance());
        }
        c.check();
        // Nothing of a normal exit was written.
        EXPECT_FALSE(RawKeyExists(kRoot + "\\Recent File List"));
        // The install case is left out of the PalFiles check.
        if (name != "/install") {
            EXPECT_TRUE(GetRaw(kRoot + "\\Settings\\InitDirectory", "PalFiles").missing());
        }
    }
    // Leave the prefix's associations as they were.
    MakeApp({"/uninstall"}).InitInstance();
}

// Any argument list other than exactly one known switch, in its exact case, starts the program
// normally with a main frame.
TEST_F(EditorAppTest, AnythingElseStartsNormally) {
    const std::vector<std::vector<std::string>> argLists = {
        {}, {"/INSTALL"}, {"/associatebmp", "/associatebmp"}, {"/other"}, {"C:\\missing.ico"}};
    for (const auto& args : argLists) {
        SCOPED_TRACE(args.empty() ? "(none)" : args[0]);
        // A marker under the old root; finding it still there below proves that no migration ran.
        PutText(kOldRoot + "\\Settings", "Marker", "old");
        CEditorApp& app = MakeApp(args);
        // The missing file's load error is answered.
        ModalDriver driver({[](HWND box) { Press(box, IDOK); }});
        ASSERT_TRUE(app.InitInstance());
        EXPECT_FALSE(driver.ClosedLeftover());
        EXPECT_EQ(0, app.m_commandLineAction);
        ASSERT_TRUE(Frame());
        EXPECT_TRUE(HasFrameWindow());
        // The frame is the thread's main window while it lives, and GetMainWindow reports null
        // once it is destroyed.
        EXPECT_EQ(Frame()->m_hWnd, GetMainWindow());
        EXPECT_TRUE(RawKeyExists(kOldRoot)); // no migration
        // A normal start writes no file association.
        EXPECT_TRUE(GetRaw(kFileExts + ".bmp", "Progid").missing());
        Frame()->DestroyWindow();
        EXPECT_EQ(nullptr, GetMainWindow());
    }
}

// Start-up either opens the file named on the command line or follows the saved start-up image
// type.
TEST_F(EditorAppTest, StartUpOpensTheNamedFileOrMakesTheChosenNewImage) {
    const std::string icon = TestDataPath("image/files/pillow-8bit.ico");
    const struct {
        std::vector<std::string> args;
        int startupType;
        const char* titleStart; // null: no image frame
    } cases[] = {{{icon}, 2, "pillow-8bit.ico"}, {{}, 2, "Untitled"}, {{}, 0, "Untitled"}, {{}, -1, nullptr},
                 {{"/INSTALL"}, 1, "Untitled"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startupType);
        CGeneralSettings general;
        general.m_startupImageType = c.startupType;
        CSettingsStore::SaveGeneral(general);
        CEditorApp& app = MakeApp(c.args);
        ASSERT_TRUE(app.InitInstance());
        if (!c.titleStart) {
            EXPECT_TRUE(app.GetImageFrames().empty());
        } else {
            ASSERT_EQ(1u, app.GetImageFrames().size());
            const CChildFrame* frame = app.GetImageFrames()[0];
            // find returning 0 means the title starts with the expected text; more text may follow
            // it.
            EXPECT_EQ(0u, frame->GetFrameTitle().find(c.titleStart));
            // With no arguments the frame's type is the setting. With arguments the expected type
            // is 1; for example, the icon gives 1 although the setting is 2.
            EXPECT_EQ(c.args.empty() ? c.startupType : 1, frame->GetImageType());
            EXPECT_EQ(frame, Frame()->MDIGetActive());
            if (!c.args.empty() && c.args[0] == icon) {
                EXPECT_EQ(icon, (*app.GetRecentFileList())[0]); // a loaded file joins the list
            }
        }
        Frame()->DestroyWindow();
        // Destroying the main frame takes its image frames with it, so the app's list is empty
        // afterwards.
        EXPECT_TRUE(app.GetImageFrames().empty());
    }
}

// Reads the text of each item by position, popups and separators included. A separator gives an
// empty string, and text past 127 characters is cut off.
std::vector<std::string> MenuTexts(HMENU menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[128] = {};
        GetMenuStringA(menu, i, text, sizeof(text), MF_BYPOSITION);
        texts.push_back(text);
    }
    return texts;
}

// Reads the command ID of each item by position; GetMenuItemID gives (UINT)-1 for a popup and 0
// for a separator.
std::vector<UINT> MenuIds(HMENU menu) {
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        ids.push_back(GetMenuItemID(menu, i));
    return ids;
}

TEST_F(EditorAppTest, StartUpMakesTheMainFrameWithItsMenusAndBars) {
    CEditorApp& app = MakeApp({});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = Frame();
    ASSERT_TRUE(frame);
    char title[64] = {};
    GetWindowTextA(frame->m_hWnd, title, sizeof(title));
    EXPECT_STREQ("Quillmere Lumadrel", title);
    // The frame starts maximised and carries a small icon.
    EXPECT_TRUE(GetWindowLongA(frame->m_hWnd, GWL_STYLE) & WS_MAXIMIZE);
    EXPECT_TRUE(SendMessageA(frame->m_hWnd, WM_GETICON, ICON_SMALL, 0));

    const HMENU menu = GetMenu(frame->m_hWnd);
    EXPECT_EQ((std::vector<std::string>{"&File", "&View", "C&apture", "&Help"}), MenuTexts(menu));
    const HMENU file = GetSubMenu(menu, 0);
    // The value GetMenuItemID gives for an item that opens a submenu.
    const UINT popup = static_cast<UINT>(-1);
    // The File menu has the New popup first, then commands with separators (0) between them.
    EXPECT_EQ((std::vector<UINT>{popup, 57601, 0, 32861, 0, 57605, 0, 57616, 0, 57665}), MenuIds(file));
    EXPECT_EQ("&New\tCtrl+N", MenuTexts(file)[0]);
    // The New popup holds three commands, with the same IDs as the separate new-image menu checked
    // below.
    EXPECT_EQ((std::vector<UINT>{32826, 32827, 32828}), MenuIds(GetSubMenu(file, 0)));
    EXPECT_EQ((std::vector<UINT>{59392, 59393, 32878, 32879, 0, 32840}), MenuIds(GetSubMenu(menu, 1)));
    EXPECT_EQ((std::vector<UINT>{32846, 32848, 32847, 32850}), MenuIds(GetSubMenu(menu, 2)));
    EXPECT_EQ((std::vector<std::string>{"Help &Topics\tF1", "Lumadrel &Shortcuts\tCtrl + K", "Ti&p of the Day...",
                                        "Quillmere on the &Web", "", "&About Lumadrel..."}),
              MenuTexts(GetSubMenu(menu, 3)));

    // The menu the image frames use is loaded at start-up and kept on the app.
    ASSERT_TRUE(app.m_imageFrameMenu);
    EXPECT_EQ((std::vector<std::string>{"&File", "&Edit", "&View", "C&apture", "&Draw", "&Color", "&Window", "&Help"}),
              MenuTexts(app.m_imageFrameMenu));
    // The text is compared exactly, spacing included.
    EXPECT_EQ("Zoom &Out\tCtrl +  -", MenuTexts(GetSubMenu(app.m_imageFrameMenu, 2))[1]);
    // Loaded straight from the fixture's resource module; this test owns it and destroys it below.
    const HMENU newMenu = LoadMenuA(m_resources, MAKEINTRESOURCEA(IDR_NEWMENU));
    ASSERT_TRUE(newMenu);
    EXPECT_EQ((std::vector<std::string>{"New &Bitmap", "New &Icon", "New &Cursor"}), MenuTexts(GetSubMenu(newMenu, 0)));
    EXPECT_EQ((std::vector<UINT>{32826, 32827, 32828}), MenuIds(GetSubMenu(newMenu, 0)));
    DestroyMenu(newMenu);

    CStatusBar& status = frame->GetStatusBar();
    // Pane 0 is the message pane, and the other panes are indicators in this order.
    const std::vector<UINT> panes = {0, 32822, 32825, 32823, 32824, 32821, 32820, 32819, 59137, 59138};
    ASSERT_EQ(static_cast<int>(panes.size()), status.GetCount());
    for (int i = 0; i < status.GetCount(); ++i)
        EXPECT_EQ(panes[i], status.GetItemID(i)) << i;
    // The format pane's width text is wider than the zoom pane's.
    EXPECT_GT(status.GetPaneWidth(status.CommandToIndex(32824)), status.GetPaneWidth(status.CommandToIndex(32819)));
    // After start-up the message pane shows its idle prompt.
    EXPECT_EQ("Ready", status.GetPaneText(0));

    CToolBar& toolbar = frame->GetToolBar();
    // There are 31 buttons with separators counted; index 4 is a separator, with ID 0.
    ASSERT_EQ(31, toolbar.GetButtonCount());
    EXPECT_EQ(57600u, toolbar.GetItemID(0));
    EXPECT_EQ(0u, toolbar.GetItemID(4));
    EXPECT_EQ(32838u, toolbar.GetItemID(30));
    // No image frame: the format, hot-spot and test buttons are hidden, the others shown.
    auto hidden = [&toolbar](UINT id) { return SendMessageA(toolbar.m_hWnd, TB_ISBUTTONHIDDEN, id, 0) != 0; };
    for (UINT id : {32831, 32794, 130, 32790, 32791, 32842, 32843, 32836, 32835, 32834, 32772, 32838})
        EXPECT_TRUE(hidden(id)) << id;
    for (UINT id : {57600, 57601, 57603, 57607, 57643, 32795, 32833, 32792})
        EXPECT_FALSE(hidden(id)) << id;
    // The toolbar sits inside the frame's rebar, which is the window the View toggle hides.
    EXPECT_EQ(GetParent(toolbar.m_hWnd), frame->GetReBar().m_hWnd);
}

// A tooltip and a status prompt are two parts of one command string, and both are asked of the
// frame by message.
TEST_F(EditorAppTest, TipsAndPromptsComeFromTheCommandStrings) {
    MakeApp({});
    ASSERT_TRUE(m_app->InitInstance());
    CMainFrame* frame = Frame();
    const struct {
        UINT id;
        const char* tip;
        const char* prompt;
    } cases[] = {
        {57600, "New ( Ctrl + N )", "Create a new image"},
        {32795, "Zoom int ( Ctrl + + )", "Zoom in"},
        {130, "Image Formats", "Image formats of the active image"},
        {32834, "Set Hot Spot ( Ctrl + H )", "Set cursor's hot spot"},
    };
    for (const auto& c : cases) {
        // A TTN_GETDISPINFOA notice, built as the toolbar's tooltip would send it; the frame fills
        // in lpszText.
        NMTTDISPINFOA info = {};
        info.hdr.hwndFrom = frame->GetToolBar().m_hWnd;
        info.hdr.idFrom = c.id;
        info.hdr.code = TTN_GETDISPINFOA;
        SendMessageA(frame->m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_STREQ(c.tip, info.lpszText);
        // A non-zero lParam takes the place of a menu handle, so the selection counts as an open
        // menu item and its prompt fills pane 0.
        SendMessageA(frame->m_hWnd, WM_MENUSELECT, MAKEWPARAM(c.id, MF_STRING), 1);
        EXPECT_EQ(c.prompt, frame->GetStatusBar().GetPaneText(0));
    }
    // Flags of 0xFFFF with a null menu signal that the menu has closed, so the frame puts its idle
    // text back in pane 0.
    SendMessageA(frame->m_hWnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ("Ready", frame->GetStatusBar().GetPaneText(0));
}

// The app sets a hook through which the bitmap reader asks its yes/no question; the test calls
// that hook directly.
TEST_F(EditorAppTest, BitmapReaderAsksItsQuestionOverTheMainFrame) {
    MakeApp({});
    ASSERT_TRUE(m_app->InitInstance());
    // Setting null returns the hook the app installed. It is put straight back, so the app's state
    // is unchanged.
    const YesNoPrompt prompt = SetBitmapFilePrompt(nullptr);
    SetBitmapFilePrompt(prompt);
    HWND owner = nullptr;
    std::string text;
    // The single step records the box's owner and text, then answers Yes.
    ModalDriver driver({[&](HWND box) {
        owner = GetWindow(box, GW_OWNER);
        text = TextOf(GetDlgItem(box, 0xFFFF));
        Press(box, IDYES);
    }});
    EXPECT_TRUE(prompt("Make them opaque?", "Lumadrel"));
    // Exactly one modal box appeared.
    EXPECT_EQ(1u, driver.StepsRun());
    EXPECT_EQ(Frame()->m_hWnd, owner);
    EXPECT_EQ("Make them opaque?", text);
}

// The frame's accelerator table holds 26 entries, and each key listed below maps to its command.
TEST_F(EditorAppTest, AcceleratorTableServesTheFrames) {
    MakeApp({});
    ASSERT_TRUE(m_app->InitInstance());
    const HACCEL table = Frame()->m_hAccelTable;
    ASSERT_TRUE(table);
    // With a null buffer CopyAcceleratorTableA returns the entry count, which sizes the vector for
    // the second call.
    std::vector<ACCEL> entries(CopyAcceleratorTableA(table, nullptr, 0));
    CopyAcceleratorTableA(table, entries.data(), static_cast<int>(entries.size()));
    EXPECT_EQ(26u, entries.size());
    auto command = [&entries](BYTE modifiers, WORD key) {
        for (const ACCEL& a : entries) {
            // FNOINVERT is masked off and only virtual-key entries match, so fVirt must be
            // FVIRTKEY plus exactly the given modifiers. For example, Control+N matches
            // FVIRTKEY|FCONTROL but not an entry that also has FALT.
            if ((a.fVirt & ~FNOINVERT) == (FVIRTKEY | modifiers) && a.key == key)
                return static_cast<int>(a.cmd);
        }
        // 0 marks a key the table does not have.
        return 0;
    };
    const struct {
        BYTE modifiers;
        WORD key;
        int command;
    } cases[] = {
        {FCONTROL, 'N', 57600}, {FCONTROL, 'O', 57601}, {FCONTROL, 'E', 32861},     {FCONTROL, 'F', 32860},
        {FCONTROL | FALT, 'D', 32843}, {FCONTROL, 'D', 32791}, {FCONTROL, VK_ADD, 32795},
        {FCONTROL | FALT, VK_ADD, 32800}, {FCONTROL | FALT, VK_SUBTRACT, 32799}, {FALT, VK_BACK, 57643},
        {FCONTROL, 'Z', 57643}, {0, VK_F1, 32813}, {FSHIFT, VK_F6, 57681}, {0, VK_INSERT, 32790},
        {FCONTROL, 'P', 57607},
    };
    // Each key must map to its command; one command, 57643, is reached by both Alt+Backspace and
    // Control+Z.
    for (const auto& c : cases)
        EXPECT_EQ(c.command, command(c.modifiers, c.key)) << c.key;
}

// Check marks, enabled states and bar visibility follow the frame's state whenever the update
// routines run.
TEST_F(EditorAppTest, IdleUpdatesFollowTheFrameState) {
    MakeApp({});
    ASSERT_TRUE(m_app->InitInstance());
    CMainFrame* frame = Frame();
    const HMENU view = GetSubMenu(GetMenu(frame->m_hWnd), 1);
    auto state = [view](UINT id) { return GetMenuState(view, id, MF_BYCOMMAND); };
    // Menu checks are set only when the popup is updated, so UpdateMenuPopup comes before each
    // check; both bars are shown after start-up.
    frame->UpdateMenuPopup(view);
    EXPECT_TRUE(state(ID_VIEW_TOOLBAR) & MF_CHECKED);
    EXPECT_TRUE(state(ID_VIEW_STATUS_BAR) & MF_CHECKED);

    // As a toolbar button reports it.
    SendMessageA(frame->m_hWnd, WM_COMMAND, MAKEWPARAM(ID_VIEW_TOOLBAR, BN_CLICKED),
                 reinterpret_cast<LPARAM>(frame->GetToolBar().m_hWnd));
    // The toggle hides the whole rebar, not only the toolbar.
    EXPECT_FALSE(m_app->IsMainToolbarVisible());
    EXPECT_FALSE(GetWindowLongA(frame->GetReBar().m_hWnd, GWL_STYLE) & WS_VISIBLE);
    frame->UpdateMenuPopup(view);
    EXPECT_FALSE(state(ID_VIEW_TOOLBAR) & MF_CHECKED);
    // The app's own toggle turns the toolbar back on.
    m_app->ToggleMainToolbar();
    EXPECT_TRUE(m_app->IsMainToolbarVisible());

    // Without a child frame: Grid and Close All are off, Exit is on.
    EXPECT_FALSE(frame->QueryCommand(ID_GRID));
    EXPECT_FALSE(frame->QueryCommand(ID_CLOSE_ALL));
    EXPECT_TRUE(frame->QueryCommand(ID_APP_EXIT));
    // The idle update sets the toolbar's button states from the same queries, so the Grid button
    // ends up disabled.
    frame->OnIdleUpdateCmdUI();
    EXPECT_FALSE(SendMessageA(frame->GetToolBar().m_hWnd, TB_ISBUTTONENABLED, ID_GRID, 0));

    // A plain MDI child with the image-frame menu is enough to turn Close All on, and it swaps the
    // frame's menu to that menu.
    auto* child = new CMDIChildWnd;
    ASSERT_TRUE(child->Create("child", WS_OVERLAPPEDWINDOW | WS_VISIBLE, frame, m_app->m_imageFrameMenu));
    EXPECT_TRUE(frame->QueryCommand(ID_CLOSE_ALL));
    EXPECT_EQ(m_app->m_imageFrameMenu, GetMenu(frame->m_hWnd));
    // Close All closes every child. Afterwards no child is active and Close All turns off again.
    SendMessageA(frame->m_hWnd, WM_COMMAND, ID_CLOSE_ALL, 0);
    EXPECT_EQ(nullptr, frame->MDIGetActive());
    EXPECT_FALSE(frame->QueryCommand(ID_CLOSE_ALL));
}

// The image-frame menu belongs to the app and is shared, so destroying the frame while it shows
// that menu must leave the handle valid.
TEST_F(EditorAppTest, DestroyingTheFrameLeavesTheSharedImageFrameMenuAlone) {
    MakeApp({});
    ASSERT_TRUE(m_app->InitInstance());
    auto* child = new CMDIChildWnd;
    ASSERT_TRUE(child->Create("child", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Frame(), m_app->m_imageFrameMenu));
    ASSERT_EQ(m_app->m_imageFrameMenu, GetMenu(Frame()->m_hWnd));
    Frame()->DestroyWindow();
    EXPECT_TRUE(IsMenu(m_app->m_imageFrameMenu));
}

// An image frame stand-in: counts its Smooth runs and may refuse to close.
class FilterChild : public CMDIChildWnd {
public:
    // Only ID_SMOOTH is handled here and every other command goes to the base class, so this child
    // answers only Smooth.
    bool OnCmdMsg(UINT id, CCmdUI* ui) override {
        if (id == ID_SMOOTH)
            return DispatchCommand(this, ui, &FilterChild::OnSmooth);
        return CMDIChildWnd::OnCmdMsg(id, ui);
    }
    // Counts runs, so the test can see which child the repeated filter reached.
    void OnSmooth() { ++m_smoothed; }
    int m_smoothed = 0;
    // When true, OnClose does nothing, and the child stays open through a close request.
    bool m_keepOpen = false;

protected:
    void OnClose() override {
        if (!m_keepOpen)
            CMDIChildWnd::OnClose();
    }
};

// Repeating the last filter runs the stored filter in the active child, whichever window the key
// message names.
TEST_F(EditorAppTest, CtrlFRepeatsTheLastFilterInTheActiveImage) {
    MakeApp({});
    ASSERT_TRUE(m_app->InitInstance());
    CMainFrame* frame = Frame();
    auto* first = new FilterChild;
    auto* second = new FilterChild;
    ASSERT_TRUE(first->Create("a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, frame, m_app->m_imageFrameMenu));
    ASSERT_TRUE(second->Create("b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, frame, m_app->m_imageFrameMenu));
    // The real keyboard state is saved so it can be put back after the faked key presses.
    BYTE keyboard[256] = {};
    GetKeyboardState(keyboard);
    BYTE pressed[256] = {};
    // The high bit, 0x80, marks a key as down; Control and Shift are held for the key message.
    pressed[VK_CONTROL] = 0x80;
    pressed[VK_SHIFT] = 0x80;
    SetKeyboardState(pressed);
    // A key-down of F, aimed at the second child.
    MSG msg = {second->m_hWnd, WM_KEYDOWN, 'F', 0x00210001, 0, {0, 0}};
    // With no filter stored the key is still taken, and the query shows the command as off.
    EXPECT_TRUE(m_app->PreTranslateMessage(&msg)); // no filter yet: taken, nothing runs
    EXPECT_FALSE(frame->QueryCommand(ID_LAST_FILTER));
    // Filter 2 reaches the child's Smooth handler, as the counts below show.
    frame->SetLastFilter(2);
    EXPECT_TRUE(frame->QueryCommand(ID_LAST_FILTER));
    // The first child becomes active, although the message still names the second.
    first->MDIActivate();
    EXPECT_TRUE(m_app->PreTranslateMessage(&msg));
    // The faked keys are released as soon as the key messages are done.
    SetKeyboardState(keyboard);
    EXPECT_EQ(1, first->m_smoothed);
    EXPECT_EQ(0, second->m_smoothed);
    frame->SetLastFilter(3); // Blur: the active frame does not have it
    // The command is on only when the active child handles the stored filter.
    EXPECT_FALSE(frame->QueryCommand(ID_LAST_FILTER));
}

// Closing the main frame asks each child first, and a child that refuses keeps both the frame and
// the app's main window.
TEST_F(EditorAppTest, AChildThatStaysOpenKeepsTheMainFrameOpen) {
    MakeApp({});
    ASSERT_TRUE(m_app->InitInstance());
    CMainFrame* frame = Frame();
    auto* keep = new FilterChild;
    auto* other = new FilterChild;
    ASSERT_TRUE(keep->Create("keep", WS_OVERLAPPEDWINDOW | WS_VISIBLE, frame, m_app->m_imageFrameMenu));
    ASSERT_TRUE(other->Create("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, frame, m_app->m_imageFrameMenu));
    keep->m_keepOpen = true;
    const HWND keepWindow = keep->m_hWnd;
    // keep refuses this first close, so the frame stays the app's main window and keep stays
    // active.
    SendMessageA(frame->m_hWnd, WM_CLOSE, 0, 0);
    ASSERT_EQ(frame, m_app->m_pMainWnd);
    EXPECT_EQ(keep, frame->MDIGetActive());
    EXPECT_TRUE(IsWindow(keepWindow));
    keep->m_keepOpen = false;
    // This time every child closes, so the frame closes and the app clears m_pMainWnd.
    SendMessageA(frame->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(nullptr, m_app->m_pMainWnd);
    EXPECT_FALSE(IsWindow(keepWindow));
}

// The recent file list and the start folders are read at InitInstance, held in memory, and written
// back at ExitInstance.
TEST_F(EditorAppTest, RecentFilesAndFoldersAreReadAtStartAndWrittenAtExit) {
    PutText(kRoot + "\\Recent File List", "File1", "C:\\x.ico");
    PutText(kRoot + "\\Settings\\InitDirectory", "ImgFiles", "C:\\images\\a.ico");
    MakeApp({});
    ASSERT_TRUE(m_app->InitInstance());
    ASSERT_TRUE(m_app->GetRecentFileList());
    // The list has 10 slots whatever the stored count, although only File1 was stored.
    EXPECT_EQ(10, m_app->GetRecentFileList()->GetSize());
    EXPECT_EQ("C:\\x.ico", (*m_app->GetRecentFileList())[0]);
    EXPECT_EQ("C:\\images\\a.ico", m_app->GetInitDirectories().m_imageFolder);
    // A new file goes to the front, which pushes x.ico to the second slot.
    m_app->AddToRecentFileList("C:\\y.bmp");
    CInitDirSettings folders = m_app->GetInitDirectories();
    folders.m_paletteFolder = "C:\\pal\\b.pal";
    m_app->SetInitDirectories(folders);
    // Deleting the stored folders now proves that the value checked below was written at exit, not
    // when SetInitDirectories was called.
    RegDeleteTreeA(HKEY_CURRENT_USER, (kRoot + "\\Settings\\InitDirectory").c_str());

    // Closing the main window ends the run.
    SendMessageA(Frame()->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(nullptr, m_app->m_pMainWnd);
    EXPECT_EQ(0, m_app->ExitInstance());
    // Only the two used slots are written, so File3 stays absent.
    EXPECT_EQ("C:\\y.bmp", GetRaw(kRoot + "\\Recent File List", "File1").text());
    EXPECT_EQ("C:\\x.ico", GetRaw(kRoot + "\\Recent File List", "File2").text());
    EXPECT_TRUE(GetRaw(kRoot + "\\Recent File List", "File3").missing());
    EXPECT_EQ("C:\\pal\\b.pal", GetRaw(kRoot + "\\Settings\\InitDirectory", "PalFiles").text());
}

// Notices 1 to 3 are read once and then kept, while notice 4 is read from the store on every call.
// The fixed-region size is also read only once.
TEST_F(EditorAppTest, LazySettingsAreReadOnceAndNoticesOneToThreeAreCached) {
    CEditorApp& app = MakeApp({});
    // The flags are stored before the first query, so the first read sees 0 (do not show).
    CSettingsStore::SaveWarningFlag(1, 0);
    CSettingsStore::SaveWarningFlag(4, 0);
    EXPECT_FALSE(app.ShouldShowNotice(1));
    EXPECT_FALSE(app.ShouldShowNotice(4));
    CSettingsStore::SaveWarningFlag(1, 1);
    CSettingsStore::SaveWarningFlag(4, 1);
    EXPECT_FALSE(app.ShouldShowNotice(1)); // cached
    EXPECT_TRUE(app.ShouldShowNotice(4));  // read on every call
    // Notice 2 was never stored, so the default applies.
    EXPECT_TRUE(app.ShouldShowNotice(2));  // default: show
    // SetNoticeFlag changes what the next query returns.
    app.SetNoticeFlag(2, 0);
    EXPECT_FALSE(app.ShouldShowNotice(2));

    CFixRegionSettings region;
    region.m_width = 77;
    CSettingsStore::SaveFixRegion(region);
    EXPECT_EQ(77, app.GetFixedRegionSize().m_width);
    region.m_width = 90;
    CSettingsStore::SaveFixRegion(region);
    // Still 77: the first read is kept, so the newly stored 90 is not seen.
    EXPECT_EQ(77, app.GetFixedRegionSize().m_width);
}

// SetBarLayout rejects a null list, and a list with a null entry, without writing the toolbar
// settings.
TEST_F(EditorAppTest, BarLayoutStopsAtANullEntryWithoutWriting) {
    CEditorApp& app = MakeApp({});
    EXPECT_FALSE(app.SetBarLayout(nullptr));
    ToolWindowStateList list;
    list.emplace_back(new CToolWindowState);
    list[0]->m_name = "DrawToolsBox";
    list.emplace_back(nullptr);
    EXPECT_FALSE(app.SetBarLayout(&list));
    // After the failed call the app's layout holds one entry, the one before the null, yet nothing
    // was written to the registry.
    EXPECT_EQ(1u, app.GetBarLayout()->size());
    EXPECT_FALSE(RawKeyExists(kRoot + "\\Settings\\ToolBars"));
    list.pop_back();
    list.emplace_back(new CToolWindowState);
    list[1]->m_name = "ColorBox";
    // With both entries present the call succeeds and the layout is stored; reading it back gives
    // both entries.
    EXPECT_TRUE(app.SetBarLayout(&list));
    ToolWindowStateList stored;
    CSettingsStore::LoadToolBars(stored);
    EXPECT_EQ(2u, stored.size());
}

// Static services that need no InitInstance: depth names, the untitled counter, and the shared
// resources of an app that has not loaded any.
TEST(EditorAppServicesTest, DepthNamesUntitledNumbersAndSharedIds) {
    const struct {
        int bits;
        const char* name;
    } names[] = {{1, "2 Colors"}, {4, "16 Colors"}, {8, "256 Colors"}, {24, "True Colors"},
                 {32, "Windows XP"}, {16, ""},      {0, ""}};
    for (const auto& n : names)
        EXPECT_EQ(n.name, CEditorApp::GetColorDepthName(n.bits)) << n.bits;
    // The counter is process-wide and shared with the other tests, so only the step of one between
    // calls is checked.
    const int first = CEditorApp::NextUntitledNumber();
    EXPECT_EQ(first + 1, CEditorApp::NextUntitledNumber());
    // An app that has not loaded its shared resources gives null for brushes and for the
    // draw-tools window, and 0 for the colour.
    CEditorApp app;
    EXPECT_EQ(nullptr, app.GetSharedBrush(159));
    EXPECT_EQ(nullptr, app.GetDrawToolsWnd());
    EXPECT_EQ(0u, app.GetColorBoxColor());
}

// The application object lends its resource module, shared pictures and Windows 95 flag to the controls
// while it lives; afterwards they get the defaults again.
TEST_F(EditorAppTest, ControlsBorrowTheApplicationsResourcesWhileItLives) {
    {
        // The app is made inside a block and released by m_app.reset() at its end, so the checks
        // after the block see the services with no app alive.
        CEditorApp& app = MakeApp({});
        // Loads the brushes and bitmaps that the controls borrow; without this call GetSharedBrush
        // gives null, as the previous test shows.
        app.LoadSharedResources();
        const CControlServices& services = ControlServices();
        EXPECT_EQ(m_resources, GetResourceModule());
        // Brush IDs and bitmap IDs are separate sets; 159 is a bitmap, so asking for it as a brush
        // gives null.
        for (int id : {135, 238, 260, 263, 264}) {
            ASSERT_NE(nullptr, app.GetSharedBrush(id)) << id;
            EXPECT_EQ(app.GetSharedBrush(id), services.SharedBrush(id)) << id;
        }
        for (int id : {159, 160, 249, 250}) {
            ASSERT_NE(nullptr, app.GetSharedBitmap(id)) << id;
            EXPECT_EQ(app.GetSharedBitmap(id), services.SharedBitmap(id)) << id;
        }
        EXPECT_EQ(nullptr, services.SharedBrush(159));
        EXPECT_FALSE(services.IsWindows95());
        // The service reads the flag through the live app each time, so changing the field changes
        // the service's answer.
        app.m_isWindows95 = 1;
        EXPECT_TRUE(services.IsWindows95());
        // Destroying the app hands the services back.
        m_app.reset();
    }
    const CControlServices& defaults = ControlServices();
    // With no app alive, the resource module is the process's own program.
    EXPECT_EQ(GetModuleHandleA(nullptr), GetResourceModule());
    EXPECT_EQ(nullptr, defaults.SharedBrush(135));
    EXPECT_EQ(nullptr, defaults.SharedBitmap(159));
    EXPECT_FALSE(defaults.IsWindows95());
}

// The real program: a switch ends it at once with its action done.
TEST_F(EditorAppTest, ProgramRunsASwitchAndEnds) {
    // The real program, started with each switch, must end by itself with exit code 0, with the
    // association done or undone.
    for (const char* arg : {"/associateico", "/unassociateico"}) {
        // The path is quoted so that spaces in it stay in one argument; CreateProcessA takes a
        // writable command buffer, hence &command[0].
        std::string command = "\"" + ProgramPath() + "\" " + arg;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &process));
        // Waits at most 60 seconds; a program still running after that is ended with code 1.
        const DWORD waited = WaitForSingleObject(process.hProcess, 60000);
        if (waited != WAIT_OBJECT_0)
            TerminateProcess(process.hProcess, 1);
        // Starts at 1, so a failed GetExitCodeProcess cannot read as success.
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        // The handles are closed before the assertions, which would otherwise return early and
        // leave them open.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        ASSERT_EQ(WAIT_OBJECT_0, waited) << arg;
        EXPECT_EQ(0u, code) << arg;
        // The second switch undoes the first, leaving no Progid for .ico.
        if (std::string(arg) == "/associateico")
            EXPECT_EQ("LumadrelFile", ProgId(".ico"));
        else
            EXPECT_TRUE(GetRaw(kFileExts + ".ico", "Progid").missing());
    }
}

// The file name of this test program.
std::wstring ProgramEntryName() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring text(path);
    // Everything after the last backslash; for example, C:\t\x.exe gives x.exe.
    return text.substr(text.rfind(L'\\') + 1);
}

// Makes the system report another program path for this process while the object lives: the loader's
// record of the program file names it (no program can be started from a path this long here).
class LongProgramPath {
public:
    // The real folder, and a file name long enough to make the path `length` characters.
    explicit LongProgramPath(size_t length) : m_entry(ProgramEntry()) {
        // No loader entry was found, so nothing is changed and the destructor has nothing to
        // restore.
        if (!m_entry)
            return;
        const std::wstring real = RealPath();
        const size_t folder = real.rfind(L'\\') + 1;
        // 'L's are put in front of the file name, so only the name grows. For example, a
        // 40-character real path and a length of 300 add 260 'L's. A length at or below the real
        // size adds none.
        Report(real.substr(0, folder) + std::wstring(length > real.size() ? length - real.size() : 0, L'L') +
               real.substr(folder));
    }
    // The program's own file name in another folder.
    explicit LongProgramPath(const std::wstring& folder) : m_entry(ProgramEntry()) {
        if (!m_entry)
            return;
        const std::wstring real = RealPath();
        // The substring from the last backslash keeps that backslash, so folder is joined without
        // one. An empty folder gives a path that begins with the backslash.
        Report(folder + real.substr(real.rfind(L'\\')));
    }
    ~LongProgramPath() {
        // Puts back the entry's original string, after which nothing points into m_path.
        if (m_entry)
            m_entry->FullDllName = m_saved;
    }
    LongProgramPath(const LongProgramPath&) = delete;
    LongProgramPath& operator=(const LongProgramPath&) = delete;

private:
    std::wstring RealPath() const {
        // Length is counted in bytes, hence the division by the size of wchar_t.
        const UNICODE_STRING& name = m_entry->FullDllName;
        return std::wstring(name.Buffer, name.Length / sizeof(wchar_t));
    }
    void Report(const std::wstring& path) {
        // The entry will point into m_path's buffer, so the object must outlive the change;
        // copying is deleted for the same reason.
        m_path = path;
        m_saved = m_entry->FullDllName;
        // GetModuleFileName now reports this path, as the length check in the association test
        // shows.
        m_entry->FullDllName.Buffer = &m_path[0];
        m_entry->FullDllName.Length = static_cast<USHORT>(m_path.size() * sizeof(wchar_t));
        // MaximumLength also counts the terminator, which std::wstring keeps after its characters;
        // USHORT caps both lengths at 65535 bytes.
        m_entry->FullDllName.MaximumLength = static_cast<USHORT>(m_entry->FullDllName.Length + sizeof(wchar_t));
    }

    // Finds the program's entry in the loader's module list, reached through the process
    // environment block.
    static LDR_DATA_TABLE_ENTRY* ProgramEntry() {
        using QueryFunction = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
        // Looked up at run time from ntdll; if it is missing, or the query returns a non-zero
        // status, no entry is found.
        const auto query = reinterpret_cast<QueryFunction>(reinterpret_cast<void (*)()>(
            GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
        PROCESS_BASIC_INFORMATION process = {};
        if (!query || query(GetCurrentProcess(), ProcessBasicInformation, &process, sizeof(process), nullptr) != 0)
            return nullptr;
        // The list's head lives in the loader data, and the walk stops when it comes back round to
        // the head.
        LIST_ENTRY* const list = &process.PebBaseAddress->Ldr->InMemoryOrderModuleList;
        for (LIST_ENTRY* link = list->Flink; link != list; link = link->Flink) {
            // InMemoryOrderLinks is the link inside each entry, so CONTAINING_RECORD turns a link
            // back into its entry.
            auto* entry = CONTAINING_RECORD(link, LDR_DATA_TABLE_ENTRY, InMemoryOrderLinks);
            // The program's entry is the one whose base is the program module's handle.
            if (entry->DllBase == GetModuleHandleA(nullptr))
                return entry;
        }
        return nullptr;
    }

    // The loader's entry for the program, or null when none was found.
    LDR_DATA_TABLE_ENTRY* m_entry;
    // Owns the characters the entry points at while the change is in force.
    std::wstring m_path;
    // The original string, which the destructor puts back.
    UNICODE_STRING m_saved = {};
};

// The longest program path the open command, "\"<path>\" \"%1\"", takes: the shell's start reads at most 255
// characters of it.
constexpr size_t kLongestCommandPath = 255 - 7;

// The folder by its short form, as the system gives it; the folder itself where it has none.
std::wstring ShortFormOf(const std::wstring& folder) {
    wchar_t shortened[MAX_PATH] = {};
    // GetShortPathNameW returns the length without the terminator on success, 0 on failure, or the
    // size it needs when MAX_PATH is too small; only the first case is used.
    const DWORD length = GetShortPathNameW(folder.c_str(), shortened, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(shortened, length) : folder;
}

// A program whose path is too long for the open command, even through its folder's short form: associating
// changes nothing and ends with a failure.
TEST_F(EditorAppTest, AssociatingFromAProgramPathTooLongForTheOpenCommandChangesNothing) {
    // .bmp belongs to program A; the prefix's own values come back at the end.
    struct Value {
        HKEY root;
        std::string path;
        const char* name;
        // The value as it was before the test, put back at the end.
        RawValue before;
    } values[] = {{HKEY_CURRENT_USER, kFileExts + ".bmp", "Progid", {}}, {HKEY_CLASSES_ROOT, ".bmp", "", {}}};
    // Each value is saved before any case changes it.
    for (Value& v : values)
        v.before = GetRaw(v.path, v.name, v.root);
    // The program's prog id key may be written both under HKEY_CLASSES_ROOT and under the per-user
    // classes, so both are removed and each case starts without it.
    const auto dropProgId = [] {
        CRegistry::DeleteKeyTree(HKEY_CLASSES_ROOT, "LumadrelFile");
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, "Software\\Classes\\LumadrelFile");
    };

    // The program reaches itself through the short form of its folder, wherever the checkout lies; the
    // program paths below are as long as that makes the path through it just short enough, one character too
    // long, and the name alone longer than MAX_PATH.
    wchar_t real[MAX_PATH] = {};
    // The buffer receives the real path, and the returned count sets the string's length.
    const std::wstring path(real, GetModuleFileNameW(nullptr, real, MAX_PATH));
    const std::wstring folder = path.substr(0, path.rfind(L'\\'));
    // The short form's length equals the folder's own length when the folder has no shorter form.
    const size_t shortened = ShortFormOf(folder).size();
    // The path through the short form is the short folder plus the file-name part, and it must fit
    // before any case can succeed.
    ASSERT_LE(shortened + path.size() - folder.size(), kLongestCommandPath) << "the checkout's folder is too long";
    // Worked example: a 40-character folder with a 20-character short form gives fits = 40 + 248 -
    // 20 = 268. The path through the short form is then 20 + 228 = 248, the most allowed, since
    // the open command adds 7 characters: two quotes around the path, then a space and the quoted
    // %1.
    const size_t fits = folder.size() + kLongestCommandPath - shortened;
    const struct {
        size_t length;
        bool associated;
    } cases[] = {{fits, true}, {fits + 1, false}, {folder.size() + 1 + MAX_PATH, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // Each case starts with no product settings and no prog id.
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kCompanyKey);
        dropProgId();
        for (const Value& v : values)
            PutText(v.path, v.name, "LumadrelTests.A", v.root);
        {
            LongProgramPath longPath(c.length);
            char reported[MAX_PATH + 1] = {};
            // When GetModuleFileNameA truncates at the buffer size it returns MAX_PATH, so the
            // expected count is the smaller of the two.
            ASSERT_EQ(DWORD(std::min<size_t>(c.length, MAX_PATH)), GetModuleFileNameA(nullptr, reported, MAX_PATH));
            CEditorApp& app = MakeApp({"/associatebmp"});
            EXPECT_FALSE(app.InitInstance());
            // The switch still ends InitInstance with false; only the exit code tells failure (1)
            // from success (0).
            EXPECT_EQ(c.associated ? 0 : 1, app.ExitInstance()) << "a failure is no success";
        }
        for (const Value& v : values)
            EXPECT_EQ(c.associated ? "LumadrelFile" : "LumadrelTests.A", GetRaw(v.path, v.name, v.root).text())
                << v.path;
        // A failed association writes nothing: no association record and no prog id key in either
        // place.
        EXPECT_EQ(c.associated, RawKeyExists(kRoot + "\\FileAssociations"));
        EXPECT_EQ(c.associated, RawKeyExists("LumadrelFile", HKEY_CLASSES_ROOT));
        EXPECT_EQ(c.associated, RawKeyExists("Software\\Classes\\LumadrelFile"));
    }

    // The prog id is removed and the saved values come back; values that were missing before are
    // deleted.
    dropProgId();
    for (const Value& v : values) {
        if (v.before.missing())
            CRegistry::DeleteValue(v.root, v.path, v.name);
        else
            PutRaw(v.path, v.name, v.before.type, v.before.data.data(), static_cast<DWORD>(v.before.data.size()),
                   v.root);
    }
}

// Each char becomes one wchar_t, so only ASCII text comes out as the same characters.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The file's bytes; false when it cannot be read. A path longer than MAX_PATH takes the "\\?\" form.
bool ReadBytes(const std::wstring& path, std::string& bytes) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // On a failed open bytes is left as it was, so a caller's "(missing)" default survives.
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // Only the low 32 bits of the file size are used.
    bytes.assign(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    // An empty file succeeds without a read, since read and size are both 0.
    const BOOL ok = bytes.empty() || ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    return ok && read == bytes.size();
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // On failure the ASSERT returns from this void function, so nothing is written and the caller
    // carries on.
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << std::string(path.begin(), path.end());
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // A short write fails the test.
    ASSERT_EQ(bytes.size(), written);
}

// A file of the given name at the root of drive C: (the current folder's drive in the tests below), there
// for the object's life; what a program working on the drive's root would read, write or delete.
class RootFile {
public:
    // The file is written at once, and the destructor deletes it whatever the test did to it.
    RootFile(const char* name, const std::string& bytes) : m_path(L"C:\\" + Wide(name)) { WriteBytes(m_path, bytes); }
    ~RootFile() { DeleteFileW(m_path.c_str()); }
    RootFile(const RootFile&) = delete;
    RootFile& operator=(const RootFile&) = delete;
    std::string Bytes() const {
        // This default is kept when the file cannot be read, so a deleted file compares as
        // "(missing)".
        std::string bytes = "(missing)";
        ReadBytes(m_path, bytes);
        return bytes;
    }

private:
    std::wstring m_path;
};

// A folder whose path is `length` characters long, below the tests' scratch folder (made only when asked);
// removed with everything in it. With short names, every name of the path is one of eight characters at
// most, so that the folder has no shorter form, as on a volume without short names.
class DeepFolder {
public:
    // Adds names to the scratch folder, or to its short form, until the path is exactly length
    // characters long. With make set, each level is created through the "\\?\" form and remembered
    // so it can be removed.
    DeepFolder(size_t length, bool make, bool shortNames = false)
        : m_path(shortNames ? ShortFormOf(Wide(TestTempPath(""))) : Wide(TestTempPath(""))) {
        // Each name is at most longest characters plus its backslash; a limit of 8 keeps every
        // name within the short 8.3 length.
        const size_t longest = shortNames ? 8 : 72;
        for (int level = 0; m_path.size() < length; ++level) {
            std::wstring name = L"\\" + std::to_wstring(level);
            // The last name takes what is left, the others leave room for it.
            const size_t left = length - m_path.size();
            // Worked example: with 20 characters so far, a length of 100 and a longest of 72, left
            // is 80, so take is min(73, 78) = 73. The next round has 7 left and takes them all.
            // Taking left - 2 keeps at least two characters for the last name, room for a
            // backslash and a digit.
            const size_t take = left > longest + 1 ? std::min(longest + 1, left - 2) : left;
            // Each name is a backslash and the level number, padded with 'D' up to take
            // characters, or cut when take is shorter than the number.
            name = take > name.size() ? name + std::wstring(take - name.size(), L'D') : name.substr(0, take);
            m_path += name;
            // Only folders this object created are recorded, so the destructor removes nothing
            // that was there before.
            if (make && CreateDirectoryW(Long(m_path).c_str(), nullptr))
                m_made.push_back(m_path);
        }
    }
    ~DeepFolder() {
        // Works deepest first, so each folder has no subfolders left when it is removed; its files
        // are deleted before it.
        for (auto folder = m_made.rbegin(); folder != m_made.rend(); ++folder) {
            WIN32_FIND_DATAW found;
            const HANDLE find = FindFirstFileW((Long(*folder) + L"\\*").c_str(), &found);
            if (find != INVALID_HANDLE_VALUE) {
                do {
                    // Directories, including the "." and ".." entries, are skipped here; real
                    // subfolders were removed earlier in this reverse order.
                    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                        DeleteFileW((Long(*folder) + L"\\" + found.cFileName).c_str());
                } while (FindNextFileW(find, &found));
                FindClose(find);
            }
            RemoveDirectoryW(Long(*folder).c_str());
        }
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    // The plain path, without the prefix, as the program would report it.
    const std::wstring& Path() const { return m_path; }
    std::string Ansi() const { return std::string(m_path.begin(), m_path.end()); }
    // The long-path form, so files can be made and read past MAX_PATH.
    std::wstring File(const char* name) const { return Long(m_path) + L"\\" + Wide(name); }
    std::string Bytes(const char* name) const {
        std::string bytes = "(missing)";
        ReadBytes(File(name), bytes);
        return bytes;
    }

private:
    // The "\\?\" prefix lets the file functions take paths longer than MAX_PATH.
    static std::wstring Long(const std::wstring& path) { return L"\\\\?\\" + path; }

    std::wstring m_path;
    // Folders made by this object, shallowest first.
    std::vector<std::wstring> m_made;
};

class CurrentFolder {
public:
    // Sets the process's current folder for the object's life, and the destructor restores the
    // saved one.
    explicit CurrentFolder(const char* folder) {
        GetCurrentDirectoryA(sizeof(m_saved), m_saved);
        SetCurrentDirectoryA(folder);
    }
    ~CurrentFolder() { SetCurrentDirectoryA(m_saved); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    char m_saved[MAX_PATH + 1] = {};
};

// The bytes of a swatch file holding the colours.
std::string SwatchBytes(const ColorList& colors) {
    // Writes the colours to a scratch file with the palette writer and returns the bytes, so
    // expected file contents match what the program writes.
    const std::string scratch = TestTempPath("swatches.pal");
    std::string bytes;
    EXPECT_EQ(0, WritePaletteFile(scratch.c_str(), &colors, PaletteFileOwn));
    EXPECT_TRUE(ReadBytes(Wide(scratch), bytes));
    DeleteFileA(scratch.c_str());
    return bytes;
}

ColorList BoxSwatches(HWND box) {
    const std::string scratch = TestTempPath("box-swatches.pal");
    ColorList colors;
    // The colour box writes its swatches to the named file, and 0 means success, as it does for
    // the palette writer.
    EXPECT_EQ(0, SendMessageA(box, XPBM_WRITESWATCHES, 0, reinterpret_cast<LPARAM>(scratch.c_str())));
    EXPECT_EQ(0, ReadPaletteFile(scratch.c_str(), &colors));
    DeleteFileA(scratch.c_str());
    return colors;
}

// Whether both paths (ANSI or wide, short or long form) name one existing file.
bool SameFile(const std::wstring& a, const std::wstring& b) {
    BY_HANDLE_FILE_INFORMATION info[2] = {};
    const std::wstring* paths[] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        // Access 0 only queries the file, FILE_FLAG_BACKUP_SEMANTICS lets folders be opened too,
        // and the share flags let files already open elsewhere be opened.
        const HANDLE file = CreateFileW(paths[i]->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        const BOOL ok = GetFileInformationByHandle(file, &info[i]);
        CloseHandle(file);
        if (!ok)
            return false;
    }
    // The volume serial and the file index together identify one file, whichever name reached it.
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

// Topics passed to the help hook, in order; cleared before each use.
std::vector<std::string> g_helpTopics;
// Given to SetHelpDisplayHook, so help shows nothing and only the topic is recorded.
void NoteHelpTopic(const std::string& topic) { g_helpTopics.push_back(topic); }

// Program folders that the file functions reach, of lengths around those where a file beside the program, or
// a folder with the file dialogs' "\\*", no longer fits MAX_PATH and takes the folder's short form; one that
// they cannot reach, and none at all (a program path without a folder).
enum class ProgramFolderKind { Reachable, Unreachable, Unknown };
// Worked example: "\DefClrSwatches.pal" is 19 characters, so 240 + 19 = 259 fits within MAX_PATH
// of 260. 257 + 2 for "\*" fits the image folder and 258 does not. With "\PALETTES" (9
// characters), 249 + 9 + 2 = 260 is one too many. 259, 260 and 300 push the folder itself to
// MAX_PATH and past it.
const struct {
    ProgramFolderKind kind;
    size_t length;
    const char* what;
} kLongFolderCases[] = {{ProgramFolderKind::Reachable, 240, "reachable, 240"},
                        {ProgramFolderKind::Reachable, 249, "reachable, 249"},
                        {ProgramFolderKind::Reachable, 250, "reachable, 250"},
                        {ProgramFolderKind::Reachable, 257, "reachable, 257"},
                        {ProgramFolderKind::Reachable, 258, "reachable, 258"},
                        {ProgramFolderKind::Reachable, 259, "reachable, 259"},
                        {ProgramFolderKind::Reachable, 260, "reachable, 260"},
                        {ProgramFolderKind::Reachable, 300, "reachable, 300"},
                        {ProgramFolderKind::Unreachable, 300, "unreachable"},
                        {ProgramFolderKind::Unknown, 300, "unknown"}};

// The program folder each case reports: the deep folder's path, or nothing for an unknown one.
std::wstring ReportedFolder(ProgramFolderKind kind, const DeepFolder& folder) {
    // An empty folder makes the reported program path begin with its backslash, which is a path on
    // the current drive's root.
    return kind == ProgramFolderKind::Unknown ? std::wstring() : folder.Path();
}

TEST_F(EditorAppTest, UninstallFromALongProgramFolderTouchesNoFileOutsideIt) {
    // The current folder is on drive C:, so with no program folder the swatch path
    // "\DefClrSwatches.pal" would reach the RootFile decoy at C:\.
    const CurrentFolder current("C:\\windows");
    for (const auto& c : kLongFolderCases) {
        SCOPED_TRACE(c.what);
        const bool reachable = c.kind == ProgramFolderKind::Reachable;
        // Only a reachable folder is created; for the other kinds it does not exist.
        const DeepFolder folder(c.length, reachable);
        if (reachable)
            WriteBytes(folder.File("DefClrSwatches.pal"), "beside the program");
        // A file of the same name at the drive's root, which must survive.
        const RootFile decoy("DefClrSwatches.pal", "at the drive's root");
        {
            const LongProgramPath program(ReportedFolder(c.kind, folder));
            CEditorApp& app = MakeApp({"/uninstall"});
            // Uninstall ends InitInstance with false in every case.
            EXPECT_FALSE(app.InitInstance());
            // A swatch file that cannot be reached may stay behind: no success to report.
            EXPECT_EQ(reachable ? 0 : 1, app.ExitInstance());
        }
        EXPECT_EQ("at the drive's root", decoy.Bytes());
        // The swatch file is gone when the folder was reachable, and was never there otherwise.
        EXPECT_EQ("(missing)", folder.Bytes("DefClrSwatches.pal"));
        // The settings root is removed whatever the folder.
        EXPECT_FALSE(RawKeyExists(kRoot));
    }
}

// The swatches of a run: those beside the program, those at the drive's root, and those the user chooses,
// kept in a scratch file for the object's life.
struct SwatchSets {
    // The chosen colours are written to the scratch file once, at construction, and the destructor
    // deletes it.
    SwatchSets() { EXPECT_EQ(0, WritePaletteFile(chosenFile.c_str(), &chosen, PaletteFileOwn)); }
    ~SwatchSets() { DeleteFileA(chosenFile.c_str()); }
    SwatchSets(const SwatchSets&) = delete;
    SwatchSets& operator=(const SwatchSets&) = delete;

    const ColorList beside = {RGB(1, 2, 3), RGB(4, 5, 6)};
    const ColorList atRoot = {RGB(200, 0, 0)};
    const ColorList chosen = {RGB(7, 8, 9), RGB(10, 11, 12), RGB(13, 14, 15)};
    // Initialised before the constructor's body runs, which writes to it.
    const std::string chosenFile = TestTempPath("chosen-swatches.pal");
};

TEST_F(EditorAppTest, ARunFromALongProgramFolderTouchesNoFileOutsideIt) {
    const CurrentFolder current("C:\\windows");
    const SwatchSets swatches;
    for (const auto& c : kLongFolderCases) {
        SCOPED_TRACE(c.what);
        const bool reachable = c.kind == ProgramFolderKind::Reachable;
        const DeepFolder folder(c.length, reachable);
        // DeepFolder builds the path to the exact length even when it does not create the folder.
        ASSERT_EQ(c.length, folder.Path().size());
        if (reachable) {
            WriteBytes(folder.File("DefClrSwatches.pal"), SwatchBytes(swatches.beside));
            // The tip file, read at start-up when the folder can be reached.
            WriteBytes(folder.File("tips.txt"), "A tip from beside the program\r\n");
            // The help file's contents are not read; the hook only records its path.
            WriteBytes(folder.File("Lumadrel.chm"), "help");
        }
        const RootFile rootSwatches("DefClrSwatches.pal", SwatchBytes(swatches.atRoot));
        const RootFile rootTips("tips.txt", "A tip from the drive's root\r\n");
        // Cleared so that the folders checked at the end are the ones this run wrote.
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kRoot + "\\Settings\\InitDirectory");
        {
            const LongProgramPath program(ReportedFolder(c.kind, folder));
            std::vector<std::string> tips;
            // Each tip dialog's text is recorded, then the dialog is closed with OK.
            ModalDriver driver({[&tips](HWND dialog) {
                tips.push_back(TextOf(GetDlgItem(dialog, IDC_TIP_TEXT)));
                Press(dialog, IDOK);
            }});
            CEditorApp& app = MakeApp({});
            ASSERT_TRUE(app.InitInstance());
            // Exactly one tip dialog appears when the tip file beside the program is reached, and
            // none otherwise; the tip at the root is never shown.
            ASSERT_EQ(reachable ? 1u : 0u, tips.size());
            if (reachable) {
                EXPECT_EQ(0u, tips[0].find("A tip from beside the program")) << tips[0];
            }
            // m_tipsAvailable follows whether the tip file was read.
            EXPECT_EQ(reachable ? 1 : 0, app.m_tipsAvailable);

            const HWND box = Frame()->m_colorBoxWnd;
            ASSERT_TRUE(box);
            if (reachable) {
                // The colour box starts with the swatches from beside the program.
                EXPECT_EQ(swatches.beside, BoxSwatches(box));
            } else {
                // When the folder is unreachable, the box must not hold the swatches from the
                // drive's root.
                EXPECT_NE(swatches.atRoot, BoxSwatches(box));
            }

            g_helpTopics.clear();
            // The hook is set only around this call, so no other help reaches it.
            SetHelpDisplayHook(NoteHelpTopic);
            CEditorApp::ShowHelpTopic();
            SetHelpDisplayHook(nullptr);
            if (reachable) {
                ASSERT_EQ(1u, g_helpTopics.size());
                const std::string& topic = g_helpTopics[0];
                // The topic is the help file's path followed by ">Main", which is 5 characters
                // long.
                ASSERT_EQ(topic.size() - 5, topic.rfind(">Main"));
                // SameFile accepts either the long or the short form, as long as it names the file
                // beside the program.
                EXPECT_TRUE(SameFile(Wide(topic.substr(0, topic.size() - 5)), folder.File("Lumadrel.chm"))) << topic;
            } else {
                EXPECT_EQ(std::vector<std::string>{}, g_helpTopics);
            }

            // The swatches of the run are written on closing.
            SendMessageA(box, XPBM_READSWATCHES, 0, reinterpret_cast<LPARAM>(swatches.chosenFile.c_str()));
            SendMessageA(Frame()->m_hWnd, WM_CLOSE, 0, 0);
            ASSERT_EQ(nullptr, m_app->m_pMainWnd);
            EXPECT_EQ(0, app.ExitInstance());
            EXPECT_FALSE(driver.ClosedLeftover());
            // The closed frame's quit message would end the next run's tip at once.
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            }
        }
        // The files at the drive's root stay as they were in every case.
        EXPECT_EQ(SwatchBytes(swatches.atRoot), rootSwatches.Bytes());
        EXPECT_EQ("A tip from the drive's root\r\n", rootTips.Bytes());
        if (reachable) {
            // The chosen swatches are written beside the program only when the folder is
            // reachable.
            EXPECT_EQ(SwatchBytes(swatches.chosen), folder.Bytes("DefClrSwatches.pal"));
        }
        // The file dialogs start in the program folder and its "PALETTES", each in the plain form where that leaves
        // them room for "\\*", else through the folder's short form; or where they choose.
        const std::string folders = kRoot + "\\Settings\\InitDirectory";
        const struct {
            const char* name;
            std::string tail;
        } stored[] = {{"ImgFiles", ""}, {"PalFiles", "\\PALETTES"}};
        for (const auto& f : stored) {
            // For an unreachable folder nothing is stored, which reads here as an empty string.
            const std::string path = GetRaw(folders, f.name).text();
            if (!reachable) {
                EXPECT_EQ("", path) << f.name;
                continue;
            }
            // A value no longer than its tail cannot name a folder below it, so it is reported and
            // skipped.
            if (path.size() <= f.tail.size()) {
                ADD_FAILURE() << f.name << " is \"" << path << "\"";
                continue;
            }
            EXPECT_EQ(f.tail, path.substr(path.size() - f.tail.size())) << path;
            const std::wstring base = Wide(path.substr(0, path.size() - f.tail.size()));
            EXPECT_TRUE(SameFile(base, folder.Path())) << path;
            // Worked example: for ImgFiles at 257, 257 + 0 + 2 = 259 < 260 keeps the plain path,
            // and at 258 the short form is used. For PalFiles, 248 + 9 + 2 would fit but 249 + 9 +
            // 2 = 260 does not.
            EXPECT_EQ(c.length + f.tail.size() + 2 < MAX_PATH, base == folder.Path()) << path;
            // Whichever form is stored, it leaves room for "\*" within MAX_PATH.
            EXPECT_LT(path.size() + 2, size_t(MAX_PATH)) << path;
        }
    }
}

// Where the program folder has no shorter form, the swatch file is read and deleted through its plain path
// while that is shorter than MAX_PATH, and written only while the palette writer's temporary names beside it
// fit too; nothing outside the folder is touched.
TEST_F(EditorAppTest, WithoutAShortFormTheSwatchFileIsReadAndDeletedWhereverItsPathFits) {
    const CurrentFolder current("C:\\windows");
    const SwatchSets swatches;
    // "\\DefClrSwatches.pal" is 19 characters, the writer's temporary names take 16 more.
    const struct {
        size_t length;
        bool reached;
        bool written;
    } cases[] = {{224, true, true}, {225, true, false}, {240, true, false}, {241, false, false}};
    // Worked example: 224 + 19 + 16 = 259 < 260 leaves the writer room, while 225 gives 260 and it
    // cannot write. 240 + 19 = 259 lets the file be read and deleted, while 241 gives 260 and
    // neither is possible.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // Short names only, so the folder has no shorter form, as the next assertion checks.
        const DeepFolder folder(c.length, true, true);
        ASSERT_EQ(c.length, folder.Path().size());
        ASSERT_EQ(folder.Path().size(), ShortFormOf(folder.Path()).size());
        WriteBytes(folder.File("DefClrSwatches.pal"), SwatchBytes(swatches.beside));
        const RootFile rootSwatches("DefClrSwatches.pal", SwatchBytes(swatches.atRoot));
        {
            const LongProgramPath program(folder.Path());
            CEditorApp& app = MakeApp({});
            ASSERT_TRUE(app.InitInstance());
            const HWND box = Frame()->m_colorBoxWnd;
            ASSERT_TRUE(box);
            if (c.reached) {
                EXPECT_EQ(swatches.beside, BoxSwatches(box));
            } else {
                // When the file is not reached, the box must not hold the root's swatches.
                EXPECT_NE(swatches.atRoot, BoxSwatches(box));
            }
            SendMessageA(box, XPBM_READSWATCHES, 0, reinterpret_cast<LPARAM>(swatches.chosenFile.c_str()));
            SendMessageA(Frame()->m_hWnd, WM_CLOSE, 0, 0);
            ASSERT_EQ(nullptr, m_app->m_pMainWnd);
            EXPECT_EQ(0, app.ExitInstance());
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            }
        }
        // The chosen swatches replace the file only where the writer's names fit; otherwise the
        // earlier file stays.
        EXPECT_EQ(SwatchBytes(c.written ? swatches.chosen : swatches.beside), folder.Bytes("DefClrSwatches.pal"));
        {
            const LongProgramPath program(folder.Path());
            // A second app, run with the uninstall switch from the same folder, checks deleting.
            CEditorApp& app = MakeApp({"/uninstall"});
            EXPECT_FALSE(app.InitInstance());
            // When the swatch file cannot be reached, uninstall ends with 1.
            EXPECT_EQ(c.reached ? 0 : 1, app.ExitInstance());
        }
        // Where the file was not reached, the earlier one is still there.
        const std::string left = c.reached ? std::string("(missing)") : SwatchBytes(swatches.beside);
        EXPECT_EQ(left, folder.Bytes("DefClrSwatches.pal"));
        EXPECT_EQ(SwatchBytes(swatches.atRoot), rootSwatches.Bytes());
    }
}

// The open command names the program by its plain path while the command stays within what the shell's
// start reads, else through the folder's short form; a program without such a path changes nothing (above).
TEST_F(EditorAppTest, AssociatingFromALongProgramFolderNamesTheProgramThroughItsShortForm) {
    // Length of the test program's file name, which the reported program path keeps.
    const size_t nameLength = ProgramEntryName().size();
    // Folders that make the plain command 255 characters long and 256 to 266 (with the editor's name,
    // Lumadrel.exe, folders of 235 to 246 characters), and one too long for the plain program path.
    std::vector<size_t> lengths;
    for (size_t command = 255; command <= 266; ++command)
        lengths.push_back(command - 7 - 1 - nameLength);
    // With the backslash and the name added, the plain path passes MAX_PATH.
    lengths.push_back(258);
    for (const size_t length : lengths) {
        SCOPED_TRACE(length);
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kCompanyKey);
        // The folder is created, so a short form exists for the program to use.
        const DeepFolder folder(length, true);
        {
            const LongProgramPath program(folder.Path());
            CEditorApp& app = MakeApp({"/associatecur"});
            EXPECT_FALSE(app.InitInstance());
            // Association succeeds in every case here.
            EXPECT_EQ(0, app.ExitInstance());
        }
        EXPECT_EQ("LumadrelFile", ProgId(".cur"));
        const std::string command = GetRaw("LumadrelFile\\shell\\open\\command", "", HKEY_CLASSES_ROOT).text();
        const size_t end = command.find('"', 1);
        // The command must start with a quoted path.
        ASSERT_TRUE(command.size() > 1 && command[0] == '"' && end != std::string::npos) << command;
        EXPECT_EQ(" \"%1\"", command.substr(end + 1));
        // The whole command, the path plus 7 characters of quotes, space and quoted %1, stays
        // within 255.
        EXPECT_LE(command.size(), kLongestCommandPath + 7) << command;
        const std::string path = command.substr(1, end - 1);
        const size_t slash = path.rfind('\\');
        ASSERT_NE(std::string::npos, slash) << path;
        // The file-name part is the test program's own name, whichever form of the folder comes
        // before it.
        EXPECT_EQ(ProgramEntryName(), Wide(path.substr(slash + 1)));
        const std::wstring programFolder = Wide(path.substr(0, slash));
        EXPECT_TRUE(SameFile(programFolder, folder.Path())) << path;
        // The plain folder is used exactly when folder + 1 + name <= 248; otherwise the short form
        // is used, and SameFile shows it is the same folder.
        EXPECT_EQ(length + 1 + nameLength <= kLongestCommandPath, programFolder == folder.Path()) << path;
    }
    // Leave the prefix's associations as they were.
    MakeApp({"/uninstall"}).InitInstance();
}

} // namespace
