// "PickColorControl": up to two "PaletteControl" grids and a colour sample make a colour picker. A click on a
// cell of either palette passes that cell's colour or brush to the sample as the left or right pick.
#pragma once

#include "controls/PaletteControl.h"

#include <memory>

constexpr char kPickColorControlClass[] = "PickColorControl";
// The class of the sample child; the library does not register it.
constexpr char kColorSampleControlClass[] = "ColorSampleControl";

constexpr UINT PCCM_SETCURSOR = WM_USER;      // L: HCURSOR
constexpr UINT PCCM_GETCURSOR = WM_USER + 1;
constexpr UINT PCCM_GETLEFTCOLOR = WM_USER + 2;
constexpr UINT PCCM_GETRIGHTCOLOR = WM_USER + 3;

constexpr int PCCN_LPICK = -966;
constexpr int PCCN_RPICK = -965;

// What the sample is sent (W = 1) and asked.
constexpr UINT kSampleSetLeftColor = WM_USER + 2;  // L: COLORREF
constexpr UINT kSampleGetLeftColor = WM_USER + 3;
constexpr UINT kSampleSetRightColor = WM_USER + 4; // L: COLORREF
constexpr UINT kSampleGetRightColor = WM_USER + 5;
constexpr UINT kSampleSetLeftBrush = WM_USER + 6;  // L: LOGBRUSH*
constexpr UINT kSampleSetRightBrush = WM_USER + 8; // L: LOGBRUSH*

// Creation record of the sample: its two swatches.
struct CColorSampleParams {
    RECT leftRect{};
    DWORD leftStyle = 0;
    RECT rightRect{};
    DWORD rightStyle = 0;
};

// Creation parameter of the control; nothing is owned.
struct CPickColorParams {
    CPickColorParams();

    HCURSOR cursor;
    int borderWidth = 0;
    COLORREF borderColor = 0;
    const LOGBRUSH* background = nullptr;
    COLORREF backgroundColor = 0;
    const CPaletteControlParams* firstPalette = nullptr;
    RECT firstRect{};
    DWORD firstStyle = 0;
    DWORD firstExStyle = 0;
    const CPaletteControlParams* secondPalette = nullptr;
    RECT secondRect{};
    DWORD secondStyle = 0;
    DWORD secondExStyle = 0;
    const CColorSampleParams* sample = nullptr;
    RECT sampleRect{};
    DWORD sampleStyle = 0;
    DWORD sampleExStyle = 0;
    const LOGBRUSH* firstSpecialBrush = nullptr;  // replaces the brush of the second palette's first cell
    const LOGBRUSH* secondSpecialBrush = nullptr; // replaces the brush of the second palette's second cell
};

// A picker record with the default palette of ten colours and the default sample, together with the
// records it points to.
class CPickColorDefaults {
public:
    CPickColorDefaults();
    CPickColorDefaults(const CPickColorDefaults&) = delete;
    CPickColorDefaults& operator=(const CPickColorDefaults&) = delete;

    CPickColorParams params;

private:
    LOGBRUSH m_brushes[10];
    CColorControlParams m_cellTemplate;
    CPaletteControlParams m_palette;
    CColorSampleParams m_sample;
};

// The per-window record (GWLP_USERDATA).
struct CPickColorControlData {
    CPickColorControlData();

    HCURSOR cursor;
    int borderWidth;
    COLORREF borderColor;
    LOGBRUSH background;
    std::unique_ptr<LOGBRUSH> firstSpecialBrush;
    std::unique_ptr<LOGBRUSH> secondSpecialBrush;
};
