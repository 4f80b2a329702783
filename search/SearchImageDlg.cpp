/*
 * Runs the Search Image dialog. The caller sets the folder, the subfolder flag and the extension
 * table before the dialog opens. OnInitDialog copies them into the controls and lays out one check
 * box per extension. OnOK reads them back into the public fields, the extension table and
 * m_settings, then passes the settings to the editor application when there is one. The "..."
 * button calls the folder picker through s_browseForFolder.
 */
#include "search/SearchImageDlg.h"

#include "app/EditorApp.h"
#include "resources/ResourceIds.h"
#include "search/FolderPicker.h"

CSearchImageDlg::BrowseFn CSearchImageDlg::s_browseForFolder = BrowseForFolder;

CSearchImageDlg::CSearchImageDlg() : CSearchDialog(IDD_SEARCH_IMAGE) {}

// A null pointer or a count of zero or less leaves the table empty. The boxes are laid out again
// either way, so they match the new table.
void CSearchImageDlg::SetExtensions(const SearchExtension* entries, int count) {
    m_extensions.clear();
    if (entries && count > 0)
        m_extensions.assign(entries, entries + count);
    LayoutExtensionBoxes();
}

bool CSearchImageDlg::OnInitDialog() {
    Check(IDC_SEARCH_RECURSIVE, m_subfolders != 0);
    SetDlgItemTextA(m_hWnd, IDC_SEARCH_DIRECTORY, m_folder.c_str());
    LayoutExtensionBoxes();
    return true;
}

void CSearchImageDlg::LayoutExtensionBoxes() {
    // Each box starts ticked from its entry's enabled byte, by position in the table.
    std::vector<bool> ticked;
    for (const SearchExtension& entry : m_extensions)
        ticked.push_back(entry.enabled != 0);
    const int moved[3] = {IDOK, IDCANCEL, IDC_SEARCH_HELP};
    m_boxes.Layout(m_hWnd, IDC_SEARCH_RECURSIVE, IDC_SEARCH_EXTENSIONS, moved, m_extensions, ticked);
}

void CSearchImageDlg::OnCommand(UINT id, UINT code) {
    if (code != BN_CLICKED)
        return;
    if (id == IDC_SEARCH_BROWSE)
        OnBrowse();
    else if (id == IDC_SEARCH_HELP)
        ShowHelp("SearchImage");
}

void CSearchImageDlg::OnBrowse() {
    char path[MAX_PATH] = {};
    // Only a return of 1 counts as a chosen folder. Any other result, or a null picker, leaves the
    // directory text as it was.
    if (s_browseForFolder && s_browseForFolder(m_hWnd, 0, path, sizeof(path)) == 1)
        SetDlgItemTextA(m_hWnd, IDC_SEARCH_DIRECTORY, path);
}

void CSearchImageDlg::OnOK() {
    m_subfolders = IsChecked(IDC_SEARCH_RECURSIVE) ? 1 : 0;
    m_folder = GetItemText(IDC_SEARCH_DIRECTORY);
    m_settings.m_recursive = m_subfolders;
    m_settings.m_directory = m_folder;
    // The loop stops at the shorter of the box count and the entry count, so a box without an
    // entry, or an entry without a box, is skipped.
    for (int i = 0; i < m_boxes.GetCount() && i < GetExtensionCount(); ++i) {
        const BYTE ticked = m_boxes.IsTicked(i) ? 1 : 0;
        m_extensions[size_t(i)].enabled = ticked;
        m_settings.SetExtensionFlag(i, ticked);
    }
    // Without an application the settings stay in the dialog, where GetSearchSettings reads them.
    if (CEditorApp* app = GetEditorApp())
        app->SetSearchCriteria(m_settings);
    EndDialog(IDOK);
}
