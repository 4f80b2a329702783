// Builders of the colour box's swatches and palette grid. The colour box calls them while it runs (re-dressing
// a swatch for the kind of its brush, rebuilding the grid, adding swatches), and the editor's colour-panel
// builder calls them to make the box's description.
#pragma once

#include "controls/ControlItems.h"

// Where a swatch goes and what it stands for (0 plain colour, 1 screen colour, 2 inverse colour).
class CColorSwatchLayout {
  public:
    CColorSwatchLayout() : m_itemRect{0, 0, 0, 0}, m_markRect{0, 0, 0, 0}, m_kind(0) {}

    RECT m_itemRect; // empty: the swatch stays where it is
    RECT m_markRect;
    int32_t m_kind;
};

// Re-dresses a swatch description in place for the layout's kind; nothing for a null argument.
void BuildColorSwatchItem(CXBrushItem* item, const CColorSwatchLayout* layout);

class CPaletteCellLayout {
  public:
    CPaletteCellLayout() : m_childId(0), m_borderWidth(0), m_cellSize{12, 12}, m_swatchSize{11, 11} {}

    int32_t m_childId;
    int32_t m_borderWidth;
    SIZE m_cellSize;
    SIZE m_swatchSize;
};

// One palette cell; nothing for a null argument.
void BuildPaletteGridItem(CXBrushItem* item, const CPaletteCellLayout* layout);

// The brushes are copies the layout owns: the grid's cells copy them again.
class CPaletteGridLayout {
  public:
    CPaletteGridLayout() : m_rect{0, 0, 103, 51} {}
    ~CPaletteGridLayout();
    CPaletteGridLayout(const CPaletteGridLayout&) = delete;
    CPaletteGridLayout& operator=(const CPaletteGridLayout&) = delete;

    BrushSpecList m_brushes; // owned
    RECT m_rect;
};

// Makes the description the palette grid (child 78) with one cell per brush of the layout; nothing for a
// null argument.
void BuildPaletteGridPanel(CContainerItem* item, const CPaletteGridLayout* layout);
