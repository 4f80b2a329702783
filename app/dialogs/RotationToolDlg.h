// The canvas's modeless "Rotation Tool" dialog: a direction and an angle, and a Rotate button that may be
// pressed as often as wanted. Every canvas has its own; it is hidden between uses of the rotate tool.
#pragma once

#include <windows.h>

INT_PTR CALLBACK RotationToolDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The routine the canvas calls to make its dialog: hidden, with the canvas as parent and owner of the
// requests; null when the template cannot be found.
HWND CreateRotationToolDialog(HWND canvas);
