/*
 * Runs the Options dialog: a tab control over a General page and a Palette page. The General page
 * holds the startup type, zoom per type and the three association checks; the Palette page holds
 * one of three apply modes. Each page is created the first time its tab is shown, loads its
 * settings from the app and tracks m_modified. OK saves the pages, Cancel asks before dropping
 * changes, and Reset and Help act on the active page.
 */
#include "app/dialogs/OptionsDlg.h"

#include "app/EditorApp.h"
#include "app/SettingsStore.h"
#include "resources/ResourceIds.h"

#include <commctrl.h>

#include <string>

namespace {

const int kZoomCombos[] = {IDC_OPT_ZOOM_BMP, IDC_OPT_ZOOM_ICO, IDC_OPT_ZOOM_CUR};
const int kAssociationChecks[] = {IDC_OPT_ASSOC_BMP, IDC_OPT_ASSOC_ICO, IDC_OPT_ASSOC_CUR};
const int kPaletteRadios[] = {IDC_OPT_PAL_NEAREST, IDC_OPT_PAL_INDEXES, IDC_OPT_PAL_DITHER};
const char kModifiedQuestion[] = "The options have been modified. Do you want to save it?";

int ComboSelection(HWND page, int id) {
    const LRESULT selection = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    // CB_ERR (-1), meaning nothing is selected, reads as position 0.
    return selection < 0 ? 0 : static_cast<int>(selection);
}

} // namespace

COptGeneralPage::COptGeneralPage() : COptionsPage(IDD_OPT_GENERAL) {}

bool COptGeneralPage::OnInitDialog() {
    for (const char* type : {"Bitmap", "Icon", "Cursor"})
        SendDlgItemMessageA(m_hWnd, IDC_OPT_NEW_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type));
    for (int id : kZoomCombos) {
        // This adds ten entries, 100 to 1000, so position i stands for zoom value i + 1.
        for (int zoom = 100; zoom <= 1000; zoom += 100) {
            const std::string text = std::to_string(zoom);
            SendDlgItemMessageA(m_hWnd, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
    }
    if (const CEditorApp* app = GetEditorApp())
        m_settings = app->GetGeneralSettings();
    ShowSettings(m_settings);
    m_modified = 0;
    EnableToolTips();
    return false;
}

void COptGeneralPage::ShowSettings(const CGeneralSettings& settings) {
    const int type = settings.m_startupImageType;
    // Types 0 to 2 mean an image is created at startup. Any other value, such as the -1 written by
    // ReadSettings, leaves the box unchecked and shows the first type.
    const bool create = type >= 0 && type <= 2;
    SendDlgItemMessageA(m_hWnd, IDC_OPT_NEW_TYPE, CB_SETCURSEL, create ? type : 0, 0);
    SetChecked(IDC_OPT_CREATE_NEW, create);
    const int zooms[] = {settings.m_bitmapZoom, settings.m_iconZoom, settings.m_cursorZoom};
    for (int i = 0; i < 3; ++i) {
        const int zoom = zooms[i];
        // For example, a zoom of 3 selects position 2, which reads "300". A value outside 1 to 10
        // selects "100".
        SendDlgItemMessageA(m_hWnd, kZoomCombos[i], CB_SETCURSEL, zoom >= 1 && zoom <= 10 ? zoom - 1 : 0, 0);
    }
    const BYTE flags[] = {settings.m_associateBmp, settings.m_associateIco, settings.m_associateCur};
    for (int i = 0; i < 3; ++i)
        SetChecked(kAssociationChecks[i], flags[i] != 0);
    // The type combo is enabled only while the create box is checked; OnCommand keeps it that way
    // after clicks.
    EnableWindow(GetItem(IDC_OPT_NEW_TYPE), create ? TRUE : FALSE);
}

CGeneralSettings COptGeneralPage::ReadSettings() const {
    CGeneralSettings settings;
    // -1 means no image is created at startup.
    settings.m_startupImageType = IsChecked(IDC_OPT_CREATE_NEW) ? ComboSelection(m_hWnd, IDC_OPT_NEW_TYPE) : -1;
    settings.m_bitmapZoom = ComboSelection(m_hWnd, IDC_OPT_ZOOM_BMP) + 1;
    settings.m_iconZoom = ComboSelection(m_hWnd, IDC_OPT_ZOOM_ICO) + 1;
    settings.m_cursorZoom = ComboSelection(m_hWnd, IDC_OPT_ZOOM_CUR) + 1;
    settings.m_associateBmp = IsChecked(IDC_OPT_ASSOC_BMP) ? 1 : 0;
    settings.m_associateIco = IsChecked(IDC_OPT_ASSOC_ICO) ? 1 : 0;
    settings.m_associateCur = IsChecked(IDC_OPT_ASSOC_CUR) ? 1 : 0;
    return settings;
}

bool COptGeneralPage::OnCommand(UINT id, UINT code, HWND control) {
    switch (id) {
    case IDC_OPT_CREATE_NEW:
        EnableWindow(GetItem(IDC_OPT_NEW_TYPE), IsChecked(IDC_OPT_CREATE_NEW) ? TRUE : FALSE);
        m_modified = 1;
        return true;
    case IDC_OPT_ASSOC_BMP:
    case IDC_OPT_ASSOC_ICO:
    case IDC_OPT_ASSOC_CUR:
        m_modified = 1;
        return true;
    case IDC_OPT_NEW_TYPE:
    case IDC_OPT_ZOOM_BMP:
    case IDC_OPT_ZOOM_ICO:
    case IDC_OPT_ZOOM_CUR:
        // Only a finished selection marks the page modified.
        if (code == CBN_SELENDOK)
            m_modified = 1;
        return true;
    default:
        return COptionsPage::OnCommand(id, code, control);
    }
}

bool COptGeneralPage::SavePage() {
    // A page that was never shown has no window, so its stored settings stay as they were.
    // Unmodified pages also write nothing.
    if (!m_modified || !m_hWnd)
        return true;
    m_settings = ReadSettings();
    if (CEditorApp* app = GetEditorApp())
        app->SetGeneralSettings(m_settings);
    m_modified = 0;
    return true;
}

void COptGeneralPage::ResetPage() {
    // Reset only shows the built-in defaults and marks the page modified; nothing is stored until
    // OK.
    ShowSettings(CGeneralSettings());
    m_modified = 1;
}

COptPaletteDlg::COptPaletteDlg() : COptionsPage(IDD_OPT_PALETTE) {}

bool COptPaletteDlg::OnInitDialog() {
    if (CEditorApp* app = GetEditorApp())
        m_settings = app->GetPaletteOptions();
    m_radioChoice = m_settings.m_applyType;
    ShowSettings(m_settings);
    m_modified = 0;
    EnableToolTips();
    return false;
}

void COptPaletteDlg::ShowSettings(const CPaletteSettings& settings) {
    // Radio i is checked when m_applyType equals i. A value outside 0 to 2 leaves all three
    // unchecked.
    for (int i = 0; i < 3; ++i)
        SetChecked(kPaletteRadios[i], settings.m_applyType == i);
}

int COptPaletteDlg::ReadChoice() const {
    for (int i = 0; i < 3; ++i) {
        if (IsChecked(kPaletteRadios[i]))
            return i;
    }
    // -1 means no radio button is checked.
    return -1;
}

bool COptPaletteDlg::OnCommand(UINT id, UINT code, HWND control) {
    for (int radio : kPaletteRadios) {
        if (static_cast<int>(id) == radio) {
            m_radioChoice = ReadChoice();
            m_modified = 1;
            return true;
        }
    }
    return COptionsPage::OnCommand(id, code, control);
}

bool COptPaletteDlg::SavePage() {
    if (!m_modified || !m_hWnd)
        return true;
    m_radioChoice = ReadChoice();
    // No button chosen: the stored type stays as it was.
    if (m_radioChoice >= 0)
        m_settings.m_applyType = m_radioChoice;
    if (CEditorApp* app = GetEditorApp())
        app->SetPaletteOptions(m_settings);
    m_modified = 0;
    return true;
}

void COptPaletteDlg::ResetPage() {
    CPaletteSettings defaults;
    ShowSettings(defaults);
    m_radioChoice = defaults.m_applyType;
    m_modified = 1;
}

COptionsDlg::COptionsDlg(HWND parent) : CDialog(IDD_OPTIONS, parent) { m_helpCommand = IDC_DLG_HELP; }

COptionsPage* COptionsDlg::Page(int index) {
    // Only indexes 0 and 1 name a page; any other index gives null.
    if (index == 0)
        return &m_generalPage;
    if (index == 1)
        return &m_palettePage;
    return nullptr;
}

RECT COptionsDlg::PageArea() const {
    RECT area = {};
    if (!m_tabs)
        return area;
    GetWindowRect(m_tabs, &area);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
    // TCM_ADJUSTRECT with FALSE shrinks the tab window's rectangle to the display area where a
    // page sits.
    SendMessageA(m_tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    return area;
}

bool COptionsDlg::OnInitDialog() {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    // The tab control takes the placeholder's place, 5 pixels further left and 7 higher.
    RECT place = {0, 0, 300, 200};
    if (const HWND placeholder = GetItem(IDC_OPT_SHEET)) {
        GetWindowRect(placeholder, &place);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
        ShowWindow(placeholder, SW_HIDE);
    }
    // The tab grows by 10 and 14, so it also reaches 5 pixels further right and 7 lower. For
    // example, a placeholder at (20,30)-(320,230) gives a tab at (15,23) that is 310 x 214.
    m_tabs =
        CreateWindowExA(WS_EX_CONTROLPARENT, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS,
                        place.left - 5, place.top - 7, place.right - place.left + 10, place.bottom - place.top + 14,
                        m_hWnd, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (m_tabs) {
        // The tab control is given the dialog's font.
        SendMessageA(m_tabs, WM_SETFONT, SendMessageA(m_hWnd, WM_GETFONT, 0, 0), FALSE);
        const char* titles[] = {"General", "Palette"};
        for (int i = 0; i < 2; ++i) {
            TCITEMA item = {};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<char*>(titles[i]);
            SendMessageA(m_tabs, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
        }
    }
    // Any initial page other than 1 opens on General.
    ShowPage(m_initialPage == 1 ? 1 : 0);
    EnableToolTips();
    return true;
}

void COptionsDlg::ShowPage(int index) {
    COptionsPage* page = Page(index);
    if (!page || !m_hWnd)
        return;
    // The page window is created once and placed in the tab's display area; later calls only show
    // and hide it.
    if (!page->m_hWnd) {
        if (!page->Create(m_hWnd))
            return;
        const RECT area = PageArea();
        SetWindowPos(page->m_hWnd, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_NOACTIVATE);
    }
    for (int i = 0; i < 2; ++i) {
        COptionsPage* other = Page(i);
        if (other != page && other->m_hWnd)
            ShowWindow(other->m_hWnd, SW_HIDE);
    }
    ShowWindow(page->m_hWnd, SW_SHOW);
    if (m_tabs)
        SendMessageA(m_tabs, TCM_SETCURSEL, index, 0);
    m_activePage = index;
}

// The && stops after a failing page, so the Palette page is saved only if the General page's save
// succeeds; both SavePage versions here return true.
bool COptionsDlg::SaveAll() { return m_generalPage.SavePage() && m_palettePage.SavePage(); }

void COptionsDlg::OnOK() {
    if (SaveAll())
        EndDialog(IDOK);
}

void COptionsDlg::OnCancel() {
    // The question is asked for each modified page. Yes saves through OnOK, while No on the first
    // page moves on to the second. For example, both pages modified and two No answers close the
    // dialog with nothing saved.
    for (int i = 0; i < 2; ++i) {
        if (!Page(i)->m_modified)
            continue;
        const int answer = MessageBoxA(m_hWnd, kModifiedQuestion, kProductName, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES) {
            OnOK();
            return;
        }
    }
    EndDialog(IDCANCEL);
}

bool COptionsDlg::OnCommand(UINT id, UINT code, HWND control) {
    switch (id) {
    case IDC_OPT_RESET:
        if (COptionsPage* page = Page(m_activePage))
            page->ResetPage();
        return true;
    case IDC_DLG_HELP:
        if (COptionsPage* page = Page(m_activePage))
            CEditorApp::ShowHelpTopic(page->HelpWindow());
        return true;
    default:
        return CDialog::OnCommand(id, code, control);
    }
}

INT_PTR COptionsDlg::OnMessage(UINT message, WPARAM, LPARAM lParam, bool& handled) {
    if (message != WM_NOTIFY || !m_tabs)
        return 0;
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    // Only a selection change on this tab control switches the page and sets handled.
    if (header && header->hwndFrom == m_tabs && header->code == static_cast<UINT>(TCN_SELCHANGE)) {
        ShowPage(static_cast<int>(SendMessageA(m_tabs, TCM_GETCURSEL, 0, 0)));
        handled = true;
    }
    return 0;
}
