// Small routines the canvas and its tools share: the line stepper of freehand strokes, snapping mouse
// points to the pixel grid, transparent transfers through monochrome masks, copies of DC rectangles and of
// 32-bit layers, and their release.
#pragma once

#include "editor/ImageControlData.h"

// A Bresenham walk that visits every pixel of a line, both ends included.
struct CLineStepper {
    BYTE steep = 0; // the y axis is the major one
    int endX = 0;
    int endY = 0;
    int majorDelta = 0;
    int minorDelta = 0;
    int error = 0;
    int majorStep = 1;
    int minorStep = 1;
    int firstIncrement = 0;
    int secondIncrement = 0;
};

// Starts a walk at (x0, y0); false (x, y untouched) when start and end are the same pixel.
bool BeginLineSteps(CLineStepper* state, int x0, int y0, int x1, int y1, int* x, int* y);
// One pixel further; false when (x, y) is the end already.
bool NextLineStep(CLineStepper* state, int* x, int* y);

// Orders two points so that the first holds the smaller x and the smaller y.
void NormalizePointPair(POINT* a, POINT* b);
// A client point becomes the top-left client pixel of the zoomed image pixel under it, clamped to the image.
bool SnapPointToPixel(HWND window, int* x, int* y);

// Copies the source where its mask is black; white mask bits keep the destination.
void MaskBlit(HDC dest, HDC color, HDC mask, int x, int y, int sx, int sy, int width, int height);
// MaskBlit, then inverts the destination under masked source pixels that show the inverse of the key.
void MaskBlitWithInverse(HDC dest, HDC color, HDC mask, int x, int y, int sx, int sy, int width, int height,
                         COLORREF key);
// Inverts destination pixels where the monochrome DC is white.
void InvertWhereMaskSet(HDC dest, HDC mono, int x, int y, int sx, int sy, int width, int height);
// A new monochrome DC white where the source shows the colour; merge ORs into what the slot holds.
bool CreateColorMaskDc(CDcPair* slot, HDC source, int x, int y, int sx, int sy, int width, int height,
                       COLORREF color, bool merge);

// The slot is released and receives a copy of the (normalised) rectangle of the source.
bool CopyDcRect(CDcPair* slot, HDC source, const RECT* rect, RECT* out);
bool CopyDcPairRect(CDcPair* colorSlot, CDcPair* maskSlot, HDC colorDc, HDC maskDc, const RECT* rect, RECT* out);
void ReleaseDcPairRect(CDcPair* slot, RECT* rect);
void ReleaseDcPair(CDcPair* colorSlot, CDcPair* maskSlot, RECT* rect);

// The slot receives a new 32-bit copy of the rectangle of the format, clipped to it.
bool CopyImageLayerRect(CImageFormat** slot, const CImageFormat* format, const RECT* rect);
void DeleteImageLayer(CImageFormat** slot);
// Pastes the saved-background layer of a 32-bit floating selection back where it was copied from: the
// rectangle clipped to the image, wherever the selection stands now.
bool RestoreSavedLayer(CXImageControlData* data, const RECT* rect);

// Depth 2: monochrome; any other: a device bitmap made from a 32-bit header.
HBITMAP CreateBitmapOfDepth(HDC dc, int width, int height, int depth);
void InvalidateZoomedRect(HWND window, const RECT* rect, int zoom, bool erase);
// Deletes the planes when the canvas owns them, else only forgets them.
void ReleaseImagePlanes(HWND window);

// Offered for callers to come; no tool uses them.
// The window's pixel at the top-left of the zoomed cell under a client point; false without a window DC.
bool GetScreenPixelAtPoint(HWND window, POINT point, COLORREF* color);
// A window DC with the marquee pen held for XOR previews from the press point to the current point.
void BeginRubberBand(HWND window);
void EndRubberBand(HWND window);
void XorRectangleRubberBand(HWND window, bool first);
void XorEllipseRubberBand(HWND window, bool first);
void XorLineRubberBand(HWND window, bool first);
// End the rubber band and draw its shape from the press pixel to the current pixel into the image plane.
void CommitRubberRectangle(HWND window, bool filled);
void CommitRubberEllipse(HWND window, bool filled);
void CommitRubberGradientEllipse(HWND window, bool vertical);
void CommitRubberLine(HWND window);
// Appends count colours from `from` to `to`, channel by channel, each the nearest entry of the palette.
void BuildGradientColorList(int count, COLORREF from, COLORREF to, HPALETTE palette, std::vector<COLORREF>* list);
const LOGBRUSH* GetScreenColorLogBrush(HWND window);
// New planes of the image size owned by the canvas: white, with a black mask plane for icons and cursors.
bool CreateBlankImagePlanes(HWND window);
// XORs the brush into the DC where the monochrome DC is white.
bool FillPatternThroughMask(HDC dc, int width, int height, HDC mask, HBRUSH brush);
bool XorMonochromeInColor(HDC dc, int width, int height, HDC mono, HBRUSH brush);
// Through a monochrome bitmap and back: white stays white, every other pixel becomes black.
bool ReduceDcToMonochrome(HDC dc, int width, int height);
bool PassDcThrough32Bit(HDC dc, int width, int height);
