// The capture library Vistrel: its four exports, imported by ordinal and bound when the program is loaded.
// Each returns a new bitmap that the caller deletes, or null when the user cancelled or the copy failed.
#pragma once

#include <windows.h>

extern "C" {
__declspec(dllimport) HBITMAP WINAPI CaptureScreen(int unused);
__declspec(dllimport) HBITMAP WINAPI CaptureWindow(int unused);
__declspec(dllimport) HBITMAP WINAPI CaptureRegion(int unused);
__declspec(dllimport) HBITMAP WINAPI CaptureFixedRegion(int width, int height, int unused);
}

// The capture calls of the main frame; replaceable so that no interactive capture has to run.
struct CCaptureFunctions {
    HBITMAP(WINAPI* captureScreen)(int) = &CaptureScreen;
    HBITMAP(WINAPI* captureWindow)(int) = &CaptureWindow;
    HBITMAP(WINAPI* captureRegion)(int) = &CaptureRegion;
    HBITMAP(WINAPI* captureFixedRegion)(int, int, int) = &CaptureFixedRegion;
};
