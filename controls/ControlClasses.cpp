#include "controls/ControlClasses.h"

#include "controls/ContainerControl.h"
#include "controls/PanelControl.h"
#include "controls/XBrushControl.h"
#include "controls/XButtonControl.h"

#include <new>

bool CClassRegistration::Register() {
    if (m_registrar && m_registrar->IsRegistered())
        return true;
    m_registrar.reset(new (std::nothrow) CWindowClassRegistrar(m_className, m_proc, m_background));
    if (m_registrar && !m_registrar->IsRegistered())
        m_registrar.reset();
    return m_registrar != nullptr;
}

namespace {

struct ClassEntry {
    bool (*registerClass)();
    void (*unregisterClass)();
};

// One line per class.
const ClassEntry kControlClasses[] = {
    {RegisterPanelControlClass, UnregisterPanelControlClass},
    {RegisterContainerControlClass, UnregisterContainerControlClass},
    {RegisterXButtonControlClass, UnregisterXButtonControlClass},
    {RegisterXBrushControlClass, UnregisterXBrushControlClass},
};

} // namespace

bool RegisterControlClasses() {
    bool all = true;
    for (const ClassEntry& entry : kControlClasses)
        all = entry.registerClass() && all;
    return all;
}

void UnregisterControlClasses() {
    for (const ClassEntry& entry : kControlClasses)
        entry.unregisterClass();
}
