// "Tip of the Day": one tip at a time from the tips file, continuing where the last showing stopped. The
// reading position, the file's last-modified time and the start-up choice live in the profile section "Tip".
#pragma once

#include "framework/Dialog.h"

#include <cstdio>
#include <string>

class CTipOfDayDlg : public CDialog {
  public:
    // Reads the state and the first tip of the file (the program folder's "tips.txt" by default).
    explicit CTipOfDayDlg(HWND parent = nullptr, const std::string& tipsPath = DefaultTipsPath());
    // Stores the position after the last tip read.
    ~CTipOfDayDlg() override;

    static std::string DefaultTipsPath();

    // Reads the next tip line, starting again at the top at the end of the file; after one whole pass
    // without a tip line there is no tip.
    void ReadNextTip();
    bool HasTipsFile() const { return m_file != nullptr; }

    BOOL m_showAtStartup;
    std::string m_tipText;
    BYTE m_tipAvailable = 0;

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT message) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

  private:
    void Paint(HDC dc);

    FILE* m_file = nullptr;
};
