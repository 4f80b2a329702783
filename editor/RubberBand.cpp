// A rubber band that previews shapes with XOR pens on the window and then draws them into the image plane,
// reading the shown pixel under a point, gradient colour lists, and a few plane conversions.
#include "editor/CanvasOps.h"
#include "editor/ImageControlData.h"
#include "editor/ToolSupport.h"
#include "image/DibLayout.h"
#include "image/ExactDraw.h"
#include "image/GdiHolders.h"
#include "image/Helpers.h"

namespace {

int ZoomOf(const CXImageControlData* data) { return data->Item()->m_zoom > 0 ? data->Item()->m_zoom : 1; }

// The rectangle between two snapped client points, grown by one zoomed pixel so that the far pixel is in.
RECT ZoomedSpan(POINT a, POINT b, int zoom) {
    // With zoom 8, the points (8, 8) and (16, 24) give 8, 8, 24, 32, so both zoomed pixels fall
    // inside GDI's exclusive right and bottom edges.
    NormalizePointPair(&a, &b);
    return RECT{a.x, a.y, b.x + zoom, b.y + zoom};
}

// The image pixels from the press to the current point, both included.
RECT PixelSpan(const CXImageControlData* data) {
    // Client points become image pixels by integer division. A press at (13, 5) and a current
    // point at (30, 20) with zoom 8 give pixels (1, 0) and (3, 2), so the span is 1, 0, 4, 3:
    // three pixels each way.
    const int zoom = ZoomOf(data);
    POINT a{data->m_downPoint.x / zoom, data->m_downPoint.y / zoom};
    POINT b{data->m_currentPoint.x / zoom, data->m_currentPoint.y / zoom};
    NormalizePointPair(&a, &b);
    return RECT{a.x, a.y, b.x + 1, b.y + 1};
}

enum class Shape { kRectangle, kEllipse, kLine };

// Drawing the same shape twice in an inverting mode restores the screen, so each later call first
// erases the shape at the previous point and then draws it at the current one. Rectangles mix in
// the marquee pen selected by BeginRubberBand through R2_NOTXORPEN. Ellipses and lines invert the
// screen under the pen, whatever its colour. It needs a rubber band DC held.
void XorRubberShape(HWND window, bool first, Shape shape) {
    const CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->Item() || !data->m_rubberHeld || !data->m_rubberDc)
        return;
    const HDC dc = data->m_rubberDc;
    const int zoom = ZoomOf(data);
    const int saved = SaveDC(dc);
    SetROP2(dc, shape == Shape::kRectangle ? R2_NOTXORPEN : R2_NOT);
    const auto draw = [&](POINT to) {
        // Lines join the two client points as they are, without the growth by one zoomed pixel
        // that rectangles and ellipses get.
        if (shape == Shape::kLine) {
            MoveToEx(dc, data->m_downPoint.x, data->m_downPoint.y, nullptr);
            LineTo(dc, to.x, to.y);
            return;
        }
        const RECT r = ZoomedSpan(data->m_downPoint, to, zoom);
        if (shape == Shape::kRectangle)
            Rectangle(dc, r.left, r.top, r.right, r.bottom);
        else
            Ellipse(dc, r.left, r.top, r.right, r.bottom);
    };
    // On the first call nothing has been drawn yet, and an erase would leave a stray inverted
    // shape on the window.
    if (!first)
        draw(data->m_previousPoint);
    draw(data->m_currentPoint);
    RestoreDC(dc, saved);
}

bool CanDrawIntoPlane(const CXImageControlData* data) {
    return data && data->Item() && data->m_format && data->m_imagePlane.Held() && data->m_strokeBrush;
}

// Marks the planes changed and asks for a repaint of the whole window without erasing; no undo
// snapshot is taken here.
void FinishPlaneDrawing(HWND window, CXImageControlData* data) {
    data->m_modified = 1;
    data->m_planesDirty = 1;
    InvalidateRect(window, nullptr, FALSE);
}

// Draws the span's rectangle or ellipse: filled with the stroke colour and no pen, or outlined by a
// one-pixel pen of it.
void CommitRubberShape(HWND window, bool filled, Shape shape) {
    // The preview's window DC is given back first; when a shape is drawn, the repaint that
    // FinishPlaneDrawing asks for covers the XOR preview.
    EndRubberBand(window);
    CXImageControlData* data = GetImageControlData(window);
    if (!CanDrawIntoPlane(data))
        return;
    const HDC dc = data->m_imagePlane.dc;
    // PixelSpan's right and bottom are one past the far pixel, which matches the exclusive edges
    // of FillRect, Rectangle and Ellipse.
    const RECT r = PixelSpan(data);
    const COLORREF color = data->m_strokeBrush->GetColor();
    GdiObject<HPEN> pen(filled ? nullptr : CreatePen(PS_SOLID, 1, color));
    GdiObject<HBRUSH> brush(filled ? CreateSolidBrush(color) : nullptr);
    if (filled ? !brush : !pen)
        return;
    if (filled && shape == Shape::kRectangle) {
        FillRect(dc, &r, brush.get());
    } else {
        SelectGuard selectPen(dc, filled ? GetStockObject(NULL_PEN) : pen.get());
        SelectGuard selectBrush(dc, filled ? brush.get() : GetStockObject(NULL_BRUSH));
        if (shape == Shape::kRectangle)
            Rectangle(dc, r.left, r.top, r.right, r.bottom);
        else
            Ellipse(dc, r.left, r.top, r.right, r.bottom);
    }
    FinishPlaneDrawing(window, data);
}

} // namespace

// Reads the window, so the result is the displayed colour, such as the screen colour for a
// transparent pixel. The point goes to the top left of its zoomed pixel: (13, 21) at zoom 8 reads
// (8, 16). GetPixel may give CLR_INVALID outside the clip, and the call still returns true.
bool GetScreenPixelAtPoint(HWND window, POINT point, COLORREF* color) {
    const CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->Item() || !color)
        return false;
    const int zoom = ZoomOf(data);
    const HDC dc = GetDC(window);
    if (!dc)
        return false;
    *color = GetPixel(dc, point.x / zoom * zoom, point.y / zoom * zoom);
    ReleaseDC(window, dc);
    return true;
}

void BeginRubberBand(HWND window) {
    // Only one window DC is held at a time: any earlier band is ended first.
    EndRubberBand(window);
    CXImageControlData* data = GetImageControlData(window);
    if (!data)
        return;
    const HDC dc = GetDC(window);
    if (!dc)
        return;
    // The marquee pen and the hollow brush stay selected in the held DC, so XorRubberShape draws
    // outlines with them until EndRubberBand.
    if (data->m_marqueePen)
        SelectObject(dc, data->m_marqueePen);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    data->m_rubberDc = dc;
    data->m_rubberHeld = 1;
}

void EndRubberBand(HWND window) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->m_rubberHeld)
        return;
    if (data->m_rubberDc) {
        // The window DC goes back with the stock objects in it: the marquee pen belongs to the record.
        SelectObject(data->m_rubberDc, GetStockObject(BLACK_PEN));
        SelectObject(data->m_rubberDc, GetStockObject(WHITE_BRUSH));
        ReleaseDC(window, data->m_rubberDc);
    }
    data->m_rubberDc = nullptr;
    data->m_rubberHeld = 0;
}

void XorRectangleRubberBand(HWND window, bool first) { XorRubberShape(window, first, Shape::kRectangle); }
void XorEllipseRubberBand(HWND window, bool first) { XorRubberShape(window, first, Shape::kEllipse); }
void XorLineRubberBand(HWND window, bool first) { XorRubberShape(window, first, Shape::kLine); }

void CommitRubberRectangle(HWND window, bool filled) { CommitRubberShape(window, filled, Shape::kRectangle); }
void CommitRubberEllipse(HWND window, bool filled) { CommitRubberShape(window, filled, Shape::kEllipse); }

// Fills an ellipse with a gradient from the fore to the back brush colour, one line at a time: top
// to bottom when vertical, left to right otherwise. A monochrome plane of the span's box holds the
// ellipse in white, and each line is filled from its first to its last white pixel.
void CommitRubberGradientEllipse(HWND window, bool vertical) {
    EndRubberBand(window);
    CXImageControlData* data = GetImageControlData(window);
    if (!CanDrawIntoPlane(data) || !data->Item()->m_foreBrush || !data->Item()->m_backBrush)
        return;
    const RECT r = PixelSpan(data);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // The ellipse's own pixels: white in a monochrome plane of its box.
    const CBrushSpec black(RGB(0, 0, 0), BS_SOLID, 0);
    CDcPair mask;
    if (!CreateMaskDC(&mask.dc, &mask.old, data->m_imagePlane.dc, width, height, &black, false, 0, 0))
        return;
    {
        SelectGuard pen(mask.dc, GetStockObject(WHITE_PEN));
        SelectGuard brush(mask.dc, GetStockObject(WHITE_BRUSH));
        Ellipse(mask.dc, 0, 0, width, height);
    }
    // In a vertical gradient each row takes one colour, so there are as many colours as rows, and
    // each row is as long as the box is wide.
    const int lines = vertical ? height : width;
    const int length = vertical ? width : height;
    std::vector<COLORREF> colors;
    BuildGradientColorList(lines, data->Item()->m_foreBrush->GetColor(), data->Item()->m_backBrush->GetColor(),
                           data->m_palette, &colors);
    for (int i = 0; i < lines && i < static_cast<int>(colors.size()); ++i) {
        int from = -1;
        int to = -1;
        for (int j = 0; j < length; ++j) {
            const COLORREF shown = vertical ? GetPixel(mask.dc, j, i) : GetPixel(mask.dc, i, j);
            if (shown != RGB(255, 255, 255))
                continue;
            if (from < 0)
                from = j;
            to = j;
        }
        // A line that misses the ellipse, with from still -1, is left as it is.
        if (from < 0)
            continue;
        GdiObject<HBRUSH> brush(CreateSolidBrush(colors[static_cast<size_t>(i)]));
        // If a brush cannot be made, the remaining lines stay unfilled, but the planes are still
        // marked changed.
        if (!brush)
            break;
        const RECT line = vertical ? RECT{r.left + from, r.top + i, r.left + to + 1, r.top + i + 1}
                                   : RECT{r.left + i, r.top + from, r.left + i + 1, r.top + to + 1};
        FillRect(data->m_imagePlane.dc, &line, brush.get());
    }
    mask.Delete();
    FinishPlaneDrawing(window, data);
}

// Interpolates each channel linearly with truncating division, and appends without clearing the
// list. Red from 0 to 255 over 4 colours gives 0, 85, 170, 255, and a count of 1 gives only from.
// With a palette each colour becomes its nearest palette entry, so the fills land on the palette's
// colours.
void BuildGradientColorList(int count, COLORREF from, COLORREF to, HPALETTE palette, std::vector<COLORREF>* list) {
    if (!list || count <= 0)
        return;
    const auto channel = [count](int a, int b, int i) { return count == 1 ? a : a + (b - a) * i / (count - 1); };
    for (int i = 0; i < count; ++i) {
        COLORREF color = RGB(channel(GetRValue(from), GetRValue(to), i), channel(GetGValue(from), GetGValue(to), i),
                             channel(GetBValue(from), GetBValue(to), i));
        if (palette) {
            const UINT index = GetNearestPaletteIndex(palette, color);
            PALETTEENTRY entry;
            if (index != CLR_INVALID && GetPaletteEntries(palette, index, 1, &entry) == 1)
                color = RGB(entry.peRed, entry.peGreen, entry.peBlue);
        }
        list->push_back(color);
    }
}

void CommitRubberLine(HWND window) {
    EndRubberBand(window);
    CXImageControlData* data = GetImageControlData(window);
    if (!CanDrawIntoPlane(data))
        return;
    const int zoom = ZoomOf(data);
    const HDC dc = data->m_imagePlane.dc;
    GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, data->m_strokeBrush->GetColor()));
    if (!pen)
        return;
    {
        SelectGuard select(dc, pen.get());
        // The line runs between the press pixel and the current pixel, in image coordinates.
        MoveToEx(dc, data->m_downPoint.x / zoom, data->m_downPoint.y / zoom, nullptr);
        LineTo(dc, data->m_currentPoint.x / zoom, data->m_currentPoint.y / zoom);
    }
    // The line leaves its end pixel out.
    POINT end = data->m_currentPoint;
    PencilPixel(window, &end);
    // The record is fetched again after PencilPixel, and the planes are marked changed only if the
    // window still has one.
    if ((data = GetImageControlData(window)) != nullptr)
        FinishPlaneDrawing(window, data);
}

const LOGBRUSH* GetScreenColorLogBrush(HWND window) {
    const CXImageControlData* data = GetImageControlData(window);
    const CBrushSpec* brush = data && data->Item() ? data->Item()->GetCurrentBrush() : nullptr;
    return brush ? brush->GetLogBrush() : nullptr;
}

// Releases any planes, then makes a white image plane of the format's size. Icons and cursors also
// get a black mask plane, which marks every pixel opaque. A failure leaves no new plane held.
bool CreateBlankImagePlanes(HWND window) {
    ReleaseImagePlanes(window);
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->m_format || data->m_format->m_width <= 0 || data->m_format->m_height <= 0)
        return false;
    const int width = data->m_format->m_width;
    const int height = data->m_format->m_height;
    ScreenDcHolder screen;
    const CBrushSpec white(RGB(255, 255, 255), BS_SOLID, 0);
    const CBrushSpec black(RGB(0, 0, 0), BS_SOLID, 0);
    data->m_planesOwned = 1;
    if (!CreateTrueColorDC(&data->m_imagePlane.dc, &data->m_imagePlane.old, screen.get(), width, height, &white, false,
                           0, 0))
        return false;
    if (!HasMaskPlane(data))
        return true;
    if (CreateMaskDC(&data->m_maskPlane.dc, &data->m_maskPlane.old, screen.get(), width, height, &black, false, 0, 0))
        return true;
    data->m_imagePlane.Delete();
    return false;
}

// Under a white mask pixel, a black destination pixel becomes the brush colour and a white one its
// inverse. Under a black mask pixel the destination stays, since XOR with black changes nothing.
bool FillPatternThroughMask(HDC dc, int width, int height, HDC mask, HBRUSH brush) {
    if (!dc || !mask || !brush || width <= 0 || height <= 0)
        return false;
    CDcPair pattern;
    if (!CreateMemoryDC(&pattern.dc, &pattern.old, dc, width, height, nullptr, false, 0, 0))
        return false;
    {
        SelectGuard select(pattern.dc, brush);
        PatBlt(pattern.dc, 0, 0, width, height, PATCOPY);
    }
    // White mask pixels keep the pattern, black ones clear it; then the rest is XOR-ed in.
    SetBkColor(pattern.dc, RGB(255, 255, 255));
    SetTextColor(pattern.dc, RGB(0, 0, 0));
    BitBlt(pattern.dc, 0, 0, width, height, mask, 0, 0, SRCAND);
    const bool done = BitBlt(dc, 0, 0, width, height, pattern.dc, 0, 0, SRCINVERT) != FALSE;
    pattern.Delete();
    return done;
}

bool XorMonochromeInColor(HDC dc, int width, int height, HDC mono, HBRUSH brush) {
    return FillPatternThroughMask(dc, width, height, mono, brush);
}

// Pixels that are not exactly white, such as RGB(254, 255, 255), turn black. The DC's own
// background and text colours are put back afterwards.
bool ReduceDcToMonochrome(HDC dc, int width, int height) {
    if (!dc || width <= 0 || height <= 0)
        return false;
    CDcPair mono;
    if (!CreateMaskDC(&mono.dc, &mono.old, dc, width, height, nullptr, false, 0, 0))
        return false;
    // Pixels of the background colour (white) become white, all others black, and so they come back.
    const COLORREF background = SetBkColor(dc, RGB(255, 255, 255));
    const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
    BitBlt(mono.dc, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    const bool done = BitBlt(dc, 0, 0, width, height, mono.dc, 0, 0, SRCCOPY) != FALSE;
    SetBkColor(dc, background);
    SetTextColor(dc, text);
    mono.Delete();
    return done;
}

// Copies the DC's pixels into a 32-bit DIB section of the same size and back, so they end as that
// copy holds them. If the section cannot be made, the DC is deleted directly, since deep holds no
// bitmap of its own yet.
bool PassDcThrough32Bit(HDC dc, int width, int height) {
    if (!dc || width <= 0 || height <= 0)
        return false;
    CDcPair deep;
    deep.dc = CreateCompatibleDC(dc);
    if (!deep.dc)
        return false;
    BITMAPINFO info{};
    info.bmiHeader = PlainDibHeader(width, height, 32);
    void* bits = nullptr;
    const HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section) {
        DeleteDC(deep.dc);
        return false;
    }
    deep.old = SelectObject(deep.dc, section);
    BitBlt(deep.dc, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    const bool done = BitBlt(dc, 0, 0, width, height, deep.dc, 0, 0, SRCCOPY) != FALSE;
    deep.Delete();
    return done;
}
