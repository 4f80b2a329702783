/*
 * Implements the "ToolsControl" window class and its description. On WM_CREATE the procedure
 * copies the description from the creation parameters into a record kept in GWLP_USERDATA, and
 * lays out one child roll-over button per entry in a centred grid; WM_DESTROY frees the record. A
 * left-button-down notification from a child moves the held state to that button and tells the
 * parent. The children's WM_COMMAND messages are passed on to the parent unchanged. Every handler
 * tolerates a missing record.
 */
#include "controls/ToolsControl.h"

#include "controls/ControlClasses.h"
#include "controls/ControlCore.h"
#include "image/GdiHolders.h"

#include <new>

namespace {

CToolsControlData* DataOf(HWND window) {
    return reinterpret_cast<CToolsControlData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void CreateButtons(HWND window, CToolsControlDesc& desc) {
    const int n = static_cast<int>(desc.buttons.size());
    if (n == 0)
        return;
    RECT client{};
    GetClientRect(window, &client);
    const int b = desc.borderWidth;
    const int w = desc.buttonWidth;
    const int h = desc.buttonHeight;
    const int sx = desc.spacingX;
    const int sy = desc.spacingY;
    // Columns are as many as fit in the client width less borders and margins. One spacing is
    // added back because the last column needs no gap after it. Example: width 100, border 1,
    // margins 2, buttons 22 and spacing 2 give (100+2-2-2-2)/24 = 4 columns.
    int columns = w + sx > 0 ? (client.right + sx - 2 * b - desc.leftMargin - desc.rightMargin) / (w + sx) : 1;
    if (columns < 1)
        columns = 1;
    const int rows = (n + columns - 1) / columns;
    // The grid is centred both ways, and the margin is used instead when the grid is taller or
    // wider than the client. Continuing the example, 6 buttons make 2 rows, and a height of 60
    // gives top (60-2-44-2)/2+1 = 7 and left (100-2-88-6)/2+1 = 3.
    int top = (client.bottom - 2 * b - rows * h - (rows - 1) * sy) / 2;
    if (top < 0)
        top = desc.topMargin;
    top += b;
    int left = (client.right - 2 * b - columns * w - (columns - 1) * sx) / 2;
    if (left < 0)
        left = desc.leftMargin;
    left += b;
    for (int i = 0; i < n; ++i) {
        CRollOverButtonDesc* button = desc.buttons[static_cast<size_t>(i)];
        // A null entry is skipped but still uses up its grid slot, since positions come from the
        // index.
        if (!button)
            continue;
        // The button's id becomes its control id, and its description is passed in as the creation
        // parameter.
        CreateWindowExA(0, kRollOverButtonControlClass, "", WS_CHILD | WS_VISIBLE, left + (w + sx) * (i % columns),
                        top + (h + sy) * (i / columns), w, h, window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(button->id)), GetWindowInstance(window), button);
    }
}

LRESULT OnNotify(HWND window, CToolsControlData* data, const NMHDR* header) {
    // Only a left-button-down from a direct child selects; every other notification is ignored.
    if (!data || !header || static_cast<int>(header->code) != ROBN_LBUTTONDOWN || GetParent(header->hwndFrom) != window)
        return 1;
    // The previously held button is released first, unless it is the one clicked again, in which
    // case it is simply held again.
    if (data->selected && data->selected != header->hwndFrom)
        SendMessageA(data->selected, ROBM_SETPRESSED, 0, 0);
    SendMessageA(header->hwndFrom, ROBM_SETPRESSED, 0, 1);
    data->selected = header->hwndFrom;
    NotifyParent(window, TLSN_SELECTED);
    return 1;
}

void Paint(HWND window, HDC dc, const CToolsControlDesc& desc) {
    RECT client;
    GetClientRect(window, &client);
    GdiObject<HBRUSH> brush(CreateSolidBrush(desc.background));
    GdiObject<HPEN> pen(desc.borderWidth ? CreatePen(PS_SOLID, desc.borderWidth, desc.borderColor) : nullptr);
    // The guards are declared after the GDI holders, so they are destroyed first and the pen and
    // brush are deselected before they are deleted.
    SelectGuard selectBrush(dc, brush.get());
    SelectGuard selectPen(dc, pen ? static_cast<HGDIOBJ>(pen.get()) : GetStockObject(NULL_PEN));
    // A null pen leaves the right and bottom edges out of the fill.
    Rectangle(dc, client.left, client.top, client.right + (pen ? 0 : 1), client.bottom + (pen ? 0 : 1));
}

LRESULT CALLBACK ToolsControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CToolsControlData* data = DataOf(window);
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        const auto* desc = static_cast<const CToolsControlDesc*>(create->lpCreateParams);
        // Without creation parameters the window exists with no record and no buttons.
        if (!desc)
            return 0;
        data = new (std::nothrow) CToolsControlData;
        if (!data || !data->desc.CopyFrom(*desc)) {
            delete data;
            return -1;
        }
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
        CreateButtons(window, data->desc);
        return 0;
    }
    case WM_DESTROY:
        // The pointer is cleared before the record is deleted, so no later message sees freed
        // memory.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete data;
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        if (dc && data)
            Paint(window, dc, data->desc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SETCURSOR:
        if (data && data->desc.cursor)
            SetCursor(data->desc.cursor);
        return 0;
    case WM_NOTIFY: return OnNotify(window, data, reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND: {
        const HWND parent = GetParent(window);
        // The children's commands reach this control's parent with the same id and child handle.
        return parent ? SendMessageA(parent, WM_COMMAND, wParam, lParam) : 0;
    }
    case TLSM_SETDESC: {
        const auto* desc = reinterpret_cast<const CToolsControlDesc*>(lParam);
        if (!data || !desc)
            return 0;
        if (!data->desc.CopyFrom(*desc))
            return 0;
        // Only the description is replaced: the buttons made at window creation stay as they are,
        // and the selection is dropped.
        data->selected = nullptr;
        InvalidateClient(window);
        return 1;
    }
    case TLSM_GETDESC: return data ? reinterpret_cast<LRESULT>(&data->desc) : 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

CToolsControlDesc::CToolsControlDesc() { Defaults(); }

CToolsControlDesc::CToolsControlDesc(const CToolsControlDesc* other) {
    Defaults();
    if (other)
        CopyFrom(*other);
}

CToolsControlDesc::~CToolsControlDesc() { Free(); }

CToolsControlDesc& CToolsControlDesc::operator=(const CToolsControlDesc& other) {
    CopyFrom(other);
    return *this;
}

void CToolsControlDesc::Defaults() {
    Free();
    buttonWidth = buttonHeight = 22;
    cursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    borderWidth = 1;
    borderColor = RGB(0, 0, 0);
    background = GetSysColor(COLOR_BTNFACE);
    leftMargin = topMargin = rightMargin = bottomMargin = 2;
    spacingX = spacingY = 2;
    text = nullptr;
}

void CToolsControlDesc::Free() {
    for (CRollOverButtonDesc* button : buttons)
        delete button;
    buttons.clear();
}

bool CToolsControlDesc::CopyFrom(const CToolsControlDesc& other) {
    // Copying a description into itself would free the buttons it copies from.
    if (&other == this)
        return true;
    Free();
    buttonWidth = other.buttonWidth;
    buttonHeight = other.buttonHeight;
    cursor = other.cursor;
    borderWidth = other.borderWidth;
    borderColor = other.borderColor;
    background = other.background;
    leftMargin = other.leftMargin;
    topMargin = other.topMargin;
    rightMargin = other.rightMargin;
    bottomMargin = other.bottomMargin;
    spacingX = other.spacingX;
    spacingY = other.spacingY;
    // The text is borrowed and shared, while the button descriptions are deep copied; null entries
    // stay null, so grid positions are kept.
    text = other.text;
    try {
        buttons.reserve(other.buttons.size());
        for (const CRollOverButtonDesc* button : other.buttons) {
            CRollOverButtonDesc* copy = button ? new (std::nothrow) CRollOverButtonDesc(*button) : nullptr;
            if (button && !copy)
                return false;
            buttons.push_back(copy);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool RegisterToolsControlClass(HINSTANCE instance) {
    return RegisterControlWindowClass(instance, kToolsControlClass, ToolsControlProc, nullptr);
}

void UnregisterToolsControlClass(HINSTANCE instance) { UnregisterClassA(kToolsControlClass, instance); }
