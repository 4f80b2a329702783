// "XEditImageControl": the composite editor of one multi-image. It holds the thumbnail strip, the scrolling
// container with the canvas, the drawing-tools panel and the colour panel, relays its messages to the right
// child and passes the canvas's events up to its parent. Made from a CXEditImageItem description.
#pragma once

#include "editor/EditorRequests.h"
#include "image/WinApi.h"

constexpr const char* kEditImageControlClass = "XEditImageControl";

// Child ids in the editor's description.
enum EditImageChildId {
    EDIT_CHILD_THUMBNAILS = 300,
    EDIT_CHILD_CONTAINER = 301,
    EDIT_CHILD_DRAWTOOLS = 302,
    EDIT_CHILD_COLORS = 303,
    EDIT_CHILD_CANVAS = 400, // inside the container
};

// Private messages (W, L as wParam, lParam).
enum EditImageControlMessage : UINT {
    XEIM_SETITEM = WM_USER,              // L: CXEditImageItem*
    XEIM_GETITEM = WM_USER + 1,          //
    XEIM_SETCANVASBRUSH = WM_USER + 2,   // L: LOGBRUSH*
    XEIM_GETCANVASBRUSH = WM_USER + 3,   //
    XEIM_SETBACKBRUSH = WM_USER + 4,     // L: LOGBRUSH*
    XEIM_GETBACKBRUSH = WM_USER + 5,     //
    XEIM_GETZOOM = WM_USER + 6,          //
    XEIM_SETZOOM = WM_USER + 7,          // L: zoom
    XEIM_ISGRIDSHOWN = WM_USER + 8,      //
    XEIM_SHOWGRID = WM_USER + 9,         // L: flag
    XEIM_CANUNDO = WM_USER + 10,         //
    XEIM_CANREDO = WM_USER + 11,         //
    XEIM_UNDO = WM_USER + 12,            // W, L as for the canvas
    XEIM_REDO = WM_USER + 13,            // W, L as for the canvas
    XEIM_COPY = WM_USER + 14,            //
    XEIM_CANCOPY = WM_USER + 15,         //
    XEIM_CUT = WM_USER + 16,             //
    XEIM_CANCUT = WM_USER + 17,          //
    XEIM_PASTE = WM_USER + 18,           //
    XEIM_CANPASTE = WM_USER + 19,        //
    XEIM_NEWFROMFORMAT = WM_USER + 20,   // W: image kind, L: CImageFormat*
    XEIM_LOADFILE = WM_USER + 21,        // W: CImageLoadRequest*
    XEIM_SAVE = WM_USER + 22,            // W: CImageIoResult*
    XEIM_SAVEAS = WM_USER + 23,          // W: CImageIoResult*, L: path
    XEIM_CANSAVE = WM_USER + 24,         //
    XEIM_HASIMAGE = WM_USER + 25,        //
    XEIM_CANADDFORMAT = WM_USER + 26,    //
    XEIM_ADDFORMAT = WM_USER + 27,       // L: CImageFormat*
    XEIM_CANDELETEFORMAT = WM_USER + 28, //
    XEIM_DELETEFORMATS = WM_USER + 29,   // W: first, L: last (0-based)
    XEIM_DELETECURRENTFORMAT = WM_USER + 30,
    XEIM_PRINT = WM_USER + 31,           // W: printer HDC, L: print options
    XEIM_HASCANVAS = WM_USER + 32,
    XEIM_GETFORMATNUMBER = WM_USER + 33,
    XEIM_GETIMAGETYPE = WM_USER + 34,
    XEIM_ISMODIFIED = WM_USER + 35,
    XEIM_SETMODIFIED = WM_USER + 36, // L: flag
    XEIM_SELECTALL = WM_USER + 37,
    XEIM_CANSELECTALL = WM_USER + 38,
    XEIM_ERASESELECTION = WM_USER + 39,
    XEIM_CANERASESELECTION = WM_USER + 40,
    XEIM_SHOWTHUMBNAILS = WM_USER + 41, // L: flag
    XEIM_CANSHOWTHUMBNAILS = WM_USER + 42,
    XEIM_ARETHUMBNAILSSHOWN = WM_USER + 43,
    XEIM_HASCANVAS2 = WM_USER + 44,
    XEIM_ADDSWATCH = WM_USER + 45, // L: COLORREF
    XEIM_CANADDSWATCH = WM_USER + 46,
    XEIM_DELETESWATCH = WM_USER + 47,
    XEIM_CANDELETESWATCH = WM_USER + 48,
    XEIM_LOADPALETTE = WM_USER + 49, // L: path
    XEIM_CANLOADPALETTE = WM_USER + 50,
    XEIM_SAVEPALETTE = WM_USER + 51, // L: path
    XEIM_CANSAVEPALETTE = WM_USER + 52,
    XEIM_RESTOREPALETTE = WM_USER + 53,
    XEIM_CANRESTOREPALETTE = WM_USER + 54,
    XEIM_ATTACHCOLORPANEL = WM_USER + 55, // L: HWND
    XEIM_ATTACHDRAWTOOLS = WM_USER + 56,  // L: HWND
    XEIM_GETIMAGE = WM_USER + 57,         // W: flag
    XEIM_SETFORMATIMAGE = WM_USER + 58,   // L: CImageFormat*
    XEIM_GETFORMATLIST = WM_USER + 59,
    XEIM_GETFORMATCOUNT = WM_USER + 60,
    XEIM_SELECTFORMAT = WM_USER + 61, // L: format number (1-based)
    XEIM_SETTOOL = WM_USER + 62,      // L: tool code
    XEIM_GETTOOL = WM_USER + 63,
    XEIM_RESIZE = WM_USER + 64, // W: SIZE*, L: stretch flag
    XEIM_INVERT = WM_USER + 65,
    XEIM_CANMOVEFORMAT = WM_USER + 66, // W: towards the first
    XEIM_MOVEFORMAT = WM_USER + 67,    // W: towards the first
    XEIM_PASTEREPLY = WM_USER + 68,    // W: answer
    XEIM_NEWFROMBITMAP = WM_USER + 69, // L: HBITMAP
    XEIM_LOADRESOURCE = WM_USER + 70,  // W: CResourceLoadRequest*
    XEIM_SETFONT = WM_USER + 71,       // W, L: LOGFONTA*
    XEIM_GETFONT = WM_USER + 72,
    XEIM_SETIMAGEDATA = WM_USER + 73,   // W: target CImageFormat*, L: source CImageFormat*
    XEIM_NEWFROMFORMATS = WM_USER + 74, // W: image kind, L: ImageFormatList*
    XEIM_GETIMAGECOPY32 = WM_USER + 75,
    XEIM_GETSCREENCOLOR = WM_USER + 76,
    XEIM_SETREPLY2 = WM_USER + 77, // W: answer
    XEIM_SETRECREATEOPTIONS = WM_USER + 78, // L: CRecreateOptions*
    XEIM_GETFLOATINGLAYER = WM_USER + 79,
    XEIM_CLEARFILEPATH = WM_USER + 80,
    XEIM_APPLYEFFECT = WM_USER + 100,   // W: CImageEffect*
    XEIM_CANAPPLYEFFECT = WM_USER + 101, // W: effect id
    XEIM_NOP = WM_USER + 200,
};

// Notification codes the editor sends to its parent (XEIMN_UNDOSTEP only to its own children).
enum EditImageControlNotification : int {
    XEIMN_SIZECHANGED = -1021,
    XEIMN_PIXELSCHANGED = -1022,
    XEIMN_CANVASRESIZED = -1023,
    XEIMN_UNDOSTEP = -1024,
    XEIMN_PASTEASK1 = -1025,
    XEIMN_PASTEASK2 = -1026,
    XEIMN_ASK2 = -1027,
    XEIMN_THUMBPOINT = -1028,
};

// True once the window class is registered (it is registered at start-up).
bool IsEditImageControlClassRegistered();
