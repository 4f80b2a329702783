// "XPickBrushControl": the colour box, type code 5 (a CXPickBrushItem). It holds the foreground and
// background swatches the drawing tools paint with, the screen-colour and inverse-colour swatches, a grid of
// palette cells and the colour editor. A left click on a swatch or cell makes its colour the foreground, a
// right click the background; the active swatch is the one the colour editor edits. In palette mode (1, 4 or
// 8 bits) the grid is the image's palette and the two colours stay on its entries; otherwise it is a free
// list of swatches. Every change is reported to the parent.
#pragma once

#include "controls/ControlCore.h"

constexpr UINT XPBM_SETSCREENBRUSH = WM_USER + 2; // lParam: CBrushSpec*, given kind 1
constexpr UINT XPBM_GETSCREENBRUSH = WM_USER + 3;
constexpr UINT XPBM_SETINVERSEBRUSH = WM_USER + 4; // lParam: CBrushSpec*, given kind 2
constexpr UINT XPBM_GETINVERSEBRUSH = WM_USER + 5;
constexpr UINT XPBM_SETFOREBRUSH = WM_USER + 6; // lParam: CBrushSpec*
constexpr UINT XPBM_GETFOREBRUSH = WM_USER + 7;
constexpr UINT XPBM_SETBACKBRUSH = WM_USER + 8; // lParam: CBrushSpec*
constexpr UINT XPBM_GETBACKBRUSH = WM_USER + 9;
constexpr UINT XPBM_SETPALETTEBRUSHES = WM_USER + 10; // lParam: BrushSpecList*, resized to the palette
constexpr UINT XPBM_GETPALETTEBRUSHES = WM_USER + 11;
constexpr UINT XPBM_SETPALETTECOLORS = WM_USER + 12; // lParam: ColorList*, resized to the palette
constexpr UINT XPBM_GETPALETTECOLORS = WM_USER + 13; // lParam: ColorList* to fill
constexpr UINT XPBM_ADDSWATCHES = WM_USER + 16;      // lParam: ColorList*
constexpr UINT XPBM_ADDSWATCH = WM_USER + 17;        // lParam: COLORREF
constexpr UINT XPBM_CANADDSWATCH = WM_USER + 18;
constexpr UINT XPBM_DELETESWATCH = WM_USER + 19; // the selected cell
constexpr UINT XPBM_CANDELETESWATCH = WM_USER + 20;
constexpr UINT XPBM_CANMODIFYCOLOR = WM_USER + 21;
constexpr UINT XPBM_LOADPALETTE = WM_USER + 22; // lParam: path; a palette file code
constexpr UINT XPBM_CANLOADPALETTE = WM_USER + 23;
// lParam: path; a palette file code. wParam, when given, is a size_t* that receives how many colours the file
// could not hold (a RIFF palette keeps 256).
constexpr UINT XPBM_SAVEPALETTE = WM_USER + 24;
constexpr UINT XPBM_CANSAVEPALETTE = WM_USER + 25;
constexpr UINT XPBM_RESTOREPALETTE = WM_USER + 26;
constexpr UINT XPBM_CANRESTOREPALETTE = WM_USER + 27;
constexpr UINT XPBM_SETPALETTEOPTIONS = WM_USER + 28; // wParam: CPaletteSettings*
constexpr UINT XPBM_GETPALETTEOPTIONS = WM_USER + 29;
constexpr UINT XPBM_CANSETPALETTEOPTIONS = WM_USER + 30;
constexpr UINT XPBM_GETACTIVESWATCH = WM_USER + 31;
constexpr UINT XPBM_SETOPACITY = WM_USER + 32; // lParam: opacity
constexpr UINT XPBM_GETOPACITY = WM_USER + 33;
constexpr UINT XPBM_SETBITCOUNT = WM_USER + 34; // lParam: bit count of the edited image
constexpr UINT XPBM_GETBITCOUNT = WM_USER + 35;
constexpr UINT XPBM_ISEDITING = WM_USER + 36;
constexpr UINT XPBM_ENABLESCREENCOLORS = WM_USER + 37; // lParam: flag
constexpr UINT XPBM_READSWATCHES = WM_USER + 38;       // lParam: path; a palette file code
constexpr UINT XPBM_WRITESWATCHES = WM_USER + 39;      // lParam: path; a palette file code

constexpr int XPBN_FORECHANGED = -1001;
constexpr int XPBN_BACKCHANGED = -1002;
constexpr int XPBN_SWATCHLDBLCLK = -1007; // sender: the swatch
constexpr int XPBN_SWATCHRDBLCLK = -1008;
constexpr int XPBN_SCREENCOLORCHANGED = -1009;
constexpr int XPBN_INVERSECOLORCHANGED = -1010;
constexpr int XPBN_LOADPALETTE = -1011;
constexpr int XPBN_SAVEPALETTE = -1012;
constexpr int XPBN_RESTOREPALETTE = -1013;
constexpr int XPBN_PALETTEOPTIONS = -1014;
constexpr int XPBN_NEWSWATCH = -1015;
constexpr int XPBN_DELETESWATCH = -1016;
constexpr int XPBN_MODIFYCOLOR = -1017;
constexpr int XPBN_PALETTECHANGED = -1018;

// Child ids the box binds, and its menu commands.
enum ColorBoxChildId {
    kColorBoxCommandRowId = 70,
    kColorBoxGridId = 78,
    kColorBoxSwatchesId = 79,
    kColorBoxForeId = 80,
    kColorBoxBackId = 81,
    kColorBoxScreenSwatchesId = 82,
    kColorBoxScreenId = 83,
    kColorBoxInverseId = 84,
    kColorBoxEditorId = 85,
};
enum ColorBoxCommand {
    kMenuSeparator = 20,
    kCmdLoadPalette = 71,
    kCmdSavePalette = 72,
    kCmdRestorePalette = 73,
    kCmdPaletteOptions = 74,
    kCmdNewSwatch = 75,
    kCmdDeleteSwatch = 76,
    kCmdModifyColor = 77,
};

LRESULT CALLBACK XPickBrushControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The pop-up menu runner (TrackPopupMenuEx unless replaced); returns the one it replaces.
using TrackPopupMenuFunction = BOOL(WINAPI*)(HMENU, UINT, int, int, HWND, LPTPMPARAMS);
TrackPopupMenuFunction SetXPickBrushTrackPopupMenu(TrackPopupMenuFunction function);

bool RegisterXPickBrushControlClass(HINSTANCE instance);
void UnregisterXPickBrushControlClass(HINSTANCE instance);
