// The developer's "Tools" bench: buttons that drive a composite editor window through its private messages,
// and one sample window of each control class to try by hand. No code makes the editor in this program, so
// every button but "Test" finds nothing to act on.
#pragma once

#include "framework/Dialog.h"

class CControlItem;

class CTestToolsDlg : public CDialog {
  public:
    explicit CTestToolsDlg(HWND parent = nullptr);

    HWND m_editor = nullptr; // the "XEditImageControl" the buttons address

    // Sample children of the dialog, one per control class; each answers its window or null.
    HWND CreateSampleToolButtons();         // "ContainerControl" of the 16 tool buttons
    HWND CreateSamplePanel();               // "PanelControl"
    HWND CreateSampleThumbnails();          // "XThumbnailsControl"
    HWND CreateSampleCanvas();              // "XImageControl"
    HWND CreateSampleSwatch();              // "XBrushControl"
    HWND CreateSampleEditor();              // "XEditImageControl"; it becomes the buttons' editor
    HWND CreateSampleTransparencyButtons(); // "ContainerControl" of "Transparent" and "Opaque"
    HWND CreateSampleColorPanel();          // "XPickBrushControl"
    HWND CreateSampleButton();              // "XButtonControl"
    HWND CreateSampleColorSliders();        // "PickClrSliderControl"

  protected:
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

  private:
    // A window of the description's class; the window copies the description.
    HWND CreateSample(CControlItem& item, UINT id, const RECT& place, DWORD extraStyle = 0);
    void OnOpen();
    void OnSaveAs();
    void OnNew();
    void OnPrint();
    // Offers to save a modified image first.
    void AskToSave();
};
