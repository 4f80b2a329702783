// The main frame's status bar: zoom, selection size, cursor position, title, file type, format and format
// count of the active frame's image, each in an owner-drawn pane.
#pragma once

#include "framework/ControlBars.h"

#include <string>

// What the status bar shows; -1 in a number hides that pane's picture and text.
class CStatusInfo {
  public:
    int m_zoom;  // percent
    int m_width; // selection, as the writer reports it
    int m_height;
    int m_x; // cursor column plus 1, 0 outside the image
    int m_y; // cursor row plus 1, 0 outside the image
    std::string m_formatText;
    std::string m_countText;
    std::string m_title;
    std::string m_typeText;
};

class CMainStatusBar : public CStatusBar {
  public:
    CMainStatusBar();

    CStatusInfo* GetInfo() { return &m_info; }
    // Copies the flagged parts of the record and repaints their panes; a null record does nothing.
    void UpdateInfo(const CStatusInfo* info, bool zoom, bool size, bool position, bool titleAndType, bool format,
                    bool count);
    void ClearInfo();
    void ResetInfo();
    // Makes the image panes owner-drawn; their width texts stay as the framework sized them.
    void SetOwnerDrawPanes();
    // The text a pane of the record shows; empty for other panes.
    std::string BuildPaneText(UINT paneId) const;
    // Draws an image pane into the item's DC; false for other panes.
    bool DrawItem(const DRAWITEMSTRUCT* item);

  private:
    void RefreshPane(UINT paneId);

    CStatusInfo m_info;
};
