/*
 * Registers PanelControl and runs its window procedure. PCM_SETPRESSED sets the pressed state,
 * WM_NOTIFY answers 1 for any non-null header, and everything else goes to DefControlProc with a
 * plain CControlItem record.
 */
#include "controls/PanelControl.h"

#include "controls/ControlClasses.h"

namespace {

CClassRegistration s_registration("PanelControl", PanelControlProc);

} // namespace

bool RegisterPanelControlClass() { return s_registration.Register(); }
void UnregisterPanelControlClass() { s_registration.Unregister(); }

// A description of a derived class keeps only its base fields here.
LRESULT CALLBACK PanelControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case PCM_SETPRESSED:
        SetControlPressed(window, lParam != 0);
        return 0;
    case WM_NOTIFY: return lParam != 0 ? 1 : 0;
    default: return DefControlProc(window, message, wParam, lParam, &MakeRecordOf<CControlItem>);
    }
}
