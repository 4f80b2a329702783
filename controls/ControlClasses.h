// Registration of every window class of the control library, done once at start-up. A class registered
// from a file-scope object of a static library would be dropped by the linker, so each class exposes its own
// pair of functions and the two functions here call them all.
#pragma once

#include <windows.h>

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

// True when every class was registered.
bool RegisterControlClasses(HINSTANCE instance);
void UnregisterControlClasses(HINSTANCE instance);
