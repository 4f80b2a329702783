/*
 * Runs the PickClrSliderControl colour editor. On WM_CREATE it builds its children from its item
 * description, binds each child ID to its window, and sets up fonts, the model list, hex display
 * and the opacity row. The red, green and blue or the hue, saturation and brightness sliders hold
 * the colour. A slider change rewrites the HTML text and tells the parent, and typing in that text
 * moves the sliders. Switching model converts the values once sliders have moved. Many steps
 * re-read the record after sending messages, so a record removed meanwhile is not touched.
 */
#include "controls/PickClrSliderControl.h"

#include "controls/ChildWindows.h"
#include "controls/CompositeSupport.h"
#include "controls/ContainerLayout.h"
#include "controls/ControlClasses.h"
#include "controls/ControlItems.h"
#include "controls/XButtonControl.h"
#include "controls/XSliderControl.h"
#include "image/Helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr int kFirstChildId = kEditorOpacityId;
// The thirteen child IDs must run without gaps from kEditorOpacityId to kEditorSwatchId;
// kChildClasses lists each ID's expected class in that order.
constexpr int kChildCount = kEditorSwatchId - kEditorOpacityId + 1;
// Six digits plus one typed extra, which OnHtmlChange interprets.
constexpr int kHtmlTextLimit = 7;

const char* const kChildClasses[kChildCount] = {
    "XSliderControl", "XSliderControl", "XSliderControl", "XSliderControl", "XSliderControl",
    "XSliderControl", "XSliderControl", "XButtonControl", "ComboBox",       "Static",
    "Static",         "Edit",           "XBrushControl",
};

// The index is the model number, 0 RGB and 1 HSB; OnModelChosen and SetModel go by these texts.
const char* const kModelNames[] = {"RGB", "HSB"};

class CPickClrSliderControlData : public CControlRecord {
  public:
    explicit CPickClrSliderControlData(CPickClrSliderItem* item) : CControlRecord(item) {}
    ~CPickClrSliderControlData() override {
        for (HFONT& font : m_fonts)
            SetFont(font, nullptr);
    }
    CPickClrSliderItem* Item() const { return static_cast<CPickClrSliderItem*>(m_item); }
    HWND Child(int id) const {
        return id >= kFirstChildId && id < kFirstChildId + kChildCount ? m_children[id - kFirstChildId] : nullptr;
    }
    // Deletes the font the slot held before taking the new one, so each slot keeps at most one
    // font; the destructor empties every slot this way.
    static void SetFont(HFONT& slot, HFONT font) {
        if (slot)
            DeleteObject(slot);
        slot = font;
    }

    HWND m_children[kChildCount] = {};
    HFONT m_fonts[4] = {}; // combo box, "HTML:", "#", edit
    bool m_hexadecimal = false;
    bool m_opacityShown = false;
    bool m_slidersMoved = false;
};

// The record is handed the copy; if the record cannot be allocated, the copy is deleted here
// instead.
CControlRecord* MakeEditorRecord(const CControlItem* item) {
    CPickClrSliderItem* copy = MakeItemCopy<CPickClrSliderItem>(item);
    if (!copy)
        return nullptr;
    CControlRecord* record = new (std::nothrow) CPickClrSliderControlData(copy);
    if (!record)
        delete copy;
    return record;
}

CPickClrSliderControlData* EditorData(HWND window) {
    return dynamic_cast<CPickClrSliderControlData*>(GetControlRecord(window));
}

// Example: 2.5 gives 3 and 2.49 gives 2. For negatives, -0.5 gives 0, since floor is -1 and the
// rest is 0.5.
int RoundHalfUp(double value) {
    const double whole = std::floor(value);
    return static_cast<int>(whole) + (value - whole >= 0.5 ? 1 : 0);
}

// The conversion back to red, green and blue rounds up from 0.45.
int RoundChannel(double value) {
    // Example: 127.45 gives 128 and 127.44 gives 127. The tiny tolerance lets a value that lands
    // just below 0.45 through floating error still round up, and the mask keeps 0 to 255.
    const double whole = std::floor(value);
    return (static_cast<int>(whole) + (value - whole >= 0.45 - 1e-9 ? 1 : 0)) & 0xFF;
}

int SliderValue(HWND slider) { return static_cast<int>(SendMessageA(slider, XSLM_GETVALUE, 0, 0)); }

void SetSlider(HWND slider, int value, bool notify) {
    if (slider)
        SendMessageA(slider, XSLM_SETVALUE, notify ? 1 : 0, value);
}

bool IsHsbModel(const CPickClrSliderControlData* data) { return data->Item()->m_colorModel == 1; }

// The three sliders of the current model, or false when one is missing.
bool ModelSliders(const CPickClrSliderControlData* data, HWND sliders[3]) {
    // Takes the three IDs counting up from kEditorHueId or kEditorRedId, so each model's sliders
    // must have consecutive IDs.
    const int first = IsHsbModel(data) ? kEditorHueId : kEditorRedId;
    for (int i = 0; i < 3; ++i)
        sliders[i] = data->Child(first + i);
    return sliders[0] && sliders[1] && sliders[2];
}

bool GetColor(HWND window, COLORREF* color) {
    const CPickClrSliderControlData* data = EditorData(window);
    HWND sliders[3];
    if (!data || !ModelSliders(data, sliders))
        return false;
    const int a = SliderValue(sliders[0]);
    const int b = SliderValue(sliders[1]);
    const int c = SliderValue(sliders[2]);
    *color = IsHsbModel(data) ? HsbToRgb(a, b, c) : RGB(a & 0xFF, b & 0xFF, c & 0xFF);
    return true;
}

void WriteHtmlText(HWND window) {
    const CPickClrSliderControlData* data = EditorData(window);
    COLORREF color = 0;
    if (!data || !data->Child(kEditorHtmlEditId) || !GetColor(window, &color))
        return;
    // The text is the three channels in hexadecimal, red first, as FormatHex gives them.
    const std::string text =
        FormatHex(GetRValue(color), true) + FormatHex(GetGValue(color), true) + FormatHex(GetBValue(color), true);
    SetWindowTextA(data->Child(kEditorHtmlEditId), text.c_str());
}

bool SetColor(HWND window, COLORREF color, bool notify, bool writeText) {
    const CPickClrSliderControlData* data = EditorData(window);
    HWND sliders[3];
    if (!data || !ModelSliders(data, sliders))
        return false;
    // In the HSB model the colour is converted and each value masked to 16 bits. notify reaches
    // each slider as XSLM_SETVALUE's wParam.
    int values[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
    if (IsHsbModel(data)) {
        RgbToHsb(color, &values[0], &values[1], &values[2]);
        for (int& value : values)
            value &= 0xFFFF;
    }
    for (int i = 0; i < 3; ++i)
        SetSlider(sliders[i], values[i], notify);
    // OnHtmlChange passes false, so the text being typed is left as it is; PCSM_SETCOLOR passes
    // true.
    if (writeText)
        WriteHtmlText(window);
    return true;
}

// The user typed in the HTML line: six digits make the colour; a seventh shifts the others left.
void OnHtmlChange(HWND window) {
    CPickClrSliderControlData* data = EditorData(window);
    const HWND edit = data ? data->Child(kEditorHtmlEditId) : nullptr;
    if (!edit)
        return;
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::string text = GetWindowTextUpTo(edit, kHtmlTextLimit);
    const int n = static_cast<int>(text.size());
    // Places the caret for the six-digit text that follows. Fewer than six characters shift it
    // right by the shortfall, so four characters with the caret at 4 give 6; six or more shift it
    // one left.
    int caret = n < 6 ? static_cast<int>(end) + (6 - n) : static_cast<int>(end) - 1;
    const uint32_t value = static_cast<uint32_t>(ParseHex(text));
    if (!std::all_of(text.begin(), text.end(), IsHexDigit)) {
        // No colour has such a character: the text goes back to the colour, which nothing changes.
        WriteHtmlText(window);
        // A rejected text puts the caret one before where the selection started, before the
        // character just typed.
        caret = static_cast<int>(start) - 1;
    } else if (value > 0xFFFFFF) {
        COLORREF color = 0;
        if (GetColor(window, &color))
            SetColor(window, color, true, false);
        caret = static_cast<int>(start) - 1;
    } else {
        // Seven digits with a leading zero do fit: 0ABCDEF has the value 0xABCDEF, so the zero
        // falls away and the rest shift left. Shorter values are padded to six with leading zeros.
        std::string digits = FormatHex(static_cast<int>(value), true);
        if (digits.size() < 6)
            digits.insert(0, 6 - digits.size(), '0');
        // Text FF, for example, has the value 0xFF; once padded it differs from the two typed
        // characters, so the sliders become red 0, green 0, blue 0xFF.
        if (digits != text) {
            const int red = ParseHex(digits.substr(0, 2));
            const int green = ParseHex(digits.substr(2, 2));
            const int blue = ParseHex(digits.substr(4, 2));
            SetColor(window, RGB(red, green, blue), true, false);
        }
    }
    // Clamped because a start or end of 0 would otherwise give -1.
    if (caret < 0)
        caret = 0;
    // The edit is checked again, because the messages sent above run other code first.
    if (IsWindow(edit))
        SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(caret), caret);
}

void ShowChild(HWND child, bool show) {
    if (child)
        ShowWindow(child, show ? SW_SHOW : SW_HIDE);
}

LRESULT SetModel(HWND window, int model, bool select) {
    CPickClrSliderControlData* data = EditorData(window);
    if (!data)
        return 0;
    if (select) {
        const HWND combo = data->Child(kEditorModelComboId);
        // Only when selecting is the model range-checked and matched to its combo text; a missing
        // combo or text fails with 0.
        if (!combo || model < 0 || model > 1)
            return 0;
        const LRESULT index = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(kModelNames[model]));
        if (index == CB_ERR)
            return 0;
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    // Visibility is set even when the model does not change, so OnCreate's call shows the right
    // sliders.
    for (int id : {kEditorRedId, kEditorGreenId, kEditorBlueId, kEditorHexButtonId})
        ShowChild(data->Child(id), model == 0);
    for (int id : {kEditorHueId, kEditorSaturationId, kEditorBrightnessId})
        ShowChild(data->Child(id), model == 1);
    if (model == data->Item()->m_colorModel)
        return 1;
    // Values are carried over only after a colour slider has moved since the last switch, and the
    // other model's sliders are set without notification. Example: red 0, green 255, blue 0
    // becomes hue 120, saturation 100, brightness 100.
    if (data->m_slidersMoved) {
        const HWND red = data->Child(kEditorRedId), green = data->Child(kEditorGreenId);
        const HWND blue = data->Child(kEditorBlueId), hue = data->Child(kEditorHueId);
        const HWND saturation = data->Child(kEditorSaturationId), brightness = data->Child(kEditorBrightnessId);
        if (model == 1) {
            if (red && green && blue) {
                int h = 0, s = 0, b = 0;
                RgbToHsb(RGB(SliderValue(red) & 0xFF, SliderValue(green) & 0xFF, SliderValue(blue) & 0xFF), &h, &s, &b);
                SetSlider(hue, h & 0xFFFF, false);
                SetSlider(saturation, s & 0xFFFF, false);
                SetSlider(brightness, b & 0xFFFF, false);
            }
        } else if (hue && saturation && brightness) {
            const COLORREF color = HsbToRgb(SliderValue(hue), SliderValue(saturation), SliderValue(brightness));
            SetSlider(red, GetRValue(color), false);
            SetSlider(green, GetGValue(color), false);
            SetSlider(blue, GetBValue(color), false);
        }
        if ((data = EditorData(window)) == nullptr)
            return 0;
        data->m_slidersMoved = false;
    }
    if (const HWND opacity = data->Child(kEditorOpacityId))
        SendMessageA(opacity, XSLM_SETHEXMODE, 0, model == 0 && data->m_hexadecimal ? 1 : 0);
    if ((data = EditorData(window)) != nullptr)
        data->Item()->m_colorModel = model;
    return 1;
}

void OnModelChosen(HWND window) {
    const CPickClrSliderControlData* data = EditorData(window);
    const HWND combo = data ? data->Child(kEditorModelComboId) : nullptr;
    if (!combo)
        return;
    const LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR)
        return;
    const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR || length < 0)
        return;
    // The buffer has length plus one for the terminator and is then trimmed at the first null;
    // only the exact text HSB picks model 1.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(std::strlen(text.c_str()));
    // select is false because the combo already shows the choice.
    SetModel(window, text == kModelNames[1] ? 1 : 0, false);
}

void SetHexDisplay(HWND window, bool hexadecimal) {
    CPickClrSliderControlData* data = EditorData(window);
    if (!data)
        return;
    data->m_hexadecimal = hexadecimal;
    if (const HWND button = data->Child(kEditorHexButtonId))
        SendMessageA(button, XBTM_SETPRESSED, 0, hexadecimal ? 1 : 0);
    // Hex mode goes to the three RGB sliders and the opacity slider; the HSB sliders are left
    // alone.
    for (int id : {kEditorRedId, kEditorGreenId, kEditorBlueId, kEditorOpacityId}) {
        if ((data = EditorData(window)) == nullptr)
            return;
        if (const HWND slider = data->Child(id))
            SendMessageA(slider, XSLM_SETHEXMODE, 0, hexadecimal ? 1 : 0);
    }
}

void MoveChildTo(HWND child, const RECT& rect, bool hideWhileMoving) {
    if (!child)
        return;
    // ShowOpacity moves only the swatch this way; the other children move while visible.
    if (hideWhileMoving)
        ShowWindow(child, SW_HIDE);
    MoveWindow(child, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    if (hideWhileMoving)
        ShowWindow(child, SW_SHOW);
}

void ShowOpacity(HWND window, bool show) {
    CPickClrSliderControlData* data = EditorData(window);
    if (!data)
        return;
    data->m_opacityShown = show;
    const HWND opacity = data->Child(kEditorOpacityId);
    ShowChild(opacity, show);
    const HWND line[] = {data->Child(kEditorHtmlEditId), data->Child(kEditorHtmlLabelId),
                         data->Child(kEditorHashLabelId), data->Child(kEditorSwatchId)};
    // Showing puts each of the four children back at the rectangle of its own description.
    if (show) {
        for (HWND child : line) {
            const CControlItem* item = child ? GetControlItem(child) : nullptr;
            if (item && item->GetRect())
                MoveChildTo(child, *item->GetRect(), child == line[3]);
        }
        return;
    }
    RECT editRect, opacityRect;
    if (!line[0] || !opacity || !GetChildRectInParent(window, line[0], &editRect) ||
        !GetChildRectInParent(window, opacity, &opacityRect))
        return;
    // Hiding lifts the whole HTML line by the gap between its edit and the opacity slider, into
    // the slider's row. Example: slider top 100 and edit top 130 give d = 30. A second hide finds
    // d = 0 and moves nothing.
    const int d = editRect.top - opacityRect.top;
    for (HWND child : line) {
        RECT rect;
        if (child && GetChildRectInParent(window, child, &rect)) {
            OffsetRect(&rect, 0, -d);
            MoveChildTo(child, rect, child == line[3]);
        }
    }
}

// The HTML field holds six of the widest hexadecimal digit of its font; where its text area falls short, its
// margins give way, so that the field keeps the place the opacity row's moves rely on.
void FitHtmlField(HWND edit) {
    if (!edit)
        return;
    const int shortBy = EditTextShortfall(edit, 6 * WidestCharacter(edit, "0123456789ABCDEF"));
    if (shortBy <= 0)
        return;
    const LRESULT margins = SendMessageA(edit, EM_GETMARGINS, 0, 0);
    // The shortfall is split between the two margins, with the left taking the odd pixel: 5 short
    // takes 3 from the left and 2 from the right. Neither margin goes below 0.
    const int left = std::max(0, static_cast<int>(LOWORD(margins)) - (shortBy + 1) / 2);
    const int right = std::max(0, static_cast<int>(HIWORD(margins)) - shortBy / 2);
    SendMessageA(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(left, right));
}

void OnCreate(HWND window) {
    CPickClrSliderControlData* data = EditorData(window);
    if (!data)
        return;
    // Builds every child from the item description, then binds each of the thirteen IDs to the
    // child found under its expected class. Later code fetches children through Child and checks
    // each for null.
    CreateAllChildWindows(window, data->Item());
    if ((data = EditorData(window)) == nullptr)
        return;
    for (int i = 0; i < kChildCount; ++i)
        data->m_children[i] = FindBoundChild(window, kFirstChildId + i, kChildClasses[i]);

    if (const HWND combo = data->Child(kEditorModelComboId)) {
        if (const auto* item = dynamic_cast<const CComboBoxItem*>(GetControlItem(combo))) {
            HFONT owned = nullptr;
            const HFONT font = MakeControlFont(item->m_font, &owned);
            // Slot 0 takes the combo's owned font, deleting any earlier one.
            CPickClrSliderControlData::SetFont(data->m_fonts[0], owned);
            SendMessageA(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
            for (const char* name : kModelNames)
                SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            // The model names are added in index order before SetModel looks one up by its text.
            SetModel(window, data->Item()->m_colorModel, true);
        }
    }
    if ((data = EditorData(window)) == nullptr)
        return;
    const struct {
        int id;
        int font;
        const char* text;
    } texts[] = {{kEditorHtmlLabelId, 1, "HTML:"}, {kEditorHashLabelId, 2, "#"}, {kEditorHtmlEditId, 3, nullptr}};
    for (const auto& t : texts) {
        const HWND child = data->Child(t.id);
        const auto* item = child ? dynamic_cast<const CTextItem*>(GetControlItem(child)) : nullptr;
        if (!item)
            continue;
        HFONT owned = nullptr;
        const HFONT font = MakeControlFont(item->m_font, &owned);
        CPickClrSliderControlData::SetFont(data->m_fonts[t.font], owned);
        SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        if (t.text)
            SetWindowTextA(child, t.text);
    }
    // ShowOpacity comes last, after the field is fitted, because hiding moves the line by the
    // measured positions.
    FitHtmlField(data->Child(kEditorHtmlEditId));
    SetHexDisplay(window, data->m_hexadecimal);
    if ((data = EditorData(window)) != nullptr)
        ShowOpacity(window, data->m_opacityShown);
}

LRESULT OnNotify(HWND window, const NMHDR* header) {
    CPickClrSliderControlData* data = EditorData(window);
    if (!data)
        return 0;
    // Any notification other than a slider value change is taken and answered 1; only a missing
    // record answers 0.
    if (!header || static_cast<int>(header->code) != XSLN_VALUECHANGED)
        return 1;
    const HWND from = header->hwndFrom;
    if (!from)
        return 1;
    if (from == data->Child(kEditorOpacityId)) {
        NotifyParent(window, PCSN_OPACITYCHANGED);
        return 1;
    }
    // The loop covers every ID from kEditorRedId to kEditorBrightnessId, the colour sliders of
    // both models.
    for (int id = kEditorRedId; id <= kEditorBrightnessId; ++id) {
        if (from != data->Child(id))
            continue;
        WriteHtmlText(window);
        NotifyParent(window, PCSN_COLORCHANGED);
        // The flag makes the next model switch convert the slider values.
        if ((data = EditorData(window)) != nullptr)
            data->m_slidersMoved = true;
        break;
    }
    return 1;
}

LRESULT EditorMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT shared = 0;
    // Messages that the composite support handles are answered first, with its result.
    if (CompositeRecordMessage(window, message, wParam, lParam, &MakeEditorRecord, &shared))
        return shared;
    switch (message) {
    case WM_CREATE: {
        // DefControlProc creates the record before OnCreate builds the children, which needs it.
        const LRESULT result = DefControlProc(window, message, wParam, lParam, &MakeEditorRecord);
        OnCreate(window);
        return result;
    }
    case WM_NOTIFY:
        return OnNotify(window, reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND: {
        const CPickClrSliderControlData* data = EditorData(window);
        if (!data)
            return 0;
        // The whole wParam is compared, so only notification code 0 from the hex button toggles
        // hex display.
        if (wParam == kEditorHexButtonId) {
            if (data->Child(kEditorHexButtonId))
                SetHexDisplay(window, !data->m_hexadecimal);
        } else if (HIWORD(wParam) == CBN_SELENDOK) {
            // Any combo selection reaches OnModelChosen, which reads only the model combo.
            OnModelChosen(window);
        } else if (HIWORD(wParam) == EN_CHANGE && lParam &&
                   reinterpret_cast<HWND>(lParam) == data->Child(kEditorHtmlEditId)) {
            OnHtmlChange(window);
        }
        return 0;
    }
    case PCSM_SETCOLOR:
        // Setting the colour from outside sends no slider notifications but does rewrite the HTML
        // text.
        return SetColor(window, static_cast<COLORREF>(lParam), false, true) ? 1 : 0;
    case PCSM_GETCOLOR: {
        COLORREF color = 0;
        // A failed read answers 0, which is also black.
        return GetColor(window, &color) ? static_cast<LRESULT>(color) : 0;
    }
    case PCSM_SETOPACITY: {
        const CPickClrSliderControlData* data = EditorData(window);
        const HWND opacity = data ? data->Child(kEditorOpacityId) : nullptr;
        if (!opacity)
            return 0;
        SetSlider(opacity, static_cast<int>(lParam), true);
        return 1;
    }
    case PCSM_GETOPACITY: {
        const CPickClrSliderControlData* data = EditorData(window);
        const HWND opacity = data ? data->Child(kEditorOpacityId) : nullptr;
        // Without an opacity slider the opacity reads as 255.
        return opacity ? SliderValue(opacity) : 255;
    }
    case PCSM_SETHEXDISPLAY:
        if (!EditorData(window))
            return 0;
        SetHexDisplay(window, lParam != 0);
        return 1;
    case PCSM_GETHEXDISPLAY: {
        const CPickClrSliderControlData* data = EditorData(window);
        return data && data->m_hexadecimal ? 1 : 0;
    }
    case PCSM_SHOWOPACITY:
        if (!EditorData(window))
            return 0;
        ShowOpacity(window, lParam != 0);
        return 1;
    case PCSM_ISOPACITYSHOWN: {
        const CPickClrSliderControlData* data = EditorData(window);
        return data && data->m_opacityShown ? 1 : 0;
    }
    case PCSM_ISEDITING: {
        const CPickClrSliderControlData* data = EditorData(window);
        const HWND edit = data ? data->Child(kEditorHtmlEditId) : nullptr;
        // Editing means the HTML field or any slider's own edit field has focus. With no HTML
        // field the answer is 0, without asking the sliders.
        if (!edit)
            return 0;
        if (GetFocus() == edit)
            return 1;
        for (int id : {kEditorRedId, kEditorGreenId, kEditorBlueId, kEditorHueId, kEditorSaturationId,
                       kEditorBrightnessId, kEditorOpacityId}) {
            const HWND slider = data->Child(id);
            if (slider && SendMessageA(slider, XSLM_EDITHASFOCUS, 0, 0))
                return 1;
        }
        return 0;
    }
    case PCSM_ENABLE: {
        const CPickClrSliderControlData* data = EditorData(window);
        if (!data)
            return 0;
        // wParam 0 enables or disables the opacity slider, the colour sliders and the HTML field;
        // any other wParam reaches only the opacity slider. lParam goes to each slider as
        // XSLM_ENABLE's value.
        HWND targets[8] = {data->Child(kEditorOpacityId)};
        int count = 1;
        if (wParam == 0) {
            for (int id = kEditorRedId; id <= kEditorBrightnessId; ++id)
                targets[count++] = data->Child(id);
        }
        const HWND edit = wParam == 0 ? data->Child(kEditorHtmlEditId) : nullptr;
        for (int i = 0; i < count; ++i) {
            if (targets[i] && IsWindow(targets[i]))
                SendMessageA(targets[i], XSLM_ENABLE, 0, lParam);
        }
        if (edit && IsWindow(edit))
            EnableWindow(edit, lParam != 0);
        return 1;
    }
    default:
        return DefControlProc(window, message, wParam, lParam, &MakeEditorRecord);
    }
}

CClassRegistration s_registration("PickClrSliderControl", PickClrSliderControlProc);

} // namespace

void RgbToHsb(COLORREF color, int* hue, int* saturation, int* brightness) {
    const double r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    const double high = std::fmax(r, std::fmax(g, b));
    const double low = std::fmin(r, std::fmin(g, b));
    // Worked on a 0 to 255 scale, with the hue in sixths of 42.5, then scaled to 0 to 360 and 0 to
    // 100. Example: 0, 255, 0 gives h = 2 × 42.5 = 85, so hue 120, saturation 100 and brightness
    // 100.
    const double s = high == 0 ? 0 : (high - low) * 255 / high;
    double h = 0;
    if (s != 0) {
        const double d = high - low;
        if (r == high)
            h = (g - b) / d;
        else if (g == high)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h *= 42.5;
        // Negative hues wrap around: 255, 0, 128 gives h of about -21.3, then 233.7, which is hue
        // 330.
        if (h < 0)
            h += 255;
        if (h > 255)
            h -= 255;
    }
    // Each output pointer may be null and is then skipped.
    if (hue)
        *hue = RoundHalfUp(h / 255 * 360) & 0xFFFF;
    if (saturation)
        *saturation = RoundHalfUp(s / 255 * 100) & 0xFFFF;
    if (brightness)
        *brightness = RoundHalfUp(high / 255 * 100) & 0xFFFF;
}

COLORREF HsbToRgb(int hue, int saturation, int brightness) {
    // Hue 360 counts as 0; any other hue of 360 or more falls into the last sector.
    if (hue == 360)
        hue = 0;
    const double h = hue / 360.0 * 255, s = saturation / 100.0 * 255, v = brightness / 100.0 * 255;
    // A saturation of 0 gives grey at the brightness: brightness 50 gives 127.5 per channel, which
    // rounds to 128.
    double red = v, green = v, blue = v;
    if (s != 0) {
        // x is the hue divided by 60, so i is the sector. The sector values are on a 0 to 1 scale
        // and are scaled back by 255 below. Example: hue 120 at full saturation and brightness
        // gives i = 2 and f = 0, so 0, 255, 0.
        const double x = h * 6 / 255;
        const int i = static_cast<int>(x);
        const double f = x - i, ss = s / 255, vv = v / 255;
        const double p = (1 - ss) * vv, q = (1 - ss * f) * vv, t = (1 - (1 - f) * ss) * vv;
        switch (i) {
        case 0:
            red = vv, green = t, blue = p;
            break;
        case 1:
            red = q, green = vv, blue = p;
            break;
        case 2:
            red = p, green = vv, blue = t;
            break;
        case 3:
            red = p, green = q, blue = vv;
            break;
        case 4:
            red = t, green = p, blue = vv;
            break;
        default:
            red = vv, green = p, blue = q;
            break;
        }
        red *= 255, green *= 255, blue *= 255;
    }
    return RGB(RoundChannel(red), RoundChannel(green), RoundChannel(blue));
}

// The instance argument is not used; registration goes through s_registration.
bool RegisterPickClrSliderControlClass(HINSTANCE) { return s_registration.Register(); }
void UnregisterPickClrSliderControlClass(HINSTANCE) { s_registration.Unregister(); }

LRESULT CALLBACK PickClrSliderControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window)
        return 0;
    // No exception leaves the window procedure; any exception answers 0.
    try {
        return EditorMessage(window, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}
