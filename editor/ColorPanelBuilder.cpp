/*
 * Builds the colour picker panel as a tree of control item descriptions. BuildPickBrushPanel is
 * the entry point. It adds the palette button row, a palette grid of copies of the panel's
 * brushes, the foreground and background swatches, the screen and inverse swatches, two separators
 * and the slider editor, then copies the menu table. BuildColorSlidersPanel builds each of its
 * seven rows through BuildSliderItem. Each builder deletes the item's existing children first, so
 * calling it again rebuilds rather than adds. Items come from nothrow new, and the fonts set by
 * the builders are fresh LOGFONT copies that replace the item's.
 */
#include "editor/ColorPanelBuilder.h"

#include "controls/ControlServices.h"
#include "editor/DrawToolsBuilder.h"
#include "image/AppServices.h"
#include "resources/ResourceIds.h"

#include <commctrl.h>

#include <cstring>
#include <new>

namespace {

constexpr COLORREF kPanelBorder = RGB(0x7A, 0x8A, 0xB7);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// WS_CLIPSIBLINGS keeps a swatch from painting over sibling windows it overlaps.
constexpr DWORD kSwatchStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

// The system's hand, else the program's own.
HCURSOR HandCursor() {
    const HCURSOR hand = LoadCursorA(nullptr, MAKEINTRESOURCEA(32649)); // IDC_HAND
    return hand ? hand : LoadCursorA(GetResourceModule(), MAKEINTRESOURCEA(IDC_PANEL_HAND));
}

// A missing program cursor leaves the description's own.
void SetProgramCursor(CControlItem* item, int id) {
    if (const HCURSOR cursor = LoadCursorA(GetResourceModule(), MAKEINTRESOURCEA(id)))
        item->m_cursor = cursor;
}

// A copy of the default GUI font with another height, weight (0 keeps it) and face.
LOGFONTA* NewGuiFont(int height, int weight, const char* face) {
    // A failed allocation returns null, so the item ends up with no font.
    LOGFONTA* font = new (std::nothrow) LOGFONTA{};
    if (!font)
        return nullptr;
    // If the stock font cannot be read, a zeroed LOGFONT is used, so every field is still defined.
    if (GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(LOGFONTA), font) != sizeof(LOGFONTA))
        *font = LOGFONTA{};
    font->lfHeight = height;
    if (weight != 0)
        font->lfWeight = weight;
    // The face field is zeroed and at most 31 characters are copied, so the name is always
    // terminated and a longer one is cut short.
    std::memset(font->lfFaceName, 0, sizeof(font->lfFaceName));
    std::strncpy(font->lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

// This sets only id, rectangle and style. On a failed allocation it returns null and sets nothing.
template <class Item> Item* NewChild(int id, const RECT& rect, DWORD style = WS_CHILD | WS_VISIBLE) {
    Item* item = new (std::nothrow) Item;
    if (item) {
        item->m_childId = id;
        item->SetRect(&rect);
        item->m_style = style;
    }
    return item;
}

// One of the two swatches of the screen colour (kind 1) and its inverse (kind 2).
CXBrushItem* NewScreenSwatch(int id, const RECT& rect, const CBrushSpec* shown, int kind, int backgroundId) {
    // The swatch is constructed from the brush it shows, and kind tells the two screen swatches
    // apart.
    CXBrushItem* swatch = new (std::nothrow) CXBrushItem(shown);
    if (!swatch)
        return nullptr;
    swatch->m_childId = id;
    swatch->SetRect(&rect);
    SetProgramCursor(swatch, IDC_PALETTE_CELL);
    swatch->m_borderWidth = 0;
    swatch->m_swatchBorderWidth = 0;
    if (swatch->m_swatchBrush)
        swatch->m_swatchBrush->m_kind = kind;
    CBrushSpec background;
    background.SetSharedBitmap(ControlServices().SharedBitmap(backgroundId));
    background.m_fallbackColor = kWhite;
    swatch->SetBrushList({&background});
    // The colour mark lies inside the item from 3,3 to 12,9, which is 9 by 6 pixels.
    const RECT mark{3, 3, 12, 9};
    swatch->SetSwatchRect(&mark);
    return swatch;
}

// Id, style, tooltip and cursor are set first, then BuildColorSwatchItem lays the item out as kind
// 0. A null cursor keeps the item's own.
CXBrushItem* NewColorSwatch(int id, const RECT& rect, COLORREF color, const char* tooltip, HCURSOR cursor) {
    CXBrushItem* swatch = new (std::nothrow) CXBrushItem(color);
    if (!swatch)
        return nullptr;
    swatch->m_childId = id;
    swatch->m_style = kSwatchStyle;
    swatch->m_tooltipText = tooltip;
    if (cursor)
        swatch->m_cursor = cursor;
    CColorSwatchLayout layout;
    layout.m_itemRect = rect;
    layout.m_kind = 0;
    BuildColorSwatchItem(swatch, &layout);
    return swatch;
}

} // namespace

// The RGB rows and the hue, saturation and brightness rows share the same three bands: 16 to 34,
// 36 to 54 and 56 to 74. Opacity sits below at 76 to 94, and the HTML value field is at the
// bottom.
CColorSlidersLayout::CColorSlidersLayout()
    : m_box{0, 0, 106, 114}, m_opacityRow{0, 76, 106, 94}, m_redRow{0, 16, 106, 34},
      m_greenRow{0, 36, 106, 54}, m_blueRow{0, 56, 106, 74}, m_hueRow{0, 16, 106, 34}, m_saturationRow{0, 36, 106, 54},
      m_brightnessRow{0, 56, 106, 74}, m_modeButton{80, 2, 106, 13}, m_modeCombo{5, 0, 50, 60},
      // The labels take no more than their texts need: the value field holds six digits.
      m_htmlLabel{1, 100, 35, 114}, m_hashLabel{35, 99, 44, 114}, m_htmlValue{44, 96, 106, 114}, m_reserved1(0),
      m_reserved2(0), m_opacity(255), m_firstColor(kWhite), m_secondColor(kBlack), m_flag(1) {}

void CopyMenuTable(CControlItem* item, const CByteBuffer* table) {
    if (!item || !table || !table->m_data)
        return;
    if (!item->m_attributes) {
        item->m_attributes = new (std::nothrow) AttributeList;
        if (!item->m_attributes)
            return;
    }
    // The table is read as packed entries, and trailing bytes that do not fill an entry are
    // ignored. For example, with 16-byte entries a 50-byte table gives 3 entries.
    const size_t count = table->m_length / sizeof(ColorBoxMenuEntry);
    for (size_t i = 0; i < count; ++i) {
        ColorBoxMenuEntry entry;
        // Each entry is copied out with memcpy, so the bytes need no alignment.
        std::memcpy(&entry, table->m_data + i * sizeof(ColorBoxMenuEntry), sizeof(entry));
        CItemAttribute* attribute = new (std::nothrow) CItemAttribute;
        if (!attribute)
            continue;
        attribute->m_value = entry.id;
        // A null text becomes an empty string. The attributes are appended after any the item
        // already has.
        attribute->m_text = entry.text ? entry.text : "";
        item->m_attributes->push_back(attribute);
    }
}

void BuildPaletteMenu(CContainerItem* group, const void* marker) {
    if (!group || !marker)
        return;
    // Old children are removed, so each call leaves exactly the four buttons that allocate
    // successfully.
    group->DeleteChildren();
    const struct {
        int id;
        int bitmap;
        const char* tooltip;
    } buttons[] = {{71, IDB_PALETTE_LOAD, "Load Palette"},
                   {72, IDB_PALETTE_SAVE, "Save Palette"},
                   {73, IDB_PALETTE_RESTORE, "Restore Default Palette"},
                   {74, IDB_PALETTE_OPTIONS, "Set Palette Options"}};
    // All four buttons use one 22 by 22 cell.
    const SIZE cell{22, 22};
    for (const auto& b : buttons) {
        CXButtonItem* button = new (std::nothrow) CXButtonItem(1);
        if (!button)
            continue;
        button->m_childId = b.id;
        button->m_imageBitmap = static_cast<uint32_t>(b.bitmap);
        button->m_imageCount = 1;
        button->m_maskColor = RGB(0, 0, 0x80);
        button->m_tooltipText = b.tooltip;
        button->SetCellSize(&cell);
        AppendChildItem(group, button);
    }
}

void BuildSliderItem(CContainerItem* row, const CSliderLayout* layout) {
    if (!row || !layout)
        return;
    // BuildSliderItem sets only the row's type, style, border and children. The row's id,
    // rectangle and tooltip come from the caller.
    row->m_typeCode = CONTROL_XSLIDER;
    row->m_style = WS_CHILD | WS_VISIBLE;
    row->FreeStateLists(1);
    row->DeleteChildren();
    row->m_borderWidth = 0;

    if (CTrackbarItem* track = NewChild<CTrackbarItem>(kSliderTrackbarId, layout->m_trackbarRect,
                                                       WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBS_NOTICKS)) {
        track->m_rangeMin = layout->m_rangeMin;
        track->m_rangeMax = layout->m_rangeMax;
        track->m_position = layout->m_position;
        track->m_pageSize = layout->m_pageSize;
        AppendChildItem(row, track);
    }
    const RECT* labels[] = {&layout->m_decorationRect1, &layout->m_decorationRect2, &layout->m_decorationRect3};
    for (int i = 0; i < 3; ++i)
        AppendChildItem(row, NewChild<CStaticItem>(223 + i, *labels[i]));
    // A caption bitmap of -1 means the row gets no caption picture.
    if (layout->m_captionBitmap != -1) {
        if (CXButtonItem* picture = new (std::nothrow) CXButtonItem) {
            picture->m_childId = kSliderCaptionId;
            picture->SetRect(&layout->m_captionRect);
            picture->m_borderWidth = 0;
            CBrushSpec face(CachedButtonFace(), BS_SOLID, 0);
            // All five brush slots get the same button-face brush.
            picture->SetBrushList({&face, &face, &face, &face, &face});
            if (const HCURSOR hand = HandCursor())
                picture->m_cursor = hand;
            picture->m_tooltipText = layout->m_captionText;
            picture->m_imageBitmap = static_cast<uint32_t>(layout->m_captionBitmap);
            picture->m_imageCount = layout->m_captionImageCount;
            picture->m_maskColor = layout->m_captionMaskColor;
            AppendChildItem(row, picture);
        }
    }
    if (CEditItem* edit =
            NewChild<CEditItem>(kSliderEditId, layout->m_editRect,
                                WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | layout->m_extraEditStyle)) {
        // The item's previous font is deleted before NewGuiFont replaces it.
        delete edit->m_font;
        edit->m_font = NewGuiFont(14, 0, "Courier New");
        AppendChildItem(row, edit);
    }
}

void BuildColorSlidersPanel(CPickClrSliderItem* editor, const CColorSlidersLayout* layout) {
    if (!editor || !layout)
        return;
    editor->FreeStateLists(1);
    editor->DeleteChildren();
    editor->m_borderWidth = 0;
    editor->m_style = WS_CHILD | WS_VISIBLE;

    const struct {
        int id;
        const RECT* rect;
        int high;
        int start;
        const char* caption;
        COLORREF color;
        int bitmap;
    } rows[] = {
        {230, &layout->m_opacityRow, 255, 255, "Opacity (Alpha Channel)", kBlack, IDB_SLIDER_OPACITY},
        {231, &layout->m_redRow, 255, 0, "Red", RGB(255, 0, 0), IDB_SLIDER_RED},
        {232, &layout->m_greenRow, 255, 0, "Green", RGB(0, 0x80, 0), IDB_SLIDER_GREEN},
        {233, &layout->m_blueRow, 255, 0, "Blue", RGB(0, 0, 255), IDB_SLIDER_BLUE},
        {234, &layout->m_hueRow, 360, 0, "Hue", RGB(0x80, 0x80, 0x80), IDB_SLIDER_HUE},
        {235, &layout->m_saturationRow, 100, 0, "Saturation", RGB(0x80, 0x80, 0x80), IDB_SLIDER_SATURATION},
        {236, &layout->m_brightnessRow, 100, 0, "Brightness", RGB(0x80, 0x80, 0x80), IDB_SLIDER_BRIGHTNESS},
    };
    // Each row's range runs from 0 up to its high value: 255 for opacity and the RGB channels, 360
    // for hue and 100 for saturation and brightness. Opacity starts at 255 and the other rows
    // start at 0.
    for (const auto& r : rows) {
        CContainerItem* row = new (std::nothrow) CContainerItem;
        if (!row)
            continue;
        CSliderLayout slider;
        slider.m_controlRect = *r.rect;
        slider.m_rangeMin = 0;
        slider.m_rangeMax = r.high;
        slider.m_position = r.start;
        slider.m_captionText = r.caption;
        slider.m_captionBitmap = r.bitmap;
        // Each caption bitmap holds three images, and white is its mask colour.
        slider.m_captionImageCount = 3;
        slider.m_captionMaskColor = kWhite;
        BuildSliderItem(row, &slider);
        // The row's id, rectangle and tooltip are set after BuildSliderItem, since that function
        // leaves them alone. Each tooltip shows white text on the channel's colour.
        row->m_childId = r.id;
        row->SetRect(r.rect);
        row->m_tooltipText = r.caption;
        row->m_tooltipBackColor = r.color;
        row->m_tooltipTextColor = kWhite;
        AppendChildItem(editor, row);
    }

    // Id 237 is the mode button, with three images and yellow as its mask colour.
    if (CXButtonItem* mode = new (std::nothrow) CXButtonItem) {
        mode->m_childId = 237;
        mode->SetRect(&layout->m_modeButton);
        mode->m_imageBitmap = IDB_SLIDER_MODE;
        mode->m_imageCount = 3;
        mode->m_maskColor = RGB(255, 255, 0);
        AppendChildItem(editor, mode);
    }
    // The mode combo box, id 238, is a drop-down list in a bold, small font.
    if (CComboBoxItem* combo =
            NewChild<CComboBoxItem>(238, layout->m_modeCombo, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST)) {
        delete combo->m_font;
        combo->m_font = NewGuiFont(9, 700, "Small Fonts");
        AppendChildItem(editor, combo);
    }
    if (CStaticItem* html = NewChild<CStaticItem>(239, layout->m_htmlLabel)) {
        delete html->m_font;
        html->m_font = NewGuiFont(12, 0, "Arial");
        AppendChildItem(editor, html);
    }
    if (CStaticItem* hash = NewChild<CStaticItem>(240, layout->m_hashLabel)) {
        delete hash->m_font;
        hash->m_font = NewGuiFont(12, 700, "Arial");
        AppendChildItem(editor, hash);
    }
    // Typing a digit after the six shown passes through seven, which only a scrolling field takes.
    if (CEditItem* value = NewChild<CEditItem>(241, layout->m_htmlValue,
                                               WS_CHILD | WS_VISIBLE | WS_BORDER | ES_CENTER | ES_AUTOHSCROLL)) {
        delete value->m_font;
        value->m_font = NewGuiFont(14, 0, "Courier New");
        AppendChildItem(editor, value);
    }
}

void BuildPickBrushPanel(CXPickBrushItem* panel, const CColorBoxParams* params) {
    if (!panel || !params)
        return;
    panel->m_childId = 303;
    panel->SetRect(&params->m_box);
    panel->FreeStateLists(1);
    panel->DeleteChildren();
    // The whole panel gets border pens in kPanelBorder.
    CBorderPens border(kPanelBorder);
    panel->SetBorderPensList({&border});

    if (CContainerItem* menu = NewChild<CContainerItem>(70, params->m_commandRow)) {
        // BuildPaletteMenu only needs a non-null marker. The local variable serves that purpose
        // during the call.
        const int marker = 0;
        BuildPaletteMenu(menu, &marker);
        AppendChildItem(panel, menu);
    }

    if (CContainerItem* grid = new (std::nothrow) CContainerItem) {
        CPaletteGridLayout layout;
        layout.m_rect = params->m_paletteGrid;
        // The grid gets new copies of the panel's swatch brushes, and null entries are skipped.
        for (const CBrushSpec* brush : panel->m_swatches) {
            if (brush)
                layout.m_brushes.push_back(new (std::nothrow) CBrushSpec(brush));
        }
        BuildPaletteGridPanel(grid, &layout);
        AppendChildItem(panel, grid);
    }

    if (CContainerItem* pair = NewChild<CContainerItem>(79, params->m_swatchContainer, kSwatchStyle)) {
        // The hand cursor is loaded once and used for both swatches.
        const HCURSOR hand = HandCursor();
        // The foreground comes second, so it lies over the background.
        AppendChildItem(pair, NewColorSwatch(81, params->m_backSwatch, kWhite, "Background Color", hand));
        AppendChildItem(pair, NewColorSwatch(80, params->m_foreSwatch, kBlack, "Foreground Color", hand));
        AppendChildItem(panel, pair);
    }

    if (CContainerItem* screens = NewChild<CContainerItem>(82, params->m_screenSwatchContainer)) {
        // The params' brushes are applied only when both sides exist, and before the swatches are
        // built from the panel's brushes.
        if (params->m_screenBrush && panel->m_screenBrush)
            panel->m_screenBrush->SetLogBrush(params->m_screenBrush);
        if (params->m_inverseBrush && panel->m_inverseBrush)
            panel->m_inverseBrush->SetLogBrush(params->m_inverseBrush);
        AppendChildItem(screens,
                        NewScreenSwatch(83, params->m_screenSwatch, panel->m_screenBrush, 1, IDB_SCREEN_SWATCH_BACK));
        AppendChildItem(
            screens, NewScreenSwatch(84, params->m_inverseSwatch, panel->m_inverseBrush, 2, IDB_INVERSE_SWATCH_BACK));
        AppendChildItem(panel, screens);
    }

    AppendChildItem(panel, NewPatternPicture(86, params->m_verticalSeparator, IDB_PATTERN_SEPARATOR_V));
    // The horizontal separator gets id 0, unlike the vertical one's 86.
    AppendChildItem(panel, NewPatternPicture(0, params->m_horizontalSeparator, IDB_PATTERN_SEPARATOR_H));

    if (CPickClrSliderItem* editor = NewChild<CPickClrSliderItem>(85, params->m_colorEditor)) {
        // The sliders use the default layout's positions, not any from the params.
        const CColorSlidersLayout layout;
        BuildColorSlidersPanel(editor, &layout);
        editor->SetRect(&params->m_colorEditor);
        AppendChildItem(panel, editor);
    }

    // The menu table is copied last, into the panel's own attribute list.
    CopyMenuTable(panel, &params->m_menuEntries);
}
