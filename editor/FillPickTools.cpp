// One-click tools of the canvas: the flood fill, the colour picker and the cursor's hot-spot tool.
#include "editor/FillPickTools.h"

#include "editor/CanvasOps.h"
#include "editor/ToolSupport.h"
#include "image/ColorReduction.h"
#include "image/DcFormats.h"
#include "image/DisplayCopy.h"
#include "image/FloodFill.h"
#include "image/GdiHolders.h"
#include "image/WaitCursor.h"

#include <memory>

namespace {

using FormatHolder = std::unique_ptr<CImageFormat>;

// A zoom of 0 or below counts as 1, so PixelOf never divides by zero.
int ZoomOf(const CXImageControlData* data) { return data->Item()->m_zoom > 0 ? data->Item()->m_zoom : 1; }

// Example: at zoom 9, client point (40, 17) gives pixel (4, 1) by integer division.
POINT PixelOf(const CXImageControlData* data, const POINT* client) {
    const int zoom = ZoomOf(data);
    return POINT{client->x / zoom, client->y / zoom};
}

bool InsideImage(const CImageFormat* format, POINT p) {
    return p.x >= 0 && p.y >= 0 && p.x < format->m_width && p.y < format->m_height;
}

// The current format with the pending edits written, as a new 32-bit copy.
CImageFormat* Committed32BitCopy(HWND window) {
    // The canvas keeps the format it returns. Only the duplicate is converted, and the holder
    // frees the duplicate if conversion fails.
    const auto* format = reinterpret_cast<const CImageFormat*>(SendMessageA(window, XIM_GETIMAGE, 1, 0));
    if (!format)
        return nullptr;
    FormatHolder copy(DuplicateImageFormat(format));
    if (!copy || !ConvertTo32Bit(copy.get()))
        return nullptr;
    return copy.release();
}

// The fill on a 32-bit copy of an image below 32 bits, whose planes are then rebuilt from it.
void FillBelow32(HWND window, POINT p, const CBrushSpec& stroke, bool transparent) {
    FormatHolder copy(Committed32BitCopy(window));
    CXImageControlData* data = GetImageControlData(window);
    if (!copy || !data)
        return;
    // The mask test is read before filling, so the planes are rebuilt with the same layout they
    // had.
    const bool withMask = HasMaskPlane(data);
    FormatHolder layer(CreateBlankLike(copy.get()));
    if (!layer)
        return;
    // Stroke kinds 1 and 2 fill transparently. Any other kind fills opaquely with the stroke
    // colour at full alpha, unlike the 32-bit path, which uses the brush's opacity.
    const bool filled = transparent
                            ? FloodFillTransparent(copy.get(), p.x, p.y, layer.get(), stroke.m_kind == 1)
                            : FloodFillOpaque(copy.get(), p.x, p.y, ColorToBgra(stroke.GetColor(), 255), layer.get());
    if (!filled)
        return;
    // Icons and cursors: the mask follows the alpha, so a transparent fill shows through.
    if (withMask && (!EnsureAndMask(copy.get()) || !UpdateAndMaskFromAlpha(copy.get())))
        return;
    // The planes are rebuilt from the filled copy; the holders free the copy and the layer when
    // the function returns.
    LoadImageIntoDCs(window, copy.get(), nullptr, &data->m_imagePlane, &data->m_maskPlane, withMask, false, false,
                     false);
}

// Whether a colour lies nearer the screen colour than its inverse.
bool NearerScreenColor(COLORREF color, COLORREF screen) {
    // A two-entry palette of the screen colour (index 0) and its inverse (index 1) lets GDI pick
    // the nearer one. If the palette cannot be made, the colour counts as nearer the screen
    // colour.
    struct {
        WORD version = 0x300;
        WORD count = 2;
        PALETTEENTRY entries[2];
    } table;
    const COLORREF inverse = GetInverseColor(screen);
    table.entries[0] = PALETTEENTRY{GetRValue(screen), GetGValue(screen), GetBValue(screen), 0};
    table.entries[1] = PALETTEENTRY{GetRValue(inverse), GetGValue(inverse), GetBValue(inverse), 0};
    GdiObject<HPALETTE> palette(CreatePalette(reinterpret_cast<const LOGPALETTE*>(&table)));
    if (!palette)
        return true;
    return GetNearestPaletteIndex(palette.get(), color) == 0;
}

// Snaps a colour to its nearest palette entry. Without a palette, or if the lookup fails, the
// colour comes back unchanged.
COLORREF NearestPaletteColor(HPALETTE palette, COLORREF color) {
    if (!palette)
        return color;
    const UINT index = GetNearestPaletteIndex(palette, color);
    PALETTEENTRY entry{};
    if (index == CLR_INVALID || GetPaletteEntries(palette, index, 1, &entry) != 1)
        return color;
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

} // namespace

void FloodFillAt(HWND window, const POINT* point) {
    CXImageControlData* data = GetImageControlData(window);
    // Nothing happens without a record, point, format, held image plane or stroke brush. A point
    // outside the image is ignored too.
    if (!data || !point || !data->m_format || !data->m_imagePlane.Held() || !data->m_strokeBrush ||
        !data->m_strokeBrush->GetLogBrush())
        return;
    const POINT p = PixelOf(data, point);
    if (!InsideImage(data->m_format, p))
        return;
    // The brush is copied: the commit below may run tool code that changes the stroke brush.
    const CBrushSpec stroke(*data->m_strokeBrush);
    const bool transparent = stroke.m_kind == 1 || stroke.m_kind == 2;
    {
        WaitCursor wait;
        // At 32 bits a fresh blank stroke layer is made and the fill is drawn straight into the
        // image plane and the composited view over the screen colour. If the layer cannot be made,
        // no fill is drawn.
        if (Is32BitFormat(data)) {
            DeleteImageLayer(&data->m_strokeLayer);
            data->m_strokeLayer = CreateBlankLike(data->m_format);
            const COLORREF screen = GetImageControlScreenColor(data);
            if (data->m_strokeLayer) {
                if (transparent)
                    FloodFillTransparentAndShow(data->m_imagePlane.dc, &data->m_composited, data->m_format, p.x, p.y,
                                                screen, data->m_strokeLayer, stroke.m_kind == 1);
                else
                    FloodFillOpaqueAndShow(data->m_imagePlane.dc, &data->m_composited, data->m_format, p.x, p.y,
                                           ColorToBgra(stroke.GetColor(), stroke.m_opacity), screen,
                                           data->m_strokeLayer);
            }
        } else {
            FillBelow32(window, p, stroke, transparent);
        }
    }
    // The record is looked up again after the fill. Then the canvas is marked changed, repainted
    // and given one undo step.
    if ((data = GetImageControlData(window)) == nullptr)
        return;
    data->m_modified = 1;
    data->m_planesDirty = 1;
    InvalidateRect(window, nullptr, FALSE);
    PushUndoSnapshot(window);
}

// Both buttons fill with the same stroke brush. The parent is told after every press, as
// FloodFillAt returns no result.
void FillToolMouse(HWND window, UINT message, POINT* point, UINT /*keys*/) {
    if (message != WM_LBUTTONDOWN && message != WM_RBUTTONDOWN)
        return;
    FloodFillAt(window, point);
    NotifyParent(window, XIMN_PIXELSCHANGED);
}

void PickColorAt(HWND window, const POINT* point, bool foreground) {
    CXImageControlData* data = GetImageControlData(window);
    CXImageItem* item = data ? data->Item() : nullptr;
    if (!data || !point || !item->m_foreBrush || !item->m_backBrush || !data->m_strokeBrush || !data->m_format)
        return;
    const POINT p = PixelOf(data, point);
    if (!InsideImage(data->m_format, p))
        return;
    // At 24 bits and above the pixel is read as 32-bit BGRA. Below that it is read from the image
    // plane DC, with the mask deciding transparency.
    const int bits = GetCurrentBitCount(data);
    COLORREF color = 0;
    int kind = 0;
    int opacity = -1; // unchanged
    if (bits >= 24) {
        uint32_t pixel = 0;
        if (bits == 32) {
            pixel = GetPixel32(data->m_format, p.x, p.y);
        } else {
            FormatHolder copy(Committed32BitCopy(window));
            if (!copy || (data = GetImageControlData(window)) == nullptr)
                return;
            pixel = GetPixel32(copy.get(), p.x, p.y);
        }
        const BYTE alpha = static_cast<BYTE>(pixel >> 24);
        color = BgraToColorref(pixel);
        opacity = alpha;
        // Example: a 24-bit pixel with alpha 0 that equals GetTransparentPixel gives kind 1, and
        // any other alpha-0 pixel gives kind 2. At 32 bits only alpha 0 gives kind 1.
        if (bits == 32)
            kind = alpha == 0 ? 1 : 0;
        else
            kind = alpha != 0 ? 0 : pixel == GetTransparentPixel() ? 1 : 2;
    } else {
        if (!data->m_imagePlane.Held())
            return;
        color = GetPixel(data->m_imagePlane.dc, p.x, p.y);
        // A pixel under a non-black mask gets kind 1 when its colour is nearer the screen colour,
        // else kind 2. Only opaque pixels at 8 bits or fewer are snapped to the palette.
        if (HasMaskPlane(data) && data->m_maskPlane.Held() && GetPixel(data->m_maskPlane.dc, p.x, p.y) != RGB(0, 0, 0))
            kind = NearerScreenColor(color, GetImageControlScreenColor(data)) ? 1 : 2;
        if (kind == 0 && bits <= 8)
            color = NearestPaletteColor(data->m_palette, color);
    }
    // Opacity changes only on the 24-bit-and-above path. The stroke brush then becomes a copy of
    // the picked brush, so the next stroke uses it.
    CBrushSpec* target = foreground ? item->m_foreBrush : item->m_backBrush;
    target->SetLogBrush(color, BS_SOLID, 0);
    target->m_kind = kind;
    if (opacity >= 0)
        target->m_opacity = static_cast<BYTE>(opacity);
    *data->m_strokeBrush = *target;
    NotifyParent(window, foreground ? XIMN_FOREPICKED : XIMN_BACKPICKED);
}

void PickColorToolMouse(HWND window, UINT message, POINT* point, UINT keys) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !point)
        return;
    // A press picks and starts a drag. While dragging, the left-button state chooses foreground or
    // background. Releasing ends the momentary tool only after a press seen here.
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        PickColorAt(window, point, message == WM_LBUTTONDOWN);
        if ((data = GetImageControlData(window)) != nullptr)
            data->m_buttonDown = 1;
        break;
    case WM_MOUSEMOVE:
        if (data->m_buttonDown)
            PickColorAt(window, point, (keys & MK_LBUTTON) != 0);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (!data->m_buttonDown)
            break;
        data->m_buttonDown = 0;
        EndMomentaryTool(window);
        break;
    default:
        break;
    }
}

void HotSpotToolMouse(HWND window, UINT message, POINT* point, UINT /*keys*/) {
    if (message != WM_LBUTTONUP && message != WM_RBUTTONUP)
        return;
    // Acts on button release only. The pixel starts at (-1, -1), so an unanswered cursor-pixel
    // query counts as outside the image.
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->m_format)
        return;
    POINT pixel{-1, -1};
    SendMessageA(window, XIM_GETCURSORPIXEL, 0, reinterpret_cast<LPARAM>(&pixel));
    if ((data = GetImageControlData(window)) == nullptr || !data->m_format)
        return;
    if (!InsideImage(data->m_format, pixel)) {
        // A click without a move before it has no cursor pixel yet: the released point is the pixel.
        if (!point)
            return;
        int x = point->x;
        int y = point->y;
        if (!SnapPointToPixel(window, &x, &y))
            return;
        // Example: at zoom 9 a snapped point x of 45 gives pixel x 5.
        pixel = POINT{x / ZoomOf(data), y / ZoomOf(data)};
    }
    // The hot spot is stored as 16-bit values.
    data->m_format->m_hotSpotX = static_cast<int16_t>(pixel.x);
    data->m_format->m_hotSpotY = static_cast<int16_t>(pixel.y);
    NotifyParent(window, XIMN_HOTSPOTCHANGED);
    if ((data = GetImageControlData(window)) == nullptr)
        return;
    // The record is looked up again after notifying the parent, and the canvas is marked changed
    // before the momentary tool ends.
    data->m_modified = 1;
    data->m_planesDirty = 1;
    EndMomentaryTool(window);
}
