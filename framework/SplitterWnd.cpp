/*
 * A static splitter with two side-by-side panes. Column 0 keeps a wanted width that is fitted to
 * the client area on every layout, and column 1 takes whatever is left after the bar. Dragging the
 * bar captures the mouse and rewrites the wanted width. Panes stored before the window exists are
 * only recorded, and the first WM_SIZE places them.
 */
#include "framework/SplitterWnd.h"

#include <windowsx.h>

namespace {

const char kSplitterClass[] = "LumadrelSplitter";

} // namespace

bool CSplitterWnd::CreateStatic(HWND parent, DWORD style, UINT id) {
    // WS_CLIPCHILDREN keeps the class brush from painting over the panes. The splitter starts with
    // zero size, so the parent must size it, and that WM_SIZE lays out the panes.
    const char* cls =
        RegisterClassOnce(kSplitterClass, CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
    return Create(0, cls, nullptr, style | WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, parent,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

void CSplitterWnd::SetPane(int column, HWND pane) {
    if (column < 0 || column >= kColumns)
        return;
    // Before CreateStatic the pane is only stored, because RecalcLayout returns early while there
    // is no window.
    m_panes[column] = pane;
    RecalcLayout();
}

HWND CSplitterWnd::GetPane(int column) const { return column >= 0 && column < kColumns ? m_panes[column] : nullptr; }

void CSplitterWnd::SetColumnWidth(int column, int width) {
    if (column != 0)
        return;
    // Only column 0 has a stored width, and column 1 always takes the rest. A negative width
    // becomes 0, which FittedWidth0 then raises to the least width.
    m_width0 = width < 0 ? 0 : width;
    RecalcLayout();
}

int CSplitterWnd::GetColumnWidth(int column) const {
    if (column < 0 || column >= kColumns)
        return -1;
    // A column with no pane counts as 0 wide, so OverBar then treats x from 0 to kBarWidth-1 as
    // the bar.
    if (!m_panes[column])
        return 0;
    RECT rect = {};
    GetWindowRect(m_panes[column], &rect);
    return rect.right - rect.left;
}

int CSplitterWnd::FittedWidth0(int wanted, int clientWidth) {
    // Column 0 keeps its wanted width while column 1 keeps its least width: a frame restored after the list
    // was widened in it maximised still shows both panes.
    const int room = clientWidth > kBarWidth ? clientWidth - kBarWidth : 0;
    // For example, with a client width of 500, room is 494 and least is 160, so a wanted 400 is
    // cut to 334. With a client width of 200, room is 194 and least is 97, so any wanted width
    // gives 97.
    const int least = kMinPaneWidth < room / 2 ? kMinPaneWidth : room / 2;
    if (wanted > room - least)
        wanted = room - least;
    return wanted < least ? least : wanted;
}

void CSplitterWnd::RecalcLayout() {
    if (!m_hWnd)
        return;
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    const int width0 = FittedWidth0(m_width0, client.right);
    if (m_panes[0])
        MoveWindow(m_panes[0], 0, 0, width0, client.bottom, TRUE);
    const int left1 = width0 + kBarWidth;
    if (m_panes[1])
        MoveWindow(m_panes[1], left1, 0, client.right > left1 ? client.right - left1 : 0, client.bottom, TRUE);
    // Erasing repaints the bar strip with the class brush, because the panes no longer cover it.
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

bool CSplitterWnd::OverBar(int x) const {
    const int width0 = GetColumnWidth(0);
    return x >= width0 && x < width0 + kBarWidth;
}

LRESULT CSplitterWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        RecalcLayout();
        return 0;
    case WM_NOTIFY:
    case WM_COMMAND:
        // The frame owns what the panes report.
        if (const HWND parent = GetParent(m_hWnd))
            return SendMessageA(parent, message, wParam, lParam);
        return 0;
    case WM_SETCURSOR:
        // Panes cover everything but the bar, so the splitter's own client area shows the sizing
        // cursor only over the bar or an uncovered area.
        if (reinterpret_cast<HWND>(wParam) == m_hWnd && LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
        if (OverBar(GET_X_LPARAM(lParam))) {
            m_tracking = true;
            // The offset keeps the grab point fixed on the bar. A click at 203 on a bar starting
            // at 200 gives an offset of 3, and moving to 250 then asks for 247.
            m_trackOffset = GET_X_LPARAM(lParam) - GetColumnWidth(0);
            SetCapture(m_hWnd);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (m_tracking) {
            // Dragged, the wanted width is the one shown.
            RECT client = {};
            GetClientRect(m_hWnd, &client);
            m_width0 = FittedWidth0(GET_X_LPARAM(lParam) - m_trackOffset, client.right);
            RecalcLayout();
        }
        return 0;
    case WM_LBUTTONUP:
    // Capture taken elsewhere ends the drag without a release, because the capture is already
    // gone.
    case WM_CAPTURECHANGED:
        if (m_tracking) {
            m_tracking = false;
            if (message == WM_LBUTTONUP)
                ReleaseCapture();
        }
        return 0;
    case WM_DESTROY:
        // Forgetting the panes keeps later layouts and width queries from moving or measuring
        // windows that are being destroyed.
        m_panes[0] = m_panes[1] = nullptr;
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
