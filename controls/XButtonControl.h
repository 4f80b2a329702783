// "XButtonControl": a push or toggle button of type code 1, drawn from a CXButtonItem: background and border
// of the control core, one image of a strip chosen by the visual state, an optional caption, and a hover
// tooltip with the description's tooltip text.
#pragma once

#include "controls/ControlCore.h"

#include <commctrl.h>

constexpr UINT XBTM_GETVALUE = WM_USER + 2;     // the description's value word
constexpr UINT XBTM_SETPRESSED = WM_USER + 3;   // lParam: non-zero pressed
constexpr UINT XBTM_GETSTATE = WM_USER + 4;     // the visual state
constexpr UINT XBTM_SETSTATE = WM_USER + 5;     // wParam: state, lParam: non-zero repaints
constexpr UINT XBTM_GETIMAGELIST = WM_USER + 6; // the button's own image list
constexpr UINT XBTM_SETCAPTION = WM_USER + 7;   // lParam: text, copied

LRESULT CALLBACK XButtonControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What WM_PAINT draws, into any device context.
void PaintXButtonControl(HWND window, HDC dc);

bool RegisterXButtonControlClass();
void UnregisterXButtonControlClass();
