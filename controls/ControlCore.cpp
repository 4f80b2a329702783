/*
 * Shared machinery for the library's owner-drawn controls. CommonMessage, reached through
 * DefControlProc, makes a record per window, keeps it in GWLP_USERDATA, swaps it on XCM_SETITEM
 * and frees it on WM_DESTROY. It also paints and routes mouse messages to the OnControl handlers.
 * Those handlers find the description with GetControlItem, move m_state between normal, hot,
 * pressed and active, repaint, and tell the parent through WM_NOTIFY and WM_COMMAND.
 */
#include "controls/ControlCore.h"

#include "image/GdiHolders.h"

#include <commctrl.h>

#include <cstring>

namespace {

// Signed client coordinates of a mouse message.
int XOf(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
int YOf(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

// Only such controls change look with hover, so the hit-test and leave handlers skip state changes
// and repaints for the others.
bool HasSeveralLooks(const CControlItem* item) { return item->m_borderPens.size() > 1 || item->m_brushes.size() > 1; }

void Repaint(HWND window) { InvalidateRect(window, nullptr, TRUE); }

// Only the low 16 bits of the id travel in wParam, with notification code 0; a window without a
// parent sends nothing.
void SendCommandToParent(HWND window) {
    const HWND parent = GetParent(window);
    if (parent)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(LOWORD(GetWindowId(window)), 0), reinterpret_cast<LPARAM>(window));
}

// Classes whose description is asked for with XCM_GETITEM, and standard classes that carry it in their
// user data.
const char* const kDescribedClasses[] = {
    "PanelControl",       "XButtonControl",    "XBrushControl",      "XImageControl",
    "ContainerControl",   "XPickBrushControl", "XEditImageControl",  "XThumbnailsControl",
    "XDrawToolsControl",  "XSliderControl",    "PickClrSliderControl",
};
const char* const kStandardClasses[] = {"Static", "Edit", "Button", "ComboBox", "msctls_trackbar32"};

template <size_t N>
bool IsOneOf(const std::string& name, const char* const (&names)[N]) {
    for (const char* candidate : names) {
        if (name == candidate)
            return true;
    }
    return false;
}

} // namespace

// ---- Registration

CWindowClassRegistrar::CWindowClassRegistrar(const char* className, WNDPROC proc, HBRUSH background)
    : m_className(className), m_atom(0) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    m_atom = RegisterClassExA(&wc);
}

// m_atom is 0 when registration failed, so only a class this object actually registered is
// unregistered.
CWindowClassRegistrar::~CWindowClassRegistrar() {
    if (m_atom)
        UnregisterClassA(m_className, nullptr);
}

// ---- Records and the common window procedure

CControlRecord* GetControlRecord(HWND window) {
    // Returns the pointer stored by WM_CREATE or XCM_SETITEM, or 0 when none was made; a null
    // window gives null.
    return window ? reinterpret_cast<CControlRecord*>(GetWindowLongPtrA(window, GWLP_USERDATA)) : nullptr;
}

namespace {

LRESULT CommonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, ControlRecordMaker make) {
    const int x = XOf(lParam);
    const int y = YOf(lParam);
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // Without creation parameters or a maker no record is made and user data stays 0, so
        // XCM_GETITEM later answers 0.
        if (create && create->lpCreateParams && make) {
            CControlRecord* record = make(static_cast<const CControlItem*>(create->lpCreateParams));
            SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
        }
        return 0;
    }
    case WM_DESTROY: {
        CControlRecord* record = GetControlRecord(window);
        // User data is cleared before the delete, so nothing reached during or after it can read
        // the freed record.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete record;
        return 0;
    }
    case XCM_SETITEM: {
        const auto* item = reinterpret_cast<const CControlItem*>(lParam);
        if (!item || !make)
            return 0;
        // The new record is built before the old one goes: the caller may pass the control's own description.
        CControlRecord* record = make(item);
        if (!record)
            return 0;
        CControlRecord* old = GetControlRecord(window);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
        // The answer is 1 only when an existing record was replaced; a first record answers 0 and
        // causes no repaint.
        if (!old)
            return 0;
        delete old;
        InvalidateClient(window);
        return 1;
    }
    case XCM_GETITEM: {
        const CControlRecord* record = GetControlRecord(window);
        return record ? reinterpret_cast<LRESULT>(record->m_item) : 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        if (dc)
            PaintControlItem(window, dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SETCURSOR:
        if (const HCURSOR cursor = GetControlCursor(window))
            SetCursor(cursor);
        return 0;
    // For this message lParam holds screen coordinates, and OnControlNcHitTest passes them back
    // unchanged to the default hit test.
    case WM_NCHITTEST: return OnControlNcHitTest(window, x, y);
    case WM_MOUSEMOVE: OnControlMouseMove(window, x, y); return 0;
    case WM_MOUSELEAVE: return OnControlMouseLeave(window);
    case WM_LBUTTONDOWN: OnControlLButtonDown(window, x, y); return 0;
    case WM_LBUTTONUP: OnControlLButtonUp(window, x, y); return 0;
    case WM_RBUTTONDOWN: OnControlRButtonDown(window, x, y); return 0;
    case WM_RBUTTONUP: OnControlRButtonUp(window, x, y); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

LRESULT DefControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, ControlRecordMaker make) {
    if (!window)
        return 0;
    try {
        return CommonMessage(window, message, wParam, lParam, make);
    } catch (...) {
        // No exception may unwind through the system's frames.
        return 0;
    }
}

// ---- Window utilities

HINSTANCE GetWindowInstance(HWND window) {
    return window ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE)) : nullptr;
}

int GetWindowId(HWND window) { return window ? static_cast<int>(GetWindowLongPtrA(window, GWLP_ID)) : 0; }

std::string GetWindowClassName(HWND window) {
    if (!window)
        return std::string();
    // GetClassNameA copies at most 149 characters plus the terminator, so a longer name comes back
    // cut and matches none of the lists.
    char name[150] = {};
    const int length = GetClassNameA(window, name, sizeof(name));
    return length > 0 ? std::string(name, length) : std::string();
}

void InvalidateClient(HWND window) {
    if (!window)
        return;
    RECT client;
    if (GetClientRect(window, &client))
        InvalidateRect(window, &client, TRUE);
}

HBRUSH GetWindowClassBrush(HWND window) {
    return window ? reinterpret_cast<HBRUSH>(GetClassLongPtrA(window, GCLP_HBRBACKGROUND)) : nullptr;
}

bool IsCursorOverWindow(HWND window) {
    POINT cursor;
    RECT rect;
    return window && GetCursorPos(&cursor) && GetWindowRect(window, &rect) && PtInRect(&rect, cursor);
}

// ---- Notifications

LRESULT NotifyParentFor(HWND relay, HWND child, int code) {
    // The notification goes to the relay's parent but names the child as sender, with the child's
    // id in both wParam and idFrom. SendMessageA returns only after the parent has handled it, so
    // the header on the stack stays valid.
    if (!relay || !child)
        return 0;
    const HWND parent = GetParent(relay);
    if (!parent)
        return 0;
    NMHDR header{};
    header.hwndFrom = child;
    header.idFrom = static_cast<UINT_PTR>(GetWindowId(child));
    header.code = static_cast<UINT>(code);
    return SendMessageA(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

LRESULT NotifyParent(HWND control, int code) { return NotifyParentFor(control, control, code); }

// ---- Description access

CControlItem* GetControlItem(HWND window) {
    // Described classes are asked with XCM_GETITEM, which answers a record's m_item or 0. The
    // listed standard classes keep the description pointer directly in their user data. Any other
    // class, or a null window, gives null.
    if (!window)
        return nullptr;
    const std::string name = GetWindowClassName(window);
    if (IsOneOf(name, kDescribedClasses))
        return reinterpret_cast<CControlItem*>(SendMessageA(window, XCM_GETITEM, 0, 0));
    if (IsOneOf(name, kStandardClasses))
        return reinterpret_cast<CControlItem*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    return nullptr;
}

HCURSOR GetControlCursor(HWND window) {
    const CControlItem* item = GetControlItem(window);
    return item ? item->m_cursor : nullptr;
}

int GetControlValue(HWND window) {
    const CControlItem* item = GetControlItem(window);
    return item ? item->m_value : 0;
}

int GetControlState(HWND window) {
    const CControlItem* item = GetControlItem(window);
    return item ? item->m_state : 0;
}

void SetControlState(HWND window, int state, bool repaint) {
    CControlItem* item = GetControlItem(window);
    if (!item || item->m_state == state)
        return;
    item->m_state = state;
    if (repaint)
        Repaint(window);
}

void SetControlPressed(HWND window, bool pressed) {
    CControlItem* item = GetControlItem(window);
    // m_pressed is compared as true or false; a release puts m_state back to normal even if it was
    // active.
    if (!item || (item->m_pressed != 0) == pressed)
        return;
    item->m_pressed = pressed ? 1 : 0;
    item->m_state = pressed ? STATE_PRESSED : STATE_NORMAL;
    Repaint(window);
}

void SetControlActive(HWND window) {
    CControlItem* item = GetControlItem(window);
    if (!item)
        return;
    if (item->m_state != STATE_ACTIVE) {
        item->m_state = STATE_ACTIVE;
        Repaint(window);
    }
    // The parent hears XCN_ACTIVATED even when the control was already active; only the repaint
    // depends on the change.
    NotifyParent(window, XCN_ACTIVATED);
}

void ClearControlActive(HWND window) {
    CControlItem* item = GetControlItem(window);
    if (!item)
        return;
    if (item->m_state == STATE_ACTIVE) {
        // Leaving the active state returns to pressed while m_pressed is set, and to normal
        // otherwise; the parent is told in either case.
        item->m_state = item->m_pressed ? STATE_PRESSED : STATE_NORMAL;
        Repaint(window);
    }
    NotifyParent(window, XCN_DEACTIVATED);
}

bool SetControlPopupPoint(HWND window, const POINT* point) {
    CControlItem* item = GetControlItem(window);
    // Works only when the description provides storage for the point; false means nothing was
    // copied.
    if (!item || !point || !item->m_popupPoint)
        return false;
    *item->m_popupPoint = *point;
    return true;
}

bool GetControlPopupPoint(HWND window, POINT* point) {
    const CControlItem* item = GetControlItem(window);
    if (!item || !point || !item->m_popupPoint)
        return false;
    *point = *item->m_popupPoint;
    return true;
}

bool GetControlClickPoint(HWND window, bool left, POINT* point, bool toScreen) {
    const CControlItem* item = GetControlItem(window);
    if (!item || !point)
        return false;
    const POINT* stored = left ? item->m_leftClickPoint : item->m_rightClickPoint;
    if (!stored)
        return false;
    *point = *stored;
    if (toScreen)
        ClientToScreen(window, point);
    return true;
}

// ---- Common handlers. A parent's answer to a notification may change or replace the description, so it is
// read again after every message sent.

LRESULT OnControlNcHitTest(HWND window, int x, int y) {
    CControlItem* item = GetControlItem(window);
    // Hit testing serves as the sign that the mouse is over the control. A several-look control
    // not already hot, pressed or active turns hot and sends XCN_HOT; later hit tests find it hot
    // and send nothing.
    if (item && HasSeveralLooks(item) && item->m_state != STATE_HOT && item->m_state != STATE_PRESSED &&
        item->m_state != STATE_ACTIVE) {
        item->m_state = STATE_HOT;
        Repaint(window);
        NotifyParent(window, XCN_HOT);
    }
    return window ? DefWindowProcA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) : 0;
}

void OnControlMouseMove(HWND window, int, int) {
    CControlItem* item = GetControlItem(window);
    // Only one leave request is kept at a time. m_trackingLeave is set only when _TrackMouseEvent
    // succeeded, so a failed request is tried again on the next move, and WM_MOUSELEAVE clears the
    // flag.
    if (!item || item->m_trackingLeave)
        return;
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = window;
    const bool tracking = _TrackMouseEvent(&track) != FALSE;
    if ((item = GetControlItem(window)) != nullptr)
        item->m_trackingLeave = tracking ? 1 : 0;
}

LRESULT OnControlMouseLeave(HWND window) {
    CControlItem* item = GetControlItem(window);
    if (!item)
        return 0;
    item->m_trackingLeave = 0;
    // A pressed or active control keeps its look when the mouse leaves; XCN_LEAVE is still sent
    // whenever there is a description.
    if (HasSeveralLooks(item) && item->m_state != STATE_NORMAL && !item->m_pressed &&
        item->m_state != STATE_ACTIVE) {
        item->m_state = STATE_NORMAL;
        Repaint(window);
    }
    NotifyParent(window, XCN_LEAVE);
    return 0;
}

void OnControlLButtonDown(HWND window, int x, int y) {
    CControlItem* item = GetControlItem(window);
    if (!item)
        return;
    if (item->m_state != STATE_PRESSED && item->m_state != STATE_ACTIVE) {
        item->m_state = STATE_PRESSED;
        Repaint(window);
    }
    // Focus is taken after the pressed look is set. The description is read again afterward, since
    // a focus change sends messages.
    TakeFocusOnClick(window);
    if ((item = GetControlItem(window)) != nullptr && item->m_leftClickPoint)
        *item->m_leftClickPoint = POINT{x, y};
    NotifyParent(window, XCN_LBUTTONDOWN);
    // The parent's answer to XCN_LBUTTONDOWN may destroy the control, so WM_COMMAND is sent only
    // while the window still exists. The command is sent on the press, not on the release.
    if (IsWindow(window))
        SendCommandToParent(window);
}

void TakeFocusOnClick(HWND window) {
    // Only another window of ours being active says so: a thread with no active window (the program in the
    // background) takes the focus, and its window the activation, as before.
    const HWND root = GetAncestor(window, GA_ROOT);
    const HWND active = GetActiveWindow();
    // Example: with window A of this thread active and the click in a child of window B, root is B
    // and active is A, so focus stays where it is. With no active window, active is null and the
    // child takes focus.
    if (root && active && root != active)
        return;
    SetFocus(window);
}

void OnControlLButtonUp(HWND window, int, int) {
    CControlItem* item = GetControlItem(window);
    if (!item)
        return;
    // A release returns to hot unless m_pressed keeps it pressed or it is active; m_state alone
    // being pressed does not block this.
    if (item->m_state != STATE_HOT && !item->m_pressed && item->m_state != STATE_ACTIVE) {
        item->m_state = STATE_HOT;
        Repaint(window);
    }
    NotifyParent(window, XCN_LBUTTONUP);
}

void OnControlRButtonDown(HWND window, int x, int y) {
    CControlItem* item = GetControlItem(window);
    if (!item)
        return;
    // The same click is stored twice: in client coordinates as the right-click point and, after
    // conversion, in screen coordinates as the popup point.
    POINT point{x, y};
    if (item->m_rightClickPoint)
        *item->m_rightClickPoint = point;
    ClientToScreen(window, &point);
    if (item->m_popupPoint)
        *item->m_popupPoint = point;
    NotifyParent(window, XCN_RBUTTONDOWN);
}

void OnControlRButtonUp(HWND window, int, int) {
    if (GetControlItem(window))
        NotifyParent(window, XCN_RBUTTONUP);
}

void OnControlLButtonDblClk(HWND window) {
    if (GetControlItem(window))
        SendCommandToParent(window);
}

// ---- Painting

HBRUSH DescriptionBrush(const CBrushSpec& spec, GdiObject<HBRUSH>* made) {
    // The brush is chosen in this order: a logical brush is created and owned by made, and a
    // shared brush is used as it is. A shared bitmap gets the null brush, so filling leaves the
    // bitmap visible. Otherwise a solid m_fallbackColor brush is made, or stock white if that
    // fails.
    HBRUSH brush = nullptr;
    if (const LOGBRUSH* logBrush = spec.GetLogBrush()) {
        made->reset(CreateBrushIndirect(logBrush));
        brush = made->get();
    } else if (spec.GetSharedBrush()) {
        brush = spec.GetSharedBrush();
    } else if (spec.GetSharedBitmap()) {
        brush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    if (!brush) {
        made->reset(CreateSolidBrush(spec.m_fallbackColor));
        brush = *made ? made->get() : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    }
    return brush;
}

void PaintControlItem(HWND window, HDC dc) {
    if (!window || !dc)
        return;
    const CControlItem* item = GetControlItem(window);
    if (!item)
        return;

    CBorderPens* pens = item->GetCurrentBorderPens();
    const CBrushSpec* brushSpec = item->GetCurrentBrush();
    // With no current brush a default CBrushSpec is used. When the description has no pens at all,
    // the border pens take the brush's logical colour, or RGB(0,0,0) without a logical brush.
    const CBrushSpec blackBrush;
    if (!brushSpec)
        brushSpec = &blackBrush;
    const LOGBRUSH* logBrush = brushSpec->GetLogBrush();
    CBorderPens brushColoredPens(logBrush ? logBrush->lbColor : RGB(0, 0, 0));
    if (item->m_borderPens.empty())
        pens = &brushColoredPens;

    GdiObject<HBRUSH> madeBrush;
    const HBRUSH brush = DescriptionBrush(*brushSpec, &madeBrush);
    const HBITMAP sharedBitmap = brushSpec->GetSharedBitmap();

    // The shared bitmap is copied unscaled, at its own size, to the client's top-left corner
    // before the border is drawn over it.
    if (sharedBitmap) {
        BITMAP info{};
        MemoryDc memory(dc);
        if (memory && GetObjectA(sharedBitmap, sizeof(info), &info)) {
            SelectGuard select(memory.get(), sharedBitmap);
            if (select.ok())
                BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory.get(), 0, 0, SRCCOPY);
        }
    }

    // Declared after madeBrush, so this guard is destroyed before the brush it selected.
    SelectGuard selectBrush(dc, brush);
    RECT client{};
    GetClientRect(window, &client);
    const BYTE width = item->m_borderWidth;
    if (width != 0) {
        LOGPEN* light = pens && pens->GetLightPen() ? pens->GetLightPen()->GetLogPen() : nullptr;
        LOGPEN* dark = pens && pens->GetDarkPen() ? pens->GetDarkPen()->GetLogPen() : nullptr;
        if (light && dark) {
            // The description's pens keep the border width.
            light->lopnWidth.x = width;
            dark->lopnWidth.x = width;
            GdiObject<HPEN> lightPen(CreatePenIndirect(light));
            GdiObject<HPEN> darkPen(CreatePenIndirect(dark));
            if (lightPen && darkPen) {
                // Declared after both pens, so it is destroyed before they are.
                SelectGuard selectPen(dc, lightPen.get());
                // Rectangle outlines the client with the light pen and fills the inside with the
                // selected brush. The dark pen then redraws the bottom and right edges: for a 100
                // by 40 client, from (0,39) to (99,39) and up to (99,0).
                Rectangle(dc, client.left, client.top, client.right, client.bottom);
                SelectObject(dc, darkPen.get());
                MoveToEx(dc, client.left, client.bottom - 1, nullptr);
                LineTo(dc, client.right - 1, client.bottom - 1);
                LineTo(dc, client.right - 1, client.top);
            }
        }
    } else if (!sharedBitmap) {
        // With no border the client is filled with the brush, but a copied shared bitmap is left
        // unfilled.
        FillRect(dc, &client, brush);
    }
}
