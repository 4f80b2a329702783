// The shell's folder picker.
#pragma once

#include "image/WinApi.h"

#include <cstddef>

// Lets the user choose a file-system folder below the special folder (0: no root). 1 with the folder's path
// in `path` (at most size - 1 characters), 0 when the chosen item has no path or it does not fit, 2 when
// the user cancelled.
int BrowseForFolder(HWND owner, int specialFolder, char* path, size_t size);
