// "Palette Options" on its own: how a palette is applied to an image, nearest colour or kept indexes.
#pragma once

#include "framework/Dialog.h"

class CPaletteOptionsDlg : public CDialog {
  public:
    explicit CPaletteOptionsDlg(HWND parent = nullptr);

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
};
