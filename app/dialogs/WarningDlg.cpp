/*
 * Shows one of three numbered notices with its text, a system icon and a "do not show again" box.
 * The caller sets m_warningNumber and m_doNotShowAgain before showing it. OK and Cancel both end
 * through Finish, which writes the choice to the application only when the box was clicked.
 */
#include "app/dialogs/WarningDlg.h"

#include "app/EditorApp.h"
#include "resources/ResourceIds.h"

CWarningDlg::CWarningDlg(HWND parent) : CDialog(IDD_WARNING, parent) { m_helpCommand = IDC_DLG_HELP; }

const char* CWarningDlg::HelpWindowOf(int warning) { return warning == 2 || warning == 3 ? "PasteOptions" : "Main"; }

bool CWarningDlg::OnInitDialog() {
    SetWindowTextA(m_hWnd, LoadResourceString(IDS_WARNING_CAPTION).c_str());
    UINT text = 0;
    const char* icon = nullptr;
    switch (m_warningNumber) {
    case 1:
        text = IDS_WARNING_IMPORT;
        icon = IDI_ASTERISK;
        break;
    case 2:
        text = IDS_WARNING_PASTE;
        icon = IDI_ASTERISK;
        break;
    case 3:
        text = IDS_WARNING_BACKGROUND;
        icon = IDI_EXCLAMATION;
        break;
    default:
        break;
    }
    // An unknown number sets no text and no icon, leaving those items as the dialog template has
    // them.
    if (text) {
        SetItemText(IDC_WARN_TEXT, LoadResourceString(text));
        // The system's shared icon: nothing to free.
        SendDlgItemMessageA(m_hWnd, IDC_WARN_ICON, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, icon)), 0);
    }
    SetChecked(IDC_WARN_NOT_AGAIN, m_doNotShowAgain != 0);
    EnableToolTips();
    return true;
}

bool CWarningDlg::OnCommand(UINT id, UINT code, HWND control) {
    switch (id) {
    case IDC_WARN_NOT_AGAIN:
        m_doNotShowAgain = IsChecked(IDC_WARN_NOT_AGAIN) ? 1 : 0;
        m_changed = 1;
        return true;
    case IDC_DLG_HELP:
        CEditorApp::ShowHelpTopic(HelpWindowOf(m_warningNumber));
        return true;
    default:
        return CDialog::OnCommand(id, code, control);
    }
}

// OK and Cancel both end with IDCANCEL. SetNoticeFlag gets 1 to keep showing the notice and 0 to
// stop it; nothing is written if the box was never clicked.
void CWarningDlg::Finish() {
    if (m_changed) {
        if (CEditorApp* app = GetEditorApp())
            app->SetNoticeFlag(m_warningNumber, m_doNotShowAgain ? 0 : 1);
    }
    EndDialog(IDCANCEL);
}
