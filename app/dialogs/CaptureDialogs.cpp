/*
 * Two modal dialogs that each bind their C++ object to the dialog window through DialogObject and
 * answer OK and Cancel themselves. The fixed-region dialog starts from the size stored in the
 * editor app, accepts both sides only within 8..1500 pixels, and on OK writes them back to the
 * app's settings when Remember is checked. The capture-options dialog maps its two radio buttons
 * to m_choice, 0 for 24-bit and 1 for 32-bit. Neither dialog changes its members on Cancel.
 */
#include "app/dialogs/CaptureDialogs.h"

#include "app/EditorApp.h"
#include "app/SettingsRecords.h"
#include "app/dialogs/DialogSupport.h"
#include "resources/ResourceIds.h"

#include <string>

namespace {

// Both sides of a fixed region must lie within these bounds, so DoDataExchange rejects 7 or 1501
// with the range message.
constexpr int kMinRegionSide = 8;
constexpr int kMaxRegionSide = 1500;

// WM_INITDIALOG carries the pointer given to DialogBoxParamA, which is stored in DWLP_USER and
// read back for every later message. Messages that arrive before WM_INITDIALOG find 0 there, so
// the procedures return FALSE for them.
template <class Dialog> Dialog* DialogObject(HWND dialog, UINT message, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        return reinterpret_cast<Dialog*>(lParam);
    }
    return reinterpret_cast<Dialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Reads an edit as an integer within the range; otherwise tells so and puts the focus on it.
bool ExchangeInt(HWND dialog, int id, int low, int high, int* value) {
    BOOL ok = FALSE;
    // The read is signed, so "-5" is taken as a number and then fails the range test, getting the
    // range message rather than the plain one.
    const int number = static_cast<int>(GetDlgItemInt(dialog, id, &ok, TRUE));
    if (ok && number >= low && number <= high) {
        *value = number;
        return true;
    }
    const std::string text =
        ok ? "Please enter an integer between " + std::to_string(low) + " and " + std::to_string(high) + "."
           : std::string("Please enter an integer.");
    ShowDialogMessage(dialog, text, MB_OK | MB_ICONEXCLAMATION);
    const HWND edit = GetDlgItem(dialog, id);
    SetFocus(edit);
    // Selecting the whole text lets the next keystroke replace the rejected value.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    return false;
}

} // namespace

INT_PTR CFixedRegionDlg::DoModal(HWND parent) {
    return DialogBoxParamA(GetResourceModule(), MAKEINTRESOURCEA(IDD_FIXED_REGION), parent, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CFixedRegionDlg::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    CFixedRegionDlg* self = DialogObject<CFixedRegionDlg>(dialog, message, lParam);
    if (!self)
        return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        self->OnInitDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            self->OnOK(dialog);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            // Cancel leaves m_width, m_height and the stored setting as they were.
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

void CFixedRegionDlg::OnInitDialog(HWND dialog) {
    if (CEditorApp* app = GetEditorApp()) {
        const CFixRegionSettings stored = app->GetFixedRegionSize();
        m_width = stored.m_width;
        m_height = stored.m_height;
    }
    // Remember starts checked on every opening, whatever was chosen the last time.
    m_remember = 1;
    SetDlgItemInt(dialog, IDC_FIXED_WIDTH, static_cast<UINT>(m_width), TRUE);
    SetDlgItemInt(dialog, IDC_FIXED_HEIGHT, static_cast<UINT>(m_height), TRUE);
    CheckDlgButton(dialog, IDC_FIXED_REMEMBER, m_remember ? BST_CHECKED : BST_UNCHECKED);
}

bool CFixedRegionDlg::DoDataExchange(HWND dialog) {
    int width = m_width;
    int height = m_height;
    // Works on copies, so a rejected height leaves both members unchanged even when the width was
    // valid.
    if (!ExchangeInt(dialog, IDC_FIXED_WIDTH, kMinRegionSide, kMaxRegionSide, &width) ||
        !ExchangeInt(dialog, IDC_FIXED_HEIGHT, kMinRegionSide, kMaxRegionSide, &height))
        return false;
    m_width = width;
    m_height = height;
    m_remember = IsDlgButtonChecked(dialog, IDC_FIXED_REMEMBER) == BST_CHECKED ? 1 : 0;
    return true;
}

void CFixedRegionDlg::OnOK(HWND dialog) {
    if (!DoDataExchange(dialog))
        return;
    if (m_remember) {
        if (CEditorApp* app = GetEditorApp()) {
            // The stored record is read first so that its other fields keep their values and only
            // the two sides change.
            CFixRegionSettings size = app->GetFixedRegionSize();
            size.m_width = m_width;
            size.m_height = m_height;
            app->SetFixedRegionSize(size);
        }
    }
    EndDialog(dialog, IDOK);
}

INT_PTR CCaptureOptionsDlg::DoModal(HWND parent) {
    return DialogBoxParamA(GetResourceModule(), MAKEINTRESOURCEA(IDD_CAPTURE_OPTIONS), parent, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CCaptureOptionsDlg::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    CCaptureOptionsDlg* self = DialogObject<CCaptureOptionsDlg>(dialog, message, lParam);
    if (!self)
        return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        // Any m_choice other than 1 shows the 24-bit button.
        CheckRadioButton(dialog, IDC_CAPTURE_24BIT, IDC_CAPTURE_32BIT,
                         self->m_choice == 1 ? IDC_CAPTURE_32BIT : IDC_CAPTURE_24BIT);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            self->m_choice = IsDlgButtonChecked(dialog, IDC_CAPTURE_32BIT) == BST_CHECKED ? 1 : 0;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}
