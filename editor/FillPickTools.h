// The fill, colour picker and hot-spot tools of the canvas (points in client coordinates).
#pragma once

#include "editor/ImageControlData.h"

void FillToolMouse(HWND window, UINT message, POINT* point, UINT keys);
void PickColorToolMouse(HWND window, UINT message, POINT* point, UINT keys);
void HotSpotToolMouse(HWND window, UINT message, POINT* point, UINT keys);

// A flood fill with the stroke brush from the pixel under the point; one undo step.
void FloodFillAt(HWND window, const POINT* point);
// The pixel under the point becomes the foreground (or background) brush and the stroke brush.
void PickColorAt(HWND window, const POINT* point, bool foreground);
