// The system's open and save file dialogs for the frames: a filter written as "text|pattern|...|", a
// default extension, an initial directory and file name, and the chosen path read back after OK.
#pragma once

#include "framework/Wnd.h"

#include <commdlg.h>

#include <string>

// Runs an open (open true) or save dialog on the record; non-zero when a file was chosen. The system's
// dialogs unless replaced: tests answer without a window.
using FileDialogFunction = BOOL (*)(bool open, OPENFILENAMEA* record);
// Installs a function (null: the system's again) and returns the one it replaces.
FileDialogFunction SetFileDialogFunction(FileDialogFunction function);
BOOL RunFileDialog(bool open, OPENFILENAMEA* record);

// The folder to start a file dialog in from a remembered path: the path itself when it is a folder,
// otherwise the folder of the file it names; empty when there is none.
std::string FolderOfRememberedPath(const std::string& path);

class CFileDialog {
  public:
    CFileDialog(bool open, const char* defaultExtension, const char* fileName, DWORD flags, const char* filter,
                HWND parent);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // A remembered file path starts the dialog in that file's folder.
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
