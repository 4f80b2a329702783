/*
 * Drives a two-stage hover tooltip from a control's window messages. OnHitTest starts the 500 ms
 * delay only while m_armed is set and then clears it, so later hit tests in the same visit do
 * nothing. When the delay fires, OnTimer shows the tip and starts the 4000 ms show timer, whose
 * expiry removes it. Remove sets m_armed again, but the show-timer branch clears it right after,
 * so only OnLeave re-arms. m_timerId records whichever timer runs so StopTimer can kill it.
 */
#include "controls/HoverTooltip.h"

#include "controls/ControlCore.h"

void CHoverTooltip::StopTimer(HWND control) {
    if (m_timerId != 0)
        KillTimer(control, m_timerId);
    m_timerId = 0;
}

void CHoverTooltip::OnHitTest(HWND control) {
    if (!m_armed)
        return;
    StopTimer(control);
    if (SetTimer(control, kTooltipDelayTimer, 500, nullptr))
        m_timerId = kTooltipDelayTimer;
    m_armed = false;
}

void CHoverTooltip::OnTimer(HWND control, UINT_PTR id, bool enabled) {
    if (id == kTooltipDelayTimer) {
        KillTimer(control, kTooltipDelayTimer);
        // The show timer runs even when `enabled` is false, and its expiry still clears m_armed,
        // so no tip appears until the mouse leaves.
        m_timerId = SetTimer(control, kTooltipShowTimer, 4000, nullptr) ? kTooltipShowTimer : 0;
        if (enabled)
            Show(control);
    } else if (id == kTooltipShowTimer) {
        KillTimer(control, kTooltipShowTimer);
        m_timerId = 0;
        Remove();
        m_armed = false;
    } else {
        KillTimer(control, id);
    }
}

void CHoverTooltip::OnLeave(HWND control) {
    StopTimer(control);
    Remove();
}

void CHoverTooltip::Show(HWND control) {
    // A second Show while a tip exists does nothing, so there is at most one tip per control.
    if (m_tip || !control)
        return;
    INITCOMMONCONTROLSEX init{8, 0xFF};
    InitCommonControlsEx(&init);
    const HINSTANCE instance = GetWindowInstance(control);
    m_tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, control, nullptr, instance, nullptr);
    if (!m_tip)
        return;
    m_info = TOOLINFOA{};
    m_info.cbSize = TTTOOLINFOA_V2_SIZE;
    // TTF_TRACK keeps the tip hidden until activated and holds it at the given position;
    // TTF_IDISHWND makes uId the control's handle.
    m_info.uFlags = TTF_IDISHWND | TTF_SUBCLASS | TTF_TRACK;
    m_info.hwnd = control;
    m_info.uId = reinterpret_cast<UINT_PTR>(control);
    m_info.hinst = instance;
    m_info.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(m_tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&m_info));
    // A tracking tip stays where it is put, which is the screen's corner unless it is put at the pointer:
    // below it, as the toolbar's tips appear.
    POINT at = {};
    GetCursorPos(&at);
    at.y += kTooltipBelowPointer;
    SendMessageA(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    SendMessageA(m_tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&m_info));
}

void CHoverTooltip::Remove() {
    if (m_tip) {
        ShowWindow(m_tip, SW_HIDE);
        SendMessageA(m_tip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&m_info));
        SendMessageA(m_tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&m_info));
        DestroyWindow(m_tip);
        m_tip = nullptr;
    }
    m_armed = true;
}
