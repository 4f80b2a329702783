// The main frame's two tool boxes: their bars and controls, their layout between runs, the colour box's
// swatch file and the palette and swatch commands the frame runs for the colour box.
#include "app/ChildFrame.h"
#include "app/EditorApp.h"
#include "app/MainFrame.h"
#include "app/SettingsRecords.h"
#include "controls/ChildWindows.h"
#include "controls/ControlClasses.h"
#include "controls/ControlCore.h"
#include "controls/ControlItems.h"
#include "controls/XBrushControl.h"
#include "controls/XDrawToolsControl.h"
#include "controls/XPickBrushControl.h"
#include "editor/ColorPanelBuilder.h"
#include "editor/DrawToolsBuilder.h"
#include "framework/FileDlg.h"
#include "image/DrawSpecs.h"
#include "resources/ResourceIds.h"

#include <commdlg.h>

#include <algorithm>

#include <cstring>
#include <string>

namespace {

// Both box bars are created with this same control ID.
constexpr UINT kBoxBarId = 0xE800;
constexpr COLORREF kWhite = RGB(255, 255, 255);
// These must match the names the settings store reads under ToolBars; otherwise FindState finds no
// saved layout on the next start.
const char kDrawToolsBoxName[] = "DrawToolsBox";
const char kColorBoxName[] = "ColorBox";
// Pairs of description and pattern, each ending in NUL, with a final extra NUL, as OPENFILENAMEA
// expects.
const char kPaletteFilter[] = "Palette Files (*.pal)\0*.pal\0All Files (*.*)\0*.*\0";

// False for a null window or a failed GetClassNameA; a class name longer than 63 characters is cut
// short and never matches.
bool HasClass(HWND window, const char* name) {
    char text[64] = {};
    return window && GetClassNameA(window, text, sizeof(text)) && std::strcmp(text, name) == 0;
}

// The box answers with a pointer to its CBrushSpec, not with a colour; a missing box and a null
// answer both give white.
COLORREF BrushColor(HWND box, UINT message) {
    if (!box)
        return kWhite;
    const auto* brush = reinterpret_cast<const CBrushSpec*>(SendMessageA(box, message, 0, 0));
    return brush ? brush->GetColor() : kWhite;
}

// Returns the first entry with that name, skipping null entries; a null list gives null.
const CToolWindowState* FindState(const ToolWindowStateList* list, const char* name) {
    if (!list)
        return nullptr;
    for (const auto& state : *list) {
        if (state && state->m_name == name)
            return state.get();
    }
    return nullptr;
}

// The palette file dialog; path in: the initial file name, out: the chosen file.
bool RunPaletteDialog(HWND owner, bool save, const std::string& folder, std::string& path) {
    char file[MAX_PATH] = {};
    // lstrcpynA copies at most MAX_PATH - 1 characters and always terminates the buffer, so a
    // longer initial name is cut.
    lstrcpynA(file, path.c_str(), MAX_PATH);
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kPaletteFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    // start must outlive the dialog, because lpstrInitialDir points into it; an empty result
    // passes null, so the dialog chooses its own folder.
    const std::string start = FolderOfRememberedPath(folder);
    ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    // Saving asks before overwriting and adds .pal to a bare name; opening requires an existing
    // file.
    ofn.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    ofn.lpstrDefExt = save ? "pal" : nullptr;
    if (!RunFileDialog(!save, &ofn))
        return false;
    // path changes only when the dialog succeeds, so a cancel leaves the caller's name as it was.
    path = file;
    return true;
}

} // namespace

// The order matters: the control classes are registered before the controls are created, both bars
// exist before a control is placed in them, and docking is enabled before RestoreBoxLayout docks
// the bars. A control that could not be made does not fail the call.
bool CMainFrame::CreateToolBoxes() {
    // The box controls are windows of the control library's classes.
    RegisterControlClasses(nullptr);
    if (!CreateToolBoxBar(m_drawToolsBox, IDR_DRAWTOOLS_BOX, "Drawing Tools") ||
        !CreateToolBoxBar(m_colorBox, IDR_COLOR_BOX, "Color"))
        return false;
    CreateDrawToolsControl();
    CreateColorBoxControl();
    if (!EnableDocking(kBarAlignAny))
        return false;
    RestoreBoxLayout();
    return true;
}

// The bars may dock only on the left or the right, the two sides RestoreBoxLayout chooses between.
bool CMainFrame::CreateToolBoxBar(CToolBoxBar& box, UINT resourceId, const char* text) {
    if (!box.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TOOLTIPS, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, kBoxBarId) ||
        !box.LoadToolBar(resourceId))
        return false;
    SetWindowTextA(box.m_hWnd, text);
    // The buttons beside the control only make room: no command, no hot tracking.
    for (UINT spacer : {ID_BOX_SPACER_LEFT, ID_BOX_SPACER_RIGHT})
        SendMessageA(box.m_hWnd, TB_ENABLEBUTTON, spacer, MAKELONG(FALSE, 0));
    return box.EnableDocking(kBarAlignLeft | kBarAlignRight);
}

// Returns null, creating nothing, when the item has no rect or an empty one. Example: a control
// described as 100 pixels wide is moved 2 pixels to the right, and the middle button becomes an
// 86-pixel separator.
HWND CMainFrame::PlaceBoxControl(CToolBoxBar& box, CControlItem* item) {
    const RECT* described = item ? item->GetRect() : nullptr;
    if (!described || IsRectEmpty(described))
        return nullptr;
    RECT place = *described;
    OffsetRect(&place, 2, 0);
    // The middle button becomes the room the control covers.
    box.SetButtonToSeparator(ID_BOX_CONTROL_PLACE, (place.right - place.left) - 14);
    // The control window has to be a visible child of the bar.
    item->m_style |= WS_CHILD | WS_VISIBLE;
    return CreateControlWindow(box.m_hWnd, &place, item);
}

void CMainFrame::CreateDrawToolsControl() {
    CDrawToolsBoxLayout layout;
    CXDrawToolsItem item;
    BuildDrawToolsPanel(&item, &layout);
    // Stays null when the panel gave the item no rect; the commands that use it then do nothing.
    m_drawToolsWnd = PlaceBoxControl(m_drawToolsBox, &item);
}

void CMainFrame::CreateColorBoxControl() {
    // The swatch path is looked up before the control exists and is used at the end to fill it.
    GetSwatchFilePath();
    CColorBoxParams params;
    CXPickBrushItem item;
    BuildPickBrushPanel(&item, &params);
    m_colorBoxWnd = PlaceBoxControl(m_colorBox, &item);
    // Without a control window, the palette options and the swatches have nowhere to go.
    if (!m_colorBoxWnd)
        return;
    if (CEditorApp* app = GetEditorApp()) {
        CPaletteSettings options = app->GetPaletteOptions();
        SendMessageA(m_colorBoxWnd, XPBM_SETPALETTEOPTIONS, reinterpret_cast<WPARAM>(&options), 0);
    }
    // A missing swatch file leaves the box's own swatches; so does one the file functions cannot reach.
    if (!m_swatchFile.empty())
        SendMessageA(m_colorBoxWnd, XPBM_READSWATCHES, 0, reinterpret_cast<LPARAM>(m_swatchFile.c_str()));
}

// Records visibility, floating state, side and top-left corner. A floating box stores its mini
// frame's screen position with right as its side. A docked box stores its position relative to its
// dock bar, which RestoreBoxLayout maps back to the screen. A bar without a window leaves state
// untouched.
void CMainFrame::CaptureBoxState(CToolBoxBar& box, CToolWindowState& state) {
    if (!box.m_hWnd)
        return;
    state.m_visible = (GetWindowLongA(box.m_hWnd, GWL_STYLE) & WS_VISIBLE) ? 1 : 0;
    state.m_floating = box.IsFloating() ? 1 : 0;
    RECT rect = {};
    if (box.IsFloating()) {
        GetWindowRect(box.m_miniFrame->m_hWnd, &rect);
        state.m_dockSide = kBarAlignRight;
    } else {
        GetWindowRect(box.m_hWnd, &rect);
        // Without a dock bar the rect stays in screen coordinates and the side keeps its previous
        // value.
        if (box.m_dockBar) {
            MapWindowPoints(nullptr, box.m_dockBar->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
            state.m_dockSide = box.m_dockBar->GetSide() == kBarAlignLeft ? kBarAlignLeft : kBarAlignRight;
        }
    }
    state.m_top = rect.top;
    state.m_left = rect.left;
}

// When the app exists it receives both entries, the drawing tools first, even for a bar never
// created, whose state then keeps what a new CToolWindowState holds.
void CMainFrame::SaveBoxLayout() {
    ToolWindowStateList list;
    list.push_back(std::make_unique<CToolWindowState>());
    list.back()->m_name = kDrawToolsBoxName;
    CaptureBoxState(m_drawToolsBox, *list.back());
    list.push_back(std::make_unique<CToolWindowState>());
    list.back()->m_name = kColorBoxName;
    CaptureBoxState(m_colorBox, *list.back());
    if (CEditorApp* app = GetEditorApp())
        app->SetBarLayout(&list);
}

void CMainFrame::RestoreBoxLayout() {
    CEditorApp* app = GetEditorApp();
    const ToolWindowStateList* list = app ? app->GetBarLayout() : nullptr;
    const CToolWindowState* tools = FindState(list, kDrawToolsBoxName);
    const CToolWindowState* colors = FindState(list, kColorBoxName);
    RECT first = {};
    // Without both saved states, both bars go to the right, with the colour box docked just below
    // the drawing tools.
    if (!tools || !colors) {
        DockControlBar(&m_drawToolsBox, kBarAlignRight);
        RecalcLayout();
        GetWindowRect(m_drawToolsBox.m_hWnd, &first);
        OffsetRect(&first, 0, 1);
        DockControlBar(&m_colorBox, kBarAlignRight, &first);
        return;
    }
    // The bars share the left side only when both were saved on the left; any other mix puts them
    // on the right.
    const DWORD side =
        tools->m_dockSide == static_cast<int>(kBarAlignLeft) && colors->m_dockSide == static_cast<int>(kBarAlignLeft)
            ? kBarAlignLeft
            : kBarAlignRight;
    // Equal tops put the colour box first.
    const bool toolsFirst = tools->m_top < colors->m_top;
    CToolBoxBar& upper = toolsFirst ? m_drawToolsBox : m_colorBox;
    CToolBoxBar& lower = toolsFirst ? m_colorBox : m_drawToolsBox;
    DockControlBar(&upper, side);
    RecalcLayout();
    // RecalcLayout runs first so the upper bar's window rect is final; that rect moved down by 1
    // pixel is the drop position that puts the lower bar under it.
    GetWindowRect(upper.m_hWnd, &first);
    OffsetRect(&first, 0, 1);
    DockControlBar(&lower, side, &first);

    // The second pass applies each saved state on its own: visibility, then either a floating
    // position or a docked position.
    const std::pair<CToolBoxBar*, const CToolWindowState*> boxes[] = {{&m_drawToolsBox, tools}, {&m_colorBox, colors}};
    for (const auto& entry : boxes) {
        CToolBoxBar& box = *entry.first;
        const CToolWindowState& state = *entry.second;
        if (!box.m_hWnd)
            continue;
        ShowControlBar(&box, state.m_visible != 0);
        if (state.m_floating) {
            FloatControlBar(&box, {state.m_left, state.m_top}, static_cast<DWORD>(state.m_dockSide));
            // Shown once the frame is (ShowFloatingBar): a window manager keeps an owned window above its owner
            // only when the owner was on screen first.
            if (!IsWindowVisible(m_hWnd))
                HideFloatingBar(&box);
            continue;
        }
        // Here any side other than right counts as left, unlike the shared side chosen above.
        const DWORD boxSide = state.m_dockSide == static_cast<int>(kBarAlignRight) ? kBarAlignRight : kBarAlignLeft;
        CDockBar* dock = GetDockBar(boxSide);
        if (!dock || !dock->m_hWnd)
            continue;
        // Only the top-left corner is saved, so the drop rect takes its size from the bar's
        // current fixed size; the saved point is in dock-bar coordinates and is mapped to the
        // screen.
        const SIZE size = box.CalcFixedSize();
        RECT at = {state.m_left, state.m_top, state.m_left + size.cx, state.m_top + size.cy};
        MapWindowPoints(dock->m_hWnd, nullptr, reinterpret_cast<POINT*>(&at), 2);
        DockControlBar(&box, boxSide, &at);
    }
    RecalcLayout();
}

// The layout is always saved; the swatches are written only when the colour box control exists and
// GetSwatchFilePath(true) gives a non-empty path.
void CMainFrame::SaveToolBoxesOnClose() {
    SaveBoxLayout();
    if (m_colorBoxWnd && !GetSwatchFilePath(true).empty())
        SendMessageA(m_colorBoxWnd, XPBM_WRITESWATCHES, 0, reinterpret_cast<LPARAM>(m_swatchFile.c_str()));
}

// Serves both the update pass (ui non-null) and the run pass (ui null). Returns false for ids the
// boxes do not own, so the caller can route them elsewhere.
bool CMainFrame::OnToolBoxCmdMsg(UINT id, CCmdUI* ui) {
    switch (id) {
    case ID_TOGGLE_DRAW_TOOLS:
        return DispatchCommand(this, ui, &CMainFrame::OnToggleDrawToolsBox, &CMainFrame::OnUpdateDrawToolsBox);
    case ID_TOGGLE_COLOR_BOX:
        return DispatchCommand(this, ui, &CMainFrame::OnToggleColorBox, &CMainFrame::OnUpdateColorBox);
    case ID_LOAD_PALETTE:
    case ID_SAVE_PALETTE:
    case ID_RESTORE_PALETTE:
    case ID_PALETTE_OPTIONS:
    case ID_NEW_SWATCH:
    case ID_DELETE_SWATCH:
    case ID_MODIFY_COLOR:
        if (ui) {
            OnUpdateColorBoxCommand(ui);
            return true;
        }
        RunColorBoxCommand(id);
        return true;
    default:
        return false;
    }
}

// Each command asks the colour box control whether it is possible now; an unknown id or a missing
// control leaves the item disabled.
void CMainFrame::OnUpdateColorBoxCommand(CCmdUI* ui) {
    UINT query = 0;
    switch (ui->m_id) {
    case ID_LOAD_PALETTE:
        query = XPBM_CANLOADPALETTE;
        break;
    case ID_SAVE_PALETTE:
        query = XPBM_CANSAVEPALETTE;
        break;
    case ID_RESTORE_PALETTE:
        query = XPBM_CANRESTOREPALETTE;
        break;
    case ID_PALETTE_OPTIONS:
        query = XPBM_CANSETPALETTEOPTIONS;
        break;
    case ID_NEW_SWATCH:
        query = XPBM_CANADDSWATCH;
        break;
    case ID_DELETE_SWATCH:
        query = XPBM_CANDELETESWATCH;
        break;
    case ID_MODIFY_COLOR:
        query = XPBM_CANMODIFYCOLOR;
        break;
    default:
        break;
    }
    ui->Enable(m_colorBoxWnd && query && SendMessageA(m_colorBoxWnd, query, 0, 0) != 0);
}

void CMainFrame::RunColorBoxCommand(UINT id) {
    switch (id) {
    case ID_LOAD_PALETTE:
        OnLoadPalette();
        break;
    case ID_SAVE_PALETTE:
        OnSavePalette();
        break;
    case ID_RESTORE_PALETTE:
        OnRestoreDefaultPalette();
        break;
    case ID_PALETTE_OPTIONS:
        OnPaletteOptions();
        break;
    case ID_NEW_SWATCH:
        OnNewSwatch();
        break;
    case ID_DELETE_SWATCH:
        OnDeleteSwatch();
        break;
    case ID_MODIFY_COLOR:
        OnCmdModifyActiveColor();
        break;
    default:
        break;
    }
}

void CMainFrame::OnToggleDrawToolsBox() { ShowControlBar(&m_drawToolsBox, !m_drawToolsBox.IsVisible()); }

void CMainFrame::OnToggleColorBox() { ShowControlBar(&m_colorBox, !m_colorBox.IsVisible()); }

void CMainFrame::OnUpdateDrawToolsBox(CCmdUI* ui) { ui->SetCheck(m_drawToolsBox.IsVisible() ? 1 : 0); }

void CMainFrame::OnUpdateColorBox(CCmdUI* ui) { ui->SetCheck(m_colorBox.IsVisible() ? 1 : 0); }

// Refuses without an image frame, and refuses when the control reports that it cannot load a
// palette, each time with its own message.
void CMainFrame::OnLoadPalette() {
    if (!m_colorBoxWnd)
        return;
    if (!ActiveImageFrame()) {
        MessageBoxA(m_hWnd, "You cannot change the palette now! Open an image first!", m_title.c_str(),
                    MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!SendMessageA(m_colorBoxWnd, XPBM_CANLOADPALETTE, 0, 0)) {
        MessageBoxA(m_hWnd, "You cannot change the palette for 1 and 4-bit images in icons and cursors!",
                    m_title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CEditorApp* app = GetEditorApp();
    if (!app)
        return;
    CInitDirSettings folders = app->GetInitDirectories();
    std::string path;
    if (!RunPaletteDialog(m_hWnd, false, folders.m_paletteFolder, path))
        return;
    // The chosen file is remembered as the palette location before the load is tried, so it is
    // kept even when loading fails; RunPaletteDialog passes it through FolderOfRememberedPath next
    // time.
    folders.m_paletteFolder = path;
    app->SetInitDirectories(folders);
    // The control answers zero on success; any other value is reported as an error.
    if (SendMessageA(m_colorBoxWnd, XPBM_LOADPALETTE, 0, reinterpret_cast<LPARAM>(path.c_str())) != 0) {
        MessageBoxA(m_hWnd, "An error occurred when loading the palette!", m_title.c_str(), MB_OK | MB_ICONSTOP);
        return;
    }
    // Only a successful load becomes the initial name of the next save.
    m_lastPaletteFile = path;
}

void CMainFrame::OnSavePalette() {
    CEditorApp* app = GetEditorApp();
    if (!m_colorBoxWnd || !app)
        return;
    CInitDirSettings folders = app->GetInitDirectories();
    // The save dialog starts with the name of the last palette file loaded or saved.
    std::string path = m_lastPaletteFile;
    if (!RunPaletteDialog(m_hWnd, true, folders.m_paletteFolder, path))
        return;
    folders.m_paletteFolder = path;
    app->SetInitDirectories(folders);
    // The control writes into lost the number of colours that did not fit; the message below
    // reports them as colours past the first 256, so 300 colours would show 44.
    size_t lost = 0;
    if (SendMessageA(m_colorBoxWnd, XPBM_SAVEPALETTE, reinterpret_cast<WPARAM>(&lost),
                     reinterpret_cast<LPARAM>(path.c_str())) != 0) {
        MessageBoxA(m_hWnd, "An error occurred when saving the palette!", m_title.c_str(), MB_OK | MB_ICONSTOP);
        return;
    }
    m_lastPaletteFile = path;
    // A RIFF palette holds 256 colours: the user must not believe the rest was kept.
    if (lost) {
        const std::string text = "The palette file holds only the first 256 colors; the other " + std::to_string(lost) +
                                 " colors were not saved.";
        MessageBoxA(m_hWnd, text.c_str(), m_title.c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
}

void CMainFrame::OnRestoreDefaultPalette() {
    if (m_colorBoxWnd)
        SendMessageA(m_colorBoxWnd, XPBM_RESTOREPALETTE, 0, 0);
}

// The control gets the app's palette options again only when the options dialog returns IDOK.
void CMainFrame::OnPaletteOptions() {
    CEditorApp* app = GetEditorApp();
    if (!m_colorBoxWnd || !app)
        return;
    if (app->RunOptionsDialog(1) != IDOK)
        return;
    CPaletteSettings options = app->GetPaletteOptions();
    SendMessageA(m_colorBoxWnd, XPBM_SETPALETTEOPTIONS, reinterpret_cast<WPARAM>(&options), 0);
}

// A new swatch starts white.
void CMainFrame::OnNewSwatch() {
    if (m_colorBoxWnd)
        SendMessageA(m_colorBoxWnd, XPBM_ADDSWATCH, 0, static_cast<LPARAM>(kWhite));
}

void CMainFrame::OnDeleteSwatch() {
    if (m_colorBoxWnd)
        SendMessageA(m_colorBoxWnd, XPBM_DELETESWATCH, 0, 0);
}

// The control names its active swatch window; OnModifyActiveColor checks that window before using
// it.
void CMainFrame::OnCmdModifyActiveColor() {
    if (m_colorBoxWnd)
        OnModifyActiveColor(reinterpret_cast<HWND>(SendMessageA(m_colorBoxWnd, XPBM_GETACTIVESWATCH, 0, 0)));
}

// Accepts only an XBrushControl window, and only while the colour box allows changing colours;
// returns true only when a colour was chosen and sent to the swatch.
bool CMainFrame::OnModifyActiveColor(HWND swatch) {
    if (!swatch || !HasClass(swatch, "XBrushControl") || !m_colorBoxWnd ||
        !SendMessageA(m_colorBoxWnd, XPBM_CANMODIFYCOLOR, 0, 0))
        return false;
    // Static, so the custom colours picked in the dialog are offered again for the rest of the
    // run.
    static COLORREF custom[16] = {};
    CHOOSECOLORA choose = {};
    choose.lStructSize = sizeof(choose);
    choose.hwndOwner = m_hWnd;
    choose.rgbResult = static_cast<COLORREF>(SendMessageA(swatch, XBRM_GETCOLOR, 0, 0));
    choose.lpCustColors = custom;
    // CC_RGBINIT makes the dialog open on the swatch's current colour.
    choose.Flags = CC_FULLOPEN | CC_RGBINIT;
    if (!ChooseColorA(&choose))
        return false;
    SendMessageA(swatch, XBRM_SETCOLOR, 1, static_cast<LPARAM>(choose.rgbResult));
    return true;
}

// White when the control or its brush is missing.
COLORREF CMainFrame::GetBackgroundColor() const { return BrushColor(m_colorBoxWnd, XPBM_GETBACKBRUSH); }

COLORREF CMainFrame::GetScreenColor() const { return BrushColor(m_colorBoxWnd, XPBM_GETSCREENBRUSH); }

// False when the drawing tools control does not exist.
bool CMainFrame::IsMomentaryTool(int tool) const {
    return m_drawToolsWnd && SendMessageA(m_drawToolsWnd, XDTM_ISMOMENTARYTOOL, 0, tool) != 0;
}

// When the current tool is momentary, switches the box back to the last drawing tool and tells
// every image frame; returns 1 only when that switch happened, otherwise 0.
int CMainFrame::SyncDrawTools() {
    if (!m_drawToolsWnd)
        return 0;
    const int tool = static_cast<int>(SendMessageA(m_drawToolsWnd, XDTM_GETTOOL, 0, 0));
    if (!IsMomentaryTool(tool))
        return 0;
    const int last = static_cast<int>(SendMessageA(m_drawToolsWnd, XDTM_GETLASTDRAWTOOL, 0, 0));
    if (!SendMessageA(m_drawToolsWnd, XDTM_SETTOOL, 0, last))
        return 0;
    // The header is built as if the control had sent XDTN_TOOLCHANGED, so the frames handle it
    // like any other tool change.
    NMHDR header = {};
    header.hwndFrom = m_drawToolsWnd;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_drawToolsWnd));
    header.code = static_cast<UINT>(XDTN_TOOLCHANGED);
    PassBoxChangeToImageFrames(&header, BoxChangeScope::EveryImageFrame);
    return 1;
}

// Colour changes go only to the active image frame, and only when the colour box control sent
// them; screen and inverse colours and drawing-tool settings go to every image frame. Box commands
// that arrive as notifications run the same handlers as the menu commands.
void CMainFrame::OnToolBoxNotify(NMHDR* header) {
    const int code = static_cast<int>(header->code);
    const HWND sender = header->hwndFrom;
    switch (code) {
    case XCN_LBUTTONDOWN:
        // The Invert button of the drawing tools.
        if (header->idFrom == 115)
            PassBoxChangeToImageFrames(header, BoxChangeScope::ActiveChild);
        break;
    case XPBN_FORECHANGED:
    case XPBN_BACKCHANGED:
    case XPBN_PALETTECHANGED:
        if (sender && sender == m_colorBoxWnd)
            PassBoxChangeToImageFrames(header, BoxChangeScope::ActiveImageFrame);
        break;
    case XPBN_NEWSWATCH:
        OnNewSwatch();
        break;
    case XPBN_PALETTEOPTIONS:
        OnPaletteOptions();
        break;
    case XPBN_RESTOREPALETTE:
        OnRestoreDefaultPalette();
        break;
    case XPBN_SAVEPALETTE:
        OnSavePalette();
        break;
    case XPBN_LOADPALETTE:
        OnLoadPalette();
        break;
    case XPBN_DELETESWATCH:
        OnDeleteSwatch();
        break;
    case XPBN_MODIFYCOLOR:
        OnCmdModifyActiveColor();
        break;
    // A double click changes the clicked swatch, the sender, whereas the modify command changes
    // the active one.
    case XPBN_SWATCHLDBLCLK:
    case XPBN_SWATCHRDBLCLK:
        OnModifyActiveColor(sender);
        break;
    case XPBN_SCREENCOLORCHANGED:
    case XPBN_INVERSECOLORCHANGED:
        PassBoxChangeToImageFrames(header, BoxChangeScope::EveryImageFrame);
        break;
    case XDTN_TOOLCHANGED: {
        // A momentary tool concerns only the active child; any other tool is sent to every image
        // frame.
        const int tool = m_drawToolsWnd ? static_cast<int>(SendMessageA(m_drawToolsWnd, XDTM_GETTOOL, 0, 0)) : 0;
        PassBoxChangeToImageFrames(header, IsMomentaryTool(tool) ? BoxChangeScope::ActiveChild
                                                                 : BoxChangeScope::EveryImageFrame);
        break;
    }
    case XDTN_BKMODECHANGED:
        if (sender && sender == m_drawToolsWnd)
            PassBoxChangeToImageFrames(header, BoxChangeScope::ActiveImageFrame);
        break;
    case XDTN_BRUSHSHAPECHANGED:
    case XDTN_LINEWIDTHCHANGED:
    case XDTN_RECTSTYLECHANGED:
    case XDTN_ROUNDRECTSTYLECHANGED:
    case XDTN_ELLIPSESTYLECHANGED:
        PassBoxChangeToImageFrames(header, BoxChangeScope::EveryImageFrame);
        break;
    default:
        break;
    }
}

// Null unless the active MDI child is one of the app's image frames.
CMDIChildWnd* CMainFrame::ActiveImageFrame() const {
    CMDIChildWnd* child = MDIGetActive();
    const CEditorApp* app = GetEditorApp();
    if (!child || !app)
        return nullptr;
    // The active child may be a search frame.
    const std::vector<CChildFrame*>& frames = app->GetImageFrames();
    return std::find(frames.begin(), frames.end(), child) != frames.end() ? child : nullptr;
}

// EveryImageFrame goes through the app's broadcast. The other scopes send WM_NOTIFY to a single
// child: ActiveChild to whatever child is active, and ActiveImageFrame only to an image frame.
void CMainFrame::PassBoxChangeToImageFrames(NMHDR* header, BoxChangeScope scope) {
    if (!header)
        return;
    if (scope == BoxChangeScope::EveryImageFrame) {
        if (CEditorApp* app = GetEditorApp())
            app->BroadcastNotify(header);
        return;
    }
    CMDIChildWnd* target = scope == BoxChangeScope::ActiveChild ? MDIGetActive() : ActiveImageFrame();
    if (target && target->m_hWnd)
        SendMessageA(target->m_hWnd, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}
