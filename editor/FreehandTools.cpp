// The freehand tools of the canvas: pencil, brush, eraser and colour replacer. A stroke paints at the
// pressed pixel, along the line between successive mouse points while the button is down, and records one
// undo snapshot on release; brush, eraser and colour replacer show their footprint under the pointer while
// no button is down.
#include "editor/CanvasOps.h"
#include "editor/ToolSupport.h"
#include "image/DcFormats.h"
#include "image/DisplayCopy.h"
#include "image/ExactDraw.h"
#include "image/PixelOps.h"

namespace {

// Brush modes of a dab.
enum DabMode { kDabForeground = 0, kDabBackground = 1, kDabErase = 2 };

// A zoom of 0 or below counts as 1, so the pixel conversions never divide by zero.
int ZoomOf(const CXImageControlData* data) { return data->Item()->m_zoom > 0 ? data->Item()->m_zoom : 1; }

// Client coordinates become image pixels by integer division: zoom 8 turns (17, 23) into (2, 2).
POINT PixelOf(const CXImageControlData* data, const POINT* client) {
    const int zoom = ZoomOf(data);
    return POINT{client->x / zoom, client->y / zoom};
}

POINT PreviousPixel(const CXImageControlData* data) {
    const int zoom = ZoomOf(data);
    // m_previousPoint is kept in client coordinates and converted the same way.
    return POINT{data->m_previousPoint.x / zoom, data->m_previousPoint.y / zoom};
}

// The brush-sized rectangle around a pixel, and the part of it inside the image.
RECT BrushRect(const CXImageControlData* data, POINT p) {
    // The rectangle is centred on the pixel: width 5 at x = 10 gives 8..13, covering pixels 8 to
    // 12; width 4 gives 8..12, one more pixel left of the centre.
    const int left = p.x - data->m_brushWidth / 2;
    const int top = p.y - data->m_brushHeight / 2;
    return RECT{left, top, left + data->m_brushWidth, top + data->m_brushHeight};
}

RECT ClipToImage(const CXImageControlData* data, const RECT& rect) {
    const RECT image{0, 0, data->m_format->m_width, data->m_format->m_height};
    RECT clip;
    // No overlap with the image gives an empty rectangle rather than leftover values.
    if (!IntersectRect(&clip, &rect, &image))
        SetRectEmpty(&clip);
    return clip;
}

// Match and replace modes of a brush kind: 0 its colour, 1 transparent (screen), 2 inverse.
int ModeOfKind(const CBrushSpec* brush) { return brush->m_kind == 1 ? 1 : brush->m_kind == 2 ? 2 : 0; }

// Takes away the hover preview (restoring the pixels under it when asked) and releases what it saved.
void EndHover(HWND window, CXImageControlData* data, bool restore) {
    // m_toolRect may be null, and the restore is then skipped; 32-bit images put back the saved
    // layer, others the saved colour and mask pixels.
    RECT* rect = data->m_toolRect;
    if (restore && rect && !IsRectEmpty(rect)) {
        if (Is32BitFormat(data)) {
            if (data->m_floatingLayer)
                PasteRectAndShow(data->m_imagePlane.dc, &data->m_composited, data->m_format, rect,
                                 data->m_floatingLayer, 0, 0, GetImageControlScreenColor(data));
        } else {
            const int width = rect->right - rect->left;
            const int height = rect->bottom - rect->top;
            if (data->m_floatingColor.Held())
                BitBlt(data->m_imagePlane.dc, rect->left, rect->top, width, height, data->m_floatingColor.dc, 0, 0,
                       SRCCOPY);
            if (HasMaskPlane(data) && data->m_maskPlane.Held() && data->m_floatingMask.Held())
                BitBlt(data->m_maskPlane.dc, rect->left, rect->top, width, height, data->m_floatingMask.dc, 0, 0,
                       SRCCOPY);
        }
    }
    // The saved copies are released even when nothing is restored, so a press that keeps the
    // preview leaves its pixels in the image.
    ReleaseDcPair(&data->m_floatingColor, &data->m_floatingMask, rect);
    DeleteImageLayer(&data->m_floatingLayer);
    (void)window;
}

// The pixels under a new hover preview are kept; the tool rectangle is their place in the image.
void SaveHover(CXImageControlData* data, const RECT& rect) {
    *data->m_toolRect = rect;
    // An empty rectangle is still recorded as the tool rectangle but saves no pixels.
    if (IsRectEmpty(&rect))
        return;
    if (Is32BitFormat(data)) {
        CopyImageLayerRect(&data->m_floatingLayer, data->m_format, &rect);
    } else {
        CopyDcRect(&data->m_floatingColor, data->m_imagePlane.dc, &rect, nullptr);
        if (HasMaskPlane(data) && data->m_maskPlane.Held())
            CopyDcRect(&data->m_floatingMask, data->m_maskPlane.dc, &rect, nullptr);
    }
}

bool HoverShownAt(const CXImageControlData* data, const RECT& rect) {
    // A preview counts as shown only when saved pixels exist and it lies at exactly the same
    // non-empty rectangle.
    const bool saved = Is32BitFormat(data) ? data->m_floatingLayer != nullptr : data->m_floatingColor.Held();
    return saved && !IsRectEmpty(&rect) && EqualRect(data->m_toolRect, &rect);
}

void InvalidateUnion(HWND window, const CXImageControlData* data, const RECT& a, const RECT& b) {
    RECT both;
    // Old and new preview rectangles are repainted together; when both are empty nothing is
    // invalidated.
    UnionRect(&both, &a, &b);
    if (!IsRectEmpty(&both))
        InvalidateZoomedRect(window, &both, ZoomOf(data), false);
}

bool HasToolRecord(const CXImageControlData* data) {
    // The preconditions shared by every handler here: a current format, a held image plane, a tool
    // rectangle and a stroke brush.
    return data && data->m_format && data->m_imagePlane.Held() && data->m_toolRect && data->m_strokeBrush;
}

// The brush shape (black inside) and the dab plane of its size; for 32-bit images also the shape as a
// 32-bit image, 0 inside and 0x00FFFFFF outside.
bool EnsureDabPlane(CXImageControlData* data) {
    // The brush planes are made once at brush size and kept for later dabs.
    if (!data->m_brushShape.Held()) {
        const CBrushSpec black(RGB(0, 0, 0), BS_SOLID, 0);
        if (!CreateMaskDC(&data->m_brushShape.dc, &data->m_brushShape.old, data->m_imagePlane.dc, data->m_brushWidth,
                          data->m_brushHeight, &black, false, 0, 0))
            return false;
    }
    if (!data->m_brushColor.Held()) {
        if (!CreateMemoryDC(&data->m_brushColor.dc, &data->m_brushColor.old, data->m_imagePlane.dc, data->m_brushWidth,
                            data->m_brushHeight, nullptr, false, 0, 0))
            return false;
        // Whenever the colour plane is made anew, both 32-bit brush images are rebuilt from the
        // shape.
        delete data->m_brushImage;
        delete data->m_brushShapeImage;
        data->m_brushImage = nullptr;
        data->m_brushShapeImage = ImageFormatFromDcBits(data->m_brushShape.dc, 32);
        const RasterRows rows = GetColorRows(data->m_brushShapeImage, 32);
        // Clearing the top byte makes every pixel's alpha 0: the black inside becomes 0 and the
        // white outside 0x00FFFFFF.
        for (int y = 0; y < rows.height; ++y)
            for (int x = 0; x < rows.width; ++x)
                rows.Row32(y)[x] &= 0x00FFFFFF;
        // With invalid rows the brush image stays null.
        if (rows.Valid())
            data->m_brushImage = CreateImageFormat(rows.width, rows.height, 32, false);
    }
    return true;
}

// One dab of the brush shape at an image pixel.
void PaintBrushDab(HWND window, int mode, POINT p, bool force, bool invalidate) {
    CXImageControlData* data = GetImageControlData(window);
    CXImageItem* item = data ? data->Item() : nullptr;
    if (!HasToolRecord(data) || !item->m_foreBrush || !item->m_backBrush)
        return;
    CBrushSpec* stroke = data->m_strokeBrush;
    const bool is32Bit = Is32BitFormat(data);
    const COLORREF screen = GetImageControlScreenColor(data);
    // Erasing paints the screen colour as kind 1 (transparent) and at full alpha, whatever the
    // brushes hold.
    if (mode == kDabErase) {
        stroke->SetLogBrush(screen, BS_SOLID, 0);
        stroke->m_kind = 1;
    } else {
        *stroke = mode == kDabForeground ? *item->m_foreBrush : *item->m_backBrush;
    }
    const COLORREF color = stroke->GetColor();
    const BYTE alpha = mode == kDabErase ? 255 : stroke->m_opacity;
    if (!EnsureDabPlane(data))
        return;
    // SetTextColor returns the colour the plane held before, so below 32 bits an unchanged colour
    // shows that the hover preview's dab is still in place.
    const COLORREF previous = SetTextColor(data->m_brushColor.dc, color);
    const uint32_t pixel = ColorToBgra(color, alpha);
    if (is32Bit) {
        // The 32-bit brush image is filled from the shape with the dab's pixel; on failure nothing
        // is painted.
        if (!CopyReplacingZero(data->m_brushImage, data->m_brushShapeImage, pixel))
            return;
    } else if (!force && previous == color) {
        return; // the hover preview left this dab here already
    }
    const RECT rect = BrushRect(data, p);
    const int width = data->m_brushWidth;
    const int height = data->m_brushHeight;
    if (!is32Bit) {
        // Copying the monochrome shape into the colour plane turns its black inside into the text
        // colour set above.
        BitBlt(data->m_brushColor.dc, 0, 0, width, height, data->m_brushShape.dc, 0, 0, SRCCOPY);
        MaskBlit(data->m_imagePlane.dc, data->m_brushColor.dc, data->m_brushShape.dc, rect.left, rect.top, 0, 0, width,
                 height);
        // For kind 0 SRCAND clears mask bits inside the shape, making them opaque; other kinds use
        // MERGEPAINT (NOT source OR dest), which sets them. Outside the shape the mask is
        // unchanged either way.
        if (HasMaskPlane(data) && data->m_maskPlane.Held())
            BitBlt(data->m_maskPlane.dc, rect.left, rect.top, width, height, data->m_brushShape.dc, 0, 0,
                   stroke->m_kind == 0 ? SRCAND : MERGEPAINT);
    } else if (stroke->m_kind == 1) {
        // The transparent kind blends keyed on the screen colour; the other kinds blend normally
        // below.
        BlendKeyedRectAndShow(data->m_imagePlane.dc, &data->m_composited, data->m_format, &rect, data->m_brushImage, 0,
                              0, data->m_strokeLayer, screen, pixel);
    } else {
        BlendImageRectAndShow(data->m_imagePlane.dc, &data->m_composited, data->m_format, &rect, data->m_brushImage, 0,
                              0, data->m_strokeLayer, screen);
    }
    if (invalidate)
        InvalidateZoomedRect(window, &rect, ZoomOf(data), true);
    // A hover preview paints with the button up and sends no change notice.
    if (data->m_buttonDown)
        NotifyParent(window, XIMN_PIXELSCHANGED);
}

void PaintBrushLine(HWND window, int mode, POINT p) {
    const CXImageControlData* data = GetImageControlData(window);
    if (!data)
        return;
    // Each step from the previous pixel to p gets a forced dab, so fast moves leave no gaps; the
    // walk stops if the canvas data goes away.
    const POINT from = PreviousPixel(data);
    CLineStepper stepper;
    int x = p.x;
    int y = p.y;
    BeginLineSteps(&stepper, from.x, from.y, p.x, p.y, &x, &y);
    do {
        PaintBrushDab(window, mode, POINT{x, y}, true, true);
    } while (GetImageControlData(window) && NextLineStep(&stepper, &x, &y));
}

void BrushStrokeMouse(HWND window, UINT message, POINT* point, UINT keys, bool erase) {
    CXImageControlData* data = GetImageControlData(window);
    if (!HasToolRecord(data) || !point)
        return;
    const POINT p = PixelOf(data, point);
    int mode = kDabForeground;
    // A move picks the background colour only when exactly the right button is down (right plus
    // Ctrl paints foreground); a press uses the button pressed.
    if (erase)
        mode = kDabErase;
    else if (message == WM_MOUSEMOVE ? keys == MK_RBUTTON : message == WM_RBUTTONDOWN)
        mode = kDabBackground;
    switch (message) {
    case WM_MOUSEMOVE:
        if (data->m_buttonDown) {
            PaintBrushLine(window, mode, p);
        } else {
            // The old rectangle is read before EndHover so that the union repaint also clears the
            // previous preview.
            const RECT old = *data->m_toolRect;
            EndHover(window, data, true);
            const RECT rect = ClipToImage(data, BrushRect(data, p));
            SaveHover(data, rect);
            if (!IsRectEmpty(&rect))
                PaintBrushDab(window, mode, p, true, false);
            if ((data = GetImageControlData(window)) != nullptr)
                InvalidateUnion(window, data, old, rect);
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        data->m_buttonDown = 1;
        data->m_modified = 1;
        data->m_planesDirty = 1;
        // Below 32 bits the preview's pixels stay: they are the first dab when the colour is the same.
        const bool previewHere = HoverShownAt(data, ClipToImage(data, BrushRect(data, p)));
        // At 32 bits the preview is always taken back, and each stroke gets a fresh blank stroke
        // layer.
        if (Is32BitFormat(data)) {
            EndHover(window, data, true);
            DeleteImageLayer(&data->m_strokeLayer);
            data->m_strokeLayer = CreateBlankLike(data->m_format);
        } else {
            // A preview left elsewhere (a press without a move to it) is taken back.
            EndHover(window, data, !previewHere);
        }
        // A preview already at this place is reused rather than forced.
        PaintBrushDab(window, mode, p, !previewHere, true);
        NotifyParent(window, XIMN_PIXELSCHANGED);
        break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (!data->m_buttonDown)
            break;
        data->m_buttonDown = 0;
        // One undo snapshot is recorded for the whole stroke.
        PushUndoSnapshot(window);
        if ((data = GetImageControlData(window)) != nullptr && Is32BitFormat(data))
            DeleteImageLayer(&data->m_strokeLayer);
        break;
    default:
        break;
    }
}

void PencilPixelAt(HWND window, int x, int y) {
    CXImageControlData* data = GetImageControlData(window);
    // Pixels outside the image are ignored, so line steps may run past its edge.
    if (!HasToolRecord(data) || x < 0 || y < 0 || x >= data->m_format->m_width || y >= data->m_format->m_height)
        return;
    const CBrushSpec* stroke = data->m_strokeBrush;
    const COLORREF color = stroke->GetColor();
    const COLORREF screen = GetImageControlScreenColor(data);
    if (Is32BitFormat(data)) {
        // Kind 0 sets the colour with the brush opacity; any other kind erases the pixel to the
        // screen colour.
        if (stroke->m_kind == 0)
            SetPixelAndShow(data->m_imagePlane.dc, &data->m_composited, data->m_format, x, y,
                            ColorToBgra(color, stroke->m_opacity), data->m_strokeLayer, screen);
        else
            ErasePixelAndShow(data->m_imagePlane.dc, &data->m_composited, data->m_format, x, y, screen);
    } else {
        SetPixel(data->m_imagePlane.dc, x, y, color);
        if (HasMaskPlane(data) && data->m_maskPlane.Held())
            SetPixel(data->m_maskPlane.dc, x, y, stroke->m_kind == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255));
    }
    data->m_modified = 1;
    data->m_planesDirty = 1;
    // Only the single changed pixel is repainted, scaled by the zoom.
    const RECT cell{x, y, x + 1, y + 1};
    InvalidateZoomedRect(window, &cell, ZoomOf(data), false);
}

void PencilLine(HWND window, const POINT* point) {
    const CXImageControlData* data = GetImageControlData(window);
    if (!data)
        return;
    // The line runs from the previous point to the new one in image pixels; each step is one
    // pencil pixel.
    const POINT from = PreviousPixel(data);
    const POINT to = PixelOf(data, point);
    CLineStepper stepper;
    int x = to.x;
    int y = to.y;
    BeginLineSteps(&stepper, from.x, from.y, to.x, to.y, &x, &y);
    do {
        PencilPixelAt(window, x, y);
    } while (GetImageControlData(window) && NextLineStep(&stepper, &x, &y));
}

// Colour replacer: the left button (or a move without exactly the right button) finds the foreground
// colour and puts the background one; the right button the other way round.
void ReplaceUnderBrush(HWND window, bool reverse, const POINT* p, bool alongLine, bool invalidate) {
    const CXImageControlData* data = GetImageControlData(window);
    if (!data)
        return;
    // Reversing swaps the roles of the two brushes; their kinds choose the match and replace
    // modes.
    const CBrushSpec* find = reverse ? data->Item()->m_backBrush : data->Item()->m_foreBrush;
    const CBrushSpec* put = reverse ? data->Item()->m_foreBrush : data->Item()->m_backBrush;
    if (alongLine)
        ReplaceColorAlongLine(window, find->GetColor(), put->GetColor(), ModeOfKind(find), ModeOfKind(put),
                              put->m_opacity, p);
    else
        ReplaceColorInRect(window, find->GetColor(), put->GetColor(), ModeOfKind(find), ModeOfKind(put), put->m_opacity,
                           p, invalidate);
}

void ShowReplacerHover(HWND window, CXImageControlData* data, POINT p, bool invalidate) {
    // Same order as the brush hover: take back the old preview, save the pixels under the new one,
    // show the replacement, then repaint both rectangles.
    const RECT old = *data->m_toolRect;
    EndHover(window, data, true);
    const RECT rect = ClipToImage(data, BrushRect(data, p));
    SaveHover(data, rect);
    if (!IsRectEmpty(&rect))
        ReplaceUnderBrush(window, false, &p, false, invalidate);
    if ((data = GetImageControlData(window)) != nullptr)
        InvalidateUnion(window, data, old, rect);
}

} // namespace

void PencilPixel(HWND window, const POINT* point) {
    const CXImageControlData* data = GetImageControlData(window);
    if (!data || !point)
        return;
    const POINT p = PixelOf(data, point);
    PencilPixelAt(window, p.x, p.y);
}

// Acts only for brush, eraser and colour replacer, with no button down and a non-empty preview
// rectangle.
void TakeAwayHoverPreview(HWND window) {
    CXImageControlData* data = GetImageControlData(window);
    const int tool = GetCurrentTool(data);
    if (!HasToolRecord(data) || data->m_buttonDown || IsRectEmpty(data->m_toolRect) ||
        (tool != TOOL_BRUSH && tool != TOOL_ERASER && tool != TOOL_COLOR_REPLACER))
        return;
    const RECT shown = *data->m_toolRect;
    EndHover(window, data, true);
    InvalidateZoomedRect(window, &shown, ZoomOf(data), false);
}

void PencilToolMouse(HWND window, UINT message, POINT* point, UINT /*keys*/) {
    CXImageControlData* data = GetImageControlData(window);
    if (!HasToolRecord(data) || !point)
        return;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // At 32 bits each pencil stroke starts with a fresh blank stroke layer.
        if (Is32BitFormat(data)) {
            DeleteImageLayer(&data->m_strokeLayer);
            data->m_strokeLayer = CreateBlankLike(data->m_format);
        }
        PencilPixel(window, point);
        NotifyParent(window, XIMN_PIXELSCHANGED);
        // The button flag is set after the first pixel, and only when the canvas data survived.
        if ((data = GetImageControlData(window)) != nullptr)
            data->m_buttonDown = 1;
        break;
    case WM_MOUSEMOVE:
        if (!data->m_buttonDown)
            break;
        PencilLine(window, point);
        NotifyParent(window, XIMN_PIXELSCHANGED);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (!data->m_buttonDown)
            break;
        data->m_buttonDown = 0;
        // One undo snapshot for the whole pencil stroke.
        PushUndoSnapshot(window);
        break;
    default:
        break;
    }
}

void BrushToolMouse(HWND window, UINT message, POINT* point, UINT keys) {
    BrushStrokeMouse(window, message, point, keys, false);
}

void EraserToolMouse(HWND window, UINT message, POINT* point, UINT keys) {
    BrushStrokeMouse(window, message, point, keys, true);
}

void ColorReplacerToolMouse(HWND window, UINT message, POINT* point, UINT keys) {
    CXImageControlData* data = GetImageControlData(window);
    // Both brushes are needed, since each replacement uses one to find and the other to put.
    if (!HasToolRecord(data) || !point || !data->Item()->m_foreBrush || !data->Item()->m_backBrush)
        return;
    const POINT p = PixelOf(data, point);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // The preview's pixels stay as they are.
        EndHover(window, data, false);
        ReplaceUnderBrush(window, message == WM_RBUTTONDOWN, &p, false, true);
        // The canvas data can go away during the replacement; then the press sets no flags.
        if ((data = GetImageControlData(window)) == nullptr)
            break;
        data->m_buttonDown = 1;
        data->m_modified = 1;
        data->m_planesDirty = 1;
        NotifyParent(window, XIMN_PIXELSCHANGED);
        break;
    case WM_MOUSEMOVE:
        // During a drag only exactly the right button reverses the replacement.
        if (data->m_buttonDown)
            ReplaceUnderBrush(window, keys == MK_RBUTTON, &p, true, true);
        else
            ShowReplacerHover(window, data, p, false);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (!data->m_buttonDown)
            break;
        data->m_buttonDown = 0;
        PushUndoSnapshot(window);
        // After the release the preview is shown again at the release point and repainted at once.
        if ((data = GetImageControlData(window)) != nullptr)
            ShowReplacerHover(window, data, p, true);
        break;
    default:
        break;
    }
}
