/*
 * Builds the about box: two recoloured pictures whose layout is stretched and centred to the
 * window, bold product and version lines, and a web line that acts as a link. OnInitDialog runs
 * the picture layout, font and text steps in that order. The object holds the two fonts and two
 * bitmaps it gives to controls and frees them in its destructor. Mouse messages over the banner or
 * the web line show a hand cursor and open the web page on a click.
 */
#include "app/dialogs/AboutDlg.h"

#include "app/EditorApp.h"
#include "app/SettingsStore.h"
#include "resources/ResourceIds.h"

#include <commctrl.h>

#include <cstdio>

namespace {

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 30;

// Strips spaces, tabs, CR and LF from the end only, so an empty result stays empty.
std::string TrimRight(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

// Each pair recolours one source colour of the bitmap to the colour beside it; the returned handle
// belongs to the caller.
HBITMAP LoadMappedBitmap(int id) {
    COLORMAP maps[] = {
        {RGB(0, 0, 0), RGB(0, 9, 26)},
        {RGB(192, 192, 192), RGB(192, 192, 192)},
        {RGB(0, 128, 128), RGB(128, 128, 128)},
    };
    return CreateMappedBitmap(GetFrameworkResourceModule(), id, 0, maps, 3);
}

// The control's rectangle in the dialog's client coordinates.
RECT ClientRectOf(HWND dialog, HWND control) {
    RECT rect = {};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

} // namespace

CAboutDlg::CAboutDlg(HWND parent) : CDialog(IDD_ABOUTBOX, parent) {}

CAboutDlg::~CAboutDlg() {
    // The window is gone by now; its controls no longer use these.
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(m_boldFont), static_cast<HGDIOBJ>(m_linkFont),
                           static_cast<HGDIOBJ>(m_banner), static_cast<HGDIOBJ>(m_logo)}) {
        if (object)
            DeleteObject(object);
    }
}

std::string CAboutDlg::ProductLine() {
    const std::string company = kCompanyName;
    // With an empty company name no leading space is added; a trailing blank in either part is
    // trimmed away.
    return TrimRight(company + (company.empty() ? "" : " ") + kProductName);
}

std::string CAboutDlg::VersionLine() {
    char text[32];
    // The minor number prints without padding: 1 and 30 give "Version 1.30", but a minor of 5
    // would give "1.5".
    snprintf(text, sizeof(text), "Version %d.%d", kVersionMajor, kVersionMinor);
    return TrimRight(text);
}

bool CAboutDlg::OnInitDialog() {
    LayoutPictures();
    SetFonts();
    SetTexts();
    EnableToolTips();
    return true;
}

void CAboutDlg::LayoutPictures() {
    struct Picture {
        int control;
        int bitmap;
        HBITMAP* held;
    } pictures[] = {{IDC_ABOUT_BANNER, IDB_ABOUT_BANNER, &m_banner}, {IDC_ABOUT_LOGO, IDB_ABOUT_LOGO, &m_logo}};
    for (const Picture& picture : pictures) {
        const HBITMAP bitmap = LoadMappedBitmap(picture.bitmap);
        const HWND control = GetItem(picture.control);
        // A picture whose bitmap or control is missing is skipped, and a loaded bitmap nobody will
        // show is freed at once.
        if (!bitmap || !control) {
            if (bitmap)
                DeleteObject(bitmap);
            continue;
        }
        const HGDIOBJ previous = reinterpret_cast<HGDIOBJ>(
            SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
        // STM_SETIMAGE hands back the control's former image, which is freed unless it is the same
        // handle.
        if (previous && previous != bitmap)
            DeleteObject(previous);
        if (*picture.held)
            DeleteObject(*picture.held);
        *picture.held = bitmap;
    }

    // Mapped to client coordinates, the window's left and top become negative by the frame width.
    // For example, left -3 and right 397 make the banner 400 wide, starting under the left border.
    RECT window = {};
    GetWindowRect(m_hWnd, &window);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&window), 2);
    if (const HWND banner = GetItem(IDC_ABOUT_BANNER)) {
        const RECT rect = ClientRectOf(m_hWnd, banner);
        MoveWindow(banner, window.left, rect.top, window.right - window.left, rect.bottom - rect.top, TRUE);
    }
    if (const HWND logo = GetItem(IDC_ABOUT_LOGO)) {
        const RECT rect = ClientRectOf(m_hWnd, logo);
        const int width = rect.right - rect.left;
        // The logo keeps its width and centres on the whole window; with centre 197 and width 100
        // it moves to x 147.
        const int centre = (window.left + window.right) / 2;
        MoveWindow(logo, centre - width / 2, rect.top, width, rect.bottom - rect.top, TRUE);
    }
}

void CAboutDlg::SetFonts() {
    m_boldFont = CreateDialogFont(FW_BOLD, false);
    m_linkFont = CreateDialogFont(FW_NORMAL, true);
    if (m_boldFont) {
        // FALSE skips the redraw, which is fine because the dialog is not shown yet.
        SendDlgItemMessageA(m_hWnd, IDC_ABOUT_PRODUCT, WM_SETFONT, reinterpret_cast<WPARAM>(m_boldFont), FALSE);
        SendDlgItemMessageA(m_hWnd, IDC_ABOUT_VERSION, WM_SETFONT, reinterpret_cast<WPARAM>(m_boldFont), FALSE);
    }
    if (m_linkFont)
        SendDlgItemMessageA(m_hWnd, IDC_ABOUT_WEB, WM_SETFONT, reinterpret_cast<WPARAM>(m_linkFont), FALSE);
}

void CAboutDlg::SetTexts() {
    SetItemText(IDC_ABOUT_PRODUCT, ProductLine());
    SetItemText(IDC_ABOUT_VERSION, VersionLine());
}

bool CAboutDlg::IsOverLink(POINT client) const {
    for (int id : {IDC_ABOUT_BANNER, IDC_ABOUT_WEB}) {
        const HWND control = GetItem(id);
        if (!control)
            continue;
        const RECT rect = ClientRectOf(m_hWnd, control);
        if (PtInRect(&rect, client))
            return true;
    }
    return false;
}

HBRUSH CAboutDlg::OnCtlColor(HDC dc, HWND control, UINT message) {
    if (message == WM_CTLCOLORDLG)
        return CDialog::OnCtlColor(dc, control, message);
    // Every control except the dialog itself draws on a transparent background in black, or in
    // blue for the web line. The returned brush is a system brush, so it is never deleted.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, control == GetItem(IDC_ABOUT_WEB) ? RGB(0, 0, 255) : RGB(0, 0, 0));
    return GetSysColorBrush(COLOR_BTNFACE);
}

INT_PTR CAboutDlg::OnMessage(UINT message, WPARAM, LPARAM lParam, bool& handled) {
    // Static controls are transparent to the mouse, so the dialog sees moves and clicks over them.
    const POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (message == WM_MOUSEMOVE && IsOverLink(at)) {
        SetCursor(LoadCursorA(nullptr, IDC_HAND));
        // Marking the move handled stops default processing from restoring the arrow cursor.
        handled = true;
    } else if (message == WM_LBUTTONDOWN && IsOverLink(at)) {
        CEditorApp::OpenWebPage();
    }
    return 0;
}
