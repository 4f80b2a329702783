// test-screen: x24
#include "search/ViewSearchRes.h"

#include "tests/search/SearchUiTestUtil.h"

#include <commctrl.h>

#include <memory>
#include <vector>

namespace {

// Control id the view is created with; the tests expect every notification forwarded to the parent
// to carry this id as its WM_NOTIFY wParam, not the inner list's own id.
constexpr UINT kViewId = 59648;

// Six extensions, all enabled, with ocx sharing the dll file type; Scan passes the count 6 by
// hand, so the table and that count must change together.
const SearchExtension kTable[] = {
    {"bmp", SEARCH_FILE_BMP, 1}, {"ico", SEARCH_FILE_ICO, 1}, {"cur", SEARCH_FILE_CUR, 1},
    {"exe", SEARCH_FILE_EXE, 1}, {"dll", SEARCH_FILE_DLL, 1}, {"ocx", SEARCH_FILE_DLL, 1},
};

// The frame as the list sees it: what it was told.
class TestFrame : public CSearchResultsFrame {
  public:
    // A null text is stored as "<null>" so that a test can tell a null call apart from an empty
    // status.
    void SetStatusText(const char* text) override { status = text ? text : "<null>"; }
    // Each call is appended in order, so tests can check both how many times the first row was
    // shown and with which arguments, for example (0, true) once per scan.
    void Navigate(int direction, bool force) override { navigations.push_back({direction, force}); }
    // Hands out the layout that SetLayout fills; the view reads a saved column layout from it and
    // writes one back into it.
    CSearchFrameSettings& GetLayout() override { return layout; }

    std::string status;
    std::vector<std::pair<int, bool>> navigations;
    CSearchFrameSettings layout;
};

// Notifications that reach the view's parent: (id, code).
std::vector<std::pair<UINT_PTR, UINT>> g_parentNotes;

// Window procedure of the parent: it logs every WM_NOTIFY as (wParam, NMHDR code) and returns 0,
// and leaves all other messages to the default procedure.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        g_parentNotes.push_back({wParam, header->code});
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Five images: a subfolder's icon first, then the root's files by extension: bmp, cur, ico.
std::string ScanFolder() {
    // The static lambda builds the folder once per process, and every test that calls ScanFolder
    // shares it. Four files give five images, because same.ico holds two entries, and the search
    // reaches deep.ico only when subfolders are included.
    static const std::string root = [] {
        const std::string path = MakeTestFolder("list");
        MakeTestFolder("list\\sub");
        WriteImageFile(path + "\\sub\\deep.ico", SEARCH_KIND_ICON, {{24, 24, 8}});
        WriteImageFile(path + "\\same.bmp", SEARCH_KIND_BITMAP, {{48, 24, 24}});
        WriteImageFile(path + "\\cursor.cur", SEARCH_KIND_CURSOR, {{32, 32, 1}});
        WriteImageFile(path + "\\same.ico", SEARCH_KIND_ICON, {{16, 16, 4}, {32, 32, 32}});
        return path;
    }();
    return root;
}

class ResultsListTest : public ::testing::Test {
  protected:
    // The notes are global, so they are cleared per test. From the second test on, RegisterClassA
    // returns 0 because the class already exists; that result is not checked, and CreateWindowExA
    // still uses the existing registration.
    void SetUp() override {
        g_parentNotes.clear();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "ResultsListTestParent";
        RegisterClassA(&wc);
        m_parent = CreateWindowExA(0, wc.lpszClassName, "results", WS_OVERLAPPEDWINDOW, 0, 0, 700, 400,
                                   nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_TRUE(m_parent);
        RECT rect = {0, 0, 680, 360};
        // The view must exist before SetFrame and GetListCtrl, because the list control handle is
        // only known after CreateView.
        ASSERT_TRUE(m_view.CreateView(m_parent, kViewId, rect));
        m_view.SetFrame(&m_frame);
        m_list = m_view.GetListCtrl();
        ASSERT_TRUE(m_list);
    }
    // Destroying the parent also destroys the view and its list, which are child windows.
    void TearDown() override {
        if (m_parent)
            DestroyWindow(m_parent);
    }

    // Starts a scan of the folder and polls until the list is quiet.
    void Scan(const std::string& folder) {
        // A fresh engine for each scan; reset destroys the previous engine before the view is
        // pointed at the new one.
        m_engine.reset(new CImageSearch);
        m_engine->SetFolder(folder.c_str(), true);
        m_engine->SetExtensions(kTable, 6);
        m_view.AttachSearch(m_engine.get());
        // The assertion fails if PumpUntil gives up before the view stops polling, so a scan that
        // never finishes stops the test here.
        ASSERT_TRUE(PumpUntil([&] { return !m_view.IsPolling(); }));
    }

    int Rows() const { return static_cast<int>(SendMessageA(m_list, LVM_GETITEMCOUNT, 0, 0)); }
    // The buffer starts zeroed, so a row or column the list cannot answer comes back as an empty
    // string.
    std::string Cell(int row, int column) const {
        char text[512] = {};
        LVITEMA item = {};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = sizeof(text);
        SendMessageA(m_list, LVM_GETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&item));
        return text;
    }
    // Joins all eight columns with "|", giving for example root +
    // "\\sub\\|deep|ico|24|24|8|Icon|ICO".
    std::vector<std::string> RowTexts() const {
        std::vector<std::string> rows;
        for (int r = 0; r < Rows(); ++r) {
            std::string text;
            for (int c = 0; c < 8; ++c)
                text += (c ? "|" : "") + Cell(r, c);
            rows.push_back(text);
        }
        return rows;
    }
    // "name.ext WxH" of every row.
    std::vector<std::string> Shapes() const {
        // Uses columns 1 to 4 (name, extension, width, height), so a row reads like "same.ico
        // 16x16".
        std::vector<std::string> rows;
        for (int r = 0; r < Rows(); ++r)
            rows.push_back(Cell(r, 1) + "." + Cell(r, 2) + " " + Cell(r, 3) + "x" + Cell(r, 4));
        return rows;
    }
    // Builds the LVN_COLUMNCLICK the list itself would send, with iItem -1 as for a heading click,
    // and sends it to the view window so that the view's own handler and its forwarding to the
    // parent both run.
    void ClickHeading(int column) {
        NMLISTVIEW note = {};
        note.hdr.hwndFrom = m_list;
        note.hdr.idFrom = CViewSearchRes::kListId;
        note.hdr.code = LVN_COLUMNCLICK;
        note.iItem = -1;
        note.iSubItem = column;
        SendMessageA(m_view.m_hWnd, WM_NOTIFY, CViewSearchRes::kListId, reinterpret_cast<LPARAM>(&note));
    }
    // Slots start at -1, so any position the list does not fill shows up in the comparison.
    std::vector<int> ColumnOrder() const {
        std::vector<int> order(8, -1);
        SendMessageA(m_list, LVM_GETCOLUMNORDERARRAY, 8, reinterpret_cast<LPARAM>(order.data()));
        return order;
    }
    int ColumnWidth(int column) const {
        return static_cast<int>(SendMessageA(m_list, LVM_GETCOLUMNWIDTH, WPARAM(column), 0));
    }
    // Replaces the frame's saved layout with (column index, width) pairs in display order. Each
    // entry is a unique_ptr, so a test can null one out later.
    void SetLayout(std::vector<std::pair<int, int>> entries) {
        m_frame.layout.m_columns.Clear();
        for (const auto& e : entries) {
            std::unique_ptr<ColumnInfo> info(new ColumnInfo);
            info->m_index = e.first;
            info->m_width = e.second;
            m_frame.layout.m_columns.m_columns.push_back(std::move(info));
        }
    }

    HWND m_parent = nullptr;
    HWND m_list = nullptr;
    CViewSearchRes m_view;
    TestFrame m_frame;
    std::unique_ptr<CImageSearch> m_engine;
};

// The first part checks the headings, their justification and the default width of 60 before any
// scan or layout restore.
TEST_F(ResultsListTest, ListsEveryResultInItsColumnsAndStopsPollingWhenTheScanEnds) {
    const char* headings[] = {"Directory", "File Name", "File Ext", "Width", "Height", "Color Depth", "Image Type",
                              "File Type"};
    const int formats[] = {LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_RIGHT, LVCFMT_RIGHT,
                           LVCFMT_LEFT, LVCFMT_LEFT};
    for (int c = 0; c < 8; ++c) {
        char text[64] = {};
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_FMT;
        column.pszText = text;
        column.cchTextMax = sizeof(text);
        ASSERT_TRUE(SendMessageA(m_list, LVM_GETCOLUMNA, WPARAM(c), reinterpret_cast<LPARAM>(&column)));
        EXPECT_STREQ(headings[c], text);
        // Only the justification bits are compared, because the column format may carry other
        // flags.
        EXPECT_EQ(formats[c], column.fmt & LVCFMT_JUSTIFYMASK) << c;
        EXPECT_EQ(60, ColumnWidth(c));
    }

    const std::string root = ScanFolder();
    Scan(root);
    // Once polling ends, the engine and the view both report that no search is running.
    EXPECT_FALSE(m_engine->IsRunning());
    EXPECT_FALSE(m_view.IsSearchRunning());
    // Rows come in the order found: the subfolder's icon first, then the root's files, with
    // same.ico giving one row per entry (16x16x4 and 32x32x32).
    const std::vector<std::string> expected = {
        root + "\\sub\\|deep|ico|24|24|8|Icon|ICO",   root + "\\|same|bmp|48|24|24|Bitmap|BMP",
        root + "\\|cursor|cur|32|32|1|Cursor|CUR",    root + "\\|same|ico|16|16|4|Icon|ICO",
        root + "\\|same|ico|32|32|32|Icon|ICO",
    };
    EXPECT_EQ(expected, RowTexts());
    EXPECT_EQ("Found Images: 5", m_frame.status);
    // The first poll asks the frame to show the first row, once.
    ASSERT_EQ(1u, m_frame.navigations.size());
    EXPECT_EQ(std::make_pair(0, true), m_frame.navigations[0]);
    // No timer left behind: later messages change nothing.
    PumpUntil([] { return false; }, 300);
    // With the predicate always false, PumpUntil just pumps for 300 (its units are not shown
    // here), so a timer left behind would have had time to add rows or navigations.
    EXPECT_EQ(5, Rows());
    EXPECT_EQ(1u, m_frame.navigations.size());
}

// A folder with no images still sets the status, navigates once and stops polling.
TEST_F(ResultsListTest, ScanThatFindsNothing) {
    Scan(MakeTestFolder("empty"));
    EXPECT_EQ(0, Rows());
    EXPECT_EQ("Found Images: 0", m_frame.status);
    ASSERT_EQ(1u, m_frame.navigations.size());
    EXPECT_EQ(std::make_pair(0, true), m_frame.navigations[0]);
    EXPECT_FALSE(m_view.IsPolling());
}

TEST_F(ResultsListTest, ListIsEmptiedWhenAnotherSearchIsAttached) {
    Scan(ScanFolder());
    ASSERT_EQ(5, Rows());
    // Attaching a second search that finds nothing must drop the five earlier rows.
    Scan(MakeTestFolder("empty2"));
    EXPECT_EQ(0, Rows());
    // Taking the engine away while the list polls it: the list empties and stops polling.
    Scan(ScanFolder());
    // This engine is attached but not pumped, so the view is still polling it when it is detached
    // below.
    std::unique_ptr<CImageSearch> running(new CImageSearch);
    running->SetFolder(ScanFolder().c_str(), true);
    running->SetExtensions(kTable, 6);
    m_view.AttachSearch(running.get());
    ASSERT_TRUE(m_view.IsPolling());
    // Detaching returns false, empties the list at once and stops the poll.
    EXPECT_FALSE(m_view.AttachSearch(nullptr));
    EXPECT_EQ(0, Rows());
    EXPECT_FALSE(m_view.IsPolling());
    // The engine is destroyed after it was detached; the pumping that follows shows that no
    // leftover timer reaches it.
    running.reset();
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(0, Rows());
}

TEST_F(ResultsListTest, HeadingClicksSortToggleAndStackKeys) {
    Scan(ScanFolder());
    m_frame.navigations.clear();
    g_parentNotes.clear();

    // Tie example: cursor.cur and same.ico are both 32x32 and keep their found order (cursor
    // first) on the ascending sort.
    ClickHeading(3); // Width: width, then height, ascending
    EXPECT_EQ((std::vector<std::string>{"same.ico 16x16", "deep.ico 24x24", "cursor.cur 32x32", "same.ico 32x32",
                                        "same.bmp 48x24"}),
              Shapes());
    // The reverse also swaps that tie, so the second click reverses the rows rather than sorting
    // descending with ties kept.
    ClickHeading(3); // the same heading again: the exact reverse
    EXPECT_EQ((std::vector<std::string>{"same.bmp 48x24", "same.ico 32x32", "cursor.cur 32x32", "deep.ico 24x24",
                                        "same.ico 16x16"}),
              Shapes());
    // Extension is not a key here: same.bmp comes after both same.ico rows because its width, 48,
    // is larger than 16 and 32.
    ClickHeading(1); // File Name, ascending, ties by width and height
    EXPECT_EQ((std::vector<std::string>{"cursor.cur 32x32", "deep.ico 24x24", "same.ico 16x16", "same.ico 32x32",
                                        "same.bmp 48x24"}),
              Shapes());
    // Every row is refreshed in all its columns after a sort.
    EXPECT_EQ("Cursor", Cell(0, 6));
    // Checking a column outside the sort keys shows that sorting rewrites every column of a moved
    // row, not just the keys.
    EXPECT_EQ("BMP", Cell(4, 7));

    // Each click shows the first row and reaches the parent with the view's id.
    EXPECT_EQ(3u, m_frame.navigations.size());
    // Three clicks gave three navigations, and each LVN_COLUMNCLICK seen by the parent must carry
    // kViewId.
    int clicks = 0;
    for (const auto& note : g_parentNotes) {
        if (note.second == LVN_COLUMNCLICK) {
            ++clicks;
            EXPECT_EQ(kViewId, note.first);
        }
    }
    EXPECT_EQ(3, clicks);
}

// The heading is clicked before any pumping, while the view is still polling.
TEST_F(ResultsListTest, HeadingClicksWhilePollingAreIgnored) {
    m_engine.reset(new CImageSearch);
    m_engine->SetFolder(ScanFolder().c_str(), true);
    m_engine->SetExtensions(kTable, 6);
    m_view.AttachSearch(m_engine.get());
    ASSERT_TRUE(m_view.IsPolling());
    ClickHeading(3); // ignored: not even remembered as the last sort column
    ASSERT_TRUE(PumpUntil([&] { return !m_view.IsPolling(); }));
    // Found order still holds after polling, so the early click did not sort.
    EXPECT_EQ("deep.ico 24x24", Shapes()[0]); // found order
    ClickHeading(3);
    // If the early click had been kept as the last sort column, this second click would have
    // sorted descending and put same.bmp 48x24 first.
    EXPECT_EQ("same.ico 16x16", Shapes()[0]); // sorted ascending, not toggled
}

// The filter admits only icons, sizes from 1 to 10000 and depths from 1 to 32.
TEST_F(ResultsListTest, FilterRefillsTheListAndIsIgnoredWhilePolling) {
    m_engine.reset(new CImageSearch);
    m_engine->SetFolder(ScanFolder().c_str(), true);
    m_engine->SetExtensions(kTable, 6);
    m_view.AttachSearch(m_engine.get());
    SearchFilter icons;
    icons.kinds = SEARCH_KIND_ICON;
    icons.fileTypes = 31;
    icons.minWidth = icons.minHeight = icons.minBitCount = 1;
    icons.maxWidth = icons.maxHeight = 10000;
    icons.maxBitCount = 32;
    // The view is still polling, so ApplyFilter has no effect and all five rows arrive.
    m_view.ApplyFilter(&icons); // still polling: nothing happens
    ASSERT_TRUE(PumpUntil([&] { return !m_view.IsPolling(); }));
    EXPECT_EQ(5, Rows());

    m_frame.navigations.clear();
    // Once polling has ended, a filter empties the list, starts polling again and refills it from
    // the engine with only the three icon entries, showing the first row once.
    m_view.ApplyFilter(&icons);
    EXPECT_EQ(0, Rows()); // emptied at once, refilled by the polls
    EXPECT_TRUE(m_view.IsPolling());
    ASSERT_TRUE(PumpUntil([&] { return !m_view.IsPolling(); }));
    EXPECT_EQ((std::vector<std::string>{"deep.ico 24x24", "same.ico 16x16", "same.ico 32x32"}), Shapes());
    EXPECT_EQ("Found Images: 3", m_frame.status);
    EXPECT_EQ(1u, m_frame.navigations.size());

    // A null filter lifts the filtering and brings back all five rows through another round of
    // polls.
    m_view.ApplyFilter(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !m_view.IsPolling(); }));
    EXPECT_EQ(5, Rows());
}

TEST_F(ResultsListTest, NotificationsReachTheParentExceptWhileTheListIsRebuilt) {
    // The refill's LVN_INSERTITEM notifications must not reach the parent.
    Scan(ScanFolder());
    for (const auto& note : g_parentNotes)
        EXPECT_NE(LVN_INSERTITEM, note.second) << "the refill's own notifications are swallowed";
    g_parentNotes.clear();

    LVITEMA state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    // Row 2 in found order is cursor.cur; selecting it must forward LVN_ITEMCHANGED to the parent
    // with the view's id.
    SendMessageA(m_list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
    bool changed = false;
    for (const auto& note : g_parentNotes) {
        EXPECT_EQ(kViewId, note.first);
        changed = changed || note.second == LVN_ITEMCHANGED;
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ("cursor.cur", m_view.GetSelectedFileName());

    state.state = 0;
    // Index -1 applies the state to every row, so this clears the selection, and the selected name
    // becomes empty.
    SendMessageA(m_list, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ("", m_view.GetSelectedFileName());
}

TEST_F(ResultsListTest, SavedColumnLayoutIsRestoredWhenUsable) {
    // Pairs are (column index, width) in display order, so column 3 is shown first at width 90,
    // and each column gets its own width wherever it is placed.
    SetLayout({{3, 90}, {0, 150}, {1, 70}, {2, 40}, {7, 55}, {4, 61}, {5, 62}, {6, 63}});
    EXPECT_TRUE(m_view.HasColumnLayout());
    m_view.RestoreColumns();
    EXPECT_EQ((std::vector<int>{3, 0, 1, 2, 7, 4, 5, 6}), ColumnOrder());
    EXPECT_EQ(90, ColumnWidth(3));
    EXPECT_EQ(150, ColumnWidth(0));
    EXPECT_EQ(55, ColumnWidth(7));

    // Dragging a heading elsewhere and saving puts the new order and the widths into the record; the record
    // survives its stored text form and gives the next list the same layout.
    int order[8] = {7, 6, 5, 4, 3, 2, 1, 0};
    // After the order is reversed and column 2 resized, SaveColumns writes the entries in display
    // order: 7 (55), 6 (63), 5 (62), 4 (61), 3 (90), 2 (123), 1 (70), 0 (150).
    SendMessageA(m_list, LVM_SETCOLUMNORDERARRAY, 8, reinterpret_cast<LPARAM>(order));
    SendMessageA(m_list, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(123, 0));
    m_view.SaveColumns();
    std::string indexes, widths;
    ASSERT_TRUE(m_frame.layout.m_columns.Format(indexes, widths));
    EXPECT_EQ("7,6,5,4,3,2,1,0", indexes);
    EXPECT_EQ("55,63,62,61,90,123,70,150", widths);

    TestFrame next;
    // The two strings are parsed into a new frame's layout, and a second view, with its own id,
    // restores from it.
    next.layout.m_columns.Parse(indexes, widths);
    CViewSearchRes view;
    RECT rect = {0, 0, 300, 200};
    ASSERT_TRUE(view.CreateView(m_parent, kViewId + 1, rect));
    view.SetFrame(&next);
    view.RestoreColumns();
    std::vector<int> nextOrder(8, -1);
    SendMessageA(view.GetListCtrl(), LVM_GETCOLUMNORDERARRAY, 8, reinterpret_cast<LPARAM>(nextOrder.data()));
    EXPECT_EQ((std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}), nextOrder);
    EXPECT_EQ(123, static_cast<int>(SendMessageA(view.GetListCtrl(), LVM_GETCOLUMNWIDTH, 2, 0)));
}

// Each layout is rejected: seven entries, a repeated index, index 8, index -1, and no entries at
// all. The same view is reused, so each pass also shows the earlier passes changed nothing.
TEST_F(ResultsListTest, UnusableColumnLayoutsKeepTheDefaults) {
    const std::vector<std::vector<std::pair<int, int>>> layouts = {
        {{0, 99}, {1, 99}, {2, 99}, {3, 99}, {4, 99}, {5, 99}, {6, 99}},          // 7 entries
        {{0, 99}, {0, 99}, {2, 99}, {3, 99}, {4, 99}, {5, 99}, {6, 99}, {7, 99}}, // repeated index
        {{8, 99}, {1, 99}, {2, 99}, {3, 99}, {4, 99}, {5, 99}, {6, 99}, {7, 99}}, // index 8
        {{-1, 99}, {1, 99}, {2, 99}, {3, 99}, {4, 99}, {5, 99}, {6, 99}, {7, 99}},
        {},
    };
    // Every rejected layout must leave the default order 0 to 7 and the width of 60.
    for (const auto& layout : layouts) {
        SetLayout(layout);
        EXPECT_FALSE(m_view.HasColumnLayout());
        m_view.RestoreColumns();
        EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}), ColumnOrder());
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(60, ColumnWidth(c));
    }
    // A list with a missing entry is unusable too, and is not followed.
    SetLayout({{0, 99}, {1, 99}, {2, 99}, {3, 99}, {4, 99}, {5, 99}, {6, 99}, {7, 99}});
    // Eight entries with valid indexes, but one pointer is nulled, so the record has a hole.
    m_frame.layout.m_columns.m_columns[4].reset();
    EXPECT_FALSE(m_view.HasColumnLayout());
    m_view.RestoreColumns();
    EXPECT_EQ(60, ColumnWidth(0));
}

} // namespace
