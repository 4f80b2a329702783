// Whole-image operations of the canvas (palettes, colour replacement, resizing, depth conversion), the
// freehand tools, and the format list with saving.
#pragma once

#include "editor/ImageControlData.h"

#include <vector>

class CPaletteSettings;

// ---- Palettes, colour replacement, resizing and depth conversion

// Answers the canvas messages of this group; false when the message is not one of them.
bool HandleCanvasColorMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Takes the palette (deleted on failure); 1 at once for 24 bits and more.
bool ApplyImageControlPalette(HWND window, HPALETTE palette, const CPaletteSettings* settings);
// Maps the planes' pixels to the new palette: 0 nearest colour, 1 keep the indexes, 2 dither.
bool QuantizeImageToPalette(HWND window, HDC colorDc, HDC maskDc, HPALETTE oldPalette, HPALETTE newPalette,
                            int bitCount, const CPaletteSettings* settings);
// The DC holds afterwards exactly the colours a format of the current depth and palette can hold.
bool RequantizeDcToImage(HWND window, HDC colorDc, HDC maskDc, COLORREF screenColor);

// Match modes: 0 opaque pixels of `from`, 1 transparent pixels, 2 inverse pixels. Replace modes: 0 `to`
// (with alpha when either mode is not 0), 1 transparent, 2 inverse (below 32 bits). Without a point the
// whole image; with one (image pixels) the brush shape centred on it.
void ReplaceColorInRect(HWND window, COLORREF from, COLORREF to, int matchMode, int replaceMode, BYTE alpha,
                        const POINT* point, bool invalidate);
// ReplaceColorInRect at every pixel of the line from the previous mouse point to `point` (image pixels).
void ReplaceColorAlongLine(HWND window, COLORREF from, COLORREF to, int matchMode, int replaceMode, BYTE alpha,
                           const POINT* point);

// 0 done, 1 failure, 2 a format of that size and depth exists (check), 3 same size.
int ResizeImageControlImage(HWND window, int width, int height, bool planes, bool repaint, bool check, bool stretch);
// The target (its size, depth and maybe colour table) receives the source converted with the canvas's
// recreate options.
bool SetImageControlImageData(HWND window, CImageFormat* target, const CImageFormat* source);

// ---- Freehand tools (mouse routines of the tool table)

void PencilToolMouse(HWND window, UINT message, POINT* point, UINT keys);
void BrushToolMouse(HWND window, UINT message, POINT* point, UINT keys);
void EraserToolMouse(HWND window, UINT message, POINT* point, UINT keys);
void ColorReplacerToolMouse(HWND window, UINT message, POINT* point, UINT keys);
// One pencil pixel at a client point, in the stroke brush.
void PencilPixel(HWND window, const POINT* point);
// Takes a hover preview of the brush, eraser or colour replacer away before the pixels are read.
void TakeAwayHoverPreview(HWND window);

// ---- Format list and saving

bool HandleFormatListMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// ---- Selection tool and floating selection

void SelectionToolMouse(HWND window, UINT message, POINT* point, UINT keys);
// Moves the floating selection by (-dx, -dy) image pixels; (0, 0) draws it again in place.
void MoveFloatingSelection(HWND window, int dx, int dy);
// Erases the old marquee, stores and draws the new one and reports it for the tools that show one.
void SetSelectionRect(HWND window, int left, int top, int right, int bottom);
void RedrawSelectionRect(HWND window, const RECT* rect);
// Null dc: a window DC taken and released inside. Drawn with NOTXOR, so drawing twice erases.
void DrawSelectionMarquee(HWND window, HDC dc, const RECT* rect, bool zoomed);

// ---- Clipboard, select all and erase

bool HandleCanvasClipboardMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
bool CopySelectionToClipboard(HWND window, bool cut);
bool PasteFromClipboard(HWND window);
bool ApplyFloatingBackground(HWND window);
// After a change of the background colour or mode: the floating selection is drawn again for it.
void FloatingBackgroundChanged(HWND window, bool color);

// ---- Effects on 32-bit images

class CImageEffect;
BOOL IsDrawingEffectAvailable(HWND window, int type);
BOOL ApplyDrawingEffect(HWND window, const CImageEffect* request);
