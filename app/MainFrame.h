// The program's main window: a multiple-document frame with the main menu, the main toolbar in a rebar and
// the status bar. It runs the bar toggles, repeats the last filter in the active image, opens dropped
// files and closes every child frame before it closes itself.
#pragma once

#include "app/CaptureFunctions.h"
#include "app/FormatToolBar.h"
#include "app/MainStatusBar.h"
#include "framework/ControlBars.h"
#include "framework/FrameWnd.h"

#include <commctrl.h>
#include <shellapi.h>

#include <string>

class CMainFrame : public CMDIFrameWnd {
public:
    CMainFrame();

    bool OnCmdMsg(UINT id, CCmdUI* ui) override;
    bool PreTranslateMessage(MSG* msg) override;

    // Shows or hides the main toolbar's buttons for the kind of the active image (0 bitmap, 1 icon,
    // 2 cursor); nothing while the toolbar has no window.
    void UpdateToolbarForFrame();
    // The buttons, the format combo box (refilled from the editor window) and the caption button of one kind.
    void ShowToolbarForKind(int kind, HWND editor);
    void RefillFormatCombo(HWND editor);

    // The status bar's record; null while the bar has no window.
    CStatusInfo* GetStatusInfo();
    void SetStatusInfo(const CStatusInfo* info, bool zoom, bool size, bool position, bool titleAndType, bool format,
                       bool count);
    void ResetStatusInfo();
    // The toolbar's record; null while the toolbar has no window.
    CFormatSelection* GetFormatSelection();
    void SetFormatSelection(const CFormatSelection* selection, bool selectIndex, bool setCaption);

    // The Capture menu: the frame steps aside while the capture library runs and opens what it returns.
    void OnCaptureScreen();
    void OnCaptureWindow();
    void OnCaptureRegion();
    void OnCaptureFixedRegion();
    CCaptureFunctions m_captureFunctions;
    void SetLastFilter(int filter) { m_lastFilter = filter; }
    int GetLastFilter() const { return m_lastFilter; }
    // Runs the remembered filter's command in the active child frame.
    void OnLastFilter();
    // The Options dialog on its Palette page.
    void OnPaletteOptions();
    std::string GetSwatchFilePath();
    // Colour of the colour box's background swatch; white while there is no colour box.
    COLORREF GetBackgroundColor() const;
    // Puts a drawing-tools control that shows a momentary tool back; 0 when nothing changed.
    int SyncDrawTools();

    void OnViewToolbar();
    void OnViewStatusBar();
    bool IsToolbarVisible() const { return m_toolbarVisible != 0; }
    bool IsStatusBarVisible() const { return m_statusBarVisible != 0; }

    CFormatToolBar& GetToolBar() { return m_toolBar; }
    CMainStatusBar& GetStatusBar() { return m_statusBar; }
    CReBar& GetReBar() { return m_reBar; }
    HWND m_drawToolsWnd = nullptr; // the "XDrawToolsControl"; none yet
    HWND m_colorBoxWnd = nullptr;  // the "XPickBrushControl"; none yet

protected:
    bool PreCreateWindow(CREATESTRUCTA& cs) override;
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnClose() override;
    bool OnNotify(NMHDR* header, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnUpdateViewToolbar(CCmdUI* ui);
    void OnUpdateViewStatusBar(CCmdUI* ui);
    void OnUpdateLastFilter(CCmdUI* ui);
    void OnUpdateGrid(CCmdUI* ui);
    void OnDropFiles(HDROP drop);
    void ShowNewMenu(const NMTOOLBARA* info);
    void RepaintStatusPanes();
    // Opens the captured bitmap, comes back to the front and deletes the bitmap.
    void EndCapture(HBITMAP bitmap);

    CMainStatusBar m_statusBar;
    CFormatToolBar m_toolBar;
    CReBar m_reBar;
    BYTE m_toolbarVisible = 0;
    BYTE m_statusBarVisible = 0;
    int m_lastFilter = 0;
    std::string m_swatchFile;
};

// Command id of a remembered filter number (2 Smooth ... 7 Drop Shadow); 0 for any other number.
UINT FilterCommand(int filter);
