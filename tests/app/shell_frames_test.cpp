/*
 * Exercises the editor's main frame, image frames and developer dialog through a fixture, with the
 * system's file, print and page-setup dialogs replaced by functions here that record what they are
 * given and answer from globals. SetUp clears the file-dialog globals and installs
 * AnswerFileDialog, and TearDown puts the previous function back and clears every image's modified
 * flag before the fixture's own teardown. Message boxes and modal dialogs are answered by handlers
 * passed to AnswerMessageBoxes and ModalDriver, in the order the test expects those windows. Each
 * test sets the globals it reads before acting and restores any dialog functions it replaced.
 */
#include "app/ChildFrame.h"
#include "app/EditorApp.h"
#include "app/MainFrame.h"
#include "app/SettingsRecords.h"
#include "app/dialogs/PrintDialogs.h"
#include "app/dialogs/TestToolsDlg.h"
#include "editor/EditImageControl.h"
#include "editor/ImageControl.h"
#include "framework/FileDlg.h"
#include "resources/ResourceIds.h"

#include "tests/TestUtil.h"
#include "tests/app/MainFrameFixture.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/ProductKeyGuard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Registers a ProductKeyGuard, built with a registry-style key path, as a gtest global
// environment, so gtest runs its setup before the first test and its teardown after the last;
// gtest owns the object, and the pointer exists only so the registration runs during static
// initialisation.
const ::testing::Environment* const g_guard =
    ::testing::AddGlobalTestEnvironment(new ProductKeyGuard("Software\\LumadrelTests-ShellFrames"));

// The file dialogs answer without a window: the chosen path (empty: Cancel), and what they were given.
std::string g_answer;
// One entry per file dialog opened since the last clear, "(none)" when the dialog got no initial
// folder; tests compare the whole vector, so both its order and its count matter.
std::vector<std::string> g_initialFolders;

// The first argument is ignored, so Open and Save As are answered alike. An empty g_answer returns
// FALSE, as a cancelled dialog would. Otherwise lstrcpynA copies at most nMaxFile-1 characters and
// ends them with a terminator: with nMaxFile 260, a 300-character answer arrives cut to 259
// characters.
BOOL AnswerFileDialog(bool, OPENFILENAMEA* record) {
    g_initialFolders.push_back(record->lpstrInitialDir ? record->lpstrInitialDir : "(none)");
    if (g_answer.empty())
        return FALSE;
    lstrcpynA(record->lpstrFile, g_answer.c_str(), static_cast<int>(record->nMaxFile));
    return TRUE;
}

class ShellFramesTest : public MainFrameFixture {
  protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        // Cleared before the function is installed, so answers and records left by an earlier test
        // never reach this one.
        g_answer.clear();
        g_initialFolders.clear();
        m_previousDialog = SetFileDialogFunction(AnswerFileDialog);
    }
    void TearDown() override {
        SetFileDialogFunction(m_previousDialog);
        // The guard covers a fixture whose application was never created. Clearing each modified
        // flag lets the fixture's teardown close every image without a Save question that no
        // handler would answer; the loop runs over a copy of the list, so it does not depend on
        // that list staying the same.
        if (m_app) {
            for (CChildFrame* frame : std::vector<CChildFrame*>(m_app->GetImageFrames()))
                SendMessageA(frame->GetView().GetEditorWnd(), XEIM_SETMODIFIED, 0, 0);
        }
        MainFrameFixture::TearDown();
    }
    // A reference to the live list: a caller holding it sees later opens and closes, so a test
    // that needs a snapshot copies it.
    const std::vector<CChildFrame*>& Frames() const { return m_app->GetImageFrames(); }
    // Returns nullptr when NewImage opened no frame. Otherwise it returns the newest frame with
    // its editor marked modified, so that any way of closing it asks "Save changes to ...?".
    CChildFrame* NewModifiedIcon() {
        m_app->NewImage(1, true);
        if (Frames().empty())
            return nullptr;
        CChildFrame* frame = Frames().back();
        SendMessageA(frame->GetView().GetEditorWnd(), XEIM_SETMODIFIED, 0, 1);
        return frame;
    }
    // The file-dialog function that SetUp replaced; TearDown puts it back.
    FileDialogFunction m_previousDialog = nullptr;
};

// Every way of closing: a Yes whose save does not happen keeps the image, its frame and the main window.
TEST_F(ShellFramesTest, ASaveThatDoesNotHappenKeepsTheImageOpen) {
    // Six ways of closing crossed with two failed saves make twelve runs. Each run starts with no
    // frames and leaves none behind.
    const struct {
        const char* path;
        std::function<void(CMainFrame*, CChildFrame*)> close;
    } ways[] = {
        {"Close", [](CMainFrame* main, CChildFrame*) { main->ExecuteCommand(ID_FILE_CLOSE); }},
        {"Ctrl+F4", [](CMainFrame*, CChildFrame* f) { SendMessageA(f->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"Close All", [](CMainFrame* main, CChildFrame*) { main->ExecuteCommand(ID_CLOSE_ALL); }},
        {"main window", [](CMainFrame* main, CChildFrame*) { SendMessageA(main->m_hWnd, WM_CLOSE, 0, 0); }},
        {"Exit", [](CMainFrame* main, CChildFrame*) { main->ExecuteCommand(ID_APP_EXIT); }},
        {"end of session",
         [](CMainFrame* main, CChildFrame*) {
             // The question must be refused here, because the image it asked about was not saved.
             EXPECT_FALSE(SendMessageA(main->m_hWnd, WM_QUERYENDSESSION, 0, 0));
         }},
    };
    // A cancelled Save As, and a Save As into a folder that does not exist (its error box answered).
    const struct {
        const char* outcome;
        std::string answer;
        std::vector<int> buttons;
    } saves[] = {{"cancelled", "", {IDYES}}, {"failed", "Q:\\lum-no-such-folder\\kept.ico", {IDYES, IDOK}}};
    for (const auto& way : ways) {
        for (const auto& save : saves) {
            SCOPED_TRACE(std::string(way.path) + ", save " + save.outcome);
            CChildFrame* frame = NewModifiedIcon();
            ASSERT_TRUE(frame);
            g_answer = save.answer;
            // Collects the text of each message box in the order shown. Only the first one, the
            // Save question, is checked by text.
            const std::vector<std::string> texts = AnswerMessageBoxes(save.buttons, [&] { way.close(m_frame, frame); });
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ("Save changes to " + frame->GetFrameTitle() + "?", texts[0]);
            // Exactly one frame proves that no way of closing removed the image or opened another
            // one.
            ASSERT_EQ(1u, Frames().size());
            EXPECT_TRUE(IsWindow(frame->m_hWnd));
            EXPECT_TRUE(frame->GetView().IsModified());
            ASSERT_TRUE(m_app->m_pMainWnd);
            EXPECT_TRUE(IsWindow(m_frame->m_hWnd));
            // Clears the flag and closes the frame directly, so the next pair starts from an empty
            // list.
            SendMessageA(frame->GetView().GetEditorWnd(), XEIM_SETMODIFIED, 0, 0);
            SendMessageA(frame->m_hWnd, WM_CLOSE, 0, 0);
            ASSERT_TRUE(Frames().empty());
        }
    }
}

// Four frames are opened, and only the second and the fourth are modified.
TEST_F(ShellFramesTest, CloseAllKeepsOnlyTheImageNotGivenUpAndGoesLastFirst) {
    m_app->NewImage(0, true);
    CChildFrame* kept = NewModifiedIcon();
    m_app->NewImage(2, true);
    CChildFrame* asked = NewModifiedIcon();
    ASSERT_EQ(4u, Frames().size());
    // Taken now: the frame given up is gone after the close.
    const std::string askedTitle = asked->GetFrameTitle();
    // The last frame asks first: No gives it up; the earlier one's Cancel keeps it.
    const std::vector<std::string> texts = AnswerMessageBoxes({IDNO, IDCANCEL}, [&] { m_frame->ExecuteCommand(ID_CLOSE_ALL); });
    // Only the two modified images ask, so exactly two boxes appear.
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ("Save changes to " + askedTitle + "?", texts[0]);
    ASSERT_EQ(1u, Frames().size());
    EXPECT_EQ(kept, Frames().front());
    // With one image left, Close All stays available.
    EXPECT_TRUE(m_frame->QueryCommand(ID_CLOSE_ALL));
}

// Asked whether the session may end, the program asks about each modified image and answers, closing
// nothing: a refusal leaves every window working, and only the session's real end closes them, without
// asking again.
TEST_F(ShellFramesTest, TheEndOfTheSessionIsOnlyAskedUntilItComes) {
    // Only this frame is modified. The second frame is clean and never asks, so each query below
    // shows exactly one box.
    CChildFrame* icon = NewModifiedIcon();
    m_app->NewImage(0, true);
    ASSERT_EQ(2u, Frames().size());
    // A copy taken now, so allThere can compare the list later against the frames as they were at
    // this point.
    const std::vector<CChildFrame*> frames = Frames();
    const HWND main = m_frame->m_hWnd;
    const auto allThere = [&](const char* when) {
        ASSERT_EQ(frames, Frames()) << when;
        for (CChildFrame* frame : frames) {
            EXPECT_TRUE(IsWindow(frame->m_hWnd)) << when;
            EXPECT_TRUE(SendMessageA(frame->GetView().GetEditorWnd(), XEIM_HASIMAGE, 0, 0)) << when;
        }
        EXPECT_TRUE(IsWindow(main)) << when;
        EXPECT_TRUE(icon->GetView().IsModified()) << when;
    };
    const std::string question = "Save changes to " + icon->GetFrameTitle() + "?";
    std::vector<std::string> texts =
        AnswerMessageBoxes({IDCANCEL}, [&] { EXPECT_FALSE(SendMessageA(main, WM_QUERYENDSESSION, 0, 0)); });
    EXPECT_EQ(std::vector<std::string>{question}, texts);
    allThere("after a refusal");
    // No lets the session end, yet still closes nothing and leaves the image modified.
    texts = AnswerMessageBoxes({IDNO}, [&] { EXPECT_TRUE(SendMessageA(main, WM_QUERYENDSESSION, 0, 0)); });
    EXPECT_EQ(std::vector<std::string>{question}, texts);
    allThere("after No");
    // Another program refused: the session goes on.
    SendMessageA(main, WM_ENDSESSION, FALSE, 0);
    allThere("after the session went on");
    EXPECT_TRUE(m_frame->QueryCommand(ID_FILE_SAVE_AS)); // commands still reach the active image
    // Yes saves, and the image stays open.
    g_answer = TestTempPath("session-end.ico");
    DeleteFileA(g_answer.c_str());
    texts = AnswerMessageBoxes({IDYES}, [&] { EXPECT_TRUE(SendMessageA(main, WM_QUERYENDSESSION, 0, 0)); });
    EXPECT_EQ(std::vector<std::string>{question}, texts);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(g_answer.c_str()));
    // The save clears the modified flag, and the frame list is unchanged: saving closed nothing.
    EXPECT_FALSE(icon->GetView().IsModified());
    EXPECT_EQ(frames, Frames());
    // Marked modified again, so that the real end of the session is seen to close everything
    // without asking even when changes are unsaved.
    SendMessageA(icon->GetView().GetEditorWnd(), XEIM_SETMODIFIED, 0, 1);
    texts = AnswerMessageBoxes({}, [&] { SendMessageA(main, WM_ENDSESSION, TRUE, 0); });
    EXPECT_TRUE(texts.empty());
    // The main window is destroyed by now, so the test drops its pointer to it.
    m_frame = nullptr;
    EXPECT_TRUE(Frames().empty());
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(nullptr, m_app->m_pMainWnd);
}

// A view's modal dialog open while the end of the session is asked about goes on over its image, and its
// OK reaches that image.
TEST_F(ShellFramesTest, AModalDialogOfAViewOutlivesTheQuestionOfTheSessionsEnd) {
    // For each dialog, the session-end question is sent from inside the dialog's handler while the
    // dialog is open, and then its OK is pressed. The done check tells whether that OK reached the
    // image.
    const struct {
        const char* name;
        UINT command;
        std::function<void(HWND dialog)> fill;
        std::function<bool(CViewEditImg& view, HWND editor)> done;
    } dialogs[] = {
        {"Resize Image", ID_RESIZE_IMAGE,
         [](HWND dialog) {
             SetDlgItemTextA(dialog, IDC_RESIZE_NEW_WIDTH, "20");
             SetDlgItemTextA(dialog, IDC_RESIZE_NEW_HEIGHT, "20");
         },
         [](CViewEditImg& view, HWND) { return view.GetImage() && view.GetImage()->m_width == 20; }},
        {"Adjust", ID_BRIGHTNESS, [](HWND) {}, [](CViewEditImg& view, HWND) { return view.IsModified(); }},
        {"New Format", ID_NEW_FORMAT_IMAGE,
         [](HWND dialog) {
             // A depth the image does not have yet.
             CheckRadioButton(dialog, IDC_NEW_DEPTH_1, IDC_NEW_DEPTH_32, IDC_NEW_DEPTH_4);
             Press(dialog, IDC_NEW_DEPTH_4);
         },
         [](CViewEditImg&, HWND editor) { return SendMessageA(editor, XEIM_GETFORMATCOUNT, 0, 0) == 3; }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        // Two 32-bit formats, so that every effect applies.
        ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath("image/files/pillow-32bit.ico").c_str()));
        ASSERT_EQ(1u, Frames().size());
        CChildFrame* frame = Frames().front();
        CViewEditImg& view = frame->GetView();
        const HWND editor = view.GetEditorWnd();
        // Adjust starts unmodified, so its done check, IsModified, can pass only through the
        // dialog's OK. The other two start modified, so the question asks about their image, and
        // the second handler answers No.
        SendMessageA(editor, XEIM_SETMODIFIED, 0, d.command == ID_BRIGHTNESS ? 0 : 1);
        ASSERT_TRUE(m_frame->QueryCommand(d.command));
        std::string dialogText;
        std::vector<std::string> asked;
        // A value WM_QUERYENDSESSION never returns, so the check below fails if the question was
        // never sent.
        LRESULT answer = -1;
        ModalDriver driver({[&](HWND dialog) {
                                dialogText = TextOf(dialog);
                                d.fill(dialog);
                                // Sent while the modal dialog is still open. The answer must be
                                // TRUE and must leave the frame, the editor and the dialog
                                // standing.
                                answer = SendMessageA(m_frame->m_hWnd, WM_QUERYENDSESSION, 0, 0);
                                Press(dialog, IDOK);
                            },
                            [&](HWND box) {
                                asked.push_back(TextOf(GetDlgItem(box, 0xFFFF)));
                                Press(box, IDNO);
                            }});
        m_frame->ExecuteCommand(d.command);
        EXPECT_FALSE(dialogText.empty());
        EXPECT_EQ(TRUE, answer);
        ASSERT_EQ(1u, Frames().size());
        EXPECT_EQ(frame, Frames().front());
        EXPECT_TRUE(IsWindow(frame->m_hWnd));
        EXPECT_TRUE(IsWindow(editor));
        // Resize must give width 20. New Format must add a third format to the two in the file.
        // Adjust must leave the image modified.
        EXPECT_TRUE(d.done(view, editor));
        SendMessageA(editor, XEIM_SETMODIFIED, 0, 0);
        SendMessageA(frame->m_hWnd, WM_CLOSE, 0, 0);
        ASSERT_TRUE(Frames().empty());
    }
}

// The image frame's own pop-up menu sends its commands to the frame's window.
TEST_F(ShellFramesTest, CommandsSentToAnImageFrameRunThere) {
    m_app->NewImage(1, true);
    ASSERT_EQ(1u, Frames().size());
    CChildFrame* frame = Frames().front();
    const HWND editor = frame->GetView().GetEditorWnd();
    // Read before the command, so the check tells only that showing the thumbnails flipped,
    // whichever way it started.
    const LRESULT shown = SendMessageA(editor, XEIM_ARETHUMBNAILSSHOWN, 0, 0);
    SendMessageA(frame->m_hWnd, WM_COMMAND, ID_THUMBNAILS, 0);
    EXPECT_NE(shown, SendMessageA(editor, XEIM_ARETHUMBNAILSSHOWN, 0, 0));

    std::string caption;
    {
        // The driver lives only for the send below. Its handler takes the caption and cancels, so
        // the new-format dialog closes without changing anything.
        ModalDriver driver({[&caption](HWND dialog) {
            caption = TextOf(dialog);
            Press(dialog, IDCANCEL);
        }});
        SendMessageA(frame->m_hWnd, WM_COMMAND, ID_NEW_FORMAT_IMAGE, 0);
    }
    EXPECT_FALSE(caption.empty()) << "the new-format dialog opens";
}

// Keys typed in a modeless dialog are the dialog's, not the image's accelerators.
INT_PTR CALLBACK NoteCommands(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // Only these two commands are recorded, so a property that is absent reads back as 0, which
    // the table uses for "no command".
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        SetPropA(dialog, "LumCommand", reinterpret_cast<HANDLE>(static_cast<INT_PTR>(LOWORD(wParam))));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

TEST_F(ShellFramesTest, KeysOfAModelessDialogGoToTheDialogBeforeTheAccelerators) {
    m_app->NewImage(1, true);
    ASSERT_EQ(1u, Frames().size());
    const struct {
        UINT dialog;
        int focus; // the control typed in
        WPARAM key;
        UINT command; // what the dialog is told, 0 for nothing
        bool focusMoves; // to another control of the dialog
    } keys[] = {{IDD_ROTATION_TOOL, IDC_ROT_90, VK_ESCAPE, IDCANCEL, false},
                {IDD_ROTATION_TOOL, IDC_ROT_90, VK_RETURN, IDOK, false},
                {IDD_ROTATION_TOOL, IDC_ROT_90, VK_TAB, 0, true},
                // The image's Insert accelerator would open the new-format dialog.
                {IDD_TEXT_TOOL, IDC_TEXT_EDIT, VK_INSERT, 0, false},
                {IDD_TEXT_TOOL, IDC_TEXT_EDIT, VK_ADD, 0, false}};
    for (const auto& k : keys) {
        SCOPED_TRACE(std::to_string(k.dialog) + " key " + std::to_string(k.key));
        // A modeless dialog owned by the main frame, so its keys go through the application's
        // PreTranslateMessage like those of a real tool window.
        const HWND dialog =
            CreateDialogParamA(m_resources, MAKEINTRESOURCEA(k.dialog), m_frame->m_hWnd, NoteCommands, 0);
        ASSERT_TRUE(dialog);
        ShowWindow(dialog, SW_SHOW);
        const HWND focus = GetDlgItem(dialog, k.focus);
        SetFocus(focus);
        std::string opened;
        {
            ModalDriver driver({[&opened](HWND box) {
                opened = TextOf(box);
                Press(box, IDCANCEL);
            }});
            // A key-down message built by hand, addressed to the focused control. Only the key in
            // wParam changes from row to row.
            MSG msg = {focus, WM_KEYDOWN, k.key, 0x00010001, 0, {0, 0}};
            // TRUE means the application handled the key, through the dialog rather than through
            // an accelerator.
            EXPECT_TRUE(m_app->PreTranslateMessage(&msg));
            msg.message = WM_KEYUP;
            m_app->PreTranslateMessage(&msg);
        }
        // No box and no dialog opened; for Insert, this means the image's accelerator did not run.
        EXPECT_EQ("", opened);
        EXPECT_EQ(k.command, static_cast<UINT>(reinterpret_cast<INT_PTR>(GetPropA(dialog, "LumCommand"))));
        // Only Tab moves the focus, and the next check keeps it inside the dialog.
        EXPECT_EQ(k.focusMoves, GetFocus() != focus);
        EXPECT_TRUE(IsChild(dialog, GetFocus()));
        // Removed before the dialog is destroyed; each row creates a fresh dialog.
        RemovePropA(dialog, "LumCommand");
        DestroyWindow(dialog);
    }
}

// The start folder is the remembered path cut at its last backslash, or the path itself when it
// names an existing folder. A folder that no longer exists is still offered, a file at the root
// gives "C:\\" with its backslash, and an empty path gives no folder at all.
TEST_F(ShellFramesTest, FileDialogsStartInTheFolderOfTheRememberedImage) {
    const std::string folder = TestDataPath("image\\files");
    const struct {
        std::string remembered;
        std::string start;
    } cases[] = {{folder + "\\icotool-depths.ico", folder},
                 {"C:\\lum-gone\\pictures\\old.bmp", "C:\\lum-gone\\pictures"},
                 {folder, folder},
                 {"C:\\root.ico", "C:\\"},
                 {"", "(none)"}};
    m_app->NewImage(1, true);
    ASSERT_EQ(1u, Frames().size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remembered);
        g_initialFolders.clear();
        m_app->SetImageFolder(c.remembered);
        // SetUp left g_answer empty, so both dialogs cancel after recording their start folder.
        // That gives exactly two entries.
        m_frame->ExecuteCommand(ID_FILE_OPEN);
        m_frame->ExecuteCommand(ID_FILE_SAVE_AS);
        EXPECT_EQ((std::vector<std::string>{c.start, c.start}), g_initialFolders);
    }
}

TEST_F(ShellFramesTest, ABareFileNameOpensWithItsFullPath) {
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, previous);
    const std::string folder = TestDataPath("image\\files");
    ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    m_app->OpenDocumentFile("icotool-depths.ico");
    // Restored before any assertion, so a failing check cannot leave the process in the test-data
    // folder.
    SetCurrentDirectoryA(previous);
    ASSERT_EQ(1u, Frames().size());
    EXPECT_EQ("icotool-depths.ico", Frames().front()->GetFrameTitle());
    EXPECT_EQ(folder + "\\icotool-depths.ico", Frames().front()->GetFilePath());
    EXPECT_EQ(1, Frames().front()->GetImageType());
}

// The printer of Page Setup: what the stand-ins of the system's dialogs are given and give back.
std::vector<std::string> g_printersOffered;

// Returns the device name found at wDeviceOffset in the locked DEVNAMES block, or "(default)" when
// there is no handle or it cannot be locked, which is the case when no printer was chosen before.
std::string DeviceOf(HGLOBAL names) {
    const auto* block = names ? static_cast<const DEVNAMES*>(GlobalLock(names)) : nullptr;
    if (!block)
        return "(default)";
    const std::string device = reinterpret_cast<const char*>(block) + block->wDeviceOffset;
    GlobalUnlock(names);
    return device;
}

// Layout: the DEVNAMES header, then the device name with its terminator, then two zero bytes from
// GMEM_ZEROINIT that serve as the empty driver and port strings. For the 13-character "Lum Plotter
// 2", the driver string sits at header+14, the port string at header+15, and the block is
// header+16 bytes long.
HGLOBAL MakeDevNames(const std::string& device) {
    const size_t size = sizeof(DEVNAMES) + device.size() + 3;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* names = static_cast<DEVNAMES*>(GlobalLock(block));
    names->wDriverOffset = sizeof(DEVNAMES) + device.size() + 1;
    names->wDeviceOffset = sizeof(DEVNAMES);
    names->wOutputOffset = sizeof(DEVNAMES) + device.size() + 2;
    memcpy(reinterpret_cast<char*>(names) + sizeof(DEVNAMES), device.c_str(), device.size() + 1);
    GlobalUnlock(block);
    return block;
}

// Records the printer offered, frees the block it was given, and hands back a new name numbered by
// the count of records so far. Returning TRUE means OK was pressed.
BOOL WINAPI ChoosePrinterInPageSetup(LPPAGESETUPDLGA record) {
    g_printersOffered.push_back(DeviceOf(record->hDevNames));
    if (record->hDevNames)
        GlobalFree(record->hDevNames);
    record->hDevNames = MakeDevNames("Lum Plotter " + std::to_string(g_printersOffered.size()));
    return TRUE;
}

// Records the printer offered and cancels, leaving hDevNames as it was given.
BOOL WINAPI CancelPrint(LPPRINTDLGA record) {
    g_printersOffered.push_back(DeviceOf(record->hDevNames));
    return FALSE;
}

// Trace: the first Print is offered the default and cancels. Page Setup is offered the default and
// picks "Lum Plotter 2", the second record. The next Print is offered "Lum Plotter 2", and so is
// the second Page Setup, which picks "Lum Plotter 4", the fourth record. The last Print is offered
// that printer.
TEST_F(ShellFramesTest, PrintStartsFromThePrinterChosenInPageSetup) {
    g_printersOffered.clear();
    const PageSetupDialogFn pageSetup = SetPageSetupDialogFunction(ChoosePrinterInPageSetup);
    const PrintDialogFn print = SetPrintDialogFunction(CancelPrint);
    // The test prefix has no printer of its own: the stand-in dialogs are the printers.
    const PrinterQueryFn query = SetPrinterQueryFunction([] { return true; });
    m_app->NewImage(1, true);
    ASSERT_EQ(1u, Frames().size());
    Frames().front()->OnFilePrint();
    m_frame->ExecuteCommand(ID_FILE_PAGE_SETUP);
    Frames().front()->OnFilePrint();
    m_frame->ExecuteCommand(ID_FILE_PAGE_SETUP);
    Frames().front()->OnFilePrint();
    SetPageSetupDialogFunction(pageSetup);
    SetPrintDialogFunction(print);
    SetPrinterQueryFunction(query);
    EXPECT_EQ((std::vector<std::string>{"(default)", "(default)", "Lum Plotter 2", "Lum Plotter 2", "Lum Plotter 4"}),
              g_printersOffered);
}

// An editor window that notes the requests of the developer dialog; a print answers g_printAnswer.
std::vector<std::string> g_editorRequests;
LRESULT g_printAnswer = 0;

// A window procedure that stands in for the editor. It answers loads and new images with 1 and
// prints with g_printAnswer, and records each request as a short string.
LRESULT CALLBACK NoteEditorRequests(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case XEIM_LOADFILE: {
        const auto* request = reinterpret_cast<const CImageLoadRequest*>(wParam);
        g_editorRequests.push_back(request ? "load " + request->m_path : "load without a request");
        return 1;
    }
    case XEIM_NEWFROMFORMAT: {
        const auto* format = reinterpret_cast<const CImageFormat*>(lParam);
        g_editorRequests.push_back("new " + std::to_string(wParam) + " " + std::to_string(format->m_width) + "x" +
                                   std::to_string(format->m_height) + "x" + std::to_string(format->m_bitCount));
        return 1;
    }
    case XEIM_PRINT:
        // "print" only when both wParam and lParam are non-zero.
        g_editorRequests.push_back(wParam && lParam ? "print" : "print without a context");
        return g_printAnswer;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

int g_printDialogsOpened = 0;
bool g_printerInstalled = true;

// Counts each print dialog opened and gives back a memory device context, so printing has a
// context and needs no real printer.
BOOL WINAPI PrintOnAMemoryContext(LPPRINTDLGA record) {
    ++g_printDialogsOpened;
    record->hDC = CreateCompatibleDC(nullptr);
    return TRUE;
}

TEST_F(ShellFramesTest, TheDeveloperDialogDrivesItsEditor) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = NoteEditorRequests;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "LumEditorRequests";
    RegisterClassA(&windowClass);
    const HWND editor = CreateWindowA("LumEditorRequests", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(editor);
    const PrintDialogFn print = SetPrintDialogFunction(PrintOnAMemoryContext);
    const PrinterQueryFn query = SetPrinterQueryFunction([] { return g_printerInstalled; });
    g_editorRequests.clear();
    g_printAnswer = 0;
    g_printDialogsOpened = 0;
    // Used by the file dialog that the Open button raises, so the editor's load request must carry
    // exactly this path.
    g_answer = TestDataPath("image\\files\\icotool-depths.ico");
    std::string noPrinter, failure;
    {
        CTestToolsDlg dialog(m_frame->m_hWnd);
        dialog.m_editor = editor;
        // Handlers in the order the test expects windows: the tools dialog presses Open and then
        // New; the new-image dialog is confirmed with OK; then come three Prints, the first
        // without a printer, the second failing because the editor answers 0, the third
        // succeeding. Their two boxes are answered in turn, and Cancel closes the tools dialog.
        ModalDriver driver({[](HWND d) { Press(d, IDC_TOOLS_OPEN); },
                            [](HWND d) { Press(d, IDC_TOOLS_NEW); },
                            [](HWND newImage) { Press(newImage, IDOK); },
                            [](HWND d) {
                                // Without a printer the print dialog does not open.
                                g_printerInstalled = false;
                                Press(d, IDC_TOOLS_PRINT);
                                g_printerInstalled = true;
                                Press(d, IDC_TOOLS_PRINT);
                                g_printAnswer = 1;
                                Press(d, IDC_TOOLS_PRINT);
                            },
                            [&noPrinter](HWND box) {
                                noPrinter = TextOf(GetDlgItem(box, 0xFFFF));
                                Press(box, IDOK);
                            },
                            [&failure](HWND box) {
                                failure = TextOf(GetDlgItem(box, 0xFFFF));
                                Press(box, IDOK);
                            },
                            [](HWND d) { Press(d, IDCANCEL); }});
        dialog.DoModal();
        EXPECT_FALSE(driver.ClosedLeftover());
    }
    SetPrintDialogFunction(print);
    SetPrinterQueryFunction(query);
    DestroyWindow(editor);
    EXPECT_EQ(kNoPrinterMessage, noPrinter);
    // Two, because the press made without a printer stops before any print dialog opens.
    EXPECT_EQ(2, g_printDialogsOpened);
    // Load, new, and the two prints that reached the editor. The press made without a printer
    // sends nothing.
    ASSERT_EQ(4u, g_editorRequests.size());
    EXPECT_EQ("load " + g_answer, g_editorRequests[0]);
    EXPECT_EQ(0u, g_editorRequests[1].find("new ")) << g_editorRequests[1];
    EXPECT_EQ("print", g_editorRequests[2]);
    EXPECT_EQ("print", g_editorRequests[3]);
    EXPECT_EQ("An error occurred while printing the image!", failure);
}

// Counts direct children only, by walking from the first child through its siblings. A window with
// no children gives 0.
int ChildCount(HWND window) {
    int count = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ++count;
    return count;
}

TEST_F(ShellFramesTest, TheDeveloperDialogMakesOneSampleOfEachControlAndItsEditorAnswersTheButtons) {
    using Builder = HWND (CTestToolsDlg::*)();
    const struct {
        Builder build;
        const char* windowClass;
        int id;
        RECT place;
        int children; // -1: not counted
    } cases[] = {
        {&CTestToolsDlg::CreateSampleToolButtons, "ContainerControl", 200, {10, 10, 118, 92}, 16},
        {&CTestToolsDlg::CreateSamplePanel, "PanelControl", 101, {120, 10, 145, 92}, 0},
        {&CTestToolsDlg::CreateSampleThumbnails, "XThumbnailsControl", 102, {10, 10, 110, 500}, -1},
        {&CTestToolsDlg::CreateSampleCanvas, "XImageControl", 101, {160, 10, 255, 83}, -1},
        {&CTestToolsDlg::CreateSampleSwatch, "XBrushControl", 101, {10, 10, 110, 500}, -1},
        {&CTestToolsDlg::CreateSampleTransparencyButtons, "ContainerControl", 110, {0, 120, 100, 198}, 2},
        {&CTestToolsDlg::CreateSampleColorPanel, "XPickBrushControl", 110, {510, 200, 610, 300}, -1},
        {&CTestToolsDlg::CreateSampleButton, "XButtonControl", 103, {10, 102, 118, 126}, -1},
        {&CTestToolsDlg::CreateSampleColorSliders, "PickClrSliderControl", 300, {0, 40, 104, 167}, -1},
    };
    CTestToolsDlg dialog(m_frame->m_hWnd);
    const std::string image = TestDataPath("image\\files\\icotool-depths.ico");
    // Grid shown, zoom, strip shown; before and after each button.
    std::vector<LRESULT> editorStates;
    // Each sample is checked and then destroyed, so no sample shares the dialog with the next one,
    // which may use the same control ID.
    ModalDriver driver({[&](HWND d) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.windowClass);
            const HWND sample = (dialog.*c.build)();
            ASSERT_TRUE(sample);
            char name[32] = {};
            GetClassNameA(sample, name, sizeof(name));
            EXPECT_STREQ(c.windowClass, name);
            EXPECT_EQ(c.id, GetDlgCtrlID(sample));
            const RECT place = RectInParent(sample);
            EXPECT_TRUE(EqualRect(&c.place, &place)) << place.left << "," << place.top << "," << place.right << ","
                                                     << place.bottom;
            if (c.children >= 0) {
                EXPECT_EQ(c.children, ChildCount(sample));
            }
            DestroyWindow(sample);
        }
        // The editor fills the dialog below a strip of 20 pixels and becomes the one the buttons drive.
        const HWND editor = dialog.CreateSampleEditor();
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor, dialog.m_editor);
        EXPECT_NE(0, GetWindowLongA(editor, GWL_STYLE) & WS_TABSTOP);
        RECT client = {};
        GetClientRect(d, &client);
        client.top = 20;
        const RECT place = RectInParent(editor);
        EXPECT_TRUE(EqualRect(&client, &place));
        CImageLoadRequest request;
        request.m_path = image;
        request.m_formatNumber = 1;
        ASSERT_NE(0, SendMessageA(editor, XEIM_LOADFILE, reinterpret_cast<WPARAM>(&request), 0));
        // The grid and thumbnail states are reduced to 1 or 0, so the negations in the expected
        // vector compare equal.
        const auto state = [editor, &editorStates] {
            editorStates.push_back(SendMessageA(editor, XEIM_ISGRIDSHOWN, 0, 0) ? 1 : 0);
            editorStates.push_back(SendMessageA(editor, XEIM_GETZOOM, 0, 0));
            editorStates.push_back(SendMessageA(editor, XEIM_ARETHUMBNAILSSHOWN, 0, 0) ? 1 : 0);
        };
        // Zoom 4, then Zoom In gives 5, and two Zoom Outs give 3. The grid and the strip flip once
        // and then flip back.
        SendMessageA(editor, XEIM_SETZOOM, 0, 4);
        state();
        for (int button : {IDC_TOOLS_GRID, IDC_TOOLS_ZOOM_IN, IDC_TOOLS_SHOW_THUMBS})
            Press(d, button);
        state();
        // Each toggle goes both ways.
        for (int button : {IDC_TOOLS_GRID, IDC_TOOLS_ZOOM_OUT, IDC_TOOLS_ZOOM_OUT, IDC_TOOLS_SHOW_THUMBS})
            Press(d, button);
        state();
        Press(d, IDCANCEL);
    }});
    dialog.DoModal();
    EXPECT_FALSE(driver.ClosedLeftover());
    // Three snapshots of three values each.
    ASSERT_EQ(9u, editorStates.size());
    const LRESULT grid = editorStates[0], strip = editorStates[2];
    EXPECT_EQ(4, editorStates[1]);
    EXPECT_EQ((std::vector<LRESULT>{!grid, 5, !strip, grid, 3, strip}),
              std::vector<LRESULT>(editorStates.begin() + 3, editorStates.end()));
}

// The face name and height of the font an image's editor writes with; empty without one.
LOGFONTA EditorFont(CChildFrame* frame) {
    LOGFONTA got = {};
    const auto shown = reinterpret_cast<HFONT>(SendMessageA(frame->GetView().GetEditorWnd(), XEIM_GETFONT, 0, 0));
    if (!shown || GetObjectA(shown, sizeof(got), &got) != static_cast<int>(sizeof(got)))
        got = LOGFONTA();
    return got;
}

TEST_F(ShellFramesTest, TheEditorsFontReachesEveryOpenImage) {
    m_app->NewImage(1, true);
    m_app->NewImage(0, true);
    ASSERT_EQ(2u, Frames().size());
    LOGFONTA wanted = {};
    wanted.lfHeight = -27;
    lstrcpyA(wanted.lfFaceName, "Lum Serif");
    const HFONT font = CreateFontIndirectA(&wanted);
    m_app->SetFramesFont(font);
    // The test's font is deleted at once, so the checks below pass only if the application and the
    // editors keep fonts of their own.
    DeleteObject(font);
    ASSERT_TRUE(m_app->GetFramesFont());
    EXPECT_STREQ("Lum Serif", m_app->GetFramesFont()->lfFaceName);
    for (CChildFrame* frame : Frames()) {
        EXPECT_STREQ("Lum Serif", EditorFont(frame).lfFaceName);
        EXPECT_EQ(-27, EditorFont(frame).lfHeight);
    }

    // An editor's own font can become everyone's.
    LOGFONTA own = {};
    own.lfHeight = -19;
    lstrcpyA(own.lfFaceName, "Lum Mono");
    Frames().front()->GetView().SetTextFont(&own);
    // The first frame's own font becomes the application's font, and the last frame's editor is
    // checked to show that it reached the others too.
    Frames().front()->GetView().AdoptEditorFont();
    ASSERT_TRUE(m_app->GetFramesFont());
    EXPECT_STREQ("Lum Mono", m_app->GetFramesFont()->lfFaceName);
    EXPECT_STREQ("Lum Mono", EditorFont(Frames().back()).lfFaceName);
}

TEST_F(ShellFramesTest, TheImageCopyIs32BitsOfTheCurrentSize) {
    ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath("image/files/pillow-24bit.bmp").c_str()));
    ASSERT_EQ(1u, Frames().size());
    CViewEditImg& view = Frames().front()->GetView();
    const CImageFormat* current = Frames().front()->GetImage();
    ASSERT_TRUE(current);
    // A new object, separate from the current image, converted to 32 bits with the same size. The
    // caller owns it and deletes it.
    CImageFormat* copy = view.GetImageCopy32();
    ASSERT_TRUE(copy);
    EXPECT_NE(current, copy);
    EXPECT_EQ(32, copy->m_bitCount);
    EXPECT_EQ(current->m_width, copy->m_width);
    EXPECT_EQ(current->m_height, copy->m_height);
    delete copy;
}

} // namespace
