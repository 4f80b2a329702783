// Pixel effects on 32-bit images: on the floating selection when the selection tool holds one, else on
// the whole format; with the preview phases of the adjustment dialog.
#include "editor/CanvasOps.h"
#include "editor/ImageControlData.h"
#include "editor/ToolSupport.h"
#include "image/DisplayCopy.h"
#include "image/Effects.h"
#include "image/Helpers.h"
#include "image/ImageEffect.h"
#include "image/PixelOps.h"
#include "image/RasterEngine.h"
#include "image/WaitCursor.h"

#include <cmath>

namespace {

// Used to map the contrast amount to an angle.
constexpr double kPi = 3.14159265358979323846;

// Adjustments are the effects from brightness to opacity; they keep a base copy so that each
// preview restarts from the unaltered pixels.
bool IsAdjustment(int type) { return type >= kEffectBrightness && type <= kEffectOpacity; }

// The selection tool holds a non-empty selection; its rectangle, normalised.
bool SelectionRect(const CXImageControlData* data, RECT* out) {
    if (GetCurrentTool(data) != TOOL_SELECTION || !data->m_toolRect || IsRectEmpty(data->m_toolRect))
        return false;
    *out = *data->m_toolRect;
    NormalizeRect(out);
    return !IsRectEmpty(out);
}

// Clamps to 0 to 100 before the byte cast, so 150 becomes 100 and -5 becomes 0.
BYTE Percent(int amount) { return static_cast<BYTE>(amount < 0 ? 0 : (amount > 100 ? 100 : amount)); }

bool RunEffect(CImageFormat* target, const RECT* rect, const CImageEffect* request) {
    switch (request->m_type) {
    case kEffectGrayscale: return GrayscaleRect(target, rect);
    case kEffectSmooth:
    case kEffectBlur:
    case kEffectSharpen:
        return ApplyConvolutionRect(target, rect, request->Kernel(), request->m_columns, request->m_rows,
                                    request->m_divisor, request->m_bias);
    case kEffectEdges:
    case kEffectEmboss:
        return EdgeFilterRect(target, rect, request->Kernel(), request->m_columns, request->m_rows,
                              request->m_divisor, request->m_bias);
    case kEffectDropShadow:
        return DropShadowRect(target, rect, request->m_shadowRadius, request->m_shadowOffsetX,
                              request->m_shadowOffsetY);
    case kEffectBrightness: {
        // Brightness is clamped to plus or minus 255.
        const int amount = request->m_amount < -255 ? -255 : (request->m_amount > 255 ? 255 : request->m_amount);
        return AdjustBrightness(target, rect, amount);
    }
    case kEffectContrast:
        // The amount maps linearly to an angle: -100 gives pi/2, 0 gives pi/4, and 100 gives 0.
        return AdjustContrast(target, rect, static_cast<float>(kPi / 2 - (request->m_amount + 100) * kPi / 400));
    case kEffectOpacity:
        // Percentages beyond 100 act as 100 rather than wrapping in the byte.
        return request->m_amount >= 1 ? IncreaseOpacityPercent(target, Percent(request->m_amount))
                                      : DecreaseOpacityPercent(target, Percent(-request->m_amount));
    default: return false;
    }
}

// Lifts a non-empty 32-bit selection into the floating layer when none exists yet. A select-all
// selection (origin 2) also has its area cleared in the format and the display updated. For
// adjustments, a fresh base copy of the layer is kept.
void BeginEffectOnSelection(HWND window, int type) {
    CXImageControlData* data = GetImageControlData(window);
    RECT selection;
    if (!data || type < kEffectGrayscale || type > kEffectOpacity || !Is32BitFormat(data) ||
        !SelectionRect(data, &selection))
        return;
    if (!data->m_floatingLayer) {
        CopyImageLayerRect(&data->m_floatingLayer, data->m_format, &selection);
        DeleteImageLayer(&data->m_savedLayer);
        if (data->m_floatingOrigin == 2) {
            ClearImageRect(data->m_format, &selection);
            UpdateAndShowDisplayRect(data->m_imagePlane.dc, &data->m_composited, data->m_format, &selection,
                                     GetImageControlScreenColor(data));
        }
    }
    if (IsAdjustment(type) && data->m_floatingLayer) {
        DeleteImageLayer(&data->m_effectBase);
        data->m_effectBase = DuplicateImageFormat(data->m_floatingLayer);
    }
}

// With restore set, an adjustment puts the floating layer back to its base copy; if duplication
// fails, the altered layer stays. The base copy is deleted in every case.
void EndEffectOnSelection(HWND window, int type, bool restore) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data)
        return;
    RECT selection;
    if (IsAdjustment(type) && restore && Is32BitFormat(data) && SelectionRect(data, &selection) &&
        data->m_floatingLayer && data->m_effectBase) {
        if (CImageFormat* copy = DuplicateImageFormat(data->m_effectBase)) {
            delete data->m_floatingLayer;
            data->m_floatingLayer = copy;
        }
    }
    DeleteImageLayer(&data->m_effectBase);
}

// Only a tool remembered at the first phase is restored, and then a mouse move at 0,0 is sent to
// the control.
void ReturnToTool(HWND window) {
    const CXImageControlData* data = GetImageControlData(window);
    if (!data || data->m_effectReturnTool == TOOL_NONE)
        return;
    SetImageControlTool(window, data->m_effectReturnTool, true);
    SendMessageA(window, WM_MOUSEMOVE, 0, 0);
}

// Shows the changed target: the whole image, or the floating layer put again over what lies under it.
void ShowResult(CXImageControlData* data, bool onSelection, const RECT* rect) {
    // Without a selection, only the changed rectangle of the display copy is rebuilt.
    const COLORREF screen = GetImageControlScreenColor(data);
    HDC imageDc = data->m_imagePlane.dc;
    if (!onSelection) {
        UpdateAndShowDisplayRect(imageDc, &data->m_composited, data->m_format, rect, screen);
        return;
    }
    RECT selection;
    SelectionRect(data, &selection);
    // The pixels under the selection are restored and saved again, so the layer is always drawn
    // over the original background rather than over earlier previews.
    RestoreSavedLayer(data, &selection);
    CopyImageLayerRect(&data->m_savedLayer, data->m_format, &selection);
    // Background mode 1 blends the layer over the image; any other mode pastes it opaquely.
    if (data->Item()->m_backgroundMode == 1)
        BlendImageRectAndShow(imageDc, &data->m_composited, data->m_format, &selection, data->m_floatingLayer, 0, 0,
                              nullptr, screen);
    else
        PasteRectAndShow(imageDc, &data->m_composited, data->m_format, &selection, data->m_floatingLayer, 0, 0,
                         screen);
}

} // namespace

BOOL IsDrawingEffectAvailable(HWND window, int type) {
    const CXImageControlData* data = GetImageControlData(window);
    // Effects run only on 32-bit formats and only for types from grayscale to opacity.
    return data && data->m_format && type >= kEffectGrayscale && type <= kEffectOpacity && Is32BitFormat(data)
               ? TRUE
               : FALSE;
}

BOOL ApplyDrawingEffect(HWND window, const CImageEffect* request) {
    if (!request || !IsDrawingEffectAvailable(window, request->m_type))
        return FALSE;
    CXImageControlData* data = GetImageControlData(window);
    const int type = request->m_type;
    const int phase = request->m_phase;
    // On the first phase, any tool other than the selection tool is swapped for the pencil, and it
    // is remembered for return unless it is momentary. The whole format is then the target.
    if (phase == kEffectFirst) {
        data->m_effectReturnTool = TOOL_NONE;
        const int tool = GetCurrentTool(data);
        if (tool != TOOL_SELECTION) {
            if (!IsMomentaryTool(tool))
                data->m_effectReturnTool = tool;
            SetImageControlTool(window, TOOL_PENCIL, true);
        }
        BeginEffectOnSelection(window, type);
    } else if (phase == kEffectEnd) {
        EndEffectOnSelection(window, type, true);
        ReturnToTool(window);
        return TRUE;
    }
    if ((data = GetImageControlData(window)) == nullptr || !data->m_format)
        return FALSE;
    WaitCursor wait;
    RECT selection;
    // The floating layer is the target only when a selection exists and holds a layer, with the
    // rectangle in layer coordinates from 0,0.
    const bool onSelection = SelectionRect(data, &selection) && data->m_floatingLayer;
    CImageFormat* target = data->m_format;
    RECT rect{0, 0, data->m_format->m_width, data->m_format->m_height};
    if (onSelection) {
        if (IsAdjustment(type) && phase != kEffectFirst && data->m_effectBase) {
            // Each preview starts again from the unaltered pixels.
            if (CImageFormat* copy = DuplicateImageFormat(data->m_effectBase)) {
                delete data->m_floatingLayer;
                data->m_floatingLayer = copy;
            }
        }
        target = data->m_floatingLayer;
        rect = RECT{0, 0, selection.right - selection.left, selection.bottom - selection.top};
    }
    if (!RunEffect(target, &rect, request))
        return FALSE;
    ShowResult(data, onSelection, &rect);
    // Only a committing call marks the image modified and returns to the remembered tool.
    if (request->m_commit) {
        data->m_modified = 1;
        data->m_planesDirty = 1;
        ReturnToTool(window);
    }
    // An undo snapshot is pushed on every call that runs an effect, previews included.
    PushUndoSnapshot(window);
    InvalidateRect(window, nullptr, FALSE);
    NotifyParent(window, XIMN_PIXELSCHANGED);
    return TRUE;
}
