// The one place the image model takes its Win32 declarations from: global memory, files, GDI types.
// Readers and pixel code include this header only, so they stay easy to build elsewhere.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstddef>
#include <cstdint>
