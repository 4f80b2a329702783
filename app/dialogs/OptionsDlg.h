// "Options": the general settings (start-up image, initial zooms, file associations) and the palette's
// apply type, on two tabbed pages with the dialog's own OK, Cancel, Help and "Reset &Defaults".
#pragma once

#include "controls/PaletteSettings.h"
#include "app/SettingsRecords.h"
#include "framework/Dialog.h"

// A page of the dialog: loads its record when first shown and stores it on OK when it was changed.
class COptionsPage : public CDialog {
  public:
    using CDialog::CDialog;
    // True when there was nothing to store or it was stored.
    virtual bool SavePage() = 0;
    // Shows the defaults; stored on OK.
    virtual void ResetPage() = 0;
    virtual const char* HelpWindow() const = 0;

    BYTE m_modified = 0;
};

class COptGeneralPage : public COptionsPage {
  public:
    COptGeneralPage();
    bool SavePage() override;
    void ResetPage() override;
    const char* HelpWindow() const override { return "GeneralOptions"; }

    void ShowSettings(const CGeneralSettings& settings);
    CGeneralSettings ReadSettings() const;

    CGeneralSettings m_settings;

  protected:
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    // Enter and Escape belong to the dialog around the page.
    void OnOK() override {}
    void OnCancel() override {}
};

class COptPaletteDlg : public COptionsPage {
  public:
    COptPaletteDlg();
    bool SavePage() override;
    void ResetPage() override;
    const char* HelpWindow() const override { return "PaletteOptions"; }

    void ShowSettings(const CPaletteSettings& settings);
    // The chosen apply type; -1 when no button is chosen.
    int ReadChoice() const;

    int m_radioChoice = -1;
    CPaletteSettings m_settings;

  protected:
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    void OnOK() override {}
    void OnCancel() override {}
};

class COptionsDlg : public CDialog {
  public:
    explicit COptionsDlg(HWND parent = nullptr);

    // The page shown at the start, or -1 while the dialog has no window.
    int ActivePage() const { return m_hWnd ? m_activePage : -1; }
    void ShowPage(int index);
    COptionsPage* Page(int index);

    int m_initialPage = 0; // 0 General, 1 Palette
    COptGeneralPage m_generalPage;
    COptPaletteDlg m_palettePage;

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

  private:
    bool SaveAll();
    // The page area inside the tab control, in dialog client coordinates.
    RECT PageArea() const;

    HWND m_tabs = nullptr;
    int m_activePage = 0;
};
