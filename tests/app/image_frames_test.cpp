/*
 * Drives the image editor's main window through its MDI frames with Google Test: opening,
 * creating, saving, printing, closing and editing images, then checking frame titles, kinds,
 * command states and file bytes. Each TEST_F starts from the app and main frame that
 * MainFrameFixture provides. Modal dialogs and message boxes are answered by ModalDriver steps,
 * which run in the order given on each window that opens while the action runs. Printer and
 * print-dialog calls are swapped for test functions through setters that return the function they
 * replace, and each test puts that function back at its end. Files are written under the system
 * temp folder and deleted afterwards, and small helpers read pixels, cursor shapes and menu titles
 * straight from Win32.
 */
#include "app/ChildFrame.h"
#include "app/EditorApp.h"
#include "app/FormatToolBar.h"
#include "app/MainFrame.h"
#include "app/dialogs/ImageSourceDlg.h"
#include "app/dialogs/PrintDialogs.h"
#include "controls/ControlCore.h"
#include "controls/ControlItems.h"
#include "controls/ToolCodes.h"
#include "controls/XDrawToolsControl.h"
#include "controls/XSliderControl.h"
#include "editor/EditImageControl.h"
#include "editor/ImageControl.h"
#include "image/Helpers.h"
#include "resources/ResourceIds.h"

#include "tests/IconEntryWords.h"
#include "tests/TestUtil.h"
#include "tests/app/MainFrameFixture.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/NoPrinterFakes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string, which
// callers test for.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Any earlier content is truncated, and since the string is written by its size, embedded zero
// bytes reach the file too.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string TempPath(const char* name) {
    char folder[MAX_PATH] = {};
    // GetTempPathA returns the folder with its trailing backslash, so the name is appended
    // directly.
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

// Answers the one message box that the action raises with the button, and keeps its text.
std::string AnswerBox(int button, const std::function<void()>& action) {
    // The step copies the text of the box's child with id 0xFFFF before pressing, because pressing
    // closes the box; if no box opens the text stays empty.
    std::string text;
    ModalDriver driver({[&text, button](HWND box) {
        text = TextOf(GetDlgItem(box, 0xFFFF));
        Press(box, button);
    }});
    // The action runs while the driver is alive, so every modal window it opens is answered inside
    // this call.
    action();
    EXPECT_FALSE(driver.ClosedLeftover());
    return text;
}

// Types the path into the save dialog that the action opens and confirms it; the name it offered.
std::string AnswerSaveDialog(const std::string& path, const std::function<void()>& action) {
    std::string offered;
    // Returns the name the dialog offered before the path replaced it; tests compare it with the
    // frame title.
    ModalDriver driver({[&](HWND dialog) {
        // The file-name field: a combo box (1148) or, in older dialogs, an edit field (1152).
        HWND field = GetDlgItem(dialog, 1148);
        if (!field)
            field = GetDlgItem(dialog, 1152);
        offered = TextOf(field);
        SetWindowTextA(field, path.c_str());
        Press(dialog, IDOK);
    }});
    action();
    EXPECT_FALSE(driver.ClosedLeftover());
    return offered;
}

// Writes as few settings as it can: the registry is shared with the test programs running beside it.
class ImageFramesTest : public MainFrameFixture {
  protected:
    // XEIM_SETMODIFIED with lParam 0 clears the flag, while SetModified below sends 1; the loop
    // walks a copy, a snapshot of the app's frame list.
    void TearDown() override {
        // Frames close without their questions.
        for (CChildFrame* frame : std::vector<CChildFrame*>(m_app->GetImageFrames()))
            SendMessageA(frame->GetView().GetEditorWnd(), XEIM_SETMODIFIED, 0, 0);
        MainFrameFixture::TearDown();
    }
    // Frames in the order the app keeps them; tests take back() as the newest, which the first
    // test checks after each open.
    const std::vector<CChildFrame*>& Frames() const { return m_app->GetImageFrames(); }
    static std::string Title(const CChildFrame* frame) { return TextOf(frame->m_hWnd); }
    static void SetModified(CChildFrame* frame) {
        SendMessageA(frame->GetView().GetEditorWnd(), XEIM_SETMODIFIED, 0, 1);
    }
};

// Each file must add exactly one frame, and that frame must become the active MDI child. The
// expected title is the text after the last backslash, so "C:\d\a.ico" gives "a.ico"; with no
// backslash, npos plus one is 0 and the whole path would be expected.
TEST_F(ImageFramesTest, OpenedFileGetsATitledRegisteredFrameOfItsKind) {
    const struct {
        const char* file;
        int kind;
        bool thumbnails;
    } cases[] = {{"image/files/icotool-depths.ico", 1, true},
                 {"image/files/icotool-hotspot.cur", 2, true},
                 {"image/files/pillow-24bit.bmp", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = TestDataPath(c.file);
        const size_t before = Frames().size();
        ASSERT_TRUE(m_app->OpenDocumentFile(path.c_str()));
        ASSERT_EQ(before + 1, Frames().size());
        CChildFrame* frame = Frames().back();
        EXPECT_EQ(frame, m_frame->MDIGetActive());
        EXPECT_EQ(path.substr(path.rfind('\\') + 1), Title(frame));
        EXPECT_EQ(path, frame->GetFilePath());
        EXPECT_EQ(c.kind, frame->GetImageType());
        EXPECT_TRUE(frame->HasImage());
        EXPECT_EQ(c.thumbnails, frame->GetView().CanToggleThumbnails());
        EXPECT_NE(std::string(), frame->GetView().GetFormatText());
        // The status bar shows the active image.
        EXPECT_EQ(Title(frame), m_app->GetStatusInfo()->m_title);
        EXPECT_FALSE(m_frame->QueryCommand(ID_FILE_SAVE)); // nothing changed yet
        EXPECT_TRUE(m_frame->QueryCommand(ID_FILE_SAVE_AS));
    }
    // The same path again only brings its frame forward, without reading the file.
    CChildFrame* first = Frames().front();
    // The path opened in the first case again, with a different display name; the count stays at 3
    // and the first frame is made active.
    EXPECT_TRUE(m_app->OpenImageFile(TestDataPath(cases[0].file), "x", "ICO", -1));
    EXPECT_EQ(3u, Frames().size());
    EXPECT_EQ(first, m_frame->MDIGetActive());
    // Paths compare case-sensitively: other letters make another frame.
    std::string upper = TestDataPath(cases[0].file);
    // size() - 3 is the first letter of the "ico" extension, so ".../icotool-depths.ico" becomes
    // ".../icotool-depths.Ico".
    upper[upper.size() - 3] = 'I';
    EXPECT_TRUE(m_app->OpenDocumentFile(upper.c_str()));
    EXPECT_EQ(4u, Frames().size());
}

TEST_F(ImageFramesTest, PngOpensAsANewUntitledBitmapEachTime) {
    const std::string png = TestDataPath("codec/png/basn3p08.png");
    // NextUntitledNumber() plus one is the number the first of the two new frames is expected to
    // carry; the second takes the one after it.
    const int next = CEditorApp::NextUntitledNumber() + 1;
    for (int i = 0; i < 2; ++i) {
        // The one-time notice comes first; it is simply closed.
        ModalDriver driver({[](HWND notice) { Press(notice, IDOK); }});
        EXPECT_TRUE(m_app->OpenDocumentFile(png.c_str()));
    }
    ASSERT_EQ(2u, Frames().size());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ("Untitled" + std::to_string(next + i) + ".bmp", Title(Frames()[i]));
        EXPECT_EQ(0, Frames()[i]->GetImageType());
        EXPECT_EQ("", Frames()[i]->GetFilePath());
        EXPECT_FALSE(Frames()[i]->GetView().HasFilePath()); // Save asks for a name
        // A PNG opened twice yields two frames, unlike the repeated ICO path above, and neither
        // frame gets a file path.
        EXPECT_EQ("32x32 - Windows XP", Frames()[i]->GetView().GetFormatText());
    }
}

TEST_F(ImageFramesTest, CommandsFollowTheEditorsState) {
    ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath("image/files/icotool-depths.ico").c_str()));
    CChildFrame* icon = Frames().back();
    int check = 0;
    // The second argument receives the check state; 1 means the thumbnail strip of an icon is
    // shown right after opening.
    EXPECT_TRUE(m_frame->QueryCommand(ID_THUMBNAILS, &check));
    EXPECT_EQ(1, check);
    EXPECT_FALSE(m_frame->QueryCommand(ID_SET_HOTSPOT)); // icons have no hot spot
    EXPECT_TRUE(m_frame->QueryCommand(ID_DELETE_IMAGE));
    EXPECT_TRUE(m_frame->QueryCommand(ID_FILE_PRINT));

    const struct {
        UINT command;
        int zoomAfter;
    } zooms[] = {{ID_ZOOM_MAX, 10}, {ID_ZOOM_OUT, 9}, {ID_ZOOM_IN, 10}, {ID_ZOOM_MIN, 1}, {ID_ZOOM_IN, 2}};
    for (const auto& z : zooms) {
        EXPECT_TRUE(m_frame->ExecuteCommand(z.command)) << z.command;
        EXPECT_EQ(z.zoomAfter, icon->GetView().GetZoom()) << z.command;
        EXPECT_EQ(z.zoomAfter * 100, m_app->GetStatusInfo()->m_zoom) << z.command;
    }
    // At either end the commands that would go past it are disabled: IN and MAX at 10, OUT at 1.
    m_frame->ExecuteCommand(ID_ZOOM_MAX);
    EXPECT_FALSE(m_frame->QueryCommand(ID_ZOOM_IN));
    EXPECT_FALSE(m_frame->QueryCommand(ID_ZOOM_MAX));
    m_frame->ExecuteCommand(ID_ZOOM_MIN);
    EXPECT_FALSE(m_frame->QueryCommand(ID_ZOOM_OUT));

    m_frame->ExecuteCommand(ID_GRID);
    m_frame->QueryCommand(ID_GRID, &check);
    // Compared with the view's own grid flag rather than a fixed value, so the check holds
    // whichever state the toggle started from.
    EXPECT_EQ(icon->GetView().IsGridShown() ? 1 : 0, check);

    // Hiding the strip takes Set Hotspot away from a cursor.
    ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath("image/files/icotool-hotspot.cur").c_str()));
    // With its strip shown, a cursor has Set Hotspot enabled, unlike the icon checked earlier.
    EXPECT_TRUE(m_frame->QueryCommand(ID_SET_HOTSPOT));
    m_frame->ExecuteCommand(ID_THUMBNAILS);
    EXPECT_FALSE(m_frame->QueryCommand(ID_SET_HOTSPOT));

    // A bitmap has no strip to show.
    ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath("image/files/pillow-24bit.bmp").c_str()));
    // The newest frame, the bitmap, is active here, and both the strip toggle and the new-format
    // command are disabled for it.
    EXPECT_FALSE(m_frame->QueryCommand(ID_THUMBNAILS));
    EXPECT_FALSE(m_frame->QueryCommand(ID_NEW_FORMAT_IMAGE));
}

// The titles the Window menu of the frame's menu bar lists.
std::vector<std::string> WindowMenuTitles(HWND mainWindow) {
    // Finds each popup holding ID_WINDOW_CASCADE (GetMenuState returns -1 for a missing item) and
    // collects its items with ids at or above kFirstMDIChildId. The text up to the first space,
    // which is the number the system puts before each window title, is dropped.
    std::vector<std::string> titles;
    const HMENU bar = GetMenu(mainWindow);
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        const HMENU popup = GetSubMenu(bar, i);
        if (!popup || GetMenuState(popup, ID_WINDOW_CASCADE, MF_BYCOMMAND) == static_cast<UINT>(-1))
            continue;
        for (int j = 0; j < GetMenuItemCount(popup); ++j) {
            char text[128] = {};
            const UINT id = GetMenuItemID(popup, j);
            if (id != static_cast<UINT>(-1) && id >= kFirstMDIChildId &&
                GetMenuStringA(popup, j, text, sizeof(text), MF_BYPOSITION))
                titles.push_back(std::string(text).substr(std::string(text).find(' ') + 1));
        }
    }
    return titles;
}

TEST_F(ImageFramesTest, WindowMenuListsEveryFrameFromTheFirstAndFollowsANewTitle) {
    ShowWindow(m_frame->m_hWnd, SW_SHOWNOACTIVATE); // the system lists and paints only what is shown
    // The image frames' menu, with its Window menu, as the start-up loads it.
    m_app->m_imageFrameMenu = LoadMenuA(m_resources, MAKEINTRESOURCEA(IDR_IMAGEFRAME));
    ASSERT_NE(nullptr, m_app->m_imageFrameMenu);
    ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath("image/files/icotool-depths.ico").c_str()));
    EXPECT_EQ((std::vector<std::string>{"icotool-depths.ico"}), WindowMenuTitles(m_frame->m_hWnd));
    ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath("image/files/pillow-24bit.bmp").c_str()));
    // Renaming the first frame after a second one has opened checks that the list follows the new
    // title and keeps the order in which the frames opened.
    Frames().front()->SetFrameTitle("renamed.ico");
    EXPECT_EQ((std::vector<std::string>{"renamed.ico", "pillow-24bit.bmp"}), WindowMenuTitles(m_frame->m_hWnd));
}

// New frames step down the cascade from the top-left corner; with every frame closed the cascade starts
// there again, and no frame reaches past the client window.
TEST_F(ImageFramesTest, AfterCloseAllNewFramesStartTheCascadeAgain) {
    ShowWindow(m_frame->m_hWnd, SW_SHOWNOACTIVATE); // the system lists and paints only what is shown
    // The rectangles of the first round, indexed by frame, against which the second round is
    // compared.
    std::vector<RECT> first;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 4; ++i) {
            // Each new frame must fit inside the MDI client's area, on its right and bottom edges
            // included.
            m_app->NewImage(0, true);
            ASSERT_EQ(static_cast<size_t>(i + 1), Frames().size());
            const RECT place = RectInParent(Frames().back()->m_hWnd);
            RECT client = {};
            GetClientRect(GetParent(Frames().back()->m_hWnd), &client);
            EXPECT_LE(place.right, client.right) << round << " " << i;
            EXPECT_LE(place.bottom, client.bottom) << round << " " << i;
            if (round == 0)
                first.push_back(place);
            else
                EXPECT_TRUE(EqualRect(&first[i], &place)) << i << ": " << place.left << "," << place.top;
        }
        // The flags are cleared so Close All closes every frame without asking; the second round
        // needs the list to be empty first.
        for (CChildFrame* frame : std::vector<CChildFrame*>(Frames()))
            SendMessageA(frame->GetView().GetEditorWnd(), XEIM_SETMODIFIED, 0, 0);
        EXPECT_TRUE(m_frame->ExecuteCommand(ID_CLOSE_ALL));
        ASSERT_TRUE(Frames().empty());
    }
    // The first frame sits at the left edge and the second one lower, so frames step down rather
    // than stack on each other.
    EXPECT_EQ(0, first[0].left);
    EXPECT_GT(first[1].top, first[0].top);
}

// A resized frame lays out its view anew, as a splitter drag does: the editor inside is to be drawn anew
// from edge to edge, whether it shrank or grew.
TEST_F(ImageFramesTest, ResizingTheFrameRedrawsAllOfTheEditor) {
    ShowWindow(m_frame->m_hWnd, SW_SHOWNOACTIVATE); // the system paints only what is shown
    ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath("image/files/icotool-depths.ico").c_str()));
    CChildFrame* frame = Frames().back();
    const HWND editor = frame->GetView().GetEditorWnd();
    ASSERT_NE(nullptr, editor);
    RECT start = {};
    // Both sizes are measured from this start rectangle: -60 shrinks the frame, then -30 grows it
    // by 30 back toward the start.
    GetWindowRect(frame->m_hWnd, &start);
    for (const int delta : {-60, -30}) {
        // Painting pending updates first empties the update region, so WhollyToRepaint sees only
        // what the resize invalidated.
        UpdateWindow(m_frame->m_hWnd);
        RECT before = {};
        GetClientRect(editor, &before);
        SetWindowPos(frame->m_hWnd, nullptr, 0, 0, start.right - start.left + delta, start.bottom - start.top + delta,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT after = {};
        GetClientRect(editor, &after);
        // The editor's width must change with the frame; without that change the repaint check
        // would prove nothing.
        EXPECT_NE(before.right, after.right) << delta;
        std::string missing;
        EXPECT_TRUE(WhollyToRepaint(editor, &missing)) << delta << ": " << missing;
    }
}

using namespace noprinter;

TEST_F(ImageFramesTest, PrintWithoutAPrinterSaysSoAndACancelSaysNothing) {
    ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath("image/files/icotool-depths.ico").c_str()));
    // Each setter returns the function it replaces; they are kept here and put back after the loop
    // so later tests use the real ones.
    const PrintDialogFn print = SetPrintDialogFunction(FailingDialog<PRINTDLGA>);
    const DialogErrorFn error = SetDialogErrorFunction(LastDialogError);
    const PrinterQueryFn query = SetPrinterQueryFunction(PrinterKnown);
    const std::string noPrinter = "No printer is installed. Add a printer to print the image.";
    const struct {
        bool printerKnown;
        DWORD error;
        std::string message;
        bool dialogOpens;
    } cases[] = {{true, PDERR_NODEFAULTPRN, noPrinter, true},
                 {true, PDERR_NODEVICES, noPrinter, true},
                 {true, 0, "", true},
                 // A system that fails without telling why (as Wine does) is asked first and no dialog opens.
                 {false, 0, noPrinter, false}};
    // g_printerKnown drives the printer query, and g_dialogError is the error the failing dialog
    // reports. A known printer with error 0 is a plain cancel, so no box opens and the text stays
    // empty.
    for (const auto& c : cases) {
        g_printerKnown = c.printerKnown;
        g_dialogError = c.error;
        g_dialogsOpened = 0;
        std::string text;
        {
            ModalDriver driver({[&text](HWND box) {
                text = TextOf(GetDlgItem(box, 0xFFFF));
                Press(box, IDOK);
            }});
            EXPECT_TRUE(m_frame->ExecuteCommand(ID_FILE_PRINT));
        }
        EXPECT_EQ(c.message, text) << c.printerKnown << " " << c.error;
        // g_dialogsOpened counts the dialog calls and is reset for each case; exactly one call is
        // expected while a printer is known, and none in the last case.
        EXPECT_EQ(c.dialogOpens, g_dialogsOpened == 1) << c.printerKnown << " " << c.error;
    }
    SetPrintDialogFunction(print);
    SetDialogErrorFunction(error);
    SetPrinterQueryFunction(query);
}

// A print dialog that leaves the copies to the program, as the system's does, on a context in memory.
WORD g_copiesChosen = 1;
bool g_collateChosen = false;
// Stands in for the print dialog: it writes the chosen count and sets or clears PD_COLLATE from
// the two globals, leaving the other flags as they were.
BOOL WINAPI ChooseCopies(LPPRINTDLGA record) {
    record->nCopies = g_copiesChosen;
    record->Flags = g_collateChosen ? record->Flags | PD_COLLATE : record->Flags & ~PD_COLLATE;
    record->hDC = CreateCompatibleDC(nullptr);
    return TRUE;
}

// The request the editor receives, in place of printing.
WNDPROC g_editorProc = nullptr;
CPrintRequest g_printRequest;
// Subclass procedure for the editor window. An XEIM_PRINT that carries a request is copied and
// answered with 0, so nothing prints; every other message goes on to the procedure saved in
// g_editorProc.
LRESULT CALLBACK NotePrintRequest(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == XEIM_PRINT && lParam) {
        g_printRequest = *reinterpret_cast<const CPrintRequest*>(lParam);
        return 0;
    }
    return CallWindowProcA(g_editorProc, window, message, wParam, lParam);
}

TEST_F(ImageFramesTest, PrintHandsTheCopiesChosenToTheEditor) {
    ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath("image/files/icotool-depths.ico").c_str()));
    const HWND editor = Frames().front()->GetView().GetEditorWnd();
    // SetWindowLongPtrA returns the previous procedure; NotePrintRequest forwards to it, and the
    // end of the test puts it back.
    g_editorProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NotePrintRequest)));
    const PrintDialogFn print = SetPrintDialogFunction(ChooseCopies);
    const PrinterQueryFn query = SetPrinterQueryFunction([] { return true; });
    const struct {
        WORD copies;
        bool collate;
    } cases[] = {{2, true}, {3, false}, {1, false}};
    for (const auto& c : cases) {
        g_copiesChosen = c.copies;
        g_collateChosen = c.collate;
        g_printRequest = CPrintRequest();
        EXPECT_TRUE(Frames().front()->GetView().Print()) << c.copies;
        EXPECT_EQ(c.copies, g_printRequest.m_copies);
        EXPECT_EQ(c.collate, g_printRequest.m_collate) << c.copies;
    }
    SetPrintDialogFunction(print);
    SetPrinterQueryFunction(query);
    SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_editorProc));
}

TEST_F(ImageFramesTest, ToolChosenInTheBoxReachesEveryOpenImage) {
    ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath("image/files/icotool-depths.ico").c_str()));
    ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath("image/files/pillow-24bit.bmp").c_str()));
    const HWND tools = m_app->GetDrawToolsWnd();
    ASSERT_NE(nullptr, tools);
    // XDTM_SETTOOL only changes the box itself; the frames learn of the change from the WM_NOTIFY
    // built below, sent to the main window with the box's handle and id.
    ASSERT_TRUE(SendMessageA(tools, XDTM_SETTOOL, 0, TOOL_ELLIPSE));
    // As the box reports a click on its ellipse button.
    NMHDR header = {};
    header.hwndFrom = tools;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(tools));
    header.code = static_cast<UINT>(XDTN_TOOLCHANGED);
    SendMessageA(m_frame->m_hWnd, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    // Both frames, the icon and the bitmap, are expected to report the ellipse.
    for (CChildFrame* frame : Frames())
        EXPECT_EQ(TOOL_ELLIPSE, SendMessageA(frame->GetView().GetEditorWnd(), XEIM_GETTOOL, 0, 0)) << Title(frame);
}

TEST_F(ImageFramesTest, EditKeysReachTheEditorBeforeTheAccelerators) {
    m_app->NewImage(0, true);
    ASSERT_EQ(1u, Frames().size());
    CChildFrame* frame = Frames().front();
    CViewEditImg& view = frame->GetView();
    // The thread's keyboard state is saved because press overwrites it, and it is restored at the
    // end.
    BYTE saved[256] = {};
    GetKeyboardState(saved);
    // Marks Ctrl and Shift as down through the high bit 0x80 of their key-state bytes. It then
    // returns whether the frame's PreTranslateMessage consumed the key-down.
    auto press = [frame](WPARAM key, bool ctrl, bool shift) {
        BYTE keys[256] = {};
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        MSG msg = {frame->m_hWnd, WM_KEYDOWN, key, 0, 0, {0, 0}};
        return frame->PreTranslateMessage(&msg);
    };
    // The clipboard is left alone: other test programs use it at the same time.
    EXPECT_FALSE(press(VK_DELETE, false, false));          // nothing selected: left to the accelerators
    EXPECT_FALSE(press('C', true, false));                 // no selection tool: nothing to copy
    SendMessageA(view.GetEditorWnd(), XEIM_SETTOOL, 0, 1); // the selection tool
    // Selecting everything gives Delete something to erase; the assertion checks this before the
    // key is sent.
    view.SelectAll();
    ASSERT_TRUE(view.CanEraseSelection());
    EXPECT_TRUE(press(VK_DELETE, true, false)); // Ctrl+Delete erases like Delete
    EXPECT_FALSE(view.CanEraseSelection());
    SetKeyboardState(saved);
}

TEST_F(ImageFramesTest, AModuleResourceOpensModifiedAndOnlyOnce) {
    CImageSource source;
    // The running program's own path and its IDR_MAINFRAME resource are the source; kind 1 matches
    // the "Icon" the title is expected to show.
    source.m_modulePath = LumadrelProgramPath();
    source.m_resourceId = IDR_MAINFRAME;
    source.m_kind = 1;
    source.m_readOnly = 0;
    ASSERT_TRUE(m_app->OpenEmbeddedResource(&source, 1));
    ASSERT_EQ(1u, Frames().size());
    CChildFrame* frame = Frames().front();
    EXPECT_EQ("Resource 128 - Icon ( embedded in \"Lumadrel.exe\" )", Title(frame));
    EXPECT_EQ("", frame->GetFilePath());
    EXPECT_TRUE(frame->ShowsResource(&source));
    EXPECT_TRUE(frame->GetView().IsModified()); // only ever saved to a file

    // A new icon becomes active, so the second open of the same source must bring the earlier
    // frame back instead of adding a third.
    m_app->NewImage(1, true);
    ASSERT_TRUE(m_app->OpenEmbeddedResource(&source, 1));
    EXPECT_EQ(2u, Frames().size());
    EXPECT_EQ(frame, m_frame->MDIGetActive());

    // An unknown kind, 7, and a null source are both refused.
    source.m_kind = 7;
    EXPECT_FALSE(m_app->OpenEmbeddedResource(&source, 1));
    EXPECT_FALSE(m_app->OpenEmbeddedResource(nullptr, 1));
}

TEST_F(ImageFramesTest, FailedOpenShowsWhyAndClosesItsFrame) {
    const std::string bad = TempPath("lum-frames-bad.ico");
    // The length 13 is passed so the string keeps its leading zero bytes; built from the literal
    // alone, it would end at the first zero and write an empty file.
    WriteAll(bad, std::string("\0\0\1\0\x05\0garbage", 13));
    std::string text =
        AnswerBox(IDOK, [&] { EXPECT_FALSE(m_app->OpenImageFile(bad, "lum-frames-bad.ico", "ICO", -1)); });
    // The box text only has to be non-empty; after the failure no frame remains and nothing is
    // active.
    EXPECT_FALSE(text.empty());
    EXPECT_TRUE(Frames().empty());
    EXPECT_EQ(nullptr, m_frame->MDIGetActive());

    text =
        AnswerBox(IDOK, [&] { EXPECT_FALSE(m_app->OpenImageFile(TempPath("missing.ico"), "missing.ico", "ICO", -1)); });
    EXPECT_FALSE(text.empty());
    EXPECT_TRUE(Frames().empty());

    const struct {
        const char* path;
        const char* shown;
    } refused[] = {{"C:\\a.txt", "Image files with extension \".TXT\" are not supported!"},
                   {"C:\\noextension", "Image files with extension \".\" are not supported!"}};
    // The extension is shown upper-cased, and a name without a dot yields just "." in the message.
    for (const auto& r : refused) {
        EXPECT_EQ(r.shown, AnswerBox(IDOK, [&] { m_app->OpenDocumentFile(r.path); }));
        EXPECT_TRUE(Frames().empty());
    }
    DeleteFileA(bad.c_str());
}

TEST_F(ImageFramesTest, SaveWritesOnlyAModifiedImage) {
    const std::string path = TempPath("lum-frames-save.ico");
    const std::string original = ReadAll(TestDataPath("image/files/pillow-8bit.ico"));
    ASSERT_FALSE(original.empty());
    // A copy in the temp folder is opened, so the test data itself is never rewritten.
    WriteAll(path, original);
    ASSERT_TRUE(m_app->OpenDocumentFile(path.c_str()));
    ASSERT_EQ(1u, Frames().size());
    CChildFrame* frame = Frames().front();

    // Unchanged: the save succeeds without touching the file.
    WriteAll(path, "marker");
    EXPECT_TRUE(frame->GetView().SaveFile(""));
    EXPECT_EQ("marker", ReadAll(path));

    SetModified(frame);
    // Save is enabled only once the flag is set, as the first test showed for an unchanged file.
    ASSERT_TRUE(m_frame->QueryCommand(ID_FILE_SAVE));
    m_frame->ExecuteCommand(ID_FILE_SAVE);
    const std::string written = ReadAll(path);
    // The size check comes before the header comparison: the rewritten file must start with the
    // four bytes given, and the flag must be cleared.
    ASSERT_GT(written.size(), 6u);
    EXPECT_EQ(std::string("\0\0\1\0", 4), written.substr(0, 4));
    EXPECT_FALSE(frame->GetView().IsModified());
    DeleteFileA(path.c_str());
}

TEST_F(ImageFramesTest, SavingANewImageAsksForANameAndRetitlesTheFrame) {
    m_app->NewImage(2, true);
    ASSERT_EQ(1u, Frames().size());
    CChildFrame* frame = Frames().front();
    const std::string title = Title(frame);
    SetModified(frame);
    const std::string path = TempPath("lum-frames-saved.cur");
    // Removed first so the save dialog meets no file of that name left from an earlier run.
    DeleteFileA(path.c_str());
    // The dialog is expected to offer the frame's untitled name; after saving, the title becomes
    // the file name and the path is stored.
    EXPECT_EQ(title, AnswerSaveDialog(path, [this] { m_frame->ExecuteCommand(ID_FILE_SAVE); }));
    EXPECT_EQ(std::string("\0\0\2\0", 4), ReadAll(path).substr(0, 4));
    EXPECT_EQ("lum-frames-saved.cur", Title(frame));
    EXPECT_EQ(path, frame->GetFilePath());
    EXPECT_TRUE(frame->GetView().HasFilePath());
    EXPECT_FALSE(frame->GetView().IsModified());
    DeleteFileA(path.c_str());
}

// Saved under the other kind's extension, an icon becomes a cursor with hot spot 0,0 and a cursor an icon
// with planes 1 and each format's bit count; the frame's kind, hot-spot pane and tool, and the next Save
// follow the file.
TEST_F(ImageFramesTest, SavedAsTheOtherKindTheFrameTakesThatKind) {
    const struct {
        const char* source;
        const char* saved;
        int kind;
        std::vector<int> words;
    } cases[] = {{"image/files/icotool-depths.ico", "lum-frames-kind.cur", 2, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                 {"image/files/icotool-hotspot.cur", "lum-frames-kind.ico", 1, {1, 1, 32}}};
    const HWND toolbar = m_frame->GetToolBar().m_hWnd;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath(c.source).c_str()));
        CChildFrame* frame = Frames().back();
        // Each source is of the other kind: 3 - kind gives 1 for the cursor case (kind 2) and 2
        // for the icon case (kind 1).
        ASSERT_EQ(3 - c.kind, frame->GetImageType());
        const std::string path = TempPath(c.saved);
        DeleteFileA(path.c_str());
        // The entry words are checked twice, after Save As and after a later plain Save, so the
        // plain Save must keep the new kind.
        AnswerSaveDialog(path, [this] { m_frame->ExecuteCommand(ID_FILE_SAVE_AS); });
        ASSERT_EQ(path, frame->GetFilePath());
        EXPECT_EQ(c.words, IconEntryWords(path));
        EXPECT_EQ(c.kind, frame->GetImageType());
        EXPECT_EQ(c.kind == 2, m_frame->QueryCommand(ID_SET_HOTSPOT));
        // TB_ISBUTTONHIDDEN returns nonzero for a hidden button: the hot-spot button must show
        // only for a cursor.
        EXPECT_EQ(c.kind != 2, SendMessageA(toolbar, TB_ISBUTTONHIDDEN, ID_SET_HOTSPOT, 0) != 0);
        if (c.kind == 2) {
            // The item behind the toolbar's caption window must be a CXButtonItem; a failed cast
            // gives null and stops the case.
            const auto* caption = dynamic_cast<CXButtonItem*>(GetControlItem(m_frame->GetToolBar().GetCaptionWnd()));
            ASSERT_TRUE(caption);
            EXPECT_EQ(" Hot Spot: 0,0", caption->m_caption);
        }
        SetModified(frame);
        m_frame->ExecuteCommand(ID_FILE_SAVE);
        EXPECT_FALSE(frame->GetView().IsModified());
        EXPECT_EQ(c.words, IconEntryWords(path));
        // The frame is closed before its file is deleted and the next case opens its own source.
        SendMessageA(frame->m_hWnd, WM_CLOSE, 0, 0);
        DeleteFileA(path.c_str());
    }
}

TEST_F(ImageFramesTest, NewImagesAreUntitledWithTheNextNumber) {
    // As in the PNG test, next is the number the first new frame carries; the three kinds take
    // consecutive numbers.
    const int next = CEditorApp::NextUntitledNumber() + 1;
    m_app->NewImage(1, true);
    m_app->NewImage(0, true);
    m_app->NewImage(2, true);
    ASSERT_EQ(3u, Frames().size());
    const char* extensions[] = {".ico", ".bmp", ".cur"};
    const int kinds[] = {1, 0, 2};
    for (int i = 0; i < 3; ++i) {
        const std::string title = "Untitled" + std::to_string(next + i) + extensions[i];
        EXPECT_EQ(title, Title(Frames()[i]));
        // Unlike the PNG frames, a new image reports its untitled name as its file path, while
        // HasFilePath stays false.
        EXPECT_EQ(title, Frames()[i]->GetFilePath());
        EXPECT_EQ(kinds[i], Frames()[i]->GetImageType());
        EXPECT_TRUE(Frames()[i]->HasImage());
        EXPECT_FALSE(Frames()[i]->GetView().HasFilePath()); // Save asks for a name
    }
    // A new icon holds a single format.
    EXPECT_EQ("1 Format", Frames()[0]->GetView().GetFormatCountText());
    EXPECT_EQ("32x32 - Windows XP", Frames()[0]->GetView().GetFormatText());
}

TEST_F(ImageFramesTest, NewThroughTheDialogTakesItsNameAndKind) {
    // The cancelled cursor adds no frame, yet the icon is expected to take next + 1, so the
    // cancelled command still used up one number.
    const int next = CEditorApp::NextUntitledNumber() + 1;
    {
        ModalDriver driver({[](HWND dialog) { Press(dialog, IDCANCEL); }});
        m_frame->ExecuteCommand(ID_FILE_NEW_CURSOR);
    }
    EXPECT_TRUE(Frames().empty());
    {
        ModalDriver driver({[](HWND dialog) { Press(dialog, IDOK); }});
        m_frame->ExecuteCommand(ID_FILE_NEW_ICON);
        EXPECT_FALSE(driver.ClosedLeftover());
    }
    ASSERT_EQ(1u, Frames().size());
    EXPECT_EQ("Untitled" + std::to_string(next + 1) + ".ico", Title(Frames()[0]));
    EXPECT_EQ(1, Frames()[0]->GetImageType());
    EXPECT_TRUE(Frames()[0]->HasImage());
}

// The blue, green and red bytes of every pixel of a 24- or 32-bit format, row by row.
std::string ColorBytes(const CImageFormat* format) {
    // Returns empty for a missing format, missing pixels, or depths other than 24 and 32; callers
    // treat an empty result as failure.
    if (!format || !format->m_colorBits || (format->m_bitCount != 24 && format->m_bitCount != 32))
        return std::string();
    const size_t bytes = format->m_bitCount / 8;
    // Rows are padded to a multiple of 4 bytes. A width of 5 at 24 bits gives (120 + 31) / 32 = 4
    // words, or 16 bytes, of which 15 hold pixels.
    const size_t stride = ((static_cast<size_t>(format->m_width) * format->m_bitCount + 31) / 32) * 4;
    std::string out;
    for (int y = 0; y < format->m_height; ++y) {
        for (int x = 0; x < format->m_width; ++x)
            out.append(reinterpret_cast<const char*>(format->m_colorBits + y * stride + x * bytes), 3);
    }
    return out;
}

TEST_F(ImageFramesTest, NewFromTheCurrentImageTakesThePixelsOfTheFrameActiveBefore) {
    ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath("image/files/pillow-24bit.bmp").c_str()));
    CChildFrame* source = Frames().front();
    const std::string sourcePixels = ColorBytes(source->GetImage());
    ASSERT_FALSE(sourcePixels.empty());
    {
        // Source index 1 and the attributes button make the dialog take the pixels, size and depth
        // of the frame active before OK.
        ModalDriver driver({[](HWND dialog) {
            SelectAndNotify(dialog, IDC_NEW_SOURCE, 1); // Current Image
            Press(dialog, IDC_NEW_ATTRIBUTES);          // its size and depth
            Press(dialog, IDOK);
        }});
        m_frame->ExecuteCommand(ID_FILE_NEW_BITMAP);
        EXPECT_FALSE(driver.ClosedLeftover());
    }
    ASSERT_EQ(2u, Frames().size());
    const CImageFormat* made = Frames()[1]->GetImage();
    ASSERT_TRUE(made);
    EXPECT_EQ(source->GetImage()->m_width, made->m_width);
    EXPECT_EQ(source->GetImage()->m_height, made->m_height);
    EXPECT_TRUE(sourcePixels == ColorBytes(made)) << "the new bitmap has the source's colours";
    // The new frame is expected to count as modified, though it has no file yet.
    EXPECT_TRUE(Frames()[1]->GetView().IsModified());
}

TEST_F(ImageFramesTest, ClosingAModifiedImageAsksYesNoCancel) {
    m_app->NewImage(1, true);
    ASSERT_EQ(1u, Frames().size());
    CChildFrame* frame = Frames().front();
    const std::string title = Title(frame);
    SetModified(frame);

    // Cancel keeps both the frame and its window; No then closes the frame without saving.
    EXPECT_EQ("Save changes to " + title + "?",
              AnswerBox(IDCANCEL, [&] { SendMessageA(frame->m_hWnd, WM_CLOSE, 0, 0); }));
    ASSERT_EQ(1u, Frames().size());
    EXPECT_TRUE(IsWindow(frame->m_hWnd));

    AnswerBox(IDNO, [&] { SendMessageA(frame->m_hWnd, WM_CLOSE, 0, 0); });
    EXPECT_TRUE(Frames().empty());

    // Yes saves an image that has a file, then closes.
    const std::string path = TempPath("lum-frames-close.cur");
    WriteAll(path, ReadAll(TestDataPath("image/files/icotool-hotspot.cur")));
    ASSERT_TRUE(m_app->OpenDocumentFile(path.c_str()));
    ASSERT_EQ(1u, Frames().size());
    SetModified(Frames().front());
    // Overwriting the file after the open lets the check after Yes tell a real save from the
    // untouched copy.
    WriteAll(path, "marker");
    AnswerBox(IDYES, [&] { SendMessageA(Frames().front()->m_hWnd, WM_CLOSE, 0, 0); });
    EXPECT_TRUE(Frames().empty());
    EXPECT_EQ(std::string("\0\0\2\0", 4), ReadAll(path).substr(0, 4));
    DeleteFileA(path.c_str());
}

TEST_F(ImageFramesTest, ACapturedBitmapBecomesANewBitmapFrame) {
    const HDC screen = GetDC(nullptr);
    // A 20 x 10 bitmap compatible with the screen; the null call must fail without opening a
    // frame.
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 10);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(bitmap);
    EXPECT_FALSE(m_app->NewImageFromBitmap(nullptr));
    EXPECT_TRUE(Frames().empty());
    EXPECT_TRUE(m_app->NewImageFromBitmap(bitmap));
    ASSERT_EQ(1u, Frames().size());
    EXPECT_EQ(0, Frames().front()->GetImageType());
    EXPECT_EQ(0u, Title(Frames().front()).find("Untitled"));
    const CImageFormat* format = Frames().front()->GetImage();
    ASSERT_TRUE(format);
    EXPECT_EQ(20, format->m_width);
    EXPECT_EQ(10, format->m_height);
    // The bitmap stays the test's to delete after the frame has been made from it.
    DeleteObject(bitmap);
}

} // namespace

namespace {

TEST(ImagePrintTextsTest, FileCodesAndMargins) {
    // Both &f and &F are replaced with the name, while a lone trailing & stays.
    EXPECT_EQ("a.ico - page &p", ExpandFileCode("&f - page &p", "a.ico"));
    EXPECT_EQ("[a.ico][a.ico]&", ExpandFileCode("[&F][&f]&", "a.ico"));
    // What the page finally prints: the name as it is, whatever "&" it holds, and "&&" as an ampersand.
    const struct {
        const char* format;
        const char* name;
        const char* printed;
    } lines[] = {
        {"&f", "C:\\pics\\R&D dots.ico", "C:\\pics\\R&D dots.ico"},
        {"&l&F", "C:\\Icons & Cursors\\a.ico", "C:\\Icons & Cursors\\a.ico"},
        {"&f", "C:\\Icons &Cursors\\a&&b.ico&", "C:\\Icons &Cursors\\a&&b.ico&"},
        {"&&f", "a.ico", "&f"},
        {"&&&F &&&&f", "a&b", "&a&b &&f"},
        {"&p: &f&", "x&p", "3: x&p"},
    };
    // Each line first has the name put in and then goes through ExpandHeaderFooter with page 3.
    // For example, "&p: &f&" with the name "x&p" prints "3: x&p", so a "&p" that comes from the
    // name is not read as the page code.
    for (const auto& l : lines) {
        int alignment = DT_CENTER;
        const std::string header = ExpandFileCode(l.format, l.name);
        EXPECT_EQ(l.printed, ExpandHeaderFooter(header.c_str(), "path", 3, "date", "time", &alignment)) << l.format;
        // Only a format whose second character is 'l', here "&l&F", is expected to align left; all
        // others stay centered.
        EXPECT_EQ(l.format[1] == 'l' ? DT_LEFT : DT_CENTER, alignment) << l.format << " " << l.name;
    }
    const struct {
        int margin;
        bool metric;
        int tenths;
    } margins[] = {{2000, true, 200}, {750, false, 191}, {0, false, 0}, {1999, true, 199}};
    // Metric margins are expected divided by ten: 2000 gives 200, and 1999 gives 199, so there the
    // result is not rounded up. Non-metric 750 gives 191, and 0 gives 0.
    for (const auto& m : margins)
        EXPECT_EQ(m.tenths, MarginToTenthsMm(m.margin, m.metric)) << m.margin;
}

} // namespace

TEST_F(ImageFramesTest, DeletingAFormatAsksFirstAndNoKeepsIt) {
    ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath("image/files/icotool-depths.ico").c_str()));
    CChildFrame* frame = Frames().front();
    const HWND editor = frame->GetView().GetEditorWnd();
    // At least two formats are required, so deleting one still leaves the icon with a format.
    const LRESULT count = SendMessageA(editor, XEIM_GETFORMATCOUNT, 0, 0);
    ASSERT_GT(count, 1);
    const char kQuestion[] =
        "Are you sure you want to delete the selected image format?\nNote. This action cannot be undone.";
    // No keeps the count; Yes, asked with the same text, removes exactly one format.
    EXPECT_EQ(std::vector<std::string>{kQuestion},
              AnswerMessageBoxes({IDNO}, [&] { m_frame->ExecuteCommand(ID_DELETE_IMAGE); }));
    EXPECT_EQ(count, SendMessageA(editor, XEIM_GETFORMATCOUNT, 0, 0));
    EXPECT_EQ(std::vector<std::string>{kQuestion},
              AnswerMessageBoxes({IDYES}, [&] { m_frame->ExecuteCommand(ID_DELETE_IMAGE); }));
    EXPECT_EQ(count - 1, SendMessageA(editor, XEIM_GETFORMATCOUNT, 0, 0));
}

// A size and depth the icon holds already is refused with the dialog kept open and the choices as they
// were, so that another size can be picked at once.
TEST_F(ImageFramesTest, ANewFormatOfAnExistingSizeAndDepthIsRefusedWithTheDialogKept) {
    m_app->NewImage(1, true);
    ASSERT_EQ(1u, Frames().size());
    CViewEditImg& view = Frames().front()->GetView();
    const HWND editor = view.GetEditorWnd();
    const CImageFormat* current = view.GetImage();
    ASSERT_TRUE(current);
    const int size = current->m_width;
    ASSERT_EQ(size, current->m_height);
    // The radio id is found by offset, IDC_NEW_DEPTH_1 plus the index DepthIndexOf gives for the
    // current bit count, so the depth ids must be consecutive in that order.
    const int depth = IDC_NEW_DEPTH_1 + CImageSourceDlg::DepthIndexOf(current->m_bitCount);
    // A preset that differs from the current side: 48 if the side is 16, otherwise 16.
    const int other = size == 16 ? IDC_NEW_SIZE_48 : IDC_NEW_SIZE_16;
    const LRESULT count = SendMessageA(editor, XEIM_GETFORMATCOUNT, 0, 0);
    std::string told, caption;
    bool depthKept = false;
    UINT widthKept = 0, heightKept = 0;
    // Three steps in order. First the dialog asks for the existing size and depth; then the
    // refusal box is answered; then the same dialog, still open, is read and given the other size.
    ModalDriver driver({[&](HWND dialog) {
                            SelectAndNotify(dialog, IDC_NEW_SOURCE, 0); // "New Image"
                            SetCheckAndNotify(dialog, IDC_NEW_REMEMBER, false);
                            CheckRadioButton(dialog, IDC_NEW_DEPTH_1, IDC_NEW_DEPTH_32, depth);
                            CheckRadioButton(dialog, IDC_NEW_SIZE_16, IDC_NEW_SIZE_CUSTOM, IDC_NEW_SIZE_CUSTOM);
                            Press(dialog, IDC_NEW_SIZE_CUSTOM);
                            SetDlgItemInt(dialog, IDC_NEW_WIDTH, static_cast<UINT>(size), FALSE);
                            SetDlgItemInt(dialog, IDC_NEW_HEIGHT, static_cast<UINT>(size), FALSE);
                            Press(dialog, IDOK);
                        },
                        [&](HWND box) {
                            told = TextOf(GetDlgItem(box, 0xFFFF));
                            Press(box, IDOK);
                        },
                        [&](HWND dialog) {
                            caption = TextOf(dialog);
                            depthKept = IsDlgButtonChecked(dialog, depth) == BST_CHECKED;
                            widthKept = GetDlgItemInt(dialog, IDC_NEW_WIDTH, nullptr, FALSE);
                            heightKept = GetDlgItemInt(dialog, IDC_NEW_HEIGHT, nullptr, FALSE);
                            CheckRadioButton(dialog, IDC_NEW_SIZE_16, IDC_NEW_SIZE_CUSTOM, other);
                            Press(dialog, other);
                            Press(dialog, IDOK);
                        }});
    m_frame->ExecuteCommand(ID_NEW_FORMAT_IMAGE);
    EXPECT_FALSE(driver.ClosedLeftover());
    EXPECT_EQ("An image with the same format (size and color depth) already exists!", told);
    EXPECT_EQ("Add a New Format Image", caption);
    // The kept dialog still holds its caption, depth and typed size, and its second OK adds one
    // format and makes it current.
    EXPECT_TRUE(depthKept);
    EXPECT_EQ(static_cast<UINT>(size), widthKept);
    EXPECT_EQ(static_cast<UINT>(size), heightKept);
    EXPECT_EQ(count + 1, SendMessageA(editor, XEIM_GETFORMATCOUNT, 0, 0));
    current = view.GetImage();
    ASSERT_TRUE(current);
    // The size radio's offset from IDC_NEW_SIZE_16 is the preset index that PresetSizeOf maps to a
    // side length.
    EXPECT_EQ(CImageSourceDlg::PresetSizeOf(other - IDC_NEW_SIZE_16), current->m_width);
}

namespace {

// Walks all descendants of root; the callback returns FALSE on the first window of class
// XImageControl, which ends the enumeration, and null means none was found.
HWND FindCanvas(HWND root) {
    struct Search {
        HWND found = nullptr;
        static BOOL CALLBACK Visit(HWND window, LPARAM data) {
            char name[32] = {};
            GetClassNameA(window, name, sizeof(name));
            if (lstrcmpA(name, "XImageControl") != 0)
                return TRUE;
            reinterpret_cast<Search*>(data)->found = window;
            return FALSE;
        }
    } search;
    EnumChildWindows(root, &Search::Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// What tells two loads of a cursor apart from another cursor: its hot spot and its mask bits.
std::string CursorShape(HCURSOR cursor) {
    ICONINFO info = {};
    // GetIconInfo gives the caller its own mask and colour bitmaps, so both are deleted below; a
    // null cursor or a failed call yields an empty string.
    if (!cursor || !GetIconInfo(cursor, &info))
        return "";
    BITMAP bm = {};
    GetObjectA(info.hbmMask, sizeof(bm), &bm);
    std::string bits(static_cast<size_t>(bm.bmWidthBytes) * bm.bmHeight, '\0');
    // The buffer size comes from the mask's BITMAP, bmWidthBytes times bmHeight; 4 bytes by 64
    // rows gives 256 bytes.
    GetBitmapBits(info.hbmMask, static_cast<LONG>(bits.size()), &bits[0]);
    DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    // The hot spot comes first, as in "0,0:", followed by the raw mask bytes, so two cursors
    // differ if either part differs.
    return std::to_string(info.xHotspot) + "," + std::to_string(info.yHotspot) + ":" + bits;
}

// Builds the WM_NOTIFY a parent receives, carrying the sender's handle and control id, and returns
// the view's answer.
LRESULT NotifyFrom(HWND view, HWND sender, int code) {
    NMHDR header = {sender, static_cast<UINT_PTR>(GetDlgCtrlID(sender)), static_cast<UINT>(code)};
    return SendMessageA(view, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

} // namespace

TEST_F(ImageFramesTest, RotateRefusalIsShownOnlyForTheCanvas) {
    m_app->NewImage(1, true);
    ASSERT_EQ(1u, Frames().size());
    CViewEditImg& view = Frames().front()->GetView();
    const HWND canvas = FindCanvas(view.GetEditorWnd());
    ASSERT_NE(nullptr, canvas);
    EXPECT_EQ(std::vector<std::string>{"Could not rotate the image! An image with the same format (size and color "
                                       "depth) already exists!"},
              AnswerMessageBoxes({IDOK}, [&] { NotifyFrom(view.m_hWnd, canvas, XIMN_ROTATEREFUSED); }));
    EXPECT_TRUE(AnswerMessageBoxes({}, [&] {
                    NotifyFrom(view.m_hWnd, view.GetEditorWnd(), XIMN_ROTATEREFUSED);
                }).empty());
}

TEST_F(ImageFramesTest, EachDrawingToolGivesTheCanvasItsCursor) {
    m_app->NewImage(1, true);
    ASSERT_EQ(1u, Frames().size());
    CViewEditImg& view = Frames().front()->GetView();
    const HWND canvas = FindCanvas(view.GetEditorWnd());
    ASSERT_NE(nullptr, canvas);
    // Tool code and cursor resource.
    const struct {
        int tool;
        int cursor;
    } cases[] = {{1, 268}, {4, 273}, {6, 277}, {9, 281}, {12, 284}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        SendMessageA(canvas, XIM_SETTOOL, 0, c.tool);
        NotifyFrom(view.m_hWnd, canvas, XIMN_TOOLCHANGED);
        // Shapes are compared rather than handles, so the check holds even if the canvas keeps its
        // own load of the same cursor.
        const std::string expected = CursorShape(LoadCursorA(GetResourceModule(), MAKEINTRESOURCEA(c.cursor)));
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(expected, CursorShape(GetControlCursor(canvas)));
    }
}

TEST_F(ImageFramesTest, PlainPasteIsAnsweredWithoutAQuestion) {
    m_app->NewImage(1, true);
    ASSERT_EQ(1u, Frames().size());
    CViewEditImg& view = Frames().front()->GetView();
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 300); // larger than an icon may be
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_NE(nullptr, SetClipboardData(CF_BITMAP, bitmap)); // the clipboard owns it now
    CloseClipboard();
    ASSERT_TRUE(view.CanPaste());
    // The flag is cleared before pasting, so IsModified afterwards shows that the paste set it.
    SendMessageA(view.GetEditorWnd(), XEIM_SETMODIFIED, 0, 0);
    // A plain paste of a bitmap larger than the icon opens no box; afterwards a selection exists
    // and m_pasteWithOptions is 0.
    EXPECT_TRUE(AnswerMessageBoxes({}, [&] { view.Paste(0); }).empty());
    EXPECT_EQ(0, view.m_pasteWithOptions);
    EXPECT_TRUE(view.CanEraseSelection());
    EXPECT_TRUE(view.IsModified());
}

TEST_F(ImageFramesTest, ResizeTakesTheDialogsSizeAndCancelKeepsTheImage) {
    m_app->NewImage(1, true);
    ASSERT_EQ(1u, Frames().size());
    CViewEditImg& view = Frames().front()->GetView();
    const int width = view.GetImage()->m_width;
    // The width must differ from 20, so that the last case really is a change.
    ASSERT_NE(20, width);
    // Cancel, and an OK that keeps the size, change nothing; a new size reaches the format.
    const struct {
        std::string typed;
        int button;
        int expected;
    } cases[] = {{"20", IDCANCEL, width}, {std::to_string(width), IDOK, width}, {"20", IDOK, 20}};
    for (const auto& c : cases) {
        ModalDriver driver({[&c](HWND dialog) {
            SetDlgItemTextA(dialog, IDC_RESIZE_NEW_WIDTH, c.typed.c_str());
            SetDlgItemTextA(dialog, IDC_RESIZE_NEW_HEIGHT, c.typed.c_str());
            Press(dialog, c.button);
        }});
        m_frame->ExecuteCommand(ID_RESIZE_IMAGE);
        EXPECT_FALSE(driver.ClosedLeftover());
        EXPECT_EQ(c.expected, view.GetImage()->m_width) << c.button;
        EXPECT_EQ(c.expected, view.GetImage()->m_height) << c.button;
    }
}

TEST_F(ImageFramesTest, ResizeToTheSizeOfAnotherFormatOfTheSameDepthIsRefused) {
    // Two 32-bit formats, 16 x 16 and 32 x 32.
    ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath("image/files/pillow-32bit.ico").c_str()));
    ASSERT_EQ(1u, Frames().size());
    CViewEditImg& view = Frames().front()->GetView();
    const CImageFormat* current = view.GetImage();
    ASSERT_TRUE(current);
    const int width = current->m_width;
    // The other side of the two formats, 32 if the current one is 16 and otherwise 16, matches a
    // format of the same depth already there.
    const std::string other = width == 16 ? "32" : "16";
    const LRESULT count = SendMessageA(view.GetEditorWnd(), XEIM_GETFORMATCOUNT, 0, 0);
    std::string told;
    ModalDriver driver({[&other](HWND dialog) {
                            SetDlgItemTextA(dialog, IDC_RESIZE_NEW_WIDTH, other.c_str());
                            SetDlgItemTextA(dialog, IDC_RESIZE_NEW_HEIGHT, other.c_str());
                            Press(dialog, IDOK);
                        },
                        [&told](HWND box) {
                            told = TextOf(GetDlgItem(box, 0xFFFF));
                            Press(box, IDOK);
                        }});
    m_frame->ExecuteCommand(ID_RESIZE_IMAGE);
    EXPECT_FALSE(driver.ClosedLeftover());
    EXPECT_EQ("Could not change the size of the image! An image with the same format (size and color depth) already "
              "exists!",
              told);
    // After the refusal, neither the format count nor the width has changed.
    EXPECT_EQ(count, SendMessageA(view.GetEditorWnd(), XEIM_GETFORMATCOUNT, 0, 0));
    EXPECT_EQ(width, view.GetImage()->m_width);
}

// An adjustment cancelled after its previews leaves the image as it was: its pixels, its undo history, and
// whether it counts as modified (Save and the question on closing follow that).
TEST_F(ImageFramesTest, ACancelledAdjustmentLeavesTheImageAsItWas) {
    ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath("image/files/pillow-32bit.ico").c_str()));
    ASSERT_EQ(1u, Frames().size());
    CViewEditImg& view = Frames().front()->GetView();
    const HWND editor = view.GetEditorWnd();
    for (const bool modifiedBefore : {false, true}) {
        SCOPED_TRACE(modifiedBefore ? "modified before" : "unmodified before");
        SendMessageA(editor, XEIM_SETMODIFIED, 0, modifiedBefore ? 1 : 0);
        const CImageFormat* format = view.GetImage();
        ASSERT_TRUE(format);
        // A snapshot of width x height x 4 bytes, which fits the 32-bit formats of this file; a 16
        // x 16 format gives 1024 bytes.
        const std::string pixels(reinterpret_cast<const char*>(format->m_colorBits),
                                 static_cast<size_t>(format->m_width) * format->m_height * 4);
        const LRESULT couldUndo = SendMessageA(editor, XEIM_CANUNDO, 0, 0);
        ModalDriver driver({[](HWND dialog) {
            const HWND slider = GetDlgItem(dialog, IDC_ADJUST_BRIGHTNESS);
            // Two previews, brightness 40 then -60, each reported to the dialog as the slider's
            // XSLN_VALUECHANGED, come before Cancel.
            for (const int value : {40, -60}) {
                SendMessageA(slider, XSLM_SETVALUE, 0, value);
                NMHDR header = {slider, static_cast<UINT_PTR>(IDC_ADJUST_BRIGHTNESS),
                                static_cast<UINT>(XSLN_VALUECHANGED)};
                SendMessageA(dialog, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
            }
            Press(dialog, IDCANCEL);
        }});
        m_frame->ExecuteCommand(ID_BRIGHTNESS);
        EXPECT_FALSE(driver.ClosedLeftover());
        // Only one step ran, so the adjustment dialog was the only window to open and no question
        // came with Cancel.
        EXPECT_EQ(1u, driver.StepsRun());
        format = view.GetImage();
        ASSERT_TRUE(format);
        // Pixels, undo state, the modified flag and the Save command must all match their earlier
        // state, for both starting flags.
        EXPECT_TRUE(pixels == std::string(reinterpret_cast<const char*>(format->m_colorBits), pixels.size()));
        EXPECT_EQ(couldUndo, SendMessageA(editor, XEIM_CANUNDO, 0, 0));
        EXPECT_EQ(modifiedBefore, view.IsModified());
        EXPECT_EQ(modifiedBefore, m_frame->QueryCommand(ID_FILE_SAVE));
    }
}

TEST_F(ImageFramesTest, AnEditViewErasesYellowAfterAnEarlierOneHasClosed) {
    m_app->NewImage(1, true);
    ASSERT_EQ(1u, Frames().size());
    CChildFrame* first = Frames().front();
    SendMessageA(first->GetView().GetEditorWnd(), XEIM_SETMODIFIED, 0, 0);
    SendMessageA(first->m_hWnd, WM_CLOSE, 0, 0);
    // Pump lets the close finish before the list is checked and the second frame is made.
    Pump();
    ASSERT_TRUE(Frames().empty());
    m_app->NewImage(1, true);
    ASSERT_EQ(1u, Frames().size());
    HWND view = Frames().front()->GetView().m_hWnd;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The view erases a 4 x 4 memory bitmap through the DC passed in wParam; its first pixel must
    // be yellow even though an earlier view has been created and destroyed.
    SendMessageA(view, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    EXPECT_EQ(RGB(255, 255, 0), GetPixel(dc, 0, 0));
    // The old bitmap is selected back before the new one is deleted, since a bitmap still selected
    // into a DC should not be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

// Questions and notices of the image frames carry the program's name; only a failure is titled "Error".
TEST_F(ImageFramesTest, MessageBoxesAreTitledByWhatTheySay) {
    const std::string sameFormat = "An image with the same format (size and color depth) already exists!";
    // Answers the dialog before the box with OK, the second side length of pillow-32bit.ico typed in first.
    const ModalDriver::Step otherSize = [this](HWND dialog) {
        // Reads the current side when the dialog opens and types the other of 16 and 32.
        const std::string other = Frames().back()->GetView().GetImage()->m_width == 16 ? "32" : "16";
        SetDlgItemTextA(dialog, IDC_RESIZE_NEW_WIDTH, other.c_str());
        SetDlgItemTextA(dialog, IDC_RESIZE_NEW_HEIGHT, other.c_str());
        Press(dialog, IDOK);
    };
    const ModalDriver::Step ok = [](HWND dialog) { Press(dialog, IDOK); };
    const struct {
        const char* file; // opened first; null: a new icon
        std::vector<ModalDriver::Step> dialogs;
        std::function<void()> action;
        int button;
        std::string text;
        const char* caption;
        std::vector<ModalDriver::Step> after = {}; // the dialogs still open once the box is answered
    } cases[] = {
        {"image/files/icotool-depths.ico",
         {},
         [this] { m_frame->ExecuteCommand(ID_DELETE_IMAGE); },
         IDNO,
         "Are you sure you want to delete the selected image format?\nNote. This action cannot be undone.",
         "Lumadrel"},
        {"image/files/icotool-depths.ico",
         {},
         [this] {
             SetModified(Frames().back());
             SendMessageA(Frames().back()->m_hWnd, WM_CLOSE, 0, 0);
         },
         IDCANCEL,
         "Save changes to icotool-depths.ico?",
         "Lumadrel"},
        {"image/files/pillow-32bit.ico",
         {otherSize},
         [this] { m_frame->ExecuteCommand(ID_RESIZE_IMAGE); },
         IDOK,
         "Could not change the size of the image! " + sameFormat,
         "Lumadrel"},
        // The dialog tells it and stays open for another choice.
        {nullptr,
         {ok},
         [this] { m_frame->ExecuteCommand(ID_NEW_FORMAT_IMAGE); },
         IDOK,
         sameFormat,
         "Lumadrel",
         {[](HWND dialog) { Press(dialog, IDCANCEL); }}},
        {nullptr,
         {},
         [this] {
             CViewEditImg& view = Frames().back()->GetView();
             NotifyFrom(view.m_hWnd, FindCanvas(view.GetEditorWnd()), XIMN_ROTATEREFUSED);
         },
         IDOK,
         "Could not rotate the image! " + sameFormat,
         "Lumadrel"},
        {"image/files/icotool-depths.ico",
         {},
         [this] { m_app->OpenDocumentFile("C:\\a.txt"); },
         IDOK,
         "Image files with extension \".TXT\" are not supported!",
         "Lumadrel"},
        {"image/files/icotool-depths.ico",
         {},
         [this] { m_app->OpenImageFile(TempPath("lum-missing.ico"), "lum-missing.ico", "ICO", -1); },
         IDOK,
         "",
         "Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.file) {
            ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath(c.file).c_str()));
        } else {
            m_app->NewImage(1, true);
            // The new icon's format once more, so that the next one of the dialog exists.
            ModalDriver added({ok, ok});
            m_frame->ExecuteCommand(ID_NEW_FORMAT_IMAGE);
        }
        std::string text, caption;
        // Steps follow the order of the windows: the case's dialogs, then the box whose text and
        // caption are kept, then any dialog still open after it.
        std::vector<ModalDriver::Step> steps = c.dialogs;
        steps.push_back([&](HWND box) {
            text = TextOf(GetDlgItem(box, 0xFFFF));
            caption = TextOf(box);
            Press(box, c.button);
        });
        steps.insert(steps.end(), c.after.begin(), c.after.end());
        ModalDriver driver(steps);
        c.action();
        EXPECT_FALSE(driver.ClosedLeftover());
        // An empty expected text, as for the missing file, skips the text check, and only the
        // caption is compared.
        if (!c.text.empty()) {
            EXPECT_EQ(c.text, text);
        }
        // Every case but the failed open expects the program's name as caption; the missing file
        // is titled "Error".
        EXPECT_EQ(c.caption, caption);
    }
}
