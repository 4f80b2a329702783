// Helpers for the tests of the stand-alone control classes: the classes registered once for the program,
// the recording parent of ControlTestWindows.h, and what a window shows on the screen, read back by pixels.
#pragma once

#include "tests/controls/ControlTestWindows.h"

#include "controls/ControlClasses.h"
#include "image/GdiHolders.h"

#include <vector>

namespace testwin {

inline bool LibraryClassesRegistered() {
    static const bool registered = RegisterControlClasses(GetModuleHandleA(nullptr));
    return registered;
}

// Pixels (0xRRGGBB) of a window's client area as it is painted on the screen now.
class ClientPixels {
public:
    explicit ClientPixels(HWND window) {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        RECT client{};
        GetClientRect(window, &client);
        m_width = client.right;
        m_height = client.bottom;
        m_bits.assign(static_cast<size_t>(m_width) * m_height, 0);
        const HDC windowDc = GetDC(window);
        const HDC memory = CreateCompatibleDC(windowDc);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = m_width;
        info.bmiHeader.biHeight = -m_height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        const HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, m_width, m_height, windowDc, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* pixels = static_cast<const DWORD*>(bits);
        for (size_t i = 0; i < m_bits.size(); ++i)
            m_bits[i] = pixels[i] & 0xFFFFFF;
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(window, windowDc);
    }

    DWORD At(int x, int y) const { return m_bits[static_cast<size_t>(y) * m_width + x]; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    std::vector<DWORD> m_bits;
    int m_width = 0;
    int m_height = 0;
};

inline DWORD Rgb(COLORREF color) { return (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color); }

// True when part of the window waits to be repainted; ValidateRect(window, nullptr) clears it.
inline bool HasUpdate(HWND window) { return GetUpdateRect(window, nullptr, FALSE) != FALSE; }

class PeripheryTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(LibraryClassesRegistered());
    }

    HWND CreateChild(const char* className, const RECT& rect, const void* params, HWND parent = nullptr,
                     int id = 0, DWORD style = WS_CHILD | WS_VISIBLE) {
        return CreateWindowExA(0, className, "", style, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, parent ? parent : m_parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                               const_cast<void*>(params));
    }
};

} // namespace testwin
