// Painting of a control whose children cover parts of it: its background and border are drawn only where no
// visible child of its own lies, so that the children do not flicker.
#pragma once

#include "image/WinApi.h"

// PaintControlItem clipped to the client area minus every visible direct child; the clip region the device
// context had before is put back.
void PaintControlOutsideChildren(HWND window, HDC dc);
