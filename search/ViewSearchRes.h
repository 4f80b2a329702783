// The results list of a search frame: a report list with one row per view position of the search engine.
// It starts the scan, polls the engine every 200 ms while the scan runs, sorts by the clicked column,
// applies filters and keeps the order and widths of its columns.
#pragma once

#include "app/SettingsRecords.h"
#include "framework/Wnd.h"
#include "search/ImageSearch.h"

#include <string>

// What the results list asks of the frame it sits in.
class CSearchResultsFrame {
  public:
    virtual ~CSearchResultsFrame() = default;
    virtual void SetStatusText(const char* text) = 0;
    // direction 0 first, 1 last, 2 next, 3 previous
    virtual void Navigate(int direction, bool force) = 0;
    // The frame's copy of the search frame settings, whose column list the list reads and writes.
    virtual CSearchFrameSettings& GetLayout() = 0;
};

class CViewSearchRes : public CWnd {
  public:
    static constexpr UINT kListId = 59648;
    static constexpr UINT_PTR kPollTimer = 100;
    static constexpr UINT kPollPeriod = 200;
    static constexpr int kColumnCount = 8;

    // Creates the view as a child window; false when it or its list cannot be made.
    bool CreateView(HWND parent, UINT id, const RECT& rect);

    void SetFrame(CSearchResultsFrame* frame) { m_frame = frame; }
    HWND GetListCtrl() const { return m_list; }
    // Empties the list and starts the scan of the engine (not owned); the result of the start.
    bool AttachSearch(CImageSearch* engine);
    // Applies a filter (null removes it) once the scan has ended and every result is listed.
    void ApplyFilter(const SearchFilter* filter);
    bool IsSearchRunning() const { return m_engine && m_engine->IsRunning(); }
    bool IsPolling() const { return m_timerId != 0; }
    bool HasColumnLayout() const;
    void RestoreColumns();
    void SaveColumns();
    std::string GetSelectedFileName() const;
    // All rows again (true) or only those the list does not have yet.
    void RefreshList(bool allRows);

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    bool CreateListCtrl();
    void OnTimer(UINT_PTR id);
    LRESULT OnNotify(NMHDR* header);
    void OnColumnClick(int column);
    void FillColumns(int row, const SearchResult& result);
    std::string GetItemText(int row, int column) const;

    CSearchResultsFrame* m_frame = nullptr;
    BYTE m_idle = 1; // 0 while the list is rebuilt: its notifications are swallowed then
    UINT_PTR m_timerId = 0;
    UINT m_listId = kListId;
    int m_lastSortColumn = -1;
    HWND m_list = nullptr;
    CImageSearch* m_engine = nullptr;
    BYTE m_selectFirst = 0;
};
