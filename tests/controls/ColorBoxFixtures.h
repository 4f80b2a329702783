// A colour box description made from the default tool-box record, as the editor's builder lays it out.
#pragma once

#include "tests/controls/ColorEditorFixtures.h"

#include "controls/ColorBoxBuilders.h"
#include "controls/ToolBoxRecords.h"
#include "controls/XPickBrushControl.h"

namespace fixtures {

// Builds a brush item from the address of `brush`, adds it under `parent` with the given id and
// rectangle through AddChild, and uses `name` as its tooltip; the tooltip is empty when no name is
// passed.
inline CXBrushItem* SwatchIn(CContainerItem& parent, int id, const RECT& rect, const CBrushSpec& brush,
                             const char* name = "") {
    auto* swatch = AddChild(parent, new CXBrushItem(&brush), id, rect);
    swatch->m_tooltipText = name;
    return swatch;
}

// Sets the box's id to 303 and its rectangle, then appends its children in this order: command
// row, palette grid, main swatches, screen swatches, colour editor. The menu entries go last, as
// attributes.
inline void FillColorBox(CXPickBrushItem& box, const CColorBoxParams& params) {
    box.m_childId = 303;
    box.SetRect(&params.m_box);
    // A brush is copied only when both the parameters and the box have one; otherwise the box
    // keeps the brush it already had.
    if (params.m_screenBrush && box.m_screenBrush)
        box.m_screenBrush->SetLogBrush(params.m_screenBrush);
    if (params.m_inverseBrush && box.m_inverseBrush)
        box.m_inverseBrush->SetLogBrush(params.m_inverseBrush);

    auto* commands = AddChild(box, new CContainerItem, kColorBoxCommandRowId, params.m_commandRow);
    for (int id = kCmdLoadPalette; id <= kCmdPaletteOptions; ++id) {
        // Buttons are 22 pixels wide at a 24-pixel pitch, so the third command gets {48, 0, 70,
        // 22}.
        const int left = (id - kCmdLoadPalette) * 24;
        AddChild(*commands, new CXButtonItem, id, {left, 0, left + 22, 22});
    }

    CPaletteGridLayout grid;
    grid.m_rect = params.m_paletteGrid;
    // The grid gets a new brush for each of the box's swatches, made from the swatches the box
    // holds at this moment.
    for (const CBrushSpec* brush : box.m_swatches)
        grid.m_brushes.push_back(new CBrushSpec(brush));
    auto* gridItem = AddChild(box, new CContainerItem, kColorBoxGridId, params.m_paletteGrid);
    BuildPaletteGridPanel(gridItem, &grid);

    auto* swatches = AddChild(box, new CContainerItem, kColorBoxSwatchesId, params.m_swatchContainer);
    SwatchIn(*swatches, kColorBoxBackId, params.m_backSwatch, CBrushSpec(RGB(255, 255, 255), BS_SOLID, 0),
             "Background Color");
    SwatchIn(*swatches, kColorBoxForeId, params.m_foreSwatch, CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0),
             "Foreground Color");

    auto* screens = AddChild(box, new CContainerItem, kColorBoxScreenSwatchesId, params.m_screenSwatchContainer);
    CBrushSpec screen(box.m_screenBrush);
    // Both copies are made after the brushes were set above, so they carry the parameters'
    // brushes; the screen copy gets kind 1 and the inverse copy gets kind 2.
    screen.m_kind = 1;
    SwatchIn(*screens, kColorBoxScreenId, params.m_screenSwatch, screen);
    CBrushSpec inverse(box.m_inverseBrush);
    inverse.m_kind = 2;
    SwatchIn(*screens, kColorBoxInverseId, params.m_inverseSwatch, inverse);

    auto* editor = AddChild(box, new CPickClrSliderItem, kColorBoxEditorId, params.m_colorEditor);
    // Colour model 0, in the same rectangle the editor was just placed at.
    FillColorEditor(*editor, 0, params.m_colorEditor);

    // An existing list is kept and the entries are appended to it, so filling the same box twice
    // lists each menu entry twice.
    if (!box.m_attributes)
        box.m_attributes = new AttributeList;
    const ColorBoxMenuEntry* entries = params.MenuEntries();
    for (size_t i = 0; i < params.MenuEntryCount(); ++i) {
        auto* attribute = new CItemAttribute;
        attribute->m_value = entries[i].id;
        attribute->m_text = entries[i].text;
        box.m_attributes->push_back(attribute);
    }
}

} // namespace fixtures
