// The Search Image dialog: the folder to search, whether to include subfolders and which extensions to
// examine. OK stores the choices in the application's search settings.
#pragma once

#include "app/SettingsRecords.h"
#include "search/SearchDialog.h"

#include <cstddef>

class CSearchImageDlg : public CSearchDialog {
  public:
    CSearchImageDlg();

    void SetExtensions(const SearchExtension* entries, int count);
    // The entries whose enabled bytes OK has updated; null when there are none.
    const SearchExtension* GetExtensions() const { return m_extensions.empty() ? nullptr : m_extensions.data(); }
    int GetExtensionCount() const { return static_cast<int>(m_extensions.size()); }
    CSearchSettings GetSearchSettings() const { return m_settings; }

    // The folder picker behind the "..." button; replaceable so that nothing blocks a test.
    using BrowseFn = int (*)(HWND owner, int specialFolder, char* path, size_t size);
    static BrowseFn s_browseForFolder;

    // Set by the caller before the dialog runs, read back after OK.
    std::string m_folder;
    BYTE m_subfolders = 0;

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCommand(UINT id, UINT code) override;
    void OnDestroy() override { m_boxes.Forget(); }

  private:
    void OnBrowse();
    void LayoutExtensionBoxes();

    CExtensionBoxes m_boxes;
    std::vector<SearchExtension> m_extensions;
    CSearchSettings m_settings;
};
