// The canvas's list of formats (add, delete, move, swap, replace the current one, hand it out) and the
// saving of the edited image to its file, under a new name, or back into its module.
#include "editor/CanvasOps.h"
#include "image/DcFormats.h"
#include "image/Helpers.h"
#include "image/IconFile.h"
#include "image/ImageFileDispatch.h"
#include "image/ModuleResources.h"

#include <utility>
#include <vector>

namespace {

constexpr const char* kSaveMemoryError = "A memory error occurred when saving the image!";
constexpr const char* kInvalidFileName = "Could not save the file! Invalid file name!";
constexpr const char* kCannotSave = "Cannot save the image!";
constexpr const char* kSaveFailed = "An error occurred when saving the image!";

bool IsIconOrCursor(const CMultiImage* image) {
    return image && (image->m_kind == IMAGE_KIND_ICON || image->m_kind == IMAGE_KIND_CURSOR);
}

// Gives false for a null image as well as for an index outside 0..FormatCount()-1, so callers can
// pass an unchecked image.
bool IndexValid(const CMultiImage* image, int index) { return image && index >= 0 && index < image->FormatCount(); }

// Icons and cursors take any number of formats; any other kind takes one only while its list is
// empty.
bool CanAddFormat(const CMultiImage* image) { return image && (IsIconOrCursor(image) || image->FormatCount() == 0); }

bool CanDeleteFormat(const CXImageControlData* data) {
    const CMultiImage* image = GetEditedImage(data);
    // When m_owns is set, at least two formats must exist so that one remains; otherwise only the
    // format list must exist.
    return image && image->m_formats && (!data->Item()->m_image->m_owns || image->FormatCount() > 1);
}

// Returns 1 for a missing format or image, 6 when the kind refuses another format, 500 when the
// canvas data is gone or edits another image, 2 when the image answers 100 (that index is still
// selected), and 0 when added.
int AddFormat(HWND window, CXImageControlData* data, const CImageFormat* format) {
    CMultiImage* image = GetEditedImage(data);
    if (!format || !image)
        return 1;
    if (!CanAddFormat(image))
        return 6;
    int index = -1;
    EndPendingToolWork(window);
    // Ending tool work can replace the canvas data, so the pointer is fetched again and the edited
    // image compared before going on.
    if ((data = GetImageControlData(window)) == nullptr || GetEditedImage(data) != image)
        return 500;
    switch (image->AddFormat(format, &index)) {
    case 0: {
        // Edits of the format shown until now are written into the image before the shown format
        // changes.
        CommitImageControlEdits(window);
        if ((data = GetImageControlData(window)) == nullptr || GetEditedImage(data) != image)
            return 500;
        // Shown once so that a format without pixels gets its blank ones.
        data->m_format = image->GetFormat(index);
        data->m_modified = 1;
        data->m_planesDirty = 1;
        ReloadImageControlImage(window);
        if ((data = GetImageControlData(window)) == nullptr)
            return 500;
        // The format shown for the reload is dropped again with clean planes, so the select below
        // starts from no current format.
        data->m_format = nullptr;
        data->m_planesDirty = 0;
        // Format numbers are 1-based: index 2 is selected as number 3.
        SelectImageControlFormat(window, index + 1);
        return 0;
    }
    case 100:
        SelectImageControlFormat(window, index + 1);
        return 2;
    default:
        return 500;
    }
}

// Returns 2 when there is no image or the canvas data is lost, 3 when deletion is not allowed, 4
// for a bad range or one covering every format of an owned image, and 0 when done.
int DeleteFormats(HWND window, CXImageControlData* data, int first, int last) {
    CMultiImage* image = GetEditedImage(data);
    if (!image)
        return 2;
    if (!CanDeleteFormat(data))
        return 3;
    // A reversed range is accepted: (3, 1) becomes (1, 3).
    if (last < first)
        std::swap(first, last);
    // Only an owned image has its range checked here, since only it removes the entries itself
    // below.
    if (data->Item()->m_image->m_owns) {
        if (!IndexValid(image, first) || !IndexValid(image, last) || (first == 0 && last == image->FormatCount() - 1))
            return 4;
    }
    const int current = data->Item()->m_formatNumber;
    // m_formatNumber is 1-based, so number 3 is index 2.
    const bool currentGoes = current - 1 >= first && current - 1 <= last;
    if (currentGoes)
        data->m_format = nullptr; // it goes with the list entry, and what a tool holds of it too
    EndPendingToolWork(window);
    if ((data = GetImageControlData(window)) == nullptr || GetEditedImage(data) != image)
        return 2;
    // A borrowed image has lost the formats at its owner already.
    if (data->Item()->m_image->m_owns)
        image->RemoveFormats(first, last);
    data->m_modified = 1;
    // The current format lies after the range and keeps being shown under a smaller number: number
    // 5 with indexes 1..2 removed becomes 5 - 2 = 3.
    if (last < current - 1) {
        data->Item()->m_formatNumber = static_cast<BYTE>(current - (last - first + 1));
    } else if (currentGoes) {
        data->m_planesDirty = 0;
        const int count = image->FormatCount();
        SelectImageControlFormat(window, first < count ? first + 1 : count);
    }
    return 0;
}

// Exchanges two entries; the current number follows the format that is shown.
bool SwapFormats(CXImageControlData* data, int i, int j) {
    CMultiImage* image = GetEditedImage(data);
    // Both indexes must lie in the list and both entries be non-null; otherwise nothing changes
    // and false is returned.
    if (!IndexValid(image, i) || !IndexValid(image, j) || !(*image->m_formats)[i] || !(*image->m_formats)[j])
        return false;
    std::swap((*image->m_formats)[i], (*image->m_formats)[j]);
    // Example: number 3 (index 2) with i = 2 and j = 5 becomes number 6, so the same format stays
    // shown.
    const int current = data->Item()->m_formatNumber - 1;
    if (current == i)
        data->Item()->m_formatNumber = static_cast<BYTE>(j + 1);
    else if (current == j)
        data->Item()->m_formatNumber = static_cast<BYTE>(i + 1);
    return true;
}

int NeighbourIndex(const CXImageControlData* data, bool towardsFirst) {
    // The result can be -1 or one past the end; callers check it with IndexValid.
    const int current = data->Item()->m_formatNumber - 1;
    return towardsFirst ? current - 1 : current + 1;
}

CImageFormat* ImageCopy32(HWND window) {
    // Pending edits are committed first so that the copy shows the canvas as it is now.
    CommitImageControlEdits(window);
    const CXImageControlData* data = GetImageControlData(window);
    if (!data || !data->m_format)
        return nullptr;
    if (Is32BitFormat(data))
        return data->m_composited ? DuplicateImageFormat(data->m_composited) : nullptr;
    // Lower bit counts are read back from the image plane and made fully opaque, alpha 255 in
    // every pixel.
    CImageFormat* copy = ImageFormat32FromDc(data->m_imagePlane.dc);
    SetAlphaAll(copy, 255);
    return copy;
}

// Copies the given format into the current one, resizes the canvas to its size, cuts the undo
// history and reloads the planes; false when any step loses the canvas data or the current format.
bool SetFormatImage(HWND window, CXImageControlData* data, const CImageFormat* given) {
    if (!given || !data->m_format)
        return false;
    EndPendingToolWork(window);
    if ((data = GetImageControlData(window)) == nullptr)
        return false;
    CImageFormat* format = data->m_format;
    if (!format)
        return false;
    const int oldWidth = format->m_width;
    const int oldHeight = format->m_height;
    // Copying is skipped when the given format is the current one itself.
    if (given != format)
        *format = *given;
    const int width = format->m_width;
    const int height = format->m_height;
    // The window follows the new size through the resize, which sees the old one for a moment.
    format->m_width = oldWidth;
    format->m_height = oldHeight;
    ResizeImageControlImage(window, width, height, false);
    // The resize can replace the canvas data or its current format; in that case the new size is
    // not written back.
    if ((data = GetImageControlData(window)) == nullptr || data->m_format != format)
        return false;
    // Only after the resize does the format carry the given size again.
    format->m_width = width;
    format->m_height = height;
    TruncateUndoHistory(data, true);
    if (!ReloadImageControlImage(window))
        return false;
    InvalidateRect(window, nullptr, TRUE);
    return true;
}

// A path that is empty after trimming its right end counts as no path.
bool HasPath(const CMultiImage* image) { return !TrimRight(image->m_path.c_str()).empty(); }

bool CanSave(const CMultiImage* image) {
    if (!image || !image->m_formats)
        return false;
    // Saving needs a writable source resource or a usable path.
    return (image->m_source && image->m_source->m_readOnly == 0) || HasPath(image);
}

// The kind of image an icon or cursor file of this path holds; none for other files.
int IconFileKind(const std::string& path) {
    switch (GetImageFileType(path.c_str())) {
    case IMAGE_FILE_ICO: return IMAGE_KIND_ICON;
    case IMAGE_FILE_CUR: return IMAGE_KIND_CURSOR;
    default: return IMAGE_KIND_NONE;
    }
}

// Writes the image to a file. An icon written as a cursor file, or a cursor as an icon file, becomes that
// kind, as its entry words mean the other kind's fields there; a failed write leaves kind and words alone.
bool SaveToFile(CMultiImage* image, const std::string& path, CImageIoResult* result, bool* kindChanged) {
    const int kind = IconFileKind(path);
    *kindChanged = IsIconOrCursor(image) && kind != IMAGE_KIND_NONE && kind != image->m_kind;
    // The hot-spot words of each entry are kept before they are rewritten, with 0,0 for null
    // entries so that indexes line up for the restore below.
    std::vector<std::pair<int16_t, int16_t>> words;
    if (*kindChanged) {
        for (const CImageFormat* f : *image->m_formats)
            words.emplace_back(f ? f->m_hotSpotX : 0, f ? f->m_hotSpotY : 0);
        SetIconEntryWords(image->m_formats, kind == IMAGE_KIND_ICON);
    }
    if (!SaveImageFile(path, image->m_formats, result)) {
        // A failed write puts every entry's words back, so the image keeps its kind and fields.
        for (size_t i = 0; i < words.size(); ++i) {
            if (CImageFormat* f = (*image->m_formats)[i]) {
                f->m_hotSpotX = words[i].first;
                f->m_hotSpotY = words[i].second;
            }
        }
        *kindChanged = false;
        return false;
    }
    // The kind changes only after the file was written.
    if (*kindChanged)
        image->m_kind = kind;
    return true;
}

// A new cursor shows its hot spot; an icon has no hot-spot tool.
void OnKindChanged(HWND window) {
    const CXImageControlData* data = GetImageControlData(window);
    if (GetEditedImageKind(data) == IMAGE_KIND_CURSOR)
        NotifyParent(window, XIMN_HOTSPOTCHANGED);
    else if (data && GetCurrentTool(data) == TOOL_HOT_SPOT)
        EndMomentaryTool(window);
}

// A null newPath saves in place; any other value saves under that name. Edits are committed, the
// canvas data is checked again, and only then is the image written; the modified flag is cleared
// only on success.
bool Save(HWND window, CImageIoResult* result, const char* newPath) {
    if (!result)
        return false;
    CXImageControlData* data = GetImageControlData(window);
    CMultiImage* image = GetEditedImage(data);
    if (!image) {
        result->Set(IMAGE_IO_MEMORY, kSaveMemoryError);
        return false;
    }
    // Save-as needs only a format list; a plain save also needs somewhere to write (see CanSave).
    if (newPath ? !image->m_formats : !CanSave(image)) {
        result->Set(IMAGE_IO_CANNOT_SAVE, kCannotSave);
        return false;
    }
    const std::string path = newPath ? newPath : "";
    if (newPath && TrimRight(newPath).empty()) {
        result->Set(IMAGE_IO_INVALID_NAME, kInvalidFileName);
        return false;
    }
    // A plain save of an unmodified image reports success without writing and leaves the result
    // untouched.
    if (!newPath && !data->m_modified)
        return true;
    // Edits are committed only when a format is shown; a failed commit stops the save.
    if (data->m_format && !CommitImageControlEdits(window)) {
        result->Set(IMAGE_IO_UPDATE_FAILED, kSaveFailed);
        return false;
    }
    if ((data = GetImageControlData(window)) == nullptr || GetEditedImage(data) != image) {
        result->Set(IMAGE_IO_MEMORY, kSaveMemoryError);
        return false;
    }
    bool saved;
    bool kindChanged = false;
    // A plain save prefers a writable source resource over the file path.
    if (newPath)
        saved = SaveToFile(image, path, result, &kindChanged);
    else if (image->m_source && image->m_source->m_readOnly == 0)
        saved = SaveImageResource(image->m_source, image->m_formats, result);
    else
        saved = SaveToFile(image, image->m_path, result, &kindChanged);
    if (!saved)
        return false;
    // The new name is taken only after a successful write.
    if (newPath)
        image->m_path = path;
    data->m_modified = 0;
    if (kindChanged)
        OnKindChanged(window);
    return true;
}

} // namespace

// Returns false for other messages or missing data or result, leaving those to the caller;
// otherwise it sets *result and returns true. Indexes come from wParam and lParam.
bool HandleFormatListMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !result)
        return false;
    CMultiImage* image = GetEditedImage(data);
    const int i = static_cast<int>(wParam);
    const int j = static_cast<int>(lParam);
    switch (message) {
    case XIM_CANADDFORMAT:
        *result = CanAddFormat(image);
        return true;
    case XIM_ADDFORMAT:
        *result = AddFormat(window, data, reinterpret_cast<const CImageFormat*>(lParam));
        return true;
    case XIM_CANDELETEFORMAT:
        *result = CanDeleteFormat(data);
        return true;
    case XIM_DELETEFORMATS:
        *result = DeleteFormats(window, data, i, j);
        return true;
    case XIM_DELETECURRENTFORMAT: {
        // The current format is deleted through the same range path with a one-entry range.
        const int current = data->Item()->m_formatNumber - 1;
        *result = DeleteFormats(window, data, current, current);
        return true;
    }
    case XIM_AREFORMATINDEXESVALID:
        *result = IndexValid(image, i) && IndexValid(image, j);
        return true;
    case XIM_CANMOVEFORMAT: {
        const int current = data->Item()->m_formatNumber - 1;
        *result = IndexValid(image, current) && IndexValid(image, NeighbourIndex(data, wParam != 0));
        return true;
    }
    case XIM_MOVEFORMAT:
        // Moving swaps the current format with its neighbour; a swap that fails changes nothing,
        // and the result is 0 either way.
        SwapFormats(data, data->Item()->m_formatNumber - 1, NeighbourIndex(data, wParam != 0));
        *result = 0;
        return true;
    case XIM_SWAPFORMATS:
        SwapFormats(data, i, j);
        *result = 0;
        return true;
    case XIM_GETIMAGECOPY32:
        *result = reinterpret_cast<LRESULT>(ImageCopy32(window));
        return true;
    case XIM_SETFORMATIMAGE:
        *result = SetFormatImage(window, data, reinterpret_cast<const CImageFormat*>(lParam));
        return true;
    case XIM_CANSAVE:
        *result = CanSave(image);
        return true;
    case XIM_SAVE:
        *result = Save(window, reinterpret_cast<CImageIoResult*>(wParam), nullptr);
        return true;
    // A null lParam becomes an empty name, which Save refuses as an invalid file name.
    case XIM_SAVEAS:
        *result = Save(window, reinterpret_cast<CImageIoResult*>(wParam),
                       lParam ? reinterpret_cast<const char*>(lParam) : "");
        return true;
    default:
        return false;
    }
}
