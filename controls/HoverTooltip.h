// The hover tooltip of the button and swatch controls: timer 1 (500 ms) starts at the first hit test of a
// visit and shows a tracking tooltip whose text the control gives through TTN_GETDISPINFOA; timer 2
// (4000 ms) removes it again, and it does not come back before the mouse has left.
#pragma once

#include "image/WinApi.h"

#include <commctrl.h>

constexpr UINT_PTR kTooltipDelayTimer = 1;
constexpr UINT_PTR kTooltipShowTimer = 2;
// How far below the pointer the tip's top edge goes: clear of the arrow.
constexpr int kTooltipBelowPointer = 20;

class CHoverTooltip {
public:
    CHoverTooltip() = default;
    ~CHoverTooltip() { Remove(); }
    CHoverTooltip(const CHoverTooltip&) = delete;
    CHoverTooltip& operator=(const CHoverTooltip&) = delete;

    // WM_NCHITTEST: arms the delay once per visit.
    void OnHitTest(HWND control);
    // WM_TIMER; `enabled` tells whether the control has a text to show.
    void OnTimer(HWND control, UINT_PTR id, bool enabled);
    // WM_MOUSELEAVE: the timer stops and the tip goes; the next visit shows it again.
    void OnLeave(HWND control);
    // Kills the running timer (the window is going).
    void StopTimer(HWND control);

    void Show(HWND control);
    void Remove();

    HWND Window() const { return m_tip; }
    UINT_PTR TimerId() const { return m_timerId; }

private:
    HWND m_tip = nullptr;
    TOOLINFOA m_info{};
    bool m_armed = true;
    UINT_PTR m_timerId = 0;
};
