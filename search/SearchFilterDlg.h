// The Filter dialog: which found images to show by kind, size, colour depth, file format and extension.
#pragma once

#include "app/SettingsRecords.h"
#include "search/SearchDialog.h"

class CSearchFilterDlg : public CSearchDialog {
  public:
    CSearchFilterDlg();

    void SetExtensions(const SearchExtension* entries, int count);
    const SearchExtension* GetExtensions() const { return m_extensions.empty() ? nullptr : m_extensions.data(); }
    int GetExtensionCount() const { return static_cast<int>(m_extensions.size()); }
    void SetFilterSettings(const CFilterSettings& settings) { m_settings = settings; }
    CFilterSettings GetFilterSettings() const { return m_settings; }
    // The filter as chosen; its extension words stay valid as long as the dialog does.
    bool GetFilter(SearchFilter* filter) const;
    void SetFilter(const SearchFilter& filter);

    // Colour depths of the two combo boxes, in their order.
    static constexpr int kDepthCount = 5;
    static const int kDepths[kDepthCount];

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCommand(UINT id, UINT code) override;
    void OnDestroy() override { m_boxes.Forget(); }

  private:
    void LoadSettings();
    void UpdateControls();
    void SyncDepthCombos();
    void OnMaxDepthChanged();
    void OnMinDepthChanged();
    void LayoutExtensionBoxes();
    // The framework's integer exchange of one size edit: false (after the message) unless it holds an
    // integer from 1 to 10000.
    bool ValidateSize(int id, int* value);
    int SelectedDepthIndex(int comboId) const;

    std::string m_extensionText = "bmp exe ico cur dll ocx";
    int m_minWidth = 1;
    int m_maxWidth = 2048;
    int m_minHeight = 1;
    int m_maxHeight = 2048;
    int m_minBitCount = 1;
    int m_maxBitCount = 32;
    int m_fileTypes = -1;
    int m_kinds = -1;
    CExtensionBoxes m_boxes;
    std::vector<SearchExtension> m_extensions;
    CFilterSettings m_settings;
};
