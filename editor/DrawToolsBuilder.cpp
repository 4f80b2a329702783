/*
 * Builds the drawing-tools panel description from seven constant button tables. Catalogue hands a
 * table and its row count to callers. FillGroup turns a table into button items inside a group,
 * and AppendGroup creates a positioned group container and lets one of the Build*Buttons functions
 * fill it. BuildDrawToolsPanel clears the panel and appends the tool grid, a separator picture and
 * six option groups. AppendChildItem is the one place where items change owner: once it is called,
 * either the parent holds the item or the item has already been deleted.
 */
#include "editor/DrawToolsBuilder.h"

#include "controls/ControlServices.h"
#include "resources/ResourceIds.h"

#include <new>

namespace {

// As a COLORREF this is 0xB78A7A, the same value as the canvas layout's default border colour in
// EditImageBuilder.cpp. It is also the fallback colour of separator pictures.
constexpr COLORREF kPanelBorder = RGB(0x7A, 0x8A, 0xB7);
// Mask colour for every button table except the transparency one.
constexpr COLORREF kRedMask = RGB(255, 0, 0);
// Mask colour used only for the two transparency buttons.
constexpr COLORREF kNavyMask = RGB(0, 0, 0x80);

// Ids are not in tool order: the grid reads left to right in this order.
const DrawToolsButtonSpec kTools[] = {
    {100, 1, IDB_TOOL_SELECTION, "Selection"},
    {101, 2, IDB_TOOL_ERASER, "Eraser"},
    {102, 3, IDB_TOOL_COLORREPLACER, "Color Replacer"},
    {103, 4, IDB_TOOL_PICKCOLOR, "Pick Color"},
    {104, 6, IDB_TOOL_PENCIL, "Pencil"},
    {105, 7, IDB_TOOL_BRUSH, "Brush"},
    {107, 8, IDB_TOOL_TEXT, "Text"},
    {108, 5, IDB_TOOL_FILL, "Fill"},
    {106, 9, IDB_TOOL_LINE, "Line"},
    {109, 10, IDB_TOOL_RECTANGLE, "Rectangle"},
    {111, 11, IDB_TOOL_ROUNDRECT, "Round Rectangle"},
    {110, 12, IDB_TOOL_ELLIPSE, "Ellipse"},
    {112, 13, IDB_TOOL_FLIPVERT, "Flip Vertical"},
    {113, 14, IDB_TOOL_FLIPHORZ, "Flip Horizontal"},
    {114, 15, IDB_TOOL_ROTATE, "Rotate"},
    {115, 0, IDB_TOOL_INVERT, "Invert"},
};

// Sixteen rows whose values run 0 to 15 in row order: four sizes of each of four shapes.
const DrawToolsButtonSpec kBrushShapes[] = {
    {150, 0, IDB_BRUSH_SQUARE1, "Square (small)"},        {151, 1, IDB_BRUSH_SQUARE2, "Square (medium)"},
    {152, 2, IDB_BRUSH_SQUARE3, "Square (large)"},        {153, 3, IDB_BRUSH_SQUARE4, "Square (extra large)"},
    {154, 4, IDB_BRUSH_CIRCLE1, "Circle (small)"},        {155, 5, IDB_BRUSH_CIRCLE2, "Circle (medium)"},
    {156, 6, IDB_BRUSH_CIRCLE3, "Circle (large)"},        {157, 7, IDB_BRUSH_CIRCLE4, "Circle (extra large)"},
    {158, 8, IDB_BRUSH_BACKSLASH1, "Back Slash(small)"},  {159, 9, IDB_BRUSH_BACKSLASH2, "Back Slash(medium)"},
    {160, 10, IDB_BRUSH_BACKSLASH3, "Back Slash(large)"}, {161, 11, IDB_BRUSH_BACKSLASH4, "Back Slash(extra large)"},
    {162, 12, IDB_BRUSH_SLASH1, "Forward Slash(small)"},  {163, 13, IDB_BRUSH_SLASH2, "Forward Slash(medium)"},
    {164, 14, IDB_BRUSH_SLASH3, "Forward Slash(large)"},  {165, 15, IDB_BRUSH_SLASH4, "Forward Slash(extra large)"},
};

// The only table that FillGroup is given with kNavyMask.
const DrawToolsButtonSpec kTransparency[] = {
    {170, 1, IDB_MODE_TRANSPARENT, "Transparent"},
    {171, 2, IDB_MODE_OPAQUE, "Opaque"},
};

// The bitmaps of widths 2 and 4 come after those of 1, 3 and 5.
const DrawToolsButtonSpec kLineWidths[] = {
    {180, 1, IDB_LINE_WIDTH1, "1 pixel"}, {181, 2, IDB_LINE_WIDTH2, "2 pixel"}, {182, 3, IDB_LINE_WIDTH3, "3 pixel"},
    {183, 4, IDB_LINE_WIDTH4, "4 pixel"}, {184, 5, IDB_LINE_WIDTH5, "5 pixel"},
};

// The three style tables share the values 0 to 4 in the same order, so one style code picks the
// same variant for rectangles, ellipses and round rectangles.
const DrawToolsButtonSpec kRectangleStyles[] = {
    {185, 0, IDB_RECT_CONTOUR, "Rectangle Contour"},    {186, 1, IDB_RECT_OUTLINED, "Outlined Rectangle"},
    {187, 2, IDB_RECT_FILLED, "Filled Rectangle"},      {188, 3, IDB_RECT_GRADIENT_H, "Gradient Horizontal"},
    {189, 4, IDB_RECT_GRADIENT_V, "Gradient Vertical"},
};

const DrawToolsButtonSpec kEllipseStyles[] = {
    {195, 0, IDB_ELLIPSE_CONTOUR, "Ellipse Contour"},      {196, 1, IDB_ELLIPSE_OUTLINED, "Outlined Ellipse"},
    {197, 2, IDB_ELLIPSE_FILLED, "Filled Ellipse"},        {198, 3, IDB_ELLIPSE_GRADIENT_H, "Gradient Horizontal"},
    {199, 4, IDB_ELLIPSE_GRADIENT_V, "Gradient Vertical"},
};

const DrawToolsButtonSpec kRoundRectStyles[] = {
    {205, 0, IDB_ROUNDRECT_CONTOUR, "Round Rectangle Contour"},
    {206, 1, IDB_ROUNDRECT_OUTLINED, "Outlined Round Rectangle"},
    {207, 2, IDB_ROUNDRECT_FILLED, "Filled Round Rectangle"},
    {208, 3, IDB_ROUNDRECT_GRADIENT_H, "Gradient Horizontal"},
    {209, 4, IDB_ROUNDRECT_GRADIENT_V, "Gradient Vertical"},
};

// The count comes from the array bound at compile time, so kTools yields 16 and kTransparency
// yields 2. A null count is allowed, and then only the pointer is returned.
template <size_t N> const DrawToolsButtonSpec* Catalogue(const DrawToolsButtonSpec (&rows)[N], size_t* count) {
    if (count)
        *count = N;
    return rows;
}

template <size_t N>
void FillGroup(CContainerItem* group, const SIZE* cellSize, const DrawToolsButtonSpec (&rows)[N], COLORREF mask) {
    if (!group || !cellSize)
        return;
    // Old buttons are removed first, so calling a builder twice on the same group leaves one set
    // of buttons rather than two.
    group->DeleteChildren();
    for (const DrawToolsButtonSpec& row : rows) {
        // A failed allocation drops only that button and the rest of the table is still added, so
        // a group can end up with fewer cells than its table has rows.
        CXButtonItem* button = new (std::nothrow) CXButtonItem(1);
        if (!button)
            continue;
        button->m_childId = row.id;
        button->m_value = row.value;
        button->m_imageBitmap = static_cast<uint32_t>(row.bitmap);
        // Each button takes one image from its bitmap; the mask colour is chosen per table by the
        // Build*Buttons caller.
        button->m_imageCount = 1;
        button->m_maskColor = mask;
        button->m_tooltipText = row.tooltip;
        button->SetCellSize(cellSize);
        // Ownership passes here; if no entry can be allocated, AppendChildItem deletes the button.
        AppendChildItem(group, button);
    }
}

// A group container of the panel at `rect`, filled by `build`.
void AppendGroup(CContainerItem* panel, int id, const RECT& rect, void (*build)(CContainerItem*, const SIZE*),
                 SIZE cell, const SIZE* spacing = nullptr) {
    // If the container itself cannot be allocated, the whole group is skipped and the panel simply
    // lacks it.
    CContainerItem* group = new (std::nothrow) CContainerItem;
    if (!group)
        return;
    group->m_childId = id;
    group->SetRect(&rect);
    // The spacing is written into the group's existing spacing record, and only when the group has
    // one. Without a caller's spacing, the group keeps its default.
    if (spacing && group->m_spacing)
        *group->m_spacing = *spacing;
    // The group is filled before it is attached, so a failed attach deletes a complete group
    // together with its buttons.
    build(group, &cell);
    AppendChildItem(panel, group);
}

} // namespace

bool AppendChildItem(CContainerItem* parent, CControlItem* item) {
    if (!item)
        return false;
    // A null parent is treated like an allocation failure: no entry is made and the item is
    // deleted. The caller must not use `item` after a false return.
    CChildItemEntry* entry = parent ? new (std::nothrow) CChildItemEntry : nullptr;
    if (!entry) {
        delete item;
        return false;
    }
    entry->m_item = item;
    // The entry goes into the list, not the item; the parent reaches the item through
    // entry->m_item.
    parent->m_children.push_back(entry);
    return true;
}

const DrawToolsButtonSpec* ToolButtonCatalogue(size_t* count) { return Catalogue(kTools, count); }
const DrawToolsButtonSpec* BrushShapeCatalogue(size_t* count) { return Catalogue(kBrushShapes, count); }
const DrawToolsButtonSpec* TransparencyCatalogue(size_t* count) { return Catalogue(kTransparency, count); }
const DrawToolsButtonSpec* LineWidthCatalogue(size_t* count) { return Catalogue(kLineWidths, count); }
const DrawToolsButtonSpec* RectangleStyleCatalogue(size_t* count) { return Catalogue(kRectangleStyles, count); }
const DrawToolsButtonSpec* EllipseStyleCatalogue(size_t* count) { return Catalogue(kEllipseStyles, count); }
const DrawToolsButtonSpec* RoundRectStyleCatalogue(size_t* count) { return Catalogue(kRoundRectStyles, count); }

void BuildToolButtons(CContainerItem* group, const SIZE* cellSize) {
    if (!group || !cellSize)
        return;
    // The caller's cellSize only has to be non-null. The cell actually used is fixed at 22 x 22,
    // which is also the size BuildDrawToolsPanel passes.
    const SIZE cell{22, 22};
    FillGroup(group, &cell, kTools, kRedMask);
    group->m_vertAlign = 2;
    group->m_horzAlign = 2;
}

void BuildBrushShapeButtons(CContainerItem* group, const SIZE* cellSize) {
    FillGroup(group, cellSize, kBrushShapes, kRedMask);
}
void BuildTransparencyButtons(CContainerItem* group, const SIZE* cellSize) {
    FillGroup(group, cellSize, kTransparency, kNavyMask);
}
void BuildLineWidthButtons(CContainerItem* group, const SIZE* cellSize) {
    FillGroup(group, cellSize, kLineWidths, kRedMask);
}
void BuildRectangleStyleButtons(CContainerItem* group, const SIZE* cellSize) {
    FillGroup(group, cellSize, kRectangleStyles, kRedMask);
}
void BuildEllipseStyleButtons(CContainerItem* group, const SIZE* cellSize) {
    FillGroup(group, cellSize, kEllipseStyles, kRedMask);
}
void BuildRoundRectStyleButtons(CContainerItem* group, const SIZE* cellSize) {
    FillGroup(group, cellSize, kRoundRectStyles, kRedMask);
}

CXBrushItem* NewPatternPicture(int id, const RECT& rect, int patternId) {
    CXBrushItem* picture = new (std::nothrow) CXBrushItem;
    if (!picture)
        return nullptr;
    picture->m_childId = id;
    picture->SetRect(&rect);
    picture->m_borderWidth = 0;
    picture->m_swatchBorderWidth = 0;
    // The swatch covers the whole picture in the picture's own coordinates: a rect of {4, 60, 104,
    // 62} gives a swatch of {0, 0, 100, 2}.
    const RECT swatch{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    picture->SetSwatchRect(&swatch);
    // When there is no swatch brush, the picture is still returned, only without the pattern.
    if (CBrushSpec* brush = picture->m_swatchBrush) {
        brush->SetSharedBrush(ControlServices().SharedBrush(patternId));
        brush->m_fallbackColor = kPanelBorder;
    }
    return picture;
}

void BuildDrawToolsPanel(CContainerItem* panel, const CDrawToolsBoxLayout* layout) {
    if (!panel || !layout)
        return;
    panel->m_childId = 302;
    panel->SetRect(&layout->m_box);
    // State lists and children are cleared first, so rebuilding an already filled panel starts
    // from nothing.
    panel->FreeStateLists(1);
    panel->DeleteChildren();
    // `border` lives only until this function returns, so the panel must not keep its address.
    CBorderPens border(kPanelBorder);
    panel->SetBorderPensList({&border});

    // Group ids 50 to 56 identify the children. They are appended in panel order, not id order, so
    // the line-width group (53) comes last.
    AppendGroup(panel, 50, layout->m_toolGroup, BuildToolButtons, SIZE{22, 22});

    // A separator that cannot be allocated is left out, and the panel is built without it.
    if (CXBrushItem* separator = NewPatternPicture(0, layout->m_separator, IDB_PATTERN_SEPARATOR_H))
        AppendChildItem(panel, separator);

    AppendGroup(panel, 51, layout->m_brushShapeGroup, BuildBrushShapeButtons, SIZE{22, 11});
    // Cell sizes differ per group: 22 x 11 for brush shapes, 40 x 27 for the two mode buttons, and
    // 16 x 15 for each shape-style group.
    AppendGroup(panel, 52, layout->m_backgroundModeGroup, BuildTransparencyButtons, SIZE{40, 27});
    AppendGroup(panel, 54, layout->m_rectStyleGroup, BuildRectangleStyleButtons, SIZE{16, 15});
    AppendGroup(panel, 55, layout->m_ellipseStyleGroup, BuildEllipseStyleButtons, SIZE{16, 15});
    AppendGroup(panel, 56, layout->m_roundRectStyleGroup, BuildRoundRectStyleButtons, SIZE{16, 15});
    // Only the line-width group gets explicit spacing: one pixel each way between its 88 x 10
    // cells.
    const SIZE lineSpacing{1, 1};
    AppendGroup(panel, 53, layout->m_lineWidthGroup, BuildLineWidthButtons, SIZE{88, 10}, &lineSpacing);
}
