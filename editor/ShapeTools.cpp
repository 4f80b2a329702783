// The rubber-band tools of the canvas: line, rectangle, round rectangle and ellipse. A press keeps a copy of
// the whole image; every move puts back what the last preview changed and draws the shape from the start
// pixel to the pointer; the release keeps the last drawing as one undo step.
#include "editor/CanvasOps.h"
#include "editor/ShapeTools.h"
#include "editor/ToolSupport.h"
#include "image/DcFormats.h"
#include "image/DisplayCopy.h"
#include "image/ExactDraw.h"
#include "image/GdiHolders.h"
#include "image/Gradients.h"
#include "image/Helpers.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

using FormatHolder = std::unique_ptr<CImageFormat>;
using PenHolder = GdiObject<HPEN>;
using BrushHolder = GdiObject<HBRUSH>;

// Styles are read from m_rectStyle, m_roundRectStyle or m_ellipseStyle by StyleOf. Both gradient
// styles fall back to kFilled unless the fore and back brushes both have m_kind 0. A style outside
// 0 to 4 makes both drawing paths return without drawing.
enum ShapeStyle { kContour = 0, kOutlined = 1, kFilled = 2, kGradientH = 3, kGradientV = 4 };

// What one drag of a shape tool remembers between its mouse events.
struct ShapeDrag {
    // The press pixel in image coordinates: the client point divided by the zoom.
    POINT start{0, 0};
    POINT lastEnd{0, 0}; // the end drawn last, for the partial restore of 32-bit images
    // Set by every mouse move of a shape drag; the release pushes an undo step only when it is
    // true. The line tool never reads it.
    bool moved = false;
};

// One per canvas; a drag lives from its press to its release.
std::map<HWND, ShapeDrag>& Drags() {
    // A function-local static, so it is built on first use. It is keyed by window, so each canvas
    // has its own drag, and the entry is erased on release.
    static std::map<HWND, ShapeDrag> drags;
    return drags;
}

// A zoom of 0 or below counts as 1, so PixelOf and the invalidation never divide or scale by zero.
int ZoomOf(const CXImageControlData* data) { return data->Item()->m_zoom > 0 ? data->Item()->m_zoom : 1; }

// Integer division truncates toward zero: at zoom 4 the client point (13, 7) gives pixel (3, 1),
// and -3 gives 0 rather than -1.
POINT PixelOf(const CXImageControlData* data, const POINT* client) {
    const int zoom = ZoomOf(data);
    return POINT{client->x / zoom, client->y / zoom};
}

// Canvas data, planes, brushes and (8 bits or fewer) a palette: what every drawing step needs.
bool CanDraw(const CXImageControlData* data) {
    // Every shape and line entry point checks this first and returns quietly when it fails.
    if (!data || !data->m_format || !data->m_imagePlane.Held() || !data->m_toolRect || !data->m_strokeBrush ||
        !data->Item()->m_foreBrush || !data->Item()->m_backBrush)
        return false;
    if (Is32BitFormat(data))
        return true;
    // Below 32 bits, a depth above 8 needs no palette; 8 bits or fewer needs m_palette.
    return GetCurrentBitCount(data) > 8 || data->m_palette != nullptr;
}

// The mask plane is used only when the format has one and its DC is actually held.
bool MaskPlaneOf(const CXImageControlData* data) { return HasMaskPlane(data) && data->m_maskPlane.Held(); }

// Right and bottom are exclusive, so the rectangle is exactly width x height pixels.
RECT WholeImage(const CXImageControlData* data) { return RECT{0, 0, data->m_format->m_width, data->m_format->m_height}; }

// The whole image as it was at the press.
void TakeBackup(CXImageControlData* data) {
    // At 32 bits three copies are saved: the DC pixels, the format's own layer and the composited
    // layer. RestoreBackup puts all three back, so they stay in step. Below 32 bits only the
    // colour plane and, when present, the mask plane are saved.
    const RECT whole = WholeImage(data);
    if (Is32BitFormat(data)) {
        CopyDcRect(&data->m_floatingColor, data->m_imagePlane.dc, &whole, nullptr);
        CopyImageLayerRect(&data->m_floatingLayer, data->m_format, &whole);
        CopyImageLayerRect(&data->m_savedLayer, data->m_composited, &whole);
    } else {
        CopyDcPairRect(&data->m_floatingColor, &data->m_floatingMask, data->m_imagePlane.dc,
                       MaskPlaneOf(data) ? data->m_maskPlane.dc : nullptr, &whole, nullptr);
    }
}

// The floating DC pair is freed in every format; the two layers exist only at 32 bits. This must
// come after the last RestoreBackup of the drag.
void ReleaseBackup(CXImageControlData* data) {
    ReleaseDcPair(&data->m_floatingColor, &data->m_floatingMask, nullptr);
    if (Is32BitFormat(data)) {
        DeleteImageLayer(&data->m_floatingLayer);
        DeleteImageLayer(&data->m_savedLayer);
    }
}

// Puts back what the last preview changed: below 32 bits the whole image, else only the area of the last
// shape (start to last end, grown by the line width).
void RestoreBackup(CXImageControlData* data, const ShapeDrag& drag) {
    // Below 32 bits the whole colour plane, and the mask plane if present, are copied back,
    // whatever the shape's size.
    if (!Is32BitFormat(data)) {
        const RECT whole = WholeImage(data);
        if (data->m_floatingColor.Held())
            BitBlt(data->m_imagePlane.dc, 0, 0, whole.right, whole.bottom, data->m_floatingColor.dc, 0, 0, SRCCOPY);
        if (MaskPlaneOf(data) && data->m_floatingMask.Held())
            BitBlt(data->m_maskPlane.dc, 0, 0, whole.right, whole.bottom, data->m_floatingMask.dc, 0, 0, SRCCOPY);
        return;
    }
    // The shape's box is grown by the line width on each side. Example: start (10, 5), last end
    // (4, 20), width 3 order to (4, 5) and (10, 20), so the area is {1, 2, 14, 24}.
    POINT a = drag.start;
    POINT b = drag.lastEnd;
    NormalizePointPair(&a, &b);
    const int w = data->m_lineWidth;
    RECT area{a.x - w, a.y - w, b.x + 1 + w, b.y + 1 + w};
    const RECT whole = WholeImage(data);
    // When the area lies wholly outside the image, nothing is restored.
    if (!IntersectRect(&area, &area, &whole))
        return;
    if (data->m_floatingColor.Held())
        BitBlt(data->m_imagePlane.dc, area.left, area.top, area.right - area.left, area.bottom - area.top,
               data->m_floatingColor.dc, area.left, area.top, SRCCOPY);
    // The format's pixels and the composited layer are restored over the same area as the DC, so
    // later blends start from the press state.
    if (data->m_floatingLayer)
        BlitImageRect(data->m_format, &area, data->m_floatingLayer, area.left, area.top);
    if (data->m_savedLayer && data->m_composited)
        BlitImageRect(data->m_composited, &area, data->m_savedLayer, area.left, area.top);
}

// Both flags are set on every draw, previews included.
void MarkModified(CXImageControlData* data) {
    data->m_modified = 1;
    data->m_planesDirty = 1;
}

// A monochrome plane's pixels as a 32-bit image (black 0, white 0x00FFFFFF).
CImageFormat* CoverageOf(HDC dc) { return ImageFormatFromDcBits(dc, 32); }

// Shift: the line snaps to multiples of 45 degrees.
POINT ConstrainLineEnd(POINT start, POINT p) {
    // dx is absolute and dy signed; the band test uses half and one and a half times dx. With
    // start (0, 0) and dx 10: the point (10, 4) lies within ±5, so it becomes horizontal (10, 0).
    // (10, 12) lies between 5 and 15, so it becomes diagonal (10, 10). (10, -8) becomes (10, -10).
    // (10, 20) becomes vertical (0, 20). When dx is 0, any nonzero dy gives a vertical line.
    const int dx = std::abs(p.x - start.x);
    const int dy = p.y - start.y;
    if (-(dx / 2) <= dy && dy <= dx / 2)
        return POINT{p.x, start.y};
    if (dx / 2 < dy && dy < (3 * dx) / 2)
        return POINT{p.x, start.y + dx};
    if (-((3 * dx) / 2) < dy && dy < -(dx / 2))
        return POINT{p.x, start.y - dx};
    return POINT{start.x, p.y};
}

// Shift: rectangles become squares and ellipses circles.
POINT ConstrainSquareEnd(POINT start, POINT p) {
    // The side is the shorter of the two spans, laid off toward the pointer. Start (2, 2) and
    // pointer (10, 5) give s 3 and end (5, 5). The result always lies inside the start-to-pointer
    // box. That box is what RestoreBackup clears, since the drag keeps the raw pointer as lastEnd.
    const int s = std::min(std::abs(p.x - start.x), std::abs(p.y - start.y));
    const int sx = start.x < p.x ? 1 : -1;
    const int sy = start.y < p.y ? 1 : -1;
    return POINT{start.x + sx * s, start.y + sy * s};
}

// Growing by the line width repaints outline pixels that reach beyond the rectangle;
// InvalidateZoomedRect scales the result by the zoom.
void InvalidateShape(HWND window, const CXImageControlData* data, const RECT& rect, int grow) {
    RECT r = rect;
    InflateRect(&r, grow, grow);
    InvalidateZoomedRect(window, &r, ZoomOf(data), false);
}

// Brush kind 0 gives black in the mask, any other kind white. The gradient branch of
// DrawShapeInPlanes paints black to make a shape opaque.
COLORREF MaskColor(int kind) { return kind != 0 ? RGB(255, 255, 255) : RGB(0, 0, 0); }

// A geometric pen is required for end caps and joins. Flat ends with mitred joins are used for
// rectangles, round ends for lines.
HPEN MakeGeometricPen(COLORREF color, int width, DWORD ends) {
    const LOGBRUSH brush{BS_SOLID, color, 0};
    return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | ends, static_cast<DWORD>(width), &brush, 0, nullptr);
}

HPEN MakePlainPen(COLORREF color, int width) {
    LOGPEN pen{PS_SOLID, {width, 0}, color};
    return CreatePenIndirect(&pen);
}

HBRUSH MakeSolidBrush(COLORREF color) {
    const LOGBRUSH brush{BS_SOLID, color, 0};
    return CreateBrushIndirect(&brush);
}

// The pen and brush descriptions of one shape in one plane: colours, and whether a fill is drawn.
struct ShapePaint {
    COLORREF pen = 0;
    COLORREF fill = 0;
    bool filled = false;
};

// Draws one outline shape with its pen and brush: kind -1 the rectangle (geometric flat-ended mitred pen
// and inset outline), 0 a round rectangle, 1 an ellipse (plain pens). `exactShape` draws round shapes on
// (0, 0, width, height) without the inset that DrawShapeBetween applies.
bool DrawOutlineShape(HDC dc, int kind, const RECT& r, int width, const ShapePaint& paint, bool exactShape) {
    // Rectangles use the geometric pen so corners are square and the ends do not overshoot. Round
    // shapes use a plain pen of the same width.
    PenHolder pen(kind < 0 ? MakeGeometricPen(paint.pen, width, PS_ENDCAP_FLAT | PS_JOIN_MITER)
                           : MakePlainPen(paint.pen, width));
    if (!pen)
        return false;
    // An unfilled shape selects the stock NULL_BRUSH, so its interior is left as it was.
    BrushHolder brush(paint.filled ? MakeSolidBrush(paint.fill) : nullptr);
    if (paint.filled && !brush)
        return false;
    SelectGuard penSelect(dc, pen.get());
    SelectGuard brushSelect(dc, brush ? static_cast<HGDIOBJ>(brush.get()) : GetStockObject(NULL_BRUSH));
    if (kind < 0) {
        // The outline lies inside the rectangle: the pen's centre line is inset by half its width.
        const int e = width / 2;
        // Example: width 4 gives e 2 and f 1, so r {0, 0, 10, 10} becomes inner {2, 2, 9, 9}.
        // Width 3 gives e 1 and f 1.
        const int f = width % 2 == 0 ? width / 2 - 1 : width / 2;
        const RECT inner{r.left + e, r.top + e, r.right - f, r.bottom - f};
        // When the line is as wide as the inner box, the whole of r is filled with the pen colour,
        // even for a shape whose fill differs. Example: r 6 wide with width 4 leaves an inner
        // width of 3.
        if (width >= inner.right - inner.left || width >= inner.bottom - inner.top)
            FillRectColor(dc, &r, paint.pen); // too small for a hollow outline
        else
            DrawRectangleExact(dc, &inner);
    } else if (exactShape) {
        DrawShapeExact(dc, static_cast<BYTE>(kind), r.left, r.top, r.right, r.bottom);
    } else {
        const POINT a{r.left, r.top};
        const POINT b{r.right, r.bottom};
        DrawShapeBetween(dc, static_cast<BYTE>(kind), &a, &b);
    }
    return true;
}

// kind -1 reads the rectangle style, 1 the ellipse style, and any other kind the round-rectangle
// style.
int StyleOf(const CXImageControlData* data, int kind) {
    return kind < 0 ? data->m_rectStyle : kind == 1 ? data->m_ellipseStyle : data->m_roundRectStyle;
}

// Colours of the press side and the other side of a gradient, the press side first.
void GradientEnds(const CXImageControlData* data, bool leftButton, int style, int dx, int dy, const CBrushSpec** first,
                  const CBrushSpec** second) {
    // The left button pairs fore then back; the right button pairs back then fore. The pair is
    // swapped when the drag runs against the gradient's axis. Example: left button, horizontal
    // gradient, drag leftward (dx < 0) gives back then fore.
    const CBrushSpec* fore = data->Item()->m_foreBrush;
    const CBrushSpec* back = data->Item()->m_backBrush;
    *first = leftButton ? fore : back;
    *second = leftButton ? back : fore;
    if ((style == kGradientH && dx < 0) || (style == kGradientV && dy < 0))
        std::swap(*first, *second);
}

// A shape in the planes of an image below 32 bits. kind -1 rectangle, 0 round rectangle, 1 ellipse.
void DrawShapeInPlanes(CXImageControlData* data, int kind, const RECT& r, bool leftButton, int dx, int dy) {
    int style = StyleOf(data, kind);
    const CBrushSpec* stroke = data->m_strokeBrush;
    const CBrushSpec* other = leftButton ? data->Item()->m_backBrush : data->Item()->m_foreBrush;
    // Gradients are possible only when both the fore and back brushes have m_kind 0.
    const bool gradientPossible = data->Item()->m_foreBrush->m_kind == 0 && data->Item()->m_backBrush->m_kind == 0;
    if ((style == kGradientH || style == kGradientV) && !gradientPossible)
        style = kFilled;
    if (style < kContour || style > kGradientV)
        return;
    HDC image = data->m_imagePlane.dc;
    HDC mask = MaskPlaneOf(data) ? data->m_maskPlane.dc : nullptr;
    const POINT a{r.left, r.top};
    const POINT b{r.right, r.bottom};
    if (style == kGradientH || style == kGradientV) {
        const CBrushSpec* first = nullptr;
        const CBrushSpec* second = nullptr;
        GradientEnds(data, leftButton, style, dx, dy, &first, &second);
        const BYTE direction = style == kGradientH ? 1 : 0;
        // The palette is passed only at 8 bits or fewer, matching the rule in CanDraw.
        const HPALETTE palette = GetCurrentBitCount(data) <= 8 ? data->m_palette : nullptr;
        if (kind < 0)
            FillGradientRectBetween(image, &a, &b, direction, first->GetColor(), second->GetColor(), palette);
        else
            FillShapeGradientBetween(image, static_cast<BYTE>(kind), &a, &b, direction, first->GetColor(),
                                     second->GetColor(), palette);
        if (mask) {
            // The shape becomes opaque.
            const ShapePaint black{RGB(0, 0, 0), RGB(0, 0, 0), true};
            // For rectangles, the mask gets a black 1-pixel pen and black brush over the same
            // corners. Round shapes use a filled 1-pixel outline, so the whole gradient area is
            // marked.
            if (kind < 0) {
                PenHolder pen(MakePlainPen(RGB(0, 0, 0), 1));
                BrushHolder brush(MakeSolidBrush(RGB(0, 0, 0)));
                if (pen && brush) {
                    SelectGuard penSelect(mask, pen.get());
                    SelectGuard brushSelect(mask, brush.get());
                    DrawRectangleBetween(mask, &a, &b);
                }
            } else {
                DrawOutlineShape(mask, kind, r, 1, black, false);
            }
        }
        return;
    }
    const int width = data->m_lineWidth;
    // kContour leaves filled false, so the fill colour is never used. kOutlined fills with the
    // non-pressed brush. kFilled fills with the pen colour. The mask takes the matching MaskColor
    // of each brush.
    ShapePaint colors{stroke->GetColor(), 0, style != kContour};
    ShapePaint masks{MaskColor(stroke->m_kind), 0, style != kContour};
    if (style == kOutlined) {
        colors.fill = other->GetColor();
        masks.fill = MaskColor(other->m_kind);
    } else {
        colors.fill = colors.pen;
        masks.fill = masks.pen;
    }
    // When the image pass fails to create its pen or brush, the mask pass is skipped too, so the
    // two planes do not disagree.
    if (!DrawOutlineShape(image, kind, r, width, colors, false))
        return;
    if (mask)
        DrawOutlineShape(mask, kind, r, width, masks, false);
}

// The 32-bit layer of a shape of w x h: outline pixels in the stroke pixel, inner pixels (when filled) in
// the fill pixel, the rest 0. The geometry comes from monochrome planes, so that the pixel values stay exact
// whatever the screen's depth.
CImageFormat* ShapeLayer(HDC reference, int kind, int w, int h, int lineWidth, bool filled, uint32_t strokePixel,
                         uint32_t fillPixel) {
    // Both planes start black; the outline plane gets only the white outline. The filled plane
    // gets the outline plus the white interior. With exactShape the round shapes are drawn on (0,
    // 0, w, h) without inset.
    const RECT local{0, 0, w, h};
    const CBrushSpec black(RGB(0, 0, 0), BS_SOLID, 0);
    const COLORREF white = RGB(255, 255, 255);
    CDcPair outline;
    CDcPair whole;
    FormatHolder outlineImage;
    FormatHolder wholeImage;
    // A failed plane leaves its holder empty, which makes the row check below return nullptr.
    if (CreateMaskDC(&outline.dc, &outline.old, reference, w, h, &black, false, 0, 0) &&
        DrawOutlineShape(outline.dc, kind, local, lineWidth, ShapePaint{white, white, false}, true))
        outlineImage.reset(ImageFormatFromDcBits(outline.dc, 32));
    if (filled && CreateMaskDC(&whole.dc, &whole.old, reference, w, h, &black, false, 0, 0) &&
        DrawOutlineShape(whole.dc, kind, local, lineWidth, ShapePaint{white, white, true}, true))
        wholeImage.reset(ImageFormatFromDcBits(whole.dc, 32));
    // The planes can go now: their bits were already copied into 32-bit images.
    outline.Delete();
    whole.Delete();
    FormatHolder layer(CreateImageFormat(w, h, 32, false));
    const RasterRows out = GetColorRows(layer.get(), 32);
    const RasterRows edge = GetColorRows(outlineImage.get(), 32);
    const RasterRows inner = GetColorRows(wholeImage.get(), 32);
    // Any missing image, or a plane whose size differs from w x h, gives nullptr. The partly built
    // layer is then freed by its holder.
    if (!out.Valid() || !edge.Valid() || edge.width != w || edge.height != h ||
        (filled && (!inner.Valid() || inner.width != w || inner.height != h)))
        return nullptr;
    for (int y = 0; y < h; ++y) {
        uint32_t* o = out.Row32(y);
        const uint32_t* e = edge.Row32(y);
        const uint32_t* f = filled ? inner.Row32(y) : nullptr;
        for (int x = 0; x < w; ++x)
            o[x] = (e[x] & 0xFFFFFFu) != 0 ? strokePixel : (f && (f[x] & 0xFFFFFFu) != 0) ? fillPixel : 0;
    }
    // Ownership passes to the caller, which DrawShapeIn32 keeps in a FormatHolder.
    return layer.release();
}

// A shape composited into a 32-bit image at the tool rectangle.
void DrawShapeIn32(CXImageControlData* data, int kind, const RECT& r, bool leftButton, int dx, int dy) {
    int style = StyleOf(data, kind);
    const CBrushSpec* stroke = data->m_strokeBrush;
    const CBrushSpec* fore = data->Item()->m_foreBrush;
    const CBrushSpec* back = data->Item()->m_backBrush;
    const CBrushSpec* other = leftButton ? back : fore;
    // The screen colour is passed to every blend and is the starting point for the erase key.
    const COLORREF screen = GetImageControlScreenColor(data);
    if ((style == kGradientH || style == kGradientV) && !(fore->m_kind == 0 && back->m_kind == 0))
        style = kFilled;
    if (style < kContour || style > kGradientV)
        return;
    if (style == kGradientH || style == kGradientV) {
        const CBrushSpec* first = nullptr;
        const CBrushSpec* second = nullptr;
        GradientEnds(data, leftButton, style, dx, dy, &first, &second);
        const uint32_t from = ColorToBgra(first->GetColor(), first->m_opacity);
        const uint32_t to = ColorToBgra(second->GetColor(), second->m_opacity);
        if (kind < 0)
            GradientFillRectAndShow(data->m_imagePlane.dc, &data->m_composited, data->m_format, &r,
                                    style == kGradientH, from, to, screen);
        else
            GradientFillShapeAndShow(data->m_imagePlane.dc, &data->m_composited, data->m_format,
                                     static_cast<BYTE>(kind), &r, style == kGradientH, from, to, screen);
        return;
    }
    // The erase key: a colour that no opaque part of the shape uses.
    COLORREF key = screen;
    // When only one of the stroke and fill brushes has kind 1, the opaque colour is taken from
    // fore or back. If that colour equals the key, the key is inverted, so that colour never reads
    // as erased.
    if (style == kOutlined && other->m_kind != stroke->m_kind) {
        const COLORREF x = back->m_kind == 1 ? fore->GetColor() : back->GetColor();
        if (x == key)
            key = GetInverseColor(key);
    }
    const bool fillIsOther = style == kOutlined;
    const CBrushSpec* fillBrush = fillIsOther ? other : stroke;
    // Parts painted by a kind-1 brush take the key colour; other parts take their brush colour.
    ShapePaint colors{stroke->m_kind == 1 ? key : stroke->GetColor(), 0, style != kContour};
    colors.fill = fillBrush->m_kind == 1 ? key : fillBrush->GetColor();
    // Only kind-0 brushes use their opacity. Others are fully opaque, so key pixels equal
    // ColorToBgra(key, 255) exactly.
    const BYTE strokeAlpha = stroke->m_kind == 0 ? stroke->m_opacity : 255;
    const BYTE fillAlpha = fillBrush->m_kind == 0 ? fillBrush->m_opacity : 255;
    const FormatHolder layer(ShapeLayer(data->m_imagePlane.dc, kind, r.right - r.left, r.bottom - r.top,
                                        data->m_lineWidth, style != kContour, ColorToBgra(colors.pen, strokeAlpha),
                                        ColorToBgra(colors.fill, fillAlpha)));
    if (!layer)
        return;
    // The plain blend is used when every part in use has kind 0; otherwise the keyed blend is used
    // with the opaque key pixel.
    if (stroke->m_kind == 0 && (!fillIsOther || fillBrush->m_kind == 0))
        BlendImageRectAndShow(data->m_imagePlane.dc, &data->m_composited, data->m_format, &r, layer.get(), 0, 0,
                              nullptr, screen);
    else
        BlendKeyedRectAndShow(data->m_imagePlane.dc, &data->m_composited, data->m_format, &r, layer.get(), 0, 0,
                              nullptr, screen, ColorToBgra(key, 255));
}

// One rectangle (kind -1) or round shape between two image pixels, both included.
void DrawShape(HWND window, int kind, POINT p1, POINT p2, bool leftButton, bool invalidate) {
    CXImageControlData* data = GetImageControlData(window);
    if (!CanDraw(data))
        return;
    // The signed spans are taken before ordering, so gradients still know the drag direction.
    // Example: p1 (3, 3) and p2 (1, 7) give dx -2 and dy 4. After ordering, r is {1, 3, 4, 8}.
    const int dx = p2.x - p1.x;
    const int dy = p2.y - p1.y;
    NormalizePointPair(&p1, &p2);
    const RECT r{p1.x, p1.y, p2.x + 1, p2.y + 1};
    *data->m_toolRect = r;
    if (Is32BitFormat(data))
        DrawShapeIn32(data, kind, r, leftButton, dx, dy);
    else
        DrawShapeInPlanes(data, kind, r, leftButton, dx, dy);
    MarkModified(data);
    if (invalidate)
        InvalidateShape(window, data, r, data->m_lineWidth);
    // The parent is told of every draw, including each preview during a drag.
    NotifyParent(window, XIMN_PIXELSCHANGED);
}

// The line from a pixel to a pixel in a 32-bit image: coverage drawn in a monochrome plane, coloured and
// composited (or, for a screen or inverse brush, made transparent).
void DrawLineIn32(CXImageControlData* data, POINT from, POINT to) {
    const CBrushSpec* stroke = data->m_strokeBrush;
    const int w = data->m_lineWidth;
    POINT a = from;
    POINT b = to;
    NormalizePointPair(&a, &b);
    // The box is grown by the width on each side, and f and t are the ends in box coordinates.
    // Example: from (10, 2) to (4, 8) with w 2 gives r {2, 0, 12, 10}, f (8, 2) and t (2, 8).
    const RECT r{a.x - w, a.y - w, b.x + w, b.y + w};
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    const POINT f{from.x < to.x ? w : width - w, from.y < to.y ? w : height - w};
    const POINT t{from.x < to.x ? width - w : w, from.y < to.y ? height - w : w};
    CDcPair plane;
    const CBrushSpec black(RGB(0, 0, 0), BS_SOLID, 0);
    FormatHolder coverage;
    if (CreateMaskDC(&plane.dc, &plane.old, data->m_imagePlane.dc, width, height, &black, false, 0, 0)) {
        PenHolder pen(MakeGeometricPen(RGB(255, 255, 255), w, PS_ENDCAP_ROUND));
        if (pen) {
            SelectGuard select(plane.dc, pen.get());
            MoveToEx(plane.dc, f.x, f.y, nullptr);
            LineTo(plane.dc, t.x, t.y);
        }
        // LineTo leaves out the end pixel, so at width 1 it is set by hand.
        if (w == 1)
            SetPixel(plane.dc, t.x, t.y, RGB(255, 255, 255));
        // Coverage is taken only when the pen existed. Otherwise the plane holds no line and the
        // function returns after freeing it.
        if (pen)
            coverage.reset(CoverageOf(plane.dc));
    }
    plane.Delete();
    if (!coverage)
        return;
    const COLORREF screen = GetImageControlScreenColor(data);
    // A screen or inverse brush erases: its layer is opaque whatever the opacity, so that it is its own key.
    const uint32_t color = ColorToBgra(stroke->GetColor(), stroke->m_kind == 0 ? stroke->m_opacity : 255);
    // The coverage plane's white pixels become the stroke colour in a new layer, which the holder
    // frees after blending.
    FormatHolder layer(ColorizeCoverageArgb(coverage.get(), color));
    if (!layer)
        return;
    if (stroke->m_kind == 0)
        BlendImageRectAndShow(data->m_imagePlane.dc, &data->m_composited, data->m_format, &r, layer.get(), 0, 0,
                              nullptr, screen);
    else
        BlendKeyedRectAndShow(data->m_imagePlane.dc, &data->m_composited, data->m_format, &r, layer.get(), 0, 0,
                              nullptr, screen, color);
}

void DrawLineInPlanes(HWND window, CXImageControlData* data, POINT from, POINT to) {
    const CBrushSpec* stroke = data->m_strokeBrush;
    const int w = data->m_lineWidth;
    // At these depths the line is drawn straight into the planes with the stroke colour; no layer
    // is built.
    PenHolder pen(MakeGeometricPen(stroke->GetColor(), w, PS_ENDCAP_ROUND));
    if (!pen)
        return;
    {
        SelectGuard select(data->m_imagePlane.dc, pen.get());
        MoveToEx(data->m_imagePlane.dc, from.x, from.y, nullptr);
        LineTo(data->m_imagePlane.dc, to.x, to.y);
    }
    // The mask gets the same line in the stroke's MaskColor.
    if (MaskPlaneOf(data)) {
        PenHolder maskPen(MakeGeometricPen(MaskColor(stroke->m_kind), w, PS_ENDCAP_ROUND));
        if (maskPen) {
            SelectGuard select(data->m_maskPlane.dc, maskPen.get());
            MoveToEx(data->m_maskPlane.dc, from.x, from.y, nullptr);
            LineTo(data->m_maskPlane.dc, to.x, to.y);
        }
    }
    if (w == 1) {
        // Line drawing leaves the end pixel out.
        const int zoom = ZoomOf(data);
        // PencilPixel receives a client-scale point, so the end is multiplied by the zoom. At zoom
        // 3 the end (4, 5) becomes (12, 15), which PixelOf divides back to (4, 5).
        const POINT end{to.x * zoom, to.y * zoom};
        PencilPixel(window, &end);
    }
}

} // namespace

void DrawLineSegment(HWND window, const POINT* from, const POINT* to, bool invalidate) {
    CXImageControlData* data = GetImageControlData(window);
    if (!CanDraw(data) || !from || !to)
        return;
    if (Is32BitFormat(data))
        DrawLineIn32(data, *from, *to);
    else
        DrawLineInPlanes(window, data, *from, *to);
    // The canvas data is fetched again after drawing and checked for null before it is marked.
    if ((data = GetImageControlData(window)) == nullptr)
        return;
    MarkModified(data);
    if (invalidate) {
        POINT a = *from;
        POINT b = *to;
        NormalizePointPair(&a, &b);
        // The invalidated box covers both ends, both included, grown by the line width.
        InvalidateShape(window, data, RECT{a.x, a.y, b.x + 1, b.y + 1}, data->m_lineWidth);
    }
    NotifyParent(window, XIMN_PIXELSCHANGED);
}

void DrawLineBetween(HWND window, int x1, int y1, int x2, int y2, bool invalidate) {
    const POINT from{x1, y1};
    const POINT to{x2, y2};
    DrawLineSegment(window, &from, &to, invalidate);
}

void DrawRectangleShape(HWND window, const POINT* p1, const POINT* p2, bool leftButton, bool invalidate) {
    // A null point draws nothing.
    if (p1 && p2)
        DrawShape(window, -1, *p1, *p2, leftButton, invalidate);
}

void DrawRectangleShapeXY(HWND window, int x1, int y1, int x2, int y2, bool leftButton, bool invalidate) {
    DrawShape(window, -1, POINT{x1, y1}, POINT{x2, y2}, leftButton, invalidate);
}

void DrawRoundShape(HWND window, int kind, const POINT* p1, const POINT* p2, bool leftButton, bool invalidate) {
    // Any nonzero kind draws an ellipse; 0 draws a round rectangle.
    if (p1 && p2)
        DrawShape(window, kind != 0 ? 1 : 0, *p1, *p2, leftButton, invalidate);
}

void DrawRoundShapeXY(HWND window, int kind, int x1, int y1, int x2, int y2, bool leftButton, bool invalidate) {
    DrawShape(window, kind != 0 ? 1 : 0, POINT{x1, y1}, POINT{x2, y2}, leftButton, invalidate);
}

void LineToolMouse(HWND window, UINT message, POINT* point, UINT keys) {
    CXImageControlData* data = GetImageControlData(window);
    if (!CanDraw(data) || !point)
        return;
    const POINT p = PixelOf(data, point);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        // A second button pressed during a drag is ignored.
        if (data->m_buttonDown)
            break;
        ShapeDrag& drag = Drags()[window];
        drag = ShapeDrag{p, p, false};
        // The backup is taken before the one-pixel dot at the press. The first move's restore then
        // removes the dot along with the rest.
        TakeBackup(data);
        DrawLineSegment(window, &p, &p, true);
        if ((data = GetImageControlData(window)) != nullptr)
            data->m_buttonDown = 1;
        break;
    }
    case WM_MOUSEMOVE: {
        if (!data->m_buttonDown)
            break;
        ShapeDrag& drag = Drags()[window];
        RestoreBackup(data, drag);
        // Here lastEnd is the constrained end actually drawn, so the partial restore at 32 bits
        // covers the drawn line.
        drag.lastEnd = (keys & MK_SHIFT) ? ConstrainLineEnd(drag.start, p) : p;
        const POINT start = drag.start;
        const POINT end = drag.lastEnd;
        DrawLineSegment(window, &start, &end, false);
        // The whole window is invalidated, since the restored area and the new line may lie
        // anywhere.
        InvalidateRect(window, nullptr, TRUE);
        break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (!data->m_buttonDown)
            break;
        ReleaseBackup(data);
        data->m_buttonDown = 0;
        Drags().erase(window);
        // The snapshot is pushed after the backup is freed, so it holds the last line. The line
        // tool pushes one even when the pointer never moved.
        PushUndoSnapshot(window);
        break;
    default:
        break;
    }
}

// kind -1: rectangle; 0: round rectangle; 1: ellipse.
void ShapeToolMouse(HWND window, int kind, UINT message, POINT* point, UINT keys) {
    CXImageControlData* data = GetImageControlData(window);
    if (!CanDraw(data) || !point)
        return;
    const POINT p = PixelOf(data, point);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        if (data->m_buttonDown)
            break;
        // A press draws nothing; the first move draws the first shape.
        Drags()[window] = ShapeDrag{p, p, false};
        TakeBackup(data);
        data->m_buttonDown = 1;
        break;
    case WM_MOUSEMOVE: {
        if (!data->m_buttonDown)
            break;
        ShapeDrag& drag = Drags()[window];
        drag.moved = true;
        RestoreBackup(data, drag);
        // lastEnd keeps the raw pointer, whose box contains any Shift-constrained end.
        drag.lastEnd = p;
        const POINT end = (keys & MK_SHIFT) ? ConstrainSquareEnd(drag.start, p) : p;
        // MK_LBUTTON decides the brush pairing. A drag held with the right button alone passes
        // false, so the back brush is stroked.
        DrawShape(window, kind, drag.start, end, (keys & MK_LBUTTON) != 0, false);
        InvalidateRect(window, nullptr, TRUE);
        break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        if (!data->m_buttonDown)
            break;
        // moved is read before the entry is erased. A press and release without a move pushes no
        // undo step, and nothing was drawn.
        const bool moved = Drags()[window].moved;
        Drags().erase(window);
        ReleaseBackup(data);
        data->m_buttonDown = 0;
        if (moved)
            PushUndoSnapshot(window);
        // Emptying the tool rectangle ends the shape's record once the drag is over.
        if ((data = GetImageControlData(window)) != nullptr && data->m_toolRect)
            SetRectEmpty(data->m_toolRect);
        break;
    }
    default:
        break;
    }
}

void RectangleToolMouse(HWND window, UINT message, POINT* point, UINT keys) {
    ShapeToolMouse(window, -1, message, point, keys);
}

void RoundShapeToolMouse(HWND window, int kind, UINT message, POINT* point, UINT keys) {
    // Any nonzero kind is the ellipse tool, and 0 is the round rectangle.
    ShapeToolMouse(window, kind != 0 ? 1 : 0, message, point, keys);
}

void RoundRectToolMouse(HWND window, UINT message, POINT* point, UINT keys) {
    RoundShapeToolMouse(window, 0, message, point, keys);
}

void EllipseToolMouse(HWND window, UINT message, POINT* point, UINT keys) {
    RoundShapeToolMouse(window, 1, message, point, keys);
}
