// The child frame of one search: its own toolbar and status bar, and a splitter with the results list on
// the left and an editor view of the selected result on the right. It owns the search engine, carries the
// Filter, navigation, open, zoom, grid and save commands, keeps the main status bar up to date for the
// selected result and saves its layout when it closes.
#pragma once

#include "app/SettingsRecords.h"
#include "framework/ControlBars.h"
#include "framework/FrameWnd.h"
#include "framework/SplitterWnd.h"
#include "resources/ResourceIds.h"
#include "search/ImageSearch.h"
#include "search/ViewSearchEditImg.h"
#include "search/ViewSearchRes.h"

#include <memory>
#include <string>

class CViewSearchImg;
class CImageFormat;

class CSearchFrame : public CPlainChildFrame, public CSearchResultsFrame {
  public:
    static constexpr UINT kResourceId = 252;
    enum Direction { kFirst = 0, kLast = 1, kNext = 2, kPrevious = 3 };

    CSearchFrame();
    ~CSearchFrame() override;

    // Creates the engine and starts the scan of the folder in the results list.
    void StartSearch(const char* folder, BYTE subfolders, const SearchExtension* extensions, int count);

    const std::string& GetStatusText() const { return m_statusText; }
    void SetStatusText(const char* text) override;
    CSearchFrameSettings& GetLayout() override { return m_layout; }
    void Navigate(int direction, bool force) override;
    bool CanNavigate(int direction) const;
    // The editor's current format after pending edits, borrowed; null without one.
    CImageFormat* GetImage();
    CImageFormat* GetImageCopy32();
    COLORREF GetScreenColor() const;
    void ShowSelectedImage();
    void UpdateStatusBar();
    int GetSelectedIndex() const { return m_selectedIndex; }
    bool IsImageShown() const { return m_shown != 0; }
    void OpenSelectedImage(BYTE flag);
    void SaveImageAs();
    void OnFilterImages();

    CViewSearchRes& GetResultsView() { return m_resultsView; }
    CViewSearchEditImg& GetEditorView() { return m_editorView; }
    CSplitterWnd& GetSplitter() { return m_splitter; }
    CToolBar& GetToolBar() { return m_toolBar; }
    CImageSearch* GetEngine() const { return m_engine.get(); }

    bool OnCmdMsg(UINT id, CCmdUI* ui) override;

  protected:
    int OnCreate(CREATESTRUCTA* cs) override;
    bool OnNotify(NMHDR* header, LRESULT* result) override;
    void OnClose() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PlaceContents(const RECT& rect) override;

  private:
    bool OnCreateClient();
    void LoadLayout();
    void SaveLayout();
    void OnDestroy();
    void OnUndoFilters();
    int RowCount() const;
    int SelectedRow() const;

    CStatusBar m_statusBar;
    CToolBar m_toolBar;
    CSplitterWnd m_splitter;
    CSearchFrameSettings m_layout;
    CViewSearchRes m_resultsView;
    CViewSearchImg* m_previewView = nullptr; // never made in this frame
    CViewSearchEditImg m_editorView;
    std::unique_ptr<CImageSearch> m_engine;
    std::string m_statusText;
    int m_selectedIndex = -1;
    BYTE m_filtered = 0;
    BYTE m_shown = 0;
    int m_lastNotifiedItem = -1;
};

// Gives the application its Search command and the current format of its search frames.
void InstallImageSearch();
