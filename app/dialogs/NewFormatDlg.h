// "Add a New Format Image": one more format for the icon or cursor being edited: its source, depth and
// size. Defaults are the "NewFormat" settings; the caller reads the choices after OK.
#pragma once

#include "app/dialogs/ImageSourceDlg.h"

class CNewFormatDlg : public CImageSourceDlg {
  public:
    explicit CNewFormatDlg(HWND parent = nullptr);

    int m_imageType = 1; // 1 icon, 2 cursor

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    int SizeLimit() const override { return 256; }
    int OptionsImageType() const override { return m_imageType; }
    const char* HelpWindow() const override { return "NewImgFormat"; }
};
