// Registration of every window class of the control library, done once at start-up. A class registered
// from a file-scope object of a static library would be dropped by the linker, so each class exposes its own
// pair of functions and the two functions here call them all.
#pragma once

#include "controls/ControlCore.h"

#include <memory>

// One window class's registration, kept by the class's own source file: made on request, and undone on
// request or at exit.
class CClassRegistration {
public:
    CClassRegistration(const char* className, WNDPROC proc, HBRUSH background = nullptr)
        : m_className(className), m_proc(proc), m_background(background) {}
    CClassRegistration(const CClassRegistration&) = delete;
    CClassRegistration& operator=(const CClassRegistration&) = delete;

    // True when the class is registered (also when it was before).
    bool Register();
    void Unregister() { m_registrar.reset(); }

private:
    const char* m_className;
    WNDPROC m_proc;
    HBRUSH m_background;
    std::unique_ptr<CWindowClassRegistrar> m_registrar;
};

// Registers a class of the library with double clicks, the arrow cursor and the given background.
bool RegisterControlWindowClass(HINSTANCE instance, const char* className, WNDPROC proc, HBRUSH background);

bool RegisterColorControlClass(HINSTANCE instance);
void UnregisterColorControlClass(HINSTANCE instance);
bool RegisterPaletteControlClass(HINSTANCE instance);
void UnregisterPaletteControlClass(HINSTANCE instance);
bool RegisterPickColorControlClass(HINSTANCE instance);
void UnregisterPickColorControlClass(HINSTANCE instance);
bool RegisterRollOverButtonControlClass(HINSTANCE instance);
void UnregisterRollOverButtonControlClass(HINSTANCE instance);
bool RegisterToolsControlClass(HINSTANCE instance);
void UnregisterToolsControlClass(HINSTANCE instance);
bool RegisterImageControlClass(HINSTANCE instance);
void UnregisterImageControlClass(HINSTANCE instance);

// Every control window class of the library; false when any of them could not be registered.
bool RegisterControlClasses(HINSTANCE instance = nullptr);
void UnregisterControlClasses(HINSTANCE instance = nullptr);
