// "About Lumadrel": banner and logo pictures, the product and version lines and the maker's web link.
#pragma once

#include "framework/Dialog.h"

#include <string>

class CAboutDlg : public CDialog {
  public:
    explicit CAboutDlg(HWND parent = nullptr);
    // The fonts and pictures outlive the dialog's window and go with the object.
    ~CAboutDlg() override;

    // "Quillmere Lumadrel" and "Version 1.30".
    static std::string ProductLine();
    static std::string VersionLine();

  protected:
    bool OnInitDialog() override;
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT message) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

  private:
    void LayoutPictures();
    void SetFonts();
    void SetTexts();
    // True when the client point lies on the banner or the web link.
    bool IsOverLink(POINT client) const;

    HFONT m_boldFont = nullptr;
    HFONT m_linkFont = nullptr;
    HBITMAP m_banner = nullptr;
    HBITMAP m_logo = nullptr;
};
