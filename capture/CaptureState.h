#pragma once

// The capture library's state: one set per process, used by one capture at a time on the caller's thread.

#include <windows.h>

namespace vistrel {

enum CaptureMode { kWindowMode = 0, kRegionMode = 1, kFixedRegionMode = 2 };

// Smallest side of the fixed frame.
constexpr int kMinFixedSide = 8;
// Largest side of the fixed frame: keeps the frame's coordinates far from int overflow.
constexpr int kMaxFixedSide = 1 << 16;
// Side of the region-mode magnifier's source block, centred on the cursor.
constexpr int kMagnifierSource = 17;

struct CaptureState {
    HINSTANCE module = nullptr;
    int mode = kWindowMode;
    HWND desktop = nullptr;
    int screenWidth = 0;
    int screenHeight = 0;
    HBITMAP screenshot = nullptr; // the screen when the capture started; every capture copies from it
    HBITMAP result = nullptr;     // handed to the caller
    HHOOK keyboardHook = nullptr;
    HWND surface = nullptr;
    HWND magnifier = nullptr;
    HBITMAP magnifierBitmap = nullptr;
    int magnifierSourceWidth = kMagnifierSource;
    int magnifierSourceHeight = kMagnifierSource;
    int frameX = 0;
    int frameY = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    bool selection = false;
    int dragState = 0; // region mode: 0 no press, 1 pressed, 2 dragging
    POINT pressPoint = {0, 0};
    POINT movingCorner = {0, 0};
    int arrowSteps = 0;
    int hotWindow = -1;
    bool magnifierLeft = false; // corner of the magnifier, kept from one capture to the next
    bool magnifierTop = false;
    HCURSOR windowCursor = nullptr;
    HCURSOR regionCursor = nullptr;
    bool finished = false; // the surface has made its capture or was cancelled; later input is ignored
};

extern CaptureState g_capture;

// Window list of window mode.
void ResetWindowRects(bool releaseStorage);
void CollectWindowRects();
int FindWindowRectAt(POINT point);
bool WindowRectAt(int index, RECT* rect);

// Selection and copies out of the snapshot.
bool GetSelectionRect(RECT* rect);
void CentreFixedFrame();
void ResizeFixedFrame(int dx, int dy);
HBITMAP CopyScreenRect(const RECT& rect);
HBITMAP CaptureWindowAt(int index);

// Drawing on the surface, erased by copying back from the snapshot.
void DrawWindowMarks(HDC dc, int index);
void EraseWindowMarks(HDC dc, int index);
void DrawSelectionOutline(HDC dc);
void EraseSelectionOutline(HDC dc);

// Magnifier.
INT_PTR CALLBACK MagnifierDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void UpdateMagnifierBitmap();
void PlaceMagnifier();
void RedrawMagnifier();

// Capture surface.
INT_PTR CALLBACK CaptureDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void OnCaptureMouseMove();
void OnCaptureButtonDown();
void OnCaptureButtonUp();
void OnCaptureKey(HWND surface, WPARAM key, LPARAM flags);
void OnCaptureKeyUp();

} // namespace vistrel
