// Palette files (.pal) as colour lists: RIFF "PAL data" palettes (read and written), JASC text
// palettes (read only) and the editor's own format, whose first byte is "C" (read and written).
// Nothing is shown; every function returns one of the codes below and the caller words the message.
#pragma once

#include "image/DibLayout.h"

#include <cstddef>

enum PaletteFileCode : int {
    PaletteOk = 0,
    PaletteNoMemory = 1,       // null colour list, or out of memory
    PaletteNoExtension = 2,    // the path has no extension
    PaletteWrongExtension = 3, // the extension is not "PAL"
    PaletteCannotOpen = 4,
    PaletteReadError = 5,      // also colour entries the file does not hold in full
    PaletteWriteError = 6,
    PaletteSizeError = 7,      // the file size cannot be read
    PaletteCorrupted = 8,
    PaletteUnsupported = 9,    // unknown format (reading), or one that cannot be written
};

// File types of WritePaletteFile.
enum PaletteFileType : int {
    PaletteFileRiff = 1,
    PaletteFileJasc = 2, // read only: writing it answers PaletteUnsupported
    PaletteFileOwn = 3,
};

// Colours a RIFF palette can hold; longer lists are cut to their first entries.
constexpr size_t kMaxRiffPaletteColors = 256;
// Colours the own format's 16-bit count can express; longer lists are refused.
constexpr size_t kMaxOwnPaletteColors = 65535;

// Replaces the list's contents with the colours of the file. A file of no colours is refused as
// PaletteCorrupted. The list is left as it was when the file cannot be opened or read or holds no
// colours, and is emptied when a JASC text turns out to be malformed. RIFF entries lose their flags
// byte so the colours are always plain RGB values. `emptyAllowed` takes a file of no colours as an empty
// list (a swatch list the user emptied).
int ReadPaletteFile(const char* path, ColorList* colors, bool emptyAllowed = false);

// Writes the list as `fileType`. `colorsWritten`, when given, receives the number of colours the
// file holds (0 on failure), so a caller can tell that a RIFF palette was cut to 256 colours.
// The file is written beside the target and then moved over it, so a failed save keeps the
// previous file.
int WritePaletteFile(const char* path, const ColorList* colors, int fileType,
                     size_t* colorsWritten = nullptr);
int WriteRiffPaletteFile(const char* path, const ColorList* colors, size_t* colorsWritten = nullptr);
int WriteBinaryPaletteFile(const char* path, const ColorList* colors, size_t* colorsWritten = nullptr);

// The own format under any name, as the palette control keeps it: read with reading shared (a file that is
// not of the own format answers PaletteUnsupported, one of no colours PaletteCorrupted), written beside the
// target and moved over it.
int ReadOwnPaletteFile(const char* path, ColorList* colors);
int WriteOwnPaletteFile(const char* path, const ColorList* colors);
