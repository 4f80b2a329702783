/*
 * Implements the thumbnails strip's window procedure. Each window keeps a CXThumbnailsControlData
 * record, reached through GetControlRecord, that holds its own copy of the description, the
 * selected cell and the image holders retired for the cells. Loading, replacing, deleting, adding
 * and swapping formats first change the image's format list; SyncCells, RefreshCells and
 * AppendCells then bring the cell windows into line, and SelectCell marks the current one. Formats
 * and holders that were replaced are freed only after the cells have been pointed elsewhere,
 * because cells borrow the image. SendMessage and NotifyParent can run code that replaces the
 * record, so functions fetch ThumbnailsData again after such calls instead of keeping the pointer.
 */
#include "controls/XThumbnailsControl.h"

#include "controls/ChildWindows.h"
#include "controls/ContainerControl.h"
#include "controls/ContainerLayout.h"
#include "controls/ControlClasses.h"
#include "controls/ControlItems.h"
#include "controls/OutsidePaint.h"
#include "controls/XButtonControl.h"
#include "image/ImageFileDispatch.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The per-window record: the copied description, the selected cell window and the image holders
// that must outlive a replaced description.
class CXThumbnailsControlData : public CControlRecord {
public:
    explicit CXThumbnailsControlData(CXThumbnailsItem* item) : CControlRecord(item) {}
    // The retired holders go with the record. OnDestroy and OnSetItem delete a record only after
    // the window no longer points at it.
    ~CXThumbnailsControlData() override { FreeRetired(); }
    CXThumbnailsItem* Item() const { return static_cast<CXThumbnailsItem*>(m_item); }

    // Deletes each holder and empties the list, so a second call does nothing.
    void FreeRetired() {
        for (CImageRef* holder : m_retired)
            delete holder;
        m_retired.clear();
    }

    // The selected cell, or null. The handle may be stale, so SelectCell checks it with IsWindow,
    // and FindChildIndex gives a negative index for a handle that is not a child.
    HWND m_selected = nullptr;
    // Images of earlier descriptions that the cells still show until they are pointed at the current one.
    std::vector<CImageRef*> m_retired;
};

// Used as the record factory passed to DefControlProc. It yields null when the copy fails. When
// the record allocation fails, the copy is deleted so that nothing leaks.
CControlRecord* MakeThumbnailsRecord(const CControlItem* item) {
    CXThumbnailsItem* copy = MakeItemCopy<CXThumbnailsItem>(item);
    if (!copy)
        return nullptr;
    CControlRecord* record = new (std::nothrow) CXThumbnailsControlData(copy);
    if (!record)
        delete copy;
    return record;
}

// The dynamic_cast rejects a record of another kind, and a record without an item also gives null.
// Every caller treats null as "nothing to do".
CXThumbnailsControlData* ThumbnailsData(HWND window) {
    auto* data = dynamic_cast<CXThumbnailsControlData*>(GetControlRecord(window));
    return data && data->m_item ? data : nullptr;
}

// Null for null data, for a description without a holder, and for a holder without an image.
CMultiImage* ImageOf(const CXThumbnailsControlData* data) {
    return data && data->Item()->m_image ? data->Item()->m_image->m_image : nullptr;
}

int CellCount(const CXThumbnailsControlData* data) { return data->Item()->ChildCount(); }

// An empty caption when there is no image or when GetFormat yields no format for the index.
std::string CaptionOf(const CMultiImage* image, int index) {
    const CImageFormat* format = image ? image->GetFormat(index) : nullptr;
    return format ? FormatImageFormatName(format->m_width, format->m_height, format->m_bitCount) : std::string();
}

// A null or destroyed handle gives false, so callers may pass stale handles.
bool IsClass(HWND window, const char* name) { return window && IsWindow(window) && GetWindowClassName(window) == name; }

// The index of the selected cell; without one, that of the current format number.
int CurrentIndex(HWND window, const CXThumbnailsControlData* data) {
    // For example, with format number 3 and no selected cell the index is 2.
    const int selected = FindChildIndex(window, data->m_selected);
    return selected >= 0 ? selected : data->Item()->m_formatNumber - 1;
}

// Points the cells from first to last, in either order, at the current image and renews their
// captions. The record is fetched on every pass because the sends can change it. The loop stops at
// the first index that names no format or no cell. For example, SyncCells with zero cells asks for
// 0..-1: the swap makes this -1..0, and -1 returns at once.
void RefreshCells(HWND window, int first, int last) {
    if (first > last)
        std::swap(first, last);
    for (int i = first; i <= last; ++i) {
        const CXThumbnailsControlData* data = ThumbnailsData(window);
        CMultiImage* image = ImageOf(data);
        if (!image || i < 0 || i >= image->FormatCount() || i >= CellCount(data))
            return;
        const HWND cell = GetChildByIndex(window, i);
        if (!cell)
            continue;
        const HWND picture = FindChildWindowById(cell, kThumbnailPictureId);
        const HWND caption = FindChildWindowById(cell, kThumbnailCaptionId);
        const std::string text = CaptionOf(image, i);
        if (IsClass(picture, kCanvasClass)) {
            // A holder on the stack that lives only for the send. The picture also gets the
            // 1-based format number as wParam.
            CImageRef borrowed(image, false);
            SendMessageA(picture, XIM_SETIMAGEREF, static_cast<WPARAM>(i + 1), reinterpret_cast<LPARAM>(&borrowed));
        }
        if (IsClass(caption, "XButtonControl"))
            SendMessageA(caption, XBTM_SETCAPTION, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

// The cell template's copy for format `index`: its picture borrows the image, its caption names the format.
void FillCell(CContainerItem* cell, CMultiImage* image, int index) {
    // The cell's child id becomes its format index.
    cell->m_childId = index;
    CControlItem* picture = cell->FindChildById(kThumbnailPictureId);
    // The type code is checked before the dynamic_cast, so a template child with the same id but
    // another type is left unchanged.
    if (picture && picture->m_typeCode == CONTROL_XIMAGE) {
        if (auto* canvas = dynamic_cast<CXImageItem*>(picture)) {
            canvas->SetImage(image, false);
            canvas->m_formatNumber = static_cast<BYTE>(index + 1);
        }
    }
    CControlItem* caption = cell->FindChildById(kThumbnailCaptionId);
    if (caption && caption->m_typeCode == CONTROL_XBUTTON) {
        if (auto* button = dynamic_cast<CXButtonItem*>(caption))
            button->m_caption = CaptionOf(image, index);
    }
}

// Builds one cell from the template for each format past the current children and appends its
// entry. Windows are created only for the new range. For example, with 2 cells and 5 formats,
// cells 2 to 4 are built and their windows created. If an allocation fails, that format's cell is
// skipped.
void AppendCells(HWND window) {
    CXThumbnailsControlData* data = ThumbnailsData(window);
    CMultiImage* image = ImageOf(data);
    if (!image || !data->Item()->m_cellTemplate)
        return;
    CXThumbnailsItem* item = data->Item();
    const int first = item->ChildCount();
    for (int i = first; i < image->FormatCount(); ++i) {
        auto* cell = new (std::nothrow) CContainerItem(item->m_cellTemplate);
        auto* entry = cell ? new (std::nothrow) CChildItemEntry : nullptr;
        if (!entry) {
            delete cell;
            continue;
        }
        FillCell(cell, image, i);
        entry->m_item = cell;
        item->m_children.push_back(entry);
    }
    if (item->ChildCount() > first)
        CreateChildWindows(window, item, first, item->ChildCount() - 1);
}

// Marks the strip active, then hands the strip's state to the selected cell so that the selection
// shows the focused look. The record is fetched again after SetControlActive.
void OnFocusGained(HWND window) {
    if (!ThumbnailsData(window))
        return;
    SetControlActive(window);
    if (const CXThumbnailsControlData* data = ThumbnailsData(window)) {
        if (IsClass(data->m_selected, "ContainerControl"))
            SendMessageA(data->m_selected, CCM_SETSTATE, static_cast<WPARAM>(GetControlState(window)), 0);
    }
}

// Once the focus leaves, the selected cell is set to STATE_PRESSED whatever state the strip has.
void OnFocusLost(HWND window) {
    if (!ThumbnailsData(window))
        return;
    ClearControlActive(window);
    if (const CXThumbnailsControlData* data = ThumbnailsData(window)) {
        if (IsClass(data->m_selected, "ContainerControl"))
            SendMessageA(data->m_selected, CCM_SETSTATE, STATE_PRESSED, 0);
    }
}

// Releases the previous cell, presses the new one, then stores the selection and the format number
// index+1. It returns false for an index outside the cells or for a missing window. It returns
// true once the selection is stored, even when the notification has destroyed the strip or the
// cell.
bool SelectCell(HWND window, int index, bool notify) {
    CXThumbnailsControlData* data = ThumbnailsData(window);
    if (!data || index < 0 || index >= CellCount(data))
        return false;
    const HWND cell = GetChildByIndex(window, index);
    if (!cell || !IsWindow(cell))
        return false;
    const HWND previous = data->m_selected;
    if (previous && IsWindow(previous))
        SendMessageA(previous, CCM_SETPRESSED, 0, 0);
    SendMessageA(cell, CCM_SETPRESSED, 0, 1);
    if ((data = ThumbnailsData(window)) == nullptr)
        return false;
    data->m_selected = cell;
    data->Item()->m_formatNumber = static_cast<BYTE>(index + 1);
    if (notify)
        NotifyParent(window, XTHN_CURRENTCHANGED);
    if (!IsWindow(window) || !IsWindow(cell))
        return true;
    EnsureChildRectVisible(window, cell);
    // SetFocus on the window that already has the focus sends no WM_SETFOCUS, so the new cell's
    // focused state is applied directly.
    if (GetFocus() == window)
        OnFocusGained(window);
    else
        SetFocus(window);
    return true;
}

// Cells follow the formats: the first ones show the image again, missing ones are made, extra ones go.
void SyncCells(HWND window) {
    CXThumbnailsControlData* data = ThumbnailsData(window);
    const CMultiImage* image = ImageOf(data);
    if (!image)
        return;
    // For example, 3 cells with 5 formats refresh cells 0 to 2 and append cells 3 and 4. 5 cells
    // with 3 formats refresh cells 0 to 2 and destroy cells 3 and 4.
    const int cells = CellCount(data);
    const int formats = image->FormatCount();
    if (cells < formats) {
        RefreshCells(window, 0, cells - 1);
        AppendCells(window);
    } else {
        RefreshCells(window, 0, formats - 1);
        if (cells > formats)
            DestroyChildWindowRange(window, formats, cells - 1);
    }
    if ((data = ThumbnailsData(window)) == nullptr)
        return;
    // A format number of 0 gives index -1, and SelectCell then selects nothing.
    SelectCell(window, data->Item()->m_formatNumber - 1, true);
    UpdateContainerScroll(window, false, false);
    PaintScrollBarArea(window);
    // Every cell shows the current image now.
    if ((data = ThumbnailsData(window)) != nullptr)
        data->FreeRetired();
}

ImageKind KindOfFile(ImageFileType type) {
    // ICO files are icons, CUR files are cursors, and every other type is a bitmap.
    return type == IMAGE_FILE_ICO ? IMAGE_KIND_ICON : type == IMAGE_FILE_CUR ? IMAGE_KIND_CURSOR : IMAGE_KIND_BITMAP;
}

void DeleteFormatList(ImageFormatList& formats) {
    for (CImageFormat* format : formats)
        delete format;
    formats.clear();
}

// Reads the whole file into a new list and puts it in place of the image's formats. The outcome is
// reported in request->m_result. An unknown file type returns 0 without touching m_result.
LRESULT LoadFile(HWND window, CImageLoadRequest* request) {
    CXThumbnailsControlData* data = ThumbnailsData(window);
    CMultiImage* image = ImageOf(data);
    if (!request || !image)
        return 0;
    const ImageFileType type = GetImageFileType(request->m_path.c_str());
    if (type == IMAGE_FILE_UNKNOWN)
        return 0;
    ImageFormatList loaded;
    const bool read = LoadImageFile(request->m_path, &loaded, &request->m_result);
    if (!read || loaded.empty()) {
        DeleteFormatList(loaded);
        // A reader that yields nothing has not succeeded.
        if (read)
            request->m_result.m_code = IMAGE_IO_CORRUPTED;
        return 0;
    }
    // The record is fetched again after reading. If the strip has lost its record or its image,
    // the loaded formats are deleted.
    if ((data = ThumbnailsData(window)) == nullptr || (image = ImageOf(data)) == nullptr) {
        DeleteFormatList(loaded);
        return 0;
    }
    // An image without a list gets one here; if the allocation fails, IMAGE_IO_MEMORY is reported.
    if (!image->m_formats && (image->m_formats = new (std::nothrow) ImageFormatList) == nullptr) {
        DeleteFormatList(loaded);
        request->m_result.m_code = IMAGE_IO_MEMORY;
        return 0;
    }
    // The old formats live until the cells no longer show them.
    ImageFormatList old;
    // After the two swaps, old holds the previous formats, the image holds the loaded ones and
    // loaded is empty.
    old.swap(*image->m_formats);
    image->m_formats->swap(loaded);
    image->m_kind = KindOfFile(type);
    image->m_path = request->m_path;
    const int number = request->m_formatNumber;
    // The request's format number is kept when it names a loaded format, and 1 is used otherwise.
    // For example, number 4 with a file of 3 formats gives 1.
    data->Item()->m_formatNumber = static_cast<BYTE>(number >= 1 && number <= image->FormatCount() ? number : 1);
    // The parent hears of the rebuild before the cells follow and before the old formats are
    // deleted.
    NotifyParent(window, XTHN_REBUILT);
    SyncCells(window);
    DeleteFormatList(old);
    return 1;
}

// Installs a new holder built from the given one. The given holder must have at least one format.
// The old holder is deleted only after SyncCells has pointed the cells at the new one.
LRESULT SetImageRef(HWND window, WPARAM number, const CImageRef* holder) {
    CXThumbnailsControlData* data = ThumbnailsData(window);
    if (!data || !holder || !holder->m_image || !holder->m_image->m_formats || holder->m_image->FormatCount() < 1)
        return 0;
    auto* fresh = new (std::nothrow) CImageRef(holder);
    if (!fresh || !fresh->m_image || fresh->m_image->FormatCount() < 1) {
        delete fresh;
        return 0;
    }
    // The old image lives until the cells no longer show it.
    CImageRef* old = data->Item()->m_image;
    data->Item()->m_image = fresh;
    const int count = fresh->m_image->FormatCount();
    // For example, wParam 0, or any value above the new format count, selects format 1.
    data->Item()->m_formatNumber = static_cast<BYTE>(number >= 1 && number <= static_cast<WPARAM>(count) ? number : 1);
    SyncCells(window);
    delete old;
    return 1;
}

// Deleting needs at least two cells. An owning holder also needs at least two formats, so its last
// format can never be deleted. With a non-owning holder the owner may already have removed the
// formats, so only the cells are counted.
bool CanDelete(const CXThumbnailsControlData* data) {
    const CImageRef* holder = data->Item()->m_image;
    if (!holder || !holder->m_image || CellCount(data) < 2)
        return false;
    return !holder->m_owns || holder->m_image->FormatCount() >= 2;
}

// The two arguments may come in either order. Whatever ends up in removed is deleted only after
// the cells have been refreshed and reselected.
LRESULT DeleteFormats(HWND window, WPARAM firstArg, LPARAM lastArg) {
    CXThumbnailsControlData* data = ThumbnailsData(window);
    CMultiImage* image = ImageOf(data);
    if (!image)
        return THUMBNAILS_NO_IMAGE;
    if (!CanDelete(data))
        return THUMBNAILS_NOT_ALLOWED;
    unsigned first = static_cast<unsigned>(firstArg);
    unsigned last = static_cast<unsigned>(lastArg);
    if (first > last)
        std::swap(first, last);
    ImageFormatList removed;
    if (data->Item()->m_image->m_owns) {
        const unsigned count = static_cast<unsigned>(image->FormatCount());
        // For example, with 5 formats, 0..4 is refused because it would remove every format, and
        // so is any last index of 5 or more.
        if (last >= count || (first == 0 && last == count - 1))
            return THUMBNAILS_BAD_RANGE;
        // Taken out now, deleted once no cell shows them.
        removed.assign(image->m_formats->begin() + first, image->m_formats->begin() + last + 1);
        image->m_formats->erase(image->m_formats->begin() + first, image->m_formats->begin() + last + 1);
    } else if (last >= static_cast<unsigned>(CellCount(data))) {
        // The owner has removed the formats; the range must still name cells.
        return THUMBNAILS_BAD_RANGE;
    }
    const int n = image->FormatCount();
    const int selected = FindChildIndex(window, data->m_selected);
    const int cells = CellCount(data);
    // When the range was the tail, first is at or past the new count and nothing is left to
    // refresh.
    if (static_cast<int>(first) < n)
        RefreshCells(window, static_cast<int>(first), n - 1);
    if (cells > n)
        DestroyChildWindowRange(window, n, cells - 1);

    // For example, with 5 formats, deleting 1..2 while cell 4 is selected leaves 3 cells and moves
    // the selection to 4-2=2. A selection inside the range stays at its index, clamped to the last
    // remaining cell.
    const int removedCount = static_cast<int>(last - first + 1);
    int next = 0;
    if (selected < 0)
        next = 0;
    else if (selected > static_cast<int>(last))
        next = selected - removedCount;
    else if (selected < static_cast<int>(first))
        next = selected;
    else if ((data = ThumbnailsData(window)) != nullptr)
        next = selected < CellCount(data) ? selected : CellCount(data) - 1;
    SelectCell(window, next, true);
    UpdateContainerScroll(window, false, false);
    DeleteFormatList(removed);
    return THUMBNAILS_DELETED;
}

// By the mapping below, 0 from AddFormat means added and 100 means it was already present; any
// other result is refused. The index receives the format's position, and it stays -1 when none is
// given, in which case SelectCell selects nothing.
LRESULT AddFormat(HWND window, const CImageFormat* format) {
    CMultiImage* image = ImageOf(ThumbnailsData(window));
    if (!format || !image)
        return THUMBNAILS_NOTHING_TO_ADD;
    int index = -1;
    const int added = image->AddFormat(format, &index);
    if (added != 0 && added != 100)
        return THUMBNAILS_REFUSED;
    // When the format already existed and the cells already match the formats, AppendCells builds
    // nothing.
    AppendCells(window);
    SelectCell(window, index, true);
    UpdateContainerScroll(window, false, false);
    PaintScrollBarArea(window);
    return added == 0 ? THUMBNAILS_ADDED : THUMBNAILS_EXISTS;
}

// Both indexes name cells and formats.
bool AreMovable(const CXThumbnailsControlData* data, int i, int j) {
    const CMultiImage* image = ImageOf(data);
    // The limit is the smaller of the two counts. For example, 4 cells with 3 formats allow only
    // indexes 0 to 2.
    const int limit = image ? std::min(CellCount(data), image->FormatCount()) : 0;
    return i >= 0 && j >= 0 && i < limit && j < limit;
}

int MoveTarget(HWND window, const CXThumbnailsControlData* data, WPARAM towardsPrevious) {
    const int current = FindChildIndex(window, data->m_selected);
    // -1 without a selection; otherwise the previous or the next neighbour.
    return current < 0 ? -1 : towardsPrevious ? current - 1 : current + 1;
}

LRESULT CanMoveCurrent(HWND window, WPARAM towardsPrevious) {
    const CXThumbnailsControlData* data = ThumbnailsData(window);
    if (!data)
        return 0;
    // For example, the first cell moved towards the previous one gives target -1, and the answer
    // is 0.
    return AreMovable(data, FindChildIndex(window, data->m_selected), MoveTarget(window, data, towardsPrevious)) ? 1 : 0;
}

// The current cell and its neighbour change places, windows, entries and formats alike.
void SwapCells(HWND window, int i, int j) {
    CXThumbnailsControlData* data = ThumbnailsData(window);
    if (!data || !AreMovable(data, i, j) || i == j)
        return;
    CMultiImage* image = ImageOf(data);
    CXThumbnailsItem* item = data->Item();
    // Both windows and both formats must exist before anything is moved.
    const HWND a = item->m_children[i] ? item->m_children[i]->m_window : nullptr;
    const HWND b = item->m_children[j] ? item->m_children[j]->m_window : nullptr;
    if (!a || !b || !image->GetFormat(i) || !image->GetFormat(j))
        return;
    RECT ra{}, rb{};
    // Both rectangles are read before either move, so each cell takes the other's old place.
    if (!GetChildRectInParent(window, a, &ra) || !GetChildRectInParent(window, b, &rb))
        return;
    // Each cell lands on the other's place: bits copied along would show the other cell's look there (the
    // selection where it no longer is), so both are painted afresh.
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS;
    SetWindowPos(a, nullptr, rb.left, rb.top, rb.right - rb.left, rb.bottom - rb.top, flags);
    SetWindowPos(b, nullptr, ra.left, ra.top, ra.right - ra.left, ra.bottom - ra.top, flags);
    // Moving windows sends messages, so the record and the indexes are checked again before the
    // entries and formats are swapped.
    if ((data = ThumbnailsData(window)) == nullptr || !AreMovable(data, i, j))
        return;
    // Entries and formats are swapped together so that index i still names both the cell and the
    // format at that place.
    std::swap(data->Item()->m_children[i], data->Item()->m_children[j]);
    std::swap((*ImageOf(data)->m_formats)[i], (*ImageOf(data)->m_formats)[j]);
    // Each cell's picture is pointed at the format now at its index.
    RefreshCells(window, i, i);
    RefreshCells(window, j, j);
    // The entry at j is now the cell that was selected at i, so the selection follows the moved
    // cell.
    SelectCell(window, j, true);
}

void ChooseIndex(HWND window, int next) {
    const CXThumbnailsControlData* data = ThumbnailsData(window);
    const int cells = CellCount(data);
    // Clamps into the cells. For example, -3 gives 0, and 9 with 5 cells gives 4.
    SelectCell(window, std::max(0, std::min(next, cells - 1)), true);
}

void OnKeyDown(HWND window, WPARAM key) {
    const CXThumbnailsControlData* data = ThumbnailsData(window);
    if (!data || CellCount(data) == 0)
        return;
    const int k = CurrentIndex(window, data);
    const int last = CellCount(data) - 1;
    const int page = data->Item()->m_vPageStep;
    // The high bit of GetKeyState means the key is down.
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    int next = k;
    switch (key) {
    case VK_PRIOR: next = k - page; break;
    case VK_NEXT: next = k + page; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = last; break;
    case VK_LEFT:
    // Ctrl moves by the vertical page step, and Ctrl+Shift goes to the end. For example, with k=7
    // and a page of 4, Ctrl+Up gives 3 and Ctrl+Shift+Down gives the last cell.
    case VK_UP: next = control ? (shift ? 0 : k - page) : k - 1; break;
    case VK_RIGHT:
    case VK_DOWN: next = control ? (shift ? last : k + page) : k + 1; break;
    default: return;
    }
    if (next != k)
        ChooseIndex(window, next);
}

void OnMouseWheel(HWND window, WPARAM wParam) {
    const CXThumbnailsControlData* data = ThumbnailsData(window);
    const int delta = static_cast<short>(HIWORD(wParam));
    if (!data || CellCount(data) == 0 || delta == 0)
        return;
    const int k = CurrentIndex(window, data);
    // One cell per message, whatever the size of the delta: a positive delta goes to the previous
    // cell, a negative one to the next.
    ChooseIndex(window, delta > 0 ? k - 1 : k + 1);
}

void CopyCellState(HWND window, HWND cell) { SetControlState(window, GetControlState(cell), true); }

const CImageFormat* FormatShownBy(HWND canvas) {
    // The result of XIM_GETIMAGE is read as the format that the canvas shows.
    return reinterpret_cast<const CImageFormat*>(SendMessageA(canvas, XIM_GETIMAGE, 0, 0));
}

// The cell whose picture shows the format the canvas shows, null when none does or that format has no
// pixels. The canvas reports the last changes of a format it leaves (pending work committed on a format
// change) after the strip has selected the next cell, so the selection alone cannot say where a change
// belongs. When the strip shares the canvas's image the format itself finds the cell; otherwise the selected
// cell serves when it shows a format of the same size and depth.
HWND CanvasCell(HWND window, HWND canvas) {
    if (!IsClass(canvas, kCanvasClass))
        return nullptr;
    const CImageFormat* shown = FormatShownBy(canvas);
    const CXThumbnailsControlData* data = ThumbnailsData(window);
    const CMultiImage* image = ImageOf(data);
    if (!image || !image->m_formats || !shown || shown->m_width <= 0 || shown->m_height <= 0)
        return nullptr;
    const ImageFormatList& formats = *image->m_formats;
    const auto found = std::find(formats.begin(), formats.end(), shown);
    const bool shared = found != formats.end();
    // In the shared case, a format's position in the list is also its cell's index.
    const HWND cell = shared ? GetChildByIndex(window, static_cast<int>(found - formats.begin())) : data->m_selected;
    const HWND picture = cell ? FindChildWindowById(cell, kThumbnailPictureId) : nullptr;
    // A cell whose picture is the canvas itself is never mirrored onto itself.
    if (!IsClass(picture, kCanvasClass) || picture == canvas)
        return nullptr;
    const CImageFormat* pictured = FormatShownBy(picture);
    return (shared ? pictured == shown : SameSizeAndDepth(pictured, shown)) ? cell : nullptr;
}

// The canvas's displayed pixels into the picture of the cell that shows the same format.
void MirrorCanvas(HWND window, HWND canvas) {
    const HWND cell = CanvasCell(window, canvas);
    const HWND picture = cell ? FindChildWindowById(cell, kThumbnailPictureId) : nullptr;
    CImageControlState state;
    // The canvas fills the state, and a zero result stops the copy. The picture is checked again
    // because the first send can destroy windows.
    if (picture && SendMessageA(canvas, XIM_GETSTATE, reinterpret_cast<WPARAM>(&state), 0) && IsWindow(picture))
        SendMessageA(picture, XIM_SETSTATE, reinterpret_cast<WPARAM>(&state), 0);
}

// The caption of the cell whose format the canvas shows.
void RefreshCanvasCaption(HWND window, HWND canvas) {
    const HWND cell = CanvasCell(window, canvas);
    const HWND caption = cell ? FindChildWindowById(cell, kThumbnailCaptionId) : nullptr;
    const CXThumbnailsControlData* data = ThumbnailsData(window);
    if (!data || !IsClass(caption, "XButtonControl"))
        return;
    // The caption is built from the index of the cell that CanvasCell found.
    const std::string text = CaptionOf(ImageOf(data), FindChildIndex(window, cell));
    SendMessageA(caption, XBTM_SETCAPTION, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void OnCellPress(HWND window, HWND cell, int index, bool right) {
    SelectCell(window, index, true);
    if (!IsWindow(window) || !IsWindow(cell))
        return;
    SetFocus(window);
    CopyCellState(window, cell);
    POINT point;
    // The context menu is reported only when the cell yields a popup point and the strip accepts
    // it.
    if (right && GetControlPopupPoint(cell, &point) && SetControlPopupPoint(window, &point))
        NotifyParent(window, XTHN_CONTEXTMENU);
}

LRESULT OnNotify(HWND window, const NMHDR* header) {
    if (!ThumbnailsData(window))
        return 0;
    // With a record present every notification returns 1, a null header included. Without a record
    // the result is 0.
    if (!header)
        return 1;
    const HWND sender = header->hwndFrom;
    const int code = static_cast<int>(header->code);
    // Senders that are not cells, such as the editor's canvas, give -1. The mouse codes are then
    // ignored, while the XEIMN_ codes still apply.
    const int cell = sender ? FindChildIndex(window, sender) : -1;
    switch (code) {
    case XCN_LBUTTONDOWN:
    case XCN_RBUTTONDOWN:
        if (cell >= 0)
            OnCellPress(window, sender, cell, code == XCN_RBUTTONDOWN);
        break;
    case XCN_HOT:
    case XCN_LEAVE:
    case XCN_LBUTTONUP:
    case XCN_RBUTTONUP:
        if (cell >= 0)
            CopyCellState(window, sender);
        break;
    case XEIMN_SIZECHANGED:
        MirrorCanvas(window, sender);
        RefreshCanvasCaption(window, sender);
        break;
    case XEIMN_CANVASRESIZED:
        RefreshCanvasCaption(window, sender);
        break;
    case XEIMN_UNDOSTEP:
    case XEIMN_PIXELSCHANGED:
        MirrorCanvas(window, sender);
        break;
    default: break;
    }
    return 1;
}

bool IsMirroring(HWND window) {
    const CXThumbnailsControlData* data = ThumbnailsData(window);
    // The description's m_mirrorState turns on the mirroring to descendants.
    return data && data->Item()->m_mirrorState;
}

void MirrorState(HWND window) {
    if (!IsMirroring(window))
        return;
    const int state = GetControlState(window);
    // The strip's state is set on every descendant, not only on the cells.
    for (HWND child : GetDescendantWindows(window)) {
        if (IsWindow(child))
            SetControlState(child, state, true);
    }
}

void OnSetPressed(HWND window, bool pressed) {
    if (!ThumbnailsData(window))
        return;
    SetControlPressed(window, pressed);
    if (!IsMirroring(window))
        return;
    for (HWND child : GetDescendantWindows(window)) {
        if (IsWindow(child))
            SetControlPressed(child, pressed);
    }
}

// Only direct children can be selected. No notification is sent, and the format number is left
// unchanged.
void OnSelectChild(HWND window, HWND child, bool select) {
    CXThumbnailsControlData* data = ThumbnailsData(window);
    if (!data || !child || GetParent(child) != window)
        return;
    if (select) {
        const HWND previous = data->m_selected;
        data->m_selected = child;
        if (previous != child)
            SetControlPressed(previous, false);
    } else {
        data->m_selected = nullptr;
    }
    SetControlPressed(child, select);
}

void OnCreate(HWND window) {
    CXThumbnailsControlData* data = ThumbnailsData(window);
    if (!data)
        return;
    CXThumbnailsItem* item = data->Item();
    // The cells are the strip's own; entries a copied description carries are another strip's.
    item->DeleteChildren();
    ForgetCopiedScrollBars(item);
    CMultiImage* image = ImageOf(data);
    // Without a template or an image the strip stays empty and gets no separate scroll bars.
    if (!item->m_cellTemplate || !image)
        return;
    CreateSeparateScrollBars(window, item);
    // An image that already has formats is shown at once. Otherwise the image's path, if any, is
    // read as a file, using the description's format number.
    if (image->FormatCount() > 0) {
        SyncCells(window);
        return;
    }
    std::string path = image->m_path;
    while (!path.empty() && (path.back() == ' ' || path.back() == '\t'))
        path.pop_back();
    if (path.empty())
        return;
    CImageLoadRequest request;
    request.m_path = path;
    request.m_formatNumber = item->m_formatNumber;
    LoadFile(window, &request);
}

void OnDestroy(HWND window) {
    CControlRecord* record = GetControlRecord(window);
    // The user data is cleared before the delete, so later messages find no record.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    delete record;
}

// A new description keeps the image of the old one alive while the cells made for it may still show it.
LRESULT OnSetItem(HWND window, const CControlItem* item) {
    if (!item)
        return 0;
    auto* fresh = static_cast<CXThumbnailsControlData*>(MakeThumbnailsRecord(item));
    if (!fresh)
        return 0;
    CControlRecord* old = GetControlRecord(window);
    if (CXThumbnailsControlData* oldData = ThumbnailsData(window)) {
        // The retired holders move to the new record. An owning holder of the old description is
        // added to them and cleared there, so deleting the old record does not free an image that
        // the cells still show. A non-owning holder is not retired.
        fresh->m_retired.swap(oldData->m_retired);
        CImageRef*& holder = oldData->Item()->m_image;
        if (holder && holder->m_owns) {
            fresh->m_retired.push_back(holder);
            holder = nullptr;
        }
    }
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(fresh));
    // When there was no old record, the new one is still installed, but the result is 0.
    if (!old)
        return 0;
    delete old;
    InvalidateClient(window);
    return 1;
}

LRESULT ThumbnailsMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        // DefControlProc builds the record through the factory before OnCreate uses it.
        const LRESULT result = DefControlProc(window, message, wParam, lParam, &MakeThumbnailsRecord);
        OnCreate(window);
        return result;
    }
    case WM_DESTROY: OnDestroy(window); return 0;
    case XCM_SETITEM: return OnSetItem(window, reinterpret_cast<const CControlItem*>(lParam));
    case WM_SIZE: {
        const CContainerItem* item = ThumbnailsData(window) ? GetContainerItem(window) : nullptr;
        // Only strips with separate scroll bars refit them.
        if (item && (item->m_vScrollWindow || item->m_hScrollWindow))
            FitSeparateScrollBars(window);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        if (const HDC dc = BeginPaint(window, &paint))
            PaintXThumbnailsControl(window, dc);
        // EndPaint is called even when BeginPaint gives no DC.
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SETFOCUS: OnFocusGained(window); return 0;
    case WM_KILLFOCUS: OnFocusLost(window); return 0;
    case WM_KEYDOWN: OnKeyDown(window, wParam); return 0;
    case WM_MOUSEWHEEL: OnMouseWheel(window, wParam); return 0;
    case WM_NCHITTEST: {
        const LRESULT hit = OnControlNcHitTest(window, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        // The hit test runs first, and its result is kept while the state is mirrored.
        MirrorState(window);
        return hit;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSELEAVE:
        DefControlProc(window, message, wParam, lParam, &MakeThumbnailsRecord);
        // The default handling may destroy the window, so it is checked before mirroring.
        if (IsWindow(window))
            MirrorState(window);
        return 0;
    // A double click skips DefControlProc.
    case WM_LBUTTONDBLCLK: return DefWindowProcA(window, message, wParam, lParam);
    case WM_COMMAND: {
        const HWND parent = GetParent(window);
        // Commands go on to the parent unchanged; without a parent the result is 0.
        return parent ? SendMessageA(parent, WM_COMMAND, wParam, lParam) : 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
        if (!ThumbnailsData(window))
            return 0;
        if (message == WM_VSCROLL)
            OnContainerVScroll(window, LOWORD(wParam), HIWORD(wParam));
        else
            OnContainerHScroll(window, LOWORD(wParam), HIWORD(wParam));
        // After scrolling, the strip takes the focus.
        SetFocus(window);
        return 0;
    case WM_NOTIFY: return OnNotify(window, reinterpret_cast<const NMHDR*>(lParam));

    case XTHM_SETPRESSED: OnSetPressed(window, lParam != 0); return 0;
    case XTHM_SELECTCHILD: OnSelectChild(window, reinterpret_cast<HWND>(wParam), lParam != 0); return 0;
    case XTHM_GETSELECTEDCHILD: {
        const CXThumbnailsControlData* data = ThumbnailsData(window);
        return data ? reinterpret_cast<LRESULT>(data->m_selected) : 0;
    }
    case XTHM_GETCURRENTINDEX: {
        const CXThumbnailsControlData* data = ThumbnailsData(window);
        return data ? FindChildIndex(window, data->m_selected) : -1;
    }
    case XTHM_LOADFILE: return LoadFile(window, reinterpret_cast<CImageLoadRequest*>(wParam));
    case XTHM_SETIMAGEREF: return SetImageRef(window, wParam, reinterpret_cast<const CImageRef*>(lParam));
    case XTHM_CANDELETE: {
        const CXThumbnailsControlData* data = ThumbnailsData(window);
        return data && CanDelete(data) ? 1 : 0;
    }
    case XTHM_DELETEFORMATS: return DeleteFormats(window, wParam, lParam);
    case XTHM_DELETECURRENT: {
        const CXThumbnailsControlData* data = ThumbnailsData(window);
        const int index = data ? FindChildIndex(window, data->m_selected) : -1;
        // Without a selected cell the result is THUMBNAILS_NO_IMAGE. Otherwise that one index is
        // both ends of the range.
        return index < 0 ? static_cast<LRESULT>(THUMBNAILS_NO_IMAGE) : DeleteFormats(window, index, index);
    }
    case XTHM_ADDFORMAT: return AddFormat(window, reinterpret_cast<const CImageFormat*>(lParam));
    // lParam is a 1-based format number, turned into an index.
    case XTHM_SETCURRENT: return SelectCell(window, static_cast<int>(lParam) - 1, false) ? 1 : 0;
    case XTHM_CANMOVECURRENT: return CanMoveCurrent(window, wParam);
    case XTHM_MOVECURRENT:
        if (const CXThumbnailsControlData* data = ThumbnailsData(window)) {
            if (CanMoveCurrent(window, wParam))
                SwapCells(window, FindChildIndex(window, data->m_selected), MoveTarget(window, data, wParam));
        }
        return 0;
    default: return DefControlProc(window, message, wParam, lParam, &MakeThumbnailsRecord);
    }
}

// A registration object at namespace scope; the exported Register and Unregister functions act on
// it.
CClassRegistration s_registration("XThumbnailsControl", XThumbnailsControlProc);

} // namespace

std::string FormatImageFormatName(int width, int height, int bitCount) {
    // For example, 32, 32 and 8 give "32x32 - 256". A bit count not in the list, such as 16,
    // leaves the text after the dash empty.
    const char* colors = bitCount == 1    ? "2"
                         : bitCount == 4  ? "16"
                         : bitCount == 8  ? "256"
                         : bitCount == 24 ? "True Colors"
                         : bitCount == 32 ? "Win XP"
                                          : "";
    char text[64];
    std::snprintf(text, sizeof(text), "%dx%d - %s", width, height, colors);
    return text;
}

bool RegisterXThumbnailsControlClass() { return s_registration.Register(); }
void UnregisterXThumbnailsControlClass() { s_registration.Unregister(); }

LRESULT CALLBACK XThumbnailsControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window)
        return 0;
    // Any exception is caught and 0 returned, so no C++ exception unwinds through the system's
    // message dispatch.
    try {
        return ThumbnailsMessage(window, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

void PaintXThumbnailsControl(HWND window, HDC dc) {
    // Nothing is drawn while the window has no record.
    if (ThumbnailsData(window))
        PaintControlOutsideChildren(window, dc);
}
