// The wait cursor for the length of a scope: long loads, conversions, copies and printing.
#pragma once

#include <windows.h>

class WaitCursor {
public:
    explicit WaitCursor(bool show = true)
        : m_old(show ? SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT))) : nullptr), m_shown(show) {}
    ~WaitCursor() {
        if (m_shown)
            SetCursor(m_old);
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_old;
    bool m_shown;
};
