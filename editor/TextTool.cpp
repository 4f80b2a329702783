// The text tool of the canvas and its modeless "Text Tool" dialog. The text lives in the dialog's edit
// until it is committed: every change renders it again into the text box from a copy of the image taken
// at activation or at the last commit, so it can be edited, restyled and moved.
#include "editor/TextTool.h"

#include "image/AppServices.h"
#include "editor/CanvasOps.h"
#include "editor/ToolSupport.h"
#include "image/DcFormats.h"
#include "image/DisplayCopy.h"
#include "image/ExactDraw.h"
#include "image/GdiHolders.h"
#include "resources/ResourceIds.h"

#include <commctrl.h>

#include <map>
#include <memory>

namespace {

using FormatHolder = std::unique_ptr<CImageFormat>;

// Both the DT_CALCRECT measuring in RenderTextToolText and every drawing call use these flags, so
// the measured box matches the drawn layout; DT_CENTER centres each line across the box's width.
const UINT kTextFlags = DT_CENTER | DT_NOCLIP;
// The longest text read back from the edit: GetTextToolDialogText's buffer holds kMaxText
// characters plus the terminator, and GetDlgItemTextA truncates anything longer.
const int kMaxText = 999;

// Null means ActivateTextTool loads the dialog template from GetResourceModule().
HINSTANCE g_resources = nullptr;
// SetTextToolChooseFont puts ChooseFontA back when it is given null, so this pointer is not null
// when ChooseTextToolFont calls it.
ChooseFontFunction g_chooseFont = ChooseFontA;
// Set while the edit text is changed by the program: such changes do not render.
int g_quietEdit = 0;

// What a drag of the text tool remembers: whether the press fell inside the box and whether it moved.
struct TextDrag {
    // Set on a press inside the normalized box; while it is set, mouse moves shift the box instead
    // of resizing it.
    bool moving = false;
    // Set by any move during a moving drag; a release with moving set and moved clear counts as a
    // click inside the box and commits the text.
    bool moved = false;
};

// One drag record per canvas window, kept in a function-local static map; operator[] creates a
// default record the first time a canvas is used, and ActivateTextTool resets it.
std::map<HWND, TextDrag>& Drags() {
    static std::map<HWND, TextDrag> drags;
    return drags;
}

// A zoom of zero or below is read as 1, so the divisions in TextToolMouse and FirstVisibleBox
// never divide by zero.
int ZoomOf(const CXImageControlData* data) { return data->Item()->m_zoom > 0 ? data->Item()->m_zoom : 1; }

// Resizing can drag an edge past its opposite, so edges are swapped into order: {10, 5, 3, 8}
// becomes {3, 5, 10, 8}.
RECT Normalized(const RECT& r) {
    RECT out = r;
    if (out.right < out.left)
        std::swap(out.left, out.right);
    if (out.bottom < out.top)
        std::swap(out.top, out.bottom);
    return out;
}

// The empty box at the first pixel the canvas shows.
RECT FirstVisibleBox(HWND window, const CXImageControlData* data) {
    // The zero-size result lets RenderTextToolText size the box from the measured text, starting
    // at this pixel.
    RECT visible{0, 0, 0, 0};
    GetImageControlVisibleRect(window, &visible);
    int x = visible.left;
    int y = visible.top;
    const int zoom = ZoomOf(data);
    // Only with fit mode 4 and a zoom above 1 is the visible rectangle divided down to image
    // pixels; otherwise it is used as it is.
    if (data->Item()->m_fitMode == 4 && zoom > 1) {
        x /= zoom;
        y /= zoom;
    }
    // A nonzero coordinate moves one pixel further in: a visible left edge of 40 at zoom 4 in mode
    // 4 gives 10, then 11.
    if (x != 0)
        ++x;
    if (y != 0)
        ++y;
    return RECT{x, y, x, y};
}

// The old and new boxes are invalidated as one union, scaled by the zoom; if both are empty
// nothing is invalidated.
void InvalidateBoxes(HWND window, const CXImageControlData* data, const RECT& a, const RECT& b) {
    RECT both;
    UnionRect(&both, &a, &b);
    if (!IsRectEmpty(&both))
        InvalidateZoomedRect(window, &both, ZoomOf(data), true);
}

// Stores the text box, moves its marquee and tells the parent about it.
void SetTextBox(HWND window, const RECT& box) { SetSelectionRect(window, box.left, box.top, box.right, box.bottom); }

// The whole image as the text is rendered over it.
bool TakeTextBackup(CXImageControlData* data) {
    // Without a format or an image plane there is nothing to copy, and the floating slots keep
    // whatever they held before.
    if (!data->m_format || !data->m_imagePlane.Held())
        return false;
    const RECT whole{0, 0, data->m_format->m_width, data->m_format->m_height};
    // A 32-bit image needs three copies: the plane's pixels, the working format and the composited
    // layer; the backup counts only if all three succeed.
    if (Is32BitFormat(data)) {
        const bool plane = CopyDcRect(&data->m_floatingColor, data->m_imagePlane.dc, &whole, nullptr);
        const bool layer = CopyImageLayerRect(&data->m_floatingLayer, data->m_format, &whole);
        const bool saved = CopyImageLayerRect(&data->m_savedLayer, data->m_composited, &whole);
        return plane && layer && saved;
    }
    // Images with a held mask plane copy colour and mask together, so RenderIntoPlanes can later
    // reset the mask from m_floatingMask.
    if (HasMaskPlane(data) && data->m_maskPlane.Held())
        return CopyDcPairRect(&data->m_floatingColor, &data->m_floatingMask, data->m_imagePlane.dc,
                              data->m_maskPlane.dc, &whole, nullptr);
    return CopyDcRect(&data->m_floatingColor, data->m_imagePlane.dc, &whole, nullptr);
}

// Checks the same slots that TakeTextBackup fills for the current format; a below-32-bit image
// without a held mask plane needs only the colour copy.
bool HasTextBackup(const CXImageControlData* data) {
    if (!data->m_floatingColor.Held())
        return false;
    if (Is32BitFormat(data))
        return data->m_floatingLayer && data->m_savedLayer;
    return !(HasMaskPlane(data) && data->m_maskPlane.Held()) || data->m_floatingMask.Held();
}

// Called before each render, so a new rendering replaces the previous one rather than landing on
// top of it. The mask plane is not restored here; RenderIntoPlanes resets it from m_floatingMask.
// It relies on HasTextBackup having been checked.
void RestoreFromBackup(CXImageControlData* data) {
    const int width = data->m_format->m_width;
    const int height = data->m_format->m_height;
    BitBlt(data->m_imagePlane.dc, 0, 0, width, height, data->m_floatingColor.dc, 0, 0, SRCCOPY);
    if (Is32BitFormat(data)) {
        const RECT whole{0, 0, width, height};
        BlitImageRect(data->m_format, &whole, data->m_floatingLayer, 0, 0);
        if (data->m_composited)
            BlitImageRect(data->m_composited, &whole, data->m_savedLayer, 0, 0);
    }
}

// The text committed as it stands: a new backup and one undo step.
void CommitText(HWND window) {
    // The new backup takes in the text as currently rendered, so later renders start from an image
    // that already holds it; PushUndoSnapshot then records one undo step.
    CXImageControlData* data = GetImageControlData(window);
    if (!data)
        return;
    TakeTextBackup(data);
    PushUndoSnapshot(window);
    // The data is looked up again after the snapshot. The edit is cleared through
    // SetTextToolDialogText, so the clearing triggers no render.
    if ((data = GetImageControlData(window)) != nullptr && data->m_textDialog)
        SetTextToolDialogText(data->m_textDialog, "");
}

// The canvas handle that SetTextToolCanvas stored in DWLP_USER.
HWND DialogCanvas(HWND dialog) { return reinterpret_cast<HWND>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// The text as glyph coverage: white glyphs on black in a monochrome plane of the box's size.
bool DrawCoverage(CDcPair* plane, HDC reference, int width, int height, HFONT font, const std::string& text,
                  bool monochrome) {
    // The plane starts black and the text is drawn white on an opaque black background, so white
    // marks the glyph pixels. The monochrome flag picks a mask DC instead of a colour memory DC.
    // The caller owns the plane and deletes it.
    const CBrushSpec black(RGB(0, 0, 0), BS_SOLID, 0);
    const bool made = monochrome
                          ? CreateMaskDC(&plane->dc, &plane->old, reference, width, height, &black, false, 0, 0)
                          : CreateMemoryDC(&plane->dc, &plane->old, reference, width, height, &black, false, 0, 0);
    if (!made)
        return false;
    RECT local{0, 0, width, height};
    SelectGuard select(plane->dc, font);
    SetTextColor(plane->dc, RGB(255, 255, 255));
    SetBkColor(plane->dc, RGB(0, 0, 0));
    SetBkMode(plane->dc, OPAQUE);
    DrawTextA(plane->dc, text.c_str(), -1, &local, kTextFlags);
    return true;
}

// Images below 32 bits: the text into the image plane and, for icons and cursors, the mask plane.
void RenderIntoPlanes(CXImageControlData* data, const RECT& box, const std::string& text, HFONT font) {
    // m_backgroundMode 2 is the opaque mode, in which the whole box is written; in any other mode
    // only the glyph pixels are.
    const CXImageItem* item = data->Item();
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    const bool opaque = item->m_backgroundMode == 2;
    RECT local{0, 0, width, height};
    CDcPair mono;
    CDcPair color;
    const CBrushSpec white(RGB(255, 255, 255), BS_SOLID, 0);
    // The mono plane starts white and receives black glyphs. Both planes take the size of the box
    // and are created compatible with the image plane.
    if (CreateMaskDC(&mono.dc, &mono.old, data->m_imagePlane.dc, width, height, &white, false, 0, 0) &&
        CreateMemoryDC(&color.dc, &color.old, data->m_imagePlane.dc, width, height, nullptr, false, 0, 0)) {
        {
            SelectGuard select(mono.dc, font);
            SetTextColor(mono.dc, RGB(0, 0, 0));
            SetBkColor(mono.dc, RGB(255, 255, 255));
            SetBkMode(mono.dc, OPAQUE);
            DrawTextA(mono.dc, text.c_str(), -1, &local, kTextFlags);
        }
        // Black glyph bits take the text colour, white ones the background colour.
        SetTextColor(color.dc, item->m_foreBrush->GetColor());
        SetBkColor(color.dc, item->m_backBrush->GetColor());
        BitBlt(color.dc, 0, 0, width, height, mono.dc, 0, 0, SRCCOPY);
        // Opaque mode copies the full box, background colour included. Otherwise the mono glyph
        // plane goes to BlitThroughMask as its mask.
        if (opaque)
            BitBlt(data->m_imagePlane.dc, box.left, box.top, width, height, color.dc, 0, 0, SRCCOPY);
        else
            BlitThroughMask(data->m_imagePlane.dc, color.dc, mono.dc, box.left, box.top, 0, 0, width, height);
    }
    // The mask step needs the mono plane, so it runs only when that plane was created.
    if (HasMaskPlane(data) && data->m_maskPlane.Held() && data->m_floatingMask.Held() && mono.Held()) {
        HDC mask = data->m_maskPlane.dc;
        // The whole mask is reset from the backup first, so earlier text in the mask does not pile
        // up.
        BitBlt(mask, 0, 0, data->m_format->m_width, data->m_format->m_height, data->m_floatingMask.dc, 0, 0, SRCCOPY);
        // In the mask, a brush of nonzero kind draws white and a brush of kind 0 draws black, for
        // both the text and its background.
        const COLORREF back = item->m_backBrush->m_kind != 0 ? RGB(255, 255, 255) : RGB(0, 0, 0);
        const COLORREF fore = item->m_foreBrush->m_kind != 0 ? RGB(255, 255, 255) : RGB(0, 0, 0);
        // The mono plane is loaded with the current mask under the box. In transparent mode this
        // keeps the mask bits between glyphs, and only the glyphs are drawn over them.
        BitBlt(mono.dc, 0, 0, width, height, mask, box.left, box.top, SRCCOPY);
        SetBkColor(mono.dc, back);
        SetTextColor(mono.dc, fore);
        SetBkMode(mono.dc, opaque ? OPAQUE : TRANSPARENT);
        if (opaque)
            FillRectColor(mono.dc, &local, back);
        {
            SelectGuard select(mono.dc, font);
            DrawTextA(mono.dc, text.c_str(), -1, &local, kTextFlags);
        }
        // The box in the mask is replaced with the updated mono plane.
        BitBlt(mask, box.left, box.top, width, height, mono.dc, 0, 0, SRCCOPY);
    }
    // Both planes are released on every path, including after a failed creation.
    mono.Delete();
    color.Delete();
}

// 32-bit images: the text composited into the working format (or, in the screen or inverse colour, cut out
// of it) and shown.
void RenderInto32(CXImageControlData* data, const RECT& box, const std::string& text, HFONT font) {
    const CXImageItem* item = data->Item();
    const CBrushSpec* fore = item->m_foreBrush;
    const CBrushSpec* back = item->m_backBrush;
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    const bool opaque = item->m_backgroundMode == 2;
    // The screen colour at full alpha serves as the key whose pixels are erased from the image.
    const COLORREF screen = GetImageControlScreenColor(data);
    const uint32_t eraseKey = ColorToBgra(screen, 255);
    FormatHolder coverage;
    {
        CDcPair plane;
        const CBrushSpec black(RGB(0, 0, 0), BS_SOLID, 0);
        bool drawn = false;
        // A plane with glyph coverage is drawn only when one of the two brushes has kind 0; it is
        // monochrome when the text brush's kind is nonzero. When both kinds are nonzero, the plane
        // is just a black mask with no text.
        if (fore->m_kind == 0 || back->m_kind == 0)
            drawn = DrawCoverage(&plane, data->m_imagePlane.dc, width, height, font, text, fore->m_kind != 0);
        else
            drawn = CreateMaskDC(&plane.dc, &plane.old, data->m_imagePlane.dc, width, height, &black, false, 0, 0);
        if (drawn)
            coverage.reset(ImageFormatFromDcBits(plane.dc, 32));
        plane.Delete();
    }
    // If the coverage could not be made, the image keeps the backup restored by the caller and no
    // text is drawn.
    if (!coverage)
        return;
    // Coverage from a colour plane holds the glyph's grey in every channel; the red byte is its alpha.
    FormatHolder layer(ColorizeCoverageArgb(coverage.get(), ColorToBgra(fore->GetColor(), fore->m_opacity)));
    // The same coverage coloured with the erase key; the keyed blends use it to cut glyph pixels
    // out.
    FormatHolder cut(ColorizeCoverageArgb(coverage.get(), eraseKey));
    if (!layer || !cut)
        return;
    HDC dc = data->m_imagePlane.dc;
    // In transparent mode, a text brush of kind 0 blends its coloured glyphs over the box. Any
    // other kind blends the cut keyed on the screen colour.
    if (!opaque) {
        if (fore->m_kind == 0)
            BlendImageRectAndShow(dc, &data->m_composited, data->m_format, &box, layer.get(), 0, 0, nullptr, screen);
        else
            BlendKeyedRectAndShow(dc, &data->m_composited, data->m_format, &box, cut.get(), 0, 0, nullptr, screen,
                                  eraseKey);
        return;
    }
    // In opaque mode with a background brush of nonzero kind, the coloured layer is pasted over
    // the box.
    if (back->m_kind != 0) {
        PasteRectAndShow(dc, &data->m_composited, data->m_format, &box, layer.get(), 0, 0, screen);
        return;
    }
    // For an opaque background of kind 0, the box is first filled with the background colour and
    // its opacity, and the text is then combined into it before it goes to the image.
    FormatHolder boxImage(CreateImageFormat(width, height, 32, false));
    if (!boxImage || !FillImage(boxImage.get(), ColorToBgra(back->GetColor(), back->m_opacity)))
        return;
    if (fore->m_kind == 0) {
        BlendImage(boxImage.get(), layer.get(), nullptr);
        BlendImageRectAndShow(dc, &data->m_composited, data->m_format, &box, boxImage.get(), 0, 0, nullptr, screen);
    } else {
        // Glyph pixels become the transparent pixel, which then erases the image under them.
        BlendImageKeyed(boxImage.get(), cut.get(), eraseKey);
        BlendKeyedRectAndShow(dc, &data->m_composited, data->m_format, &box, boxImage.get(), 0, 0, nullptr, screen,
                              GetTransparentPixel());
    }
}

void SetEditFont(HWND dialog, HWND canvas) {
    // The edit uses the canvas's current font, so the typed text looks as it will be rendered;
    // TRUE makes the edit redraw.
    const auto font = static_cast<WPARAM>(SendMessageA(canvas, XIM_GETFONT, 0, 0));
    SendDlgItemMessageA(dialog, IDC_TEXT_EDIT, WM_SETFONT, font, TRUE);
}

void OnDialogSize(HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_TEXT_EDIT);
    RECT client;
    RECT place;
    if (!edit || !GetClientRect(dialog, &client) || !GetWindowRect(edit, &place))
        return;
    // The edit's screen rectangle is mapped into the dialog's client coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    // The same margin right and below as on the left.
    const int x = place.left;
    // With a client area of 300 by 200 and the edit at left 8 and top 30, the edit becomes 284
    // wide and 162 high; a negative size is clamped to 0.
    const int width = client.right - 2 * x;
    const int height = client.bottom - x - place.top;
    SetWindowPos(edit, nullptr, 0, 0, width > 0 ? width : 0, height > 0 ? height : 0,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The edit gives Return up to the dialog manager, which makes it the dialog's IDOK: a multi-line edit asks
// for every key, and the system's own hand-over of Return needs a default button this dialog lacks.
// Ctrl+Return stays with the edit, where it breaks the line.
LRESULT CALLBACK ReturnToDialog(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR) {
    // The subclass is removed at WM_NCDESTROY, the last message the edit receives.
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(edit, ReturnToDialog, id);
    const LRESULT result = DefSubclassProc(edit, message, wParam, lParam);
    // lParam is non-null only when the dialog manager asks about a particular message. A
    // GetKeyState result of 0 or more means Ctrl is up.
    if (message == WM_GETDLGCODE && lParam) {
        const MSG* key = reinterpret_cast<const MSG*>(lParam);
        if (key->message == WM_KEYDOWN && key->wParam == VK_RETURN && GetKeyState(VK_CONTROL) >= 0)
            return result & ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
    }
    return result;
}

} // namespace

HINSTANCE SetTextToolResources(HINSTANCE module) {
    // Returns the previous module so a caller can restore it.
    const HINSTANCE previous = g_resources;
    g_resources = module;
    return previous;
}

ChooseFontFunction SetTextToolChooseFont(ChooseFontFunction function) {
    const ChooseFontFunction previous = g_chooseFont;
    g_chooseFont = function ? function : ChooseFontA;
    return previous;
}

void ActivateTextTool(HWND window) {
    CXImageControlData* data = GetImageControlData(window);
    // No tool rectangle means there is no text box to manage.
    if (!data || !data->m_toolRect)
        return;
    // A handle whose window has gone is dropped and a new dialog is created; a live dialog is
    // reused.
    if (!data->m_textDialog || !IsWindow(data->m_textDialog)) {
        data->m_textDialog = nullptr;
        const HINSTANCE module = g_resources ? g_resources : GetResourceModule();
        // The canvas is passed as lParam, and WM_INITDIALOG binds the dialog to it.
        const HWND dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_TEXT_TOOL), window, TextToolDlgProc,
                                               reinterpret_cast<LPARAM>(window));
        // The canvas data is looked up again after creation; if it is gone, the new dialog is
        // destroyed so that no window is left without a canvas.
        if ((data = GetImageControlData(window)) == nullptr) {
            if (dialog)
                DestroyWindow(dialog);
            return;
        }
        data->m_textDialog = dialog;
    }
    // The backup is taken before anything is typed, and the box starts empty at the first visible
    // pixel.
    TakeTextBackup(data);
    *data->m_toolRect = FirstVisibleBox(window, data);
    Drags()[window] = TextDrag{};
    if (data->m_textDialog) {
        SetTextToolCanvas(data->m_textDialog, window);
        ShowWindow(data->m_textDialog, SW_SHOW);
    }
}

void DestroyTextToolDialog(CXImageControlData* data) {
    if (!data || !data->m_textDialog)
        return;
    const HWND dialog = data->m_textDialog;
    // The handle is cleared before DestroyWindow, so the canvas data no longer names the dialog
    // while it is being destroyed.
    data->m_textDialog = nullptr;
    if (IsWindow(dialog))
        DestroyWindow(dialog);
}

void TextToolMouse(HWND window, UINT message, POINT* point, UINT /*keys*/) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !point || !data->m_format || !data->m_toolRect)
        return;
    const int zoom = ZoomOf(data);
    // Window points become image pixels by integer division: (37, 9) at zoom 4 is pixel (9, 2).
    const POINT p{point->x / zoom, point->y / zoom};
    TextDrag& drag = Drags()[window];
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        *data->m_toolRect = Normalized(*data->m_toolRect);
        // A press outside the box commits the current text and starts a 1 by 1 box at the pressed
        // pixel, which the drag then resizes.
        if (!PtInRect(data->m_toolRect, p)) {
            CommitText(window);
            if ((data = GetImageControlData(window)) == nullptr)
                return;
            SetTextBox(window, RECT{p.x, p.y, p.x + 1, p.y + 1});
            if ((data = GetImageControlData(window)) == nullptr)
                return;
            Drags()[window].moving = false;
        } else {
            drag.moving = true;
        }
        Drags()[window].moved = false;
        // The move and release branches act only while this is set.
        data->m_buttonDown = 1;
        break;
    }
    case WM_MOUSEMOVE: {
        if (!data->m_buttonDown)
            break;
        // dx and dy run from the new pixel to m_cursorPixel. From (10, 10) to (13, 11), dx is -3
        // and dy is -1, so the box moves 3 right and 1 down.
        const int dx = data->m_cursorPixel.x - p.x;
        const int dy = data->m_cursorPixel.y - p.y;
        const RECT old = *data->m_toolRect;
        if (drag.moving) {
            OffsetRect(data->m_toolRect, -dx, -dy);
            const RECT moved = *data->m_toolRect;
            // The text is re-rendered at its new place without a refresh, and this branch then
            // invalidates the old and new boxes together.
            RenderTextToolText(window, nullptr, false);
            NotifyParent(window, XIMN_PIXELSCHANGED);
            if ((data = GetImageControlData(window)) == nullptr)
                return;
            InvalidateBoxes(window, data, old, moved);
            Drags()[window].moved = true;
        } else {
            // Resizing moves only the right and bottom edges, with the cursor.
            RECT box = old;
            box.right -= dx;
            box.bottom -= dy;
            // The box never has zero size.
            if (box.right == box.left) {
                // With left and right both 5 and dx of -1, the edges become 4 and 6. With dx above
                // 0, they become 6 and 4, and a later Normalized puts them in order.
                const int s = dx <= 0 ? -1 : 1;
                box.left += s;
                box.right -= s;
            }
            if (box.bottom == box.top) {
                const int s = dy <= 0 ? -1 : 1;
                box.top += s;
                box.bottom -= s;
            }
            SetTextBox(window, box);
        }
        break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        if (!data->m_buttonDown)
            break;
        if (!drag.moving) {
            const RECT box = Normalized(*data->m_toolRect);
            *data->m_toolRect = box;
            // A 1 by 1 box means a click without a drag, so the box is cleared. In opaque mode the
            // text is rendered at once, so the background fill shows even before anything is
            // typed.
            if (box.right - box.left == 1 && box.bottom - box.top == 1) {
                SetTextBox(window, RECT{0, 0, 0, 0});
            } else if (data->Item()->m_backgroundMode == 2) {
                RenderTextToolText(window, nullptr, true);
                NotifyParent(window, XIMN_PIXELSCHANGED);
            }
        } else if (!drag.moved) {
            // A click inside the box: the text stays and the box goes.
            CommitText(window);
            SetTextBox(window, RECT{0, 0, 0, 0});
            if ((data = GetImageControlData(window)) == nullptr)
                return;
            // The canvas cursor goes back to the tool's own cursor.
            data->Item()->m_cursor = data->m_toolCursor;
            Drags()[window].moving = false;
        }
        // The data is checked again before the button state is cleared.
        if ((data = GetImageControlData(window)) != nullptr)
            data->m_buttonDown = 0;
        break;
    }
    default:
        break;
    }
}

void RenderTextToolText(HWND window, const char* text, bool refresh) {
    CXImageControlData* data = GetImageControlData(window);
    // Every pointer used by the two render paths is checked first.
    if (!data || !data->m_format || !data->m_toolRect || !data->m_imagePlane.Held() || !data->Item()->m_foreBrush ||
        !data->Item()->m_backBrush)
        return;
    // The floating slots hold the text's copy of the image only while the text tool is current; without
    // that copy the text would pile up on itself.
    if (GetCurrentTool(data) != TOOL_TEXT || !HasTextBackup(data))
        return;
    // A null text means the edit's current contents.
    const std::string content = text ? std::string(text) : GetTextToolDialogText(data->m_textDialog);
    // Each render starts from the backup, so this call's drawing replaces the last one.
    RestoreFromBackup(data);
    const RECT before = *data->m_toolRect;
    RECT box = Normalized(before);
    // An empty box falls back to the first visible pixel.
    if (box.right == box.left || box.bottom == box.top)
        box = FirstVisibleBox(window, data);
    const HFONT font = data->m_textFont ? data->m_textFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    {
        SelectGuard select(data->m_imagePlane.dc, font);
        // Once there is text, the box is the measured text at the box's top-left, widened by one
        // "x": text measuring 40 pixels with an "x" of 6 gives a box 46 wide, with the text
        // centred in it. Empty text measures zero wide, so the box stays as it was dragged.
        RECT measured{box.left, box.top, box.left, box.top};
        DrawTextA(data->m_imagePlane.dc, content.c_str(), -1, &measured, kTextFlags | DT_CALCRECT);
        if (!content.empty()) {
            RECT x{0, 0, 0, 0};
            DrawTextA(data->m_imagePlane.dc, "x", -1, &x, kTextFlags | DT_CALCRECT);
            measured.right += x.right - x.left;
        }
        if (measured.right - measured.left > 0)
            box = measured;
    }
    // A changed box is passed to RedrawSelectionRect, and the data is looked up again afterwards.
    if (!EqualRect(&box, data->m_toolRect)) {
        RedrawSelectionRect(window, &box);
        if ((data = GetImageControlData(window)) == nullptr)
            return;
    }
    if (box.right > box.left && box.bottom > box.top) {
        if (Is32BitFormat(data))
            RenderInto32(data, box, content, font);
        else
            RenderIntoPlanes(data, box, content, font);
    }
    // The flags are set even when nothing was drawn, because the restore from the backup has
    // already rewritten the pixels.
    data->m_modified = 1;
    data->m_planesDirty = 1;
    if (refresh) {
        // Both the box from before this render and the new box are invalidated, so no old text is
        // left on screen.
        InvalidateBoxes(window, data, Normalized(before), box);
        NotifyParent(window, XIMN_PIXELSCHANGED);
    }
}

void RefreshTextToolText(HWND window) {
    const CXImageControlData* data = GetImageControlData(window);
    // Only while the text tool is current, since RenderTextToolText also returns for any other
    // tool.
    if (data && GetCurrentTool(data) == TOOL_TEXT)
        RenderTextToolText(window, nullptr, true);
}

// ---- The dialog

INT_PTR CALLBACK TextToolDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // lParam is the canvas handle passed to CreateDialogParamA.
        SetTextToolCanvas(dialog, reinterpret_cast<HWND>(lParam));
        SetEditFont(dialog, reinterpret_cast<HWND>(lParam));
        SetWindowSubclass(GetDlgItem(dialog, IDC_TEXT_EDIT), ReturnToDialog, 0, 0);
        FocusTextToolEdit(dialog);
        return TRUE;
    case WM_SIZE: OnDialogSize(dialog); return TRUE;
    case WM_SHOWWINDOW:
        // The edit gets focus each time the dialog is shown. Returning FALSE leaves the message to
        // default processing.
        if (wParam)
            FocusTextToolEdit(dialog);
        return FALSE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // IDOK comes from Return by way of ReturnToDialog, and IDCANCEL from Escape or the close
        // box.
        if (id == IDOK || id == IDCANCEL) {
            // The previous tool returns, which commits the text.
            SendMessageA(DialogCanvas(dialog), XIM_ENDMOMENTARYTOOL, 0, 0);
            // The edit is cleared quietly, so the next showing starts empty without rendering.
            SetTextToolDialogText(dialog, "");
            EndDialog(dialog, id);
            return TRUE;
        }
        if (id == IDC_TEXT_FONT) {
            ChooseTextToolFont(dialog);
            return TRUE;
        }
        // Typing re-renders through the canvas, with lParam 1 asking for invalidation and a
        // notice; edits made by the program are skipped.
        if (id == IDC_TEXT_EDIT && HIWORD(wParam) == EN_CHANGE) {
            if (!g_quietEdit)
                SendMessageA(DialogCanvas(dialog), XIM_RENDERTEXT, 0, 1);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

void ChooseTextToolFont(HWND dialog) {
    const HWND canvas = DialogCanvas(dialog);
    LOGFONTA font{};
    const auto current = reinterpret_cast<HFONT>(SendMessageA(canvas, XIM_GETFONT, 0, 0));
    // The font dialog starts from the canvas's font, or from the stock GUI font when the canvas
    // has none or it cannot be read.
    if (!current || GetObjectA(current, sizeof(font), &font) == 0)
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    CHOOSEFONTA choice{};
    choice.lStructSize = sizeof(choice);
    choice.hwndOwner = dialog;
    choice.lpLogFont = &font;
    choice.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_NOVECTORFONTS;
    // Only a confirmed choice is sent to the canvas, as a LOGFONTA with wParam 1. The edit then
    // takes the new font, and focus returns to the edit either way.
    if (g_chooseFont(&choice)) {
        SendMessageA(canvas, XIM_SETFONT, 1, reinterpret_cast<LPARAM>(&font));
        SetEditFont(dialog, canvas);
    }
    FocusTextToolEdit(dialog);
}

std::string GetTextToolDialogText(HWND dialog) {
    // The buffer is zeroed, so a null dialog yields an empty string.
    char text[kMaxText + 1] = {};
    if (dialog)
        GetDlgItemTextA(dialog, IDC_TEXT_EDIT, text, sizeof(text));
    return text;
}

void SetTextToolDialogText(HWND dialog, const char* text) {
    if (!dialog)
        return;
    // EN_CHANGE arrives while SetDlgItemTextA runs, so the raised counter keeps it from rendering.
    ++g_quietEdit;
    SetDlgItemTextA(dialog, IDC_TEXT_EDIT, text ? text : "");
    --g_quietEdit;
}

void FocusTextToolEdit(HWND dialog) {
    if (HWND edit = GetDlgItem(dialog, IDC_TEXT_EDIT))
        SetFocus(edit);
}

void SetTextToolCanvas(HWND dialog, HWND window) {
    // A null dialog stores nothing.
    if (dialog)
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(window));
}
