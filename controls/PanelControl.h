// "PanelControl": the passive control of type code 0 (and of every type code the factory does not know):
// background, 3-D border and the common hot, pressed and click behaviour of a plain description.
#pragma once

#include "controls/ControlCore.h"

constexpr UINT PCM_SETPRESSED = WM_USER + 2; // lParam: non-zero pressed

LRESULT CALLBACK PanelControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool RegisterPanelControlClass();
void UnregisterPanelControlClass();
