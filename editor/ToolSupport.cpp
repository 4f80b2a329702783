/*
 * Implements the shared helpers: an integer Bresenham stepper, pixel snapping against the canvas
 * zoom and image size, monochrome-mask transfers built from BitBlt raster operations, and
 * slot-based copies of DC rectangles and 32-bit layers. A line walk is started with BeginLineSteps
 * and continued with NextLineStep on the same state and coordinates until it returns false. Copy
 * routines release their slot before refilling it, so a failed copy leaves the slot empty rather
 * than holding an older copy.
 */
#include "editor/ToolSupport.h"

#include "image/DcFormats.h"
#include "image/DisplayCopy.h"
#include "image/ExactDraw.h"
#include "image/GdiHolders.h"
#include "image/Helpers.h"

// ---- Line stepper

bool BeginLineSteps(CLineStepper* state, int x0, int y0, int x1, int y1, int* x, int* y) {
    if (!state || !x || !y)
        return false;
    state->endX = x1;
    state->endY = y1;
    if (x0 == x1 && y0 == y1)
        return false;
    const int sx = x1 < x0 ? -1 : 1;
    const int sy = y1 < y0 ? -1 : 1;
    const int dx = (x1 - x0) * sx;
    const int dy = (y1 - y0) * sy;
    // The longer axis becomes the major one, and ties go to x.
    if (dx < dy) {
        state->steep = 1;
        state->majorDelta = dy;
        state->minorDelta = dx;
        state->majorStep = sy;
        state->minorStep = sx;
    } else {
        state->steep = 0;
        state->majorDelta = dx;
        state->minorDelta = dy;
        state->majorStep = sx;
        state->minorStep = sy;
    }
    // Example, (0,0) to (5,2): the error starts at -1, with increments 4 and -6. The steps give
    // (1,0), (2,1), (3,1), (4,2), (5,2), and the error runs 3, -3, 1, -5, -1.
    state->firstIncrement = 2 * state->minorDelta;
    state->secondIncrement = 2 * state->minorDelta - 2 * state->majorDelta;
    state->error = 2 * state->minorDelta - state->majorDelta;
    *x = x0;
    *y = y0;
    return true;
}

bool NextLineStep(CLineStepper* state, int* x, int* y) {
    // The walk stops by comparison with the stored end, so the end pixel is the last one produced.
    if (!state || !x || !y || (*x == state->endX && *y == state->endY))
        return false;
    int* major = state->steep ? y : x;
    int* minor = state->steep ? x : y;
    *major += state->majorStep;
    if (state->error < 0) {
        state->error += state->firstIncrement;
    } else {
        *minor += state->minorStep;
        state->error += state->secondIncrement;
    }
    return true;
}

// ---- Points

void NormalizePointPair(POINT* a, POINT* b) { NormalizePoints(a, b); }

bool SnapPointToPixel(HWND window, int* x, int* y) {
    const CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->m_format || !x || !y)
        return false;
    const int zoom = data->Item()->m_zoom > 0 ? data->Item()->m_zoom : 1;
    const int width = data->m_format->m_width;
    const int height = data->m_format->m_height;
    // Example, zoom 4 and width 10: x = 45 gives pixel 11, which is clamped to 9, so x becomes 36.
    // Integer division truncates toward zero, so -3 also lands on pixel 0.
    int px = *x / zoom;
    int py = *y / zoom;
    px = px < 0 ? 0 : (px > width - 1 ? width - 1 : px);
    py = py < 0 ? 0 : (py > height - 1 ? height - 1 : py);
    *x = px * zoom;
    *y = py * zoom;
    return true;
}

// ---- Transfers through masks

void MaskBlit(HDC dest, HDC color, HDC mask, int x, int y, int sx, int sy, int width, int height) {
    BlitThroughMask(dest, color, mask, x, y, sx, sy, width, height);
}

void InvertWhereMaskSet(HDC dest, HDC mono, int x, int y, int sx, int sy, int width, int height) {
    if (!dest || !mono || width <= 0 || height <= 0)
        return;
    CDcPair colored;
    if (!CreateMemoryDC(&colored.dc, &colored.old, dest, width, height, nullptr, false, 0, 0))
        return;
    // A monochrome source shows white where its bits are set: black text, white background.
    const COLORREF oldBack = SetBkColor(colored.dc, RGB(255, 255, 255));
    const COLORREF oldText = SetTextColor(colored.dc, RGB(0, 0, 0));
    // After this blit, the copy is white where the mask bits are set and black elsewhere.
    BitBlt(colored.dc, 0, 0, width, height, mono, sx, sy, SRCCOPY);
    SetBkColor(colored.dc, oldBack);
    SetTextColor(colored.dc, oldText);
    // XOR with white inverts the destination pixels and XOR with black keeps them; the result is
    // then copied back over the destination.
    BitBlt(colored.dc, 0, 0, width, height, dest, x, y, SRCINVERT);
    BitBlt(dest, x, y, width, height, colored.dc, 0, 0, SRCCOPY);
    colored.Delete();
}

bool CreateColorMaskDc(CDcPair* slot, HDC source, int x, int y, int sx, int sy, int width, int height,
                       COLORREF color, bool merge) {
    if (!slot || !source || width <= 0 || height <= 0)
        return false;
    // With merge set and the slot already held, the existing mask is reused; otherwise a new mask
    // is created, replacing the slot's handles.
    if (!merge || !slot->Held()) {
        if (!CreateMaskDC(&slot->dc, &slot->old, source, width, height, nullptr, false, 0, 0))
            return false;
    }
    // Colour to monochrome: pixels of the background colour become white, all others black.
    const COLORREF oldBack = SetBkColor(source, color);
    const COLORREF oldText = SetTextColor(source, GetInverseColor(color));
    BitBlt(slot->dc, x, y, width, height, source, sx, sy, merge ? MERGEPAINT : SRCCOPY);
    SetBkColor(source, oldBack);
    SetTextColor(source, oldText);
    return true;
}

void MaskBlitWithInverse(HDC dest, HDC color, HDC mask, int x, int y, int sx, int sy, int width, int height,
                         COLORREF key) {
    MaskBlit(dest, color, mask, x, y, sx, sy, width, height);
    if (!dest || !color || !mask)
        return;
    const COLORREF inverse = GetPaletteInverseColor(nullptr, key);
    CDcPair shows;
    if (!CreateColorMaskDc(&shows, color, 0, 0, sx, sy, width, height, inverse, false))
        return;
    // White only where the source is masked and shows the inverse colour.
    BitBlt(shows.dc, 0, 0, width, height, mask, sx, sy, SRCAND);
    InvertWhereMaskSet(dest, shows.dc, x, y, 0, 0, width, height);
    shows.Delete();
}

// ---- Copies of DC rectangles and layers

bool CopyDcRect(CDcPair* slot, HDC source, const RECT* rect, RECT* out) {
    if (!slot)
        return false;
    slot->Delete();
    if (!source || !rect)
        return false;
    // The rectangle is normalised first, and out receives it even when the copy then fails because
    // it is empty.
    RECT r = *rect;
    NormalizeRect(&r);
    if (out)
        *out = r;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return false;
    HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(source, OBJ_BITMAP));
    BITMAP info{};
    // The depth of the source's selected bitmap decides between a monochrome copy and a colour
    // copy.
    const bool mono = bitmap && GetObjectA(bitmap, sizeof(info), &info) && info.bmBitsPixel == 1;
    if (mono)
        return CreateMaskDC(&slot->dc, &slot->old, source, width, height, nullptr, true, r.left, r.top);
    return CreateMemoryDC(&slot->dc, &slot->old, source, width, height, nullptr, true, r.left, r.top);
}

bool CopyDcPairRect(CDcPair* colorSlot, CDcPair* maskSlot, HDC colorDc, HDC maskDc, const RECT* rect, RECT* out) {
    // Both copies are attempted even if the first fails, so both slots are always reset.
    const bool color = CopyDcRect(colorSlot, colorDc, rect, out);
    const bool mask = CopyDcRect(maskSlot, maskDc, rect, out);
    return color && mask;
}

void ReleaseDcPairRect(CDcPair* slot, RECT* rect) {
    if (slot)
        slot->Delete();
    if (rect)
        SetRectEmpty(rect);
}

void ReleaseDcPair(CDcPair* colorSlot, CDcPair* maskSlot, RECT* rect) {
    if (colorSlot)
        colorSlot->Delete();
    if (maskSlot)
        maskSlot->Delete();
    if (rect)
        SetRectEmpty(rect);
}

bool CopyImageLayerRect(CImageFormat** slot, const CImageFormat* format, const RECT* rect) {
    if (!slot)
        return false;
    // The previous layer is deleted first; the result is false when the copy produced nothing.
    DeleteImageLayer(slot);
    *slot = CopyClippedRect(format, rect);
    return *slot != nullptr;
}

bool RestoreSavedLayer(CXImageControlData* data, const RECT* rect) {
    RECT clip;
    // Fails without data or a saved layer, or when the rectangle does not clip to the image.
    if (!data || !data->m_savedLayer || !ClipRectToImage(data->m_format, rect, &clip))
        return false;
    return PasteRectAndShow(data->m_imagePlane.dc, &data->m_composited, data->m_format, &clip, data->m_savedLayer, 0,
                            0, GetImageControlScreenColor(data));
}

void DeleteImageLayer(CImageFormat** slot) {
    if (!slot)
        return;
    delete *slot;
    *slot = nullptr;
}

HBITMAP CreateBitmapOfDepth(HDC dc, int width, int height, int depth) {
    if (width <= 0 || height <= 0)
        return nullptr;
    return CreateBitmapOfKind(dc, width, height, depth);
}

void InvalidateZoomedRect(HWND window, const RECT* rect, int zoom, bool erase) {
    if (!window || !rect)
        return;
    RECT r = *rect;
    // Image-pixel rectangles are scaled to client pixels; at zoom 1 the rectangle is used as
    // given.
    if (zoom != 1)
        ScaleRect(&r, zoom);
    InvalidateRect(window, &r, erase ? TRUE : FALSE);
}

void ReleaseImagePlanes(HWND window) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data)
        return;
    // Borrowed planes are only reset to empty pairs, so their DCs are not deleted here.
    if (data->m_planesOwned) {
        data->m_imagePlane.Delete();
        data->m_maskPlane.Delete();
    } else {
        data->m_imagePlane = CDcPair();
        data->m_maskPlane = CDcPair();
    }
}
