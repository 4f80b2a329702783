// Whole-image operations of the canvas on its current format: mirroring, quarter turns and inverting the
// colours; the activations of the flip and rotate tools; two queries about the edited image.
#pragma once

#include "editor/ImageControlData.h"

// Results of a rotation request.
enum RotateResult {
    ROTATE_DONE = 0,
    ROTATE_NO_CANVAS = 1,
    ROTATE_REFUSED = 2, // the image holds a format of the turned size already
    ROTATE_BAD_ANGLE = 400,
};

// Mirrors the current format; records no undo snapshot and ends a momentary tool.
bool FlipImageControlImage(HWND window, bool horizontal);
// Turns the current format clockwise by 90, 180 or 270 degrees (negative angles turn counter-clockwise).
int RotateImageControlImage(HWND window, int angle);
// Inverts the colours of opaque pixels and records an undo snapshot.
bool InvertImageControlColors(HWND window);

// The edited image holds a format of that width, height and bit count.
bool FormatExists(HWND window, int width, int height, int bits);
// The edited image is neither an icon nor a cursor.
bool IsBitmapImage(HWND window);

// Tool activations: a flip and its snapshot, or the rotation dialog shown.
void ActivateFlipVerticalTool(HWND window);
void ActivateFlipHorizontalTool(HWND window);
void ActivateRotateTool(HWND window);

// The rotation dialog belongs to the shell, which installs the routine that makes it (modeless, with the
// canvas as parent and creation parameter). Null removes it; the previous routine is returned.
using RotationDialogMaker = HWND (*)(HWND canvas);
RotationDialogMaker SetRotationDialogMaker(RotationDialogMaker maker);
// Destroys the canvas's rotation dialog, which would otherwise outlive the canvas.
void DestroyRotationDialog(CXImageControlData* data);

// After the screen colour of an icon or cursor below 32 bits changed: the selection's floating content and
// saved background, or the text tool's copy of the image, show the new colour too; for 32-bit images the
// text tool's preview copy is rebuilt.
void RecodeToolLayersForScreenColor(HWND window, COLORREF before, COLORREF after);
