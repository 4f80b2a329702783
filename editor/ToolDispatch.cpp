// The canvas's current tool: the tool table, tool changes with momentary tools, the end of a tool's
// operation and the routing of mouse input to the tool routines.
#include "editor/CanvasOps.h"
#include "editor/FillPickTools.h"
#include "editor/FlipRotate.h"
#include "editor/ImageControlData.h"
#include "editor/ShapeTools.h"
#include "editor/TextTool.h"
#include "editor/ToolSupport.h"
#include "image/DcFormats.h"
#include "image/DisplayCopy.h"
#include "image/ExactDraw.h"

#include <commctrl.h>

#include <new>

namespace {

using ToolActivate = void (*)(HWND window);
using ToolMouse = void (*)(HWND window, UINT message, POINT* point, UINT keys);

// momentary is nonzero for tools that SetImageControlTool never records as the previous tool and
// that EndMomentaryTool switches away from. activate runs once when the tool is selected; mouse
// receives presses, releases and moves.
struct ToolEntry {
    BYTE momentary;
    ToolActivate activate;
    ToolMouse mouse;
};

// Indexed by tool id. The routines of the tools join the table as the tools are built.
const ToolEntry kTools[TOOL_COUNT] = {
    {0, nullptr, nullptr}, // none
    {0, nullptr, SelectionToolMouse}, // selection
    {0, nullptr, EraserToolMouse}, // eraser
    {0, nullptr, ColorReplacerToolMouse}, // colour replacer
    {1, nullptr, PickColorToolMouse}, // pick colour
    {0, nullptr, FillToolMouse}, // fill
    {0, nullptr, PencilToolMouse}, // pencil
    {0, nullptr, BrushToolMouse}, // brush
    {1, ActivateTextTool, TextToolMouse}, // text
    {0, nullptr, LineToolMouse}, // line
    {0, nullptr, RectangleToolMouse}, // rectangle
    {0, nullptr, RoundRectToolMouse}, // round rectangle
    {0, nullptr, EllipseToolMouse}, // ellipse
    {1, ActivateFlipVerticalTool, nullptr},   // flip vertical
    {1, ActivateFlipHorizontalTool, nullptr}, // flip horizontal
    {1, ActivateRotateTool, nullptr},         // rotate
    {1, nullptr, HotSpotToolMouse}, // hot spot
};

// Ids outside the table give null, so IsMomentaryTool answers false and MouseRoutine returns null
// instead of reading past the table.
const ToolEntry* FindTool(int tool) { return tool >= 0 && tool < TOOL_COUNT ? &kTools[tool] : nullptr; }

ToolMouse MouseRoutine(int tool) {
    const ToolEntry* entry = FindTool(tool);
    return entry ? entry->mouse : nullptr;
}

// These tools raise XIMN_SELECTION on mouse events: the selection tool and every id from TOOL_TEXT
// through TOOL_ELLIPSE.
bool ReportsSelection(int tool) { return tool == TOOL_SELECTION || (tool >= TOOL_TEXT && tool <= TOOL_ELLIPSE); }

void EmptyToolRect(CXImageControlData* data) {
    if (data->m_toolRect)
        SetRectEmpty(data->m_toolRect);
}

// The pointer is nulled so that a second finish or a later cleanup does not delete the layer
// again.
void DeleteLayer(CImageFormat*& layer) {
    delete layer;
    layer = nullptr;
}

// A hover preview is taken away: the saved pixels go back under the tool rectangle.
void RemoveHoverPreview(HWND window, CXImageControlData* data) {
    RECT* rect = data->m_toolRect;
    // Pixels are restored only when a tool rectangle is recorded and the image plane is held.
    // 32-bit images paste the floating layer back; other images blit the colour copy, and the mask
    // copy when there is one, from the copies' origin to the rectangle.
    if (rect && !IsRectEmpty(rect) && data->m_imagePlane.Held()) {
        if (Is32BitFormat(data)) {
            if (data->m_floatingLayer && data->m_format)
                PasteRectAndShow(data->m_imagePlane.dc, &data->m_composited, data->m_format, rect,
                                 data->m_floatingLayer, 0, 0, GetImageControlScreenColor(data));
        } else {
            if (data->m_floatingColor.Held())
                BitBlt(data->m_imagePlane.dc, rect->left, rect->top, rect->right - rect->left,
                       rect->bottom - rect->top, data->m_floatingColor.dc, 0, 0, SRCCOPY);
            if (HasMaskPlane(data) && data->m_maskPlane.Held() && data->m_floatingMask.Held())
                BitBlt(data->m_maskPlane.dc, rect->left, rect->top, rect->right - rect->left,
                       rect->bottom - rect->top, data->m_floatingMask.dc, 0, 0, SRCCOPY);
        }
        // The tool rectangle is in image pixels, so it is scaled by the zoom before it is
        // invalidated.
        InvalidateZoomedRect(window, rect, data->Item()->m_zoom, false);
    }
    // Cleanup runs even when nothing was restored, so no hover copy survives this call.
    EmptyToolRect(data);
    ReleaseDcPair(&data->m_floatingColor, &data->m_floatingMask, nullptr);
    if (Is32BitFormat(data)) {
        DeleteLayer(data->m_floatingLayer);
        DeleteLayer(data->m_strokeLayer);
    }
}

// SnapPointToPixel works on int pointers. When it fails, x and y stay unchanged and the point is
// written back as it was.
void SnapPoint(HWND window, POINT* point) {
    int x = point->x;
    int y = point->y;
    SnapPointToPixel(window, &x, &y);
    *point = POINT{x, y};
}

} // namespace

bool IsMomentaryTool(int tool) {
    const ToolEntry* entry = FindTool(tool);
    return entry && entry->momentary;
}

// Fails without data or an edited image, and refuses the hot-spot tool unless the image is a
// cursor. Choosing the current tool again returns true without finishing anything or notifying.
// Example: pencil then pick colour records pencil as previous; pick colour then hot spot keeps
// pencil, because both are momentary.
bool SetImageControlTool(HWND window, int tool, bool sync) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !GetEditedImage(data))
        return false;
    if (tool == TOOL_HOT_SPOT && GetEditedImageKind(data) != IMAGE_KIND_CURSOR)
        return false;
    CXImageItem* item = data->Item();
    if (item->m_tool == tool)
        return true;
    // The previous tool is always the last tool that is not momentary.
    if (IsMomentaryTool(tool) && !IsMomentaryTool(item->m_tool))
        data->m_previousTool = item->m_tool;
    // The old tool is finished before m_tool changes, because FinishToolOperation chooses its
    // cleanup by the current tool. The data is then looked up again, and the call stops if the
    // window no longer has any.
    FinishToolOperation(window);
    if ((data = GetImageControlData(window)) == nullptr)
        return false;
    data->Item()->m_tool = tool;
    // activate runs after m_tool is updated, so it sees the new tool as current.
    if (const ToolEntry* entry = FindTool(tool); entry && entry->activate)
        entry->activate(window);
    NotifyParent(window, XIMN_TOOLCHANGED);
    // With sync set, the parent gets a second notification after XIMN_TOOLCHANGED.
    if (sync)
        NotifyParent(window, XIMN_TOOLSYNC);
    return true;
}

// Always passes sync as true, so the parent receives both notifications for the restored tool.
void RestorePreviousTool(HWND window) {
    const CXImageControlData* data = GetImageControlData(window);
    if (data)
        SetImageControlTool(window, data->m_previousTool, true);
}

// Does nothing unless the current tool is momentary.
void EndMomentaryTool(HWND window) {
    const CXImageControlData* data = GetImageControlData(window);
    if (data && IsMomentaryTool(GetCurrentTool(data)))
        RestorePreviousTool(window);
}

// The momentary tool ends first, which finishes it inside SetImageControlTool. FinishToolOperation
// then finishes whichever tool is current after that. Example: text chosen while brush was active
// switches back to brush, and then brush's hover preview is removed.
void EndPendingToolWork(HWND window) {
    const CXImageControlData* data = GetImageControlData(window);
    if (!data || GetCurrentTool(data) == TOOL_NONE)
        return;
    EndMomentaryTool(window);
    FinishToolOperation(window);
}

void FinishToolOperation(HWND window) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data)
        return;
    // Tool and format are read once before the switch, and the selection and text cases compare
    // m_tool again after notifying.
    const int tool = GetCurrentTool(data);
    const bool is32Bit = Is32BitFormat(data);
    switch (tool) {
    case TOOL_SELECTION:
        // The repaint and the notification happen only for a non-empty marquee; the floating and
        // saved copies are released either way.
        if (data->m_toolRect && !IsRectEmpty(data->m_toolRect)) {
            EmptyToolRect(data);
            InvalidateRect(window, nullptr, FALSE);
            NotifyParent(window, XIMN_SELECTION);
            if ((data = GetImageControlData(window)) == nullptr)
                return;
        }
        ReleaseDcPair(&data->m_floatingColor, &data->m_floatingMask, nullptr);
        ReleaseDcPair(&data->m_savedColor, &data->m_savedMask, nullptr);
        DeleteLayer(data->m_floatingSource);
        if (is32Bit) {
            DeleteLayer(data->m_floatingLayer);
            DeleteLayer(data->m_savedLayer);
        }
        // For bitmap images, the mask plane is deleted when a selection ends.
        if (GetEditedImageKind(data) == IMAGE_KIND_BITMAP)
            data->m_maskPlane.Delete();
        break;
    case TOOL_ERASER:
    case TOOL_COLOR_REPLACER:
    case TOOL_BRUSH: RemoveHoverPreview(window, data); break;
    case TOOL_FILL:
    case TOOL_PENCIL:
        if (is32Bit)
            DeleteLayer(data->m_strokeLayer);
        break;
    case TOOL_TEXT:
        // The undo snapshot is taken first; then the marquee is cleared, and the text dialog is
        // emptied and hidden.
        PushUndoSnapshot(window);
        if ((data = GetImageControlData(window)) == nullptr)
            return;
        EmptyToolRect(data);
        InvalidateRect(window, nullptr, FALSE); // the text box's marquee goes
        NotifyParent(window, XIMN_SELECTION);
        if ((data = GetImageControlData(window)) == nullptr)
            return;
        if (data->m_textDialog) {
            SetTextToolDialogText(data->m_textDialog, "");
            ShowWindow(data->m_textDialog, SW_HIDE);
        }
        ReleaseDcPair(&data->m_floatingColor, &data->m_floatingMask, nullptr);
        if (is32Bit) {
            DeleteLayer(data->m_floatingLayer);
            DeleteLayer(data->m_savedLayer);
        }
        break;
    case TOOL_LINE:
    case TOOL_RECTANGLE:
    case TOOL_ROUND_RECTANGLE:
    case TOOL_ELLIPSE:
        EmptyToolRect(data);
        ReleaseDcPair(&data->m_floatingColor, &data->m_floatingMask, nullptr);
        if (is32Bit) {
            DeleteLayer(data->m_floatingLayer);
            DeleteLayer(data->m_savedLayer);
            DeleteLayer(data->m_strokeLayer);
        }
        break;
    // Rotate only hides its dialog; the flip tools and hot spot have nothing to release.
    case TOOL_ROTATE:
        if (data->m_rotateDialog)
            ShowWindow(data->m_rotateDialog, SW_HIDE);
        break;
    default: break;
    }
    // The brush too: a stroke cut short must not leave the next tool painting on every move.
    if ((tool >= TOOL_SELECTION && tool <= TOOL_PICK_COLOR) || tool == TOOL_PENCIL || tool == TOOL_BRUSH ||
        (tool >= TOOL_TEXT && tool <= TOOL_ELLIPSE))
        data->m_buttonDown = 0;
}

// Every move goes to OnControlMouseMove first, whatever the tool. With no tool, button messages go
// to the generic control handlers and nothing else runs.
void OnImageControlMouse(HWND window, UINT message, int x, int y, UINT keys) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data)
        return;
    const int tool = GetCurrentTool(data);
    if (message == WM_MOUSEMOVE)
        OnControlMouseMove(window, x, y);
    if (tool == TOOL_NONE) {
        switch (message) {
        case WM_LBUTTONDOWN: OnControlLButtonDown(window, x, y); break;
        case WM_LBUTTONUP: OnControlLButtonUp(window, x, y); break;
        case WM_RBUTTONDOWN: OnControlRButtonDown(window, x, y); break;
        case WM_RBUTTONUP: OnControlRButtonUp(window, x, y); break;
        default: break;
        }
        return;
    }
    // Looked up again because OnControlMouseMove ran for moves.
    if ((data = GetImageControlData(window)) == nullptr)
        return;
    POINT point{x, y};
    const ToolMouse routine = MouseRoutine(tool);
    const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        // A left press loads the stroke brush from the foreground brush, a right press from the
        // background brush. If either brush is missing, the press is ignored entirely: no focus,
        // no capture and no routine call.
        const CBrushSpec* source = left ? data->Item()->m_foreBrush : data->Item()->m_backBrush;
        if (!source || !data->m_strokeBrush)
            return;
        if (left)
            SetFocus(window);
        if ((data = GetImageControlData(window)) == nullptr)
            return;
        *data->m_strokeBrush = *source;
        if (routine) {
            // Capture makes the matching release reach this window even outside it. The press,
            // previous and current points all start at the snapped press point.
            SetCapture(window);
            SnapPoint(window, &point);
            data->m_downPoint = data->m_previousPoint = data->m_currentPoint = point;
            routine(window, message, &point, keys);
        }
        if (left && ReportsSelection(tool))
            NotifyParent(window, XIMN_SELECTION);
        break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // Capture is released before the routine runs, and the release point is passed unsnapped.
        if (routine) {
            ReleaseCapture();
            routine(window, message, &point, keys);
        }
        if (left && ReportsSelection(tool))
            NotifyParent(window, XIMN_SELECTION);
        break;
    case WM_MOUSEMOVE: {
        if (!routine || !data->m_format)
            return;
        SnapPoint(window, &point);
        // A zoom of zero or less counts as 1. Example: zoom 8 and snapped point (40, 24) give
        // pixel (5, 3); further moves within that pixel return early, so the routine runs once per
        // pixel change.
        const int zoom = data->Item()->m_zoom > 0 ? data->Item()->m_zoom : 1;
        const POINT pixel{point.x / zoom, point.y / zoom};
        if (pixel.x == data->m_cursorPixel.x && pixel.y == data->m_cursorPixel.y)
            return;
        // The current point is set before the routine runs. The previous point is taken from the
        // current point afterwards, so during the call the routine sees the last handled point as
        // previous.
        data->m_currentPoint = point;
        routine(window, WM_MOUSEMOVE, &point, keys);
        if ((data = GetImageControlData(window)) == nullptr)
            return;
        data->m_previousPoint = data->m_currentPoint;
        data->m_cursorPixel = pixel;
        // The tool rectangle is tested against the image pixel, so it holds image coordinates.
        // Inside it, the cursor becomes the size-all arrow; outside, it is the tool's own cursor.
        if (tool == TOOL_SELECTION || tool == TOOL_TEXT) {
            const bool inside = data->m_toolRect && PtInRect(data->m_toolRect, pixel);
            data->Item()->m_cursor =
                inside ? LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_SIZEALL)) : data->m_toolCursor;
        }
        NotifyParent(window, XIMN_CURSORPIXEL);
        if (ReportsSelection(tool))
            NotifyParent(window, XIMN_SELECTION);
        break;
    }
    default: break;
    }
}

void OnImageControlMouseLeave(HWND window) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data)
        return;
    const int tool = GetCurrentTool(data);
    if (tool == TOOL_NONE) {
        OnControlMouseLeave(window);
        return;
    }
    // The leave-tracking flag is cleared so the next hover can request tracking again.
    data->Item()->m_trackingLeave = 0;
    // Only the tools with a hover preview have pixels to put back when the mouse leaves.
    if (tool == TOOL_ERASER || tool == TOOL_COLOR_REPLACER || tool == TOOL_BRUSH) {
        RemoveHoverPreview(window, data);
        NotifyParent(window, XIMN_PIXELSCHANGED);
        if ((data = GetImageControlData(window)) == nullptr)
            return;
    }
    // (-1, -1) differs from every snapped pixel, so the first move after re-entry is never dropped
    // by the same-pixel test.
    data->m_cursorPixel = POINT{-1, -1};
    NotifyParent(window, XIMN_CURSORPIXEL);
}

bool SetImageControlBrushShape(HWND window, HIMAGELIST images) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !images)
        return false;
    const int count = ImageList_GetImageCount(images);
    IMAGEINFO info{};
    if (count < 1 || !ImageList_GetImageInfo(images, 0, &info))
        return false;
    // The brush-shape buttons hand over lists of one image: the first image's rectangle is the shape.
    const int width = (info.rcImage.right - info.rcImage.left) / count;
    const int height = info.rcImage.bottom - info.rcImage.top;
    if (width <= 0 || height <= 0)
        return false;
    // The old brush-colour DC is deleted. The new mask is created compatible with the image plane
    // or, when no plane is held, with a window DC that is released right after.
    data->m_brushColor.Delete();
    HDC reference = data->m_imagePlane.dc;
    HDC windowDc = reference ? nullptr : GetDC(window);
    const bool made = CreateMaskDC(&data->m_brushShape.dc, &data->m_brushShape.old, reference ? reference : windowDc,
                                   width, height, nullptr, false, 0, 0);
    if (windowDc)
        ReleaseDC(window, windowDc);
    if (!made)
        return false;
    data->m_brushWidth = width;
    data->m_brushHeight = height;
    // The image is drawn with a white background and a black foreground into the mask, which
    // becomes the brush shape.
    ImageList_DrawEx(images, 0, data->m_brushShape.dc, 0, 0, width, height, RGB(255, 255, 255), RGB(0, 0, 0),
                     ILD_NORMAL);
    return true;
}
