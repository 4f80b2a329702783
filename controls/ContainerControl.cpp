/*
 * Implements the ContainerControl window class. ContainerMessage dispatches every message, and
 * DefControlProc builds the per-window record first: a CContainerControlData holding a copy of the
 * description and the selected child. The children and scroll bars are then built through the
 * ContainerLayout functions. Child notifications arrive as WM_NOTIFY and go on to the parent,
 * either as the container's own code in mirror mode or on behalf of the sending child. In mirror
 * mode the pressed and visual state are pushed down to every described descendant, and painting
 * clips the visible children out before drawing the description.
 */
#include "controls/ContainerControl.h"

#include "controls/CanvasMessages.h"
#include "controls/ChildWindows.h"
#include "controls/ContainerLayout.h"
#include "controls/ControlClasses.h"
#include "controls/PanelControl.h"
#include "controls/XButtonControl.h"
#include "image/GdiHolders.h"

#include <vector>

namespace {

// Codes of the children that the container passes on as they come.
bool IsRelayedCode(int code) {
    // Codes accepted here go to the parent through NotifyParentFor, naming the sending child; any
    // other code that OnChildNotify does not handle itself stops at the container. The default
    // branch accepts -982 through -991 inclusive.
    switch (code) {
    case -966: case -967: case -968: // swatch clicks and colour change
    case -970: case -971: case -972: case -973: case -979: // swatch tooltip, canvas codes
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: // swatch double clicks
        return true;
    default: return code <= -982 && code >= -991; // canvas codes
    }
}

// The per-window record of a container: the base record holds the copied description, and
// m_selected is the child last selected in radio-group fashion, or null.
class CContainerControlData : public CControlRecord {
public:
    explicit CContainerControlData(CContainerItem* item) : CControlRecord(item) {}
    CContainerItem* Item() const { return static_cast<CContainerItem*>(m_item); }

    // Set by a left press on a child outside mirror mode and by CCM_SELECTCHILD;
    // CCM_GETSELECTEDCHILD reads it back.
    HWND m_selected = nullptr;
};

// The record maker handed to DefControlProc. It copies the description into the container class,
// and when the record cannot be allocated it deletes the copy; null means either step failed.
CControlRecord* MakeContainerRecord(const CControlItem* item) {
    CContainerItem* copy = MakeItemCopy<CContainerItem>(item);
    if (!copy)
        return nullptr;
    CControlRecord* record = new (std::nothrow) CContainerControlData(copy);
    if (!record)
        delete copy;
    return record;
}

// Null for a window without a record or whose record is not a container's, so the handlers below
// also use it to check that the window is a live container.
CContainerControlData* ContainerData(HWND window) {
    return dynamic_cast<CContainerControlData*>(GetControlRecord(window));
}

// Mirror mode comes from the description's m_mirrorState flag; a window without container data
// never mirrors.
bool IsMirroring(HWND window) {
    const CContainerControlData* data = ContainerData(window);
    return data && data->Item()->m_mirrorState;
}

// Only the classes whose message 1026 sets the pressed flag get it; the swatch sets its colour with that
// number, so every other described child has its flag set directly.
void MirrorPressed(HWND window, bool pressed) {
    for (HWND child : GetDescendantWindows(window)) {
        const CControlItem* item = GetControlItem(child);
        if (!item)
            continue;
        switch (item->m_typeCode) {
        case CONTROL_XBUTTON: SendMessageA(child, XBTM_SETPRESSED, 0, pressed ? 1 : 0); break;
        case CONTROL_PANEL: SendMessageA(child, PCM_SETPRESSED, 0, pressed ? 1 : 0); break;
        case CONTROL_XIMAGE: SendMessageA(child, XIM_SETPRESSED, 0, pressed ? 1 : 0); break;
        case CONTROL_CONTAINER: SendMessageA(child, CCM_SETPRESSED, 0, pressed ? 1 : 0); break;
        default: SetControlPressed(child, pressed); break;
        }
    }
}

// Pushes the container's current visual state to every described descendant, not only to direct
// children, and picks for each type the message its class understands. Windows without a
// description are skipped, and nothing happens outside mirror mode.
void MirrorState(HWND window) {
    if (!IsMirroring(window))
        return;
    const int state = GetControlState(window);
    for (HWND child : GetDescendantWindows(window)) {
        const CControlItem* item = GetControlItem(child);
        if (!item)
            continue;
        switch (item->m_typeCode) {
        case CONTROL_XBUTTON: SendMessageA(child, XBTM_SETSTATE, static_cast<WPARAM>(state), 1); break;
        case CONTROL_XIMAGE: SendMessageA(child, XIM_SETVISUALSTATE, static_cast<WPARAM>(state), 0); break;
        case CONTROL_CONTAINER: SendMessageA(child, CCM_SETSTATE, static_cast<WPARAM>(state), 0); break;
        default: SetControlState(child, state, true); break;
        }
    }
}

// The window passed as the bar in the scroll messages built here: the separate scroll bar when
// there is one, otherwise the container itself for its own bars.
HWND BarTarget(HWND window, HWND bar) { return bar ? bar : window; }

// Only a container with some kind of bar re-runs the forced show/hide decision and re-places its
// separate bar windows.
void RefreshBarsForCanvasSize(HWND window) {
    const CContainerItem* c = GetContainerItem(window);
    if (c && (c->m_vScrollWindow || c->m_hScrollWindow || c->m_ownVScroll || c->m_ownHScroll)) {
        ShowContainerScrollBars(window, true);
        LayoutScrollBarWindows(window);
    }
}

// Returns 1 for any header on a container window. The hover and button-up codes go on only in
// mirror mode, as the container's own code; outside it they stop here.
LRESULT OnChildNotify(HWND window, const NMHDR* header) {
    if (!ContainerData(window))
        return 0;
    if (!header)
        return 1;
    const HWND sender = header->hwndFrom;
    const int code = static_cast<int>(header->code);
    switch (code) {
    case XCN_HOT:
    case XCN_LEAVE:
    case XCN_LBUTTONUP:
    case XCN_RBUTTONUP:
        if (IsMirroring(window))
            NotifyParent(window, code);
        break;
    case XCN_LBUTTONDOWN:
        if (IsMirroring(window)) {
            NotifyParent(window, code);
        } else if (CContainerControlData* data = ContainerData(window)) {
            // Outside mirror mode a left press makes the sender the selected child and unpresses
            // the one selected before, which is what makes the container a radio group.
            const HWND previous = data->m_selected;
            data->m_selected = sender;
            SetControlPressed(previous, false);
            NotifyParentFor(window, sender, code);
        }
        break;
    case XCN_RBUTTONDOWN: {
        POINT point;
        // The child's popup point is copied onto the container, so a parent asking the container
        // for that point gets the place inside the child.
        if (GetControlPopupPoint(sender, &point))
            SetControlPopupPoint(window, &point);
        if (IsMirroring(window))
            NotifyParent(window, code);
        else
            NotifyParentFor(window, sender, code);
        break;
    }
    case -959: // the canvas refused a resize
    case -981: // the canvas zoom changed
        // The child's new rectangle or cell size is written back into its description before the
        // parent hears of the change.
        StoreChildGeometry(window, sender);
        NotifyParentFor(window, sender, code);
        break;
    case -975: // the canvas size changed
        // Here the parent is told first; the geometry is stored, the bars refreshed and the
        // container repainted afterwards.
        NotifyParentFor(window, sender, code);
        StoreChildGeometry(window, sender);
        RefreshBarsForCanvasSize(window);
        InvalidateRect(window, nullptr, FALSE);
        break;
    default:
        if (IsRelayedCode(code))
            NotifyParentFor(window, sender, code);
        break;
    }
    return 1;
}

// The scroll code of a key, for the vertical (or, without a vertical bar, the horizontal) bar; -1 for none.
int KeyScrollCode(WPARAM key, bool* horizontalOnly) {
    // Only the high bit of GetKeyState counts, which means the key is down now rather than
    // toggled. Example: Ctrl+Shift+Down gives SB_BOTTOM, Ctrl+Down gives SB_PAGEDOWN and Down
    // alone gives SB_LINEDOWN.
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    *horizontalOnly = key == VK_LEFT || key == VK_RIGHT;
    switch (key) {
    case VK_PRIOR: return SB_PAGEUP;
    case VK_NEXT: return SB_PAGEDOWN;
    case VK_HOME: return SB_TOP;
    case VK_END: return SB_BOTTOM;
    case VK_UP:
    case VK_LEFT: return control ? (shift ? SB_TOP : SB_PAGEUP) : SB_LINEUP;
    case VK_DOWN:
    case VK_RIGHT: return control ? (shift ? SB_BOTTOM : SB_PAGEDOWN) : SB_LINEDOWN;
    default: return -1;
    }
}

// Left and Right go only to a shown horizontal bar. The other keys go to the vertical bar when it
// is shown and otherwise fall through to the horizontal one; without a scroll code or a shown bar
// nothing happens.
void OnKeyDown(HWND window, WPARAM key) {
    bool horizontalOnly = false;
    const int code = KeyScrollCode(key, &horizontalOnly);
    const CContainerItem* c = GetContainerItem(window);
    if (code < 0 || !c)
        return;
    if (!horizontalOnly && c->m_vBarShown)
        SendMessageA(window, WM_VSCROLL, static_cast<WPARAM>(code),
                     reinterpret_cast<LPARAM>(BarTarget(window, c->m_vScrollWindow)));
    else if (c->m_hBarShown)
        SendMessageA(window, WM_HSCROLL, static_cast<WPARAM>(code),
                     reinterpret_cast<LPARAM>(BarTarget(window, c->m_hScrollWindow)));
}

// False when there is no vertical bar to turn.
bool OnMouseWheel(HWND window, WPARAM wParam) {
    // The signed high word is the wheel delta. Any positive delta turns one page up and any
    // negative one turns one page down, whatever its size; a zero delta is still claimed as
    // handled.
    const int delta = static_cast<short>(HIWORD(wParam));
    const CContainerItem* c = GetContainerItem(window);
    if (!c || !c->m_vBarShown)
        return false;
    if (delta != 0)
        SendMessageA(window, WM_VSCROLL, delta > 0 ? SB_PAGEUP : SB_PAGEDOWN,
                     reinterpret_cast<LPARAM>(BarTarget(window, c->m_vScrollWindow)));
    return true;
}

void OnCreate(HWND window) {
    // Runs after DefControlProc has made the record, so the children are built from the copied
    // description.
    CContainerControlData* data = ContainerData(window);
    if (!data)
        return;
    CContainerItem* c = data->Item();
    // A new window has no children yet.
    ForgetCopiedChildWindows(c);

    // Creating the children can replace the record, so the description is fetched again before the
    // bars are made.
    CreateAllChildWindows(window, c);
    if ((c = GetContainerItem(window)) == nullptr)
        return;
    CreateSeparateScrollBars(window, c);
    // The container's own bars start hidden, matching the cleared shown flags;
    // UpdateContainerScroll then shows those the content needs and sets their range.
    if (c->m_ownVScroll)
        ShowScrollBar(window, SB_VERT, FALSE);
    if (c->m_ownHScroll)
        ShowScrollBar(window, SB_HORZ, FALSE);
    UpdateContainerScroll(window, false, false);
}

// Only a container with some bar reacts to a resize: separate bars are refitted and own bars get a
// new range. In either case the parent then gets CCN_SIZECHANGED.
void OnSize(HWND window) {
    const CContainerItem* c = GetContainerItem(window);
    if (!c)
        return;
    if (c->m_vScrollWindow || c->m_hScrollWindow) {
        FitSeparateScrollBars(window);
    } else if (c->m_ownVScroll || c->m_ownHScroll) {
        UpdateContainerScroll(window, false, false);
    } else {
        return;
    }
    NotifyParent(window, CCN_SIZECHANGED);
}

// Only a direct child can be selected. Selecting unpresses the previous selection and presses the
// child; deselecting clears the selection whichever child is named and unpresses the named child.
void OnSelectChild(HWND window, HWND child, bool select) {
    CContainerControlData* data = ContainerData(window);
    if (!data || !child || GetParent(child) != window)
        return;
    if (select) {
        const HWND previous = data->m_selected;
        data->m_selected = child;
        SetControlPressed(previous, false);
    } else {
        data->m_selected = nullptr;
    }
    SetControlPressed(child, select);
}

LRESULT ContainerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The signed words of lParam as a point; only the hit test uses them.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    switch (message) {
    case WM_CREATE: {
        // The base procedure creates the record first, since OnCreate needs it to find the
        // description.
        const LRESULT result = DefControlProc(window, message, wParam, lParam, &MakeContainerRecord);
        OnCreate(window);
        return result;
    }
    case WM_SIZE: OnSize(window); return 0;
    case WM_SETFOCUS: SetControlActive(window); return 0;
    case WM_KILLFOCUS: ClearControlActive(window); return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        if (const HDC dc = BeginPaint(window, &paint))
            PaintContainerControl(window, dc);
        // The strips beside separate bars are painted after EndPaint, through a device context of
        // their own.
        EndPaint(window, &paint);
        PaintScrollBarArea(window);
        return 0;
    }
    case WM_NOTIFY: return OnChildNotify(window, reinterpret_cast<const NMHDR*>(lParam));
    case WM_NCHITTEST: {
        const LRESULT hit = OnControlNcHitTest(window, x, y);
        // Every hit test re-mirrors the state, so hovering over the container updates the mirrored
        // children at once.
        MirrorState(window);
        return hit;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSELEAVE: {
        const LRESULT result = DefControlProc(window, message, wParam, lParam, &MakeContainerRecord);
        // The base handling of a mouse message may destroy the window, so mirroring follows only
        // while the window still exists.
        if (IsWindow(window))
            MirrorState(window);
        return result;
    }
    case WM_KEYDOWN: OnKeyDown(window, wParam); return 0;
    case WM_MOUSEWHEEL:
        // Nothing to scroll: the wheel is the parent's, as the system passes it on (a thumbnail cell's to its strip).
        if (!OnMouseWheel(window, wParam))
            return DefWindowProcA(window, message, wParam, lParam);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        if (message == WM_VSCROLL)
            OnContainerVScroll(window, LOWORD(wParam), HIWORD(wParam));
        else
            OnContainerHScroll(window, LOWORD(wParam), HIWORD(wParam));
        TakeFocusOnClick(window);
        return 0;
    case WM_COMMAND: {
        const HWND parent = GetParent(window);
        // Commands from children go to the parent unchanged; with no parent the answer is 0.
        return parent ? SendMessageA(parent, WM_COMMAND, wParam, lParam) : 0;
    }
    case CCM_SETPRESSED:
        if (!ContainerData(window))
            return 0;
        // The container itself is pressed in either mode; its descendants follow only in mirror
        // mode.
        SetControlPressed(window, lParam != 0);
        if (IsMirroring(window))
            MirrorPressed(window, lParam != 0);
        return 0;
    // Only the low byte of lParam decides, so 0x100 deselects and 1 selects.
    case CCM_SELECTCHILD: OnSelectChild(window, reinterpret_cast<HWND>(wParam), (lParam & 0xFF) != 0); return 0;
    case CCM_GETSELECTEDCHILD: {
        const CContainerControlData* data = ContainerData(window);
        return data ? reinterpret_cast<LRESULT>(data->m_selected) : 0;
    }
    case CCM_SETSTATE:
        if (!ContainerData(window))
            return 0;
        SetControlState(window, static_cast<int>(wParam), true);
        MirrorState(window);
        return 0;
    // Left double clicks on the container skip DefControlProc and go straight to the system
    // default.
    case WM_LBUTTONDBLCLK: return DefWindowProcA(window, message, wParam, lParam);
    default: return DefControlProc(window, message, wParam, lParam, &MakeContainerRecord);
    }
}

struct CClipRegionParam {
    HRGN region;
    HWND container;
};

// EnumChildWindows visits grandchildren too, so only visible direct children are cut out, and only
// the part of each inside the container's view. The temporary region is deleted when its holder
// leaves scope, and returning TRUE keeps the enumeration going.
BOOL CALLBACK RemoveChildFromRegion(HWND child, LPARAM lParam) {
    const auto* param = reinterpret_cast<const CClipRegionParam*>(lParam);
    if (GetParent(child) != param->container || !IsWindowVisible(child))
        return TRUE;
    RECT visible{};
    if (GetVisibleChildRect(param->container, child, &visible) && !IsRectEmpty(&visible)) {
        GdiObject<HRGN> hole(CreateRectRgnIndirect(&visible));
        if (hole)
            CombineRgn(param->region, param->region, hole.get(), RGN_DIFF);
    }
    return TRUE;
}

// Registers the class under this name with ContainerControlProc as its window procedure.
CClassRegistration s_registration("ContainerControl", ContainerControlProc);

} // namespace

bool RegisterContainerControlClass() { return s_registration.Register(); }
void UnregisterContainerControlClass() { s_registration.Unregister(); }

// Any exception from the handlers is caught and answered with 0, so none leaves the window
// procedure.
LRESULT CALLBACK ContainerControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window)
        return 0;
    try {
        return ContainerMessage(window, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

void PaintContainerControl(HWND window, HDC dc) {
    if (!dc || !ContainerData(window))
        return;
    RECT client{};
    GetClientRect(window, &client);
    // Starts from the whole client area; subtracting each visible child's rectangle leaves the
    // region the container may paint.
    GdiObject<HRGN> region(CreateRectRgnIndirect(&client));
    if (!region)
        return;
    CClipRegionParam param{region.get(), window};
    EnumChildWindows(window, RemoveChildFromRegion, reinterpret_cast<LPARAM>(&param));
    GdiObject<HRGN> saved(CreateRectRgn(0, 0, 0, 0));
    // GetClipRgn returns 1 only when the device context already had a clip region. That region is
    // restored afterwards; otherwise the clip is removed.
    const bool hadClip = saved && GetClipRgn(dc, saved.get()) == 1;
    SelectClipRgn(dc, region.get());
    PaintControlItem(window, dc);
    SelectClipRgn(dc, hadClip ? saved.get() : nullptr);
}
