// Brightness, contrast and opacity of a 32-bit image with a live preview: each slider move undoes the
// previous preview and applies the effect again, OK keeps the last value, Cancel takes the preview back.
// All work goes through the editor window.
#pragma once

#include "framework/Dialog.h"

class CAdjustImageDlg : public CDialog {
  public:
    explicit CAdjustImageDlg(HWND parent = nullptr);

    // "ChangeImgBrightness", "ChangeImgContrast" or "ChangeImgOpacity".
    static const char* HelpWindowOf(int mode);

    int m_preview = 1;
    HWND m_editor = nullptr; // "XEditImageControl"
    int m_mode = 8;          // 8 brightness, 9 contrast, 10 opacity
    HWND m_brightnessSlider = nullptr;
    HWND m_contrastSlider = nullptr;
    HWND m_opacitySlider = nullptr;
    BYTE m_previewApplied = 0;
    BYTE m_valueChanged = 0;
    BYTE m_modifiedBefore = 0; // the image counted as modified when the dialog opened

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

  private:
    HWND ModeSlider() const;
    bool Preview(bool commit, bool dropSnapshot, bool end);
};

// Runs the dialog on an editor window in a mode; the dialog's result.
INT_PTR RunAdjustImageDialog(HWND editor, int mode);
