// The program's main window: a multiple-document frame with the main menu, the main toolbar in a rebar and
// the status bar. It runs the bar toggles, repeats the last filter in the active image, opens dropped
// files and closes every child frame before it closes itself.
#pragma once

#include "app/CaptureFunctions.h"
#include "app/FormatToolBar.h"
#include "app/MainStatusBar.h"
#include "app/MenuBarLogo.h"
#include "app/ToolBoxBar.h"
#include "framework/ControlBars.h"
#include "framework/FrameWnd.h"

#include <commctrl.h>
#include <shellapi.h>

#include <string>

class CControlItem;
class CToolWindowState;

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
    void OnTestTools();
    void OnCaptureScreen();
    void OnCaptureWindow();
    void OnCaptureRegion();
    void OnCaptureFixedRegion();
    CCaptureFunctions m_captureFunctions;
    void SetLastFilter(int filter) { m_lastFilter = filter; }
    int GetLastFilter() const { return m_lastFilter; }
    // Runs the remembered filter's command in the active child frame.
    void OnLastFilter();
    // Sets and returns the swatch file's path, to read it or, with room for the writer's temporary names, to
    // write it; empty when the file functions cannot reach it so.
    std::string GetSwatchFilePath(bool toWrite = false);
    // Colour of the colour box's background swatch; white while there is no colour box.
    COLORREF GetBackgroundColor() const;
    // Colour of the colour box's screen-colour swatch; white while there is no colour box.
    COLORREF GetScreenColor() const;
    // Puts a drawing-tools control that shows a momentary tool back to its last drawing tool and tells the
    // image frames; 0 when nothing changed.
    int SyncDrawTools();

    // The tool boxes: their bars, their layout kept between runs and the colour box's commands.
    CToolBoxBar& GetDrawToolsBox() { return m_drawToolsBox; }
    CToolBoxBar& GetColorBox() { return m_colorBox; }
    void SaveBoxLayout();
    void RestoreBoxLayout();
    // Fills the record of a box that has a window; otherwise the record keeps its defaults.
    static void CaptureBoxState(CToolBoxBar& box, CToolWindowState& state);
    void OnToggleDrawToolsBox();
    void OnToggleColorBox();
    void OnLoadPalette();
    void OnSavePalette();
    void OnRestoreDefaultPalette();
    // The Options dialog on its Palette page; the colour box takes the options after OK.
    void OnPaletteOptions();
    void OnNewSwatch();
    void OnDeleteSwatch();
    void OnCmdModifyActiveColor();
    // The colour dialog for a swatch of the colour box; true when the swatch took a new colour.
    bool OnModifyActiveColor(HWND swatch);
    const std::string& GetLastPaletteFile() const { return m_lastPaletteFile; }

    void OnViewToolbar();
    void OnViewStatusBar();
    // With a window for the dialog bar: moves both box controls into it, one below the other, bar-wide.
    bool CreateBoxControlsInDialogBar();
    // Ends the colour box control 2 pixels above the dialog bar's bottom; nothing while the bar has no window.
    void LayoutDialogBar();
    CCvDialogBar& GetDialogBar() { return m_dialogBar; }
    bool IsToolbarVisible() const { return m_toolbarVisible != 0; }
    bool IsStatusBarVisible() const { return m_statusBarVisible != 0; }

    // The logo at the right end of the menu row (resource 207, 66 x 17, no separator, no hover frame); made
    // at creation only while the logo is enabled, which it is not in this program.
    bool CreateMenuBarLogo();
    const CMenuBarLogo& GetMenuBarLogo() const { return m_menuBarLogo; }

    CFormatToolBar& GetToolBar() { return m_toolBar; }
    CMainStatusBar& GetStatusBar() { return m_statusBar; }
    CReBar& GetReBar() { return m_reBar; }
    HWND m_drawToolsWnd = nullptr; // the "XDrawToolsControl"
    HWND m_colorBoxWnd = nullptr;  // the "XPickBrushControl"

protected:
    bool PreCreateWindow(CREATESTRUCTA& cs) override;
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnClose() override;
    bool OnQueryEndSession() override;
    void OnEndSession() override;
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

    // Where a change in a tool box goes.
    enum class BoxChangeScope { ActiveChild, ActiveImageFrame, EveryImageFrame };
    bool CreateToolBoxes();
    bool CreateToolBoxBar(CToolBoxBar& box, UINT resourceId, const char* text);
    // The control of a description placed over the box's middle button; null when it cannot be made.
    HWND PlaceBoxControl(CToolBoxBar& box, CControlItem* item);
    void CreateDrawToolsControl();
    void CreateColorBoxControl();
    void SaveToolBoxesOnClose();
    // The steps of closing that may be refused: the boxes are saved, then every frame is asked to close;
    // true when no image frame is left.
    bool CloseFramesForExit();
    bool OnToolBoxCmdMsg(UINT id, CCmdUI* ui);
    void OnUpdateDrawToolsBox(CCmdUI* ui);
    void OnUpdateColorBox(CCmdUI* ui);
    void OnUpdateColorBoxCommand(CCmdUI* ui);
    void RunColorBoxCommand(UINT id);
    void OnToolBoxNotify(NMHDR* header);
    bool IsMomentaryTool(int tool) const;
    // The active child frame when it is an image frame.
    CMDIChildWnd* ActiveImageFrame() const;
    // Hands a tool or colour change of a box on to the image frames of the scope.
    void PassBoxChangeToImageFrames(NMHDR* header, BoxChangeScope scope);
    // The frame and its floating tool boxes leave the screen, so the picture shows none of the program.
    void HideForCapture();
    // Opens the captured bitmap, comes back to the front with the floating boxes the user had shown, and
    // deletes the bitmap.
    void EndCapture(HBITMAP bitmap);

    CMainStatusBar m_statusBar;
    CFormatToolBar m_toolBar;
    CReBar m_reBar;
    BYTE m_toolbarVisible = 0;
    BYTE m_statusBarVisible = 0;
    CToolBoxBar m_drawToolsBox;
    CToolBoxBar m_colorBox;
    CCvDialogBar m_dialogBar;
    CMenuBarLogo m_menuBarLogo;
    BYTE m_menuBarLogoEnabled = 0;
    int m_lastFilter = 0;
    std::string m_lastPaletteFile;
    std::string m_swatchFile;
};

// Command id of a remembered filter number (2 Smooth ... 7 Drop Shadow); 0 for any other number.
UINT FilterCommand(int filter);
