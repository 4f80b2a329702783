/*
 * Runs the stand-alone palette options dialog. OnInitDialog checks the radio that matches the
 * application's stored apply type. OnOK writes the checked one into the stored palette settings
 * and ends with IDOK.
 */
#include "app/dialogs/PaletteOptionsDlg.h"

#include "app/EditorApp.h"
#include "resources/ResourceIds.h"

CPaletteOptionsDlg::CPaletteOptionsDlg(HWND parent) : CDialog(IDD_PALETTE_OPTIONS, parent) {
    m_helpCommand = IDC_DLG_HELP;
}

bool CPaletteOptionsDlg::OnInitDialog() {
    CEditorApp* app = GetEditorApp();
    // Without an application the dialog opens on nearest colour. Any stored type other than 1 also
    // shows as nearest; CheckRadioButton unchecks the other buttons in the ID range.
    const int applyType = app ? app->GetPaletteOptions().m_applyType : 0;
    CheckRadioButton(m_hWnd, IDC_PALOPT_NEAREST, IDC_PALOPT_INDEXES,
                     applyType == 1 ? IDC_PALOPT_INDEXES : IDC_PALOPT_NEAREST);
    return true;
}

void CPaletteOptionsDlg::OnOK() {
    if (CEditorApp* app = GetEditorApp()) {
        CPaletteSettings settings = app->GetPaletteOptions();
        settings.m_applyType = IsChecked(IDC_PALOPT_INDEXES) ? 1 : 0;
        app->SetPaletteOptions(settings);
    }
    EndDialog(IDOK);
}

bool CPaletteOptionsDlg::OnCommand(UINT id, UINT code, HWND control) {
    if (id == IDC_DLG_HELP) {
        CEditorApp::ShowHelpTopic("PaletteOptions");
        return true;
    }
    return CDialog::OnCommand(id, code, control);
}
