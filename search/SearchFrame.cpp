/*
 * Runs one image search in its own MDI child frame and installs the application's Search command.
 * RunSearchCommand shows the Search Image dialog, then creates a frame, starts its engine and
 * registers it. The frame turns list selection changes into ShowSelectedImage calls, which load
 * the selected result into the editor view; UpdateStatusBar mirrors that result in the main status
 * bar. OnCmdMsg enables and runs each command from the current engine, list and editor state. The
 * frame owns the engine and resets it in the destructor, reads its layout on creation and writes
 * it back on WM_DESTROY.
 */
#include "search/SearchFrame.h"

#include "app/EditorApp.h"
#include "app/MainFrame.h"
#include "app/MainStatusBar.h"
#include "editor/EditImageCodes.h"
#include "editor/ImageControl.h"
#include "framework/FileDlg.h"
#include "image/Helpers.h"
#include "image/MultiImage.h"
#include "resources/ResourceIds.h"
#include "search/SearchFilterDlg.h"
#include "search/SearchImageDlg.h"
#include "search/ViewSearchImg.h"

#include <commctrl.h>

#include <cstdio>
#include <iterator>
#include <new>

namespace {

// Child window ids of the frame's own toolbar and status bar.
constexpr UINT kToolBarId = 0xE800;
constexpr UINT kStatusBarId = 0xE801;
constexpr UINT kSplitterId = CSplitterWnd::kFirstPaneId;

// The six extensions of the search, in the order of the settings' flag lists.
const SearchExtension kExtensionTable[] = {
    {"bmp", SEARCH_FILE_BMP, 1}, {"ico", SEARCH_FILE_ICO, 1}, {"cur", SEARCH_FILE_CUR, 1},
    {"exe", SEARCH_FILE_EXE, 1}, {"dll", SEARCH_FILE_DLL, 1}, {"ocx", SEARCH_FILE_DLL, 1},
};

// Six entries. "ocx" carries the DLL file type, so two extensions share one file-type bit.
constexpr int kExtensionCount = static_cast<int>(std::size(kExtensionTable));
using ExtensionTable = SearchExtension[kExtensionCount];

// The extension table with each entry enabled as the settings' flag list says.
template <class Settings> void FillExtensions(const Settings& settings, ExtensionTable& table) {
    // Every entry is copied from the fixed table, and only its enabled byte comes from the
    // settings. Settings of either search or filter type work, as long as they have
    // GetExtensionFlag.
    for (int i = 0; i < kExtensionCount; ++i) {
        table[i] = kExtensionTable[i];
        table[i].enabled = settings.GetExtensionFlag(i) ? 1 : 0;
    }
}

// A null text becomes an empty string before upper-casing.
std::string Upper(const char* text) { return ToUpperString(text ? text : ""); }

} // namespace

CSearchFrame::CSearchFrame() = default;

CSearchFrame::~CSearchFrame() {
    // Stops a scan that still runs (waiting for the worker) before the views go.
    m_engine.reset();
}

// A failed client creation returns -1, which fails the window's creation.
int CSearchFrame::OnCreate(CREATESTRUCTA* cs) {
    if (CMDIChildWnd::OnCreate(cs) == -1)
        return -1;
    SetFrameIcon(GetResourceModule(), kResourceId);
    return OnCreateClient() ? 0 : -1;
}

bool CSearchFrame::OnCreateClient() {
    // Runs first because the splitter column width, frame size, zoom and grid all come from
    // m_layout.
    LoadLayout();
    static const UINT kIndicators[] = {0};
    // One status pane holds the frame's own status text, filled at once from m_statusText.
    if (!m_statusBar.Create(this, WS_CHILD | WS_VISIBLE, kStatusBarId) || !m_statusBar.SetIndicators(kIndicators, 1))
        return false;
    m_statusBar.SetPaneText(0, m_statusText.c_str());
    if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TOOLTIPS, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                            kToolBarId) ||
        !m_toolBar.LoadToolBar(kResourceId))
        return false;
    AddControlBar(&m_toolBar, true);
    AddControlBar(&m_statusBar, false);
    SetStatusBar(&m_statusBar);

    // The results view takes the first splitter pane id and the editor view the next one.
    if (!m_splitter.CreateStatic(m_hWnd, WS_VISIBLE, kSplitterId) ||
        !m_resultsView.CreateView(m_splitter.m_hWnd, CSplitterWnd::kFirstPaneId, RECT{0, 0, 0, 0}) ||
        !m_editorView.CreateView(m_splitter.m_hWnd, CSplitterWnd::kFirstPaneId + 1))
        return false;
    m_splitter.SetColumnWidth(0, m_layout.m_viewWidth);
    m_splitter.SetPane(0, m_resultsView.m_hWnd);
    m_splitter.SetPane(1, m_editorView.m_hWnd);

    // Only the saved size is applied. The position and z-order stay where the MDI client put them.
    SetWindowPos(m_hWnd, nullptr, 0, 0, m_layout.m_frameWidth, m_layout.m_frameHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_resultsView.SetFrame(this);
    m_resultsView.RestoreColumns();
    m_editorView.CreateEditor(m_layout.m_zoom, m_layout.m_grid != 0);
    RecalcLayout();
    return true;
}

void CSearchFrame::LoadLayout() {
    if (CEditorApp* app = GetEditorApp())
        m_layout = app->GetSearchFrameLayout();
}

// Does nothing when the application refuses layout saving. Columns are saved even without an
// editor window, but zoom, grid, frame size and splitter width are saved only when the editor view
// exists.
void CSearchFrame::SaveLayout() {
    CEditorApp* app = GetEditorApp();
    if (!app || !app->CanSaveLayout())
        return;
    m_resultsView.SaveColumns();
    if (!m_editorView.m_hWnd)
        return;
    m_layout.m_zoom = m_editorView.GetZoom();
    m_layout.m_grid = m_editorView.IsGridShown() ? 1 : 0;
    RECT rect = {};
    GetWindowRect(m_hWnd, &rect);
    m_layout.m_frameWidth = rect.right - rect.left;
    m_layout.m_frameHeight = rect.bottom - rect.top;
    m_layout.m_viewWidth = m_splitter.GetColumnWidth(0);
    app->SetSearchFrameLayout(m_layout);
}

// Receives the area left over by the control bars. Before the splitter exists there is nothing to
// move.
void CSearchFrame::PlaceContents(const RECT& rect) {
    if (m_splitter.m_hWnd)
        MoveWindow(m_splitter.m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

// Replaces any earlier engine. An allocation failure leaves no engine and no search, and a null
// folder becomes empty. The engine is attached to the results list only if that window exists.
void CSearchFrame::StartSearch(const char* folder, BYTE subfolders, const SearchExtension* extensions, int count) {
    m_engine.reset(new (std::nothrow) CImageSearch);
    if (!m_engine)
        return;
    m_engine->SetFolder(folder ? folder : "", subfolders != 0);
    m_engine->SetExtensions(extensions, count);
    if (m_resultsView.m_hWnd)
        m_resultsView.AttachSearch(m_engine.get());
}

// Kept in m_statusText so it can be shown once the status bar exists and restored after a toolbar
// prompt.
void CSearchFrame::SetStatusText(const char* text) {
    m_statusText = text ? text : "";
    if (m_statusBar.m_hWnd)
        m_statusBar.SetPaneText(0, m_statusText.c_str());
}

// These three return null or 0 while the editor view has no window.
CImageFormat* CSearchFrame::GetImage() { return m_editorView.m_hWnd ? m_editorView.GetImage() : nullptr; }

CImageFormat* CSearchFrame::GetImageCopy32() { return m_editorView.m_hWnd ? m_editorView.GetImageCopy32() : nullptr; }

COLORREF CSearchFrame::GetScreenColor() const { return m_editorView.m_hWnd ? m_editorView.GetScreenColor() : 0; }

// Returns 0 without a list control.
int CSearchFrame::RowCount() const {
    const HWND list = m_resultsView.GetListCtrl();
    return list ? static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

// LVM_GETNEXTITEM from -1 with LVNI_SELECTED finds the first selected row, or -1 when none is.
int CSearchFrame::SelectedRow() const {
    const HWND list = m_resultsView.GetListCtrl();
    return list ? static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)) : -1;
}

// Records the selected row and loads its result into the editor, with m_shown noting whether the
// editor accepted it. With no selection or no such result, the editor is cleared and m_shown drops
// to 0, which disables Open and Save.
void CSearchFrame::ShowSelectedImage() {
    if (!m_engine || !m_resultsView.m_hWnd || !m_editorView.m_hWnd || !m_resultsView.GetListCtrl())
        return;
    m_selectedIndex = SelectedRow();
    SearchResult result;
    if (m_selectedIndex >= 0 && m_engine->GetResult(m_selectedIndex, &result)) {
        if (m_previewView)
            m_previewView->LoadFoundImage(&result);
        m_shown = m_editorView.LoadSearchResult(&result) ? 1 : 0;
        SetFocus(m_resultsView.GetListCtrl());
    } else {
        if (m_previewView)
            m_previewView->LoadFoundImage(nullptr);
        m_editorView.LoadSearchResult(nullptr);
        m_shown = 0;
    }
}

// With no selection (s is -1), First and Last are enabled but Next and Previous are not. With 5
// rows and row 4 selected, First and Previous are true, while Last and Next are false.
bool CSearchFrame::CanNavigate(int direction) const {
    if (!m_resultsView.m_hWnd || !m_resultsView.GetListCtrl())
        return false;
    const int n = RowCount();
    if (n <= 0)
        return false;
    const int s = SelectedRow();
    switch (direction) {
    case kFirst:
        return s > 0 || s < 0;
    case kLast:
        return s < n - 1 || s < 0;
    case kNext:
        return s >= 0 && s + 1 < n;
    case kPrevious:
        return s - 1 >= 0;
    default:
        return false;
    }
}

// On an empty list, force still calls ShowSelectedImage, which clears the editor. Previous from
// row 0 gives -1 and does nothing. Without force, moving onto the current row does nothing, so
// First on row 0 leaves it alone.
void CSearchFrame::Navigate(int direction, bool force) {
    const HWND list = m_resultsView.GetListCtrl();
    if (!m_resultsView.m_hWnd || !list)
        return;
    const int n = RowCount();
    if (n <= 0) {
        if (force)
            ShowSelectedImage();
        return;
    }
    const int s = SelectedRow();
    int target = -1;
    switch (direction) {
    case kFirst:
        target = 0;
        break;
    case kLast:
        target = n - 1;
        break;
    case kNext:
        target = s + 1 < n ? s + 1 : -1;
        break;
    case kPrevious:
        target = s - 1;
        break;
    default:
        break;
    }
    if (target < 0 || (target == s && !force))
        return;
    // Selects and focuses the target and scrolls it fully into view, since FALSE rejects partial
    // visibility. The row is then loaded directly rather than left to the list's notification.
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, WPARAM(target), reinterpret_cast<LPARAM>(&item));
    SendMessageA(list, LVM_ENSUREVISIBLE, WPARAM(target), FALSE);
    ShowSelectedImage();
}

// Texts come from the selected result only when a row, its engine result and both views exist.
// Otherwise every text is cleared and the zoom reads 100.
void CSearchFrame::UpdateStatusBar() {
    CEditorApp* app = GetEditorApp();
    CStatusInfo* info = app ? app->GetStatusInfo() : nullptr;
    if (!info)
        return;
    SearchResult result;
    const int row = SelectedRow();
    if (row >= 0 && m_engine && m_engine->GetResult(row, &result) && m_resultsView.m_hWnd && m_editorView.m_hWnd) {
        char text[MAX_PATH + 32];
        // Image files show name and extension, such as "arrow.cur" with type "CUR". Results inside
        // executables show the resource name or, without one, its numeric id.
        if (result.fileType == SEARCH_FILE_ICO || result.fileType == SEARCH_FILE_CUR ||
            result.fileType == SEARCH_FILE_BMP) {
            std::snprintf(text, sizeof(text), "%s.%s", result.fileName, result.extension);
            info->m_title = text;
            info->m_typeText = Upper(result.extension);
        } else {
            if (result.resourceName && result.resourceName[0])
                std::snprintf(text, sizeof(text), "[RESOURCE] %s", result.resourceName);
            else
                std::snprintf(text, sizeof(text), "[RESOURCE] %d", result.resourceId);
            info->m_title = text;
            // The type text follows the resource kind. Any other kind leaves the previous type
            // text in place.
            if (result.kind == SEARCH_KIND_BITMAP)
                info->m_typeText = "BMP";
            else if (result.kind == SEARCH_KIND_CURSOR)
                info->m_typeText = "CUR";
            else if (result.kind == SEARCH_KIND_ICON)
                info->m_typeText = "ICO";
        }
        info->m_formatText = m_editorView.GetFormatText();
        info->m_countText = m_editorView.GetFormatCountText();
        // The editor's zoom factor is shown as a percentage, so a factor of 4 reads 400.
        info->m_zoom = m_editorView.GetZoom() * 100;
    } else {
        info->m_title.clear();
        info->m_typeText.clear();
        info->m_formatText.clear();
        info->m_countText.clear();
        info->m_zoom = 100;
    }
    app->SetStatusInfo(info, true, false, false, true, true, true);
}

// The dialog starts from the stored filter settings, with each extension enabled by its saved
// flag. After OK the new settings are stored before the filter is applied, and m_filtered enables
// Undo Filters.
void CSearchFrame::OnFilterImages() {
    CEditorApp* app = GetEditorApp();
    if (!app || !m_resultsView.m_hWnd)
        return;
    const CFilterSettings settings = app->GetSearchFilter();
    ExtensionTable table;
    FillExtensions(settings, table);
    CSearchFilterDlg dialog;
    dialog.SetExtensions(table, kExtensionCount);
    dialog.SetFilterSettings(settings);
    if (dialog.DoModal(m_hWnd) != IDOK)
        return;
    app->SetSearchFilter(dialog.GetFilterSettings());
    SearchFilter filter;
    if (!dialog.GetFilter(&filter))
        return;
    m_filtered = 1;
    // The engine copies what it keeps of the filter before the dialog goes.
    m_resultsView.ApplyFilter(&filter);
}

// A null filter removes filtering. m_filtered is cleared even when the view is gone.
void CSearchFrame::OnUndoFilters() {
    m_filtered = 0;
    if (m_resultsView.m_hWnd)
        m_resultsView.ApplyFilter(nullptr);
}

// Uses m_selectedIndex from the last ShowSelectedImage, not the current selection, and does
// nothing unless that result was shown. imageIndex is passed plus one, so the first image is
// number 1.
void CSearchFrame::OpenSelectedImage(BYTE flag) {
    SearchResult result;
    if (!m_shown || !m_engine || !m_engine->GetResult(m_selectedIndex, &result))
        return;
    CEditorApp* app = GetEditorApp();
    if (!app)
        return;
    const std::string name = std::string(result.fileName) + "." + result.extension;
    const std::string type = Upper(result.extension);
    // The comparison is on the upper-cased extension, so "Ico" opens as a file too. Other results
    // open as embedded resources, with flag stored as their read-only marker.
    if (type == "ICO" || type == "CUR" || type == "BMP") {
        app->OpenImageFile(ResultPath(result), name, type, result.imageIndex + 1);
        return;
    }
    CImageSource source = ImageSourceOfResult(&result);
    source.m_readOnly = flag;
    app->OpenEmbeddedResource(&source, result.imageIndex + 1);
}

void CSearchFrame::SaveImageAs() {
    CEditorApp* app = GetEditorApp();
    if (!app || !m_shown || !m_editorView.m_hWnd || m_selectedIndex < 0)
        return;
    const char* filter = nullptr;
    const char* extension = nullptr;
    // The editor's image type picks the filter and default extension. Any type other than 1, 2 or
    // 3 saves nothing.
    switch (m_editorView.GetImageType()) {
    case 1:
        filter = "Icon Files (*.ico)|*.ico||";
        extension = ".ico";
        break;
    case 2:
        filter = "Cursor Files (*.cur)|*.cur||";
        extension = ".cur";
        break;
    case 3:
        filter = "Bitmap Files (*.bmp)|*.bmp||";
        extension = ".bmp";
        break;
    default:
        return;
    }
    char name[MAX_PATH];
    // Suggests "Untitled" plus the application's next number and the extension, for example
    // "Untitled3.ico".
    std::snprintf(name, sizeof(name), "%s%d%s", "Untitled", CEditorApp::NextUntitledNumber(), extension);
    // extension + 1 skips the dot, so the default extension is "ico", "cur" or "bmp".
    CFileDialog dialog(false, extension + 1, name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, m_hWnd);
    dialog.SetInitialDir(app->GetInitDirectories().m_imageFolder);
    if (dialog.DoModal() != IDOK)
        return;
    const std::string path = dialog.GetPathName();
    // The chosen path updates the image folder before the image is saved there.
    app->SetImageFolder(path);
    m_editorView.SaveAs(path);
}

bool CSearchFrame::OnCmdMsg(UINT id, CCmdUI* ui) {
    // The results view gets each command first. Each remaining command is passed to
    // RunOrUpdateCommand with its enable condition and its action.
    if (m_resultsView.OnCmdMsg(id, ui))
        return true;
    CViewSearchEditImg& v = m_editorView;
    const bool editor = v.m_hWnd != nullptr;
    switch (id) {
    case ID_SEARCH_FILTER:
        // Filtering needs a results window, a finished scan and at least one row.
        return RunOrUpdateCommand(ui, m_resultsView.m_hWnd && !m_resultsView.IsSearchRunning() && RowCount() > 0,
                       [this] { OnFilterImages(); });
    case ID_SEARCH_UNDO_FILTERS:
        return RunOrUpdateCommand(ui, m_filtered != 0, [this] { OnUndoFilters(); });
    case ID_SEARCH_OPEN:
        return RunOrUpdateCommand(ui, m_shown && SelectedRow() >= 0, [this] { OpenSelectedImage(1); });
    case ID_SEARCH_FIRST:
        return RunOrUpdateCommand(ui, CanNavigate(kFirst), [this] { Navigate(kFirst, false); });
    case ID_SEARCH_LAST:
        return RunOrUpdateCommand(ui, CanNavigate(kLast), [this] { Navigate(kLast, false); });
    case ID_SEARCH_NEXT:
        return RunOrUpdateCommand(ui, CanNavigate(kNext), [this] { Navigate(kNext, false); });
    case ID_SEARCH_PREVIOUS:
        return RunOrUpdateCommand(ui, CanNavigate(kPrevious), [this] { Navigate(kPrevious, false); });
    case ID_ZOOM_IN:
        return RunOrUpdateCommand(ui, editor && v.CanZoomIn(), [&v] { v.ZoomIn(); });
    case ID_ZOOM_OUT:
        return RunOrUpdateCommand(ui, editor && v.CanZoomOut(), [&v] { v.ZoomOut(); });
    case ID_ZOOM_MIN:
        return RunOrUpdateCommand(ui, editor && v.CanZoomMin(), [&v] { v.ZoomMin(); });
    case ID_ZOOM_MAX:
        return RunOrUpdateCommand(ui, editor && v.CanZoomMax(), [&v] { v.ZoomMax(); });
    case ID_GRID:
        // The last argument sets the menu or button check from whether the grid is shown.
        return RunOrUpdateCommand(
            ui, editor && v.CanToggleGrid(), [&v] { v.ToggleGrid(); }, v.IsGridShown() ? 1 : 0);
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
        // Save and Save As both go through the Save As dialog.
        return RunOrUpdateCommand(ui, m_shown && editor && m_selectedIndex >= 0, [this] { SaveImageAs(); });
    case ID_FILE_CLOSE:
        // Close goes through WM_CLOSE, so OnClose still resets the main status info.
        return RunOrUpdateCommand(ui, true, [this] { SendMessageA(m_hWnd, WM_CLOSE, 0, 0); });
    default:
        return CMDIChildWnd::OnCmdMsg(id, ui);
    }
}

bool CSearchFrame::OnNotify(NMHDR* header, LRESULT* result) {
    const int code = static_cast<int>(header->code);
    // Editor size and zoom notifications refresh the main status bar.
    if (code == XEIMN_SIZECHANGED || code == XIMN_ZOOMCHANGED) {
        UpdateStatusBar();
    } else if (header->hwndFrom && header->hwndFrom == m_resultsView.GetListCtrl()) {
        if (header->code == LVN_ITEMCHANGED) {
            const int item = reinterpret_cast<const NMLISTVIEW*>(header)->iItem;
            // LVN_ITEMCHANGED arrives for each state change of a row, so the editor reloads only
            // when the notified row differs from the last one.
            if (item != m_lastNotifiedItem) {
                m_lastNotifiedItem = item;
                ShowSelectedImage();
            }
        } else if (header->code == static_cast<UINT>(NM_DBLCLK)) {
            // A double-click opens the shown result with flag 1.
            OpenSelectedImage(1);
        }
    }
    // The base handler runs for every notification, after the frame's own handling.
    const bool handled = CMDIChildWnd::OnNotify(header, result);
    // A fly-by prompt leaves the scan's progress in the status bar, not "Ready".
    if (header->code == TBN_HOTITEMCHANGE && (reinterpret_cast<const NMTBHOTITEM*>(header)->dwFlags & HICF_LEAVING))
        SetStatusText(m_statusText.c_str());
    return handled;
}

void CSearchFrame::OnClose() {
    // The main status bar shows nothing of a closed frame; the next active frame fills it again.
    if (CEditorApp* app = GetEditorApp())
        app->ResetStatusInfo();
    CMDIChildWnd::OnClose();
}

// Saves the layout while the views and splitter still have windows, then unregisters the frame
// from the application.
void CSearchFrame::OnDestroy() {
    SaveLayout();
    if (CEditorApp* app = GetEditorApp())
        app->UnregisterSearchFrame(this);
}

LRESULT CSearchFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Focus given to the frame moves to the results list. Without a list, the default handling
    // runs.
    case WM_SETFOCUS:
        if (m_resultsView.GetListCtrl()) {
            SetFocus(m_resultsView.GetListCtrl());
            return 0;
        }
        break;
    case WM_COMMAND:
        // The frame's own toolbar sends its commands here rather than to the main frame.
        if (lParam && reinterpret_cast<HWND>(lParam) == m_toolBar.m_hWnd)
            return CFrameWnd::WindowProc(message, wParam, lParam);
        break;
    // The base handler activates first. The main toolbar and status bar are refreshed only when
    // this frame is the one being activated.
    case WM_MDIACTIVATE: {
        const LRESULT result = CMDIChildWnd::WindowProc(message, wParam, lParam);
        if (reinterpret_cast<HWND>(lParam) == m_hWnd) {
            if (CEditorApp* app = GetEditorApp())
                app->UpdateMainToolbar();
            UpdateStatusBar();
        }
        return result;
    }
    case WM_DESTROY:
        // Runs before the base procedure, and WM_DESTROY reaches a parent before its children, so
        // the child windows still exist for SaveLayout.
        OnDestroy();
        break;
    default:
        break;
    }
    return CMDIChildWnd::WindowProc(message, wParam, lParam);
}

namespace {

// The Search command: the Search Image dialog over the main frame, then its search in a new search frame
// registered with the application.
void RunSearchCommand(CEditorApp& app) {
    CMainFrame* main = app.GetMainFrame();
    if (!main)
        return;
    // The dialog starts from the stored criteria: folder, recursion and enabled extensions.
    const CSearchSettings criteria = app.GetSearchCriteria();
    ExtensionTable table;
    FillExtensions(criteria, table);
    CSearchImageDlg dialog;
    dialog.SetExtensions(table, kExtensionCount);
    dialog.m_folder = criteria.m_directory;
    dialog.m_subfolders = criteria.m_recursive;
    // OK has stored the choices in the search settings.
    if (dialog.DoModal(app.m_mainWindow) != IDOK)
        return;
    // If Create fails, the frame is deleted here and no search starts.
    CSearchFrame* frame = new (std::nothrow) CSearchFrame;
    if (!frame)
        return;
    const std::string title = "View Search Results [" + dialog.m_folder + "]";
    if (!frame->Create(title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, main, app.m_imageFrameMenu)) {
        delete frame;
        return;
    }
    // The folder, recursion and extensions passed on are the dialog's, after the user's edits.
    frame->StartSearch(dialog.m_folder.c_str(), dialog.m_subfolders, dialog.GetExtensions(),
                       dialog.GetExtensionCount());
    frame->MDIActivate();
    // The frame is registered with the application only after its search has started and it has
    // been activated.
    app.RegisterSearchFrame(frame);
}

} // namespace

void InstallImageSearch() {
    CEditorApp::SearchHooks hooks;
    hooks.runSearch = RunSearchCommand;
    // Casts the frame to CSearchFrame with no runtime check, so this hook must only be given
    // search frames.
    hooks.currentImage = [](CMDIChildWnd* frame) { return static_cast<CSearchFrame*>(frame)->GetImage(); };
    CEditorApp::SetSearchHooks(hooks);
}
