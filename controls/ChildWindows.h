// The child-window factory and the management of a container's children: windows are made from the child
// descriptions by type code, placed by the container's layout, found, notified, selected and destroyed.
// Functions taking a container window do nothing (or answer 0, -1 or null) unless its description is a
// container.
#pragma once

#include "controls/ContainerItem.h"

#include <vector>

// Messages of "ContainerControl" (the thumbnail strip answers the same numbers) used to select children.
constexpr UINT CCM_SELECTCHILD = WM_USER + 3;      // wParam: child window, lParam: 1 select, 0 unselect
constexpr UINT CCM_GETSELECTEDCHILD = WM_USER + 4; // the selected child window, or 0

// The window class a description of `typeCode` is made into.
const char* GetControlClassName(int typeCode);

// A window of the description's class at `rect` in `parent`. The own classes copy the description; the
// standard windows keep a pointer to it in their user data, so it must outlive them. Null on failure,
// also when the class is not registered.
HWND CreateControlWindow(HWND parent, const RECT* rect, CControlItem* item);

void CreateAllChildWindows(HWND container, CContainerItem* item);
void CreateChildWindows(HWND container, CContainerItem* item, int first, int last);
void DestroyChildWindowRange(HWND container, int first, int last);
void DestroyAllChildWindows(HWND container);

void NotifyChildren(HWND container, HWND from, int code);
HWND FindChildWindowById(HWND container, int id);
// Every descendant at all levels, taken before any of them is sent anything.
std::vector<HWND> GetDescendantWindows(HWND window);
CControlItem* FindChildItemById(HWND container, int id);
int FindChildIndex(HWND container, HWND child);
HWND GetChildByIndex(HWND container, int index);
int CountChildWindows(HWND container);
HWND GetSelectedChild(HWND window);
void SelectChild(HWND window, HWND child, bool select);
