// Small owners of GDI resources: each frees what it holds on every path out of a scope. Header only, so
// that the capture library uses them too without linking anything of the editor.
#pragma once

#include "image/WinApi.h"

// A pen, brush, bitmap or region made by the holder's owner; deleted with DeleteObject.
template <class Handle>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(Handle handle) : m_handle(handle) {}
    ~GdiObject() { reset(); }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    GdiObject(GdiObject&& other) noexcept : m_handle(other.release()) {}

    Handle get() const { return m_handle; }
    Handle release() {
        Handle handle = m_handle;
        m_handle = nullptr;
        return handle;
    }
    void reset(Handle handle = nullptr) {
        if (m_handle)
            DeleteObject(m_handle);
        m_handle = handle;
    }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    Handle m_handle = nullptr;
};

// A DC from CreateCompatibleDC; deleted with DeleteDC.
class OwnedDc {
public:
    explicit OwnedDc(HDC dc = nullptr) : m_dc(dc) {}
    ~OwnedDc() {
        if (m_dc)
            DeleteDC(m_dc);
    }
    OwnedDc(const OwnedDc&) = delete;
    OwnedDc& operator=(const OwnedDc&) = delete;

    HDC get() const { return m_dc; }
    explicit operator bool() const { return m_dc != nullptr; }

private:
    HDC m_dc;
};

// A memory DC compatible with `compatible` (null: the screen).
class MemoryDc : public OwnedDc {
public:
    explicit MemoryDc(HDC compatible) : OwnedDc(CreateCompatibleDC(compatible)) {}
};

// A window's DC from GetDC (null window: the screen's), released when the scope ends.
class WindowDc {
public:
    explicit WindowDc(HWND window) : m_window(window), m_dc(GetDC(window)) {}
    ~WindowDc() {
        if (m_dc)
            ReleaseDC(m_window, m_dc);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC get() const { return m_dc; }
    explicit operator bool() const { return m_dc != nullptr; }

private:
    HWND m_window;
    HDC m_dc;
};

// The screen's DC.
class ScreenDcHolder : public WindowDc {
public:
    ScreenDcHolder() : WindowDc(nullptr) {}
};

// Selects an object into a DC and puts the previous one back when the scope ends.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(dc && object ? SelectObject(dc, object) : nullptr) {}
    ~SelectGuard() {
        if (m_dc && m_old && m_old != HGDI_ERROR)
            SelectObject(m_dc, m_old);
    }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

    bool ok() const { return m_old != nullptr && m_old != HGDI_ERROR; }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};
