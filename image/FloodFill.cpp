/*
 * Fills the 4-connected region of pixels equal to the start pixel of a 32-bit image, either
 * compositing a colour over it or writing a transparent value. PrepareFill checks the image, the
 * filled map and the start point and records the target value. SpanFill then walks spans from an
 * explicit stack, applies a per-pixel change passed in as a lambda, and zeroes the map at each
 * filled pixel. The AndShow variants either write each changed pixel into the display copy as it
 * is filled or, when the display slot was replaced, run the plain fill and rebuild the whole copy;
 * both then show the copy in the DC.
 */
#include "image/FloodFill.h"

#include "image/Argb.h"
#include "image/DisplayCopy.h"

#include <exception>
#include <utility>
#include <vector>

namespace {

// Checked state shared by every span of one fill: the two row views and the value that marks
// region pixels.
struct FillTarget {
    RasterRows image;
    RasterRows map;
    uint32_t target = 0; // the start pixel before the fill
};

// The image and its filled map, checked: the map must have the image's size before anything is written.
bool PrepareFill(CImageFormat* image, int x, int y, CImageFormat* filledMap, FillTarget* out) {
    out->image = GetColorRows(image, 32);
    out->map = GetColorRows(filledMap, 32);
    // The map must match the image in width and height, since SpanFill indexes the map with the
    // image's coordinates.
    if (!out->image.Valid() || !out->map.Valid() || out->map.width != out->image.width ||
        out->map.height != out->image.height)
        return false;
    // The start point must lie inside the image, because the value read from it next becomes the
    // target.
    if (x < 0 || y < 0 || x >= out->image.width || y >= out->image.height)
        return false;
    out->target = out->image.Row32(y)[x];
    return true;
}

// The span fill. `change` turns one pixel into its new value; `display`, when given, receives every
// changed pixel flattened onto the screen colour at the same (x, y).
template <class Change>
bool SpanFill(const FillTarget& f, int x, int y, Change change, const RasterRows* display, COLORREF screenColor) {
    const RasterRows& image = f.image;
    const uint32_t target = f.target;
    std::vector<std::pair<int, int>> stack;
    try {
        stack.emplace_back(x, y);
        while (!stack.empty()) {
            int px = stack.back().first;
            const int py = stack.back().second;
            stack.pop_back();
            // A seed whose pixel the map already marks as filled is dropped, which ends the fill
            // even when the new value still equals the target.
            if (f.map.Row32(py)[px] == 0)
                continue;
            uint32_t* row = image.Row32(py);
            // Moves left to the first target pixel of the run, so each span is filled from its
            // left end.
            while (px > 0 && row[px - 1] == target)
                --px;
            // The neighbour rows are null at the top and bottom edges, so no seed is ever pushed
            // outside the image.
            uint32_t* above = py > 0 ? image.Row32(py - 1) : nullptr;
            uint32_t* below = py < image.height - 1 ? image.Row32(py + 1) : nullptr;
            uint32_t* map = f.map.Row32(py);
            uint32_t* shown = display ? display->Row32(py) : nullptr;
            // These flags push one seed per run of target pixels in the row above or below. Three
            // target pixels under the span give one seed; a non-target pixel between two runs
            // resets the flag, so the second run gets its own seed.
            bool abovePushed = false;
            bool belowPushed = false;
            for (; px < image.width && row[px] == target; ++px) {
                change(row[px]);
                map[px] = 0;
                if (shown) {
                    // The display pixel takes the new image value and is then flattened onto the
                    // screen colour.
                    shown[px] = row[px];
                    FlattenPixelOnColor(&shown[px], screenColor);
                }
                if (below) {
                    if (below[px] == target) {
                        if (!belowPushed) {
                            stack.emplace_back(px, py + 1);
                            belowPushed = true;
                        }
                    } else {
                        belowPushed = false;
                    }
                }
                if (above) {
                    if (above[px] == target) {
                        if (!abovePushed) {
                            stack.emplace_back(px, py - 1);
                            abovePushed = true;
                        }
                    } else {
                        abovePushed = false;
                    }
                }
            }
        }
    } catch (const std::exception&) {
        return false; // the stack could not grow: the fill stops where it is
    }
    return true;
}

// Composites the colour over each region pixel, so a translucent colour blends with what was
// there.
bool OpaqueFill(const FillTarget& f, int x, int y, uint32_t color, const RasterRows* display, COLORREF screenColor) {
    return SpanFill(f, x, y, [color](uint32_t& p) { CompositeOverPixel(color, &p); }, display, screenColor);
}

// Overwrites each region pixel with the transparent value.
bool TransparentFill(const FillTarget& f, int x, int y, uint32_t value, const RasterRows* display,
                     COLORREF screenColor) {
    return SpanFill(f, x, y, [value](uint32_t& p) { p = value; }, display, screenColor);
}

// The display rows addressed by (x, y) like the image's, or empty when the slot cannot serve.
RasterRows DisplayRows(CImageFormat* display, const RasterRows& image) {
    // The display copy is used only as a 32-bit view of exactly the image's size; otherwise the
    // fill runs without it.
    const RasterRows rows = GetColorRows(display, 32);
    if (rows.Valid() && rows.width == image.width && rows.height == image.height)
        return rows;
    return RasterRows();
}

} // namespace

bool FloodFillOpaque(CImageFormat* image, int x, int y, uint32_t color, CImageFormat* filledMap) {
    FillTarget f;
    // Filling with the target's own value would change nothing, so it is refused.
    if (!PrepareFill(image, x, y, filledMap, &f) || color == f.target)
        return false;
    return OpaqueFill(f, x, y, color, nullptr, 0);
}

bool FloodFillTransparent(CImageFormat* image, int x, int y, CImageFormat* filledMap, bool screen) {
    FillTarget f;
    const uint32_t value = GetTransparentPixel(screen);
    if (!PrepareFill(image, x, y, filledMap, &f) || value == f.target)
        return false;
    return TransparentFill(f, x, y, value, nullptr, 0);
}

bool FloodFillOpaqueAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, int x, int y, uint32_t color,
                            COLORREF screenColor, CImageFormat* filledMap) {
    FillTarget f;
    bool replaced = false;
    // The DC, the fill inputs and the display slot must all be ready before any pixel changes.
    if (!dc || !PrepareFill(image, x, y, filledMap, &f) || !PrepareDisplaySlot(slot, image, &replaced))
        return false;
    bool filled;
    // A replaced slot is rebuilt whole from the image after the plain fill; otherwise only the
    // filled pixels are written into the existing copy.
    if (replaced) {
        filled = FloodFillOpaque(image, x, y, color, filledMap);
        UpdateDisplayCopy(slot, image, screenColor);
    } else {
        // Here the region is filled even with its own colour.
        const RasterRows display = DisplayRows(*slot, f.image);
        filled = OpaqueFill(f, x, y, color, display.Valid() ? &display : nullptr, screenColor);
    }
    ShowImageInDc(dc, *slot);
    return filled;
}

bool FloodFillTransparentAndShow(HDC dc, CImageFormat** slot, CImageFormat* image, int x, int y,
                                 COLORREF screenColor, CImageFormat* filledMap, bool screen) {
    FillTarget f;
    bool replaced = false;
    const uint32_t value = GetTransparentPixel(screen);
    if (!dc || !PrepareFill(image, x, y, filledMap, &f) || !PrepareDisplaySlot(slot, image, &replaced))
        return false;
    bool filled;
    if (replaced) {
        filled = FloodFillTransparent(image, x, y, filledMap, screen);
        UpdateDisplayCopy(slot, image, screenColor);
    } else if (value == f.target) {
        filled = false;
    } else {
        const RasterRows display = DisplayRows(*slot, f.image);
        filled = TransparentFill(f, x, y, value, display.Valid() ? &display : nullptr, screenColor);
    }
    ShowImageInDc(dc, *slot);
    return filled;
}
