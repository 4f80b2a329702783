/*
 * Hosts a lazily created image-editing child control and turns the frame's commands into messages
 * for it. Nearly every query and command goes through Send, which returns 0 while no editor window
 * exists, so queries read as false or null before EnsureEditor succeeds and after WM_DESTROY. The
 * creation methods call EnsureEditor first, and loading, saving and printing report failures from
 * the result structures they pass to the control. The print, new-format, resize and paste-options
 * dialogs are run here, and their answers are packed into request structures sent to the editor.
 * Notifications reach OnNotify through WindowProc. There they are handed back to the editor,
 * cached in the hot-spot, cursor-point and selection members and relayed to the parent, or
 * answered.
 */
#include "app/ViewEditImg.h"

#include "app/ChildFrame.h"
#include "app/EditorApp.h"
#include "app/SettingsRecords.h"
#include "app/dialogs/AdjustImageDlg.h"
#include "app/dialogs/DialogSupport.h"
#include "app/dialogs/ImageSourceDlg.h"
#include "app/dialogs/NewFormatDlg.h"
#include "app/dialogs/PasteOptionsDlg.h"
#include "app/dialogs/PrintDialogs.h"
#include "app/dialogs/ResizeImageDlg.h"
#include "controls/ControlClasses.h"
#include "controls/ControlCore.h"
#include "editor/EditImageBuilder.h"
#include "editor/EditImageControl.h"
#include "editor/ImageControl.h"
#include "image/ClipboardReader.h"
#include "image/DcFormats.h"
#include "image/ImageEffect.h"
#include "image/ImageFileDispatch.h"
#include "image/PrintRequest.h"
#include "image/RasterEngine.h"
#include "image/WaitCursor.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

namespace {

const char kViewClass[] = "LumadrelEditView";
constexpr UINT kEditorId = 100;

// The 32-character buffer holds at most 31 characters of the class name, so the comparison can
// only match a canvas class name no longer than that. OnNotify uses this test to act only on
// notifications whose sender is a canvas.
bool IsCanvas(HWND window) {
    char name[32] = {};
    GetClassNameA(window, name, sizeof(name));
    return lstrcmpA(name, kCanvasClass) == 0;
}

// A source made ready to be rendered into new formats: icons and cursors need a mask, a bitmap's mask is
// recomputed.
void PrepareSourceMask(CImageFormat* source, int type) {
    if (type == 1 || type == 2)
        EnsureAndMask(source);
    else
        RebuildAndMask(source);
}

} // namespace

// Each "&f" or "&F" is replaced by the name with its ampersands doubled, and any other character
// is copied unchanged. For example, text "Page &p: &f" with name "A&B" gives "Page &p: A&&B",
// because "&p" is neither code nor escape and is copied character by character.
std::string ExpandFileCode(const std::string& text, const std::string& name) {
    // The page layout reads the codes again: the name's own "&" goes in doubled so that it prints as it is.
    std::string quoted;
    for (const char c : name) {
        quoted += c;
        if (c == '&')
            quoted += '&';
    }
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // At the last character next is '\0', so a trailing lone "&" falls through to the plain
        // copy.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '&' && (next == 'f' || next == 'F')) {
            out += quoted;
            // Skips the code letter so it is not copied after the name.
            ++i;
        } else if (text[i] == '&' && next == '&') {
            // An ampersand of the text: its second "&" starts no code.
            out += "&&";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

int MarginToTenthsMm(int margin, bool metric) { return metric ? margin / 10 : MulDiv(margin, 254, 1000); }

// Message text that is empty once trimmed on the right gives way to the fallback. The null caption
// lets the system supply its default title.
void ShowErrorText(HWND owner, const std::string& text, const char* fallback) {
    const std::string shown = TrimRight(text);
    MessageBoxA(owner, shown.empty() ? fallback : shown.c_str(), nullptr, MB_OK | MB_ICONERROR);
}

// The brush is owned by the view, used by WM_ERASEBKGND and deleted in the destructor.
CViewEditImg::CViewEditImg(CChildFrame* frame) : m_frame(frame), m_background(CreateSolidBrush(RGB(255, 255, 0))) {}

CViewEditImg::~CViewEditImg() {
    if (m_background)
        DeleteObject(m_background);
}

// Registers the class under this name through RegisterClassOnce and creates the child at rect's
// position and size. A null class from registration makes creation fail before Create is called.
// The child id travels in the HMENU slot, as Win32 child windows require.
bool CreateImageViewWindow(CWnd* view, const char* className, HWND parent, UINT id, const RECT& rect) {
    const char* cls = CWnd::RegisterClassOnce(className, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr, nullptr);
    return cls && view->Create(WS_EX_CLIENTEDGE, cls, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                               rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

// Returning false, with no brush or no client rectangle, lets WM_ERASEBKGND fall back to
// DefWindowProc.
bool EraseViewBackground(HWND window, HDC dc, HBRUSH brush) {
    RECT client = {};
    if (!brush || !GetClientRect(window, &client))
        return false;
    FillRect(dc, &client, brush);
    return true;
}

// The view is created to cover the parent's whole client area.
bool CViewEditImg::CreateView(HWND parent, UINT id) {
    RECT client = {};
    GetClientRect(parent, &client);
    return CreateImageViewWindow(this, kViewClass, parent, id, client);
}

LRESULT CViewEditImg::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    return m_editor ? SendMessageA(m_editor, message, wParam, lParam) : 0;
}

// Creates the editor control once. Later calls return true straight away while the handle is set.
bool CViewEditImg::EnsureEditor() {
    if (m_editor)
        return true;
    // The editor's children are of the control library's classes.
    static const bool controlClasses = RegisterControlClasses(GetModuleHandleA(nullptr));
    // The static is initialised on the first call only. A false result from RegisterControlClasses
    // is kept, and every later call then fails here without trying again.
    if (!m_frame || !m_hWnd || !controlClasses || !IsImageControlClassRegistered() ||
        !IsEditImageControlClassRegistered())
        return false;
    const WaitCursor wait;
    const CGeneralSettings general = GetEditorApp() ? GetEditorApp()->GetGeneralSettings() : CGeneralSettings();
    int zoom = 0;
    // The start zoom comes from the general settings for image types 0, 1 and 2. Any other type
    // fails with no editor created.
    switch (m_frame->GetImageType()) {
    case 0:
        zoom = static_cast<BYTE>(general.m_bitmapZoom);
        break;
    case 1:
        zoom = static_cast<BYTE>(general.m_iconZoom);
        break;
    case 2:
        zoom = static_cast<BYTE>(general.m_cursorZoom);
        break;
    default:
        return false;
    }
    CXEditImageCreateParams params;
    params.showThumbnails = m_frame->GetImageType() == 0 ? 0 : 1;
    params.showDrawTools = 0;
    params.showColorPanel = 0;
    // The BYTE cast comes before the range check, so a stored 258 becomes 2 and passes. A 0, or a
    // 300 that becomes 44, is replaced by 10.
    params.zoom = static_cast<BYTE>(zoom < 1 || zoom > 10 ? 10 : zoom);
    CXEditImageItem item;
    BuildEditImagePanel(&item, &params);
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    item.SetRect(&client);
    // The editor fills the view's client area and receives the built panel item as its creation
    // parameter.
    m_editor = CreateWindowExA(0, kEditImageControlClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                               client.bottom, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditorId)),
                               GetModuleHandleA(nullptr), &item);
    // The draw tools and colour panel are left off in params. The application's shared tool and
    // colour windows are attached here instead, and the editor takes the frames font.
    if (m_editor) {
        if (CEditorApp* app = GetEditorApp()) {
            if (const HWND tools = app->GetDrawToolsWnd())
                SendMessageA(m_editor, XEIM_ATTACHDRAWTOOLS, 0, reinterpret_cast<LPARAM>(tools));
            if (const HWND colors = app->GetColorBoxWnd())
                SendMessageA(m_editor, XEIM_ATTACHCOLORPANEL, 0, reinterpret_cast<LPARAM>(colors));
            SetTextFont(app->GetFramesFont());
        }
    }
    return m_editor != nullptr;
}

bool CViewEditImg::CreateImage(int type, const CImageFormat* format) {
    if (!format || !EnsureEditor())
        return false;
    return Send(XEIM_NEWFROMFORMAT, static_cast<WPARAM>(type), reinterpret_cast<LPARAM>(format)) != 0;
}

bool CViewEditImg::CreateImageFromFormats(int type, const ImageFormatList* formats) {
    if (!formats || !EnsureEditor())
        return false;
    return Send(XEIM_NEWFROMFORMATS, static_cast<WPARAM>(type), reinterpret_cast<LPARAM>(formats)) != 0;
}

bool CViewEditImg::CreateImageFromBitmap(HBITMAP bitmap) {
    if (!bitmap || !EnsureEditor())
        return false;
    return Send(XEIM_NEWFROMBITMAP, 0, reinterpret_cast<LPARAM>(bitmap)) != 0;
}

// Recreate options are sent before any image data so the editor can use them when it builds the
// formats.
bool CViewEditImg::CreateImageFromImage(int type, const ImageFormatList* formats, const CImageFormat* source,
                                        const CRecreateOptions* options) {
    if (!formats || !EnsureEditor())
        return false;
    SetRecreateOptions(options);
    if (source) {
        // Works on a copy so the caller's source keeps its mask. A copy that lacks the block its
        // source has counts as a failed allocation.
        std::unique_ptr<CImageFormat> copy(new (std::nothrow) CImageFormat(*source));
        if (!copy || (source->HasBlock() && !copy->HasBlock()))
            return false;
        PrepareSourceMask(copy.get(), type);
        // Each requested format gets the same prepared copy as its data. The copy is destroyed
        // when this function returns.
        for (CImageFormat* format : *formats)
            Send(XEIM_SETIMAGEDATA, reinterpret_cast<WPARAM>(format), reinterpret_cast<LPARAM>(copy.get()));
    }
    if (!Send(XEIM_NEWFROMFORMATS, static_cast<WPARAM>(type), reinterpret_cast<LPARAM>(formats)))
        return false;
    // The document is marked modified because it does not match any saved file.
    Send(XEIM_SETMODIFIED, 0, 1);
    return true;
}

bool CViewEditImg::CreateImageFromFile(int type, const ImageFormatList* formats, const std::string& path,
                                       const CRecreateOptions* options) {
    if (!formats || formats->empty() || !EnsureEditor())
        return false;
    int index = 0;
    CImageIoResult result;
    std::unique_ptr<CImageFormat> read(LoadImageFormatForPreview(path, &index, &result));
    // A failed load is reported but not fatal: the null source makes CreateImageFromImage build
    // blank formats. snprintf truncates the message for a very long path.
    if (!read) {
        char text[MAX_PATH + 64];
        std::snprintf(text, sizeof(text), "An error occured when loading file: \"%s\"", path.c_str());
        MessageBoxA(m_hWnd, text, nullptr, MB_OK);
    } else if (read->m_bitCount == 32) {
        SetTransparentPixelValue(read.get(), GetTransparentPixel(true));
    }
    return CreateImageFromImage(type, formats, read.get(), options);
}

bool CViewEditImg::CreateImageFromClipboard(int type, const ImageFormatList* formats, const CRecreateOptions* options) {
    if (!formats || formats->empty() || !EnsureEditor())
        return false;
    CImageFormat pasted;
    CImageIoResult result;
    // When nothing can be pasted, the formats are created blank instead of failing.
    if (PasteImageFromClipboard(&pasted, &result))
        return CreateImageFromImage(type, formats, &pasted, options);
    return CreateImageFromFormats(type, formats);
}

bool CViewEditImg::LoadFile(const std::string& path, int formatNumber) {
    if (!EnsureEditor())
        return false;
    CImageLoadRequest request;
    request.m_path = path;
    request.m_formatNumber = formatNumber;
    // A nonzero reply means success. Otherwise the control's message in the request, or the
    // fallback text, is shown.
    if (Send(XEIM_LOADFILE, reinterpret_cast<WPARAM>(&request)))
        return true;
    ShowErrorText(m_hWnd, request.m_result.m_message, "An error occurred when loading the file!");
    return false;
}

bool CViewEditImg::LoadResource(const CImageSource* source, int formatNumber) {
    CResourceLoadRequest request;
    request.m_formatNumber = formatNumber;
    // A null source or a missing editor skips straight to the error box, which then shows the
    // fallback text because the result message was never filled.
    if (source && EnsureEditor()) {
        request.m_source = *source;
        if (Send(XEIM_LOADRESOURCE, reinterpret_cast<WPARAM>(&request))) {
            // An image out of a module is only ever saved to a file.
            Send(XEIM_SETMODIFIED, 0, 1);
            return true;
        }
    }
    ShowErrorText(m_hWnd, request.m_result.m_message, "An error occurred when loading the resource!");
    return false;
}

bool CViewEditImg::SaveFile(const std::string& path) {
    CImageIoResult result;
    if (m_editor) {
        const std::string target = TrimRight(path);
        // A path that is empty after right-trimming saves to the editor's current file, and any
        // other path saves under that name. Without an editor the fallback error is shown.
        const LRESULT saved = target.empty() ? Send(XEIM_SAVE, reinterpret_cast<WPARAM>(&result))
                                             : Send(XEIM_SAVEAS, reinterpret_cast<WPARAM>(&result),
                                                    reinterpret_cast<LPARAM>(target.c_str()));
        if (saved)
            return true;
    }
    ShowErrorText(m_hWnd, result.m_message, "An error occurred when saving the file!");
    return false;
}

int CViewEditImg::GetImageType() const { return static_cast<int>(Send(XEIM_GETIMAGETYPE)); }

int CViewEditImg::GetCurrentFormatNumber() const { return static_cast<int>(Send(XEIM_GETFORMATNUMBER)); }

void CViewEditImg::FocusEditor() {
    if (m_editor)
        SetFocus(m_editor);
}

// Asks with wParam 1, whereas CanResizeImage, ResizeImage and AnswerPasteQuestion send
// XEIM_GETIMAGE with 0.
CImageFormat* CViewEditImg::GetImage() const { return reinterpret_cast<CImageFormat*>(Send(XEIM_GETIMAGE, 1)); }

void CViewEditImg::ClearFilePath() { Send(XEIM_CLEARFILEPATH); }

bool CViewEditImg::HasFilePath() const { return Send(XEIM_CANSAVE) != 0; }

bool CViewEditImg::HasImage() const { return Send(XEIM_HASIMAGE) != 0; }

bool CViewEditImg::IsModified() const { return Send(XEIM_ISMODIFIED) != 0; }

bool CViewEditImg::CanPrint() const { return Send(XEIM_HASCANVAS) != 0; }

bool CViewEditImg::CanNewFormatImage() const { return Send(XEIM_CANADDFORMAT) != 0; }

bool CViewEditImg::CanDeleteFormatImage() const { return Send(XEIM_CANDELETEFORMAT) != 0; }

bool CViewEditImg::CanMoveFormat(bool up) const { return Send(XEIM_CANMOVEFORMAT, up ? 1 : 0) != 0; }

// The move is sent only when the editor allows it in that direction.
void CViewEditImg::MoveFormat(bool up) {
    if (CanMoveFormat(up))
        Send(XEIM_MOVEFORMAT, up ? 1 : 0);
}

bool CViewEditImg::CanUndo() const { return Send(XEIM_CANUNDO) != 0; }

bool CViewEditImg::CanRedo() const { return Send(XEIM_CANREDO) != 0; }

void CViewEditImg::Undo() { Send(XEIM_UNDO, 1, 0); }

void CViewEditImg::Redo() { Send(XEIM_REDO, 1, 0); }

bool CViewEditImg::CanCopy() const { return Send(XEIM_CANCOPY) != 0; }

bool CViewEditImg::CanCut() const { return Send(XEIM_CANCUT) != 0; }

bool CViewEditImg::CanPaste() const { return Send(XEIM_CANPASTE) != 0; }

void CViewEditImg::Copy() { Send(XEIM_COPY); }

void CViewEditImg::Cut() { Send(XEIM_CUT); }

void CViewEditImg::Paste(BYTE withOptions) {
    // Stored before the paste is sent so the flag is in place when the editor's paste question
    // reaches AnswerPasteQuestion.
    m_pasteWithOptions = withOptions;
    Send(XEIM_PASTE);
}

bool CViewEditImg::CanSelectAll() const { return Send(XEIM_CANSELECTALL) != 0; }

void CViewEditImg::SelectAll() { Send(XEIM_SELECTALL); }

bool CViewEditImg::CanEraseSelection() const { return Send(XEIM_CANERASESELECTION) != 0; }

void CViewEditImg::EraseSelection() { Send(XEIM_ERASESELECTION); }

bool CViewEditImg::CanApplyEffect(int effect) const {
    return Send(XEIM_CANAPPLYEFFECT, static_cast<WPARAM>(effect)) != 0;
}

bool CViewEditImg::ApplyEffect(int effect) {
    if (!m_editor)
        return false;
    CImageEffect request(effect);
    return Send(XEIM_APPLYEFFECT, reinterpret_cast<WPARAM>(&request)) != 0;
}

// Reports true whenever an editor exists, whatever the dialog's outcome.
bool CViewEditImg::Adjust(int effect) {
    if (!m_editor)
        return false;
    RunAdjustImageDialog(m_editor, effect);
    return true;
}

// Tool value 16 is what this view treats as the hot-spot tool. ToggleHotSpotTool selects it, and
// SetToolCursor gives it a cursor entry.
bool CViewEditImg::IsHotSpotToolActive() const { return Send(XEIM_GETTOOL) == 16; }

bool CViewEditImg::CanSetHotSpot() const { return AreThumbnailsShown() && GetImageType() == 2; }

void CViewEditImg::ToggleHotSpotTool() {
    if (!m_editor)
        return;
    // Turning the tool off is left to the application's SyncDrawTools rather than a message to the
    // editor.
    if (IsHotSpotToolActive()) {
        if (CEditorApp* app = GetEditorApp())
            app->SyncDrawTools();
    } else {
        Send(XEIM_SETTOOL, 0, 16);
    }
}

// Only the low byte of the reply is the zoom. Without an editor the zoom reads as 1.
int CViewEditImg::GetZoom() const { return m_editor ? static_cast<int>(Send(XEIM_GETZOOM) & 0xFF) : 1; }

// The value is cut to a byte, so 260 is sent as 4.
void CViewEditImg::SetZoom(int zoom) { Send(XEIM_SETZOOM, 0, static_cast<BYTE>(zoom)); }

bool CViewEditImg::IsGridShown() const { return Send(XEIM_ISGRIDSHOWN) != 0; }

// Reads the current state and sends its opposite. ToggleThumbnails works the same way.
void CViewEditImg::ToggleGrid() {
    if (m_editor)
        Send(XEIM_SHOWGRID, 0, IsGridShown() ? 0 : 1);
}

bool CViewEditImg::CanToggleThumbnails() const { return Send(XEIM_CANSHOWTHUMBNAILS) != 0; }

bool CViewEditImg::AreThumbnailsShown() const { return Send(XEIM_ARETHUMBNAILSSHOWN) != 0; }

void CViewEditImg::ToggleThumbnails() {
    if (m_editor)
        Send(XEIM_SHOWTHUMBNAILS, 0, AreThumbnailsShown() ? 0 : 1);
}

bool CViewEditImg::CanResizeImage() const { return Send(XEIM_GETIMAGE, 0) != 0; }

void CViewEditImg::SetTextFont(const LOGFONTA* font) {
    if (font)
        Send(XEIM_SETFONT, 0, reinterpret_cast<LPARAM>(font));
}

// Pushes the editor's current font back to the application as the frames font, the reverse of
// SetTextFont.
void CViewEditImg::AdoptEditorFont() {
    const auto font = reinterpret_cast<HFONT>(Send(XEIM_GETFONT));
    CEditorApp* app = GetEditorApp();
    if (font && app)
        app->SetFramesFont(font);
}

CImageFormat* CViewEditImg::GetImageCopy32() const {
    return reinterpret_cast<CImageFormat*>(Send(XEIM_GETIMAGECOPY32));
}

COLORREF CViewEditImg::GetScreenColor() const { return static_cast<COLORREF>(Send(XEIM_GETSCREENCOLOR)); }

void CViewEditImg::SetRecreateOptions(const CRecreateOptions* options) {
    if (options)
        Send(XEIM_SETRECREATEOPTIONS, 0, reinterpret_cast<LPARAM>(options));
}

bool CViewEditImg::SelectFormat(int number) {
    if (!m_editor)
        return false;
    Send(XEIM_SELECTFORMAT, 0, number);
    return true;
}

// Each format is one page, so the page range runs from 1 to the format count. Returns true when
// the dialog is cancelled, and false only when there is nothing to print, the printer context is
// missing or printing fails.
bool CViewEditImg::Print() {
    CEditorApp* app = GetEditorApp();
    if (!m_editor || !m_frame || !app)
        return false;
    const int count = static_cast<int>(Send(XEIM_GETFORMATCOUNT));
    if (count <= 0)
        return false;
    // The system's own warning is off: a missing printer is told once, below.
    CCvPrintDlg dialog(false, PD_HIDEPRINTTOFILE | PD_NOWARNING, m_hWnd);
    dialog.m_imageType = m_frame->GetImageType();
    dialog.m_pd.nFromPage = dialog.m_pd.nMinPage = 1;
    dialog.m_pd.nToPage = dialog.m_pd.nMaxPage = static_cast<WORD>(count);
    app->CopyPrinter(dialog.m_pd.hDevNames, dialog.m_pd.hDevMode);
    if (dialog.DoModal() != IDOK) {
        if (dialog.NoPrinter())
            ShowDialogMessage(m_hWnd, kNoPrinterMessage, MB_OK | MB_ICONINFORMATION);
        return true;
    }
    // The view owns this context and deletes it after the print message returns.
    const HDC printer = dialog.TakePrinterDC();
    if (!printer)
        return false;
    CIntPair sizeOptions(dialog.m_sizeOptions);
    CPrintRequest request;
    request.m_options = &sizeOptions;
    if (dialog.PrintRange()) {
        request.m_firstFormat = dialog.m_pd.nFromPage;
        request.m_lastFormat = dialog.m_pd.nToPage;
    } else if (dialog.PrintSelection()) {
        // A printed selection is sent as format range 0 to 0.
        request.m_firstFormat = request.m_lastFormat = 0;
    } else {
        request.m_firstFormat = dialog.m_pd.nMinPage;
        request.m_lastFormat = dialog.m_pd.nMaxPage;
    }
    // The page less the margins, in printable-area coordinates.
    const CPrintPageSettings& page = app->PrintPageSettings();
    const bool metric = page.m_metric != 0;
    // Starts as the whole physical page in device pixels.
    RECT area = {0, 0, GetDeviceCaps(printer, PHYSICALWIDTH), GetDeviceCaps(printer, PHYSICALHEIGHT)};
    const int oldMode = SetMapMode(printer, MM_LOMETRIC);
    DPtoLP(printer, reinterpret_cast<POINT*>(&area), 2);
    // Lo-metric y grows upwards: the top edge moves down by going negative.
    area.left += MarginToTenthsMm(page.m_margins.left, metric);
    area.top -= MarginToTenthsMm(page.m_margins.top, metric);
    area.right -= MarginToTenthsMm(page.m_margins.right, metric);
    area.bottom += MarginToTenthsMm(page.m_margins.bottom, metric);
    LPtoDP(printer, reinterpret_cast<POINT*>(&area), 2);
    SetMapMode(printer, oldMode);
    // A printer DC's origin is the corner of the printable area, so the physical offsets are
    // subtracted to put the rectangle in that space.
    OffsetRect(&area, -GetDeviceCaps(printer, PHYSICALOFFSETX), -GetDeviceCaps(printer, PHYSICALOFFSETY));
    request.m_area = area;
    const std::string name = m_frame->GetImageName();
    request.m_header = ExpandFileCode(page.m_headerFormat, name);
    request.m_footer = ExpandFileCode(page.m_footerFormat, name);
    // The dialog leaves the copies to the program: the printer context it returns prints each page once.
    request.m_copies = dialog.m_pd.nCopies;
    request.m_collate = dialog.Collate();
    // Unlike the other editor messages, a zero reply here means success.
    const bool printed = Send(XEIM_PRINT, reinterpret_cast<WPARAM>(printer), reinterpret_cast<LPARAM>(&request)) == 0;
    DeleteDC(printer);
    return printed;
}

// Adds a format only to icons and cursors, types 1 and 2. The current image is offered as a source
// only when the frame has one, and the clipboard only when an image can be pasted.
void CViewEditImg::NewFormatImage() {
    const int type = GetImageType();
    if (!m_editor || (type != 1 && type != 2))
        return;
    CNewFormatDlg dialog(m_hWnd);
    dialog.m_imageType = type;
    dialog.AddSource(kSourceNew);
    const CImageFormat* current = m_frame ? m_frame->GetImage() : nullptr;
    if (current) {
        dialog.AddSource(kSourceCurrent);
        dialog.m_currentFormat = current;
    }
    dialog.AddSource(kSourceFile);
    if (CanPasteImage())
        dialog.AddSource(kSourceClipboard);
    // Passed to the dialog so it can see which formats the document already holds.
    dialog.m_existingFormats = reinterpret_cast<const ImageFormatList*>(Send(XEIM_GETFORMATLIST));
    if (dialog.DoModal() != IDOK)
        return;
    // The new format's width, height and depth come from the dialog. Its depth index is turned
    // into a bit count by CImageSourceDlg::BitCountOf.
    CImageFormat format;
    format.m_width = dialog.m_width;
    format.m_height = dialog.m_height;
    format.m_bitCount = static_cast<WORD>(CImageSourceDlg::BitCountOf(dialog.m_depthIndex));

    std::unique_ptr<CImageFormat> source;
    // A file that fails to load, or a failed paste or copy, leaves source null, so the format is
    // added blank.
    if (dialog.m_source == kSourceFile) {
        int index = 0;
        CImageIoResult result;
        source.reset(LoadImageFormatForPreview(dialog.m_fileName, &index, &result));
    } else if (dialog.m_source == kSourceCurrent) {
        if (const CImageFormat* now = m_frame ? m_frame->GetImage() : nullptr)
            source.reset(new (std::nothrow) CImageFormat(*now));
    } else if (dialog.m_source == kSourceClipboard) {
        source.reset(new (std::nothrow) CImageFormat);
        CImageIoResult result;
        if (source && !PasteImageFromClipboard(source.get(), &result))
            source.reset();
    }
    // A 32-bit source from a file or the current image has FillTransparentPixels applied with 0
    // before use. A clipboard image is used as pasted.
    if (source && source->m_bitCount == 32 && dialog.m_source != kSourceClipboard)
        FillTransparentPixels(source.get(), 0);
    if (source) {
        PrepareSourceMask(source.get(), type);
        const CRecreateOptions options(dialog.m_options);
        SetRecreateOptions(&options);
        Send(XEIM_SETIMAGEDATA, reinterpret_cast<WPARAM>(&format), reinterpret_cast<LPARAM>(source.get()));
    }
    // A reply of 2 means the format already exists, any other nonzero reply is an error, and 0 is
    // success.
    const LRESULT added = Send(XEIM_ADDFORMAT, 0, reinterpret_cast<LPARAM>(&format));
    if (added == 2)
        ShowDialogMessage(m_hWnd, kFormatExistsMessage, MB_OK | MB_ICONEXCLAMATION);
    else if (added != 0)
        MessageBoxA(m_hWnd, "An error occurred while adding a new image format!", nullptr, MB_OK | MB_ICONEXCLAMATION);
}

void CViewEditImg::DeleteFormatImage() {
    if (!CanDeleteFormatImage())
        return;
    if (ShowDialogMessage(m_hWnd,
                          "Are you sure you want to delete the selected image format?\nNote. This action cannot be "
                          "undone.",
                          MB_YESNO | MB_ICONQUESTION) == IDYES)
        Send(XEIM_DELETECURRENTFORMAT);
}

// Image types 1 and 2 keep their number as the dialog kind and type 3 becomes kind 0. Any other
// type, 0 included, returns without a dialog.
void CViewEditImg::ResizeImage() {
    const auto* format = reinterpret_cast<const CImageFormat*>(Send(XEIM_GETIMAGE, 0));
    if (!format)
        return;
    int kind = 0;
    switch (GetImageType()) {
    case 1:
        kind = 1;
        break;
    case 2:
        kind = 2;
        break;
    case 3:
        kind = 0;
        break;
    default:
        return;
    }
    const int width = format->m_width;
    const int height = format->m_height;
    if (RunResizeImageDialog(m_hWnd, width, height, format->m_bitCount, kind) != IDOK)
        return;
    CEditorApp* app = GetEditorApp();
    if (!app)
        return;
    // The dialog's choice is read back from the application's resize settings. An unchanged size
    // sends nothing.
    const CResizeSettings settings = app->GetResizeSettings();
    if (settings.m_width == width && settings.m_height == height)
        return;
    CRecreateOptions options(settings.m_options);
    // Resample type 100 clears the 8-, 4- and 1-bit depth options to (0, 0) before they are sent.
    if (options.m_resampleType == 100) {
        // Nearest neighbour never dithers nor builds a palette, whatever is stored.
        for (CDepthOptions* depth : {&options.m_depth8, &options.m_depth4, &options.m_depth1})
            *depth = CDepthOptions(0, 0);
    }
    SetRecreateOptions(&options);
    SIZE size = {settings.m_width, settings.m_height};
    // A reply of 2 means the resized format would clash with an existing one.
    if (Send(XEIM_RESIZE, reinterpret_cast<WPARAM>(&size), settings.m_scaleToFit) == 2)
        ShowDialogMessage(m_hWnd, std::string("Could not change the size of the image! ") + kFormatExistsMessage,
                          MB_OK | MB_ICONEXCLAMATION);
}

// Describes the editor's current format, for example "32x32 - " followed by the depth name, or
// returns an empty string when there is no editor or image.
std::string FormatTextOf(HWND editor) {
    const auto* format =
        editor ? reinterpret_cast<const CImageFormat*>(SendMessageA(editor, XEIM_GETIMAGE, 0, 0)) : nullptr;
    if (!format)
        return std::string();
    char text[96];
    std::snprintf(text, sizeof(text), "%dx%d - %s", static_cast<int>(format->m_width),
                  static_cast<int>(format->m_height), CEditorApp::GetColorDepthName(format->m_bitCount).c_str());
    return text;
}

// Gives "1 Format" or "3 Formats", and an empty string for a count of zero or less or no editor.
std::string FormatCountTextOf(HWND editor) {
    const int count = editor ? static_cast<int>(SendMessageA(editor, XEIM_GETFORMATCOUNT, 0, 0)) : 0;
    if (count <= 0)
        return std::string();
    char text[32];
    std::snprintf(text, sizeof(text), count == 1 ? "%d Format" : "%d Formats", count);
    return text;
}

std::string CViewEditImg::GetFormatText() const { return FormatTextOf(m_editor); }

std::string CViewEditImg::GetFormatCountText() const { return FormatCountTextOf(m_editor); }

// Hands the notification's code and sending window to NotifyParentFor for the view's parent.
void CViewEditImg::Relay(const NMHDR* header) {
    NotifyParentFor(m_hWnd, header->hwndFrom, static_cast<int>(header->code));
}

// Answers the editor's paste question with XEIM_PASTEREPLY. fits is 1 for XEIMN_PASTEASK1 and 0
// for XEIMN_PASTEASK2.
void CViewEditImg::AnswerPasteQuestion(BYTE fits) {
    const auto* format = reinterpret_cast<const CImageFormat*>(Send(XEIM_GETIMAGE, 0));
    if (!format)
        return;
    // A plain paste sends default recreate options and replies 1 without a dialog.
    if (!m_pasteWithOptions) {
        const CRecreateOptions defaults;
        SetRecreateOptions(&defaults);
        Send(XEIM_PASTEREPLY, 1, 0);
        return;
    }
    CPasteOptionsDlg dialog(m_hWnd);
    // Uses the same type-to-kind mapping as ResizeImage. For an unmapped type, or when there is no
    // image, it returns without a reply.
    switch (GetImageType()) {
    case 1:
        dialog.m_imageKind = 1;
        break;
    case 2:
        dialog.m_imageKind = 2;
        break;
    case 3:
        dialog.m_imageKind = 0;
        break;
    default:
        return;
    }
    dialog.m_fits = fits;
    dialog.m_bitCount = format->m_bitCount;
    dialog.m_currentWidth = static_cast<unsigned>(format->m_width);
    dialog.m_currentHeight = static_cast<unsigned>(format->m_height);
    // The floating layer's size is shown as the clipboard size when the editor has one.
    if (const auto* floating = reinterpret_cast<const CImageFormat*>(Send(XEIM_GETFLOATINGLAYER))) {
        dialog.m_clipboardWidth = static_cast<unsigned>(floating->m_width);
        dialog.m_clipboardHeight = static_cast<unsigned>(floating->m_height);
    }
    int answer = 0;
    // A cancelled dialog replies 0 and leaves the recreate options unchanged.
    if (AskPasteOptions(dialog)) {
        answer = dialog.GetPasteMode();
        SetRecreateOptions(&dialog.m_settings.m_options);
    }
    Send(XEIM_PASTEREPLY, static_cast<WPARAM>(answer), 0);
}

// Looks up the canvas's current tool in the table and sets the matching cursor resource from the
// resource module. A tool with no entry sends a null cursor.
void CViewEditImg::SetToolCursor(HWND canvas) {
    static const struct {
        int tool;
        int cursor;
    } kCursors[] = {{1, 268}, {2, 275}, {3, 276},  {4, 273},  {5, 280},  {6, 277}, {7, 278},
                    {8, 279}, {9, 281}, {10, 282}, {11, 283}, {12, 284}, {16, 285}};
    const int tool = static_cast<int>(SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    HCURSOR cursor = nullptr;
    for (const auto& entry : kCursors) {
        if (entry.tool == tool)
            cursor = LoadCursorA(GetResourceModule(), MAKEINTRESOURCEA(entry.cursor));
    }
    SendMessageA(canvas, XIM_SETCURSOR, 0, reinterpret_cast<LPARAM>(cursor));
}

// Returns true for the codes it handles so callers can tell them from the rest. Each code in the
// first group is passed back into the editor as WM_NOTIFY with the same header.
bool CViewEditImg::OnNotify(NMHDR* header) {
    const int code = static_cast<int>(header->code);
    switch (code) {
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
        Send(WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
        return true;
    case -953:
        // This code is passed on only when it comes from child id 115.
        if (header->idFrom == 115)
            Send(WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
        return true;
    case 9:
        if (const HWND combo = header->hwndFrom)
            SelectFormat(static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)) + 1);
        return true;
    case XIMN_ZOOMCHANGED:
    case XEIMN_SIZECHANGED:
    case XEIMN_CANVASRESIZED:
    case XEIMN_THUMBPOINT:
        Relay(header);
        return true;
    case XIMN_HOTSPOTCHANGED:
        if (IsCanvas(header->hwndFrom) &&
            SendMessageA(header->hwndFrom, XIM_GETHOTSPOT, 0, reinterpret_cast<LPARAM>(&m_hotSpot)))
            Relay(header);
        return true;
    case XIMN_CURSORPIXEL:
        if (IsCanvas(header->hwndFrom)) {
            SendMessageA(header->hwndFrom, XIM_GETCURSORPIXEL, 0, reinterpret_cast<LPARAM>(&m_cursorPoint));
            // Makes the cached point one-based, so pixel (0,0) is reported as (1,1).
            ++m_cursorPoint.x;
            ++m_cursorPoint.y;
            Relay(header);
        }
        return true;
    case XIMN_SELECTION:
        if (IsCanvas(header->hwndFrom)) {
            RECT rect = {};
            SendMessageA(header->hwndFrom, XIM_GETSELECTIONRECT, 0, reinterpret_cast<LPARAM>(&rect));
            // Normalises the selection: left 10 and right 3 are stored as left 3 and right 10, and
            // likewise for top and bottom.
            m_selection = {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                           std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
            Relay(header);
        }
        return true;
    case XIMN_TOOLCHANGED:
        if (IsCanvas(header->hwndFrom))
            SetToolCursor(header->hwndFrom);
        return true;
    case XIMN_ROTATEREFUSED:
        if (IsCanvas(header->hwndFrom))
            ShowDialogMessage(m_hWnd, std::string("Could not rotate the image! ") + kFormatExistsMessage,
                              MB_OK | MB_ICONEXCLAMATION);
        return true;
    case XEIMN_PASTEASK1:
        AnswerPasteQuestion(1);
        return true;
    case XEIMN_PASTEASK2:
        AnswerPasteQuestion(0);
        return true;
    case XEIMN_ASK2:
        // The second question is answered with 1 only when the editor has a current image.
        // Otherwise no reply is sent.
        if (Send(XEIM_GETIMAGE, 0))
            Send(XEIM_SETREPLY2, 1, 0);
        return true;
    default:
        return false;
    }
}

LRESULT CViewEditImg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE: {
        // After the default handling, the editor is resized to the new client size carried in
        // lParam.
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        if (m_editor) {
            SetWindowPos(m_editor, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER | SWP_NOACTIVATE);
            // The editor centres the image and lays out its panes by its size: all of it is drawn anew.
            RedrawWindow(m_editor, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
        return result;
    }
    case WM_ERASEBKGND:
        return EraseViewBackground(m_hWnd, reinterpret_cast<HDC>(wParam), m_background)
                   ? 1
                   : DefWindowProc(message, wParam, lParam);
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // The result of OnNotify is not used: DefWindowProc runs for every WM_NOTIFY.
        if (header)
            OnNotify(header);
        return DefWindowProc(message, wParam, lParam);
    }
    case WM_DESTROY:
        // The system destroys the child editor with the view, so the handle is cleared and later
        // Sends return 0 instead of targeting a dead window.
        m_editor = nullptr;
        return DefWindowProc(message, wParam, lParam);
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}
