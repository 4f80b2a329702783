/*
 * Lists the search engine's results in a report list view and keeps the list in step with the
 * engine by polling on a timer. AttachSearch and ApplyFilter empty the list and start the timer.
 * Each tick appends rows for results not yet listed and updates the frame's status text. The first
 * tick after a restart also asks the frame to select the first row. The timer stops once the
 * engine has stopped and every result is listed. Column clicks re-sort through the engine and
 * rewrite all rows. m_idle is 0 while the list is being changed, and its notifications are then
 * neither handled nor passed up.
 */
#include "search/ViewSearchRes.h"

#include "image/WaitCursor.h"

#include <commctrl.h>

#include <set>

namespace {

const char kViewClass[] = "LumadrelSearchResults";

// Heading, starting width, alignment and up to three sort keys, with SEARCH_SORT_NONE filling the
// unused keys.
struct ColumnSpec {
    const char* heading;
    int width;
    int format;
    SearchSortKey keys[3];
};

// The position in this table is the subitem index: column 0 is the item text and holds the folder.
// Width and Height break ties by the other dimension.
const ColumnSpec kColumns[CViewSearchRes::kColumnCount] = {
    {"Directory", 60, LVCFMT_LEFT, {SEARCH_SORT_FOLDER, SEARCH_SORT_NONE, SEARCH_SORT_NONE}},
    {"File Name", 60, LVCFMT_LEFT, {SEARCH_SORT_NAME, SEARCH_SORT_NONE, SEARCH_SORT_NONE}},
    {"File Ext", 60, LVCFMT_LEFT, {SEARCH_SORT_EXTENSION, SEARCH_SORT_NONE, SEARCH_SORT_NONE}},
    {"Width", 60, LVCFMT_RIGHT, {SEARCH_SORT_WIDTH, SEARCH_SORT_HEIGHT, SEARCH_SORT_NONE}},
    {"Height", 60, LVCFMT_RIGHT, {SEARCH_SORT_HEIGHT, SEARCH_SORT_WIDTH, SEARCH_SORT_NONE}},
    {"Color Depth", 60, LVCFMT_RIGHT, {SEARCH_SORT_BIT_COUNT, SEARCH_SORT_NONE, SEARCH_SORT_NONE}},
    {"Image Type", 60, LVCFMT_LEFT, {SEARCH_SORT_KIND, SEARCH_SORT_NONE, SEARCH_SORT_NONE}},
    {"File Type", 60, LVCFMT_LEFT, {SEARCH_SORT_FILE_TYPE, SEARCH_SORT_NONE, SEARCH_SORT_NONE}},
};

const char* KindText(int kind) {
    switch (kind) {
    case SEARCH_KIND_BITMAP:
        return "Bitmap";
    case SEARCH_KIND_CURSOR:
        return "Cursor";
    case SEARCH_KIND_ICON:
        return "Icon";
    default:
        return "UNKNOWN";
    }
}

const char* FileTypeText(int fileType) {
    switch (fileType) {
    case SEARCH_FILE_BMP:
        return "BMP";
    case SEARCH_FILE_CUR:
        return "CUR";
    case SEARCH_FILE_EXE:
        return "EXE";
    case SEARCH_FILE_ICO:
        return "ICO";
    case SEARCH_FILE_DLL:
        return "DLL";
    default:
        return "UNKNOWN";
    }
}

// Sets the text of one subitem in the given row.
void SetCellText(HWND list, int row, int column, const char* text) {
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text);
    SendMessageA(list, LVM_SETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&item));
}

} // namespace

bool CViewSearchRes::CreateView(HWND parent, UINT id, const RECT& rect) {
    const char* name = RegisterClassOnce(kViewClass, CS_DBLCLKS, nullptr, nullptr);
    return Create(0, name, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(UINT_PTR(id)));
}

// Runs from WM_CREATE; a false result makes the view's creation fail.
bool CViewSearchRes::CreateListCtrl() {
    m_list = CreateWindowExA(0, WC_LISTVIEWA, "",
                             WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 0, 0, 0,
                             m_hWnd, reinterpret_cast<HMENU>(UINT_PTR(m_listId)), GetModuleHandleA(nullptr), nullptr);
    if (!m_list)
        return false;
    const DWORD extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP;
    SendMessageA(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    SendMessageA(m_list, LVM_SETBKCOLOR, 0, RGB(255, 255, 255));
    SendMessageA(m_list, LVM_SETTEXTBKCOLOR, 0, RGB(255, 255, 255));
    for (int i = 0; i < kColumnCount; ++i) {
        LVCOLUMNA column = {};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = kColumns[i].format;
        column.cx = kColumns[i].width;
        column.pszText = const_cast<char*>(kColumns[i].heading);
        column.iSubItem = i;
        // Each column must land at its own index, or setup fails with the columns inserted so far.
        if (SendMessageA(m_list, LVM_INSERTCOLUMNA, WPARAM(i), reinterpret_cast<LPARAM>(&column)) != i)
            return false;
    }
    return true;
}

// The engine is stored even when there is no list, and false is returned in that case.
bool CViewSearchRes::AttachSearch(CImageSearch* engine) {
    m_engine = engine;
    if (!m_list)
        return false;
    m_idle = 0;
    // m_idle is 0 around the delete, so the notifications it raises are ignored.
    SendMessageA(m_list, LVM_DELETEALLITEMS, 0, 0);
    m_idle = 1;
    if (!engine) {
        // Nothing left to poll.
        if (m_timerId)
            KillTimer(m_hWnd, m_timerId);
        m_timerId = 0;
        return false;
    }
    // The timer id is kept only if SetTimer succeeded; without it nothing is polled and the list
    // stays empty.
    m_timerId = SetTimer(m_hWnd, kPollTimer, kPollPeriod, nullptr) ? kPollTimer : 0;
    m_selectFirst = 1;
    return engine->Start(true);
}

void CViewSearchRes::OnTimer(UINT_PTR id) {
    RefreshList(false);
    // Only the first tick after AttachSearch or ApplyFilter selects the first row.
    if (m_selectFirst) {
        m_selectFirst = 0;
        if (m_frame)
            m_frame->Navigate(0, true);
    }
    const int rows = m_list ? static_cast<int>(SendMessageA(m_list, LVM_GETITEMCOUNT, 0, 0)) : 0;
    // Polling continues while the engine runs or has more results than rows. Example: the engine
    // has stopped with 120 results and 100 rows, so one more tick runs.
    if (m_engine && (m_engine->IsRunning() || m_engine->GetResultCount() > rows))
        return;
    KillTimer(m_hWnd, id);
    m_timerId = 0;
}

void CViewSearchRes::RefreshList(bool allRows) {
    // Clearing m_idle makes OnNotify ignore the list's notifications until the refresh ends.
    m_idle = 0;
    if (m_engine && m_list) {
        const bool running = m_engine->IsRunning();
        const int count = m_engine->GetResultCount();
        if (m_frame) {
            std::string status;
            // While scanning, the status shows the counters and the current folder; once the
            // engine has stopped, it shows only the image count.
            if (running) {
                const int examined = m_engine->GetFilesExamined();
                const int withImages = m_engine->GetFilesWithImages();
                status = "Scanned Files: " + std::to_string(examined) + ", Found Files: " + std::to_string(withImages) +
                         ", Found Images: " + std::to_string(count) + ", Scanning folder: [" +
                         m_engine->GetCurrentFolder() + "]";
            } else {
                status = "Found Images: " + std::to_string(count);
            }
            m_frame->SetStatusText(status.c_str());
        }
        // Redrawing stays off while many rows are added and is turned back on after the loop.
        SendMessageA(m_list, WM_SETREDRAW, FALSE, 0);
        const int rows = static_cast<int>(SendMessageA(m_list, LVM_GETITEMCOUNT, 0, 0));
        // The engine may have found more since the count was taken: read it once more for the loop.
        const int n = m_engine->GetResultCount();
        // Tells the list how many rows to expect before they are inserted.
        SendMessageA(m_list, LVM_SETITEMCOUNT, WPARAM(n), 0);
        SearchResult result;
        // A partial refresh starts at the first unlisted result. A full refresh walks every result
        // and rewrites the rows that already exist.
        for (int i = allRows ? 0 : rows; i < n; ++i) {
            // A result that cannot be read gets no row.
            if (!m_engine->GetResult(i, &result))
                continue;
            // The count is read on every pass because each insert grows the list.
            const int listed = static_cast<int>(SendMessageA(m_list, LVM_GETITEMCOUNT, 0, 0));
            if (i >= listed) {
                LVITEMA item = {};
                item.mask = LVIF_TEXT;
                item.iItem = i;
                item.pszText = const_cast<char*>(result.folder);
                const int row = static_cast<int>(SendMessageA(m_list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
                if (row >= 0)
                    FillColumns(row, result);
            } else if (allRows) {
                // The folder lives in the item text, which FillColumns does not touch, so a
                // rewrite sets it here.
                SetCellText(m_list, i, 0, result.folder);
                FillColumns(i, result);
            }
        }
        SendMessageA(m_list, WM_SETREDRAW, TRUE, 0);
    }
    m_idle = 1;
}

// Fills subitems 1 to 7 in the order of kColumns. Numbers are written as decimal text, and unknown
// kinds and file types are written as "UNKNOWN".
void CViewSearchRes::FillColumns(int row, const SearchResult& result) {
    SetCellText(m_list, row, 1, result.fileName);
    SetCellText(m_list, row, 2, result.extension);
    SetCellText(m_list, row, 3, std::to_string(result.width).c_str());
    SetCellText(m_list, row, 4, std::to_string(result.height).c_str());
    SetCellText(m_list, row, 5, std::to_string(result.bitCount).c_str());
    SetCellText(m_list, row, 6, KindText(result.kind));
    SetCellText(m_list, row, 7, FileTypeText(result.fileType));
}

LRESULT CViewSearchRes::OnNotify(NMHDR* header) {
    // While the list is being changed, every notification is swallowed with 0.
    if (!m_idle)
        return 0;
    // Only the list's own notifications are handled. A column click sorts first and is still
    // forwarded, with this view's control id as wParam.
    if (header && header->hwndFrom == m_list && m_list) {
        if (header->code == LVN_COLUMNCLICK)
            OnColumnClick(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
        const HWND parent = GetParent(m_hWnd);
        if (parent)
            return SendMessageA(parent, WM_NOTIFY, WPARAM(GetDlgCtrlID(m_hWnd)), reinterpret_cast<LPARAM>(header));
    }
    return 0;
}

void CViewSearchRes::OnColumnClick(int column) {
    // Sorting is refused while the engine runs or the timer still polls, and for a column outside
    // the table.
    if (!m_engine || m_engine->IsRunning() || m_timerId != 0 || column < 0 || column >= kColumnCount)
        return;
    const WaitCursor wait;
    // Clicking the same column again only flips the direction. A new column installs its three
    // keys from kColumns.
    if (column == m_lastSortColumn) {
        m_engine->ToggleSortDirection();
    } else {
        m_lastSortColumn = column;
        m_engine->SetSort(kColumns[column].keys, 3, true);
    }
    // All rows are rewritten because the order changed while the count did not; the frame then
    // selects the first row.
    RefreshList(true);
    if (m_frame)
        m_frame->Navigate(0, true);
}

void CViewSearchRes::ApplyFilter(const SearchFilter* filter) {
    // Has the same preconditions as sorting. The list is emptied and polling refills it from the
    // engine once the filter is set.
    if (!m_hWnd || !m_engine || m_engine->IsRunning() || m_timerId != 0)
        return;
    m_idle = 0;
    if (m_list)
        SendMessageA(m_list, LVM_DELETEALLITEMS, 0, 0);
    m_idle = 1;
    m_engine->SetFilter(filter);
    m_timerId = SetTimer(m_hWnd, kPollTimer, kPollPeriod, nullptr) ? kPollTimer : 0;
    m_selectFirst = 1;
}

// The saved layout counts only if it holds exactly kColumnCount non-null entries whose indexes are
// all different and in range, that is, one entry per column.
bool CViewSearchRes::HasColumnLayout() const {
    if (!m_frame)
        return false;
    const CColumnInfoList& columns = m_frame->GetLayout().m_columns;
    if (columns.m_columns.size() != size_t(kColumnCount))
        return false;
    std::set<int> seen;
    for (const auto& entry : columns.m_columns) {
        if (!entry || entry->m_index < 0 || entry->m_index >= kColumnCount || !seen.insert(entry->m_index).second)
            return false;
    }
    return true;
}

void CViewSearchRes::RestoreColumns() {
    if (!m_frame || !m_list || !HasColumnLayout())
        return;
    const CColumnInfoList& columns = m_frame->GetLayout().m_columns;
    int order[kColumnCount];
    // Entries are in display order: entry i gives the column shown at position i and that column's
    // width.
    for (int i = 0; i < kColumnCount; ++i) {
        const ColumnInfo& entry = *columns.m_columns[size_t(i)];
        SendMessageA(m_list, LVM_SETCOLUMNWIDTH, WPARAM(entry.m_index), MAKELPARAM(entry.m_width, 0));
        order[i] = entry.m_index;
    }
    SendMessageA(m_list, LVM_SETCOLUMNORDERARRAY, kColumnCount, reinterpret_cast<LPARAM>(order));
}

// Rebuilds the frame's layout in the form RestoreColumns reads: one entry per header item, in
// display order, each holding its column index and current width.
void CViewSearchRes::SaveColumns() {
    if (!m_frame || !m_list)
        return;
    const HWND heading = reinterpret_cast<HWND>(SendMessageA(m_list, LVM_GETHEADER, 0, 0));
    if (!heading)
        return;
    const int count = static_cast<int>(SendMessageA(heading, HDM_GETITEMCOUNT, 0, 0));
    if (count <= 0)
        return;
    std::vector<int> order(size_t(count), 0);
    // If the order array cannot be read, the saved layout is left as it was.
    if (!SendMessageA(m_list, LVM_GETCOLUMNORDERARRAY, WPARAM(count), reinterpret_cast<LPARAM>(order.data())))
        return;
    CColumnInfoList& columns = m_frame->GetLayout().m_columns;
    columns.Clear();
    for (int index : order) {
        std::unique_ptr<ColumnInfo> entry(new ColumnInfo);
        entry->m_index = index;
        entry->m_width = static_cast<int>(SendMessageA(m_list, LVM_GETCOLUMNWIDTH, WPARAM(index), 0));
        columns.m_columns.push_back(std::move(entry));
    }
}

std::string CViewSearchRes::GetItemText(int row, int column) const {
    // Text longer than the buffer is cut to 1023 characters.
    char text[1024] = {};
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    SendMessageA(m_list, LVM_GETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

std::string CViewSearchRes::GetSelectedFileName() const {
    if (!m_list)
        return std::string();
    // Takes the first selected row; with no selection the result is empty.
    const int row = static_cast<int>(SendMessageA(m_list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    if (row < 0)
        return std::string();
    // The name column holds the file name without its extension, so the two are joined with a dot.
    return GetItemText(row, 1) + "." + GetItemText(row, 2);
}

LRESULT CViewSearchRes::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // Returning -1 from WM_CREATE makes the window's creation fail.
        return CreateListCtrl() ? 0 : -1;
    case WM_SIZE:
        if (m_list) {
            // The list always fills the view; the low and high words of lParam give the new client
            // width and height.
            MoveWindow(m_list, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            RedrawWindow(m_list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
        return 0;
    case WM_TIMER:
        // Any other timer goes to the default handling.
        if (wParam == kPollTimer) {
            OnTimer(wParam);
            return 0;
        }
        break;
    case WM_NOTIFY:
        return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_DESTROY:
        // The list and the timer go down with the view, so only the stored handle and id are
        // cleared.
        m_list = nullptr;
        m_timerId = 0;
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
