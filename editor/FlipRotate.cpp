// Flip, rotate and invert of the canvas's current format, and the screen colour of the tools' layers.
//
// Below 32 bits the planes are device bitmaps: each is read once as a 32-bit picture, turned by the raster
// engine and written back, so no whole-image loop makes GDI calls per pixel.
#include "editor/FlipRotate.h"

#include "controls/ContainerLayout.h"
#include "editor/ToolSupport.h"
#include "image/DcFormats.h"
#include "image/DisplayCopy.h"
#include "image/ExactDraw.h"
#include "image/GdiHolders.h"
#include "image/Helpers.h"
#include "image/PixelOps.h"
#include "image/RasterEngine.h"
#include "image/WaitCursor.h"

#include <memory>

namespace {

using FormatPtr = std::unique_ptr<CImageFormat>;

// Null until SetRotationDialogMaker sets it. Without a maker, the rotate tool shows no dialog.
RotationDialogMaker g_rotationDialogMaker = nullptr;

// A DC pair freed on every path unless kept.
class TempPlane {
  public:
    TempPlane() = default;
    ~TempPlane() { pair.Delete(); }
    TempPlane(const TempPlane&) = delete;
    TempPlane& operator=(const TempPlane&) = delete;
    // Hands the pair over and leaves a default pair, so the destructor does not delete the
    // handed-over DCs.
    CDcPair Release() {
        const CDcPair out = pair;
        pair = CDcPair();
        return out;
    }
    CDcPair pair;
};

bool IsIconOrCursor(const CXImageControlData* data) {
    const int kind = GetEditedImageKind(data);
    return kind == IMAGE_KIND_ICON || kind == IMAGE_KIND_CURSOR;
}

// Only ±90, ±180 and ±270 are accepted, with negative angles mapped to their positive turn; -90
// gives 270. Anything else, such as 0, 45 or 360, gives 0, which the caller treats as a bad angle.
int NormalizeAngle(int angle) {
    switch (angle) {
    case 90:
    case -270:
        return 90;
    case 180:
    case -180:
        return 180;
    case 270:
    case -90:
        return 270;
    default:
        return 0;
    }
}

// The plane's picture mirrored in place.
bool MirrorPlane(HDC plane, bool horizontal) {
    FormatPtr pixels(ImageFormatFromDcBits(plane, 32));
    return pixels && MirrorImage(pixels.get(), horizontal) && ShowImageInDc(plane, pixels.get());
}

// A new plane of the turned size (colour or monochrome, like the canvas's planes) holding the turned picture.
bool TurnPlane(CDcPair* out, HDC plane, HDC reference, bool mono, int angle) {
    // The output is written only when the new plane was made and filled. Otherwise the TempPlane
    // destructor frees whatever was made.
    FormatPtr pixels(ImageFormatFromDcBits(plane, 32));
    if (!pixels || !RotateImage(pixels.get(), angle, false))
        return false;
    TempPlane made;
    const bool created = mono ? CreateMaskDC(&made.pair.dc, &made.pair.old, reference, pixels->m_width,
                                             pixels->m_height, nullptr, false, 0, 0)
                              : CreateTrueColorDC(&made.pair.dc, &made.pair.old, reference, pixels->m_width,
                                                  pixels->m_height, nullptr, false, 0, 0);
    if (!created || !ShowImageInDc(made.pair.dc, pixels.get()))
        return false;
    *out = made.Release();
    return true;
}

// Every pixel of the DC becomes the nearest colour of the palette.
bool RequantizePlane(HDC dc, HPALETTE palette, int bits) {
    // Reading the DC as an indexed picture through the palette, then writing it back, replaces
    // each pixel by a palette colour.
    if (!palette)
        return false;
    FormatPtr indexed(ImageFormatFromDc(dc, nullptr, bits, false, palette, 0));
    return indexed && ShowImageInDc(dc, indexed.get());
}

// Window size after the image size changed: the border around the zoomed image stays as it was.
void KeepBorderAroundImage(HWND window, int oldWidth, int oldHeight, int width, int height) {
    // The border is the window size minus the zoomed image. Example: zoom 9, image 32 x 16, window
    // 300 x 150 gives borders 12 and 6. Turned to 16 x 32, the window becomes 156 x 294. The item
    // then stores the new rectangle.
    CXImageControlData* data = GetImageControlData(window);
    RECT rect;
    if (!data || !GetChildRectInParent(GetParent(window), window, &rect))
        return;
    const int zoom = data->Item()->m_zoom;
    const int windowWidth = zoom * width + (RectWidth(&rect) - zoom * oldWidth);
    const int windowHeight = zoom * height + (RectHeight(&rect) - zoom * oldHeight);
    SetWindowPos(window, nullptr, 0, 0, windowWidth, windowHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if ((data = GetImageControlData(window)) != nullptr && GetChildRectInParent(GetParent(window), window, &rect))
        data->Item()->SetRect(&rect);
}

void ActivateFlip(HWND window, bool horizontal) {
    // The flip ends the momentary tool, so the snapshot is recorded under the tool used before it.
    if (FlipImageControlImage(window, horizontal))
        PushUndoSnapshot(window);
}

} // namespace

bool FlipImageControlImage(HWND window, bool horizontal) {
    CXImageControlData* data = GetImageControlData(window);
    // The modified flags are set only when every step succeeded. A failure skips the repaint, the
    // notice and the end of the momentary tool.
    if (!data || !data->m_format || !data->m_imagePlane.Held())
        return false;
    bool done;
    {
        WaitCursor wait;
        if (Is32BitFormat(data)) {
            done = MirrorImageAndShow(data->m_imagePlane.dc, &data->m_composited, data->m_format, horizontal,
                                      GetImageControlScreenColor(data));
        } else {
            // Mask first: a failure then leaves colours and mask as they belong together.
            done = !HasMaskPlane(data) || (data->m_maskPlane.Held() && MirrorPlane(data->m_maskPlane.dc, horizontal));
            done = done && MirrorPlane(data->m_imagePlane.dc, horizontal);
        }
        if (done) {
            data->m_modified = 1;
            data->m_planesDirty = 1;
        }
    }
    if (!done)
        return false;
    InvalidateRect(window, nullptr, FALSE);
    NotifyParent(window, XIMN_PIXELSCHANGED);
    EndMomentaryTool(window);
    return true;
}

int RotateImageControlImage(HWND window, int requested) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->m_format || !data->m_imagePlane.Held())
        return ROTATE_NO_CANVAS;
    const int angle = NormalizeAngle(requested);
    if (angle == 0)
        return ROTATE_BAD_ANGLE;
    CImageFormat* format = data->m_format;
    const int oldWidth = format->m_width;
    const int oldHeight = format->m_height;
    // A 180-degree turn keeps the size. Example: 90 or 270 turns a 32 x 16 image into 16 x 32.
    const int width = angle == 180 ? oldWidth : oldHeight;
    const int height = angle == 180 ? oldHeight : oldWidth;
    // An icon or cursor refuses a turn that changes both sides if it already holds a format of the
    // turned size and depth. The parent is told, and nothing is changed.
    if (IsIconOrCursor(data) && width != oldWidth && height != oldHeight &&
        FormatExists(window, width, height, format->m_bitCount)) {
        NotifyParent(window, XIMN_ROTATEREFUSED);
        return ROTATE_REFUSED;
    }
    {
        WaitCursor wait;
        if (Is32BitFormat(data)) {
            if (!RotateImageAndShow(&data->m_imagePlane.dc, &data->m_imagePlane.old, &data->m_composited, format, angle,
                                    GetImageControlScreenColor(data)))
                return ROTATE_NO_CANVAS;
        } else {
            WindowDc reference(window);
            TempPlane image;
            TempPlane mask;
            if (!TurnPlane(&image.pair, data->m_imagePlane.dc, reference.get(), false, angle))
                return ROTATE_NO_CANVAS;
            if (HasMaskPlane(data) && (!data->m_maskPlane.Held() ||
                                       !TurnPlane(&mask.pair, data->m_maskPlane.dc, reference.get(), true, angle)))
                return ROTATE_NO_CANVAS;
            // Same width means a 180-degree turn or a square image. Then the turned pictures are
            // copied into the existing planes. Otherwise the turned planes replace them, the
            // canvas owns the new planes, and the format takes the new size.
            if (width == oldWidth) {
                BitBlt(data->m_imagePlane.dc, 0, 0, width, height, image.pair.dc, 0, 0, SRCCOPY);
                if (mask.pair.Held())
                    BitBlt(data->m_maskPlane.dc, 0, 0, width, height, mask.pair.dc, 0, 0, SRCCOPY);
            } else {
                ReleaseImagePlanes(window);
                data->m_imagePlane = image.Release();
                data->m_maskPlane = mask.Release();
                data->m_planesOwned = 1;
                format->m_width = width;
                format->m_height = height;
            }
        }
        data->m_modified = 1;
        data->m_planesDirty = 1;
    }
    // After a size change the window is resized and the record is looked up again. The parent gets
    // a size notice only while some tool is active.
    if (width != oldWidth || height != oldHeight) {
        KeepBorderAroundImage(window, oldWidth, oldHeight, width, height);
        if ((data = GetImageControlData(window)) == nullptr)
            return ROTATE_DONE;
        if (GetCurrentTool(data) != TOOL_NONE)
            NotifyParent(window, XIMN_SIZECHANGED);
    }
    InvalidateRect(window, nullptr, FALSE);
    NotifyParent(window, XIMN_PIXELSCHANGED);
    PushUndoSnapshot(window);
    return ROTATE_DONE;
}

bool InvertImageControlColors(HWND window) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->m_format || !data->m_imagePlane.Held())
        return false;
    // A momentary tool ends as by hand: pending text becomes its own undo step, and the inversion's step is
    // recorded under the tool that returns.
    EndPendingToolWork(window);
    if ((data = GetImageControlData(window)) == nullptr || !data->m_format || !data->m_imagePlane.Held())
        return false;
    bool done;
    {
        WaitCursor wait;
        const COLORREF screen = GetImageControlScreenColor(data);
        if (Is32BitFormat(data)) {
            done = InvertImageAndShow(data->m_imagePlane.dc, &data->m_composited, data->m_format, screen);
        } else {
            // Below 32 bits the inverted picture is built in a white temporary plane. The image
            // plane is overwritten only when every step succeeded.
            const int width = data->m_format->m_width;
            const int height = data->m_format->m_height;
            const int bits = GetCurrentBitCount(data);
            const HDC image = data->m_imagePlane.dc;
            const HDC mask = HasMaskPlane(data) ? data->m_maskPlane.dc : nullptr;
            const CBrushSpec white(RGB(255, 255, 255), BS_SOLID, 0);
            WindowDc reference(window);
            TempPlane inverted;
            // When a mask plane is expected but not held, done is false and nothing is inverted.
            done = (!HasMaskPlane(data) || mask) && CreateTrueColorDC(&inverted.pair.dc, &inverted.pair.old,
                                                                      reference.get(), width, height, &white, false, 0,
                                                                      0);
            if (done && mask) {
                // White XOR mask XOR image: opaque pixels (mask black) invert, transparent and inverse ones stay.
                SetBkColor(inverted.pair.dc, RGB(255, 255, 255));
                SetTextColor(inverted.pair.dc, RGB(0, 0, 0));
                BitBlt(inverted.pair.dc, 0, 0, width, height, mask, 0, 0, SRCINVERT);
                BitBlt(inverted.pair.dc, 0, 0, width, height, image, 0, 0, SRCINVERT);
                if (bits <= 8) {
                    // Shown transparent pixels go through the palette as file colours and come back as shown.
                    COLORREF nearBlack = 0;
                    COLORREF nearWhite = RGB(255, 255, 255);
                    done = EncodeTransparentPixels(inverted.pair.dc, mask, screen) &&
                           RequantizePlane(inverted.pair.dc, data->m_palette, bits);
                    FindNearestPaletteColors(inverted.pair.dc, data->m_palette, &nearBlack, &nearWhite, nullptr,
                                             nullptr);
                    done = done && RecodeTransparentPixels(inverted.pair.dc, mask, nearBlack, screen);
                }
            } else if (done) {
                // Without a mask, white XOR image inverts every pixel. At 8 bits or fewer the
                // result is then snapped back to the palette.
                BitBlt(inverted.pair.dc, 0, 0, width, height, image, 0, 0, SRCINVERT);
                if (bits <= 8)
                    done = RequantizePlane(inverted.pair.dc, data->m_palette, bits);
            }
            if (done)
                done = BitBlt(image, 0, 0, width, height, inverted.pair.dc, 0, 0, SRCCOPY) != FALSE;
        }
    }
    if (!done)
        return false;
    InvalidateRect(window, nullptr, FALSE);
    NotifyParent(window, XIMN_PIXELSCHANGED);
    PushUndoSnapshot(window);
    // The flags are set after the undo snapshot and after the record is looked up again.
    if ((data = GetImageControlData(window)) != nullptr) {
        data->m_modified = 1;
        data->m_planesDirty = 1;
    }
    return true;
}

// True only when some format of the edited image has exactly this width, height and bit count.
// Without an image, the answer is false.
bool FormatExists(HWND window, int width, int height, int bits) {
    const CMultiImage* image = GetEditedImage(GetImageControlData(window));
    if (!image)
        return false;
    for (int i = 0; i < image->FormatCount(); ++i) {
        const CImageFormat* format = image->GetFormat(i);
        if (format && format->m_width == width && format->m_height == height && format->m_bitCount == bits)
            return true;
    }
    return false;
}

// Any kind other than icon or cursor counts as a bitmap, but only while the window has a record.
bool IsBitmapImage(HWND window) {
    const CXImageControlData* data = GetImageControlData(window);
    const int kind = GetEditedImageKind(data);
    return data && kind != IMAGE_KIND_ICON && kind != IMAGE_KIND_CURSOR;
}

void ActivateFlipVerticalTool(HWND window) { ActivateFlip(window, false); }

void ActivateFlipHorizontalTool(HWND window) { ActivateFlip(window, true); }

// The dialog is made once and reused while its window lives. The maker can run other code, so the
// record is looked up again, and a new dialog is destroyed if the record is gone.
void ActivateRotateTool(HWND window) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data)
        return;
    if (!data->m_rotateDialog || !IsWindow(data->m_rotateDialog)) {
        data->m_rotateDialog = nullptr;
        const HWND dialog = g_rotationDialogMaker ? g_rotationDialogMaker(window) : nullptr;
        if ((data = GetImageControlData(window)) == nullptr) {
            if (dialog)
                DestroyWindow(dialog);
            return;
        }
        data->m_rotateDialog = dialog;
    }
    if (data->m_rotateDialog)
        ShowWindow(data->m_rotateDialog, SW_SHOW);
}

// Returns the previous maker, so a caller can put it back.
RotationDialogMaker SetRotationDialogMaker(RotationDialogMaker maker) {
    const RotationDialogMaker previous = g_rotationDialogMaker;
    g_rotationDialogMaker = maker;
    return previous;
}

void DestroyRotationDialog(CXImageControlData* data) {
    if (!data || !data->m_rotateDialog)
        return;
    // The field is cleared before destroying, so code run during the destroy sees no dialog.
    const HWND dialog = data->m_rotateDialog;
    data->m_rotateDialog = nullptr;
    if (IsWindow(dialog))
        DestroyWindow(dialog);
}

// Nothing happens when the colours are equal or there is no format. At 32 bits only the text
// tool's display copy is redrawn. Below 32 bits only icons and cursors are recoded: the selection
// tool recodes its floating and saved pairs, and the text tool only its floating pair. A pair
// lacking colour or mask is skipped.
void RecodeToolLayersForScreenColor(HWND window, COLORREF before, COLORREF after) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || before == after || !data->m_format)
        return;
    const int tool = GetCurrentTool(data);
    if (Is32BitFormat(data)) {
        // The text tool keeps the image under its box as a working copy and that copy over the screen colour.
        if (tool == TOOL_TEXT && data->m_floatingLayer)
            UpdateDisplayCopy(&data->m_savedLayer, data->m_floatingLayer, after);
        return;
    }
    if (!IsIconOrCursor(data))
        return;
    const auto recode = [before, after](CDcPair& color, CDcPair& mask) {
        if (color.Held() && mask.Held())
            RecodeTransparentPixels(color.dc, mask.dc, before, after);
    };
    if (tool == TOOL_SELECTION) {
        recode(data->m_floatingColor, data->m_floatingMask);
        recode(data->m_savedColor, data->m_savedMask);
    } else if (tool == TOOL_TEXT) {
        recode(data->m_floatingColor, data->m_floatingMask);
    }
}
