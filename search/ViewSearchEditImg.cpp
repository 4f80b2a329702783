/*
 * Hosts the canvas-only image editor control and turns a selected search result into a load
 * request for it. Image files become file loads; executables and DLLs become resource loads. Every
 * other call forwards a message through Send, which returns 0 while no editor exists, so
 * CreateEditor must follow CreateView before anything is shown. The last file request and the last
 * resource request are remembered: a source that failed is not read again, and its error is not
 * repeated for the same format number. Size and zoom notifications from the editor are forwarded
 * to the parent.
 */
#include "search/ViewSearchEditImg.h"

#include "app/ViewEditImg.h"
#include "controls/ControlClasses.h"
#include "controls/ControlCore.h"
#include "editor/EditImageBuilder.h"
#include "editor/EditImageCodes.h"
#include "editor/EditImageControl.h"
#include "image/WaitCursor.h"
#include "resources/ResourceIds.h"
#include "search/ImageSearch.h"

namespace {

const char kViewClass[] = "LumadrelSearchEditView";

} // namespace

// A format number of -1 matches no request built from a result, so a first failure does not look
// like a repeat of an earlier one.
CViewSearchEditImg::CViewSearchEditImg() {
    m_lastFile.m_formatNumber = -1;
    m_lastResource.m_formatNumber = -1;
}

bool CViewSearchEditImg::CreateView(HWND parent, UINT id) {
    const char* cls = RegisterClassOnce(kViewClass, CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
    return Create(0, cls, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, parent,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

LRESULT CViewSearchEditImg::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    return m_editor ? SendMessageA(m_editor, message, wParam, lParam) : 0;
}

bool CViewSearchEditImg::CreateEditor(int zoom, bool grid) {
    // A second call keeps the existing editor, and the zoom and grid arguments are ignored.
    if (m_editor)
        return true;
    // The editor's children are of the control library's classes.
    static const bool controlClasses = RegisterControlClasses(GetModuleHandleA(nullptr));
    if (!m_hWnd || !controlClasses || !IsImageControlClassRegistered() || !IsEditImageControlClassRegistered())
        return false;
    WaitCursor wait;
    CXEditImageCreateParams params;
    // A stored zoom out of range (the settings are read from the registry) starts at 1:1.
    params.zoom = static_cast<BYTE>(zoom >= 1 && zoom <= 10 ? zoom : 1);
    params.showThumbnails = 0;
    params.showDrawTools = 0;
    params.showColorPanel = 0;
    params.backgroundColor = RGB(220, 220, 220);
    params.patternBitmapId = IDB_PATTERN_CANVAS_GREY;
    params.borderColor = RGB(128, 128, 128);
    CXEditImageItem item;
    BuildEditImagePanel(&item, &params);
    m_editor =
        CreateWindowExA(0, kEditImageControlClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditorId)), GetModuleHandleA(nullptr), &item);
    if (!m_editor)
        return false;
    ResizeEditor();
    // The grid is not among the creation parameters, so it is set by message once the editor
    // exists.
    Send(XEIM_SHOWGRID, 0, grid ? 1 : 0);
    return true;
}

void CViewSearchEditImg::ResizeEditor() {
    if (!m_editor || !m_hWnd)
        return;
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    // The editor always covers the whole client area of the view.
    MoveWindow(m_editor, 0, 0, client.right, client.bottom, TRUE);
    // The preview centres the image: all of it moves, not only what the new size uncovers.
    RedrawWindow(m_editor, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CViewSearchEditImg::NotifySizeChanged() {
    // In the editor's name, as if it had reported the change itself.
    if (m_editor)
        NotifyParent(m_editor, XEIMN_SIZECHANGED);
}

bool CViewSearchEditImg::LoadSearchResult(const SearchResult* result) {
    if (!m_editor)
        return false;
    if (!result) {
        // The read of an empty path fails and drops the image; the remembered requests stay.
        CImageLoadRequest empty;
        empty.m_formatNumber = 1;
        Send(XEIM_LOADFILE, reinterpret_cast<WPARAM>(&empty));
        NotifySizeChanged();
        // False tells the caller that nothing is shown.
        return false;
    }
    // Only the single file-type bits are handled. Any other value, including a combined mask,
    // returns false and leaves the editor's image as it was.
    switch (result->fileType) {
    case SEARCH_FILE_BMP:
    case SEARCH_FILE_CUR:
    case SEARCH_FILE_ICO:
        return LoadFileResult(*result);
    case SEARCH_FILE_EXE:
    case SEARCH_FILE_DLL:
        return LoadResourceResult(*result);
    default:
        return false;
    }
}

bool CViewSearchEditImg::LoadFileResult(const SearchResult& result) {
    CImageLoadRequest request;
    request.m_path = ResultPath(result);
    // Format numbers count from 1, so imageIndex 0 becomes format 1.
    request.m_formatNumber = result.imageIndex + 1;
    const bool samePath = request.m_path == m_lastFile.m_path;
    const int previousNumber = m_lastFile.m_formatNumber;
    bool loaded = false;
    // The editor fills the request's result, and the request is then kept in m_lastFile. Example:
    // a.ico format 1 fails. Selecting its format 2 next skips the read, stores 2, and shows the
    // stored message, because 1 differs from 2. Selecting format 2 again shows nothing.
    if (!samePath || m_lastFile.m_result.m_code == IMAGE_IO_OK) {
        // The same file again only selects the format.
        loaded = Send(XEIM_LOADFILE, reinterpret_cast<WPARAM>(&request)) != 0;
        m_lastFile = request;
    } else {
        // A file that failed is not read again.
        m_lastFile.m_formatNumber = request.m_formatNumber;
    }
    NotifySizeChanged();
    // The message is skipped only when this is the same path with the same format number as the
    // previous call.
    if (!loaded && !(samePath && previousNumber == request.m_formatNumber))
        ShowErrorText(m_hWnd, m_lastFile.m_result.m_message, "An error occurred when loading the file!");
    return loaded;
}

// Follows the same steps as LoadFileResult, with the module resource source taking the place of
// the path.
bool CViewSearchEditImg::LoadResourceResult(const SearchResult& result) {
    CResourceLoadRequest request;
    request.m_source = ImageSourceOfResult(&result);
    request.m_formatNumber = result.imageIndex + 1;
    const bool sameSource = request.m_source == m_lastResource.m_source;
    const int previousNumber = m_lastResource.m_formatNumber;
    bool loaded = false;
    if (!sameSource || m_lastResource.m_result.m_code == IMAGE_IO_OK) {
        loaded = Send(XEIM_LOADRESOURCE, reinterpret_cast<WPARAM>(&request)) != 0;
        m_lastResource = request;
    } else {
        m_lastResource.m_formatNumber = request.m_formatNumber;
    }
    NotifySizeChanged();
    if (!loaded && !(sameSource && previousNumber == request.m_formatNumber))
        ShowErrorText(m_hWnd, m_lastResource.m_result.m_message, "An error occurred when loading the resource!");
    return loaded;
}

// Only the low byte of the reply holds the zoom. Without an editor the zoom reads as 1.
int CViewSearchEditImg::GetZoom() const { return m_editor ? static_cast<int>(Send(XEIM_GETZOOM) & 0xFF) : 1; }

// A zoom outside 1 to 10 is sent as 1, as in CreateEditor.
void CViewSearchEditImg::SetZoom(int zoom) { Send(XEIM_SETZOOM, 0, zoom >= 1 && zoom <= 10 ? zoom : 1); }

// Steps one level from the editor's current zoom. CanZoomIn and CanZoomOut report whether the step
// stays within 1 to 10.
void CViewSearchEditImg::ZoomIn() { Send(XEIM_SETZOOM, 0, static_cast<BYTE>(GetZoom() + 1)); }

void CViewSearchEditImg::ZoomOut() { Send(XEIM_SETZOOM, 0, static_cast<BYTE>(GetZoom() - 1)); }

void CViewSearchEditImg::ZoomMax() { Send(XEIM_SETZOOM, 0, 10); }

void CViewSearchEditImg::ZoomMin() { Send(XEIM_SETZOOM, 0, 1); }

// Reads the current state from the editor and sends the opposite.
void CViewSearchEditImg::ToggleGrid() { Send(XEIM_SHOWGRID, 0, IsGridShown() ? 0 : 1); }

void CViewSearchEditImg::ShowGrid(bool show) { Send(XEIM_SHOWGRID, 0, show ? 1 : 0); }

// False when there is no editor.
bool CViewSearchEditImg::IsGridShown() const { return m_editor && Send(XEIM_ISGRIDSHOWN) != 0; }

std::string CViewSearchEditImg::GetFormatText() const { return FormatTextOf(m_editor); }

std::string CViewSearchEditImg::GetFormatCountText() const { return FormatCountTextOf(m_editor); }

int CViewSearchEditImg::GetImageType() const { return static_cast<int>(Send(XEIM_GETIMAGETYPE)); }

CImageFormat* CViewSearchEditImg::GetImage() const { return reinterpret_cast<CImageFormat*>(Send(XEIM_GETIMAGE, 1)); }

CImageFormat* CViewSearchEditImg::GetImageCopy32() const {
    return reinterpret_cast<CImageFormat*>(Send(XEIM_GETIMAGECOPY32));
}

COLORREF CViewSearchEditImg::GetScreenColor() const { return static_cast<COLORREF>(Send(XEIM_GETSCREENCOLOR)); }

// The editor writes its failure into result. Without an editor no save is attempted, but the error
// is still shown.
bool CViewSearchEditImg::SaveAs(const std::string& path) {
    CImageIoResult result;
    if (m_editor && Send(XEIM_SAVEAS, reinterpret_cast<WPARAM>(&result), reinterpret_cast<LPARAM>(path.c_str())) != 0)
        return true;
    ShowErrorText(m_hWnd, result.m_message, "An error occurred when saving the file!");
    return false;
}

LRESULT CViewSearchEditImg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        ResizeEditor();
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        const int code = header ? static_cast<int>(header->code) : 0;
        // Only these two codes go up, with wParam and lParam unchanged, so the parent sees the
        // editor's own header and id. Other notifications go to the default handling.
        if ((code == XEIMN_SIZECHANGED || code == XIMN_ZOOMCHANGED) && GetParent(m_hWnd))
            return SendMessageA(GetParent(m_hWnd), WM_NOTIFY, wParam, lParam);
        break;
    }
    case WM_DESTROY:
        // The editor is a child window and goes down with the view. Clearing the handle makes Send
        // return 0 and the Can* queries return false afterwards.
        m_editor = nullptr;
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
