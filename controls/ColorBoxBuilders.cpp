#include "controls/ColorBoxBuilders.h"

#include <new>

namespace {

constexpr int kScreenPicture = 250;
constexpr int kInversePicture = 249;
constexpr int kPaletteCellCursor = 292;
constexpr COLORREF kGridBorder = RGB(0x78, 0x78, 0x78);

// A plain background of the button face.
void SetPlainBackground(CControlItem* item) {
    CBrushSpec face(CachedButtonFace(), BS_SOLID, 0);
    item->SetBrushList({&face});
}

} // namespace

void BuildColorSwatchItem(CXBrushItem* item, const CColorSwatchLayout* layout) {
    if (!item || !layout)
        return;
    item->m_borderWidth = 1;
    if (!IsRectEmpty(&layout->m_itemRect))
        item->SetRect(&layout->m_itemRect);
    if (item->m_swatchBrush)
        item->m_swatchBrush->m_kind = layout->m_kind;
    CBorderPens pens;
    item->SetBorderPensList({&pens});
    if (layout->m_kind == 1 || layout->m_kind == 2) {
        CBrushSpec picture;
        picture.Free();
        const CEditorApp* app = GetEditorApp();
        if (app)
            picture.SetSharedBitmap(app->GetSharedBitmap(layout->m_kind == 1 ? kScreenPicture : kInversePicture));
        picture.m_fallbackColor = layout->m_kind == 1 ? RGB(255, 255, 255) : RGB(0, 0, 0);
        item->SetBrushList({&picture});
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
    SetPlainBackground(item);
    item->m_childId = layout->m_childId;
    item->m_borderWidth = layout->m_borderWidth;
    item->SetCellSize(&layout->m_cellSize);
    item->SetSwatchSize(&layout->m_swatchSize);
}

CPaletteGridLayout::~CPaletteGridLayout() {
    for (CBrushSpec* brush : m_brushes)
        delete brush;
}

void BuildPaletteGridPanel(CContainerItem* item, const CPaletteGridLayout* layout) {
    if (!item || !layout)
        return;
    item->m_childId = 78;
    item->m_separateVScroll = 1;
    CBorderPens pens(kGridBorder);
    item->SetBorderPensList({&pens});
    SetPlainBackground(item);
    item->SetRect(&layout->m_rect);
    if (item->m_margins)
        *item->m_margins = RECT{0, 1, 0, 0};
    if (item->m_spacing)
        *item->m_spacing = SIZE{0, 0};
    item->m_vertAlign = 0;
    item->m_vPageStep = 8;
    item->DeleteChildren();
    const HCURSOR cursor = LoadCursorA(GetResourceModule(), MAKEINTRESOURCEA(kPaletteCellCursor));
    const CPaletteCellLayout cell;
    for (const CBrushSpec* brush : layout->m_brushes) {
        if (!brush)
            continue;
        CXBrushItem* swatch = new (std::nothrow) CXBrushItem(brush);
        CChildItemEntry* entry = swatch ? new (std::nothrow) CChildItemEntry : nullptr;
        if (!entry) {
            delete swatch;
            continue;
        }
        if (swatch->m_swatchBrush)
            swatch->m_swatchBrush->m_kind = 0;
        swatch->m_cursor = cursor;
        BuildPaletteGridItem(swatch, &cell);
        entry->m_item = swatch;
        item->m_children.push_back(entry);
    }
}
