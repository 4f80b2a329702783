/*
 * Implements a composite slider made of a caption static, a trackbar and an edit box, each found
 * by child id after creation. The trackbar holds the value, and the edit mirrors it in decimal or
 * hexadecimal. Typing in the edit moves the trackbar, and the trackbar reports XSLN_VALUECHANGED
 * to the parent unless a caller set the value silently. Per-window state lives in a
 * CXSliderControlData record that the composite helpers build from a copy of the control item. The
 * record is fetched again after any step that notifies the parent or sleeps, and work stops if it
 * is gone.
 */
#include "controls/XSliderControl.h"

#include "controls/ChildWindows.h"
#include "controls/CompositeSupport.h"
#include "controls/ControlClasses.h"
#include "controls/ControlItems.h"
#include "controls/ControlServices.h"
#include "image/Helpers.h"

#include <commctrl.h>

#include <algorithm>

namespace {

// How long the caption's tooltip stays up; the thread sleeps for this whole time.
constexpr DWORD kTooltipMs = 500;
// Upper bound on the characters read back from the edit on each change.
constexpr int kEditTextLimit = 4;

// Owns the fonts, the brush and the tooltip window, and frees them when destroyed; the three bound
// child handles are only referenced, not destroyed here.
class CXSliderControlData : public CControlRecord {
  public:
    explicit CXSliderControlData(CContainerItem* item) : CControlRecord(item) {}
    ~CXSliderControlData() override {
        if (m_captionFont)
            DeleteObject(m_captionFont);
        if (m_editFont)
            DeleteObject(m_editFont);
        if (m_backgroundBrush)
            DeleteObject(m_backgroundBrush);
        if (m_tooltip)
            DestroyWindow(m_tooltip);
    }
    CContainerItem* Item() const { return static_cast<CContainerItem*>(m_item); }

    HWND m_caption = nullptr;
    HWND m_trackbar = nullptr;
    HWND m_edit = nullptr;
    HFONT m_captionFont = nullptr;
    HFONT m_editFont = nullptr;
    HBRUSH m_backgroundBrush = nullptr; // kept for the owner; nothing paints with it
    // Taken from the caption item's m_value when binding, then changed only by XSLM_SETTAG.
    int32_t m_tag = 0;
    bool m_hexadecimal = false;
    HWND m_tooltip = nullptr;
    // Kept so the tooltip can later be looked up and deleted with the same description.
    TOOLINFOA m_tool{};
    // Off only for the length of an XSLM_SETVALUE sent with wParam 0.
    bool m_notify = true;
};

// Returns null when the item cannot be copied; if the record cannot be allocated, the copy is
// deleted and null is returned.
CControlRecord* MakeSliderRecord(const CControlItem* item) {
    CContainerItem* copy = MakeItemCopy<CContainerItem>(item);
    if (!copy)
        return nullptr;
    CControlRecord* record = new (std::nothrow) CXSliderControlData(copy);
    if (!record)
        delete copy;
    return record;
}

// Null when the window has no record or its record is of another type.
CXSliderControlData* SliderData(HWND window) { return dynamic_cast<CXSliderControlData*>(GetControlRecord(window)); }

// The trackbar's position clamped into its range; the parent hears of it while notifying is on.
int SetPosition(HWND window, int value) {
    CXSliderControlData* data = SliderData(window);
    if (!data || !data->m_trackbar)
        return value;
    const int low = static_cast<int>(SendMessageA(data->m_trackbar, TBM_GETRANGEMIN, 0, 0));
    const int high = static_cast<int>(SendMessageA(data->m_trackbar, TBM_GETRANGEMAX, 0, 0));
    // For a range of 0..255, 300 becomes 255 and -4 becomes 0; the clamped value is returned so
    // callers show what the trackbar really holds.
    if (value < low)
        value = low;
    if (value > high)
        value = high;
    SendMessageA(data->m_trackbar, TBM_SETPOS, TRUE, value);
    if (data->m_notify)
        NotifyParent(window, XSLN_VALUECHANGED);
    return value;
}

// The text the edit shows for a value in the current mode.
std::string ValueText(const CXSliderControlData* data, int value) {
    return data->m_hexadecimal ? FormatHex(value, true) : IntToString(value);
}

// Setting the edit's text raises EN_CHANGE, so OnEditChange runs again; that is why it rewrites
// the text only when it differs from the value.
void Display(HWND window, int value) {
    const CXSliderControlData* data = SliderData(window);
    if (data && data->m_edit)
        SetWindowTextA(data->m_edit, ValueText(data, value).c_str());
}

// Yields 0 when there is no record or no trackbar.
int TrackbarPosition(const CXSliderControlData* data) {
    return data && data->m_trackbar ? static_cast<int>(SendMessageA(data->m_trackbar, TBM_GETPOS, 0, 0)) : 0;
}

// The user typed: the value follows the text, and the text is rewritten when it does not show the value.
void OnEditChange(HWND window) {
    CXSliderControlData* data = SliderData(window);
    if (!data || !data->m_edit || !data->m_trackbar)
        return;
    const HWND edit = data->m_edit;
    DWORD end = 0;
    // Only the end of the selection is taken, and it serves as the caret position.
    SendMessageA(edit, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end));
    int caret = static_cast<int>(end);
    const std::string text = GetWindowTextUpTo(edit, kEditTextLimit);
    int value = 0;
    if (!data->m_hexadecimal) {
        // The minus sign is accepted only when the range reaches below zero.
        const int low = static_cast<int>(SendMessageA(data->m_trackbar, TBM_GETRANGEMIN, 0, 0));
        if (low < 0 && (text == "-" || text == "0-")) {
            // A negative number is being typed: also where the sign goes after the 0 that an emptied
            // field shows, which would otherwise swallow it.
            if (text != "-") {
                SetWindowTextA(edit, "-");
                SendMessageA(edit, EM_SETSEL, 1, 1);
            }
            return;
        }
        // The parsed text is clamped; with a range of 0..255, typing 999 leaves 255, and the text
        // is then rewritten to "255".
        value = SetPosition(window, StringToInt(text));
        // "-0" is 0 and keeps its sign for the digits that may follow.
        const bool signedZero = low < 0 && text == "-0";
        // Fetched again because SetPosition may have notified the parent.
        if ((data = SliderData(window)) != nullptr && IntToString(value) != text && !signedZero)
            Display(window, value);
    } else {
        const size_t n = text.size();
        // Any character outside 0-9 and A-F, in either case as IsHexDigit decides, rejects the
        // whole text.
        if (!std::all_of(text.begin(), text.end(), IsHexDigit)) {
            // A character that is no hexadecimal digit is refused: the value stays, the caret before it.
            value = TrackbarPosition(data);
            Display(window, value);
            if (IsWindow(edit))
                SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(caret > 0 ? caret - 1 : 0), caret > 0 ? caret - 1 : 0);
            return;
        }
        if (n == 1)
            caret = caret == 0 ? 1 : 3;
        // One or two digits are parsed as they stand.
        if (n <= 2) {
            value = SetPosition(window, ParseHex(text));
        } else {
            // A leading zero is pushed out by the new digit; a third significant digit is refused.
            value = text[0] == '0' ? SetPosition(window, ParseHex(text)) : TrackbarPosition(data);
            // The caret steps back over the digit that was pushed out or refused.
            --caret;
        }
        if ((data = SliderData(window)) != nullptr && FormatHex(value, true) != text)
            Display(window, value);
    }
    // Checked again because the parent may have been notified in between.
    if (!IsWindow(edit))
        return;
    // A zero value puts the caret at position 3, which the edit clamps to the end of its text, so
    // the next digit lands after the 0.
    if (value == 0)
        SendMessageA(edit, EM_SETSEL, 3, 3);
    else
        SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(caret), caret);
}

// The edit box was laid out for a font of a certain width; the one the system gives may be wider. The box
// grows to the left until the widest value of the range fits, and the trackbar and panels that reach into
// it give way by as much.
void FitEditToRange(HWND window, HWND edit, int low, int high) {
    // As many of the widest digit as the longest value has, and its sign: every value of the range fits.
    const int digit = WidestCharacter(edit, "0123456789");
    // For a range of -128..127, "-128" needs one sign and three digits and "127" three digits, so
    // the wider of the two is kept.
    int widest = 0;
    for (int value : {low, high}) {
        const std::string text = IntToString(value);
        const int sign = value < 0 ? WidestCharacter(edit, "-") : 0;
        widest = std::max(widest, sign + digit * static_cast<int>(text.size() - (value < 0 ? 1 : 0)));
    }
    // Hexadecimal typing passes through three digits: a new one typed after the two shown.
    widest = std::max(widest, 3 * WidestCharacter(edit, "0123456789ABCDEF"));
    // How much wider the edit must become; when it already fits, nothing moves.
    const int grow = EditTextShortfall(edit, widest);
    if (grow <= 0)
        return;
    RECT outer = {};
    GetWindowRect(edit, &outer);
    // Converts the screen rectangle into the slider's client coordinates, treating the RECT as two
    // points.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&outer), 2);
    // The edit never grows past the slider's left edge.
    const int newLeft = std::max(0L, static_cast<long>(outer.left - grow));
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child == edit || GetDlgCtrlID(child) == kSliderCaptionId)
            continue;
        RECT rect = {};
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
        // Example: growing by 6 moves the edit's left edge from 80 to 74, so a trackbar spanning
        // 10..84 is cut to end at 78; no child is ever made narrower than 1 pixel.
        if (rect.right > newLeft && rect.left < outer.left)
            MoveWindow(child, rect.left, rect.top,
                       std::max(1L, static_cast<long>(rect.right - (outer.left - newLeft) - rect.left)),
                       rect.bottom - rect.top, TRUE);
    }
    // The edit keeps its right edge and top, and takes the freed strip on the left.
    MoveWindow(edit, newLeft, outer.top, outer.right - newLeft, outer.bottom - outer.top, TRUE);
}

// Finds each child by id and class, then applies the caption's font, text and tag, the trackbar's
// range and page size, and the edit's font. It then widens the edit to fit the range and sets the
// initial position. The font and range fitting come before the position is shown so the value is
// laid out in the final edit.
void BindChildren(HWND window) {
    CXSliderControlData* data = SliderData(window);
    if (!data)
        return;
    data->m_caption = FindBoundChild(window, kSliderCaptionId, "Static");
    data->m_trackbar = FindBoundChild(window, kSliderTrackbarId, "msctls_trackbar32");
    data->m_edit = FindBoundChild(window, kSliderEditId, "Edit");
    if (data->m_caption) {
        if (const auto* caption = dynamic_cast<const CStaticItem*>(GetControlItem(data->m_caption))) {
            const HFONT font = MakeControlFont(caption->m_font, &data->m_captionFont);
            SendMessageA(data->m_caption, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
            SetWindowTextA(data->m_caption, caption->m_text.c_str());
            data->m_tag = caption->m_value;
        }
    }
    int position = 0;
    if (data->m_trackbar) {
        if (const auto* track = dynamic_cast<const CTrackbarItem*>(GetControlItem(data->m_trackbar))) {
            // MAKELONG packs the minimum and maximum as 16-bit words, as TBM_SETRANGE expects.
            SendMessageA(data->m_trackbar, TBM_SETRANGE, TRUE, MAKELONG(track->m_rangeMin, track->m_rangeMax));
            SendMessageA(data->m_trackbar, TBM_SETPAGESIZE, 0, track->m_pageSize);
            position = track->m_position;
        }
    }
    if (data->m_edit) {
        if (const auto* edit = dynamic_cast<const CEditItem*>(GetControlItem(data->m_edit))) {
            const HFONT font = MakeControlFont(edit->m_font, &data->m_editFont);
            SendMessageA(data->m_edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        }
        if (data->m_trackbar)
            FitEditToRange(window, data->m_edit, static_cast<int>(SendMessageA(data->m_trackbar, TBM_GETRANGEMIN, 0, 0)),
                           static_cast<int>(SendMessageA(data->m_trackbar, TBM_GETRANGEMAX, 0, 0)));
    }
    // wParam 1 keeps notifying on, so the parent hears the initial value.
    SendMessageA(window, XSLM_SETVALUE, 1, position);
}

// Runs after the default WM_CREATE handling has made the record; the children must be created
// before BindChildren can find them.
void OnCreate(HWND window) {
    CXSliderControlData* data = SliderData(window);
    if (!data)
        return;
    if (const CBrushSpec* brush = data->Item()->GetCurrentBrush()) {
        if (const LOGBRUSH* logBrush = brush->GetLogBrush())
            data->m_backgroundBrush = CreateBrushIndirect(logBrush);
    }
    CreateAllChildWindows(window, data->Item());
    BindChildren(window);
}

// The caption button was pressed: its text shows for a moment above the trackbar.
void ShowTooltip(HWND window) {
    CXSliderControlData* data = SliderData(window);
    if (!data || data->m_tooltip)
        return;
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), 0xFF};
    InitCommonControlsEx(&init);
    data->m_tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                                      GetWindowInstance(window), nullptr);
    if (!data->m_tooltip)
        return;
    TOOLINFOA& tool = data->m_tool;
    tool = TOOLINFOA{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    // A tracked tip shows at a set position without the mouse; its text is requested through
    // TTN_NEEDTEXT, which OnNotify answers.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS | TTF_TRACK;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(window);
    tool.hinst = GetWindowInstance(window);
    tool.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(data->m_tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageA(data->m_tooltip, TTM_SETTIPBKCOLOR, data->Item()->m_tooltipBackColor, 0);
    SendMessageA(data->m_tooltip, TTM_SETTIPTEXTCOLOR, data->Item()->m_tooltipTextColor, 0);
    RECT track{};
    if (data->m_trackbar)
        GetWindowRect(data->m_trackbar, &track);
    // Placed 2 pixels above the trackbar's top-left corner in screen coordinates, or at (0, -2)
    // when there is no trackbar.
    SendMessageA(data->m_tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(track.left, track.top - 2));
    SendMessageA(data->m_tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    // Blocks the thread; a second press during this time finds m_tooltip set and does nothing.
    Sleep(kTooltipMs);
    if ((data = SliderData(window)) == nullptr || !data->m_tooltip)
        return;
    // Refreshes the stored description before removing the tool and destroying the tip.
    SendMessageA(data->m_tooltip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&data->m_tool));
    SendMessageA(data->m_tooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&data->m_tool));
    DestroyWindow(data->m_tooltip);
    data->m_tooltip = nullptr;
}

// Points the tip at the item's own tooltip string, which must stay alive while the tip shows.
// Returns 1 for every notification that arrives with a record.
LRESULT OnNotify(HWND window, NMHDR* header) {
    const CXSliderControlData* data = SliderData(window);
    if (!data || !header)
        return 0;
    if (header->code == TTN_NEEDTEXTA) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
        info->lpszText = const_cast<char*>(data->Item()->m_tooltipText.c_str());
        info->hinst = GetWindowInstance(window);
    }
    return 1;
}

LRESULT SliderMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT shared = 0;
    // Messages shared by composite controls are handled first, and they end processing here.
    if (CompositeRecordMessage(window, message, wParam, lParam, &MakeSliderRecord, &shared))
        return shared;
    switch (message) {
    case WM_CREATE: {
        // The default handling creates the record, so OnCreate must run after it.
        const LRESULT result = DefControlProc(window, message, wParam, lParam, &MakeSliderRecord);
        OnCreate(window);
        return result;
    }
    // Focus is passed on to the edit so typing goes straight to the value.
    case WM_SETFOCUS:
        if (const CXSliderControlData* data = SliderData(window)) {
            if (data->m_edit)
                SetFocus(data->m_edit);
        }
        return 0;
    case WM_NCHITTEST:
        if (!SliderData(window))
            return 0;
        return DefControlProc(window, message, wParam, lParam, &MakeSliderRecord);
    // Moving the trackbar only rewrites the edit; the EN_CHANGE that follows runs OnEditChange,
    // which sets the same position and notifies the parent.
    case WM_HSCROLL: {
        const CXSliderControlData* data = SliderData(window);
        if (data && data->m_trackbar && reinterpret_cast<HWND>(lParam) == data->m_trackbar)
            Display(window, TrackbarPosition(data));
        return 0;
    }
    case WM_COMMAND: {
        const CXSliderControlData* data = SliderData(window);
        if (!data)
            return 0;
        if (HIWORD(wParam) == EN_CHANGE && data->m_edit && reinterpret_cast<HWND>(lParam) == data->m_edit)
            OnEditChange(window);
        else if (wParam == kSliderCaptionId)
            ShowTooltip(window);
        return 0;
    }
    case WM_NOTIFY:
        return OnNotify(window, reinterpret_cast<NMHDR*>(lParam));
    case XSLM_SETVALUE: {
        CXSliderControlData* data = SliderData(window);
        if (!data || !data->m_trackbar)
            return 0;
        // wParam 0 sets the value without telling the parent; notifying is switched back on
        // afterwards.
        data->m_notify = wParam != 0;
        const int value = SetPosition(window, static_cast<int>(lParam));
        Display(window, value);
        if ((data = SliderData(window)) != nullptr)
            data->m_notify = true;
        return 1;
    }
    case XSLM_GETVALUE:
        return TrackbarPosition(SliderData(window));
    case XSLM_SETTAG: {
        CXSliderControlData* data = SliderData(window);
        if (!data)
            return 0;
        data->m_tag = static_cast<int32_t>(lParam);
        return 1;
    }
    case XSLM_GETTAG: {
        const CXSliderControlData* data = SliderData(window);
        return data ? data->m_tag : 0;
    }
    // Switching mode redisplays the current value in the new base.
    case XSLM_SETHEXMODE: {
        CXSliderControlData* data = SliderData(window);
        if (!data)
            return 0;
        data->m_hexadecimal = lParam != 0;
        if (data->m_trackbar)
            Display(window, TrackbarPosition(data));
        return 1;
    }
    case XSLM_GETHEXMODE: {
        const CXSliderControlData* data = SliderData(window);
        return data && data->m_hexadecimal ? 1 : 0;
    }
    case XSLM_EDITHASFOCUS: {
        const CXSliderControlData* data = SliderData(window);
        return data && data->m_edit && GetFocus() == data->m_edit ? 1 : 0;
    }
    case XSLM_ENABLE: {
        const CXSliderControlData* data = SliderData(window);
        if (!data)
            return 0;
        // Enables or disables all three parts together according to lParam.
        for (HWND child : {data->m_caption, data->m_trackbar, data->m_edit}) {
            if (child)
                EnableWindow(child, lParam != 0);
        }
        return 0;
    }
    default:
        return DefControlProc(window, message, wParam, lParam, &MakeSliderRecord);
    }
}

// Links the class name to XSliderControlProc; the class is registered only when Register is
// called.
CClassRegistration s_registration("XSliderControl", XSliderControlProc);

} // namespace

// Default layout rectangles and trackbar settings. On Windows 95, the trackbar and decorations end
// 12 pixels sooner and the edit starts 12 pixels sooner, leaving more room for the text.
CSliderLayout::CSliderLayout()
    : m_controlRect{0, 0, 106, 18}, m_captionRect{0, 0, 15, 17}, m_trackbarRect{10, 2, 84, 20}, m_editRect{80, 0, 106,
                                                                                                           18},
      m_decorationRect1{0, 0, 0, 0}, m_decorationRect2{15, 0, 80, 4}, m_decorationRect3{10, 17, 80, 20},
      m_captionBitmap(-1), m_captionImageCount(0), m_captionMaskColor(0), m_rangeMin(0), m_rangeMax(255), m_pageSize(1),
      m_position(0), m_extraEditStyle(ES_RIGHT) {
    if (ControlServices().IsWindows95()) {
        m_trackbarRect = RECT{10, 2, 72, 20};
        m_editRect = RECT{68, 0, 106, 18};
        m_decorationRect2 = RECT{15, 0, 68, 4};
        m_decorationRect3 = RECT{10, 17, 68, 20};
    }
}

bool RegisterXSliderControlClass(HINSTANCE) { return s_registration.Register(); }
void UnregisterXSliderControlClass(HINSTANCE) { s_registration.Unregister(); }

// A null window yields 0, and any exception thrown while handling a message is swallowed and also
// yields 0.
LRESULT CALLBACK XSliderControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window)
        return 0;
    try {
        return SliderMessage(window, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}
