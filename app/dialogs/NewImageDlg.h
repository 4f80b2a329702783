// "Create a New Image": type, name, source, depth, size and, for icons and cursors, the list of formats
// the new image receives. Defaults are kept per type; the caller reads the choices after OK.
#pragma once

#include "app/dialogs/ImageSourceDlg.h"
#include "app/SettingsRecords.h"

#include <commctrl.h>

class CNewImageDlg : public CImageSourceDlg {
  public:
    explicit CNewImageDlg(HWND parent = nullptr);
    ~CNewImageDlg() override;

    // "Bitmap", "Icon", "Cursor" and ".bmp", ".ico", ".cur" for the types 0, 1, 2 (others: bitmap).
    static const char* TypeName(int type);
    static const char* TypeExtension(int type);
    // 256 for icons and cursors, 5000 for bitmaps.
    static int SizeLimitOf(int type);
    // The list text of a format: "%3d x %3d - %2d".
    static std::string FormatText(int width, int height, int bitCount);

    int m_imageType = 0; // 0 bitmap, 1 icon, 2 cursor
    std::string m_name;
    std::string m_extension;
    FormatSpecList m_formats;
    BYTE m_modified = 0;
    BYTE m_keepPreset = 0;
    int m_typeIndex = 0;

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    int SizeLimit() const override { return SizeLimitOf(m_imageType); }
    int OptionsImageType() const override { return m_imageType; }
    const char* HelpWindow() const override { return "NewImage"; }
    void MarkModified() override { m_modified = 1; }
    bool ReadControls() override;
    void ShowControls() override;

  private:
    void UpdateLayout();
    void ApplyType();
    void OnTypeChange();
    void OnSizeFieldLeft(bool width);
    void OnSizeFieldChanged(bool width);
    void OnNameChanged();
    void OnAddFormat();
    void OnRemoveFormat();
    void OnClear();
    void FillFormatList();
    void FitColumn();
    void UpdateRemoveButton();
    int SelectedItem() const;
    void SelectItem(int index);
    void OnItemChanged(const NMLISTVIEW* change);
    void OnListFocus(bool gained, HWND other);
    // Appends {width, height, bit count} unless listed; the index of its item.
    int AddCurrentFormat();
    bool SaveAsDefaults();

    HWND m_list = nullptr;
    HFONT m_listFont = nullptr;
};
