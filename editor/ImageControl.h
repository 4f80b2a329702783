// "XImageControl": the pixel canvas. Its messages, notification codes and the records passed with them.
// The window is made from a CXImageItem description (CreateControlWindow) and keeps its own copy of it.
#pragma once

#include "controls/CanvasMessages.h"
#include "image/MultiImage.h"
#include "image/WinApi.h"

// Private messages (W, L as wParam, lParam); those that controls send are in controls/CanvasMessages.h.
enum ImageControlMessage : UINT {
    XIM_SETITEM = WM_USER,               // L: CXImageItem*
    XIM_GETITEM = WM_USER + 1,           //
    XIM_SETTOOL = WM_USER + 3,           // L: tool id
    XIM_GETTOOL = WM_USER + 4,           //
    XIM_SETLINEWIDTH = WM_USER + 5,      // L: width
    XIM_GETLINEWIDTH = WM_USER + 6,      //
    XIM_SETFORECOLOR = WM_USER + 7,      // L: CBrushSpec*
    XIM_GETFORECOLOR = WM_USER + 8,      //
    XIM_SETBACKCOLOR = WM_USER + 9,      // L: CBrushSpec*
    XIM_GETBACKCOLOR = WM_USER + 10,     //
    XIM_SETBRUSHLIST = WM_USER + 11,     // L: BrushSpecList*
    XIM_GETBRUSHLIST = WM_USER + 12,     //
    XIM_SETFONT = WM_USER + 13,          // L: LOGFONTA*
    XIM_GETFONT = WM_USER + 14,          //
    XIM_RENDERTEXT = WM_USER + 15,       // W: text or null, L: flag
    XIM_REPLACECOLOR = WM_USER + 16,     // W: from COLORREF, L: to COLORREF
    XIM_FLIP = WM_USER + 17,             // L: horizontal flag
    XIM_ROTATE = WM_USER + 18,           // L: angle
    XIM_SETPALETTECOLORS = WM_USER + 19, // W: CPaletteSettings* or null, L: BrushSpecList*
    XIM_GETPALETTECOLORS = WM_USER + 20, // L: BrushSpecList* out
    XIM_SETPALETTEFROMLIST = WM_USER + 21,
    XIM_GETPALETTEENTRIES = WM_USER + 22,
    XIM_SETBKMODE = WM_USER + 23, // L: 1 transparent, 2 opaque
    XIM_GETBKMODE = WM_USER + 24,
    XIM_SETRECTSTYLE = WM_USER + 25,
    XIM_GETRECTSTYLE = WM_USER + 26,
    XIM_SETELLIPSESTYLE = WM_USER + 27,
    XIM_GETELLIPSESTYLE = WM_USER + 28,
    XIM_SETROUNDRECTSTYLE = WM_USER + 29,
    XIM_GETROUNDRECTSTYLE = WM_USER + 30,
    XIM_SETBRUSHSHAPE = WM_USER + 31, // L: HIMAGELIST
    XIM_ENDMOMENTARYTOOL = WM_USER + 32,
    XIM_GETZOOM = WM_USER + 33,
    XIM_SETZOOM = WM_USER + 34, // L: zoom
    XIM_ISGRIDSHOWN = WM_USER + 35,
    XIM_SHOWGRID = WM_USER + 36, // L: flag
    XIM_CANUNDO = WM_USER + 37,
    XIM_CANREDO = WM_USER + 38,
    XIM_UNDO = WM_USER + 39, // W: finish the tool operation first, L: delete the snapshot left behind
    XIM_REDO = WM_USER + 40,
    XIM_COPY = WM_USER + 41,
    XIM_CANCOPY = WM_USER + 42,
    XIM_CUT = WM_USER + 43,
    XIM_CANCUT = WM_USER + 44,
    XIM_PASTE = WM_USER + 45,
    XIM_CANPASTE = WM_USER + 46,
    XIM_LOADFILE = WM_USER + 47,    // W: CImageLoadRequest*
    XIM_SAVE = WM_USER + 49,
    XIM_SAVEAS = WM_USER + 50,
    XIM_CANSAVE = WM_USER + 51,
    XIM_HASIMAGE = WM_USER + 52,
    XIM_CANADDFORMAT = WM_USER + 53,
    XIM_ADDFORMAT = WM_USER + 54,
    XIM_CANDELETEFORMAT = WM_USER + 55,
    XIM_DELETEFORMATS = WM_USER + 56,
    XIM_DELETECURRENTFORMAT = WM_USER + 57,
    XIM_PRINT = WM_USER + 58,
    XIM_SELECTFORMAT = WM_USER + 59, // L: format number
    XIM_GETFORMATNUMBER = WM_USER + 60,
    XIM_GETIMAGETYPE = WM_USER + 61,
    XIM_ISMODIFIED = WM_USER + 62,
    XIM_SETMODIFIED = WM_USER + 63, // W: flag
    XIM_GETPLANEDC = WM_USER + 64,  // W: image plane flag, else the mask plane
    XIM_SETPLANES = WM_USER + 65,   // W: image DC, L: mask DC
    XIM_SELECTALL = WM_USER + 66,
    XIM_CANSELECTALL = WM_USER + 67,
    XIM_ERASESELECTION = WM_USER + 68,
    XIM_CANERASESELECTION = WM_USER + 69,
    XIM_ISMOMENTARYTOOL = WM_USER + 70,
    XIM_GETCURSORPIXEL = WM_USER + 71,   // L: POINT* out
    XIM_GETSELECTIONRECT = WM_USER + 72, // L: RECT* out
    XIM_SETFORMATIMAGE = WM_USER + 74,
    XIM_GETFORMATCOUNT = WM_USER + 75,
    XIM_GETBITCOUNT = WM_USER + 76,
    XIM_GETHOTSPOT = WM_USER + 77, // L: POINT* out
    XIM_SETHOTSPOT = WM_USER + 78, // L: POINT*
    XIM_SETSCREENCOLOR = WM_USER + 79,
    XIM_RESIZE = WM_USER + 80,
    XIM_INVERT = WM_USER + 81,
    XIM_CANMOVEFORMAT = WM_USER + 82,
    XIM_MOVEFORMAT = WM_USER + 83,
    XIM_AREFORMATINDEXESVALID = WM_USER + 84,
    XIM_SWAPFORMATS = WM_USER + 85,
    XIM_GETVISUALSTATE = WM_USER + 88,
    XIM_PASTEREPLY = WM_USER + 90,
    XIM_SETBITMAP = WM_USER + 91, // L: HBITMAP
    XIM_SETCURSOR = WM_USER + 92, // L: HCURSOR
    XIM_SETIMAGEDATA = WM_USER + 93,
    XIM_GETIMAGECOPY32 = WM_USER + 94,
    XIM_GETSCREENCOLOR = WM_USER + 95,
    XIM_SETREPLY2 = WM_USER + 96,
    XIM_SETRECREATEOPTIONS = WM_USER + 97, // L: CRecreateOptions*
    XIM_GETFLOATINGLAYER = WM_USER + 98,
    XIM_CLEARFILEPATH = WM_USER + 99,
    XIM_APPLYEFFECT = WM_USER + 200,
    XIM_CANAPPLYEFFECT = WM_USER + 201,
    XIM_NOP = WM_USER + 300,
};

// Notification codes (WM_NOTIFY to the parent).
enum ImageControlNotification : int {
    XIMN_CANVASRESIZED = -959,
    XIMN_FOREPICKED = -971,
    XIMN_BACKPICKED = -972,
    XIMN_TOOLSYNC = -973,
    XIMN_SIZECHANGED = -975,
    XIMN_PIXELSCHANGED = -979,
    XIMN_ZOOMCHANGED = -981,
    XIMN_UNDOSTEP = -982,
    XIMN_HOTSPOTCHANGED = -983,
    XIMN_CURSORPIXEL = -984,
    XIMN_SELECTION = -985,
    XIMN_PALETTECHANGED = -986,
    XIMN_PASTEASK1 = -987,
    XIMN_PASTEASK2 = -988,
    XIMN_TOOLCHANGED = -989,
    XIMN_ROTATEREFUSED = -990,
    XIMN_ASK2 = -991,
};

// True once the window class is registered (it is registered at start-up).
bool IsImageControlClassRegistered();
