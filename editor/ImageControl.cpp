// The canvas window class: registration, the per-window record and the routing of its messages.
#include "editor/ImageControl.h"

#include "controls/ChildWindows.h"
#include "editor/CanvasOps.h"
#include "editor/CanvasPrinting.h"
#include "editor/FlipRotate.h"
#include "editor/ImageControlData.h"
#include "editor/TextTool.h"
#include "editor/ToolSupport.h"
#include "image/DcFormats.h"
#include "image/ExactDraw.h"
#include "image/Helpers.h"

#include <new>

namespace {

// COLORREF packs red, green and blue as 0x00BBGGRR, so this value sets all three channels to 255
// (white). It is the screen colour reported when there is no record or no brush to take it from.
constexpr COLORREF kDefaultScreenColor = 0xFFFFFF;

// Declared ahead of its definition because Registrar() below needs the procedure's address before
// the procedure's body appears.
LRESULT CALLBACK ImageControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The registrar is a function-local static, so it is built on the first call. Here that first call
// comes from g_registrar's initializer during static initialization.
const CWindowClassRegistrar& Registrar() {
    static const CWindowClassRegistrar registrar(kCanvasClass, ImageControlProc);
    return registrar;
}

// Registered at start-up, unregistered at exit.
const CWindowClassRegistrar& g_registrar = Registrar();

// The pointer is taken by reference so the owning field is nulled as well. Calling this twice on
// the same field, or on a null field, deletes nothing a second time.
void DeleteFormat(CImageFormat*& format) {
    delete format;
    format = nullptr;
}

// A record holding a copy of the description (the parts it shares with a canvas description otherwise).
CXImageControlData* MakeRecord(const CControlItem* item) {
    // A null description yields no record. The window then answers private messages through
    // DefaultAnswer.
    if (!item)
        return nullptr;
    CXImageItem* copy = nullptr;
    // An item that is already a CXImageItem is copied whole. Any other CControlItem is copied only
    // in its base part by sliced assignment, tagged CONTROL_XIMAGE, and leaves the canvas-specific
    // fields at their defaults.
    if (const auto* same = dynamic_cast<const CXImageItem*>(item)) {
        copy = new (std::nothrow) CXImageItem(same);
    } else if ((copy = new (std::nothrow) CXImageItem) != nullptr) {
        static_cast<CControlItem&>(*copy) = *item;
        copy->m_typeCode = CONTROL_XIMAGE;
    }
    if (!copy)
        return nullptr;
    // If the record cannot be allocated, the copy is freed here and null is returned. Otherwise
    // the copy is handed to the record.
    CXImageControlData* data = new (std::nothrow) CXImageControlData(copy);
    if (!data)
        delete copy;
    return data;
}

// Shows what the description names: its image's format, else its file; else an empty image of that kind.
void ShowItemImage(HWND window) {
    // The order of choice is: select the item's format number when the image has formats; else
    // load the image's path when it is not blank after TrimRight; else fall back to the empty
    // image below.
    CXImageControlData* data = GetImageControlData(window);
    if (!data)
        return;
    CXImageItem* item = data->Item();
    CMultiImage* image = GetEditedImage(data);
    bool shown = false;
    if (image && image->FormatCount() > 0) {
        shown = SelectImageControlFormat(window, item->m_formatNumber);
    } else if (image && !TrimRight(image->m_path.c_str()).empty()) {
        CImageLoadRequest request;
        request.m_path = image->m_path;
        request.m_formatNumber = item->m_formatNumber;
        shown = LoadImageControlFile(window, &request);
    }
    // Selecting or loading acts through the window and can leave a different record or none. The
    // record is fetched again so that a stale pointer is not used.
    data = GetImageControlData(window);
    // Formats that could not be shown stay the image's: only an image without any is replaced.
    if (shown || !data || (GetEditedImage(data) && GetEditedImage(data)->FormatCount() > 0))
        return;
    item = data->Item();
    image = GetEditedImage(data);
    // When there is no image at all, the empty replacement is a bitmap.
    const int kind = image ? image->m_kind : IMAGE_KIND_BITMAP;
    // The current format is dropped before the image is replaced, so that no pointer remains into
    // formats that are about to be replaced.
    data->m_format = nullptr;
    CMultiImage empty;
    empty.m_kind = kind;
    if (item->m_image)
        item->m_image->SetImage(&empty, true);
}

// lpCreateParams must point to the CControlItem the window is made from. The record is stored in
// GWLP_USERDATA before ShowItemImage runs, because ShowItemImage finds it through
// GetImageControlData.
bool CreateRecord(HWND window, const CREATESTRUCTA* create) {
    if (!create || !create->lpCreateParams)
        return false;
    CXImageControlData* data = MakeRecord(static_cast<const CControlItem*>(create->lpCreateParams));
    if (!data)
        return false;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
    ShowItemImage(window);
    if ((data = GetImageControlData(window)) != nullptr)
        data->m_clipboardFormat = RegisterClipboardFormatA("VozoZova");
    return true;
}

// Returns 1 only when a previous record was replaced. A record that cannot be built leaves the old
// one in place and returns 0. With no previous record, the new one is installed and 0 is returned.
LRESULT ReplaceRecord(HWND window, const CControlItem* item) {
    // The new record is built before the old one goes: the caller may pass the canvas's own description.
    CXImageControlData* fresh = MakeRecord(item);
    if (!fresh)
        return 0;
    CXImageControlData* old = GetImageControlData(window);
    // The new pointer is stored before the old record is deleted, so the window never holds a
    // pointer to freed memory while the destructor runs.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(fresh));
    delete old;
    InvalidateClient(window);
    return old ? 1 : 0;
}

// The slot is cleared first, so any lookup made while the destructor runs finds no record rather
// than a half-destroyed one.
void DestroyRecord(HWND window) {
    CXImageControlData* data = GetImageControlData(window);
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    delete data;
}

// Below 32 bits a brush is a solid brush of its colour.
void SetToolBrush(CXImageControlData* data, CBrushSpec*& slot, const CBrushSpec* brush) {
    CBrushSpec* copy = new (std::nothrow) CBrushSpec(*brush);
    if (!copy)
        return;
    if (GetCurrentBitCount(data) < 32)
        copy->SetLogBrush(copy->GetColor(), BS_SOLID, 0);
    delete slot;
    slot = copy;
}

LRESULT OnKeyDown(HWND window, WPARAM key) {
    // GetKeyState sets the sign bit while a key is down, so a value of 0 or more means Ctrl is up.
    // Only Ctrl+A, C, V and X are acted on, and they are turned into the same private messages
    // that other windows send.
    if (GetKeyState(VK_CONTROL) >= 0)
        return 0;
    switch (key) {
    case 'A': SendMessageA(window, XIM_SELECTALL, 0, 0); break;
    case 'C': SendMessageA(window, XIM_COPY, 0, 0); break;
    case 'V': SendMessageA(window, XIM_PASTE, 0, 0); break;
    case 'X': SendMessageA(window, XIM_CUT, 0, 0); break;
    default: break;
    }
    return 0;
}

// Private messages; the record is present.
LRESULT OnPrivateMessage(HWND window, CXImageControlData* data, UINT message, WPARAM wParam, LPARAM lParam) {
    // These three are read once for the cases that need them. XIM_GETIMAGE fetches the record
    // again after committing edits, because the commit goes through the window.
    CXImageItem* item = data->Item();
    CMultiImage* image = GetEditedImage(data);
    CImageFormat* format = data->m_format;
    switch (message) {
    case XIM_GETITEM: return reinterpret_cast<LRESULT>(item);
    case XIM_SETPRESSED: SetImageControlVisualState(window, lParam ? STATE_PRESSED : STATE_NORMAL, true); return 0;
    case XIM_SETTOOL: return SetImageControlTool(window, static_cast<int>(lParam), false) ? 1 : 0;
    case XIM_GETTOOL: return item->m_tool;
    // The width is cut to a BYTE: 300 is stored as 300 mod 256 = 44.
    case XIM_SETLINEWIDTH: data->m_lineWidth = static_cast<BYTE>(lParam); return 1;
    case XIM_GETLINEWIDTH: return data->m_lineWidth;
    case XIM_SETFORECOLOR:
        if (!lParam)
            return 0;
        // Unlike the back colour, a fore colour equal to the current one is still applied and the
        // text is refreshed.
        SetToolBrush(data, item->m_foreBrush, reinterpret_cast<const CBrushSpec*>(lParam));
        RefreshTextToolText(window);
        return 1;
    case XIM_GETFORECOLOR: return reinterpret_cast<LRESULT>(item->m_foreBrush);
    case XIM_SETBACKCOLOR: {
        const auto* brush = reinterpret_cast<const CBrushSpec*>(lParam);
        if (!brush)
            return 0;
        // An equal back brush answers 1 without copying, refreshing the text or touching the
        // floating layer.
        if (item->m_backBrush && *item->m_backBrush == *brush)
            return 1;
        SetToolBrush(data, item->m_backBrush, brush);
        RefreshTextToolText(window);
        FloatingBackgroundChanged(window, true);
        return 1;
    }
    case XIM_GETBACKCOLOR: return reinterpret_cast<LRESULT>(item->m_backBrush);
    case XIM_SETBRUSHLIST: {
        if (!lParam)
            return 0;
        // The planes show transparent pixels in the screen colour; they follow a new one at once.
        const COLORREF before = GetImageControlScreenColor(data);
        item->SetScreenBrushes(*reinterpret_cast<const BrushSpecList*>(lParam));
        RerenderForScreenColor(window, before);
        InvalidateClient(window);
        return 1;
    }
    case XIM_GETBRUSHLIST: return reinterpret_cast<LRESULT>(&item->m_screenBrushes);
    case XIM_SETFONT: {
        const auto* font = reinterpret_cast<const LOGFONTA*>(lParam);
        if (!font)
            return 0;
        // The new font is created first; if creation fails, the old font stays and 0 is returned.
        // The stock GUI font set by the constructor is never deleted, because the record does not
        // own it.
        const HFONT made = CreateFontIndirectA(font);
        if (!made)
            return 0;
        if (data->m_textFont && data->m_textFont != GetStockObject(DEFAULT_GUI_FONT))
            DeleteObject(data->m_textFont);
        data->m_textFont = made;
        RefreshTextToolText(window);
        return 1;
    }
    case XIM_GETFONT: return reinterpret_cast<LRESULT>(data->m_textFont);
    case XIM_SETBKMODE:
        // Setting the mode already in force answers 1 and skips the refresh.
        if (item->m_backgroundMode == static_cast<int32_t>(lParam))
            return 1;
        item->m_backgroundMode = static_cast<int32_t>(lParam);
        RefreshTextToolText(window);
        FloatingBackgroundChanged(window, false);
        return 1;
    // This message carries its text in wParam and its flag in lParam; a null text pointer is
    // passed through as is.
    case XIM_RENDERTEXT: RenderTextToolText(window, reinterpret_cast<const char*>(wParam), lParam != 0); return 1;
    case XIM_GETBKMODE: return item->m_backgroundMode;
    case XIM_SETRECTSTYLE: data->m_rectStyle = static_cast<int32_t>(lParam); return 1;
    case XIM_GETRECTSTYLE: return data->m_rectStyle;
    case XIM_SETELLIPSESTYLE: data->m_ellipseStyle = static_cast<int32_t>(lParam); return 1;
    case XIM_GETELLIPSESTYLE: return data->m_ellipseStyle;
    case XIM_SETROUNDRECTSTYLE: data->m_roundRectStyle = static_cast<int32_t>(lParam); return 1;
    case XIM_GETROUNDRECTSTYLE: return data->m_roundRectStyle;
    case XIM_SETBRUSHSHAPE:
        return SetImageControlBrushShape(window, reinterpret_cast<HIMAGELIST>(lParam)) ? 1 : 0;
    case XIM_ENDMOMENTARYTOOL: EndMomentaryTool(window); return 0;
    case XIM_GETZOOM: return item->m_zoom;
    case XIM_SETZOOM: return SetImageControlZoom(window, static_cast<BYTE>(lParam)) ? 1 : 0;
    case XIM_ISGRIDSHOWN: return item->m_grid;
    case XIM_SHOWGRID:
        item->m_grid = lParam ? 1 : 0;
        InvalidateRect(window, nullptr, FALSE);
        return 1;
    case XIM_CANUNDO: return CanUndo(data) ? 1 : 0;
    case XIM_CANREDO: return CanRedo(data) ? 1 : 0;
    case XIM_UNDO: return StepUndoHistory(window, false, wParam != 0, lParam != 0) ? 1 : 0;
    case XIM_REDO: return StepUndoHistory(window, true, wParam != 0, lParam != 0) ? 1 : 0;
    case XIM_LOADFILE: return LoadImageControlFile(window, reinterpret_cast<CImageLoadRequest*>(wParam)) ? 1 : 0;
    case XIM_SETIMAGEREF:
        return SetImageControlImageRef(window, static_cast<int>(wParam), reinterpret_cast<const CImageRef*>(lParam))
                   ? 1
                   : 0;
    case XIM_HASIMAGE: return image && image->FormatCount() > 0 ? 1 : 0;
    case XIM_SELECTFORMAT: return SelectImageControlFormat(window, static_cast<int>(lParam)) ? 1 : 0;
    case XIM_GETFORMATNUMBER: return item->m_formatNumber;
    case XIM_GETIMAGETYPE: return image ? image->m_kind : 0;
    case XIM_ISMODIFIED: return data->m_modified;
    case XIM_SETMODIFIED: data->m_modified = wParam ? 1 : 0; return 1;
    case XIM_GETPLANEDC:
        // A non-zero wParam asks for the image plane. Otherwise the mask plane is returned for
        // icons and cursors only, and 0 for every other kind.
        if (wParam)
            return reinterpret_cast<LRESULT>(data->m_imagePlane.dc);
        return GetEditedImageKind(data) == IMAGE_KIND_ICON || GetEditedImageKind(data) == IMAGE_KIND_CURSOR
                   ? reinterpret_cast<LRESULT>(data->m_maskPlane.dc)
                   : 0;
    case XIM_SETPLANES:
        return SetImageControlPlanes(window, reinterpret_cast<HDC>(wParam), reinterpret_cast<HDC>(lParam)) ? 1 : 0;
    case XIM_ISMOMENTARYTOOL: return IsMomentaryTool(static_cast<int>(lParam)) ? 1 : 0;
    case XIM_GETCURSORPIXEL: {
        auto* point = reinterpret_cast<POINT*>(lParam);
        if (!point)
            return 0;
        *point = data->m_cursorPixel;
        return 1;
    }
    case XIM_GETSELECTIONRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect || !data->m_toolRect)
            return 0;
        *rect = *data->m_toolRect;
        return 1;
    }
    case XIM_GETIMAGE:
        // A non-zero wParam commits pending edits first, so the returned format includes them.
        if (wParam)
            CommitImageControlEdits(window);
        data = GetImageControlData(window);
        return data ? reinterpret_cast<LRESULT>(data->m_format) : 0;
    case XIM_GETFORMATCOUNT: return image ? image->FormatCount() : 0;
    case XIM_GETBITCOUNT: return GetCurrentBitCount(data);
    case XIM_GETHOTSPOT: {
        auto* point = reinterpret_cast<POINT*>(lParam);
        // Hot spots exist only for cursors with a current format. Setting stores the coordinates
        // as int16_t, so values outside that range wrap.
        if (!point || !format || GetEditedImageKind(data) != IMAGE_KIND_CURSOR)
            return 0;
        *point = POINT{format->m_hotSpotX, format->m_hotSpotY};
        return 1;
    }
    case XIM_SETHOTSPOT: {
        const auto* point = reinterpret_cast<const POINT*>(lParam);
        if (!point || !format || GetEditedImageKind(data) != IMAGE_KIND_CURSOR)
            return 0;
        format->m_hotSpotX = static_cast<int16_t>(point->x);
        format->m_hotSpotY = static_cast<int16_t>(point->y);
        return 1;
    }
    case XIM_SETSCREENCOLOR: return SetImageControlScreenColor(window, static_cast<COLORREF>(lParam)) ? 1 : 0;
    case XIM_FLIP: FlipImageControlImage(window, lParam != 0); return 0;
    case XIM_ROTATE: return RotateImageControlImage(window, static_cast<int>(lParam));
    case XIM_INVERT: InvertImageControlColors(window); return 0;
    case XIM_PRINT:
        return PrintImageControl(window, reinterpret_cast<HDC>(wParam), reinterpret_cast<CPrintRequest*>(lParam));
    case XIM_GETSTATE:
        return GetImageControlState(window, reinterpret_cast<CImageControlState*>(wParam)) ? 1 : 0;
    case XIM_SETSTATE:
        return SetImageControlState(window, reinterpret_cast<const CImageControlState*>(wParam)) ? 1 : 0;
    case XIM_GETVISUALSTATE: return item->m_state;
    case XIM_SETVISUALSTATE: SetImageControlVisualState(window, static_cast<int>(wParam), false); return 0;
    case XIM_PASTEREPLY: data->m_pasteAnswer = static_cast<int32_t>(wParam); return 0;
    case XIM_SETBITMAP: return SetImageControlBitmap(window, reinterpret_cast<HBITMAP>(lParam)) ? 1 : 0;
    case XIM_SETCURSOR: {
        const auto cursor = reinterpret_cast<HCURSOR>(lParam);
        item->m_cursor = cursor;
        data->m_toolCursor = cursor;
        return 1;
    }
    case XIM_GETSCREENCOLOR: return GetImageControlScreenColor(data);
    case XIM_SETREPLY2: data->m_secondAnswer = static_cast<int32_t>(wParam); return 0;
    case XIM_SETRECREATEOPTIONS:
        if (lParam)
            data->m_recreateOptions = *reinterpret_cast<const CRecreateOptions*>(lParam);
        return 0;
    case XIM_GETFLOATINGLAYER: return reinterpret_cast<LRESULT>(data->m_floatingLayer);
    case XIM_APPLYEFFECT: return ApplyDrawingEffect(window, reinterpret_cast<const CImageEffect*>(wParam));
    case XIM_CANAPPLYEFFECT: return IsDrawingEffectAvailable(window, static_cast<int>(wParam));
    case XIM_CLEARFILEPATH:
        if (image)
            image->m_path.clear();
        return 0;
    default: {
        // The colour, clipboard and format-list handlers are tried in that order; the first one
        // that claims the message supplies the result.
        LRESULT result = 0;
        if (HandleCanvasColorMessage(window, message, wParam, lParam, &result) ||
            HandleCanvasClipboardMessage(window, message, wParam, lParam, &result) ||
            HandleFormatListMessage(window, message, wParam, lParam, &result))
            return result;
        return 0; // requests of operations this canvas does not offer yet
    }
    }
}

bool IsPrivateMessage(UINT message) {
    // The range runs from WM_USER to WM_USER+99. Numbers in its gaps, such as WM_USER+2, still
    // count as private and reach OnPrivateMessage's default case, which answers 0.
    return (message >= XIM_SETITEM && message <= XIM_CLEARFILEPATH) || message == XIM_APPLYEFFECT ||
           message == XIM_CANAPPLYEFFECT || message == XIM_NOP;
}

// Default answers of the private messages without a record.
LRESULT DefaultAnswer(UINT message) {
    switch (message) {
    case XIM_GETLINEWIDTH: return 255;
    case XIM_GETZOOM:
    case XIM_GETBKMODE:
    case XIM_GETBITCOUNT: return 1;
    case XIM_GETSCREENCOLOR: return kDefaultScreenColor;
    default: return 0;
    }
}

LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The words are cast through short so that negative coordinates, as with a captured mouse left
    // of the window, keep their sign. They are only meaningful for the mouse and hit-test
    // messages.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    switch (message) {
    // Creation proceeds even when no record could be made.
    case WM_CREATE: CreateRecord(window, reinterpret_cast<const CREATESTRUCTA*>(lParam)); return 0;
    case WM_DESTROY:
        // The rubber band is ended while the record still exists; the record is destroyed after
        // it.
        EndRubberBand(window);
        DestroyRecord(window);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        // The screen colour is taken before the active state changes, so the planes are
        // re-rendered if the focus change alters that colour.
        const COLORREF before = GetImageControlScreenColor(GetImageControlData(window));
        if (message == WM_SETFOCUS)
            SetControlActive(window);
        else
            ClearControlActive(window);
        RerenderForScreenColor(window, before);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        if (dc)
            PaintImageControl(window, dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SETCURSOR:
        if (const HCURSOR cursor = GetControlCursor(window))
            SetCursor(cursor);
        return 0;
    case WM_NOTIFY: return 1;
    case WM_NCHITTEST: return OnControlNcHitTest(window, x, y);
    case WM_KEYDOWN: return OnKeyDown(window, wParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE: OnImageControlMouse(window, message, x, y, static_cast<UINT>(wParam)); return 0;
    case WM_MOUSELEAVE: OnImageControlMouseLeave(window); return 0;
    case WM_PRINT: return PrintImageControl(window, reinterpret_cast<HDC>(wParam), nullptr);
    default: break;
    }
    // Everything not handled above and not private goes to DefWindowProcA.
    if (!IsPrivateMessage(message))
        return DefWindowProcA(window, message, wParam, lParam);
    // XIM_SETITEM is handled before the record check, so it also installs a record on a window
    // that has none.
    if (message == XIM_SETITEM)
        return ReplaceRecord(window, reinterpret_cast<const CControlItem*>(lParam));
    CXImageControlData* data = GetImageControlData(window);
    // A record without a description gets the same default answers as no record at all.
    if (!data || !data->Item())
        return DefaultAnswer(message);
    return OnPrivateMessage(window, data, message, wParam, lParam);
}

LRESULT CALLBACK ImageControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window handle is answered with 0 without any dispatch.
    if (!window)
        return 0;
    try {
        return HandleMessage(window, message, wParam, lParam);
    } catch (...) {
        // No exception may unwind through the system's frames.
        return 0;
    }
}

} // namespace

// Reads the registrar built during static initialization.
bool IsImageControlClassRegistered() { return g_registrar.IsRegistered(); }

// ---- Records

void CDcPair::Delete() {
    // Both handles are nulled afterwards, so a second Delete does nothing.
    if (dc)
        DeleteMemoryDC(&dc, &old);
    dc = nullptr;
    old = nullptr;
}

// A snapshot frees both of its planes and the three objects it holds.
CUndoSnapshot::~CUndoSnapshot() {
    m_image.Delete();
    m_mask.Delete();
    delete m_paletteColors;
    delete m_imageCopy;
    delete m_composited;
}

// The defaults are a solid blue stroke brush, an empty tool rectangle, a one-pixel dotted
// dark-blue marquee pen, and the stock GUI font, which XIM_SETFONT and the destructor both
// recognise as not owned.
CXImageControlData::CXImageControlData(CXImageItem* item) : CControlRecord(item) {
    m_strokeBrush = new (std::nothrow) CBrushSpec(RGB(0, 0, 0xFF), BS_SOLID, 0);
    m_toolRect = new (std::nothrow) RECT{0, 0, 0, 0};
    LOGPEN pen{PS_DOT, POINT{1, 0}, RGB(0, 0, 0x80)};
    m_marqueePen = CreatePenIndirect(&pen);
    m_textFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

CXImageControlData::~CXImageControlData() {
    // The dialogs are destroyed first, while every member they might use is still alive.
    DestroyRotationDialog(this);
    DestroyTextToolDialog(this);
    DeleteFormat(m_composited);
    DeleteFormat(m_strokeLayer);
    // The planes are deleted only when m_planesOwned is set.
    if (m_planesOwned) {
        m_imagePlane.Delete();
        m_maskPlane.Delete();
    }
    // The undo history is emptied before the palette and brushes are released.
    TruncateUndoHistory(this, true);
    if (m_palette)
        DeleteObject(m_palette);
    delete m_strokeBrush;
    m_brushColor.Delete();
    m_brushShape.Delete();
    DeleteFormat(m_brushImage);
    DeleteFormat(m_brushShapeImage);
    delete m_toolRect;
    m_floatingColor.Delete();
    m_floatingMask.Delete();
    m_savedColor.Delete();
    m_savedMask.Delete();
    DeleteFormat(m_floatingSource);
    DeleteFormat(m_floatingLayer);
    DeleteFormat(m_savedLayer);
    DeleteFormat(m_effectBase);
    if (m_marqueePen)
        DeleteObject(m_marqueePen);
    if (m_textFont && m_textFont != GetStockObject(DEFAULT_GUI_FONT))
        DeleteObject(m_textFont);
}

CXImageControlData* GetImageControlData(HWND window) {
    // The class-name check keeps another window's GWLP_USERDATA from being treated as a canvas
    // record.
    if (!window || GetWindowClassName(window) != kCanvasClass)
        return nullptr;
    return static_cast<CXImageControlData*>(GetControlRecord(window));
}

CMultiImage* GetEditedImage(const CXImageControlData* data) {
    // Null is returned if any link is missing: the record, its description, the description's
    // image holder, or the image itself.
    const CXImageItem* item = data ? data->Item() : nullptr;
    return item && item->m_image ? item->m_image->m_image : nullptr;
}

int GetEditedImageKind(const CXImageControlData* data) {
    const CMultiImage* image = GetEditedImage(data);
    return image ? image->m_kind : IMAGE_KIND_NONE;
}

bool HasMaskPlane(const CXImageControlData* data) {
    const int kind = GetEditedImageKind(data);
    // Only icons and cursors below 32 bits have a mask plane; at 32 bits an icon or cursor has
    // none.
    return (kind == IMAGE_KIND_ICON || kind == IMAGE_KIND_CURSOR) && GetCurrentBitCount(data) < 32;
}

bool Is32BitFormat(const CXImageControlData* data) { return GetCurrentBitCount(data) == 32; }

int GetCurrentBitCount(const CXImageControlData* data) {
    // Without a record or a current format the count is 1, the same answer DefaultAnswer gives.
    return data && data->m_format ? data->m_format->m_bitCount : 1;
}

bool IsMaskPixelTransparent(HWND window, int x, int y) {
    const CXImageControlData* data = GetImageControlData(window);
    // Coordinates outside the current format, a missing format or a missing mask plane all report
    // an opaque pixel.
    if (!data || !data->m_format || !data->m_maskPlane.Held() || x < 0 || y < 0 || x >= data->m_format->m_width ||
        y >= data->m_format->m_height)
        return false;
    // In the mask plane, a white pixel marks a transparent one.
    return GetPixel(data->m_maskPlane.dc, x, y) == RGB(255, 255, 255);
}

int AskSecondQuestion(HWND window) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data)
        return 0;
    // The answer is preset to 1, so 1 stands if the parent does not reply through XIM_SETREPLY2
    // during the notification.
    data->m_secondAnswer = 1;
    NotifyParent(window, XIMN_ASK2);
    // The parent may act on the window while handling the notification, so the record is fetched
    // again. If the record is gone, the answer is 0.
    data = GetImageControlData(window);
    return data ? data->m_secondAnswer : 0;
}

COLORREF GetImageControlScreenColor(const CXImageControlData* data) {
    const CXImageItem* item = data ? data->Item() : nullptr;
    if (!item)
        return kDefaultScreenColor;
    const int kind = GetEditedImageKind(data);
    // Icons, cursors and 32-bit formats take the item's current brush; other images take the back
    // brush. When no brush can be found, the answer is white.
    const bool stateBrush = kind == IMAGE_KIND_ICON || kind == IMAGE_KIND_CURSOR || Is32BitFormat(data);
    const CBrushSpec* brush = stateBrush ? item->GetCurrentBrush() : item->m_backBrush;
    const LOGBRUSH* logBrush = brush ? brush->GetLogBrush() : nullptr;
    if (!logBrush)
        return kDefaultScreenColor;
    return logBrush->lbColor;
}

// Tool 0 is reported when there is no record or no description.
int GetCurrentTool(const CXImageControlData* data) { return data && data->Item() ? data->Item()->m_tool : 0; }
