// A notice shown once: "&Do not show again" is remembered per notice number under "WarnDlg".
#pragma once

#include "framework/Dialog.h"

class CWarningDlg : public CDialog {
  public:
    explicit CWarningDlg(HWND parent = nullptr);

    // The help window of a notice: "PasteOptions" for 2 and 3, "Main" otherwise.
    static const char* HelpWindowOf(int warning);

    int m_doNotShowAgain = 0;
    int m_warningNumber = 0; // 1, 2 or 3
    BYTE m_changed = 0;

  protected:
    bool OnInitDialog() override;
    void OnOK() override { Finish(); }
    void OnCancel() override { Finish(); }
    bool OnCommand(UINT id, UINT code, HWND control) override;

  private:
    void Finish();
};
