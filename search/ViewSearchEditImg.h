// The right pane of a search frame: a canvas-only "XEditImageControl" that shows the selected search result
// (an image file or a module resource), with its zoom, grid, format texts and Save As.
#pragma once

#include "editor/EditorRequests.h"
#include "editor/ImageControl.h"
#include "framework/Wnd.h"
#include "search/SearchResult.h"

#include <string>

class CImageFormat;

class CViewSearchEditImg : public CWnd {
  public:
    static constexpr UINT kEditorId = 100;

    CViewSearchEditImg();

    // The view window as a child of the splitter.
    bool CreateView(HWND parent, UINT id);
    HWND GetEditorWnd() const { return m_editor; }

    bool CreateEditor(int zoom, bool grid);
    // Loads the result into the editor, or empties it for null; false when nothing is shown. A load
    // failure is shown once per file or resource and format number.
    bool LoadSearchResult(const SearchResult* result);

    int GetZoom() const;
    int GetZoomValue() const { return GetZoom(); }
    void SetZoom(int zoom);
    void ZoomIn();
    void ZoomOut();
    void ZoomMax();
    void ZoomMin();
    bool CanZoomIn() const { return m_editor && GetZoom() < 10; }
    bool CanZoomMax() const { return CanZoomIn(); }
    bool CanZoomOut() const { return m_editor && GetZoom() > 1; }
    bool CanZoomMin() const { return CanZoomOut(); }
    void ToggleGrid();
    void ShowGrid(bool show);
    bool CanToggleGrid() const { return m_editor != nullptr; }
    bool IsGridShown() const;
    std::string GetFormatText() const;
    std::string GetFormatCountText() const;
    // 1 icon, 2 cursor, 3 bitmap; 0 without an editor.
    int GetImageType() const;
    // The current format after pending edits are committed; borrowed.
    CImageFormat* GetImage() const;
    // A new 32-bit copy that the caller deletes.
    CImageFormat* GetImageCopy32() const;
    COLORREF GetScreenColor() const;
    // A failure has been shown when this returns false.
    bool SaveAs(const std::string& path);
    void ResizeEditor();

    // The last loads, for the tests' and the frame's questions.
    const CImageLoadRequest& LastFileRequest() const { return m_lastFile; }
    const CResourceLoadRequest& LastResourceRequest() const { return m_lastResource; }

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    bool LoadFileResult(const SearchResult& result);
    bool LoadResourceResult(const SearchResult& result);
    void NotifySizeChanged();

    HWND m_editor = nullptr;
    CResourceLoadRequest m_lastResource;
    CImageLoadRequest m_lastFile;
};
