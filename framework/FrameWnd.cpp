/*
 * Frame windows that take their title, menu, accelerators and icons from one resource id. They
 * route each command and its enable and check state first through the frame and then through the
 * application, and they lay out top and bottom bars, dock columns and the content area on each
 * resize. Commands from menus, accelerators and toolbar buttons are queried with a CTestCmdUI and
 * run only while still enabled. Docking moves a bar between a dock column and a floating
 * CMiniDockFrameWnd by reparenting it. The MDI frame puts the active child first in the command
 * route and key handling and places its client in what the layout leaves; children swap the
 * frame's menu as they are activated.
 */
#include "framework/FrameWnd.h"

#include "framework/ControlBars.h"
#include "framework/WinApp.h"

#include <commctrl.h>

#include <algorithm>

namespace {

// Window class names, registered once each by RegisterClassOnce or RegisterPlainClassOnce.
const char kFrameClass[] = "LumadrelFrame";
const char kChildClass[] = "LumadrelChildFrame";
const char kPlainChildClass[] = "LumadrelPlainChildFrame";

// A text for a tooltip request, ANSI or wide.
void FillTip(NMHDR* header, const std::string& text) {
    // The ANSI reply only points at the text, so the text must outlive the notification (see
    // m_tipText); the wide reply copies into the record's fixed buffer.
    if (header->code == TTN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
        info->lpszText = const_cast<char*>(text.c_str());
        info->hinst = nullptr;
    } else {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, info->szText, ARRAYSIZE(info->szText));
        // The last character is forced to null, so a text longer than the buffer still ends inside
        // it.
        info->szText[ARRAYSIZE(info->szText) - 1] = L'\0';
        info->lpszText = info->szText;
        info->hinst = nullptr;
    }
}

// The pop-up of a menu that holds the command, or null.
HMENU FindPopupWith(HMENU menu, UINT id) {
    // A null menu gives a count of 0 and a null result; only top-level pop-ups and their direct
    // items are searched.
    const int count = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        const HMENU popup = GetSubMenu(menu, i);
        if (!popup)
            continue;
        const int items = GetMenuItemCount(popup);
        for (int j = 0; j < items; ++j) {
            if (GetMenuItemID(popup, j) == id)
                return popup;
        }
    }
    return nullptr;
}

} // namespace

CFrameWnd::~CFrameWnd() {
    // The frame owns its default menu and icons; the menu is detached at WM_NCDESTROY, so the
    // window's destruction does not destroy it first.
    if (m_hMenuDefault)
        DestroyMenu(m_hMenuDefault);
    if (m_icon)
        DestroyIcon(m_icon);
    if (m_smallIcon)
        DestroyIcon(m_smallIcon);
}

bool CFrameWnd::LoadFrame(UINT resourceId, DWORD style, HWND parent) {
    const HINSTANCE module = GetFrameworkResourceModule();
    // Field 0 of the resource string, so for example "Editor\nmore" gives the title "Editor".
    m_title = GetStringField(LoadResourceString(resourceId), 0);
    // A menu set before LoadFrame is kept.
    if (!m_hMenuDefault)
        m_hMenuDefault = LoadMenuA(module, MAKEINTRESOURCEA(resourceId));
    m_hAccelTable = LoadAcceleratorsA(module, MAKEINTRESOURCEA(resourceId));
    m_icon = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(resourceId), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    m_smallIcon = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(resourceId), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));

    CREATESTRUCTA cs = {};
    cs.style = style;
    cs.x = CW_USEDEFAULT;
    cs.y = CW_USEDEFAULT;
    cs.cx = CW_USEDEFAULT;
    cs.cy = CW_USEDEFAULT;
    cs.hwndParent = parent;
    cs.hMenu = m_hMenuDefault;
    cs.lpszName = m_title.c_str();
    // The class brush is a system colour index plus one, as window classes expect.
    cs.lpszClass = RegisterClassOnce(kFrameClass, CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1),
                                     nullptr);
    // PreCreateWindow may change any field of cs; false aborts the creation.
    if (!PreCreateWindow(cs))
        return false;
    // While set, PostNcDestroy does not delete the object, so a window destroyed during a failed
    // Create leaves this object alive for the caller.
    m_creating = true;
    const bool made = Create(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                             cs.hwndParent, cs.hMenu);
    m_creating = false;
    if (!made || !m_hWnd)
        return false;
    if (m_icon)
        SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    if (m_smallIcon)
        SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
    return true;
}

bool CFrameWnd::PreCreateWindow(CREATESTRUCTA&) {
    return true;
}

int CFrameWnd::OnCreate(CREATESTRUCTA*) {
    return 0;
}

void CFrameWnd::OnClose() {
    const HWND parent = GetParent(m_hWnd);
    // An MDI child is closed through its client with WM_MDIDESTROY, so the client updates its list
    // of children and the activation.
    if (parent && (GetWindowLongA(m_hWnd, GWL_EXSTYLE) & WS_EX_MDICHILD))
        SendMessageA(parent, WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
    else
        DestroyWindow();
}

// A null ui runs the command; otherwise handlers only report its state into ui.
bool CFrameWnd::RouteCmdMsg(UINT id, CCmdUI* ui) {
    if (OnCmdMsg(id, ui))
        return true;
    CWinApp* app = GetWinApp();
    return app && app->OnCmdMsg(id, ui);
}

bool CFrameWnd::QueryCommand(UINT id, int* check) {
    CTestCmdUI state;
    state.m_id = id;
    const bool handled = RouteCmdMsg(id, &state);
    if (check)
        *check = state.m_check;
    // A command counts as available only when some handler took it and left it enabled; the check
    // state is reported either way.
    return handled && state.m_enabled;
}

bool CFrameWnd::ExecuteCommand(UINT id) {
    // A command whose state changed since its menu or button was drawn does not run.
    if (!QueryCommand(id))
        return false;
    // The second route, with a null ui, is the one that runs the command.
    return RouteCmdMsg(id, nullptr);
}

void CFrameWnd::AddControlBar(CControlBar* bar, bool top) {
    // The order of adding is the layout order: top bars stack downward from the top, and bottom
    // bars stack upward from the bottom.
    if (bar)
        m_bars.emplace_back(bar, top);
}

void CFrameWnd::ShowControlBar(CControlBar* bar, bool show) {
    if (!bar || !bar->m_hWnd)
        return;
    ShowWindow(bar->m_hWnd, show ? SW_SHOWNOACTIVATE : SW_HIDE);
    // A floating bar's own window is shown or hidden together with its floating window.
    if (bar->m_miniFrame && bar->m_miniFrame->m_hWnd) {
        if (show)
            ShowFloatingWindow(bar->m_miniFrame->m_hWnd);
        else
            ShowWindow(bar->m_miniFrame->m_hWnd, SW_HIDE);
    }
    RecalcLayout();
}

void CFrameWnd::ShowFloatingWindow(HWND floating) {
    // Raised too: shown again from the View menu it comes back above the frame, not behind it.
    SetWindowPos(floating, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CFrameWnd::ShowFloatingBar(CControlBar* bar) {
    // Only a bar whose own window is still visible has its floating window shown, so a bar the
    // user hid stays hidden.
    if (bar && bar->m_hWnd && bar->m_miniFrame && bar->m_miniFrame->m_hWnd &&
        (GetWindowLongA(bar->m_hWnd, GWL_STYLE) & WS_VISIBLE))
        ShowFloatingWindow(bar->m_miniFrame->m_hWnd);
}

void CFrameWnd::HideFloatingBar(CControlBar* bar) {
    if (bar && bar->m_miniFrame && bar->m_miniFrame->m_hWnd)
        ShowWindow(bar->m_miniFrame->m_hWnd, SW_HIDE);
}

bool CFrameWnd::EnableDocking(DWORD sides) {
    if (!m_hWnd)
        return false;
    // Only left and right columns exist, and other side bits are ignored; a failure on the right
    // leaves an already made left column in place.
    if ((sides & kBarAlignLeft) && !m_leftDockBar) {
        auto bar = std::make_unique<CDockBar>();
        if (!bar->Create(this, kBarAlignLeft))
            return false;
        m_leftDockBar = std::move(bar);
    }
    if ((sides & kBarAlignRight) && !m_rightDockBar) {
        auto bar = std::make_unique<CDockBar>();
        if (!bar->Create(this, kBarAlignRight))
            return false;
        m_rightDockBar = std::move(bar);
    }
    return true;
}

CDockBar* CFrameWnd::GetDockBar(DWORD side) const {
    if (side == kBarAlignLeft)
        return m_leftDockBar.get();
    if (side == kBarAlignRight)
        return m_rightDockBar.get();
    return nullptr;
}

bool CFrameWnd::DockControlBar(CControlBar* bar, DWORD side, const RECT* screenRect) {
    CDockBar* dock = GetDockBar(side);
    // A side the bar does not allow, or a column that was never made, refuses the dock.
    if (!bar || !bar->m_hWnd || !dock || !dock->m_hWnd || !(bar->m_dockSides & side))
        return false;
    int middle = -1;
    if (screenRect) {
        RECT wanted = *screenRect;
        MapWindowPoints(nullptr, dock->m_hWnd, reinterpret_cast<POINT*>(&wanted), 2);
        // For example, a screen rectangle from 300 to 340 that maps to 200..240 in the column
        // gives a middle of 220; a negative middle becomes 0 (first place), and no rectangle gives
        // -1 (last place).
        middle = std::max(0, static_cast<int>((wanted.top + wanted.bottom) / 2));
    }
    if (bar->m_dockBar && bar->m_dockBar != dock)
        bar->m_dockBar->Remove(bar);
    // The bar is reparented into the column before its floating window is destroyed, so it is not
    // destroyed as a child of that window; ReleaseBar keeps the dying window off the bar.
    CMiniDockFrameWnd* floating = bar->m_miniFrame;
    bar->m_miniFrame = nullptr;
    bar->m_dockFrame = this;
    // Visibility is read before reparenting so that the bar is shown again only if it was shown
    // before.
    const bool shown = (GetWindowLongA(bar->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
    SetParent(bar->m_hWnd, dock->m_hWnd);
    dock->Dock(bar, middle);
    bar->m_lastDockSide = side;
    if (floating) {
        floating->ReleaseBar();
        floating->DestroyWindow();
    }
    // The gripper comes back with the docked bar's frame.
    SetWindowPos(bar->m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (shown)
        ShowWindow(bar->m_hWnd, SW_SHOWNOACTIVATE);
    RecalcLayout();
    return true;
}

bool CFrameWnd::FloatControlBar(CControlBar* bar, POINT screen, DWORD) {
    if (!bar || !bar->m_hWnd || !m_hWnd)
        return false;
    bar->m_dockFrame = this;
    // A bar that is already floating only has its window moved.
    if (bar->m_miniFrame && bar->m_miniFrame->m_hWnd) {
        SetWindowPos(bar->m_miniFrame->m_hWnd, nullptr, screen.x, screen.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    }
    const bool shown = (GetWindowLongA(bar->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
    auto* floating = new CMiniDockFrameWnd;
    // A floating window that could not be made is deleted here, and the bar stays where it was.
    if (!floating->Create(this, bar, screen)) {
        delete floating;
        return false;
    }
    if (bar->m_dockBar) {
        // Remembered so that a later re-dock goes back to this side.
        bar->m_lastDockSide = bar->m_dockBar->GetSide();
        bar->m_dockBar->Remove(bar);
    }
    bar->m_miniFrame = floating;
    // The keyboard stays with the frame: a focus carried along into the floating window would make it the active one.
    const HWND focus = GetFocus();
    if (focus && (focus == bar->m_hWnd || IsChild(bar->m_hWnd, focus)))
        SetFocus(m_hWnd);
    SetParent(bar->m_hWnd, floating->m_hWnd);
    // No gripper in the floating window: its caption takes that part.
    SetWindowPos(bar->m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE | SWP_FRAMECHANGED);
    // Fitted after the frame change so that the size of the gripperless bar is used.
    floating->FitBar();
    if (shown)
        ShowFloatingWindow(floating->m_hWnd);
    RecalcLayout();
    return true;
}

// For example, an 800x600 client with a 28-pixel top toolbar and a 20-pixel status bar keeps rows
// 28..580; a 120-wide left column then takes x 0..120, and the contents get x 120..800.
void CFrameWnd::RecalcLayout() {
    if (!m_hWnd)
        return;
    RECT client;
    GetClientRect(m_hWnd, &client);
    const int width = client.right - client.left;
    for (const auto& entry : m_bars) {
        CControlBar* bar = entry.first;
        if (!bar->m_hWnd || !bar->IsVisible())
            continue;
        const int height = bar->CalcHeight(width);
        if (entry.second) {
            MoveWindow(bar->m_hWnd, client.left, client.top, width, height, TRUE);
            client.top += height;
        } else {
            MoveWindow(bar->m_hWnd, client.left, client.bottom - height, width, height, TRUE);
            client.bottom -= height;
        }
    }
    // Bars taller than the client would otherwise leave a negative height for the columns and
    // contents.
    if (client.bottom < client.top)
        client.bottom = client.top;
    // The dock bars take their columns of what the top and bottom bars left.
    for (CDockBar* dock : {m_leftDockBar.get(), m_rightDockBar.get()}) {
        if (!dock || !dock->m_hWnd)
            continue;
        int dockWidth = dock->CalcWidth();
        if (dockWidth > client.right - client.left)
            dockWidth = client.right - client.left;
        // An empty column is hidden and takes no width.
        if (dockWidth <= 0) {
            ShowWindow(dock->m_hWnd, SW_HIDE);
            continue;
        }
        const int x = dock == m_leftDockBar.get() ? client.left : client.right - dockWidth;
        MoveWindow(dock->m_hWnd, x, client.top, dockWidth, client.bottom - client.top, TRUE);
        ShowWindow(dock->m_hWnd, SW_SHOWNOACTIVATE);
        dock->LayoutBars();
        if (dock == m_leftDockBar.get())
            client.left += dockWidth;
        else
            client.right -= dockWidth;
    }
    // The base class leaves the remainder empty; the MDI frame puts its client window there.
    PlaceContents(client);
}

void CFrameWnd::PlaceContents(const RECT&) {}

void CFrameWnd::SetMessageText(const char* text) {
    // Nothing is shown unless the status bar is a CStatusBar; pane 0 is its message pane.
    if (auto* status = dynamic_cast<CStatusBar*>(m_statusBar))
        status->SetPaneText(0, text);
}

void CFrameWnd::SetMessageText(UINT id) {
    // Prompts use field 0 of the command's string, while tooltips use field 1.
    SetMessageText(GetStringField(LoadResourceString(id), 0).c_str());
}

void CFrameWnd::OnIdleUpdateCmdUI() {
    for (const auto& entry : m_bars) {
        // Only visible bars are updated.
        if (entry.first->m_hWnd && entry.first->IsVisible())
            entry.first->OnUpdateCmdUI(this);
    }
}

void CFrameWnd::UpdateMenuPopup(HMENU popup) {
    CMenuCmdUI ui;
    ui.m_menu = popup;
    ui.m_indexMax = static_cast<UINT>(GetMenuItemCount(popup));
    for (ui.m_index = 0; ui.m_index < ui.m_indexMax; ++ui.m_index) {
        const UINT id = GetMenuItemID(popup, static_cast<int>(ui.m_index));
        // Separators, pop-ups and the client window's list of children are not commands of ours.
        if (id == 0 || id == static_cast<UINT>(-1) || id >= kFirstMDIChildId)
            continue;
        ui.m_id = id;
        // A command that no handler takes is greyed out.
        if (!RouteCmdMsg(id, &ui))
            ui.Enable(false);
    }
}

bool CFrameWnd::PreTranslateMessage(MSG* msg) {
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable && m_hWnd)
        return TranslateAcceleratorA(m_hWnd, m_hAccelTable, msg) != 0;
    return false;
}

bool CFrameWnd::OnNotify(NMHDR* header, LRESULT*) {
    if (header->code == TTN_GETDISPINFOA || header->code == TTN_GETDISPINFOW) {
        // Toolbar tips: the second field of the command's string.
        m_tipText = GetStringField(LoadResourceString(static_cast<UINT>(header->idFrom)), 1);
        FillTip(header, m_tipText);
        return true;
    }
    if (header->code == TBN_HOTITEMCHANGE) {
        const auto* hot = reinterpret_cast<NMTBHOTITEM*>(header);
        if (hot->dwFlags & HICF_LEAVING)
            SetMessageText(IDS_IDLE_MESSAGE);
        else
            SetMessageText(static_cast<UINT>(hot->idNew));
        // False leads to DefWindowProc's reply of 0, which lets the toolbar move its hot item.
        return false;
    }
    return false;
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnCreate(reinterpret_cast<CREATESTRUCTA*>(lParam));
    case WM_SIZE:
        // A minimized frame has no client area to lay out.
        if (wParam != SIZE_MINIMIZED)
            RecalcLayout();
        // DefWindowProc is virtual, so the MDI frame's version decides how WM_SIZE is finished.
        return DefWindowProc(message, wParam, lParam);
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_QUERYENDSESSION:
        return OnQueryEndSession() ? TRUE : FALSE;
    case WM_ENDSESSION: {
        // The process may be ended without a message loop once this returns: the exit's writes come now.
        CWinApp* app = GetWinApp();
        // A non-zero wParam means the session really ends; only the application's main frame does
        // the exit work.
        if (wParam && app && app->m_pMainWnd == this) {
            OnEndSession();
            // A modal dialog running over the windows keeps them: its caller returns into them, and the
            // process ends with them. Otherwise they go now (and `this` with them).
            if (IsWindowEnabled(m_hWnd))
                DestroyWindow();
            app->FinishRun();
        }
        return 0;
    }
    case WM_COMMAND: {
        const UINT code = HIWORD(wParam);
        const HWND control = reinterpret_cast<HWND>(lParam);
        // Menus (code 0), accelerators (1) and toolbar buttons carry commands; other controls notify.
        bool command = !control && (code == 0 || code == 1);
        // Toolbar buttons arrive as BN_CLICKED from the toolbar, and the class name tells them
        // apart from the clicks of other buttons.
        if (control && code == BN_CLICKED) {
            char name[64] = {};
            GetClassNameA(control, name, sizeof(name));
            command = lstrcmpiA(name, TOOLBARCLASSNAMEA) == 0;
        }
        const UINT id = LOWORD(wParam);
        // Ids from kFirstMDIChildId on belong to the client's list of children and go to default
        // handling.
        if (command && id < kFirstMDIChildId) {
            CTestCmdUI state;
            state.m_id = id;
            // A command no handler takes goes to default handling; a handled but disabled command
            // is swallowed.
            if (RouteCmdMsg(id, &state)) {
                // A command whose state changed since its menu or button was drawn does not run.
                if (state.m_enabled)
                    RouteCmdMsg(id, nullptr);
                return 0;
            }
        }
        return DefWindowProc(message, wParam, lParam);
    }
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (OnNotify(reinterpret_cast<NMHDR*>(lParam), &result))
            return result;
        return DefWindowProc(message, wParam, lParam);
    }
    case WM_INITMENUPOPUP:
        // Default handling runs first, so the frame's enable states are applied last; a non-zero
        // HIWORD is the window menu, which is left alone.
        DefWindowProc(message, wParam, lParam);
        if (!HIWORD(lParam))
            UpdateMenuPopup(reinterpret_cast<HMENU>(wParam));
        return 0;
    case WM_MENUSELECT: {
        const UINT flags = HIWORD(wParam);
        // 0xFFFF flags with no menu mean the menu closed; pop-up and separator entries clear the
        // prompt.
        if (flags == 0xFFFF && !lParam)
            SetMessageText(IDS_IDLE_MESSAGE);
        else if (!(flags & (MF_POPUP | MF_SEPARATOR)))
            SetMessageText(static_cast<UINT>(LOWORD(wParam)));
        else
            SetMessageText("");
        return DefWindowProc(message, wParam, lParam);
    }
    case WM_EXITMENULOOP:
        SetMessageText(IDS_IDLE_MESSAGE);
        return DefWindowProc(message, wParam, lParam);
    case WM_NCDESTROY: {
        // The system would destroy the menu shown now, which may be a child frame's shared one; each
        // menu is destroyed by its owner instead.
        if (!(GetWindowLongA(m_hWnd, GWL_STYLE) & WS_CHILD) && GetMenu(m_hWnd))
            SetMenu(m_hWnd, nullptr);
        CWinApp* app = GetWinApp();
        // The main frame clears the application's pointer and ends the message loop.
        if (app && app->m_pMainWnd == this) {
            app->m_pMainWnd = nullptr;
            PostQuitMessage(0);
        }
        return DefWindowProc(message, wParam, lParam);
    }
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}

void CFrameWnd::PostNcDestroy() {
    // The frame deletes itself once its window is gone, so a frame that has a window must live on
    // the heap.
    if (!m_creating)
        delete this;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const {
    if (!m_hWndMDIClient)
        return nullptr;
    const HWND active = reinterpret_cast<HWND>(SendMessageA(m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0));
    // Null when no child is active or the active child is not a CMDIChildWnd.
    return dynamic_cast<CMDIChildWnd*>(FromHandle(active));
}

bool CMDIFrameWnd::RouteCmdMsg(UINT id, CCmdUI* ui) {
    // The active child (and what it routes to) comes before the frame and the application.
    if (CMDIChildWnd* child = MDIGetActive()) {
        if (child->OnCmdMsg(id, ui))
            return true;
    }
    return CFrameWnd::RouteCmdMsg(id, ui);
}

bool CMDIFrameWnd::OnCmdMsg(UINT id, CCmdUI* ui) {
    switch (id) {
    case ID_WINDOW_CASCADE:
        return DispatchCommand(this, ui, &CMDIFrameWnd::OnWindowCascade, &CMDIFrameWnd::OnUpdateWindowArrange);
    case ID_WINDOW_TILE_HORZ:
        return DispatchCommand(this, ui, &CMDIFrameWnd::OnWindowTile, &CMDIFrameWnd::OnUpdateWindowArrange);
    default:
        return CFrameWnd::OnCmdMsg(id, ui);
    }
}

void CMDIFrameWnd::OnWindowCascade() {
    SendMessageA(m_hWndMDIClient, WM_MDICASCADE, 0, 0);
}

void CMDIFrameWnd::OnWindowTile() {
    SendMessageA(m_hWndMDIClient, WM_MDITILE, MDITILE_HORIZONTAL, 0);
}

// Both arrange commands are enabled only while a child exists.
void CMDIFrameWnd::OnUpdateWindowArrange(CCmdUI* ui) {
    ui->Enable(MDIGetActive() != nullptr);
}

void CMDIFrameWnd::OnIdleUpdateCmdUI() {
    CFrameWnd::OnIdleUpdateCmdUI();
    // A child frame with bars of its own (a search frame) has them updated while it is active.
    if (CMDIChildWnd* child = MDIGetActive())
        child->OnIdleUpdateCmdUI();
    // The title is refreshed on every idle pass.
    OnUpdateFrameTitle();
}

void CMDIFrameWnd::OnUpdateFrameTitle() {
    if (!m_hWnd)
        return;
    std::string title = m_title;
    const CMDIChildWnd* child = MDIGetActive();
    // A maximized child's title is left out, because the system's frame procedure already shows it
    // in the caption.
    if (child && !(GetWindowLongA(child->m_hWnd, GWL_STYLE) & WS_MAXIMIZE)) {
        char text[256] = {};
        GetWindowTextA(child->m_hWnd, text, sizeof(text));
        if (text[0])
            title += std::string(" - ") + text;
    }
    // Set only on a change, so idle passes do not redraw the caption.
    if (title != m_shownTitle) {
        m_shownTitle = title;
        SetWindowTextA(m_hWnd, title.c_str());
    }
}

bool CMDIFrameWnd::PreTranslateMessage(MSG* msg) {
    // The active child has the first turn at keys, also at those typed in the frame's own bars and floating
    // boxes; a key of the child's own windows already passed it on the way up.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
        CMDIChildWnd* child = MDIGetActive();
        if (child && child->m_hWnd && msg->hwnd != child->m_hWnd && !IsChild(child->m_hWnd, msg->hwnd) &&
            child->PreTranslateMessage(msg))
            return true;
    }
    // Handles the client's own keys for closing and switching children.
    if (m_hWndMDIClient && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) &&
        TranslateMDISysAccel(m_hWndMDIClient, msg))
        return true;
    return CFrameWnd::PreTranslateMessage(msg);
}

int CMDIFrameWnd::OnCreate(CREATESTRUCTA* cs) {
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    CLIENTCREATESTRUCT ccs = {};
    // The Window menu is the top-level pop-up holding ID_WINDOW_CASCADE, and the client lists its
    // children there; null when the menu has no such pop-up.
    ccs.hWindowMenu = FindPopupWith(GetMenu(m_hWnd), ID_WINDOW_CASCADE);
    // Child ids start here, which is why command routing leaves ids from this value on to the
    // system.
    ccs.idFirstChild = kFirstMDIChildId;
    m_hWndMDIClient = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                                      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VSCROLL |
                                          WS_HSCROLL,
                                      0, 0, 0, 0, m_hWnd, nullptr, GetModuleHandleA(nullptr), &ccs);
    // -1 makes the window creation fail.
    return m_hWndMDIClient ? 0 : -1;
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The client window is placed by RecalcLayout, not by the system's frame procedure.
    if (message == WM_SIZE)
        return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
    // The frame procedure needs the client window for its own MDI handling.
    return DefFrameProcA(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

void CMDIFrameWnd::PlaceContents(const RECT& rect) {
    if (m_hWndMDIClient)
        MoveWindow(m_hWndMDIClient, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

namespace {

// The system's place for a new child counts every child ever made, so after all are closed the next ones
// start far down the cascade and hang off the client: the cascade here counts the children there now.
RECT NextCascadePlace(HWND client) {
    RECT area = {};
    GetClientRect(client, &area);
    const int spacing = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) - 1;
    // A client shorter than three steps gets the system's default place.
    if (spacing <= 0 || area.bottom < 3 * spacing)
        return {CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
    int count = 0;
    for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE)
            ++count;
    }
    // For example, with a spacing of 26 and an 800x600 client, stagger is 600 / 78 = 7; the fourth
    // window (count 3) sits at 78,78 and is 618x418, and the size keeps even the last step (7 x
    // 26) inside the client.
    const int stagger = area.bottom / (3 * spacing);
    const int offset = spacing * (count % (stagger + 1));
    return {offset, offset, area.right - stagger * spacing, area.bottom - stagger * spacing};
}

} // namespace

bool CMDIChildWnd::Create(const char* title, DWORD style, CMDIFrameWnd* parent, HMENU sharedMenu) {
    if (!parent || !parent->m_hWndMDIClient)
        return false;
    m_mdiFrame = parent;
    m_hMenuShared = sharedMenu;
    m_title = title ? title : "";
    // Left, top, width and height.
    const RECT place = NextCascadePlace(parent->m_hWndMDIClient);
    CREATESTRUCTA cs = {};
    cs.dwExStyle = WS_EX_MDICHILD | WS_EX_CLIENTEDGE;
    cs.lpszClass =
        RegisterClassOnce(kChildClass, CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr);
    cs.lpszName = m_title.c_str();
    // An MDI child is always a child window, whatever style the caller passes.
    cs.style = style | WS_CHILD;
    cs.x = place.left;
    cs.y = place.top;
    cs.cx = place.right;
    cs.cy = place.bottom;
    cs.hwndParent = parent->m_hWndMDIClient;
    if (!PreCreateWindow(cs))
        return false;
    // Guards PostNcDestroy during Create, as in LoadFrame.
    m_creating = true;
    const bool made = CWnd::Create(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                                   cs.hwndParent, nullptr);
    m_creating = false;
    return made && m_hWnd;
}

CPlainChildFrame::~CPlainChildFrame() {
    if (m_frameIcon)
        DestroyIcon(m_frameIcon);
}

bool CPlainChildFrame::PreCreateWindow(CREATESTRUCTA& cs) {
    if (!CMDIChildWnd::PreCreateWindow(cs))
        return false;
    // The plain frame has no sunken client edge and uses a class of its own.
    cs.dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
    cs.lpszClass = RegisterPlainClassOnce(kPlainChildClass);
    return true;
}

bool CPlainChildFrame::SetFrameIcon(HINSTANCE module, UINT id) {
    const HICON icon =
        static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    if (!icon)
        return false;
    SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    // The old icon is destroyed only after the window holds the new one.
    if (m_frameIcon)
        DestroyIcon(m_frameIcon);
    m_frameIcon = icon;
    return true;
}

void CMDIChildWnd::MDIActivate() {
    if (m_hWnd && m_mdiFrame)
        SendMessageA(m_mdiFrame->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

LRESULT CMDIChildWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MDIACTIVATE && m_mdiFrame) {
        // lParam names the child being activated. This child gets its shared menu when it is the
        // one activated; when it is deactivated with no next child, the frame's default menu
        // returns; when a next child exists, that child sets its own menu.
        const bool activating = reinterpret_cast<HWND>(lParam) == m_hWnd;
        const bool nextChild = lParam != 0;
        HMENU menu = nullptr;
        if (activating)
            menu = m_hMenuShared;
        else if (!nextChild)
            menu = m_mdiFrame->m_hMenuDefault;
        if (menu) {
            // The Window pop-up of the new menu becomes the place where the client lists its
            // children.
            SendMessageA(m_mdiFrame->m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(menu),
                         reinterpret_cast<LPARAM>(FindPopupWith(menu, ID_WINDOW_CASCADE)));
            // A Window menu taken on late does not list the children made before it.
            SendMessageA(m_mdiFrame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
            DrawMenuBar(m_mdiFrame->m_hWnd);
        }
        return DefWindowProc(message, wParam, lParam);
    }
    if (message == WM_SETTEXT && m_mdiFrame) {
        // The Window menu lists the children by title: a new title shows there at once.
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        // The default handling sets the title first, and the refresh then lists the new title.
        SendMessageA(m_mdiFrame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
        return result;
    }
    // Commands sent to the child itself (its pop-up menus, its controls) take the child's route, and so do the
    // updates of its own pop-up menus; the prompts of menu items are the main frame's to show.
    if (message == WM_MENUSELECT)
        return DefWindowProc(message, wParam, lParam);
    // Such a pop-up opens on a click, before the idle time has brought the main frame's bars up to date.
    if (message == WM_INITMENUPOPUP && !HIWORD(lParam) && m_mdiFrame && m_mdiFrame->m_hWnd)
        m_mdiFrame->OnIdleUpdateCmdUI();
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // MDI children must fall back to the system's MDI child procedure rather than DefWindowProc.
    return DefMDIChildProcA(m_hWnd, message, wParam, lParam);
}
