// "XSliderControl": a labelled numeric slider of type code 9 (a CContainerItem) whose children are a trackbar
// (id 221), an edit box with the value (222) and an optional caption (220). Trackbar and edit box are kept
// in step both ways, every value is clamped to the trackbar's range, the edit box shows decimal or upper-case
// hexadecimal, and the parent is told of every change.
#pragma once

#include "controls/ControlCore.h"

#include <string>

constexpr UINT XSLM_SETVALUE = WM_USER + 2; // lParam: value, wParam: non-zero notifies; 1, 0 without record
constexpr UINT XSLM_GETVALUE = WM_USER + 3; // the trackbar's position
constexpr UINT XSLM_SETTAG = WM_USER + 4;   // lParam: tag
constexpr UINT XSLM_GETTAG = WM_USER + 5;
constexpr UINT XSLM_SETHEXMODE = WM_USER + 6; // lParam: non-zero shows hexadecimal
constexpr UINT XSLM_GETHEXMODE = WM_USER + 7;
constexpr UINT XSLM_EDITHASFOCUS = WM_USER + 8; // 1 when the edit box has the focus
constexpr UINT XSLM_ENABLE = WM_USER + 9;       // lParam: enable; the bound caption, trackbar and edit box

constexpr int XSLN_VALUECHANGED = -1051;

constexpr int kSliderCaptionId = 220;
constexpr int kSliderTrackbarId = 221;
constexpr int kSliderEditId = 222;

// What the slider builder makes a slider from. The narrower rectangles are Windows 95's.
class CSliderLayout {
  public:
    CSliderLayout();
    ~CSliderLayout() = default;

    RECT m_controlRect;
    RECT m_captionRect;
    RECT m_trackbarRect;
    RECT m_editRect;
    RECT m_decorationRect1;
    RECT m_decorationRect2;
    RECT m_decorationRect3;
    int32_t m_captionBitmap; // -1: no caption button
    int32_t m_captionImageCount;
    COLORREF m_captionMaskColor;
    int32_t m_rangeMin;
    int32_t m_rangeMax;
    int32_t m_pageSize;
    int32_t m_position;
    std::string m_captionText;
    DWORD m_extraEditStyle;
};

LRESULT CALLBACK XSliderControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool RegisterXSliderControlClass(HINSTANCE instance);
void UnregisterXSliderControlClass(HINSTANCE instance);
