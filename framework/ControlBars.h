// Bars of a frame over the system's common controls: toolbar, rebar and status bar.
#pragma once

#include "framework/Wnd.h"

#include <string>
#include <vector>

class CFrameWnd;

// A bar that a frame places along an edge. The bar is a view of its control window; the frame's window
// destroys the control with itself.
class CControlBar : public CWnd {
public:
    bool IsVisible() const;
    // Height of the bar at the given width; the frame places it with this height.
    virtual int CalcHeight(int width);
    virtual void OnUpdateCmdUI(CFrameWnd* target);
};

class CToolBar : public CControlBar {
public:
    ~CToolBar() override;

    // style: the window styles (WS_CHILD, WS_VISIBLE ...); controlStyle: toolbar styles such as TBSTYLE_FLAT.
    bool CreateEx(CFrameWnd* parent, DWORD controlStyle, DWORD style, UINT id);
    // Buttons from toolbar resource id (version 1, image width and height, count, command ids, 0 for a
    // separator) and images from the bitmap resource of the same id, colours mapped to the system's.
    bool LoadToolBar(UINT resourceId);

    int GetButtonCount() const;
    UINT GetItemID(int index) const;
    // Index of the button with the command, or -1.
    int CommandToIndex(UINT id) const;
    SIZE GetMaxSize() const;
    int CalcHeight(int width) override;
    void OnUpdateCmdUI(CFrameWnd* target) override;

private:
    HBITMAP m_bitmap = nullptr;
};

class CReBar : public CControlBar {
public:
    bool Create(CFrameWnd* parent, DWORD controlStyle, DWORD style, UINT id);
    // The bar becomes the child of a new band; the bar keeps sending its commands to the frame.
    bool AddBar(CToolBar* bar, UINT bandStyle);
    int CalcHeight(int width) override;
    void OnUpdateCmdUI(CFrameWnd* target) override;

private:
    CFrameWnd* m_frame = nullptr;
    std::vector<CToolBar*> m_bands;
};

class CStatusBar : public CControlBar {
public:
    bool Create(CFrameWnd* parent, DWORD style, UINT id);
    // One pane per id; id 0 is the stretching message pane, every other pane is as wide as the text of
    // the string resource of its id.
    bool SetIndicators(const UINT* ids, int count);
    int GetCount() const { return static_cast<int>(m_ids.size()); }
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    int GetPaneWidth(int index) const;
    void SetPaneText(int index, const char* text);
    std::string GetPaneText(int index) const;
    // The pane draws nothing itself: its owner gets WM_DRAWITEM.
    void SetPaneOwnerDraw(int index);
    // The text an owner-drawn pane shows: kept by the bar, handed to the control as the pane's item data
    // (so SB_GETTEXT answers it), and the pane repainted.
    void SetOwnerDrawText(int index, const std::string& text);
    void InvalidatePane(int index);
    int CalcHeight(int width) override;
    void OnUpdateCmdUI(CFrameWnd* target) override;
    // Places the panes for the bar's current width.
    void LayoutPanes();

private:
    std::vector<UINT> m_ids;
    std::vector<int> m_widths; // -1 for the stretching pane
    std::vector<std::string> m_texts;
    std::vector<bool> m_ownerDraw;
};
