/*
 * Lays out and scrolls the child windows of a container control from its CContainerItem. Each pass
 * classifies the children as free rectangles, uniform grid cells or mixed cells, then computes the
 * grid origin and column count for a view rectangle and moves the windows there. Layout always
 * places the children unscrolled, so the current scroll position is applied again afterwards.
 * Positions count in m_vScrollUnit or m_hScrollUnit pixels, and scrolling moves the child windows
 * themselves. The bars are separate SCROLLBAR children or the container's own bars, and the
 * m_vBarShown and m_hBarShown flags record which are shown.
 */
#include "controls/ContainerLayout.h"

#include "controls/ControlCore.h"
#include "image/GdiHolders.h"
#include "image/Helpers.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// A computed layout: the mode, the grid cell, the column count, and the origin of the first cell
// (for free layout, the smallest top and left among the described rectangles).
struct Layout {
    int mode = LAYOUT_FREE;
    SIZE cell{0, 0};
    int columns = 0;
    int top = 0;
    int left = 0;
};

RECT MarginsOf(const CContainerItem* c) { return c->m_margins ? *c->m_margins : RECT{0, 0, 0, 0}; }
SIZE SpacingOf(const CContainerItem* c) { return c->m_spacing ? *c->m_spacing : SIZE{0, 0}; }

// The first entry with a description decides: no cell size means free layout and ends the scan,
// and a cell size means a grid of that cell. A later cell of another size makes the layout mixed.
// Returns false when no entry has a description.
bool LayoutModeOf(const CContainerItem* c, int* mode, SIZE* cell) {
    bool found = false;
    for (const CChildItemEntry* entry : c->m_children) {
        const CControlItem* item = entry ? entry->m_item : nullptr;
        if (!item)
            continue;
        const SIZE* size = item->GetCellSize();
        if (!found) {
            found = true;
            if (!size) {
                *mode = LAYOUT_FREE;
                *cell = SIZE{0, 0};
                return true;
            }
            *mode = LAYOUT_GRID;
            *cell = *size;
            continue;
        }
        // A child placed by rectangle after the cells ends the scan.
        if (!size)
            break;
        if (size->cx != cell->cx || size->cy != cell->cy) {
            *mode = LAYOUT_MIXED;
            return true;
        }
    }
    return found;
}

bool ComputeLayoutOf(const CContainerItem* c, const RECT& area, Layout* layout) {
    *layout = Layout();
    if (!LayoutModeOf(c, &layout->mode, &layout->cell))
        return false;
    const int b = c->m_borderWidth;
    const RECT m = MarginsOf(c);
    const SIZE s = SpacingOf(c);
    const int n = c->ChildCount();
    if (layout->mode == LAYOUT_FREE) {
        // Seeded by the first entry; when that one has no window the origin stays the bound.
        for (int i = 0; i < n; ++i) {
            const CChildItemEntry* entry = c->m_children[i];
            const RECT* rect = entry && entry->m_item ? entry->m_item->GetRect() : nullptr;
            if (!rect || !entry->m_window)
                continue;
            layout->top = i == 0 ? rect->top : std::min<LONG>(layout->top, rect->top);
            layout->left = i == 0 ? rect->left : std::min<LONG>(layout->left, rect->left);
        }
        return true;
    }
    if (layout->mode != LAYOUT_GRID)
        return true;

    const int W = RectWidth(&area);
    const int H = RectHeight(&area);
    const int cw = layout->cell.cx;
    const int ch = layout->cell.cy;
    // A cell and spacing that add up to nothing cannot be divided by: one column.
    const int stepX = cw + s.cx;
    // Example: width 200, border 1, margins 2 and 2, spacing 2 and cells 40 wide give
    // (200-2-4+2)/42 = 4 columns. The spacing is added back because the last column needs none
    // after it.
    int columns = stepX > 0 ? (W - 2 * b - m.left - m.right + s.cx) / stepX : 1;
    columns = std::max(columns, 1);
    // Rows round up: 9 children in 4 columns make 3 rows.
    const int rows = n / columns + (n % columns ? 1 : 0);
    int top = b + m.top;
    int left = b + m.left;
    if (c->m_horzAlign == 1) {
        left = W - b - m.right - columns * cw - (columns - 1) * s.cx;
    } else if (c->m_horzAlign == 2) {
        // Centring ignores the margins unless the grid would overflow, and then falls back to the
        // margin. In the example above (200-2-160-6)/2 = 16, so the grid starts at x = 17.
        const int x = (W - 2 * b - columns * cw - (columns - 1) * s.cx) / 2;
        left = x < 0 ? b + m.left : b + x;
    }
    if (c->m_vertAlign == 1) {
        // Bottom alignment ends the last row at the margin, so a grid taller than the area starts
        // above it; right alignment does the same with the last column.
        top = H - b - m.bottom - rows * ch - (rows - 1) * s.cy;
    } else if (c->m_vertAlign == 2) {
        const int y = (H - 2 * b - rows * ch - (rows - 1) * s.cy) / 2;
        top = y < 0 ? b + m.top : b + y;
    }
    layout->columns = columns;
    layout->top = top;
    layout->left = left;
    return true;
}

// The number of rows for the given columns, rounding up; 0 when there are no columns.
int RowsOf(const CContainerItem* c, int columns) {
    const int n = c->ChildCount();
    return columns > 0 ? n / columns + (n % columns ? 1 : 0) : 0;
}

// The child windows of the entries, in list order (handlers of the messages sent may change the list).
std::vector<HWND> ChildWindows(const CContainerItem* c, int first, int last) {
    std::vector<HWND> windows;
    for (int i = first; i <= last && i < c->ChildCount(); ++i) {
        const CChildItemEntry* entry = c->m_children[i];
        windows.push_back(entry ? entry->m_window : nullptr);
    }
    return windows;
}

// A scroll bar: the separate window (SB_CTL) or the container's own bar.
struct Bar {
    HWND window = nullptr;
    int kind = SB_CTL;
    explicit operator bool() const { return window != nullptr; }
};

// A separate bar window wins over the container's own bar; with neither, the Bar is empty and
// tests false.
Bar VerticalBar(HWND container, const CContainerItem* c) {
    Bar bar;
    if (c->m_vScrollWindow)
        bar.window = c->m_vScrollWindow;
    else if (c->m_ownVScroll) {
        bar.window = container;
        bar.kind = SB_VERT;
    }
    return bar;
}

Bar HorizontalBar(HWND container, const CContainerItem* c) {
    Bar bar;
    if (c->m_hScrollWindow)
        bar.window = c->m_hScrollWindow;
    else if (c->m_ownHScroll) {
        bar.window = container;
        bar.kind = SB_HORZ;
    }
    return bar;
}

int BarPosition(const Bar& bar) { return bar ? GetScrollPos(bar.window, bar.kind) : 0; }

bool HasAnyBarFlag(const CContainerItem* c) {
    return c->m_ownVScroll || c->m_ownHScroll || c->m_separateVScroll || c->m_separateHScroll;
}

// The union of the child windows' present rectangles in client coordinates, so it already includes
// the current scroll offset.
bool ExtentOf(HWND container, const CContainerItem* c, RECT* out) {
    // Seeded by the first entry's window; without one the origin stays inside the bound.
    *out = RECT{0, 0, 0, 0};
    const std::vector<HWND> windows = ChildWindows(c, 0, c->ChildCount() - 1);
    for (size_t i = 0; i < windows.size(); ++i) {
        RECT rect;
        if (!windows[i] || !GetChildRectInParent(container, windows[i], &rect))
            continue;
        if (i == 0) {
            *out = rect;
            continue;
        }
        out->left = std::min(out->left, rect.left);
        out->top = std::min(out->top, rect.top);
        out->right = std::max(out->right, rect.right);
        out->bottom = std::max(out->bottom, rect.bottom);
    }
    return true;
}

// Turns the bar by a scroll code and moves the children the opposite way by unit pixels per
// position. Page steps never overshoot: at position 3 with page 5 and minimum 0, SB_PAGEUP goes to
// 0. A step that would leave the range, or would land on the current position, does nothing and
// returns false.
bool ScrollHandler(HWND container, bool vertical, int code, int thumb) {
    CContainerItem* c = GetContainerItem(container);
    if (!c)
        return false;
    const Bar bar = vertical ? VerticalBar(container, c) : HorizontalBar(container, c);
    if (!bar)
        return false;
    const int page = vertical ? c->m_vPageStep : c->m_hPageStep;
    const int unit = vertical ? c->m_vScrollUnit : c->m_hScrollUnit;
    int min = 0, max = 0;
    GetScrollRange(bar.window, bar.kind, &min, &max);
    const int p = GetScrollPos(bar.window, bar.kind);
    int next = p;
    switch (code) {
    case SB_LINEUP: next = p - 1; break;
    case SB_LINEDOWN: next = p + 1; break;
    case SB_PAGEUP: next = p - std::min(page, std::abs(min - p)); break;
    case SB_PAGEDOWN: next = p + std::min(page, std::abs(max - p)); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: next = thumb; break;
    case SB_TOP: next = min; break;
    case SB_BOTTOM: next = max; break;
    default: break;
    }
    if (next < min || next > max || next == p)
        return false;
    const int move = next - p;
    // Moving the position forward moves every child back, so position 2 with unit 5 puts the
    // children 10 pixels above their laid-out places.
    if (vertical)
        ScrollChildrenVert(container, -move * unit, -1, -1);
    else
        ScrollChildrenHorz(container, -move * unit, -1, -1);
    SetScrollPos(bar.window, bar.kind, next, TRUE);
    return true;
}

// -1 for first or last means the first or last entry, and any other out-of-range bound does
// nothing. The windows come from a snapshot because moving them may run code that edits the list.
void ScrollChildren(HWND container, int delta, int first, int last, bool vertical) {
    const CContainerItem* c = GetContainerItem(container);
    if (!c || delta == 0)
        return;
    const int n = c->ChildCount();
    if (n == 0 || first < -1 || last < -1 || first > n - 1 || last > n - 1)
        return;
    if (first == -1)
        first = 0;
    if (last == -1)
        last = n - 1;
    if (first > last)
        std::swap(first, last);
    for (HWND window : ChildWindows(c, first, last)) {
        RECT rect;
        if (!window || !GetChildRectInParent(container, window, &rect))
            continue;
        if (vertical)
            OffsetRect(&rect, 0, delta);
        else
            OffsetRect(&rect, delta, 0);
        MoveWindow(window, rect.left, rect.top, RectWidth(&rect), RectHeight(&rect), TRUE);
        // Vertical moves erase the background on repaint; horizontal ones do not.
        InvalidateRect(window, nullptr, vertical ? TRUE : FALSE);
    }
}

} // namespace

CContainerItem* GetContainerItem(HWND container) { return AsContainerItem(GetControlItem(container)); }

// ---- Layout

bool GetChildLayoutMode(HWND container, int* mode, SIZE* cell) {
    // The cell is reported only for a grid; free and mixed layouts give a zero size.
    const CContainerItem* c = GetContainerItem(container);
    int m = LAYOUT_FREE;
    SIZE size{0, 0};
    if (!c || !LayoutModeOf(c, &m, &size))
        return false;
    if (mode)
        *mode = m;
    if (cell)
        *cell = m == LAYOUT_GRID ? size : SIZE{0, 0};
    return true;
}

// Each output pointer may be null. When the container or its layout cannot be found, the outputs
// keep their old values.
void ComputeGridLayout(HWND container, const RECT* area, int* mode, SIZE* cell, int* columns, int* top, int* left) {
    const CContainerItem* c = GetContainerItem(container);
    Layout layout;
    if (!c || !area || !ComputeLayoutOf(c, *area, &layout))
        return;
    if (mode)
        *mode = layout.mode;
    if (cell)
        *cell = layout.mode == LAYOUT_GRID ? layout.cell : SIZE{0, 0};
    if (columns)
        *columns = layout.columns;
    if (top)
        *top = layout.top;
    if (left)
        *left = layout.left;
}

void GetChildrenExtent(HWND container, RECT* out) {
    const CContainerItem* c = GetContainerItem(container);
    if (c && out)
        ExtentOf(container, c, out);
}

void GetContainerMargins(HWND container, RECT* out) {
    const CContainerItem* c = GetContainerItem(container);
    if (c && out && c->m_margins)
        *out = *c->m_margins;
}

void LayoutAllChildWindows(HWND container, const RECT* area) {
    const CContainerItem* c = GetContainerItem(container);
    if (c)
        LayoutChildWindows(container, area, 0, c->ChildCount() - 1);
}

// Both bounds are clamped to the last entry, and a negative bound does nothing. A mixed layout
// moves nothing and only repaints.
void LayoutChildWindows(HWND container, const RECT* area, int first, int last) {
    const CContainerItem* c = GetContainerItem(container);
    if (!c || !area)
        return;
    const int n = c->ChildCount();
    if (n == 0)
        return;
    first = std::min(first, n - 1);
    last = std::min(last, n - 1);
    if (first < 0 || last < 0)
        return;
    if (first > last)
        std::swap(first, last);
    Layout layout;
    if (!ComputeLayoutOf(c, *area, &layout))
        return;
    if (layout.mode == LAYOUT_MIXED) {
        InvalidateClient(container);
        return;
    }
    // Placements first: moving a window may run code that changes the list.
    struct Move {
        HWND window;
        RECT rect;
    };
    std::vector<Move> moves;
    for (int i = first; i <= last; ++i) {
        const CChildItemEntry* entry = c->m_children[i];
        if (!entry || !entry->m_window)
            continue;
        if (layout.mode == LAYOUT_FREE) {
            const RECT* rect = entry->m_item ? entry->m_item->GetRect() : nullptr;
            if (rect)
                moves.push_back({entry->m_window, *rect});
        } else {
            const SIZE s = SpacingOf(c);
            // The cell comes from the entry's index in the whole list, so a partial range lands in
            // the same cells: with 4 columns, entry 6 goes to row 1, column 2.
            const int row = i / layout.columns;
            const int column = i % layout.columns;
            RECT rect;
            SetRectFromSize(&rect, layout.left + column * (layout.cell.cx + s.cx),
                            layout.top + row * (layout.cell.cy + s.cy), layout.cell.cx, layout.cell.cy);
            moves.push_back({entry->m_window, rect});
        }
    }
    for (const Move& move : moves)
        MoveWindow(move.window, move.rect.left, move.rect.top, RectWidth(&move.rect), RectHeight(&move.rect), TRUE);
    InvalidateClient(container);
}

// Writes a child's current geometry back into the descriptions, then resets both scroll positions
// to 0 through UpdateContainerScroll.
void StoreChildGeometry(HWND container, HWND child) {
    CContainerItem* c = GetContainerItem(container);
    if (!c || c->m_children.empty())
        return;
    int mode = LAYOUT_FREE;
    SIZE cell{0, 0};
    if (!LayoutModeOf(c, &mode, &cell))
        return;
    RECT rect;
    if (!GetChildRectInParent(container, child, &rect))
        return;
    // Undo the scroll.
    int hpos = 0, vpos = 0;
    if (c->m_vScrollWindow || c->m_hScrollWindow) {
        hpos = c->m_hScrollWindow ? GetScrollPos(c->m_hScrollWindow, SB_CTL) : 0;
        vpos = c->m_vScrollWindow ? GetScrollPos(c->m_vScrollWindow, SB_CTL) : 0;
    } else if (c->m_ownVScroll || c->m_ownHScroll) {
        hpos = GetScrollPos(container, SB_HORZ);
        vpos = GetScrollPos(container, SB_VERT);
    }
    // Adds back the scrolled distance so the stored rectangle is unscrolled; position 3 with unit
    // 5 shifts it down 15 pixels.
    OffsetRect(&rect, hpos * c->m_hScrollUnit, vpos * c->m_vScrollUnit);
    const SIZE size{std::abs(RectWidth(&rect)), std::abs(RectHeight(&rect))};
    for (CChildItemEntry* entry : c->m_children) {
        if (!entry || !entry->m_item)
            continue;
        // A grid keeps one cell size, so every entry gets the new size. Free layout changes only
        // the child's own rectangle, and mixed layout only its own cell size.
        if (mode == LAYOUT_GRID)
            entry->m_item->SetCellSize(&size);
        else if (entry->m_window == child && mode == LAYOUT_FREE)
            entry->m_item->SetRect(&rect);
        else if (entry->m_window == child)
            entry->m_item->SetCellSize(&size);
    }
    UpdateContainerScroll(container, true, true);
}

// ---- Scrolling

void GetContainerViewRect(HWND container, RECT* out, bool verticalShown, bool horizontalShown) {
    // The client area less the strips of the separate bars that are shown. The container's own
    // bars are in the non-client area, so the client rectangle already excludes them.
    const CContainerItem* c = GetContainerItem(container);
    if (!c || !out)
        return;
    GetClientRect(container, out);
    if (!c->m_margins)
        return;
    if (verticalShown && c->m_separateVScroll)
        out->right -= GetSystemMetrics(SM_CXVSCROLL);
    if (horizontalShown && c->m_separateHScroll)
        out->bottom -= GetSystemMetrics(SM_CYHSCROLL);
}

// A bar is needed when the client size is smaller than the children's extent plus the layout
// origin. With separate bars the two answers depend on each other: a shown vertical bar narrows
// the width for the horizontal test, and a needed horizontal bar shortens the height, which may
// then make the vertical bar needed. Both answers are false with no children, no margins or no bar
// flag.
void NeedContainerScrollBars(HWND container, bool* vertical, bool* horizontal) {
    bool v = false, h = false;
    const CContainerItem* c = GetContainerItem(container);
    if (c && c->m_margins && HasAnyBarFlag(c) && !c->m_children.empty()) {
        const bool hasV = c->m_ownVScroll || c->m_separateVScroll || c->m_vScrollWindow;
        const bool hasH = c->m_ownHScroll || c->m_separateHScroll || c->m_hScrollWindow;
        const int b = c->m_borderWidth;
        const RECT m = *c->m_margins;
        RECT client{};
        GetClientRect(container, &client);
        RECT extent;
        ExtentOf(container, c, &extent);
        Layout layout;
        ComputeLayoutOf(c, client, &layout);
        if (hasV)
            v = RectHeight(&client) < RectHeight(&extent) + layout.top;
        if (hasH) {
            // A separate vertical bar takes its strip from the width the children may use.
            if (v && c->m_separateVScroll) {
                client.right -= GetSystemMetrics(SM_CXVSCROLL) + b + m.right;
                ComputeLayoutOf(c, client, &layout);
            }
            h = RectWidth(&client) < RectWidth(&extent) + layout.left;
            if (h && !v && hasV && c->m_separateHScroll) {
                client.bottom -= GetSystemMetrics(SM_CYHSCROLL) + b + m.bottom;
                ComputeLayoutOf(c, client, &layout);
                v = RectHeight(&client) < RectHeight(&extent) + layout.top;
            }
        }
    }
    if (vertical)
        *vertical = v;
    if (horizontal)
        *horizontal = h;
}

// Places the shown separate bars inside the border and margins along the right and bottom edges.
// When both are shown, each is shortened by the other's thickness, leaving the corner free.
void LayoutScrollBarWindows(HWND container) {
    const CContainerItem* c = GetContainerItem(container);
    if (!c || !c->m_margins)
        return;
    RECT client{};
    GetClientRect(container, &client);
    const int b = c->m_borderWidth;
    const RECT m = *c->m_margins;
    const int v = GetSystemMetrics(SM_CXVSCROLL);
    const int h = GetSystemMetrics(SM_CYHSCROLL);
    const HWND vertical = c->m_vBarShown ? c->m_vScrollWindow : nullptr;
    const HWND horizontal = c->m_hBarShown ? c->m_hScrollWindow : nullptr;
    const bool hShown = c->m_hBarShown != 0;
    const bool vShown = c->m_vBarShown != 0;
    if (vertical) {
        const RECT r{client.right - v - (b + m.right), client.top + b + m.top, client.right - (b + m.right),
                     client.bottom - (b + m.bottom) - (hShown ? h : 0)};
        MoveWindow(vertical, r.left, r.top, RectWidth(&r), RectHeight(&r), FALSE);
    }
    if (horizontal) {
        const RECT r{client.left + b + m.left, client.bottom - h - (b + m.bottom),
                     client.right - (b + m.right) - (vShown ? v : 0), client.bottom - (b + m.bottom)};
        MoveWindow(horizontal, r.left, r.top, RectWidth(&r), RectHeight(&r), TRUE);
    }
}

// Shows or hides each bar to match what the content needs; unless forced, it does nothing when
// nothing changes. The description is fetched again after each call that can run other code,
// because the record may be replaced meanwhile.
void ShowContainerScrollBars(HWND container, bool force) {
    CContainerItem* c = GetContainerItem(container);
    if (!c || !HasAnyBarFlag(c))
        return;
    bool v = false, h = false;
    NeedContainerScrollBars(container, &v, &h);
    if (!force && (c->m_vBarShown != 0) == v && (c->m_hBarShown != 0) == h)
        return;
    for (int direction = 0; direction < 2; ++direction) {
        const bool vertical = direction == 0;
        if (!(c = GetContainerItem(container)))
            return;
        const bool need = vertical ? v : h;
        const bool shown = (vertical ? c->m_vBarShown : c->m_hBarShown) != 0;
        const Bar bar = vertical ? VerticalBar(container, c) : HorizontalBar(container, c);
        if (shown == need || !bar)
            continue;
        ShowScrollBar(bar.window, bar.kind, need ? TRUE : FALSE);
        // A bar that appears or disappears starts again from position 0.
        SetScrollPos(bar.window, bar.kind, 0, TRUE);
    }
    if (!(c = GetContainerItem(container)))
        return;
    c->m_vBarShown = v ? 1 : 0;
    c->m_hBarShown = h ? 1 : 0;
    if (v || h)
        LayoutScrollBarWindows(container);
    RECT view{};
    GetContainerViewRect(container, &view, v, h);
    LayoutAllChildWindows(container, &view);
    // The layout put the children at their unscrolled places: keep the scroll positions.
    if (!(c = GetContainerItem(container)))
        return;
    const Bar vbar = VerticalBar(container, c);
    const Bar hbar = HorizontalBar(container, c);
    const int vpos = v ? BarPosition(vbar) : 0;
    const int hpos = h ? BarPosition(hbar) : 0;
    const int vunit = c->m_vScrollUnit;
    const int hunit = c->m_hScrollUnit;
    if (vpos > 0)
        ScrollChildrenVert(container, -vpos * vunit, -1, -1);
    if (hpos > 0)
        ScrollChildrenHorz(container, -hpos * hunit, -1, -1);
}

// The show state is settled first, so the bars are placed by the new flags and the ranges use the
// new view.
void FitSeparateScrollBars(HWND container) {
    ShowContainerScrollBars(container, false);
    LayoutScrollBarWindows(container);
    UpdateContainerScroll(container, false, false);
}

void ForgetCopiedScrollBars(CContainerItem* item) {
    if (!item)
        return;
    item->m_vScrollWindow = nullptr;
    item->m_hScrollWindow = nullptr;
    item->m_vBarShown = 0;
    item->m_hBarShown = 0;
}

// A copied description still names the source's windows; clearing them keeps a new container from
// treating those windows as its own.
void ForgetCopiedChildWindows(CContainerItem* item) {
    if (!item)
        return;
    for (CChildItemEntry* entry : item->m_children) {
        if (entry)
            entry->m_window = nullptr;
    }
    ForgetCopiedScrollBars(item);
}

void CreateSeparateScrollBars(HWND container, CContainerItem* item) {
    if (!item)
        return;
    // The bars start at zero size and at the top of the z-order, so the children do not cover
    // them; LayoutScrollBarWindows sizes them later.
    const auto make = [container](DWORD style) {
        const HWND bar = CreateWindowExA(0, "SCROLLBAR", nullptr, WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
                                         container, nullptr, GetWindowInstance(container), nullptr);
        if (bar)
            SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return bar;
    };
    if (item->m_separateVScroll)
        item->m_vScrollWindow = make(SBS_VERT);
    if (item->m_separateHScroll)
        item->m_hScrollWindow = make(SBS_HORZ);
}

// Recomputes each needed bar's range for the current view and clamps its position into that range,
// moving the children by the difference; a reset flag forces position 0. The show/hide decision
// runs again at the end.
void UpdateContainerScroll(HWND container, bool resetVertical, bool resetHorizontal) {
    CContainerItem* c = GetContainerItem(container);
    if (!c || !(c->m_vScrollWindow || c->m_hScrollWindow || c->m_ownVScroll || c->m_ownHScroll))
        return;
    bool v = false, h = false;
    NeedContainerScrollBars(container, &v, &h);
    RECT view{};
    GetContainerViewRect(container, &view, v, h);
    Layout layout;
    ComputeLayoutOf(c, view, &layout);
    RECT extent;
    ExtentOf(container, c, &extent);
    const int b = c->m_borderWidth;
    const RECT m = MarginsOf(c);
    const SIZE s = SpacingOf(c);
    for (int direction = 0; direction < 2; ++direction) {
        const bool vertical = direction == 0;
        if (!(vertical ? v : h) || !(c = GetContainerItem(container)))
            continue;
        // In grid mode the unit is overwritten in the description with one cell plus the spacing,
        // so each position step scrolls exactly one row or column.
        int& unit = vertical ? c->m_vScrollUnit : c->m_hScrollUnit;
        // The last position shows a full view that ends with the children (the grid's last row or column,
        // the far edge of the others) at the margin: turning further would show only empty space.
        const int origin = vertical ? layout.top : layout.left;
        const int end = vertical ? RectHeight(&view) - b - m.bottom : RectWidth(&view) - b - m.right;
        int max = 0;
        if (layout.mode == LAYOUT_GRID) {
            unit = vertical ? layout.cell.cy + s.cy : layout.cell.cx + s.cx;
            const int count = vertical ? RowsOf(c, layout.columns) : layout.columns;
            // Example: cells 40 high with spacing 2 give unit 42. A view ending at 197 with the
            // grid starting at 3 fits (197-3+2)/42 = 4 rows, so 10 rows give a maximum position of
            // 6.
            const int fitting = unit > 0 ? (end - origin + (vertical ? s.cy : s.cx)) / unit : 1;
            max = count - std::max(fitting, 1);
        } else if (unit > 0) {
            const int beyond = origin + (vertical ? RectHeight(&extent) : RectWidth(&extent)) - end;
            // Other layouts round the overflow up to whole units: 23 pixels beyond the end with
            // unit 5 give a maximum of 5.
            max = beyond > 0 ? (beyond + unit - 1) / unit : 0;
        }
        max = std::max(max, 0);
        const int step = unit;
        const Bar bar = vertical ? VerticalBar(container, c) : HorizontalBar(container, c);
        if (!bar)
            continue;
        const int current = GetScrollPos(bar.window, bar.kind);
        const int next = std::max(0, (vertical ? resetVertical : resetHorizontal) ? 0 : std::min(current, max));
        if (current != next) {
            // Lowering the position from 4 to 1 moves the children down by 3 units.
            if (vertical)
                ScrollChildrenVert(container, (current - next) * step, -1, -1);
            else
                ScrollChildrenHorz(container, (current - next) * step, -1, -1);
        }
        // The range first, so that the position is not clamped to the old one.
        SetScrollRange(bar.window, bar.kind, 0, max, TRUE);
        SetScrollPos(bar.window, bar.kind, next, TRUE);
    }
    ShowContainerScrollBars(container, false);
}

bool OnContainerVScroll(HWND container, int code, int thumb) { return ScrollHandler(container, true, code, thumb); }

bool OnContainerHScroll(HWND container, int code, int thumb) { return ScrollHandler(container, false, code, thumb); }

void ScrollChildrenVert(HWND container, int dy, int first, int last) {
    ScrollChildren(container, dy, first, last, true);
}

void ScrollChildrenHorz(HWND container, int dx, int first, int last) {
    ScrollChildren(container, dx, first, last, false);
}

// Scrolls vertically just far enough, plus one unit, to bring the child inside the view less its
// margins, capped by the range. Example: view top 10, child top -25 and unit 5 give 35/5+1 = 8
// positions up, or fewer near the minimum. Horizontal overflow scrolls nothing here but, like a
// vertical scroll, leads to UpdateContainerScroll.
void EnsureChildRectVisible(HWND container, HWND child) {
    const CContainerItem* c = GetContainerItem(container);
    if (!c || (!c->m_vBarShown && !c->m_hBarShown))
        return;
    const bool vShown = c->m_vBarShown != 0;
    const bool hShown = c->m_hBarShown != 0;
    RECT view{};
    GetContainerViewRect(container, &view, vShown, hShown);
    const RECT m = MarginsOf(c);
    GrowRect(&view, -m.left, -m.top, -m.right, -m.bottom);
    RECT rect;
    if (!GetChildRectInParent(container, child, &rect))
        return;
    bool done = false;
    const Bar bar = VerticalBar(container, c);
    const int unit = c->m_vScrollUnit;
    if (vShown && bar && unit > 0) {
        int min = 0, max = 0;
        GetScrollRange(bar.window, bar.kind, &min, &max);
        const int pos = GetScrollPos(bar.window, bar.kind);
        // Never past the ends of the range: the children would no longer match the position.
        int n = 0;
        if (rect.top < view.top)
            n = -std::min(static_cast<int>(view.top - rect.top) / unit + 1, std::max(pos - min, 0));
        else if (rect.bottom > view.bottom)
            n = std::min(static_cast<int>(rect.bottom - view.bottom) / unit + 1, std::max(max - pos, 0));
        if (n != 0) {
            SetScrollPos(bar.window, bar.kind, pos + n, TRUE);
            ScrollChildrenVert(container, -n * unit, -1, -1);
            done = true;
        }
    }
    if (hShown && (rect.left < view.left || rect.right > view.right))
        done = true;
    if (done)
        UpdateContainerScroll(container, false, false);
}

// Repaints the container's look in the strip to the right of the view or vertical bar and in the
// strip below, through a fresh device context clipped to those strips. The bars are then
// invalidated so they redraw over it.
void PaintScrollBarArea(HWND container) {
    const CContainerItem* c = GetContainerItem(container);
    if (!c || !(c->m_vScrollWindow || c->m_hScrollWindow))
        return;
    RECT client{};
    GetClientRect(container, &client);
    RECT view{};
    GetContainerViewRect(container, &view, c->m_vBarShown != 0, c->m_hBarShown != 0);
    int right = view.right;
    int bottom = view.bottom;
    RECT bar;
    if (c->m_vBarShown && c->m_vScrollWindow && GetChildRectInParent(container, c->m_vScrollWindow, &bar))
        right = bar.left - 1;
    if (c->m_hBarShown && c->m_hScrollWindow && GetChildRectInParent(container, c->m_hScrollWindow, &bar))
        bottom = bar.top - 1;
    GdiObject<HRGN> strip(CreateRectRgn(right, client.top, client.right, client.bottom));
    GdiObject<HRGN> bottomStrip(CreateRectRgn(client.left, bottom, client.right, client.bottom));
    if (strip && bottomStrip && CombineRgn(strip.get(), strip.get(), bottomStrip.get(), RGN_OR) != ERROR) {
        if (const HDC dc = GetDC(container)) {
            SelectClipRgn(dc, strip.get());
            PaintControlItem(container, dc);
            ReleaseDC(container, dc);
        }
    }
    if ((c = GetContainerItem(container)) != nullptr) {
        InvalidateClient(c->m_vScrollWindow);
        InvalidateClient(c->m_hScrollWindow);
    }
}

// ---- Visible rectangles

bool GetChildRectInParent(HWND parent, HWND child, RECT* out) {
    // The child's window rectangle, converted from screen coordinates to the parent's client
    // coordinates.
    if (!parent || !child || !out)
        return false;
    RECT rect;
    if (!GetWindowRect(child, &rect))
        return false;
    POINT topLeft{rect.left, rect.top};
    POINT bottomRight{rect.right, rect.bottom};
    ScreenToClient(parent, &topLeft);
    ScreenToClient(parent, &bottomRight);
    *out = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    return true;
}

// The part of the child inside the parent's view: a container's view rectangle, or otherwise the
// client area less the border. An empty rectangle returned with true means the child is wholly
// hidden.
bool GetVisibleChildRect(HWND parent, HWND child, RECT* out) {
    RECT rect;
    if (!GetChildRectInParent(parent, child, &rect))
        return false;
    RECT view{};
    const CControlItem* item = GetControlItem(parent);
    if (const CContainerItem* c = AsContainerItem(item)) {
        GetContainerViewRect(parent, &view, c->m_vBarShown != 0, c->m_hBarShown != 0);
    } else {
        GetClientRect(parent, &view);
        if (item)
            InflateRect(&view, -item->m_borderWidth, -item->m_borderWidth);
    }
    if (!IntersectRect(out, &rect, &view))
        SetRectEmpty(out);
    return true;
}

bool GetVisibleClientRect(HWND window, RECT* out) {
    if (!out)
        return false;
    const HWND parent = window ? GetParent(window) : nullptr;
    RECT full, visible, client;
    if (!GetChildRectInParent(parent, window, &full) || !GetVisibleChildRect(parent, window, &visible) ||
        !GetClientRect(window, &client)) {
        SetRectEmpty(out);
        return false;
    }
    // Shifts the visible part into the window's own client coordinates; a child whose left edge
    // lies 10 pixels left of the view gets left = 10.
    const int left = client.left + visible.left - full.left;
    const int top = client.top + visible.top - full.top;
    SetRectFromSize(out, left, top, RectWidth(&visible), RectHeight(&visible));
    return true;
}

// Recurses through the parents while the window has WS_CHILD. A top-level window's view is its
// client area, or for a container its view less the bars it needs. A container parent's view is
// further narrowed by its own view rectangle and by one pixel for each needed bar.
void GetNestedViewRect(HWND window, RECT* out) {
    if (!window || !out)
        return;
    const HWND parent = (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr;
    if (!parent) {
        if (GetContainerItem(window)) {
            bool v = false, h = false;
            NeedContainerScrollBars(window, &v, &h);
            GetContainerViewRect(window, out, v, h);
        } else {
            GetClientRect(window, out);
        }
        return;
    }
    RECT client{};
    GetClientRect(window, &client);
    RECT parentView{};
    GetNestedViewRect(parent, &parentView);
    if (GetContainerItem(parent)) {
        bool v = false, h = false;
        NeedContainerScrollBars(parent, &v, &h);
        RECT own{};
        GetContainerViewRect(parent, &own, v, h);
        if (!IntersectRect(&parentView, &parentView, &own))
            SetRectEmpty(&parentView);
        if (v)
            parentView.right -= 1;
        if (h)
            parentView.bottom -= 1;
    }
    if (!IntersectRect(out, &client, &parentView))
        SetRectEmpty(out);
}
