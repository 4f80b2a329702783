// "Resize Image": the new width and height of the current format, whether the picture is scaled or only
// the canvas changes, and the resampling method with its options. It only edits values; the caller
// applies them.
#pragma once

#include "framework/Dialog.h"
#include "image/RecreateOptions.h"

class CResizeImageDlg : public CDialog {
  public:
    explicit CResizeImageDlg(HWND parent = nullptr);
    ~CResizeImageDlg() override;

    // The largest width and height of a kind: 256 for icons and cursors, 5000 for bitmaps.
    static int SizeLimitOf(int kind);

    int m_newWidth = 0;
    int m_newHeight = 0;
    int m_scale = 0;
    int m_resizeTypeIndex = 0;
    unsigned m_currentWidth = 0;
    unsigned m_currentHeight = 0;
    int m_imageKind = 0; // 0 bitmap, 1 icon, 2 cursor
    int m_bitCount = 32;
    CRecreateOptions m_options;

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;

  private:
    bool ReadFields();
    void ShowFields();
    void UpdateOptionsButton();
    void OnOptions();

    HFONT m_boldFont = nullptr;
    bool m_showing = false;
};

// Runs the dialog for a format of the given size, depth and kind with the application's resize
// settings; on OK the width, height, scale flag and options are stored back into them. The result is
// the dialog's.
INT_PTR RunResizeImageDialog(HWND parent, int currentWidth, int currentHeight, int bitCount, int kind);
