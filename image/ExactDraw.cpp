/*
 * Draws into GDI device contexts so that pen, brush and gradient colours reach the pixels as
 * given, even where GDI would map them to the device. Fills and shapes first ask HoldsExactColors
 * and IsExactColorCase whether plain GDI calls will keep the colours. When they will not, fills go
 * through FillSolidRects, which writes colour values into a 32-bit image of the DC's bitmap.
 * Shapes go through DrawCoverageExact, which draws the shape into a monochrome mask and a picture,
 * recolours the picture and blits it through the mask. Memory DCs are {dc, oldBitmap} pairs made
 * by MakeMemoryDcOf and released by DeleteMemoryDC. Gradients build one colour per row or column
 * and fill them as one-pixel rectangles, optionally only inside a shape mask.
 */
#include "image/ExactDraw.h"

#include "image/DibLayout.h"
#include "image/DrawSpecs.h"
#include "image/GdiHolders.h"
#include "image/Helpers.h"
#include "image/RasterEngine.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>

namespace {

using FormatPtr = std::unique_ptr<CImageFormat>;

constexpr COLORREF kWhite = RGB(255, 255, 255);
// DrawCoverageExact draws outlines in this grey so that they differ from the white inside and the
// black outside; non-zero pixels other than kInversePixel are later taken as outline.
constexpr COLORREF kOutlineGrey = RGB(0x80, 0x80, 0x80);

// COLORREF 0 is black; IsExactColorCase leaves shapes whose pen and brush are both black or white
// to plain GDI.
bool IsBlackOrWhite(COLORREF color) { return color == 0 || color == kWhite; }

// The DC's current pen as width and colour; extended pens answer with an EXTLOGPEN.
bool ReadCurrentPen(HDC dc, LOGPEN* pen) {
    // Returns false and leaves *pen untouched when no pen is selected or neither read works, so
    // callers keep their defaults.
    HGDIOBJ object = GetCurrentObject(dc, OBJ_PEN);
    if (!object)
        return false;
    // Only an answer of exactly sizeof(LOGPEN) is taken as a plain pen; any other answer, as from
    // an extended pen, falls through to the EXTLOGPEN read.
    if (GetObject(object, sizeof(LOGPEN), pen) == sizeof(LOGPEN))
        return true;
    EXTLOGPEN ext;
    if (GetObject(object, sizeof(ext), &ext) == 0)
        return false;
    // Only the style bits are kept; the width goes into x with y zero, as in a plain LOGPEN.
    pen->lopnStyle = ext.elpPenStyle & PS_STYLE_MASK;
    pen->lopnWidth.x = static_cast<LONG>(ext.elpWidth);
    pen->lopnWidth.y = 0;
    pen->lopnColor = ext.elpColor;
    return true;
}

// False when no brush is selected or it cannot be read, so callers keep their default brush.
bool ReadCurrentBrush(HDC dc, LOGBRUSH* brush) {
    HGDIOBJ object = GetCurrentObject(dc, OBJ_BRUSH);
    return object && GetObject(object, sizeof(LOGBRUSH), brush) != 0;
}

// GDI draws a pen of width 0 one pixel wide; the insets below need the width GDI really draws.
int DrawnPenWidth(const LOGPEN& pen) { return std::max<int>(1, pen.lopnWidth.x); }

// True only when all three hold: the DC would not keep the colours, the brush is solid or hollow,
// and the pen or brush colour is neither black nor white. Example: a red pen with a hollow brush
// on a 16-bit bitmap is exact; a black pen with a white brush is not, and neither is any hatched
// brush.
bool IsExactColorCase(HDC dc, const LOGPEN& pen, const LOGBRUSH& brush) {
    if (HoldsExactColors(dc))
        return false;
    if (brush.lbStyle != BS_SOLID && brush.lbStyle != BS_HOLLOW)
        return false;
    return !IsBlackOrWhite(pen.lopnColor) || !IsBlackOrWhite(brush.lbColor);
}

// Paints r through PATCOPY with the given brush; if the brush cannot be created, the rectangle is
// painted white instead.
void SolidFillWithGdi(HDC dc, const RECT& r, const LOGBRUSH& logBrush) {
    GdiObject<HBRUSH> brush(CreateBrushIndirect(&logBrush));
    if (!brush) {
        PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, WHITENESS);
        return;
    }
    SelectGuard select(dc, brush.get());
    PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
}

// Solid fills of several rectangles. Below 32 bits per pixel the DC's bitmap is read once, the colour
// values are written into its pixels and it is written back once; when the bitmap cannot be read the
// rectangles are filled with ordinary solid brushes, so the colours still arrive (mapped by GDI).
void FillSolidRects(HDC dc, const RECT* rects, const COLORREF* colors, size_t count) {
    // A null DC or an empty list does nothing.
    if (!dc || count == 0)
        return;
    // Exact DCs, and DCs whose bitmap cannot be read as a 32-bit image, take the per-rectangle GDI
    // loop below.
    if (!HoldsExactColors(dc)) {
        FormatPtr image(ImageFormatFromDcBits(dc, 32));
        if (image) {
            // changed records whether any FillImageRect call returned true; the image is written
            // back only then, and in either case the GDI loop is skipped.
            bool changed = false;
            for (size_t i = 0; i < count; ++i) {
                RECT r = rects[i];
                changed |= FillImageRect(image.get(), &r, ColorToBgra(colors[i], 0));
            }
            if (changed)
                ShowImageInDc(dc, image.get());
            return;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        LOGBRUSH logBrush = {BS_SOLID, colors[i], 0};
        SolidFillWithGdi(dc, rects[i], logBrush);
    }
}

using ShapeDrawer = std::function<void(HDC)>;

// Draws a shape whose coverage `draw` renders in a w x h work area and puts its pixels into dc at
// (x, y) with the exact pen and brush colours: a mask marks the covered pixels, a picture tells outline
// (grey) from inside (white), and both are recoloured through a 32-bit image.
void DrawCoverageExact(HDC dc, int x, int y, int w, int h, int penWidth, bool hollow, COLORREF penColor,
                       COLORREF brushColor, const ShapeDrawer& draw) {
    // An empty work area does nothing. The mask and picture are w x h with their origin at (0, 0),
    // so draw must render in that local space.
    if (w <= 0 || h <= 0)
        return;
    HDC mask = nullptr;
    HGDIOBJ maskOld = nullptr;
    HDC picture = nullptr;
    HGDIOBJ pictureOld = nullptr;
    // The mask is monochrome and the picture is compatible with dc; if either cannot be made
    // nothing is drawn, and the DeleteMemoryDC calls below release whichever exists.
    CreateMaskDC(&mask, &maskOld, dc, w, h, nullptr, false, 0, 0);
    CreateMemoryDC(&picture, &pictureOld, dc, w, h, nullptr, false, 0, 0);
    if (mask && picture) {
        // White everywhere first, so that after drawing only covered pixels are black; black marks
        // where BlitThroughMask lets the picture through.
        PatBlt(mask, 0, 0, w, h, WHITENESS);
        {
            // Pen colour 0 and a black or null brush make the outline, and the inside unless
            // hollow, black. Without a pen nothing is drawn and the mask stays white.
            GdiObject<HPEN> pen(CreatePen(PS_SOLID, static_cast<BYTE>(penWidth), 0));
            SelectGuard selectPen(mask, pen.get());
            SelectGuard selectBrush(mask, GetStockObject(hollow ? NULL_BRUSH : BLACK_BRUSH));
            if (pen)
                draw(mask);
        }
        // With one colour the picture only has to tell covered from uncovered; with two it must
        // also tell outline from inside.
        const bool sameColor = penColor == brushColor;
        if (sameColor) {
            // Copy, then invert: covered pixels (black in the mask) turn white and uncovered ones
            // black, so only covered pixels are non-zero.
            BitBlt(picture, 0, 0, w, h, mask, 0, 0, SRCCOPY);
            PatBlt(picture, 0, 0, w, h, DSTINVERT);
        } else {
            // A black background (zero, which the recolouring skips), a grey pen for the outline
            // and a white brush for the inside unless hollow.
            PatBlt(picture, 0, 0, w, h, BLACKNESS);
            GdiObject<HPEN> pen(CreatePen(PS_SOLID, penWidth, kOutlineGrey));
            SelectGuard selectPen(picture, pen.get());
            SelectGuard selectBrush(picture, GetStockObject(hollow ? NULL_BRUSH : WHITE_BRUSH));
            if (pen)
                draw(picture);
        }
        FormatPtr read(ImageFormatFromDcBits(picture, 32));
        if (read) {
            // The picture is an XRGB bitmap: whatever alpha GDI left in it means nothing.
            SetAlphaAll(read.get(), 0);
            FormatPtr recolored;
            if (sameColor) {
                recolored.reset(RecolorNonZeroPixels(read.get(), brushColor));
            } else {
                recolored.reset(DuplicateImageFormat(read.get()));
                const RasterRows rows = GetColorRows(recolored.get(), 32);
                // If the copy or its rows cannot be obtained, recolored is emptied and nothing is
                // drawn.
                if (!rows.Valid())
                    recolored.reset();
                else {
                    const uint32_t inside = ColorToBgra(brushColor, 255);
                    const uint32_t outline = ColorToBgra(penColor, 255);
                    uint32_t* p = reinterpret_cast<uint32_t*>(rows.bits);
                    // Walks width x height 32-bit values: zero (uncovered) stays, kInversePixel
                    // gets the brush colour, and every other non-zero pixel gets the pen colour.
                    for (uint32_t* end = p + static_cast<size_t>(rows.width) * rows.height; p != end; ++p) {
                        if (*p == 0)
                            continue;
                        *p = *p == kInversePixel ? inside : outline;
                    }
                }
            }
            // The recoloured image is written back into the picture, which then shows in dc at (x,
            // y) only where the mask is black.
            if (recolored && ShowImageInDc(picture, recolored.get()))
                BlitThroughMask(dc, picture, mask, x, y, 0, 0, w, h);
        }
    }
    // Released on every path; DeleteMemoryDC ignores pairs whose DC was never made.
    DeleteMemoryDC(&picture, &pictureOld);
    DeleteMemoryDC(&mask, &maskOld);
}

// Chooses what CreateBitmapFor makes: a bitmap compatible with the source, a monochrome one, or a
// colour-exact one.
enum class BitmapKind { compatible, monochrome, trueColor };

// A bitmap compatible with a DC that holds a DIB section is a DIB section of the same kind, so the copies
// of a true-colour plane are true colour too.
HBITMAP CreateBitmapFor(HDC source, int width, int height, BitmapKind kind) {
    // Monochrome: one plane, one bit per pixel, no initial bits.
    if (kind == BitmapKind::monochrome)
        return CreateBitmap(width, height, 1, 1, nullptr);
    // On 32-bit screens a compatible bitmap already keeps every colour, so the 24-bit DIB section
    // is made only below that. Its bits pointer is not kept; the pixels are reached through the
    // DC.
    if (kind == BitmapKind::trueColor && GetScreenBitsPerPixel() < 32) {
        const BITMAPINFOHEADER header = PlainDibHeader(width, height, 24);
        void* bits = nullptr;
        return CreateDIBSection(source, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr,
                                0);
    }
    return CreateCompatibleBitmap(source, width, height);
}

bool MakeMemoryDcOf(HDC* dc, HGDIOBJ* oldBitmap, HDC source, int width, int height, BitmapKind kind,
                    const CBrushSpec* fill, bool copy, int sx, int sy) {
    // Both out-pointers are required. The pair they hold is released first, so an earlier DC is
    // freed even when the new one cannot be made.
    if (!dc || !oldBitmap)
        return false;
    DeleteMemoryDC(dc, oldBitmap);
    if (!source)
        return false;
    HDC memory = CreateCompatibleDC(source);
    if (!memory)
        return false;
    HBITMAP bitmap = CreateBitmapFor(source, width, height, kind);
    // SelectObject returns the DC's original bitmap, which DeleteMemoryDC puts back. A failed
    // selection deletes both the bitmap and the DC and leaves the pair null.
    HGDIOBJ old = bitmap ? SelectObject(memory, bitmap) : nullptr;
    if (!old || old == HGDI_ERROR) {
        if (bitmap)
            DeleteObject(bitmap);
        DeleteDC(memory);
        return false;
    }
    *dc = memory;
    *oldBitmap = old;
    // The fill comes before the copy, so with both set, the copied width x height overwrites the
    // fill.
    if (fill) {
        const LOGBRUSH* given = fill->GetLogBrush();
        LOGBRUSH white = {BS_SOLID, kWhite, 0};
        FillRectExact(memory, 0, 0, width, height, given ? given : &white);
    }
    if (copy)
        BitBlt(memory, 0, 0, width, height, source, sx, sy, SRCCOPY);
    return true;
}

// SetRect keeps the points in the order given; the callers normalise the rectangle afterwards.
RECT RectFromPoints(const POINT* a, const POINT* b) {
    RECT r;
    SetRect(&r, a->x, a->y, b->x, b->y);
    return r;
}

} // namespace

// --- Memory DCs and bitmaps ------------------------------------------------------------------------

bool CreateMemoryDC(HDC* dc, HGDIOBJ* oldBitmap, HDC source, int width, int height, const CBrushSpec* fill,
                    bool copy, int sx, int sy) {
    return MakeMemoryDcOf(dc, oldBitmap, source, width, height, BitmapKind::compatible, fill, copy, sx, sy);
}

bool CreateTrueColorDC(HDC* dc, HGDIOBJ* oldBitmap, HDC source, int width, int height, const CBrushSpec* fill,
                       bool copy, int sx, int sy) {
    return MakeMemoryDcOf(dc, oldBitmap, source, width, height, BitmapKind::trueColor, fill, copy, sx, sy);
}

bool CreateMaskDC(HDC* dc, HGDIOBJ* oldBitmap, HDC source, int width, int height, const CBrushSpec* fill,
                  bool copy, int sx, int sy) {
    return MakeMemoryDcOf(dc, oldBitmap, source, width, height, BitmapKind::monochrome, fill, copy, sx, sy);
}

// Does nothing for null pointers or an empty pair. Selecting oldBitmap back returns the bitmap
// this pair created, which is then deleted; both handles end null, so a second call is harmless.
void DeleteMemoryDC(HDC* dc, HGDIOBJ* oldBitmap) {
    if (!dc || !oldBitmap || !*dc)
        return;
    if (*oldBitmap) {
        HGDIOBJ mine = SelectObject(*dc, *oldBitmap);
        if (mine && mine != HGDI_ERROR)
            DeleteObject(mine);
    }
    DeleteDC(*dc);
    *dc = nullptr;
    *oldBitmap = nullptr;
}

// Kind 2 needs no DC. Any other kind needs one and gets a width x height bitmap from
// CreateDIBitmap with no initial bits.
HBITMAP CreateBitmapOfKind(HDC dc, int width, int height, int kind) {
    if (kind == 2)
        return CreateBitmap(width, height, 1, 1, nullptr);
    if (!dc)
        return nullptr;
    const BITMAPINFOHEADER header = PlainDibHeader(width, height, 32);
    return CreateDIBitmap(dc, &header, 0, nullptr, nullptr, DIB_RGB_COLORS);
}

// Queries a screen DC on each call; the answer 1 when none is available makes callers treat the
// screen as below 32 bits.
BYTE GetScreenBitsPerPixel() {
    ScreenDcHolder screen;
    if (!screen.get())
        return 1;
    return static_cast<BYTE>(GetDeviceCaps(screen.get(), BITSPIXEL));
}

// The screen test comes first, so on a 32-bit screen even a null DC answers true. Otherwise only a
// memory DC whose selected bitmap reads as a full BITMAP with 24 or more bits per pixel counts; a
// 16-bit memory DC on a 16-bit screen answers false.
bool HoldsExactColors(HDC dc) {
    if (GetScreenBitsPerPixel() >= 32)
        return true;
    if (!dc || GetObjectType(dc) != OBJ_MEMDC)
        return false;
    BITMAP bitmap;
    const HGDIOBJ selected = GetCurrentObject(dc, OBJ_BITMAP);
    return selected && GetObject(selected, sizeof(bitmap), &bitmap) == sizeof(bitmap) && bitmap.bmBitsPixel >= 24;
}

// Selects a 1 x 1 bitmap into a temporary memory DC and asks GetNearestColor there. A kind of 16,
// used when useKind is false, takes the non-monochrome path of CreateBitmapOfKind. Any failure,
// including CLR_INVALID, returns color unchanged.
COLORREF GetNearestColorAtDepth(HDC dc, COLORREF color, bool useKind, int kind) {
    if (!dc)
        return color;
    MemoryDc memory(dc);
    GdiObject<HBITMAP> bitmap(CreateBitmapOfKind(dc, 1, 1, useKind ? kind : 16));
    if (!memory || !bitmap)
        return color;
    SelectGuard select(memory.get(), bitmap.get());
    if (!select.ok())
        return color;
    const COLORREF nearest = GetNearestColor(memory.get(), color);
    return nearest == CLR_INVALID ? color : nearest;
}

// --- Blits and fills -------------------------------------------------------------------------------

void BlitThroughMask(HDC dest, HDC image, HDC mask, int x, int y, int sx, int sy, int cx, int cy) {
    if (!dest || !image || !mask)
        return;
    // A monochrome source maps white to the background colour and black to the text colour.
    const COLORREF oldBack = SetBkColor(dest, kWhite);
    const COLORREF oldText = SetTextColor(dest, 0);
    // XOR, AND, XOR with destination d and image i: where the mask is black, d ^ i, then & 0, then
    // ^ i gives i; where it is white, d ^ i, then & all ones, then ^ i gives d back. The three
    // blits only work in this order.
    BitBlt(dest, x, y, cx, cy, image, sx, sy, SRCINVERT);
    BitBlt(dest, x, y, cx, cy, mask, sx, sy, SRCAND);
    BitBlt(dest, x, y, cx, cy, image, sx, sy, SRCINVERT);
    // Both colours are restored, so the destination's later text drawing is unaffected.
    SetBkColor(dest, oldBack);
    SetTextColor(dest, oldText);
}

void StretchBlitThroughMask(HDC dest, HDC image, HDC mask, const RECT* d, const RECT* s) {
    if (!dest || !image || !mask || !d || !s)
        return;
    const COLORREF oldBack = SetBkColor(dest, kWhite);
    const COLORREF oldText = SetTextColor(dest, 0);
    const int dw = d->right - d->left, dh = d->bottom - d->top;
    const int sw = s->right - s->left, sh = s->bottom - s->top;
    // The same three raster operations as BlitThroughMask, with image and mask both stretched from
    // s to d; neither rectangle is normalised.
    StretchBlt(dest, d->left, d->top, dw, dh, image, s->left, s->top, sw, sh, SRCINVERT);
    StretchBlt(dest, d->left, d->top, dw, dh, mask, s->left, s->top, sw, sh, SRCAND);
    StretchBlt(dest, d->left, d->top, dw, dh, image, s->left, s->top, sw, sh, SRCINVERT);
    SetBkColor(dest, oldBack);
    SetTextColor(dest, oldText);
}

void BlitRect(HDC dest, const RECT* rect, HDC source, int sx, int sy, DWORD rop) {
    if (!dest || !rect || !source)
        return;
    RECT r = *rect;
    // Normalised so that a rectangle given from any corner yields non-negative extents.
    NormalizeRect(&r);
    BitBlt(dest, r.left, r.top, r.right - r.left, r.bottom - r.top, source, sx, sy, rop);
}

void PatBltRect(HDC dc, const RECT* rect, DWORD rop) {
    if (!dc || !rect)
        return;
    RECT r = *rect;
    NormalizeRect(&r);
    PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, rop);
}

void FillRectExact(HDC dc, int x, int y, int cx, int cy, const LOGBRUSH* brush) {
    if (!dc)
        return;
    // Both paths fill the same pixels whichever corner the extents start from.
    RECT r;
    SetRect(&r, x, y, x + cx, y + cy);
    NormalizeRect(&r);
    // A null brush paints white.
    if (!brush) {
        PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, WHITENESS);
        return;
    }
    if (brush->lbStyle != BS_SOLID) {
        SolidFillWithGdi(dc, r, *brush); // hatched and pattern brushes always go through GDI
        return;
    }
    // Exact DCs keep GDI's colours, so the brush is used directly; only solid fills on other DCs
    // take the pixel path.
    if (HoldsExactColors(dc)) {
        SolidFillWithGdi(dc, r, *brush);
        return;
    }
    // One rectangle with one colour; FillSolidRects itself falls back to a GDI brush when the
    // bitmap cannot be read.
    FillSolidRects(dc, &r, &brush->lbColor, 1);
}

void FillRectColor(HDC dc, const RECT* rect, COLORREF color) {
    if (!rect)
        return;
    RECT r = *rect;
    NormalizeRect(&r);
    // Normalised here as well, so the width and height passed on are never negative.
    FillRectColorXYWH(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, color);
}

void FillRectColorXYWH(HDC dc, int x, int y, int cx, int cy, COLORREF color) {
    const LOGBRUSH brush = {BS_SOLID, color, 0};
    FillRectExact(dc, x, y, cx, cy, &brush);
}

void FillRectBrush(HDC dc, const RECT* rect, const LOGBRUSH* brush) {
    if (!rect)
        return;
    RECT r = *rect;
    NormalizeRect(&r);
    FillRectExact(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, brush);
}

// --- Shapes ----------------------------------------------------------------------------------------

void DrawShapeExact(HDC dc, BYTE shape, int left, int top, int right, int bottom) {
    // A null DC does nothing.
    if (!dc)
        return;
    // Points may come in any order (a drag up and to the left); GDI orders them as well.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    const int w = right - left;
    const int h = bottom - top;
    // Defaults kept when the DC's pen or brush cannot be read: a one-pixel black pen and a solid
    // black brush.
    LOGPEN pen = {PS_SOLID, {1, 0}, 0};
    LOGBRUSH brush = {BS_SOLID, 0, 0};
    ReadCurrentPen(dc, &pen);
    ReadCurrentBrush(dc, &brush);
    int pw = DrawnPenWidth(pen);

    // A wide pen on a small shape would fill it with its own outline: draw it filled with the pen colour.
    GdiObject<HPEN> thinPen;
    GdiObject<HBRUSH> penBrush;
    // Declared outside the if so the selections last until the shape is drawn, and declared after
    // thinPen and penBrush so they are destroyed before the objects they select.
    std::unique_ptr<SelectGuard> selectPen, selectBrush;
    // Example: pw = 5 on a shape 8 wide gives 2 * 5 >= 8, so a 1-pixel pen and a solid brush, both
    // in the pen colour, are selected and the shape is drawn filled. If either object cannot be
    // made, the DC's own pen and brush stay.
    if (pw > 1 && (2 * pw >= w || 2 * pw >= h)) {
        thinPen.reset(CreatePen(pen.lopnStyle, 1, pen.lopnColor));
        penBrush.reset(CreateSolidBrush(pen.lopnColor));
        if (thinPen && penBrush) {
            selectPen.reset(new (std::nothrow) SelectGuard(dc, thinPen.get()));
            selectBrush.reset(new (std::nothrow) SelectGuard(dc, penBrush.get()));
            // A failed allocation leaves the shape undrawn.
            if (!selectPen || !selectBrush)
                return;
            // The local copies follow the substitution, so the exact-colour test and the coverage
            // draw below see the new pen and brush.
            pen.lopnWidth.x = 1;
            brush.lbStyle = BS_SOLID;
            brush.lbColor = pen.lopnColor;
            pw = 1;
        }
    }

    // Insets of the shape's box. pw = 1 gives half 0 and br 0. pw = 3 gives half 1 and br 1. pw =
    // 4 gives half 2 and br 1; the ellipse then insets by br on both sides, while the round
    // rectangle uses half on the top-left.
    const int half = pw / 2;
    const int br = half + pw % 2 - 1;
    const int tl = shape ? br : half;
    // When the colours would survive, GDI draws the shape straight into dc at the inset box.
    if (!IsExactColorCase(dc, pen, brush)) {
        if (shape)
            Ellipse(dc, left + tl, top + tl, right - br, bottom - br);
        else
            RoundRect(dc, left + tl, top + tl, right - br, bottom - br, w / 2, h / 2);
        return;
    }
    // The same shape at the work area's origin; it captures by reference, which holds because
    // DrawCoverageExact calls it before returning.
    const ShapeDrawer draw = [&](HDC target) {
        if (shape)
            Ellipse(target, tl, tl, w - br, h - br);
        else
            RoundRect(target, tl, tl, w - br, h - br, w / 2, h / 2);
    };
    // The work area is the shape's box, w x h at (left, top); a BS_HOLLOW brush leaves the inside
    // showing the destination.
    DrawCoverageExact(dc, left, top, w, h, pw, brush.lbStyle == BS_HOLLOW, pen.lopnColor, brush.lbColor, draw);
}

void DrawShapeInRect(HDC dc, BYTE shape, const RECT* rect) {
    if (rect)
        DrawShapeExact(dc, shape, rect->left, rect->top, rect->right, rect->bottom);
}

void DrawShapeBetween(HDC dc, BYTE shape, const POINT* a, const POINT* b) {
    if (a && b)
        DrawShapeExact(dc, shape, a->x, a->y, b->x, b->y);
}

void DrawRectangleExact(HDC dc, const RECT* rect) {
    if (!dc || !rect)
        return;
    RECT r = *rect;
    NormalizeRect(&r);
    LOGPEN pen = {PS_SOLID, {1, 0}, 0};
    LOGBRUSH brush = {BS_SOLID, 0, 0};
    ReadCurrentPen(dc, &pen);
    ReadCurrentBrush(dc, &brush);
    // In non-exact cases GDI draws the rectangle at the normalised corners with the DC's current
    // pen and brush.
    if (!IsExactColorCase(dc, pen, brush)) {
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        return;
    }
    // A wide pen straddles the outline as GDI draws it: the work area grows by the overhang.
    const int pw = DrawnPenWidth(pen);
    const int half = pw / 2;
    // Example: pw = 3 gives half 1 and ext 1, so the work area starts one pixel up and left, is w
    // + 2 by h + 2, and the rectangle runs from (1, 1) to (1 + w, 1 + h). pw = 1 adds nothing.
    const int ext = half + pw % 2 - 1;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const ShapeDrawer draw = [&](HDC target) { Rectangle(target, half, half, half + w, half + h); };
    DrawCoverageExact(dc, r.left - half, r.top - half, w + half + ext, h + half + ext, pw,
                      brush.lbStyle == BS_HOLLOW, pen.lopnColor, brush.lbColor, draw);
}

void DrawRectangleBetween(HDC dc, const POINT* a, const POINT* b) {
    if (!a || !b)
        return;
    const RECT r = RectFromPoints(a, b);
    DrawRectangleExact(dc, &r);
}

// --- Gradients -------------------------------------------------------------------------------------

bool MakeGradientColors(int n, COLORREF from, COLORREF to, HPALETTE palette, std::vector<COLORREF>* out) {
    // out is required; n of zero or less appends nothing and still succeeds.
    if (!out)
        return false;
    if (n <= 0)
        return true;
    std::vector<PALETTEENTRY> entries;
    if (palette) {
        WORD count = 0;
        // GetObject on a palette with a WORD buffer reads its entry count; an unreadable or empty
        // palette fails before anything is appended.
        if (GetObject(palette, sizeof(count), &count) == 0 || count == 0)
            return false;
        try {
            entries.resize(count);
        } catch (const std::exception&) {
            return false;
        }
        if (GetPaletteEntries(palette, 0, count, entries.data()) == 0)
            return false;
    }
    try {
        // If the reservation throws, the function fails with out holding only what it already had;
        // otherwise the push_back calls below need no reallocation.
        out->reserve(out->size() + static_cast<size_t>(n));
    } catch (const std::exception&) {
        return false;
    }
    // Each channel runs from f at i = 0 to t at i = n - 1, in 64 bits and truncated. When n = 1,
    // last is set to 1 and the only colour is from. Example: n = 3 from 0 to 255 gives 0, 127,
    // 255.
    const int64_t last = n > 1 ? n - 1 : 1;
    for (int64_t i = 0; i < n; ++i) {
        const auto channel = [&](int shift) {
            const int64_t f = (from >> shift) & 0xFF;
            const int64_t t = (to >> shift) & 0xFF;
            return static_cast<COLORREF>(f + (t - f) * i / last) << shift; // truncates towards zero
        };
        COLORREF color = channel(0) | channel(8) | channel(16);
        if (palette) {
            // The nearest palette entry replaces the colour; an invalid or out-of-range index
            // keeps the computed one.
            const UINT index = GetNearestPaletteIndex(palette, color);
            if (index != CLR_INVALID && index < entries.size())
                color = RGB(entries[index].peRed, entries[index].peGreen, entries[index].peBlue);
        }
        out->push_back(color);
    }
    return true;
}

void FillGradientRect(HDC dc, const RECT* rect, BYTE direction, COLORREF from, COLORREF to, HPALETTE palette) {
    if (!dc || !rect)
        return;
    RECT r = *rect;
    NormalizeRect(&r);
    // A non-zero direction gives one colour per column, so n is the width; zero gives one per row,
    // so n is the height.
    const int n = direction ? r.right - r.left : r.bottom - r.top;
    std::vector<COLORREF> colors;
    // colors starts empty, so fewer than n appended colours mean the fill cannot cover every line
    // and nothing is drawn.
    if (n <= 0 || !MakeGradientColors(n, from, to, palette, &colors) || colors.size() < static_cast<size_t>(n))
        return;
    std::vector<RECT> lines;
    try {
        lines.resize(static_cast<size_t>(n));
    } catch (const std::exception&) {
        return;
    }
    // Line i is one pixel column (or row) at offset i and takes colors[i]; a 3-wide rectangle at
    // left 10 gives columns 10, 11 and 12.
    for (int i = 0; i < n; ++i) {
        if (direction)
            SetRect(&lines[i], r.left + i, r.top, r.left + i + 1, r.bottom);
        else
            SetRect(&lines[i], r.left, r.top + i, r.right, r.top + i + 1);
    }
    // Below 32 bits one read and one write of the bitmap serve all lines.
    FillSolidRects(dc, lines.data(), colors.data(), lines.size());
}

void FillGradientRect(HDC dc, int left, int top, int right, int bottom, BYTE direction, COLORREF from,
                      COLORREF to, HPALETTE palette) {
    RECT r;
    SetRect(&r, left, top, right, bottom);
    FillGradientRect(dc, &r, direction, from, to, palette);
}

void FillGradientRectBetween(HDC dc, const POINT* a, const POINT* b, BYTE direction, COLORREF from, COLORREF to,
                             HPALETTE palette) {
    if (!a || !b)
        return;
    const RECT r = RectFromPoints(a, b);
    FillGradientRect(dc, &r, direction, from, to, palette);
}

void FillMaskedGradient(HDC dest, HDC mask, const RECT* rect, BYTE direction, COLORREF from, COLORREF to,
                        HPALETTE palette) {
    if (!dest || !mask || !rect)
        return;
    RECT r = *rect;
    NormalizeRect(&r);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return;
    HDC gradient = nullptr;
    HGDIOBJ old = nullptr;
    // The gradient is drawn at the origin of a w x h memory DC compatible with dest, then shown
    // where the mask is black. The mask is read from (0, 0), so it must line up with the
    // rectangle's top-left corner.
    if (!CreateMemoryDC(&gradient, &old, dest, w, h, nullptr, false, 0, 0))
        return;
    RECT area;
    SetRect(&area, 0, 0, w, h);
    FillGradientRect(gradient, &area, direction, from, to, palette);
    BlitThroughMask(dest, gradient, mask, r.left, r.top, 0, 0, w, h);
    DeleteMemoryDC(&gradient, &old);
}

void FillMaskedGradientBetween(HDC dest, HDC mask, const POINT* a, const POINT* b, BYTE direction, COLORREF from,
                               COLORREF to, HPALETTE palette) {
    if (!a || !b)
        return;
    const RECT r = RectFromPoints(a, b);
    FillMaskedGradient(dest, mask, &r, direction, from, to, palette);
}

void FillMaskedGradient(HDC dest, HDC mask, int left, int top, int right, int bottom, BYTE direction,
                        COLORREF from, COLORREF to, HPALETTE palette) {
    RECT r;
    SetRect(&r, left, top, right, bottom);
    FillMaskedGradient(dest, mask, &r, direction, from, to, palette);
}

void FillShapeGradient(HDC dc, BYTE shape, const RECT* rect, BYTE direction, COLORREF from, COLORREF to,
                       HPALETTE palette) {
    if (!dc || !rect)
        return;
    // A black 1-pixel pen and a solid black brush, which make DrawShapeExact below take the plain
    // GDI path.
    GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, 0));
    GdiObject<HBRUSH> brush(CreateSolidBrush(0));
    if (!pen || !brush)
        return;
    RECT r = *rect;
    NormalizeRect(&r);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return;
    // The mask covers only the rectangle, w x h, to match FillMaskedGradient reading it from (0,
    // 0).
    MemoryDc maskDc(dc);
    GdiObject<HBITMAP> maskBitmap(CreateBitmapOfKind(dc, w, h, 2));
    if (!maskDc || !maskBitmap)
        return;
    SelectGuard selectBitmap(maskDc.get(), maskBitmap.get());
    if (!selectBitmap.ok())
        return;
    // White first, so only the shape's pixels turn black and take the gradient.
    PatBlt(maskDc.get(), 0, 0, w, h, WHITENESS);
    {
        SelectGuard selectPen(maskDc.get(), pen.get());
        SelectGuard selectBrush(maskDc.get(), brush.get());
        DrawShapeExact(maskDc.get(), shape, 0, 0, w, h); // black on white: plain GDI drawing
    }
    FillMaskedGradient(dc, maskDc.get(), &r, direction, from, to, palette);
}

void FillShapeGradientBetween(HDC dc, BYTE shape, const POINT* a, const POINT* b, BYTE direction, COLORREF from,
                              COLORREF to, HPALETTE palette) {
    if (!a || !b)
        return;
    const RECT r = RectFromPoints(a, b);
    FillShapeGradient(dc, shape, &r, direction, from, to, palette);
}

void FillShapeGradient(HDC dc, BYTE shape, int left, int top, int right, int bottom, BYTE direction,
                       COLORREF from, COLORREF to, HPALETTE palette) {
    RECT r;
    SetRect(&r, left, top, right, bottom);
    FillShapeGradient(dc, shape, &r, direction, from, to, palette);
}
