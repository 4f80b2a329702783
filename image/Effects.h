// Effects on a rectangle of a 32-bit image: grayscale, convolution with a kernel (smooth, blur,
// sharpen), an edge filter, contrast, brightness and a drop shadow. Each clips the rectangle to the
// image and works in place; each returns false, changing nothing, for a missing image or rectangle, an
// image that is not 32-bit, or an empty clipped rectangle, and true otherwise.
#pragma once

#include "image/ImageFormat.h"
#include "image/WinApi.h"

#include <cstdint>

// Red, green and blue of every pixel with alpha become 0.299 red + 0.587 green + 0.114 blue, truncated.
bool GrayscaleRect(CImageFormat* image, const RECT* rect);

// Output (x, y) = sum over the kernel of k(r, c) x pixel (x + c - columns / 2, y + r - rows / 2), per
// channel alpha included, then clamp(sum / divisor + bias) (no division when the divisor is 0).
// Neighbours outside the image take the nearest edge pixel; a transparent neighbour counts as white
// with alpha 0. Every output reads the pixels as they were before the call.
bool ApplyConvolutionRect(CImageFormat* image, const RECT* rect, const int32_t* kernel, int columns, int rows,
                          int divisor, int bias);

// The fixed edge kernel -1 -1 -1 / -1 8 -1 / -1 -1 -1 over the rectangle less its one-pixel border,
// counting only neighbours with alpha; each colour becomes clamp(sum + 128), alpha stays. The kernel
// must be given (its values and the numbers after it are not used).
bool EdgeFilterRect(CImageFormat* image, const RECT* rect, const int32_t* kernel, int columns, int rows, int divisor,
                    int bias);

// Colour curve through (128, 128) with slope 1 / tan(angle), clamped to 0-255; angle pi/4 is the identity,
// angles towards 0 a hard threshold, towards pi/2 flat grey. Pixels without alpha stay.
bool AdjustContrast(CImageFormat* image, const RECT* rect, float angle);
// The angle AdjustContrast takes for a slider amount from -100 to 100 (0 leaves the colours alone).
float ContrastAngle(int amount);

// Adds the amount to red, green and blue of every pixel with alpha, clamped to 0-255.
bool AdjustBrightness(CImageFormat* image, const RECT* rect, int amount);

// A soft black shadow of the rectangle's alpha, moved by (dx, dy), put under the rectangle's pixels.
// Pixels of the rectangle become their picture over the shadow; the shadow that falls outside the
// rectangle darkens what lies there; the rest of the image stays. The radius must be 2.
bool DropShadowRect(CImageFormat* image, const RECT* rect, int radius, int dx, int dy);
