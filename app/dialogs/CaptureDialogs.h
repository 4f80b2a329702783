// The dialogs of the capture commands: the size of a fixed region, and the type of a captured image.
#pragma once

#include <windows.h>

class CFixedRegionDlg {
  public:
    // IDOK or IDCANCEL (or -1 when the dialog could not be shown).
    INT_PTR DoModal(HWND parent);

    int m_width = 32;
    int m_height = 32;
    int m_remember = 1;

    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

  private:
    void OnInitDialog(HWND dialog);
    // False, after the message and with the focus on the offending edit, when a size is not accepted.
    bool DoDataExchange(HWND dialog);
    void OnOK(HWND dialog);
};

class CCaptureOptionsDlg {
  public:
    INT_PTR DoModal(HWND parent);
    // 32 when the second choice was made, else 24.
    int GetCaptureDepth() const { return m_choice == 1 ? 32 : 24; }

    int m_choice = 0; // 0 24-bit, 1 32-bit

    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
};
