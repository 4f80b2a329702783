// "PaletteControl": a grid of "ColorControl" cells, one per colour or brush of its creation record. It
// remembers the cell last clicked, relays the cells' clicks to its parent, sets and reads the colours of all
// cells and loads and saves them as a palette file of the editor's own format.
#pragma once

#include "controls/ColorControl.h"
#include "image/DibLayout.h"

#include <vector>

constexpr char kPaletteControlClass[] = "PaletteControl";

constexpr UINT PALM_SETCURSOR = WM_USER;          // L: HCURSOR of the background
constexpr UINT PALM_GETCURSOR = WM_USER + 1;
constexpr UINT PALM_SETCELLCURSOR = WM_USER + 2;  // L: HCURSOR of every cell
constexpr UINT PALM_GETCELLCURSOR = WM_USER + 3;
constexpr UINT PALM_SETBKBRUSH = WM_USER + 4;     // W: repaint, L: LOGBRUSH*
constexpr UINT PALM_GETBKBRUSH = WM_USER + 5;
constexpr UINT PALM_SETCOLORS = WM_USER + 6;      // L: ColorList*, emptied from the front
constexpr UINT PALM_GETCOLORS = WM_USER + 7;      // L: ColorList*, appended to
constexpr UINT PALM_GETPICKEDCOLOR = WM_USER + 8;
constexpr UINT PALM_GETPICKEDBRUSH = WM_USER + 9;
constexpr UINT PALM_GETPICKEDCELL = WM_USER + 10;
constexpr UINT PALM_SAVEFILE = WM_USER + 11;
constexpr UINT PALM_LOADFILE = WM_USER + 12;

constexpr int PALN_LCLICK = -956;
constexpr int PALN_RCLICK = -955;

// Creation parameter of the control; nothing is owned.
struct CPaletteControlParams {
    HCURSOR cursor = nullptr;
    int borderWidth = 0;       // of the cells when there is no cell template
    COLORREF borderColor = 0;  // of the cells when there is no cell template
    const LOGBRUSH* background = nullptr;
    COLORREF backgroundColor = 0; // solid background when `background` is null
    int reserved1 = 0;
    int reserved2 = 0;
    int spacingX = 0; // left margin and gap between cells
    int spacingY = 0; // top margin and gap between cells
    std::vector<const LOGBRUSH*> brushes; // one cell each, when not empty
    ColorList colors;                     // one cell each, when there are no brushes
    const CColorControlParams* cellTemplate = nullptr; // cursor, border width and colour of the cells
    int cellWidth = 0;
    int cellHeight = 0;
    DWORD cellStyle = 0;
    int reserved3 = 0;
    const CColorControlParams* secondTemplate = nullptr; // carried
    int reserved4 = 0;
    int reserved5 = 0;
};

// The per-window record (GWLP_USERDATA).
struct CPaletteControlData {
    CPaletteControlData();

    HCURSOR cursor;
    int borderWidth;
    COLORREF borderColor;
    LOGBRUSH background;
    int reserved1 = 0;
    int reserved2 = 0;
    int spacingX = 0;
    int spacingY = 0;
    CColorControlParams cellTemplate; // no brush
    int cellWidth = 8;
    int cellHeight = 8;
    DWORD cellStyle = 0;
    int reserved3 = 0;
    CColorControlParams secondTemplate;
    int reserved4 = 0;
    int reserved5 = 0;
    HWND picked = nullptr;
};

// What the control asks of its user; the program installs its file dialog and tests replace both. Null puts
// the defaults back (no file dialog: nothing is chosen; the system's message box); each answers the previous
// one.
// The file dialog: `path` holds MAX_PATH characters (in: initial name, out: chosen path); `filter` is pairs of
// texts ending with an empty text. True when a file was chosen.
using PaletteFileDialogFn = bool (*)(bool open, HWND owner, char* path, const char* filter, int filterIndex);
PaletteFileDialogFn SetPaletteFileDialog(PaletteFileDialogFn dialog);
using PaletteMessageBoxFn = int(WINAPI*)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
PaletteMessageBoxFn SetPaletteMessageBox(PaletteMessageBoxFn box);
