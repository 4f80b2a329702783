// The line and shape tools of the canvas and their drawing routines (points in image pixels).
#pragma once

#include "editor/ImageControlData.h"

// Mouse routines of the tool table.
void LineToolMouse(HWND window, UINT message, POINT* point, UINT keys);
void RectangleToolMouse(HWND window, UINT message, POINT* point, UINT keys);
void RoundRectToolMouse(HWND window, UINT message, POINT* point, UINT keys);
void EllipseToolMouse(HWND window, UINT message, POINT* point, UINT keys);
// kind 0: round rectangle; 1: ellipse.
void RoundShapeToolMouse(HWND window, int kind, UINT message, POINT* point, UINT keys);

// One line in the stroke brush and line width, both ends included.
void DrawLineSegment(HWND window, const POINT* from, const POINT* to, bool invalidate);
void DrawLineBetween(HWND window, int x1, int y1, int x2, int y2, bool invalidate);
// One shape in the style of its kind between two pixels, both inside; the tool rectangle becomes its box.
void DrawRectangleShape(HWND window, const POINT* p1, const POINT* p2, bool leftButton, bool invalidate);
void DrawRectangleShapeXY(HWND window, int x1, int y1, int x2, int y2, bool leftButton, bool invalidate);
void DrawRoundShape(HWND window, int kind, const POINT* p1, const POINT* p2, bool leftButton, bool invalidate);
void DrawRoundShapeXY(HWND window, int kind, int x1, int y1, int x2, int y2, bool leftButton, bool invalidate);
