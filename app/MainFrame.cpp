/*
 * The application's MDI main frame. OnCreate builds a toolbar inside a rebar band, an owner-drawn
 * status bar, the tool boxes and optionally a menu bar logo, and it fails creation when a required
 * bar cannot be made. Commands pass through OnCmdMsg to this frame's handlers, then to the tool
 * boxes, then to the base frame. The toolbar's buttons follow the image kind of the active child
 * frame, and the last filter is enabled or run by probing the active child's own handler with a
 * CTestCmdUI. Close, session end and dropped files are routed to the editor application.
 */
#include "app/MainFrame.h"

#include "app/ChildFrame.h"
#include "app/EditorApp.h"
#include "app/dialogs/TestToolsDlg.h"
#include "framework/WinApp.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

namespace {

constexpr UINT kToolBarId = 0xE800;
constexpr UINT kStatusBarId = 0xE801;
constexpr UINT kReBarId = 0xE804;

// The status bar's panes, left to right.
const UINT kIndicators[] = {0,
                            ID_PANE_TITLE,
                            ID_PANE_TYPE,
                            ID_PANE_COUNT,
                            ID_PANE_FORMAT,
                            ID_PANE_POSITION,
                            ID_PANE_SIZE,
                            ID_PANE_ZOOM,
                            ID_INDICATOR_CAPS,
                            ID_INDICATOR_NUM};

// Toolbar buttons shown only for icons and cursors, and those shown only for cursors.
const UINT kIconAndCursorButtons[] = {ID_FORMAT_SPACER, ID_THUMBNAILS,     ID_FORMAT_COMBO,   ID_NEW_FORMAT_IMAGE,
                                      ID_DELETE_IMAGE,  ID_MOVE_IMAGE_UP, ID_MOVE_IMAGE_DOWN};
const UINT kCursorButtons[] = {ID_HOTSPOT_SPACER, ID_HOTSPOT_CAPTION, ID_SET_HOTSPOT};
// These buttons are hidden whatever the image kind.
const UINT kHiddenButtons[] = {ID_TEST_TOOLS, ID_HIDDEN_BUTTON};

void SetButtonShown(HWND toolbar, UINT id, bool shown) {
    // TB_COMMANDTOINDEX returns -1 for a button the toolbar lacks, so ids that are not present are
    // skipped.
    if (SendMessageA(toolbar, TB_COMMANDTOINDEX, id, 0) < 0)
        return;
    // TB_SETSTATE replaces the whole state, so a shown button becomes enabled only and a hidden
    // one becomes hidden only.
    SendMessageA(toolbar, TB_SETSTATE, id, MAKELONG(shown ? TBSTATE_ENABLED : TBSTATE_HIDDEN, 0));
}

} // namespace

// Maps a stored filter number to its command: 2 gives ID_SMOOTH, 3 gives ID_BLUR, and so on up to
// 7, which gives ID_DROP_SHADOW. Any other value gives 0, which both last-filter handlers treat as
// nothing to repeat.
UINT FilterCommand(int filter) {
    switch (filter) {
    case 2: return ID_SMOOTH;
    case 3: return ID_BLUR;
    case 4: return ID_SHARPEN;
    case 5: return ID_EDGE;
    case 6: return ID_EMBOSS;
    case 7: return ID_DROP_SHADOW;
    default: return 0;
    }
}

CMainFrame::CMainFrame() = default;

bool CMainFrame::PreCreateWindow(CREATESTRUCTA& cs) {
    if (!CMDIFrameWnd::PreCreateWindow(cs))
        return false;
    // The style replaces whatever the base set rather than being combined with it.
    cs.style = WS_MAXIMIZE | WS_OVERLAPPEDWINDOW;
    return true;
}

int CMainFrame::OnCreate(CREATESTRUCTA* cs) {
    if (CMDIFrameWnd::OnCreate(cs) == -1)
        return -1;
    DragAcceptFiles(m_hWnd, TRUE);

    // The common control classes are initialized here, before the toolbar, rebar and status bar
    // are created.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES | ICC_COOL_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TOOLTIPS, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                            kToolBarId) ||
        !m_toolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    // A toolbar without the places of its controls still serves.
    m_toolBar.CreateControls();

    // The toolbar must already exist at this point, because AddBar places it in the rebar's band.
    if (!m_reBar.Create(this, RBS_BANDBORDERS, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                        kReBarId) ||
        !m_reBar.AddBar(&m_toolBar, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP))
        return -1;
    AddControlBar(&m_reBar, true);
    // Runs after the band exists so that the band's size can follow the toolbar.
    UpdateToolbarForFrame();

    if (!m_statusBar.Create(this, WS_CHILD | WS_VISIBLE, kStatusBarId) ||
        !m_statusBar.SetIndicators(kIndicators, static_cast<int>(sizeof(kIndicators) / sizeof(kIndicators[0]))))
        return -1;
    m_statusBar.SetOwnerDrawPanes();
    AddControlBar(&m_statusBar, false);
    SetStatusBar(&m_statusBar);
    SetMessageText(IDS_IDLE_MESSAGE);

    if (!CreateToolBoxes())
        return -1;
    if (m_menuBarLogoEnabled)
        CreateMenuBarLogo();

    // The visibility flags are set to 1 only once all bars exist; the view commands then toggle
    // them.
    m_toolbarVisible = 1;
    m_statusBarVisible = 1;
    RecalcLayout();
    return 0;
}

bool CMainFrame::CreateMenuBarLogo() {
    return m_menuBarLogo.Create(m_hWnd, GetResourceModule(), IDB_MENUBAR_LOGO, 66, 17, false, false);
}

// A null ui means the command should run; a non-null ui asks for the command's state.
bool CMainFrame::OnCmdMsg(UINT id, CCmdUI* ui) {
    switch (id) {
    case ID_VIEW_TOOLBAR:
        return DispatchCommand(this, ui, &CMainFrame::OnViewToolbar, &CMainFrame::OnUpdateViewToolbar);
    case ID_VIEW_STATUS_BAR:
        return DispatchCommand(this, ui, &CMainFrame::OnViewStatusBar, &CMainFrame::OnUpdateViewStatusBar);
    case ID_LAST_FILTER:
        return DispatchCommand(this, ui, &CMainFrame::OnLastFilter, &CMainFrame::OnUpdateLastFilter);
    case ID_TEST_TOOLS:
        return DispatchCommand(this, ui, &CMainFrame::OnTestTools);
    case ID_CAPTURE_SCREEN:
        return DispatchCommand(this, ui, &CMainFrame::OnCaptureScreen);
    case ID_CAPTURE_WINDOW:
        return DispatchCommand(this, ui, &CMainFrame::OnCaptureWindow);
    case ID_CAPTURE_REGION:
        return DispatchCommand(this, ui, &CMainFrame::OnCaptureRegion);
    case ID_CAPTURE_FIXED_REGION:
        return DispatchCommand(this, ui, &CMainFrame::OnCaptureFixedRegion);
    case ID_GRID:
        // The grid command only has its state given here. Running it returns false without
        // reaching the tool boxes or the base.
        if (!ui)
            return false;
        OnUpdateGrid(ui);
        return true;
    default:
        // Ids this frame does not handle go to the tool boxes first, then to the base frame.
        if (OnToolBoxCmdMsg(id, ui))
            return true;
        return CMDIFrameWnd::OnCmdMsg(id, ui);
    }
}

void CMainFrame::OnViewToolbar() {
    m_toolbarVisible = m_toolbarVisible ? 0 : 1;
    // The rebar is hidden rather than the toolbar, since the toolbar lives in the rebar's band.
    if (m_reBar.m_hWnd)
        ShowWindow(m_reBar.m_hWnd, m_toolbarVisible ? SW_SHOWNOACTIVATE : SW_HIDE);
    RecalcLayout();
    // The client area has changed, so the colour box in the dialog bar is stretched again.
    LayoutDialogBar();
}

void CMainFrame::OnViewStatusBar() {
    m_statusBarVisible = m_statusBarVisible ? 0 : 1;
    if (m_statusBar.m_hWnd)
        ShowWindow(m_statusBar.m_hWnd, m_statusBarVisible ? SW_SHOWNOACTIVATE : SW_HIDE);
    RecalcLayout();
    LayoutDialogBar();
}

bool CMainFrame::CreateBoxControlsInDialogBar() {
    if (!m_dialogBar.m_hWnd || !m_drawToolsWnd || !m_colorBoxWnd)
        return false;
    // Heights come from the window rects taken before reparenting. The tools fill the top of the
    // bar and the colour box sits right below them at toolsHeight, both as wide as the bar.
    RECT bar = {}, tools = {}, colors = {};
    GetClientRect(m_dialogBar.m_hWnd, &bar);
    GetWindowRect(m_drawToolsWnd, &tools);
    GetWindowRect(m_colorBoxWnd, &colors);
    const int toolsHeight = tools.bottom - tools.top;
    SetParent(m_drawToolsWnd, m_dialogBar.m_hWnd);
    SetParent(m_colorBoxWnd, m_dialogBar.m_hWnd);
    SetWindowPos(m_drawToolsWnd, nullptr, 0, 0, bar.right, toolsHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(m_colorBoxWnd, nullptr, 0, toolsHeight, bar.right, colors.bottom - colors.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    LayoutDialogBar();
    return true;
}

void CMainFrame::LayoutDialogBar() {
    // Does nothing until the colour box has been moved into the dialog bar, so WM_SIZE calls
    // before that are ignored.
    if (!m_dialogBar.m_hWnd || !m_colorBoxWnd || GetParent(m_colorBoxWnd) != m_dialogBar.m_hWnd)
        return;
    RECT bar = {}, box = {};
    GetClientRect(m_dialogBar.m_hWnd, &bar);
    GetWindowRect(m_colorBoxWnd, &box);
    // Converts the box's screen rectangle into the bar's client coordinates.
    MapWindowPoints(nullptr, m_dialogBar.m_hWnd, reinterpret_cast<POINT*>(&box), 2);
    // Stretches the box to 2 pixels above the bar's bottom but never gives it a negative height. A
    // bar bottom of 400 with a box top of 150 gives a height of 248; a bar bottom of 100 gives a
    // height of 0.
    const int bottom = std::max(box.top, bar.bottom - 2);
    SetWindowPos(m_colorBoxWnd, nullptr, 0, 0, box.right - box.left, bottom - box.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The strip the box left shows the bar again.
    RECT strip = {box.left, bottom, box.right, bar.bottom};
    InvalidateRect(m_dialogBar.m_hWnd, &strip, TRUE);
}

void CMainFrame::OnUpdateViewToolbar(CCmdUI* ui) {
    ui->SetCheck(m_toolbarVisible);
}

void CMainFrame::OnUpdateViewStatusBar(CCmdUI* ui) {
    ui->SetCheck(m_statusBarVisible);
}

void CMainFrame::OnTestTools() {
    CTestToolsDlg dialog(m_hWnd);
    dialog.DoModal();
}

void CMainFrame::OnLastFilter() {
    const UINT command = FilterCommand(m_lastFilter);
    CMDIChildWnd* child = MDIGetActive();
    if (!command || !child)
        return;
    // The filter runs only where its own command would run now.
    CTestCmdUI state;
    state.m_id = command;
    // The probe fills m_enabled from the child's update handler. Only when the child handles the
    // command and enables it is the command sent again with a null ui, which runs it.
    if (child->OnCmdMsg(command, &state) && state.m_enabled)
        child->OnCmdMsg(command, nullptr);
}

void CMainFrame::OnUpdateLastFilter(CCmdUI* ui) {
    CMDIChildWnd* child = MDIGetActive();
    // With no active child, the ui is left as it is.
    if (!child)
        return;
    const UINT command = FilterCommand(m_lastFilter);
    if (!command) {
        ui->Enable(false);
        return;
    }
    CTestCmdUI state;
    state.m_id = command;
    const bool handled = child->OnCmdMsg(command, &state);
    ui->Enable(handled && state.m_enabled);
}

void CMainFrame::OnUpdateGrid(CCmdUI* ui) {
    // Only the case with no active child is set here; with a child, the item keeps its state.
    if (!MDIGetActive()) {
        ui->Enable(false);
        ui->SetCheck(0);
    }
}

bool CMainFrame::PreTranslateMessage(MSG* msg) {
    // Ctrl+F repeats the last filter whatever the Shift state.
    if (msg->message == WM_KEYDOWN && msg->wParam == 'F' && (GetKeyState(VK_CONTROL) & 0x8000)) {
        // Only the Control key is checked, and the key press is swallowed even when no filter
        // runs.
        OnLastFilter();
        return true;
    }
    return CMDIFrameWnd::PreTranslateMessage(msg);
}

void CMainFrame::UpdateToolbarForFrame() {
    if (!m_toolBar.m_hWnd)
        return;
    // With no image frame active (or another frame) the toolbar is a bitmap's.
    CChildFrame* frame = dynamic_cast<CChildFrame*>(MDIGetActive());
    if (!frame || !frame->GetView().GetEditorWnd()) {
        ShowToolbarForKind(0, nullptr);
        return;
    }
    ShowToolbarForKind(frame->GetImageType(), frame->GetView().GetEditorWnd());
    frame->UpdateHotSpotPane(true, true);
}

void CMainFrame::ShowToolbarForKind(int kind, HWND editor) {
    const HWND toolbar = m_toolBar.m_hWnd;
    if (!toolbar)
        return;
    // Kinds 1 and 2 show the format buttons and combo, kind 2 also shows the cursor buttons and
    // the format button, and kind 0 shows neither set.
    const bool formats = kind == 1 || kind == 2;
    for (UINT id : kIconAndCursorButtons)
        SetButtonShown(toolbar, id, formats);
    m_toolBar.ShowFormatCombo(formats);
    // The combo is refilled from the editor only when it is shown.
    if (formats)
        RefillFormatCombo(editor);
    for (UINT id : kCursorButtons)
        SetButtonShown(toolbar, id, kind == 2);
    m_toolBar.ShowFormatButton(kind == 2);
    for (UINT id : kHiddenButtons)
        SetButtonShown(toolbar, id, false);
    // The band follows the toolbar's width.
    if (m_reBar.m_hWnd) {
        const SIZE size = m_toolBar.GetMaxSize();
        REBARBANDINFOA band = {};
        band.cbSize = sizeof(band);
        // Band 0's minimum child size and width are set to the toolbar's maximum size, so the band
        // matches the buttons now shown.
        band.fMask = RBBIM_CHILDSIZE | RBBIM_SIZE;
        band.cxMinChild = size.cx;
        band.cyMinChild = size.cy;
        band.cx = size.cx;
        SendMessageA(m_reBar.m_hWnd, RB_SETBANDINFOA, 0, reinterpret_cast<LPARAM>(&band));
    }
}

void CMainFrame::RefillFormatCombo(HWND editor) {
    // The combo is emptied first so that the fill does not add to the old entries.
    if (const HWND combo = m_toolBar.GetComboWnd())
        SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    m_toolBar.FillFormatCombo(editor);
}

CStatusInfo* CMainFrame::GetStatusInfo() {
    return m_statusBar.m_hWnd ? m_statusBar.GetInfo() : nullptr;
}

void CMainFrame::SetStatusInfo(const CStatusInfo* info, bool zoom, bool size, bool position, bool titleAndType,
                               bool format, bool count) {
    if (info && m_statusBar.m_hWnd)
        m_statusBar.UpdateInfo(info, zoom, size, position, titleAndType, format, count);
}

void CMainFrame::ResetStatusInfo() {
    if (m_statusBar.m_hWnd)
        m_statusBar.ResetInfo();
}

CFormatSelection* CMainFrame::GetFormatSelection() {
    return m_toolBar.m_hWnd ? m_toolBar.GetSelectionPtr() : nullptr;
}

void CMainFrame::SetFormatSelection(const CFormatSelection* selection, bool selectIndex, bool setCaption) {
    if (selection && m_toolBar.m_hWnd)
        m_toolBar.SetFormatSelection(selection, selectIndex, setCaption);
}

std::string CMainFrame::GetSwatchFilePath(bool toWrite) {
    // The chosen path is stored in m_swatchFile, and a copy of it is returned.
    m_swatchFile = toWrite ? CEditorApp::GetSwatchFileToWrite() : CEditorApp::GetSwatchFile();
    return m_swatchFile;
}

bool CMainFrame::OnNotify(NMHDR* header, LRESULT* result) {
    // The tool boxes see every notification first, whatever happens afterwards.
    OnToolBoxNotify(header);
    // A drop-down from any toolbar opens the new-image menu.
    if (header->code == static_cast<UINT>(TBN_DROPDOWN)) {
        ShowNewMenu(reinterpret_cast<const NMTOOLBARA*>(header));
        *result = TBDDRET_DEFAULT;
        return true;
    }
    // The format combo box's confirmed selection goes to the active frame, which selects that format.
    if (header->code == CBN_SELENDOK) {
        if (CMDIChildWnd* child = MDIGetActive())
            SendMessageA(child->m_hWnd, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
    }
    // Forwarded combo notifications still reach the base frame as well.
    return CMDIFrameWnd::OnNotify(header, result);
}

void CMainFrame::ShowNewMenu(const NMTOOLBARA* info) {
    // The menu is loaded on each drop-down and destroyed once TrackPopupMenuEx returns after the
    // menu closes.
    const HMENU menu = LoadMenuA(GetResourceModule(), MAKEINTRESOURCEA(IDR_NEWMENU));
    if (!menu)
        return;
    const HMENU popup = GetSubMenu(menu, 0);
    RECT button = {};
    if (popup && SendMessageA(info->hdr.hwndFrom, TB_GETRECT, info->iItem, reinterpret_cast<LPARAM>(&button))) {
        SetMenuDefaultItem(popup, ID_FILE_NEW_BITMAP, FALSE);
        // With TPM_RIGHTALIGN, the menu's right edge sits at the button's left edge, one pixel
        // below the button. The chosen item arrives at this frame as a command.
        POINT at = {button.left, button.bottom + 1};
        ClientToScreen(info->hdr.hwndFrom, &at);
        TrackPopupMenuEx(popup, TPM_RIGHTALIGN | TPM_RIGHTBUTTON, at.x, at.y, m_hWnd, nullptr);
    }
    DestroyMenu(menu);
}

void CMainFrame::OnDropFiles(HDROP drop) {
    // Passing 0xFFFFFFFF as the index asks for the number of dropped files; only the last file is
    // opened.
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    if (count > 0) {
        char path[MAX_PATH] = {};
        if (DragQueryFileA(drop, count - 1, path, sizeof(path)) > 0) {
            if (CEditorApp* app = GetEditorApp())
                app->OpenDocumentFile(path);
        }
    }
    // The drop handle is released in every case, including when nothing was opened.
    DragFinish(drop);
}

bool CMainFrame::CloseFramesForExit() {
    // The boxes' layout and the swatches are kept even when a child stays open.
    SaveToolBoxesOnClose();
    CEditorApp* app = GetEditorApp();
    // With no application object, the frame is allowed to close.
    return !app || app->CloseAllFrames();
}

void CMainFrame::OnClose() {
    // A child that stays open (its image was not given up) keeps the main frame open too.
    if (CloseFramesForExit())
        CMDIFrameWnd::OnClose();
}

bool CMainFrame::OnQueryEndSession() {
    // Only asked: each modified image, last opened first, is saved or given up, as when the window closes,
    // but nothing closes before the session really ends; a Cancel or a save that does not happen refuses.
    CEditorApp* app = GetEditorApp();
    return !app || app->SaveModifiedFrames();
}

void CMainFrame::OnEndSession() {
    // Written as when the window closes; the windows go after, without asking again.
    SaveToolBoxesOnClose();
}

void CMainFrame::RepaintStatusPanes() {
    if (m_statusBar.m_hWnd)
        InvalidateRect(m_statusBar.m_hWnd, nullptr, TRUE);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE: {
        // The base handles the size first, so the frame's layout is settled before the dialog bar
        // is stretched to fit it.
        const LRESULT result = CMDIFrameWnd::WindowProc(message, wParam, lParam);
        LayoutDialogBar();
        RepaintStatusPanes();
        return result;
    }
    case WM_ACTIVATEAPP:
        // The status panes are repainted only when the application becomes active.
        if (wParam)
            RepaintStatusPanes();
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // Only the status bar's owner-drawn panes are drawn here; every other item goes to the
        // base.
        if (item && m_statusBar.m_hWnd && item->hwndItem == m_statusBar.m_hWnd && m_statusBar.DrawItem(item))
            return TRUE;
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    }
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_NCPAINT:
    case WM_NCACTIVATE: {
        // The logo is painted after the default non-client painting so that the default painting
        // does not cover it.
        const LRESULT result = CMDIFrameWnd::WindowProc(message, wParam, lParam);
        m_menuBarLogo.Paint();
        return result;
    }
    case WM_NCMOUSEMOVE:
        m_menuBarLogo.OnNcMouseMove(static_cast<UINT>(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    case WM_NCMOUSELEAVE:
        m_menuBarLogo.OnNcMouseMove(HTNOWHERE, {});
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    case WM_NCLBUTTONDOWN:
        // A click that the logo takes does not reach the base.
        if (m_menuBarLogo.OnNcLButtonDown({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
            return 0;
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    case WM_SETCURSOR:
        // The logo may set the cursor only over the frame's own menu area.
        if (reinterpret_cast<HWND>(wParam) == m_hWnd && LOWORD(lParam) == HTMENU && m_menuBarLogo.OnSetCursor())
            return TRUE;
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    case WM_NCDESTROY: {
        CEditorApp* app = GetEditorApp();
        // Clears the application's main window handle only if it still refers to this frame.
        if (app && app->m_mainWindow == m_hWnd)
            app->m_mainWindow = nullptr;
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    }
    default:
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    }
}
