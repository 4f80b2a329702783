/*
 * Fills an OPENFILENAMEA record for the system's open and save dialogs and runs it through
 * RunFileDialog, which calls an installed replacement function instead whenever one is set. The
 * constructor turns the '|'-separated filter into the null-separated list the record wants. The
 * record's file buffer, filter, default extension and initial directory all point into members, so
 * the object must stay where it is while the dialog runs, which is why copying is deleted. After
 * DoModal returns IDOK, the chosen path is read back from the file buffer.
 */
#include "framework/FileDlg.h"

#include <cstring>

namespace {

// Shared by the whole process, not per thread; null means the system's dialogs.
FileDialogFunction g_fileDialogFunction = nullptr;

} // namespace

FileDialogFunction SetFileDialogFunction(FileDialogFunction function) {
    const FileDialogFunction previous = g_fileDialogFunction;
    g_fileDialogFunction = function;
    return previous;
}

BOOL RunFileDialog(bool open, OPENFILENAMEA* record) {
    if (!record)
        return FALSE;
    if (g_fileDialogFunction)
        return g_fileDialogFunction(open, record);
    return open ? GetOpenFileNameA(record) : GetSaveFileNameA(record);
}

std::string FolderOfRememberedPath(const std::string& path) {
    if (path.empty())
        return std::string();
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // A path naming an existing folder, such as "C:\Data", is returned unchanged.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return path;
    const size_t slash = path.find_last_of("\\/");
    // A bare file name gives no folder, so the dialog uses its own default.
    if (slash == std::string::npos)
        return std::string();
    // A drive's root keeps its backslash.
    if (slash == 2 && path[1] == ':')
        return path.substr(0, 3);
    return path.substr(0, slash);
}

CFileDialog::CFileDialog(bool open, const char* defaultExtension, const char* fileName, DWORD flags, const char* filter,
                         HWND parent)
    : m_ofn(), m_open(open), m_filter(filter ? filter : ""),
      m_defaultExtension(defaultExtension ? defaultExtension : "") {
    // The system wants its fields separated by null characters.
    for (char& c : m_filter) {
        // "Text|*.txt|" becomes "Text\0*.txt\0"; the pushed null then ends the list with the two
        // nulls the system needs, even when the caller left off the last '|'.
        if (c == '|')
            c = '\0';
    }
    m_filter.push_back('\0');
    if (fileName)
        lstrcpynA(m_fileName, fileName, MAX_PATH);
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.hwndOwner = parent;
    m_ofn.lpstrFilter = m_filter.c_str();
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_fileName;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.lpstrDefExt = m_defaultExtension.empty() ? nullptr : m_defaultExtension.c_str();
    // The caller's flags always get the explorer style and a resizable dialog added.
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
}

void CFileDialog::SetInitialDir(const std::string& folder) {
    m_initialDir = FolderOfRememberedPath(folder);
    // Points into m_initialDir, which stays valid until the next call; an empty folder gives the
    // system's default.
    m_ofn.lpstrInitialDir = m_initialDir.empty() ? nullptr : m_initialDir.c_str();
}

INT_PTR CFileDialog::DoModal() {
    const BOOL chosen = RunFileDialog(m_open, &m_ofn);
    // Cancelling and a failed dialog both give IDCANCEL.
    return chosen ? IDOK : IDCANCEL;
}

std::string CFileDialog::GetFileName() const {
    const std::string path(m_fileName);
    const size_t slash = path.find_last_of("\\/");
    // For example, "C:\Data\a.b.txt" gives "a.b.txt", and GetFileExt then gives "txt"; a name
    // without a dot has an empty extension.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CFileDialog::GetFileExt() const {
    const std::string name = GetFileName();
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}
