// Layout and scrolling of a container's child windows: free placement by rectangle or a grid of equal cells,
// scrolled by moving the children, with the window's own scroll bars or separate "SCROLLBAR" windows.
// Every function takes the container's window and does nothing (or answers 0, false or null) unless its
// description is a container.
#pragma once

#include "controls/ContainerItem.h"

enum ChildLayoutMode { LAYOUT_FREE = 0, LAYOUT_GRID = 1, LAYOUT_MIXED = 2 };

// The container description of a window, or null.
CContainerItem* GetContainerItem(HWND container);

// Layout.
bool GetChildLayoutMode(HWND container, int* mode, SIZE* cell);
void ComputeGridLayout(HWND container, const RECT* area, int* mode, SIZE* cell, int* columns, int* top, int* left);
void GetChildrenExtent(HWND container, RECT* out);
void GetContainerMargins(HWND container, RECT* out);
void LayoutAllChildWindows(HWND container, const RECT* area);
void LayoutChildWindows(HWND container, const RECT* area, int first, int last);
void StoreChildGeometry(HWND container, HWND child);

// A description copied into a new window still names the windows of the one it came from: forgets them (the
// scroll-bar windows only, or the child windows too), so nothing moves, scrolls or destroys another's windows.
void ForgetCopiedScrollBars(CContainerItem* item);
void ForgetCopiedChildWindows(CContainerItem* item);
// Makes the separate "SCROLLBAR" windows the description asks for, above the children.
void CreateSeparateScrollBars(HWND container, CContainerItem* item);

// Scrolling.
void GetContainerViewRect(HWND container, RECT* out, bool verticalShown, bool horizontalShown);
void NeedContainerScrollBars(HWND container, bool* vertical, bool* horizontal);
void LayoutScrollBarWindows(HWND container);
// After a resize of a container with separate scroll bars: the bars are shown or hidden and placed, and the
// positions follow the view's size, so that children turned to the end still end the view.
void FitSeparateScrollBars(HWND container);
void ShowContainerScrollBars(HWND container, bool force);
void UpdateContainerScroll(HWND container, bool resetVertical, bool resetHorizontal);
bool OnContainerVScroll(HWND container, int code, int thumb);
bool OnContainerHScroll(HWND container, int code, int thumb);
// -1 as first means 0, -1 as last means the last child.
void ScrollChildrenVert(HWND container, int dy, int first, int last);
void ScrollChildrenHorz(HWND container, int dx, int first, int last);
void EnsureChildRectVisible(HWND container, HWND child);
void PaintScrollBarArea(HWND container);

// Visible rectangles.
bool GetChildRectInParent(HWND parent, HWND child, RECT* out);
bool GetVisibleChildRect(HWND parent, HWND child, RECT* out);
bool GetVisibleClientRect(HWND window, RECT* out);
void GetNestedViewRect(HWND window, RECT* out);
