// The editor's panel builders: the description trees they make (type codes, ids, places, looks), the button
// catalogues of the drawing tools, the colour panel with its editor and menu, the thumbnail strip and its
// cell, format captions, and the whole editor from its creation record; copies of built trees leak nothing.
#include "controls/XThumbnailsControl.h"
#include "editor/ColorPanelBuilder.h"
#include "editor/DrawToolsBuilder.h"
#include "editor/EditImageBuilder.h"
#include "editor/ThumbnailsBuilder.h"

#include "tests/codec/CodecAllocHook.h"
#include "tests/controls/TestControlServices.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

// Found by argument lookup: RECT lives in the global namespace.
inline bool operator==(const RECT& a, const RECT& b) { return std::memcmp(&a, &b, sizeof(RECT)) == 0; }
// Lets gtest print a RECT as {left, top, right, bottom} when a rectangle comparison fails; like
// the equality above, it lives in the global namespace so lookup finds it for RECT.
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

// The frame colour the tests expect on panel borders, separators and swatch frames, kept in one
// place instead of spelling out its channels in each check.
constexpr COLORREF kFrame = RGB(0x7A, 0x8A, 0xB7); // 0xB78A7A

// Every block a test allocates is freed by the time the fixture ends, and none is overrun.
class BuilderTest : public ::testing::Test {
  protected:
    // Snapshots the hook's counters before the test body runs, so blocks that were already live
    // are not charged to the test.
    void SetUp() override {
        m_live = alloc_hook::GetState().live;
        m_corruptions = alloc_hook::GetState().corruptions;
    }
    // A difference means the test's own blocks outlived it or a block's guard was overwritten;
    // both are EXPECTs, so each mismatch is reported and neither stops the other check.
    void TearDown() override {
        EXPECT_EQ(alloc_hook::GetState().live, m_live) << "blocks leaked";
        EXPECT_EQ(alloc_hook::GetState().corruptions, m_corruptions);
    }

  private:
    // Live block count taken at SetUp; the matching corruption count below works the same way.
    long m_live = 0;
    long m_corruptions = 0;
};

// Gives the item of the i-th child entry, or null for a null container or an index past the end,
// so a test can ASSERT on null instead of reading out of range.
CControlItem* ChildAt(const CContainerItem* container, size_t i) {
    return container && i < container->m_children.size() ? container->m_children[i]->m_item : nullptr;
}
// Uses dynamic_cast, so the result is null when the child has another item class; the tests rely
// on that to check a child's class.
template <class Item> Item* ChildAs(const CContainerItem* container, size_t i) {
    return dynamic_cast<Item*>(ChildAt(container, i));
}
// Returns {-1, -1, -1, -1} when the item or its rectangle is missing, a value none of the expected
// rectangles holds, so absence fails a comparison instead of dereferencing null.
RECT RectOf(const CControlItem* item) { return item && item->GetRect() ? *item->GetRect() : RECT{-1, -1, -1, -1}; }
// Same idea for cells: {-1, -1} when the item or its cell size is missing.
SIZE CellOf(const CControlItem* item) { return item && item->GetCellSize() ? *item->GetCellSize() : SIZE{-1, -1}; }
// Collects m_childId of each direct child in order; it does not descend and expects a non-null
// container.
std::vector<int> ChildIds(const CContainerItem* container) {
    std::vector<int> ids;
    for (const CChildItemEntry* entry : container->m_children)
        ids.push_back(entry->m_item->m_childId);
    return ids;
}
// Colour of the light pen of the first border pen, or CLR_INVALID when there are no pens, which no
// expected colour equals.
COLORREF PenColor(const CControlItem* item) {
    return item->m_borderPens.empty() ? CLR_INVALID : item->m_borderPens[0]->GetLightPen()->GetColor();
}
// Colour of the i-th brush, or CLR_INVALID past the end; the thumbnail test reads one brush per
// state index this way.
COLORREF BrushColor(const CControlItem* item, size_t i = 0) {
    return i < item->m_brushes.size() ? item->m_brushes[i]->GetColor() : CLR_INVALID;
}

// ---- Drawing tools

struct ButtonRow {
    // id is the button's child id, value its m_value, bitmap the resource id of its image.
    int id, value, bitmap;
    const char* tooltip;
};

// One entry per tool group: the group's child id, the cell size of each of its buttons and their
// mask colour; the groups are looked up by id, so this table's order need not match the panel's.
const struct GroupCase {
    int id;
    SIZE cell;
    COLORREF mask;
    // Buttons in child order: position i is checked against row i, which is why ids such as 107,
    // 108, 106 appear unsorted.
    std::vector<ButtonRow> rows;
} kGroups[] = {
    {50,
     {22, 22},
     RGB(255, 0, 0),
     {{100, 1, 138, "Selection"},
      {101, 2, 139, "Eraser"},
      {102, 3, 199, "Color Replacer"},
      {103, 4, 140, "Pick Color"},
      {104, 6, 141, "Pencil"},
      {105, 7, 142, "Brush"},
      {107, 8, 143, "Text"},
      {108, 5, 144, "Fill"},
      {106, 9, 145, "Line"},
      {109, 10, 146, "Rectangle"},
      {111, 11, 193, "Round Rectangle"},
      {110, 12, 148, "Ellipse"},
      {112, 13, 162, "Flip Vertical"},
      {113, 14, 163, "Flip Horizontal"},
      {114, 15, 164, "Rotate"},
      {115, 0, 237, "Invert"}}},
    {51,
     {22, 11},
     RGB(255, 0, 0),
     {{150, 0, 151, "Square (small)"},
      {151, 1, 152, "Square (medium)"},
      {152, 2, 153, "Square (large)"},
      {153, 3, 154, "Square (extra large)"},
      {154, 4, 155, "Circle (small)"},
      {155, 5, 156, "Circle (medium)"},
      {156, 6, 157, "Circle (large)"},
      {157, 7, 158, "Circle (extra large)"},
      {158, 8, 178, "Back Slash(small)"},
      {159, 9, 177, "Back Slash(medium)"},
      {160, 10, 176, "Back Slash(large)"},
      {161, 11, 175, "Back Slash(extra large)"},
      {162, 12, 182, "Forward Slash(small)"},
      {163, 13, 181, "Forward Slash(medium)"},
      {164, 14, 180, "Forward Slash(large)"},
      {165, 15, 179, "Forward Slash(extra large)"}}},
    {52, {40, 27}, RGB(0, 0, 0x80), {{170, 1, 173, "Transparent"}, {171, 2, 174, "Opaque"}}},
    {54,
     {16, 15},
     RGB(255, 0, 0),
     {{185, 0, 189, "Rectangle Contour"},
      {186, 1, 188, "Outlined Rectangle"},
      {187, 2, 147, "Filled Rectangle"},
      {188, 3, 169, "Gradient Horizontal"},
      {189, 4, 170, "Gradient Vertical"}}},
    {55,
     {16, 15},
     RGB(255, 0, 0),
     {{195, 0, 190, "Ellipse Contour"},
      {196, 1, 191, "Outlined Ellipse"},
      {197, 2, 192, "Filled Ellipse"},
      {198, 3, 171, "Gradient Horizontal"},
      {199, 4, 172, "Gradient Vertical"}}},
    {56,
     {16, 15},
     RGB(255, 0, 0),
     {{205, 0, 194, "Round Rectangle Contour"},
      {206, 1, 195, "Outlined Round Rectangle"},
      {207, 2, 196, "Filled Round Rectangle"},
      {208, 3, 197, "Gradient Horizontal"},
      {209, 4, 198, "Gradient Vertical"}}},
    {53,
     {88, 10},
     RGB(255, 0, 0),
     {{180, 1, 183, "1 pixel"},
      {181, 2, 186, "2 pixel"},
      {182, 3, 184, "3 pixel"},
      {183, 4, 187, "4 pixel"},
      {184, 5, 185, "5 pixel"}}},
};

// Checks the panel's own id, its 112 x 212 box and single frame pen, then every child's type, id
// and rectangle by position.
TEST_F(BuilderTest, DrawToolsPanelHoldsItsGroupsAndSeparatorInOrder) {
    CDrawToolsBoxLayout layout;
    CXDrawToolsItem panel;
    BuildDrawToolsPanel(&panel, &layout);
    EXPECT_EQ(302, panel.m_childId);
    EXPECT_EQ((RECT{0, 0, 112, 212}), RectOf(&panel));
    ASSERT_EQ(1u, panel.m_borderPens.size());
    EXPECT_EQ(kFrame, PenColor(&panel));

    // Expected children by position: the tool grid, a separator picture with id 0, then the option
    // groups; 51 and 52 share one rectangle and 54, 55 and 56 another, so those groups differ only
    // in id and order.
    const struct {
        int type, id;
        RECT rect;
    } children[] = {
        {CONTROL_CONTAINER, 50, {1, 1, 111, 110}},   {CONTROL_XBRUSH, 0, {4, 110, 108, 112}},
        {CONTROL_CONTAINER, 51, {2, 120, 110, 198}}, {CONTROL_CONTAINER, 52, {2, 120, 110, 198}},
        {CONTROL_CONTAINER, 54, {2, 120, 110, 136}}, {CONTROL_CONTAINER, 55, {2, 120, 110, 136}},
        {CONTROL_CONTAINER, 56, {2, 120, 110, 136}}, {CONTROL_CONTAINER, 53, {2, 136, 110, 210}},
    };
    // Asserting the count first keeps the loop from reading past the panel's children.
    ASSERT_EQ(std::size(children), panel.m_children.size());
    for (size_t i = 0; i < std::size(children); ++i) {
        const CControlItem* child = ChildAt(&panel, i);
        EXPECT_EQ(children[i].type, child->m_typeCode) << i;
        EXPECT_EQ(children[i].id, child->m_childId) << i;
        EXPECT_EQ(children[i].rect, RectOf(child)) << i;
    }
    // Child 1 is the separator: a borderless brush picture whose pattern rectangle {0, 0, 104, 2}
    // covers its whole 104 x 2 place (x 4 to 108, y 110 to 112), with the frame colour as fallback
    // colour.
    const auto* separator = ChildAs<CXBrushItem>(&panel, 1);
    ASSERT_NE(separator, nullptr);
    EXPECT_EQ(0, separator->m_borderWidth);
    EXPECT_EQ((RECT{0, 0, 104, 2}), *separator->GetSwatchRect());
    EXPECT_EQ(kFrame, separator->m_swatchBrush->m_fallbackColor);

    // The tool grid uses alignment value 2 on both axes; the width group at child 7 leaves one
    // pixel between cells on both axes.
    const auto* tools = ChildAs<CContainerItem>(&panel, 0);
    EXPECT_EQ(2, tools->m_vertAlign);
    EXPECT_EQ(2, tools->m_horzAlign);
    const auto* widths = ChildAs<CContainerItem>(&panel, 7);
    EXPECT_EQ(1, widths->m_spacing->cx);
    EXPECT_EQ(1, widths->m_spacing->cy);
}

// Looks each group up by id rather than position and checks every button against its catalogue
// row, including the group-wide cell and mask.
TEST_F(BuilderTest, EveryGroupHoldsItsCatalogueOfButtons) {
    CDrawToolsBoxLayout layout;
    CXDrawToolsItem panel;
    BuildDrawToolsPanel(&panel, &layout);
    for (const GroupCase& g : kGroups) {
        const auto* group = AsContainerItem(panel.FindChildById(g.id));
        ASSERT_NE(group, nullptr) << g.id;
        ASSERT_EQ(g.rows.size(), group->m_children.size()) << g.id;
        for (size_t i = 0; i < g.rows.size(); ++i) {
            const ButtonRow& row = g.rows[i];
            const auto* button = ChildAs<CXButtonItem>(group, i);
            ASSERT_NE(button, nullptr) << row.id;
            EXPECT_EQ(CONTROL_XBUTTON, button->m_typeCode);
            EXPECT_EQ(row.id, button->m_childId);
            EXPECT_EQ(row.value, button->m_value) << row.id;
            // m_imageBitmap is unsigned, so the row's int is cast to keep the comparison between
            // like types.
            EXPECT_EQ(static_cast<uint32_t>(row.bitmap), button->m_imageBitmap) << row.id;
            // Catalogue buttons show a single image from their bitmap.
            EXPECT_EQ(1, button->m_imageCount) << row.id;
            EXPECT_EQ(g.mask, button->m_maskColor) << row.id;
            EXPECT_EQ(row.tooltip, button->m_tooltipText);
            EXPECT_EQ(g.cell.cx, CellOf(button).cx) << row.id;
            EXPECT_EQ(g.cell.cy, CellOf(button).cy) << row.id;
            EXPECT_EQ(5u, button->m_borderPens.size()) << "look preset 1: " << row.id;
        }
    }
}

TEST_F(BuilderTest, GroupBuildersReplaceChildrenAndCheckTheirArguments) {
    CDrawToolsBoxLayout layout;
    CXDrawToolsItem panel;
    BuildDrawToolsPanel(&panel, &layout);
    // A rebuild must replace the tree: after it the panel still has 8 children, the tool grid 16
    // buttons and one frame pen, not 16, 32 and 2.
    BuildDrawToolsPanel(&panel, &layout); // built again: the same tree, not twice the children
    EXPECT_EQ(8u, panel.m_children.size());
    EXPECT_EQ(16u, AsContainerItem(ChildAt(&panel, 0))->m_children.size());
    EXPECT_EQ(1u, panel.m_borderPens.size());

    CContainerItem group;
    // A deliberately small cell, so the checks can tell which group builders use the argument: the
    // tool grid stays 22 wide, the line-width group takes 5.
    const SIZE tiny{5, 5};
    BuildToolButtons(&group, &tiny); // the tool grid keeps its own cells
    ASSERT_EQ(16u, group.m_children.size());
    EXPECT_EQ(22, CellOf(ChildAt(&group, 15)).cx);
    // The same group is rebuilt as line widths and ends with 5 children, so its 16 tool buttons
    // were cleared, not kept.
    BuildLineWidthButtons(&group, &tiny);
    ASSERT_EQ(5u, group.m_children.size());
    EXPECT_EQ(5, CellOf(ChildAt(&group, 0)).cx);

    // Each of these calls has one null argument; none may change a tree, which the two counts
    // after them confirm: the group keeps its 5 line-width buttons and the panel its 8 children.
    BuildToolButtons(&group, nullptr);
    BuildBrushShapeButtons(nullptr, &tiny);
    BuildDrawToolsPanel(nullptr, &layout);
    BuildDrawToolsPanel(&panel, nullptr);
    EXPECT_EQ(5u, group.m_children.size());
    EXPECT_EQ(8u, panel.m_children.size());
}

// ---- Colour panel

TEST_F(BuilderTest, ColorPanelHoldsItsPartsInOrder) {
    CColorBoxParams params;
    // The record's screen and inverse colours are set so the test can see them reach the panel's
    // brushes and the two screen swatches.
    params.m_screenBrush->lbColor = RGB(0, 128, 128);
    params.m_inverseBrush->lbColor = RGB(255, 127, 127);
    CXPickBrushItem panel(1); // sixteen swatches
    BuildPickBrushPanel(&panel, &params);
    EXPECT_EQ(303, panel.m_childId);
    // The panel is 112 x 317, the same width as the drawing-tools panel.
    EXPECT_EQ((RECT{0, 0, 112, 317}), RectOf(&panel));
    EXPECT_EQ(kFrame, PenColor(&panel));

    // Children by position: palette buttons, swatch grid, foreground and background pair, screen
    // pair, a 2-pixel vertical separator (id 86, x 54 to 56) between the pairs, a horizontal
    // separator and the colour editor.
    const struct {
        int type, id;
        RECT rect;
    } children[] = {
        {CONTROL_CONTAINER, 70, {1, 1, 104, 24}},        {CONTROL_CONTAINER, 78, {4, 26, 108, 137}},
        {CONTROL_CONTAINER, 79, {1, 140, 54, 187}},      {CONTROL_CONTAINER, 82, {56, 140, 108, 187}},
        {CONTROL_XBRUSH, 86, {54, 140, 56, 187}},        {CONTROL_XBRUSH, 0, {4, 190, 108, 192}},
        {CONTROL_PICKCLRSLIDER, 85, {2, 199, 108, 313}},
    };
    ASSERT_EQ(std::size(children), panel.m_children.size());
    for (size_t i = 0; i < std::size(children); ++i) {
        EXPECT_EQ(children[i].type, ChildAt(&panel, i)->m_typeCode) << i;
        EXPECT_EQ(children[i].id, ChildAt(&panel, i)->m_childId) << i;
        EXPECT_EQ(children[i].rect, RectOf(ChildAt(&panel, i))) << i;
    }

    // Palette buttons.
    const auto* menu = ChildAs<CContainerItem>(&panel, 0);
    // Palette buttons all carry value 0; their ids 71 to 74 reappear as the palette commands of
    // the pop-up menu checked below.
    const ButtonRow buttons[] = {{71, 0, 227, "Load Palette"},
                                 {72, 0, 228, "Save Palette"},
                                 {73, 0, 229, "Restore Default Palette"},
                                 {74, 0, 265, "Set Palette Options"}};
    ASSERT_EQ(4u, menu->m_children.size());
    for (size_t i = 0; i < 4; ++i) {
        const auto* button = ChildAs<CXButtonItem>(menu, i);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(buttons[i].id, button->m_childId);
        EXPECT_EQ(static_cast<uint32_t>(buttons[i].bitmap), button->m_imageBitmap);
        EXPECT_EQ(buttons[i].tooltip, button->m_tooltipText);
        // These buttons use the mask RGB(0, 0, 0x80), like drawing-tool group 52, rather than the
        // red mask of the other groups.
        EXPECT_EQ(RGB(0, 0, 0x80), button->m_maskColor);
        EXPECT_EQ(22, CellOf(button).cx);
    }

    // The grid: one 12 x 12 cell per swatch, each showing a plain copy of it.
    const auto* grid = ChildAs<CContainerItem>(&panel, 1);
    // Sixteen cells, one per swatch of the panel constructed with 1.
    ASSERT_EQ(16u, grid->m_children.size());
    EXPECT_EQ(RGB(0x78, 0x78, 0x78), PenColor(grid));
    // The grid scrolls vertically by its own bar, 8 per page step, is top-aligned and keeps a
    // 1-pixel top margin.
    EXPECT_EQ(1, grid->m_separateVScroll);
    EXPECT_EQ(0, grid->m_vertAlign);
    EXPECT_EQ(8, grid->m_vPageStep);
    EXPECT_EQ((RECT{0, 1, 0, 0}), *grid->m_margins);
    for (size_t i = 0; i < 16; ++i) {
        const auto* cell = ChildAs<CXBrushItem>(grid, i);
        ASSERT_NE(cell, nullptr);
        // Each cell shows the matching panel swatch's colour through its own brush object: same
        // colour, a different pointer, and kind 0 whatever the source.
        EXPECT_EQ(panel.m_swatches[i]->GetColor(), cell->m_swatchBrush->GetColor()) << i;
        EXPECT_NE(panel.m_swatches[i], cell->m_swatchBrush);
        EXPECT_EQ(0, cell->m_swatchBrush->m_kind);
        EXPECT_EQ(12, CellOf(cell).cx);
        // The coloured square is 11 wide in a 12-wide cell, leaving one pixel between neighbours.
        EXPECT_EQ(11, cell->GetSwatchSize()->cx);
    }

    // Foreground over background, screen and inverse swatches.
    const auto* pair = ChildAs<CContainerItem>(&panel, 2);
    EXPECT_EQ(0x54000000u, pair->m_style);
    // Background (81) is added before foreground (80), so the foreground is the later child.
    ASSERT_EQ((std::vector<int>{81, 80}), ChildIds(pair));
    // Each swatch is 26 x 26 (47 - 21 and 43 - 17); the background sits down and to the right of
    // the foreground, {21, 17} against {7, 4}.
    const struct {
        const CXBrushItem* swatch;
        RECT rect;
        COLORREF color;
        const char* tooltip;
    } swatches[] = {{ChildAs<CXBrushItem>(pair, 0), {21, 17, 47, 43}, RGB(255, 255, 255), "Background Color"},
                    {ChildAs<CXBrushItem>(pair, 1), {7, 4, 33, 30}, RGB(0, 0, 0), "Foreground Color"}};
    for (const auto& s : swatches) {
        EXPECT_EQ(s.rect, RectOf(s.swatch)) << s.tooltip;
        EXPECT_EQ(s.color, s.swatch->m_swatchBrush->GetColor()) << s.tooltip;
        EXPECT_EQ(s.tooltip, s.swatch->m_tooltipText);
        EXPECT_EQ(0x54000000u, s.swatch->m_style);
        EXPECT_EQ(20, s.swatch->GetSwatchSize()->cx);
        EXPECT_EQ(0, s.swatch->m_swatchBorderWidth);
        EXPECT_EQ(kFrame, PenColor(s.swatch));
    }
    const auto* screens = ChildAs<CContainerItem>(&panel, 3);
    ASSERT_EQ((std::vector<int>{83, 84}), ChildIds(screens));
    EXPECT_EQ(RGB(0, 128, 128), panel.m_screenBrush->GetColor());
    EXPECT_EQ(RGB(255, 127, 127), panel.m_inverseBrush->GetColor());
    // Kind 1 is child 0 (id 83) with the record's screen colour; kind 2 is child 1 (id 84) with
    // the inverse colour.
    for (int kind = 1; kind <= 2; ++kind) {
        const auto* swatch = ChildAs<CXBrushItem>(screens, kind - 1);
        EXPECT_EQ(kind, swatch->m_swatchBrush->m_kind);
        EXPECT_EQ(kind == 1 ? RGB(0, 128, 128) : RGB(255, 127, 127), swatch->m_swatchBrush->GetColor());
        // Both draw their pattern in {3, 3, 12, 9} with no outer or swatch border.
        EXPECT_EQ((RECT{3, 3, 12, 9}), *swatch->GetSwatchRect());
        EXPECT_EQ(0, swatch->m_borderWidth);
        EXPECT_EQ(0, swatch->m_swatchBorderWidth);
    }

    // Separators: the pattern fills the whole picture.
    const struct {
        // Index 4 is the vertical separator, 2 x 47 like its place 54..56 by 140..187; index 5 is
        // the horizontal one, 104 x 2.
        size_t index;
        RECT swatch;
    } separators[] = {{4, {0, 0, 2, 47}}, {5, {0, 0, 104, 2}}};
    for (const auto& sep : separators) {
        const auto* picture = ChildAs<CXBrushItem>(&panel, sep.index);
        EXPECT_EQ(sep.swatch, *picture->GetSwatchRect()) << sep.index;
        EXPECT_EQ(0, picture->m_borderWidth);
        EXPECT_EQ(0, picture->m_swatchBorderWidth);
        EXPECT_EQ(kFrame, picture->m_swatchBrush->m_fallbackColor);
    }

    // The pop-up menu, separator included.
    const struct {
        int id;
        const char* text;
    } menuEntries[] = {
        {75, "&New Swatch"},   {76, "&Delete Swatch"}, {77, "&Modify Active Color"},     {20, ""},
        {71, "&Load Palette"}, {72, "&Save Palette"},  {73, "&Restore Default Palette"}, {74, "&Palette Options..."}};
    // The pop-up menu is the panel's attribute list in order; value 20 with empty text separates
    // the swatch commands from the palette commands.
    ASSERT_EQ(std::size(menuEntries), panel.m_attributes->size());
    for (size_t i = 0; i < std::size(menuEntries); ++i) {
        EXPECT_EQ(menuEntries[i].id, (*panel.m_attributes)[i]->m_value);
        EXPECT_EQ(menuEntries[i].text, (*panel.m_attributes)[i]->m_text);
    }
}

TEST_F(BuilderTest, ColorEditorHoldsSevenSliderRowsAndTheHtmlLine) {
    CColorBoxParams params;
    CXPickBrushItem panel;
    BuildPickBrushPanel(&panel, &params);
    // Found by id, so the check does not depend on where the editor sits among the panel's
    // children.
    const auto* editor = dynamic_cast<CPickClrSliderItem*>(panel.FindChildById(85));
    ASSERT_NE(editor, nullptr);
    // Twelve children: seven slider rows, then the mode button, the combo box and three text
    // items.
    EXPECT_EQ((std::vector<int>{230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241}), ChildIds(editor));

    // Rows by position; the alpha row comes first but is placed lowest, at y 76, and the RGB and
    // HSV rows share the three rectangles at y 16, 36 and 56.
    const struct {
        int id;
        RECT rect;
        int high, start;
        const char* caption;
        COLORREF color;
        uint32_t picture;
    } rows[] = {
        {230, {0, 76, 106, 94}, 255, 255, "Opacity (Alpha Channel)", 0, 243},
        {231, {0, 16, 106, 34}, 255, 0, "Red", 255, 240},
        {232, {0, 36, 106, 54}, 255, 0, "Green", 0x8000, 241},
        {233, {0, 56, 106, 74}, 255, 0, "Blue", 0xFF0000, 242},
        {234, {0, 16, 106, 34}, 360, 0, "Hue", 0x808080, 245},
        {235, {0, 36, 106, 54}, 100, 0, "Saturation", 0x808080, 246},
        {236, {0, 56, 106, 74}, 100, 0, "Brightness", 0x808080, 247},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto* row = ChildAs<CContainerItem>(editor, i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(CONTROL_XSLIDER, row->m_typeCode) << rows[i].id;
        EXPECT_EQ(rows[i].rect, RectOf(row)) << rows[i].id;
        EXPECT_EQ(rows[i].caption, row->m_tooltipText);
        EXPECT_EQ(rows[i].color, row->m_tooltipBackColor) << rows[i].id;
        EXPECT_EQ(RGB(255, 255, 255), row->m_tooltipTextColor);
        // Every row holds six children in this order: trackbar 221 first, caption picture 220
        // fifth and edit 222 last.
        EXPECT_EQ((std::vector<int>{221, 223, 224, 225, 220, 222}), ChildIds(row));
        const auto* track = ChildAs<CTrackbarItem>(row, 0);
        EXPECT_EQ(0x54000010u, track->m_style);
        EXPECT_EQ(0, track->m_rangeMin);
        EXPECT_EQ(rows[i].high, track->m_rangeMax) << rows[i].id;
        EXPECT_EQ(rows[i].start, track->m_position) << rows[i].id;
        EXPECT_EQ(1, track->m_pageSize);
        // The caption picture takes three images from one bitmap, masks white and has five
        // brushes.
        const auto* picture = ChildAs<CXButtonItem>(row, 4);
        EXPECT_EQ(rows[i].picture, picture->m_imageBitmap);
        EXPECT_EQ(3, picture->m_imageCount);
        EXPECT_EQ(RGB(255, 255, 255), picture->m_maskColor);
        EXPECT_EQ(rows[i].caption, picture->m_tooltipText);
        EXPECT_EQ(5u, picture->m_brushes.size());
        const auto* edit = ChildAs<CEditItem>(row, 5);
        // ES_RIGHT right-aligns the number typed in the row's edit box.
        EXPECT_EQ(0x50810000u | ES_RIGHT, edit->m_style);
        ASSERT_NE(edit->m_font, nullptr);
        EXPECT_STREQ("Courier New", edit->m_font->lfFaceName);
        EXPECT_EQ(14, edit->m_font->lfHeight);
    }

    // Child 7 is the mode button, three images with a yellow mask; child 8 the drop-down list in a
    // bold small font.
    const auto* mode = ChildAs<CXButtonItem>(editor, 7);
    EXPECT_EQ(244u, mode->m_imageBitmap);
    EXPECT_EQ(3, mode->m_imageCount);
    EXPECT_EQ(RGB(255, 255, 0), mode->m_maskColor);
    const auto* combo = ChildAs<CComboBoxItem>(editor, 8);
    EXPECT_EQ(static_cast<DWORD>(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST), combo->m_style);
    EXPECT_STREQ("Small Fonts", combo->m_font->lfFaceName);
    EXPECT_EQ(9, combo->m_font->lfHeight);
    EXPECT_EQ(700, combo->m_font->lfWeight);
    // Text items 9 and 10 differ only in weight, 400 against 700; item 11 uses Courier New, and
    // its style is the bordered, centred one checked last.
    const struct {
        size_t index;
        const char* face;
        int height, weight;
    } texts[] = {{9, "Arial", 12, 400}, {10, "Arial", 12, 700}, {11, "Courier New", 14, 400}};
    for (const auto& t : texts) {
        const auto* item = dynamic_cast<CTextItem*>(ChildAt(editor, t.index));
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(t.face, item->m_font->lfFaceName);
        EXPECT_EQ(t.height, item->m_font->lfHeight);
        EXPECT_EQ(t.weight, item->m_font->lfWeight) << t.index;
    }
    EXPECT_EQ(static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_CENTER | ES_AUTOHSCROLL),
              ChildAt(editor, 11)->m_style);
}

// m_captionBitmap -1 means no caption picture: the row has five children without 220, the edit
// keeps the layout's rectangle and the trackbar takes the layout's range maximum.
TEST_F(BuilderTest, SliderRowWithoutPictureHasNoCaptionButton) {
    CSliderLayout layout;
    layout.m_captionBitmap = -1;
    layout.m_rangeMax = 40;
    CContainerItem row;
    BuildSliderItem(&row, &layout);
    EXPECT_EQ(CONTROL_XSLIDER, row.m_typeCode);
    EXPECT_EQ((std::vector<int>{221, 223, 224, 225, 222}), ChildIds(&row));
    EXPECT_EQ(layout.m_editRect, RectOf(row.FindChildById(222)));
    EXPECT_EQ(40, dynamic_cast<CTrackbarItem*>(row.FindChildById(221))->m_rangeMax);
}

// Tried with 256 brushes and with none; even empty, the grid gets id 78 and its 103 x 51 place.
TEST_F(BuilderTest, PaletteGridHasACellPerColour) {
    for (size_t count : {size_t{256}, size_t{0}}) {
        CPaletteGridLayout layout;
        for (size_t i = 0; i < count; ++i)
            layout.m_brushes.push_back(new CBrushSpec(RGB(i, 255 - i, 7), BS_SOLID, 0));
        CContainerItem grid;
        BuildPaletteGridPanel(&grid, &layout);
        ASSERT_EQ(count, grid.m_children.size());
        EXPECT_EQ(78, grid.m_childId);
        EXPECT_EQ((RECT{0, 0, 103, 51}), RectOf(&grid));
        if (count) {
            // Only with cells present, since count - 1 would wrap for zero; i = 255 gave RGB(255,
            // 255 - 255, 7), that is RGB(255, 0, 7).
            const auto* last = ChildAs<CXBrushItem>(&grid, count - 1);
            EXPECT_EQ(RGB(255, 0, 7), last->m_swatchBrush->GetColor());
            EXPECT_EQ(11, last->GetSwatchSize()->cy);
            EXPECT_EQ(12, CellOf(last).cy);
        }
    }
}

// Kinds 1 and 2 get a pattern rectangle; kinds 0 and 7 get a centred 20 x 20 mark on the
// button-face colour.
TEST_F(BuilderTest, SwatchIsDressedForTheKindOfItsBrush) {
    const struct {
        int kind;
        bool markRect; // else a 20 x 20 mark centred
    } cases[] = {{0, false}, {1, true}, {2, true}, {7, false}};
    for (const auto& c : cases) {
        CXBrushItem swatch(RGB(1, 2, 3));
        const RECT place{5, 6, 31, 32};
        swatch.SetRect(&place);
        CColorSwatchLayout layout; // empty item rectangle: the swatch stays
        layout.m_kind = c.kind;
        BuildColorSwatchItem(&swatch, &layout);
        EXPECT_EQ(place, RectOf(&swatch)) << c.kind;
        EXPECT_EQ(c.kind, swatch.m_swatchBrush->m_kind);
        EXPECT_EQ(RGB(1, 2, 3), swatch.m_swatchBrush->GetColor());
        EXPECT_EQ(1, swatch.m_borderWidth);
        EXPECT_EQ(kFrame, PenColor(&swatch)) << c.kind;
        ASSERT_EQ(1u, swatch.m_brushes.size());
        if (c.markRect) {
            ASSERT_NE(swatch.GetSwatchRect(), nullptr) << c.kind;
            // The mark rectangle is {8, 8, 17, 14}; its fallback colour is white for kind 1 and
            // black for kind 2.
            EXPECT_EQ((RECT{8, 8, 17, 14}), *swatch.GetSwatchRect());
            EXPECT_EQ(c.kind == 1 ? RGB(255, 255, 255) : RGB(0, 0, 0), swatch.m_brushes[0]->m_fallbackColor);
        } else {
            ASSERT_NE(swatch.GetSwatchSize(), nullptr) << c.kind;
            EXPECT_EQ(20, swatch.GetSwatchSize()->cx);
            // CachedButtonFace gives the colour the only brush must carry for kinds 0 and 7.
            EXPECT_EQ(CachedButtonFace(), BrushColor(&swatch));
        }
        // A non-empty item rectangle replaces the place set before the first build.
        layout.m_itemRect = RECT{1, 1, 9, 9};
        BuildColorSwatchItem(&swatch, &layout);
        EXPECT_EQ(layout.m_itemRect, RectOf(&swatch));
    }
}

// The table's bytes are copied out before and compared after, so any write to it by the copying
// fails the test.
TEST_F(BuilderTest, MenuTableIsCopiedAndLeftAsItWas) {
    CColorBoxParams params;
    const std::vector<BYTE> before(params.m_menuEntries.m_data,
                                   params.m_menuEntries.m_data + params.m_menuEntries.m_length);
    CControlItem item;
    CopyMenuTable(&item, &params.m_menuEntries);
    CopyMenuTable(&item, &params.m_menuEntries);
    ASSERT_EQ(16u, item.m_attributes->size()); // appended, not replaced
    // Two copies of the eight-entry table make 16; index 11 is 8 + 3, the fourth entry of the
    // second copy: the separator, value 20 with empty text.
    EXPECT_EQ(20, (*item.m_attributes)[11]->m_value);
    EXPECT_EQ("", (*item.m_attributes)[11]->m_text);
    EXPECT_EQ(before, std::vector<BYTE>(params.m_menuEntries.m_data,
                                        params.m_menuEntries.m_data + params.m_menuEntries.m_length));

    // A block that ends inside an entry, and an entry without text.
    const ColorBoxMenuEntry odd[] = {{9, nullptr}, {8, "x"}};
    CByteBuffer table;
    // One byte short, so the second entry is cut off: only the first is read, and its null text
    // arrives as an empty string.
    table.Assign(odd, sizeof(odd) - 1);
    CControlItem other;
    CopyMenuTable(&other, &table);
    ASSERT_EQ(1u, other.m_attributes->size());
    EXPECT_EQ(9, (*other.m_attributes)[0]->m_value);
    EXPECT_EQ("", (*other.m_attributes)[0]->m_text);
    // A null item or a null table leaves everything as it was.
    CopyMenuTable(nullptr, &table);
    CopyMenuTable(&other, nullptr);
}

// ---- Thumbnail strip

TEST_F(BuilderTest, ThumbnailStripAndItsCellTemplate) {
    CXThumbnailsItem strip;
    const CThumbnailsLayout layout;
    BuildThumbnailsPanel(&strip, &layout);
    // Three pixels between cells on both axes, margins {2, 2, 2, 0}, one frame pen and one white
    // background brush.
    EXPECT_EQ(3, strip.m_spacing->cx);
    EXPECT_EQ(3, strip.m_spacing->cy);
    EXPECT_EQ((RECT{2, 2, 2, 0}), *strip.m_margins);
    EXPECT_EQ(kFrame, PenColor(&strip));
    ASSERT_EQ(1u, strip.m_brushes.size());
    EXPECT_EQ(RGB(255, 255, 255), BrushColor(&strip));

    // The cell template is 95 x 73 and holds the picture, the caption and two rule lines.
    const CContainerItem* cell = strip.m_cellTemplate;
    EXPECT_EQ(95, CellOf(cell).cx);
    EXPECT_EQ(73, CellOf(cell).cy);
    EXPECT_EQ(1, cell->m_mirrorState);
    EXPECT_EQ(0, cell->m_borderWidth);
    ASSERT_EQ(4u, cell->m_children.size());

    // On a 24-bit screen the colours are shown as they are.
    const COLORREF background[] = {0xFFFFFF, 0xFFFFFF, 0xDCDCDC, 0xFFFFFF, 0xDBC4BC};
    const COLORREF captionBack[] = {0xFFFFFF, 0xFFFFFF, 0x787878, 0xFFFFFF, 0x845747};
    const COLORREF captionText[] = {0, 0, 0xFFFFFF, 0x808080, 0xFFFFFF};
    const auto* picture = ChildAs<CXImageItem>(cell, 0);
    const auto* caption = ChildAs<CXButtonItem>(cell, 1);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(450, picture->m_childId);
    // The 48 x 48 picture is centred across the 95-wide cell: (95 - 48) / 2 = 23.5, and it starts
    // at x 23, from y 2 to 50.
    EXPECT_EQ((RECT{23, 2, 71, 50}), RectOf(picture));
    EXPECT_EQ(3, picture->m_fitMode);
    EXPECT_EQ(0, picture->m_borderWidth);
    EXPECT_EQ(451, caption->m_childId);
    // The caption spans the full width from y 52 to 70; the two lines below fill 70 to 73, the
    // cell's height.
    EXPECT_EQ((RECT{0, 52, 95, 70}), RectOf(caption));
    ASSERT_EQ(5u, picture->m_screenBrushes.size());
    ASSERT_EQ(5u, caption->m_textColors.size());
    for (size_t s = 0; s < 5; ++s) {
        EXPECT_EQ(background[s], BrushColor(cell, s)) << s;
        EXPECT_EQ(background[s], BrushColor(picture, s)) << s;
        EXPECT_EQ(background[s], picture->m_screenBrushes[s]->GetColor()) << s;
        EXPECT_EQ(captionBack[s], BrushColor(caption, s)) << s;
        EXPECT_EQ(captionText[s], caption->m_textColors[s]) << s;
    }
    EXPECT_STREQ("Arial", caption->m_font->lfFaceName);
    EXPECT_EQ(12, caption->m_font->lfHeight);
    EXPECT_EQ(400, caption->m_font->lfWeight);
    const struct {
        RECT rect;
        COLORREF color;
    } lines[] = {{{0, 70, 95, 72}, 0xFFFFFF}, {{0, 72, 95, 73}, 0xDCDCDC}};
    for (size_t i = 0; i < 2; ++i) {
        const auto* line = ChildAs<CXButtonItem>(cell, 2 + i);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(0, line->m_childId);
        EXPECT_EQ(lines[i].rect, RectOf(line));
        EXPECT_EQ(lines[i].color, BrushColor(line));
        EXPECT_EQ(0, line->m_borderWidth);
    }
}

// With spacing and template deleted the builder still applies frame, background and margins; a
// null layout, strip or template is not touched.
TEST_F(BuilderTest, StripWithoutSpacingOrTemplateStillGetsItsLook) {
    CXThumbnailsItem strip;
    delete strip.m_spacing;
    strip.m_spacing = nullptr;
    delete strip.m_cellTemplate;
    strip.m_cellTemplate = nullptr;
    const CThumbnailsLayout layout;
    BuildThumbnailsPanel(&strip, &layout);
    EXPECT_EQ(kFrame, PenColor(&strip));
    EXPECT_EQ(RGB(255, 255, 255), BrushColor(&strip));
    EXPECT_EQ((RECT{2, 2, 2, 0}), *strip.m_margins);
    BuildThumbnailsPanel(&strip, nullptr);
    BuildThumbnailItems(nullptr, nullptr);
}

// Bit depth picks the suffix: 1, 4 and 8 give 2, 16 and 256 colours, 24 and 32 get names, and
// other depths such as 16 or 0 give nothing; sizes print as given, even at the int limits.
TEST(FormatCaption, NamesSizeAndColours) {
    const struct {
        int width, height, bits;
        const char* caption;
    } cases[] = {
        {32, 32, 8, "32x32 - 256"},
        {48, 48, 32, "48x48 - Win XP"},
        {16, 16, 1, "16x16 - 2"},
        {24, 32, 4, "24x32 - 16"},
        {256, 128, 24, "256x128 - True Colors"},
        {16, 16, 16, "16x16 - "},
        {0, 0, 0, "0x0 - "},
        {-2147483647 - 1, 2147483647, 24, "-2147483648x2147483647 - True Colors"},
    };
    // A plain TEST, so no leak check runs around these calls.
    for (const auto& c : cases)
        EXPECT_EQ(c.caption, FormatImageFormatName(c.width, c.height, c.bits));
}

// ---- The whole editor

TEST_F(BuilderTest, EditorFromDefaultRecordHasFourChildren) {
    // A default record apart from the image name.
    CXEditImageCreateParams params;
    params.name = "C:\\pictures\\app.ico";
    CXEditImageItem item;
    BuildEditImagePanel(&item, &params);
    // The record's name becomes the edited image's path.
    EXPECT_EQ("C:\\pictures\\app.ico", item.m_image->m_image->m_path);
    EXPECT_TRUE(item.m_borderPens.empty());
    ASSERT_EQ(1u, item.m_brushes.size());
    // The editor has one background brush and no frame pen; its first and second brushes start
    // white and black.
    EXPECT_EQ(RGB(188, 196, 219), BrushColor(&item));
    EXPECT_EQ(RGB(255, 255, 255), item.m_firstBrush->GetColor());
    EXPECT_EQ(RGB(0, 0, 0), item.m_secondBrush->GetColor());

    const struct {
        int type, id;
        RECT rect;
    } children[] = {{CONTROL_XDRAWTOOLS, 302, {508, 2, 620, 214}},
                    {CONTROL_XPICKBRUSH, 303, {508, 216, 620, 533}},
                    {CONTROL_XTHUMBNAILS, 300, {2, 2, 120, 400}},
                    {CONTROL_CONTAINER, 301, {122, 2, 505, 300}}};
    ASSERT_EQ(std::size(children), item.m_children.size());
    for (size_t i = 0; i < std::size(children); ++i) {
        EXPECT_EQ(children[i].type, ChildAt(&item, i)->m_typeCode) << i;
        EXPECT_EQ(children[i].id, ChildAt(&item, i)->m_childId) << i;
        EXPECT_EQ(children[i].rect, RectOf(ChildAt(&item, i))) << i;
    }
    // Each panel child is a complete subtree, not an empty shell.
    EXPECT_EQ(16u, AsContainerItem(ChildAs<CXDrawToolsItem>(&item, 0)->FindChildById(50))->m_children.size());
    EXPECT_NE(nullptr, ChildAs<CXPickBrushItem>(&item, 1)->FindChildById(85));
    const auto* strip = ChildAs<CXThumbnailsItem>(&item, 2);
    EXPECT_EQ(1, strip->m_separateVScroll);
    EXPECT_EQ(0, strip->m_vertAlign);
    EXPECT_EQ(4u, strip->m_cellTemplate->m_children.size());

    // The canvas container scrolls on both axes with its own bars, has a 1-pixel frame, no margins
    // and exactly one image item.
    const auto* container = ChildAs<CContainerItem>(&item, 3);
    EXPECT_EQ(1, container->m_ownVScroll);
    EXPECT_EQ(1, container->m_ownHScroll);
    EXPECT_EQ(1, container->m_mirrorState);
    EXPECT_EQ(1, container->m_borderWidth);
    EXPECT_EQ((RECT{0, 0, 0, 0}), *container->m_margins);
    EXPECT_EQ(kFrame, PenColor(container));
    ASSERT_EQ(1u, container->m_children.size());
    const auto* canvas = ChildAs<CXImageItem>(container, 0);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(400, canvas->m_childId);
    EXPECT_EQ((RECT{1, 1, 2, 2}), RectOf(canvas));
    // The canvas fits with mode 4, zoom 9, grid on, tool 0, the frame colour as brush and one
    // white screen brush.
    EXPECT_EQ(4, canvas->m_fitMode);
    EXPECT_EQ(9, canvas->m_zoom);
    EXPECT_EQ(1, canvas->m_grid);
    EXPECT_EQ(0, canvas->m_tool);
    EXPECT_EQ(0, canvas->m_borderWidth);
    ASSERT_EQ(1u, canvas->m_brushes.size());
    EXPECT_EQ(kFrame, BrushColor(canvas));
    ASSERT_EQ(1u, canvas->m_screenBrushes.size());
    EXPECT_EQ(RGB(255, 255, 255), canvas->m_screenBrushes[0]->GetColor());
}

TEST_F(BuilderTest, EditorRecordChoosesChildrenLooksAndPlaces) {
    // The search's editor: no panels, its own colours; the canvas only.
    CXEditImageCreateParams params;
    // The chained assignment clears all three panel flags at once.
    params.showThumbnails = params.showDrawTools = params.showColorPanel = 0;
    params.zoom = 3;
    params.backgroundColor = 0xDCDCDC;
    params.patternBitmapId = 260;
    params.borderColor = 0x808080;
    params.colorBoxParams.m_screenBrush->lbColor = RGB(0, 128, 128);
    CXEditImageItem item;
    BuildEditImagePanel(&item, &params);
    EXPECT_EQ((std::vector<int>{301}), ChildIds(&item));
    EXPECT_EQ(0xDCDCDCu, BrushColor(&item));
    // The colour box's screen colour becomes the editor's first brush.
    EXPECT_EQ(RGB(0, 128, 128), item.m_firstBrush->GetColor());
    const auto* container = ChildAs<CContainerItem>(&item, 0);
    EXPECT_EQ(0x808080u, PenColor(container));
    const auto* canvas = ChildAs<CXImageItem>(container, 0);
    EXPECT_EQ(3, canvas->m_zoom);
    // The record's border colour reaches both the container's pen and the canvas's brush.
    EXPECT_EQ(0x808080u, BrushColor(canvas));

    // No children at all; the edited image keeps the record's name even when it is empty.
    params.showCanvas = 0;
    // A stale path shows that the build overwrites it.
    item.m_image->m_image->m_path = "old";
    BuildEditImagePanel(&item, &params);
    EXPECT_TRUE(item.m_children.empty());
    EXPECT_EQ("", item.m_image->m_image->m_path);

    // Moves are absolute: a second build from the same record lands at the same place.
    CXEditImageCreateParams moved;
    // Expected: drawing tools 112 x 212 at (10, 20) give {10, 20, 122, 232}; colour panel 112 x
    // 317 at (30, 40) give {30, 40, 142, 357}.
    moved.drawToolsLeft = 10;
    moved.drawToolsTop = 20;
    moved.colorPanelLeft = 30;
    moved.colorPanelTop = 40;
    for (int round = 0; round < 2; ++round) {
        CXEditImageItem again;
        BuildEditImagePanel(&again, &moved);
        EXPECT_EQ((RECT{10, 20, 122, 232}), RectOf(again.FindChildById(302))) << round;
        EXPECT_EQ((RECT{30, 40, 142, 357}), RectOf(again.FindChildById(303))) << round;
        // The build writes the moved box back into the record's layout; the second round's equal
        // rectangles show that stored box is not shifted again.
        EXPECT_EQ((RECT{10, 20, 122, 232}), moved.drawToolsLayout.m_box);
    }

    // Nothing without an image to name.
    CXEditImageItem bare;
    // With no image the build adds no children.
    delete bare.m_image;
    bare.m_image = nullptr;
    BuildEditImagePanel(&bare, &moved);
    EXPECT_TRUE(bare.m_children.empty());
    // A null item or a null record leaves everything as it was.
    BuildEditImagePanel(nullptr, &moved);
    BuildEditImagePanel(&item, nullptr);
}

TEST_F(BuilderTest, CanvasLayoutAppliesToAnImageItem) {
    CCanvasLayout layout;
    layout.m_zoom = 4;
    layout.m_initialTool = 7;
    layout.m_canvasBackground->lbColor = RGB(9, 8, 7);
    CXImageItem canvas;
    ApplyCanvasLayout(&canvas, &layout);
    EXPECT_EQ(4, canvas.m_zoom);
    EXPECT_EQ(7, canvas.m_tool);
    EXPECT_EQ(RGB(9, 8, 7), canvas.m_screenBrushes[0]->GetColor());
    // With no background brush the canvas ends with exactly one white screen brush, replacing the
    // earlier one rather than adding to it.
    delete layout.m_canvasBackground;
    layout.m_canvasBackground = nullptr;
    ApplyCanvasLayout(&canvas, &layout);
    ASSERT_EQ(1u, canvas.m_screenBrushes.size());
    EXPECT_EQ(RGB(255, 255, 255), canvas.m_screenBrushes[0]->GetColor());
    ApplyCanvasLayout(nullptr, &layout);
    BuildCanvasPanel(nullptr, &layout);
}

// Copies, clones and assignments of a built editor carry the whole tree and free all of it.
TEST_F(BuilderTest, CopiesOfBuiltTreesAreWholeAndLeakNothing) {
    CXEditImageCreateParams params;
    CXEditImageItem built;
    BuildEditImagePanel(&built, &params);

    // The ids of the whole tree, depth first.
    std::vector<int> (*walk)(const CControlItem*) = [](const CControlItem* item) {
        std::vector<int> ids;
        std::vector<const CControlItem*> stack{item};
        while (!stack.empty()) {
            const CControlItem* next = stack.back();
            stack.pop_back();
            // Each item becomes id * 100 + type code, one number per item, so the list compares
            // ids and types together.
            ids.push_back(next->m_childId * 100 + next->m_typeCode);
            if (const CContainerItem* container = AsContainerItem(next)) {
                // Children go on in reverse so the first one is popped first, keeping the list in
                // depth-first child order.
                for (auto it = container->m_children.rbegin(); it != container->m_children.rend(); ++it)
                    stack.push_back((*it)->m_item);
            }
        }
        return ids;
    };
    const std::vector<int> ids = walk(&built);
    // More than 100 items, so the copies are compared on the full tree, not a trivial one.
    ASSERT_GT(ids.size(), 100u);
    {
        // Copy constructor, CloneControlItem and assignment onto an already built editor must each
        // give the same ids; the fixture's live-block check then shows the replaced tree was
        // freed.
        CXEditImageItem copy(built);
        EXPECT_EQ(ids, walk(&copy));
        CControlItem* clone = CloneControlItem(&built);
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(ids, walk(clone));
        CXEditImageItem assigned;
        BuildEditImagePanel(&assigned, &params);
        assigned = copy;
        EXPECT_EQ(ids, walk(&assigned));
        // The clone belongs to the test and is deleted here.
        delete clone;
        // Copying a colour panel alone also copies its eight menu entries.
        CXPickBrushItem panel(*ChildAs<CXPickBrushItem>(&built, 1));
        EXPECT_EQ(8u, panel.m_attributes->size());
    }
    BuildEditImagePanel(&built, &params); // rebuilt in place: the old tree is freed
    EXPECT_EQ(ids, walk(&built));
}

// ---- The program's pictures and cursors

// The editor program beside the tests' folder, as a data file; null when it was not built.
HMODULE LoadProgramResources() {
    // Path of the running test program, used to find the editor program beside it.
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // Zero is failure; MAX_PATH or more means the path was truncated.
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    std::string folder(path);
    // Erasing from the last backslash twice drops the file name, then its folder:
    // C:\b\tests\run.exe gives C:\b\tests, then C:\b; with no backslash, erase(0) empties the
    // string and the loop stops.
    for (int up = 0; up < 2 && !folder.empty(); ++up)
        folder.erase(folder.find_last_of('\\') == std::string::npos ? 0 : folder.find_last_of('\\'));
    // Loaded as a data file only to read its resources; none of its code runs.
    return LoadLibraryExA((folder + "\\Lumadrel.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// Returns {-1, -1} when the bitmap cannot be loaded or queried; the loaded bitmap is deleted after
// reading.
SIZE BitmapSize(HMODULE module, int id) {
    SIZE size{-1, -1};
    if (HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(id))) {
        BITMAP info{};
        // GetObjectA returns the number of bytes written, so any shorter result leaves the size at
        // -1.
        if (GetObjectA(bitmap, sizeof(info), &info) == sizeof(info))
            size = SIZE{info.bmWidth, info.bmHeight};
        DeleteObject(bitmap);
    }
    return size;
}

// Adds the program's resources to the leak-checked fixture; the module is freed before the base
// TearDown runs its checks.
class ProgramResourcesTest : public BuilderTest {
  protected:
    void SetUp() override {
        BuilderTest::SetUp();
        m_module = LoadProgramResources();
        // Skipping in SetUp ends the test before its body, but TearDown still runs, which is why
        // it frees the module only when set.
        if (!m_module)
            GTEST_SKIP() << "the editor program is not built beside the tests";
    }
    void TearDown() override {
        if (m_module)
            FreeLibrary(m_module);
        BuilderTest::TearDown();
    }
    HMODULE m_module = nullptr;
};

// Every picture a built panel names is there, in the size its layout expects; brush tips are the tips.
TEST_F(ProgramResourcesTest, EveryNamedPictureHasItsSize) {
    CXEditImageCreateParams params;
    CXEditImageItem item;
    BuildEditImagePanel(&item, &params);
    std::vector<const CXButtonItem*> buttons;
    // Visits every item of the built editor and keeps only buttons with a nonzero bitmap id.
    std::vector<const CControlItem*> stack{&item};
    while (!stack.empty()) {
        const CControlItem* next = stack.back();
        stack.pop_back();
        if (const auto* button = dynamic_cast<const CXButtonItem*>(next); button && button->m_imageBitmap)
            buttons.push_back(button);
        if (const CContainerItem* container = AsContainerItem(next)) {
            for (const CChildItemEntry* entry : container->m_children)
                stack.push_back(entry->m_item);
        }
    }
    // 54 is the 16 + 16 + 2 + 5 + 5 + 5 + 5 drawing-tool buttons; then 4 palette buttons, 7
    // slider-row pictures and the mode button.
    ASSERT_EQ(54u + 4u + 7u + 1u, buttons.size());
    const auto expected = [](const CXButtonItem* b) -> SIZE {
        const int id = static_cast<int>(b->m_imageBitmap);
        // Brush-tip bitmaps are square, n by n: 153, the large square, is 5 x 5.
        const int tips[][2] = {{151, 2}, {152, 3}, {153, 5}, {154, 7}, {155, 1}, {156, 4}, {157, 5}, {158, 7},
                               {175, 7}, {176, 5}, {177, 3}, {178, 2}, {179, 7}, {180, 5}, {181, 3}, {182, 2}};
        for (const auto& tip : tips) {
            if (tip[0] == id)
                return SIZE{tip[1], tip[1]};
        }
        // Other sizes go by the button's own child id: 170 and 171, 180 to 184, 185 to 209, 220 on
        // slider rows and 237 for the mode button; anything else is 16 x 16.
        const int parentGroup = b->m_childId;
        if (parentGroup >= 170 && parentGroup <= 171)
            return SIZE{35, 23};
        if (parentGroup >= 180 && parentGroup <= 184)
            return SIZE{80, 5};
        if (parentGroup >= 185 && parentGroup <= 209)
            return SIZE{14, 13};
        if (b->m_childId == 220)
            return SIZE{39, 17};
        if (b->m_childId == 237)
            return SIZE{75, 9};
        return SIZE{16, 16};
    };
    for (const CXButtonItem* button : buttons) {
        const SIZE want = expected(button);
        const SIZE have = BitmapSize(m_module, static_cast<int>(button->m_imageBitmap));
        EXPECT_EQ(want.cx, have.cx) << button->m_imageBitmap;
        EXPECT_EQ(want.cy, have.cy) << button->m_imageBitmap;
    }
    // Bitmaps used as backgrounds or patterns, given as {id, width, height}; they are not named by
    // any button.
    const int backgrounds[][3] = {{159, 15, 16}, {160, 15, 16}, {249, 26, 26}, {250, 26, 26}, {135, 8, 8},
                                  {238, 8, 8},   {260, 8, 8},   {263, 8, 8},   {264, 8, 8}};
    for (const auto& b : backgrounds) {
        const SIZE have = BitmapSize(m_module, b[0]);
        EXPECT_EQ(b[1], have.cx) << b[0];
        EXPECT_EQ(b[2], have.cy) << b[0];
    }
    // Both cursors must load from the program; each is destroyed after the check.
    for (int cursor : {272, 292}) {
        HCURSOR loaded = LoadCursorA(m_module, MAKEINTRESOURCEA(cursor));
        EXPECT_NE(nullptr, loaded) << cursor;
        if (loaded)
            DestroyCursor(loaded);
    }
}

// The built descriptions borrow the shared brushes and bitmaps that the installed services hand out.
TEST_F(BuilderTest, BuiltDescriptionsBorrowTheSharedPictures) {
    // Gives five ids solid brushes and four ids 1 x 1 monochrome bitmaps, so handles found in the
    // built tree can be compared with these.
    CTestControlServices services;
    for (int id : {135, 238, 260, 263, 264})
        services.m_brushes[id] = CreateSolidBrush(RGB(id, 0, 0));
    for (int id : {159, 160, 249, 250})
        services.m_bitmaps[id] = CreateBitmap(1, 1, 1, 1, nullptr);
    {
        // The built items live in this block, so they are destroyed before the handles are deleted
        // below.
        CXEditImageCreateParams params;
        CXEditImageItem item;
        BuildEditImagePanel(&item, &params);
        const auto* tools = dynamic_cast<CXDrawToolsItem*>(item.FindChildById(302));
        // The drawing-tools separator uses brush 264, the colour panel's vertical separator 263,
        // its screen pair bitmaps 159 and 160, the canvas container 238 and the canvas grid 135.
        EXPECT_EQ(services.m_brushes[264], ChildAs<CXBrushItem>(tools, 1)->m_swatchBrush->GetSharedBrush());
        const auto* panel = dynamic_cast<CXPickBrushItem*>(item.FindChildById(303));
        EXPECT_EQ(services.m_brushes[263],
                  dynamic_cast<CXBrushItem*>(panel->FindChildById(86))->m_swatchBrush->GetSharedBrush());
        const auto* screens = AsContainerItem(panel->FindChildById(82));
        EXPECT_EQ(services.m_bitmaps[159], ChildAt(screens, 0)->m_brushes[0]->GetSharedBitmap());
        EXPECT_EQ(services.m_bitmaps[160], ChildAt(screens, 1)->m_brushes[0]->GetSharedBitmap());
        const auto* container = AsContainerItem(item.FindChildById(301));
        EXPECT_EQ(services.m_brushes[238], container->m_brushes[0]->GetSharedBrush());
        EXPECT_EQ(services.m_brushes[135], ChildAs<CXImageItem>(container, 0)->m_gridBrush->GetSharedBrush());

        // A kind-2 swatch built outside any panel takes bitmap 249.
        CXBrushItem swatch;
        CColorSwatchLayout layout;
        layout.m_kind = 2;
        BuildColorSwatchItem(&swatch, &layout);
        EXPECT_EQ(services.m_bitmaps[249], swatch.m_brushes[0]->GetSharedBitmap());
    }
    // The test created these handles, so it deletes them once nothing built is left.
    for (const auto& brush : services.m_brushes)
        DeleteObject(brush.second);
    for (const auto& bitmap : services.m_bitmaps)
        DeleteObject(bitmap.second);
}

} // namespace
