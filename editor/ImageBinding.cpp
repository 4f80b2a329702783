// Binding the edited image to the canvas: loading, selecting a format, building the planes from it,
// committing them back, and exchanging planes with another canvas.
#include "controls/ContainerLayout.h"
#include "editor/CanvasOps.h"
#include "editor/FlipRotate.h"
#include "editor/ImageControlData.h"
#include "editor/ToolSupport.h"
#include "image/ColorReduction.h"
#include "image/DcFormats.h"
#include "image/DibLayout.h"
#include "image/DisplayCopy.h"
#include "image/ExactDraw.h"
#include "image/GdiHolders.h"
#include "image/Helpers.h"
#include "image/ImageFileDispatch.h"
#include "image/RasterEngine.h"
#include "image/WaitCursor.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

using FormatPtr = std::unique_ptr<CImageFormat>;

// Masks the low 24 bits of a 32-bit pixel, its three colour channels, so every comparison below
// ignores the top byte. For example, 0xFF00FF00 & kRgb gives 0x0000FF00.
constexpr uint32_t kRgb = 0x00FFFFFF;

bool IsIconOrCursor(const CXImageControlData* data) {
    const int kind = GetEditedImageKind(data);
    return kind == IMAGE_KIND_ICON || kind == IMAGE_KIND_CURSOR;
}

// The colour as ColorToBgra returns it, with the top byte cleared, so it compares equal to a pixel
// masked by kRgb.
uint32_t RgbOf(COLORREF color) { return ColorToBgra(color, 0) & kRgb; }

// Rewrites the colour plane's pixels under a set mask: each becomes `hit` when it shows `match`, else `miss`.
bool MapMaskedPixels(HDC imageDc, HDC maskDc, uint32_t match, uint32_t hit, uint32_t miss) {
    // Both planes are read as 32-bit copies, so each pixel is one uint32_t. The unique_ptrs free
    // the copies on every return.
    FormatPtr color(ImageFormatFromDcBits(imageDc, 32));
    FormatPtr mask(ImageFormatFromDcBits(maskDc, 32));
    const RasterRows pixels = GetColorRows(color.get(), 32);
    const RasterRows flags = GetColorRows(mask.get(), 32);
    // Unreadable rows or planes of different sizes leave the image DC untouched and give false.
    if (!pixels.Valid() || !flags.Valid() || pixels.width != flags.width || pixels.height != flags.height)
        return false;
    for (int y = 0; y < pixels.height; ++y) {
        uint32_t* p = pixels.Row32(y);
        const uint32_t* m = flags.Row32(y);
        for (int x = 0; x < pixels.width; ++x) {
            // Only mask pixels that are white in all three channels are rewritten; any other mask
            // value keeps its colour pixel. With match as the screen colour, hit 0 and miss
            // 0xFFFFFF, a screen-coloured pixel under white becomes black and any other becomes
            // white.
            if ((m[x] & kRgb) == kRgb)
                p[x] = (p[x] & kRgb) == match ? hit : miss;
        }
    }
    // The rewritten copy is drawn back into the image DC, and the result reports whether that
    // drawing succeeded.
    return ShowImageInDc(imageDc, color.get());
}

// The handle is cleared after deleting it, so a second call or a later ReplacePalette finds
// nothing left to delete.
void DeletePalette(CXImageControlData* data) {
    if (data->m_palette)
        DeleteObject(data->m_palette);
    data->m_palette = nullptr;
}

// The canvas palette becomes that of the format's DIB (none above 8 bits).
void ReplacePalette(HWND window, CXImageControlData* data, const CImageFormat* format) {
    // The old palette goes first. A null format, or one above 8 bits, leaves the canvas with no
    // palette.
    DeletePalette(data);
    if (format && format->m_header && format->m_header->biBitCount <= 8)
        data->m_palette = CreateDibPalette(format->m_header);
    RebuildPaletteColorList(data);
    // The parent hears of the change only while a tool is active.
    if (GetCurrentTool(data) != TOOL_NONE)
        NotifyParent(window, XIMN_PALETTECHANGED);
}

// Rows of the format's colour bits and mask, checked against its block. Height is the image's own.
struct DibGeometry {
    // Image width in pixels, taken from the format once the header has been checked to match it.
    int width = 0;
    // Image height alone; for an icon block it is half of the stored biHeight.
    int height = 0;
    int bitCount = 0;
    // Colour table length in bytes, as GetDibColorTableSize reports it for the header.
    int tableSize = 0;
    // Bytes of colour rows for bitCount, width and height.
    DWORD colorSize = 0;
    // Bytes of the 1-bit mask rows; zero when the format has no mask.
    DWORD maskSize = 0;
    // True when biHeight is positive, so the rows are stored bottom-up.
    bool bottomUp = true;
};

// The out fields are written before the final size check, so a false result may still leave them
// filled.
bool CheckFormatBlock(const CImageFormat* format, DibGeometry* out) {
    const BITMAPINFOHEADER* header = format ? format->m_header : nullptr;
    // With a mask, biHeight counts the colour rows and the mask rows together.
    const bool withMask = header && format->m_mask;
    if (!header || !format->m_colorBits || header->biSize < sizeof(BITMAPINFOHEADER) || header->biWidth <= 0 ||
        header->biHeight == 0 || header->biPlanes != 1)
        return false;
    const int bits = header->biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    // llabs works on a 64-bit copy, so even the most negative biHeight has a defined magnitude. A
    // 32x32 icon stores biHeight 64, which gives fullHeight 64 and height 32.
    const long long fullHeight = std::llabs(static_cast<long long>(header->biHeight));
    const long long height = withMask ? fullHeight / 2 : fullHeight;
    // The header must describe exactly the size the format records, or the block is refused.
    if (header->biWidth != format->m_width || height != format->m_height || height <= 0)
        return false;
    out->width = format->m_width;
    out->height = format->m_height;
    out->bitCount = bits;
    out->tableSize = GetDibColorTableSize(header);
    out->colorSize = static_cast<DWORD>(GetRowsSize(bits, out->width, out->height));
    out->maskSize = withMask ? static_cast<DWORD>(GetMaskSize(out->width, out->height)) : 0;
    out->bottomUp = header->biHeight > 0;
    // The sum is taken in 64 bits so a large biSize or table cannot wrap it below m_blockSize and
    // pass the check.
    const unsigned long long need = static_cast<unsigned long long>(header->biSize) + out->tableSize +
                                    out->colorSize + out->maskSize;
    if (need > format->m_blockSize)
        return false;
    return true;
}

// A BITMAPINFO with room for a 256-entry colour table.
struct DibInfo {
    // The table follows the 40-byte header directly with no padding, the memory layout of
    // BITMAPINFO with 256 bmiColors entries.
    BITMAPINFOHEADER header{};
    RGBQUAD colors[256]{};
    // The cast works because the header is the first member and colors follows it.
    BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// Index 0 is black and index 1 is white, so mask bit 1 reads back as white (0xFFFFFF) in
// MapMaskedPixels. A negative height describes top-down rows.
void MonochromeInfo(DibInfo* info, int width, int height) {
    info->header = PlainDibHeader(width, height, 1);
    info->header.biSizeImage = static_cast<DWORD>(GetMaskSize(width, height));
    info->colors[0] = RGBQUAD{0, 0, 0, 0};
    info->colors[1] = RGBQUAD{255, 255, 255, 0};
}

HBITMAP CurrentBitmap(HDC dc) { return static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP)); }

// SetDIBits into a plane's bitmap while it is out of its DC.
bool WriteDibIntoPlane(HDC dc, const void* bits, DibInfo* info, int lines) {
    GdiObject<HBITMAP> placeholder(CreateBitmap(1, 1, 1, 1, nullptr));
    if (!placeholder)
        return false;
    const HGDIOBJ bitmap = SelectObject(dc, placeholder.get());
    // If the swap failed, nothing was taken out, so there is nothing to restore.
    if (!bitmap || bitmap == HGDI_ERROR)
        return false;
    const int written = SetDIBits(dc, static_cast<HBITMAP>(bitmap), 0, static_cast<UINT>(lines), bits, info->info(),
                                  DIB_RGB_COLORS);
    SelectObject(dc, bitmap);
    return written > 0;
}

// Reads the bitmap now selected into dc in the layout info describes. The call succeeds only when
// exactly `lines` rows come back.
bool ReadPlaneRows(HDC dc, void* bits, DibInfo* info, int lines) {
    return GetDIBits(dc, CurrentBitmap(dc), 0, static_cast<UINT>(lines), bits, info->info(), DIB_RGB_COLORS) ==
           lines;
}

// Copy of another DC's picture at (0, 0) of the size, into a plane of the same kind (colour or monochrome).
bool CopyPlane(CDcPair* slot, HDC source, int width, int height, bool mono) {
    // A null source fails without touching slot. Otherwise slot takes the new DC and, in old, the
    // object that DC held before.
    if (!source)
        return false;
    return mono ? CreateMaskDC(&slot->dc, &slot->old, source, width, height, nullptr, true, 0, 0)
                : CreateTrueColorDC(&slot->dc, &slot->old, source, width, height, nullptr, true, 0, 0);
}

// The largest palette index among a 1-, 4- or 8-bit format's pixels; -1 for other formats.
int HighestPixelIndex(const CImageFormat* format) {
    // Works from the format's own bit depth, so a 4-bit image yields packed 4-bit indices.
    const RasterRows rows = GetColorRows(format);
    if (!rows.Valid() || rows.bitCount > 8)
        return -1;
    int highest = -1;
    for (int y = 0; y < rows.height; ++y) {
        const BYTE* row = rows.Row(y);
        for (int x = 0; x < rows.width; ++x) {
            const int index = GetPackedPixel(row, x, rows.bitCount);
            // A 4-bit image using indices 0, 3 and 7 gives 7; a format with no rows gives -1.
            if (index > highest)
                highest = index;
        }
    }
    return highest;
}

} // namespace

// ---- Transparent pixels

bool EncodeTransparentPixels(HDC imageDc, HDC maskDc, COLORREF screenColor) {
    // Displayed form to file form. Under white mask pixels, a pixel showing the screen colour
    // becomes black and any other becomes white.
    return MapMaskedPixels(imageDc, maskDc, RgbOf(screenColor), 0, kRgb);
}

bool DecodeTransparentPixels(HDC imageDc, HDC maskDc, COLORREF screenColor, COLORREF inverseColor) {
    // File form to displayed form. Under white mask pixels, black becomes the screen colour and
    // anything else becomes inverseColor.
    return MapMaskedPixels(imageDc, maskDc, 0, RgbOf(screenColor), RgbOf(inverseColor));
}

bool RecodeTransparentPixels(HDC imageDc, HDC maskDc, COLORREF from, COLORREF to) {
    // After a screen colour change, pixels showing `from` take `to`, and every other masked pixel
    // takes the inverse of `to`.
    return MapMaskedPixels(imageDc, maskDc, RgbOf(from), RgbOf(to), RgbOf(GetInverseColor(to)));
}

void RebuildPaletteColorList(CXImageControlData* data) {
    // Without a palette the list is left as it was, not cleared.
    if (!data || !data->m_palette)
        return;
    data->m_paletteColors.clear();
    PALETTEENTRY entries[256];
    // Reads at most 256 entries; the list is refilled in palette order as COLORREFs.
    const UINT count = GetPaletteEntries(data->m_palette, 0, 256, entries);
    for (UINT i = 0; i < count; ++i)
        data->m_paletteColors.push_back(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue));
}

// ---- Loading and selecting

bool LoadImageControlFile(HWND window, CImageLoadRequest* request) {
    CXImageControlData* data = GetImageControlData(window);
    CMultiImage* image = GetEditedImage(data);
    if (!image || !request || !image->m_formats)
        return false;
    // The type is judged from the path, and an unknown type stops the load before anything
    // changes.
    const int type = GetImageFileType(request->m_path.c_str());
    if (type == IMAGE_FILE_UNKNOWN)
        return false;
    // Ending tool work can change the control's data. The data and image are looked up again
    // afterwards, and the load stops if either has gone or changed.
    EndPendingToolWork(window);
    if ((data = GetImageControlData(window)) == nullptr || GetEditedImage(data) != image)
        return false;
    // The current format goes with the list.
    data->m_format = nullptr;
    image->DeleteFormats();
    if (!LoadImageFile(request->m_path, image->m_formats, &request->m_result)) {
        // Nothing of the old file stays for a save to write over it.
        image->DeleteFormats();
        image->m_path.clear();
        image->SetSource(nullptr);
        return false;
    }
    // A fresh load starts unmodified.
    data->m_modified = 0;
    // File types up to IMAGE_FILE_BMP are used directly as the image kind; any later type is
    // edited as a bitmap.
    image->m_kind = type <= IMAGE_FILE_BMP ? type : IMAGE_KIND_BITMAP;
    image->m_path = request->m_path;
    // An out-of-range format number falls back to the first format inside
    // SelectImageControlFormat.
    return SelectImageControlFormat(window, request->m_formatNumber);
}

bool SetImageControlImageRef(HWND window, int formatNumber, const CImageRef* holder) {
    CXImageControlData* data = GetImageControlData(window);
    // The holder must carry at least one format, or the edited image is left unchanged.
    if (!data || !data->Item()->m_image || !holder || !holder->m_image || holder->m_image->FormatCount() < 1)
        return false;
    EndPendingToolWork(window);
    if ((data = GetImageControlData(window)) == nullptr || !data->Item()->m_image)
        return false;
    // m_format is cleared before CopyFrom replaces the formats, so the control holds no pointer
    // into the formats being replaced.
    data->m_format = nullptr;
    data->Item()->m_image->CopyFrom(holder);
    data->m_modified = 0;
    return SelectImageControlFormat(window, formatNumber);
}

bool SelectImageControlFormat(HWND window, int number) {
    CXImageControlData* data = GetImageControlData(window);
    CMultiImage* image = GetEditedImage(data);
    if (!image || image->FormatCount() < 1)
        return false;
    EndPendingToolWork(window);
    if ((data = GetImageControlData(window)) == nullptr || GetEditedImage(data) != image)
        return false;
    // Edits on the current planes are written into the current format's block before it stops
    // being the current format.
    CommitImageControlEdits(window);
    const int count = image->FormatCount();
    // Numbers are 1-based. With three formats, 0 or 5 both become 1.
    if (number < 1 || number > count)
        number = 1;
    data->Item()->m_formatNumber = static_cast<BYTE>(number);
    // With no current format, as after a load, the old size is the last one recorded by
    // ResizeImageControlImage.
    const int oldWidth = data->m_format ? data->m_format->m_width : data->m_lastWidth;
    const int oldHeight = data->m_format ? data->m_format->m_height : data->m_lastHeight;
    CImageFormat* format = image->GetFormat(number - 1);
    if (!format)
        return false;
    data->m_format = format;
    const int width = format->m_width;
    const int height = format->m_height;
    // The window follows the new size through the resize, which sees the old one for a moment.
    format->m_width = oldWidth;
    format->m_height = oldHeight;
    // The resize compares the format's size with the target and moves the window by the difference
    // between them.
    ResizeImageControlImage(window, width, height, false);
    if ((data = GetImageControlData(window)) == nullptr || data->m_format != format)
        return false;
    // The format keeps the new size whatever path the resize took.
    format->m_width = width;
    format->m_height = height;
    // Snapshots of the previous format are dropped; ReloadImageControlImage pushes the first
    // snapshot of this one.
    TruncateUndoHistory(data, true);
    const bool rebuilt = ReloadImageControlImage(window);
    // The window is repainted even when the rebuild fails.
    InvalidateRect(window, nullptr, TRUE);
    return rebuilt;
}

bool ReloadImageControlImage(HWND window) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->m_format)
        return false;
    EndPendingToolWork(window);
    if ((data = GetImageControlData(window)) == nullptr || !data->m_format)
        return false;
    // A display copy or layer of the format shown before has no use any more.
    delete data->m_composited;
    // These members are deleted and nulled before new planes are built, so a failed load leaves no
    // stale pointers behind.
    data->m_composited = nullptr;
    delete data->m_strokeLayer;
    data->m_strokeLayer = nullptr;
    ReleaseImagePlanes(window);
    // The control owns the planes built below.
    data->m_planesOwned = 1;
    WaitCursor wait;
    CImageFormat* format = data->m_format;
    const bool iconOrCursor = IsIconOrCursor(data);
    const bool is32Bit = format->m_bitCount == 32;
    bool ok;
    // A 32-bit block shows through a display copy and keeps its transparency in the pixels, so
    // only icons and cursors of other depths get a mask plane here.
    if (format->m_header) {
        ok = LoadImageIntoDCs(window, format, &data->m_composited, &data->m_imagePlane, &data->m_maskPlane,
                              iconOrCursor && !is32Bit, is32Bit, true, false);
    } else {
        // A format added without pixels: blank planes give it its first block.
        data->m_planesDirty = 1;
        WindowDc windowDc(window);
        // Blank planes show the screen colour under a white mask, which MapMaskedPixels treats as
        // transparent, so a new icon or cursor starts fully transparent.
        const CBrushSpec screen(GetImageControlScreenColor(data), BS_SOLID, 0);
        const CBrushSpec white(RGB(255, 255, 255), BS_SOLID, 0);
        CreateTrueColorDC(&data->m_imagePlane.dc, &data->m_imagePlane.old, windowDc.get(), format->m_width,
                          format->m_height, &screen, false, 0, 0);
        if (iconOrCursor)
            CreateMaskDC(&data->m_maskPlane.dc, &data->m_maskPlane.old, windowDc.get(), format->m_width,
                         format->m_height, &white, false, 0, 0);
        // m_planesDirty, set above, keeps the commit from returning early, so the commit builds
        // the format's first block from these blank planes.
        ok = data->m_imagePlane.Held() && (!iconOrCursor || data->m_maskPlane.Held()) &&
             CommitImageControlEdits(window);
        if (!ok) {
            data->m_imagePlane.Delete();
            data->m_maskPlane.Delete();
        } else {
            // The palette is taken from the block the commit just wrote.
            ReplacePalette(window, data, format);
        }
    }
    if (!ok)
        return false;
    data->m_brushColor.Delete();
    // The parent may change the control when notified, so the data is looked up again before it is
    // used.
    if (GetCurrentTool(data) != TOOL_NONE)
        NotifyParent(window, XIMN_SIZECHANGED);
    if ((data = GetImageControlData(window)) == nullptr)
        return false;
    if (GetEditedImageKind(data) == IMAGE_KIND_CURSOR)
        NotifyParent(window, XIMN_HOTSPOTCHANGED);
    // The rebuilt planes become the first undo snapshot.
    PushUndoSnapshot(window);
    return true;
}

bool LoadImageIntoDCs(HWND window, CImageFormat* format, CImageFormat** composited, CDcPair* imagePlane,
                      CDcPair* maskPlane, bool withMask, bool is32Bit, bool loadPalette, bool waitCursor) {
    CXImageControlData* data = GetImageControlData(window);
    DibGeometry geometry;
    // A mask needs both an out plane and mask bits. The 32-bit path needs a 32-bit block and an
    // out pointer for the display copy.
    if (!data || !imagePlane || !CheckFormatBlock(format, &geometry) || (withMask && (!maskPlane || !format->m_mask)) ||
        (is32Bit && (!composited || geometry.bitCount != 32)))
        return false;
    WindowDc windowDc(window);
    WaitCursor wait(waitCursor);
    const int width = geometry.width;
    const int height = geometry.height;
    const CBrushSpec white(RGB(255, 255, 255), BS_SOLID, 0);
    const CBrushSpec black(RGB(0, 0, 0), BS_SOLID, 0);
    // The planes are filled white and black first; SetDIBits then overwrites their pixels.
    bool ok = CreateTrueColorDC(&imagePlane->dc, &imagePlane->old, windowDc.get(), width, height, &white, false, 0, 0);
    if (ok && withMask)
        ok = CreateMaskDC(&maskPlane->dc, &maskPlane->old, windowDc.get(), width, height, &black, false, 0, 0);

    DibInfo info;
    if (ok) {
        const BITMAPINFOHEADER* header = format->m_header;
        // biSize is forced to 40 because DibInfo puts the table straight after the header. The
        // table is still read from after the block's own biSize.
        info.header = *header;
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        // Only the image height is used, so for an icon stored with biHeight 64 and 32 rows of
        // image, SetDIBits reads the 32 colour rows and stops before the mask.
        info.header.biHeight = geometry.bottomUp ? height : -height;
        info.header.biSizeImage = geometry.colorSize;
        // The copy is clamped to the 1024 bytes DibInfo can hold.
        const int tableBytes = geometry.tableSize < static_cast<int>(sizeof(info.colors))
                                   ? geometry.tableSize
                                   : static_cast<int>(sizeof(info.colors));
        std::memcpy(info.colors, reinterpret_cast<const BYTE*>(header) + header->biSize, tableBytes);
        if (loadPalette)
            ReplacePalette(window, data, format);
        if (is32Bit)
            ok = UpdateAndShowDisplayCopy(imagePlane->dc, composited, format, GetImageControlScreenColor(data));
        else
            ok = WriteDibIntoPlane(imagePlane->dc, format->m_colorBits, &info, height);
    }
    if (ok && withMask) {
        DibInfo maskInfo;
        // The mask rows follow the colour rows in the same storage order, so the sign of the
        // height matches.
        MonochromeInfo(&maskInfo, width, geometry.bottomUp ? height : -height);
        ok = WriteDibIntoPlane(maskPlane->dc, format->m_mask, &maskInfo, height);
        if (ok && !is32Bit) {
            // Into the displayed form; palette images may hold a near-black for transparent pixels.
            if (geometry.bitCount <= 8) {
                GdiObject<HPALETTE> palette(CreateDibPalette(format->m_header));
                COLORREF nearBlack = 0;
                COLORREF other = 0;
                // Transparent pixels in a palette image may hold the palette's entry nearest to
                // black. Encoding against it first turns them into exact black for the decode
                // below.
                FindNearestPaletteColors(imagePlane->dc, palette.get(), &nearBlack, &other, nullptr, nullptr);
                ok = EncodeTransparentPixels(imagePlane->dc, maskPlane->dc, nearBlack);
            }
            const COLORREF screen = GetImageControlScreenColor(data);
            // When the encode failed, the decode is skipped. Above 8 bits, ok still holds the mask
            // write's result.
            ok = ok && DecodeTransparentPixels(imagePlane->dc, maskPlane->dc, screen, GetInverseColor(screen));
        }
    }
    // On failure both planes are deleted, so the caller never gets a half-built pair. A palette
    // already replaced stays in place.
    if (!ok) {
        imagePlane->Delete();
        if (maskPlane)
            maskPlane->Delete();
    }
    return ok;
}

// ---- Committing

bool CommitImageControlEdits(HWND window) {
    // A footprint shown under the pointer is no part of the image.
    TakeAwayHoverPreview(window);
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->m_imagePlane.Held() || !data->m_format)
        return false;
    CImageFormat* format = data->m_format;
    const BITMAPINFOHEADER* oldHeader = format->m_header;
    const bool compressed = oldHeader && oldHeader->biCompression != BI_RGB;
    // A compressed block is rewritten even when nothing changed; an uncompressed, unchanged one
    // returns at once.
    if (!compressed && !data->m_planesDirty)
        return true;
    WaitCursor wait;
    // A format without a header takes its depth from m_bitCount.
    const int bits = oldHeader ? oldHeader->biBitCount : format->m_bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    const int width = format->m_width;
    const int height = format->m_height;
    if (width <= 0 || height <= 0)
        return false;
    const bool iconOrCursor = IsIconOrCursor(data);
    const bool is32Bit = bits == 32;
    const bool hadPixels = format->m_colorBits != nullptr;
    const HDC imageDc = data->m_imagePlane.dc;
    // Icons and cursors need the mask plane, except 32-bit ones with pixels, whose mask comes from
    // alpha below.
    if (iconOrCursor && !data->m_maskPlane.Held() && !(is32Bit && hadPixels))
        return false;
    // The bitfield pixels are reordered before they are copied into the new BI_RGB-style block.
    if (is32Bit && hadPixels && oldHeader->biCompression == BI_BITFIELDS)
        ReorderBitfields32(format);

    if (bits <= 8 && !data->m_palette) {
        // A format without pixels starts from the default palette of its depth.
        data->m_palette = CreateDefaultPalette(bits);
        RebuildPaletteColorList(data);
    }
    const COLORREF screen = GetImageControlScreenColor(data);
    COLORREF nearBlack = 0;
    COLORREF nearWhite = RGB(255, 255, 255);
    // 32-bit planes hold a display copy and are never encoded.
    const bool encode = iconOrCursor && !is32Bit;
    if (encode) {
        // File form: black for transparent, white for inverse pixels; palette images take exact entries.
        if (!EncodeTransparentPixels(imageDc, data->m_maskPlane.dc, screen))
            return false;
        if (bits <= 8) {
            FindNearestPaletteColors(imageDc, data->m_palette, &nearBlack, &nearWhite, nullptr, nullptr);
            // Black and white become the palette's nearest entries, so quantising keeps them as
            // exact indices.
            DecodeTransparentPixels(imageDc, data->m_maskPlane.dc, nearBlack, nearWhite);
        }
    }
    // Whatever happens below, the planes go back to the displayed form.
    struct Displayed {
        HDC image, mask;
        bool active, palette;
        COLORREF nearBlack, screen;
        // Runs on every return after this point. Palette images hold nearBlack for transparent
        // pixels and are recoded from it; others are decoded from exact black.
        ~Displayed() {
            if (!active)
                return;
            if (palette)
                RecodeTransparentPixels(image, mask, nearBlack, screen);
            else
                DecodeTransparentPixels(image, mask, screen, GetInverseColor(screen));
        }
    } displayed{imageDc, data->m_maskPlane.dc, encode, bits <= 8, nearBlack, screen};

    FormatPtr indexed;
    if (bits <= 8) {
        indexed.reset(
            ImageFormatFromDc(imageDc, encode ? data->m_maskPlane.dc : nullptr, bits, false, data->m_palette, nearBlack));
        if (!indexed || !indexed->m_header)
            return false;
    }
    // The table length is in bytes: the old block's length, or the default for the depth.
    int tableSize = oldHeader ? GetDibColorTableSize(oldHeader) : GetColorTableSizeForBits(bits);
    // A file's table may be shorter than its depth allows, and the canvas palette pads it with black: a
    // table that does not hold every index now used grows to hold it, so that other readers see the
    // colours the canvas showed. One that holds them keeps its length.
    const int usedEntries = indexed ? HighestPixelIndex(indexed.get()) + 1 : 0;
    const int usedSize = usedEntries * static_cast<int>(sizeof(RGBQUAD));
    const bool tableGrows = usedSize > tableSize;
    if (tableGrows)
        tableSize = usedSize;
    const DWORD colorSize = static_cast<DWORD>(GetRowsSize(bits, width, height));
    const DWORD maskSize = iconOrCursor ? static_cast<DWORD>(GetMaskSize(width, height)) : 0;
    const DWORD size = static_cast<DWORD>(sizeof(BITMAPINFOHEADER)) + tableSize + colorSize + maskSize;
    // A zeroed block leaves unused table entries, and the rows of a 32-bit format without pixels,
    // at zero.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block)
        return false;
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    if (!header) {
        GlobalFree(block);
        return false;
    }
    // Unlocks and frees the block on any early return, until keep is set just before the handover.
    struct BlockGuard {
        HGLOBAL block;
        bool keep = false;
        ~BlockGuard() {
            if (!keep) {
                GlobalUnlock(block);
                GlobalFree(block);
            }
        }
    } guard{block};

    // Block layout: header, table, colour rows, then mask rows.
    BYTE* table = reinterpret_cast<BYTE*>(header) + sizeof(BITMAPINFOHEADER);
    BYTE* colorRows = table + tableSize;
    BYTE* maskRows = colorRows + colorSize;
    *header = PlainDibHeader(width, height, bits);
    if (oldHeader) {
        header->biXPelsPerMeter = oldHeader->biXPelsPerMeter;
        header->biYPelsPerMeter = oldHeader->biYPelsPerMeter;
        header->biClrUsed = tableGrows ? static_cast<DWORD>(usedEntries) : oldHeader->biClrUsed;
        header->biClrImportant = oldHeader->biClrImportant;
        // The 32-bit rows are copied as stored, so a top-down block keeps its negative height.
        if (is32Bit && hadPixels && !iconOrCursor && oldHeader->biHeight < 0)
            header->biHeight = -height; // the pixel block is copied as it is stored
    }

    if (iconOrCursor) {
        DibInfo maskInfo;
        MonochromeInfo(&maskInfo, width, height);
        // The mask is drawn from the alpha channel into a temporary 1-bit DC and read back from
        // it. The temporary DC is deleted on success and failure alike.
        if (is32Bit && hadPixels) {
            CDcPair alphaMask;
            WindowDc windowDc(window);
            const bool made = CreateMaskDC(&alphaMask.dc, &alphaMask.old, windowDc.get(), width, height, nullptr,
                                           false, 0, 0) &&
                              ShowAlphaMaskInDc(alphaMask.dc, format) &&
                              ReadPlaneRows(alphaMask.dc, maskRows, &maskInfo, height);
            alphaMask.Delete();
            if (!made)
                return false;
        } else if (!ReadPlaneRows(data->m_maskPlane.dc, maskRows, &maskInfo, height)) {
            return false;
        }
        // From here a 32-bit icon keeps its mask only in the block.
        if (is32Bit)
            data->m_maskPlane.Delete();
    }
    // 32-bit pixels come from the old block, not from the plane, because the plane holds a
    // composited display copy. Without old pixels, the zeroed rows stay.
    if (is32Bit) {
        if (hadPixels) {
            const RasterRows rows = GetColorRows(format, 32);
            if (!rows.Valid() || rows.width != width || rows.height != height)
                return false;
            std::memcpy(colorRows, format->m_colorBits, colorSize);
        }
    } else if (bits > 8) {
        DibInfo info;
        info.header = *header;
        info.header.biSizeImage = colorSize;
        if (!ReadPlaneRows(imageDc, colorRows, &info, height))
            return false;
        // A 24-bit block keeps any table the old one carried.
        if (oldHeader && tableSize > 0)
            std::memcpy(table, reinterpret_cast<const BYTE*>(oldHeader) + oldHeader->biSize, tableSize);
    } else {
        const RasterRows rows = GetColorRows(indexed.get());
        const int indexedTable = GetDibColorTableSize(indexed->m_header);
        if (!rows.Valid() || rows.width != width || rows.height != height)
            return false;
        // Copies no more of the quantised table than the block has room for.
        std::memcpy(table, reinterpret_cast<const BYTE*>(indexed->m_header) + indexed->m_header->biSize,
                    tableSize < indexedTable ? tableSize : indexedTable);
        // Quantised rows are stored top-down and are flipped here. With height 16, row 0 lands at
        // row 15.
        for (int y = 0; y < height; ++y)
            std::memcpy(colorRows + static_cast<size_t>(height - 1 - y) * rows.stride, rows.Row(y), rows.stride);
    }
    if (iconOrCursor)
        header->biHeight = 2 * height;
    header->biSizeImage = colorSize + maskSize;

    GlobalUnlock(block);
    guard.keep = true;
    // The canvas size is saved here and restored after AttachBlock, whatever the block's header
    // leads it to record.
    const int32_t keepWidth = format->m_width;
    const int32_t keepHeight = format->m_height;
    if (!format->AttachBlock(block, size, iconOrCursor))
        return false;
    format->m_width = keepWidth;
    format->m_height = keepHeight;
    format->m_bitCount = static_cast<uint16_t>(bits);
    if (is32Bit && !hadPixels)
        UpdateAndShowDisplayCopy(imageDc, &data->m_composited, format, screen);
    data->m_planesDirty = 0;
    return true;
}

// ---- Exchanging planes

bool GetImageControlState(HWND window, CImageControlState* state) {
    const CXImageControlData* data = GetImageControlData(window);
    if (!data || !state)
        return false;
    const bool is32Bit = Is32BitFormat(data);
    // Hands out the control's own DCs and pointers, not copies; the control still owns them.
    state->m_imageDc = data->m_imagePlane.dc;
    state->m_maskDc = HasMaskPlane(data) ? data->m_maskPlane.dc : nullptr;
    state->m_screenColor = GetImageControlScreenColor(data);
    // The format and display copy are exposed only for 32-bit formats.
    state->m_image = is32Bit ? data->m_format : nullptr;
    state->m_composited = is32Bit ? data->m_composited : nullptr;
    return true;
}

bool SetImageControlState(HWND window, const CImageControlState* state) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !state || !data->m_format || !state->m_imageDc)
        return false;
    CImageFormat* format = data->m_format;
    const CImageFormat* given = state->m_image;
    // A 32-bit image of another size or depth is another format: taking it would change this format's size
    // under its planes.
    if (Is32BitFormat(data) && given && given != format && !SameSizeAndDepth(given, format))
        return false;
    ReleaseImagePlanes(window);
    // The plane is copied at this format's size, whatever the size of the source DC.
    if (!CopyPlane(&data->m_imagePlane, state->m_imageDc, format->m_width, format->m_height, false))
        return false;
    const bool iconOrCursor = IsIconOrCursor(data);
    if (Is32BitFormat(data)) {
        if (given && given != format)
            *format = *given;
        delete data->m_composited;
        data->m_composited = state->m_composited ? DuplicateImageFormat(state->m_composited) : nullptr;
    } else if (iconOrCursor) {
        // The result is ignored, so a null or failed mask source leaves the mask plane empty.
        CopyPlane(&data->m_maskPlane, state->m_maskDc, format->m_width, format->m_height, true);
    }
    const COLORREF screen = GetImageControlScreenColor(data);
    // The planes came in shown over the state's screen colour and are redrawn for this control's
    // colour.
    if (iconOrCursor && screen != state->m_screenColor) {
        if (Is32BitFormat(data))
            UpdateAndShowDisplayCopy(data->m_imagePlane.dc, &data->m_composited, format, screen);
        else if (data->m_maskPlane.Held())
            RecodeTransparentPixels(data->m_imagePlane.dc, data->m_maskPlane.dc, state->m_screenColor, screen);
    }
    // The copied planes belong to this control.
    data->m_planesOwned = 1;
    InvalidateRect(window, nullptr, TRUE);
    return true;
}

bool SetImageControlPlanes(HWND window, HDC imageDc, HDC maskDc) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->m_format || !imageDc)
        return false;
    const int width = data->m_format->m_width;
    const int height = data->m_format->m_height;
    ReleaseImagePlanes(window);
    // The old planes are released before the copy. If the copy fails, the control is left with no
    // planes.
    if (!CopyPlane(&data->m_imagePlane, imageDc, width, height, false))
        return false;
    if (IsIconOrCursor(data))
        CopyPlane(&data->m_maskPlane, maskDc, width, height, true);
    data->m_planesOwned = 1;
    InvalidateRect(window, nullptr, TRUE);
    return true;
}

bool SetImageControlBitmap(HWND window, HBITMAP bitmap) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !bitmap || !data->m_format || GetEditedImageKind(data) != IMAGE_KIND_BITMAP ||
        data->m_format->m_bitCount < 24)
        return false;
    SIZE size;
    if (!GetBitmapSize(bitmap, &size) || size.cx <= 0 || size.cy <= 0)
        return false;
    // A memory DC made from the image plane's DC, used only to hold the bitmap during the copy.
    MemoryDc source(data->m_imagePlane.dc);
    if (!source)
        return false;
    const HGDIOBJ old = SelectObject(source.get(), bitmap);
    if (!old || old == HGDI_ERROR)
        return false; // selected into another DC
    CDcPair copy;
    const bool copied = CopyPlane(&copy, source.get(), size.cx, size.cy, false);
    // The bitmap is deselected as soon as it is copied, so the caller keeps it unselected.
    SelectObject(source.get(), old);
    if (!copied)
        return false;
    // The resize return value is not checked; only the loss of the control data is.
    ResizeImageControlImage(window, size.cx, size.cy, false);
    if ((data = GetImageControlData(window)) == nullptr) {
        copy.Delete();
        return false;
    }
    ReleaseImagePlanes(window);
    // The copy's DC becomes the image plane. The planes are marked dirty so the next commit writes
    // them into the block.
    data->m_imagePlane = copy;
    data->m_planesOwned = 1;
    TruncateUndoHistory(data, true);
    PushUndoSnapshot(window);
    data->m_planesDirty = 1;
    data->m_modified = 1;
    InvalidateRect(window, nullptr, TRUE);
    return true;
}

// ---- Visual state and screen colour

void RerenderForScreenColor(HWND window, COLORREF before) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->m_format || !data->m_imagePlane.Held())
        return;
    const COLORREF after = GetImageControlScreenColor(data);
    // Nothing is redrawn when the colour did not change.
    if (after == before)
        return;
    // 32-bit images are recomposited over the new colour; masked images recode their transparent
    // pixels from the old colour to the new one.
    if (Is32BitFormat(data))
        UpdateAndShowDisplayCopy(data->m_imagePlane.dc, &data->m_composited, data->m_format, after);
    else if (IsIconOrCursor(data) && data->m_maskPlane.Held())
        RecodeTransparentPixels(data->m_imagePlane.dc, data->m_maskPlane.dc, before, after);
    RecodeToolLayersForScreenColor(window, before, after);
    // FALSE repaints without erasing the background first.
    InvalidateRect(window, nullptr, FALSE);
}

void SetImageControlVisualState(HWND window, int state, bool pressed) {
    const CXImageControlData* data = GetImageControlData(window);
    if (!data)
        return;
    // The planes always show the screen colour of the state: a commit encodes transparent pixels by it.
    const COLORREF before = GetImageControlScreenColor(data);
    // `pressed` chooses between setting only the pressed flag and setting the whole state.
    if (pressed)
        SetControlPressed(window, state == STATE_PRESSED);
    else
        SetControlState(window, state, true);
    RerenderForScreenColor(window, before);
}

bool SetImageControlScreenColor(HWND window, COLORREF color) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data)
        return false;
    const COLORREF before = GetImageControlScreenColor(data);
    const CBrushSpec brush(color, BS_SOLID, 0);
    // The new colour is applied as the item's current brush. The rerender then compares the colour
    // read before with the colour read after.
    if (!data->Item()->SetCurrentBrush(&brush))
        return false;
    RerenderForScreenColor(window, before);
    return true;
}

// ---- Size

int ResizeImageControlImage(HWND window, int width, int height, bool repaint) {
    CXImageControlData* data = GetImageControlData(window);
    // Returns 1 when there is no format or the control changes during the resize, 3 when the size
    // is unchanged, and 0 after a resize.
    if (!data || !data->m_format)
        return 1;
    CImageFormat* format = data->m_format;
    if (format->m_width == width && format->m_height == height) {
        if (repaint)
            InvalidateRect(window, nullptr, TRUE);
        return 3;
    }
    CXImageItem* item = data->Item();
    RECT rect;
    // In this fit mode the window grows by zoom times the change in canvas size and keeps its
    // extra area. With zoom 4, a 140-pixel rect and a 32-pixel image, the extra is 12, so a
    // 40-pixel image gives a 172-pixel window.
    if (item->m_fitMode == 4 && GetChildRectInParent(GetParent(window), window, &rect)) {
        const int zoom = item->m_zoom;
        const int extraWidth = RectWidth(&rect) - zoom * format->m_width;
        const int extraHeight = RectHeight(&rect) - zoom * format->m_height;
        SetWindowPos(window, nullptr, 0, 0, zoom * width + extraWidth, zoom * height + extraHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // SetWindowPos can run code that changes the control, so the data and format are checked
        // again.
        if ((data = GetImageControlData(window)) == nullptr || data->m_format != format)
            return 1;
        if (GetChildRectInParent(GetParent(window), window, &rect))
            data->Item()->SetRect(&rect);
    }
    format->m_width = width;
    format->m_height = height;
    // Recorded here for SelectImageControlFormat, which uses it when no format is current.
    data->m_lastWidth = width;
    data->m_lastHeight = height;
    // The parent is told of every size change, with or without the repaint.
    NotifyParent(window, XIMN_CANVASRESIZED);
    if (repaint)
        InvalidateRect(window, nullptr, FALSE);
    return 0;
}
