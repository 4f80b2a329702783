// The system's open and save file dialogs for the frames: a filter written as "text|pattern|...|", a
// default extension, an initial directory and file name, and the chosen path read back after OK.
#pragma once

#include "framework/Wnd.h"

#include <commdlg.h>

#include <string>

class CFileDialog {
  public:
    CFileDialog(bool open, const char* defaultExtension, const char* fileName, DWORD flags, const char* filter,
                HWND parent);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    void SetInitialDir(const std::string& folder);
    // IDOK or IDCANCEL.
    INT_PTR DoModal();
    std::string GetPathName() const { return m_fileName; }
    // The name after the last backslash, and the extension after the name's last dot.
    std::string GetFileName() const;
    std::string GetFileExt() const;

    OPENFILENAMEA m_ofn;

  private:
    bool m_open;
    std::string m_filter;
    std::string m_defaultExtension;
    std::string m_initialDir;
    char m_fileName[MAX_PATH] = {};
};
