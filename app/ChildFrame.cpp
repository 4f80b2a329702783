/*
 * Hosts one image's edit view in a multiple-document child and passes work between the view and
 * the application object. Every create and load goes through Finish: on success the main toolbar
 * and all status panes are refreshed and the path is recorded, and on failure the status info is
 * reset. Menu commands first try the effect ids, then pair each id with an enable test and an
 * action through RunOrUpdateCommand. Keyboard shortcuts in PreTranslateMessage call the same view
 * operations directly. Editor notifications become targeted status-bar or hot-spot updates, and
 * closing asks SaveModified before the frame goes.
 */
#include "app/ChildFrame.h"

#include "app/EditorApp.h"
#include "app/FormatToolBar.h"
#include "app/MainFrame.h"
#include "app/MainStatusBar.h"
#include "app/SettingsRecords.h"
#include "app/dialogs/DialogSupport.h"
#include "app/dialogs/WarningDlg.h"
#include "controls/ControlCore.h"
#include "editor/EditImageCodes.h"
#include "editor/ImageControl.h"
#include "framework/FileDlg.h"
#include "framework/WinApp.h"
#include "image/Helpers.h"
#include "image/WaitCursor.h"
#include "resources/ResourceIds.h"

#include <cctype>
#include <cstdio>

namespace {

// Child window id passed to CreateView for the view window.
constexpr UINT kViewId = 0xE900;
// The frame icon of each image type: bitmap, icon, cursor.
constexpr int kFrameIcons[] = {IDI_FRAME_BITMAP, IDI_FRAME_ICON, IDI_FRAME_CURSOR};

// GetKeyState sets the high bit while the key is down, as of the message being processed rather
// than the live keyboard.
bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

} // namespace

// The view keeps a pointer to this frame; the view's window is made later, in OnCreate.
CChildFrame::CChildFrame() : m_view(this) {}

// m_title is kept apart from the window text: the create operations record it as the path, and the
// status bar, the save dialog and the save prompt all read it, so it must be set even before the
// window exists.
void CChildFrame::SetFrameTitle(const std::string& title) {
    m_title = title;
    if (m_hWnd)
        SetWindowTextA(m_hWnd, title.c_str());
}

int CChildFrame::OnCreate(CREATESTRUCTA* cs) {
    if (CMDIChildWnd::OnCreate(cs) == -1)
        return -1;
    // The range check keeps the index inside kFrameIcons; any other type keeps the window's
    // default icon.
    if (m_imageType >= 0 && m_imageType <= 2)
        SetFrameIcon(GetResourceModule(), kFrameIcons[m_imageType]);
    // Returning -1 when the view window cannot be made fails the frame's creation, as the base
    // does.
    return m_view.CreateView(m_hWnd, kViewId) ? 0 : -1;
}

// Returns made unchanged, so callers can return its result directly; only success calls
// OnImageMade.
bool CChildFrame::Finish(bool made, const std::string& path) {
    if (!made) {
        if (CEditorApp* app = GetEditorApp())
            app->ResetStatusInfo();
        return false;
    }
    OnImageMade(path);
    return true;
}

void CChildFrame::OnImageMade(const std::string& path) {
    if (CEditorApp* app = GetEditorApp())
        app->UpdateMainToolbar();
    UpdateStatusBar(true, true, true, true, true, true);
    // m_hasImage is set last: the command tests in OnCmdMsg and the save and print paths stay
    // disabled until this point.
    m_path = path;
    m_hasImage = 1;
}

bool CChildFrame::CreateImage(int type, const CImageFormat* format) {
    WaitCursor wait;
    // A new image has no file, so the frame title is what gets recorded in m_path.
    return Finish(m_view.CreateImage(type, format), m_title);
}

bool CChildFrame::CreateImageFromFormats(int type, const ImageFormatList* formats) {
    WaitCursor wait;
    return Finish(m_view.CreateImageFromFormats(type, formats), m_title);
}

bool CChildFrame::CreateImageFromImage(int type, const ImageFormatList* formats, const CImageFormat* source,
                                       const CRecreateOptions* options) {
    WaitCursor wait;
    return Finish(m_view.CreateImageFromImage(type, formats, source, options), m_title);
}

bool CChildFrame::CreateImageFromFile(int type, const ImageFormatList* formats, const std::string& path,
                                      const CRecreateOptions* options) {
    WaitCursor wait;
    return Finish(m_view.CreateImageFromFile(type, formats, path, options), m_title);
}

bool CChildFrame::CreateImageFromClipboard(int type, const ImageFormatList* formats, const CRecreateOptions* options) {
    WaitCursor wait;
    return Finish(m_view.CreateImageFromClipboard(type, formats, options), m_title);
}

bool CChildFrame::CreateImageFromBitmap(HBITMAP bitmap) {
    // A null bitmap, such as a cancelled capture, returns before the wait cursor and without
    // resetting the status panes.
    if (!bitmap)
        return false;
    WaitCursor wait;
    return Finish(m_view.CreateImageFromBitmap(bitmap), m_title);
}

bool CChildFrame::LoadFile(const std::string& path, int formatNumber) {
    WaitCursor wait;
    // Only a successful load is added to the recent-file list.
    if (!Finish(m_view.LoadFile(path, formatNumber), path))
        return false;
    if (CEditorApp* app = GetEditorApp())
        app->AddToRecentFileList(path.c_str());
    return true;
}

bool CChildFrame::LoadResource(const CImageSource* source, int formatNumber) {
    WaitCursor wait;
    // A module resource has no file path. The source is copied only after success, so
    // ShowsResource can later match a request for the same resource.
    if (!Finish(m_view.LoadResource(source, formatNumber), std::string()))
        return false;
    m_source.reset(new CImageSource(*source));
    return true;
}

void CChildFrame::ClearFilePath() {
    m_path.clear();
    m_view.ClearFilePath();
}

// False when either side is null; otherwise CImageSource's operator== decides.
bool CChildFrame::ShowsResource(const CImageSource* source) const { return m_source && source && *m_source == *source; }

CImageFormat* CChildFrame::GetImage() { return m_view.GetImage(); }

void CChildFrame::SetViewFont(const LOGFONTA* font) {
    // Before the view window exists the font is not applied.
    if (m_view.m_hWnd && font)
        m_view.SetTextFont(font);
}

// Each flag refreshes one group of fields in the main frame's shared CStatusInfo. The same flags
// are then passed to SetStatusInfo, so only those panes are updated. Nothing happens without a
// view window or status info.
void CChildFrame::UpdateStatusBar(bool zoom, bool size, bool position, bool title, bool format, bool count) {
    CEditorApp* app = GetEditorApp();
    CStatusInfo* info = app ? app->GetStatusInfo() : nullptr;
    if (!m_view.m_hWnd || !info)
        return;
    if (zoom)
        info->m_zoom = m_view.GetZoom() * 100;
    if (position) {
        info->m_x = m_view.m_cursorPoint.x;
        info->m_y = m_view.m_cursorPoint.y;
    }
    if (size) {
        // Size comes from the selection rectangle: left 3 and right 19 give a width of 16.
        info->m_width = m_view.m_selection.right - m_view.m_selection.left;
        info->m_height = m_view.m_selection.bottom - m_view.m_selection.top;
    }
    if (title) {
        info->m_title = m_title;
        // The type pane uses the extension of the title, not of m_path.
        std::string type = GetFileExtension(m_title.c_str(), true);
        info->m_typeText = type;
    }
    if (format)
        info->m_formatText = m_view.GetFormatText();
    if (count)
        info->m_countText = m_view.GetFormatCountText();
    app->SetStatusInfo(info, zoom, size, position, title, format, count);
}

void CChildFrame::UpdateHotSpotPane(bool formatIndex, bool hotSpot) {
    CEditorApp* app = GetEditorApp();
    CFormatSelection* selection = app ? app->GetFormatSelection() : nullptr;
    if (!m_view.m_hWnd || !selection)
        return;
    if (formatIndex)
        selection->m_index = m_view.GetEditorWnd() ? m_view.GetCurrentFormatNumber() - 1 : -1;
    if (hotSpot) {
        char caption[48];
        // The 11-character label, two ints of at most 11 characters each, the comma and the
        // terminator fit in 48 bytes; snprintf would truncate rather than overrun.
        std::snprintf(caption, sizeof(caption), " Hot Spot: %d,%d", static_cast<int>(m_view.m_hotSpot.x),
                      static_cast<int>(m_view.m_hotSpot.y));
        selection->m_caption = caption;
    }
    app->SetFormatSelection(selection, formatIndex, hotSpot);
}

void CChildFrame::ShowImageListMenu(POINT at) {
    const HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    AppendMenuA(menu, MF_STRING, ID_NEW_FORMAT_IMAGE, "New Format Image");
    AppendMenuA(menu, MF_STRING, ID_DELETE_IMAGE, "Delete Image");
    AppendMenuA(menu, MF_STRING, ID_MOVE_IMAGE_UP, "Move Image Up");
    AppendMenuA(menu, MF_STRING, ID_MOVE_IMAGE_DOWN, "Move Image Down");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, ID_THUMBNAILS, "Toggle Thumbnails Window");
    // Only cursor frames (type 2) get the hot-spot item.
    if (m_imageType == 2) {
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING, ID_SET_HOTSPOT, "Set Hot Spot");
    }
    // Without TPM_RETURNCMD the chosen item is posted as WM_COMMAND to this frame and arrives
    // through OnCmdMsg. The call returns once the menu closes, so the menu can be destroyed right
    // after.
    TrackPopupMenu(menu, TPM_LEFTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
}

bool CChildFrame::OnFileSave() {
    if (!m_hasImage)
        return false;
    // When the view already has a file, it saves there with an empty path argument; otherwise the
    // user picks a file.
    if (m_view.HasFilePath())
        return m_view.SaveFile(std::string());
    return OnFileSaveAs();
}

bool CChildFrame::OnFileSaveAs() {
    CEditorApp* app = GetEditorApp();
    if (!m_hasImage || !m_view.m_hWnd || !app)
        return false;
    const char* filter = nullptr;
    const char* extension = nullptr;
    // The view's type numbering is 1 icon, 2 cursor, 3 bitmap; any other value returns false
    // before any dialog is shown.
    switch (m_view.GetImageType()) {
    case 1:
        filter = "Icon Files (*.ico)|*.ico||";
        extension = "ico";
        break;
    case 2:
        filter = "Cursor Files (*.cur)|*.cur||";
        extension = "cur";
        break;
    case 3:
        filter = "Bitmap Files (*.bmp)|*.bmp||";
        extension = "bmp";
        break;
    default:
        return false;
    }
    CFileDialog dialog(false, extension, m_title.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, m_hWnd);
    // The dialog starts in the folder last recorded by SetImageFolder.
    dialog.SetInitialDir(app->GetInitDirectories().m_imageFolder);
    if (dialog.DoModal() != IDOK)
        return false;
    const std::string path = dialog.GetPathName();
    // The chosen path is recorded before the save, so it is kept even when the save fails.
    app->SetImageFolder(path);
    if (!m_view.SaveFile(path))
        return false;
    app->AddToRecentFileList(path.c_str());
    m_path = path;
    // The title becomes the bare file name, and only the title pane is refreshed.
    SetFrameTitle(dialog.GetFileName());
    UpdateStatusBar(false, false, false, true, false, false);
    // Saving as the other of icon or cursor changes the view's type, and the frame's kind follows
    // it.
    FollowEditorKind();
    return true;
}

void CChildFrame::FollowEditorKind() {
    // Icons and cursors are numbered alike by the frame and the editor.
    const int kind = m_view.GetImageType();
    // Bitmaps (view type 3) never switch here. kind can index kFrameIcons directly because 1 and 2
    // mean icon and cursor in both numberings.
    if ((kind != 1 && kind != 2) || kind == m_imageType)
        return;
    m_imageType = kind;
    SetFrameIcon(GetResourceModule(), kFrameIcons[kind]);
    if (CEditorApp* app = GetEditorApp())
        app->UpdateMainToolbar();
}

void CChildFrame::OnFilePrint() {
    if (!m_hasImage)
        return;
    // An error is shown when there is no view window or Print returns false.
    if (m_view.m_hWnd && m_view.Print())
        return;
    const std::string text = "An error occurred while printing the image " + GetImageName() + "!";
    // A null caption makes MessageBox use its default error title.
    MessageBoxA(m_hWnd, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
}

void CChildFrame::OnPaste(BYTE withOptions) {
    if (!m_view.CanPaste())
        return;
    CEditorApp* app = GetEditorApp();
    const HWND owner = GetMainWindow();
    // Notice 3 is checked on every paste, notice 2 only on a plain paste. Each shows only while
    // its stored flag is set. The paste runs whatever the dialog returns.
    for (int notice : {2, 3}) {
        if (notice == 2 && withOptions)
            continue;
        if (app && app->ShouldShowNotice(notice)) {
            CWarningDlg warning(owner);
            warning.m_warningNumber = notice;
            warning.DoModal();
        }
    }
    m_view.Paste(withOptions);
}

bool CChildFrame::OnEffectCommand(UINT id, CCmdUI* ui) {
    int effect = 0;
    switch (id) {
    case ID_GRAYSCALE:
        effect = 1;
        break;
    case ID_SMOOTH:
        effect = 2;
        break;
    case ID_BLUR:
        effect = 3;
        break;
    case ID_SHARPEN:
        effect = 4;
        break;
    case ID_EDGE:
        effect = 5;
        break;
    case ID_EMBOSS:
        effect = 6;
        break;
    case ID_DROP_SHADOW:
        effect = 7;
        break;
    case ID_BRIGHTNESS:
        effect = 8;
        break;
    case ID_CONTRAST:
        effect = 9;
        break;
    case ID_OPACITY:
        effect = 10;
        break;
    default:
        return false;
    }
    // With a ui the id is only updated; otherwise the effect runs. Either way a recognised effect
    // id returns true, so a disabled effect is not passed on to the base.
    const bool enabled = m_hasImage && m_view.CanApplyEffect(effect);
    if (ui) {
        ui->Enable(enabled);
        return true;
    }
    if (!enabled)
        return true;
    // Ids 8 to 10 (brightness, contrast, opacity) go through Adjust; 1 to 7 go through
    // ApplyEffect.
    if (effect >= 8) {
        m_view.Adjust(effect);
    } else {
        m_view.ApplyEffect(effect);
        // Grayscale is not a filter that Last Filter repeats.
        CEditorApp* app = GetEditorApp();
        if (effect >= 2 && app && app->GetMainFrame())
            app->GetMainFrame()->SetLastFilter(effect);
    }
    return true;
}

bool CChildFrame::OnCmdMsg(UINT id, CCmdUI* ui) {
    // Effect ids are handled first, so none of them reaches the switch below.
    if (OnEffectCommand(id, ui))
        return true;
    CViewEditImg& v = m_view;
    const bool image = m_hasImage != 0;
    switch (id) {
    case ID_FILE_SAVE:
        // Save is enabled only for a modified image; Save As needs only an image.
        return RunOrUpdateCommand(ui, image && v.IsModified(), [this] { OnFileSave(); });
    case ID_FILE_SAVE_AS:
        return RunOrUpdateCommand(ui, image && v.HasImage(), [this] { OnFileSaveAs(); });
    case ID_FILE_CLOSE:
        // Close is always enabled and goes through WM_CLOSE, so OnClose's save prompt still runs.
        return RunOrUpdateCommand(ui, true, [this] { SendMessageA(m_hWnd, WM_CLOSE, 0, 0); });
    case ID_FILE_PRINT:
        return RunOrUpdateCommand(ui, image && v.CanPrint(), [this] { OnFilePrint(); });
    case ID_EDIT_UNDO:
        return RunOrUpdateCommand(ui, image && v.CanUndo(), [&v] { v.Undo(); });
    case ID_EDIT_REDO:
        return RunOrUpdateCommand(ui, image && v.CanRedo(), [&v] { v.Redo(); });
    case ID_EDIT_CUT:
        return RunOrUpdateCommand(ui, image && v.CanCut(), [&v] {
            // The action tests CanCut again, so a stale enabled state does nothing; Copy and Erase
            // below do the same.
            if (v.CanCut())
                v.Cut();
        });
    case ID_EDIT_COPY:
        return RunOrUpdateCommand(ui, image && v.CanCopy(), [&v] {
            if (v.CanCopy())
                v.Copy();
        });
    case ID_EDIT_PASTE:
        return RunOrUpdateCommand(ui, image && v.CanPaste(), [this] { OnPaste(0); });
    case ID_PASTE_WITH_OPTIONS:
        return RunOrUpdateCommand(ui, image && v.CanPaste(), [this] { OnPaste(1); });
    case ID_ERASE:
        return RunOrUpdateCommand(ui, image && v.CanEraseSelection(), [&v] {
            if (v.CanEraseSelection())
                v.EraseSelection();
        });
    case ID_EDIT_SELECT_ALL:
        return RunOrUpdateCommand(ui, image && v.CanSelectAll(), [&v] { v.SelectAll(); });
    case ID_RESIZE_IMAGE:
        return RunOrUpdateCommand(ui, image && v.CanResizeImage(), [&v] { v.ResizeImage(); });
    case ID_SET_HOTSPOT:
        return RunOrUpdateCommand(
            ui, image && v.CanSetHotSpot(), [&v] { v.ToggleHotSpotTool(); }, v.IsHotSpotToolActive() ? 1 : 0);
    case ID_ZOOM_IN:
        // Zoom runs from 1 to 10 in steps of 1. At zoom 10, zoom-in and zoom-max are disabled; at
        // 1, zoom-out and zoom-min are.
        return RunOrUpdateCommand(ui, image && v.GetZoom() < 10, [&v] { v.SetZoom(v.GetZoom() + 1); });
    case ID_ZOOM_OUT:
        return RunOrUpdateCommand(ui, image && v.GetZoom() > 1, [&v] { v.SetZoom(v.GetZoom() - 1); });
    case ID_ZOOM_MAX:
        return RunOrUpdateCommand(ui, image && v.GetZoom() < 10, [&v] { v.SetZoom(10); });
    case ID_ZOOM_MIN:
        return RunOrUpdateCommand(ui, image && v.GetZoom() > 1, [&v] { v.SetZoom(1); });
    case ID_THUMBNAILS:
        return RunOrUpdateCommand(
            ui, image && v.CanToggleThumbnails(), [&v] { v.ToggleThumbnails(); }, v.AreThumbnailsShown() ? 1 : 0);
    case ID_NEW_FORMAT_IMAGE:
        return RunOrUpdateCommand(ui, image && v.CanNewFormatImage(), [&v] { v.NewFormatImage(); });
    case ID_DELETE_IMAGE:
        return RunOrUpdateCommand(ui, image && v.CanDeleteFormatImage(), [&v] { v.DeleteFormatImage(); });
    case ID_MOVE_IMAGE_UP:
        return RunOrUpdateCommand(ui, image && v.CanMoveFormat(true), [&v] { v.MoveFormat(true); });
    case ID_MOVE_IMAGE_DOWN:
        return RunOrUpdateCommand(ui, image && v.CanMoveFormat(false), [&v] { v.MoveFormat(false); });
    case ID_GRID:
        return RunOrUpdateCommand(
            ui, image && v.CanToggleGrid(), [&v] { v.ToggleGrid(); }, v.CanToggleGrid() && v.IsGridShown() ? 1 : 0);
    case ID_VIEW_TOOLBAR: {
        CEditorApp* app = GetEditorApp();
        return RunOrUpdateCommand(
            ui, true,
            [app] {
                if (app)
                    app->ToggleMainToolbar();
            },
            app && app->IsMainToolbarVisible() ? 1 : 0);
    }
    default:
        // Ids not handled here go to the base frame.
        return CMDIChildWnd::OnCmdMsg(id, ui);
    }
}

bool CChildFrame::PreTranslateMessage(MSG* msg) {
    // Shortcuts work only with an image: Ctrl+Insert copies, Shift+Insert pastes, Shift+Delete
    // cuts, Delete erases, Ctrl+C, Ctrl+X and Ctrl+V work as usual, and Ctrl+Shift+V pastes with
    // options. A key that matches no case, such as Ctrl+Shift+Insert, goes to the base.
    if (msg->message == WM_KEYDOWN && m_hasImage) {
        const bool ctrl = KeyDown(VK_CONTROL);
        const bool shift = KeyDown(VK_SHIFT);
        switch (msg->wParam) {
        case VK_INSERT:
            if (ctrl && !shift && m_view.CanCopy()) {
                m_view.Copy();
                return true;
            }
            if (!ctrl && shift && m_view.CanPaste()) {
                OnPaste(0);
                return true;
            }
            break;
        case VK_DELETE:
            // Shift+Delete cuts whether or not Ctrl is also held.
            if (shift && m_view.CanCut()) {
                m_view.Cut();
                return true;
            }
            if (!shift && m_view.CanEraseSelection()) {
                m_view.EraseSelection();
                return true;
            }
            break;
        case 'C':
            if (ctrl && m_view.CanCopy()) {
                m_view.Copy();
                return true;
            }
            break;
        case 'V':
            if (ctrl && m_view.CanPaste()) {
                OnPaste(shift ? 1 : 0);
                return true;
            }
            break;
        case 'X':
            if (ctrl && m_view.CanCut()) {
                m_view.Cut();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return CMDIChildWnd::PreTranslateMessage(msg);
}

bool CChildFrame::OnNotify(NMHDR* header, LRESULT* result) {
    const int code = static_cast<int>(header->code);
    const HWND view = m_view.m_hWnd;
    switch (code) {
    // These codes are sent on to the view window as WM_NOTIFY with the same id and header, when
    // the view window exists.
    case -1001:
    case -1002:
    case -1009:
    case -1010:
    case -1018:
    case -1041:
    case -1042:
    case -1043:
    case -1044:
    case -1045:
    case -1047:
    case -1048:
    case 9:
        if (view)
            SendMessageA(view, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
        break;
    case -953:
        // This code is sent on only when it comes from control id 115.
        if (view && header->idFrom == 115)
            SendMessageA(view, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
        break;
    case XIMN_ZOOMCHANGED:
        UpdateStatusBar(true, false, false, false, false, false);
        break;
    case XIMN_HOTSPOTCHANGED:
        UpdateHotSpotPane(false, true);
        break;
    case XIMN_CURSORPIXEL:
        UpdateStatusBar(false, false, true, false, false, false);
        break;
    case XIMN_SELECTION:
        UpdateStatusBar(false, true, false, false, false, false);
        break;
    // A size or canvas change alters the format and count text, the toolbar state and the current
    // format number, so all three are refreshed.
    case XEIMN_SIZECHANGED:
    case XEIMN_CANVASRESIZED:
        UpdateStatusBar(false, false, false, false, true, true);
        if (CEditorApp* app = GetEditorApp())
            app->UpdateMainToolbar();
        UpdateHotSpotPane(true, false);
        break;
    case XEIMN_THUMBPOINT: {
        POINT at = {};
        // The menu appears only when GetControlPopupPoint gives a point.
        if (GetControlPopupPoint(header->hwndFrom, &at))
            ShowImageListMenu(at);
        break;
    }
    default:
        break;
    }
    // The base sees every notification, including those handled above, and its answer is returned.
    return CMDIChildWnd::OnNotify(header, result);
}

bool CChildFrame::SaveModified() {
    // An unmodified image needs no question and may close.
    if (!m_view.IsModified())
        return true;
    // The question is the loaded resource string followed by the title and a question mark.
    const std::string question = LoadResourceString(IDS_SAVE_CHANGES) + m_title + "?";
    const int answer = ShowDialogMessage(m_hWnd, question, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    // Yes saves to the existing file, or runs Save As when the view has an image but no path; the
    // save's result becomes the answer. Yes with neither, and No, return true.
    if (answer == IDYES) {
        if (m_view.HasFilePath())
            return m_view.SaveFile(std::string());
        if (m_view.HasImage())
            return OnFileSaveAs();
    }
    return true;
}

void CChildFrame::OnClose() {
    // A save that was cancelled or failed keeps the image: the frame stays open.
    if (!SaveModified())
        return;
    // The status panes are cleared before the base closes the frame.
    if (CEditorApp* app = GetEditorApp())
        app->ResetStatusInfo();
    CMDIChildWnd::OnClose();
}

void CChildFrame::PlaceContents(const RECT& rect) {
    // The view fills the whole rectangle the frame gives for its contents.
    if (m_view.m_hWnd)
        MoveWindow(m_view.m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

LRESULT CChildFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS:
        // Focus given to the frame goes on to the view; without a view window the base handles it.
        if (m_view.m_hWnd) {
            SetFocus(m_view.m_hWnd);
            return 0;
        }
        break;
    case WM_MOUSEACTIVATE: {
        // A click anywhere on the frame, its caption too (which the system answers with no activation), takes the
        // keyboard back from a tool box; an active frame gets no activation of its own to do it.
        const LRESULT result = CMDIChildWnd::WindowProc(message, wParam, lParam);
        const HWND focus = GetFocus();
        if (focus != m_hWnd && !IsChild(m_hWnd, focus))
            m_view.FocusEditor();
        return result;
    }
    case WM_MDIACTIVATE: {
        // The base runs first so the activation is complete. Draw tools are synced on both
        // activation and deactivation. In WM_MDIACTIVATE, lParam is the child being activated, so
        // only the newly active frame refreshes the toolbar and status and focuses its editor.
        const LRESULT result = CMDIChildWnd::WindowProc(message, wParam, lParam);
        CEditorApp* app = GetEditorApp();
        if (app)
            app->SyncDrawTools();
        if (reinterpret_cast<HWND>(lParam) == m_hWnd) {
            if (app)
                app->UpdateMainToolbar();
            UpdateStatusBar(true, true, true, true, true, true);
            m_view.FocusEditor();
        }
        return result;
    }
    case WM_DESTROY:
        // Out of the list first: nothing the system does while the window goes may find it there.
        if (CEditorApp* app = GetEditorApp())
            app->UnregisterImageFrame(this);
        break;
    default:
        break;
    }
    // Every message handled above, apart from the returns, still reaches the base window
    // procedure.
    return CMDIChildWnd::WindowProc(message, wParam, lParam);
}
