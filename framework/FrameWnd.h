// Frame windows: a frame loaded from one resource id (title string, menu, accelerators, icon) with bars at
// its top and bottom edges, command routing and idle-time command updates; the multiple-document frame
// with its client window, and the child frames inside it.
#pragma once

#include "framework/ControlBars.h"
#include "framework/Wnd.h"

#include <memory>
#include <string>
#include <vector>

class CControlBar;
class CDockBar;
class CMDIChildWnd;

class CFrameWnd : public CWnd {
public:
    // Creates the window: the title is the first field of string resourceId; menu, accelerator table and
    // icon of that id are loaded when present. PreCreateWindow may change the creation record.
    bool LoadFrame(UINT resourceId, DWORD style, HWND parent = nullptr);

    // Runs (ui null) or updates (ui set) a command along the route; true when some target has it.
    virtual bool RouteCmdMsg(UINT id, CCmdUI* ui);
    // A command from a menu, an accelerator or a bar: run when its update leaves it enabled.
    bool ExecuteCommand(UINT id);
    // Enabled state (and check) that the route gives a command; a command nobody has is disabled.
    bool QueryCommand(UINT id, int* check = nullptr);

    // Bars are placed in the order they are added; the frame does not own them.
    void AddControlBar(CControlBar* bar, bool top);
    virtual void RecalcLayout();
    // Shows or hides a bar, docked or floating, and places the bars again.
    void ShowControlBar(CControlBar* bar, bool show);
    // Shows a floating bar that is meant to be shown above the frame; for bars floated before the frame showed.
    void ShowFloatingBar(CControlBar* bar);
    // Takes a floating bar's window off the screen; the bar keeps its own visibility for ShowFloatingBar.
    void HideFloatingBar(CControlBar* bar);

    // Makes dock bars along the left and right edges (the sides named by kBarAlignLeft / kBarAlignRight).
    bool EnableDocking(DWORD sides);
    // Docks a bar (out of its floating window or dock bar) on the left or right dock bar; with a screen
    // rectangle, in front of the bars there whose middle is not above the rectangle's, otherwise below them all.
    // False without such a dock bar.
    bool DockControlBar(CControlBar* bar, DWORD side, const RECT* screenRect = nullptr);
    // Puts a bar in a floating window whose top-left corner is the screen point.
    bool FloatControlBar(CControlBar* bar, POINT screen, DWORD align = kBarAlignRight);
    // The dock bar of kBarAlignLeft or kBarAlignRight; null when docking is not enabled there.
    CDockBar* GetDockBar(DWORD side) const;
    // The message pane text of the frame's status bar.
    void SetMessageText(const char* text);
    void SetMessageText(UINT id);
    void SetStatusBar(CControlBar* bar) { m_statusBar = bar; }

    // Update of every bar's commands; the idle time of the message loop calls it.
    virtual void OnIdleUpdateCmdUI();
    // Runs the updates of a pop-up menu's items: what the route does not have is disabled.
    void UpdateMenuPopup(HMENU popup);

    bool PreTranslateMessage(MSG* msg) override;

    HMENU m_hMenuDefault = nullptr;
    HACCEL m_hAccelTable = nullptr;
    std::string m_title;

    // Frames delete themselves when their window is destroyed; after a failed LoadFrame the caller deletes.
    ~CFrameWnd() override;

protected:
    virtual bool PreCreateWindow(CREATESTRUCTA& cs);
    virtual int OnCreate(CREATESTRUCTA* cs);
    virtual void OnClose();
    // False refuses the end of the user's session. Only asks: nothing may be closed until it ends.
    virtual bool OnQueryEndSession() { return true; }
    // The main window's last writes when the session really ends, before the windows go.
    virtual void OnEndSession() {}
    virtual bool OnNotify(NMHDR* header, LRESULT* result);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
    // The rectangle left for the frame's own contents after the bars.
    virtual void PlaceContents(const RECT& rect);

    std::vector<std::pair<CControlBar*, bool>> m_bars; // bar, at the top
    void ShowFloatingWindow(HWND floating);
    std::unique_ptr<CDockBar> m_leftDockBar;
    std::unique_ptr<CDockBar> m_rightDockBar;
    CControlBar* m_statusBar = nullptr;
    HICON m_icon = nullptr;
    HICON m_smallIcon = nullptr;
    std::string m_tipText; // the text of the last tooltip asked for
    bool m_creating = false;
};

class CMDIFrameWnd : public CFrameWnd {
public:
    CMDIChildWnd* MDIGetActive() const;
    bool RouteCmdMsg(UINT id, CCmdUI* ui) override;
    bool OnCmdMsg(UINT id, CCmdUI* ui) override;
    bool PreTranslateMessage(MSG* msg) override;
    void OnIdleUpdateCmdUI() override;
    // The frame's title, followed by the active child's unless that child is maximized (the system
    // then shows the child's title in its own way).
    void OnUpdateFrameTitle();

    HWND m_hWndMDIClient = nullptr;

protected:
    int OnCreate(CREATESTRUCTA* cs) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PlaceContents(const RECT& rect) override;

private:
    std::string m_shownTitle;
    void OnWindowCascade();
    void OnWindowTile();
    void OnUpdateWindowArrange(CCmdUI* ui);
};

// A child frame inside the client window of a multiple-document frame; shows its own menu while active.
class CMDIChildWnd : public CFrameWnd {
public:
    bool Create(const char* title, DWORD style, CMDIFrameWnd* parent, HMENU sharedMenu);
    void MDIActivate();
    CMDIFrameWnd* GetMDIFrame() const { return m_mdiFrame; }

    HMENU m_hMenuShared = nullptr; // not owned

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CMDIFrameWnd* m_mdiFrame = nullptr;
};

// A child frame whose bars and views cover it whole, with an icon it owns: no client edge, and a class with no
// style, cursor, background or icon.
class CPlainChildFrame : public CMDIChildWnd {
public:
    ~CPlainChildFrame() override;

protected:
    bool PreCreateWindow(CREATESTRUCTA& cs) override;
    // Loads the frame's icon from the module and shows it; false when the module has none of that id.
    bool SetFrameIcon(HINSTANCE module, UINT id);

private:
    HICON m_frameIcon = nullptr;
};

// The first command id of the client window's list of child windows.
constexpr UINT kFirstMDIChildId = 0xFF00;
