// "ImageControl": shows one image format in one of four fit modes, offers the fit modes in a right-click menu,
// and lets the user draw on the picture with a few mouse tools in two colours. IMCM_GETDIB writes the drawn
// planes back into the format's DIB block.
#pragma once

#include "image/ImageFormat.h"

constexpr char kImageControlClass[] = "ImageControl";

constexpr UINT IMCM_SETCURSOR = WM_USER;        // L: HCURSOR
constexpr UINT IMCM_GETCURSOR = WM_USER + 1;
constexpr UINT IMCM_ACTUALSIZE = WM_USER + 2;   // fit mode 3 at zoom 1
constexpr UINT IMCM_STRETCH = WM_USER + 3;      // fit mode 0
constexpr UINT IMCM_FITSIDES = WM_USER + 4;     // fit mode 1
constexpr UINT IMCM_FITHEIGHT = WM_USER + 5;    // fit mode 2
constexpr UINT IMCM_GETWIDTH = WM_USER + 102;
constexpr UINT IMCM_GETHEIGHT = WM_USER + 103;
constexpr UINT IMCM_GETDIB = WM_USER + 104;     // planes written back into the picture; 1 or 0
constexpr UINT IMCM_SETTOOL = WM_USER + 105;    // L: tool
constexpr UINT IMCM_GETTOOL = WM_USER + 106;
constexpr UINT IMCM_SETCOLOR = WM_USER + 107;   // L: colour of the left button
constexpr UINT IMCM_GETCOLOR = WM_USER + 108;
constexpr UINT IMCM_SETCOLOR2 = WM_USER + 109;  // L: colour of the right button
constexpr UINT IMCM_GETCOLOR2 = WM_USER + 110;
constexpr UINT IMCM_SETBRUSHSIZE = WM_USER + 111; // L: edge of the brush tool's dot, in picture pixels
constexpr UINT IMCM_GETBRUSHSIZE = WM_USER + 112;

// Fit modes.
constexpr BYTE kImageStretch = 0;
constexpr BYTE kImageFitSides = 1;
constexpr BYTE kImageFitHeight = 2;
constexpr BYTE kImageZoom = 3;

// Tools; the other values do nothing.
constexpr BYTE kImageToolFill = 4;
constexpr BYTE kImageToolPencil = 5;
constexpr BYTE kImageToolBrush = 6;
constexpr BYTE kImageToolLine = 7;
constexpr BYTE kImageToolRectangle = 9;
constexpr BYTE kImageToolFilledRectangle = 10;
constexpr BYTE kImageToolEllipse = 11;
constexpr BYTE kImageToolFilledEllipse = 12;

// Commands of the fit-mode menu.
constexpr UINT kImageMenuStretch = 100;
constexpr UINT kImageMenuFitSides = 101;
constexpr UINT kImageMenuFitHeight = 102;
constexpr UINT kImageMenuActualSize = 103;

// Creation parameter of the control.
struct CImageControlParams {
    HCURSOR cursor = nullptr;
    BYTE flag = 0;           // carried
    COLORREF frameColor = 0; // carried
    bool backgroundIsBrush = false;
    const LOGBRUSH* backgroundBrush = nullptr; // when backgroundIsBrush
    COLORREF backgroundColor = 0;              // otherwise: a solid brush
    bool gridIsBrush = false;
    const LOGBRUSH* gridBrush = nullptr;
    COLORREF gridColor = 0;
    BYTE menu = 0;                  // a right click opens the fit-mode menu instead of drawing
    BYTE kind = 0;                  // 1 icon, 2 cursor: the picture has a mask
    CImageFormat* picture = nullptr; // shown and edited; not owned
    HBRUSH screenBrush = nullptr;    // shows through transparent pixels; the control deletes it
    BYTE fitMode = kImageZoom;
    BYTE zoom = 1;
    BYTE autoSize = 0; // fit mode 3: the window takes zoom x the picture's size at creation
    BYTE grid = 0;     // grid lines in fit mode 3 from zoom 4
    BYTE tool = 0;
    COLORREF color1 = 0;
    COLORREF color2 = 0;
};

// A memory device context with its own bitmap.
struct CImagePlane {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;

    bool Create(HDC like, HBITMAP made);
    void Delete();
};

// The per-window record (GWLP_USERDATA).
struct CImageControlData {
    CImageControlData();
    ~CImageControlData();
    CImageControlData(const CImageControlData&) = delete;
    CImageControlData& operator=(const CImageControlData&) = delete;

    void DeletePlanes();

    HCURSOR cursor;
    BYTE flag = 0;
    COLORREF frameColor;
    LOGBRUSH background;
    LOGBRUSH grid;
    BYTE menu = 1;
    BYTE kind = 0;
    int width = 0;
    int height = 0;
    CImagePlane color;
    CImagePlane mask;
    HBRUSH screenBrush = nullptr;
    int colorCount = 16;
    BYTE fitMode = kImageZoom;
    BYTE zoom = 1;
    BYTE showGrid = 0;
    CImageFormat* picture = nullptr;
    BYTE tool = 0;
    COLORREF color1 = 0;
    COLORREF color2 = 0;
    BYTE dotSize = 3;
    COLORREF drawColor = 0;
};

// What the control shows its user; tests replace them. Null puts the system's back; each answers the previous.
using ImageMenuTrackerFn = BOOL (*)(HMENU menu, UINT flags, int x, int y, HWND owner);
ImageMenuTrackerFn SetImageControlMenuTracker(ImageMenuTrackerFn tracker);
using ImageMessageBoxFn = int(WINAPI*)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
ImageMessageBoxFn SetImageControlMessageBox(ImageMessageBoxFn box);
