#include "app/ToolBoxBar.h"

CToolBoxBar::CToolBoxBar() : m_brush(CreateSolidBrush(RGB(188, 196, 219))) {}

CToolBoxBar::~CToolBoxBar() {
    if (m_brush)
        DeleteObject(m_brush);
}

LRESULT CToolBoxBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        if (m_brush)
            return reinterpret_cast<LRESULT>(m_brush);
        break;
    default:
        break;
    }
    return CToolBar::WindowProc(message, wParam, lParam);
}
