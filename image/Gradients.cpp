/*
 * Composites two-colour alpha gradients into a 32-bit image. GradientSteps orders the rectangle
 * and builds one colour per row or column. The rectangle fill composites each colour over a
 * one-pixel line, while the mask fill composites it only where a mask of the same size is 0. The
 * shape fill draws the shape in black on white with GDI, reads it back as such a mask and hands it
 * to the mask fill. The AndShow wrappers then refresh and show the rectangle of the display copy.
 */
#include "image/Gradients.h"

#include "image/Argb.h"
#include "image/DisplayCopy.h"
#include "image/DrawSpecs.h"
#include "image/ExactDraw.h"
#include "image/GdiHolders.h"
#include "image/Helpers.h"
#include "image/PixelOps.h"

#include <memory>
#include <vector>

namespace {

// The ordered rectangle and its gradient steps: one per row (direction false) or per column.
bool GradientSteps(const RECT* rect, bool direction, uint32_t from, uint32_t to, RECT* ordered,
                   std::vector<uint32_t>* colors) {
    if (!rect)
        return false;
    *ordered = *rect;
    NormalizeRect(ordered);
    const int n = direction ? ordered->right - ordered->left : ordered->bottom - ordered->top;
    // The step count must come back exactly as requested, because the fills index the colours by
    // row or column offset without further checks.
    return MakeArgbGradient(n, from, to, colors) && static_cast<int>(colors->size()) == n;
}

} // namespace

bool GradientFillRect(CImageFormat* image, const RECT* rect, bool direction, uint32_t from, uint32_t to) {
    RECT r;
    std::vector<uint32_t> colors;
    if (!GetColorRows(image, 32).Valid() || !GradientSteps(rect, direction, from, to, &r, &colors))
        return false;
    for (size_t i = 0; i < colors.size(); ++i) {
        const int step = static_cast<int>(i);
        RECT line;
        if (direction)
            SetRect(&line, r.left + step, r.top, r.left + step + 1, r.bottom);
        else
            SetRect(&line, r.left, r.top + step, r.right, r.top + step + 1);
        CompositeColorOverRect(image, &line, colors[i]); // nothing for lines outside the image
    }
    return true;
}

bool GradientFillThroughMask(CImageFormat* image, const CImageFormat* shapeMask, const RECT* rect, bool direction,
                             uint32_t from, uint32_t to) {
    const RasterRows rows = GetColorRows(image, 32);
    const RasterRows mask = GetColorRows(shapeMask, 32);
    RECT r;
    if (!rows.Valid() || !mask.Valid() || !rect)
        return false;
    r = *rect;
    NormalizeRect(&r);
    // The mask is checked against the normalized size, so a rectangle given right to left still
    // matches.
    if (mask.width != r.right - r.left || mask.height != r.bottom - r.top)
        return false;
    std::vector<uint32_t> colors;
    if (!GradientSteps(&r, direction, from, to, &r, &colors))
        return false;
    // Only the part of the rectangle inside the image is visited; each format is addressed by (x, y).
    RECT inside;
    // A rectangle wholly outside the image leaves nothing to do, which counts as success.
    if (!ClipRectToImage(image, &r, &inside))
        return true;
    for (int y = inside.top; y < inside.bottom; ++y) {
        uint32_t* p = rows.Row32(y);
        // The mask and the colour steps are addressed from the rectangle's top-left corner, the
        // image by absolute (x, y).
        const uint32_t* m = mask.Row32(y - r.top);
        for (int x = inside.left; x < inside.right; ++x)
            if (m[x - r.left] == 0)
                CompositeOverPixel(colors[static_cast<size_t>(direction ? x - r.left : y - r.top)], &p[x]);
    }
    return true;
}

bool GradientFillShape(CImageFormat* image, BYTE shape, const RECT* rect, bool direction, uint32_t from,
                       uint32_t to) {
    if (!GetColorRows(image, 32).Valid() || !rect)
        return false;
    // A black solid pen and brush, so both the outline and the interior of the shape read back as
    // 0.
    const std::unique_ptr<LOGPEN> logPen = NewLogPen(0, 1, PS_SOLID);
    const std::unique_ptr<LOGBRUSH> logBrush = NewLogBrush(0, BS_SOLID, 0);
    if (!logPen || !logBrush)
        return false;
    GdiObject<HPEN> pen(CreatePenIndirect(logPen.get()));
    GdiObject<HBRUSH> brush(CreateBrushIndirect(logBrush.get()));
    if (!pen || !brush)
        return false;
    RECT r = *rect;
    NormalizeRect(&r);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // An empty rectangle is refused before any DC or bitmap is made for it.
    if (w <= 0 || h <= 0)
        return false;
    std::unique_ptr<CImageFormat> mask;
    {
        ScreenDcHolder screen;
        MemoryDc dc(screen.get());
        GdiObject<HBITMAP> bitmap(CreateBitmapOfKind(screen.get(), w, h, 2));
        if (!dc || !bitmap)
            return false;
        // The guards are declared after the DC and the bitmap, so they are destroyed first: the
        // bitmap is deselected before it and the DC are deleted.
        SelectGuard selectBitmap(dc.get(), bitmap.get());
        if (!selectBitmap.ok())
            return false;
        // The background is painted white first, so every pixel outside the shape reads back as
        // non-zero.
        PatBlt(dc.get(), 0, 0, w, h, WHITENESS);
        {
            SelectGuard selectPen(dc.get(), pen.get());
            SelectGuard selectBrush(dc.get(), brush.get());
            DrawShapeExact(dc.get(), shape, 0, 0, w, h);
        }
        // The bits are read inside the scope, while the bitmap is still selected into the DC and
        // after the pen and brush guards have put the old objects back.
        mask.reset(ImageFormatFromDcBits(dc.get(), 32)); // the shape 0, the rest 0x00FFFFFF
    }
    return mask && GradientFillThroughMask(image, mask.get(), &r, direction, from, to);
}

bool GradientFillRectAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, const RECT* rect, bool direction,
                             uint32_t from, uint32_t to, COLORREF screenColor) {
    // A missing DC or a failed fill returns before the display copy is touched.
    if (!dc || !GradientFillRect(image, rect, direction, from, to))
        return false;
    return UpdateAndShowDisplayRect(dc, slot, image, rect, screenColor);
}

bool GradientFillShapeAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, BYTE shape, const RECT* rect,
                              bool direction, uint32_t from, uint32_t to, COLORREF screenColor) {
    if (!dc || !GradientFillShape(image, shape, rect, direction, from, to))
        return false;
    return UpdateAndShowDisplayRect(dc, slot, image, rect, screenColor);
}

bool GradientFillThroughMaskAndShow(HDC dc, CImageFormat** slot, CImageFormat* image,
                                    const CImageFormat* shapeMask, const RECT* rect, bool direction, uint32_t from,
                                    uint32_t to, COLORREF screenColor) {
    if (!dc || !GradientFillThroughMask(image, shapeMask, rect, direction, from, to))
        return false;
    return UpdateAndShowDisplayRect(dc, slot, image, rect, screenColor);
}
