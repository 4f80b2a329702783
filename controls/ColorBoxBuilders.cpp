/*
 * Dresses the colour box's control descriptions. A swatch gets a border pen, a background and a
 * swatch area chosen by its kind. A palette cell gets a plain background and fixed sizes. The
 * palette grid panel is emptied and refilled with one brush child per layout brush. Each builder
 * frees the item's existing state lists before it sets new ones.
 */
#include "controls/ColorBoxBuilders.h"

#include "controls/ControlServices.h"
#include "image/AppServices.h"
#include "resources/ResourceIds.h"

#include <new>

namespace {

constexpr COLORREF kSwatchBorder = RGB(0x7A, 0x8A, 0xB7);
constexpr COLORREF kGridBorder = RGB(0x78, 0x78, 0x78);

// A single border pen list of one colour.
void SetBorderColor(CControlItem* item, COLORREF color) {
    CBorderPens pens(color);
    item->SetBorderPensList({&pens});
}

// A plain background of the button face.
void SetPlainBackground(CControlItem* item) {
    CBrushSpec face(CachedButtonFace(), BS_SOLID, 0);
    item->SetBrushList({&face});
}

// A background picture of the application's shared bitmap `id`, `key` where the bitmap is missing.
void SetPictureBackground(CControlItem* item, int id, COLORREF key) {
    CBrushSpec picture;
    picture.SetSharedBitmap(ControlServices().SharedBitmap(id));
    picture.m_fallbackColor = key;
    item->SetBrushList({&picture});
}

} // namespace

// Kinds 1 and 2 get picture backgrounds, with white or black as the colour used when the bitmap is
// missing, and a fixed swatch rect from (8, 8) to (17, 14). Any other kind gets the plain face and
// a 20x20 swatch.
void BuildColorSwatchItem(CXBrushItem* item, const CColorSwatchLayout* layout) {
    if (!item || !layout)
        return;
    item->m_borderWidth = 1;
    item->m_swatchBorderWidth = 0;
    if (!IsRectEmpty(&layout->m_itemRect))
        item->SetRect(&layout->m_itemRect);
    if (item->m_swatchBrush)
        item->m_swatchBrush->m_kind = layout->m_kind;
    // The old pen and brush lists are released before the new ones are set.
    item->FreeStateLists(0);
    SetBorderColor(item, kSwatchBorder);
    if (layout->m_kind == 1 || layout->m_kind == 2) {
        if (layout->m_kind == 1)
            SetPictureBackground(item, IDB_SCREEN_COLOR_BACK, RGB(255, 255, 255));
        else
            SetPictureBackground(item, IDB_INVERSE_COLOR_BACK, RGB(0, 0, 0));
        const RECT swatch{8, 8, 17, 14};
        item->SetSwatchRect(&swatch);
    } else {
        SetPlainBackground(item);
        const SIZE swatch{20, 20};
        item->SetSwatchSize(&swatch);
    }
}

void BuildPaletteGridItem(CXBrushItem* item, const CPaletteCellLayout* layout) {
    if (!item || !layout)
        return;
    item->FreeStateLists(0);
    SetPlainBackground(item);
    item->m_childId = layout->m_childId;
    // The layout's border width is narrowed to a byte.
    item->m_borderWidth = static_cast<BYTE>(layout->m_borderWidth);
    item->SetCellSize(&layout->m_cellSize);
    item->SetSwatchSize(&layout->m_swatchSize);
}

// The layout owns its brushes, so it deletes each one.
CPaletteGridLayout::~CPaletteGridLayout() {
    for (CBrushSpec* brush : m_brushes)
        delete brush;
}

void BuildPaletteGridPanel(CContainerItem* item, const CPaletteGridLayout* layout) {
    if (!item || !layout)
        return;
    // The grid is child 78, has a separate vertical bar and scrolls 8 units a page. Its margins
    // leave one pixel at the top, and its cells are packed with no spacing.
    item->m_childId = 78;
    item->m_separateVScroll = 1;
    item->FreeStateLists(0);
    item->DeleteChildren();
    SetBorderColor(item, kGridBorder);
    SetPlainBackground(item);
    item->SetRect(&layout->m_rect);
    item->m_vertAlign = 0;
    item->m_vPageStep = 8;
    if (item->m_margins)
        *item->m_margins = RECT{0, 1, 0, 0};
    if (item->m_spacing)
        *item->m_spacing = SIZE{0, 0};
    // A missing cursor leaves the cells with the arrow.
    const HCURSOR cursor = LoadCursorA(GetResourceModule(), MAKEINTRESOURCEA(IDC_PALETTE_CELL));
    // Default cell layout: child ID 0, no border, a 12x12 cell and an 11x11 swatch.
    const CPaletteCellLayout cell;
    for (const CBrushSpec* brush : layout->m_brushes) {
        if (!brush)
            continue;
        // If either allocation fails, the brush gets no cell and a swatch already made is freed,
        // so the grid may end up with fewer cells than brushes.
        CXBrushItem* swatch = new (std::nothrow) CXBrushItem(brush);
        CChildItemEntry* entry = swatch ? new (std::nothrow) CChildItemEntry : nullptr;
        if (!entry) {
            delete swatch;
            continue;
        }
        // Every cell shows a plain colour, whatever kind the source brush had.
        if (swatch->m_swatchBrush)
            swatch->m_swatchBrush->m_kind = 0;
        BuildPaletteGridItem(swatch, &cell);
        if (cursor)
            swatch->m_cursor = cursor;
        entry->m_item = swatch;
        item->m_children.push_back(entry);
    }
}
