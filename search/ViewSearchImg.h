// A plain preview of a search result: the image loaded by the system as a bitmap, cursor or icon handle at
// its own size and painted at the top-left corner. The search frame keeps a place for it but does not make
// one.
#pragma once

#include "framework/Wnd.h"
#include "search/SearchResult.h"

#include <string>

class CViewSearchImg : public CWnd {
  public:
    CViewSearchImg() = default;
    ~CViewSearchImg() override;

    bool CreateView(HWND parent, UINT id);
    // Shows the result, or nothing for null.
    void LoadFoundImage(const SearchResult* result);
    HANDLE GetHandle() const { return m_handle; }
    int GetKind() const { return m_kind; }

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    void FreeImage();
    void OnPaint();

    int m_width = 0;
    int m_height = 0;
    std::string m_folder;
    std::string m_fileName;
    std::string m_extension;
    std::string m_resourceName;
    int m_kind = SEARCH_KIND_ICON;
    int m_fileType = SEARCH_FILE_ICO;
    int m_bitCount = 8;
    int m_resourceId = 0;
    HANDLE m_handle = nullptr;
};
