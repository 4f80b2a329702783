/*
 * Implements the "XDrawToolsControl" class: a container whose child "ContainerControl" groups hold
 * "XButtonControl" buttons for the drawing tool and its options. On creation the children are
 * built, and the groups are bound by child id. Then the description's tool and option values are
 * applied through SetTool and SetOption, which select the matching button, store the value in the
 * record's item copy and show only the option groups the tool uses. Clicks on buttons arrive as
 * child notifications and go through the same two functions with notification on. The XDTM getters
 * read the stored values back, answering defaults when a group is missing.
 */
#include "controls/XDrawToolsControl.h"

#include "controls/ChildWindows.h"
#include "controls/ContainerLayout.h"
#include "controls/ControlClasses.h"
#include "controls/ControlItems.h"
#include "controls/OutsidePaint.h"
#include "controls/XButtonControl.h"

#include <commctrl.h>

#include <vector>

namespace {

constexpr int kFirstGroup = DRAWTOOLS_GROUP_TOOLS;
constexpr int kLastGroup = DRAWTOOLS_GROUP_ROUNDRECTSTYLE;
// The group ids are consecutive, so one group maps to m_groups[id - kFirstGroup].
constexpr int kGroupCount = kLastGroup - kFirstGroup + 1;

// Indexed by tool code: the tools that act once and hand back to the last drawing tool.
constexpr bool kMomentary[] = {false, false, false, false, true,  false, false, false, true,
                               false, false, false, false, true,  true,  true,  true};

bool IsMomentary(int tool) {
    return tool >= 0 && tool < static_cast<int>(sizeof(kMomentary) / sizeof(kMomentary[0])) && kMomentary[tool];
}

class CXDrawToolsControlData : public CControlRecord {
public:
    explicit CXDrawToolsControlData(CXDrawToolsItem* item) : CControlRecord(item) {}
    CXDrawToolsItem* Item() const { return static_cast<CXDrawToolsItem*>(m_item); }

    // The tool that momentary tools give back to; set only by non-momentary tools.
    HWND m_groups[kGroupCount] = {}; // by child id - 50; null unless a "ContainerControl"
    HIMAGELIST m_brushImageList = nullptr; // the selected brush-shape button's
    int32_t m_lastDrawTool = TOOL_PENCIL;
};

CControlRecord* MakeDrawToolsRecord(const CControlItem* item) {
    CXDrawToolsItem* copy = MakeItemCopy<CXDrawToolsItem>(item);
    if (!copy)
        return nullptr;
    CControlRecord* record = new (std::nothrow) CXDrawToolsControlData(copy);
    if (!record)
        delete copy;
    return record;
}

CXDrawToolsControlData* DrawToolsData(HWND window) {
    auto* data = dynamic_cast<CXDrawToolsControlData*>(GetControlRecord(window));
    // A record without an item copy is treated as missing, so every caller can use Item() without
    // checking it.
    return data && data->m_item ? data : nullptr;
}

HWND PresentGroup(HWND window, int id) {
    const CXDrawToolsControlData* data = DrawToolsData(window);
    if (!data || id < kFirstGroup || id > kLastGroup)
        return nullptr;
    const HWND group = data->m_groups[id - kFirstGroup];
    // A group window that has been destroyed since binding counts as missing.
    return group && IsWindow(group) ? group : nullptr;
}

int StoredValue(const CXDrawToolsItem* item, int id) {
    switch (id) {
    case DRAWTOOLS_GROUP_TOOLS: return item->m_tool;
    case DRAWTOOLS_GROUP_BRUSHSHAPE: return item->m_brushShape;
    case DRAWTOOLS_GROUP_BKMODE: return item->m_backgroundMode;
    case DRAWTOOLS_GROUP_LINEWIDTH: return item->m_lineWidth;
    case DRAWTOOLS_GROUP_RECTSTYLE: return item->m_rectStyle;
    case DRAWTOOLS_GROUP_ELLIPSESTYLE: return item->m_ellipseStyle;
    default: return item->m_roundRectStyle;
    }
}

void StoreValue(CXDrawToolsItem* item, int id, int value) {
    switch (id) {
    case DRAWTOOLS_GROUP_TOOLS: item->m_tool = value; break;
    case DRAWTOOLS_GROUP_BRUSHSHAPE: item->m_brushShape = value; break;
    case DRAWTOOLS_GROUP_BKMODE: item->m_backgroundMode = value; break;
    // The line width is kept in a byte; SetOption masks the value first, so the stored value and
    // the matched button agree.
    case DRAWTOOLS_GROUP_LINEWIDTH: item->m_lineWidth = static_cast<BYTE>(value); break;
    case DRAWTOOLS_GROUP_RECTSTYLE: item->m_rectStyle = value; break;
    case DRAWTOOLS_GROUP_ELLIPSESTYLE: item->m_ellipseStyle = value; break;
    default: item->m_roundRectStyle = value; break;
    }
}

int ChangeCode(int id) {
    switch (id) {
    case DRAWTOOLS_GROUP_TOOLS: return XDTN_TOOLCHANGED;
    case DRAWTOOLS_GROUP_BRUSHSHAPE: return XDTN_BRUSHSHAPECHANGED;
    case DRAWTOOLS_GROUP_BKMODE: return XDTN_BKMODECHANGED;
    case DRAWTOOLS_GROUP_LINEWIDTH: return XDTN_LINEWIDTHCHANGED;
    case DRAWTOOLS_GROUP_RECTSTYLE: return XDTN_RECTSTYLECHANGED;
    case DRAWTOOLS_GROUP_ELLIPSESTYLE: return XDTN_ELLIPSESTYLECHANGED;
    default: return XDTN_ROUNDRECTSTYLECHANGED;
    }
}

// What a getter answers when its group is missing.
int MissingGroupValue(int id) {
    // The background-mode and line-width getters answer 1 without their group, and all other
    // getters answer 0.
    return id == DRAWTOOLS_GROUP_BKMODE || id == DRAWTOOLS_GROUP_LINEWIDTH ? 1 : 0;
}

LRESULT GetGroupValue(HWND window, int id) {
    if (!PresentGroup(window, id))
        return MissingGroupValue(id);
    // The stored value is returned, not read back from the selected button.
    return StoredValue(DrawToolsData(window)->Item(), id);
}

// The first entry of the group's description whose value word is `value`, or null.
const CChildItemEntry* FindValueEntry(const CContainerItem* group, int value) {
    for (const CChildItemEntry* entry : group->m_children) {
        if (entry && entry->m_item && entry->m_item->m_value == value)
            return entry;
    }
    return nullptr;
}

bool IsButtonWindow(HWND window) {
    // The class name is checked so that XBTM_GETIMAGELIST and other button messages are only sent
    // to buttons.
    return window && IsWindow(window) && GetWindowClassName(window) == "XButtonControl";
}

void ShowGroup(HWND window, int id, bool show) {
    if (const HWND group = PresentGroup(window, id))
        ShowWindow(group, show ? SW_SHOW : SW_HIDE);
}

// Only the option groups that belong to the tool are visible; the tool group always is.
void ShowOptionGroups(HWND window, int tool) {
    // Brush shape is shown for the brush, eraser and colour-replacer tools; line width for line
    // and the three shape tools, which also show their own style group.
    ShowGroup(window, DRAWTOOLS_GROUP_BRUSHSHAPE, tool == TOOL_BRUSH || tool == TOOL_ERASER || tool == TOOL_COLOR_REPLACER);
    ShowGroup(window, DRAWTOOLS_GROUP_BKMODE, tool == TOOL_SELECTION || tool == TOOL_TEXT);
    ShowGroup(window, DRAWTOOLS_GROUP_RECTSTYLE, tool == TOOL_RECTANGLE);
    ShowGroup(window, DRAWTOOLS_GROUP_ELLIPSESTYLE, tool == TOOL_ELLIPSE);
    ShowGroup(window, DRAWTOOLS_GROUP_ROUNDRECTSTYLE, tool == TOOL_ROUND_RECTANGLE);
    ShowGroup(window, DRAWTOOLS_GROUP_LINEWIDTH,
              tool == TOOL_LINE || tool == TOOL_RECTANGLE || tool == TOOL_ELLIPSE || tool == TOOL_ROUND_RECTANGLE);
}

// A tool that no button carries is stored all the same, with no tool button selected.
LRESULT SetTool(HWND window, int tool, bool notify) {
    const HWND group = PresentGroup(window, DRAWTOOLS_GROUP_TOOLS);
    const CContainerItem* groupItem = GetContainerItem(group);
    if (!groupItem)
        return 0;
    if (const CChildItemEntry* entry = FindValueEntry(groupItem, tool)) {
        const HWND button = entry->m_window;
        // A matching child that is not a button refuses the tool before anything is stored.
        if (!IsButtonWindow(button))
            return 0;
        SendMessageA(group, CCM_SELECTCHILD, reinterpret_cast<WPARAM>(button), 1);
    } else {
        const LRESULT selected = SendMessageA(group, CCM_GETSELECTEDCHILD, 0, 0);
        // The group's current selection is sent back to it with 0 where a found button is sent
        // with 1.
        SendMessageA(group, CCM_SELECTCHILD, static_cast<WPARAM>(selected), 0);
    }
    CXDrawToolsControlData* data = DrawToolsData(window);
    if (!data)
        return 0;
    data->Item()->m_tool = tool;
    // A momentary tool is stored as the current tool, but m_lastDrawTool keeps the tool to return
    // to.
    if (!IsMomentary(tool))
        data->m_lastDrawTool = tool;
    ShowOptionGroups(window, tool);
    if (notify)
        NotifyParent(window, XDTN_TOOLCHANGED);
    return 1;
}

// A value that no button of the group carries is refused.
LRESULT SetOption(HWND window, int id, int value, bool notify) {
    const HWND group = PresentGroup(window, id);
    const CContainerItem* groupItem = GetContainerItem(group);
    if (!groupItem)
        return 0;
    if (id == DRAWTOOLS_GROUP_LINEWIDTH)
        value &= 0xFF;
    const CChildItemEntry* entry = FindValueEntry(groupItem, value);
    const HWND button = entry ? entry->m_window : nullptr;
    if (!IsButtonWindow(button))
        return 0;
    // The record is known to exist here because PresentGroup found the group.
    StoreValue(DrawToolsData(window)->Item(), id, value);
    SendMessageA(group, CCM_SELECTCHILD, reinterpret_cast<WPARAM>(button), 1);
    if (id == DRAWTOOLS_GROUP_BRUSHSHAPE) {
        const auto list = reinterpret_cast<HIMAGELIST>(SendMessageA(button, XBTM_GETIMAGELIST, 0, 0));
        if (CXDrawToolsControlData* data = DrawToolsData(window))
            data->m_brushImageList = list;
    }
    if (notify)
        NotifyParent(window, ChangeCode(id));
    return 1;
}

int ButtonValue(HWND button) {
    // Message 1026 means something else to the other classes.
    return GetWindowClassName(button) == "XButtonControl" ? static_cast<int>(SendMessageA(button, XBTM_GETVALUE, 0, 0))
                                                           : GetControlValue(button);
}

LRESULT OnChildNotify(HWND window, const NMHDR* header) {
    if (!header || !DrawToolsData(window))
        return 0;
    const HWND sender = header->hwndFrom;
    const int code = static_cast<int>(header->code);
    // Right-button presses are forwarded to the parent for any child, without a change of value.
    if (code == XCN_RBUTTONDOWN) {
        NotifyParentFor(window, sender, code);
    } else if (code == XCN_LBUTTONDOWN && sender) {
        // The button's parent group id tells which setting the click changes; clicks inside other
        // children are ignored.
        const int id = GetWindowId(GetParent(sender));
        if (id < kFirstGroup || id > kLastGroup)
            return 1;
        const int value = ButtonValue(sender);
        if (id != DRAWTOOLS_GROUP_TOOLS) {
            SetOption(window, id, value, true);
        } else if (value != 0) {
            SetTool(window, value, true);
        } else {
            // A command button among the tools: the parent acts on it and the last tool comes back.
            NotifyParentFor(window, sender, code);
            if (const CXDrawToolsControlData* data = DrawToolsData(window))
                SetTool(window, data->m_lastDrawTool, true);
        }
    }
    return 1;
}

void MirrorState(HWND window) {
    const CXDrawToolsControlData* data = DrawToolsData(window);
    if (!data || !data->Item()->m_mirrorState)
        return;
    const int state = data->Item()->m_state;
    // With mirroring on, each descendant window gets this control's visual state.
    for (HWND child : GetDescendantWindows(window)) {
        if (IsWindow(child))
            SetControlState(child, state, true);
    }
}

void OnCreate(HWND window) {
    CXDrawToolsControlData* data = DrawToolsData(window);
    if (!data)
        return;
    CXDrawToolsItem* item = data->Item();
    ForgetCopiedChildWindows(item);

    // The record is looked up again after creating children and at each step of the binding loop;
    // creation stops if it is gone.
    CreateAllChildWindows(window, item);
    if ((data = DrawToolsData(window)) == nullptr)
        return;
    item = data->Item();
    CreateSeparateScrollBars(window, item);
    UpdateContainerScroll(window, false, false);

    // Child ids bound in this order; any child that is not a "ContainerControl" leaves its slot
    // null.
    const int bindOrder[] = {50, 51, 52, 54, 55, 56, 53};
    for (int id : bindOrder) {
        const HWND group = FindChildWindowById(window, id);
        if ((data = DrawToolsData(window)) == nullptr)
            return;
        data->m_groups[id - kFirstGroup] = GetWindowClassName(group) == "ContainerControl" ? group : nullptr;
    }

    // The values are read before any is applied: a refused one keeps the description's value.
    item = data->Item();
    const int tool = item->m_tool;
    const int options[][2] = {{DRAWTOOLS_GROUP_BRUSHSHAPE, item->m_brushShape},
                              {DRAWTOOLS_GROUP_BKMODE, item->m_backgroundMode},
                              {DRAWTOOLS_GROUP_LINEWIDTH, item->m_lineWidth},
                              {DRAWTOOLS_GROUP_RECTSTYLE, item->m_rectStyle},
                              {DRAWTOOLS_GROUP_ROUNDRECTSTYLE, item->m_roundRectStyle},
                              {DRAWTOOLS_GROUP_ELLIPSESTYLE, item->m_ellipseStyle}};
    // The tool goes first so the option groups are shown or hidden before the options are applied;
    // none of these calls notifies the parent.
    SetTool(window, tool, false);
    for (const auto& option : options)
        SetOption(window, option[0], option[1], false);
}

void OnSize(HWND window) {
    const CContainerItem* item = GetContainerItem(window);
    // Nothing is laid out unless the control has a separate vertical or horizontal scroll-bar
    // window.
    if (!DrawToolsData(window) || !item || (!item->m_vScrollWindow && !item->m_hScrollWindow))
        return;
    ShowContainerScrollBars(window, false);
    LayoutScrollBarWindows(window);
}

LRESULT DrawToolsMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = DefControlProc(window, message, wParam, lParam, &MakeDrawToolsRecord);
        OnCreate(window);
        return result;
    }
    case WM_SIZE: OnSize(window); return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        if (const HDC dc = BeginPaint(window, &paint))
            PaintXDrawToolsControl(window, dc);
        EndPaint(window, &paint);
        // The scroll-bar area is painted after EndPaint, outside the paint cycle.
        PaintScrollBarArea(window);
        return 0;
    }
    case WM_NOTIFY: return OnChildNotify(window, reinterpret_cast<const NMHDR*>(lParam));
    case WM_NCHITTEST: {
        const LRESULT hit = OnControlNcHitTest(window, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        // The state is mirrored to the children after every hit test, so they follow hover
        // changes.
        MirrorState(window);
        return hit;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSELEAVE:
        DefControlProc(window, message, wParam, lParam, &MakeDrawToolsRecord);
        // The window is checked first, because it may no longer exist after the default handling.
        if (IsWindow(window))
            MirrorState(window);
        return 0;
    case WM_VSCROLL: OnContainerVScroll(window, LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_HSCROLL: OnContainerHScroll(window, LOWORD(wParam), HIWORD(wParam)); return 0;
    // Double clicks skip the control core's handling.
    case WM_LBUTTONDBLCLK: return DefWindowProcA(window, message, wParam, lParam);

    case XDTM_GETTOOL: return GetGroupValue(window, DRAWTOOLS_GROUP_TOOLS);
    // Setting the tool by message never notifies the parent; the result is 1 when the tool was
    // stored.
    case XDTM_SETTOOL: return SetTool(window, static_cast<int>(lParam), false);
    case XDTM_GETBKMODE: return GetGroupValue(window, DRAWTOOLS_GROUP_BKMODE);
    case XDTM_SETBKMODE: return SetOption(window, DRAWTOOLS_GROUP_BKMODE, static_cast<int>(lParam), false);
    case XDTM_GETLINEWIDTH: return GetGroupValue(window, DRAWTOOLS_GROUP_LINEWIDTH);
    case XDTM_SETLINEWIDTH: return SetOption(window, DRAWTOOLS_GROUP_LINEWIDTH, static_cast<int>(lParam), false);
    case XDTM_GETRECTSTYLE: return GetGroupValue(window, DRAWTOOLS_GROUP_RECTSTYLE);
    case XDTM_SETRECTSTYLE: return SetOption(window, DRAWTOOLS_GROUP_RECTSTYLE, static_cast<int>(lParam), false);
    case XDTM_GETROUNDRECTSTYLE: return GetGroupValue(window, DRAWTOOLS_GROUP_ROUNDRECTSTYLE);
    case XDTM_SETROUNDRECTSTYLE:
        return SetOption(window, DRAWTOOLS_GROUP_ROUNDRECTSTYLE, static_cast<int>(lParam), false);
    case XDTM_GETELLIPSESTYLE: return GetGroupValue(window, DRAWTOOLS_GROUP_ELLIPSESTYLE);
    case XDTM_SETELLIPSESTYLE: return SetOption(window, DRAWTOOLS_GROUP_ELLIPSESTYLE, static_cast<int>(lParam), false);
    case XDTM_GETBRUSHSHAPE: return GetGroupValue(window, DRAWTOOLS_GROUP_BRUSHSHAPE);
    case XDTM_GETBRUSHIMAGELIST:
        return PresentGroup(window, DRAWTOOLS_GROUP_BRUSHSHAPE)
                   ? reinterpret_cast<LRESULT>(DrawToolsData(window)->m_brushImageList)
                   : 0;
    case XDTM_SETBRUSHSHAPE: return SetOption(window, DRAWTOOLS_GROUP_BRUSHSHAPE, static_cast<int>(lParam), false);
    case XDTM_ISMOMENTARYTOOL: return IsMomentary(static_cast<int>(lParam)) ? 1 : 0;
    case XDTM_GETLASTDRAWTOOL:
        // Answers 0 when the tool group is missing, whatever tool was remembered.
        return PresentGroup(window, DRAWTOOLS_GROUP_TOOLS) ? DrawToolsData(window)->m_lastDrawTool : 0;
    default: return DefControlProc(window, message, wParam, lParam, &MakeDrawToolsRecord);
    }
}

CClassRegistration s_registration("XDrawToolsControl", XDrawToolsControlProc);

} // namespace

bool RegisterXDrawToolsControlClass() { return s_registration.Register(); }
void UnregisterXDrawToolsControlClass() { s_registration.Unregister(); }

LRESULT CALLBACK XDrawToolsControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window)
        return 0;
    try {
        return DrawToolsMessage(window, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

void PaintXDrawToolsControl(HWND window, HDC dc) {
    if (DrawToolsData(window))
        PaintControlOutsideChildren(window, dc);
}
