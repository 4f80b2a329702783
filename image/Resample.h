// Scaling of 32-bit pixel blocks (rows of width x 4 bytes blue, green, red, alpha; the result keeps
// the source's row order).
#pragma once

#include "image/WinApi.h"

// Resample modes; any value other than the first two samples the nearest pixel.
enum ResampleMode {
    kResampleBilinear = 0,
    kResampleBicubic = 1, // Catmull-Rom
    kResampleNearest = 100,
};

// Fills dstWidth x dstHeight pixels from srcWidth x srcHeight pixels. The interpolating modes average
// areas along every direction in which the image shrinks and interpolate where it grows, on colours
// premultiplied by alpha, so transparent pixels lend no colour to their neighbours (a result pixel
// without alpha is 0). False, with nothing written, for a null pointer, a dimension below 1, or when
// the working rows cannot be allocated.
bool ResampleImage(BYTE* dst, int dstWidth, int dstHeight, const BYTE* src, int srcWidth, int srcHeight, int mode);
