// The editor's door to the codec library: a PNG or JPEG file (or a BMP under either name) as 32-bit pixels.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>

// Returns a moveable, zero-initialised global block of width * height 32-bit pixels (blue, green, red,
// alpha), bottom row first; alpha is 255 unless the image carried alpha. Null on any failure, and then the
// out-arguments are untouched. pngFirst nonzero tries PNG first, zero JPEG first. The caller frees the block.
HGLOBAL LoadImagePixels(const char* path, int32_t* width, int32_t* height, uint8_t pngFirst);
