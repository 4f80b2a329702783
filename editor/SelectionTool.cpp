// The selection tool: a dotted marquee, lifting the selected pixels into a floating selection that moves
// over a saved copy of what lies under it, stamping with Ctrl and dropping with a still click.
#include "editor/CanvasOps.h"
#include "editor/ImageControlData.h"
#include "editor/ToolSupport.h"
#include "image/DcFormats.h"
#include "image/DisplayCopy.h"
#include "image/ExactDraw.h"
#include "image/GdiHolders.h"
#include "image/Helpers.h"
#include "image/PixelOps.h"

namespace {

int ZoomOf(const CXImageControlData* data) { return data->Item()->m_zoom > 0 ? data->Item()->m_zoom : 1; }

bool IsIconOrCursor(const CXImageControlData* data) {
    const int kind = GetEditedImageKind(data);
    return kind == IMAGE_KIND_ICON || kind == IMAGE_KIND_CURSOR;
}

// Background mode 1 draws floating content through its mask, so its transparent pixels leave what
// lies below; other modes copy the whole rectangle.
bool TransparentMode(const CXImageControlData* data) { return data->Item()->m_backgroundMode == 1; }

// Tool codes from TOOL_TEXT to TOOL_ELLIPSE are tested as a range, so this depends on the order of
// those codes.
bool ShowsMarquee(int tool) { return tool == TOOL_SELECTION || (tool >= TOOL_TEXT && tool <= TOOL_ELLIPSE); }

// A plain bitmap below 32 bits gets a mask plane of its own: white where the image shows the screen colour.
void EnsureBitmapMask(CXImageControlData* data) {
    if (GetEditedImageKind(data) != IMAGE_KIND_BITMAP || Is32BitFormat(data) || !data->m_format ||
        !data->m_imagePlane.Held())
        return;
    const COLORREF screen = GetImageControlScreenColor(data);
    if (data->m_maskPlane.Held() && data->m_selectionDrag.maskColor == screen)
        return;
    data->m_maskPlane.Delete();
    if (CreateColorMaskDc(&data->m_maskPlane, data->m_imagePlane.dc, 0, 0, 0, 0, data->m_format->m_width,
                          data->m_format->m_height, screen, false))
        data->m_selectionDrag.maskColor = screen;
}

// Drops the floating content and the saved copy of what lies under it, both as plane pairs and as
// 32-bit layers; m_floatingSource is left.
void ReleaseFloating(CXImageControlData* data) {
    ReleaseDcPair(&data->m_floatingColor, &data->m_floatingMask, nullptr);
    ReleaseDcPair(&data->m_savedColor, &data->m_savedMask, nullptr);
    DeleteImageLayer(&data->m_floatingLayer);
    DeleteImageLayer(&data->m_savedLayer);
}

// Empties the source area on the first move of lifted content. A 32-bit format is cleared there
// and its composited copy redrawn. Below 32 bits the image plane takes the screen colour and the
// mask plane white, so the area shows as transparent.
void ClearLiftedSource(CXImageControlData* data) {
    const COLORREF screen = GetImageControlScreenColor(data);
    if (Is32BitFormat(data)) {
        ClearImageRect(data->m_format, data->m_toolRect);
        UpdateAndShowDisplayRect(data->m_imagePlane.dc, &data->m_composited, data->m_format, data->m_toolRect,
                                 screen);
        return;
    }
    const RECT& source = data->m_selectionDrag.source;
    if (GdiObject<HBRUSH> brush(CreateSolidBrush(screen)); brush)
        FillRect(data->m_imagePlane.dc, &source, brush.get());
    if (data->m_maskPlane.Held())
        PatBltRect(data->m_maskPlane.dc, &source, WHITENESS);
}

// A press outside the selection starts a new one-pixel selection and drops any floating content; a
// plain bitmap's own mask goes too and is rebuilt on the next message. A press inside lifts the
// selected pixels unless content is already floating, so a second drag moves what was lifted
// before. Every press sets still.
void OnButtonDown(HWND window, CXImageControlData* data, POINT p) {
    CSelectionDrag& drag = data->m_selectionDrag;
    RECT* rect = data->m_toolRect;
    drag.anchor = p;
    NormalizeRect(rect);
    const bool is32Bit = Is32BitFormat(data);
    if (!PtInRect(rect, p)) {
        ReleaseFloating(data);
        if (!is32Bit && GetEditedImageKind(data) == IMAGE_KIND_BITMAP)
            data->m_maskPlane.Delete();
        DeleteImageLayer(&data->m_floatingSource);
        SetSelectionRect(window, p.x, p.y, p.x + 1, p.y + 1);
        // SetSelectionRect can notify the parent, so the record is looked up again and the handler
        // stops if the window has none.
        if ((data = GetImageControlData(window)) == nullptr)
            return;
        // Origin 2 makes the first move clear the source area in OnMove.
        data->m_floatingOrigin = 2;
        data->m_selectionDrag.moveMode = 0;
        data->m_selectionDrag.lifted = 0;
    } else {
        if (!is32Bit) {
            if (!data->m_floatingColor.Held()) {
                const HDC maskDc = data->m_maskPlane.Held() ? data->m_maskPlane.dc : nullptr;
                CopyDcPairRect(&data->m_floatingColor, &data->m_floatingMask, data->m_imagePlane.dc, maskDc, rect,
                               nullptr);
                drag.source = *rect;
                ReleaseDcPair(&data->m_savedColor, &data->m_savedMask, nullptr);
                drag.lifted = 0;
            }
        } else if (!data->m_floatingLayer) {
            CopyImageLayerRect(&data->m_floatingLayer, data->m_format, rect);
            DeleteImageLayer(&data->m_savedLayer);
            drag.lifted = 0;
        }
        // Set through CompareDcImages of the floating pair against the screen colour; it decides
        // whether MoveBelow32 uses DrawFloatingWithInverse. 32-bit content and plain bitmaps
        // always get 0.
        data->m_floatingHasInverse =
            !is32Bit && IsIconOrCursor(data) &&
                    CompareDcImages(data->m_floatingColor.dc, data->m_floatingMask.dc, GetImageControlScreenColor(data))
                ? 1
                : 0;
        drag.moveMode = 1;
    }
    data->m_selectionDrag.still = 1;
    data->m_buttonDown = 1;
}

// Without a move mode, the drag resizes the selection from the anchor pixel to the current one,
// both included. Shift makes it a square of the shorter side kept at the anchor's corner. Anchor
// (10, 10) and pixel (4, 20) give a = (4, 10), b = (11, 21), side 7 and the square 4, 10, 11, 17.
void OnMove(HWND window, CXImageControlData* data, POINT q, UINT keys) {
    CSelectionDrag& drag = data->m_selectionDrag;
    if (!drag.moveMode) {
        POINT a = drag.anchor;
        POINT b = q;
        NormalizePointPair(&a, &b);
        b.x += 1;
        b.y += 1;
        if (!(keys & MK_SHIFT)) {
            SetSelectionRect(window, a.x, a.y, b.x, b.y);
            return;
        }
        const int side = b.x - a.x < b.y - a.y ? b.x - a.x : b.y - a.y;
        const int left = q.x < drag.anchor.x ? b.x - side : a.x;
        const int top = q.y < drag.anchor.y ? b.y - side : a.y;
        SetSelectionRect(window, left, top, left + side, top + side);
        return;
    }
    // The canvas's previous pointer pixel; after a press it is the pressed pixel.
    const int zoom = ZoomOf(data);
    // The offset passed on is previous minus current, which MoveFloatingSelection subtracts: from
    // (5, 5) to (7, 4), the selection moves 2 right and 1 up.
    const POINT previous{data->m_previousPoint.x / zoom, data->m_previousPoint.y / zoom};
    if (previous.x == q.x && previous.y == q.y)
        return; // not a move: a click stays still
    // The first real move marks the image changed and, for content lifted from the image, clears
    // its source. Other origins leave the image under the source as it is.
    if (!drag.lifted) {
        drag.lifted = 1;
        data->m_modified = 1;
        data->m_planesDirty = 1;
        if (data->m_floatingOrigin == 2)
            ClearLiftedSource(data);
    }
    drag.still = 0;
    MoveFloatingSelection(window, previous.x - q.x, previous.y - q.y);
}

// Draws the floating content stamped into the image at the selection.
void StampFloating(CXImageControlData* data) {
    // A 32-bit stamp only forgets the saved layer, so the next move restores nothing and the
    // content drawn by the last move stays in the format.
    if (Is32BitFormat(data)) {
        DeleteImageLayer(&data->m_savedLayer);
        return;
    }
    const RECT& r = *data->m_toolRect;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    const bool transparent = TransparentMode(data);
    if (data->m_floatingColor.Held()) {
        if (transparent && data->m_floatingMask.Held())
            MaskBlit(data->m_imagePlane.dc, data->m_floatingColor.dc, data->m_floatingMask.dc, r.left, r.top, 0, 0,
                     width, height);
        else
            BitBlt(data->m_imagePlane.dc, r.left, r.top, width, height, data->m_floatingColor.dc, 0, 0, SRCCOPY);
    }
    // With transparency, the AND keeps the mask plane's white only where the floating mask is
    // white too. Opaque floating pixels become opaque, and transparent ones keep what was below.
    if (data->m_maskPlane.Held() && data->m_floatingMask.Held())
        BitBlt(data->m_maskPlane.dc, r.left, r.top, width, height, data->m_floatingMask.dc, 0, 0,
               transparent ? SRCAND : SRCCOPY);
    // Without a saved copy, the next MoveBelow32 restores nothing, so the stamp stays behind the
    // moved content.
    ReleaseDcPair(&data->m_savedColor, &data->m_savedMask, nullptr);
}

// A resizing drag that ended as a 1 x 1 selection, a plain click, removes the selection. Only keys
// exactly equal to MK_CONTROL stamp, so Ctrl with Shift does not.
void OnButtonUp(HWND window, CXImageControlData* data, UINT keys) {
    CSelectionDrag& drag = data->m_selectionDrag;
    if (!drag.moveMode) {
        RECT* rect = data->m_toolRect;
        NormalizeRect(rect);
        if (rect->right - rect->left == 1 && rect->bottom - rect->top == 1) {
            SetSelectionRect(window, 0, 0, 0, 0);
            if ((data = GetImageControlData(window)) == nullptr)
                return;
        }
        ReleaseFloating(data);
    }
    if (drag.moveMode && drag.lifted) {
        if (keys == MK_CONTROL)
            StampFloating(data);
        // Each redraw XORs the marquee off and on again at the same place and notifies the parent:
        // once before and once after the undo snapshot.
        const RECT rect = *data->m_toolRect;
        RedrawSelectionRect(window, &rect);
        PushUndoSnapshot(window);
        RedrawSelectionRect(window, &rect);
        if ((data = GetImageControlData(window)) == nullptr)
            return;
    }
    // A click inside the selection without any move drops the floating content and the selection,
    // and gives back the tool's cursor.
    if (data->m_selectionDrag.moveMode && data->m_selectionDrag.still) {
        ReleaseFloating(data);
        SetSelectionRect(window, 0, 0, 0, 0);
        if ((data = GetImageControlData(window)) == nullptr)
            return;
        data->Item()->m_cursor = data->m_toolCursor;
        data->m_selectionDrag.still = 0;
    }
    // moveMode is not reset here; the next press sets it again.
    data->m_buttonDown = 0;
}

// Draws masked floating pixels that show the inverse colour by inverting what lies below them.
void DrawFloatingWithInverse(HWND window, CXImageControlData* data, const RECT& r) {
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    const COLORREF screen = GetImageControlScreenColor(data);
    const int bits = GetCurrentBitCount(data);
    if (bits > 8) { // the plane holds every colour: inverse pixels can be drawn into it directly
        MaskBlitWithInverse(data->m_imagePlane.dc, data->m_floatingColor.dc, data->m_floatingMask.dc, r.left, r.top,
                            0, 0, width, height, screen);
        return;
    }
    // Through encoded copies, so that the pixels are compared in file form and land on palette colours.
    CDcPair color;
    CDcPair mask;
    // A partial copy is freed, and the area stays as MoveBelow32 restored it.
    if (!CopyDcPairRect(&color, &mask, data->m_imagePlane.dc, data->m_maskPlane.dc, &r, nullptr)) {
        color.Delete();
        mask.Delete();
        return;
    }
    // The covered area and the floating pair both go into file form with the screen colour, are
    // combined with black as the screen colour, and are decoded back. The floating pair must be
    // decoded as well, or later moves would draw it in file form.
    const COLORREF inverse = GetInverseColor(screen);
    EncodeTransparentPixels(color.dc, mask.dc, screen);
    EncodeTransparentPixels(data->m_floatingColor.dc, data->m_floatingMask.dc, screen);
    MaskBlitWithInverse(color.dc, data->m_floatingColor.dc, data->m_floatingMask.dc, 0, 0, 0, 0, width, height,
                        RGB(0, 0, 0));
    // The covered mask takes the floating mask's opaque pixels through AND.
    BitBlt(mask.dc, 0, 0, width, height, data->m_floatingMask.dc, 0, 0, SRCAND);
    if (bits <= 8) {
        // The planes are in file form here: black marks the transparent pixels. The palette may hold no
        // exact black or white, so its nearest colours become the file form again before decoding.
        RequantizeDcToImage(window, color.dc, mask.dc, RGB(0, 0, 0));
        COLORREF nearBlack = 0;
        COLORREF second = RGB(255, 255, 255);
        FindNearestPaletteColors(color.dc, data->m_palette, &nearBlack, &second, nullptr, nullptr);
        if (nearBlack != RGB(0, 0, 0) || second != RGB(255, 255, 255))
            EncodeTransparentPixels(color.dc, mask.dc, nearBlack);
    }
    DecodeTransparentPixels(color.dc, mask.dc, screen, inverse);
    DecodeTransparentPixels(data->m_floatingColor.dc, data->m_floatingMask.dc, screen, inverse);
    BitBlt(data->m_imagePlane.dc, r.left, r.top, width, height, color.dc, 0, 0, SRCCOPY);
    color.Delete();
    mask.Delete();
}

// The order matters. What lay under the old rectangle is put back from the saved copy, then the
// rectangle moves. What lies under the new place is saved before the floating content is drawn, so
// the saved copy never holds floating pixels.
void MoveBelow32(HWND window, CXImageControlData* data, int dx, int dy) {
    RECT* rect = data->m_toolRect;
    HDC imageDc = data->m_imagePlane.dc;
    HDC maskDc = data->m_maskPlane.Held() ? data->m_maskPlane.dc : nullptr;
    if (data->m_savedColor.Held()) {
        const int width = rect->right - rect->left;
        const int height = rect->bottom - rect->top;
        BitBlt(imageDc, rect->left, rect->top, width, height, data->m_savedColor.dc, 0, 0, SRCCOPY);
        if (maskDc && data->m_savedMask.Held())
            BitBlt(maskDc, rect->left, rect->top, width, height, data->m_savedMask.dc, 0, 0, SRCCOPY);
    }
    OffsetRect(rect, -dx, -dy);
    CopyDcPairRect(&data->m_savedColor, &data->m_savedMask, imageDc, maskDc, rect, nullptr);
    if (!data->m_floatingColor.Held())
        return;
    const RECT r = *rect;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    const bool transparent = TransparentMode(data);
    const bool masked = data->m_floatingMask.Held();
    // Opaque mode or an unmasked float copies the whole rectangle. Otherwise the content is drawn
    // through its mask, and icon or cursor content with inverse pixels goes through
    // DrawFloatingWithInverse when a mask plane is held.
    if (!transparent || !masked)
        BitBlt(imageDc, r.left, r.top, width, height, data->m_floatingColor.dc, 0, 0, SRCCOPY);
    else if (!IsIconOrCursor(data) || !data->m_floatingHasInverse || !maskDc)
        MaskBlit(imageDc, data->m_floatingColor.dc, data->m_floatingMask.dc, r.left, r.top, 0, 0, width, height);
    else
        DrawFloatingWithInverse(window, data, r);
    if (maskDc && masked)
        BitBlt(maskDc, r.left, r.top, width, height, data->m_floatingMask.dc, 0, 0, transparent ? SRCAND : SRCCOPY);
}

// Keeps MoveBelow32's order, with image layers. The floating layer is blended in transparent mode
// and pasted otherwise, and each way refreshes the composited copy shown in the image plane.
void Move32(CXImageControlData* data, int dx, int dy) {
    RECT* rect = data->m_toolRect;
    HDC imageDc = data->m_imagePlane.dc;
    const COLORREF screen = GetImageControlScreenColor(data);
    RestoreSavedLayer(data, rect);
    OffsetRect(rect, -dx, -dy);
    CopyImageLayerRect(&data->m_savedLayer, data->m_format, rect);
    if (!data->m_floatingLayer)
        return;
    if (TransparentMode(data))
        BlendImageRectAndShow(imageDc, &data->m_composited, data->m_format, rect, data->m_floatingLayer, 0, 0,
                              nullptr, screen);
    else
        PasteRectAndShow(imageDc, &data->m_composited, data->m_format, rect, data->m_floatingLayer, 0, 0, screen);
}

} // namespace

// Client points become image pixels before any handling; either button presses, and moves and
// releases count only while such a press is held.
void SelectionToolMouse(HWND window, UINT message, POINT* point, UINT keys) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->Item() || !data->m_toolRect || !point || !data->m_format)
        return;
    EnsureBitmapMask(data);
    const int zoom = ZoomOf(data);
    const POINT pixel{point->x / zoom, point->y / zoom};
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: OnButtonDown(window, data, pixel); break;
    case WM_MOUSEMOVE:
        if (data->m_buttonDown)
            OnMove(window, data, pixel, keys);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (data->m_buttonDown)
            OnButtonUp(window, data, keys);
        break;
    default: break;
    }
}

// The selection moves by (-dx, -dy), so dx 1 and dy 0 move it one pixel left. The union of the old
// and new rectangles is repainted, so the vacated and the covered areas both show.
void MoveFloatingSelection(HWND window, int dx, int dy) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->Item() || !data->m_toolRect || IsRectEmpty(data->m_toolRect) || !data->m_format ||
        !data->m_imagePlane.Held())
        return;
    const RECT old = *data->m_toolRect;
    // Every move changes pixels, also after a commit in between has taken the earlier ones.
    data->m_modified = 1;
    data->m_planesDirty = 1;
    if (Is32BitFormat(data))
        Move32(data, dx, dy);
    else
        MoveBelow32(window, data, dx, dy);
    RECT both;
    UnionRect(&both, &old, data->m_toolRect);
    InvalidateZoomedRect(window, &both, ZoomOf(data), false);
    NotifyParent(window, XIMN_PIXELSCHANGED);
}

// The marquee is XOR-drawn, so drawing the old rectangle erases it before the new one appears;
// empty rectangles draw nothing. The parent hears of it only under tools that show a marquee.
void SetSelectionRect(HWND window, int left, int top, int right, int bottom) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->Item() || !data->m_toolRect)
        return;
    const RECT old = *data->m_toolRect;
    DrawSelectionMarquee(window, nullptr, &old, true);
    SetRect(data->m_toolRect, left, top, right, bottom);
    const RECT now = *data->m_toolRect;
    DrawSelectionMarquee(window, nullptr, &now, true);
    if (ShowsMarquee(GetCurrentTool(data)))
        NotifyParent(window, XIMN_SELECTION);
}

void RedrawSelectionRect(HWND window, const RECT* rect) {
    if (rect)
        SetSelectionRect(window, rect->left, rect->top, rect->right, rect->bottom);
}

// Takes a rectangle in image pixels and scales it by the zoom when zoomed is set. Under
// R2_NOTXORPEN, a second call with the same rectangle erases the first. Without a DC it draws on
// the window's own DC and releases it.
void DrawSelectionMarquee(HWND window, HDC dc, const RECT* rect, bool zoomed) {
    const CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->Item() || !data->m_marqueePen || !rect || rect->left == rect->right ||
        rect->top == rect->bottom)
        return;
    // The marquee stays inside the window at the image's edge.
    const int e = rect->left == 0 ? 1 : 0;
    const int f = rect->top == 0 ? 1 : 0;
    RECT r = *rect;
    NormalizeRect(&r);
    const int z = zoomed ? ZoomOf(data) : 1;
    HDC target = dc ? dc : GetDC(window);
    if (!target)
        return;
    const int saved = SaveDC(target);
    RECT visible;
    if (GetImageControlVisibleRect(window, &visible))
        IntersectClipRect(target, visible.left, visible.top, visible.right, visible.bottom);
    SelectObject(target, data->m_marqueePen);
    SelectObject(target, GetStockObject(NULL_BRUSH));
    SetROP2(target, R2_NOTXORPEN);
    // The outline stays inside the zoomed pixels: at zoom 8, the rectangle 0, 0, 2, 2 becomes
    // Rectangle(1, 1, 15, 15), with its lines on columns and rows 1 and 14.
    Rectangle(target, z * r.left + e, z * r.top + f, z * r.right - 1, z * r.bottom - 1);
    RestoreDC(target, saved);
    if (!dc)
        ReleaseDC(window, target);
}
