#include "controls/ControlClasses.h"

bool RegisterControlWindowClass(HINSTANCE instance, const char* className, WNDPROC proc, HBRUSH background) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    return RegisterClassExA(&wc) != 0;
}

bool RegisterControlClasses(HINSTANCE instance) {
    bool ok = true;
    ok &= RegisterColorControlClass(instance);
    ok &= RegisterPaletteControlClass(instance);
    ok &= RegisterPickColorControlClass(instance);
    ok &= RegisterRollOverButtonControlClass(instance);
    ok &= RegisterToolsControlClass(instance);
    ok &= RegisterImageControlClass(instance);
    return ok;
}

void UnregisterControlClasses(HINSTANCE instance) {
    UnregisterColorControlClass(instance);
    UnregisterPaletteControlClass(instance);
    UnregisterPickColorControlClass(instance);
    UnregisterRollOverButtonControlClass(instance);
    UnregisterToolsControlClass(instance);
    UnregisterImageControlClass(instance);
}
