// Icons, cursors and bitmaps stored as resources of .exe, .dll and .ocx modules, which are opened as data
// files only: their code never runs.
#pragma once

#include "image/MultiImage.h"

// Every function fills `result` and returns true exactly when its code is 0; without a result record it
// returns false and does nothing. A failed read leaves the format list empty.

// True when every one of `size` bytes from `data` is readable memory of one mapping. The resource directory
// of a module states each item's place and size; in a damaged module they may run past the end of the mapped
// file, and the bytes there are not the module's (or not there at all).
bool BytesPresent(const void* data, DWORD size);

// Reads the icon group, cursor group or bitmap that `source` names from its module.
bool LoadImageResource(const CImageSource* source, ImageFormatList* formats, CImageIoResult* result);

// The source's kind when it is an icon, cursor or bitmap (1, 2 or 3); 0 for a null source or other kinds.
int GetImageSourceKind(const CImageSource* source);

// Read from a module the caller holds: an icon or cursor group with its items, or one bitmap.
bool ReadIconGroupResource(HMODULE module, const CImageSource* source, ImageFormatList* formats,
                           CImageIoResult* result);
bool ReadBitmapResource(HMODULE module, const CImageSource* source, ImageFormatList* formats, CImageIoResult* result);

// Replace a resource of the module file in place with formats of exactly the sizes it holds; nothing is
// added, removed or resized.
bool SaveImageResource(const CImageSource* source, const ImageFormatList* formats, CImageIoResult* result);
bool WriteIconGroupResource(const CImageSource* source, const ImageFormatList* formats, CImageIoResult* result);
bool WriteBitmapResource(const CImageSource* source, const ImageFormatList* formats, CImageIoResult* result);
