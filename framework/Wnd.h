// The small windowing layer the editor's shell is built on: command targets, window views with one window
// procedure trampoline, and the command-update objects of menus and toolbars.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

class CCmdUI;

// Something that takes commands. OnCmdMsg runs the command when ui is null, otherwise it fills the update
// state; either way it returns true when this target has the command.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    virtual bool OnCmdMsg(UINT id, CCmdUI* ui);
};

// Runs handler (ui null) or updater (ui set) of a command this target owns; a command without an updater
// is enabled. Meant for the switch of an OnCmdMsg.
template <class T>
bool DispatchCommand(T* target, CCmdUI* ui, void (T::*handler)(), void (T::*updater)(CCmdUI*) = nullptr);

// Runs the command (ui null) when it is enabled, or updates its state: enabled, and ticked when check is 0 or
// 1. Always true, for the switch of an OnCmdMsg whose commands each have one rule.
template <class Run>
bool RunOrUpdateCommand(CCmdUI* ui, bool enabled, Run&& run, int check = -1);

// A view of a window. Windows made through Create stay tied to their object until WM_NCDESTROY; then
// PostNcDestroy runs, where objects that own themselves delete themselves.
class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The object of a window made through Create, else null.
    static CWnd* FromHandle(HWND hwnd);
    // Registers (once) a window class whose procedure is the trampoline and returns its name.
    static const char* RegisterClassOnce(const char* name, UINT style, HBRUSH background, HICON icon);
    // The same with no class style, cursor, background or icon: the window's children cover it whole.
    static const char* RegisterPlainClassOnce(const char* name);

    bool Create(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int cx,
                int cy, HWND parent, HMENU menuOrId);
    // Ties a window of another procedure (a system control) to this object: its messages pass WindowProc
    // first and reach their own procedure through DefWindowProc. False when either is tied to another already.
    bool SubclassControl(HWND hwnd);
    void DestroyWindow();

    // Keyboard and mouse messages pass here, innermost window first, before they are dispatched.
    virtual bool PreTranslateMessage(MSG* msg);

    HWND m_hWnd = nullptr;

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void PostNcDestroy() {}

private:
    static LRESULT CALLBACK Trampoline(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    WNDPROC m_superProc = nullptr; // the own procedure of a subclassed window
};

// The update state of one command in a menu or on a toolbar.
class CCmdUI {
public:
    virtual ~CCmdUI() = default;
    virtual void Enable(bool on = true) = 0;
    virtual void SetCheck(int check = 1) = 0;
    virtual void SetText(const char* text);

    UINT m_id = 0;
    // Menu items only: the pop-up and the item's position; an updater that inserts or removes items
    // moves m_index to the last item it handled and adjusts m_indexMax.
    HMENU m_menu = nullptr;
    UINT m_index = 0;
    UINT m_indexMax = 0;
};

// Collects what the updaters decide, for a command about to run or a test.
class CTestCmdUI : public CCmdUI {
public:
    void Enable(bool on = true) override { m_enabled = on; }
    void SetCheck(int check = 1) override { m_check = check; }
    bool m_enabled = true;
    int m_check = 0;
};

// An item of a menu, updated by position.
class CMenuCmdUI : public CCmdUI {
public:
    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetText(const char* text) override;
};

// A string resource of the resource module; empty when missing.
std::string LoadResourceString(UINT id);
// Field n (0-based) of a text whose fields are separated by line feeds.
std::string GetStringField(const std::string& text, int n);
// The module the shell's resources come from: the application's choice, else the program file.
HINSTANCE GetFrameworkResourceModule();

template <class T>
bool DispatchCommand(T* target, CCmdUI* ui, void (T::*handler)(), void (T::*updater)(CCmdUI*)) {
    if (!ui) {
        if (handler)
            (target->*handler)();
    } else if (updater) {
        (target->*updater)(ui);
    } else {
        ui->Enable(handler != nullptr);
    }
    return true;
}

template <class Run>
bool RunOrUpdateCommand(CCmdUI* ui, bool enabled, Run&& run, int check) {
    if (ui) {
        ui->Enable(enabled);
        if (check >= 0)
            ui->SetCheck(check);
    } else if (enabled) {
        run();
    }
    return true;
}
