/*
 * Places a picture at the right end of a frame's menu row, in the frame's window coordinates, and
 * answers the pointer there. Create loads the picture and keeps the layout settings. Every later
 * call finds the spot anew through GetLogoRect, which gives an empty rectangle when the picture
 * would leave the window or cover a menu item. Paint, Contains and the mouse handlers all go
 * through that rectangle, so a logo that does not fit is neither drawn nor clicked. m_hover keeps
 * the last hover state, so the hover frame is redrawn only when that state changes.
 */
#include "app/MenuBarLogo.h"

#include "app/EditorApp.h"

#include <commctrl.h>

namespace {

constexpr int kRightGap = 2;      // between the picture and the end of the menu row
constexpr int kSeparatorGap = 4;  // between the etched line and the picture

// Height of the menu row as the system draws it; the first item's own height when the metrics are not told.
int MenuRowHeight(const RECT& firstItem) {
    // cbSize must be set before the system fills the structure. The first item's height is used
    // when the call fails or reports no height.
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) && metrics.iMenuHeight > 0)
        return metrics.iMenuHeight;
    return firstItem.bottom - firstItem.top;
}

} // namespace

bool CMenuBarLogo::Create(HWND frame, HINSTANCE module, UINT bitmapId, int width, int height, bool separator,
                          bool hoverFrame) {
    COLORMAP maps[] = {{RGB(0, 0, 0), GetSysColor(COLOR_BTNTEXT)}, {RGB(255, 255, 255), GetSysColor(COLOR_BTNFACE)}};
    const HBITMAP bitmap = CreateMappedBitmap(module, static_cast<INT_PTR>(bitmapId), 0, maps, 2);
    // A failed load returns before any member changes, so an earlier picture and its settings
    // stay.
    if (!bitmap)
        return false;
    m_bitmap.reset(bitmap);
    m_frame = frame;
    m_width = width;
    m_height = height;
    m_separator = separator;
    m_hoverFrame = hoverFrame;
    // Clearing the hover state makes the first move onto the picture count as a change.
    m_hover = false;
    return true;
}

RECT CMenuBarLogo::GetLogoRect() const {
    RECT none = {};
    const HMENU menu = m_frame ? GetMenu(m_frame) : nullptr;
    RECT window = {}, client = {}, first = {};
    if (!m_bitmap || !menu || !GetWindowRect(m_frame, &window) || !GetClientRect(m_frame, &client) ||
        !GetMenuItemRect(m_frame, menu, 0, &first))
        return none;
    // The client area's right edge, taken into window coordinates, lies inside the right border.
    // With window.left 100, a client right at screen x 900 and a width of 66, the logo runs from
    // 732 to 798.
    POINT clientRight = {client.right, 0};
    ClientToScreen(m_frame, &clientRight);
    const int rowTop = first.top - window.top;
    // The picture is centred in the row: a row 20 high and a picture 17 high give a top 1 below
    // the row's top.
    const int rowHeight = MenuRowHeight(first);
    RECT logo;
    logo.right = clientRight.x - window.left - kRightGap;
    logo.left = logo.right - m_width;
    logo.top = rowTop + (rowHeight - m_height) / 2;
    logo.bottom = logo.top + m_height;
    if (logo.left < 0)
        return none;
    // Never over an item: a narrow frame or a maximised child's buttons take the row's end.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        RECT item = {};
        // Items whose rectangle cannot be read are skipped.
        if (!GetMenuItemRect(m_frame, menu, static_cast<UINT>(i), &item))
            continue;
        // Item rectangles come in screen coordinates and are shifted into window coordinates to
        // compare with the logo.
        OffsetRect(&item, -window.left, -window.top);
        RECT overlap;
        if (IntersectRect(&overlap, &item, &logo))
            return none;
    }
    return logo;
}

bool CMenuBarLogo::Contains(POINT screen) const {
    const RECT logo = GetLogoRect();
    RECT window = {};
    if (IsRectEmpty(&logo) || !GetWindowRect(m_frame, &window))
        return false;
    // The point is shifted into the same window coordinates as the logo rectangle.
    const POINT inWindow = {screen.x - window.left, screen.y - window.top};
    return PtInRect(&logo, inWindow) != FALSE;
}

void CMenuBarLogo::Paint() {
    const RECT logo = GetLogoRect();
    if (IsRectEmpty(&logo))
        return;
    // The window DC covers the non-client area, so the drawing can reach the menu row; it is
    // released at the end.
    const HDC dc = GetWindowDC(m_frame);
    if (!dc)
        return;
    {
        MemoryDc source(dc);
        SelectGuard picture(source.get(), m_bitmap.get());
        if (picture.ok())
            BitBlt(dc, logo.left, logo.top, m_width, m_height, source.get(), 0, 0, SRCCOPY);
    }
    if (m_separator) {
        // The separator is 2 pixels wide and ends kSeparatorGap pixels left of the picture, one
        // pixel taller above and below it. A logo left of 732 gives a line from 726 to 728.
        RECT line = {logo.left - kSeparatorGap - 2, logo.top - 1, logo.left - kSeparatorGap, logo.bottom + 1};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
    }
    if (m_hoverFrame) {
        // Off the picture the frame is drawn in the menu colour, which takes the last one away.
        const RECT edge = {logo.left - 1, logo.top - 1, logo.right, logo.bottom};
        const GdiObject<HPEN> lightPen(CreatePen(PS_SOLID, 1, GetSysColor(m_hover ? COLOR_BTNHIGHLIGHT : COLOR_MENU)));
        const GdiObject<HPEN> darkPen(CreatePen(PS_SOLID, 1, GetSysColor(m_hover ? COLOR_BTNSHADOW : COLOR_MENU)));
        if (lightPen && darkPen) {
            SelectGuard pen(dc, lightPen.get());
            // The light pen draws the left and top sides and the dark pen draws the right and
            // bottom, so the picture looks raised. The last LineTo goes to left - 1 because LineTo
            // leaves out its end point, and this closes the bottom-left corner.
            MoveToEx(dc, edge.left, edge.bottom, nullptr);
            LineTo(dc, edge.left, edge.top);
            LineTo(dc, edge.right, edge.top);
            SelectObject(dc, darkPen.get());
            LineTo(dc, edge.right, edge.bottom);
            LineTo(dc, edge.left - 1, edge.bottom);
        }
    }
    ReleaseDC(m_frame, dc);
}

void CMenuBarLogo::OnNcMouseMove(UINT hitTest, POINT screen) {
    if (!m_bitmap)
        return;
    // Only the menu row, caption and left-border hit tests can count as hovering, and then only on
    // the picture.
    const bool hover = (hitTest == HTMENU || hitTest == HTCAPTION || hitTest == HTLEFT) && Contains(screen);
    // With no change there is nothing to repaint.
    if (hover == m_hover)
        return;
    m_hover = hover;
    if (hover) {
        // Told when the pointer leaves the frame's non-client area, so the frame comes off again.
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE | TME_NONCLIENT, m_frame, 0};
        TrackMouseEvent(&track);
    }
    if (m_hoverFrame)
        Paint();
}

bool CMenuBarLogo::OnNcLButtonDown(POINT screen) {
    if (!m_bitmap || !Contains(screen))
        return false;
    CEditorApp::OpenWebPage();
    return true;
}

bool CMenuBarLogo::OnSetCursor() {
    POINT screen = {};
    // WM_SETCURSOR carries no position, so the pointer's place is read here.
    if (!m_bitmap || !GetCursorPos(&screen) || !Contains(screen))
        return false;
    SetCursor(LoadCursorA(nullptr, IDC_HAND));
    return true;
}
