/*
 * Registers and unregisters the library's window classes. CClassRegistration keeps one class's
 * registration alive in a CWindowClassRegistrar. RegisterControlWindowClass registers a class
 * directly and counts one that already exists as success. A table of register and unregister
 * function pairs lets RegisterControlClasses and UnregisterControlClasses visit every class in
 * table order.
 */
#include "controls/ControlClasses.h"

#include "controls/ContainerControl.h"
#include "controls/PanelControl.h"
#include "controls/PickClrSliderControl.h"
#include "controls/XBrushControl.h"
#include "controls/XButtonControl.h"
#include "controls/XDrawToolsControl.h"
#include "controls/XPickBrushControl.h"
#include "controls/XSliderControl.h"
#include "controls/XThumbnailsControl.h"

#include <new>

// A live registrar that reports success is kept, so repeated calls register only once. Otherwise
// it is replaced, and a failed allocation or a failed registration leaves m_registrar null, so a
// non-null m_registrar means the class is registered.
bool CClassRegistration::Register() {
    if (m_registrar && m_registrar->IsRegistered())
        return true;
    m_registrar.reset(new (std::nothrow) CWindowClassRegistrar(m_className, m_proc, m_background));
    if (m_registrar && !m_registrar->IsRegistered())
        m_registrar.reset();
    return m_registrar != nullptr;
}

bool RegisterControlWindowClass(HINSTANCE instance, const char* className, WNDPROC proc, HBRUSH background) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    // Registering twice is harmless: the class stays as the first registration made it.
    return RegisterClassExA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

namespace {

// Captureless lambdas convert to these pointers, so classes whose functions take no instance fit
// the same table; the instance is then ignored.
struct ClassEntry {
    bool (*registerClass)(HINSTANCE);
    void (*unregisterClass)(HINSTANCE);
};

// One line per class.
const ClassEntry kControlClasses[] = {
    {[](HINSTANCE) { return RegisterPanelControlClass(); }, [](HINSTANCE) { UnregisterPanelControlClass(); }},
    {[](HINSTANCE) { return RegisterContainerControlClass(); }, [](HINSTANCE) { UnregisterContainerControlClass(); }},
    {[](HINSTANCE) { return RegisterXButtonControlClass(); }, [](HINSTANCE) { UnregisterXButtonControlClass(); }},
    {[](HINSTANCE) { return RegisterXBrushControlClass(); }, [](HINSTANCE) { UnregisterXBrushControlClass(); }},
    {[](HINSTANCE) { return RegisterXDrawToolsControlClass(); }, [](HINSTANCE) { UnregisterXDrawToolsControlClass(); }},
    {[](HINSTANCE) { return RegisterXThumbnailsControlClass(); }, [](HINSTANCE) { UnregisterXThumbnailsControlClass(); }},
    {RegisterColorControlClass, UnregisterColorControlClass},
    {RegisterPaletteControlClass, UnregisterPaletteControlClass},
    {RegisterPickColorControlClass, UnregisterPickColorControlClass},
    {RegisterRollOverButtonControlClass, UnregisterRollOverButtonControlClass},
    {RegisterToolsControlClass, UnregisterToolsControlClass},
    {RegisterImageControlClass, UnregisterImageControlClass},
    {RegisterXSliderControlClass, UnregisterXSliderControlClass},
    {RegisterPickClrSliderControlClass, UnregisterPickClrSliderControlClass},
    {RegisterXPickBrushControlClass, UnregisterXPickBrushControlClass},
};

} // namespace

// The register call comes before && all so that a failure does not cut the loop short: if the
// second of the fifteen entries fails, the other fourteen are still registered and the result is
// false.
bool RegisterControlClasses(HINSTANCE instance) {
    bool all = true;
    for (const ClassEntry& entry : kControlClasses)
        all = entry.registerClass(instance) && all;
    return all;
}

void UnregisterControlClasses(HINSTANCE instance) {
    for (const ClassEntry& entry : kControlClasses)
        entry.unregisterClass(instance);
}
