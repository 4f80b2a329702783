/*
 * Pixel arithmetic on 32-bit values with alpha in the top byte, then red, green and blue, and
 * colours not premultiplied. Every division goes through DivRound, so results round half up.
 * Flattening, compositing and alpha scaling change one pixel in place; gradient and blend
 * functions build new values.
 */
#include "image/Argb.h"

#include <exception>

namespace {

// n / d rounded half up: floor(n / d + 1/2) = floor((2n + d) / 2d). Every numerator here is at most
// 255 x 255 x 255 and every divisor at most 255 x 255, so 2n + d stays far below 2^32.
inline uint32_t DivRound(uint32_t n, uint32_t d) { return (2 * n + d) / (2 * d); }

// Shift 24 gives alpha, 16 red, 8 green and 0 blue.
inline uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// a x top + (255 - a) x bottom over 255, for one channel.
inline uint32_t Mix(uint32_t a, uint32_t top, uint32_t bottom) { return DivRound(a * top + (255 - a) * bottom, 255); }

} // namespace

// The result is always opaque. Example: alpha 128 and red 255 over background red 0 gives
// DivRound(32640, 255) = 128.
void FlattenPixelOnColor(uint32_t* pixel, COLORREF background) {
    if (!pixel)
        return;
    const uint32_t p = *pixel;
    const uint32_t a = p >> 24;
    if (a == 255)
        return;
    const uint32_t bgRed = GetRValue(background);
    const uint32_t bgGreen = GetGValue(background);
    const uint32_t bgBlue = GetBValue(background);
    uint32_t red, green, blue;
    if (a == 0) {
        red = bgRed;
        green = bgGreen;
        blue = bgBlue;
    } else {
        red = Mix(a, Channel(p, 16), bgRed);
        green = Mix(a, Channel(p, 8), bgGreen);
        blue = Mix(a, Channel(p, 0), bgBlue);
    }
    *pixel = 0xFF000000u | (red << 16) | (green << 8) | blue;
}

void CompositeOverPixel(uint32_t color, uint32_t* pixel) {
    if (!pixel)
        return;
    const uint32_t sa = color >> 24;
    // A fully transparent colour leaves the pixel untouched.
    if (sa == 0)
        return;
    const uint32_t p = *pixel;
    const uint32_t da = p >> 24;
    // 255 times the resulting alpha; at least 255 because sa > 0.
    const uint32_t weightTop = 255 * sa;
    const uint32_t weightBottom = da * (255 - sa);
    const uint32_t d = weightTop + weightBottom;
    // With sa 128 over da 255: 32640 + 32385 = 65025, and alpha DivRound(65025, 255) = 255 stays
    // opaque.
    uint32_t result = DivRound(d, 255) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = DivRound(weightTop * Channel(color, shift) + weightBottom * Channel(p, shift), d);
        result |= c << shift;
    }
    *pixel = result;
}

uint32_t* ScalePixelAlpha(uint32_t* pixel, BYTE factor) {
    if (!pixel)
        return pixel;
    // Colour channels stay as they are. Example: alpha 200 with factor 128 gives DivRound(25600,
    // 255) = 100.
    const uint32_t a = DivRound((*pixel >> 24) * factor, 255);
    *pixel = (*pixel & 0x00FFFFFFu) | (a << 24);
    return pixel;
}

// Appends to out without clearing it. Every channel, alpha included, runs from from to to, with
// both ends exact; n = 1 gives just from and avoids dividing by zero. Example: n = 3 from 0 to 255
// gives 0, 127, 255.
bool MakeArgbGradient(int n, uint32_t from, uint32_t to, std::vector<uint32_t>* out) {
    if (!out)
        return false;
    if (n <= 0)
        return true;
    try {
        out->reserve(out->size() + static_cast<size_t>(n));
    } catch (const std::exception&) {
        return false;
    }
    if (n == 1) {
        out->push_back(from);
        return true;
    }
    // 64-bit: (to - from) x i reaches 255 x (n - 1), beyond int for long gradients.
    const int64_t last = n - 1;
    for (int64_t i = 0; i < n; ++i) {
        uint32_t pixel = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int64_t f = Channel(from, shift);
            const int64_t t = Channel(to, shift);
            const int64_t c = f + (t - f) * i / last; // C++ division truncates towards zero
            pixel |= static_cast<uint32_t>(c) << shift;
        }
        out->push_back(pixel);
    }
    return true;
}

// Alpha 255 yields top and 0 yields bottom.
COLORREF BlendColors(BYTE alpha, COLORREF top, COLORREF bottom) {
    const uint32_t red = Mix(alpha, GetRValue(top), GetRValue(bottom));
    const uint32_t green = Mix(alpha, GetGValue(top), GetGValue(bottom));
    const uint32_t blue = Mix(alpha, GetBValue(top), GetBValue(bottom));
    return RGB(red, green, blue);
}

uint32_t CompositeArgb(uint32_t top, uint32_t bottom) {
    const uint32_t ta = top >> 24;
    const uint32_t ba = bottom >> 24;
    const uint32_t weightTop = 255 * ta;
    const uint32_t weightBottom = (255 - ta) * ba;
    const uint32_t d = weightTop + weightBottom; // = 255 ta + 255 ba - ta ba
    // d is zero only when both alphas are zero.
    if (d == 0)
        return 0;
    uint32_t a = DivRound(d, 255);
    if (a > 255)
        a = 255;
    uint32_t result = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = DivRound(weightTop * Channel(top, shift) + weightBottom * Channel(bottom, shift), d);
        result |= c << shift;
    }
    return result;
}
