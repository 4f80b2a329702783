// The canvas and the clipboard: copy and cut of the selection (CF_BITMAP, CF_DIB and the transparency
// mask format of icons and cursors), paste as a new floating selection, select all and erase.
#include "controls/PaletteSettings.h"
#include "editor/CanvasOps.h"
#include "editor/ImageControlData.h"
#include "editor/ToolSupport.h"
#include "image/ClipboardReader.h"
#include "image/ColorReduction.h"
#include "image/DcFormats.h"
#include "image/DibLayout.h"
#include "image/DisplayCopy.h"
#include "image/ExactDraw.h"
#include "image/GdiHolders.h"
#include "image/Helpers.h"
#include "image/ImageFormat.h"
#include "image/MultiImage.h"
#include "image/PixelOps.h"
#include "image/WaitCursor.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

using FormatPtr = std::unique_ptr<CImageFormat>;

// A moveable, zero-initialised global block, freed unless handed on.
class GlobalBlock {
  public:
    // A size of zero gives a null handle without calling GlobalAlloc, so callers must check get()
    // before locking.
    explicit GlobalBlock(size_t size) : m_block(size ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size) : nullptr) {}
    ~GlobalBlock() {
        if (m_block)
            GlobalFree(m_block);
    }
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;

    HGLOBAL get() const { return m_block; }
    // Gives up ownership so the destructor frees nothing; call it only once another owner, such as
    // the clipboard after a successful SetClipboardData, holds the block.
    HGLOBAL release() {
        HGLOBAL block = m_block;
        m_block = nullptr;
        return block;
    }

  private:
    HGLOBAL m_block;
};

// A paste wider or taller than this many pixels into an icon or cursor sends XIMN_PASTEASK2 to the
// parent instead of XIMN_PASTEASK1.
constexpr int kBigPaste = 256;

bool IsIconOrCursor(const CXImageControlData* data) {
    const int kind = GetEditedImageKind(data);
    return kind == IMAGE_KIND_ICON || kind == IMAGE_KIND_CURSOR;
}

// A zoom of zero or below counts as 1, so coordinates divided by it stay defined.
int ZoomOf(const CXImageControlData* data) { return data->Item()->m_zoom > 0 ? data->Item()->m_zoom : 1; }

// Every tool except none and text allows paste and select all.
bool CanPasteHere(const CXImageControlData* data) {
    const int tool = GetCurrentTool(data);
    return tool != TOOL_NONE && tool != TOOL_TEXT;
}

// IsRectEmpty also treats a reversed rectangle as empty, so a selection dragged right to left
// fails this test until it is normalised.
bool HasSelection(const CXImageControlData* data) {
    return GetCurrentTool(data) == TOOL_SELECTION && data->m_toolRect && !IsRectEmpty(data->m_toolRect);
}

// A transparent background for pasted and moved pixels: mode 1 with a brush that is not the screen colour.
bool TransparentBackground(const CXImageControlData* data) {
    const CXImageItem* item = data->Item();
    return item->m_backgroundMode == 1 && item->m_backBrush && item->m_backBrush->m_kind != 1;
}

// Each pixel with alpha 0 has its colour channels zeroed too, so 0x00FF8040 becomes 0; a null
// format gives height 0 and a null row is skipped.
void MakeTransparentBlack(CImageFormat* format) {
    const int height = format ? format->m_height : 0;
    for (int y = 0; y < height; ++y) {
        uint32_t* row = GetPixelPtr32(format, 0, y);
        for (int x = 0; row && x < format->m_width; ++x)
            if ((row[x] >> 24) == 0)
                row[x] = 0;
    }
}

// The image pixel at the top-left of the visible part of the canvas.
POINT FirstVisiblePixel(HWND window, const CXImageControlData* data) {
    // Only fit mode 4 with a zoom above 1 gives a non-zero point. At zoom 4 with the visible area
    // starting at 250, 250 / 4 gives 62, and because that is non-zero it is raised to 63.
    RECT visible;
    const int zoom = ZoomOf(data);
    if (data->Item()->m_fitMode != 4 || zoom <= 1 || !GetImageControlVisibleRect(window, &visible))
        return POINT{0, 0};
    POINT p{visible.left / zoom, visible.top / zoom};
    if (p.x != 0)
        ++p.x;
    if (p.y != 0)
        ++p.y;
    return p;
}

// The area goes back to what lay under a floating selection, else becomes transparent (the screen colour).
void ClearArea(CXImageControlData* data, const RECT* rect) {
    // For 32-bit formats, a saved layer means a floating selection lifted pixels; restoring it
    // puts them back and the layer is then deleted.
    const COLORREF screen = GetImageControlScreenColor(data);
    if (Is32BitFormat(data)) {
        if (data->m_savedLayer) {
            RestoreSavedLayer(data, rect);
            DeleteImageLayer(&data->m_savedLayer);
        } else {
            // With no saved layer, the rectangle is cleared in the format and the display copy is
            // rebuilt for that rectangle.
            ClearImageRect(data->m_format, rect);
            UpdateAndShowDisplayRect(data->m_imagePlane.dc, &data->m_composited, data->m_format, rect, screen);
        }
        return;
    }
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    if (data->m_savedColor.Held()) {
        // The saved colour and mask planes hold only the area, so they are copied from their
        // origin 0,0 to the rectangle's corner and then released.
        BitBlt(data->m_imagePlane.dc, rect->left, rect->top, width, height, data->m_savedColor.dc, 0, 0, SRCCOPY);
        if (data->m_maskPlane.Held() && data->m_savedMask.Held())
            BitBlt(data->m_maskPlane.dc, rect->left, rect->top, width, height, data->m_savedMask.dc, 0, 0, SRCCOPY);
        ReleaseDcPair(&data->m_savedColor, &data->m_savedMask, nullptr);
        return;
    }
    // With nothing saved, the colour plane takes the screen colour and the mask turns white over
    // the area.
    if (GdiObject<HBRUSH> brush(CreateSolidBrush(screen)); brush)
        FillRect(data->m_imagePlane.dc, rect, brush.get());
    if (data->m_maskPlane.Held())
        PatBltRect(data->m_maskPlane.dc, rect, WHITENESS);
}

void SelectAll(HWND window) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !CanPasteHere(data) || !data->m_format)
        return;
    // An active selection operation is ended first; any other tool is switched to the selection
    // tool.
    if (GetCurrentTool(data) == TOOL_SELECTION)
        FinishToolOperation(window);
    else
        SetImageControlTool(window, TOOL_SELECTION, true);
    if ((data = GetImageControlData(window)) == nullptr || !data->m_format)
        return;
    // Origin 2 marks a select-all selection; BeginEffectOnSelection clears the area under the
    // lifted layer only for this origin, while a paste sets 1.
    data->m_floatingOrigin = 2;
    SetSelectionRect(window, 0, 0, data->m_format->m_width, data->m_format->m_height);
    SetFocus(window);
}

// The area is cleared before the undo snapshot is pushed, so the snapshot records the erased
// pixels. The tool operation is finished after that.
bool EraseSelection(HWND window) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !HasSelection(data) || !data->m_format || !data->m_imagePlane.Held())
        return false;
    RECT rect = *data->m_toolRect;
    NormalizeRect(&rect);
    ClearArea(data, &rect);
    PushUndoSnapshot(window);
    FinishToolOperation(window);
    if ((data = GetImageControlData(window)) == nullptr)
        return false;
    data->m_modified = 1;
    data->m_planesDirty = 1;
    NotifyParent(window, XIMN_PIXELSCHANGED);
    InvalidateRect(window, nullptr, FALSE);
    return true;
}

// A packed DIB of the bitmap's pixels at 24 bits.
std::vector<BYTE> PackedDib24(HDC reference, HBITMAP bitmap, int width, int height) {
    // Rows of a 24-bit DIB are padded to 4 bytes: a width of 5 gives 15 bytes, and (15 + 3) & ~3
    // gives 16.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    std::vector<BYTE> packed(sizeof(BITMAPINFOHEADER) + stride * height);
    BITMAPINFOHEADER header = PlainDibHeader(width, height, 24);
    header.biSizeImage = static_cast<DWORD>(stride * height);
    std::memcpy(packed.data(), &header, sizeof(header));
    // GetDIBits is given its own copy of the header to fill in, so the header already written into
    // the buffer is left unchanged.
    BITMAPINFOHEADER query = header;
    if (GetDIBits(reference, bitmap, 0, static_cast<UINT>(height), packed.data() + sizeof(BITMAPINFOHEADER),
                  reinterpret_cast<BITMAPINFO*>(&query), DIB_RGB_COLORS) != height)
        packed.clear();
    return packed;
}

// A packed bottom-up 32-bit DIB of a 32-bit format.
std::vector<BYTE> PackedDib32(const CImageFormat* format) {
    const int width = format->m_width;
    const int height = format->m_height;
    // At 4 bytes per pixel every row is already a multiple of 4, so no padding is added.
    std::vector<BYTE> packed(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(width) * 4 * height);
    BITMAPINFOHEADER header = PlainDibHeader(width, height, 32);
    header.biSizeImage = static_cast<DWORD>(width * 4 * height);
    std::memcpy(packed.data(), &header, sizeof(header));
    auto* bits = reinterpret_cast<uint32_t*>(packed.data() + sizeof(BITMAPINFOHEADER));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[static_cast<size_t>(height - 1 - y) * width + x] = GetPixel32(format, x, y);
    return packed;
}

// Copies at most blockSize bytes, and the zero-initialised block leaves any rest at zero. On every
// failure path the destructor frees the block; ownership passes to the clipboard only when
// SetClipboardData succeeds.
bool SetBlock(UINT format, const void* bytes, size_t size, size_t blockSize) {
    GlobalBlock block(blockSize);
    if (!block.get())
        return false;
    void* p = GlobalLock(block.get());
    if (!p)
        return false;
    std::memcpy(p, bytes, size < blockSize ? size : blockSize);
    GlobalUnlock(block.get());
    if (!SetClipboardData(format, block.get()))
        return false;
    block.release(); // the clipboard owns it now
    return true;
}

// Shows a 32-bit format in a device bitmap of its size.
bool ShowFormatInBitmap(HDC dc, HBITMAP bitmap, const CImageFormat* format) {
    // Succeeds only when SetDIBits reports that every row of the format was set.
    const std::vector<BYTE> packed = PackedDib32(format);
    return SetDIBits(dc, bitmap, 0, static_cast<UINT>(format->m_height), packed.data() + sizeof(BITMAPINFOHEADER),
                     reinterpret_cast<const BITMAPINFO*>(packed.data()), DIB_RGB_COLORS) == format->m_height;
}

// Puts the selection on the already emptied clipboard as up to three formats, in this order: the
// icon or cursor mask block, then CF_BITMAP, then CF_DIB. A floating selection is read from its
// own layer or planes at origin 0,0; otherwise the pixels come from the image at the rectangle's
// position.
bool WriteClipboard(CXImageControlData* data, const RECT& rect) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const bool is32Bit = Is32BitFormat(data);
    const bool withMask = IsIconOrCursor(data);
    MemoryDc colorDc(data->m_imagePlane.dc);
    GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(data->m_imagePlane.dc, width, height));
    if (!colorDc || !bitmap)
        return false;
    // The mask DC and the monochrome bitmap exist only for icons and cursors; for other kinds both
    // stay null and their select guard is not checked.
    OwnedDc maskDc(withMask ? CreateCompatibleDC(data->m_imagePlane.dc) : nullptr);
    GdiObject<HBITMAP> mono(withMask ? CreateBitmap(width, height, 1, 1, nullptr) : nullptr);
    if (withMask && (!maskDc || !mono))
        return false;
    std::vector<BYTE> dib;
    FormatPtr copied;
    if (is32Bit) {
        // The copied pixels with transparent ones transparent white.
        copied.reset(data->m_floatingLayer ? DuplicateImageFormat(data->m_floatingLayer)
                                           : CopyClippedRect(data->m_format, &rect));
        if (!copied || !FillTransparentPixels(copied.get(), RGB(255, 255, 255)) ||
            !ShowFormatInBitmap(data->m_imagePlane.dc, bitmap.get(), copied.get()))
            return false;
        dib = PackedDib32(copied.get());
    }
    {
        SelectGuard colorSelected(colorDc.get(), bitmap.get());
        SelectGuard maskSelected(maskDc.get(), mono.get());
        if (!colorSelected.ok() || (withMask && !maskSelected.ok()))
            return false;
        if (is32Bit) {
            // For 32-bit images the mask comes from the copied pixels' alpha rather than from a
            // mask plane.
            if (withMask && !ShowAlphaMaskInDc(maskDc.get(), copied.get()))
                return false;
        } else {
            const bool floating = data->m_floatingColor.Held();
            BitBlt(colorDc.get(), 0, 0, width, height, floating ? data->m_floatingColor.dc : data->m_imagePlane.dc,
                   floating ? 0 : rect.left, floating ? 0 : rect.top, SRCCOPY);
            if (withMask) {
                const bool floatingMask = data->m_floatingMask.Held();
                if (!floatingMask && !data->m_maskPlane.Held())
                    return false;
                BitBlt(maskDc.get(), 0, 0, width, height,
                       floatingMask ? data->m_floatingMask.dc : data->m_maskPlane.dc, floatingMask ? 0 : rect.left,
                       floatingMask ? 0 : rect.top, SRCCOPY);
                // Transparent pixels show white and inverse pixels black on the clipboard.
                const COLORREF screen = GetImageControlScreenColor(data);
                // When the screen colour is already white the planes already show the clipboard
                // form, so both passes are skipped.
                if (screen != RGB(255, 255, 255)) {
                    EncodeTransparentPixels(colorDc.get(), maskDc.get(), screen);
                    DecodeTransparentPixels(colorDc.get(), maskDc.get(), RGB(255, 255, 255), RGB(0, 0, 0));
                }
            }
        }
    }
    if (!is32Bit) {
        // The 24-bit DIB is read from the device bitmap after the transparent-pixel recoding, so
        // both clipboard formats show the same colours.
        dib = PackedDib24(colorDc.get(), bitmap.get(), width, height);
        if (dib.empty())
            return false;
    }
    if (withMask) {
        // The block holds a 4-byte leading value and then mask rows padded to 32 bits.
        // GetBitmapBits fills rows padded only to 16 bits, so the block is never smaller than what
        // is read. At width 40, a row is 6 bytes read into an 8-byte block row, and the remaining
        // bytes stay zero.
        const size_t blockSize = 4 + static_cast<size_t>((width + 31) / 32) * 4 * height;
        std::vector<BYTE> maskBlock(blockSize, 0);
        const DWORD transparentWhite = 0x00FFFFFF;
        std::memcpy(maskBlock.data(), &transparentWhite, 4);
        const LONG bitsSize = static_cast<LONG>((width + 15) / 16 * 2 * height);
        if (GetBitmapBits(mono.get(), bitsSize, maskBlock.data() + 4) != bitsSize)
            return false;
        // The mask goes to the control's own registered format, placed on the clipboard before the
        // bitmap.
        if (!SetBlock(data->m_clipboardFormat, maskBlock.data(), maskBlock.size(), blockSize))
            return false;
    }
    // If SetClipboardData fails, the GdiObject still owns the bitmap and deletes it.
    if (!SetClipboardData(CF_BITMAP, bitmap.get()))
        return false;
    bitmap.release(); // the clipboard owns it now
    return dib.empty() || SetBlock(CF_DIB, dib.data(), dib.size(), dib.size());
}

// ---- Paste

int AskPasteSize(HWND window, CXImageControlData* data, int width, int height) {
    // The answer is preset to 1, so a parent that ignores the notification gets 1. The parent's
    // reply is then read back from freshly fetched data. A return of 0 cancels the paste, and 1 to
    // 4 select the placements in PasteFromClipboard's switch.
    data->m_pasteAnswer = 1;
    const bool big = width > kBigPaste || height > kBigPaste;
    NotifyParent(window, IsIconOrCursor(data) && big ? XIMN_PASTEASK2 : XIMN_PASTEASK1);
    data = GetImageControlData(window);
    return data ? data->m_pasteAnswer : 0;
}

HPALETTE CopyPalette(HPALETTE palette) {
    // Asking with a null buffer returns the entry count; a null or empty palette gives a null
    // result. Otherwise the caller owns the new palette.
    const int count = palette ? GetPaletteEntries(palette, 0, 0, nullptr) : 0;
    if (count <= 0)
        return nullptr;
    std::vector<BYTE> bytes(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * count);
    auto* logPalette = reinterpret_cast<LOGPALETTE*>(bytes.data());
    // 0x300 is the version that LOGPALETTE requires.
    logPalette->palVersion = 0x300;
    logPalette->palNumEntries = static_cast<WORD>(count);
    GetPaletteEntries(palette, 0, static_cast<UINT>(count), logPalette->palPalEntry);
    return CreatePalette(logPalette);
}

// Entry counts and RGB values are compared; peFlags is ignored, and a null b never matches.
bool SamePalette(HPALETTE a, HPALETTE b) {
    const int count = a ? GetPaletteEntries(a, 0, 0, nullptr) : 0;
    if (!b || count != static_cast<int>(GetPaletteEntries(b, 0, 0, nullptr)))
        return false;
    std::vector<PALETTEENTRY> ea(static_cast<size_t>(count));
    std::vector<PALETTEENTRY> eb(static_cast<size_t>(count));
    GetPaletteEntries(a, 0, static_cast<UINT>(count), ea.data());
    GetPaletteEntries(b, 0, static_cast<UINT>(count), eb.data());
    for (int i = 0; i < count; ++i)
        if (ea[i].peRed != eb[i].peRed || ea[i].peGreen != eb[i].peGreen || ea[i].peBlue != eb[i].peBlue)
            return false;
    return true;
}

// Only depths 8, 4 and 1 have options; any other depth gives null, and callers then skip palette
// recalculation and dithering.
const CDepthOptions* DepthOptions(const CXImageControlData* data, int bits) {
    const CRecreateOptions& options = data->m_recreateOptions;
    switch (bits) {
    case 8: return &options.m_depth8;
    case 4: return &options.m_depth4;
    case 1: return &options.m_depth1;
    default: return nullptr;
    }
}

// The floating layer holds the pasted 32-bit image; it becomes the floating content at the target size.
bool PreparePastedImage(HWND window, int answer) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->m_format || !data->m_floatingLayer || !data->Item()->m_backBrush)
        return false;
    WaitCursor wait;
    const bool transparent = TransparentBackground(data);
    const int width = answer == 3 ? data->m_format->m_width : data->m_floatingLayer->m_width;
    const int height = answer == 3 ? data->m_format->m_height : data->m_floatingLayer->m_height;
    const bool iconOrCursor = IsIconOrCursor(data);
    // Transparent pixels are zeroed except for an icon or cursor below 32 bits, where the AND mask
    // is built from alpha a few lines below.
    if (Is32BitFormat(data) || !iconOrCursor)
        MakeTransparentBlack(data->m_floatingLayer);
    if (Is32BitFormat(data)) {
        if (width != data->m_floatingLayer->m_width || height != data->m_floatingLayer->m_height) {
            FormatPtr scaled(CreateImageFormat(width, height, 32, false));
            // SetImageControlImageData fills the new format from the floating layer, which is how
            // the rescale is done.
            if (!scaled || !SetImageControlImageData(window, scaled.get(), data->m_floatingLayer))
                return false;
            delete data->m_floatingLayer;
            data->m_floatingLayer = scaled.release();
        }
        DeleteImageLayer(&data->m_floatingSource);
        data->m_floatingSource = DuplicateImageFormat(data->m_floatingLayer);
        if (!data->m_floatingSource)
            return false;
        // A transparent background rebuilds the floating layer from the source just stored.
        return !transparent || ApplyFloatingBackground(window);
    }
    // Below 32 bits: through 24 bits into the current depth and palette.
    EnsureAndMask(data->m_floatingLayer);
    UpdateAndMaskFromAlpha(data->m_floatingLayer);
    FormatPtr true24(CreateImageFormat(width, height, 24, true));
    if (!true24 || !SetImageControlImageData(window, true24.get(), data->m_floatingLayer))
        return false;
    DeleteImageLayer(&data->m_floatingLayer);
    const int bits = GetCurrentBitCount(data);
    FormatPtr converted(CreateImageFormat(width, height, bits, iconOrCursor));
    if (!converted)
        return false;
    if (bits <= 8) {
        const CDepthOptions* depth = DepthOptions(data, bits);
        GdiObject<HPALETTE> palette;
        // A new palette is quantised only when the depth's options ask for it and pending edits
        // commit. Otherwise, or when quantising fails, the current palette is copied.
        if (depth && depth->m_recalculatePalette && CommitImageControlEdits(window) &&
            (data = GetImageControlData(window)) != nullptr)
            palette.reset(QuantizeToPalette(data->m_format, true24.get(), bits, false, false));
        if ((data = GetImageControlData(window)) == nullptr)
            return false;
        if (!palette)
            palette.reset(CopyPalette(data->m_palette));
        if (!palette)
            return false;
        // The converted format's colour table is set from the palette before it is filled from the
        // 24-bit pixels.
        SetDibColorTable(converted->m_header, palette.get());
        if (!SamePalette(palette.get(), data->m_palette)) {
            CPaletteSettings settings;
            settings.m_applyType = depth && depth->m_applyDithering ? 2 : 0;
            // The palette handle is released to ApplyImageControlPalette; dithering type 2 is used
            // only when the depth options ask for it.
            if (!ApplyImageControlPalette(window, palette.release(), &settings))
                return false;
            NotifyParent(window, XIMN_PALETTECHANGED);
            if ((data = GetImageControlData(window)) == nullptr)
                return false;
        }
    }
    if (!SetImageControlImageData(window, converted.get(), true24.get()))
        return false;
    DeleteImageLayer(&data->m_floatingSource);
    FormatPtr source(DuplicateImageFormat(converted.get()));
    // The stored source is the depth-reduced result widened back to 32 bits with its AND mask, so
    // later background changes start from the colours that were actually pasted.
    if (!source || !ConvertTo32Bit(source.get()) || !EnsureAndMask(source.get()) ||
        !UpdateAndMaskFromAlpha(source.get()))
        return false;
    data->m_floatingSource = source.release();
    if (transparent)
        return ApplyFloatingBackground(window);
    ReleaseDcPair(&data->m_floatingColor, &data->m_floatingMask, nullptr);
    // The converted image is loaded into the floating DC pair; the icon or cursor flag decides
    // whether a mask plane is filled.
    return LoadImageIntoDCs(window, converted.get(), nullptr, &data->m_floatingColor, &data->m_floatingMask,
                            iconOrCursor, false, false, false);
}

// Resizes the image for a paste, keeping the floating content; false when an icon or cursor already
// holds a format of that size and depth.
bool ResizeForPaste(HWND window, int width, int height) {
    // Every floating part is detached before resizing, so ResizeImageControlImage works without
    // them, and each is reattached afterwards. If the control's data is gone after the resize, the
    // detached parts are freed here instead.
    CXImageControlData* data = GetImageControlData(window);
    CDcPair color = data->m_floatingColor;
    CDcPair mask = data->m_floatingMask;
    CImageFormat* layer = data->m_floatingLayer;
    CImageFormat* source = data->m_floatingSource;
    data->m_floatingColor = CDcPair();
    data->m_floatingMask = CDcPair();
    data->m_floatingLayer = nullptr;
    data->m_floatingSource = nullptr;
    const int result = ResizeImageControlImage(window, width, height, true, true, IsIconOrCursor(data), false);
    data = GetImageControlData(window);
    if (!data) {
        color.Delete();
        mask.Delete();
        delete layer;
        delete source;
        return false;
    }
    data->m_floatingColor = color;
    data->m_floatingMask = mask;
    data->m_floatingLayer = layer;
    data->m_floatingSource = source;
    // After a successful resize, a bitmap below 32 bits has no use for a mask plane, so it is
    // deleted.
    if (result == 0 && GetEditedImageKind(data) == IMAGE_KIND_BITMAP && !Is32BitFormat(data))
        data->m_maskPlane.Delete();
    if (result == 2)
        MessageBoxA(window, "An image with the same format (size and color depth) already exists!", "Image Editing",
                    MB_OK | MB_ICONINFORMATION);
    // Result 2 means an icon or cursor already holds a format of that size and depth; the image
    // keeps its size, and PasteFromClipboard then places the paste at the visible area.
    return result != 2;
}

} // namespace

bool CopySelectionToClipboard(HWND window, bool cut) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->Item() || !data->m_toolRect || !data->m_imagePlane.Held() || !data->m_format ||
        GetCurrentTool(data) != TOOL_SELECTION)
        return false;
    // The tool rectangle is normalised in place, so the stored selection stays normalised after
    // the copy.
    NormalizeRect(data->m_toolRect);
    const RECT rect = *data->m_toolRect;
    if (IsRectEmpty(&rect))
        return false;
    WaitCursor wait;
    const ClipboardSession clipboard(window);
    // EmptyClipboard must succeed before WriteClipboard adds any format; a failed write leaves the
    // image unchanged, even on a cut.
    if (!clipboard.IsOpen() || !EmptyClipboard() || !WriteClipboard(data, rect))
        return false;
    if (!cut)
        return true;
    // For a cut the selection is emptied first, and only then is the area cleared and recorded for
    // undo.
    SetSelectionRect(window, 0, 0, 0, 0);
    if ((data = GetImageControlData(window)) == nullptr)
        return false;
    ClearArea(data, &rect);
    PushUndoSnapshot(window);
    if ((data = GetImageControlData(window)) == nullptr)
        return false;
    data->m_modified = 1;
    data->m_planesDirty = 1;
    InvalidateZoomedRect(window, &rect, ZoomOf(data), false);
    return true;
}

// Replaces any floating or saved content with the clipboard image, asks the parent how to place
// it, builds the floating content, then selects it and records an undo step.
bool PasteFromClipboard(HWND window) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->Item() || !data->m_toolRect || !data->Item()->m_backBrush || !data->m_format ||
        GetCurrentTool(data) != TOOL_SELECTION || !data->m_imagePlane.Held())
        return false;
    WaitCursor wait;
    FormatPtr pasted(new (std::nothrow) CImageFormat);
    CImageIoResult result;
    if (!pasted || !PasteImageFromClipboard(pasted.get(), &result))
        return false;
    // All earlier floating and saved state is released before the pasted image is installed as the
    // floating layer.
    data->m_floatingOrigin = 1;
    ReleaseDcPair(&data->m_floatingColor, &data->m_floatingMask, nullptr);
    ReleaseDcPair(&data->m_savedColor, &data->m_savedMask, nullptr);
    DeleteImageLayer(&data->m_floatingSource);
    DeleteImageLayer(&data->m_floatingLayer);
    DeleteImageLayer(&data->m_savedLayer);
    const int width = pasted->m_width;
    const int height = pasted->m_height;
    data->m_floatingLayer = pasted.release();
    const int answer = AskPasteSize(window, data, width, height);
    if ((data = GetImageControlData(window)) == nullptr)
        return false;
    // A cancelled paste counts as handled: the layer is dropped and true is returned.
    if (answer == 0) {
        DeleteImageLayer(&data->m_floatingLayer);
        return true;
    }
    SetSelectionRect(window, 0, 0, 0, 0);
    if (!PreparePastedImage(window, answer)) {
        // Nothing was pasted: that is no success.
        if ((data = GetImageControlData(window)) != nullptr) {
            ReleaseDcPair(&data->m_floatingColor, &data->m_floatingMask, nullptr);
            DeleteImageLayer(&data->m_floatingLayer);
            DeleteImageLayer(&data->m_floatingSource);
        }
        return false;
    }
    if ((data = GetImageControlData(window)) == nullptr || !data->m_format)
        return false;
    RECT selection{0, 0, 0, 0};
    POINT offset{0, 0};
    const int imageWidth = data->m_format->m_width;
    const int imageHeight = data->m_format->m_height;
    switch (answer) {
    // Answer 1 keeps the pasted size at the first visible pixel.
    case 1:
        selection = RECT{0, 0, width, height};
        offset = FirstVisiblePixel(window, data);
        break;
    // Answer 2 enlarges the image to fit the paste. The selection then covers the new size; if the
    // resize is refused, the paste goes at the visible area.
    case 2:
        selection = RECT{0, 0, width, height};
        if (width > imageWidth || height > imageHeight) {
            const int w = width > imageWidth ? width : imageWidth;
            const int h = height > imageHeight ? height : imageHeight;
            if (ResizeForPaste(window, w, h))
                selection = RECT{0, 0, w, h};
            else if ((data = GetImageControlData(window)) != nullptr)
                offset = FirstVisiblePixel(window, data);
        } else {
            offset = FirstVisiblePixel(window, data);
        }
        break;
    // Answer 3 selects the whole image, because PreparePastedImage has already scaled the paste to
    // the image size.
    case 3: selection = RECT{0, 0, imageWidth, imageHeight}; break;
    // Answer 4 resizes the image to the paste size, or places the paste at the visible area if the
    // resize is refused.
    case 4:
        selection = RECT{0, 0, width, height};
        if (!ResizeForPaste(window, width, height) && (data = GetImageControlData(window)) != nullptr)
            offset = FirstVisiblePixel(window, data);
        break;
    default: break;
    }
    if ((data = GetImageControlData(window)) == nullptr)
        return false;
    // 32-bit images draw the floating content from the floating layer, so the DC pair is not kept.
    if (Is32BitFormat(data))
        ReleaseDcPair(&data->m_floatingColor, &data->m_floatingMask, nullptr);
    // The inverse flag can be set only for icons and cursors below 32 bits, and only when
    // CompareDcImages finds a match against the screen colour; every other case gives 0.
    data->m_floatingHasInverse =
        !Is32BitFormat(data) && IsIconOrCursor(data) &&
                CompareDcImages(data->m_floatingColor.dc, data->m_floatingMask.dc, GetImageControlScreenColor(data))
            ? 1
            : 0;
    ReleaseDcPair(&data->m_savedColor, &data->m_savedMask, nullptr);
    SetSelectionRect(window, selection.left, selection.top, selection.right, selection.bottom);
    // The selection is set at 0,0 and then moved by the negated first-visible-pixel offset; with
    // offset 0,0 it stays at the origin.
    MoveFloatingSelection(window, -offset.x, -offset.y);
    PushUndoSnapshot(window);
    if ((data = GetImageControlData(window)) == nullptr)
        return false;
    data->m_modified = 1;
    data->m_planesDirty = 1;
    return true;
}

// The layer is rebuilt from m_floatingSource on every call, so repeated background changes never
// stack on earlier ones.
bool ApplyFloatingBackground(HWND window) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->Item() || !data->m_format || !data->Item()->m_backBrush || !data->m_floatingSource)
        return false;
    WaitCursor wait;
    FormatPtr layer(DuplicateImageFormat(data->m_floatingSource));
    if (!layer)
        return false;
    const CBrushSpec* back = data->Item()->m_backBrush;
    // Brush kind 0 has its colour replaced through the palette, and kind 2 has its transparent
    // pixels zeroed. Kind 1, the screen colour, never passes TransparentBackground.
    if (TransparentBackground(data)) {
        if (back->m_kind == 0)
            ReplaceColorViaPalette(layer.get(), back->GetColor(), 0, data->m_palette);
        else if (back->m_kind == 2)
            MakeTransparentBlack(layer.get());
    }
    // On 32-bit images the floating layer itself is the result and no DCs are built.
    if (Is32BitFormat(data)) {
        DeleteImageLayer(&data->m_floatingLayer);
        data->m_floatingLayer = layer.release();
        return true;
    }
    const int bits = GetCurrentBitCount(data);
    // Below 32 bits the layer gets its AND mask from alpha and is reduced to the current depth and
    // palette. It is then loaded into the floating DCs, always with a mask plane.
    if (!EnsureAndMask(layer.get()) || !UpdateAndMaskFromAlpha(layer.get()) ||
        !ConvertBitDepth(layer.get(), bits, data->m_palette, false, false, 0, 1))
        return false;
    ReleaseDcPair(&data->m_floatingColor, &data->m_floatingMask, nullptr);
    return LoadImageIntoDCs(window, layer.get(), nullptr, &data->m_floatingColor, &data->m_floatingMask, true, false,
                            false, false);
}

void FloatingBackgroundChanged(HWND window, bool color) {
    const CXImageControlData* data = GetImageControlData(window);
    if (!data || GetCurrentTool(data) != TOOL_SELECTION)
        return;
    // A colour change needs floating content to rebuild; any other background change needs only a
    // non-empty selection.
    if (color ? !data->m_floatingSource : (!data->m_toolRect || IsRectEmpty(data->m_toolRect)))
        return;
    if (data->m_floatingSource && !ApplyFloatingBackground(window))
        return;
    // A move by 0,0 redraws the floating selection in place, and the result is then recorded for
    // undo.
    MoveFloatingSelection(window, 0, 0);
    PushUndoSnapshot(window);
}

// Returns true, with *result set, for each clipboard message it handles, and false for all other
// messages so they pass on.
bool HandleCanvasClipboardMessage(HWND window, UINT message, WPARAM, LPARAM, LRESULT* result) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !result)
        return false;
    const int tool = GetCurrentTool(data);
    switch (message) {
    case XIM_CANCOPY:
    case XIM_CANCUT: *result = tool == TOOL_SELECTION ? 1 : 0; return true;
    case XIM_COPY:
    case XIM_CUT:
        *result = tool == TOOL_SELECTION && CopySelectionToClipboard(window, message == XIM_CUT) ? 1 : 0;
        return true;
    case XIM_CANPASTE:
    case XIM_CANSELECTALL: *result = CanPasteHere(data) ? 1 : 0; return true;
    // Paste first switches to the selection tool when needed; if that switch fails, the result
    // stays 0.
    case XIM_PASTE:
        *result = 0;
        if (!CanPasteHere(data))
            return true;
        if (tool != TOOL_SELECTION && !SetImageControlTool(window, TOOL_SELECTION, true))
            return true;
        *result = PasteFromClipboard(window) ? 1 : 0;
        return true;
    case XIM_SELECTALL: SelectAll(window); *result = 0; return true;
    case XIM_CANERASESELECTION: *result = HasSelection(data) ? 1 : 0; return true;
    case XIM_ERASESELECTION: *result = EraseSelection(window) ? 1 : 0; return true;
    default: return false;
    }
}
