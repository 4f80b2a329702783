// Per-pixel arithmetic on 32-bit pixels 0xAARRGGBB with straight (not premultiplied) alpha:
// flattening onto an opaque colour, compositing, alpha scaling, blends and linear gradients.
// Every division rounds half up (quotient + 1 when the remainder is at least half the divisor).
#pragma once

#include "image/WinApi.h"

#include <vector>

// Makes *pixel opaque over the background colour (COLORREF 0x00BBGGRR), in place.
void FlattenPixelOnColor(uint32_t* pixel, COLORREF background);

// Composites the ARGB colour over *pixel, in place; nothing when the colour's alpha is 0.
void CompositeOverPixel(uint32_t color, uint32_t* pixel);

// Alpha of *pixel becomes alpha x factor / 255; the colour stays. Returns the pixel.
uint32_t* ScalePixelAlpha(uint32_t* pixel, BYTE factor);

// Appends n pixels running linearly in all four channels from `from` (first) to `to` (last).
// False without a list, or when the pixels cannot be stored (the list is then left as it was).
bool MakeArgbGradient(int n, uint32_t from, uint32_t to, std::vector<uint32_t>* out);

// Each channel alpha x top + (255 - alpha) x bottom; the top byte of the result is 0.
COLORREF BlendColors(BYTE alpha, COLORREF top, COLORREF bottom);

// Top composited over bottom; 0 when both are fully transparent.
uint32_t CompositeArgb(uint32_t top, uint32_t bottom);
