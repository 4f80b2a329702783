// "XBrushControl": a colour or brush swatch of type code 2, drawn from a CXBrushItem. Around the swatch the
// control paints its own background and border; the swatch shows its brush with a 3-D frame, as a
// checkerboard blend when the brush is not opaque. Its tooltip gives the colour's values, and a double
// click can open the colour dialog.
#pragma once

#include "controls/ControlCore.h"

#include <commdlg.h>

constexpr UINT XBRM_SETCOLOR = WM_USER + 2;     // wParam: non-zero notifies, lParam: COLORREF; 1 when changed
constexpr UINT XBRM_GETCOLOR = WM_USER + 3;     // the swatch colour
constexpr UINT XBRM_SETLOGBRUSH = WM_USER + 4;  // wParam: non-zero repaints, lParam: LOGBRUSH*
constexpr UINT XBRM_GETLOGBRUSH = WM_USER + 5;  // the swatch's LOGBRUSH (owned by the control), or 0
constexpr UINT XBRM_SETBRUSH = WM_USER + 6;     // wParam: non-zero repaints, lParam: CBrushSpec*, copied
constexpr UINT XBRM_GETBRUSH = WM_USER + 7;     // the swatch's CBrushSpec (owned by the control)
constexpr UINT XBRM_SETOPACITY = WM_USER + 8;   // wParam: non-zero repaints, lParam: opacity (low byte)
constexpr UINT XBRM_GETOPACITY = WM_USER + 9;   // the opacity; 255 without a swatch
constexpr UINT XBRM_SETTEXTFLAGS = WM_USER + 10; // wParam: tooltip shows the opacity, lParam: in hexadecimal

constexpr int XBRN_LCLICK = -966;       // also at the end of a left double click (after code WM_LBUTTONDBLCLK)
constexpr int XBRN_RCLICK = -967;       // also at the end of a right double click (after code WM_RBUTTONDBLCLK)
constexpr int XBRN_COLORCHANGED = -968;
constexpr int XBRN_TIPTEXT = -970; // before the tooltip text is built: the parent may update the swatch

LRESULT CALLBACK XBrushControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What WM_PAINT draws, into any device context.
void PaintXBrushControl(HWND window, HDC dc);

// The colour dialog a double click runs (ChooseColorA unless replaced); returns the one it replaces.
using ChooseColorFunction = BOOL(WINAPI*)(LPCHOOSECOLORA);
ChooseColorFunction SetXBrushChooseColor(ChooseColorFunction function);

bool RegisterXBrushControlClass();
void UnregisterXBrushControlClass();
