// The canvas's linear history of whole-image snapshots: recorded after every change, stepped through by
// undo and redo.
#include "editor/ImageControlData.h"
#include "editor/TextTool.h"
#include "editor/ToolSupport.h"
#include "image/ColorReduction.h"
#include "image/DcFormats.h"
#include "image/DisplayCopy.h"
#include "image/ExactDraw.h"
#include "image/Helpers.h"
#include "image/RasterEngine.h"

#include <memory>
#include <new>

namespace {

// Fills slot with a new DC holding a copy of the whole width by height of source; mono picks the
// mask variant, used for the mask plane. A null source fails at once.
bool CopyWholePlane(CDcPair* slot, HDC source, int width, int height, bool mono) {
    if (!source)
        return false;
    return mono ? CreateMaskDC(&slot->dc, &slot->old, source, width, height, nullptr, true, 0, 0)
                : CreateMemoryDC(&slot->dc, &slot->old, source, width, height, nullptr, true, 0, 0);
}

} // namespace

// With all, every snapshot is deleted and the index reset to 0. Otherwise the redo steps after
// m_undoIndex go and the index moves one past the kept entries: 5 snapshots at index 2 keep
// entries 0 to 2 and leave the index at 3; a negative index keeps none and gives 0.
void TruncateUndoHistory(CXImageControlData* data, bool all) {
    if (!data)
        return;
    auto& history = data->m_undo;
    if (all) {
        for (CUndoSnapshot* snapshot : history)
            delete snapshot;
        history.clear();
        data->m_undoIndex = 0;
        return;
    }
    const size_t keep = data->m_undoIndex < 0 ? 0 : static_cast<size_t>(data->m_undoIndex) + 1;
    while (history.size() > keep) {
        delete history.back();
        history.pop_back();
    }
    data->m_undoIndex = data->m_undoIndex < 0 ? 0 : data->m_undoIndex + 1;
}

// Records the state after a change as a new snapshot at the end of the history. Returns true
// without recording when nothing can have changed, and false when the control data is gone or any
// copy or allocation fails.
bool PushUndoSnapshot(HWND window) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->m_format)
        return false;
    const int tool = GetCurrentTool(data);
    if (tool == TOOL_NONE)
        return true;
    if (tool == TOOL_TEXT && TrimRight(GetTextToolDialogText(data->m_textDialog).c_str()).empty() &&
        (data->Item()->m_backgroundMode == 1 || !data->m_toolRect || IsRectEmpty(data->m_toolRect)))
        return true; // no text typed, and no opaque box: nothing changed
    // The parent's handler can change the control's data, so the data is fetched again before use.
    NotifyParent(window, XIMN_UNDOSTEP);
    if ((data = GetImageControlData(window)) == nullptr || !data->m_format)
        return false;
    auto& history = data->m_undo;
    // Redo steps go; the oldest goes once the depth is reached.
    const size_t keep = data->m_undoIndex < 0 ? 0 : static_cast<size_t>(data->m_undoIndex) + 1;
    while (history.size() > keep) {
        delete history.back();
        history.pop_back();
    }
    // With depth 3 and 3 kept, the front one goes, so after the push the history holds at most the
    // depth. A depth of 0 or less empties it, the empty check ending the loop.
    while (static_cast<int>(history.size()) >= data->m_undoDepth && !history.empty()) {
        delete history.front();
        history.erase(history.begin());
    }
    // Held in unique_ptr so each failing return below deletes the half-made snapshot; it is
    // released only into the history.
    std::unique_ptr<CUndoSnapshot> snapshot(new (std::nothrow) CUndoSnapshot);
    if (!snapshot)
        return false;
    const int width = data->m_format->m_width;
    const int height = data->m_format->m_height;
    if (!CopyWholePlane(&snapshot->m_image, data->m_imagePlane.dc, width, height, false))
        return false;
    // For 32-bit images the format object and its composited copy are saved too, since a step
    // assigns them back whole.
    if (Is32BitFormat(data)) {
        snapshot->m_imageCopy = DuplicateImageFormat(data->m_format);
        snapshot->m_composited = data->m_composited ? DuplicateImageFormat(data->m_composited) : nullptr;
        if (!snapshot->m_imageCopy)
            return false;
    }
    if (HasMaskPlane(data) && !CopyWholePlane(&snapshot->m_mask, data->m_maskPlane.dc, width, height, true))
        return false;
    // Kept so a later step can recode the transparent pixels if the screen colour has changed
    // since.
    snapshot->m_screenColor = GetImageControlScreenColor(data);
    if (GetCurrentBitCount(data) <= 8) {
        snapshot->m_paletteColors = new (std::nothrow) std::vector<COLORREF>(data->m_paletteColors);
        if (!snapshot->m_paletteColors)
            return false;
    }
    history.push_back(snapshot.release());
    // The index names the newest snapshot, the state now shown; undo moves to the one before it.
    data->m_undoIndex = static_cast<int32_t>(history.size()) - 1;
    return true;
}

// Index 0 holds the oldest recorded state, with nothing before it to go back to, so undo needs an
// index above 0.
bool CanUndo(const CXImageControlData* data) {
    return data && data->m_format && data->m_undoIndex > 0 &&
           data->m_undoIndex <= static_cast<int>(data->m_undo.size());
}

// On an empty history size minus 1 is -1, so redo is refused.
bool CanRedo(const CXImageControlData* data) {
    return data && data->m_undoIndex >= 0 && data->m_undoIndex < static_cast<int>(data->m_undo.size()) - 1;
}

// Moves the index one step and copies the snapshot there back into the planes. finish ends the
// tool's work first; dropLeft deletes the snapshot just left.
bool StepUndoHistory(HWND window, bool redo, bool finish, bool dropLeft) {
    CXImageControlData* data = GetImageControlData(window);
    CMultiImage* image = GetEditedImage(data);
    if (!data || !data->m_format || !image || !image->m_formats)
        return false;
    const int tool = GetCurrentTool(data);
    // Ending a text or rotate tool can change the control data, so it is fetched again.
    if (tool == TOOL_TEXT || tool == TOOL_ROTATE) {
        EndMomentaryTool(window);
        if ((data = GetImageControlData(window)) == nullptr || !data->m_format)
            return false;
    }
    const int number = data->Item()->m_formatNumber;
    if (!(redo ? CanRedo(data) : CanUndo(data)) || number == 0 || number > image->FormatCount())
        return false;
    data->m_undoIndex += redo ? 1 : -1;
    const int index = data->m_undoIndex;
    if (index < 0 || index >= static_cast<int>(data->m_undo.size()) || !data->m_undo[index] ||
        !data->m_undo[index]->m_image.Held())
        return false;
    if (finish) {
        FinishToolOperation(window);
        if ((data = GetImageControlData(window)) == nullptr || !data->m_format)
            return false;
    }
    CUndoSnapshot* snapshot = data->m_undo[index];
    SIZE size;
    const HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(snapshot->m_image.dc, OBJ_BITMAP));
    if (!GetBitmapSize(bitmap, &size))
        return false;
    // When the snapshot's bitmap differs in size, the image is resized first so the planes copied
    // in fit it.
    if (size.cx != data->m_format->m_width || size.cy != data->m_format->m_height) {
        ResizeImageControlImage(window, size.cx, size.cy, true);
        if ((data = GetImageControlData(window)) == nullptr || !data->m_format)
            return false;
    }
    CImageFormat* format = data->m_format;
    const bool is32Bit = Is32BitFormat(data);
    // The old planes go before the snapshot's copy takes their place, and m_planesOwned marks the
    // new ones.
    ReleaseImagePlanes(window);
    CopyWholePlane(&data->m_imagePlane, snapshot->m_image.dc, size.cx, size.cy, false);
    data->m_planesOwned = 1;
    if (is32Bit && snapshot->m_imageCopy) {
        // The hot spot (an icon's entry words) is no part of the pixel history, as for the other depths.
        const int16_t hotX = format->m_hotSpotX;
        const int16_t hotY = format->m_hotSpotY;
        *format = *snapshot->m_imageCopy;
        format->m_hotSpotX = hotX;
        format->m_hotSpotY = hotY;
        delete data->m_composited;
        data->m_composited = snapshot->m_composited ? DuplicateImageFormat(snapshot->m_composited) : nullptr;
    }
    if (HasMaskPlane(data) && snapshot->m_mask.Held())
        CopyWholePlane(&data->m_maskPlane, snapshot->m_mask.dc, size.cx, size.cy, true);
    const int kind = GetEditedImageKind(data);
    const COLORREF screen = GetImageControlScreenColor(data);
    // Only when the screen colour changed: 32-bit images rebuild their display copy, others with a
    // mask recode transparent pixels from the saved colour to the current one.
    if ((kind == IMAGE_KIND_ICON || kind == IMAGE_KIND_CURSOR || is32Bit) && snapshot->m_screenColor != screen) {
        if (is32Bit)
            UpdateAndShowDisplayCopy(data->m_imagePlane.dc, &data->m_composited, format, screen);
        else if (data->m_maskPlane.Held())
            RecodeTransparentPixels(data->m_imagePlane.dc, data->m_maskPlane.dc, snapshot->m_screenColor, screen);
    }
    // The old palette is deleted only once a new one was made; the parent is told either way.
    if (GetCurrentBitCount(data) <= 8 && snapshot->m_paletteColors) {
        const HPALETTE palette = CreatePaletteFromColors(snapshot->m_paletteColors, GetCurrentBitCount(data));
        if (palette) {
            if (data->m_palette)
                DeleteObject(data->m_palette);
            data->m_palette = palette;
            RebuildPaletteColorList(data);
        }
        NotifyParent(window, XIMN_PALETTECHANGED);
        if ((data = GetImageControlData(window)) == nullptr)
            return false;
    }
    // left is the snapshot just left. Undo from 3 to 2 erases entry 3 and the index stays 2; redo
    // from 2 to 3 erases entry 2 and the index drops to 2, still naming the same snapshot.
    if (dropLeft) {
        const int left = redo ? data->m_undoIndex - 1 : data->m_undoIndex + 1;
        if (left >= 0 && left < static_cast<int>(data->m_undo.size())) {
            delete data->m_undo[left];
            data->m_undo.erase(data->m_undo.begin() + left);
            if (left < data->m_undoIndex)
                --data->m_undoIndex;
        }
    }
    // Marks the image modified and its planes dirty, then repaints the whole control without
    // erasing.
    data->m_modified = 1;
    data->m_planesDirty = 1;
    InvalidateRect(window, nullptr, FALSE);
    if (GetCurrentTool(data) != TOOL_NONE)
        NotifyParent(window, XIMN_UNDOSTEP);
    return true;
}
