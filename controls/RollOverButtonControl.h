// "RollOverButtonControl": a flat button with hot tracking. It draws a raised border while the mouse is over
// it and a sunken one while pressed, shows the image of its strip for the visual state and an optional
// caption, can be held pressed by its parent, and reports mouse events to its parent.
#pragma once

#include <windows.h>
#include <commctrl.h>

constexpr char kRollOverButtonControlClass[] = "RollOverButtonControl";

constexpr UINT ROBM_SETDESC = WM_USER;        // L: CRollOverButtonDesc*, copied
constexpr UINT ROBM_GETDESC = WM_USER + 1;    // the button's own description
constexpr UINT ROBM_GETVALUE = WM_USER + 2;
constexpr UINT ROBM_SETPRESSED = WM_USER + 3; // L: non-zero holds the button pressed

constexpr int ROBN_HOT = -971;
constexpr int ROBN_LEAVE = -970;
constexpr int ROBN_LBUTTONDOWN = -969;
constexpr int ROBN_LBUTTONUP = -968;
constexpr int ROBN_RBUTTONDOWN = -967;
constexpr int ROBN_RBUTTONUP = -966;

// Visual states; the image of a state is the strip's image of the same number.
constexpr int kRollOverNormal = 0;
constexpr int kRollOverHot = 1;
constexpr int kRollOverPressed = 2;

// The description of a button. Copies share the texts and the font: they are borrowed, and whoever made
// the font deletes it after the last button using it is gone.
struct CRollOverButtonDesc {
    CRollOverButtonDesc();

    int id = 0;
    HCURSOR cursor;
    BYTE borderWidth = 1;
    COLORREF lightNormal, darkNormal;
    COLORREF lightHot, darkHot;
    COLORREF lightPressed, darkPressed;
    COLORREF background[3]; // normal, hot, pressed
    COLORREF text[3];       // normal, hot, pressed
    int imageMargin = 2;    // left offset of the image when there is a caption
    int reserved[3] = {0, 0, 0};
    const char* bitmap = nullptr; // resource name of the image strip in the window's module
    int imageCount = 4;
    COLORREF maskColor = RGB(255, 255, 255);
    const char* caption = nullptr;
    const char* text2 = nullptr;
    HFONT font = nullptr;
    int value = 0;
};

// The per-window record (GWLP_USERDATA).
struct CRollOverButtonControlData {
    ~CRollOverButtonControlData();

    CRollOverButtonDesc desc;
    int state = kRollOverNormal;
    HIMAGELIST images = nullptr;
    int imageWidth = 0;
    int imageHeight = 0;
    bool tracking = false;
    bool held = false;
    COLORREF paintText = 0;
    COLORREF paintBackground = RGB(255, 255, 255);
};
