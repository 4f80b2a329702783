/*
 * Helpers for composite controls, windows that own a container description with standard child
 * windows. Standard children read their description through GWLP_USERDATA, so the bind and unbind
 * functions point it at, or clear it from, the matching child entries. CompositeRecordMessage
 * handles destroy, description replacement and painting for a composite's procedure: it unbinds
 * before DefControlProc runs and rebinds to whatever description the window has afterwards. The
 * other functions paint around children, make fonts and measure text.
 */
#include "controls/CompositeSupport.h"

#include "controls/ContainerLayout.h"
#include "controls/ControlCore.h"
#include "image/GdiHolders.h"

#include <algorithm>
#include <vector>

namespace {

// The standard class names GetControlClassName gives out.
bool IsStandardClass(const std::string& name) {
    return name == "Static" || name == "Edit" || name == "Button" || name == "ComboBox" || name == "msctls_trackbar32";
}

} // namespace

HWND FindBoundChild(HWND parent, int id, const char* className) {
    if (!parent || !className)
        return nullptr;
    const HWND child = GetDlgItem(parent, id);
    // A child counts only if it has the ID and its class name matches exactly; otherwise null.
    return child && GetWindowClassName(child) == className ? child : nullptr;
}

void RebindStandardChildren(HWND window, const CContainerItem* item) {
    if (!window || !item)
        return;
    // Only live direct children of a standard class are rebound, each to its entry's description.
    for (const CChildItemEntry* entry : item->m_children) {
        if (entry && entry->m_window && IsWindow(entry->m_window) && GetParent(entry->m_window) == window &&
            IsStandardClass(GetWindowClassName(entry->m_window)))
            SetWindowLongPtrA(entry->m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(entry->m_item));
    }
}

void UnbindStandardChildren(HWND window, const CContainerItem* item) {
    if (!window || !item)
        return;
    // The same filter as rebinding; the user data is set back to zero.
    for (const CChildItemEntry* entry : item->m_children) {
        if (entry && entry->m_window && IsWindow(entry->m_window) && GetParent(entry->m_window) == window &&
            IsStandardClass(GetWindowClassName(entry->m_window)))
            SetWindowLongPtrA(entry->m_window, GWLP_USERDATA, 0);
    }
}

void PaintAroundChildren(HWND window, HDC dc) {
    if (!window || !dc)
        return;
    RECT client{};
    GetClientRect(window, &client);
    // The clip region starts as the whole client area, and each visible child's rect is cut out of
    // it. The composite's own painting therefore never covers its children. Hidden children are
    // not cut out, and the clip is removed after painting.
    GdiObject<HRGN> region(CreateRectRgnIndirect(&client));
    if (!region)
        return;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect;
        if (!IsWindowVisible(child) || !GetChildRectInParent(window, child, &rect))
            continue;
        GdiObject<HRGN> hole(CreateRectRgnIndirect(&rect));
        if (hole)
            CombineRgn(region.get(), region.get(), hole.get(), RGN_DIFF);
    }
    SelectClipRgn(dc, region.get());
    PaintControlItem(window, dc);
    SelectClipRgn(dc, nullptr);
}

// `owned` receives the created font or null. The caller deletes only a font reported there, never
// the stock DEFAULT_GUI_FONT used when creation fails or no font is given.
HFONT MakeControlFont(const LOGFONTA* font, HFONT* owned) {
    HFONT made = font ? CreateFontIndirectA(font) : nullptr;
    if (owned)
        *owned = made;
    return made ? made : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

std::string GetWindowTextUpTo(HWND window, int limit) {
    if (!window || limit <= 0)
        return std::string();
    // One extra byte for the terminator: GetWindowTextA counts it in its limit. With limit 5,
    // "abcdefgh" gives "abcde".
    std::vector<char> buffer(static_cast<size_t>(limit) + 1, '\0');
    const int length = GetWindowTextA(window, buffer.data(), limit + 1);
    return std::string(buffer.data(), length > 0 ? static_cast<size_t>(length) : 0);
}

int WidestCharacter(HWND window, const char* characters) {
    const WindowDc dc(window);
    if (!dc)
        return 0;
    const SelectGuard font(dc.get(), reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0)));
    int widest = 0;
    // Each character is measured alone in the window's font; the result is 0 when there is no
    // device context.
    for (const char* c = characters; *c; ++c) {
        SIZE size = {};
        if (GetTextExtentPoint32A(dc.get(), c, 1, &size))
            widest = std::max(widest, static_cast<int>(size.cx));
    }
    return widest;
}

int EditTextShortfall(HWND edit, int width) {
    // The text area is what the box keeps inside its border and margins; two pixels more for the caret.
    RECT area = {};
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    // Extra pixels the box needs to fit `width`. With width 50 and a 40-pixel text area the answer
    // is 12; a negative answer means there is room to spare.
    return width + 2 - (area.right - area.left);
}

namespace {

const CContainerItem* RecordItem(HWND window) {
    const CControlRecord* record = GetControlRecord(window);
    // The record's description, only when it is a container; otherwise null.
    return record ? dynamic_cast<const CContainerItem*>(record->m_item) : nullptr;
}

} // namespace

// Answers true when it handled the message, with *result set; false leaves the message to the
// caller.
bool CompositeRecordMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, ControlRecordMaker make,
                            LRESULT* result) {
    switch (message) {
    case WM_DESTROY:
        if (const CContainerItem* item = RecordItem(window))
            UnbindStandardChildren(window, item);
        *result = DefControlProc(window, message, wParam, lParam, make);
        return true;
    case XCM_SETITEM: {
        const CContainerItem* old = RecordItem(window);
        // The old children are unbound only when a new description is given. After the default
        // handling the children are rebound to whatever description the window has then.
        if (old && lParam)
            UnbindStandardChildren(window, old);
        *result = DefControlProc(window, message, wParam, lParam, make);
        if (const CContainerItem* item = RecordItem(window))
            RebindStandardChildren(window, item);
        return true;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // The background is painted around the children, and EndPaint runs even when BeginPaint
        // gave no device context.
        if (const HDC dc = BeginPaint(window, &paint))
            PaintAroundChildren(window, dc);
        EndPaint(window, &paint);
        *result = 0;
        return true;
    }
    default:
        return false;
    }
}
