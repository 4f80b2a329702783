// The application object of the windowing layer: start-up and exit hooks, the message loop with idle-time
// command updates, the profile functions over the registry, the recent-file list and the command line.
#pragma once

#include "framework/Wnd.h"

#include <string>
#include <vector>

// Standard command ids the layer itself knows.
enum : UINT {
    ID_FILE_MRU_FILE1 = 57616, // up to 16 recent-file entries from here
    ID_APP_EXIT = 57665,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_INDICATOR_CAPS = 59137,
    ID_INDICATOR_NUM = 59138,
    IDS_IDLE_MESSAGE = 57345, // "Ready"
};

// What the command line asks for.
class CCommandLineInfo {
public:
    virtual ~CCommandLineInfo() = default;
    // flag: a parameter that began with "/" or "-", without that character.
    virtual void ParseParam(const char* param, bool flag, bool last);

    bool m_bShowSplash = true; // cleared by the switches of an automated start
    std::string m_fileName;    // the first parameter that is not a flag
};

// Paths of recently opened files, newest first, kept in a profile section as "File1", "File2" ...
class CRecentFileList {
public:
    CRecentFileList(UINT firstId, const char* section, const char* entryFormat, int size);

    int GetSize() const { return m_size; }
    const std::string& operator[](int index) const { return m_paths[index]; }
    // Puts the path first; an entry of the same path (any letter case) moves up instead of repeating.
    void Add(const std::string& path);
    void Remove(int index);
    void ReadList();
    void WriteList() const;
    // Replaces the placeholder item of the command update with one item per path, or shows it disabled.
    void UpdateMenu(CCmdUI* ui) const;

private:
    UINT m_firstId;
    std::string m_section;
    std::string m_entryFormat;
    int m_size;
    std::vector<std::string> m_paths; // m_size entries, empty ones at the end
};

class CWinApp : public CCmdTarget {
public:
    CWinApp();
    ~CWinApp() override;

    // The module resources are taken from.
    virtual HINSTANCE GetResourceHandle() const { return GetModuleHandleA(nullptr); }

    // False ends the run at once (after ExitInstance) without a message loop.
    virtual bool InitInstance() { return true; }
    // The run's exit code; writes the recent-file list.
    virtual int ExitInstance();
    // Message loop until WM_QUIT, then ExitInstance.
    virtual int Run();
    // ExitInstance once per run: the end of the user's session may come before the loop ends. The exit
    // code of that call.
    int FinishRun();
    // Idle work: command updates of the main window. True asks for more idle calls.
    virtual bool OnIdle(LONG count);
    virtual bool PreTranslateMessage(MSG* msg);
    bool OnCmdMsg(UINT id, CCmdUI* ui) override;
    // Opens a file named by the recent-file list; true when done.
    virtual bool OpenDocumentFile(const char* path);

    // Profile functions: values below HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>.
    void SetRegistryKey(const char* company);
    std::string GetProfileString(const char* section, const char* entry, const char* defaultValue = "") const;
    bool WriteProfileString(const char* section, const char* entry, const char* value);
    UINT GetProfileInt(const char* section, const char* entry, int defaultValue) const;
    bool WriteProfileInt(const char* section, const char* entry, int value);
    // The path below HKEY_CURRENT_USER that holds the sections; empty without a registry key.
    std::string GetAppRegistryPath() const;

    // Reads the recent-file list of the given size (0 for none).
    void LoadStdProfileSettings(int recentFileCount);
    void AddToRecentFileList(const char* path);
    CRecentFileList* GetRecentFileList() const { return m_recentFileList; }

    void ParseCommandLine(CCommandLineInfo& info) const;

    // The printer chosen in Page Setup: device names and device mode blocks, null for the system's default.
    // Takes both blocks, freeing the ones held before.
    void SelectPrinter(HGLOBAL devNames, HGLOBAL devMode);
    // Copies of the held blocks for a dialog record, which then owns them (null where none is held).
    void CopyPrinter(HGLOBAL& devNames, HGLOBAL& devMode) const;
    HGLOBAL GetDevNames() const { return m_hDevNames; }
    HGLOBAL GetDevMode() const { return m_hDevMode; }

    std::string m_registryKey; // the company
    std::string m_profileName; // the product, below the company
    std::vector<std::string> m_args; // the program's arguments, without the program itself
    CWnd* m_pMainWnd = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;

protected:
    void OnAppExit();
    void OnUpdateRecentFileMenu(CCmdUI* ui);

private:
    CRecentFileList* m_recentFileList = nullptr;
    HGLOBAL m_hDevNames = nullptr;
    HGLOBAL m_hDevMode = nullptr;
    bool m_finished = false;
    int m_exitCode = 0;
};

// The application object (the first one made), or null.
CWinApp* GetWinApp();
// Start-up, loop and exit of a windowed program: the exit code.
int RunWinApp(CWinApp& app, int cmdShow);
