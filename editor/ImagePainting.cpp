// Painting of the canvas: the image plane stretched into its rectangle, or enlarged by the zoom with an
// optional pixel grid; the zoom and the visible part of the window.
#include "controls/ContainerLayout.h"
#include "editor/CanvasOps.h"
#include "editor/ImageControlData.h"
#include "editor/ToolSupport.h"
#include "image/ExactDraw.h"
#include "image/GdiHolders.h"
#include "image/Helpers.h"

namespace {

// Offset of a length inside a room, 0 when it does not fit.
int CentredOffset(int room, int length) {
    // Integer halving: a room of 100 and a length of 40 give 30. A length wider than the room, or
    // only one pixel narrower, gives 0, so the image then starts at the room's edge.
    const int offset = (room - length) / 2;
    return offset < 1 ? 0 : offset;
}

// Client coordinate to the image pixel it lies in or just after (v - 1) / z.
int ToImagePixel(int v, int zoom) { return v > 0 ? (v - 1) / zoom : 0; }

int Clamp(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

// Draws a one-pixel line on the last column and the last row of each enlarged pixel. With zoom 8
// the lines fall at 7, 15, 23 and so on, so every pixel keeps zoom - 1 columns of its own colour.
void DrawGrid(HDC dc, const CBrushSpec* description, int width, int height, int zoom) {
    HBRUSH brush = nullptr;
    GdiObject<HBRUSH> made;
    // A log brush in the description is made into a new brush, which made frees on return. A
    // shared brush is borrowed and not freed. With neither, the stock gray brush draws the grid.
    if (description && description->GetLogBrush()) {
        made.reset(CreateBrushIndirect(description->GetLogBrush()));
        brush = made.get();
    } else if (description && description->GetSharedBrush()) {
        brush = description->GetSharedBrush();
    }
    if (!brush)
        brush = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    SelectGuard select(dc, brush);
    for (int x = zoom - 1; x < width; x += zoom)
        PatBlt(dc, x, 0, 1, height, PATCOPY);
    for (int y = zoom - 1; y < height; y += zoom)
        PatBlt(dc, 0, y, width, 1, PATCOPY);
}

// Enlarges only the image pixels under the region's bounding box, not the whole plane, and copies
// them to where they lie on the zoomed canvas.
void PaintZoomed(HDC dc, const CXImageControlData* data, HRGN drawn) {
    const CImageFormat* format = data->m_format;
    const CXImageItem* item = data->Item();
    const int zoom = item->m_zoom > 0 ? item->m_zoom : 1;
    RECT box;
    if (GetRgnBox(drawn, &box) == NULLREGION || IsRectEmpty(&box))
        return;
    // The block of image pixels the region touches, enlarged in a memory DC of the visible size.
    const int firstX = Clamp(ToImagePixel(box.left, zoom), 0, format->m_width - 1);
    const int firstY = Clamp(ToImagePixel(box.top, zoom), 0, format->m_height - 1);
    // The exclusive right and bottom edges also go through (v - 1) / z, so they name the last
    // pixel touched. With zoom 4 and a box from x 10 to 30, firstX is 2, lastX is 7 and the block
    // is 24 pixels wide, drawn at x 8. Clamping from firstX keeps the block at least one pixel
    // wide.
    const int lastX = Clamp(ToImagePixel(box.right, zoom), firstX, format->m_width - 1);
    const int lastY = Clamp(ToImagePixel(box.bottom, zoom), firstY, format->m_height - 1);
    const int blockWidth = (lastX - firstX + 1) * zoom;
    const int blockHeight = (lastY - firstY + 1) * zoom;
    CDcPair block;
    if (!CreateMemoryDC(&block.dc, &block.old, data->m_imagePlane.dc, blockWidth, blockHeight, nullptr, false, 0,
                        0))
        return;
    // COLORONCOLOR copies whole pixels without blending, so each image pixel becomes a solid
    // zoom-by-zoom square of its exact colour.
    const int oldMode = SetStretchBltMode(block.dc, COLORONCOLOR);
    StretchBlt(block.dc, 0, 0, blockWidth, blockHeight, data->m_imagePlane.dc, firstX, firstY, lastX - firstX + 1,
               lastY - firstY + 1, SRCCOPY);
    SetStretchBltMode(block.dc, oldMode);
    // The grid starts at zoom 4; at zoom 2 a line would take half of every pixel.
    if (item->m_grid && zoom > 3)
        DrawGrid(block.dc, item->m_gridBrush, blockWidth, blockHeight, zoom);
    // The caller's clip, the background, grows by the drawn region so that the block can land; the
    // caller's RestoreDC takes the clip back.
    ExtSelectClipRgn(dc, drawn, RGN_OR);
    BitBlt(dc, zoom * firstX, zoom * firstY, blockWidth, blockHeight, block.dc, 0, 0, SRCCOPY);
    block.Delete();
}

} // namespace

// Mode 0 stretches the image over the room inside the border, and modes 1 and 2 stretch one side
// only. Mode 3 shows the natural size cut down to the room, and mode 4 shows zoom times the
// natural size. Any other mode gives false, and the painter then paints only the control item.
bool GetImageControlImageRect(HWND window, RECT* out) {
    const CXImageControlData* data = GetImageControlData(window);
    RECT client;
    if (!data || !out || !data->m_format || !GetClientRect(window, &client))
        return false;
    const CXImageItem* item = data->Item();
    const int border = item->m_borderWidth;
    RECT inner = client;
    InflateRect(&inner, -border, -border);
    const int roomWidth = inner.right - inner.left;
    const int roomHeight = inner.bottom - inner.top;
    const int w = data->m_format->m_width;
    const int h = data->m_format->m_height;
    int width;
    int height;
    switch (item->m_fitMode) {
    case 0: width = roomWidth; height = roomHeight; break;
    case 1: width = roomWidth; height = h; break;
    case 2: width = w; height = roomHeight; break;
    case 3:
        width = w > roomWidth ? roomWidth : w;
        height = h > roomHeight ? roomHeight : h;
        break;
    case 4:
        width = item->m_zoom * w;
        height = item->m_zoom * h;
        break;
    default: return false;
    }
    // A 32 x 32 image in mode 3, in a room of 200 x 100, lands at offset 84, 34. A zoomed image
    // larger than the room starts at the room's top left.
    const int left = inner.left + CentredOffset(roomWidth, width);
    const int top = inner.top + CentredOffset(roomHeight, height);
    SetRect(out, left, top, left + width, top + height);
    return true;
}

bool GetImageControlVisibleRect(HWND window, RECT* out) {
    if (!out)
        return false;
    if (GetVisibleClientRect(window, out))
        return true;
    return GetClientRect(window, out) != FALSE;
}

// Paints under two separate clips, so neither layer overpaints the other. The control item goes on
// the visible client area outside the image rectangle, and the image on the visible part inside
// it.
void PaintImageControl(HWND window, HDC dc) {
    const CXImageControlData* data = GetImageControlData(window);
    RECT client;
    if (!data || !dc || !GetClientRect(window, &client))
        return;
    const int saved = SaveDC(dc);
    RECT imageRect{0, 0, 0, 0};
    if (!data->m_imagePlane.Held() || !data->m_format || !GetImageControlImageRect(window, &imageRect)) {
        GdiObject<HRGN> clip(CreateRectRgnIndirect(&client));
        SelectClipRgn(dc, clip.get());
        PaintControlItem(window, dc);
        RestoreDC(dc, saved);
        return;
    }
    RECT visible;
    GetImageControlVisibleRect(window, &visible);
    GdiObject<HRGN> clientRegion(CreateRectRgnIndirect(&client));
    GdiObject<HRGN> imageRegion(CreateRectRgnIndirect(&imageRect));
    GdiObject<HRGN> visibleRegion(CreateRectRgnIndirect(&visible));
    GdiObject<HRGN> background(CreateRectRgn(0, 0, 0, 0));
    // If any region could not be made, neither the background, the image nor the marquee is
    // painted.
    const bool regions = clientRegion && imageRegion && visibleRegion && background;
    if (regions) {
        CombineRgn(background.get(), clientRegion.get(), imageRegion.get(), RGN_DIFF);
        CombineRgn(background.get(), background.get(), visibleRegion.get(), RGN_AND);
        SelectClipRgn(dc, background.get());
        PaintControlItem(window, dc);
    }
    if (IsRectEmpty(&imageRect) || !regions) {
        RestoreDC(dc, saved);
        return;
    }
    GdiObject<HRGN> drawn(CreateRectRgn(0, 0, 0, 0));
    if (drawn && CombineRgn(drawn.get(), visibleRegion.get(), imageRegion.get(), RGN_AND) != NULLREGION) {
        // Zoom mode draws just the touched block; the other modes stretch the whole plane into the
        // image rectangle and let the clip cut it.
        if (data->Item()->m_fitMode == 4) {
            PaintZoomed(dc, data, drawn.get());
        } else {
            SelectClipRgn(dc, drawn.get());
            const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
            StretchBlt(dc, imageRect.left, imageRect.top, RectWidth(&imageRect), RectHeight(&imageRect),
                       data->m_imagePlane.dc, 0, 0, data->m_format->m_width, data->m_format->m_height, SRCCOPY);
            SetStretchBltMode(dc, oldMode);
        }
    }
    RestoreDC(dc, saved);
    // The marquee is drawn after RestoreDC; DrawSelectionMarquee clips to the visible part itself
    // and XORs over the freshly painted pixels.
    const int tool = GetCurrentTool(data);
    if ((tool == TOOL_SELECTION || tool == TOOL_TEXT) && data->m_toolRect)
        DrawSelectionMarquee(window, dc, data->m_toolRect, true);
}

// The zoom is limited to 1 to 255 and applies only to fit mode 4. The window keeps its size beyond
// the zoomed image: a window 140 wide showing a 32-pixel image at zoom 4 has 12 extra, so zoom 8
// makes it 268. Only the rectangle's size is used, so parent or screen coordinates both serve.
bool SetImageControlZoom(HWND window, int zoom) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || zoom <= 0 || zoom > 255 || !data->m_format || data->Item()->m_fitMode != 4)
        return false;
    CXImageItem* item = data->Item();
    const int width = data->m_format->m_width;
    const int height = data->m_format->m_height;
    RECT rect;
    if (!GetChildRectInParent(GetParent(window), window, &rect) && !GetWindowRect(window, &rect))
        return false;
    const int extraWidth = RectWidth(&rect) - item->m_zoom * width;
    const int extraHeight = RectHeight(&rect) - item->m_zoom * height;
    // The item already holds the new zoom when SetWindowPos sends its size messages.
    item->m_zoom = static_cast<BYTE>(zoom);
    SetWindowPos(window, nullptr, 0, 0, zoom * width + extraWidth, zoom * height + extraHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    NotifyParent(window, XIMN_ZOOMCHANGED);
    InvalidateRect(window, nullptr, FALSE);
    return true;
}
