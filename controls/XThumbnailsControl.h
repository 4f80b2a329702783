// "XThumbnailsControl": the strip of format thumbnails, type code 7. One cell per format of a CMultiImage,
// each a "ContainerControl" copied from the description's cell template, with a canvas ("XImageControl", id
// 450) showing the format and an "XButtonControl" (id 451) showing its caption. The strip marks the cell of
// the current format, lets the user choose it by mouse, keyboard or wheel, adds, deletes and reorders formats
// with their cells, reads whole image files, and follows the editor's canvas into the current cell.
#pragma once

#include "controls/CanvasMessages.h"
#include "controls/ControlCore.h"

#include <string>

constexpr int kThumbnailPictureId = 450;
constexpr int kThumbnailCaptionId = 451;

// W, L as wParam, lParam. Indexes are 0-based, format numbers 1-based.
constexpr UINT XTHM_SETPRESSED = WM_USER + 2;         // L: non-zero pressed; mirrored to the descendants
constexpr UINT XTHM_SELECTCHILD = WM_USER + 3;        // W: cell, L: select; no notification
constexpr UINT XTHM_GETSELECTEDCHILD = WM_USER + 4;   // the selected cell or 0
constexpr UINT XTHM_GETCURRENTINDEX = WM_USER + 5;    // the selected cell's index, -1 when none
constexpr UINT XTHM_LOADFILE = WM_USER + 6;           // W: CImageLoadRequest*; 1 loaded, 0 failed
constexpr UINT XTHM_SETIMAGEREF = WM_USER + 7;        // W: format number, L: CImageRef*; 1 or 0
constexpr UINT XTHM_CANDELETE = WM_USER + 8;          // 1 when a deletion is allowed
constexpr UINT XTHM_DELETEFORMATS = WM_USER + 9;      // W, L: first and last index
constexpr UINT XTHM_DELETECURRENT = WM_USER + 10;     //
constexpr UINT XTHM_ADDFORMAT = WM_USER + 11;         // L: CImageFormat*, copied
constexpr UINT XTHM_SETCURRENT = WM_USER + 12;        // L: format number; no notification
constexpr UINT XTHM_CANMOVECURRENT = WM_USER + 13;    // W: non-zero towards the previous cell
constexpr UINT XTHM_MOVECURRENT = WM_USER + 14;       // W: as for XTHM_CANMOVECURRENT

// Results of XTHM_DELETEFORMATS and XTHM_DELETECURRENT.
enum { THUMBNAILS_DELETED = 0, THUMBNAILS_NO_IMAGE = 2, THUMBNAILS_NOT_ALLOWED = 3, THUMBNAILS_BAD_RANGE = 4 };
// Results of XTHM_ADDFORMAT.
enum { THUMBNAILS_ADDED = 0, THUMBNAILS_NOTHING_TO_ADD = 1, THUMBNAILS_EXISTS = 2, THUMBNAILS_REFUSED = 500 };

constexpr int XTHN_CURRENTCHANGED = -1031;
constexpr int XTHN_REBUILT = -1032;     // a file's formats replaced the image's, before the cells follow
constexpr int XTHN_CONTEXTMENU = -1033; // the popup point is in the strip's description

// The composite editor passes its canvas's XEIMN_ codes on to each of its children, the canvas as sender.

// The caption of a format: "%dx%d - %s" with "2", "16", "256", "True Colors" or "Win XP" by bit count.
std::string FormatImageFormatName(int width, int height, int bitCount);

LRESULT CALLBACK XThumbnailsControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What WM_PAINT draws: the strip's look outside its visible children.
void PaintXThumbnailsControl(HWND window, HDC dc);

bool RegisterXThumbnailsControlClass();
void UnregisterXThumbnailsControlClass();
