// "PickClrSliderControl": the colour editor of the colour box, type code 10 (a CPickClrSliderItem). One
// colour shown as three sliders of the red-green-blue or the hue-saturation-brightness model, an opacity
// slider, a hexadecimal toggle and an "HTML:" line where the colour is read and typed as six hex digits.
#pragma once

#include "controls/ControlCore.h"

constexpr UINT PCSM_SETCOLOR = WM_USER + 2; // lParam: COLORREF
constexpr UINT PCSM_GETCOLOR = WM_USER + 3;
constexpr UINT PCSM_SETOPACITY = WM_USER + 6;    // lParam: opacity; reported back to the parent
constexpr UINT PCSM_GETOPACITY = WM_USER + 7;    // 255 without an opacity slider
constexpr UINT PCSM_SETHEXDISPLAY = WM_USER + 8; // lParam: flag
constexpr UINT PCSM_GETHEXDISPLAY = WM_USER + 9;
constexpr UINT PCSM_SHOWOPACITY = WM_USER + 10; // lParam: flag
constexpr UINT PCSM_ISOPACITYSHOWN = WM_USER + 11;
constexpr UINT PCSM_ISEDITING = WM_USER + 12; // 1 while the user types in one of the edit boxes
constexpr UINT PCSM_ENABLE = WM_USER + 13;    // lParam: enable, wParam: non-zero only the opacity slider

constexpr int PCSN_COLORCHANGED = -1061;
constexpr int PCSN_OPACITYCHANGED = -1062;

// Child ids the editor binds.
enum ColorEditorChildId {
    kEditorOpacityId = 230,
    kEditorRedId = 231,
    kEditorGreenId = 232,
    kEditorBlueId = 233,
    kEditorHueId = 234,
    kEditorSaturationId = 235,
    kEditorBrightnessId = 236,
    kEditorHexButtonId = 237,
    kEditorModelComboId = 238,
    kEditorHtmlLabelId = 239,
    kEditorHashLabelId = 240,
    kEditorHtmlEditId = 241,
    kEditorSwatchId = 242,
};

// Hue 0..360, saturation and brightness 0..100.
void RgbToHsb(COLORREF color, int* hue, int* saturation, int* brightness);
COLORREF HsbToRgb(int hue, int saturation, int brightness);

LRESULT CALLBACK PickClrSliderControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool RegisterPickClrSliderControlClass(HINSTANCE instance);
void UnregisterPickClrSliderControlClass(HINSTANCE instance);
