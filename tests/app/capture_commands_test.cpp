// test-screen: x24
#include "app/CaptureFunctions.h"
#include "app/ChildFrame.h"
#include "app/Registry.h"
#include "app/SettingsRecords.h"
#include "app/SettingsStore.h"
#include "editor/EditImageControl.h"

#include "tests/app/MainFrameFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// The key is deleted before and after the suite, so no stored size is there when the suite starts
// and none remains after it.
const std::string kFixRegionKey = "Software\\Quillmere\\Lumadrel\\1.30\\Settings\\FixRegion";

// What the stand-ins of the library's exports saw.
struct CaptureCall {
    // The arguments of the most recent call only; each call replaces them.
    std::vector<int> args;
    // Visibility is taken at the moment of the call, while the command has the frame hidden, not
    // after the command returns.
    bool frameVisible = true;
    bool floatingVisible = false;
    HBITMAP result = nullptr;
};
CaptureCall g_call;
int g_calls = 0;
HWND g_frameWindow = nullptr;
// SetUp does not reset this; the test that floats a box sets it and clears it itself.
HWND g_floating = nullptr; // a floating tool box's window while a test floats one
// When true, Record returns null, which stands for a capture the user cancelled.
bool g_returnNull = false;

// Each call counts itself, keeps its arguments, and notes what was visible at that moment. Unless
// a null result is asked for, it returns a new 8x8 bitmap that the command is expected to delete.
// GetObjectType of 0 on g_call.result later shows that the bitmap was deleted.
HBITMAP Record(std::vector<int> args) {
    ++g_calls;
    g_call.args = std::move(args);
    g_call.frameVisible = IsWindowVisible(g_frameWindow) != FALSE;
    // When g_floating is null, IsWindowVisible is never called.
    g_call.floatingVisible = g_floating && IsWindowVisible(g_floating);
    g_call.result = g_returnNull ? nullptr : CreateBitmap(8, 8, 1, 32, nullptr);
    return g_call.result;
}
// These match the pointer types in m_captureFunctions, WINAPI calling convention included, so
// SetUp can assign them.
HBITMAP WINAPI FakeOne(int a) { return Record({a}); }
HBITMAP WINAPI FakeFixed(int w, int h, int a) { return Record({w, h, a}); }

// Steps run one after another from a timer while a modal dialog or message box of this thread is up; each
// returns true when it has done its part.
std::vector<std::function<bool()>> g_steps;
// Index of the step now waiting; it advances only when that step returns true.
size_t g_step = 0;
int g_ticks = 0;

// Stops the thread's enumeration at the first visible standard dialog (class "#32770") whose title
// matches, and stores that window in the pair.
BOOL CALLBACK NoteDialog(HWND window, LPARAM param) {
    auto* wanted = reinterpret_cast<std::pair<const char*, HWND>*>(param);
    char name[16] = {}, title[64] = {};
    GetClassNameA(window, name, sizeof(name));
    GetWindowTextA(window, title, sizeof(title));
    if (lstrcmpA(name, "#32770") == 0 && lstrcmpA(title, wanted->first) == 0 && IsWindowVisible(window)) {
        wanted->second = window;
        return FALSE;
    }
    return TRUE;
}

// Looks only at this thread's top-level windows and returns null when none matches.
HWND OwnDialog(const char* title) {
    std::pair<const char*, HWND> wanted(title, nullptr);
    EnumThreadWindows(GetCurrentThreadId(), NoteDialog, reinterpret_cast<LPARAM>(&wanted));
    return wanted.second;
}

// Each tick runs the current step once; a step that returns false is tried again on the next tick.
void CALLBACK ScriptTick(HWND, UINT, UINT_PTR, DWORD) {
    if (g_step < g_steps.size() && g_steps[g_step]())
        ++g_step;
    // A script that stalls must not hang the run.
    if (++g_ticks > 200) {
        // After 200 ticks of 30 ms, roughly six seconds, each tick posts Cancel to any dialog left
        // open, so the modal loop ends. The step count check then reports the stall.
        for (const char* title : {"Lumadrel", "Set Fixed Region Size"}) {
            if (const HWND stuck = OwnDialog(title))
                PostMessageA(stuck, WM_COMMAND, IDCANCEL, 0);
        }
    }
}

std::string ItemText(HWND dialog, int id) {
    char text[128] = {};
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    return text;
}

// One frame for the whole suite: every hiding of a shown window costs the X driver a wait.
class CaptureCommandsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kFixRegionKey);
        // Loaded as a data file, only for its resources; if loading or LoadFrame fails, s_frame
        // stays null and every SetUp fails its assertion.
        s_resources = LoadLibraryExA(LumadrelProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        s_app = new CEditorApp;
        s_app->m_resourceModule = s_resources;
        auto* frame = new CMainFrame;
        s_app->m_pMainWnd = frame;
        if (!s_resources || !frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW)) {
            s_app->m_pMainWnd = nullptr;
            delete frame;
            return;
        }
        s_app->m_mainWindow = frame->m_hWnd;
        s_frame = frame;
        g_frameWindow = frame->m_hWnd;
        ShowWindow(frame->m_hWnd, SW_SHOW);
        // A separate visible popup that SetUp brings to the front, so each test can see whether
        // the command brings the frame back.
        s_other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                  nullptr);
    }
    static void TearDownTestSuite() {
        if (s_other)
            DestroyWindow(s_other);
        if (s_app && s_app->m_pMainWnd)
            s_app->m_pMainWnd->DestroyWindow();
        MSG msg;
        // Posted messages are drained while s_app still exists, so none of them is dispatched
        // after it is deleted.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        delete s_app;
        s_app = nullptr;
        if (s_resources)
            FreeLibrary(s_resources);
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kFixRegionKey);
    }
    void SetUp() override {
        ASSERT_TRUE(s_frame);
        m_frame = s_frame;
        m_app = s_app;
        // The images of earlier captures go, without their questions.
        for (CChildFrame* frame : std::vector<CChildFrame*>(m_app->GetImageFrames()))
            SendMessageA(frame->GetView().GetEditorWnd(), XEIM_SETMODIFIED, 0, 0);
        // Every test starts with no image frames, so MDIGetActive and the Untitled counter reflect
        // only that test's command.
        m_app->CloseAllFrames();
        g_call = CaptureCall();
        g_calls = 0;
        g_returnNull = false;
        // Every capture goes through the fakes, so no real screen is captured and each call is
        // recorded.
        m_frame->m_captureFunctions.captureScreen = FakeOne;
        m_frame->m_captureFunctions.captureWindow = FakeOne;
        m_frame->m_captureFunctions.captureRegion = FakeOne;
        m_frame->m_captureFunctions.captureFixedRegion = FakeFixed;
        // Someone else is in front when the command starts.
        SetForegroundWindow(s_other);
    }
    // SendMessageA returns only when the command has finished, including any modal dialog or
    // message box it runs.
    void Command(UINT id) { SendMessageA(m_frame->m_hWnd, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    // Runs the command while the steps answer its dialogs.
    void CommandWithSteps(UINT id, std::vector<std::function<bool()>> steps) {
        g_steps = std::move(steps);
        g_step = 0;
        g_ticks = 0;
        // A thread timer without a window still has its procedure called when a modal loop
        // dispatches WM_TIMER, which is how the steps run inside the command's dialogs.
        const UINT_PTR timer = SetTimer(nullptr, 0, 30, ScriptTick);
        Command(id);
        KillTimer(nullptr, timer);
        // All steps must have run; a stalled script ends with fewer.
        EXPECT_EQ(g_steps.size(), g_step) << "steps done";
    }
    void ExpectFrameBackInFront() {
        EXPECT_TRUE(IsWindowVisible(m_frame->m_hWnd));
        EXPECT_EQ(m_frame->m_hWnd, GetForegroundWindow());
    }

    static HMODULE s_resources;
    static CEditorApp* s_app;
    static CMainFrame* s_frame;
    static HWND s_other;
    CMainFrame* m_frame = nullptr;
    CEditorApp* m_app = nullptr;
};

HMODULE CaptureCommandsTest::s_resources = nullptr;
CEditorApp* CaptureCommandsTest::s_app = nullptr;
CMainFrame* CaptureCommandsTest::s_frame = nullptr;
HWND CaptureCommandsTest::s_other = nullptr;

// Each of the three one-argument captures must be called exactly once with 0 while the frame is
// hidden. Each must delete the returned bitmap and bring the frame back to the front.
TEST_F(CaptureCommandsTest, EachCaptureHidesTheFrameWhileItRunsAndDeletesTheBitmap) {
    for (UINT id : {ID_CAPTURE_SCREEN, ID_CAPTURE_WINDOW, ID_CAPTURE_REGION}) {
        SCOPED_TRACE(id);
        g_calls = 0;
        SetForegroundWindow(s_other);
        Command(id);
        ASSERT_EQ(1, g_calls);
        EXPECT_EQ(std::vector<int>{0}, g_call.args);
        EXPECT_FALSE(g_call.frameVisible);
        ASSERT_TRUE(g_call.result);
        EXPECT_EQ(0u, GetObjectType(g_call.result)) << "bitmap deleted";
        ExpectFrameBackInFront();
    }
}

TEST_F(CaptureCommandsTest, FloatingToolBoxLeavesTheScreenWithTheFrame) {
    // A floating box left on screen came out in the captured picture.
    CToolBoxBar& box = m_frame->GetDrawToolsBox();
    ASSERT_TRUE(box.m_hWnd);
    ASSERT_TRUE(m_frame->FloatControlBar(&box, {300, 300}));
    ASSERT_TRUE(box.m_miniFrame);
    m_frame->ShowFloatingBar(&box);
    // Set so that Record notes the box's visibility during the capture.
    g_floating = box.m_miniFrame->m_hWnd;
    ASSERT_TRUE(IsWindowVisible(g_floating));
    Command(ID_CAPTURE_REGION);
    ASSERT_EQ(1, g_calls);
    EXPECT_FALSE(g_call.floatingVisible);
    EXPECT_TRUE(IsWindowVisible(g_floating)) << "back after the capture";
    ExpectFrameBackInFront();
    // A box the user hid stays hidden.
    m_frame->ShowControlBar(&box, false);
    // After the user hides the bar, the capture must not show it again.
    Command(ID_CAPTURE_SCREEN);
    EXPECT_FALSE(IsWindowVisible(g_floating));
    g_floating = nullptr;
    // The frame is shared by the whole suite, so the box is shown and docked again for later
    // tests.
    m_frame->ShowControlBar(&box, true);
    m_frame->DockControlBar(&box, kBarAlignRight);
}

TEST_F(CaptureCommandsTest, CancelledCaptureMakesNoImageAndBringsTheFrameBack) {
    // A null result must lead to no image frame and no Untitled number taken.
    g_returnNull = true;
    const int before = CEditorApp::NextUntitledNumber();
    Command(ID_CAPTURE_WINDOW);
    EXPECT_EQ(1, g_calls);
    EXPECT_EQ(before + 1, CEditorApp::NextUntitledNumber()) << "no Untitled number taken";
    EXPECT_EQ(nullptr, m_frame->MDIGetActive());
    ExpectFrameBackInFront();
}

TEST_F(CaptureCommandsTest, FixedRegionRefusesSmallSizesAndRemembersOnlyWhenAsked) {
    CFixRegionSettings stored;
    stored.m_width = 40;
    stored.m_height = 50;
    m_app->SetFixedRegionSize(stored);

    std::string shownWidth, shownHeight, message;
    bool rememberTicked = false, focusOnWidth = false;
    int focusWaits = 0;
    // The script runs in three steps: type a width of 7 and press OK, dismiss the notice that
    // follows, then enter 8 by 8 with Remember unticked.
    CommandWithSteps(ID_CAPTURE_FIXED_REGION, {[&] {
                                                   const HWND dialog = OwnDialog("Set Fixed Region Size");
                                                   if (!dialog)
                                                       return false;
                                                   shownWidth = ItemText(dialog, IDC_FIXED_WIDTH);
                                                   shownHeight = ItemText(dialog, IDC_FIXED_HEIGHT);
                                                   rememberTicked =
                                                       IsDlgButtonChecked(dialog, IDC_FIXED_REMEMBER) == BST_CHECKED;
                                                   SetDlgItemTextA(dialog, IDC_FIXED_WIDTH, "7");
                                                   PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                                                   return true;
                                               },
                                               [&] {
                                                   const HWND box = OwnDialog("Lumadrel"); // a notice
                                                   if (!box)
                                                       return false;
                                                   // Reads the message box's text control, whose id is
                                                   // 0xFFFF.
                                                   message = ItemText(box, 0xFFFF);
                                                   PostMessageA(box, WM_COMMAND, IDOK, 0);
                                                   return true;
                                               },
                                               [&] {
                                                   const HWND dialog = OwnDialog("Set Fixed Region Size");
                                                   // Waits until the notice is closed and only the size
                                                   // dialog remains.
                                                   if (!dialog || OwnDialog("Lumadrel"))
                                                       return false;
                                                   focusOnWidth = GetFocus() == GetDlgItem(dialog, IDC_FIXED_WIDTH);
                                                   // The X driver may hand the focus back a few ticks late.
                                                   if (!focusOnWidth && ++focusWaits < 30)
                                                       return false;
                                                   SetDlgItemTextA(dialog, IDC_FIXED_WIDTH, "8");
                                                   SetDlgItemTextA(dialog, IDC_FIXED_HEIGHT, "8");
                                                   CheckDlgButton(dialog, IDC_FIXED_REMEMBER, BST_UNCHECKED);
                                                   PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                                                   return true;
                                               }});
    EXPECT_EQ("40", shownWidth);
    EXPECT_EQ("50", shownHeight);
    EXPECT_TRUE(rememberTicked);
    // 7 is below the lower bound of 8, and the later values 8 and 1500 test both edges as
    // accepted.
    EXPECT_EQ("Please enter an integer between 8 and 1500.", message);
    EXPECT_TRUE(focusOnWidth);
    ASSERT_EQ(1, g_calls);
    // Width, height and then 0 as the third argument.
    EXPECT_EQ((std::vector<int>{8, 8, 0}), g_call.args);
    EXPECT_FALSE(g_call.frameVisible);
    EXPECT_EQ(0u, GetObjectType(g_call.result));
    ExpectFrameBackInFront();
    // Used once, not stored.
    CFixRegionSettings read;
    CSettingsStore::LoadFixRegion(read);
    // The 8 by 8 run had Remember unticked, so the 40 by 50 stored before is still what the store
    // holds.
    EXPECT_EQ(40, read.m_width);
    EXPECT_EQ(50, read.m_height);

    // With Remember ticked the size is stored at once.
    CommandWithSteps(ID_CAPTURE_FIXED_REGION, {[&] {
                         const HWND dialog = OwnDialog("Set Fixed Region Size");
                         if (!dialog)
                             return false;
                         // Remember is not touched here, yet the size is stored below, so the
                         // dialog must open with it ticked again.
                         SetDlgItemTextA(dialog, IDC_FIXED_WIDTH, "1500");
                         SetDlgItemTextA(dialog, IDC_FIXED_HEIGHT, "60");
                         PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                         return true;
                     }});
    EXPECT_EQ((std::vector<int>{1500, 60, 0}), g_call.args);
    CSettingsStore::LoadFixRegion(read);
    EXPECT_EQ(1500, read.m_width);
    EXPECT_EQ(60, read.m_height);
}

TEST_F(CaptureCommandsTest, CancelledFixedRegionDialogCapturesNothing) {
    CommandWithSteps(ID_CAPTURE_FIXED_REGION, {[] {
                         const HWND dialog = OwnDialog("Set Fixed Region Size");
                         if (!dialog)
                             return false;
                         PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                         return true;
                     }});
    // A cancelled size dialog must call no capture at all.
    EXPECT_EQ(0, g_calls);
    EXPECT_TRUE(IsWindowVisible(m_frame->m_hWnd));
}

TEST_F(CaptureCommandsTest, TheImportedScreenCaptureCopiesTheWholeScreen) {
    // A default-built CCaptureFunctions with its own functions rather than the fakes, so this test
    // makes a real capture.
    const CCaptureFunctions imported;
    const HBITMAP bitmap = imported.captureScreen(0);
    ASSERT_TRUE(bitmap);
    BITMAP info = {};
    ASSERT_EQ(static_cast<int>(sizeof(info)), GetObjectA(bitmap, sizeof(info), &info));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), info.bmWidth);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), info.bmHeight);
    // The caller owns the returned bitmap and deletes it here.
    DeleteObject(bitmap);
}

} // namespace
