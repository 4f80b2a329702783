// "ContainerControl": the control of type code 4, a panel owning child controls made from the child list of
// its CContainerItem. It lays them out and scrolls them (with the keyboard too, as it takes the focus),
// passes its children's notifications on, acts as a radio group (a left press on a child unpresses the child
// pressed before) and, with the mirror flag, acts as one control together with its children.
#pragma once

#include "controls/ChildWindows.h"
#include "controls/ControlCore.h"

// Besides CCM_SELECTCHILD (wParam child, lParam low byte non-zero selects) and CCM_GETSELECTEDCHILD.
constexpr UINT CCM_SETPRESSED = WM_USER + 2; // lParam: non-zero pressed; mirrored to the descendants
constexpr UINT CCM_SETSTATE = WM_USER + 5;   // wParam: visual state; mirrored to the descendants

constexpr int CCN_SIZECHANGED = -996; // after WM_SIZE of a container with scroll bars

LRESULT CALLBACK ContainerControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What WM_PAINT draws into the window's own device context: the container's look outside its visible
// children; the strips beside separate scroll bars are painted through a device context of the window.
void PaintContainerControl(HWND window, HDC dc);

bool RegisterContainerControlClass();
void UnregisterContainerControlClass();
