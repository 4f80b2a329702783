#include "framework/ControlBars.h"

#include "framework/FrameWnd.h"
#include "framework/WinApp.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

namespace {

const char kDockBarClass[] = "LumadrelDockBar";
const char kMiniFrameClass[] = "LumadrelMiniFrame";
constexpr DWORD kMiniFrameStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kMiniFrameExStyle = WS_EX_TOOLWINDOW;
// How near a frame's left or right edge a dragged gripper must end to dock there.
constexpr int kDockZone = 48;

// The side of the frame whose edge zone holds the screen point, among the sides allowed; 0 for none.
DWORD DockSideAt(CFrameWnd* frame, DWORD sides, POINT screen) {
    if (!frame || !frame->m_hWnd)
        return 0;
    RECT client = {};
    GetClientRect(frame->m_hWnd, &client);
    MapWindowPoints(frame->m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    if (!PtInRect(&client, screen))
        return 0;
    if (screen.x < client.left + kDockZone && (sides & kBarAlignLeft))
        return kBarAlignLeft;
    if (screen.x >= client.right - kDockZone && (sides & kBarAlignRight))
        return kBarAlignRight;
    return 0;
}

// Docks the bar on the side of the frame whose edge the screen point is on, its top at the point's height;
// false (and nothing done) elsewhere.
bool DockAtPoint(CFrameWnd* frame, CControlBar* bar, POINT screen) {
    const DWORD side = DockSideAt(frame, bar->m_dockSides, screen);
    if (!side)
        return false;
    RECT rect = {};
    GetWindowRect(bar->m_hWnd, &rect);
    OffsetRect(&rect, 0, screen.y - rect.top);
    frame->DockControlBar(bar, side, &rect);
    return true;
}

// Whether the cursor went far enough from where the button was pressed to make a drag rather than a click.
bool DraggedFar(POINT from, POINT to) {
    return std::abs(to.x - from.x) > GetSystemMetrics(SM_CXDRAG) || std::abs(to.y - from.y) > GetSystemMetrics(SM_CYDRAG);
}

// The toolbar resource type of the shell: WORD version 1, width, height, count, then the command ids.
constexpr WORD kToolbarResourceType = 241;

// A toolbar button's update state.
class CToolCmdUI : public CCmdUI {
public:
    void Enable(bool on = true) override {
        SendMessageA(m_toolbar, TB_ENABLEBUTTON, m_id, MAKELONG(on ? TRUE : FALSE, 0));
    }
    void SetCheck(int check = 1) override {
        SendMessageA(m_toolbar, TB_CHECKBUTTON, m_id, MAKELONG(check ? TRUE : FALSE, 0));
    }
    HWND m_toolbar = nullptr;
};

int TextWidth(HWND window, const std::string& text) {
    const HDC dc = GetDC(window);
    if (!dc)
        return 0;
    const HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    const HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size.cx;
}

} // namespace

bool CControlBar::IsVisible() const {
    return m_hWnd && (GetWindowLongA(m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

int CControlBar::CalcHeight(int) {
    RECT rect = {};
    if (m_hWnd)
        GetWindowRect(m_hWnd, &rect);
    return rect.bottom - rect.top;
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*) {}

SIZE CControlBar::CalcFixedSize() {
    RECT rect = {};
    if (m_hWnd)
        GetWindowRect(m_hWnd, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

bool CDockBar::Create(CFrameWnd* frame, DWORD side) {
    if (!frame || !frame->m_hWnd)
        return false;
    m_side = side;
    m_dockFrame = frame;
    const char* cls = RegisterClassOnce(kDockBarClass, 0, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
    const UINT id = side == kBarAlignLeft ? kDockBarLeftId : kDockBarRightId;
    return CWnd::Create(0, cls, nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0, frame->m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

namespace {

// Middle height of a docked bar's window in its dock bar's client coordinates.
int MiddleInDock(const CDockBar& dock, const CControlBar& bar) {
    RECT rect = {};
    GetWindowRect(bar.m_hWnd, &rect);
    MapWindowPoints(nullptr, dock.m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    return (rect.top + rect.bottom) / 2;
}

} // namespace

void CDockBar::Dock(CControlBar* bar, int middle) {
    if (!bar)
        return;
    Remove(bar);
    // Before the first bar whose middle stands at or below the wanted one: a bar dropped over the upper half of
    // another goes above it. Bars are compared where they stand now, not where they were once dropped.
    auto at = m_bars.end();
    if (middle >= 0) {
        at = std::find_if(m_bars.begin(), m_bars.end(), [this, middle](CControlBar* other) {
            return other->m_hWnd && MiddleInDock(*this, *other) >= middle;
        });
    }
    m_bars.insert(at, bar);
    bar->m_dockBar = this;
}

void CDockBar::Remove(CControlBar* bar) {
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end());
    if (bar && bar->m_dockBar == this)
        bar->m_dockBar = nullptr;
}

int CDockBar::CalcWidth() {
    int width = 0;
    for (CControlBar* bar : m_bars) {
        if (bar->IsVisible())
            width = std::max(width, static_cast<int>(bar->CalcFixedSize().cx));
    }
    return width;
}

void CDockBar::LayoutBars() {
    // The shown bars stand one below the other from the top, with no gap: one that floats away or is hidden
    // leaves no hole, and none can cover another.
    int top = 0;
    for (CControlBar* bar : m_bars) {
        if (!bar->IsVisible())
            continue;
        const SIZE size = bar->CalcFixedSize();
        // Painted anew where it lands: bits copied from where it stood may lie under a bar moved there first.
        SetWindowPos(bar->m_hWnd, nullptr, 0, top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
        top += size.cy;
    }
}

bool CMiniDockFrameWnd::Create(CFrameWnd* frame, CControlBar* bar, POINT at) {
    if (!frame || !frame->m_hWnd || !bar || !bar->m_hWnd)
        return false;
    m_frame = frame;
    m_bar = bar;
    char title[128] = {};
    GetWindowTextA(bar->m_hWnd, title, sizeof(title));
    const char* cls =
        RegisterClassOnce(kMiniFrameClass, CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
    return CWnd::Create(kMiniFrameExStyle, cls, title, kMiniFrameStyle, at.x, at.y, 100, 100, frame->m_hWnd, nullptr);
}

SIZE CMiniDockFrameWnd::WindowSizeFor(SIZE bar) {
    RECT outer = {0, 0, bar.cx, bar.cy};
    AdjustWindowRectEx(&outer, kMiniFrameStyle, FALSE, kMiniFrameExStyle);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

void CMiniDockFrameWnd::FitBar() {
    if (!m_hWnd || !m_bar || !m_bar->m_hWnd)
        return;
    const SIZE size = m_bar->CalcFixedSize();
    const SIZE outer = WindowSizeFor(size);
    SetWindowPos(m_hWnd, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(m_bar->m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMiniDockFrameWnd::MoveToCursor(POINT at) {
    SetWindowPos(m_hWnd, nullptr, at.x - m_grab.x, at.y - m_grab.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CMiniDockFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEACTIVATE:
        // A tool palette: a click leaves the frame active, and with it the frame's menus and keys. A field of the
        // box that took the keyboard for typing gives the activation back at the next click.
        if (m_frame && m_frame->m_hWnd && GetActiveWindow() == m_hWnd && IsWindowEnabled(m_frame->m_hWnd))
            SetActiveWindow(m_frame->m_hWnd);
        return MA_NOACTIVATE;
    case WM_CLOSE:
        if (m_frame && m_bar)
            m_frame->ShowControlBar(m_bar, false);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION && m_frame && m_bar) {
            m_frame->DockControlBar(m_bar, m_bar->m_lastDockSide);
            return 0;
        }
        break;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION && m_frame && m_bar) {
            // The window follows the cursor itself: a window manager that took over the move would also take the
            // second press of a double click, which docks the bar.
            RECT window = {};
            GetWindowRect(m_hWnd, &window);
            m_pressAt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            m_grab = {m_pressAt.x - window.left, m_pressAt.y - window.top};
            m_moving = true;
            SetCapture(m_hWnd);
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (m_moving) {
            POINT at = {};
            GetCursorPos(&at);
            MoveToCursor(at);
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (m_moving) {
            m_moving = false;
            ReleaseCapture();
            POINT at = {};
            GetCursorPos(&at);
            // A click that did not move is half of a double click, not a drop.
            if (!DraggedFar(m_pressAt, at))
                return 0;
            // Docking destroys this window.
            if (!DockAtPoint(m_frame, m_bar, at))
                MoveToCursor(at);
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        m_moving = false;
        break;
    case WM_EXITSIZEMOVE:
        // Moved by the system (from the window menu) with the cursor onto an edge of the frame: the bar docks there.
        if (m_frame && m_bar) {
            POINT at = {};
            GetCursorPos(&at);
            if (DockAtPoint(m_frame, m_bar, at))
                return 0;
        }
        break;
    case WM_NOTIFY:
    case WM_COMMAND:
        // What the bar does not handle goes to the frame, as from a docked bar.
        if (m_frame && m_frame->m_hWnd)
            return SendMessageA(m_frame->m_hWnd, message, wParam, lParam);
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CMiniDockFrameWnd::PostNcDestroy() {
    if (m_bar && m_bar->m_miniFrame == this)
        m_bar->m_miniFrame = nullptr;
    delete this;
}

CToolBar::~CToolBar() {
    if (m_bitmap)
        DeleteObject(m_bitmap);
}

bool CToolBar::CreateEx(CFrameWnd* parent, DWORD controlStyle, DWORD style, UINT id) {
    if (!parent || !parent->m_hWnd)
        return false;
    const DWORD fullStyle = style | controlStyle | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN;
    if (!Create(0, TOOLBARCLASSNAMEA, nullptr, fullStyle, 0, 0, 0, 0, parent->m_hWnd,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return false;
    SendMessageA(m_hWnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    return true;
}

bool CToolBar::LoadToolBar(UINT resourceId) {
    if (!m_hWnd)
        return false;
    const HINSTANCE module = GetFrameworkResourceModule();
    const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(resourceId), MAKEINTRESOURCEA(kToolbarResourceType));
    const DWORD size = found ? SizeofResource(module, found) : 0;
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!data || size < 8)
        return false;
    auto word = [data](DWORD pos) { return static_cast<WORD>(data[pos] | (data[pos + 1] << 8)); };
    const WORD version = word(0), width = word(2), height = word(4), count = word(6);
    if (version != 1 || width == 0 || height == 0 || 8 + static_cast<DWORD>(count) * 2 > size)
        return false;

    std::vector<TBBUTTON> buttons(count);
    int images = 0;
    for (WORD i = 0; i < count; ++i) {
        TBBUTTON& button = buttons[i];
        const WORD id = word(8 + i * 2);
        if (id == 0) {
            button.fsStyle = BTNS_SEP;
        } else {
            button.iBitmap = images++;
            button.idCommand = id;
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = BTNS_BUTTON;
        }
    }
    SendMessageA(m_hWnd, TB_SETBITMAPSIZE, 0, MAKELONG(width, height));
    SendMessageA(m_hWnd, TB_SETBUTTONSIZE, 0, MAKELONG(width + 7, height + 7));
    if (images > 0) {
        // Grey, black and white of the picture follow the system's button colours.
        const HBITMAP bitmap = CreateMappedBitmap(module, resourceId, 0, nullptr, 0);
        if (!bitmap)
            return false;
        TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(bitmap)};
        if (SendMessageA(m_hWnd, TB_ADDBITMAP, images, reinterpret_cast<LPARAM>(&add)) == -1) {
            DeleteObject(bitmap);
            return false;
        }
        if (m_bitmap)
            DeleteObject(m_bitmap);
        m_bitmap = bitmap;
    }
    return SendMessageA(m_hWnd, TB_ADDBUTTONSA, count, reinterpret_cast<LPARAM>(buttons.data())) != 0;
}

int CToolBar::GetButtonCount() const {
    return m_hWnd ? static_cast<int>(SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0)) : 0;
}

UINT CToolBar::GetItemID(int index) const {
    TBBUTTON button = {};
    if (!m_hWnd || !SendMessageA(m_hWnd, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button)))
        return 0;
    return (button.fsStyle & BTNS_SEP) ? 0 : static_cast<UINT>(button.idCommand);
}

int CToolBar::CommandToIndex(UINT id) const {
    return m_hWnd ? static_cast<int>(SendMessageA(m_hWnd, TB_COMMANDTOINDEX, id, 0)) : -1;
}

SIZE CToolBar::GetMaxSize() const {
    SIZE size = {};
    if (m_hWnd)
        SendMessageA(m_hWnd, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    return size;
}

int CToolBar::CalcHeight(int) {
    return GetMaxSize().cy;
}

bool CToolBar::SetButtonToSeparator(UINT id, int width) {
    const int index = CommandToIndex(id);
    if (index < 0)
        return false;
    TBBUTTON button = {};
    button.iBitmap = width > 0 ? width : 0;
    button.idCommand = static_cast<int>(id);
    button.fsStyle = BTNS_SEP;
    SendMessageA(m_hWnd, TB_DELETEBUTTON, index, 0);
    return SendMessageA(m_hWnd, TB_INSERTBUTTONA, index, reinterpret_cast<LPARAM>(&button)) != 0;
}

SIZE CToolBar::CalcFixedSize() {
    SIZE size = GetMaxSize();
    if (!m_hWnd)
        return size;
    // The buttons fill the client area; the frame around it (the gripper of a docked bar) comes on top.
    RECT window = {}, client = {};
    GetWindowRect(m_hWnd, &window);
    GetClientRect(m_hWnd, &client);
    size.cx += (window.right - window.left) - client.right;
    size.cy += (window.bottom - window.top) - client.bottom;
    return size;
}

bool CToolBar::EnableDocking(DWORD sides) {
    if (!m_hWnd)
        return false;
    if (!FromHandle(m_hWnd) && !SubclassControl(m_hWnd))
        return false;
    m_dockSides = sides & (kBarAlignLeft | kBarAlignRight);
    if (!m_dockFrame) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(FromHandle(GetParent(m_hWnd))))
            m_dockFrame = frame;
    }
    return true;
}

void CToolBar::DrawGripper() {
    const HDC dc = GetWindowDC(m_hWnd);
    if (!dc)
        return;
    RECT window = {};
    GetWindowRect(m_hWnd, &window);
    RECT strip = {0, 0, window.right - window.left, kGripperSize};
    FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
    // Two raised lines across the strip, as on the system's own bars.
    for (int y : {1, 4}) {
        RECT line = {2, y, strip.right - 2, y + 3};
        DrawEdge(dc, &line, BDR_RAISEDINNER, BF_RECT);
    }
    ReleaseDC(m_hWnd, dc);
}

void CToolBar::DropAt(POINT screen) {
    CFrameWnd* frame = m_dockFrame;
    if (!frame || !frame->m_hWnd)
        return;
    RECT own = {};
    GetWindowRect(m_hWnd, &own);
    if (!DockAtPoint(frame, this, screen))
        frame->FloatControlBar(this, {screen.x - (m_dragStart.x - own.left), screen.y});
}

LRESULT CToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCALCSIZE: {
        const LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
        if (m_dockBar) {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            rect->top = std::min(rect->top + kGripperSize, rect->bottom);
        }
        return result;
    }
    case WM_NCPAINT: {
        const LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
        if (m_dockBar)
            DrawGripper();
        return result;
    }
    case WM_NCHITTEST: {
        POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        RECT window = {};
        GetWindowRect(m_hWnd, &window);
        if (m_dockBar && at.y >= window.top && at.y < window.top + kGripperSize && at.x >= window.left &&
            at.x < window.right)
            return HTCAPTION;
        break;
    }
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION && m_dockBar) {
            // A double click floats the bar at its height beside its column, over the frame's inside, where it
            // covers none of the bars that move up into its place.
            RECT window = {}, column = {};
            GetWindowRect(m_hWnd, &window);
            GetWindowRect(m_dockBar->m_hWnd, &column);
            const SIZE floating = CMiniDockFrameWnd::WindowSizeFor(CalcFixedSize());
            const int x = m_dockBar->GetSide() == kBarAlignLeft ? column.right : column.left - floating.cx;
            if (m_dockFrame)
                m_dockFrame->FloatControlBar(this, {x, window.top});
            return 0;
        }
        break;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION && m_dockBar) {
            m_dragging = true;
            m_dragStart = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            SetCapture(m_hWnd);
            return 0;
        }
        break;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (m_dragging) {
            m_dragging = false;
            POINT at = {};
            GetCursorPos(&at);
            if (message == WM_LBUTTONUP)
                ReleaseCapture();
            if (message == WM_LBUTTONUP && DraggedFar(m_dragStart, at))
                DropAt(at);
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (m_dragging)
            return 0;
        break;
    case WM_NOTIFY: {
        // The controls placed on the bar report to the frame, as the bar's own buttons do.
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && m_dockFrame && m_dockFrame->m_hWnd && IsChild(m_hWnd, header->hwndFrom))
            return SendMessageA(m_dockFrame->m_hWnd, WM_NOTIFY, wParam, lParam);
        break;
    }
    default:
        break;
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target) {
    CToolCmdUI ui;
    ui.m_toolbar = m_hWnd;
    const int count = GetButtonCount();
    for (int i = 0; i < count; ++i) {
        const UINT id = GetItemID(i);
        if (id == 0)
            continue;
        ui.m_id = id;
        if (!target->RouteCmdMsg(id, &ui))
            ui.Enable(false);
    }
}

bool CReBar::Create(CFrameWnd* parent, DWORD controlStyle, DWORD style, UINT id) {
    if (!parent || !parent->m_hWnd)
        return false;
    m_frame = parent;
    const DWORD fullStyle = style | controlStyle | CCS_NODIVIDER | CCS_NOPARENTALIGN;
    if (!CWnd::Create(WS_EX_TOOLWINDOW, REBARCLASSNAMEA, nullptr, fullStyle, 0, 0, 0, 0, parent->m_hWnd,
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return false;
    REBARINFO info = {};
    info.cbSize = sizeof(info);
    SendMessageA(m_hWnd, RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(&info));
    return true;
}

bool CReBar::AddBar(CToolBar* bar, UINT bandStyle) {
    if (!m_hWnd || !bar || !bar->m_hWnd)
        return false;
    const SIZE size = bar->GetMaxSize();
    REBARBANDINFOA band = {};
    band.cbSize = sizeof(band);
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID;
    band.fStyle = bandStyle;
    band.hwndChild = bar->m_hWnd;
    band.cxMinChild = size.cx;
    band.cyMinChild = size.cy;
    band.cx = size.cx;
    band.wID = static_cast<UINT>(m_bands.size());
    if (!SendMessageA(m_hWnd, RB_INSERTBANDA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band)))
        return false;
    // The band made the bar its child: its commands and tips must still reach the frame.
    SendMessageA(bar->m_hWnd, TB_SETPARENT, reinterpret_cast<WPARAM>(m_frame->m_hWnd), 0);
    m_bands.push_back(bar);
    return true;
}

int CReBar::CalcHeight(int) {
    if (!m_hWnd)
        return 0;
    return static_cast<int>(SendMessageA(m_hWnd, RB_GETBARHEIGHT, 0, 0));
}

void CReBar::OnUpdateCmdUI(CFrameWnd* target) {
    for (CToolBar* bar : m_bands)
        bar->OnUpdateCmdUI(target);
}

bool CStatusBar::Create(CFrameWnd* parent, DWORD style, UINT id) {
    if (!parent || !parent->m_hWnd)
        return false;
    return CWnd::Create(0, STATUSCLASSNAMEA, nullptr, style | SBARS_SIZEGRIP | CCS_BOTTOM, 0, 0, 0, 0,
                        parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

bool CStatusBar::SetIndicators(const UINT* ids, int count) {
    if (!m_hWnd || !ids || count <= 0 || count > 255)
        return false;
    m_ids.assign(ids, ids + count);
    m_widths.assign(count, -1);
    m_texts.assign(count, std::string());
    m_ownerDraw.assign(count, false);
    for (int i = 0; i < count; ++i) {
        if (ids[i] == 0)
            continue;
        const std::string text = LoadResourceString(ids[i]);
        if (text.empty())
            return false;
        // A little room on each side of the widest text the pane will hold.
        m_widths[i] = TextWidth(m_hWnd, text) + 8;
    }
    LayoutPanes();
    return true;
}

UINT CStatusBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? m_ids[index] : 0;
}

int CStatusBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (m_ids[i] == id)
            return i;
    }
    return -1;
}

int CStatusBar::GetPaneWidth(int index) const {
    if (!m_hWnd || index < 0 || index >= GetCount())
        return 0;
    RECT rect = {};
    SendMessageA(m_hWnd, SB_GETRECT, index, reinterpret_cast<LPARAM>(&rect));
    return rect.right - rect.left;
}

void CStatusBar::SetPaneText(int index, const char* text) {
    if (!m_hWnd || index < 0 || index >= GetCount())
        return;
    const std::string value = text ? text : "";
    if (m_texts[index] == value && !m_ownerDraw[index])
        return;
    m_texts[index] = value;
    if (!m_ownerDraw[index])
        SendMessageA(m_hWnd, SB_SETTEXTA, index, reinterpret_cast<LPARAM>(m_texts[index].c_str()));
}

std::string CStatusBar::GetPaneText(int index) const {
    return index >= 0 && index < GetCount() ? m_texts[index] : std::string();
}

void CStatusBar::SetPaneOwnerDraw(int index) {
    if (!m_hWnd || index < 0 || index >= GetCount())
        return;
    m_ownerDraw[index] = true;
    SendMessageA(m_hWnd, SB_SETTEXTA, index | SBT_OWNERDRAW, 0);
}

void CStatusBar::SetOwnerDrawText(int index, const std::string& text) {
    if (!m_hWnd || index < 0 || index >= GetCount())
        return;
    m_ownerDraw[index] = true;
    m_texts[index] = text;
    SendMessageA(m_hWnd, SB_SETTEXTA, index | SBT_OWNERDRAW, reinterpret_cast<LPARAM>(m_texts[index].c_str()));
    // The control skips the repaint when the item data stays the same.
    InvalidatePane(index);
}

void CStatusBar::InvalidatePane(int index) {
    if (!m_hWnd || index < 0 || index >= GetCount())
        return;
    RECT rect = {};
    if (SendMessageA(m_hWnd, SB_GETRECT, index, reinterpret_cast<LPARAM>(&rect)))
        InvalidateRect(m_hWnd, &rect, TRUE);
}

int CStatusBar::CalcHeight(int width) {
    if (!m_hWnd)
        return 0;
    // The bar keeps its own height; it is asked by letting it size itself.
    SendMessageA(m_hWnd, WM_SIZE, 0, 0);
    LayoutPanes();
    return CControlBar::CalcHeight(width);
}

void CStatusBar::LayoutPanes() {
    if (!m_hWnd || m_ids.empty())
        return;
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    // Fixed panes from the right edge, leaving room for the size grip; the stretching pane takes the rest.
    std::vector<int> rights(m_ids.size());
    int right = client.right - GetSystemMetrics(SM_CXVSCROLL);
    int fixed = 0;
    for (int w : m_widths)
        fixed += w > 0 ? w : 0;
    int x = right - fixed;
    for (size_t i = 0; i < m_ids.size(); ++i) {
        if (m_widths[i] < 0) {
            if (x < static_cast<int>(i) * 2)
                x = static_cast<int>(i) * 2;
            rights[i] = x;
        } else {
            x += m_widths[i];
            rights[i] = x;
        }
    }
    rights.back() = -1;
    SendMessageA(m_hWnd, SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd*) {
    // Caps Lock and Num Lock show their text only while the key is on.
    for (int i = 0; i < GetCount(); ++i) {
        const int key = m_ids[i] == ID_INDICATOR_CAPS ? VK_CAPITAL : m_ids[i] == ID_INDICATOR_NUM ? VK_NUMLOCK : 0;
        if (key)
            SetPaneText(i, (GetKeyState(key) & 1) ? LoadResourceString(m_ids[i]).c_str() : "");
    }
}
