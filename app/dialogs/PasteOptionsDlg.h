// "Paste With Options": how a clipboard image is placed into the current image (at 1:1, at 1:1 with the
// current image taking the clipboard image's size, or scaled to the current size) and the recreate
// options of the paste; remembered as the application's paste settings. Beside it the "Palette
// Preferences" of a paste into an indexed image, which no path of the program shows.
#pragma once

#include "controls/PaletteSettings.h"
#include "app/SettingsRecords.h"
#include "framework/Dialog.h"

class CPasteOptionsDlg : public CDialog {
  public:
    explicit CPasteOptionsDlg(HWND parent = nullptr);
    ~CPasteOptionsDlg() override;

    // The paste mode of a scaling index: 1 gives 4, 2 gives 3, anything else 1.
    static int PasteModeOf(int scalingIndex);
    int GetPasteMode() const { return m_settings.m_pasteMode; }

    int m_scalingIndex = 0;
    unsigned m_currentWidth = 0;
    unsigned m_currentHeight = 0;
    unsigned m_clipboardWidth = 0;
    unsigned m_clipboardHeight = 0;
    int m_imageKind = 0; // 0 bitmap, 1 icon, 2 cursor
    int m_bitCount = 32;
    BYTE m_fits = 1; // 0: an icon or cursor cannot take the clipboard image's size
    CPasteSettings m_settings;

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;

  private:
    void ReadFields();
    void UpdateOptionsButton();
    void OnOptions();

    HFONT m_boldFont = nullptr;
};

// The question the edit view asks when a picture is pasted: true when the user chose, with the chosen
// mode and recreate options in the dialog's settings; false when cancelled. The dialog is the default;
// tests install a prompt that answers without it.
using PasteOptionsPrompt = bool (*)(CPasteOptionsDlg& dialog);
PasteOptionsPrompt SetPasteOptionsPrompt(PasteOptionsPrompt prompt);
bool AskPasteOptions(CPasteOptionsDlg& dialog);

// The palette choice of a paste: 0 recalculate, 1 keep the current palette.
class CPastePaletteOptions {
  public:
    CPastePaletteOptions() = default;
    explicit CPastePaletteOptions(const CPastePaletteOptions* other) {
        if (other)
            *this = *other;
    }
    CPastePaletteOptions(const CPastePaletteOptions& other) = default;
    CPastePaletteOptions& operator=(const CPastePaletteOptions& other) = default;
    ~CPastePaletteOptions() {}
    void Reset() { *this = CPastePaletteOptions(); }

    BYTE m_paletteChoice = 0;
    BYTE m_remember = 0;
    BYTE m_prompt = 1;
};

class CPastePaletteDlg : public CDialog {
  public:
    explicit CPastePaletteDlg(HWND parent = nullptr);

    int m_remember = 0;
    int m_doNotPrompt = 0;
    int m_paletteChoice = 0;
    BYTE m_bitCount = 8;
    CPaletteSettings m_paletteSettings;
    CPastePaletteOptions m_result;

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
};
