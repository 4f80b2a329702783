// "ColorControl": one colour cell, a rectangle filled with a brush and framed by a pen of its own colour and
// width. It reports left and right presses to its parent and opens the colour dialog on a double click. It
// takes no control description: a creation record and its own messages configure it.
#pragma once

#include <windows.h>
#include <commdlg.h>

constexpr char kColorControlClass[] = "ColorControl";

constexpr UINT CLRM_SETCURSOR = WM_USER;          // L: HCURSOR
constexpr UINT CLRM_GETCURSOR = WM_USER + 1;
constexpr UINT CLRM_SETLOGBRUSH = WM_USER + 2;    // W: repaint, L: LOGBRUSH*
constexpr UINT CLRM_GETLOGBRUSH = WM_USER + 3;    // the cell's own LOGBRUSH*
constexpr UINT CLRM_SETCOLOR = WM_USER + 4;       // W: repaint, L: COLORREF
constexpr UINT CLRM_GETCOLOR = WM_USER + 5;
constexpr UINT CLRM_SETBORDERCOLOR = WM_USER + 6; // W: repaint, L: COLORREF
constexpr UINT CLRM_GETBORDERCOLOR = WM_USER + 7;
constexpr UINT CLRM_SETBORDERWIDTH = WM_USER + 8; // W: repaint, L: width
constexpr UINT CLRM_GETBORDERWIDTH = WM_USER + 9;

constexpr int CLRN_LCLICK = -951;
constexpr int CLRN_RCLICK = -950;

// Creation parameter of a cell.
struct CColorControlParams {
    HCURSOR cursor = nullptr;
    int borderWidth = 0;
    COLORREF borderColor = 0;
    const LOGBRUSH* brush = nullptr; // colour, style and hatch copied when set
    COLORREF color = 0;              // a solid brush of this colour when `brush` is null
};

// The per-window record (GWLP_USERDATA).
struct CColorControlData {
    CColorControlData();

    HCURSOR cursor;
    int borderWidth;
    COLORREF borderColor;
    LOGBRUSH brush;
};

// The colour dialog the cells open; tests replace it. Null puts ChooseColorA back. Answers the previous one.
using ColorChooserFn = BOOL(WINAPI*)(LPCHOOSECOLORA);
ColorChooserFn SetColorControlChooser(ColorChooserFn chooser);
