// Fills the description of a colour panel ("XPickBrushControl"): palette buttons, palette grid, foreground
// and background swatches, the screen and inverse colour swatches, separators, the colour editor with its
// seven slider rows, and the panel's pop-up menu. The swatch and grid builders it uses are the control
// library's own (controls/ColorBoxBuilders.h).
#pragma once

#include "controls/ColorBoxBuilders.h"
#include "controls/ToolBoxRecords.h"
#include "controls/XSliderControl.h"

// The colour editor's rectangles in the editor's client area.
class CColorSlidersLayout {
  public:
    CColorSlidersLayout();

    RECT m_box;
    RECT m_opacityRow;
    RECT m_redRow;
    RECT m_greenRow;
    RECT m_blueRow;
    RECT m_hueRow;
    RECT m_saturationRow;
    RECT m_brightnessRow;
    RECT m_modeButton;
    RECT m_modeCombo;
    RECT m_htmlLabel;
    RECT m_hashLabel;
    RECT m_htmlValue;
    int32_t m_reserved1;
    int32_t m_reserved2;
    BYTE m_opacity;
    COLORREF m_firstColor;
    COLORREF m_secondColor;
    BYTE m_flag;
};

// Each does nothing for a null argument.
void BuildPickBrushPanel(CXPickBrushItem* panel, const CColorBoxParams* params);
void BuildPaletteMenu(CContainerItem* group, const void* marker);
void BuildColorSlidersPanel(CPickClrSliderItem* editor, const CColorSlidersLayout* layout);
void BuildSliderItem(CContainerItem* row, const CSliderLayout* layout);
// Appends one attribute {id, text} per entry of the menu table, in order; the table is left as it was.
void CopyMenuTable(CControlItem* item, const CByteBuffer* table);
