/*
 * Checks ResampleImage on 32-bit pixels read as 0xAARRGGBB words, with blue in the low byte.
 * Bilinear and bicubic shrink by an exact alpha-weighted area average and interpolate when
 * growing; nearest takes one source pixel for each destination pixel. Resample prefills the
 * destination with 0xCDCDCDCD so unwritten pixels show, and Grid prints pixels as hex rows for
 * readable failures. Small cases pin exact values, ExactAreaAverage gives a 64-bit reference for
 * shrinks at any ratio, stored Pillow outputs are matched within set tolerances, and a 1024-square
 * image bounds the running time.
 */
#include "image/Resample.h"

#include "tests/TestUtil.h"
#include "tests/image/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Pixels = std::vector<uint32_t>;

// Eight upper-case hex digits, so alpha is always shown even when it is zero.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(v));
    return text;
}

// Pixels in a row are separated by spaces and each row ends with a newline after width pixels.
std::string Grid(const Pixels& p, int width) {
    std::string s;
    for (size_t i = 0; i < p.size(); ++i)
        s += Hex(p[i]) + ((i + 1) % width ? " " : "\n");
    return s;
}

// The destination is returned even if the call fails; the failed expectation reports it and the
// 0xCDCDCDCD fill stays visible.
Pixels Resample(const Pixels& src, int srcWidth, int srcHeight, int dstWidth, int dstHeight, int mode) {
    Pixels dst(static_cast<size_t>(dstWidth) * dstHeight, 0xCDCDCDCD);
    EXPECT_TRUE(ResampleImage(reinterpret_cast<BYTE*>(dst.data()), dstWidth, dstHeight,
                              reinterpret_cast<const BYTE*>(src.data()), srcWidth, srcHeight, mode));
    return dst;
}

const int kModes[] = {kResampleBilinear, kResampleBicubic, kResampleNearest};

// --- Small images with known results -------------------------------------------------------------

TEST(Resample, EqualSizeKeepsOpaquePixelsAndClearsTransparentOnes) {
    // The opaque pixels and the half-transparent 0x80402010 come back unchanged, while the alpha-0
    // pixel becomes all zero.
    const Pixels src = {0xFF123456, 0x00ABCDEF, 0xFFFFFFFF, 0x80402010};
    for (int mode : {kResampleBilinear, kResampleBicubic})
        EXPECT_EQ(Grid({0xFF123456, 0x00000000, 0xFFFFFFFF, 0x80402010}, 2), Grid(Resample(src, 2, 2, 2, 2, mode), 2))
            << "mode " << mode;
}

// In the second check, alpha (128 + 0) / 2 = 64 = 0x40, and the colour is pure red because the
// transparent white pixel's weight is zero.
TEST(Resample, HalvingAveragesAndRoundsHalfUp) {
    // Blue 0, 0, 255, 255 -> 127.5 -> 128; green 0, 0, 0, 255 -> 63.75 -> 64.
    const Pixels src = {0xFF000000, 0xFF000000, 0xFF0000FF, 0xFF00FFFF};
    EXPECT_EQ(Hex(0xFF004080), Hex(Resample(src, 2, 2, 1, 1, kResampleBilinear)[0]));
    EXPECT_EQ(Hex(0xFF004080), Hex(Resample(src, 2, 2, 1, 1, kResampleBicubic)[0]));
    // Colours are weighted by alpha: the transparent pixel's white takes no part.
    EXPECT_EQ(Hex(0x40FF0000), Hex(Resample({0x80FF0000, 0x00FFFFFF}, 2, 1, 1, 1, kResampleBilinear)[0]));
}

// A copied pixel must come back exactly, both opaque and at alpha 0x80, since interpolating equal
// samples with repeated edges gives the same value.
TEST(Resample, DoublingOnePixelCopiesItInEveryMode) {
    for (uint32_t pixel : {0xFF123456u, 0x80123456u})
        for (int mode : kModes)
            EXPECT_EQ(Pixels(4, pixel), Resample({pixel}, 1, 1, 2, 2, mode)) << "mode " << mode;
}

TEST(Resample, GrowingSamplesAtIndexTimesScaleLessHalf) {
    // 2 rows to 4: row k samples y = k / 2 - 1/2 -> -0.5, 0, 0.5, 1 (edges repeat). Catmull-Rom
    // overshoots below 0 at the first row and is clamped there.
    const Pixels src = {0xFF000000, 0xFFFFFFFF};
    // At y = 0.5 black and white mix to 127.5, rounded up to 0x80; y = -0.5 repeats the black
    // edge, and y = 1 lands on the white row.
    const Pixels want = {0xFF000000, 0xFF000000, 0xFF808080, 0xFFFFFFFF};
    EXPECT_EQ(Grid(want, 1), Grid(Resample(src, 1, 2, 1, 4, kResampleBilinear), 1));
    EXPECT_EQ(Grid(want, 1), Grid(Resample(src, 1, 2, 1, 4, kResampleBicubic), 1));
    // The same four samples taken across a row must match the column result.
    EXPECT_EQ(Grid(want, 4), Grid(Resample(src, 2, 1, 4, 1, kResampleBilinear), 4));
    EXPECT_EQ(Grid(want, 4), Grid(Resample(src, 2, 1, 4, 1, kResampleBicubic), 4));
    // A step 0, 0, 255, 255 to 8: Catmull-Rom undershoots 0 before it (-16 at y = 0.5) and overshoots
    // 255 after it (271 at y = 2.5); both are held at the limit, not wrapped.
    const Pixels step = {0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF};
    // Eight rows sample y = -0.5, 0, 0.5, 1, 1.5, 2, 2.5, 3: black up to y = 1 (the -16 at 0.5
    // held at 0), the middle 0x80 at y = 1.5, then white (271 at 2.5 held at 255).
    const Pixels stepWant = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
                             0xFF808080, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    EXPECT_EQ(Grid(stepWant, 1), Grid(Resample(step, 1, 4, 1, 8, kResampleBicubic), 1));
    EXPECT_EQ(Grid(stepWant, 8), Grid(Resample(step, 4, 1, 8, 1, kResampleBicubic), 8));
}

TEST(Resample, CheckerboardStaysBlockyOnlyWithoutInterpolation) {
    const uint32_t b = 0xFF000000, w = 0xFFFFFFFF;
    const Pixels src = {b, w, w, b};
    // Doubling in nearest mode turns each source pixel into a 2x2 block of itself.
    const Pixels blocks = {b, b, w, w, b, b, w, w, w, w, b, b, w, w, b, b};
    EXPECT_EQ(Grid(blocks, 4), Grid(Resample(src, 2, 2, 4, 4, kResampleNearest), 4));
    // Mode 7 is no known mode and must give the same blocks as nearest.
    EXPECT_EQ(Grid(blocks, 4), Grid(Resample(src, 2, 2, 4, 4, 7), 4)) << "any other mode is nearest";
    const Pixels smooth = Resample(src, 2, 2, 4, 4, kResampleBilinear);
    // Bilinear must produce at least one pixel that is neither black nor white.
    bool grey = false;
    for (uint32_t p : smooth)
        grey = grey || (p != b && p != w);
    EXPECT_TRUE(grey) << Grid(smooth, 4);
}

TEST(Resample, TransparentNeighboursLendNoColour) {
    // Half-transparent red beside transparent blue: no purple at any size or mode.
    const Pixels src = {0x80FF0000, 0x000000FF};
    for (int mode : kModes)
        for (int width : {3, 4, 7}) {
            for (uint32_t p : Resample(src, 2, 1, width, 2, mode)) {
                // A pixel with any alpha must keep red's colour exactly, with no blue mixed in.
                if (p >> 24) {
                    EXPECT_EQ(0x00FF0000u, p & 0x00FFFFFFu) << "mode " << mode << " width " << width << ": " << Hex(p);
                } else if (mode != kResampleNearest) {
                    EXPECT_EQ(0u, p);
                }
            }
        }
}

TEST(Resample, SolidColourStaysSolidAtEverySizeAndMode) {
    // Premultiplied sums of a translucent colour divide back to the colour exactly.
    const uint32_t colors[] = {0x40C8C8C8, 0x03FF7F01, 0xFE010203};
    // The sizes cover shrinking both ways, growing in one direction while shrinking in the other,
    // a single pixel, and growing both ways.
    const int sizes[][2] = {{5, 3}, {3, 5}, {1, 1}, {9, 4}, {2, 8}, {13, 11}};
    for (uint32_t color : colors) {
        const Pixels src(7 * 5, color);
        for (const auto& size : sizes)
            for (int mode : kModes)
                EXPECT_EQ(Pixels(static_cast<size_t>(size[0]) * size[1], color),
                          Resample(src, 7, 5, size[0], size[1], mode))
                    << Hex(color) << " to " << size[0] << "x" << size[1] << " mode " << mode;
    }
}

// Each refused call must return false and leave the 0xCDCDCDCD destination untouched.
TEST(Resample, BadArgumentsWriteNothing) {
    const Pixels src(4, 0xFF112233);
    Pixels dst(4, 0xCDCDCDCD);
    BYTE* d = reinterpret_cast<BYTE*>(dst.data());
    const BYTE* s = reinterpret_cast<const BYTE*>(src.data());
    // Zero or negative sizes and null pointers are refused, whatever the mode, including the
    // unknown 100.
    EXPECT_FALSE(ResampleImage(d, 0, 2, s, 2, 2, 0));
    EXPECT_FALSE(ResampleImage(d, 2, -1, s, 2, 2, 1));
    EXPECT_FALSE(ResampleImage(d, 2, 2, s, 0, 2, 100));
    EXPECT_FALSE(ResampleImage(d, 2, 2, s, 2, 0, 0));
    EXPECT_FALSE(ResampleImage(d, 2, 2, nullptr, 2, 2, 0));
    EXPECT_FALSE(ResampleImage(nullptr, 2, 2, s, 2, 2, 0));
    // 65536 x 65536 pixels of 4 bytes each is 2^34 bytes, past what a 32-bit byte count can hold,
    // so the call must fail instead of writing.
    EXPECT_FALSE(ResampleImage(d, 0x10000, 0x10000, s, 2, 2, 100)) << "larger than memory can hold";
    EXPECT_EQ(Pixels(4, 0xCDCDCDCD), dst);
}

// --- Area averaging against an exact reference ---------------------------------------------------

// The shrink as a whole: destination pixel (i, k) covers [i x sw, (i + 1) x sw) x [k x sh, (k + 1) x sh)
// in units where a source pixel is dw x dh; colours weigh by area x alpha. Rounded half up, in 64 bits.
Pixels ExactAreaAverage(const Pixels& src, int sw, int sh, int dw, int dh) {
    // Length of the overlap of [a0, a1) and [b0, b1), zero when they do not meet.
    auto overlap = [](int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
        const int64_t lo = a0 > b0 ? a0 : b0, hi = a1 < b1 ? a1 : b1;
        return hi > lo ? hi - lo : 0;
    };
    // Divides rounding half up: the remainder must reach half the divisor, e.g. round(510, 4) is
    // 127 remainder 2, and 2 >= (4 + 1) / 2 gives 128.
    auto round = [](int64_t n, int64_t d) { return n / d + (n % d >= (d + 1) / 2 ? 1 : 0); };
    Pixels out;
    for (int k = 0; k < dh; ++k)
        for (int i = 0; i < dw; ++i) {
            // c sums blue, green and red (channel 0 is the low byte); a sums alpha, each weighted
            // by overlap area.
            int64_t c[3] = {}, a = 0;
            for (int t = 0; t < sh; ++t)
                for (int s = 0; s < sw; ++s) {
                    // Overlap area of source pixel (s, t) with destination pixel (i, k), in units
                    // where a destination pixel's area is sw x sh in total.
                    const int64_t w =
                        overlap(int64_t(i) * sw, int64_t(i + 1) * sw, int64_t(s) * dw, int64_t(s + 1) * dw) *
                        overlap(int64_t(k) * sh, int64_t(k + 1) * sh, int64_t(t) * dh, int64_t(t + 1) * dh);
                    const uint32_t p = src[static_cast<size_t>(t) * sw + s];
                    for (int ch = 0; ch < 3; ++ch)
                        c[ch] += w * ((p >> (8 * ch)) & 0xFF) * (p >> 24);
                    a += w * (p >> 24);
                }
            const int64_t area = int64_t(sw) * sh;
            // A mean alpha of at most 1/1000 counts as fully transparent and gives 0 in all four
            // channels.
            if (a * 1000 <= area) {
                out.push_back(0);
                continue;
            }
            // Alpha is the area mean; each colour is its premultiplied sum divided by the alpha
            // sum, which undoes the premultiplication.
            uint32_t p = static_cast<uint32_t>(round(a, area)) << 24;
            for (int ch = 0; ch < 3; ++ch)
                p |= static_cast<uint32_t>(round(c[ch], a)) << (8 * ch);
            out.push_back(p);
        }
    return out;
}

TEST(Resample, ShrinkIsTheExactAreaAverageAtAnyRatio) {
    uint32_t seed = 99;
    Pixels src(23 * 17);
    for (uint32_t& p : src) {
        // Each step of a linear congruential generator gives a whole pixel; about a quarter, where
        // bits 5 and 6 of the seed are zero, are forced opaque.
        seed = seed * 1664525u + 1013904223u;
        p = seed;
        if ((seed >> 5) % 4 == 0)
            p |= 0xFF000000u; // plenty of opaque pixels, and some transparent ones from the rest
    }
    // The sizes shrink both ways, only vertically (23x3), only horizontally (11x17), by one pixel
    // each way, and to one pixel or one row.
    const int sizes[][2] = {{22, 16}, {7, 5}, {11, 17}, {23, 3}, {10, 9}, {1, 1}, {4, 1}};
    for (const auto& size : sizes)
        for (int mode : {kResampleBilinear, kResampleBicubic})
            EXPECT_EQ(Grid(ExactAreaAverage(src, 23, 17, size[0], size[1]), size[0]),
                      Grid(Resample(src, 23, 17, size[0], size[1], mode), size[0]))
                << size[0] << "x" << size[1] << " mode " << mode;
}

TEST(Resample, NearestTakesTheIntegerMappedPixel) {
    // Odd sizes too, where src / 2 truncates.
    Pixels src(7 * 5);
    // Alpha equals the pixel's index, so every one of the 35 pixels is distinct and a wrong pick
    // shows at once.
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = 0x01000000u * static_cast<uint32_t>(i) + 0x00010203u;
    const int sizes[][2] = {{3, 2}, {16, 11}, {7, 5}, {1, 1}, {20, 3}};
    for (const auto& size : sizes) {
        Pixels want;
        for (int i = 0; i < size[1]; ++i)
            for (int j = 0; j < size[0]; ++j)
                want.push_back(src[static_cast<size_t>((5 * i + 2) / size[1]) * 7 + (7 * j + 3) / size[0]]);
        EXPECT_EQ(Grid(want, size[0]), Grid(Resample(src, 7, 5, size[0], size[1], kResampleNearest), size[0]));
    }
}

// --- Pillow's results ------------------------------------------------------------------------------

struct Fixture {
    // Width and height stay 0 and pixels empty when the file has the wrong size.
    int width = 0, height = 0;
    Pixels pixels;
};

// Reads name-WxH.bgra from the test data; a size mismatch fails an expectation and returns an
// empty fixture, which the callers' ASSERT_FALSE then stops on.
Fixture LoadFixture(const std::string& name, int width, int height) {
    Fixture f;
    const std::vector<uint8_t> bytes = ReadBytes(TestDataPath(
        ("image/resample/" + name + "-" + std::to_string(width) + "x" + std::to_string(height) + ".bgra").c_str()));
    EXPECT_EQ(static_cast<size_t>(width) * height * 4, bytes.size()) << name << " " << width << "x" << height;
    if (bytes.size() == static_cast<size_t>(width) * height * 4) {
        f.width = width;
        f.height = height;
        f.pixels.resize(bytes.size() / 4);
        // Bytes stored as B, G, R, A become 0xAARRGGBB words on a little-endian machine.
        std::memcpy(f.pixels.data(), bytes.data(), bytes.size());
    }
    return f;
}

TEST(ResamplePillow, ShrinksAgreeWithBoxOnPremultipliedPixels) {
    // Pillow's BOX result is kept premultiplied; ours is premultiplied here (rounded half up) to
    // compare. Both round, Pillow also its premultiplied input: within 1 in every channel.
    const Fixture src = LoadFixture("source", 48, 36);
    ASSERT_FALSE(src.pixels.empty());
    // Shrinks by 2, 3 and 4, in one direction only, to 4x3, and to a single pixel.
    const int sizes[][2] = {{24, 18}, {16, 12}, {12, 9}, {24, 36}, {48, 12}, {4, 3}, {1, 1}};
    for (const auto& size : sizes) {
        const Fixture box = LoadFixture("box", size[0], size[1]);
        ASSERT_FALSE(box.pixels.empty());
        for (int mode : {kResampleBilinear, kResampleBicubic}) {
            const Pixels got = Resample(src.pixels, 48, 36, size[0], size[1], mode);
            int worst = 0;
            size_t worstAt = 0;
            for (size_t i = 0; i < got.size(); ++i) {
                const uint32_t alpha = got[i] >> 24;
                for (int ch = 0; ch < 4; ++ch) {
                    const uint32_t v = (got[i] >> (8 * ch)) & 0xFF;
                    // Premultiplies our colour as v x alpha / 255, rounded half up: v = 1 at alpha
                    // 128 gives (256 + 255) / 510 = 1, against an exact 0.502; alpha is compared
                    // as it is.
                    const int ours = static_cast<int>(ch == 3 ? v : (2 * v * alpha + 255) / 510);
                    const int theirs = static_cast<int>((box.pixels[i] >> (8 * ch)) & 0xFF);
                    // Keeps the largest difference in any channel and where it occurred, for the
                    // failure message.
                    const int diff = ours > theirs ? ours - theirs : theirs - ours;
                    if (diff > worst) {
                        worst = diff;
                        worstAt = i;
                    }
                }
            }
            EXPECT_LE(worst, 1) << size[0] << "x" << size[1] << " mode " << mode << " at " << worstAt << ": "
                                << Hex(got[worstAt]) << " vs premultiplied " << Hex(box.pixels[worstAt]);
        }
    }
}

TEST(ResamplePillow, NearestAgreesExactly) {
    const Fixture src = LoadFixture("source", 48, 36);
    ASSERT_FALSE(src.pixels.empty());
    // Growth by 2, 3, 5/3 and 4/3, equal size, and shrinks by 3/2, 2 and 3.
    const int sizes[][2] = {{96, 72}, {144, 108}, {80, 60}, {64, 48}, {32, 24}, {24, 18}, {16, 12}};
    for (const auto& size : sizes) {
        const Fixture want = LoadFixture("nearest", size[0], size[1]);
        ASSERT_FALSE(want.pixels.empty());
        EXPECT_EQ(want.pixels, Resample(src.pixels, 48, 36, size[0], size[1], kResampleNearest))
            << size[0] << "x" << size[1];
    }
}

// --- Whole images --------------------------------------------------------------------------------

TEST(Resample, LargeImageHalfSizeAndBackQuickly) {
    const int size = 1024;
    Pixels src(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            src[static_cast<size_t>(y) * size + x] =
                static_cast<uint32_t>((x ^ y) & 0xFF) << 24 | static_cast<uint32_t>(x & 0xFF) << 16 |
                static_cast<uint32_t>(y & 0xFF) << 8 | static_cast<uint32_t>((x + y) & 0xFF);
    // Both buffers are reused by each mode; every call overwrites them completely.
    Pixels half(static_cast<size_t>(size / 2) * (size / 2)), back(src.size());
    for (int mode : kModes) {
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_TRUE(ResampleImage(reinterpret_cast<BYTE*>(half.data()), size / 2, size / 2,
                                  reinterpret_cast<const BYTE*>(src.data()), size, size, mode));
        const auto t1 = std::chrono::steady_clock::now();
        ASSERT_TRUE(ResampleImage(reinterpret_cast<BYTE*>(back.data()), size, size,
                                  reinterpret_cast<const BYTE*>(half.data()), size / 2, size / 2, mode));
        const auto t2 = std::chrono::steady_clock::now();
        const double down = std::chrono::duration<double, std::milli>(t1 - t0).count();
        const double up = std::chrono::duration<double, std::milli>(t2 - t1).count();
        std::printf("[ timing ] resample mode %d: %dx%d to half %.0f ms, back %.0f ms\n", mode, size, size, down, up);
        // Each direction must finish in under a second; the timings are printed either way.
        EXPECT_LT(down, 1000.0);
        EXPECT_LT(up, 1000.0);
    }
}

} // namespace
