// The application object: the one object of the editor program that lives for the whole run. It runs the
// start-up (command-line switches for the installer, registry key, recent-file list, shared drawing
// resources, the main frame and the settings) and the exit, owns every settings record of the run with
// the cache that loads them from the settings store, owns the shared pattern brushes and bitmaps that
// brush descriptions borrow, and forwards requests of other windows to the main frame.
#pragma once

#include "controls/PaletteSettings.h"
#include "framework/WinApp.h"
#include "image/AppServices.h"
#include "image/RecreateOptions.h"
#include "image/WinApi.h"

#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class CChildFrame;
class CMDIChildWnd;
class CImageSource;
class CImageFormat;
class CStatusInfo;
class CFormatSelection;
// Settings records (app/SettingsRecords.h); held out of line so that this header stays light.
class CGeneralSettings;
class CNewImageSettings;
class CPrintPageSettings;
class CSearchSettings;
class CFilterSettings;
class CSearchFrameSettings;
class CFixRegionSettings;
class CInitDirSettings;
class CToolWindowState;
class CDialogStatus;
class CResizeSettings;
class CPasteSettings;
using ToolWindowStateList = std::vector<std::unique_ptr<CToolWindowState>>;

class CEditorApp : public CWinApp {
public:
    // The first object constructed becomes the application object until it is destroyed.
    CEditorApp();
    ~CEditorApp() override;
    CEditorApp(const CEditorApp&) = delete;
    CEditorApp& operator=(const CEditorApp&) = delete;

    HINSTANCE GetResourceHandle() const override { return m_resourceModule; }
    // False after a command-line switch (performed) or when the main frame cannot be made.
    bool InitInstance() override;
    int ExitInstance() override;
    bool OnCmdMsg(UINT id, CCmdUI* ui) override;
    bool OpenDocumentFile(const char* path) override;

    // The eight installer switches: performs the one named by the only argument and returns true.
    bool RunCommandLineAction();
    void Uninstall();
    void SetRegistryKeys();
    // Sets m_isWindows95 from the platform version.
    void CheckWindowsVersion();
    void LoadSettings();
    void ShowTipAtStartup();
    void SaveFoldersOnExit();

    // Makes the shared pattern brushes and loads the shared bitmaps from m_resourceModule; a resource that
    // fails leaves its handle null. Objects of an earlier call are deleted first.
    void LoadSharedResources();
    // Borrowed handles: null for an id that is not one of the cache's.
    HBRUSH GetSharedBrush(int id) const;
    HBITMAP GetSharedBitmap(int id) const;
    void FreeSharedResources();

    // Settings cache: getters return copies, setters write through the settings store at once.
    CGeneralSettings GetGeneralSettings() const;
    // The records read at start-up, read in place.
    const CGeneralSettings& GeneralSettings() const;
    const CNewImageSettings& BitmapOptions() const;
    const CNewImageSettings& IconOptions() const;
    const CNewImageSettings& CursorOptions() const;
    const CPrintPageSettings& PrintPageSettings() const;
    void SetGeneralSettings(const CGeneralSettings& settings);
    void SetBitmapOptions(const CNewImageSettings& settings);
    void SetIconOptions(const CNewImageSettings& settings);
    void SetCursorOptions(const CNewImageSettings& settings);
    void SetPrintPageSettings(const CPrintPageSettings& settings);
    CSearchSettings GetSearchCriteria();
    void SetSearchCriteria(const CSearchSettings& settings);
    CFilterSettings GetSearchFilter();
    void SetSearchFilter(const CFilterSettings& settings);
    CSearchFrameSettings GetSearchFrameLayout();
    void SetSearchFrameLayout(const CSearchFrameSettings& settings);
    CFixRegionSettings GetFixedRegionSize();
    void SetFixedRegionSize(const CFixRegionSettings& settings);
    CPaletteSettings GetPaletteOptions();
    void SetPaletteOptions(const CPaletteSettings& settings);
    CInitDirSettings GetInitDirectories();
    void SetInitDirectories(const CInitDirSettings& settings);
    ToolWindowStateList* GetBarLayout();
    // Copies the list into the cache and writes it; false for a null list or a null entry (the entries
    // before it stay cached, nothing is written).
    bool SetBarLayout(const ToolWindowStateList* list);
    void ClearBarLayout();
    CDialogStatus GetNewDlgStatus();
    void SetNewDlgStatus(const CDialogStatus& status);
    CNewImageSettings GetNewFormatSettings();
    void SetNewFormatSettings(const CNewImageSettings& settings);
    CDialogStatus GetNewFormatDlgStatus();
    void SetNewFormatDlgStatus(const CDialogStatus& status);
    CResizeSettings GetResizeSettings();
    void SetResizeSettings(const CResizeSettings& settings);
    CRecreateOptions GetCreateOptions();
    void SetCreateOptions(const CRecreateOptions& options);
    CPasteSettings GetPasteSettings();
    void SetPasteSettings(const CPasteSettings& settings);
    bool ShouldShowNotice(int notice);
    void SetNoticeFlag(int notice, BYTE value);
    bool CanSaveLayout() const { return true; }

    // The help file's window (null: "Main") and the maker's web page; nothing happens without a viewer.
    static void ShowHelpTopic(const char* window = nullptr);
    static void OpenWebPage();
    void OnAppAbout();
    // Runs the Options dialog on its General (0) or Palette (1) page; the dialog's result.
    INT_PTR RunOptionsDialog(int page);

    // The editors' shared font; null until first set.
    void SetFramesFont(HFONT font);
    const LOGFONTA* GetFramesFont() const { return m_framesFont; }

    // The program file's folder without a trailing backslash, however long; empty when unknown.
    static std::string GetModuleFolder();
    // "DefClrSwatches.pal" in the program folder, as the file functions reach it to read or delete it; empty
    // when they cannot.
    static std::string GetSwatchFile();
    // The same with room beside it for the palette writer's temporary names; empty when there is none.
    static std::string GetSwatchFileToWrite();
    // "2 Colors", "16 Colors", "256 Colors", "True Colors", "Windows XP"; empty for other bit counts.
    static std::string GetColorDepthName(int bitCount);
    // The number of the next "Untitled" image, from 1 on.
    static int NextUntitledNumber();

    // Forwarders to the main frame; nothing (null, 0, false) while there is none.
    CMainFrame* GetMainFrame() const;
    HWND GetDrawToolsWnd() const;
    HWND GetColorBoxWnd() const;
    void UpdateMainToolbar();
    void ToggleMainToolbar();
    bool IsMainToolbarVisible() const;
    int SyncDrawTools();
    COLORREF GetColorBoxColor() const;
    CWnd* GetActiveFrame() const;

    // The status bar's record and the toolbar's format selection, through the main frame as above.
    CStatusInfo* GetStatusInfo() const;
    void SetStatusInfo(const CStatusInfo* info, bool zoom, bool size, bool position, bool titleAndType, bool format,
                       bool count);
    void ResetStatusInfo();
    CFormatSelection* GetFormatSelection() const;
    void SetFormatSelection(const CFormatSelection* selection, bool selectIndex, bool setCaption);

    // A new bitmap image of a captured bitmap, which the caller keeps and deletes; true when a frame was
    // made (it stays even when the bitmap could not be taken).
    bool NewImageFromBitmap(HBITMAP bitmap);
    // The import of a capture through the new-image dialog (taken only with m_captureThroughDialog set).
    bool NewImageFromCapture(HBITMAP bitmap);
    // 24 or 32 after OK of the captured-image type dialog, 255 after Cancel.
    int AskCaptureDepth();

    // Closes every child frame of the main frame, last first; true when none is left.
    bool CloseAllFrames();
    // Asks about each modified image, last first, closing nothing; false when one is to be kept (Cancel, or a
    // save that failed or was cancelled).
    bool SaveModifiedFrames();

    // Opening and creating images. Kinds of frames: 0 bitmap, 1 icon, 2 cursor.
    void OnFileOpen();
    void OnFileNew() { NewImage(0, false); }
    void OnFileNewBitmap() { NewImage(0, false); }
    void OnFileNewIcon() { NewImage(1, false); }
    void OnFileNewCursor() { NewImage(2, false); }
    // 1 icon, 2 cursor, 0 bitmap, 3 PNG, 4 JPG, 5 JPEG, -1 anything else (compared upper-cased).
    static int GetTypeFromExtension(const std::string& extension);
    // True when the image was loaded; formatNumber is 1-based, -1 for none given.
    bool OpenImageFile(const std::string& path, const std::string& fileName, const std::string& extension,
                       int formatNumber);
    bool OpenEmbeddedResource(const CImageSource* source, int formatNumber);
    // quick: from the stored defaults without the dialog (start-up).
    void NewImage(int kind, bool quick);
    // A new, registered image frame, or null.
    CChildFrame* CreateImageFrame(const std::string& title, int kind);
    void RegisterImageFrame(CChildFrame* frame);
    void UnregisterImageFrame(CChildFrame* frame);
    void RegisterSearchFrame(CMDIChildWnd* frame);
    void UnregisterSearchFrame(CMDIChildWnd* frame);
    const std::vector<CChildFrame*>& GetImageFrames() const { return m_imageFrames; }
    const std::vector<CMDIChildWnd*>& GetSearchFrames() const { return m_searchFrames; }
    // The image search is built on the shell: the program installs what the Search command runs (the
    // Search Image dialog, then a new search frame registered here) and how a registered search frame
    // lends its current format. Without them the command does nothing.
    struct SearchHooks {
        void (*runSearch)(CEditorApp& app) = nullptr;
        CImageFormat* (*currentImage)(CMDIChildWnd* frame) = nullptr;
    };
    static void SetSearchHooks(const SearchHooks& hooks);
    void OnSearch();
    // WM_NOTIFY with the header to every image frame, in list order.
    void BroadcastNotify(NMHDR* header);
    // WM_CLOSE to a registered frame; false for another.
    bool CloseImageFrame(CChildFrame* frame);
    // The file dialogs remember the chosen path in memory; it is written at exit.
    void SetImageFolder(const std::string& path);

    BYTE m_isWindows95;         // 1 only on Windows 95 (9x family, version 4.0)
    HWND m_mainWindow;          // the main frame; null while there is none
    HINSTANCE m_resourceModule; // where the program's resources are found; the program file by default
    BYTE m_commandLineAction;   // a switch ran: the exit saves nothing
    int m_commandLineExitCode;  // the exit code after a switch: 0, or 1 when its action failed
    BYTE m_tipsAvailable;       // cleared at start-up when there is no tip to show
    BYTE m_captureThroughDialog;
    HMENU m_imageFrameMenu;     // menu 130 of the image and search frames

private:
    // About, help, web page, tip of the day and options; true when the command is one of these.
    bool OnShellDialogCommand(UINT id, CCmdUI* ui);
    void OnHelpTopics();
    void OnHelpShortcuts();
    void OnHelpWeb();
    void OnTipOfDay();
    void OnUpdateTipOfDay(CCmdUI* ui);
    void OnOptions();
    void OnFilePageSetup();
    void OnCloseAll();
    void OnUpdateCloseAll(CCmdUI* ui);
    void NewImageQuick(int kind);
    void NewImageWithDialog(int kind);
    // The current format of an open image or search frame; null for another window.
    CImageFormat* CurrentImageOf(CWnd* frame);

    std::vector<CChildFrame*> m_imageFrames; // not owned: frames delete themselves
    std::vector<CMDIChildWnd*> m_searchFrames;
    static SearchHooks s_searchHooks;

    static constexpr int kSharedBrushCount = 5;
    static constexpr int kSharedBitmapCount = 4;
    HBRUSH m_sharedBrushes[kSharedBrushCount];
    HBITMAP m_sharedBitmaps[kSharedBitmapCount];
    LOGFONTA* m_framesFont;

    struct Settings;
    std::unique_ptr<Settings> m_settings;
    BYTE m_noticeFlags[3];
    bool m_noticeNeedsLoad[3];

    // One per lazily read group.
    enum LazyGroup {
        kSearch, kFilter, kSearchFrame, kFixRegion, kPalette, kFolders, kBarLayout, kNewDlgStatus,
        kNewFormat, kNewFormatDlgStatus, kResize, kCreateOptions, kPaste, kLazyGroupCount
    };
    bool m_needsLoad[kLazyGroupCount];
};

// The application object, or null when none exists.
CEditorApp* GetEditorApp();

// True for a GetVersion value of the Windows 9x family with major version 4 or above and minor version 0.
bool IsWindows95Version(DWORD version);
