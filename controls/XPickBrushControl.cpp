/*
 * Runs the brush picker box: a palette grid of colour cells, a foreground and a background brush
 * swatch, a screen and an inverse swatch and a colour editor, all child windows whose handles the
 * per-window record finds after WM_CREATE. Clicks and colour changes of the children arrive as
 * WM_NOTIFY and set the foreground (left click) or background (right click), which then becomes
 * the active side shown in the editor. At 1, 4 or 8 bits the grid is a fixed palette of 2, 16 or
 * 256 cells linked by index to the two sides, so an edit on either end reaches the other; at 24
 * bits and above it is a free swatch list mirrored in the record's kept swatch colours. Every
 * palette change rebuilds the grid and then reconciles both brushes with it, and brushes of kind 1
 * and 2 follow the screen and inverse swatches. Many steps send messages that can reach the box
 * again, so the record is looked up anew after them.
 */
#include "controls/XPickBrushControl.h"

#include "controls/ChildWindows.h"
#include "controls/ColorBoxBuilders.h"
#include "controls/CompositeSupport.h"
#include "controls/ContainerLayout.h"
#include "controls/ControlClasses.h"
#include "controls/ControlItems.h"
#include "controls/PickClrSliderControl.h"
#include "controls/XBrushControl.h"
#include "image/DcFormats.h"
#include "image/DibLayout.h"
#include "image/GdiHolders.h"
#include "image/PaletteFile.h"

#include <new>

namespace {

// Per-window record of the box: it owns a copy of the description item and caches the child
// handles found in OnCreate. m_active picks the edited side (1 background, any other value
// foreground); m_foreIndex and m_backIndex are the grid cells linked to each side, -1 when none;
// m_swatchColors keeps the swatch list across palette modes and starts as the 24-bit defaults.
class CXPickBrushControlData : public CControlRecord {
  public:
    explicit CXPickBrushControlData(CXPickBrushItem* item) : CControlRecord(item) {
        GetDefaultColors(24, &m_swatchColors);
    }
    CXPickBrushItem* Item() const { return static_cast<CXPickBrushItem*>(m_item); }
    HWND Active() const { return m_active == 1 ? m_back : m_fore; }

    HWND m_grid = nullptr;
    HWND m_swatches = nullptr;
    HWND m_fore = nullptr;
    HWND m_back = nullptr;
    HWND m_screen = nullptr;
    HWND m_inverse = nullptr;
    HWND m_editor = nullptr;
    // Bits per pixel of the image: 1, 4 and 8 give palette mode, 24 and above swatch mode, and
    // only 32 lets the editor show opacity.
    BYTE m_bitCount = 4;
    // Whether screen and inverse colours are offered; at low bit counts it also picks which of the
    // description's two changeability flags CanModify and XPBM_CANLOADPALETTE read.
    bool m_screenColors = true;
    int32_t m_active = 0;
    int32_t m_foreIndex = -1;
    int32_t m_backIndex = -1;
    ColorList m_swatchColors;
};

// Replaceable through SetXPickBrushTrackPopupMenu; when it is null, ShowPopupMenu builds and
// destroys the menu without showing it.
TrackPopupMenuFunction s_trackPopupMenu = &TrackPopupMenuEx;

// Record factory handed to the shared control procedures; when the record can't be allocated the
// item copy is freed here and null is answered, so nothing is left behind.
CControlRecord* MakeBoxRecord(const CControlItem* item) {
    CXPickBrushItem* copy = MakeItemCopy<CXPickBrushItem>(item);
    if (!copy)
        return nullptr;
    CControlRecord* record = new (std::nothrow) CXPickBrushControlData(copy);
    if (!record)
        delete copy;
    return record;
}

// Null when the window has no record or a record of another type, which is why callers test it
// before use.
CXPickBrushControlData* BoxData(HWND window) { return dynamic_cast<CXPickBrushControlData*>(GetControlRecord(window)); }

// The swatch helpers answer null or black (0) for a null handle, so callers may pass children that
// were never found; GiveColor passes 1 in wParam when the swatch should notify and 0 to stay
// silent.
CBrushSpec* BrushOf(HWND swatch) {
    return swatch ? reinterpret_cast<CBrushSpec*>(SendMessageA(swatch, XBRM_GETBRUSH, 0, 0)) : nullptr;
}
COLORREF ColorOf(HWND swatch) { return swatch ? static_cast<COLORREF>(SendMessageA(swatch, XBRM_GETCOLOR, 0, 0)) : 0; }
void GiveColor(HWND swatch, COLORREF color, bool notify) {
    if (swatch)
        SendMessageA(swatch, XBRM_SETCOLOR, notify ? 1 : 0, static_cast<LPARAM>(color));
}
// A swatch is recognised by its class name alone, so grid cells, the two sides and the screen and
// inverse swatches all pass.
bool IsSwatchWindow(HWND window) { return window && GetWindowClassName(window) == "XBrushControl"; }

// Cells of the fixed palette for a bit count; -1 marks swatch mode (24 or 32, for example), where
// the grid may grow and shrink.
int PaletteSize(int bitCount) {
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return -1;
    }
}

CContainerItem* GridItem(const CXPickBrushControlData* data) {
    return data && data->m_grid ? AsContainerItem(GetControlItem(data->m_grid)) : nullptr;
}

void Notify(HWND window, int code) { NotifyParent(window, code); }
// Chooses the change code of the background or foreground side.
int ChangeCode(bool background) { return background ? XPBN_BACKCHANGED : XPBN_FORECHANGED; }

// Whether the colours may change: the palette test, and with `activeClause` the colour test that lets the
// screen and inverse colours change whatever the palette.
bool CanModify(HWND window, bool activeClause) {
    // Fails when the grid, either side's item or either side's brush is missing. Example: at 4
    // bits with screen colours on, a plain active brush depends on m_lowDepthChangeableWithScreen,
    // while a screen-kind active brush passes at once when activeClause is set.
    const CXPickBrushControlData* data = BoxData(window);
    if (!data || !data->m_grid)
        return false;
    if (!GetControlItem(data->m_fore) || !GetControlItem(data->m_back))
        return false;
    const CBrushSpec* fore = BrushOf(data->m_fore);
    const CBrushSpec* back = BrushOf(data->m_back);
    if (!fore || !back)
        return false;
    const CBrushSpec* active = data->m_active == 1 ? back : fore;
    if (activeClause && (active->m_kind == 1 || active->m_kind == 2))
        return true;
    if (data->m_bitCount >= 8)
        return true;
    const CXPickBrushItem* item = data->Item();
    return (data->m_screenColors ? item->m_lowDepthChangeableWithScreen : item->m_lowDepthChangeableWithoutScreen) != 0;
}

// The editor's switch 0 follows the full test, so screen and inverse kinds stay editable at low
// bit counts.
void EnableEditor(HWND window) {
    const CXPickBrushControlData* data = BoxData(window);
    if (data && data->m_editor)
        SendMessageA(data->m_editor, PCSM_ENABLE, 0, CanModify(window, true) ? 1 : 0);
}

// The active swatch gets the wide border; both are dressed for the kind of their brush.
void MakeActive(HWND window, int active) {
    // m_active is stored before the item check, so it holds even when the side items are missing.
    // Both side items are rebuilt because the kind of either brush may have changed, then the
    // borders swap: active 1 gives the background 3 and the foreground 1. The editor's switch 1 is
    // on only for a plain (kind 0) active brush.
    CXPickBrushControlData* data = BoxData(window);
    if (!data)
        return;
    data->m_active = active;
    auto* fore = dynamic_cast<CXBrushItem*>(GetControlItem(data->m_fore));
    auto* back = dynamic_cast<CXBrushItem*>(GetControlItem(data->m_back));
    if (!fore || !back)
        return;
    for (CXBrushItem* item : {fore, back}) {
        CColorSwatchLayout layout;
        layout.m_kind = item->m_swatchBrush ? item->m_swatchBrush->m_kind : 0;
        BuildColorSwatchItem(item, &layout);
    }
    fore->m_borderWidth = active == 1 ? 1 : 3;
    back->m_borderWidth = active == 1 ? 3 : 1;
    InvalidateClient(data->m_fore);
    InvalidateClient(data->m_back);
    if (data->m_editor) {
        const HWND editor = data->m_editor;
        const CBrushSpec* brush = BrushOf(data->Active());
        const bool plain = brush && brush->m_kind == 0;
        SendMessageA(editor, PCSM_ENABLE, 0, CanModify(window, true) ? 1 : 0);
        SendMessageA(editor, PCSM_ENABLE, 1, plain ? 1 : 0);
    }
}

// Non-plain kinds show opacity 0 at 32 bits; otherwise the brush's own value. Example: a kind 1
// brush of opacity 200 shows 0 at 32 bits and 200 at 24.
int EditorOpacityFor(const CXPickBrushControlData* data, const CBrushSpec* brush) {
    return brush->m_kind != 0 && data->m_bitCount == 32 ? 0 : brush->m_opacity;
}

void ShowInEditor(HWND window, COLORREF color, int opacity) {
    const CXPickBrushControlData* data = BoxData(window);
    if (!data || !data->m_editor)
        return;
    const HWND editor = data->m_editor;
    SendMessageA(editor, PCSM_SETCOLOR, 0, static_cast<LPARAM>(color));
    SendMessageA(editor, PCSM_SETOPACITY, 0, opacity);
}

// Only a 32-bit image with an editor and an active brush that is neither kind 1 nor 2 reads the
// editor's opacity; every other case answers fully opaque 255.
int GetOpacity(HWND window) {
    const CXPickBrushControlData* data = BoxData(window);
    if (!data || !data->m_editor || data->m_bitCount != 32 || !GetControlItem(data->Active()))
        return 255;
    const CBrushSpec* brush = BrushOf(data->Active());
    if (!brush || brush->m_kind == 1 || brush->m_kind == 2)
        return 255;
    return static_cast<int>(SendMessageA(data->m_editor, PCSM_GETOPACITY, 0, 0));
}

// ---- The palette grid

// The colours of the cells that have a window; the description's swatches become plain brushes of them.
bool GetPaletteColors(HWND window, ColorList* colors) {
    // Because the item is rewritten on every call, FindPaletteIndex and XPBM_GETPALETTEBRUSHES
    // also refresh the description from the live cells; indexes here count only cells that have
    // windows.
    CXPickBrushControlData* data = BoxData(window);
    const CContainerItem* grid = GridItem(data);
    if (!colors || !data || !grid)
        return false;
    colors->clear();
    for (const CChildItemEntry* entry : grid->m_children) {
        if (entry && entry->m_window)
            colors->push_back(ColorOf(entry->m_window));
    }
    data->Item()->SetColors(colors);
    return true;
}

// Exact match only and the first hit wins; -1 when the colour isn't in the grid or the grid is
// missing.
int FindPaletteIndex(HWND window, COLORREF color) {
    ColorList colors;
    if (!GetPaletteColors(window, &colors))
        return -1;
    for (size_t i = 0; i < colors.size(); ++i) {
        if (colors[i] == color)
            return static_cast<int>(i);
    }
    return -1;
}

// The swap leaves the old list in the local, which is dropped on return.
void CopyCellsToSwatchColors(HWND window) {
    ColorList colors;
    if (!GetPaletteColors(window, &colors))
        return;
    if (CXPickBrushControlData* data = BoxData(window))
        data->m_swatchColors.swap(colors);
}

// The grid's cells take the description's swatch colours: existing windows are reused, the surplus goes.
void RebuildGrid(HWND window) {
    CXPickBrushControlData* data = BoxData(window);
    CContainerItem* grid = GridItem(data);
    if (!grid)
        return;
    const HWND gridWindow = data->m_grid;
    ColorList colors;
    data->Item()->GetColors(&colors);
    const int m = static_cast<int>(colors.size());
    const int n = grid->ChildCount();
    // Fewer cells than colours: the existing n cells are recoloured silently and their windows
    // kept, the panel's entries are rebuilt from copies of the description's brushes at the grid's
    // current rect, the kept windows are put back on the first n entries and windows are created
    // for the rest. Example: 16 cells and 256 colours recolour 16 and create 240.
    if (n < m) {
        std::vector<HWND> kept;
        for (int i = 0; i < n; ++i) {
            const HWND cell = grid->m_children[i] ? grid->m_children[i]->m_window : nullptr;
            GiveColor(cell, colors[i], false);
            kept.push_back(cell);
        }
        InvalidateClient(gridWindow);
        // Recolouring sends messages, so the record and grid item are fetched again before the
        // rebuild.
        if ((data = BoxData(window)) == nullptr || (grid = GridItem(data)) == nullptr)
            return;
        CPaletteGridLayout layout;
        if (const RECT* rect = grid->GetRect())
            layout.m_rect = *rect; // the grid stays where it is
        for (const CBrushSpec* brush : data->Item()->m_swatches) {
            if (brush)
                layout.m_brushes.push_back(new CBrushSpec(brush));
        }
        BuildPaletteGridPanel(grid, &layout);
        for (int i = 0; i < n && i < grid->ChildCount(); ++i) {
            if (grid->m_children[i])
                grid->m_children[i]->m_window = kept[i];
        }
        CreateChildWindows(gridWindow, grid, n, grid->ChildCount() - 1);
    } else {
        // Otherwise the surplus windows go (256 cells and 16 colours destroy indexes 16 to 255)
        // and the remaining m cells take the colours in order.
        if (n > m)
            DestroyChildWindowRange(gridWindow, m, n - 1);
        for (int i = 0; i < m; ++i)
            GiveColor(GetChildByIndex(gridWindow, i), colors[i], false);
        UpdateContainerScroll(gridWindow, true, true);
        InvalidateClient(gridWindow);
    }
}

// After a palette setting: the foreground and background lose a kind the image no longer allows and, in
// palette mode, move to the palette's nearest entries.
void Reconcile(HWND window) {
    CXPickBrushControlData* data = BoxData(window);
    if (!data || !data->m_grid)
        return;
    CBrushSpec* brushes[2] = {BrushOf(data->m_fore), BrushOf(data->m_back)};
    if (!brushes[0] || !brushes[1])
        return;
    const int bits = data->m_bitCount;
    // Allowed kinds: at 32 bits inverse is never allowed; below that both are dropped when screen
    // colours are off.
    bool allowScreen = true, allowInverse = true;
    if (bits == 32)
        allowInverse = false;
    else if (!data->m_screenColors)
        allowScreen = allowInverse = false;

    bool match[2] = {false, false};
    // Colours are noted before any kind changes; below 24 bits a plain brush must then be matched
    // to a palette entry.
    COLORREF noted[2] = {brushes[0]->GetColor(), brushes[1]->GetColor()};
    for (int s = 0; s < 2; ++s)
        match[s] = bits < 24 && brushes[s]->m_kind == 0;

    const int previous = data->m_active;
    bool fellBack = false;
    for (int s = 0; s < 2; ++s) {
        const int kind = brushes[s]->m_kind;
        // A disallowed kind falls back to plain and then needs matching; MakeActive on that side
        // re-dresses both swatches, and the previous active side is restored after the loop.
        if ((kind == 1 && !allowScreen) || (kind == 2 && !allowInverse)) {
            brushes[s]->m_kind = 0;
            match[s] = true;
            fellBack = true;
            MakeActive(window, s);
            if ((data = BoxData(window)) == nullptr)
                return;
        }
    }
    if (fellBack && data->m_active != previous)
        MakeActive(window, previous);
    if ((data = BoxData(window)) == nullptr)
        return;

    if (match[0] || match[1]) {
        ColorList colors;
        data->Item()->GetColors(&colors);
        // An empty palette leaves the brushes as they are and skips the opacity, notification and
        // editor steps below.
        if (colors.empty())
            return;
        int index[2] = {-1, -1};
        COLORREF found[2] = {0, 0};
        // A GDI palette built from the list finds the nearest entry; when it can't be built only
        // exact matches count.
        GdiObject<HPALETTE> palette(CreatePaletteFromColors(&colors, bits));
        for (int s = 0; s < 2; ++s) {
            if (!match[s])
                continue;
            if (palette) {
                const UINT i = GetNearestPaletteIndex(palette.get(), noted[s]);
                PALETTEENTRY entry{};
                if (i != CLR_INVALID && GetPaletteEntries(palette.get(), i, 1, &entry) == 1) {
                    index[s] = static_cast<int>(i);
                    found[s] = RGB(entry.peRed, entry.peGreen, entry.peBlue);
                }
            } else {
                for (size_t i = 0; i < colors.size(); ++i) {
                    if (colors[i] == noted[s]) {
                        index[s] = static_cast<int>(i);
                        found[s] = colors[i];
                        break;
                    }
                }
            }
        }
        // Unmatched sides fall back: the foreground to entry 0, the background to entry 1 unless
        // its colour equalled the foreground's or the palette has one entry. Example with no GDI
        // palette: white foreground and black background, neither found, give indexes 0 and 1;
        // both black give 0 and 0.
        if (match[0] && index[0] < 0) {
            index[0] = 0;
            found[0] = colors[0];
        }
        if (match[1] && index[1] < 0) {
            index[1] = noted[1] == noted[0] || colors.size() == 1 ? 0 : 1;
            found[1] = colors[static_cast<size_t>(index[1])];
        }
        // Each matched side links to its index and its brush becomes a solid brush of the entry's
        // colour.
        for (int s = 0; s < 2; ++s) {
            if (!match[s])
                continue;
            (s == 0 ? data->m_foreIndex : data->m_backIndex) = index[s];
            brushes[s]->SetLogBrush(found[s], BS_SOLID, 0);
        }
    }

    // Opacity counts only at 32 bits, so below it both brushes are made fully opaque.
    if (bits < 32)
        brushes[0]->m_opacity = brushes[1]->m_opacity = 255;
    const HWND fore = data->m_fore, back = data->m_back;
    // Each swatch is handed its own edited brush so it takes the changes, and the parent hears of
    // the background, then the foreground, whether or not anything changed.
    SendMessageA(back, XBRM_SETBRUSH, 1, reinterpret_cast<LPARAM>(BrushOf(back)));
    Notify(window, XPBN_BACKCHANGED);
    SendMessageA(fore, XBRM_SETBRUSH, 1, reinterpret_cast<LPARAM>(BrushOf(fore)));
    Notify(window, XPBN_FORECHANGED);

    if ((data = BoxData(window)) == nullptr || !data->m_editor)
        return;
    EnableEditor(window);
    const CBrushSpec* active = BrushOf(data->Active());
    if (!active)
        return;
    SendMessageA(data->m_editor, PCSM_ENABLE, 1, active->m_kind == 0 ? 1 : 0);
    ShowInEditor(window, active->GetColor(), EditorOpacityFor(data, active));
}

// The colour list is resized to the palette of the bit count; an empty list in swatch mode stands for the
// box's own swatches.
bool SetPaletteColors(HWND window, ColorList* colors) {
    // The caller's list is changed in place: at 4 bits 20 colours are cut to 16 and 3 are padded
    // with 13 blacks. Only at 24 bits and above does a non-empty list also replace the kept swatch
    // colours. The grid is rebuilt before Reconcile so the brushes are matched against the new
    // cells.
    CXPickBrushControlData* data = BoxData(window);
    if (!colors || !GridItem(data))
        return false;
    const int p = PaletteSize(data->m_bitCount);
    if (p > 0 && static_cast<int>(colors->size()) != p)
        colors->resize(static_cast<size_t>(p), RGB(0, 0, 0));
    const bool own = p == -1 && colors->empty();
    const ColorList copy = own ? data->m_swatchColors : *colors;
    data->Item()->SetColors(&copy);
    if (data->m_bitCount >= 24 && !own)
        data->m_swatchColors = copy;
    RebuildGrid(window);
    Reconcile(window);
    return true;
}

bool SetPaletteBrushes(HWND window, BrushSpecList* brushes) {
    // Works like SetPaletteColors on a brush list: surplus brushes are deleted and missing ones
    // appended as solid black, in the caller's list. At 24 bits and above the kept swatch colours
    // are read back from the description after SetBrushes.
    CXPickBrushControlData* data = BoxData(window);
    if (!brushes || !GridItem(data))
        return false;
    const int p = PaletteSize(data->m_bitCount);
    if (p > 0) {
        while (static_cast<int>(brushes->size()) > p) {
            delete brushes->back();
            brushes->pop_back();
        }
        while (static_cast<int>(brushes->size()) < p)
            brushes->push_back(new CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0));
    }
    if (p == -1 && brushes->empty()) {
        const ColorList copy = data->m_swatchColors;
        data->Item()->SetColors(&copy);
    } else {
        data->Item()->SetBrushes(brushes);
        if (data->m_bitCount >= 24)
            data->Item()->GetColors(&data->m_swatchColors);
    }
    RebuildGrid(window);
    Reconcile(window);
    return true;
}

bool RestorePalette(HWND window) {
    // Loads the default colours of the current bit count; the parent is told of a palette change
    // only when they were set.
    const CXPickBrushControlData* data = BoxData(window);
    if (!data || !data->m_grid)
        return false;
    ColorList colors;
    GetDefaultColors(data->m_bitCount, &colors);
    if (!SetPaletteColors(window, &colors))
        return false;
    Notify(window, XPBN_PALETTECHANGED);
    return true;
}

// Swatches may be added only in swatch mode (24 bits and above) with a grid; deleting also needs a
// selected cell.
bool CanAddSwatch(const CXPickBrushControlData* data) { return data && data->m_grid && data->m_bitCount >= 24; }

bool CanDeleteSwatch(const CXPickBrushControlData* data) {
    return CanAddSwatch(data) && GetSelectedChild(data->m_grid) != nullptr;
}

bool AddSwatches(HWND window, const ColorList* colors) {
    // Each colour becomes a new cell item appended to the grid description; windows are made only
    // for the new entries and the last window is scrolled into view. The kept swatch colours then
    // follow the cells, and an empty list adds nothing yet answers true.
    CXPickBrushControlData* data = BoxData(window);
    CContainerItem* grid = GridItem(data);
    if (!CanAddSwatch(data) || !colors || !grid)
        return false;
    const int first = grid->ChildCount();
    const CPaletteCellLayout cell;
    for (COLORREF color : *colors) {
        CXBrushItem* item = new (std::nothrow) CXBrushItem(color);
        CChildItemEntry* entry = item ? new (std::nothrow) CChildItemEntry : nullptr;
        if (!entry) {
            delete item;
            return false;
        }
        BuildPaletteGridItem(item, &cell);
        entry->m_item = item;
        grid->m_children.push_back(entry);
    }
    const HWND gridWindow = data->m_grid;
    if (grid->ChildCount() > first) {
        CreateChildWindows(gridWindow, grid, first, grid->ChildCount() - 1);
        EnsureChildRectVisible(gridWindow, GetChildByIndex(gridWindow, CountChildWindows(gridWindow) - 1));
    }
    CopyCellsToSwatchColors(window);
    return true;
}

bool DeleteSwatch(HWND window) {
    // Only the selected cell's window is destroyed; the kept colours are then read again from the
    // cells that still have windows.
    const CXPickBrushControlData* data = BoxData(window);
    if (!CanDeleteSwatch(data))
        return false;
    const int index = FindChildIndex(data->m_grid, GetSelectedChild(data->m_grid));
    if (index < 0)
        return false;
    DestroyChildWindowRange(data->m_grid, index, index);
    CopyCellsToSwatchColors(window);
    return true;
}

// ---- Screen and inverse colours

void UpdateFromScreen(HWND window) {
    // The inverse swatch is recomputed silently from the screen colour; then each side of kind 1
    // takes the screen colour and each of kind 2 the inverse, with a change notice only when its
    // colour differed. The parent hears of the screen colour last unless the record goes away.
    const CXPickBrushControlData* data = BoxData(window);
    if (!data || !data->m_screen || !data->m_inverse)
        return;
    const COLORREF s = ColorOf(data->m_screen);
    const COLORREF i = GetWindowInverseColor(window, s);
    GiveColor(data->m_inverse, i, false);
    for (int n = 0; n < 2; ++n) {
        if ((data = BoxData(window)) == nullptr)
            return;
        const HWND swatch = n == 0 ? data->m_fore : data->m_back;
        const CBrushSpec* brush = BrushOf(swatch);
        if (!brush || (brush->m_kind != 1 && brush->m_kind != 2))
            continue;
        const COLORREF wanted = brush->m_kind == 1 ? s : i;
        if (brush->GetColor() != wanted) {
            GiveColor(swatch, wanted, false);
            Notify(window, ChangeCode(n == 1));
        }
    }
    Notify(window, XPBN_SCREENCOLORCHANGED);
}

void UpdateFromInverse(HWND window) {
    // Mirror of UpdateFromScreen starting from the inverse colour; unlike it, the two sides are
    // recoloured with the notify flag set.
    const CXPickBrushControlData* data = BoxData(window);
    if (!data || !data->m_screen || !data->m_inverse)
        return;
    const COLORREF i = ColorOf(data->m_inverse);
    const COLORREF s = GetWindowInverseColor(window, i);
    GiveColor(data->m_screen, s, false);
    for (int n = 0; n < 2; ++n) {
        if ((data = BoxData(window)) == nullptr)
            return;
        const HWND swatch = n == 0 ? data->m_fore : data->m_back;
        const CBrushSpec* brush = BrushOf(swatch);
        if (!brush || (brush->m_kind != 1 && brush->m_kind != 2))
            continue;
        const COLORREF wanted = brush->m_kind == 2 ? i : s;
        if (brush->GetColor() != wanted) {
            GiveColor(swatch, wanted, true);
            Notify(window, ChangeCode(n == 1));
        }
    }
    Notify(window, XPBN_INVERSECOLORCHANGED);
}

// ---- Notifications of the children

void OnLeftClick(HWND window, HWND sender) {
    // Reached only through OnNotify, which has checked the record. A left click on a cell or on
    // the screen or inverse swatch loads its colour into the foreground, linking the cell's index
    // or -1 for a swatch outside the grid; a click on either side only makes it active.
    CXPickBrushControlData* data = BoxData(window);
    const bool own = sender == data->m_fore || sender == data->m_back;
    const HWND target = own ? sender : data->m_fore;
    const CBrushSpec* source = BrushOf(sender);
    if (!source)
        return;
    const COLORREF color = source->GetColor();
    const int kind = source->m_kind;
    if (!own) {
        data->m_foreIndex = GetParent(sender) == data->m_grid ? FindChildIndex(data->m_grid, sender) : -1;
        GiveColor(data->m_fore, color, false);
        Notify(window, XPBN_FORECHANGED);
        if ((data = BoxData(window)) == nullptr)
            return;
    }
    CBrushSpec* brush = BrushOf(target);
    if (!brush)
        return;
    // The target takes the source's kind, and non-plain kinds get opacity 0.
    brush->m_kind = kind;
    if (kind != 0)
        brush->m_opacity = 0;
    const int opacity = brush->m_opacity;
    MakeActive(window, target == data->m_back ? 1 : 0);
    ShowInEditor(window, color, opacity);
}

void OnRightClick(HWND window, HWND sender) {
    // A right click loads the background instead; right clicks on the two sides themselves are
    // ignored. A grid cell is also selected, which is what DeleteSwatch removes, and its index
    // links the background. Unlike a left click, the parent hears of the change after the kind and
    // the active side are set.
    CXPickBrushControlData* data = BoxData(window);
    if (sender == data->m_fore || sender == data->m_back)
        return;
    if (GetParent(sender) == data->m_grid) {
        SelectChild(data->m_grid, sender, true);
        if ((data = BoxData(window)) == nullptr)
            return;
        data->m_backIndex = FindChildIndex(data->m_grid, sender);
    } else {
        data->m_backIndex = -1;
    }
    const CBrushSpec* source = BrushOf(sender);
    if (!source)
        return;
    const COLORREF color = source->GetColor();
    const int kind = source->m_kind;
    GiveColor(data->m_back, color, false);
    CBrushSpec* brush = BrushOf(data->m_back);
    if (!brush)
        return;
    brush->m_kind = kind;
    if (kind != 0)
        brush->m_opacity = 0;
    const int opacity = brush->m_opacity;
    MakeActive(window, 1);
    ShowInEditor(window, color, opacity);
    Notify(window, XPBN_BACKCHANGED);
}

// A cell changed colour: in swatch mode the list follows; in palette mode the linked swatches follow.
void OnCellColorChanged(HWND window) {
    CXPickBrushControlData* data = BoxData(window);
    if (data->m_bitCount >= 24) {
        CopyCellsToSwatchColors(window);
        return;
    }
    // In palette mode the active side takes the colour of its linked cell (black when the link
    // finds no cell), and when both sides link the same cell the other follows. Example: both
    // linked to cell 3 with the foreground active: both take cell 3's colour and two change
    // notices go out before XPBN_PALETTECHANGED.
    const bool background = data->m_active == 1;
    const int index = background ? data->m_backIndex : data->m_foreIndex;
    const HWND cell = GetChildByIndex(data->m_grid, index);
    const COLORREF color = cell ? ColorOf(cell) : 0;
    GiveColor(data->Active(), color, false);
    Notify(window, ChangeCode(background));
    if ((data = BoxData(window)) == nullptr)
        return;
    if (data->m_foreIndex == data->m_backIndex) {
        GiveColor(background ? data->m_fore : data->m_back, color, false);
        Notify(window, ChangeCode(!background));
    }
    Notify(window, XPBN_PALETTECHANGED);
}

// The foreground or background of kind 0 changed: in palette mode its cell takes the colour.
void OnLinkedSwatchChanged(HWND window, bool background, COLORREF color) {
    // Acts only at 8 bits or fewer. A link that finds no cell is reset to cell 0, so the edit
    // lands on the first entry; the cell is recoloured, with notification, only when its colour
    // differs.
    CXPickBrushControlData* data = BoxData(window);
    if (data->m_bitCount > 8)
        return;
    int32_t& index = background ? data->m_backIndex : data->m_foreIndex;
    HWND cell = GetChildByIndex(data->m_grid, index);
    if (!cell) {
        index = 0;
        cell = GetChildByIndex(data->m_grid, 0);
    }
    if (cell && ColorOf(cell) != color)
        GiveColor(cell, color, true);
}

void OnSwatchColorChanged(HWND window, HWND sender) {
    // Cell changes go to OnCellColorChanged; a side's change spreads by its kind: kind 1 sets the
    // screen swatch and kind 2 the inverse one, each followed by recomputing the pair, and kind 0
    // reaches the linked cell. Changes of other swatches are not acted on here.
    const CXPickBrushControlData* data = BoxData(window);
    if (data->m_grid && GetParent(sender) == data->m_grid) {
        OnCellColorChanged(window);
        return;
    }
    if (sender != data->m_fore && sender != data->m_back)
        return;
    const CBrushSpec* brush = BrushOf(sender);
    if (!brush)
        return;
    const COLORREF color = ColorOf(sender);
    if (brush->m_kind == 1) {
        if (data->m_screen && ColorOf(data->m_screen) != color)
            GiveColor(data->m_screen, color, true);
        UpdateFromScreen(window);
    } else if (brush->m_kind == 2) {
        if (data->m_inverse && ColorOf(data->m_inverse) != color)
            GiveColor(data->m_inverse, color, true);
        UpdateFromInverse(window);
    } else if (brush->m_kind == 0) {
        OnLinkedSwatchChanged(window, sender == data->m_back, color);
    }
}

void OnEditorNotify(HWND window, int code) {
    // A colour edit goes to the active side with notify on; an opacity edit sends the value
    // GetOpacity computes, which is 255 unless a 32-bit plain brush is active.
    const CXPickBrushControlData* data = BoxData(window);
    const HWND active = data->Active();
    const bool background = data->m_active == 1;
    if (code == PCSN_COLORCHANGED) {
        const COLORREF color = static_cast<COLORREF>(SendMessageA(data->m_editor, PCSM_GETCOLOR, 0, 0));
        GiveColor(active, color, true);
        Notify(window, ChangeCode(background));
    } else if (code == PCSN_OPACITYCHANGED) {
        if (active)
            SendMessageA(active, XBRM_SETOPACITY, 1, GetOpacity(window));
        Notify(window, ChangeCode(background));
    }
}

void ShowPopupMenu(HWND window, POINT point);

LRESULT OnNotify(HWND window, const NMHDR* header) {
    // Answers 0 only without a record and 1 for every notification otherwise. Editor notices are
    // routed first; the rest are acted on only when the sender is a swatch, except a container's
    // right click.
    CXPickBrushControlData* data = BoxData(window);
    if (!data)
        return 0;
    if (!header || !header->hwndFrom)
        return 1;
    const HWND sender = header->hwndFrom;
    const int code = static_cast<int>(header->code);
    if (data->m_editor && sender == data->m_editor) {
        OnEditorNotify(window, code);
        return 1;
    }
    const bool swatch = IsSwatchWindow(sender);
    switch (code) {
    case XBRN_LCLICK:
        if (swatch)
            OnLeftClick(window, sender);
        break;
    case XBRN_RCLICK:
        if (swatch)
            OnRightClick(window, sender);
        break;
    case XBRN_COLORCHANGED:
        if (swatch)
            OnSwatchColorChanged(window, sender);
        break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
        if (!swatch)
            break;
        // The parent gets the double-click with the sender; a double-click on the screen or
        // inverse swatch then pushes that colour to its partner and to the matching sides.
        NotifyParentFor(window, sender, code == WM_LBUTTONDBLCLK ? XPBN_SWATCHLDBLCLK : XPBN_SWATCHRDBLCLK);
        if ((data = BoxData(window)) == nullptr)
            break;
        if (sender == data->m_screen)
            UpdateFromScreen(window);
        else if (sender == data->m_inverse)
            UpdateFromInverse(window);
        break;
    // A right click inside a container child opens the box menu at the click point.
    case XCN_RBUTTONDOWN: {
        const CControlItem* item = GetControlItem(sender);
        POINT point{};
        if (item && item->IsContainer() && GetControlClickPoint(sender, false, &point, true))
            ShowPopupMenu(window, point);
        break;
    }
    case XBRN_TIPTEXT:
        if (swatch) {
            const bool own = sender == data->m_fore || sender == data->m_back;
            // The tooltip's lParam comes from the editor's hex setting; wParam 1 is set only for
            // the foreground or background at 32 bits.
            const LRESULT hex = data->m_editor ? SendMessageA(data->m_editor, PCSM_GETHEXDISPLAY, 0, 0) : 0;
            SendMessageA(sender, XBRM_SETTEXTFLAGS, own && data->m_bitCount == 32 ? 1 : 0, hex);
        }
        break;
    default:
        break;
    }
    return 1;
}

// ---- Menu, commands, screen colours

bool CommandEnabled(HWND window, int id) {
    // Load asks the box itself through XPBM_CANLOADPALETTE, the other palette commands need only a
    // grid, and unknown ids are grayed.
    const CXPickBrushControlData* data = BoxData(window);
    switch (id) {
    case kCmdLoadPalette:
        return SendMessageA(window, XPBM_CANLOADPALETTE, 0, 0) != 0;
    case kCmdSavePalette:
    case kCmdRestorePalette:
    case kCmdPaletteOptions:
        return data && data->m_grid;
    case kCmdNewSwatch:
        return CanAddSwatch(data);
    case kCmdDeleteSwatch:
        return CanDeleteSwatch(data);
    case kCmdModifyColor:
        return CanModify(window, true);
    default:
        return false;
    }
}

void ShowPopupMenu(HWND window, POINT point) {
    // The menu follows the description's attributes: separators and ids in the command range
    // become items and anything else is skipped, so position counts only inserted items.
    const CXPickBrushControlData* data = BoxData(window);
    const AttributeList* attributes = data ? data->Item()->m_attributes : nullptr;
    if (!attributes || attributes->empty())
        return;
    // The texts are copied: the menu must not point into a description a command may replace.
    std::vector<std::string> texts;
    std::vector<const CItemAttribute*> entries;
    for (const CItemAttribute* attribute : *attributes) {
        if (attribute)
            entries.push_back(attribute);
    }
    const HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    UINT position = 0;
    // Reserving keeps each string in place while later ones are added, so the text pointer handed
    // to each item stays valid.
    texts.reserve(entries.size());
    for (const CItemAttribute* attribute : entries) {
        const int id = attribute->m_value;
        MENUITEMINFOA info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STATE | MIIM_ID | MIIM_DATA | MIIM_TYPE;
        info.wID = static_cast<UINT>(id);
        if (id == kMenuSeparator) {
            info.fType = MFT_SEPARATOR;
        } else if (id >= kCmdLoadPalette && id <= kCmdModifyColor) {
            texts.push_back(attribute->m_text);
            info.fType = MFT_STRING;
            info.dwTypeData = &texts.back()[0];
            info.cch = static_cast<UINT>(texts.back().size());
            info.fState = CommandEnabled(window, id) ? MFS_ENABLED : MFS_GRAYED;
        } else {
            continue;
        }
        InsertMenuItemA(menu, position++, TRUE, &info);
    }
    // Without TPM_RETURNCMD the pick arrives as WM_COMMAND to this window, where BoxMessage turns
    // it into a parent notification; the menu is destroyed once tracking returns.
    if (s_trackPopupMenu)
        s_trackPopupMenu(menu, TPM_LEFTBUTTON, point.x, point.y, window, nullptr);
    DestroyMenu(menu);
}

bool EnableScreenColors(HWND window, bool enable) {
    // Both swatches are hidden first. At 32 bits only the screen swatch is shown, centred across
    // its container whatever enable says: a 100-pixel container and a 20-pixel swatch give left
    // 40. Below 32 bits enabling shows both and moves the screen swatch back to its described
    // rect, undoing the centring; disabling leaves both hidden.
    CXPickBrushControlData* data = BoxData(window);
    if (!data || !data->m_screen || !data->m_inverse)
        return false;
    data->m_screenColors = enable;
    ShowWindow(data->m_screen, SW_HIDE);
    ShowWindow(data->m_inverse, SW_HIDE);
    if (data->m_bitCount == 32) {
        RECT rect{}, parent{};
        const HWND container = GetParent(data->m_screen);
        GetChildRectInParent(container, data->m_screen, &rect);
        GetClientRect(container, &parent);
        const int width = rect.right - rect.left;
        const int left = (parent.right - width) / 2;
        MoveWindow(data->m_screen, left, rect.top, width, rect.bottom - rect.top, TRUE);
        ShowWindow(data->m_screen, SW_SHOW);
    } else if (enable) {
        ShowWindow(data->m_screen, SW_SHOW);
        ShowWindow(data->m_inverse, SW_SHOW);
        const CControlItem* item = GetControlItem(data->m_screen);
        if (const RECT* rect = item ? item->GetRect() : nullptr)
            MoveWindow(data->m_screen, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    }
    return true;
}

void OnCreate(HWND window) {
    // Order matters: children are created and found first, then RestorePalette fills the grid and
    // reconciles the brushes before the editor handle is known, so Reconcile's editor step is
    // skipped. Only then is the editor found, the foreground made active and shown, and the screen
    // swatches laid out; the record is fetched again after each step that sends messages.
    CXPickBrushControlData* data = BoxData(window);
    if (!data)
        return;
    CreateAllChildWindows(window, data->Item());
    if ((data = BoxData(window)) == nullptr)
        return;
    data->m_grid = FindBoundChild(window, kColorBoxGridId, "ContainerControl");
    data->m_swatches = FindBoundChild(window, kColorBoxSwatchesId, "ContainerControl");
    data->m_fore = FindBoundChild(data->m_swatches, kColorBoxForeId, "XBrushControl");
    data->m_back = FindBoundChild(data->m_swatches, kColorBoxBackId, "XBrushControl");
    // The screen and inverse swatches are looked up by id inside their own container.
    const HWND screens = GetDlgItem(window, kColorBoxScreenSwatchesId);
    data->m_screen = screens ? GetDlgItem(screens, kColorBoxScreenId) : nullptr;
    data->m_inverse = screens ? GetDlgItem(screens, kColorBoxInverseId) : nullptr;
    RestorePalette(window);
    if ((data = BoxData(window)) == nullptr)
        return;
    data->m_editor = FindBoundChild(window, kColorBoxEditorId, "PickClrSliderControl");
    MakeActive(window, 0);
    if ((data = BoxData(window)) == nullptr)
        return;
    if (const CBrushSpec* fore = BrushOf(data->m_fore))
        ShowInEditor(window, fore->GetColor(), fore->m_opacity);
    if ((data = BoxData(window)) != nullptr)
        EnableScreenColors(window, data->m_screenColors);
}

LRESULT SetBrushOf(HWND window, const CBrushSpec* given, bool background) {
    // Kinds 1 and 2 ignore the given colours and load the screen or inverse swatch's brush; kind 0
    // is copied and linked to its exact palette index, -1 when absent. Any other kind, or a swatch
    // that rejects the brush, answers 0; on success the side becomes active and is shown in the
    // editor.
    CXPickBrushControlData* data = BoxData(window);
    const HWND swatch = data ? (background ? data->m_back : data->m_fore) : nullptr;
    if (!given || !swatch)
        return 0;
    const CBrushSpec* brush = nullptr;
    CBrushSpec copy;
    if (given->m_kind == 1) {
        brush = BrushOf(data->m_screen);
    } else if (given->m_kind == 2) {
        brush = BrushOf(data->m_inverse);
    } else if (given->m_kind == 0) {
        copy = *given; // reading the palette may touch what the caller passed
        brush = &copy;
        const int index = FindPaletteIndex(window, given->GetColor());
        if ((data = BoxData(window)) == nullptr)
            return 0;
        (background ? data->m_backIndex : data->m_foreIndex) = index;
    }
    if (!brush || !SendMessageA(swatch, XBRM_SETBRUSH, 1, reinterpret_cast<LPARAM>(brush)))
        return 0;
    MakeActive(window, background ? 1 : 0);
    if ((data = BoxData(window)) == nullptr)
        return 1;
    const CBrushSpec* applied = BrushOf(swatch);
    if (applied)
        ShowInEditor(window, applied->GetColor(), EditorOpacityFor(data, applied));
    return 1;
}

LRESULT SetSpecialBrush(HWND window, CBrushSpec* given, int kind) {
    // The caller's brush is stamped with the kind before the screen or inverse swatch takes it,
    // and the swatch's answer is returned.
    const CXPickBrushControlData* data = BoxData(window);
    const HWND swatch = data ? (kind == 1 ? data->m_screen : data->m_inverse) : nullptr;
    if (!given || !swatch)
        return 0;
    given->m_kind = kind;
    return SendMessageA(swatch, XBRM_SETBRUSH, 1, reinterpret_cast<LPARAM>(given));
}

LRESULT PaletteFileMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CXPickBrushControlData* data = BoxData(window);
    const char* path = reinterpret_cast<const char*>(lParam);
    switch (message) {
    // Answers 0 on success, 1 when loading is not allowed or the colours can't be set, and the
    // reader's code when reading fails.
    case XPBM_LOADPALETTE: {
        if (!CanModify(window, false))
            return 1;
        ColorList colors;
        const int code = ReadPaletteFile(path, &colors);
        if (code != PaletteOk)
            return code;
        if (!SetPaletteColors(window, &colors))
            return 1;
        Notify(window, XPBN_PALETTECHANGED);
        return 0;
    }
    // An optional size_t pointer in wParam receives how many colours the file left out: 20 colours
    // with 16 written give 4; it gets 0 when writing failed.
    case XPBM_SAVEPALETTE: {
        ColorList colors;
        if (!data || !data->m_grid || !GetPaletteColors(window, &colors))
            return 1;
        size_t written = 0;
        const int code = WritePaletteFile(path, &colors, PaletteFileRiff, &written);
        if (auto* lost = reinterpret_cast<size_t*>(wParam))
            *lost = code == PaletteOk && written < colors.size() ? colors.size() - written : 0;
        return code;
    }
    case XPBM_READSWATCHES:
        // Closing writes a swatch list the user emptied as a file of no colours; it comes back empty.
        return data ? ReadPaletteFile(path, &data->m_swatchColors, true) : 1;
    case XPBM_WRITESWATCHES:
        return data ? WritePaletteFile(path, &data->m_swatchColors, PaletteFileOwn) : 1;
    default:
        return 0;
    }
}

LRESULT BoxMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT shared = 0;
    // The composite handler looks at every message first; only what it leaves reaches the switch
    // below.
    if (CompositeRecordMessage(window, message, wParam, lParam, &MakeBoxRecord, &shared))
        return shared;
    CXPickBrushControlData* data = BoxData(window);
    switch (message) {
    case WM_CREATE: {
        // OnCreate runs after the default handling, which is given the record factory, so it can
        // find the record and children.
        const LRESULT result = DefControlProc(window, message, wParam, lParam, &MakeBoxRecord);
        OnCreate(window);
        return result;
    }
    case WM_SETCURSOR:
        if (const HCURSOR cursor = GetControlCursor(window))
            SetCursor(cursor);
        return 0;
    case WM_NOTIFY:
        return OnNotify(window, reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND: {
        // Menu command ids become parent notifications at -(940 + id); ids outside the command
        // range are dropped.
        const int id = LOWORD(wParam);
        if (data && id >= kCmdLoadPalette && id <= kCmdModifyColor)
            Notify(window, -(940 + id));
        return 0;
    }
    case WM_RBUTTONDOWN: {
        // The coordinates go through short so negative client positions stay negative before
        // conversion to screen coordinates.
        POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ClientToScreen(window, &point);
        ShowPopupMenu(window, point);
        return 0;
    }
    case XPBM_SETSCREENBRUSH:
        return SetSpecialBrush(window, reinterpret_cast<CBrushSpec*>(lParam), 1);
    case XPBM_SETINVERSEBRUSH:
        return SetSpecialBrush(window, reinterpret_cast<CBrushSpec*>(lParam), 2);
    case XPBM_GETSCREENBRUSH:
        return reinterpret_cast<LRESULT>(data ? BrushOf(data->m_screen) : nullptr);
    case XPBM_GETINVERSEBRUSH:
        return reinterpret_cast<LRESULT>(data ? BrushOf(data->m_inverse) : nullptr);
    case XPBM_SETFOREBRUSH:
        return SetBrushOf(window, reinterpret_cast<const CBrushSpec*>(lParam), false);
    case XPBM_SETBACKBRUSH:
        return SetBrushOf(window, reinterpret_cast<const CBrushSpec*>(lParam), true);
    case XPBM_GETFOREBRUSH:
        return reinterpret_cast<LRESULT>(data ? BrushOf(data->m_fore) : nullptr);
    case XPBM_GETBACKBRUSH:
        return reinterpret_cast<LRESULT>(data ? BrushOf(data->m_back) : nullptr);
    case XPBM_SETPALETTEBRUSHES:
        return SetPaletteBrushes(window, reinterpret_cast<BrushSpecList*>(lParam)) ? 1 : 0;
    case XPBM_GETPALETTEBRUSHES: {
        ColorList colors;
        // The description is refreshed from the live cells first; the answer points into the
        // record's item, so it lasts only as long as that item.
        if (!GetPaletteColors(window, &colors) || (data = BoxData(window)) == nullptr)
            return 0;
        return reinterpret_cast<LRESULT>(&data->Item()->m_swatches);
    }
    case XPBM_SETPALETTECOLORS:
        return SetPaletteColors(window, reinterpret_cast<ColorList*>(lParam)) ? 1 : 0;
    case XPBM_GETPALETTECOLORS:
        return GetPaletteColors(window, reinterpret_cast<ColorList*>(lParam)) ? 1 : 0;
    case XPBM_ADDSWATCHES:
        return AddSwatches(window, reinterpret_cast<const ColorList*>(lParam)) ? 1 : 0;
    case XPBM_ADDSWATCH: {
        const ColorList one{static_cast<COLORREF>(lParam)};
        return AddSwatches(window, &one) ? 1 : 0;
    }
    case XPBM_CANADDSWATCH:
        return CanAddSwatch(data) ? 1 : 0;
    case XPBM_DELETESWATCH:
        return DeleteSwatch(window) ? 1 : 0;
    case XPBM_CANDELETESWATCH:
        return CanDeleteSwatch(data) ? 1 : 0;
    case XPBM_CANMODIFYCOLOR:
        return CanModify(window, true) ? 1 : 0;
    case XPBM_LOADPALETTE:
    case XPBM_SAVEPALETTE:
    case XPBM_READSWATCHES:
    case XPBM_WRITESWATCHES:
        return PaletteFileMessage(window, message, wParam, lParam);
    case XPBM_CANLOADPALETTE:
        // Same test as CanModify without the colour clause, but without checking the two sides.
        if (!data || !data->m_grid)
            return 0;
        if (data->m_bitCount >= 8)
            return 1;
        return data->m_screenColors ? data->Item()->m_lowDepthChangeableWithScreen
                                    : data->Item()->m_lowDepthChangeableWithoutScreen;
    case XPBM_CANSAVEPALETTE:
    case XPBM_CANRESTOREPALETTE:
    case XPBM_CANSETPALETTEOPTIONS:
        return data && data->m_grid ? 1 : 0;
    case XPBM_RESTOREPALETTE:
        return RestorePalette(window) ? 1 : 0;
    case XPBM_SETPALETTEOPTIONS: {
        const auto* settings = reinterpret_cast<const CPaletteSettings*>(wParam);
        if (!settings || !data || !data->Item()->m_paletteSettings)
            return 0;
        data->Item()->m_paletteSettings->CopyFrom(*settings);
        return 1;
    }
    case XPBM_GETPALETTEOPTIONS:
        return reinterpret_cast<LRESULT>(data ? data->Item()->m_paletteSettings : nullptr);
    case XPBM_GETACTIVESWATCH:
        return reinterpret_cast<LRESULT>(data && data->m_grid ? data->Active() : nullptr);
    case XPBM_SETOPACITY:
        return data && data->m_editor ? SendMessageA(data->m_editor, PCSM_SETOPACITY, 0, lParam) : 0;
    case XPBM_GETOPACITY:
        return GetOpacity(window);
    case XPBM_SETBITCOUNT: {
        if (!data)
            return 0;
        // Only the low 8 bits are kept; the editor's opacity part is shown only at 32 bits, and
        // the grid is not rebuilt here.
        data->m_bitCount = static_cast<BYTE>(lParam & 0xFF);
        if (const HWND editor = data->m_editor) {
            SendMessageA(editor, PCSM_SHOWOPACITY, 0, data->m_bitCount == 32 ? 1 : 0);
            SendMessageA(editor, PCSM_ENABLE, 0, CanModify(window, true) ? 1 : 0);
        }
        return 1;
    }
    case XPBM_GETBITCOUNT:
        // Without a record the answer is 1.
        return data ? data->m_bitCount : 1;
    case XPBM_ISEDITING:
        return data && data->m_editor ? SendMessageA(data->m_editor, PCSM_ISEDITING, 0, 0) : 0;
    case XPBM_ENABLESCREENCOLORS:
        return EnableScreenColors(window, lParam != 0) ? 1 : 0;
    // These mouse messages skip the control procedure and get the default window handling.
    case WM_NCHITTEST:
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        return DefWindowProcA(window, message, wParam, lParam);
    default:
        return DefControlProc(window, message, wParam, lParam, &MakeBoxRecord);
    }
}

// Static registration object binding the class name to this procedure; the Register and Unregister
// functions below drive it.
CClassRegistration s_registration("XPickBrushControl", XPickBrushControlProc);

} // namespace

// Swaps the menu tracker and answers the previous one, so a caller can put it back.
TrackPopupMenuFunction SetXPickBrushTrackPopupMenu(TrackPopupMenuFunction function) {
    const TrackPopupMenuFunction previous = s_trackPopupMenu;
    s_trackPopupMenu = function;
    return previous;
}

bool RegisterXPickBrushControlClass(HINSTANCE) { return s_registration.Register(); }
void UnregisterXPickBrushControlClass(HINSTANCE) { s_registration.Unregister(); }

LRESULT CALLBACK XPickBrushControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window answers 0, and any exception thrown while handling becomes 0, so none leaves
    // the window procedure.
    if (!window)
        return 0;
    try {
        return BoxMessage(window, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}
