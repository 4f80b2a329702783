// Registration of the library's window classes. A registrar at file scope in a static library would be
// dropped by the linker, so the program registers them all through here at start-up.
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

// Every control window class of the library; false when any of them could not be registered.
bool RegisterControlClasses();
void UnregisterControlClasses();
