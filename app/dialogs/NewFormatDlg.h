// "Add a New Format Image": one more format for the icon or cursor being edited: its source, depth and
// size. Defaults are the "NewFormat" settings; the caller reads the choices after OK.
#pragma once

#include "app/dialogs/ImageSourceDlg.h"
#include "image/MultiImage.h"

// What the user is told when the image holds a format of the chosen size and depth already.
extern const char kFormatExistsMessage[];

class CNewFormatDlg : public CImageSourceDlg {
  public:
    explicit CNewFormatDlg(HWND parent = nullptr);

    int m_imageType = 1; // 1 icon, 2 cursor
    // The formats the image holds (borrowed; null: none known): OK refuses a size and depth among them and
    // keeps the dialog open with the choices as they are.
    const ImageFormatList* m_existingFormats = nullptr;

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    int SizeLimit() const override { return 256; }
    int OptionsImageType() const override { return m_imageType; }
    const char* HelpWindow() const override { return "NewImgFormat"; }

  private:
    bool ChosenFormatExists() const;
};
