// Whole-image colour and geometry operations of the canvas: new palettes mapped three ways, reading the
// palette, replacing one colour by another, resizing with or without scaling, and converting a format to
// another size and depth with the canvas's recreate options.
#include "controls/PaletteSettings.h"
#include "editor/CanvasOps.h"
#include "editor/ToolSupport.h"
#include "image/ColorReduction.h"
#include "image/DcFormats.h"
#include "image/DibLayout.h"
#include "image/DisplayCopy.h"
#include "image/ExactDraw.h"
#include "image/FormatCanvas.h"
#include "image/GdiHolders.h"
#include "image/Resample.h"
#include "image/WaitCursor.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <unordered_map>

namespace {

using FormatPtr = std::unique_ptr<CImageFormat>;

constexpr uint32_t kRgb = 0x00FFFFFF;

// Nearest palette entry by squared distance, the first of equals winning as GetNearestPaletteIndex does;
// entries are read once and each colour is looked up once.
class NearestIndex {
  public:
    // The first call passes no buffer and only asks for the entry count. If the second read
    // returns fewer entries than that count, the list is emptied, so Valid() reports false and the
    // caller gives up rather than matching against a partial palette. A null palette also leaves
    // the list empty.
    explicit NearestIndex(HPALETTE palette) {
        const int count = palette ? GetPaletteEntries(palette, 0, 0, nullptr) : 0;
        if (count > 0) {
            m_entries.resize(static_cast<size_t>(count));
            if (GetPaletteEntries(palette, 0, static_cast<UINT>(count), m_entries.data()) != static_cast<UINT>(count))
                m_entries.clear();
        }
    }
    bool Valid() const { return !m_entries.empty(); }
    // Does a linear search over the cached entries; results are memoised per COLORREF. The strict
    // < keeps the earliest entry on ties. Example: for (10,10,10) against black and white, black
    // scores 300 and white 3*245*245=180075, so index 0 wins. With no entries it returns 0, so
    // callers check Valid() first.
    int Find(COLORREF color) {
        const auto found = m_cache.find(color);
        if (found != m_cache.end())
            return found->second;
        int best = 0;
        int bestDistance = INT_MAX;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const int dr = m_entries[i].peRed - GetRValue(color);
            const int dg = m_entries[i].peGreen - GetGValue(color);
            const int db = m_entries[i].peBlue - GetBValue(color);
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<int>(i);
            }
        }
        m_cache.emplace(color, best);
        return best;
    }

  private:
    std::vector<PALETTEENTRY> m_entries;
    // Maps each colour already looked up to its chosen index. Pixels repeat heavily, so most
    // lookups hit here instead of scanning the palette again.
    std::unordered_map<COLORREF, int> m_cache;
};

bool IsIconOrCursor(const CXImageControlData* data) {
    const int kind = GetEditedImageKind(data);
    return kind == IMAGE_KIND_ICON || kind == IMAGE_KIND_CURSOR;
}

// Alpha 0 is passed and the top byte is masked off. The result compares directly with the low 24
// bits of a 32-bit pixel, whatever that pixel's alpha.
uint32_t RgbOf(COLORREF color) { return ColorToBgra(color, 0) & kRgb; }

// A null settings pointer means mode 0, mapping to the nearest colour.
int ApplyType(const CPaletteSettings* settings) { return settings ? settings->m_applyType : 0; }

// A zoom of zero or less counts as 1, so the divisions and zoomed invalidation that use it never
// divide by zero.
int ZoomOf(const CXImageControlData* data) { return data->Item()->m_zoom > 0 ? data->Item()->m_zoom : 1; }

// Displayed form of palette planes after a mapping: transparent pixels show the entry nearest to black.
void RedisplayTransparent(HDC imageDc, HDC maskDc, HPALETTE palette, COLORREF screen) {
    // The order matters. Transparent pixels are first written as the palette's near-black entry,
    // which is the stored form. They are then decoded back to the screen colour and its inverse,
    // so the plane again shows them as on screen.
    COLORREF nearBlack = 0;
    FindNearestPaletteColors(imageDc, palette, &nearBlack, nullptr, nullptr, nullptr);
    EncodeTransparentPixels(imageDc, maskDc, nearBlack);
    DecodeTransparentPixels(imageDc, maskDc, screen, GetInverseColor(screen));
}

bool SizeOfDc(HDC dc, SIZE* size) {
    // False for a null DC. Otherwise the size is read from the bitmap currently selected into the
    // DC.
    return dc && GetBitmapSize(static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP)), size);
}

// The colour plane (and for bitmaps the selection's mask plane) of one pair mapped to the new palette.
void QuantizePair(HWND window, CXImageControlData* data, CDcPair* color, CDcPair* mask, HPALETTE oldPalette,
                  HPALETTE newPalette, int bits, const CPaletteSettings* settings, COLORREF screen) {
    // An unheld pair, such as no floating selection or nothing saved, is left alone.
    if (!color->Held())
        return;
    const bool iconOrCursor = IsIconOrCursor(data);
    // Only icons and cursors pass their mask into the mapping. A bitmap's mask is instead rebuilt
    // below from the new colour plane and the screen colour, which needs the plane's size.
    QuantizeImageToPalette(window, color->dc, iconOrCursor && mask->Held() ? mask->dc : nullptr, oldPalette, newPalette,
                           bits, settings);
    SIZE size;
    if (!SizeOfDc(color->dc, &size))
        return;
    if (iconOrCursor && mask->Held())
        RedisplayTransparent(color->dc, mask->dc, newPalette, screen);
    else if (mask->Held())
        CreateColorMaskDc(mask, color->dc, 0, 0, 0, 0, size.cx, size.cy, screen, false);
}

CDepthOptions* DepthOptionsFor(CRecreateOptions* options, int bits) {
    // Only the palette depths 8, 4 and 1 have options. For 24 and 32 bits the null result means no
    // dithering and no palette recalculation.
    switch (bits) {
    case 8:
        return &options->m_depth8;
    case 4:
        return &options->m_depth4;
    case 1:
        return &options->m_depth1;
    default:
        return nullptr;
    }
}

bool IsSupportedBits(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; }

// Keeps the colour count and hot spot (for icons the planes and bit-count words) of a format whose block
// is replaced.
void AssignKeepingHotSpot(CImageFormat* format, const CImageFormat* from) {
    // These fields are read before the whole-format assignment overwrites them, and are written
    // back afterwards.
    const int16_t colors = format->m_colorCount;
    const int16_t x = format->m_hotSpotX;
    const int16_t y = format->m_hotSpotY;
    *format = *from;
    format->m_colorCount = colors;
    format->m_hotSpotX = x;
    format->m_hotSpotY = y;
}

int ResizeRequest(HWND window, CXImageControlData* data, const SIZE* size, bool stretch) {
    // Uses the return codes of ResizeImageControlImage: 1 when there is no size or format, 3 when
    // the size is unchanged.
    if (!size || !data->m_format)
        return 1;
    if (size->cx == data->m_format->m_width && size->cy == data->m_format->m_height)
        return 3;
    int tool = GetCurrentTool(data);
    // Pending text ends as by hand first: its own undo step, and no text box left over the new size.
    if (tool == TOOL_TEXT) {
        EndMomentaryTool(window);
        // Ending the text tool can change the control's data, so it is fetched again and checked
        // before anything else uses it.
        if ((data = GetImageControlData(window)) == nullptr || !data->m_format)
            return 1;
        tool = GetCurrentTool(data);
    }
    // A selection keeps nothing floating over a resize.
    const bool swap = tool == TOOL_SELECTION;
    // The selection tool is swapped for the pencil around the resize and then restored. Whether
    // the restore happens does not depend on the resize result.
    if (swap)
        SetImageControlTool(window, TOOL_PENCIL, true);
    // With check set, a result of 2 means another icon or cursor format already has this size and
    // depth, and nothing changes.
    const int result = ResizeImageControlImage(window, size->cx, size->cy, true, true, true, stretch);
    if (swap)
        SetImageControlTool(window, tool, true);
    if (result != 0)
        return result;
    NotifyParent(window, XIMN_SIZECHANGED);
    // The undo snapshot is taken only after a successful resize and after the parent has heard of
    // the new size. The data is fetched again before the flags are set.
    PushUndoSnapshot(window);
    if ((data = GetImageControlData(window)) != nullptr) {
        data->m_modified = 1;
        data->m_planesDirty = 1;
    }
    return 0;
}

bool SetPaletteFromBrushes(HWND window, CXImageControlData* data, const CPaletteSettings* settings,
                           const BrushSpecList* brushes) {
    if (!brushes || !data->m_format)
        return false;
    // Palettes do not apply at 24 bits and more, so the request succeeds without any change.
    if (GetCurrentBitCount(data) >= 24)
        return true;
    // A palette needs between 1 and 256 entries. An empty list or a longer one is refused.
    if (brushes->empty() || brushes->size() > 256)
        return false;
    HPALETTE palette;
    {
        // The wait cursor covers only building the palette. ApplyImageControlPalette shows its own
        // while it maps the pixels.
        WaitCursor wait;
        std::vector<BYTE> block(sizeof(LOGPALETTE) + brushes->size() * sizeof(PALETTEENTRY));
        auto* logPalette = reinterpret_cast<LOGPALETTE*>(block.data());
        // 0x300 is the version value LOGPALETTE expects.
        logPalette->palVersion = 0x300;
        logPalette->palNumEntries = static_cast<WORD>(brushes->size());
        for (size_t i = 0; i < brushes->size(); ++i) {
            // A null brush in the list becomes a black entry, so the indexes of the remaining
            // colours do not shift.
            const COLORREF color = (*brushes)[i] ? (*brushes)[i]->GetColor() : 0;
            logPalette->palPalEntry[i] = PALETTEENTRY{GetRValue(color), GetGValue(color), GetBValue(color), 0};
        }
        palette = CreatePalette(logPalette);
    }
    // From here on the palette belongs to ApplyImageControlPalette, which deletes it when it
    // fails. If CreatePalette fails, false is returned without that call.
    return palette && ApplyImageControlPalette(window, palette, settings);
}

bool GetPaletteBrushes(CXImageControlData* data, BrushSpecList* brushes) {
    if (!brushes)
        return false;
    const bool deep = GetCurrentBitCount(data) >= 24;
    // A palette image without a palette fails and leaves the caller's list untouched.
    if (!deep && !data->m_palette)
        return false;
    // The list owns its brushes. The old ones are deleted before it is refilled with new
    // allocations that the caller then owns. For deep images the list comes back empty with
    // success.
    for (CBrushSpec* brush : *brushes)
        delete brush;
    brushes->clear();
    if (deep)
        return true;
    PALETTEENTRY entries[256];
    // GetPaletteEntries returns how many entries it copied. A failed read gives 0, which produces
    // an empty list but still reports success.
    const UINT count = GetPaletteEntries(data->m_palette, 0, 256, entries);
    for (UINT i = 0; i < count; ++i)
        brushes->push_back(new CBrushSpec(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue), BS_SOLID, 0));
    return true;
}

bool GetPaletteEntryList(CXImageControlData* data, std::vector<COLORREF>* colors) {
    if (!colors)
        return false;
    colors->clear();
    // As with the brush list, a deep image yields an empty list and success.
    if (GetCurrentBitCount(data) >= 24)
        return true;
    if (!data->m_palette)
        return false;
    PALETTEENTRY entries[256];
    const UINT count = GetPaletteEntries(data->m_palette, 0, 256, entries);
    for (UINT i = 0; i < count; ++i)
        colors->push_back(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue));
    return true;
}

} // namespace

// ---- Palettes

bool QuantizeImageToPalette(HWND window, HDC colorDc, HDC maskDc, HPALETTE oldPalette, HPALETTE newPalette,
                            int bitCount, const CPaletteSettings* settings) {
    // Only depths of 1 to 8 bits can be mapped to a palette. Both palettes must exist, because
    // mode 1 reads the old one and the other modes read the new one.
    if (!colorDc || !oldPalette || !newPalette || bitCount > 8 || bitCount < 1)
        return false;
    const COLORREF screen = GetImageControlScreenColor(GetImageControlData(window));
    FormatPtr combined(ImageFormat32FromDc(colorDc));
    // With a mask, transparent and inverse pixels are folded into the 32-bit copy using the screen
    // colour, so they show up in its alpha. Without a mask every pixel is given alpha 255 and
    // counts as opaque.
    if (combined && maskDc) {
        FormatPtr mask(MaskFromDc(maskDc));
        combined.reset(CombineImageAndMask(mask.get(), combined.get(), screen));
    } else if (combined) {
        SetAlphaAll(combined.get(), 255);
    }
    // If reading the DC failed, combined is null, these rows are not valid, and the function
    // returns false.
    const RasterRows source = GetColorRows(combined.get(), 32);
    if (!source.Valid())
        return false;
    FormatPtr result;
    if (ApplyType(settings) == 2) {
        result.reset(DuplicateImageFormat(combined.get()));
        if (maskDc)
            EnsureAndMask(result.get());
        // Dithered mapping leaves the work to ConvertBitDepth with dithering on, blending off and
        // a threshold of 1. In that case the indexes are not set pixel by pixel here.
        if (!ConvertBitDepth(result.get(), bitCount, newPalette, true, false, 0, 1))
            return false;
    } else {
        result.reset(CreateImageFormat(source.width, source.height, bitCount, false));
        const RasterRows out = GetColorRows(result.get());
        // Keeping the indexes: each pixel's index is found in the palette it was drawn with.
        NearestIndex matcher(ApplyType(settings) == 1 ? oldPalette : newPalette);
        if (!out.Valid() || !matcher.Valid())
            return false;
        int blackIndex = 0;
        int secondIndex = 0;
        if (maskDc)
            FindNearestPaletteColors(colorDc, newPalette, nullptr, nullptr, &blackIndex, &secondIndex);
        // This keeps an index within the packed field. For example, 4 bits give a cut of 15, so an
        // index can never spill into the neighbouring pixel.
        const int cut = (1 << bitCount) - 1;
        for (int y = 0; y < source.height; ++y) {
            const uint32_t* p = source.Row32(y);
            BYTE* row = out.Row(y);
            for (int x = 0; x < source.width; ++x) {
                int index;
                // Only fully opaque pixels are colour-matched. Any other pixel got its alpha from
                // the mask, so it takes blackIndex when it equals kTransparentPixel and
                // secondIndex otherwise.
                if (!maskDc || (p[x] >> 24) == 255)
                    index = matcher.Find(BgraToColorref(p[x]));
                else
                    index = p[x] == kTransparentPixel ? blackIndex : secondIndex;
                SetPackedPixel(row, x, bitCount, index & cut);
            }
        }
        SetDibColorTable(result->m_header, newPalette);
    }
    // The mapped format is written back into the same DC, which replaces the plane's pixels in
    // place.
    return ShowImageInDc(colorDc, result.get());
}

bool ApplyImageControlPalette(HWND window, HPALETTE palette, const CPaletteSettings* settings) {
    // The palette is owned here from the start, so every early return deletes it, including the
    // success returned at 24 bits and more. Ownership passes to the control's data only at the
    // end.
    GdiObject<HPALETTE> owned(palette);
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->m_format || !palette)
        return false;
    const int bits = GetCurrentBitCount(data);
    if (bits >= 24)
        return true;
    if (!data->m_imagePlane.Held())
        return false;
    // Pending text ends as by hand first, so that it and the new palette are an undo step each.
    if (GetCurrentTool(data) == TOOL_TEXT) {
        EndMomentaryTool(window);
        if ((data = GetImageControlData(window)) == nullptr || !data->m_format || !data->m_imagePlane.Held())
            return false;
    }
    WaitCursor wait;
    const int tool = GetCurrentTool(data);
    const int width = data->m_format->m_width;
    const int height = data->m_format->m_height;
    const HDC imageDc = data->m_imagePlane.dc;
    const HDC maskDc = HasMaskPlane(data) ? data->m_maskPlane.dc : nullptr;
    // Without a current palette the new one also stands in as the old one, so mode 1 then matches
    // against the new entries.
    const HPALETTE oldPalette = data->m_palette ? data->m_palette : palette;
    if (!QuantizeImageToPalette(window, imageDc, maskDc, oldPalette, palette, bits, settings))
        return false;
    const COLORREF screen = GetImageControlScreenColor(data);
    // A bitmap's mask is derived from its colour plane, so it is rebuilt from the newly mapped
    // pixels.
    if (GetEditedImageKind(data) == IMAGE_KIND_BITMAP && data->m_maskPlane.Held())
        CreateColorMaskDc(&data->m_maskPlane, imageDc, 0, 0, 0, 0, width, height, screen, false);
    if (tool == TOOL_SELECTION) {
        // The floating selection and the pixels saved under it are mapped as well, otherwise
        // dropping or moving the selection would bring back colours of the old palette.
        QuantizePair(window, data, &data->m_floatingColor, &data->m_floatingMask, oldPalette, palette, bits, settings,
                     screen);
        QuantizePair(window, data, &data->m_savedColor, &data->m_savedMask, oldPalette, palette, bits, settings,
                     screen);
    }
    if (maskDc)
        RedisplayTransparent(imageDc, maskDc, palette, screen);
    // The old palette is deleted only here, after every mapping above has read it as the old
    // palette.
    if (data->m_palette)
        DeleteObject(data->m_palette);
    data->m_palette = owned.release();
    if (tool == TOOL_SELECTION) {
        // Moving by (0, 0) draws the floating selection again in its new colours. The data may be
        // gone afterwards, which ends the function with success.
        MoveFloatingSelection(window, 0, 0);
        if ((data = GetImageControlData(window)) == nullptr)
            return true;
    }
    // The colour list is rebuilt from the newly stored palette before the undo snapshot records
    // the result.
    RebuildPaletteColorList(data);
    PushUndoSnapshot(window);
    if ((data = GetImageControlData(window)) == nullptr)
        return true;
    data->m_modified = 1;
    data->m_planesDirty = 1;
    NotifyParent(window, XIMN_PIXELSCHANGED);
    InvalidateRect(window, nullptr, TRUE);
    return true;
}

bool RequantizeDcToImage(HWND window, HDC colorDc, HDC maskDc, COLORREF screenColor) {
    const CXImageControlData* data = GetImageControlData(window);
    SIZE size;
    if (!data || !data->m_format || !SizeOfDc(colorDc, &size))
        return false;
    // Reading the DC through a format of the current depth and palette, then showing that format,
    // replaces any colour the format cannot hold. Pixels left transparent are read as the screen
    // colour.
    FormatPtr format(ImageFormatFromDc(colorDc, maskDc, GetCurrentBitCount(data), false, data->m_palette, screenColor));
    return format && ShowImageInDc(colorDc, format.get());
}

// ---- Colour replacement

void ReplaceColorInRect(HWND window, COLORREF from, COLORREF to, int matchMode, int replaceMode, BYTE alpha,
                        const POINT* point, bool invalidate) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->m_format || !data->m_imagePlane.Held())
        return;
    CImageFormat* format = data->m_format;
    RECT area{0, 0, format->m_width, format->m_height};
    // The brush box is centred on the point. Example: a brush width of 5 at x=10 gives columns 8
    // to 12; a width of 4 gives columns 8 to 11.
    if (point) {
        area.left = point->x - data->m_brushWidth / 2;
        area.top = point->y - data->m_brushHeight / 2;
        area.right = area.left + data->m_brushWidth;
        area.bottom = area.top + data->m_brushHeight;
    }
    const RECT image{0, 0, format->m_width, format->m_height};
    RECT clip;
    // Clipped to the image. A brush box lying wholly outside changes nothing and sends no
    // notification.
    if (!IntersectRect(&clip, &area, &image))
        return;
    // Only pixels under the brush's shape (black in the shape plane) change.
    FormatPtr shape(point && data->m_brushShape.Held() ? ImageFormatFromDcBits(data->m_brushShape.dc, 32) : nullptr);
    const RasterRows shapeRows = GetColorRows(shape.get(), 32);
    const auto inside = [&](int x, int y) {
        if (!shapeRows.Valid())
            return true;
        // Offsets are taken from the unclipped brush box, so the shape stays aligned when the box
        // is cut at the left or top edge. Without a shape plane every pixel of the box counts as
        // inside.
        const int sx = x - area.left;
        const int sy = y - area.top;
        return sx < shapeRows.width && sy < shapeRows.height && (shapeRows.Row32(sy)[sx] & kRgb) == 0;
    };
    const COLORREF screen = GetImageControlScreenColor(data);
    const bool writeAlpha = matchMode != 0 || replaceMode != 0;
    if (Is32BitFormat(data)) {
        const RasterRows rows = GetColorRows(format, 32);
        if (!rows.Valid())
            return;
        const uint32_t fromRgb = RgbOf(from);
        // Replace mode 0 writes `to` with the given alpha. Any other replace mode at 32 bits
        // writes kTransparentPixel.
        const uint32_t replacement =
            replaceMode == 0 ? (static_cast<uint32_t>(alpha) << 24 | RgbOf(to)) : kTransparentPixel;
        for (int y = clip.top; y < clip.bottom; ++y) {
            uint32_t* p = rows.Row32(y);
            for (int x = clip.left; x < clip.right; ++x) {
                // Mode 0 matches a visible pixel whose colour equals `from` and skips pixels with
                // alpha 0. Mode 1 matches kTransparentPixel exactly, and mode 2 matches
                // kInversePixel exactly.
                const bool match = matchMode == 0   ? (p[x] >> 24) != 0 && (p[x] & kRgb) == fromRgb
                                   : matchMode == 1 ? p[x] == kTransparentPixel
                                                    : p[x] == kInversePixel;
                if (!match || !inside(x, y))
                    continue;
                // When both modes are 0, only the colour changes and each pixel keeps its own
                // alpha. Otherwise the whole pixel, alpha included, is replaced.
                p[x] = writeAlpha || replaceMode != 0 ? replacement : ((p[x] & 0xFF000000u) | RgbOf(to));
            }
        }
        // Only the clipped area of the displayed copy is brought up to date with the changed
        // format.
        UpdateAndShowDisplayRect(data->m_imagePlane.dc, &data->m_composited, format, &clip, screen);
    } else {
        // The planes' pixels of the area, read, changed in their displayed form and written back.
        CDcPair colorCopy;
        CDcPair maskCopy;
        const bool withMask = HasMaskPlane(data) && data->m_maskPlane.Held();
        // The clipped area of each plane is copied out. If either copy fails, both are freed and
        // nothing changes.
        if (!CopyDcRect(&colorCopy, data->m_imagePlane.dc, &clip, nullptr) ||
            (withMask && !CopyDcRect(&maskCopy, data->m_maskPlane.dc, &clip, nullptr))) {
            colorCopy.Delete();
            maskCopy.Delete();
            return;
        }
        FormatPtr colors(ImageFormatFromDcBits(colorCopy.dc, 32));
        FormatPtr flags(withMask ? ImageFormatFromDcBits(maskCopy.dc, 32) : nullptr);
        const RasterRows c = GetColorRows(colors.get(), 32);
        const RasterRows m = GetColorRows(flags.get(), 32);
        if (c.Valid() && (!withMask || m.Valid())) {
            const uint32_t screenRgb = RgbOf(screen);
            const uint32_t inverseRgb = RgbOf(GetInverseColor(screen));
            const uint32_t fromRgb = RgbOf(from);
            const uint32_t newRgb = replaceMode == 0   ? RgbOf(to)
                                    : replaceMode == 1 ? screenRgb
                                                       : inverseRgb;
            const uint32_t newFlag = replaceMode == 0 ? 0 : kRgb;
            for (int y = 0; y < c.height; ++y) {
                uint32_t* pc = c.Row32(y);
                uint32_t* pm = m.Valid() ? m.Row32(y) : nullptr;
                for (int x = 0; x < c.width; ++x) {
                    // A white mask pixel marks transparency. Among such pixels, a colour plane
                    // pixel equal to the screen colour is transparent, and any other colour is an
                    // inverse pixel.
                    const bool transparent = pm && (pm[x] & kRgb) == kRgb;
                    const uint32_t rgb = pc[x] & kRgb;
                    const bool match = matchMode == 0   ? !transparent && rgb == fromRgb
                                       : matchMode == 1 ? transparent && rgb == screenRgb
                                                        : transparent && rgb != screenRgb;
                    if (!match || !inside(x + clip.left, y + clip.top))
                        continue;
                    // The mask flag goes with the colour. A replacement by `to` clears the flag,
                    // making the pixel opaque. A replacement by transparent or inverse sets it,
                    // with the screen colour or its inverse as the displayed colour.
                    pc[x] = newRgb;
                    if (pm)
                        pm[x] = newFlag;
                }
            }
            const int width = clip.right - clip.left;
            const int height = clip.bottom - clip.top;
            // Each plane is written back only when its copy could be refilled. The copies cover
            // exactly the clipped area, so they are drawn at its top-left corner.
            if (ShowImageInDc(colorCopy.dc, colors.get()))
                BitBlt(data->m_imagePlane.dc, clip.left, clip.top, width, height, colorCopy.dc, 0, 0, SRCCOPY);
            if (withMask && ShowImageInDc(maskCopy.dc, flags.get()))
                BitBlt(data->m_maskPlane.dc, clip.left, clip.top, width, height, maskCopy.dc, 0, 0, SRCCOPY);
        }
        colorCopy.Delete();
        maskCopy.Delete();
    }
    if (invalidate)
        InvalidateZoomedRect(window, &clip, ZoomOf(data), false);
    // The parent hears of changed pixels only while a mouse button is down, that is, during a
    // stroke.
    if (data->m_buttonDown)
        NotifyParent(window, XIMN_PIXELSCHANGED);
}

void ReplaceColorAlongLine(HWND window, COLORREF from, COLORREF to, int matchMode, int replaceMode, BYTE alpha,
                           const POINT* point) {
    const CXImageControlData* data = GetImageControlData(window);
    if (!data || !point)
        return;
    const int zoom = ZoomOf(data);
    CLineStepper stepper;
    int x = point->x;
    int y = point->y;
    // The previous mouse point is in client coordinates, so it is divided by the zoom. Example:
    // zoom 4 and a previous point (40,20) give image pixel (10,5), and the line runs from there to
    // `point`.
    BeginLineSteps(&stepper, data->m_previousPoint.x / zoom, data->m_previousPoint.y / zoom, point->x, point->y, &x,
                   &y);
    // The do-while always treats the first pixel, even when the two ends coincide. The loop stops
    // when the control's data has disappeared.
    do {
        const POINT pixel{x, y};
        ReplaceColorInRect(window, from, to, matchMode, replaceMode, alpha, &pixel, true);
    } while (GetImageControlData(window) && NextLineStep(&stepper, &x, &y));
}

// ---- Resizing and depth conversion

int ResizeImageControlImage(HWND window, int width, int height, bool planes, bool repaint, bool check, bool stretch) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->m_format)
        return 1;
    CImageFormat* format = data->m_format;
    // The same size only repaints when asked to and returns 3, before the sizes are checked for
    // validity.
    if (format->m_width == width && format->m_height == height) {
        if (repaint)
            InvalidateRect(window, nullptr, TRUE);
        return 3;
    }
    if (width <= 0 || height <= 0)
        return 1;
    const bool iconOrCursor = IsIconOrCursor(data);
    // Only icons and cursors are checked, against their other formats of the same depth. A clash
    // returns 2 before any pixel changes.
    if (check && iconOrCursor) {
        const CMultiImage* image = GetEditedImage(data);
        for (int i = 0; i < image->FormatCount(); ++i) {
            const CImageFormat* other = image->GetFormat(i);
            if (other && other != format && other->m_width == width && other->m_height == height &&
                other->m_bitCount == format->m_bitCount)
                return 2;
        }
    }
    // Without planes, only the four-argument resize runs, and the pixels are left as they are.
    if (!planes)
        return ResizeImageControlImage(window, width, height, repaint);
    const int oldWidth = format->m_width;
    const int oldHeight = format->m_height;
    const bool is32Bit = Is32BitFormat(data);
    if (stretch || is32Bit) {
        FormatPtr made;
        if (stretch) {
            // A palette image is first committed, so the format holds what the planes show before
            // it is scaled. The data is then fetched again and must still point at the same
            // format.
            if (!is32Bit && !CommitImageControlEdits(window))
                return 1;
            if ((data = GetImageControlData(window)) == nullptr || data->m_format != format)
                return 1;
            const CDepthOptions* depth = DepthOptionsFor(&data->m_recreateOptions, format->m_bitCount);
            if (depth && depth->m_recalculatePalette) {
                // Without a colour table the conversion makes the palette.
                made.reset(new (std::nothrow) CImageFormat);
                if (made) {
                    made->m_width = width;
                    made->m_height = height;
                    made->m_bitCount = format->m_bitCount;
                }
            } else {
                // Otherwise the new format is created like the current one at the new size,
                // keeping its mask if it has one, and the conversion keeps the existing colour
                // table.
                made.reset(CreateImageFormatLike(format, format->m_mask != nullptr, width, height, true));
            }
            if (!made || !SetImageControlImageData(window, made.get(), format))
                return 1;
        } else {
            // An unscaled 32-bit image keeps its pixels at the top-left, and the format's canvas
            // grows or shrinks around them.
            made.reset(ResizeImageFormatCanvas(format, format->m_mask != nullptr, width, height, true));
        }
        if (!made || !made->m_header)
            return 1;
        AssignKeepingHotSpot(format, made.get());
        if (!format->m_header)
            return 1;
        // The displayed copy and the planes are rebuilt from the resized format, so none of them
        // can keep the old size.
        delete data->m_composited;
        data->m_composited = nullptr;
        ReleaseImagePlanes(window);
        data->m_planesOwned = 1;
        if (!LoadImageIntoDCs(window, format, &data->m_composited, &data->m_imagePlane, &data->m_maskPlane,
                              iconOrCursor && !is32Bit, is32Bit, true, true))
            return 1;
    } else {
        // Cropped or extended at the top-left: new columns and rows are transparent (the screen colour).
        const CBrushSpec screen(GetImageControlScreenColor(data), BS_SOLID, 0);
        const CBrushSpec white(RGB(255, 255, 255), BS_SOLID, 0);
        const int shareWidth = std::min(width, oldWidth);
        const int shareHeight = std::min(height, oldHeight);
        CDcPair image;
        CDcPair mask;
        // New columns and rows start as the screen colour in the colour plane and as white in the
        // mask, which shows them as transparent.
        bool made = CreateMemoryDC(&image.dc, &image.old, data->m_imagePlane.dc, width, height, &screen, false, 0, 0);
        const bool withMask = HasMaskPlane(data) && data->m_maskPlane.Held();
        if (made && withMask)
            made = CreateMaskDC(&mask.dc, &mask.old, data->m_maskPlane.dc, width, height, &white, false, 0, 0);
        if (!made) {
            image.Delete();
            mask.Delete();
            return 1;
        }
        // Only the part both sizes share is copied. This crops when the image shrinks and leaves
        // the filled border when it grows.
        BitBlt(image.dc, 0, 0, shareWidth, shareHeight, data->m_imagePlane.dc, 0, 0, SRCCOPY);
        if (withMask)
            BitBlt(mask.dc, 0, 0, shareWidth, shareHeight, data->m_maskPlane.dc, 0, 0, SRCCOPY);
        // The old planes are released before the new pair takes their place and ownership is
        // recorded.
        ReleaseImagePlanes(window);
        data->m_imagePlane = image;
        data->m_maskPlane = mask;
        data->m_planesOwned = 1;
    }
    // The window and the format's size follow; the resize sees the old size for a moment.
    format->m_width = oldWidth;
    format->m_height = oldHeight;
    return ResizeImageControlImage(window, width, height, repaint);
}

bool SetImageControlImageData(HWND window, CImageFormat* target, const CImageFormat* source) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !target || !source)
        return false;
    // The target's depth and size are read now, because the target is overwritten by the scaled
    // copy further down.
    const int bits = target->m_bitCount;
    const int width = target->m_width;
    const int height = target->m_height;
    if (!IsSupportedBits(bits) || width <= 0 || height <= 0)
        return false;
    CRecreateOptions& options = data->m_recreateOptions;
    const CDepthOptions* depth = DepthOptionsFor(&options, bits);
    const bool dither = depth && depth->m_applyDithering;
    bool blend = true;
    // The default is blending with white. kBlendNone turns blending off, and unknown choices keep
    // the white default.
    COLORREF blendColor = RGB(255, 255, 255);
    const CXImageItem* item = data->Item();
    switch (options.m_blendChoice) {
    case kBlendNone:
        blend = false;
        break;
    case kBlendBlack:
        blendColor = 0;
        break;
    case kBlendScreenColor:
        // The current brush supplies the screen colour, with white when there is none.
        blendColor = item->GetCurrentBrush() ? item->GetCurrentBrush()->GetColor() : RGB(255, 255, 255);
        break;
    case kBlendForegroundColor:
        blendColor = item->m_foreBrush ? item->m_foreBrush->GetColor() : 0;
        break;
    case kBlendBackgroundColor:
        blendColor = item->m_backBrush ? item->m_backBrush->GetColor() : 0;
        break;
    case kBlendCustomColor:
        blendColor = options.m_customColor;
        break;
    default:
        break;
    }
    const BYTE threshold = options.m_opacityThreshold;

    FormatPtr copy(DuplicateImageFormat(source));
    // Scaling works on a 32-bit bottom-up copy, so the source format itself is never changed.
    if (!copy || !copy->m_header || !ConvertTo32Bit(copy.get()) || !NormalizeRowsBottomUp(copy.get()))
        return false;
    const RasterRows from = GetColorRows(copy.get(), 32);
    if (!from.Valid())
        return false;
    const bool withMask = copy->m_mask != nullptr;
    // Inverse pixels are marked so that they stay inverse through the scaling.
    FormatPtr marker;
    // The marker is built only for depths of 24 bits and less. Pixels with alpha 0 other than
    // kTransparentPixel are stored as kTransparentPixel, and all other pixels become fully opaque
    // white.
    if (withMask && bits <= 24 && HasHiddenTransparentColor(copy.get())) {
        marker.reset(CreateImageFormat(from.width, from.height, 32, false));
        const RasterRows m = GetColorRows(marker.get(), 32);
        if (!m.Valid())
            return false;
        for (int y = 0; y < from.height; ++y) {
            const uint32_t* p = from.Row32(y);
            uint32_t* q = m.Row32(y);
            for (int x = 0; x < from.width; ++x)
                q[x] = (p[x] >> 24) == 0 && p[x] != kTransparentPixel ? kTransparentPixel : 0xFFFFFFFFu;
        }
    }
    // The pixels are resampled with the canvas's resampling type. Any failure, here or later,
    // leaves the target untouched.
    FormatPtr scaled(CreateImageFormat(width, height, 32, withMask));
    const RasterRows to = GetColorRows(scaled.get(), 32);
    if (!to.Valid() ||
        !ResampleImage(to.bits, width, height, from.bits, from.width, from.height, options.m_resampleType))
        return false;
    if (withMask) {
        SetTransparentPixelValue(scaled.get(), kTransparentPixel);
        if (marker) {
            FormatPtr scaledMarker(CreateImageFormat(width, height, 32, false));
            const RasterRows sm = GetColorRows(scaledMarker.get(), 32);
            const RasterRows m = GetColorRows(marker.get(), 32);
            if (!sm.Valid() ||
                !ResampleImage(sm.bits, width, height, m.bits, m.width, m.height, options.m_resampleType))
                return false;
            // A marker pixel whose scaled alpha falls below the opacity threshold becomes an
            // inverse pixel. A threshold of 0 counts as 1. Example: with a threshold of 128, a
            // scaled marker alpha of 100 turns the pixel inverse and 200 leaves it alone.
            const uint32_t limit = threshold > 0 ? threshold : 1;
            for (int y = 0; y < height; ++y) {
                const uint32_t* q = sm.Row32(y);
                uint32_t* p = to.Row32(y);
                for (int x = 0; x < width; ++x)
                    if ((q[x] >> 24) < limit)
                        p[x] = kInversePixel;
            }
        }
        // The AND mask is derived from the final alpha after the inverse pixels have been placed.
        UpdateAndMaskFromAlpha(scaled.get());
    }
    GdiObject<HPALETTE> palette;
    // A palette depth reuses the target's own colour table. A headerless 8-bit target gets no
    // palette, so the conversion makes one; lower headerless depths use the default palette.
    if (bits <= 8) {
        if (target->m_header)
            palette.reset(CreateDibPalette(target->m_header));
        else if (bits < 8)
            palette.reset(CreateDefaultPalette(bits));
    }
    // The hot spot is saved because assigning the scaled copy overwrites the whole target, and it
    // is restored even when the conversion fails.
    const int16_t hotX = target->m_hotSpotX;
    const int16_t hotY = target->m_hotSpotY;
    *target = *scaled;
    const bool converted = ConvertBitDepth(target, bits, palette.get(), dither, blend, blendColor, threshold);
    target->m_hotSpotX = hotX;
    target->m_hotSpotY = hotY;
    return converted;
}

// ---- Messages

bool HandleCanvasColorMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !result)
        return false;
    // wParam is read as palette settings only by the palette messages that use it. Other messages
    // read wParam in their own way.
    const auto* settings = reinterpret_cast<const CPaletteSettings*>(wParam);
    switch (message) {
    case XIM_REPLACECOLOR:
        // wParam is `from` and lParam is `to`. The whole image is treated, with opaque matching,
        // replacement by colour and full alpha.
        ReplaceColorInRect(window, static_cast<COLORREF>(wParam), static_cast<COLORREF>(lParam), 0, 0, 255, nullptr,
                           true);
        *result = 0;
        return true;
    case XIM_SETPALETTECOLORS:
        *result = SetPaletteFromBrushes(window, data, settings, reinterpret_cast<const BrushSpecList*>(lParam));
        return true;
    case XIM_SETPALETTEFROMLIST: {
        const auto* colors = reinterpret_cast<const std::vector<COLORREF>*>(lParam);
        if (!colors || !data->m_format) {
            *result = 0;
        } else if (GetCurrentBitCount(data) >= 24) {
            *result = 1;
        } else {
            HPALETTE palette;
            {
                WaitCursor wait;
                palette = CreatePaletteFromColors(colors, GetCurrentBitCount(data));
            }
            *result = palette && ApplyImageControlPalette(window, palette, settings);
        }
        return true;
    }
    case XIM_GETPALETTECOLORS:
        *result = GetPaletteBrushes(data, reinterpret_cast<BrushSpecList*>(lParam));
        return true;
    case XIM_GETPALETTEENTRIES:
        *result = GetPaletteEntryList(data, reinterpret_cast<std::vector<COLORREF>*>(lParam));
        return true;
    case XIM_RESIZE:
        *result = ResizeRequest(window, data, reinterpret_cast<const SIZE*>(wParam), lParam != 0);
        return true;
    case XIM_SETIMAGEDATA:
        *result = SetImageControlImageData(window, reinterpret_cast<CImageFormat*>(wParam),
                                           reinterpret_cast<const CImageFormat*>(lParam));
        return true;
    default:
        // Any other message is left to other handlers.
        return false;
    }
}
