/*
 * Builds a colour picker from one creation record: up to two palette children and a colour sample
 * child, each created only when the record points to its parameters. The per-window record lives
 * in GWLP_USERDATA. It is allocated and filled in WM_CREATE and freed in WM_DESTROY, and every
 * later handler checks for its absence. A left or right click notification from a palette child is
 * turned into a colour (first palette) or a brush (second palette) sent to the sample, then
 * reported to the parent as PCCN_LPICK or PCCN_RPICK. Colour queries are forwarded to the sample,
 * which holds the picks.
 */
#include "controls/PickColorControl.h"

#include "controls/ControlClasses.h"
#include "controls/ControlCore.h"

#include <new>

namespace {

constexpr int kFirstPaletteId = 1;
constexpr int kSecondPaletteId = 2;
constexpr int kSampleId = 3;
constexpr DWORD kBorderedChild = WS_CHILD | WS_VISIBLE | WS_BORDER;

CPickColorControlData* DataOf(HWND window) {
    return reinterpret_cast<CPickColorControlData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Deep-copies the brush so the caller's record need not outlive the control; a null source clears
// the target, and a failed nothrow allocation also leaves it empty, so that cell falls back to its
// own brush.
void CopySpecial(std::unique_ptr<LOGBRUSH>& target, const LOGBRUSH* source) {
    target.reset(source ? new (std::nothrow) LOGBRUSH(*source) : nullptr);
}

// A null params pointer means that child is not created, and GetDlgItem later finds no window for
// its id. The id travels in the HMENU slot and params reach the child's WM_CREATE through
// lpCreateParams.
void CreateChild(HWND window, const char* className, const void* params, const RECT& rect, DWORD style,
                 DWORD exStyle, int id) {
    if (!params)
        return;
    CreateWindowExA(exStyle, className, "", style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                    GetWindowInstance(window), const_cast<void*>(params));
}

LRESULT OnNotify(HWND window, CPickColorControlData* data, const NMHDR* header) {
    // Only click notifications from this window's own children are handled; every path returns 1.
    if (!data || !header || GetParent(header->hwndFrom) != window)
        return 1;
    const int code = static_cast<int>(header->code);
    if (code != PALN_LCLICK && code != PALN_RCLICK)
        return 1;
    const bool left = code == PALN_LCLICK;
    const HWND palette = header->hwndFrom;
    const HWND sample = GetDlgItem(window, kSampleId);
    const int id = GetWindowId(palette);
    if (id == kFirstPaletteId) {
        const LRESULT color = SendMessageA(palette, PALM_GETPICKEDCOLOR, 0, 0);
        SendMessageA(sample, left ? kSampleSetLeftColor : kSampleSetRightColor, 1, color);
    } else if (id == kSecondPaletteId) {
        const HWND cell = reinterpret_cast<HWND>(SendMessageA(palette, PALM_GETPICKEDCELL, 0, 0));
        const int cellId = GetWindowId(cell);
        const LOGBRUSH* brush = nullptr;
        // Cell ids 1 and 2 of the second palette are the ones a special brush overrides; any other
        // cell, or a missing special brush, uses the brush the palette reports.
        if (cellId == 1 && data->firstSpecialBrush)
            brush = data->firstSpecialBrush.get();
        else if (cellId == 2 && data->secondSpecialBrush)
            brush = data->secondSpecialBrush.get();
        else
            brush = reinterpret_cast<const LOGBRUSH*>(SendMessageA(palette, PALM_GETPICKEDBRUSH, 0, 0));
        SendMessageA(sample, left ? kSampleSetLeftBrush : kSampleSetRightBrush, 1, reinterpret_cast<LPARAM>(brush));
    } else {
        return 1;
    }
    // Sent after the sample is updated, so a parent that answers with PCCM_GETLEFTCOLOR or
    // PCCM_GETRIGHTCOLOR reads the new pick.
    NotifyParent(window, left ? PCCN_LPICK : PCCN_RPICK);
    return 1;
}

LRESULT CALLBACK PickColorControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CPickColorControlData* data = DataOf(window);
    switch (message) {
    case WM_CREATE: {
        data = new (std::nothrow) CPickColorControlData;
        // Returning -1 from WM_CREATE makes window creation fail.
        if (!data)
            return -1;
        // Stored before params are read, so a window created without params still has a record
        // with the constructor's defaults and no children.
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        const auto* params = static_cast<const CPickColorParams*>(create->lpCreateParams);
        if (!params)
            return 0;
        data->cursor = params->cursor;
        data->borderWidth = params->borderWidth;
        data->borderColor = params->borderColor;
        // An explicit brush wins; otherwise backgroundColor becomes a solid brush, so a null
        // background with backgroundColor RGB(192,192,192) yields {BS_SOLID, that colour, 0}.
        data->background = params->background ? *params->background
                                              : LOGBRUSH{BS_SOLID, params->backgroundColor, 0};
        CopySpecial(data->firstSpecialBrush, params->firstSpecialBrush);
        CopySpecial(data->secondSpecialBrush, params->secondSpecialBrush);
        CreateChild(window, kPaletteControlClass, params->firstPalette, params->firstRect, params->firstStyle,
                    params->firstExStyle, kFirstPaletteId);
        CreateChild(window, kPaletteControlClass, params->secondPalette, params->secondRect, params->secondStyle,
                    params->secondExStyle, kSecondPaletteId);
        CreateChild(window, kColorSampleControlClass, params->sample, params->sampleRect, params->sampleStyle,
                    params->sampleExStyle, kSampleId);
        return 0;
    }
    case WM_DESTROY:
        // Cleared before the delete so any message arriving later finds null data instead of freed
        // memory.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete data;
        return 0;
    case WM_SETCURSOR:
        if (data && data->cursor)
            SetCursor(data->cursor);
        return 0;
    case WM_NOTIFY: return OnNotify(window, data, reinterpret_cast<const NMHDR*>(lParam));
    case PCCM_SETCURSOR:
        if (!data)
            return 0;
        data->cursor = reinterpret_cast<HCURSOR>(lParam);
        return 1;
    case PCCM_GETCURSOR: return data ? reinterpret_cast<LRESULT>(data->cursor) : 0;
    case PCCM_GETLEFTCOLOR: return SendMessageA(GetDlgItem(window, kSampleId), kSampleGetLeftColor, 0, 0);
    case PCCM_GETRIGHTCOLOR: return SendMessageA(GetDlgItem(window, kSampleId), kSampleGetRightColor, 0, 0);
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

// Defaults to the system arrow cursor; every other field starts null or zero.
CPickColorParams::CPickColorParams() : cursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW))) {}

CPickColorDefaults::CPickColorDefaults() {
    // COLORREF keeps red in its low byte, so i = 0 gives 255 (pure red) and i = 9 gives 435, that
    // is red 179 and green 1.
    for (int i = 0; i < 10; ++i) {
        m_brushes[i] = LOGBRUSH{BS_SOLID, static_cast<COLORREF>(255 + 20 * i), 0};
        m_palette.brushes.push_back(&m_brushes[i]);
    }
    m_cellTemplate.cursor = nullptr;
    m_cellTemplate.borderWidth = 1;
    m_cellTemplate.borderColor = RGB(128, 128, 128);
    m_palette.cursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    m_palette.backgroundColor = RGB(192, 192, 192);
    m_palette.cellTemplate = &m_cellTemplate;
    m_palette.cellWidth = 12;
    m_palette.cellHeight = 12;
    m_palette.cellStyle = kBorderedChild;
    // The record points into this object's own members, which is why copying is deleted. The
    // second palette stays null and is not created.
    params.firstPalette = &m_palette;
    params.firstRect = RECT{0, 0, 100, 50};
    params.firstStyle = kBorderedChild;
    m_sample.leftRect = RECT{4, 4, 19, 36};
    m_sample.leftStyle = kBorderedChild;
    m_sample.rightRect = RECT{23, 4, 38, 36};
    m_sample.rightStyle = kBorderedChild;
    params.sample = &m_sample;
    // The 42 by 42 sample sits 5 pixels below the 100 by 50 palette, and its two 15 by 32 swatches
    // lie side by side inside it.
    params.sampleRect = RECT{0, 55, 42, 97};
    params.sampleStyle = kBorderedChild;
}

// Used as is when the control is created without a params record.
CPickColorControlData::CPickColorControlData()
    : cursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW))), borderWidth(0),
      borderColor(GetSysColor(COLOR_WINDOWFRAME)), background{BS_SOLID, GetSysColor(COLOR_WINDOW), 0} {}

bool RegisterPickColorControlClass(HINSTANCE instance) {
    return RegisterControlWindowClass(instance, kPickColorControlClass, PickColorControlProc,
                                      static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
}

void UnregisterPickColorControlClass(HINSTANCE instance) { UnregisterClassA(kPickColorControlClass, instance); }
