// Windows for the control tests: a parent that records what its children report, the library's own control
// classes, and a spy that records what a window is sent.
#pragma once

#include "controls/ChildWindows.h"
#include "controls/ControlClasses.h"
#include "controls/ControlCore.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace testwin {

struct Report {
    UINT message; // WM_NOTIFY or WM_COMMAND
    HWND from;
    int id;
    int code; // notification code; the command's notification word for WM_COMMAND
};

struct Recorder {
    std::vector<Report> reports;
    // Called for every WM_NOTIFY after it is recorded; may change or destroy the sender.
    void (*onNotify)(const NMHDR* header) = nullptr;

    int Count(int code) const {
        int n = 0;
        for (const Report& r : reports)
            n += r.message == WM_NOTIFY && r.code == code ? 1 : 0;
        return n;
    }
    int Commands() const {
        int n = 0;
        for (const Report& r : reports)
            n += r.message == WM_COMMAND ? 1 : 0;
        return n;
    }
};

inline Recorder& ParentRecorder() {
    static Recorder recorder;
    return recorder;
}

// Messages a spied window was sent (its own range and WM_NOTIFY, not the XCM_GETITEM queries), in order,
// with their arguments; the window's own procedure still runs.
struct Sent {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Sent>& SpyLog() {
    static std::vector<Sent> log;
    return log;
}

inline std::map<HWND, WNDPROC>& SpiedProcs() {
    static std::map<HWND, WNDPROC> procs;
    return procs;
}

inline LRESULT CALLBACK SpyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message >= WM_USER && message != XCM_GETITEM) || message == WM_NOTIFY)
        SpyLog().push_back({window, message, wParam, lParam});
    return CallWindowProcA(SpiedProcs()[window], window, message, wParam, lParam);
}

inline void Spy(HWND window) {
    if (SpiedProcs().count(window) != 0)
        return;
    SpiedProcs()[window] =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SpyProc)));
}

inline int SentCount(HWND window, UINT message) {
    int n = 0;
    for (const Sent& s : SpyLog())
        n += s.window == window && s.message == message ? 1 : 0;
    return n;
}

inline LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        ParentRecorder().reports.push_back(
            {WM_NOTIFY, header->hwndFrom, static_cast<int>(header->idFrom), static_cast<int>(header->code)});
        if (ParentRecorder().onNotify)
            ParentRecorder().onNotify(header);
        return 0;
    }
    if (message == WM_COMMAND) {
        ParentRecorder().reports.push_back(
            {WM_COMMAND, reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam)});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

inline const CWindowClassRegistrar& ParentClass() {
    static const CWindowClassRegistrar registrar("LumTestParent", ParentProc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return registrar;
}

// A key sent to `window` while Ctrl and Shift are down or up as asked; the keyboard is released afterwards.
inline void PressKey(HWND window, WPARAM key, bool control = false, bool shift = false) {
    BYTE keys[256] = {};
    keys[VK_CONTROL] = control ? 0x80 : 0;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    SendMessageA(window, WM_KEYDOWN, key, 1);
    BYTE none[256] = {};
    SetKeyboardState(none);
}

// A visible top-level parent with a client area of 300 x 200, made once for the test program (making and
// destroying a top-level window under X takes seconds); each test's windows are destroyed after it.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ParentClass().IsRegistered());
        ASSERT_TRUE(RegisterControlClasses());
        ParentRecorder() = Recorder();
        SpyLog().clear();
        SpiedProcs().clear();
        m_parent = SharedParent();
        ASSERT_NE(m_parent, nullptr);
    }
    void TearDown() override {
        ParentRecorder().onNotify = nullptr;
        std::vector<HWND> children;
        for (HWND child = GetWindow(m_parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            children.push_back(child);
        for (HWND child : children)
            DestroyWindow(child);
        Pump();
    }

    static HWND SharedParent() {
        static const HWND parent = [] {
            RECT frame{0, 0, 300, 200};
            AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
            return CreateWindowExA(0, "LumTestParent", "controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                   frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
        }();
        return parent;
    }

    static void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    // A control of the description's class at its rectangle (or the given one) in the parent.
    HWND Create(CControlItem* item, const RECT* rect = nullptr, HWND parent = nullptr) {
        const RECT place = rect ? *rect : (item->GetRect() ? *item->GetRect() : RECT{0, 0, 10, 10});
        return CreateControlWindow(parent ? parent : m_parent, &place, item);
    }

    HWND m_parent = nullptr;
};

} // namespace testwin
