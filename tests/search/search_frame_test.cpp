// test-screen: x24
#include "app/ChildFrame.h"
#include "app/MainStatusBar.h"
#include "app/SettingsRecords.h"
#include "editor/EditImageControl.h"
#include "image/IconFile.h"
#include "search/SearchFrame.h"
#include "search/ViewSearchImg.h"

#include "tests/app/MainFrameFixture.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/ProductKeyGuard.h"
#include "tests/search/SearchUiTestUtil.h"

#include <commctrl.h>

#include <string>
#include <vector>

namespace {

// A small folder: two fixture icons, a cursor, a bitmap and a module of the prefix with icon resources.
std::string FixtureFolder() {
    // The lambda runs once per process, on the first call, because the static is initialised only
    // once; every later test reuses the same copied folder, so no test may change its files.
    static const std::string folder = [] {
        const std::string path = MakeTestFolder("found");
        // Each entry pairs a test-data path with the name its copy takes in the folder; later
        // tests match these names, e.g. "depths.ico" as the status title and "hotspot.cur" as an
        // opened path.
        const struct {
            const char* from;
            const char* to;
        } files[] = {{"image/files/icotool-depths.ico", "depths.ico"},
                     {"image/files/icotool-hotspot.cur", "hotspot.cur"},
                     {"image/files/pillow-24bit.bmp", "pillow.bmp"}};
        // Passing FALSE lets CopyFileA overwrite a copy left by an earlier run; its result is not
        // checked, so a missing source shows up later as a missing row.
        for (const auto& f : files)
            CopyFileA(TestDataPath(f.from).c_str(), (path + "\\" + f.to).c_str(), FALSE);
        // Zero-filled, so the buffer holds a terminated string even if the call writes nothing.
        char system[MAX_PATH] = {};
        GetSystemDirectoryA(system, MAX_PATH);
        // Under another name, so that the loaded module is not found instead.
        CopyFileA((std::string(system) + "\\comdlg32.dll").c_str(), (path + "\\icons.dll").c_str(), FALSE);
        // The trailing backslash lets callers append a bare file name, as in FixtureFolder() +
        // "icons.dll".
        return path + "\\";
    }();
    return folder;
}

// The table has six entries, the count passed with it to both SetExtensions and StartSearch, so a
// new row means changing both 6s; "ocx" is also counted as a module.
const SearchExtension kTable[] = {
    {"bmp", SEARCH_FILE_BMP, 1}, {"ico", SEARCH_FILE_ICO, 1}, {"cur", SEARCH_FILE_CUR, 1},
    {"exe", SEARCH_FILE_EXE, 1}, {"dll", SEARCH_FILE_DLL, 1}, {"ocx", SEARCH_FILE_DLL, 1},
};

// A finished scan of the folder, for results the preview view loads.
class ImageSearchEngineForPreview {
  public:
    // Returns true with the first result that is a bitmap resource inside a module, and false if
    // the scan does not start or finds none; the results are read straight after Start(false), so
    // the scan is expected to be over by then.
    bool FindBitmap(const std::string& folder, SearchResult* found) {
        m_engine.SetFolder(folder.c_str(), false);
        m_engine.SetExtensions(kTable, 6);
        if (!m_engine.Start(false))
            return false;
        // GetResult overwrites *found on each call, so after a false return it holds the last
        // result tried, not a match.
        for (int i = 0; i < m_engine.GetResultCount(); ++i) {
            if (m_engine.GetResult(i, found) && found->fileType == SEARCH_FILE_DLL && found->kind == SEARCH_KIND_BITMAP)
                return true;
        }
        return false;
    }

  private:
    // The engine is a member, so it stays alive for as long as the helper and the result it filled
    // are used.
    CImageSearch m_engine;
};

// Each test starts with the image search installed and ends with every image frame's editor told
// it is unmodified before the base fixture tears down.
class SearchFrameTest : public MainFrameFixture {
  protected:
    void SetUp() override {
        // It comes before MainFrameFixture::SetUp, so the search is in place before the main frame
        // is made.
        InstallImageSearch(); // as the program does
        MainFrameFixture::SetUp();
    }
    void TearDown() override {
        // The loop walks a copy of the frame list, so it does not depend on the app's list staying
        // the same while messages are sent.
        for (CChildFrame* frame : std::vector<CChildFrame*>(m_app->GetImageFrames()))
            SendMessageA(frame->GetView().GetEditorWnd(), XEIM_SETMODIFIED, 0, 0);
        MainFrameFixture::TearDown();
    }

    // A search frame made as the Search command makes it, with its scan finished and listed.
    CSearchFrame* Search(const std::string& folder, BYTE subfolders = 0) {
        // Once Create succeeds the frame is not deleted here; tests end it with WM_CLOSE or leave
        // it to the fixture.
        CSearchFrame* frame = new CSearchFrame;
        if (!frame->Create("search", WS_OVERLAPPEDWINDOW | WS_VISIBLE, m_frame, m_app->m_imageFrameMenu)) {
            delete frame;
            return nullptr;
        }
        // The scan starts before activation and registration and goes on running while the caller
        // waits in WaitListed.
        frame->StartSearch(folder.c_str(), subfolders, kTable, 6);
        frame->MDIActivate();
        // Registration makes the frame appear in GetSearchFrames, which the close and Close All
        // tests check.
        m_app->RegisterSearchFrame(frame);
        return frame;
    }
    static bool WaitListed(CSearchFrame* frame) {
        // Pumps messages until the results view stops polling, that is, until the scan is over and
        // its rows are listed; returns false if PumpUntil gives up.
        return PumpUntil([frame] { return !frame->GetResultsView().IsPolling(); });
    }
    static HWND List(CSearchFrame* frame) { return frame->GetResultsView().GetListCtrl(); }
    static int Rows(CSearchFrame* frame) { return static_cast<int>(SendMessageA(List(frame), LVM_GETITEMCOUNT, 0, 0)); }
    static int Selected(CSearchFrame* frame) {
        // LVM_GETNEXTITEM starting from -1 with LVNI_SELECTED returns the first selected row, or
        // -1 if no row is selected.
        return static_cast<int>(SendMessageA(List(frame), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    }
    // The first row whose result passes the test, or -1.
    template <class Test> static int FindRow(CSearchFrame* frame, Test test) {
        // Each row is looked up in the engine by the same index, so this relies on row n of the
        // list showing engine result n.
        SearchResult result;
        for (int row = 0; row < Rows(frame); ++row) {
            if (frame->GetEngine()->GetResult(row, &result) && test(result))
                return row;
        }
        return -1;
    }
    // Selects a row as a click would: the list reports it and the frame shows it.
    static void Select(CSearchFrame* frame, int row) {
        // stateMask limits the change to the selected and focused bits; LVM_SETITEMSTATE ignores
        // the other item fields.
        LVITEMA item = {};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        // A state change made this way makes the list send LVN_ITEMCHANGED to its parent, which is
        // how the frame hears of it, just as after a click.
        SendMessageA(List(frame), LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    }
};

TEST_F(SearchFrameTest, SearchCommandListsTheFolderInANewFrameAndShowsTheFirstResult) {
    const std::string folder = FixtureFolder();
    // The single step fills the Search dialog with the fixture folder, turns off subfolders, then
    // presses OK.
    ModalDriver driver({[&folder](HWND dialog) {
        SetDlgItemTextA(dialog, IDC_SEARCH_DIRECTORY, folder.c_str());
        CheckDlgButton(dialog, IDC_SEARCH_RECURSIVE, BST_UNCHECKED);
        Press(dialog, IDOK);
    }});
    ASSERT_TRUE(m_frame->ExecuteCommand(ID_SEARCH));
    // Exactly one dialog was driven, so the command showed the Search dialog once.
    EXPECT_EQ(1u, driver.StepsRun());
    ASSERT_EQ(1u, m_app->GetSearchFrames().size());
    auto* frame = dynamic_cast<CSearchFrame*>(m_app->GetSearchFrames()[0]);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(frame, m_frame->MDIGetActive());
    // The title holds the folder as it was typed, trailing backslash included.
    EXPECT_EQ("View Search Results [" + folder + "]", TextOf(frame->m_hWnd));
    // Rows arrive while the scan runs, so counts are compared only after listing ends.
    ASSERT_TRUE(WaitListed(frame));

    const int rows = Rows(frame);
    // With no filter set, every engine result has a row.
    EXPECT_EQ(frame->GetEngine()->GetResultCount(), rows);
    EXPECT_EQ("Found Images: " + std::to_string(rows), frame->GetStatusText());
    // Files and module resources alike.
    EXPECT_GE(FindRow(frame, [](const SearchResult& r) { return r.fileType == SEARCH_FILE_ICO; }), 0);
    EXPECT_GE(FindRow(frame, [](const SearchResult& r) { return r.fileType == SEARCH_FILE_BMP; }), 0);
    // The module row comes from resources of icons.dll, the system module copied under another
    // name.
    EXPECT_GE(FindRow(frame, [](const SearchResult& r) { return r.fileType == SEARCH_FILE_DLL; }), 0);
    // The first poll selected the first row and loaded it.
    EXPECT_EQ(0, Selected(frame));
    EXPECT_EQ(0, frame->GetSelectedIndex());
    EXPECT_TRUE(frame->IsImageShown());
    // A loaded image gives the editor view a non-empty format description and gives the app's
    // status title a name.
    EXPECT_NE("", frame->GetEditorView().GetFormatText());
    EXPECT_NE(nullptr, frame->GetImage());
    EXPECT_NE("", m_app->GetStatusInfo()->m_title);

    // Cancel makes nothing.
    ModalDriver cancel({[](HWND dialog) { Press(dialog, IDCANCEL); }});
    // The command's result is not checked; the test only checks that no second frame was
    // registered.
    m_frame->ExecuteCommand(ID_SEARCH);
    EXPECT_EQ(1u, m_app->GetSearchFrames().size());
}

// Both kinds of child frame are covered whole by their bars and views: no client edge, and a class with no
// style, cursor, background or icon of its own.
TEST_F(SearchFrameTest, ChildFramesAreCreatedPlain) {
    // The fixture helper is used instead of the command, so no dialog has to be answered.
    CSearchFrame* search = Search(FixtureFolder());
    ASSERT_NE(nullptr, search);
    CChildFrame* image = m_app->CreateImageFrame("plain.ico", 1);
    ASSERT_NE(nullptr, image);
    for (HWND frame : {search->m_hWnd, image->m_hWnd}) {
        EXPECT_EQ(0, GetWindowLongA(frame, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        // A class style of 0 means the class has none of the CS_ flags, such as the ones that
        // redraw a window on resize.
        EXPECT_EQ(0u, GetClassLongA(frame, GCL_STYLE));
        EXPECT_EQ(0u, GetClassLongPtrA(frame, GCLP_HCURSOR));
        EXPECT_EQ(0u, GetClassLongPtrA(frame, GCLP_HBRBACKGROUND));
        EXPECT_EQ(0u, GetClassLongPtrA(frame, GCLP_HICON));
    }
    ASSERT_TRUE(WaitListed(search));
}

// A resized frame lays out its panes anew, as a splitter drag does: the list and the preview are to be
// drawn anew from edge to edge, whether they shrank or grew.
TEST_F(SearchFrameTest, ResizingTheFrameRedrawsTheListAndThePreview) {
    ShowWindow(m_frame->m_hWnd, SW_SHOWNOACTIVATE); // the system paints only what is shown
    CSearchFrame* frame = Search(FixtureFolder());
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(WaitListed(frame));
    // These are the two windows that must be repainted: the result list and the preview's editor
    // window.
    const HWND inside[] = {List(frame), frame->GetEditorView().GetEditorWnd()};
    RECT start = {};
    GetWindowRect(frame->m_hWnd, &start);
    // The frame shrinks to 60 and then to 30 pixels under its starting size, so the second step
    // grows it by 30, and both directions are covered.
    for (const int delta : {-60, -30}) {
        // Pending paints are flushed first, so the update region checked afterwards comes only
        // from this resize.
        UpdateWindow(m_frame->m_hWnd);
        SetWindowPos(frame->m_hWnd, nullptr, 0, 0, start.right - start.left + delta, start.bottom - start.top + delta,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        for (HWND window : inside) {
            ASSERT_NE(nullptr, window);
            std::string missing;
            // WhollyToRepaint writes a description of what was not invalidated into missing, and
            // the failure message shows it with the delta.
            EXPECT_TRUE(WhollyToRepaint(window, &missing)) << delta << ": " << missing;
        }
    }
}

// The list widened in a maximised frame leaves the preview in sight when the frame is restored.
TEST_F(SearchFrameTest, RestoringTheFrameKeepsBothPanesInSight) {
    // A 1400 by 700 main frame gives the maximised child enough room to hold a wide list.
    MoveWindow(m_frame->m_hWnd, 0, 0, 1400, 700, TRUE);
    ShowWindow(m_frame->m_hWnd, SW_SHOWNOACTIVATE);
    CSearchFrame* frame = Search(FixtureFolder());
    ASSERT_NE(nullptr, frame);
    // The frame is maximised before the drag, so the bar can go further right than a restored
    // frame would allow.
    ShowWindow(frame->m_hWnd, SW_MAXIMIZE);
    CSplitterWnd& splitter = frame->GetSplitter();
    RECT client = {};
    GetClientRect(splitter.m_hWnd, &client);
    // The bar dragged to the right edge.
    const int bar = splitter.GetColumnWidth(0) + 1;
    SendMessageA(splitter.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(bar, 10));
    // Moves to the last client column, the farthest right point inside the splitter.
    SendMessageA(splitter.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.right - 1, 10));
    SendMessageA(splitter.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(client.right - 1, 10));
    const int widened = splitter.GetColumnWidth(0);
    ShowWindow(frame->m_hWnd, SW_RESTORE);
    RECT restored = {};
    GetClientRect(splitter.m_hWnd, &restored);
    // This precondition makes the check below meaningful: the widened list would not leave the
    // preview its minimum width once the frame is restored.
    ASSERT_GT(widened, restored.right - CSplitterWnd::kBarWidth - CSplitterWnd::kMinPaneWidth);
    for (HWND pane : {frame->GetResultsView().m_hWnd, frame->GetEditorView().m_hWnd}) {
        RECT rect = {};
        GetWindowRect(pane, &rect);
        // After the restore both panes keep at least the minimum width, so the layout shrank the
        // list instead of pushing the preview out of sight.
        EXPECT_GE(rect.right - rect.left, CSplitterWnd::kMinPaneWidth);
    }
}

TEST_F(SearchFrameTest, ChoosingARowShowsItInTheEditorAndTheStatusBar) {
    CSearchFrame* frame = Search(FixtureFolder());
    ASSERT_TRUE(frame);
    ASSERT_TRUE(WaitListed(frame));
    // Rows are found by file type because their order depends on the scan.
    const int ico = FindRow(frame, [](const SearchResult& r) { return r.fileType == SEARCH_FILE_ICO; });
    const int module = FindRow(frame, [](const SearchResult& r) { return r.fileType == SEARCH_FILE_DLL; });
    ASSERT_GE(ico, 0);
    ASSERT_GE(module, 0);

    SearchResult result;
    Select(frame, ico);
    EXPECT_EQ(ico, frame->GetSelectedIndex());
    ASSERT_TRUE(frame->GetEngine()->GetResult(ico, &result));
    // The format text must start with the size, e.g. "16x16" for a 16 by 16 format; find returning
    // 0 means a prefix match.
    char format[64];
    std::snprintf(format, sizeof(format), "%dx%d", result.width, result.height);
    EXPECT_EQ(0u, frame->GetEditorView().GetFormatText().find(format)) << frame->GetEditorView().GetFormatText();
    EXPECT_EQ("depths.ico", m_app->GetStatusInfo()->m_title);
    EXPECT_EQ("ICO", m_app->GetStatusInfo()->m_typeText);
    // An icon file has image type 1; the cursor opened in a later test has 2.
    EXPECT_EQ(1, frame->GetEditorView().GetImageType());

    Select(frame, module);
    ASSERT_TRUE(frame->GetEngine()->GetResult(module, &result));
    EXPECT_TRUE(frame->IsImageShown());
    // A module resource is titled by its name when it has one and by its number otherwise, e.g.
    // "[RESOURCE] 3" for an unnamed resource with id 3.
    const std::string expected = result.resourceName[0] ? std::string("[RESOURCE] ") + result.resourceName
                                                        : "[RESOURCE] " + std::to_string(result.resourceId);
    EXPECT_EQ(expected, m_app->GetStatusInfo()->m_title);
    EXPECT_EQ("ICO", m_app->GetStatusInfo()->m_typeText);
    // The editor view asked for the resource from the copied module, so the path is the fixture
    // folder plus the copied name.
    EXPECT_EQ(FixtureFolder() + "icons.dll", frame->GetEditorView().LastResourceRequest().m_source.m_modulePath);

    // Navigation is enabled by the selected row's place.
    const int last = Rows(frame) - 1;
    // Each case gives the row reached and whether the four navigation commands are enabled there.
    const struct {
        int row;
        bool first, previous, next, lastEnabled;
    } cases[] = {{0, false, false, true, true}, {last, true, true, false, false}};
    for (const auto& c : cases) {
        // Navigate moves the list selection, which is checked through Selected rather than through
        // the frame's index.
        frame->Navigate(c.row == 0 ? CSearchFrame::kFirst : CSearchFrame::kLast, false);
        EXPECT_EQ(c.row, Selected(frame));
        EXPECT_EQ(c.first, m_frame->QueryCommand(ID_SEARCH_FIRST)) << c.row;
        EXPECT_EQ(c.previous, m_frame->QueryCommand(ID_SEARCH_PREVIOUS)) << c.row;
        EXPECT_EQ(c.next, m_frame->QueryCommand(ID_SEARCH_NEXT)) << c.row;
        EXPECT_EQ(c.lastEnabled, m_frame->QueryCommand(ID_SEARCH_LAST)) << c.row;
    }
    // The command goes through the main frame, which routes it to the active search frame.
    ASSERT_TRUE(m_frame->ExecuteCommand(ID_SEARCH_PREVIOUS));
    EXPECT_EQ(last - 1, Selected(frame));

    // The zoom commands reach the editor view and stop at the ends.
    frame->GetEditorView().ZoomMax();
    EXPECT_FALSE(m_frame->QueryCommand(ID_ZOOM_IN));
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_ZOOM_MIN));
    // Zoom Min sets factor 1, at which Zoom Out is disabled and the status bar shows 100.
    EXPECT_EQ(1, frame->GetEditorView().GetZoom());
    EXPECT_FALSE(m_frame->QueryCommand(ID_ZOOM_OUT));
    EXPECT_EQ(100, m_app->GetStatusInfo()->m_zoom);
}

TEST_F(SearchFrameTest, AFileThatCannotBeReadShowsItsErrorOncePerFormat) {
    const std::string folder = MakeTestFolder("broken") + "\\";
    // one.ico holds one format and two.ico holds two, which gives the three rows asserted below.
    WriteImageFile(folder + "one.ico", SEARCH_KIND_ICON, {{16, 16, 4}});
    WriteImageFile(folder + "two.ico", SEARCH_KIND_ICON, {{16, 16, 4}, {32, 32, 8}});
    CSearchFrame* frame = Search(folder);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(WaitListed(frame));
    ASSERT_EQ(3, Rows(frame));
    const auto rowOf = [frame](const char* name, int index) {
        return FindRow(frame, [name, index](const SearchResult& r) {
            return std::string(r.fileName) == name && r.imageIndex == index;
        });
    };
    // A good image is shown first, so the failure below replaces something visible.
    Select(frame, rowOf("one", 0));
    EXPECT_TRUE(frame->IsImageShown());
    // The file goes bad after it was listed.
    HANDLE file = CreateFileA((folder + "two.ico").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, "bad", 3, &written, nullptr);
    CloseHandle(file);

    int boxes = 0;
    // Each message box is counted and closed with OK; the three steps allow up to three boxes, and
    // the counts below show how many came.
    const auto answer = [&boxes](HWND box) {
        ++boxes;
        Press(box, IDOK);
    };
    ModalDriver driver({answer, answer, answer});
    Select(frame, rowOf("two", 0));
    EXPECT_EQ(1, boxes);
    // After the failure nothing is shown, and the commands that need an image are disabled.
    EXPECT_FALSE(frame->IsImageShown());
    EXPECT_FALSE(m_frame->QueryCommand(ID_SEARCH_OPEN));
    EXPECT_FALSE(m_frame->QueryCommand(ID_FILE_SAVE_AS));
    // Another format of the same file: the error again, without reading the file.
    Select(frame, rowOf("two", 1));
    EXPECT_EQ(2, boxes);
    // The request carries format number 2 for the row with image index 1, so format numbers count
    // from 1.
    EXPECT_EQ(2, frame->GetEditorView().LastFileRequest().m_formatNumber);
    // The same format again: no further message.
    frame->ShowSelectedImage();
    EXPECT_EQ(2, boxes);
    // A double click on a row that failed opens nothing.
    NMITEMACTIVATE click = {};
    click.hdr.hwndFrom = List(frame);
    click.hdr.idFrom = CViewSearchRes::kListId;
    click.hdr.code = NM_DBLCLK;
    click.iItem = rowOf("two", 1);
    SendMessageA(frame->GetResultsView().m_hWnd, WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
    EXPECT_TRUE(m_app->GetImageFrames().empty());
    // Emptying the view never shows a message.
    frame->GetEditorView().LoadSearchResult(nullptr);
    EXPECT_EQ(2, boxes);
}

TEST_F(SearchFrameTest, OpenForEditingMakesAnImageFrameOfTheFoundImage) {
    CSearchFrame* frame = Search(FixtureFolder());
    ASSERT_TRUE(frame);
    ASSERT_TRUE(WaitListed(frame));
    const int cur = FindRow(frame, [](const SearchResult& r) { return r.fileType == SEARCH_FILE_CUR; });
    const int module = FindRow(frame, [](const SearchResult& r) { return r.fileType == SEARCH_FILE_DLL; });
    ASSERT_GE(cur, 0);
    ASSERT_GE(module, 0);

    Select(frame, cur);
    // The command opens the found file itself, so the new frame's path is the fixture cursor.
    ASSERT_TRUE(m_frame->ExecuteCommand(ID_SEARCH_OPEN));
    ASSERT_EQ(1u, m_app->GetImageFrames().size());
    CChildFrame* opened = m_app->GetImageFrames()[0];
    EXPECT_EQ(FixtureFolder() + "hotspot.cur", opened->GetFilePath());
    EXPECT_EQ(2, opened->GetImageType());

    // A module resource opens as a new untitled image; a double click does the same as the command.
    frame->MDIActivate();
    Select(frame, module);
    // The number is read before the click, so the expected title uses the number the next untitled
    // image takes, e.g. 5 if NextUntitledNumber returns 4.
    const int next = CEditorApp::NextUntitledNumber() + 1;
    NMITEMACTIVATE click = {};
    click.hdr.hwndFrom = List(frame);
    click.hdr.idFrom = CViewSearchRes::kListId;
    click.hdr.code = NM_DBLCLK;
    click.iItem = module;
    SendMessageA(frame->GetResultsView().m_hWnd, WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
    ASSERT_EQ(2u, m_app->GetImageFrames().size());
    EXPECT_EQ("Untitled" + std::to_string(next) + ".ico", TextOf(m_app->GetImageFrames()[1]->m_hWnd));
    EXPECT_TRUE(m_app->GetImageFrames()[1]->HasImage());
}

TEST_F(SearchFrameTest, AScanThatFindsNothingLeavesAnEmptyViewWithoutMessages) {
    const std::string folder = MakeTestFolder("empty") + "\\";
    // With an empty list of steps, any box that appears counts as a leftover, and ClosedLeftover
    // reports it at the end.
    ModalDriver boxes({});
    CSearchFrame* frame = Search(folder);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(WaitListed(frame));
    EXPECT_EQ(0, Rows(frame));
    EXPECT_EQ("Found Images: 0", frame->GetStatusText());
    EXPECT_FALSE(frame->IsImageShown());
    // -1 means no row is selected.
    EXPECT_EQ(-1, frame->GetSelectedIndex());
    // With no rows, every navigation, open, filter and save command is disabled.
    for (UINT id : {ID_SEARCH_FIRST, ID_SEARCH_PREVIOUS, ID_SEARCH_NEXT, ID_SEARCH_LAST, ID_SEARCH_OPEN,
                    ID_SEARCH_FILTER, ID_FILE_SAVE_AS})
        EXPECT_FALSE(m_frame->QueryCommand(id)) << id;
    EXPECT_EQ("", m_app->GetStatusInfo()->m_title);
    EXPECT_EQ(100, m_app->GetStatusInfo()->m_zoom);
    EXPECT_FALSE(boxes.ClosedLeftover());
}

TEST_F(SearchFrameTest, FilterHidesResultsUntilItIsUndone) {
    CSearchFrame* frame = Search(FixtureFolder());
    ASSERT_TRUE(frame);
    EXPECT_FALSE(m_frame->QueryCommand(ID_SEARCH_FILTER)) << "not while the scan runs";
    ASSERT_TRUE(WaitListed(frame));
    const int all = Rows(frame);
    // The rows are searched again on each call, so the result reflects the list after the filter
    // is applied.
    const auto bitmaps = [frame] {
        return FindRow(frame, [](const SearchResult& r) { return r.kind == SEARCH_KIND_BITMAP; });
    };
    ASSERT_GE(bitmaps(), 0);
    EXPECT_FALSE(m_frame->QueryCommand(ID_SEARCH_UNDO_FILTERS));
    {
        ModalDriver driver({[](HWND dialog) {
            // Unchecks the bitmap box and notifies the dialog, as a click would, before OK is
            // pressed.
            SetCheckAndNotify(dialog, IDC_FILTER_BITMAP, false);
            Press(dialog, IDOK);
        }});
        ASSERT_TRUE(m_frame->ExecuteCommand(ID_SEARCH_FILTER));
        EXPECT_FALSE(driver.ClosedLeftover());
    }
    // Applying the filter lists the rows again, so the test waits once more.
    ASSERT_TRUE(WaitListed(frame));
    EXPECT_LT(Rows(frame), all);
    EXPECT_EQ(-1, bitmaps());
    // After the new listing the first remaining row is selected.
    EXPECT_EQ(0, Selected(frame));
    EXPECT_EQ(0, m_app->GetSearchFilter().m_showBitmaps) << "the dialog's choice is kept";
    // Undo Filters brings back every row, after which the command is disabled again.
    ASSERT_TRUE(m_frame->ExecuteCommand(ID_SEARCH_UNDO_FILTERS));
    ASSERT_TRUE(WaitListed(frame));
    EXPECT_EQ(all, Rows(frame));
    EXPECT_FALSE(m_frame->QueryCommand(ID_SEARCH_UNDO_FILTERS));
}

TEST_F(SearchFrameTest, SaveWritesTheShownImageUnderAProposedUntitledName) {
    CSearchFrame* frame = Search(FixtureFolder());
    ASSERT_TRUE(frame);
    ASSERT_TRUE(WaitListed(frame));
    const int ico = FindRow(frame, [](const SearchResult& r) { return r.fileType == SEARCH_FILE_ICO; });
    ASSERT_GE(ico, 0);
    Select(frame, ico);
    const std::string target = TestTempPath("saved.ico");
    // As in the Open test, the proposed name should use the next untitled number.
    const int next = CEditorApp::NextUntitledNumber() + 1;
    std::string proposed;
    {
        ModalDriver driver({[&](HWND dialog) {
            // The name box of either dialog style.
            for (int id : {0x47C, 0x480}) {
                // Only the first name box found is read, so proposed holds the name shown before
                // the target is typed over it.
                if (GetDlgItem(dialog, id) && proposed.empty())
                    proposed = TextOf(GetDlgItem(dialog, id));
                SetDlgItemTextA(dialog, id, target.c_str());
            }
            Press(dialog, IDOK);
        }});
        ASSERT_TRUE(m_frame->ExecuteCommand(ID_FILE_SAVE));
        EXPECT_FALSE(driver.ClosedLeftover());
    }
    EXPECT_EQ("Untitled" + std::to_string(next) + ".ico", proposed);
    // The save path is kept as the app's image folder setting.
    EXPECT_EQ(target, m_app->GetInitDirectories().m_imageFolder);
    // Every format of the found icon, not only the one shown.
    const auto formatsIn = [](const std::string& path) {
        ImageFormatList formats;
        CImageIoResult result;
        const bool read = ReadIconFile(path, true, &formats, &result);
        const int count = read ? static_cast<int>(formats.size()) : -1;
        for (CImageFormat* format : formats)
            delete format;
        return count;
    };
    EXPECT_GT(formatsIn(target), 1);
    // The saved file holds as many formats as the fixture icon.
    EXPECT_EQ(formatsIn(FixtureFolder() + "depths.ico"), formatsIn(target));
}

TEST_F(SearchFrameTest, NewFromTheCurrentImageTakesTheSearchFramesImage) {
    CSearchFrame* frame = Search(FixtureFolder());
    ASSERT_TRUE(frame);
    ASSERT_TRUE(WaitListed(frame));
    const int bmp = FindRow(frame, [](const SearchResult& r) { return r.fileType == SEARCH_FILE_BMP; });
    ASSERT_GE(bmp, 0);
    Select(frame, bmp);
    // The shown image belongs to the search frame; its size is recorded before the New command
    // runs.
    const CImageFormat* shown = frame->GetImage();
    ASSERT_TRUE(shown);
    const int width = shown->m_width;
    const int height = shown->m_height;
    {
        ModalDriver driver({[](HWND dialog) {
            SelectAndNotify(dialog, IDC_NEW_SOURCE, 1); // Current Image
            Press(dialog, IDC_NEW_ATTRIBUTES);          // its size and depth
            Press(dialog, IDOK);
        }});
        // The command's result is not checked; the frame count below decides the test.
        m_frame->ExecuteCommand(ID_FILE_NEW_BITMAP);
        EXPECT_FALSE(driver.ClosedLeftover());
    }
    ASSERT_EQ(1u, m_app->GetImageFrames().size());
    const CImageFormat* made = m_app->GetImageFrames()[0]->GetImage();
    ASSERT_TRUE(made);
    // The new image takes the width and height of the found bitmap.
    EXPECT_EQ(width, made->m_width);
    EXPECT_EQ(height, made->m_height);
}

TEST(SearchPreviewTest, LoadsFilesAndModuleResourcesAsSystemHandles) {
    // This test runs without the fixture: a bare parent window hosts the preview view.
    const HWND parent = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(parent);
    CViewSearchImg view;
    ASSERT_TRUE(view.CreateView(parent, 1));
    const std::string folder = FixtureFolder();
    SearchResult file;
    // A hand-made result for depths.ico with its folder, its name without extension, its extension
    // and its types.
    file.folder = folder.c_str();
    file.fileName = "depths";
    file.extension = "ico";
    file.kind = SEARCH_KIND_ICON;
    file.fileType = SEARCH_FILE_ICO;
    file.width = file.height = 16;
    view.LoadFoundImage(&file);
    // A non-null handle shows the icon was loaded.
    EXPECT_NE(nullptr, view.GetHandle());

    ImageSearchEngineForPreview engine;
    SearchResult bitmap;
    // The second image comes from a real scan, because a module bitmap needs the resource fields
    // the engine fills.
    ASSERT_TRUE(engine.FindBitmap(folder, &bitmap));
    view.LoadFoundImage(&bitmap);
    EXPECT_NE(nullptr, view.GetHandle());
    BITMAP info = {};
    // GetObjectA returns the number of bytes it wrote, so sizeof(BITMAP) shows the handle is a
    // bitmap, and its width must match the result.
    EXPECT_EQ(static_cast<int>(sizeof(info)), GetObjectA(view.GetHandle(), sizeof(info), &info));
    EXPECT_EQ(bitmap.width, info.bmWidth);

    // Loading null empties the view and leaves it with no handle.
    view.LoadFoundImage(nullptr);
    EXPECT_EQ(nullptr, view.GetHandle());
    DestroyWindow(parent);
}

TEST_F(SearchFrameTest, ClosingDuringAScanStopsTheEngineAndSavesTheLayout) {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    // The Windows directory with subfolders gives a scan long enough to still be running when the
    // frame closes.
    CSearchFrame* frame = Search(windows, 1);
    ASSERT_TRUE(frame);
    {
        // The zoom belongs to a shown image. The first results may be parts of modules that cannot be read (their
        // messages are closed): the rows found so far are tried in turn until one shows.
        ModalDriver boxes({});
        // tried counts the rows selected so far, so each row is tried at most once.
        int tried = 0;
        ASSERT_TRUE(PumpUntil([frame, &tried] {
            // A row is selected only while nothing is shown and an untried row exists; otherwise
            // the next pump waits for more rows.
            if (!frame->IsImageShown() && tried < Rows(frame))
                Select(frame, tried++);
            return frame->IsImageShown();
        }));
    }
    // The scan is still running, so the close below happens during it.
    EXPECT_TRUE(frame->GetResultsView().IsSearchRunning());
    frame->GetEditorView().SetZoom(4);
    frame->GetEditorView().ShowGrid(false);
    frame->GetSplitter().SetColumnWidth(0, 222);
    // Reverses the order of all eight columns, so display position 0 shows column 7.
    int order[CViewSearchRes::kColumnCount] = {7, 6, 5, 4, 3, 2, 1, 0};
    SendMessageA(List(frame), LVM_SETCOLUMNORDERARRAY, CViewSearchRes::kColumnCount, reinterpret_cast<LPARAM>(order));
    // Column 7 is set to 91 pixels so its width can be checked once the layout is stored.
    SendMessageA(List(frame), LVM_SETCOLUMNWIDTH, 7, 91);
    // The tick count taken before the close measures how long closing waits for the worker.
    const DWORD start = GetTickCount();
    SendMessageA(frame->m_hWnd, WM_CLOSE, 0, 0);
    // The worker stopped at its next poll of the stop flag, long before the forced end.
    EXPECT_LT(GetTickCount() - start, 10000u);
    EXPECT_TRUE(m_app->GetSearchFrames().empty());
    // Closing the only search frame clears the status title.
    EXPECT_EQ("", m_app->GetStatusInfo()->m_title);

    const CSearchFrameSettings layout = m_app->GetSearchFrameLayout();
    EXPECT_EQ(4, layout.m_zoom);
    EXPECT_EQ(0, layout.m_grid);
    EXPECT_EQ(222, layout.m_viewWidth);
    ASSERT_EQ(8u, layout.m_columns.m_columns.size());
    // The first stored column is the one shown first, column 7, with its width of 91.
    EXPECT_EQ(7, layout.m_columns.m_columns[0]->m_index);
    EXPECT_EQ(91, layout.m_columns.m_columns[0]->m_width);

    // The next frame starts with it.
    CSearchFrame* next = Search(FixtureFolder());
    ASSERT_TRUE(next);
    // A new frame takes its zoom, grid, splitter width, column width and column order from the
    // stored layout.
    EXPECT_EQ(4, next->GetEditorView().GetZoom());
    EXPECT_FALSE(next->GetEditorView().IsGridShown());
    EXPECT_EQ(222, next->GetSplitter().GetColumnWidth(0));
    EXPECT_EQ(91, SendMessageA(List(next), LVM_GETCOLUMNWIDTH, 7, 0));
    int shown[CViewSearchRes::kColumnCount] = {};
    SendMessageA(List(next), LVM_GETCOLUMNORDERARRAY, CViewSearchRes::kColumnCount, reinterpret_cast<LPARAM>(shown));
    EXPECT_EQ(7, shown[0]);
    ASSERT_TRUE(WaitListed(next));
    // This frame is closed after listing, so it stores the layout once more before the loop edits
    // it.
    SendMessageA(next->m_hWnd, WM_CLOSE, 0, 0);

    // A zoom out of range in the stored layout starts at 1:1.
    for (int zoom : {0, 11, 300}) {
        // Each round takes the layout the last frame stored and changes only its zoom.
        CSearchFrameSettings stored = m_app->GetSearchFrameLayout();
        stored.m_zoom = zoom;
        m_app->SetSearchFrameLayout(stored);
        CSearchFrame* odd = Search(FixtureFolder());
        ASSERT_TRUE(odd);
        // Each of 0, 11 and 300 gives zoom 1.
        EXPECT_EQ(1, odd->GetEditorView().GetZoom()) << zoom;
        ASSERT_TRUE(WaitListed(odd));
        SendMessageA(odd->m_hWnd, WM_CLOSE, 0, 0);
    }
}

TEST_F(SearchFrameTest, CloseAllClosesSearchFramesWithTheImageFrames) {
    CSearchFrame* frame = Search(FixtureFolder());
    ASSERT_TRUE(frame);
    ASSERT_TRUE(WaitListed(frame));
    // An image frame is opened beside the search frame, so Close All has both kinds to close.
    ASSERT_TRUE(m_app->OpenDocumentFile(TestDataPath("image/files/icotool-depths.ico").c_str()));
    EXPECT_TRUE(m_frame->QueryCommand(ID_CLOSE_ALL));
    // CloseAllFrames returns true once all frames are closed.
    EXPECT_TRUE(m_app->CloseAllFrames());
    EXPECT_TRUE(m_app->GetSearchFrames().empty());
    EXPECT_TRUE(m_app->GetImageFrames().empty());
    EXPECT_EQ(nullptr, m_frame->MDIGetActive());
    // With no frames left, Close All is disabled.
    EXPECT_FALSE(m_frame->QueryCommand(ID_CLOSE_ALL));
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ProductKeyGuard("Software\\LumadrelTests-search-SearchFrame"));
    return RUN_ALL_TESTS();
}
