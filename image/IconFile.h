// Reading and writing .ico and .cur files.
#pragma once

#include "image/MultiImage.h"

#include <string>

// An icon or cursor file holds at most this many images.
constexpr int kMaxIconFileImages = 64;

bool ReadIconFile(const std::string& path, bool isIcon, ImageFormatList* formats, CImageIoResult* result);
bool WriteIconFile(const std::string& path, bool isIcon, ImageFormatList* formats, CImageIoResult* result);

// Gives every format the entry words of a new image of the kind: an icon's planes 1 and the format's bit
// count, or a cursor's hot spot 0,0. For an image that changes kind, whose words meant the other fields.
void SetIconEntryWords(ImageFormatList* formats, bool isIcon);

// Writes the colour rows of a 32-bit block with every alpha-0 pixel as the files' transparent value
// 0x00FFFFFF, leaving the caller's pixels alone. Shared by the icon and bitmap writers.
class CSafeFileWriter;
int WriteBlockForFile(CSafeFileWriter& writer, const CImageFormat& format, const BYTE* block, uint32_t size);
