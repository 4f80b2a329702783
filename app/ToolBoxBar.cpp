/*
 * Gives both box bars one solid light blue-grey brush each, created in the constructor and held in
 * a GdiObject. Their child controls' WM_CTLCOLOR* messages are answered with that brush, and every
 * other message goes to the base window procedure.
 */
#include "app/ToolBoxBar.h"

namespace {

// The light blue-grey of both kinds of box.
constexpr COLORREF kBoxBackground = RGB(188, 196, 219);

} // namespace

CToolBoxBar::CToolBoxBar() : m_brush(CreateSolidBrush(kBoxBackground)) {}

// A zero result means unhandled, so when the brush is missing the base class colours the control.
LRESULT BoxControlColor(UINT message, HBRUSH brush) {
    switch (message) {
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(brush);
    default:
        return 0;
    }
}

LRESULT CToolBoxBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const LRESULT brush = BoxControlColor(message, m_brush.get()))
        return brush;
    return CToolBar::WindowProc(message, wParam, lParam);
}

CCvDialogBar::CCvDialogBar() : m_brush(CreateSolidBrush(kBoxBackground)) {}

LRESULT CCvDialogBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const LRESULT brush = BoxControlColor(message, m_brush.get()))
        return brush;
    return CControlBar::WindowProc(message, wParam, lParam);
}
