/*
 * Keeps the status bar's own copy of the image record and draws the bar's seven image panes.
 * UpdateInfo copies only the flagged parts of a record into the copy, and RefreshPane hands each
 * changed pane's text to the bar. DrawItem later builds the same text again from the copy to paint
 * it, with a picture before the text for zoom, size and position. ClearInfo sets every number to
 * -1 and empties the texts. ResetInfo does the same, then refreshes every pane and repaints the
 * whole bar.
 */
#include "app/MainStatusBar.h"

#include "app/EditorApp.h"
#include "resources/ResourceIds.h"

#include <commctrl.h>

#include <cstdio>

namespace {

// ResetInfo and SetOwnerDrawPanes refresh each of these panes in turn. DrawItem accepts ids only
// from ID_PANE_ZOOM through ID_PANE_TYPE.
const UINT kImagePanes[] = {ID_PANE_ZOOM,  ID_PANE_SIZE,   ID_PANE_POSITION, ID_PANE_TITLE,
                            ID_PANE_COUNT, ID_PANE_FORMAT, ID_PANE_TYPE};

// The buffer starts zeroed and snprintf cuts a longer result, so the text always ends within the
// 64 characters. Patterns with a single %d ignore b.
std::string Format(const char* pattern, int a, int b) {
    char text[64] = {};
    std::snprintf(text, sizeof(text), pattern, a, b);
    return text;
}

// The pane's picture while its numbers are not negative; 0 for panes without one.
UINT PaneBitmap(UINT paneId, const CStatusInfo& info) {
    switch (paneId) {
    case ID_PANE_ZOOM:
        // The picture needs only numbers of 0 or more, but BuildPaneText needs numbers above 0. A
        // zoom of 0 therefore draws the picture with no number beside it, and a position of 0,0
        // (outside the image) does the same.
        return info.m_zoom >= 0 ? IDB_PANE_ZOOM : 0;
    case ID_PANE_SIZE:
        return info.m_width >= 0 && info.m_height >= 0 ? IDB_PANE_SIZE : 0;
    case ID_PANE_POSITION:
        return info.m_x >= 0 && info.m_y >= 0 ? IDB_PANE_POSITION : 0;
    default:
        return 0;
    }
}

// An empty or inverted rectangle is left unpainted.
void FillButtonFace(HDC dc, const RECT& rect) {
    if (rect.right > rect.left && rect.bottom > rect.top)
        FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
}

} // namespace

// Every number starts at -1, so no pane shows a picture or a number before the first update.
CMainStatusBar::CMainStatusBar() { ClearInfo(); }

void CMainStatusBar::ClearInfo() {
    m_info.m_zoom = -1;
    m_info.m_width = -1;
    m_info.m_height = -1;
    m_info.m_x = -1;
    m_info.m_y = -1;
    m_info.m_formatText.clear();
    m_info.m_countText.clear();
    m_info.m_title.clear();
    m_info.m_typeText.clear();
}

void CMainStatusBar::ResetInfo() {
    ClearInfo();
    for (UINT id : kImagePanes)
        RefreshPane(id);
    // The whole bar is invalidated with its background erased, but only once the bar has a window.
    if (m_hWnd)
        InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CMainStatusBar::SetOwnerDrawPanes() {
    for (UINT id : kImagePanes)
        RefreshPane(id);
}

void CMainStatusBar::UpdateInfo(const CStatusInfo* info, bool zoom, bool size, bool position, bool titleAndType,
                                bool format, bool count) {
    if (!info)
        return;
    if (zoom) {
        m_info.m_zoom = info->m_zoom;
        RefreshPane(ID_PANE_ZOOM);
    }
    if (size) {
        m_info.m_width = info->m_width;
        m_info.m_height = info->m_height;
        RefreshPane(ID_PANE_SIZE);
    }
    if (position) {
        m_info.m_x = info->m_x;
        m_info.m_y = info->m_y;
        RefreshPane(ID_PANE_POSITION);
    }
    // Title and type are copied together and refresh two panes.
    if (titleAndType) {
        m_info.m_title = info->m_title;
        m_info.m_typeText = info->m_typeText;
        RefreshPane(ID_PANE_TITLE);
        RefreshPane(ID_PANE_TYPE);
    }
    if (format) {
        m_info.m_formatText = info->m_formatText;
        RefreshPane(ID_PANE_FORMAT);
    }
    if (count) {
        m_info.m_countText = info->m_countText;
        RefreshPane(ID_PANE_COUNT);
    }
}

void CMainStatusBar::RefreshPane(UINT paneId) {
    // CommandToIndex gives a negative index when the bar has no such pane, and then nothing is
    // set.
    const int index = CommandToIndex(paneId);
    if (index >= 0)
        SetOwnerDrawText(index, BuildPaneText(paneId));
}

std::string CMainStatusBar::BuildPaneText(UINT paneId) const {
    const CStatusInfo& info = m_info;
    switch (paneId) {
    case ID_PANE_ZOOM:
        // The leading space keeps the text off the pane's edge; a zoom of 150 shows " 150%".
        return info.m_zoom > 0 ? Format(" %d%%", info.m_zoom, 0) : std::string();
    case ID_PANE_SIZE:
        return info.m_width > 0 && info.m_height > 0 ? Format(" %d,%d", info.m_width, info.m_height) : std::string();
    case ID_PANE_POSITION:
        // The record holds the position plus 1, so the shown numbers are one less. m_x 1 and m_y
        // 1, the first pixel, show " 0,0". A 0 in either number hides the text.
        return info.m_x > 0 && info.m_y > 0 ? Format(" %d,%d", info.m_x - 1, info.m_y - 1) : std::string();
    case ID_PANE_TITLE:
        // The text panes return at least a single space, even when their text is empty.
        return " " + info.m_title;
    case ID_PANE_COUNT:
        return " " + info.m_countText;
    case ID_PANE_FORMAT:
        return " " + info.m_formatText;
    case ID_PANE_TYPE:
        return " " + info.m_typeText;
    default:
        return std::string();
    }
}

bool CMainStatusBar::DrawItem(const DRAWITEMSTRUCT* item) {
    if (!item || !item->hDC)
        return false;
    const UINT paneId = GetItemID(static_cast<int>(item->itemID));
    // Panes outside the image range are not drawn here, and the call returns false.
    if (paneId < ID_PANE_ZOOM || paneId > ID_PANE_TYPE)
        return false;
    const HDC dc = item->hDC;
    const RECT& pane = item->rcItem;
    const std::string text = BuildPaneText(paneId);
    const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    // The DC's colours and mode are saved here and put back before returning, since the DC comes
    // in with the item.
    const int oldMode = SetBkMode(dc, OPAQUE);

    if (const UINT bitmapId = PaneBitmap(paneId, m_info)) {
        // Loaded for each drawing; a picture that cannot be loaded leaves the pane as it was.
        const HBITMAP bitmap = LoadBitmapA(GetResourceModule(), MAKEINTRESOURCEA(bitmapId));
        BITMAP info = {};
        // The face is filled and the picture is copied at its own size to the pane's top left. The
        // text starts right after the picture, so a picture 16 wide in a pane starting at 100 puts
        // the text at 116.
        if (bitmap && GetObjectA(bitmap, sizeof(info), &info) == sizeof(info)) {
            FillButtonFace(dc, pane);
            // Without a memory DC the picture is left out, but the text is still drawn.
            if (const HDC source = CreateCompatibleDC(dc)) {
                const HGDIOBJ old = SelectObject(source, bitmap);
                BitBlt(dc, pane.left, pane.top, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
                SelectObject(source, old);
                DeleteDC(source);
            }
            TextOutA(dc, pane.left + info.bmWidth, pane.top, text.c_str(), static_cast<int>(text.size()));
        }
        // The bitmap is loaded for each drawing, so it is freed each time as well.
        if (bitmap)
            DeleteObject(bitmap);
    } else {
        // Other panes, and image panes whose numbers are negative, get the filled face and centred
        // single-line text. The text ends in an ellipsis when it is too long, and an ampersand
        // shows as it is.
        FillButtonFace(dc, pane);
        RECT rect = pane;
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    SetBkMode(dc, oldMode);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
    return true;
}
