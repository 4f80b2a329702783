/*
 * Checks the ARGB helpers of Argb.h in two ways: hand-picked examples, and 64-bit reference
 * formulas written out here and compared over every alpha value. The flattening test also covers
 * every colour value and 256 backgrounds. Each reference rounds half up through RefRound, so an
 * exhaustive test fails wherever a helper rounds, truncates or overflows differently. Each
 * exhaustive test counts its mismatches, reports only the first five in detail and then expects
 * the count to be zero. The gradient tests pin down truncation, appending to the list, empty
 * counts and a run long enough to overflow int arithmetic.
 */
#include "image/Argb.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Failures compare these strings rather than the integers, so a mismatch prints both values as
// eight upper-case hex digits with the channels readable side by side.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(v));
    return text;
}

// n / d rounded half up, straight from the definition: the quotient plus 1 when the remainder is at
// least ceil(d / 2). 64-bit so the reference itself cannot overflow.
int64_t RefRound(int64_t n, int64_t d) {
    const int64_t q = n / d;
    const int64_t r = n % d;
    // Example: RefRound(7, 2) has q 3 and r 1, and the threshold (2 + 1) / 2 is 1, so it gives 4.
    // RefRound(382, 255) has r 127, below the threshold 128, so it gives 1.
    return r >= (d + 1) / 2 ? q + 1 : q;
}

// Shift 0 reads blue, 8 green, 16 red and 24 alpha of a 0xAARRGGBB pixel.
int64_t Ch(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// Reference flattening: an opaque pixel is returned as is, alpha 0 gives the background, and any
// other pixel mixes each channel as (a * c + (255 - a) * bg) / 255 rounded; the result is always
// opaque. Example: 0x80FF0000 on white gives red (128 * 255 + 127 * 255) / 255 = 255 and green 127
// * 255 / 255 = 127, so 0xFFFF7F7F.
uint32_t RefFlatten(uint32_t p, COLORREF bg) {
    const int64_t a = p >> 24;
    if (a == 255)
        return p;
    // A COLORREF holds red in its low byte, so the background is reordered into the pixel's blue,
    // green, red order to line up with Ch(p, 8 * i).
    const int64_t bgc[3] = {GetBValue(bg), GetGValue(bg), GetRValue(bg)}; // blue, green, red
    uint32_t out = 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
        const int64_t c = a == 0 ? bgc[i] : RefRound(a * Ch(p, 8 * i) + (255 - a) * bgc[i], 255);
        out |= static_cast<uint32_t>(c) << (8 * i);
    }
    return out;
}

// Reference for one colour over a pixel with straight alpha. The out alpha is d / 255, and each
// channel is its alpha-weighted sum divided by d. Returning early on sa 0 keeps d above zero below
// this point. Example: 0x80000000 over 0xFFFFFFFF gives d = 255 * 128 + 255 * 127 = 65025, so
// alpha 255, and colour 255 * 255 * 127 / 65025 = 127, so 0xFF7F7F7F.
uint32_t RefCompositeOver(uint32_t s, uint32_t p) {
    const int64_t sa = s >> 24, da = p >> 24;
    if (sa == 0)
        return p;
    const int64_t d = 255 * sa + da * (255 - sa);
    uint32_t out = static_cast<uint32_t>(RefRound(d, 255)) << 24;
    for (int i = 0; i < 3; ++i) {
        const int64_t n = 255 * sa * Ch(s, 8 * i) + Ch(p, 8 * i) * da * (255 - sa);
        out |= static_cast<uint32_t>(RefRound(n, d)) << (8 * i);
    }
    return out;
}

uint32_t RefCompositeArgb(uint32_t top, uint32_t bottom) {
    const int64_t ta = top >> 24, ba = bottom >> 24;
    // d is 255 times the union of the two coverages; it is zero only when both alphas are zero,
    // and that case returns 0 whatever the colours are.
    const int64_t d = 255 * ta + 255 * ba - ta * ba;
    if (d == 0)
        return 0;
    int64_t a = RefRound(d, 255);
    if (a > 255)
        a = 255;
    uint32_t out = static_cast<uint32_t>(a) << 24;
    for (int i = 0; i < 3; ++i) {
        const int64_t n = 255 * ta * Ch(top, 8 * i) + (255 - ta) * ba * Ch(bottom, 8 * i);
        out |= static_cast<uint32_t>(RefRound(n, d)) << (8 * i);
    }
    return out;
}

// Colour channel pairs that reach the ends of the range and the rounding boundaries in between.
const uint32_t kColors[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF80, 0x7F8081, 0x010203, 0xFEFDFC, 0x3C9A5E};

// --- The examples every caller relies on -------------------------------------------------------

TEST(ArgbHelpers, Examples) {
    // The first two flattening cases are the examples traced at RefFlatten: any colour with alpha
    // 0 collapses to the opaque background.
    uint32_t p = 0x80FF0000; // half-transparent red
    FlattenPixelOnColor(&p, RGB(255, 255, 255));
    EXPECT_EQ(Hex(0xFFFF7F7F), Hex(p));
    p = 0x00123456;
    FlattenPixelOnColor(&p, RGB(0, 0, 0));
    EXPECT_EQ(Hex(0xFF000000), Hex(p));
    p = 0xFF123456;
    FlattenPixelOnColor(&p, RGB(9, 9, 9));
    EXPECT_EQ(Hex(0xFF123456), Hex(p)) << "opaque pixels stay";

    struct Over {
        uint32_t color, pixel, want;
    };
    const Over overs[] = {
        {0xFF00FF00, 0x80123456, 0xFF00FF00}, // opaque colour replaces
        {0x00ABCDEF, 0x80123456, 0x80123456}, // transparent colour changes nothing
        {0x80000000, 0xFFFFFFFF, 0xFF7F7F7F}, // half black over white
        {0x80000000, 0x00FFFFFF, 0x80000000}, // over a transparent pixel
    };
    for (const Over& c : overs) {
        uint32_t q = c.pixel;
        CompositeOverPixel(c.color, &q);
        EXPECT_EQ(Hex(c.want), Hex(q)) << Hex(c.color) << " over " << Hex(c.pixel);
    }

    // ScalePixelAlpha returns the pointer it was given and touches only the alpha byte: 0x80 * 255
    // / 255 stays 0x80, a factor of 0 clears it, and 255 * 128 / 255 gives 0x80.
    p = 0x80123456;
    EXPECT_EQ(&p, ScalePixelAlpha(&p, 255));
    EXPECT_EQ(Hex(0x80123456), Hex(p));
    ScalePixelAlpha(&p, 0);
    EXPECT_EQ(Hex(0x00123456), Hex(p));
    p = 0xFF123456;
    ScalePixelAlpha(&p, 128);
    EXPECT_EQ(Hex(0x80123456), Hex(p));

    EXPECT_EQ(0u, CompositeArgb(0x00FFFFFF, 0x00123456));
    // The first colour is weighted by the alpha: red is 128 * 255 / 255 = 128, green stays 0, and
    // blue is 255 in both colours.
    EXPECT_EQ(RGB(128, 0, 255), BlendColors(128, RGB(255, 0, 255), RGB(0, 0, 255)));
}

// Null pixel pointers must be accepted without a crash; ScalePixelAlpha hands the null back.
TEST(ArgbHelpers, NullPixelsAreIgnored) {
    FlattenPixelOnColor(nullptr, 0);
    CompositeOverPixel(0xFFFFFFFF, nullptr);
    EXPECT_EQ(nullptr, ScalePixelAlpha(nullptr, 7));
}

// --- Exhaustive agreement with the 64-bit reference -----------------------------------------------

TEST(ArgbHelpers, FlattenMatchesReferenceForEveryAlphaChannelAndBackground) {
    int failures = 0;
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t c = 0; c < 256; ++c) {
            // Red rises with c, green falls, and blue steps by 37, so the three channels differ in
            // almost every pixel. 256 * 256 * 256 backgrounds make about 16.7 million calls.
            const uint32_t p = (a << 24) | (c << 16) | ((255 - c) << 8) | ((c * 37) & 0xFF);
            for (uint32_t bg = 0; bg < 256; ++bg) {
                const COLORREF background = RGB(bg, (bg * 91) & 0xFF, 255 - bg);
                uint32_t got = p;
                FlattenPixelOnColor(&got, background);
                const uint32_t want = RefFlatten(p, background);
                // The counter keeps going past five, so the final EXPECT reports the total number
                // of mismatches.
                if (got != want && ++failures <= 5)
                    ADD_FAILURE() << Hex(p) << " on " << Hex(background) << ": " << Hex(got) << " want " << Hex(want);
            }
        }
    }
    EXPECT_EQ(0, failures);
}

TEST(ArgbHelpers, CompositeOverPixelMatchesReferenceForEveryAlphaPair) {
    int failures = 0;
    for (uint32_t sa = 0; sa < 256; ++sa) {
        for (uint32_t da = 0; da < 256; ++da) {
            for (uint32_t sc : kColors) {
                for (uint32_t dc : kColors) {
                    // 256 * 256 alpha pairs times 8 * 8 colour pairs give 4,194,304 cases, with
                    // colours chosen at the ends of the range and at rounding boundaries.
                    const uint32_t s = (sa << 24) | sc, p = (da << 24) | dc;
                    uint32_t got = p;
                    CompositeOverPixel(s, &got);
                    const uint32_t want = RefCompositeOver(s, p);
                    if (got != want && ++failures <= 5)
                        ADD_FAILURE() << Hex(s) << " over " << Hex(p) << ": " << Hex(got) << " want " << Hex(want);
                }
            }
        }
    }
    EXPECT_EQ(0, failures);
}

TEST(ArgbHelpers, CompositeArgbMatchesReferenceForEveryAlphaPair) {
    int failures = 0;
    for (uint32_t ta = 0; ta < 256; ++ta) {
        for (uint32_t ba = 0; ba < 256; ++ba) {
            for (uint32_t tc : kColors) {
                for (uint32_t bc : kColors) {
                    const uint32_t top = (ta << 24) | tc, bottom = (ba << 24) | bc;
                    const uint32_t got = CompositeArgb(top, bottom), want = RefCompositeArgb(top, bottom);
                    if (got != want && ++failures <= 5)
                        ADD_FAILURE() << Hex(top) << " over " << Hex(bottom) << ": " << Hex(got) << " want "
                                      << Hex(want);
                }
            }
        }
    }
    EXPECT_EQ(0, failures);
}

TEST(ArgbHelpers, ScaleAndBlendMatchReferenceExhaustively) {
    int failures = 0;
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t f = 0; f < 256; ++f) {
            // The colour bits are held fixed, so any carry from scaling the alpha into them shows
            // as a mismatch.
            uint32_t p = (a << 24) | 0x123456;
            ScalePixelAlpha(&p, static_cast<BYTE>(f));
            const uint32_t want = (static_cast<uint32_t>(RefRound(a * f, 255)) << 24) | 0x123456;
            if (p != want && ++failures <= 5)
                ADD_FAILURE() << "alpha " << a << " x " << f << ": " << Hex(p);
        }
    }
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t t = 0; t < 256; ++t) {
            // Stepping b by 3 keeps the three nested loops to 256 * 256 * 86 blends. The channel
            // sum below runs over the COLORREF's own byte order.
            for (uint32_t b = 0; b < 256; b += 3) {
                const COLORREF top = RGB(t, 255 - t, b), bottom = RGB(b, t, 255 - b);
                const COLORREF got = BlendColors(static_cast<BYTE>(a), top, bottom);
                COLORREF want = 0;
                for (int i = 0; i < 3; ++i)
                    want |= static_cast<COLORREF>(RefRound(a * Ch(top, 8 * i) + (255 - a) * Ch(bottom, 8 * i), 255))
                            << (8 * i);
                if (got != want && ++failures <= 5)
                    ADD_FAILURE() << "blend " << a << " " << Hex(top) << " " << Hex(bottom) << ": " << Hex(got);
            }
        }
    }
    EXPECT_EQ(0, failures);
}

// --- Gradients -------------------------------------------------------------------------------------

TEST(ArgbGradient, StepsTruncateTowardsZeroInEveryChannel) {
    struct Case {
        int n;
        uint32_t from, to;
        std::vector<uint32_t> want;
    };
    const Case cases[] = {
        {3, 0x00000000, 0xFFFFFFFF, {0x00000000, 0x7F7F7F7F, 0xFFFFFFFF}},
        // Falling channels: 255 - 255 / 2 truncates to 255 - 127.
        {3, 0xFF00FF00, 0x00FF00FF, {0xFF00FF00, 0x807F807F, 0x00FF00FF}},
        {1, 0x12345678, 0x9ABCDEF0, {0x12345678}},
        {2, 0x12345678, 0x9ABCDEF0, {0x12345678, 0x9ABCDEF0}},
        {0, 0x12345678, 0x9ABCDEF0, {}},
        {-4, 0x12345678, 0x9ABCDEF0, {}},
    };
    for (const Case& c : cases) {
        // The list starts with a sentinel to prove that MakeArgbGradient appends rather than
        // replaces. A count of zero or less appends nothing, yet the call still returns true.
        std::vector<uint32_t> out = {0xDEADBEEF};
        EXPECT_TRUE(MakeArgbGradient(c.n, c.from, c.to, &out));
        ASSERT_EQ(c.want.size() + 1, out.size()) << "n " << c.n;
        EXPECT_EQ(0xDEADBEEFu, out[0]) << "appends to what the list holds";
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_EQ(Hex(c.want[i]), Hex(out[i + 1])) << "n " << c.n << " step " << i;
    }
    // Without a list to append to, the call fails.
    EXPECT_FALSE(MakeArgbGradient(3, 0, 0xFFFFFFFF, nullptr));
}

TEST(ArgbGradient, LongGradientsDoNotOverflow) {
    // 255 x i leaves the range of int beyond 8.4 million steps.
    const int n = 9000001;
    std::vector<uint32_t> out;
    ASSERT_TRUE(MakeArgbGradient(n, 0x00000000, 0xFFFFFFFF, &out));
    ASSERT_EQ(static_cast<size_t>(n), out.size());
    // The middle step is 255 * 4500000 / 9000000 = 127.5, truncated to 0x7F. The last step but one
    // is 255 * 8999999 / 9000000, just under 255, so 0xFE.
    EXPECT_EQ(Hex(0x7F7F7F7F), Hex(out[n / 2]));
    EXPECT_EQ(Hex(0xFEFEFEFE), Hex(out[n - 2]));
    EXPECT_EQ(Hex(0xFFFFFFFF), Hex(out[n - 1]));
    // A rising gradient must never step back; the loop reports only the first fall.
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i] < out[i - 1]) {
            ADD_FAILURE() << "step " << i << " falls back";
            break;
        }
}

} // namespace
