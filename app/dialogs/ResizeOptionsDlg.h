// "Resize Options": edits one CRecreateOptions record (resampling, blending of the 32-bit intermediate,
// the opacity threshold, and the palette and dithering choices of indexed results) for a resize, a new
// image or format, or a paste. The caller sets kind, bit count, mode and options, and reads the options
// back after OK.
#pragma once

#include "controls/ControlItems.h"
#include "framework/Dialog.h"
#include "image/RecreateOptions.h"

class CResizeOptionsDlg : public CDialog {
  public:
    enum Mode { kResizeMode = 0, kCreateMode = 1, kPasteMode = 2 };

    explicit CResizeOptionsDlg(HWND parent = nullptr);
    ~CResizeOptionsDlg() override;

    // The help window of a mode.
    static const char* HelpWindowOf(int mode);

    int m_resizeTypeIndex = -1;
    int m_blendIndex = -1;
    int m_dither1 = 0;
    int m_dither4 = 0;
    int m_dither8 = 0;
    int m_recalculate8 = 0;
    int m_recalculate4 = 0; // no control: stays 0
    int m_recalculate1 = 0;
    int m_blendRadio = -1; // 0 blend, 1 do not blend
    unsigned m_opacityThreshold = 0;
    int m_allowAll = 0;
    int m_imageKind = 0; // 0 bitmap, 1 icon, 2 cursor
    int m_bitCount = 32;
    BYTE m_resamplingUsed = 1;
    CRecreateOptions m_options;
    int m_mode = kResizeMode;
    HWND m_swatch = nullptr;

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

  private:
    void SetUpMode();
    void CompactLayout();
    void MakeSwatch();
    void LoadOptions();
    void ShowFields();
    bool ReadFields();
    void RefreshBlendControls();
    void UpdateEnabling();
    int ChosenResampleType() const;

    CXBrushItem m_swatchItem;
    HFONT m_boldFont = nullptr;
};
