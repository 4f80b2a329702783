// Fills the description of a drawing-tools panel ("XDrawToolsControl"): the grid of tool buttons and the
// option groups. Every button's value is the code the canvas understands, so these catalogues are the
// vocabulary the panel and the canvas share.
#pragma once

#include "controls/ControlItems.h"
#include "controls/ToolBoxRecords.h"

// One button of a catalogue.
struct DrawToolsButtonSpec {
    int32_t id;
    int32_t value;
    int32_t bitmap;
    const char* tooltip;
};

// The catalogues in panel order; `count` gets the number of rows.
const DrawToolsButtonSpec* ToolButtonCatalogue(size_t* count);
const DrawToolsButtonSpec* BrushShapeCatalogue(size_t* count);
const DrawToolsButtonSpec* TransparencyCatalogue(size_t* count);
const DrawToolsButtonSpec* LineWidthCatalogue(size_t* count);
const DrawToolsButtonSpec* RectangleStyleCatalogue(size_t* count);
const DrawToolsButtonSpec* EllipseStyleCatalogue(size_t* count);
const DrawToolsButtonSpec* RoundRectStyleCatalogue(size_t* count);

// Each replaces the group's children by the buttons of its catalogue, placed by `cellSize`; nothing for a
// null argument. The tool buttons are always 22 x 22 cells and centred both ways.
void BuildToolButtons(CContainerItem* group, const SIZE* cellSize);
void BuildBrushShapeButtons(CContainerItem* group, const SIZE* cellSize);
void BuildTransparencyButtons(CContainerItem* group, const SIZE* cellSize);
void BuildLineWidthButtons(CContainerItem* group, const SIZE* cellSize);
void BuildRectangleStyleButtons(CContainerItem* group, const SIZE* cellSize);
void BuildEllipseStyleButtons(CContainerItem* group, const SIZE* cellSize);
void BuildRoundRectStyleButtons(CContainerItem* group, const SIZE* cellSize);

// A separator picture with child id `id` at `rect`: the application's shared pattern brush `patternId` fills it
// whole, with no border. Null when it cannot be allocated.
CXBrushItem* NewPatternPicture(int id, const RECT& rect, int patternId);

// The whole panel (child id 302) from the nine rectangles; nothing for a null argument.
void BuildDrawToolsPanel(CContainerItem* panel, const CDrawToolsBoxLayout* layout);

// A child entry owning `item` appended to `parent`; false (and the item deleted) when the entry cannot be
// allocated or the item is null.
bool AppendChildItem(CContainerItem* parent, CControlItem* item);
