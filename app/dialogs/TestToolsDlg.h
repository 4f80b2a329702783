// The developer's "Tools" bench: buttons that drive a composite editor window through its private messages.
// No code makes that window in this program, so every button but "Test" finds nothing to act on.
#pragma once

#include "framework/Dialog.h"

class CTestToolsDlg : public CDialog {
  public:
    explicit CTestToolsDlg(HWND parent = nullptr);

    HWND m_editor = nullptr; // the "XEditImageControl" the buttons address

  protected:
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

  private:
    void OnOpen();
    void OnSaveAs();
    void OnNew();
    void OnPrint();
    // Offers to save a modified image first.
    void AskToSave();
};
