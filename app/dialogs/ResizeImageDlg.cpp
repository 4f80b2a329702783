/*
 * Runs the "Resize Image" dialog. RunResizeImageDialog fills it from the application's stored
 * resize settings and from the current image's size, depth and kind, shows it modally, and writes
 * the new width, height, scale flag and options back only on OK. ShowFields copies the members
 * into the controls, ReadFields range-checks the controls and copies them back, and
 * UpdateOptionsButton decides whether the options dialog can be opened. The resampling combo and
 * the options dialog both change m_options.m_resampleType, so whichever one changes it also
 * updates the other.
 */
#include "app/dialogs/ResizeImageDlg.h"

#include "app/dialogs/DialogSupport.h"
#include "app/EditorApp.h"
#include "app/dialogs/ResizeOptionsDlg.h"
#include "app/SettingsRecords.h"
#include "resources/ResourceIds.h"

#include <cstdio>

CResizeImageDlg::CResizeImageDlg(HWND parent) : CDialog(IDD_RESIZE_IMAGE, parent) { m_helpCommand = IDC_DLG_HELP; }

CResizeImageDlg::~CResizeImageDlg() {
    if (m_boldFont)
        DeleteObject(m_boldFont);
}

// Kinds 1 and 2 get 256. Every other value, including 0 and any unknown kind, gets 5000; for
// example, kind 2 gives 256 and kind 0 gives 5000.
int CResizeImageDlg::SizeLimitOf(int kind) { return kind == 1 || kind == 2 ? 256 : 5000; }

bool CResizeImageDlg::OnInitDialog() {
    char title[96];
    // snprintf truncates the title to fit the 96-byte buffer and always ends it with a null.
    snprintf(title, sizeof(title), "Resize Image [ %d-bit %s ]", m_bitCount, ImageKindWord(m_imageKind));
    SetWindowTextA(m_hWnd, title);
    FillResizeTypes(GetItem(IDC_RESIZE_TYPE));
    // The index is taken from the stored type, shown, and then turned back into a type, so
    // m_options names the entry that the combo actually displays.
    m_resizeTypeIndex = ResizeTypeIndexOf(m_options.m_resampleType);
    ShowFields();
    m_options.m_resampleType = static_cast<BYTE>(ResizeTypeAt(m_resizeTypeIndex));
    UpdateOptionsButton();
    // Without scaling only the canvas changes, so the resampling choice is enabled only while the
    // scale box is checked.
    EnableWindow(GetItem(IDC_RESIZE_TYPE), m_scale ? TRUE : FALSE);
    // The dialog owns the bold font; the destructor deletes it.
    m_boldFont = CreateBoldCopy(GetItem(IDC_RESIZE_CUR_GROUP));
    SetControlsFont(m_hWnd, {IDC_RESIZE_CUR_GROUP, IDC_RESIZE_NEW_GROUP, IDC_RESIZE_SCALING_GROUP}, m_boldFont);
    EnableToolTips();
    return true;
}

void CResizeImageDlg::ShowFields() {
    // Filling the fields is no typing: their change notices must not validate half-set values.
    m_showing = true;
    SetIntField(m_hWnd, IDC_RESIZE_NEW_WIDTH, m_newWidth);
    SetIntField(m_hWnd, IDC_RESIZE_NEW_HEIGHT, m_newHeight);
    SetDlgItemInt(m_hWnd, IDC_RESIZE_CUR_WIDTH, m_currentWidth, FALSE);
    SetDlgItemInt(m_hWnd, IDC_RESIZE_CUR_HEIGHT, m_currentHeight, FALSE);
    SetChecked(IDC_RESIZE_SCALE, m_scale != 0);
    SendDlgItemMessageA(m_hWnd, IDC_RESIZE_TYPE, CB_SETCURSEL, m_resizeTypeIndex, 0);
    m_showing = false;
}

bool CResizeImageDlg::ReadFields() {
    // Both sizes must lie in 1..limit. If either one fails, the function returns before storing
    // anything, so a valid width is not kept when the height is bad.
    const int limit = SizeLimitOf(m_imageKind);
    int width = 0, height = 0;
    if (!ReadIntField(m_hWnd, IDC_RESIZE_NEW_WIDTH, 1, limit, width) ||
        !ReadIntField(m_hWnd, IDC_RESIZE_NEW_HEIGHT, 1, limit, height))
        return false;
    m_newWidth = width;
    m_newHeight = height;
    m_scale = IsChecked(IDC_RESIZE_SCALE) ? 1 : 0;
    const LRESULT selection = SendDlgItemMessageA(m_hWnd, IDC_RESIZE_TYPE, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL returns CB_ERR (-1) when nothing is selected; that case falls back to the first
    // entry.
    m_resizeTypeIndex = selection < 0 ? 0 : static_cast<int>(selection);
    return true;
}

void CResizeImageDlg::UpdateOptionsButton() {
    const int bits = m_bitCount;
    // Counts as indexed for 1, 4 and 8 bits, and for 24 bits only on icons and cursors. A 24-bit
    // bitmap gives false, and 32 bits always gives false.
    const bool indexed = bits == 1 || bits == 4 || bits == 8 || (bits == 24 && (m_imageKind == 1 || m_imageKind == 2));
    // The button needs scaling, an indexed depth and a resample type other than 100.
    const bool enable = m_scale && m_options.m_resampleType != 100 && indexed;
    EnableWindow(GetItem(IDC_RESIZE_OPTIONS), enable ? TRUE : FALSE);
}

void CResizeImageDlg::OnOptions() {
    CResizeOptionsDlg options(m_hWnd);
    options.m_mode = CResizeOptionsDlg::kResizeMode;
    options.m_imageKind = m_imageKind;
    options.m_bitCount = m_bitCount;
    // The child gets its own copy of the options. They are copied back only on IDOK, so Cancel
    // leaves this dialog's options unchanged.
    options.m_options = m_options;
    if (options.DoModal() != IDOK)
        return;
    m_options = options.m_options;
    // The options dialog can change the resample type, so the combo selection and the button state
    // are brought back in line with it.
    m_resizeTypeIndex = ResizeTypeIndexOf(m_options.m_resampleType);
    SendDlgItemMessageA(m_hWnd, IDC_RESIZE_TYPE, CB_SETCURSEL, m_resizeTypeIndex, 0);
    UpdateOptionsButton();
}

bool CResizeImageDlg::OnCommand(UINT id, UINT code, HWND control) {
    switch (id) {
    case IDC_RESIZE_NEW_WIDTH:
    case IDC_RESIZE_NEW_HEIGHT:
        // Change notices raised while ShowFields fills the fields are skipped. Text that fails the
        // range check just leaves the members as they were.
        if (code == EN_CHANGE && !m_showing)
            ReadFields();
        return true;
    case IDC_RESIZE_SCALE:
        ReadFields();
        // ReadFields stops before reading the checkbox when a size is out of range, so the scale
        // flag is read here on its own.
        m_scale = IsChecked(IDC_RESIZE_SCALE) ? 1 : 0;
        EnableWindow(GetItem(IDC_RESIZE_TYPE), m_scale ? TRUE : FALSE);
        UpdateOptionsButton();
        return true;
    case IDC_RESIZE_TYPE:
        if (code == CBN_SELENDOK) {
            const LRESULT selection = SendDlgItemMessageA(m_hWnd, IDC_RESIZE_TYPE, CB_GETCURSEL, 0, 0);
            // If the selection has no text, the resample type becomes 0.
            const char* text = ResizeTypeText(static_cast<int>(selection));
            m_options.m_resampleType = static_cast<BYTE>(text ? ResizeTypeOfText(text) : 0);
            UpdateOptionsButton();
        }
        return true;
    case IDC_RESIZE_OPTIONS:
        OnOptions();
        return true;
    case IDC_DLG_HELP:
        CEditorApp::ShowHelpTopic("ChangeImgSize");
        return true;
    default:
        return CDialog::OnCommand(id, code, control);
    }
}

void CResizeImageDlg::OnOK() {
    // The dialog stays open until both sizes pass the range check.
    if (ReadFields())
        EndDialog(IDOK);
}

INT_PTR RunResizeImageDialog(HWND parent, int currentWidth, int currentHeight, int bitCount, int kind) {
    CEditorApp* app = GetEditorApp();
    // With no application object, defaults are used and nothing is stored afterwards.
    CResizeSettings settings = app ? app->GetResizeSettings() : CResizeSettings();
    CResizeImageDlg dialog(parent);
    dialog.m_currentWidth = static_cast<unsigned>(currentWidth);
    dialog.m_currentHeight = static_cast<unsigned>(currentHeight);
    dialog.m_newWidth = settings.m_width;
    dialog.m_newHeight = settings.m_height;
    dialog.m_scale = settings.m_scaleToFit;
    dialog.m_options = settings.m_options;
    dialog.m_bitCount = bitCount;
    dialog.m_imageKind = kind;
    const INT_PTR result = dialog.DoModal();
    if (result == IDOK) {
        // ReadFields keeps the sizes at 5000 or below, so they fit in a WORD.
        settings.m_width = static_cast<WORD>(dialog.m_newWidth);
        settings.m_height = static_cast<WORD>(dialog.m_newHeight);
        settings.m_scaleToFit = dialog.m_scale ? 1 : 0;
        settings.m_options = dialog.m_options;
        if (app)
            app->SetResizeSettings(settings);
    }
    return result;
}
