/*
 * Keeps an opaque display copy of a 32-bit working image in step with edits and draws it into
 * device contexts. Each editing wrapper follows one path: it checks and clips its rectangle,
 * PrepareDisplaySlot makes the caller's slot match the image and records whether the slot had to
 * be remade, the change runs on the working image, and FinishDisplay then flattens onto the screen
 * colour either the touched rectangle or, for a remade slot, the whole image. The "AndShow"
 * functions then pass the changed part of the slot to ShowImageRectInDc or ShowImageInDc.
 * BlendPairs is the one compositing loop, shared by plain blends, keyed blends and blends that use
 * a done map.
 */
#include "image/DisplayCopy.h"

#include "image/Argb.h"
#include "image/ExactDraw.h"
#include "image/PixelOps.h"

#include <memory>

namespace {

// True only for a format that has 32-bit colour rows; every public entry point uses it to refuse
// other depths.
bool Is32(const CImageFormat* format) { return GetColorRows(format, 32).Valid(); }

// A slot is reused only when it is non-null, has colour rows, and matches the image in width,
// height and bit count. Any other slot is remade by the callers.
bool SlotMatches(const CImageFormat* display, const CImageFormat* image) {
    return display && image && display->m_width == image->m_width && display->m_height == image->m_height &&
           display->m_bitCount == image->m_bitCount && GetColorRows(display).Valid();
}

// Flattens the working pixels of a clipped rectangle into the display copy, both addressed by (x, y).
void FlattenRect(CImageFormat* display, const CImageFormat* image, const RECT& r, COLORREF screenColor) {
    // Does nothing unless both formats are 32-bit and equal in size. The caller must already have
    // clipped r to them, because x and y index the rows directly.
    const RasterRows to = GetColorRows(display, 32);
    const RasterRows from = GetColorRows(image, 32);
    if (!to.Valid() || !from.Valid() || to.width != from.width || to.height != from.height)
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* d = to.Row32(y);
        const uint32_t* s = from.Row32(y);
        for (int x = r.left; x < r.right; ++x) {
            d[x] = s[x];
            // The pixel is copied first and then flattened in place, so the working pixel itself
            // is never altered.
            FlattenPixelOnColor(&d[x], screenColor);
        }
    }
}

// The display update shared by the wrappers: the change has touched at most `touched` (clipped to the
// image). A slot that had to be made gets the whole display copy, the others the touched pixels.
bool FinishDisplay(CImageFormat** slot, const CImageFormat* image, bool replaced, const RECT& touched,
                   COLORREF screenColor) {
    // A remade slot holds nothing valid outside the touched area, so the whole copy is rebuilt
    // instead.
    if (replaced)
        return UpdateDisplayCopy(slot, image, screenColor);
    // touched must already lie inside the image. The wrappers pass a rectangle from ClipCopyRects
    // or ClipRectToImage, or a single pixel that was checked to be in range.
    FlattenRect(*slot, image, touched, screenColor);
    return true;
}

// The done map when it is usable: of the destination's size and depth, with colour bits.
RasterRows DoneRows(const CImageFormat* doneMap, const RasterRows& dest) {
    // A done map of another size, or one without 32-bit rows, comes back invalid and is then
    // ignored as if none were given.
    const RasterRows done = GetColorRows(doneMap, 32);
    if (done.Valid() && done.width == dest.width && done.height == dest.height)
        return done;
    return RasterRows();
}

// Composites (or, with a key, clears) every pixel pair of a copy; `touched` receives the destination rectangle.
bool BlendPairs(CImageFormat* dest, const RECT* rect, const CImageFormat* source, int sx, int sy,
                CImageFormat* doneMap, const uint32_t* key, RECT* touched) {
    const RasterRows to = GetColorRows(dest, 32);
    const RasterRows from = GetColorRows(source, 32);
    RECT d, s;
    // ClipCopyRects gives d in destination coordinates and s as the matching source rectangle.
    // Nothing is drawn when clipping fails.
    if (!to.Valid() || !from.Valid() || !ClipCopyRects(dest, rect, source, sx, sy, &d, &s))
        return false;
    const RasterRows done = DoneRows(doneMap, to);
    for (int y = d.top; y < d.bottom; ++y) {
        uint32_t* pd = to.Row32(y);
        // The row pointer is shifted so that ps[x], indexed by a destination x, reads source
        // column x - d.left + s.left. For example, d.left = 10 and s.left = 2 make ps[10] the
        // source's column 2.
        const uint32_t* ps = from.Row32(y - d.top + s.top) + s.left - d.left;
        uint32_t* pm = done.Valid() ? done.Row32(y) : nullptr;
        for (int x = d.left; x < d.right; ++x) {
            // A pixel already marked 0 in the done map is skipped, so a stroke composites each
            // pixel at most once.
            if (pm && pm[x] == 0)
                continue;
            // The key test comes first, so a source pixel equal to the key clears the destination
            // even when its own alpha is 0.
            if (key && ps[x] == *key) {
                pd[x] = kTransparentPixel;
            } else if (ps[x] >> 24) {
                CompositeOverPixel(ps[x], &pd[x]);
            } else {
                // A source pixel with alpha 0 changes nothing and leaves the done map unmarked.
                continue;
            }
            if (pm)
                pm[x] = 0;
        }
    }
    // touched receives the whole clipped rectangle, not only the pixels that actually changed.
    if (touched)
        *touched = d;
    return true;
}

RECT WholeRect(const CImageFormat* format) {
    RECT r;
    SetRect(&r, 0, 0, format->m_width, format->m_height);
    return r;
}

RECT PixelRect(int x, int y) {
    RECT r;
    SetRect(&r, x, y, x + 1, y + 1);
    return r;
}

// Runs `change` on the working image when the operation's rectangle meets it, keeping the display in step.
template <class Change>
bool ChangeWithDisplay(CImageFormat** slot, CImageFormat* image, const RECT& touched, COLORREF screenColor,
                       Change change) {
    bool replaced = false;
    // The slot is prepared before the change runs, so a slot that cannot be made leaves the
    // working image untouched.
    if (!PrepareDisplaySlot(slot, image, &replaced))
        return false;
    if (!change()) {
        if (replaced)
            UpdateDisplayCopy(slot, image, screenColor); // a new slot holds zeros until it is rebuilt
        return false;
    }
    // Reached only after a successful change; only the touched rectangle is flattened unless the
    // slot was remade.
    return FinishDisplay(slot, image, replaced, touched, screenColor);
}

// Fails for an image without 32-bit rows or a rectangle that misses the image; out receives the
// clipped rectangle.
bool ClipOrFail(const CImageFormat* image, const RECT* rect, RECT* out) {
    return Is32(image) && ClipRectToImage(image, rect, out);
}

} // namespace

// --- Display copy and output -----------------------------------------------------------------------

bool PrepareDisplaySlot(CImageFormat** slot, const CImageFormat* image, bool* replaced) {
    // *replaced is cleared first so that a caller never reads a stale value after an early
    // failure.
    if (replaced)
        *replaced = false;
    if (!slot || !Is32(image))
        return false;
    if (SlotMatches(*slot, image))
        return true;
    // This is set before EnsureSameSizeFormat runs, so it stays true even when making the new slot
    // fails and false is returned.
    if (replaced)
        *replaced = true;
    return EnsureSameSizeFormat(slot, image);
}

void UpdateDisplayPixel(CImageFormat* display, const CImageFormat* image, int x, int y, COLORREF screenColor) {
    // Either pointer may come back null, and both are checked; in that case the display pixel
    // stays as it was.
    uint32_t* d = GetPixelPtr32(display, x, y);
    const uint32_t* s = GetPixelPtr32(image, x, y);
    if (!d || !s)
        return;
    *d = *s;
    FlattenPixelOnColor(d, screenColor);
}

bool EnsureSameSizeFormat(CImageFormat** slot, const CImageFormat* image) {
    if (!slot || !image)
        return false;
    if (SlotMatches(*slot, image))
        return true;
    // The old slot is freed before the new one is made. If creation fails, the slot is left null
    // rather than pointing at freed memory.
    delete *slot;
    *slot = CreateImageFormat(image->m_width, image->m_height, 32, false);
    // A format created without usable 32-bit rows is discarded as well, so a non-null slot
    // returned from here always has colour rows.
    if (*slot && !GetColorRows(*slot, 32).Valid()) {
        delete *slot;
        *slot = nullptr;
    }
    return *slot != nullptr;
}

bool UpdateDisplayCopy(CImageFormat** slot, const CImageFormat* image, COLORREF screenColor) {
    if (!slot || !Is32(image) || !EnsureSameSizeFormat(slot, image))
        return false;
    FlattenRect(*slot, image, WholeRect(image), screenColor);
    return true;
}

bool UpdateDisplayCopyRect(CImageFormat** slot, const CImageFormat* image, const RECT* rect, COLORREF screenColor) {
    if (!slot || !Is32(image))
        return false;
    // An unmatched slot is remade and rebuilt in full, ignoring rect, because a new slot's pixels
    // outside rect would otherwise hold no image.
    if (!SlotMatches(*slot, image))
        return UpdateDisplayCopy(slot, image, screenColor);
    RECT r;
    if (!ClipRectToImage(image, rect, &r))
        return false;
    FlattenRect(*slot, image, r, screenColor);
    return true;
}

bool ShowImageRectInDc(HDC dc, const CImageFormat* format, const RECT* rect) {
    RECT r;
    if (!dc || !Is32(format) || !ClipRectToImage(format, rect, &r))
        return false;
    // The clipped part is first copied into its own w x h format, so that ShowImageInDc, which
    // draws a whole format, draws just that part.
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    std::unique_ptr<CImageFormat> part(CreateImageFormat(w, h, 32, false));
    RECT whole;
    SetRect(&whole, 0, 0, w, h);
    if (!part || !BlitImageRect(part.get(), &whole, format, r.left, r.top))
        return false;
    HDC memory = nullptr;
    HGDIOBJ old = nullptr;
    // The memory DC is sized to the part, and BlitRect then places its origin at r's top-left
    // corner in dc.
    if (!CreateMemoryDC(&memory, &old, dc, w, h, nullptr, false, 0, 0))
        return false;
    const bool shown = ShowImageInDc(memory, part.get());
    if (shown)
        BlitRect(dc, &r, memory, 0, 0, SRCCOPY);
    // The memory DC is released whether or not drawing worked, and part is freed by its
    // unique_ptr.
    DeleteMemoryDC(&memory, &old);
    return shown;
}

bool UpdateAndShowDisplayCopy(HDC dc, CImageFormat** slot, const CImageFormat* image, COLORREF screenColor) {
    // The whole display copy is rebuilt before the whole slot is drawn.
    if (!dc || !UpdateDisplayCopy(slot, image, screenColor))
        return false;
    return ShowImageInDc(dc, *slot);
}

bool UpdateAndShowDisplayRect(HDC dc, CImageFormat** slot, const CImageFormat* image, const RECT* rect,
                              COLORREF screenColor) {
    if (!dc || !UpdateDisplayCopyRect(slot, image, rect, screenColor))
        return false;
    // Only rect is drawn, even when UpdateDisplayCopyRect had to rebuild the whole slot.
    return ShowImageRectInDc(dc, *slot, rect);
}

// --- Compositing -----------------------------------------------------------------------------------

bool BlendImageRect(CImageFormat* dest, const RECT* rect, const CImageFormat* source, int sourceX, int sourceY,
                    CImageFormat* doneMap) {
    // With no display copy involved, no touched rectangle is requested.
    return BlendPairs(dest, rect, source, sourceX, sourceY, doneMap, nullptr, nullptr);
}

bool BlendImage(CImageFormat* dest, const CImageFormat* source, CImageFormat* doneMap) {
    if (!source)
        return false;
    // Source and destination share coordinates here: source pixel (X, Y) goes over destination (X,
    // Y), clipped to both.
    const RECT r = WholeRect(source);
    return BlendImageRect(dest, &r, source, 0, 0, doneMap);
}

bool BlendImageRectKeyed(CImageFormat* dest, const RECT* rect, const CImageFormat* source, int sourceX,
                         int sourceY, uint32_t key) {
    // The key is passed by address; a null key pointer is what makes BlendImageRect unkeyed.
    return BlendPairs(dest, rect, source, sourceX, sourceY, nullptr, &key, nullptr);
}

bool BlendImageKeyed(CImageFormat* dest, const CImageFormat* source, uint32_t key) {
    if (!source)
        return false;
    const RECT r = WholeRect(source);
    return BlendImageRectKeyed(dest, &r, source, 0, 0, key);
}

// --- Changes with display update -------------------------------------------------------------------

namespace {

bool BlendWithDisplay(CImageFormat** slot, CImageFormat* dest, const RECT* rect, const CImageFormat* source, int x,
                      int y, CImageFormat* doneMap, COLORREF screenColor, const uint32_t* key) {
    RECT d, s;
    // This clip only supplies the touched rectangle for the display. BlendPairs clips the same
    // arguments again when it runs. rect must be non-null here because it is clipped directly.
    if (!Is32(dest) || !Is32(source) || !rect || !ClipCopyRects(dest, rect, source, x, y, &d, &s))
        return false;
    return ChangeWithDisplay(slot, dest, d, screenColor,
                             [&] { return BlendPairs(dest, rect, source, x, y, doneMap, key, nullptr); });
}

} // namespace

bool BlendImageRectWithDisplay(CImageFormat** slot, CImageFormat* dest, const RECT* rect, const CImageFormat* source,
                               int x, int y, CImageFormat* doneMap, COLORREF screenColor) {
    return BlendWithDisplay(slot, dest, rect, source, x, y, doneMap, screenColor, nullptr);
}

bool BlendImageRectKeyedWithDisplay(CImageFormat** slot, CImageFormat* dest, const RECT* rect,
                                    const CImageFormat* source, int x, int y, CImageFormat* doneMap,
                                    COLORREF screenColor, uint32_t key) {
    return BlendWithDisplay(slot, dest, rect, source, x, y, doneMap, screenColor, &key);
}

bool BlendImageKeyedWithDisplay(CImageFormat** slot, CImageFormat* dest, const CImageFormat* source,
                                CImageFormat* doneMap, COLORREF screenColor, uint32_t key) {
    if (!source)
        return false;
    const RECT r = WholeRect(source);
    return BlendImageRectKeyedWithDisplay(slot, dest, &r, source, 0, 0, doneMap, screenColor, key);
}

bool PasteRect(CImageFormat** slot, CImageFormat* dest, const RECT* rect, const CImageFormat* source, int x, int y,
               COLORREF screenColor) {
    RECT d, s;
    if (!Is32(dest) || !Is32(source) || !rect || !ClipCopyRects(dest, rect, source, x, y, &d, &s))
        return false;
    // The lambda captures by reference and runs inside ChangeWithDisplay, after the slot has been
    // prepared.
    return ChangeWithDisplay(slot, dest, d, screenColor, [&] { return BlitImageRect(dest, rect, source, x, y); });
}

bool PaintPixelWithDisplay(CImageFormat** slot, CImageFormat* image, int x, int y, uint32_t color,
                           CImageFormat* doneMap, COLORREF screenColor) {
    uint32_t* pixel = GetPixelPtr32(image, x, y);
    // These refusals come before the slot is prepared, so a refused paint leaves the image, the
    // done map and the slot unchanged.
    if ((color >> 24) == 0 || !pixel)
        return false;
    const RasterRows done = DoneRows(doneMap, GetColorRows(image, 32));
    // mark points at pixel (x, y) of the done map. It stays null when DoneRows finds the map
    // unusable, and the map is then ignored.
    uint32_t* mark = done.Valid() ? done.Row32(y) + x : nullptr;
    if (mark && *mark == 0)
        return false;
    // Only this one pixel is flattened into the display copy afterwards.
    return ChangeWithDisplay(slot, image, PixelRect(x, y), screenColor, [&] {
        CompositeOverPixel(color, pixel);
        if (mark)
            *mark = 0;
        return true;
    });
}

bool ErasePixelWithDisplay(CImageFormat** slot, CImageFormat* image, int x, int y, COLORREF screenColor) {
    uint32_t* pixel = GetPixelPtr32(image, x, y);
    if (!pixel)
        return false;
    // Erasing ignores any done map and always sets the pixel to kTransparentPixel.
    return ChangeWithDisplay(slot, image, PixelRect(x, y), screenColor, [&] {
        *pixel = kTransparentPixel;
        return true;
    });
}

bool MirrorImageWithDisplay(CImageFormat** slot, CImageFormat* image, bool horizontal, COLORREF screenColor) {
    if (!image)
        return false;
    const RECT r = WholeRect(image);
    return MirrorRectWithDisplay(slot, image, &r, horizontal, screenColor);
}

bool MirrorRectWithDisplay(CImageFormat** slot, CImageFormat* image, const RECT* rect, bool horizontal,
                           COLORREF screenColor) {
    RECT r;
    if (!ClipOrFail(image, rect, &r))
        return false;
    return ChangeWithDisplay(slot, image, r, screenColor, [&] { return MirrorRect(image, &r, horizontal); });
}

bool RotateImageWithDisplay(CImageFormat** slot, CImageFormat* image, int angle, COLORREF screenColor) {
    // An image without 32-bit rows has no display copy, so it is rotated alone and the slot is
    // left untouched.
    if (!Is32(image))
        return RotateImage(image, angle, false);
    bool replaced = false;
    if (!slot || !PrepareDisplaySlot(slot, image, &replaced))
        return false;
    // If rotating the image fails, a freshly remade slot is still rebuilt, so it never stays
    // blank.
    if (!RotateImage(image, angle, false)) {
        if (replaced)
            UpdateDisplayCopy(slot, image, screenColor);
        return false;
    }
    // The display copy turns with the image; should that fail, it is rebuilt.
    if (replaced || !RotateImage(*slot, angle, false))
        return UpdateDisplayCopy(slot, image, screenColor);
    return true;
}

bool InvertImageWithDisplay(CImageFormat** slot, CImageFormat* image, COLORREF screenColor) {
    if (!image)
        return false;
    const RECT r = WholeRect(image);
    return InvertRectWithDisplay(slot, image, &r, screenColor);
}

bool InvertRectWithDisplay(CImageFormat** slot, CImageFormat* image, const RECT* rect, COLORREF screenColor) {
    RECT r;
    if (!ClipOrFail(image, rect, &r))
        return false;
    return ChangeWithDisplay(slot, image, r, screenColor, [&] { return InvertRect(image, &r); });
}

// --- Changes that also draw ------------------------------------------------------------------------

bool PasteRectAndShow(HDC dc, CImageFormat** slot, CImageFormat* dest, const RECT* rect, const CImageFormat* source,
                      int x, int y, COLORREF screenColor) {
    // This wrapper blits directly and leaves syncing the slot to UpdateAndShowDisplayRect, rather
    // than going through PasteRect.
    if (!BlitImageRect(dest, rect, source, x, y) || !dc)
        return false;
    return UpdateAndShowDisplayRect(dc, slot, dest, rect, screenColor);
}

bool BlendImageRectAndShow(HDC dc, CImageFormat** slot, CImageFormat* dest, const RECT* rect,
                           const CImageFormat* source, int x, int y, CImageFormat* doneMap, COLORREF screenColor) {
    if (!dc || !BlendImageRectWithDisplay(slot, dest, rect, source, x, y, doneMap, screenColor))
        return false;
    // rect is passed unclipped, because ShowImageRectInDc clips it to the slot itself.
    return ShowImageRectInDc(dc, *slot, rect);
}

bool BlendKeyedRectAndShow(HDC dc, CImageFormat** slot, CImageFormat* dest, const RECT* rect,
                           const CImageFormat* source, int x, int y, CImageFormat* doneMap, COLORREF screenColor,
                           uint32_t key) {
    if (!dc || !BlendImageRectKeyedWithDisplay(slot, dest, rect, source, x, y, doneMap, screenColor, key))
        return false;
    return ShowImageRectInDc(dc, *slot, rect);
}

bool SetPixelAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, int x, int y, uint32_t color,
                     CImageFormat* doneMap, COLORREF screenColor) {
    if (!dc || !PaintPixelWithDisplay(slot, image, x, y, color, doneMap, screenColor))
        return false;
    // The drawn area is just the painted pixel.
    const RECT r = PixelRect(x, y);
    return ShowImageRectInDc(dc, *slot, &r);
}

bool ErasePixelAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, int x, int y, COLORREF screenColor) {
    if (!dc || !ErasePixelWithDisplay(slot, image, x, y, screenColor))
        return false;
    const RECT r = PixelRect(x, y);
    return ShowImageRectInDc(dc, *slot, &r);
}

bool MirrorImageAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, bool horizontal, COLORREF screenColor) {
    if (!dc || !MirrorImageWithDisplay(slot, image, horizontal, screenColor))
        return false;
    return ShowImageInDc(dc, *slot);
}

bool MirrorRectAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, const RECT* rect, bool horizontal,
                       COLORREF screenColor) {
    if (!dc || !MirrorRectWithDisplay(slot, image, rect, horizontal, screenColor))
        return false;
    return ShowImageRectInDc(dc, *slot, rect);
}

bool InvertImageAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, COLORREF screenColor) {
    if (!dc || !InvertImageWithDisplay(slot, image, screenColor))
        return false;
    return ShowImageInDc(dc, *slot);
}

bool InvertRectAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, const RECT* rect, COLORREF screenColor) {
    if (!dc || !InvertRectWithDisplay(slot, image, rect, screenColor))
        return false;
    return ShowImageRectInDc(dc, *slot, rect);
}

bool RotateImageAndShow(HDC* dc, HGDIOBJ* bitmapSlot, CImageFormat** slot, CImageFormat* image, int angle,
                        COLORREF screenColor) {
    if (!dc || !*dc || !bitmapSlot || !image)
        return false;
    // A non-32-bit image goes to RotateImageInDc, which is handed the DC pair itself.
    if (!Is32(image))
        return RotateImageInDc(dc, bitmapSlot, image, angle);
    // The old size is kept to tell whether the DC's bitmap still fits after rotation, for example
    // when a 100 x 40 image comes back as 40 x 100.
    const int oldWidth = image->m_width;
    const int oldHeight = image->m_height;
    if (!RotateImageWithDisplay(slot, image, angle, screenColor))
        return false;
    if (image->m_width == oldWidth && image->m_height == oldHeight)
        return ShowImageInDc(*dc, *slot);
    HDC model = nullptr;
    HGDIOBJ modelOld = nullptr;
    // A temporary DC of the new size, made from *dc, is the model for the replacement pair written
    // into *dc and *bitmapSlot.
    if (!CreateMemoryDC(&model, &modelOld, *dc, image->m_width, image->m_height, nullptr, false, 0, 0))
        return false;
    const bool made = CreateMemoryDC(dc, bitmapSlot, model, image->m_width, image->m_height, nullptr, false, 0, 0);
    // The model DC is deleted whether or not the replacement pair was made.
    DeleteMemoryDC(&model, &modelOld);
    return made && ShowImageInDc(*dc, *slot);
}
