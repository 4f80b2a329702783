// Windows for the control tests: a parent that records what its children report, and stand-ins for
// "PanelControl" and "ContainerControl" that run only the common part of a control's window procedure.
#pragma once

#include "controls/ChildWindows.h"
#include "controls/ControlCore.h"

#include <gtest/gtest.h>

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

// What the stand-in panels were sent: selection requests and notifications from a container.
struct ChildLog {
    std::vector<UINT> messages;
    HWND selected = nullptr; // the stand-in container's selected child
};

inline ChildLog& Log() {
    static ChildLog log;
    return log;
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

inline LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY || message == CCM_SELECTCHILD || message == CCM_GETSELECTEDCHILD)
        Log().messages.push_back(message);
    return DefControlProc(window, message, wParam, lParam, &MakeRecordOf<CControlItem>);
}

inline LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case CCM_SELECTCHILD:
        Log().messages.push_back(message);
        Log().selected = lParam ? reinterpret_cast<HWND>(wParam) : nullptr;
        return 0;
    case CCM_GETSELECTEDCHILD: return reinterpret_cast<LRESULT>(Log().selected);
    default: return DefControlProc(window, message, wParam, lParam, &MakeRecordOf<CContainerItem>);
    }
}

inline const CWindowClassRegistrar& ParentClass() {
    static const CWindowClassRegistrar registrar("LumTestParent", ParentProc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return registrar;
}

// The library registers its own classes in the files of those classes; the tests bring their own.
inline const CWindowClassRegistrar& PanelClass() {
    static const CWindowClassRegistrar registrar("PanelControl", PanelProc);
    return registrar;
}

inline const CWindowClassRegistrar& ContainerClass() {
    static const CWindowClassRegistrar registrar("ContainerControl", ContainerProc);
    return registrar;
}

// A visible top-level parent with a client area of 300 x 200, made once for the test program (making and
// destroying a top-level window under X takes seconds); each test's windows are destroyed after it.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ParentClass().IsRegistered());
        ASSERT_TRUE(PanelClass().IsRegistered());
        ASSERT_TRUE(ContainerClass().IsRegistered());
        ParentRecorder() = Recorder();
        Log() = ChildLog();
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
