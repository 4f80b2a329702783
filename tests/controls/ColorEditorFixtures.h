// Descriptions of sliders and of the colour editor for the tests, laid out as small rows.
#pragma once

#include "controls/ControlItems.h"
#include "controls/PickClrSliderControl.h"
#include "controls/XSliderControl.h"

#include <commctrl.h>

namespace fixtures {

// Sets the child's id and rectangle, wraps it in a new entry appended to the parent's children,
// and returns it with its own type so the caller can go on setting fields; the order of calls is
// the order of the children.
template <class Item> Item* AddChild(CContainerItem& parent, Item* child, int id, RECT rect) {
    child->m_childId = id;
    child->SetRect(&rect);
    auto* entry = new CChildItemEntry;
    entry->m_item = child;
    parent.m_children.push_back(entry);
    return child;
}

// Chooses what FillSlider places in the 15-pixel strip to the left of the trackbar.
enum CaptionKind { kNoCaption, kStaticCaption, kButtonCaption };

// A 106 x 18 slider: trackbar 221 and edit box 222, optionally a caption 220.
inline void FillSlider(CContainerItem& slider, int id, RECT rect, int low, int high, int position,
                       CaptionKind caption = kNoCaption) {
    slider.m_typeCode = CONTROL_XSLIDER;
    slider.m_childId = id;
    slider.SetRect(&rect);
    slider.m_borderWidth = 0;
    // The trackbar spans 16 to 80 and the edit box spans 80 to 106; a caption takes 0 to 15,
    // leaving one pixel free before the trackbar.
    auto* track = AddChild(slider, new CTrackbarItem, kSliderTrackbarId, {16, 0, 80, 18});
    track->m_style = WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_NOTICKS;
    track->m_rangeMin = low;
    track->m_rangeMax = high;
    track->m_position = position;
    // Every slider starts at the position it is given, with a page size of 1.
    track->m_pageSize = 1;
    auto* edit = AddChild(slider, new CEditItem, kSliderEditId, {80, 0, 106, 18});
    edit->m_style = 0x50810000 | ES_RIGHT;
    edit->m_font = NewDefaultFont();
    if (caption == kStaticCaption) {
        auto* label = AddChild(slider, new CStaticItem, kSliderCaptionId, {0, 0, 15, 18});
        label->m_text = "R";
        label->m_value = 7;
    } else if (caption == kButtonCaption) {
        AddChild(slider, new CXButtonItem, kSliderCaptionId, {0, 0, 15, 18});
    }
}

// The colour editor's children in rows of 20 pixels: red, green, blue (hue, saturation, brightness in the
// same rows), the toggle and the model choice, the opacity slider, then the HTML line.
inline void FillColorEditor(CPickClrSliderItem& editor, int model, RECT rect = {0, 0, 106, 120}) {
    editor.m_childId = 85;
    editor.SetRect(&rect);
    editor.m_colorModel = model;
    // Each slider is 18 pixels tall at the top of its row. Hue, saturation and brightness share
    // rows 0, 20 and 40 with red, green and blue, and all seven sliders are added. Hue runs 0 to
    // 360, saturation and brightness 0 to 100, the rest 0 to 255.
    const struct {
        int id, low, high, row;
    } sliders[] = {{kEditorOpacityId, 0, 255, 80},   {kEditorRedId, 0, 255, 0}, {kEditorGreenId, 0, 255, 20},
                   {kEditorBlueId, 0, 255, 40},      {kEditorHueId, 0, 360, 0}, {kEditorSaturationId, 0, 100, 20},
                   {kEditorBrightnessId, 0, 100, 40}};
    for (const auto& s : sliders) {
        auto* slider = new CContainerItem;
        // FillSlider sets the id and rectangle, and AddChild then sets the same values again.
        // Every slider starts at position 0.
        FillSlider(*slider, s.id, {0, s.row, 106, s.row + 18}, s.low, s.high, 0);
        AddChild(editor, slider, s.id, {0, s.row, 106, s.row + 18});
    }
    AddChild(editor, new CXButtonItem, kEditorHexButtonId, {0, 60, 20, 78});
    // The combo box's rectangle reaches 140, below the editor's bottom of 120, because a drop-down
    // list's height includes its open list.
    auto* combo = AddChild(editor, new CComboBoxItem, kEditorModelComboId, {24, 60, 80, 140});
    combo->m_style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST;
    // Row 100 holds the HTML label, the "#" label, the edit box and a black swatch that ends at
    // the editor's right edge, 106.
    AddChild(editor, new CStaticItem, kEditorHtmlLabelId, {0, 100, 34, 116});
    AddChild(editor, new CStaticItem, kEditorHashLabelId, {34, 100, 42, 116});
    auto* html = AddChild(editor, new CEditItem, kEditorHtmlEditId, {42, 100, 90, 116});
    html->m_style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    AddChild(editor, new CXBrushItem(RGB(0, 0, 0)), kEditorSwatchId, {92, 100, 106, 116});
}

// Returns null when the parent has no child with that id.
inline HWND ChildOf(HWND parent, int id) { return GetDlgItem(parent, id); }

} // namespace fixtures
