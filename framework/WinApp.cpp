/*
 * The application object, its message loop with idle-time updates and key and wheel
 * pre-translation, and the application's settings under the user's registry key. Settings live
 * below Software, then the registry key, then the profile name, and the recent file list keeps its
 * entries there and rebuilds a menu range from them. RunWinApp fills the arguments and calls
 * InitInstance, then Run. FinishRun runs ExitInstance exactly once on either path. The application
 * also owns the selected printer's global blocks.
 */
#include "framework/WinApp.h"

#include "framework/FrameWnd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

CWinApp* g_winApp = nullptr;

// Opens (or creates) a key below HKEY_CURRENT_USER; null when that fails.
HKEY OpenUserKey(const std::string& path, bool create) {
    HKEY key = nullptr;
    const LONG rc = create ? RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                             nullptr, &key, nullptr)
                           : RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    // The caller closes the returned key.
    return rc == ERROR_SUCCESS ? key : nullptr;
}

// A moveable copy of a global block; null for none or when it cannot be made.
HGLOBAL CopyGlobalBlock(HGLOBAL block) {
    const SIZE_T size = block ? GlobalSize(block) : 0;
    if (size == 0)
        return nullptr;
    const void* source = GlobalLock(block);
    // A zero-sized block counts as none. After a successful lock, the source is unlocked on every
    // return path.
    if (!source)
        return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    void* target = copy ? GlobalLock(copy) : nullptr;
    if (target) {
        memcpy(target, source, size);
        GlobalUnlock(copy);
    } else if (copy) {
        GlobalFree(copy);
        copy = nullptr;
    }
    GlobalUnlock(block);
    return copy;
}

// A window of the system's dialog class.
bool IsDialogWindow(HWND window) {
    char name[16] = {};
    return GetClassNameA(window, name, sizeof(name)) > 0 && lstrcmpA(name, "#32770") == 0;
}

bool SameText(const std::string& a, const std::string& b) {
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

// Windows whose messages reset the idle count: everything but paints, system timers and mouse moves
// that did not move.
bool IsIdleMessage(const MSG& msg) {
    // These statics persist across calls. A mouse move repeating the previous message at the same
    // point does not reset the idle count, but the same move after any other message does.
    static POINT lastPoint = {-1, -1};
    static UINT lastMessage = 0;
    if (msg.message == WM_PAINT || msg.message == 0x0118)
        return false;
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
        if (msg.message == lastMessage && msg.pt.x == lastPoint.x && msg.pt.y == lastPoint.y)
            return false;
        lastPoint = msg.pt;
    }
    lastMessage = msg.message;
    return true;
}

} // namespace

void CCommandLineInfo::ParseParam(const char* param, bool flag, bool) {
    if (!param)
        return;
    if (flag) {
        // Started by another program rather than by a user: nothing to greet.
        if (lstrcmpiA(param, "Embedding") == 0 || lstrcmpiA(param, "Automation") == 0 ||
            lstrcmpiA(param, "Unregister") == 0 || lstrcmpiA(param, "Unregserver") == 0)
            m_bShowSplash = false;
    } else if (m_fileName.empty()) {
        // Only the first plain parameter becomes the file name, and later ones are ignored.
        m_fileName = param;
    }
}

CRecentFileList::CRecentFileList(UINT firstId, const char* section, const char* entryFormat, int size)
    : m_firstId(firstId), m_section(section), m_entryFormat(entryFormat), m_size(size < 0 ? 0 : size),
      m_paths(m_size) {}

void CRecentFileList::Add(const std::string& path) {
    if (path.empty() || m_size == 0)
        return;
    // A path that is not found is treated as found in the last slot, so the oldest entry drops
    // off. For example, [A,B,C] plus C gives [C,A,B], and plus D gives [D,A,B]. The comparison
    // ignores case.
    int found = m_size - 1;
    for (int i = 0; i < m_size; ++i) {
        if (SameText(m_paths[i], path)) {
            found = i;
            break;
        }
    }
    for (int i = found; i > 0; --i)
        m_paths[i] = m_paths[i - 1];
    m_paths[0] = path;
}

void CRecentFileList::Remove(int index) {
    if (index < 0 || index >= m_size)
        return;
    // The later entries move up one place, and the freed last slot is cleared.
    for (int i = index; i + 1 < m_size; ++i)
        m_paths[i] = m_paths[i + 1];
    m_paths[m_size - 1].clear();
}

void CRecentFileList::ReadList() {
    const CWinApp* app = GetWinApp();
    if (!app)
        return;
    char entry[32];
    for (int i = 0; i < m_size; ++i) {
        // The entry number is 1-based, so a format like File%d gives File1, File2 and so on.
        // Entries that are missing read back as empty.
        snprintf(entry, sizeof(entry), m_entryFormat.c_str(), i + 1);
        m_paths[i] = app->GetProfileString(m_section.c_str(), entry, "");
    }
}

void CRecentFileList::WriteList() const {
    CWinApp* app = GetWinApp();
    if (!app)
        return;
    // The section is written afresh, so entries beyond the list do not survive.
    app->WriteProfileString(m_section.c_str(), nullptr, nullptr);
    char entry[32];
    for (int i = 0; i < m_size; ++i) {
        // Empty slots are not written, so they read back empty.
        if (m_paths[i].empty())
            continue;
        snprintf(entry, sizeof(entry), m_entryFormat.c_str(), i + 1);
        app->WriteProfileString(m_section.c_str(), entry, m_paths[i].c_str());
    }
}

void CRecentFileList::UpdateMenu(CCmdUI* ui) const {
    if (!ui || !ui->m_menu)
        return;
    const HMENU menu = ui->m_menu;
    // Take out what an earlier update put in, then fill the same place again.
    for (int i = 0; i < m_size; ++i)
        DeleteMenu(menu, m_firstId + i, MF_BYCOMMAND);
    // The update's index is the position of the placeholder item. The deletion above also removes
    // the grayed placeholder, because it uses the first id.
    const UINT place = ui->m_index;
    int count = 0;
    for (int i = 0; i < m_size; ++i) {
        // The menu stops at the first empty slot.
        if (m_paths[i].empty())
            break;
        // Mnemonics run 1 to 9, then 0 for the tenth entry, and every ampersand in the path is
        // doubled so it shows literally.
        std::string text = "&" + std::to_string((i + 1) % 10) + " ";
        for (char c : m_paths[i]) {
            text += c;
            if (c == '&')
                text += '&';
        }
        InsertMenuA(menu, place + count, MF_BYPOSITION | MF_STRING, m_firstId + i, text.c_str());
        ++count;
    }
    if (count == 0) {
        InsertMenuA(menu, place, MF_BYPOSITION | MF_STRING | MF_GRAYED, m_firstId, "Recent File");
        count = 1;
    }
    // The index now points at the last inserted item and the maximum at the new item count, so
    // stepping through the menu resumes after the list.
    ui->m_index = place + count - 1;
    ui->m_indexMax = static_cast<UINT>(GetMenuItemCount(menu));
}

CWinApp::CWinApp() {
    // Only the first application constructed becomes the global one, and the destructor clears it
    // only for that object.
    if (!g_winApp)
        g_winApp = this;
}

CWinApp::~CWinApp() {
    // Selecting no printer frees the blocks the application holds.
    SelectPrinter(nullptr, nullptr);
    delete m_recentFileList;
    if (g_winApp == this)
        g_winApp = nullptr;
}

int CWinApp::ExitInstance() {
    if (m_recentFileList)
        m_recentFileList->WriteList();
    return 0;
}

int CWinApp::Run() {
    MSG msg = {};
    bool idle = true;
    LONG idleCount = 0;
    for (;;) {
        // While no message waits, OnIdle runs with a rising count until it returns false. Then
        // GetMessage blocks until the next message.
        while (idle && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = false;
        }
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        // GetMessage returns 0 for WM_QUIT and -1 on failure, and both end the loop.
        if (got <= 0)
            break;
        if (!PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (IsIdleMessage(msg)) {
            idle = true;
            idleCount = 0;
        }
    }
    const int code = FinishRun();
    // The WM_QUIT code is returned only when ExitInstance returned 0. Otherwise ExitInstance's
    // code wins.
    return msg.message == WM_QUIT && code == 0 ? static_cast<int>(msg.wParam) : code;
}

int CWinApp::FinishRun() {
    if (!m_finished) {
        m_finished = true;
        // Both Run and RunWinApp's failure path end here, and later calls return the stored code.
        m_exitCode = ExitInstance();
    }
    return m_exitCode;
}

bool CWinApp::OnIdle(LONG count) {
    // Only the first idle pass after a counted message updates the commands, and returning false
    // stops further passes.
    if (count == 0) {
        if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
            frame->OnIdleUpdateCmdUI();
    }
    return false;
}

bool CWinApp::PreTranslateMessage(MSG* msg) {
    // The wheel turns what the cursor is over, not what has the keyboard.
    if (msg->message == WM_MOUSEWHEEL && !GetCapture()) {
        // The wheel's lParam holds signed screen coordinates, so a monitor left of or above the
        // primary one gives negative values. Redirection only goes to windows of this thread.
        const POINT at = {static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam))};
        const HWND under = WindowFromPoint(at);
        if (under && GetWindowThreadProcessId(under, nullptr) == GetCurrentThreadId())
            msg->hwnd = under;
    }
    // Keys typed in a modeless dialog are the dialog's: its own windows' handling and its keyboard
    // interface come before any frame's accelerators.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && msg->hwnd) {
        const HWND root = GetAncestor(msg->hwnd, GA_ROOT);
        // A main window that is itself a dialog takes the ordinary path below.
        if (root && IsDialogWindow(root) && !(m_pMainWnd && m_pMainWnd->m_hWnd == root)) {
            for (HWND hwnd = msg->hwnd; hwnd; hwnd = hwnd == root ? nullptr : GetParent(hwnd)) {
                CWnd* wnd = CWnd::FromHandle(hwnd);
                if (wnd && wnd->PreTranslateMessage(msg))
                    return true;
            }
            return IsDialogMessageA(root, msg) != 0;
        }
    }
    // The window of the message first, then its parents up to the main window.
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = GetParent(hwnd)) {
        if (CWnd* wnd = CWnd::FromHandle(hwnd)) {
            if (wnd->PreTranslateMessage(msg))
                return true;
            if (wnd == m_pMainWnd)
                return false;
        }
    }
    // A chain that never reaches the main window, such as another top-level window, still gives
    // the main window a try.
    return m_pMainWnd && m_pMainWnd->m_hWnd && m_pMainWnd->PreTranslateMessage(msg);
}

bool CWinApp::OnCmdMsg(UINT id, CCmdUI* ui) {
    if (id == ID_APP_EXIT)
        return DispatchCommand(this, ui, &CWinApp::OnAppExit);
    // Recent-file ids run from ID_FILE_MRU_FILE1 for as many ids as the list has slots. A null
    // update runs the command, and a set update only updates it.
    if (m_recentFileList && id >= ID_FILE_MRU_FILE1 &&
        id < ID_FILE_MRU_FILE1 + static_cast<UINT>(m_recentFileList->GetSize())) {
        if (ui) {
            if (id == ID_FILE_MRU_FILE1)
                OnUpdateRecentFileMenu(ui);
            else
                ui->Enable(true);
            return true;
        }
        const int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
        // The path is copied, so a list that changes during the open does not affect it. A failed
        // open removes the entry, and an empty slot is handled without doing anything.
        const std::string path = (*m_recentFileList)[index];
        if (!path.empty() && !OpenDocumentFile(path.c_str()))
            m_recentFileList->Remove(index);
        return true;
    }
    return false;
}

bool CWinApp::OpenDocumentFile(const char*) {
    // With this base version every open fails, so choosing a recent file removes it unless a
    // derived application opens files.
    return false;
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        SendMessageA(m_pMainWnd->m_hWnd, WM_CLOSE, 0, 0);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* ui) {
    if (!ui->m_menu) {
        // Without a menu, such as for a button, the command is enabled only when the list has a
        // first entry.
        ui->Enable(!(*m_recentFileList)[0].empty());
        return;
    }
    m_recentFileList->UpdateMenu(ui);
}

void CWinApp::SetRegistryKey(const char* company) {
    m_registryKey = company ? company : "";
}

std::string CWinApp::GetAppRegistryPath() const {
    if (m_registryKey.empty() || m_profileName.empty())
        return std::string();
    // For example, a key K and a profile P give Software\K\P. Without either one, every profile
    // read returns its default and every write fails.
    return "Software\\" + m_registryKey + "\\" + m_profileName;
}

std::string CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) const {
    const std::string fallback = defaultValue ? defaultValue : "";
    const std::string root = GetAppRegistryPath();
    if (root.empty() || !section || !entry)
        return fallback;
    const HKEY key = OpenUserKey(root + "\\" + section, false);
    if (!key)
        return fallback;
    DWORD type = 0;
    DWORD size = 0;
    std::string value = fallback;
    if (RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
        size < 0x10000) {
        std::string buffer(size + 1, '\0');
        DWORD got = size;
        if (RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&buffer[0]), &got) ==
                ERROR_SUCCESS &&
            got <= size)
            value = buffer.substr(0, buffer.find('\0'));
    }
    RegCloseKey(key);
    return value;
}

bool CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
    const std::string root = GetAppRegistryPath();
    if (root.empty() || !section)
        return false;
    const std::string path = root + "\\" + section;
    if (!entry) {
        // No entry: the whole section goes.
        const HKEY parent = OpenUserKey(root, true);
        if (!parent)
            return false;
        // Deleting a section that is already missing counts as success.
        const LONG rc = RegDeleteKeyA(parent, section);
        RegCloseKey(parent);
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    const HKEY key = OpenUserKey(path, true);
    if (!key)
        return false;
    LONG rc;
    if (!value) {
        // A null value deletes the entry, and a missing entry also counts as success.
        rc = RegDeleteValueA(key, entry);
        if (rc == ERROR_FILE_NOT_FOUND)
            rc = ERROR_SUCCESS;
    } else {
        // The length includes the terminating nul.
        rc = RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                            static_cast<DWORD>(lstrlenA(value) + 1));
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) const {
    const std::string root = GetAppRegistryPath();
    if (root.empty() || !section || !entry)
        return static_cast<UINT>(defaultValue);
    const HKEY key = OpenUserKey(root + "\\" + section, false);
    if (!key)
        return static_cast<UINT>(defaultValue);
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LONG rc = RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // Only a value that is exactly a four-byte REG_DWORD is used. The default is converted to
    // UINT, so a default of -1 comes back as 0xFFFFFFFF.
    return rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) ? value
                                                                              : static_cast<UINT>(defaultValue);
}

bool CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
    const std::string root = GetAppRegistryPath();
    if (root.empty() || !section || !entry)
        return false;
    const HKEY key = OpenUserKey(root + "\\" + section, true);
    if (!key)
        return false;
    // A negative value is stored by its bits and reads back through GetProfileInt as a large UINT.
    const DWORD data = static_cast<DWORD>(value);
    const LONG rc = RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

void CWinApp::LoadStdProfileSettings(int recentFileCount) {
    delete m_recentFileList;
    m_recentFileList = nullptr;
    if (recentFileCount <= 0)
        return;
    // Counts above 16 are cut to 16.
    if (recentFileCount > 16)
        recentFileCount = 16;
    m_recentFileList = new CRecentFileList(ID_FILE_MRU_FILE1, "Recent File List", "File%d", recentFileCount);
    // The list is read at once, so SetRegistryKey and the profile name must be set before this
    // call, or the list starts empty.
    m_recentFileList->ReadList();
}

void CWinApp::AddToRecentFileList(const char* path) {
    if (m_recentFileList && path)
        m_recentFileList->Add(path);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const {
    for (size_t i = 0; i < m_args.size(); ++i) {
        const char* param = m_args[i].c_str();
        // A leading slash or dash marks a flag and is stripped. The last parameter is marked as
        // the last.
        const bool flag = param[0] == '/' || param[0] == '-';
        info.ParseParam(flag ? param + 1 : param, flag, i + 1 == m_args.size());
    }
}

void CWinApp::SelectPrinter(HGLOBAL devNames, HGLOBAL devMode) {
    // The application takes ownership of the new blocks. An old block is freed unless the same
    // handle is passed again, and nulls free everything.
    if (m_hDevNames && m_hDevNames != devNames)
        GlobalFree(m_hDevNames);
    if (m_hDevMode && m_hDevMode != devMode)
        GlobalFree(m_hDevMode);
    m_hDevNames = devNames;
    m_hDevMode = devMode;
}

void CWinApp::CopyPrinter(HGLOBAL& devNames, HGLOBAL& devMode) const {
    // The caller owns both copies, and a copy is null where the application holds no block.
    devNames = CopyGlobalBlock(m_hDevNames);
    devMode = CopyGlobalBlock(m_hDevMode);
}

CWinApp* GetWinApp() {
    return g_winApp;
}

int RunWinApp(CWinApp& app, int cmdShow) {
    app.m_nCmdShow = cmdShow;
    // Arguments come from the C runtime only when none were set, skipping the program name. A null
    // argument becomes an empty string.
    if (app.m_args.empty()) {
        for (int i = 1; i < __argc; ++i)
            app.m_args.push_back(__argv[i] ? __argv[i] : "");
    }
    if (!app.InitInstance()) {
        // A failed InitInstance still destroys its main window and runs ExitInstance through
        // FinishRun.
        if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd)
            app.m_pMainWnd->DestroyWindow();
        return app.FinishRun();
    }
    return app.Run();
}
