/*
 * Runs the application object: startup and shutdown, application-level commands, settings, shared
 * GDI objects, and the service hooks the lower layers call back through. The first instance
 * constructed becomes g_app and installs service objects that read from it; its destructor puts
 * back whatever was installed before. InitInstance either runs a one-argument installer action and
 * stops, or loads settings, builds the main frame and opens a file or a new image. ExitInstance
 * returns the action's exit code or saves the folders. Settings live in the private Settings
 * block: some groups are read at startup, the rest on their first get, and every setter writes
 * through to CSettingsStore.
 */
#include "app/EditorApp.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/ProgramFolder.h"
#include "app/SettingsRecords.h"
#include "app/SettingsStore.h"
#include "app/dialogs/CaptureDialogs.h"
#include "app/dialogs/FileDialog.h"
#include "app/dialogs/TipOfDayDlg.h"
#include "controls/ControlServices.h"
#include "controls/PaletteControl.h"
#include "image/DrawSpecs.h"
#include "image/FileIo.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

// Bitmap resources of the shared objects, in the order they are made.
constexpr int kSharedBrushIds[] = {135, 238, 260, 264, 263};
// The same order is used for m_sharedBitmaps, so position i of this table pairs with slot i.
constexpr int kSharedBitmapIds[] = {159, 160, 250, 249};

// The swatch file sits in the program folder; Uninstall deletes it.
const char kSwatchFileName[] = "DefClrSwatches.pal";

CEditorApp* g_app = nullptr;
// NextUntitledNumber pre-increments, so the first untitled number is 1. The counter is shared by
// all instances and is never reset.
int g_untitledCounter = 0;

} // namespace

// One member per settings group, owned through m_settings.
struct CEditorApp::Settings {
    CGeneralSettings general;
    CNewImageSettings bitmapOptions;
    CNewImageSettings iconOptions;
    CNewImageSettings cursorOptions;
    CPrintPageSettings printPage;
    CSearchSettings search;
    CFilterSettings filter;
    CSearchFrameSettings searchFrame;
    CFixRegionSettings fixRegion;
    CPaletteSettings palette;
    CInitDirSettings initDirs;
    CDialogStatus newDlgStatus;
    CNewImageSettings newFormat;
    CDialogStatus newFormatDlgStatus;
    CResizeSettings resize;
    CRecreateOptions createOptions;
    CPasteSettings paste;
    ToolWindowStateList barLayout;
};

namespace {

// What the lower layers take from the application object; installed while it is the one (g_app), and the
// ones installed before it come back when it goes.
class CEditorAppServices : public CAppServices {
public:
    // Both return null when no application object is installed.
    HINSTANCE GetResourceModule() const override { return g_app ? g_app->m_resourceModule : nullptr; }
    HWND GetMainWindow() const override { return g_app ? g_app->m_mainWindow : nullptr; }
};

class CAppControlServices : public CControlServices {
public:
    HBRUSH SharedBrush(int id) const override { return g_app ? g_app->GetSharedBrush(id) : nullptr; }
    HBITMAP SharedBitmap(int id) const override { return g_app ? g_app->GetSharedBitmap(id) : nullptr; }
    // m_isWindows95 is a byte; any nonzero value counts as true.
    bool IsWindows95() const override { return g_app && g_app->m_isWindows95; }
};

CEditorAppServices g_appServices;
const CAppControlServices g_controlServices;
// Whatever was installed before g_app is saved here and restored by the destructor.
CAppServices* g_previousAppServices = nullptr;
const CControlServices* g_previousControlServices = nullptr;
PaletteFileDialogFn g_previousPaletteDialog = nullptr;

} // namespace

// Notice flags start at 1 (show) until the store is read. m_resourceModule is the executable's own
// handle.
CEditorApp::CEditorApp()
    : m_isWindows95(0), m_mainWindow(nullptr), m_resourceModule(GetModuleHandleA(nullptr)), m_commandLineAction(0),
      m_commandLineExitCode(0), m_tipsAvailable(1), m_captureThroughDialog(0),
      m_imageFrameMenu(nullptr), m_sharedBrushes{}, m_sharedBitmaps{}, m_framesFont(nullptr),
      m_settings(new Settings), m_noticeFlags{1, 1, 1}, m_noticeNeedsLoad{true, true, true} {
    // Every lazy settings group starts unread.
    for (bool& flag : m_needsLoad)
        flag = true;
    // Only the first instance installs the hooks; a later instance leaves them pointing at the
    // first.
    if (!g_app) {
        g_app = this;
        g_previousAppServices = SetAppServices(&g_appServices);
        g_previousControlServices = SetControlServices(&g_controlServices);
        g_previousPaletteDialog = SetPaletteFileDialog(&ShowFileDialog);
    }
}

// The frames font and bar layout are freed, then the shared GDI objects. The hooks are restored
// only by the instance that installed them, after which g_app is null.
CEditorApp::~CEditorApp() {
    delete m_framesFont;
    ClearBarLayout();
    FreeSharedResources();
    if (m_imageFrameMenu)
        DestroyMenu(m_imageFrameMenu);
    if (g_app == this) {
        SetAppServices(g_previousAppServices);
        SetControlServices(g_previousControlServices);
        SetPaletteFileDialog(g_previousPaletteDialog);
        g_app = nullptr;
    }
}

bool CEditorApp::InitInstance() {
    // An installer action returns false so no window is made. m_commandLineAction then makes
    // ExitInstance return the action's exit code.
    if (RunCommandLineAction()) {
        m_commandLineAction = 1;
        return false;
    }
    // The registry key and profile name are set before LoadStdProfileSettings and every settings
    // read.
    SetRegistryKeys();
    LoadStdProfileSettings(10);
    CheckWindowsVersion();
    // Shared brushes and bitmaps exist before the main frame is loaded, so its windows can get
    // them through g_controlServices.
    LoadSharedResources();

    // Allocation failure ends startup with false instead of throwing.
    CMainFrame* frame = new (std::nothrow) CMainFrame;
    if (!frame)
        return false;
    m_pMainWnd = frame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW)) {
        // m_pMainWnd is cleared before the frame is deleted, so it never points at a freed frame.
        m_pMainWnd = nullptr;
        delete frame;
        return false;
    }
    m_mainWindow = frame->m_hWnd;
    // The image-frame menu is loaded only once and is destroyed in ExitInstance or the destructor.
    if (!m_imageFrameMenu)
        m_imageFrameMenu = LoadMenuA(GetResourceModule(), MAKEINTRESOURCEA(IDR_IMAGEFRAME));
    LoadSettings();
    ShowWindow(frame->m_hWnd, SW_SHOWMAXIMIZED);
    UpdateWindow(frame->m_hWnd);
    frame->ShowFloatingBar(&frame->GetDrawToolsBox());
    frame->ShowFloatingBar(&frame->GetColorBox());

    // Exactly one argument that does not start with "/" is opened as a file ("pic.ico" opens it).
    // Otherwise, with no argument, several, or a switch, the stored startup type 0 to 2 picks a
    // new image, and any other value opens nothing.
    if (m_args.size() == 1 && m_args[0].compare(0, 1, "/") != 0) {
        OpenDocumentFile(m_args[0].c_str());
    } else {
        const int kind = m_settings->general.m_startupImageType;
        if (kind >= 0 && kind <= 2)
            NewImage(kind, true);
    }
    ShowTipAtStartup();
    return true;
}

bool CEditorApp::RunCommandLineAction() {
    // Actions need exactly one argument. "/associateico", for example, matches the table and asks
    // for ".ico" to be associated.
    if (m_args.size() != 1)
        return false;
    const std::string& arg = m_args[0];
    static const struct {
        const char* name;
        const char* extension;
        bool associate;
    } kAssociations[] = {
        {"/associatebmp", ".bmp", true},  {"/unassociatebmp", ".bmp", false}, {"/associateico", ".ico", true},
        {"/unassociateico", ".ico", false}, {"/associatecur", ".cur", true},  {"/unassociatecur", ".cur", false},
    };
    if (arg == "/install") {
        CSettingsStore::MigrateOldSettings();
        return true;
    }
    if (arg == "/uninstall") {
        Uninstall();
        return true;
    }
    for (const auto& entry : kAssociations) {
        if (arg == entry.name) {
            if (!CSettingsStore::SetFileAssociation(entry.extension, entry.associate))
                m_commandLineExitCode = 1; // the installer learns that the extension is not associated
            return true;
        }
    }
    return false;
}

void CEditorApp::Uninstall() {
    // Settings are removed first; the swatch file is then the only thing that can set a failure
    // code.
    CSettingsStore::RemoveAllSettings();
    // A swatch file beside the program that cannot be reached or deleted stays: no success to report.
    const std::string swatches = GetSwatchFile();
    // An empty path means the file cannot be located, which counts as a failure.
    if (swatches.empty()) {
        m_commandLineExitCode = 1;
        return;
    }
    if (!DeleteFileA(swatches.c_str())) {
        const DWORD error = GetLastError();
        // A file that is already missing counts as removed; any other error sets exit code 1.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            m_commandLineExitCode = 1;
    }
}

void CEditorApp::SetRegistryKeys() {
    SetRegistryKey(kCompanyName);
    // The profile name joins the product name and the settings version with a backslash.
    m_profileName = std::string(kProductName) + "\\" + kSettingsVersion;
}

int CEditorApp::ExitInstance() {
    // After an installer action nothing else was set up, so only its code, 0 unless set to 1, is
    // returned.
    if (m_commandLineAction)
        return m_commandLineExitCode;
    SaveFoldersOnExit();
    if (m_imageFrameMenu) {
        DestroyMenu(m_imageFrameMenu);
        // Cleared after destroying the menu, so the destructor does not destroy it a second time.
        m_imageFrameMenu = nullptr;
    }
    return CWinApp::ExitInstance();
}

bool CEditorApp::OnCmdMsg(UINT id, CCmdUI* ui) {
    switch (id) {
    // Application ids are tried first, then the shell dialog commands, then CWinApp.
    case ID_CLOSE_ALL: return DispatchCommand(this, ui, &CEditorApp::OnCloseAll, &CEditorApp::OnUpdateCloseAll);
    case ID_FILE_NEW: return DispatchCommand(this, ui, &CEditorApp::OnFileNew);
    case ID_FILE_NEW_BITMAP: return DispatchCommand(this, ui, &CEditorApp::OnFileNewBitmap);
    case ID_FILE_NEW_ICON: return DispatchCommand(this, ui, &CEditorApp::OnFileNewIcon);
    case ID_FILE_NEW_CURSOR: return DispatchCommand(this, ui, &CEditorApp::OnFileNewCursor);
    case ID_FILE_OPEN: return DispatchCommand(this, ui, &CEditorApp::OnFileOpen);
    case ID_SEARCH: return DispatchCommand(this, ui, &CEditorApp::OnSearch);
    default: break;
    }
    if (OnShellDialogCommand(id, ui))
        return true;
    return CWinApp::OnCmdMsg(id, ui);
}

void CEditorApp::OnCloseAll() {
    CloseAllFrames();
}

void CEditorApp::OnUpdateCloseAll(CCmdUI* ui) {
    const CMainFrame* frame = GetMainFrame();
    // Enabled while any image or search frame is listed, or while any MDI child is active.
    ui->Enable(!m_imageFrames.empty() || !m_searchFrames.empty() || (frame && frame->MDIGetActive()));
}

namespace {

// Runs the step on each frame of the list that is still open, last registered first, until a step answers
// false; a frame that a step closes leaves the list during the walk.
template <typename Frame, typename Step>
bool WalkListedLastFirst(const std::vector<Frame*>& list, Step step) {
    // The walk runs over a copy, because a frame that closes unregisters itself on WM_DESTROY and
    // shrinks the live list.
    const std::vector<Frame*> snapshot = list;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        // A frame already gone from the live list, or without a window, is skipped, not stepped.
        if (std::find(list.begin(), list.end(), *it) == list.end() || !(*it)->m_hWnd)
            continue;
        if (!step(*it))
            return false;
    }
    return true;
}

// Brings each frame of the list that is still open to the top and asks it to close, last registered first.
template <typename Frame>
void CloseListed(const std::vector<Frame*>& list) {
    WalkListedLastFirst(list, [](Frame* frame) {
        // Each frame is activated before WM_CLOSE, so any save prompt comes up over the frame it
        // asks about.
        frame->MDIActivate();
        SendMessageA(frame->m_hWnd, WM_CLOSE, 0, 0);
        return true;
    });
}

} // namespace

bool CEditorApp::SaveModifiedFrames() {
    // Stops at the first frame whose SaveModified answers false (Cancel or a failed save); true
    // means every image frame may close.
    return WalkListedLastFirst(m_imageFrames, [](CChildFrame* frame) { return frame->SaveModified(); });
}

bool CEditorApp::CloseAllFrames() {
    // Search frames close before image frames. The image frames' own OnClose may keep one open.
    CloseListed(m_searchFrames);
    CloseListed(m_imageFrames);
    CMainFrame* frame = GetMainFrame();
    // Without an MDI client, success only means that no image frame is left.
    if (!frame || !frame->m_hWndMDIClient)
        return m_imageFrames.empty();
    // Any child window of the client that is in neither list goes the same way, last first; a child that
    // stays keeps the main frame open.
    const auto listed = [this](HWND window) {
        for (const CChildFrame* image : m_imageFrames) {
            if (image->m_hWnd == window)
                return true;
        }
        for (const CMDIChildWnd* search : m_searchFrames) {
            if (search->m_hWnd == window)
                return true;
        }
        return false;
    };
    std::vector<HWND> others;
    for (HWND child = GetWindow(frame->m_hWndMDIClient, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Windows with an owner are left out, both here and in the final check below.
        if (!GetWindow(child, GW_OWNER) && !listed(child))
            others.push_back(child);
    }
    for (auto it = others.rbegin(); it != others.rend(); ++it) {
        // An earlier close may already have destroyed this window.
        if (!IsWindow(*it))
            continue;
        // Sending WM_MDIACTIVATE to the client activates that child before it is closed.
        SendMessageA(frame->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(*it), 0);
        SendMessageA(*it, WM_CLOSE, 0, 0);
    }
    for (HWND child = GetWindow(frame->m_hWndMDIClient, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Any unowned child still present means the close did not finish, even when the image list
        // is empty.
        if (!GetWindow(child, GW_OWNER))
            return false;
    }
    return m_imageFrames.empty();
}

void CEditorApp::CheckWindowsVersion() {
    // The test is applied to the live GetVersion value.
    m_isWindows95 = IsWindows95Version(GetVersion()) ? 1 : 0;
}

void CEditorApp::LoadSettings() {
    CSettingsStore::LoadGeneral(m_settings->general);
    CSettingsStore::LoadBitmapOptions(m_settings->bitmapOptions);
    CSettingsStore::LoadIconOptions(m_settings->iconOptions);
    CSettingsStore::LoadCursorOptions(m_settings->cursorOptions);
    CSettingsStore::LoadPrintPage(m_settings->printPage);
    GetPaletteOptions();
    GetInitDirectories();
}

void CEditorApp::ShowTipAtStartup() {
    CCommandLineInfo info;
    ParseCommandLine(info);
    // No tip is shown when the parsed command line clears the splash flag; m_tipsAvailable stays
    // as it is.
    if (!info.m_bShowSplash)
        return;
    // Without a tip to show, the Tip of the Day command stays disabled for the run.
    CTipOfDayDlg tip(m_mainWindow);
    if (!tip.m_tipAvailable)
        m_tipsAvailable = 0;
    else if (tip.m_showAtStartup) {
        // The dialog runs only when a tip exists and its show-at-startup setting is on.
        tip.DoModal();
        // The tip gives the keyboard to the main window only when it is active as it closes.
        if (IsWindow(m_mainWindow))
            SetForegroundWindow(m_mainWindow);
    }
}

void CEditorApp::SetImageFolder(const std::string& path) {
    // The group is loaded first. Otherwise a later first get would read the store and overwrite
    // the folder set here.
    GetInitDirectories();
    m_settings->initDirs.m_imageFolder = path;
}

void CEditorApp::SaveFoldersOnExit() {
    // LoadSettings read this group at startup, so the stored values plus any changes are written
    // back.
    CSettingsStore::SaveInitDirectories(m_settings->initDirs);
}

void CEditorApp::LoadSharedResources() {
    // Any earlier objects are freed first, so a second call does not leak them.
    FreeSharedResources();
    for (int i = 0; i < kSharedBrushCount; ++i)
        m_sharedBrushes[i] = CreateBrushFromDibResource(kSharedBrushIds[i]);
    for (int i = 0; i < kSharedBitmapCount; ++i)
        m_sharedBitmaps[i] = LoadBitmapResource(m_resourceModule, kSharedBitmapIds[i]);
}

HBRUSH CEditorApp::GetSharedBrush(int id) const {
    // Linear lookup by resource id: id 260 finds slot 2, and an id not in the table gives null.
    for (int i = 0; i < kSharedBrushCount; ++i) {
        if (kSharedBrushIds[i] == id)
            return m_sharedBrushes[i];
    }
    return nullptr;
}

HBITMAP CEditorApp::GetSharedBitmap(int id) const {
    for (int i = 0; i < kSharedBitmapCount; ++i) {
        if (kSharedBitmapIds[i] == id)
            return m_sharedBitmaps[i];
    }
    return nullptr;
}

void CEditorApp::FreeSharedResources() {
    for (HBRUSH& brush : m_sharedBrushes) {
        if (brush) {
            DeleteObject(brush);
            brush = nullptr;
        }
    }
    for (HBITMAP& bitmap : m_sharedBitmaps) {
        if (bitmap) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
}

CGeneralSettings CEditorApp::GetGeneralSettings() const {
    // Returns a copy, while GeneralSettings below returns a reference into m_settings.
    return m_settings->general;
}

const CGeneralSettings& CEditorApp::GeneralSettings() const {
    return m_settings->general;
}

const CNewImageSettings& CEditorApp::BitmapOptions() const {
    return m_settings->bitmapOptions;
}

const CNewImageSettings& CEditorApp::IconOptions() const {
    return m_settings->iconOptions;
}

const CNewImageSettings& CEditorApp::CursorOptions() const {
    return m_settings->cursorOptions;
}

const CPrintPageSettings& CEditorApp::PrintPageSettings() const {
    return m_settings->printPage;
}

void CEditorApp::SetGeneralSettings(const CGeneralSettings& settings) {
    // Each of these setters stores the group, then writes it to the store at once.
    m_settings->general = settings;
    CSettingsStore::SaveGeneral(m_settings->general);
}

void CEditorApp::SetBitmapOptions(const CNewImageSettings& settings) {
    m_settings->bitmapOptions = settings;
    CSettingsStore::SaveBitmapOptions(m_settings->bitmapOptions);
}

void CEditorApp::SetIconOptions(const CNewImageSettings& settings) {
    m_settings->iconOptions = settings;
    CSettingsStore::SaveIconOptions(m_settings->iconOptions);
}

void CEditorApp::SetCursorOptions(const CNewImageSettings& settings) {
    m_settings->cursorOptions = settings;
    CSettingsStore::SaveCursorOptions(m_settings->cursorOptions);
}

void CEditorApp::SetPrintPageSettings(const CPrintPageSettings& settings) {
    m_settings->printPage = settings;
    CSettingsStore::SavePrintPage(m_settings->printPage);
}

// A lazily read group: loaded from the store by its first getter, never again.
#define LUM_LAZY_SETTING(Type, Getter, Setter, member, group, load, save) \
    Type CEditorApp::Getter() {                                            \
        if (m_needsLoad[group]) {                                          \
            CSettingsStore::load(member);                                  \
            m_needsLoad[group] = false;                                    \
        }                                                                  \
        return member;                                                     \
    }                                                                      \
    void CEditorApp::Setter(const Type& value) {                           \
        member = value;                                                    \
        m_needsLoad[group] = false;                                        \
        CSettingsStore::save(member);                                      \
    }

// Each expansion defines a getter that reads its group on the first call only, and a setter that
// stores, marks the group read and saves. After a set with no earlier get, the stored value is
// never read.
LUM_LAZY_SETTING(CSearchSettings, GetSearchCriteria, SetSearchCriteria, m_settings->search, kSearch, LoadSearch,
                 SaveSearch)
LUM_LAZY_SETTING(CFilterSettings, GetSearchFilter, SetSearchFilter, m_settings->filter, kFilter, LoadFilter, SaveFilter)
LUM_LAZY_SETTING(CSearchFrameSettings, GetSearchFrameLayout, SetSearchFrameLayout, m_settings->searchFrame,
                 kSearchFrame, LoadSearchFrame, SaveSearchFrame)
LUM_LAZY_SETTING(CFixRegionSettings, GetFixedRegionSize, SetFixedRegionSize, m_settings->fixRegion, kFixRegion,
                 LoadFixRegion, SaveFixRegion)
LUM_LAZY_SETTING(CPaletteSettings, GetPaletteOptions, SetPaletteOptions, m_settings->palette, kPalette,
                 LoadPaletteApplyType, SavePaletteApplyType)
LUM_LAZY_SETTING(CInitDirSettings, GetInitDirectories, SetInitDirectories, m_settings->initDirs, kFolders,
                 LoadInitDirectories, SaveInitDirectories)
LUM_LAZY_SETTING(CDialogStatus, GetNewDlgStatus, SetNewDlgStatus, m_settings->newDlgStatus, kNewDlgStatus, LoadNewDlgStatus,
                 SaveNewDlgStatus)
LUM_LAZY_SETTING(CNewImageSettings, GetNewFormatSettings, SetNewFormatSettings, m_settings->newFormat, kNewFormat,
                 LoadNewFormat, SaveNewFormat)
LUM_LAZY_SETTING(CDialogStatus, GetNewFormatDlgStatus, SetNewFormatDlgStatus, m_settings->newFormatDlgStatus,
                 kNewFormatDlgStatus, LoadNewFormatDlgStatus, SaveNewFormatDlgStatus)
LUM_LAZY_SETTING(CResizeSettings, GetResizeSettings, SetResizeSettings, m_settings->resize, kResize, LoadResizeOptions,
                 SaveResizeOptions)
LUM_LAZY_SETTING(CRecreateOptions, GetCreateOptions, SetCreateOptions, m_settings->createOptions, kCreateOptions,
                 LoadCreateOptions, SaveCreateOptions)
LUM_LAZY_SETTING(CPasteSettings, GetPasteSettings, SetPasteSettings, m_settings->paste, kPaste, LoadPasteOptions,
                 SavePasteOptions)

#undef LUM_LAZY_SETTING

ToolWindowStateList* CEditorApp::GetBarLayout() {
    // Loaded on the first call only, like the groups above.
    if (m_needsLoad[kBarLayout]) {
        CSettingsStore::LoadToolBars(m_settings->barLayout);
        m_needsLoad[kBarLayout] = false;
    }
    return &m_settings->barLayout;
}

bool CEditorApp::SetBarLayout(const ToolWindowStateList* list) {
    if (!list)
        return false;
    // The old layout is dropped first. A null entry or a failed copy returns false with only the
    // entries copied so far, and nothing is saved.
    ClearBarLayout();
    m_needsLoad[kBarLayout] = false;
    for (const auto& entry : *list) {
        if (!entry)
            return false;
        CToolWindowState* copy = new (std::nothrow) CToolWindowState(*entry);
        if (!copy)
            return false;
        // Copies are made so the stored layout does not depend on the caller's list.
        m_settings->barLayout.emplace_back(copy);
    }
    CSettingsStore::SaveToolBars(&m_settings->barLayout);
    return true;
}

void CEditorApp::ClearBarLayout() {
    m_settings->barLayout.clear();
}

bool CEditorApp::ShouldShowNotice(int notice) {
    // Notices outside 1 to 3 are not cached and are read from the store on every call; 1, meaning
    // show, is used if the store leaves the flag unchanged.
    if (notice < 1 || notice > 3) {
        BYTE flag = 1;
        CSettingsStore::LoadWarningFlag(notice, flag);
        return flag != 0;
    }
    // Notice n uses slot n-1 (notice 3 uses slot 2) and is read from the store only once.
    if (m_noticeNeedsLoad[notice - 1]) {
        CSettingsStore::LoadWarningFlag(notice, m_noticeFlags[notice - 1]);
        m_noticeNeedsLoad[notice - 1] = false;
    }
    return m_noticeFlags[notice - 1] != 0;
}

void CEditorApp::SetNoticeFlag(int notice, BYTE value) {
    if (notice >= 1 && notice <= 3) {
        m_noticeFlags[notice - 1] = value;
        m_noticeNeedsLoad[notice - 1] = false;
    }
    // The flag is always saved; only notices 1 to 3 are also cached.
    CSettingsStore::SaveWarningFlag(notice, value);
}

void CEditorApp::SetFramesFont(HFONT font) {
    // The old copy is freed first, so on any failure below m_framesFont stays null.
    delete m_framesFont;
    m_framesFont = nullptr;
    LOGFONTA* copy = new (std::nothrow) LOGFONTA();
    if (!copy)
        return;
    // GetObject returns the number of bytes it wrote; anything short of a full LOGFONTA counts as
    // failure.
    if (!font || GetObjectA(font, sizeof(LOGFONTA), copy) != sizeof(LOGFONTA)) {
        delete copy;
        return;
    }
    m_framesFont = copy;
    // Open images take it at once; new ones get it when their editor is made.
    for (CChildFrame* frame : m_imageFrames)
        frame->SetViewFont(m_framesFont);
}

std::string CEditorApp::GetModuleFolder() { return ProgramFolder(); }

std::string CEditorApp::GetSwatchFile() { return ProgramFolderFile(kSwatchFileName); }

std::string CEditorApp::GetSwatchFileToWrite() {
    // The same file as GetSwatchFile, with CSafeFileWriter::kTempNameRoom passed to
    // ProgramFolderFile.
    return ProgramFolderFile(kSwatchFileName, CSafeFileWriter::kTempNameRoom);
}

std::string CEditorApp::GetColorDepthName(int bitCount) {
    // 8 bits give "256 Colors"; any count not listed gives an empty string.
    switch (bitCount) {
    case 1: return "2 Colors";
    case 4: return "16 Colors";
    case 8: return "256 Colors";
    case 24: return "True Colors";
    case 32: return "Windows XP";
    default: return std::string();
    }
}

int CEditorApp::NextUntitledNumber() {
    return ++g_untitledCounter;
}

CMainFrame* CEditorApp::GetMainFrame() const {
    // Null when there is no main window or it is not a CMainFrame; every getter below depends on
    // this.
    return dynamic_cast<CMainFrame*>(m_pMainWnd);
}

HWND CEditorApp::GetDrawToolsWnd() const {
    const CMainFrame* frame = GetMainFrame();
    return frame ? frame->m_drawToolsWnd : nullptr;
}

HWND CEditorApp::GetColorBoxWnd() const {
    const CMainFrame* frame = GetMainFrame();
    return frame ? frame->m_colorBoxWnd : nullptr;
}

void CEditorApp::UpdateMainToolbar() {
    if (CMainFrame* frame = GetMainFrame())
        frame->UpdateToolbarForFrame();
}

void CEditorApp::ToggleMainToolbar() {
    if (CMainFrame* frame = GetMainFrame())
        frame->OnViewToolbar();
}

bool CEditorApp::IsMainToolbarVisible() const {
    const CMainFrame* frame = GetMainFrame();
    return frame && frame->IsToolbarVisible();
}

int CEditorApp::SyncDrawTools() {
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->SyncDrawTools() : 0;
}

COLORREF CEditorApp::GetColorBoxColor() const {
    const CMainFrame* frame = GetMainFrame();
    // Without a main frame the result is 0.
    return frame ? frame->GetBackgroundColor() : 0;
}

CWnd* CEditorApp::GetActiveFrame() const {
    const CMainFrame* frame = GetMainFrame();
    return frame ? frame->MDIGetActive() : nullptr;
}

CStatusInfo* CEditorApp::GetStatusInfo() const {
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetStatusInfo() : nullptr;
}

void CEditorApp::SetStatusInfo(const CStatusInfo* info, bool zoom, bool size, bool position, bool titleAndType,
                               bool format, bool count) {
    // A null frame or null info makes this do nothing.
    if (CMainFrame* frame = GetMainFrame(); frame && info)
        frame->SetStatusInfo(info, zoom, size, position, titleAndType, format, count);
}

void CEditorApp::ResetStatusInfo() {
    if (CMainFrame* frame = GetMainFrame())
        frame->ResetStatusInfo();
}

CFormatSelection* CEditorApp::GetFormatSelection() const {
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetFormatSelection() : nullptr;
}

void CEditorApp::SetFormatSelection(const CFormatSelection* selection, bool selectIndex, bool setCaption) {
    if (CMainFrame* frame = GetMainFrame(); frame && selection)
        frame->SetFormatSelection(selection, selectIndex, setCaption);
}

int CEditorApp::AskCaptureDepth() {
    CCaptureOptionsDlg dialog;
    if (dialog.DoModal(m_mainWindow) != IDOK)
        return 255;
    return dialog.GetCaptureDepth();
}

CEditorApp* GetEditorApp() {
    return g_app;
}

bool IsWindows95Version(DWORD version) {
    // GetVersion sets the high bit on the 9x family and keeps the major version in the low byte
    // and the minor version in the next one. 0xC0000004 gives 4.0 and true; a 4.10 version gives
    // false.
    const bool family9x = (version & 0x80000000u) != 0;
    const int major = LOBYTE(LOWORD(version));
    const int minor = HIBYTE(LOWORD(version));
    return family9x && major >= 4 && minor == 0;
}
