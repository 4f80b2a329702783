// Bars of a frame over the system's common controls: toolbar, rebar and status bar.
#pragma once

#include "framework/Wnd.h"

#include <string>
#include <vector>

class CFrameWnd;
class CDockBar;
class CMiniDockFrameWnd;

// Sides of a frame a bar docks on; the values are those the tool-box layout stores.
constexpr DWORD kBarAlignLeft = 0x1000;
constexpr DWORD kBarAlignTop = 0x2000;
constexpr DWORD kBarAlignRight = 0x4000;
constexpr DWORD kBarAlignBottom = 0x8000;
constexpr DWORD kBarAlignAny = kBarAlignLeft | kBarAlignTop | kBarAlignRight | kBarAlignBottom;
// Ids of the frame's dock bars.
constexpr UINT kDockBarLeftId = 0xE81C;
constexpr UINT kDockBarRightId = 0xE81D;

// A bar that a frame places along an edge. The bar is a view of its control window; the frame's window
// destroys the control with itself.
class CControlBar : public CWnd {
public:
    bool IsVisible() const;
    // Height of the bar at the given width; the frame places it with this height.
    virtual int CalcHeight(int width);
    // Size of the whole window of a bar that stands in a dock bar or floats: its current size by default.
    virtual SIZE CalcFixedSize();
    virtual void OnUpdateCmdUI(CFrameWnd* target);

    bool IsFloating() const { return m_miniFrame != nullptr; }
    bool IsDocked() const { return m_dockBar != nullptr; }

    DWORD m_dockSides = 0;                    // where the bar may dock; 0: it stays where the frame puts it
    DWORD m_lastDockSide = kBarAlignRight;    // where a floating bar goes back to
    CDockBar* m_dockBar = nullptr;            // the dock bar holding it, or null
    CMiniDockFrameWnd* m_miniFrame = nullptr; // its floating window, or null
    CFrameWnd* m_dockFrame = nullptr;         // the frame that docks it
};

// A column along the left or right edge of a frame that holds docked bars one below the other.
class CDockBar : public CControlBar {
public:
    bool Create(CFrameWnd* frame, DWORD side);
    // Takes the bar in front of the first bar whose middle height stands at or below the wanted middle height
    // (client coordinates); a negative one, or one below every bar, puts it last.
    void Dock(CControlBar* bar, int middle);
    void Remove(CControlBar* bar);
    // Width of the widest visible bar; 0 when none is shown.
    int CalcWidth();
    // Places the shown bars in their order one below the other from the top.
    void LayoutBars();
    DWORD GetSide() const { return m_side; }

private:
    std::vector<CControlBar*> m_bars; // from the top down
    DWORD m_side = kBarAlignRight;
};

// The small captioned window of a floating bar. Closing it hides the bar; a double click on its caption
// docks the bar again, and so does dragging it by its caption onto a side of the frame.
class CMiniDockFrameWnd : public CWnd {
public:
    bool Create(CFrameWnd* frame, CControlBar* bar, POINT at);
    // Sizes the window around the bar.
    void FitBar();
    // Size of the floating window around a bar of the given size.
    static SIZE WindowSizeFor(SIZE bar);
    CControlBar* GetBar() const { return m_bar; }
    // Lets go of the bar before the window goes.
    void ReleaseBar() { m_bar = nullptr; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    // Puts the window where the cursor at `at` holds the caption.
    void MoveToCursor(POINT at);

    CFrameWnd* m_frame = nullptr;
    CControlBar* m_bar = nullptr;
    bool m_moving = false; // dragged by its caption
    POINT m_pressAt = {};  // where the caption was pressed
    POINT m_grab = {};     // that point from the window's top-left corner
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
    // Turns the button of the command into a separator of the width that keeps the command id.
    bool SetButtonToSeparator(UINT id, int width);
    int CalcHeight(int width) override;
    SIZE CalcFixedSize() override;
    void OnUpdateCmdUI(CFrameWnd* target) override;
    // Makes the bar dockable on the sides: it gets a gripper while docked, to drag it to a side or out
    // into a floating window (a double click floats it), and passes its children's notifications to the
    // frame.
    bool EnableDocking(DWORD sides);
    // Height of the gripper strip at the top of a docked bar.
    static constexpr int kGripperSize = 8;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void DrawGripper();
    // Docks or floats the bar where a drag of its gripper ended (screen point).
    void DropAt(POINT screen);

    HBITMAP m_bitmap = nullptr;
    bool m_dragging = false;
    POINT m_dragStart = {};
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
