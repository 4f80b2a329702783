/*
 * Builds, finds, notifies, selects and destroys the windows behind a container's child
 * descriptions. Each entry of the container's m_children pairs a description with its window.
 * CreateControlWindow picks the class from the type code. Own classes receive the description as
 * their creation parameter; standard windows get it in GWLP_USERDATA afterwards.
 * CreateChildWindows places new windows by the container's layout mode, and
 * DestroyChildWindowRange destroys windows before deleting their entries. Every loop that sends
 * messages or destroys windows first copies the handles through WindowsOf, because a handler may
 * change the list while it runs.
 */
#include "controls/ChildWindows.h"

#include "controls/ContainerLayout.h"
#include "controls/ControlCore.h"
#include "image/Helpers.h"

#include <algorithm>
#include <vector>

namespace {

// EnumChildWindows callback: lParam is the vector being filled, and answering TRUE keeps the
// enumeration going, so every descendant is collected.
BOOL CALLBACK CollectWindow(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

// Every code from CONTROL_STATIC through CONTROL_COMBOBOX counts as a standard window, whose
// description is stored in GWLP_USERDATA instead of being passed at creation.
bool IsStandardWindowType(int typeCode) { return typeCode >= CONTROL_STATIC && typeCode <= CONTROL_COMBOBOX; }

// Only containers and the thumbnail strip answer CCM_SELECTCHILD and CCM_GETSELECTEDCHILD; other
// windows are never sent them.
bool CanSelectChildren(HWND window) {
    const CControlItem* item = GetControlItem(window);
    return item && (item->m_typeCode == CONTROL_CONTAINER || item->m_typeCode == CONTROL_XTHUMBNAILS);
}

// An entry whose window still exists keeps it: a second window would be left behind unmanaged.
bool HasLiveWindow(const CChildItemEntry* entry) { return entry->m_window && IsWindow(entry->m_window); }

// Runs only when the container has a separate scroll bar window, which must be shown and updated
// after its set of children changes.
void RefreshSeparateBars(HWND container) {
    const CContainerItem* c = GetContainerItem(container);
    if (c && (c->m_vScrollWindow || c->m_hScrollWindow)) {
        ShowContainerScrollBars(container, true);
        UpdateContainerScroll(container, false, false);
    }
}

// Handles for indices first..last, clipped to the child count, with null for empty entries so that
// positions still match indices. With 5 children, first 2 and last 10 give three handles, for
// indices 2, 3 and 4.
std::vector<HWND> WindowsOf(const CContainerItem* c, int first, int last) {
    std::vector<HWND> windows;
    for (int i = first; i <= last && i < c->ChildCount(); ++i)
        windows.push_back(c->m_children[i] ? c->m_children[i]->m_window : nullptr);
    return windows;
}

} // namespace

// Any code not listed, including an unknown one, gets "PanelControl".
const char* GetControlClassName(int typeCode) {
    switch (typeCode) {
    case CONTROL_XBUTTON: return "XButtonControl";
    case CONTROL_XBRUSH: return "XBrushControl";
    case CONTROL_XIMAGE: return "XImageControl";
    case CONTROL_CONTAINER: return "ContainerControl";
    case CONTROL_XPICKBRUSH: return "XPickBrushControl";
    case CONTROL_XEDITIMAGE: return "XEditImageControl";
    case CONTROL_XTHUMBNAILS: return "XThumbnailsControl";
    case CONTROL_XDRAWTOOLS: return "XDrawToolsControl";
    case CONTROL_XSLIDER: return "XSliderControl";
    case CONTROL_PICKCLRSLIDER: return "PickClrSliderControl";
    case CONTROL_STATIC: return "Static";
    case CONTROL_EDIT: return "Edit";
    case CONTROL_BUTTON: return "Button";
    case CONTROL_TRACKBAR: return "msctls_trackbar32";
    case CONTROL_COMBOBOX: return "ComboBox";
    default: return "PanelControl";
    }
}

// Null for a null parent, rect or description; the child ID travels in the HMENU argument.
HWND CreateControlWindow(HWND parent, const RECT* rect, CControlItem* item) {
    if (!parent || !rect || !item)
        return nullptr;
    DWORD style = item->m_style;
    // Only a container's own scroll flags add WS_VSCROLL or WS_HSCROLL to the description's style.
    if (item->m_typeCode == CONTROL_CONTAINER) {
        if (const CContainerItem* container = AsContainerItem(item)) {
            if (container->m_ownVScroll)
                style |= WS_VSCROLL;
            if (container->m_ownHScroll)
                style |= WS_HSCROLL;
        }
    }
    const bool standard = IsStandardWindowType(item->m_typeCode);
    const HWND window = CreateWindowExA(0, GetControlClassName(item->m_typeCode), nullptr, style, rect->left,
                                        rect->top, RectWidth(rect), RectHeight(rect), parent,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(item->m_childId)),
                                        GetWindowInstance(parent), standard ? nullptr : item);
    // A standard class's procedure never sees the description in lpCreateParams, so it is attached
    // once the window exists.
    if (window && standard)
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(item));
    return window;
}

// An empty container gives -1 as the last index, which CreateChildWindows rejects.
void CreateAllChildWindows(HWND container, CContainerItem* item) {
    if (item)
        CreateChildWindows(container, item, 0, item->ChildCount() - 1);
}

void CreateChildWindows(HWND container, CContainerItem* item, int first, int last) {
    if (!container || !item || item->m_children.empty())
        return;
    // Indices past the end are cut to the last child, and a reversed range is swapped. With 5
    // children, (3, 9) becomes 3..4, and (7, 2) becomes (4, 2), then 2..4.
    const int n = item->ChildCount();
    first = std::min(first, n - 1);
    last = std::min(last, n - 1);
    if (first < 0 || last < 0)
        return;
    if (first > last)
        std::swap(first, last);

    RECT client{};
    GetClientRect(container, &client);
    int mode = -1, columns = 0, top = 0, left = 0;
    SIZE cell{0, 0};
    // Fills the layout mode, cell size, column count and the top-left origin of the grid from the
    // container's client area.
    ComputeGridLayout(container, &client, &mode, &cell, &columns, &top, &left);

    if (mode == LAYOUT_FREE) {
        // Runs backwards so that removing entry i leaves the indices still to be visited
        // unchanged. Entries without a description are dropped: through DeleteChildRange when the
        // entry exists, by a plain erase when the pointer is null.
        for (int i = last; i >= first; --i) {
            if (i >= item->ChildCount())
                continue;
            CChildItemEntry* entry = item->m_children[i];
            if (!entry || !entry->m_item) {
                if (entry)
                    item->DeleteChildRange(i, i);
                else
                    item->m_children.erase(item->m_children.begin() + i);
                continue;
            }
            const RECT* rect = entry->m_item->GetRect();
            // A description without a rect gets no window.
            if (rect && !HasLiveWindow(entry))
                entry->m_window = CreateControlWindow(container, rect, entry->m_item);
        }
    } else if (mode == LAYOUT_GRID && columns > 0) {
        // Undo a vertical scroll first, so that the new cells line up with the others.
        const CChildItemEntry* head = item->m_children[0];
        RECT headRect;
        if (head && head->m_window && GetChildRectInParent(container, head->m_window, &headRect))
            ScrollChildrenVert(container, top - headRect.top, -1, -1);
        // A container without a spacing record is laid out with no gaps.
        const SIZE spacing = item->m_spacing ? *item->m_spacing : SIZE{0, 0};
        for (int i = first; i <= last && i < item->ChildCount(); ++i) {
            CChildItemEntry* entry = item->m_children[i];
            // Children that already have a live window are skipped, so only new descriptions get
            // windows and old windows keep their cells.
            if (!entry || !entry->m_item || HasLiveWindow(entry))
                continue;
            RECT rect;
            // Child i goes to column i % columns and row i / columns. With 4 columns, 12x12 cells
            // and no spacing, child 5 lands at (left + 12, top + 12).
            SetRectFromSize(&rect, left + (i % columns) * (cell.cx + spacing.cx),
                            top + (i / columns) * (cell.cy + spacing.cy), cell.cx, cell.cy);
            entry->m_window = CreateControlWindow(container, &rect, entry->m_item);
        }
    } else {
        return; // mixed, or no layout: no window
    }
    RefreshSeparateBars(container);
}

// Unlike creation, a range that reaches past the end is ignored as a whole rather than clipped; a
// reversed range is swapped.
void DestroyChildWindowRange(HWND container, int first, int last) {
    const CContainerItem* c = GetContainerItem(container);
    if (!c)
        return;
    const int n = c->ChildCount();
    if (n == 0 || first < 0 || last < 0 || first >= n || last >= n)
        return;
    if (first > last)
        std::swap(first, last);
    const HWND selected = GetSelectedChild(container);
    for (HWND window : WindowsOf(c, first, last)) {
        if (!window)
            continue;
        // The selected child is unselected while its window still exists, so the container does
        // not keep pointing at a destroyed window.
        if (window == selected)
            SelectChild(container, window, false);
        if (IsWindow(window))
            DestroyWindow(window);
    }
    // The windows' handlers may have changed the list.
    if (CContainerItem* after = GetContainerItem(container)) {
        // If the handlers shrank the list below `last`, the entries are left in place.
        if (last < after->ChildCount())
            after->DeleteChildRange(first, last);
    }
    RefreshSeparateBars(container);
}

void DestroyAllChildWindows(HWND container) {
    const CContainerItem* c = GetContainerItem(container);
    if (c && !c->m_children.empty())
        DestroyChildWindowRange(container, 0, c->ChildCount() - 1);
}

// Each child receives a WM_NOTIFY whose header names `from` and its ID, with that ID also in
// wParam.
void NotifyChildren(HWND container, HWND from, int code) {
    const CContainerItem* c = GetContainerItem(container);
    if (!c)
        return;
    NMHDR header{};
    header.hwndFrom = from;
    header.idFrom = static_cast<UINT_PTR>(GetWindowId(from));
    header.code = static_cast<UINT>(code);
    // A child's answer may change the list: the windows are taken first.
    for (HWND window : WindowsOf(c, 0, c->ChildCount() - 1)) {
        if (window && IsWindow(window)) {
            // Each child gets its own copy, so one child changing the header cannot change what
            // the next child receives.
            NMHDR copy = header;
            SendMessageA(window, WM_NOTIFY, copy.idFrom, reinterpret_cast<LPARAM>(&copy));
        }
    }
}

// Children are searched in list order, so with duplicate IDs the first match wins; children
// without a window are passed over.
HWND FindChildWindowById(HWND container, int id) {
    const CContainerItem* c = GetContainerItem(container);
    if (!c)
        return nullptr;
    for (HWND window : WindowsOf(c, 0, c->ChildCount() - 1)) {
        const CControlItem* item = window ? GetControlItem(window) : nullptr;
        if (item && item->m_childId == id)
            return window;
    }
    return nullptr;
}

CControlItem* FindChildItemById(HWND container, int id) {
    return GetControlItem(FindChildWindowById(container, id));
}

// The index in m_children, or -1 when `child` is null or not found.
int FindChildIndex(HWND container, HWND child) {
    const CContainerItem* c = GetContainerItem(container);
    if (!c || !child)
        return -1;
    for (int i = 0; i < c->ChildCount(); ++i) {
        if (c->m_children[i] && c->m_children[i]->m_window == child)
            return i;
    }
    return -1;
}

// Null for an index out of range, an empty entry, or an entry that has no window yet.
HWND GetChildByIndex(HWND container, int index) {
    const CContainerItem* c = GetContainerItem(container);
    if (!c || index < 0 || index >= c->ChildCount() || !c->m_children[index])
        return nullptr;
    return c->m_children[index]->m_window;
}

// Counts entries that hold a handle, without checking whether the window still exists.
int CountChildWindows(HWND container) {
    const CContainerItem* c = GetContainerItem(container);
    if (!c)
        return 0;
    int count = 0;
    for (const CChildItemEntry* entry : c->m_children)
        count += entry && entry->m_window ? 1 : 0;
    return count;
}

HWND GetSelectedChild(HWND window) {
    if (!CanSelectChildren(window))
        return nullptr;
    // The container answers with the handle as its result; zero means no child is selected.
    return reinterpret_cast<HWND>(SendMessageA(window, CCM_GETSELECTEDCHILD, 0, 0));
}

void SelectChild(HWND window, HWND child, bool select) {
    if (CanSelectChildren(window))
        SendMessageA(window, CCM_SELECTCHILD, reinterpret_cast<WPARAM>(child), select ? 1 : 0);
}

// Collects every descendant, not just direct children, in the order EnumChildWindows visits them.
std::vector<HWND> GetDescendantWindows(HWND window) {
    std::vector<HWND> windows;
    EnumChildWindows(window, CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}
