// "XDrawToolsControl": the drawing-tools box of type code 8. Its children are button groups ("ContainerControl"
// windows of "XButtonControl" buttons whose value words are the values they stand for): the tools (50), brush
// shapes (51), background modes (52), line widths (53) and the fill styles of the rectangle (54), ellipse (55)
// and round rectangle (56). The box keeps each group's value in its CXDrawToolsItem, keeps the matching button
// selected, shows only the option groups of the current tool and notifies its parent of a user's choice.
// Values set by message change the box silently.
#pragma once

#include "controls/ToolCodes.h"
#include "controls/ControlCore.h"

// Group child ids.
enum DrawToolsGroupId {
    DRAWTOOLS_GROUP_TOOLS = 50,
    DRAWTOOLS_GROUP_BRUSHSHAPE = 51,
    DRAWTOOLS_GROUP_BKMODE = 52,
    DRAWTOOLS_GROUP_LINEWIDTH = 53,
    DRAWTOOLS_GROUP_RECTSTYLE = 54,
    DRAWTOOLS_GROUP_ELLIPSESTYLE = 55,
    DRAWTOOLS_GROUP_ROUNDRECTSTYLE = 56,
};


// Setters answer 1 when set, 0 when refused; none of them notifies. Getters answer the group's default when
// the group is missing.
constexpr UINT XDTM_GETTOOL = WM_USER + 4;
constexpr UINT XDTM_SETTOOL = WM_USER + 5; // lParam: tool code
constexpr UINT XDTM_GETBKMODE = WM_USER + 6;
constexpr UINT XDTM_SETBKMODE = WM_USER + 7;
constexpr UINT XDTM_GETLINEWIDTH = WM_USER + 8;
constexpr UINT XDTM_SETLINEWIDTH = WM_USER + 9; // the low 8 bits of lParam
constexpr UINT XDTM_GETRECTSTYLE = WM_USER + 10;
constexpr UINT XDTM_SETRECTSTYLE = WM_USER + 11;
constexpr UINT XDTM_GETROUNDRECTSTYLE = WM_USER + 12;
constexpr UINT XDTM_SETROUNDRECTSTYLE = WM_USER + 13;
constexpr UINT XDTM_GETELLIPSESTYLE = WM_USER + 14;
constexpr UINT XDTM_SETELLIPSESTYLE = WM_USER + 15;
constexpr UINT XDTM_GETBRUSHSHAPE = WM_USER + 16;
constexpr UINT XDTM_GETBRUSHIMAGELIST = WM_USER + 17; // borrowed from the selected brush-shape button
constexpr UINT XDTM_SETBRUSHSHAPE = WM_USER + 18;
constexpr UINT XDTM_ISMOMENTARYTOOL = WM_USER + 19; // lParam: tool code; needs no record
constexpr UINT XDTM_GETLASTDRAWTOOL = WM_USER + 20;

// Sent after a user's click, once the value is stored and its button selected.
constexpr int XDTN_TOOLCHANGED = -1041;
constexpr int XDTN_BRUSHSHAPECHANGED = -1042;
constexpr int XDTN_BKMODECHANGED = -1043;
constexpr int XDTN_LINEWIDTHCHANGED = -1044;
constexpr int XDTN_RECTSTYLECHANGED = -1045;
constexpr int XDTN_ROUNDRECTSTYLECHANGED = -1047;
constexpr int XDTN_ELLIPSESTYLECHANGED = -1048;

LRESULT CALLBACK XDrawToolsControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What WM_PAINT draws: the box's look outside its visible children.
void PaintXDrawToolsControl(HWND window, HDC dc);

bool RegisterXDrawToolsControlClass();
void UnregisterXDrawToolsControlClass();
