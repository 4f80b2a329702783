// Control descriptions: defaults, per-state looks, geometry, and deep copies of whole trees by type code.
#include "controls/ControlItems.h"

#include "tests/codec/CodecAllocHook.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace {

// Every block a test allocates is freed by the time the fixture ends, and none is overrun.
class HeapBalanced : public ::testing::Test {
protected:
    // The hook's counters are process-wide, so SetUp records their values as a baseline and
    // TearDown compares against it; blocks allocated before the test starts do not count against
    // it.
    void SetUp() override {
        m_live = alloc_hook::GetState().live;
        m_corruptions = alloc_hook::GetState().corruptions;
    }
    void TearDown() override {
        // EXPECT rather than ASSERT, so a leak and a corruption are both reported. TearDown runs
        // after the test body's locals are destroyed. By then every block the test allocated must
        // be freed, including blocks it handed to a description to own.
        EXPECT_EQ(alloc_hook::GetState().live, m_live) << "blocks leaked";
        EXPECT_EQ(alloc_hook::GetState().corruptions, m_corruptions);
    }

private:
    // Baselines taken in SetUp; they hold zero only until then.
    long m_live = 0;
    long m_corruptions = 0;
};

// Colour of the light or dark pen of one state's border pens; pens must be non-null.
COLORREF LightColor(const CBorderPens* pens) { return pens->GetLightPen()->GetColor(); }
COLORREF DarkColor(const CBorderPens* pens) { return pens->GetDarkPen()->GetColor(); }

// Builds an entry by hand and pushes it onto the container's child list; the test never frees the
// entry or its item, leaving both to the container. item may be null, which the copy tests use to
// check that such entries are dropped, and window defaults to null. The entry is returned so a
// caller can chain ->m_item->m_childId in one statement.
CChildItemEntry* AppendChild(CContainerItem& container, CControlItem* item, HWND window = nullptr) {
    auto* entry = new CChildItemEntry;
    entry->m_item = item;
    entry->m_window = window;
    container.m_children.push_back(entry);
    return entry;
}

// Child ids in list order, with -1 for an entry whose item is null, so one vector comparison
// checks both order and contents.
std::vector<int> ChildIds(const CContainerItem& container) {
    std::vector<int> ids;
    for (const CChildItemEntry* entry : container.m_children)
        ids.push_back(entry->m_item ? entry->m_item->m_childId : -1);
    return ids;
}

using DescriptionTest = HeapBalanced;

// A default description has type code 0 and one set of border pens and one brush, both in the
// button-face colour. Its attribute list is empty, and its geometry is an empty rect at the
// origin, so there is no cell size.
TEST_F(DescriptionTest, DefaultDescriptionHasTheDocumentedFields) {
    const CControlItem item;
    EXPECT_EQ(item.m_typeCode, 0);
    EXPECT_EQ(item.m_state, 0);
    // LoadCursorA with a null instance gives the shared system arrow, so comparing handles is a
    // valid check.
    EXPECT_EQ(item.m_cursor, LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
    EXPECT_TRUE(item.m_tooltipText.empty());
    EXPECT_EQ(item.m_tooltipBackColor, 0xFFFFFFu);
    EXPECT_EQ(item.m_tooltipTextColor, 0u);
    EXPECT_EQ(item.m_reserved2, 12);
    EXPECT_EQ(item.m_borderWidth, 1);
    EXPECT_EQ(item.m_style, 0x50000000u);
    ASSERT_EQ(item.m_borderPens.size(), 1u);
    EXPECT_EQ(LightColor(item.m_borderPens[0]), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(DarkColor(item.m_borderPens[0]), GetSysColor(COLOR_BTNFACE));
    ASSERT_EQ(item.m_brushes.size(), 1u);
    EXPECT_EQ(item.m_brushes[0]->GetColor(), GetSysColor(COLOR_BTNFACE));
    ASSERT_NE(item.m_attributes, nullptr);
    EXPECT_TRUE(item.m_attributes->empty());
    ASSERT_NE(item.GetRect(), nullptr);
    EXPECT_TRUE(IsRectEmpty(item.GetRect()) && item.GetRect()->left == 0 && item.GetRect()->top == 0);
    EXPECT_EQ(item.GetCellSize(), nullptr);
    EXPECT_EQ(item.m_leftClickPoint->x, -1);
    EXPECT_EQ(item.m_rightClickPoint->y, -1);
    EXPECT_EQ(item.m_popupPoint->x, 0);
}

// Preset 3 builds five border-pen sets but only one brush. The getters index each list by m_state.
// As this test shows, they give entry 0 when the state has no entry of its own, and nullptr once a
// list is empty.
TEST_F(DescriptionTest, PerStateEntriesFallBackToTheFirst) {
    CControlItem item(3);
    ASSERT_EQ(item.m_borderPens.size(), 5u);
    ASSERT_EQ(item.m_brushes.size(), 1u);
    EXPECT_EQ(LightColor(item.m_borderPens[0]), RGB(128, 128, 128));
    EXPECT_EQ(LightColor(item.m_borderPens[1]), GetSysColor(COLOR_BTNHIGHLIGHT)); // raised
    EXPECT_EQ(LightColor(item.m_borderPens[2]), GetSysColor(COLOR_BTNSHADOW));    // sunken
    EXPECT_EQ(LightColor(item.m_borderPens[4]), GetSysColor(COLOR_BTNSHADOW));

    // STATE_ACTIVE picks pen set 4, while the one-entry brush list falls back to brush 0.
    item.m_state = STATE_ACTIVE;
    EXPECT_EQ(item.GetCurrentBorderPens(), item.m_borderPens[4]);
    EXPECT_EQ(item.GetCurrentBrush(), item.m_brushes[0]);
    // A negative state is out of range as well and falls back to set 0.
    item.m_state = -1;
    EXPECT_EQ(item.GetCurrentBorderPens(), item.m_borderPens[0]);

    // Applying another preset replaces the lists; preset 7 leaves one entry in each.
    item.SetPreset(7);
    EXPECT_EQ(item.m_borderPens.size(), 1u);
    EXPECT_EQ(item.m_brushes.size(), 1u);
    // With both lists emptied, the getters return nullptr instead of indexing an empty vector.
    item.FreeStateLists(0);
    EXPECT_EQ(item.GetCurrentBorderPens(), nullptr);
    EXPECT_EQ(item.GetCurrentBrush(), nullptr);
}

// A description holds one kind of geometry at a time: setting a cell size drops the rect, and
// setting a rect drops the cell size. The swatch geometry of CXBrushItem follows the same rule,
// starting with a size whose cx is 8.
TEST_F(DescriptionTest, GeometrySwitchesBetweenRectangleAndCellSize) {
    CControlItem item;
    const SIZE cell{20, 30};
    item.SetCellSize(&cell);
    EXPECT_EQ(item.GetGeometryKind(), GEOMETRY_CELL);
    EXPECT_EQ(item.GetRect(), nullptr);
    EXPECT_EQ(item.GetCellSize()->cy, 30);
    const RECT rect{1, 2, 3, 4};
    item.SetRect(&rect);
    EXPECT_EQ(item.GetCellSize(), nullptr);
    EXPECT_TRUE(EqualRect(item.GetRect(), &rect));

    CXBrushItem swatch;
    ASSERT_NE(swatch.GetSwatchSize(), nullptr);
    EXPECT_EQ(swatch.GetSwatchSize()->cx, 8);
    swatch.SetSwatchRect(&rect);
    EXPECT_EQ(swatch.GetSwatchSize(), nullptr);
    EXPECT_TRUE(EqualRect(swatch.GetSwatchRect(), &rect));
}

// The copy constructor duplicates the flags, state, tooltip, click point, cell size and
// attributes. It gives the copy its own pen sets and brushes of the same colours, so copy and
// source share none of these pointers.
TEST_F(DescriptionTest, CopyIsDeepAndKeepsStateFlags) {
    CControlItem source(1);
    source.m_pressed = 1;
    source.m_trackingLeave = 0;
    source.m_state = STATE_PRESSED;
    source.m_tooltipText = "tip";
    *source.m_leftClickPoint = POINT{5, 6};
    const SIZE cell{9, 9};
    source.SetCellSize(&cell);
    source.m_attributes->push_back(new CItemAttribute);
    source.m_attributes->back()->m_value = 20;
    source.m_attributes->push_back(nullptr); // skipped by the copy
    source.m_attributes->push_back(new CItemAttribute);
    source.m_attributes->back()->m_text = "Load";

    const CControlItem copy(source);
    EXPECT_EQ(copy.m_pressed, 1);
    EXPECT_EQ(copy.m_trackingLeave, 0);
    EXPECT_EQ(copy.m_state, STATE_PRESSED);
    EXPECT_EQ(copy.m_tooltipText, "tip");
    EXPECT_EQ(copy.m_leftClickPoint->x, 5);
    // Equal coordinates at a different address: the click point was allocated anew for the copy.
    EXPECT_NE(copy.m_leftClickPoint, source.m_leftClickPoint);
    EXPECT_EQ(copy.GetCellSize()->cx, 9);
    // Three entries with a null in the middle give two copied attributes, still in source order.
    ASSERT_EQ(copy.m_attributes->size(), 2u);
    EXPECT_EQ((*copy.m_attributes)[0]->m_value, 20);
    EXPECT_EQ((*copy.m_attributes)[1]->m_text, "Load");
    ASSERT_EQ(copy.m_borderPens.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NE(copy.m_borderPens[i], source.m_borderPens[i]);
        EXPECT_EQ(LightColor(copy.m_borderPens[i]), LightColor(source.m_borderPens[i]));
    }
    EXPECT_NE(copy.m_brushes[0], source.m_brushes[0]);

    // The null entry is the source's to free.
    delete (*source.m_attributes)[0];
    // The two attributes the test allocated are deleted by hand and the list emptied before source
    // is destroyed; TearDown then checks that the live-block count is back at its baseline.
    delete (*source.m_attributes)[2];
    source.m_attributes->clear();
}

// ---- Operations every class shares, over all the classes.

template <class Item>
class EveryDescriptionClass : public HeapBalanced {};

// Pairs a class with the type code its default constructor must set, so one typed test can check
// every class against its code.
template <class Item, int Code>
struct ClassAndCode {
    using Type = Item;
    static constexpr int kCode = Code;
};

using AllClasses =
    ::testing::Types<ClassAndCode<CControlItem, 0>, ClassAndCode<CXButtonItem, 1>, ClassAndCode<CXBrushItem, 2>,
                     ClassAndCode<CXImageItem, 3>, ClassAndCode<CContainerItem, 4>,
                     ClassAndCode<CXPickBrushItem, 5>, ClassAndCode<CXEditImageItem, 6>,
                     ClassAndCode<CXThumbnailsItem, 7>, ClassAndCode<CXDrawToolsItem, 8>,
                     ClassAndCode<CPickClrSliderItem, 10>, ClassAndCode<CStaticItem, 11>,
                     ClassAndCode<CEditItem, 12>, ClassAndCode<CButtonItem, 13>, ClassAndCode<CTrackbarItem, 14>,
                     ClassAndCode<CComboBoxItem, 15>>;
// The typed suite runs once per pair. No class here default-constructs to code 9; the container
// test below maps that code to CContainerItem.
TYPED_TEST_SUITE(EveryDescriptionClass, AllClasses);

// Covers, for each class: the default type code; construction from a null pointer, which gives a
// default object of that class; self-assignment; assignment, which copies fields but allocates new
// pen sets; and CloneControlItem, which yields an object of the same dynamic class.
TYPED_TEST(EveryDescriptionClass, CopiesAssignsAndClonesByTypeCode) {
    using Item = typename TypeParam::Type;
    Item item;
    EXPECT_EQ(item.m_typeCode, TypeParam::kCode);
    item.m_childId = 77;
    item.m_tooltipText = "described";

    // The static_cast selects the constructor taking a pointer rather than the copy constructor;
    // given null, it keeps the class's code and a child id of 0.
    const Item fromNull(static_cast<const Item*>(nullptr));
    EXPECT_EQ(fromNull.m_typeCode, TypeParam::kCode);
    EXPECT_EQ(fromNull.m_childId, 0);

    // Assigning through a reference to itself is self-assignment; the fields and the single pen
    // set must come through it intact.
    Item& self = item;
    item = self;
    EXPECT_EQ(item.m_childId, 77);
    EXPECT_EQ(item.m_tooltipText, "described");
    EXPECT_EQ(item.m_borderPens.size(), 1u);

    Item assigned;
    assigned = item;
    EXPECT_EQ(assigned.m_childId, 77);
    EXPECT_EQ(assigned.m_typeCode, TypeParam::kCode);
    EXPECT_NE(assigned.m_borderPens[0], item.m_borderPens[0]);

    // The unique_ptr frees the clone before TearDown counts blocks; typeid of the dereferenced
    // pointer checks the dynamic class, not the static one.
    std::unique_ptr<CControlItem> clone(CloneControlItem(&item));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(typeid(*clone), typeid(Item));
    EXPECT_EQ(clone->m_typeCode, TypeParam::kCode);
    EXPECT_EQ(clone->m_childId, 77);
}

// ---- Containers

using ContainerTest = HeapBalanced;

// The table maps each code to the class a clone must have. Codes 0 to 8 and 10 to 15 map to their
// own classes, 9 to CContainerItem, and the unknown 99 to the plain CControlItem. The source gets
// one child per row plus a null child. The copy must hold one new item per row, in order, of the
// table's class and with the row's code, child id and window handle.
TEST_F(ContainerTest, CopyClonesEveryChildByTypeCodeAndKeepsWindowHandles) {
    const struct {
        int code;
        const std::type_info& type;
    } table[] = {
        {0, typeid(CControlItem)},         {1, typeid(CXButtonItem)},    {2, typeid(CXBrushItem)},
        {3, typeid(CXImageItem)},          {4, typeid(CContainerItem)},  {5, typeid(CXPickBrushItem)},
        {6, typeid(CXEditImageItem)},      {7, typeid(CXThumbnailsItem)}, {8, typeid(CXDrawToolsItem)},
        {9, typeid(CContainerItem)},       {10, typeid(CPickClrSliderItem)}, {11, typeid(CStaticItem)},
        {12, typeid(CEditItem)},           {13, typeid(CButtonItem)},    {14, typeid(CTrackbarItem)},
        {15, typeid(CComboBoxItem)},       {99, typeid(CControlItem)},
    };
    CContainerItem source;
    for (const auto& row : table) {
        // Made as the class the code names, through the clone of a plain description carrying that code.
        CControlItem plain;
        // CloneControlItem goes by m_typeCode, so cloning a plain description that carries the
        // row's code already yields an object of that code's class.
        plain.m_typeCode = row.code;
        CControlItem* child = CloneControlItem(&plain);
        child->m_childId = 100 + row.code;
        // The handle 0x1000 + code is only a distinct value per child; it is never used as a
        // window, only compared with the copy's. The cast through INT_PTR widens the int to
        // pointer size first.
        AppendChild(source, child, reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1000 + row.code)));
    }
    AppendChild(source, nullptr); // not copied
    source.m_vScrollWindow = reinterpret_cast<HWND>(0x77);

    const CContainerItem copy(source);
    EXPECT_EQ(copy.m_vScrollWindow, reinterpret_cast<HWND>(0x77));
    // 17 rows give 17 children: the trailing null entry is not copied.
    ASSERT_EQ(copy.ChildCount(), static_cast<int>(std::size(table)));
    for (size_t i = 0; i < std::size(table); ++i) {
        const CChildItemEntry* entry = copy.m_children[i];
        ASSERT_NE(entry->m_item, nullptr) << "code " << table[i].code;
        // A different pointer: the child was cloned, not shared.
        EXPECT_NE(entry->m_item, source.m_children[i]->m_item);
        EXPECT_TRUE(typeid(*entry->m_item) == table[i].type) << "code " << table[i].code;
        EXPECT_EQ(entry->m_item->m_typeCode, table[i].code);
        EXPECT_EQ(entry->m_item->m_childId, 100 + table[i].code);
        EXPECT_EQ(entry->m_window, source.m_children[i]->m_window);
    }
}

// A container whose code is CONTROL_XSLIDER holds a static, a trackbar and an edit with a font.
// Assigning the outer box must rebuild the slider as a container with the same three children, in
// order and of the same classes, and must give the edit a font of its own.
TEST_F(ContainerTest, SliderTreeIsCopiedWithItsOwnChildren) {
    CContainerItem box;
    auto* slider = new CContainerItem;
    slider->m_typeCode = CONTROL_XSLIDER;
    // The returned entry lets the child id be set on the same line; ids 1 to 3 mark the order.
    AppendChild(*slider, new CStaticItem)->m_item->m_childId = 1;
    AppendChild(*slider, new CTrackbarItem)->m_item->m_childId = 2;
    auto* edit = new CEditItem;
    edit->m_font = NewDefaultFont();
    edit->m_childId = 3;
    AppendChild(*slider, edit);
    AppendChild(box, slider);

    CContainerItem copy;
    copy = box;
    const auto* sliderCopy = dynamic_cast<const CContainerItem*>(copy.m_children[0]->m_item);
    ASSERT_NE(sliderCopy, nullptr);
    EXPECT_EQ(sliderCopy->m_typeCode, CONTROL_XSLIDER);
    ASSERT_EQ(ChildIds(*sliderCopy), (std::vector<int>{1, 2, 3}));
    EXPECT_NE(dynamic_cast<const CStaticItem*>(sliderCopy->m_children[0]->m_item), nullptr);
    EXPECT_NE(dynamic_cast<const CTrackbarItem*>(sliderCopy->m_children[1]->m_item), nullptr);
    const auto* editCopy = dynamic_cast<const CEditItem*>(sliderCopy->m_children[2]->m_item);
    ASSERT_NE(editCopy, nullptr);
    ASSERT_NE(editCopy->m_font, nullptr);
    // A separate LOGFONT carrying the same face name as the default font the edit was given.
    EXPECT_NE(editCopy->m_font, edit->m_font);
    EXPECT_STREQ(editCopy->m_font->lfFaceName, "Tahoma");
    // FindChildById returns the item pointer itself; FindChildIndexById answers -1 for an id no
    // child has.
    EXPECT_EQ(sliderCopy->FindChildById(3), sliderCopy->m_children[2]->m_item);
    EXPECT_EQ(sliderCopy->FindChildIndexById(4), -1);
}

// DeleteChildRange takes its two ends in either order and deletes inclusively, but does nothing
// when either end falls outside the list. With ids 0 to 4 at indexes 0 to 4: (2, 5) reaches past
// index 4 and leaves all five; (3, 1) removes indexes 1, 2 and 3, leaving 0 and 4; (-1, 0) starts
// before the list and leaves both.
TEST_F(ContainerTest, DeleteChildRangeTakesEitherOrderAndRefusesOutsideTheList) {
    CContainerItem container;
    // An empty container finds nothing: nullptr for the item and -1 for the index.
    EXPECT_EQ(container.FindChildById(0), nullptr);
    EXPECT_EQ(container.FindChildIndexById(0), -1);
    for (int id = 0; id < 5; ++id)
        AppendChild(container, new CXButtonItem)->m_item->m_childId = id;
    container.DeleteChildRange(2, 5);
    EXPECT_EQ(ChildIds(container), (std::vector<int>{0, 1, 2, 3, 4}));
    container.DeleteChildRange(3, 1);
    EXPECT_EQ(ChildIds(container), (std::vector<int>{0, 4}));
    container.DeleteChildRange(-1, 0);
    EXPECT_EQ(container.ChildCount(), 2);
}

// Assigning a container one of its own descendants must not read the child after freeing it.
TEST_F(ContainerTest, AssigningADescendantCopiesItBeforeTheTreeIsFreed) {
    // root owns inner through its child list, so root = *inner reads an object that freeing root's
    // old children would destroy. The result must carry inner's child id 50 and its two children,
    // and child 60 must be gone.
    CContainerItem root;
    auto* inner = new CContainerItem;
    inner->m_childId = 50;
    AppendChild(*inner, new CXButtonItem)->m_item->m_childId = 51;
    AppendChild(*inner, new CXBrushItem)->m_item->m_childId = 52;
    AppendChild(root, inner);
    AppendChild(root, new CControlItem)->m_item->m_childId = 60;

    root = *inner;
    EXPECT_EQ(root.m_childId, 50);
    EXPECT_EQ(ChildIds(root), (std::vector<int>{51, 52}));

    // The strip holds its cell template, a container, by pointer; a child 450 is placed in it.
    CXThumbnailsItem strip;
    AppendChild(*strip.m_cellTemplate, new CXImageItem)->m_item->m_childId = 450;
    *strip.m_cellTemplate = *strip.m_cellTemplate; // itself
    // The cast calls the container base's assignment, so only the container part of strip is
    // replaced, copying the child list of strip's own template.
    static_cast<CContainerItem&>(strip) = *strip.m_cellTemplate;
    EXPECT_EQ(ChildIds(strip), (std::vector<int>{450}));
}

// The type code can be set freely; a clone must still be an object of the class the code names.
TEST_F(ContainerTest, CloneOfADescriptionWhoseClassDisagreesWithItsCodeIsOfTheCodesClass) {
    // CloneControlItem builds by m_typeCode, not by dynamic class. A plain CControlItem with the
    // container code clones into a container that keeps its child id, has no children and has
    // margins allocated. With the XBUTTON code it clones into a CXButtonItem with a font.
    CControlItem plain;
    plain.m_childId = 8;
    plain.m_typeCode = CONTROL_CONTAINER;
    std::unique_ptr<CControlItem> asContainer(CloneControlItem(&plain));
    const auto* container = AsContainerItem(asContainer.get());
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->m_childId, 8);
    EXPECT_EQ(container->ChildCount(), 0);
    ASSERT_NE(container->m_margins, nullptr);

    plain.m_typeCode = CONTROL_XBUTTON;
    std::unique_ptr<CControlItem> asButton(CloneControlItem(&plain));
    const auto* button = dynamic_cast<const CXButtonItem*>(asButton.get());
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->m_font, nullptr);

    // And a container asked for as one only when it is one.
    EXPECT_EQ(AsContainerItem(&plain), nullptr);
    // AsContainerItem gives nullptr for this plain CControlItem under either code, while the clone
    // above, a real container, was found.
    plain.m_typeCode = CONTROL_CONTAINER;
    EXPECT_EQ(AsContainerItem(&plain), nullptr);
}

// ---- Class fields

using ClassFieldsTest = HeapBalanced;

// Copying a button whose font is null gives the copy a new default font, Tahoma at height -11.
// Copying a static or a combo box keeps a null font null and otherwise copies the font's fields.
TEST_F(ClassFieldsTest, FontsOfButtonsAndTextWindows) {
    CXButtonItem button;
    // The test frees and nulls the font so the copy meets the null case.
    delete button.m_font;
    button.m_font = nullptr;
    const CXButtonItem buttonCopy(button);
    ASSERT_NE(buttonCopy.m_font, nullptr);
    EXPECT_STREQ(buttonCopy.m_font->lfFaceName, "Tahoma");
    EXPECT_EQ(buttonCopy.m_font->lfHeight, -11);

    CStaticItem text;
    EXPECT_EQ(CStaticItem(text).m_font, nullptr);
    // release() hands the LOGFONT from the unique_ptr to the static item, which then owns it.
    text.m_font = NewLogFont("Arial", 12, 700, 1).release();
    const CStaticItem textCopy(text);
    ASSERT_NE(textCopy.m_font, nullptr);
    EXPECT_EQ(textCopy.m_font->lfWeight, 700);
    EXPECT_STREQ(textCopy.m_font->lfFaceName, "Arial");

    CComboBoxItem combo;
    EXPECT_EQ(combo.m_style, 0x50000002u);
    EXPECT_EQ(CComboBoxItem(combo).m_font, nullptr);
}

// A button looks up its text colour by state; with a single colour it returns that colour for the
// pressed state, and with none it returns 0. A canvas's SetCurrentBrush returns true and stores
// the colour, but returns false for a null brush or once FreeLists has emptied the lists.
TEST_F(ClassFieldsTest, PerStateAccessorsOfButtonAndCanvas) {
    CXButtonItem button;
    button.m_state = STATE_PRESSED;
    button.m_textColors = {RGB(1, 2, 3)};
    EXPECT_EQ(button.GetCurrentTextColor(), RGB(1, 2, 3));
    button.m_textColors.clear();
    EXPECT_EQ(button.GetCurrentTextColor(), 0u);

    CXImageItem canvas;
    const CBrushSpec red(RGB(255, 0, 0), BS_SOLID, 0);
    EXPECT_TRUE(canvas.SetCurrentBrush(&red));
    EXPECT_EQ(canvas.GetCurrentBrush()->GetColor(), RGB(255, 0, 0));
    EXPECT_FALSE(canvas.SetCurrentBrush(nullptr));
    canvas.FreeLists(2);
    EXPECT_FALSE(canvas.SetCurrentBrush(&red));
    EXPECT_EQ(canvas.GetCurrentBrush(), nullptr);
}

// GetColors skips null swatches and fails for a null output list, so three swatches with a null
// between them give two colours.
TEST_F(ClassFieldsTest, ColourBoxSwatches) {
    CXPickBrushItem box;
    box.m_swatches = {new CBrushSpec(RGB(255, 255, 255), BS_SOLID, 0), nullptr,
                      new CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0)};
    ColorList colors;
    EXPECT_FALSE(box.GetColors(nullptr));
    ASSERT_TRUE(box.GetColors(&colors));
    EXPECT_EQ(colors, (ColorList{RGB(255, 255, 255), RGB(0, 0, 0)}));

    // Its own list given back: copied before the old swatches go.
    const BrushSpecList own = box.m_swatches;
    // own holds the very brush pointers of m_swatches, the null included, so SetBrushes receives a
    // list whose entries it is about to free.
    ASSERT_TRUE(box.SetBrushes(&own));
    EXPECT_EQ(box.m_swatches.size(), 3u);
    ASSERT_TRUE(box.GetColors(&colors));
    EXPECT_EQ(colors.size(), 3u); // the null swatch became a default brush

    // The constructor's argument picks a preset list: 1 gives 16 swatches, 0 gives 2, 2 gives 20
    // and 3 none.
    const CXPickBrushItem sixteen(1);
    ASSERT_EQ(sixteen.m_swatches.size(), 16u);
    EXPECT_EQ(sixteen.m_swatches[4]->GetColor(), 0x000080u);
    EXPECT_EQ(sixteen.m_swatches[10]->GetColor(), 0x808000u);
    EXPECT_EQ(CXPickBrushItem(0).m_swatches.size(), 2u);
    EXPECT_EQ(CXPickBrushItem(2).m_swatches.size(), 20u);
    EXPECT_EQ(CXPickBrushItem(3).m_swatches.size(), 0u);

    // The object is const but m_paletteSettings is a pointer, so the settings it points to can
    // still be changed; the copy must get its own settings object holding the same value.
    sixteen.m_paletteSettings->m_applyType = 2;
    const CXPickBrushItem copy(sixteen);
    EXPECT_EQ(copy.m_paletteSettings->m_applyType, 2);
    EXPECT_NE(copy.m_paletteSettings, sixteen.m_paletteSettings);
    EXPECT_EQ(copy.m_swatches.size(), 16u);
}

// SetImage's flag decides how copies hold the picture. With false, the copy points at the same
// image and does not own it. With true, the copy gets a new image of its own, distinct from both
// the original and the source's, with the same path.
TEST_F(ClassFieldsTest, ImageHoldersAreCopiedTheWayTheyHoldTheirImage) {
    CMultiImage image;
    image.m_path = "shared.ico";
    CXThumbnailsItem strip;
    ASSERT_TRUE(strip.SetImage(&image, false));
    const CXThumbnailsItem borrowing(strip);
    EXPECT_EQ(borrowing.m_image->m_image, &image);
    EXPECT_FALSE(borrowing.m_image->m_owns);

    ASSERT_TRUE(strip.SetImage(&image, true));
    const CXThumbnailsItem owning(strip);
    EXPECT_NE(owning.m_image->m_image, &image);
    EXPECT_NE(owning.m_image->m_image, strip.m_image->m_image);
    EXPECT_TRUE(owning.m_image->m_owns);
    EXPECT_EQ(owning.m_image->m_image->m_path, "shared.ico");

    CXImageItem canvas;
    // A null image is refused.
    EXPECT_FALSE(canvas.SetImage(nullptr, true));
    canvas.m_integers = {1, 2};
    ASSERT_TRUE(canvas.SetImage(&image, true));
    CXImageItem canvasCopy;
    // Assignment copies the integers and the owned image, and the copy has one screen brush.
    canvasCopy = canvas;
    EXPECT_EQ(canvasCopy.m_integers, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(canvasCopy.m_image->m_image->m_path, "shared.ico");
    EXPECT_NE(canvasCopy.m_image->m_image, canvas.m_image->m_image);
    EXPECT_EQ(canvasCopy.m_screenBrushes.size(), 1u);
}

} // namespace
