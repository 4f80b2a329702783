// Reading and writing .bmp files.
#pragma once

#include "image/MultiImage.h"

#include <string>

bool ReadBitmapFile(const std::string& path, ImageFormatList* formats, CImageIoResult* result);
bool WriteBitmapFile(const std::string& path, ImageFormatList* formats, CImageIoResult* result);

// The yes/no question the bitmap reader asks (make a fully transparent image opaque). By default a message
// box owned by the installed main window; tests install one that answers without a message box.
using YesNoPrompt = bool (*)(const char* text, const char* caption);
YesNoPrompt SetBitmapFilePrompt(YesNoPrompt prompt);
