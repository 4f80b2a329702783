/*
 * Window procedure and per-window record of the colour cell. WM_CREATE allocates the record, fills
 * it from the optional CColorControlParams and stores it in GWLP_USERDATA; WM_DESTROY clears the
 * slot and frees the record. Painting fills the client area with the record's brush, framed by an
 * inside pen when the border width is positive. Messages from CLRM_SETCURSOR through
 * CLRM_GETBORDERWIDTH go to OwnMessage, whose setters repaint only when the value changes and
 * wParam is nonzero. Presses notify the parent; double clicks open the colour dialog through the
 * replaceable g_chooser.
 */
#include "controls/ColorControl.h"

#include "controls/ControlClasses.h"
#include "controls/ControlCore.h"
#include "image/GdiHolders.h"

#include <new>

namespace {

// The dialog function all cells call; SetColorControlChooser swaps it.
ColorChooserFn g_chooser = &ChooseColorA;

CColorControlData* DataOf(HWND window) {
    return reinterpret_cast<CColorControlData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void Repaint(HWND window, WPARAM wParam) {
    if (wParam)
        InvalidateClient(window);
}

// Changing the colour also resets the brush to solid with no hatch. When the colour is the same, a
// hatched brush keeps its hatch and nothing repaints. It always answers 1.
LRESULT SetColor(HWND window, CColorControlData* data, COLORREF color, WPARAM repaint) {
    if (data->brush.lbColor != color) {
        data->brush.lbStyle = BS_SOLID;
        data->brush.lbColor = color;
        data->brush.lbHatch = 0;
        Repaint(window, repaint);
    }
    return 1;
}

void Paint(HWND window, HDC dc, const CColorControlData* data) {
    RECT client;
    GetClientRect(window, &client);
    GdiObject<HBRUSH> brush(CreateBrushIndirect(&data->brush));
    if (!brush)
        return;
    SelectGuard selectBrush(dc, brush.get());
    // With no border the brush fills the whole client area. Otherwise Rectangle paints the
    // interior with the selected brush and the outline with the pen.
    if (data->borderWidth <= 0) {
        FillRect(dc, &client, brush.get());
        return;
    }
    // Wide pens are centred on the outline: keep the whole frame inside the cell.
    GdiObject<HPEN> pen(CreatePen(PS_INSIDEFRAME, data->borderWidth, data->borderColor));
    if (!pen)
        return;
    SelectGuard selectPen(dc, pen.get());
    Rectangle(dc, client.left, client.top, client.right, client.bottom);
}

// The colour dialog; on confirmation the colour is set with repaint and the click code follows.
void ChooseCellColor(HWND window, int code) {
    CColorControlData* data = DataOf(window);
    if (!data)
        return;
    // All 16 custom colours start white on every opening; choices made in one dialog are not kept
    // for the next.
    COLORREF custom[16];
    for (COLORREF& c : custom)
        c = RGB(255, 255, 255);
    CHOOSECOLORA choose{};
    choose.lStructSize = sizeof(choose);
    choose.hwndOwner = window;
    choose.hInstance = reinterpret_cast<HWND>(GetWindowInstance(window));
    choose.rgbResult = data->brush.lbColor;
    choose.lpCustColors = custom;
    choose.Flags = CC_RGBINIT | CC_SHOWHELP;
    // Cancelling the dialog changes nothing and sends no notification.
    if (!g_chooser(&choose))
        return;
    // The dialog runs its own message loop: the cell may be gone.
    data = DataOf(window);
    if (!IsWindow(window) || !data)
        return;
    SetColor(window, data, choose.rgbResult, 1);
    // The parent hears the same click code as for a single press, after the new colour is set.
    NotifyParent(window, code);
}

LRESULT OwnMessage(HWND window, CColorControlData* data, UINT message, WPARAM wParam, LPARAM lParam) {
    // Without a record every own message answers 0.
    if (!data)
        return 0;
    switch (message) {
    case CLRM_SETCURSOR: data->cursor = reinterpret_cast<HCURSOR>(lParam); return 1;
    case CLRM_GETCURSOR: return reinterpret_cast<LRESULT>(data->cursor);
    case CLRM_SETLOGBRUSH: {
        // A null LOGBRUSH pointer is refused with 0.
        const auto* brush = reinterpret_cast<const LOGBRUSH*>(lParam);
        if (!brush)
            return 0;
        // The brush counts as changed, and repaints, only if its colour, style or hatch differs.
        if (brush->lbColor != data->brush.lbColor || brush->lbStyle != data->brush.lbStyle ||
            brush->lbHatch != data->brush.lbHatch) {
            data->brush.lbColor = brush->lbColor;
            data->brush.lbStyle = brush->lbStyle;
            data->brush.lbHatch = brush->lbHatch;
            Repaint(window, wParam);
        }
        return 1;
    }
    // A pointer into the cell's own record; it is valid only until WM_DESTROY frees the record.
    case CLRM_GETLOGBRUSH: return reinterpret_cast<LRESULT>(&data->brush);
    case CLRM_SETCOLOR: return SetColor(window, data, static_cast<COLORREF>(lParam), wParam);
    case CLRM_GETCOLOR: return static_cast<LRESULT>(data->brush.lbColor);
    case CLRM_SETBORDERCOLOR:
        if (data->borderColor != static_cast<COLORREF>(lParam)) {
            data->borderColor = static_cast<COLORREF>(lParam);
            Repaint(window, wParam);
        }
        return 1;
    case CLRM_GETBORDERCOLOR: return static_cast<LRESULT>(data->borderColor);
    case CLRM_SETBORDERWIDTH:
        if (data->borderWidth != static_cast<int>(lParam)) {
            data->borderWidth = static_cast<int>(lParam);
            Repaint(window, wParam);
        }
        return 1;
    case CLRM_GETBORDERWIDTH: return data->borderWidth;
    default: return 0;
    }
}

LRESULT CALLBACK ColorControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // During WM_CREATE this is still null, until the new record is stored.
    CColorControlData* data = DataOf(window);
    switch (message) {
    case WM_CREATE: {
        data = new (std::nothrow) CColorControlData;
        // Answering -1 from WM_CREATE makes window creation fail.
        if (!data)
            return -1;
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // Without creation parameters the constructor's defaults stay.
        if (const auto* params = static_cast<const CColorControlParams*>(create->lpCreateParams)) {
            data->cursor = params->cursor;
            data->borderWidth = params->borderWidth;
            data->borderColor = params->borderColor;
            if (params->brush) {
                data->brush.lbColor = params->brush->lbColor;
                data->brush.lbStyle = params->brush->lbStyle;
                data->brush.lbHatch = params->brush->lbHatch;
            } else {
                // Only the colour is taken; the style and hatch keep the constructor's solid
                // brush.
                data->brush.lbColor = params->color;
            }
        }
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
        return 0;
    }
    case WM_DESTROY:
        // The slot is cleared before the record is freed, so later messages find no record rather
        // than a freed one.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete data;
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        if (dc && data)
            Paint(window, dc, data);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SETCURSOR:
        // The stored cursor is set only when there is one.
        if (data && data->cursor)
            SetCursor(data->cursor);
        return 0;
    case WM_LBUTTONDOWN: NotifyParent(window, CLRN_LCLICK); return 0;
    case WM_RBUTTONDOWN: NotifyParent(window, CLRN_RCLICK); return 0;
    case WM_LBUTTONDBLCLK: ChooseCellColor(window, CLRN_LCLICK); return 0;
    case WM_RBUTTONDBLCLK: ChooseCellColor(window, CLRN_RCLICK); return 0;
    default:
        // Messages in the control's own range go to OwnMessage; all others get default handling.
        if (message >= CLRM_SETCURSOR && message <= CLRM_GETBORDERWIDTH)
            return OwnMessage(window, data, message, wParam, lParam);
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

// Defaults: the arrow cursor, no border, the window-frame colour for the border and a solid brush
// of the window colour.
CColorControlData::CColorControlData()
    : cursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW))), borderWidth(0),
      borderColor(GetSysColor(COLOR_WINDOWFRAME)), brush{BS_SOLID, GetSysColor(COLOR_WINDOW), 0} {}

ColorChooserFn SetColorControlChooser(ColorChooserFn chooser) {
    const ColorChooserFn previous = g_chooser;
    // Null puts ChooseColorA back; the previous function is returned either way.
    g_chooser = chooser ? chooser : &ChooseColorA;
    return previous;
}

bool RegisterColorControlClass(HINSTANCE instance) {
    // The class background is the stock light gray brush.
    return RegisterControlWindowClass(instance, kColorControlClass, ColorControlProc,
                                      static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
}

void UnregisterColorControlClass(HINSTANCE instance) { UnregisterClassA(kColorControlClass, instance); }
