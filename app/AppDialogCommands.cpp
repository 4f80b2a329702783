// The application's dialog commands: About, the help file, the web page, the tip of the day and Options.
#include "app/dialogs/AboutDlg.h"
#include "app/EditorApp.h"
#include "app/dialogs/OptionsDlg.h"
#include "app/dialogs/PrintDialogs.h"
#include "app/dialogs/TipOfDayDlg.h"
#include "resources/ResourceIds.h"

// Maps the help, About, tip, Options and page-setup command ids to CEditorApp handlers through
// DispatchCommand, and returns false for any other id so that OnCmdMsg in EditorApp.cpp passes it
// on to CWinApp. Only the tip command has an update handler: it enables the item while
// m_tipsAvailable is nonzero. About and the tip of the day are modal dialogs owned by
// m_mainWindow. Options opens on page 0, and page setup is run with a null argument.
bool CEditorApp::OnShellDialogCommand(UINT id, CCmdUI* ui) {
    switch (id) {
    case ID_APP_ABOUT:
        return DispatchCommand(this, ui, &CEditorApp::OnAppAbout);
    case ID_HELP_TOPICS:
        return DispatchCommand(this, ui, &CEditorApp::OnHelpTopics);
    case ID_HELP_SHORTCUTS:
        return DispatchCommand(this, ui, &CEditorApp::OnHelpShortcuts);
    case ID_HELP_WEB:
        return DispatchCommand(this, ui, &CEditorApp::OnHelpWeb);
    case ID_HELP_TIP:
        return DispatchCommand(this, ui, &CEditorApp::OnTipOfDay, &CEditorApp::OnUpdateTipOfDay);
    case ID_OPTIONS:
        return DispatchCommand(this, ui, &CEditorApp::OnOptions);
    case ID_FILE_PAGE_SETUP:
        return DispatchCommand(this, ui, &CEditorApp::OnFilePageSetup);
    default:
        return false;
    }
}

void CEditorApp::OnAppAbout() {
    CAboutDlg about(m_mainWindow);
    about.DoModal();
}

void CEditorApp::OnHelpTopics() { ShowHelpTopic(nullptr); }

void CEditorApp::OnHelpShortcuts() { ShowHelpTopic("Shortcuts"); }

void CEditorApp::OnHelpWeb() { OpenWebPage(); }

void CEditorApp::OnTipOfDay() {
    CTipOfDayDlg tip(m_mainWindow);
    tip.DoModal();
}

// ShowTipAtStartup in EditorApp.cpp clears m_tipsAvailable when there is no tip, so the command
// stays disabled for the rest of the run.
void CEditorApp::OnUpdateTipOfDay(CCmdUI* ui) { ui->Enable(m_tipsAvailable != 0); }

void CEditorApp::OnOptions() { RunOptionsDialog(0); }

void CEditorApp::OnFilePageSetup() { RunPageSetupDialog(nullptr); }

// The DoModal result is returned so callers can tell how the dialog ended; the Options command
// always starts on page 0.
INT_PTR CEditorApp::RunOptionsDialog(int page) {
    COptionsDlg options(m_mainWindow);
    options.m_initialPage = page;
    return options.DoModal();
}
