// The main toolbar: the file, edit, zoom and format buttons, a combo box listing the formats of the active
// image and a caption button that cursor frames fill with the hot spot.
#pragma once

#include "framework/ControlBars.h"

#include <string>

// The toolbar's selected format (-1 none) and the caption of its hot-spot button.
class CFormatSelection {
  public:
    int m_index = -1;
    std::string m_caption;
};

class CFormatToolBar : public CToolBar {
  public:
    // Drop-down New button, format combo box and caption button, in this order; false when either control
    // could not be made (the toolbar works without them).
    bool CreateControls();
    void SetNewButtonDropDown();
    bool CreateFormatCombo();
    bool CreateFormatButton();

    // Lists the formats of an "XEditImageControl" and selects its current one.
    void FillFormatCombo(HWND editor);
    void ShowFormatCombo(bool show);
    void ShowFormatButton(bool show);

    CFormatSelection* GetSelectionPtr() { return &m_selection; }
    void SetFormatSelection(const CFormatSelection* selection, bool selectIndex, bool setCaption);

    HWND GetComboWnd() const { return m_combo; }
    HWND GetCaptionWnd() const { return m_captionButton; }

    // The toolbar window's own messages: the combo box's confirmed selection and the focus.
    bool OnCommand(WPARAM wParam, LPARAM lParam);
    void OnSetFocus();

  private:
    // Turns the button of the command into a separator of that width, keeping its command id.
    bool MakeSeparator(UINT id, int width);
    // Puts a control over the separator of the command.
    void PlaceOver(HWND control, UINT id, bool centre);

    HWND m_combo = nullptr;
    HWND m_captionButton = nullptr;
    HWND m_notifyWnd = nullptr; // the frame: the rebar becomes the toolbar's parent later
    CFormatSelection m_selection;
};
