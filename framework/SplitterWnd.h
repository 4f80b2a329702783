// A static splitter of one row and two columns: the panes are child windows of the splitter, the bar
// between them is dragged with the mouse, and the panes' notifications and commands go on to the
// splitter's parent.
#pragma once

#include "framework/Wnd.h"

class CSplitterWnd : public CWnd {
  public:
    // The control id of the pane in the column: the framework's first-pane id plus the column.
    static constexpr UINT kFirstPaneId = 0xE900;
    static constexpr int kBarWidth = 6;
    // The least width of each pane while the window has room for both; a narrower window halves its room.
    static constexpr int kMinPaneWidth = 160;
    static constexpr int kColumns = 2;

    bool CreateStatic(HWND parent, DWORD style, UINT id);
    // Makes the pane's window known to the splitter; ideal is the wanted width of column 0.
    void SetPane(int column, HWND pane);
    HWND GetPane(int column) const;
    void SetColumnWidth(int column, int width);
    // The current width of a column; -1 for a column that does not exist.
    int GetColumnWidth(int column) const;
    void RecalcLayout();

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    bool OverBar(int x) const;
    // The width column 0 gets of the wanted one in a client area of the given width.
    static int FittedWidth0(int wanted, int clientWidth);

    HWND m_panes[kColumns] = {};
    int m_width0 = 100; // wanted width of column 0
    bool m_tracking = false;
    int m_trackOffset = 0;
};
