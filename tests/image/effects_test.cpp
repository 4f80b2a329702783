#include "image/Effects.h"

#include "image/RasterEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using FormatPtr = std::unique_ptr<CImageFormat>;
using Pixels = std::vector<uint32_t>;

RECT MakeRect(int left, int top, int right, int bottom) {
    RECT r;
    SetRect(&r, left, top, right, bottom);
    return r;
}

// A 32-bit image from pixels listed top row first; stored bottom-up, or top-down when asked.
FormatPtr MakeImage(int width, int height, const Pixels& pixels, bool topDown = false) {
    FormatPtr f(CreateImageFormat(width, height, 32, false));
    if (topDown)
        f->m_header->biHeight = -height;
    uint32_t* bits = reinterpret_cast<uint32_t*>(f->m_colorBits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[(topDown ? y : height - 1 - y) * width + x] = pixels[static_cast<size_t>(y) * width + x];
    return f;
}

// The pixels as hex, top row first, one line per row, read without the engine.
std::string Grid(const CImageFormat* f) {
    const bool topDown = f->m_header->biHeight < 0;
    const uint32_t* bits = reinterpret_cast<const uint32_t*>(f->m_colorBits);
    std::string s;
    for (int y = 0; y < f->m_height; ++y) {
        for (int x = 0; x < f->m_width; ++x) {
            char text[16];
            std::snprintf(text, sizeof text, "%08X", bits[(topDown ? y : f->m_height - 1 - y) * f->m_width + x]);
            s += text;
            s += x + 1 < f->m_width ? " " : "\n";
        }
    }
    return s;
}

std::string Grid(int width, const Pixels& pixels) {
    FormatPtr f = MakeImage(width, static_cast<int>(pixels.size()) / width, pixels);
    return Grid(f.get());
}

// Random pixels; every `transparentEvery`-th (by chance) has alpha 0 but keeps a colour, the others get
// the `alphaBits` set.
Pixels NoisyPixels(int count, uint32_t seed, uint32_t transparentEvery, uint32_t alphaBits) {
    Pixels pixels(static_cast<size_t>(count));
    for (uint32_t& p : pixels) {
        seed = seed * 1664525u + 1013904223u;
        p = seed % transparentEvery == 0 ? seed & 0x00FFFFFFu : seed | alphaBits;
    }
    return pixels;
}

const int32_t kSmooth[9] = {1, 1, 1, 1, 8, 1, 1, 1, 1};
const int32_t kBlur[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
const int32_t kSharpen[9] = {-1, -1, -1, -1, 15, -1, -1, -1, -1};
const int32_t kEmboss[9] = {0, 0, -1, 0, 0, 0, 1, 0, 0};

// --- Refusals ----------------------------------------------------------------------------------------

TEST(Effects, RefuseMissingOrWrongInputsAndChangeNothing) {
    using Effect = bool (*)(CImageFormat*, const RECT*);
    const Effect effects[] = {
        [](CImageFormat* f, const RECT* r) { return GrayscaleRect(f, r); },
        [](CImageFormat* f, const RECT* r) { return ApplyConvolutionRect(f, r, kBlur, 3, 3, 9, 0); },
        [](CImageFormat* f, const RECT* r) { return EdgeFilterRect(f, r, kBlur, 3, 3, 9, 0); },
        [](CImageFormat* f, const RECT* r) { return AdjustContrast(f, r, ContrastAngle(50)); },
        [](CImageFormat* f, const RECT* r) { return AdjustBrightness(f, r, 40); },
        [](CImageFormat* f, const RECT* r) { return DropShadowRect(f, r, 2, 1, 1); },
    };
    const Pixels pixels(16, 0xFF336699);
    const RECT all = MakeRect(0, 0, 4, 4);
    const RECT outside = MakeRect(4, 0, 9, 4);
    FormatPtr bits24(CreateImageFormat(4, 4, 24, false));
    for (size_t i = 0; i < sizeof effects / sizeof effects[0]; ++i) {
        FormatPtr f = MakeImage(4, 4, pixels);
        EXPECT_FALSE(effects[i](nullptr, &all)) << "effect " << i;
        EXPECT_FALSE(effects[i](f.get(), nullptr)) << "effect " << i;
        EXPECT_FALSE(effects[i](f.get(), &outside)) << "effect " << i;
        EXPECT_FALSE(effects[i](bits24.get(), &all)) << "effect " << i;
        EXPECT_EQ(Grid(4, pixels), Grid(f.get())) << "effect " << i;
    }

    FormatPtr f = MakeImage(4, 4, pixels);
    EXPECT_FALSE(ApplyConvolutionRect(f.get(), &all, nullptr, 3, 3, 9, 0));
    EXPECT_FALSE(ApplyConvolutionRect(f.get(), &all, kBlur, 0, 3, 9, 0));
    EXPECT_FALSE(EdgeFilterRect(f.get(), &all, nullptr, 3, 3, 9, 0));
    EXPECT_FALSE(DropShadowRect(f.get(), &all, 3, 1, 1)) << "the weight table is 5 x 5";
    EXPECT_FALSE(DropShadowRect(f.get(), &all, 2, 4, 0)) << "the shadow falls outside the image";
    EXPECT_FALSE(AdjustContrast(f.get(), &all, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(Grid(4, pixels), Grid(f.get()));
}

// --- Grayscale -----------------------------------------------------------------------------------------

TEST(Effects, GrayscaleTruncatesTheDoubleSum) {
    // The doubles of 0.299 k + 0.587 k + 0.114 k land just below k for some greys (1, 2, 128), exactly on
    // it for others (3, 255). (10, 20, 30) gives 18.15.
    const Pixels before = {0xFFFFFFFF, 0xFF010101, 0xFF020202, 0x80030303,
                           0xFF808080, 0x400A141E, 0x000A141E, 0xFF0A141E};
    const Pixels after = {0xFFFFFFFF, 0xFF000000, 0xFF010101, 0x80030303,
                          0xFF7F7F7F, 0x40121212, 0x000A141E, 0xFF121212};
    FormatPtr f = MakeImage(4, 2, before);
    const RECT firstColumns = MakeRect(0, 0, 3, 2);
    const RECT lastColumn = MakeRect(3, 0, 4, 2);
    ASSERT_TRUE(GrayscaleRect(f.get(), &firstColumns));
    Pixels want = after;
    want[3] = before[3];
    want[7] = before[7];
    EXPECT_EQ(Grid(4, want), Grid(f.get())) << "column 3 lies outside the rectangle";
    ASSERT_TRUE(GrayscaleRect(f.get(), &lastColumn));
    EXPECT_EQ(Grid(4, after), Grid(f.get()));
}

TEST(Effects, GrayscaleOfLongRowsAgreesPixelByPixel) {
    // Long rows are done several pixels at a time: each pixel must come out as it does alone, wherever it
    // lies in the row, greys that land just below a whole number and transparent pixels included.
    const Pixels before = {0xFF010101, 0xFF0A141E, 0x000A141E, 0xFF808080, 0xFFFFFFFF, 0x80030303,
                           0xFF020202, 0x01FF00FF, 0xFFC80064, 0xFF000000, 0xFF0D0D0D};
    const Pixels after = {0xFF000000, 0xFF121212, 0x000A141E, 0xFF7F7F7F, 0xFFFFFFFF, 0x80030303,
                          0xFF010101, 0x01696969, 0xFF474747, 0xFF000000, 0xFF0C0C0C};
    const int n = static_cast<int>(before.size());
    for (int shift = 0; shift < n; ++shift) {
        const int width = 3 * n; // blocks of the row and a tail
        Pixels row(width), want(width);
        for (int x = 0; x < width; ++x) {
            row[x] = before[(x + shift) % n];
            want[x] = after[(x + shift) % n];
        }
        FormatPtr f = MakeImage(width, 1, row);
        const RECT all = MakeRect(0, 0, width, 1);
        ASSERT_TRUE(GrayscaleRect(f.get(), &all));
        EXPECT_EQ(Grid(width, want), Grid(f.get())) << "shift " << shift;
    }
}

// --- Convolution -------------------------------------------------------------------------------------

TEST(Effects, ConvolutionHandComputed) {
    struct Case {
        const char* what;
        int width;
        Pixels before;
        RECT rect;
        const int32_t* kernel;
        int columns, rows, divisor, bias;
        Pixels after;
    };
    const uint32_t g = 0xFF646464;
    const Pixels colourful = {0xFF102030, 0xFF405060, 0x80FF0000, 0xFF708090, 0x00ABCDEF, 0xFFA0B0C0,
                              0xFFC8C8C8, 0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFFFFFF, 0x40404040};
    const int32_t pair[2] = {1, 2};
    const int32_t invert[1] = {-1};
    const Case cases[] = {
        {"smooth of a uniform image", 3, Pixels(9, 0x80B4C8DC), MakeRect(0, 0, 3, 3), kSmooth, 3, 3, 16, 0,
         Pixels(9, 0x80B4C8DC)},
        // Corners and edges: 15 x 100 + 255 (the hole reads as white) over 16 = 109, alpha 15 x 255 / 16 = 239.
        // Every ring pixel reads the hole once and its neighbours as they were, not as already smoothed.
        // The hole: 8 x 255 + 8 x 100 over 16 = 177, alpha 127.
        {"smooth around a transparent pixel", 3, {g, g, g, g, 0, g, g, g, g}, MakeRect(0, 0, 3, 3), kSmooth, 3, 3,
         16, 0,
         {0xEF6D6D6D, 0xEF6D6D6D, 0xEF6D6D6D, 0xEF6D6D6D, 0x7FB1B1B1, 0xEF6D6D6D, 0xEF6D6D6D, 0xEF6D6D6D,
          0xEF6D6D6D}},
        // Centre 15 x 130 - 8 x 100 over 7 = 164; corner (0, 0) reads itself for the 4 clamped taps:
        // 15 x 100 - 7 x 100 - 130 over 7 = 95.
        {"sharpen with edges clamped to the image", 3, {g, g, g, g, 0xFF828282, g, g, g, g}, MakeRect(0, 0, 3, 3),
         kSharpen, 3, 3, 7, 0,
         {0xFF5F5F5F, 0xFF5F5F5F, 0xFF5F5F5F, 0xFF5F5F5F, 0xFFA4A4A4, 0xFF5F5F5F, 0xFF5F5F5F, 0xFF5F5F5F,
          0xFF5F5F5F}},
        // Only the rectangle changes; its neighbours outside it are read as they are.
        {"sharpen of part of an image", 4, colourful, MakeRect(1, 0, 4, 2), kSharpen, 3, 3, 7, 0,
         {0xFF102030, 0xFF003C55, 0x01FF0000, 0xFF5ABEDA, 0x00ABCDEF, 0xFFC1DFFD, 0xFFFFFFFF, 0xFF000000,
          0xFF0000FF, 0xFF00FF00, 0xFFFFFFFF, 0x40404040}},
        // Divisor 0: the sum itself plus the bias, alpha included.
        {"emboss kernel", 4, colourful, MakeRect(0, 0, 4, 3), kEmboss, 3, 3, 0, 127,
         {0x00FFFFFF, 0x007FFFFF, 0x7FAFAFAF, 0x7FD7C7B7, 0x7F3F2FFF, 0xFE007FFF, 0x7F0FFE00, 0x7FFFFEEE,
          0x7F0000BE, 0x7F0000B6, 0x7F7FFF7F, 0x7FFFFFFF}},
        // An even width centres on the second column: (x - 1) + 2 (x), over 3, less 5.
        {"two-column kernel", 4, colourful, MakeRect(0, 0, 4, 3), pair, 2, 1, 3, -5,
         {0xFA0B1B2B, 0xFA2B3B4B, 0xA5BA151B, 0xCF9A505B, 0x00FAFAFA, 0xA5BAC5D0, 0xFAB5BBC0, 0xFA3D3D3D,
          0xFA0000FA, 0xFA00A550, 0xFAA5FAA5, 0x7A7A7A7A}},
        {"divisor 0 and bias 255", 2, {0xFF102030, 0x00000000}, MakeRect(0, 0, 2, 1), invert, 1, 1, 0, 255,
         {0x00EFDFCF, 0xFF000000}},
        {"divisor 0 and bias 255, sums not negative", 2, {0xFF102030, 0x00000000}, MakeRect(0, 0, 2, 1), kBlur, 3,
         3, 0, 255, {0xFFFFFFFF, 0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        for (bool topDown : {false, true}) {
            FormatPtr f = MakeImage(c.width, static_cast<int>(c.before.size()) / c.width, c.before, topDown);
            ASSERT_TRUE(ApplyConvolutionRect(f.get(), &c.rect, c.kernel, c.columns, c.rows, c.divisor, c.bias))
                << c.what;
            FormatPtr want = MakeImage(c.width, static_cast<int>(c.after.size()) / c.width, c.after);
            EXPECT_EQ(Grid(want.get()), Grid(f.get())) << c.what << (topDown ? ", top-down" : ", bottom-up");
        }
    }
}

TEST(Effects, ConvolutionOfThinSelectionsFiltersOnce) {
    // Blur of a one-pixel line between black rows: 3 x 0x90 over 9 = 0x30 each, once.
    const uint32_t k = 0xFF000000, v = 0xFF909090, w = 0xFF303030;
    FormatPtr row = MakeImage(4, 3, {k, k, k, k, v, v, v, v, k, k, k, k});
    const RECT rowRect = MakeRect(0, 1, 4, 2);
    ASSERT_TRUE(ApplyConvolutionRect(row.get(), &rowRect, kBlur, 3, 3, 9, 0));
    EXPECT_EQ(Grid(4, {k, k, k, k, w, w, w, w, k, k, k, k}), Grid(row.get()));

    FormatPtr column = MakeImage(3, 3, {k, v, k, k, v, k, k, v, k});
    const RECT columnRect = MakeRect(1, 0, 2, 3);
    ASSERT_TRUE(ApplyConvolutionRect(column.get(), &columnRect, kBlur, 3, 3, 9, 0));
    EXPECT_EQ(Grid(3, {k, w, k, k, w, k, k, w, k}), Grid(column.get()));
}

TEST(Effects, ConvolutionIsTheSameForAKernelAndDivisorScaledTogether) {
    // Small kernels and large ones (weights beyond 16 bits) are summed differently; scaling weights and
    // divisor by the same factor must not change a truncated quotient, negative sums and clamping included.
    uint32_t seed = 4242;
    Pixels pixels(13 * 9);
    for (uint32_t& p : pixels) {
        seed = seed * 1664525u + 1013904223u;
        p = seed % 5 == 0 ? seed & 0x00FFFFFFu : seed | (seed % 3 == 0 ? 0xFF000000u : 0u);
    }
    const int32_t fiveByThree[15] = {1, -2, 3, 0, 1, 2, 5, -7, 2, 1, 0, 3, -1, 1, 4};
    struct Case {
        const int32_t* kernel;
        int columns, rows, divisor, bias;
    };
    const Case cases[] = {{kSmooth, 3, 3, 16, 0},   {kSharpen, 3, 3, 7, 0},  {kSharpen, 3, 3, -3, 200},
                          {kBlur, 3, 3, 9, -40},    {kEmboss, 3, 3, 1, 127}, {fiveByThree, 5, 3, 6, 30},
                          {fiveByThree, 3, 5, 11, 0}};
    const int32_t scale = 1 << 15;
    for (const Case& c : cases) {
        std::vector<int32_t> large(c.kernel, c.kernel + c.columns * c.rows);
        for (int32_t& w : large)
            w *= scale;
        FormatPtr small = MakeImage(13, 9, pixels), big = MakeImage(13, 9, pixels);
        const RECT r = MakeRect(1, 2, 13, 8);
        ASSERT_TRUE(ApplyConvolutionRect(small.get(), &r, c.kernel, c.columns, c.rows, c.divisor, c.bias));
        ASSERT_TRUE(ApplyConvolutionRect(big.get(), &r, large.data(), c.columns, c.rows, c.divisor * scale, c.bias));
        EXPECT_EQ(Grid(big.get()), Grid(small.get())) << c.columns << "x" << c.rows << " over " << c.divisor;
    }
}

TEST(Effects, ConvolutionOfTallImagesReadsEveryRowAsItWas) {
    // Tall images are filtered a band of rows at a time: every output must still come from the pixels as
    // they were before the filter, edges clamped to the image and transparent pixels read as white.
    const int width = 11, height = 53;
    const Pixels pixels = NoisyPixels(width * height, 777, 7, 0xFF000000u);
    auto at = [&](int x, int y) {
        const uint32_t v = pixels[static_cast<size_t>(std::min(std::max(y, 0), height - 1)) * width +
                                  std::min(std::max(x, 0), width - 1)];
        return v >> 24 ? v : 0x00FFFFFFu;
    };
    const int32_t tall[15] = {1, 0, -1, 2, 1, 0, 3, 4, -2, 0, 1, 1, -1, 2, 0};
    struct Case {
        const int32_t* kernel;
        int columns, rows, divisor, bias;
        RECT rect;
    };
    const Case cases[] = {{kSharpen, 3, 3, 7, 0, MakeRect(0, 0, width, height)},
                          {kSmooth, 3, 3, 16, 0, MakeRect(2, 5, 9, 50)},
                          {tall, 3, 5, 5, 10, MakeRect(1, 0, width, 40)}};
    for (const Case& c : cases) {
        Pixels want = pixels;
        for (int y = c.rect.top; y < c.rect.bottom; ++y)
            for (int x = c.rect.left; x < c.rect.right; ++x) {
                uint32_t out = 0;
                for (int ch = 0; ch < 4; ++ch) {
                    int sum = 0;
                    for (int r = 0; r < c.rows; ++r)
                        for (int k = 0; k < c.columns; ++k)
                            sum += c.kernel[r * c.columns + k] *
                                   static_cast<int>((at(x + k - c.columns / 2, y + r - c.rows / 2) >> (8 * ch)) & 0xFF);
                    out |= static_cast<uint32_t>(std::min(std::max(sum / c.divisor + c.bias, 0), 255)) << (8 * ch);
                }
                want[static_cast<size_t>(y) * width + x] = out;
            }
        FormatPtr f = MakeImage(width, height, pixels);
        ASSERT_TRUE(ApplyConvolutionRect(f.get(), &c.rect, c.kernel, c.columns, c.rows, c.divisor, c.bias));
        EXPECT_EQ(Grid(width, want), Grid(f.get())) << c.columns << "x" << c.rows;
    }
}

// --- Edge filter ---------------------------------------------------------------------------------------

TEST(Effects, EdgeFilterHandComputed) {
    // A uniform area gives 128 inside and keeps its one-pixel border.
    const uint32_t u = 0xFF5A5A5A, m = 0xFF808080;
    FormatPtr uniform = MakeImage(4, 4, Pixels(16, u));
    const RECT all = MakeRect(0, 0, 4, 4);
    ASSERT_TRUE(EdgeFilterRect(uniform.get(), &all, kEmboss, 3, 3, 0, 127));
    EXPECT_EQ(Grid(4, {u, u, u, u, u, m, m, u, u, m, m, u, u, u, u, u}), Grid(uniform.get()));

    // (1, 1) = (125, 75, 0) with a transparent neighbour, which counts nothing: red 1000 - 610 + 128
    // clamps to 255, green 600 - 611 + 128 = 117, blue -612 + 128 clamps to 0. The transparent pixel stays.
    const uint32_t n = 0xFF646464;
    FormatPtr f = MakeImage(5, 4, {n, n, n, n, n, n, 0xFF7D4B00, 0x00FFFFFF, n, n, n, n, 0xFF0A0B0C, n, n, n, n, n, n, n});
    const RECT r = MakeRect(0, 0, 5, 4);
    ASSERT_TRUE(EdgeFilterRect(f.get(), &r, kBlur, 3, 3, 9, 0));
    EXPECT_EQ(Grid(5, {n, n, n, n, n, n, 0xFFFF7500, 0x00FFFFFF, 0xFFFFFFFF, n, n, 0xFFFFFFFF, 0xFF000000,
                       0xFFFFFFFF, n, n, n, n, n, n}),
              Grid(f.get()));

    // Rectangles of one or two pixels across are all border.
    FormatPtr thin = MakeImage(4, 4, Pixels(16, u));
    const RECT two = MakeRect(1, 0, 3, 4);
    EXPECT_TRUE(EdgeFilterRect(thin.get(), &two, kBlur, 3, 3, 9, 0));
    EXPECT_EQ(Grid(4, Pixels(16, u)), Grid(thin.get()));
}

TEST(Effects, EdgeFilterOfTallImagesReadsEveryRowAsItWas) {
    // Filtered a band of rows at a time: each inner pixel with alpha takes 8 x itself less its neighbours
    // with alpha, plus 128, clamped, from the pixels as they were; the border and alpha-0 pixels stay.
    const int width = 9, height = 41;
    const Pixels pixels = NoisyPixels(width * height, 2024, 6, 0x01000000u);
    const RECT rects[] = {MakeRect(0, 0, width, height), MakeRect(1, 3, 8, 37)};
    for (const RECT& r : rects) {
        Pixels want = pixels;
        for (int y = r.top + 1; y < r.bottom - 1; ++y)
            for (int x = r.left + 1; x < r.right - 1; ++x) {
                const uint32_t c = pixels[static_cast<size_t>(y) * width + x];
                if (!(c >> 24))
                    continue;
                uint32_t out = c & 0xFF000000u;
                for (int ch = 0; ch < 3; ++ch) {
                    int sum = 128;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const uint32_t p = pixels[static_cast<size_t>(y + dy) * width + x + dx];
                            if (p >> 24)
                                sum += (dx || dy ? -1 : 8) * static_cast<int>((p >> (8 * ch)) & 0xFF);
                        }
                    out |= static_cast<uint32_t>(std::min(std::max(sum, 0), 255)) << (8 * ch);
                }
                want[static_cast<size_t>(y) * width + x] = out;
            }
        FormatPtr f = MakeImage(width, height, pixels);
        ASSERT_TRUE(EdgeFilterRect(f.get(), &r, kBlur, 3, 3, 9, 0));
        EXPECT_EQ(Grid(width, want), Grid(f.get())) << r.left << "," << r.top;
    }
}

// --- Contrast and brightness tables --------------------------------------------------------------------

// Every red value 0-255 in one row (green and blue 0), then a transparent pixel.
FormatPtr RedRamp() {
    Pixels p;
    for (uint32_t i = 0; i < 256; ++i)
        p.push_back(0xFF000000u | i << 16);
    p.push_back(0x00400000u);
    return MakeImage(257, 1, p);
}

std::vector<int> RedsOf(const CImageFormat* f) {
    std::vector<int> reds;
    const uint32_t* bits = reinterpret_cast<const uint32_t*>(f->m_colorBits);
    for (int x = 0; x < f->m_width; ++x)
        reds.push_back(static_cast<int>((bits[x] >> 16) & 0xFF));
    return reds;
}

TEST(Effects, ContrastTables) {
    struct Case {
        int amount;
        std::vector<std::pair<int, int>> entries; // value -> result
    };
    const Case cases[] = {
        {0, {{0, 0}, {1, 1}, {127, 127}, {128, 128}, {129, 129}, {200, 200}, {255, 255}}},
        // A hard threshold at 127.
        {100, {{0, 0}, {126, 0}, {127, 255}, {255, 255}}},
        // Angle pi/8, tan 0.41421: 74 and below go to 0, 181 and above to 255; between them
        // (i - 128) / t + 128 truncated: 76 -> 2, 100 -> 60, 180 -> 253.
        {50, {{74, 0}, {76, 2}, {100, 60}, {128, 128}, {180, 253}, {181, 255}}},
        {-50, {{0, 74}, {100, 116}, {128, 128}, {255, 180}}},
        // Flat: everything within 126-128, also at -100 where the float angle passes a right angle.
        {-99, {{0, 126}, {128, 128}, {255, 128}}},
        {-100, {{0, 127}, {128, 128}, {255, 128}}},
    };
    for (const Case& c : cases) {
        FormatPtr f = RedRamp();
        const RECT r = MakeRect(0, 0, 257, 1);
        ASSERT_TRUE(AdjustContrast(f.get(), &r, ContrastAngle(c.amount)));
        const std::vector<int> reds = RedsOf(f.get());
        for (const auto& e : c.entries)
            EXPECT_EQ(e.second, reds[e.first]) << "amount " << c.amount << ", value " << e.first;
        for (int i = 1; i < 256; ++i)
            ASSERT_LE(reds[i - 1], reds[i]) << "amount " << c.amount << ": the curve never falls";
        EXPECT_EQ(0x40, reds[256]) << "a transparent pixel stays";
    }
    FormatPtr f = RedRamp();
    const RECT r = MakeRect(0, 0, 257, 1);
    const std::string before = Grid(f.get());
    ASSERT_TRUE(AdjustContrast(f.get(), &r, ContrastAngle(0)));
    EXPECT_EQ(before, Grid(f.get())) << "amount 0 changes nothing";
}

TEST(Effects, BrightnessTables) {
    const struct {
        int amount;
        std::vector<std::pair<int, int>> entries;
    } cases[] = {
        {255, {{0, 255}, {128, 255}}},
        {40, {{0, 40}, {100, 140}, {215, 255}, {255, 255}}},
        {-40, {{0, 0}, {40, 0}, {41, 1}, {255, 215}}},
        {0, {{0, 0}, {77, 77}, {255, 255}}},
        {-2000000000, {{255, 0}}},
    };
    for (const auto& c : cases) {
        FormatPtr f = RedRamp();
        const RECT r = MakeRect(0, 0, 257, 1);
        ASSERT_TRUE(AdjustBrightness(f.get(), &r, c.amount));
        const std::vector<int> reds = RedsOf(f.get());
        for (const auto& e : c.entries)
            EXPECT_EQ(e.second, reds[e.first]) << "amount " << c.amount << ", value " << e.first;
        EXPECT_EQ(0x40, reds[256]) << "a transparent pixel stays";
    }
    // Green and blue go through the same table; alpha stays.
    FormatPtr f = MakeImage(1, 1, {0x80102030});
    const RECT r = MakeRect(0, 0, 1, 1);
    ASSERT_TRUE(AdjustBrightness(f.get(), &r, 0x10));
    EXPECT_EQ(Grid(1, {0x80203040}), Grid(f.get()));
}

// --- Drop shadow ---------------------------------------------------------------------------------------

TEST(Effects, DropShadowOfAnOpaqueImageChangesNothing) {
    Pixels p;
    for (uint32_t i = 0; i < 256; ++i)
        p.push_back(0xFF000000u | i * 0x010203u);
    FormatPtr f = MakeImage(16, 16, p);
    const RECT all = MakeRect(0, 0, 16, 16);
    ASSERT_TRUE(DropShadowRect(f.get(), &all, 2, 1, 1));
    EXPECT_EQ(Grid(16, p), Grid(f.get()));
}

TEST(Effects, DropShadowHaloOfOnePixel) {
    // Alpha x weight / 65, centred one pixel right of and below the pixel: 17 x 255 / 65 = 66 at the
    // centre, 4 x 255 / 65 = 15 on the inner ring, 255 / 65 = 3 on the outer ring.
    Pixels p(256, 0);
    p[8 * 16 + 8] = 0xFF2040C0;
    FormatPtr f = MakeImage(16, 16, p);
    const RECT all = MakeRect(0, 0, 16, 16);
    ASSERT_TRUE(DropShadowRect(f.get(), &all, 2, 1, 1));
    Pixels want(256, 0);
    for (int y = 7; y <= 11; ++y)
        for (int x = 7; x <= 11; ++x) {
            const bool inner = x >= 8 && x <= 10 && y >= 8 && y <= 10;
            want[static_cast<size_t>(y) * 16 + x] = (x == 9 && y == 9 ? 66u : inner ? 15u : 3u) << 24;
        }
    want[8 * 16 + 8] = 0xFF2040C0; // the picture over its shadow
    EXPECT_EQ(Grid(16, want), Grid(f.get()));
}

TEST(Effects, DropShadowKeepsThePictureAroundTheRectangle) {
    // A red 2 x 2 square at (2, 2) on blue. Each of its pixels sees the whole square with weights
    // 17 + 4 + 4 + 4: alpha 29 x 255 / 65 = 113. Moved by (1, 1), the shadow shows at (4, 3), (3, 4) and
    // (4, 4), where black at 113 over blue leaves 142. Nothing else changes.
    const uint32_t b = 0xFF0000FF, r = 0xFFFF0000;
    Pixels p(36, b);
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            p[static_cast<size_t>(y) * 6 + x] = r;
    FormatPtr f = MakeImage(6, 6, p);
    const RECT square = MakeRect(2, 2, 4, 4);
    ASSERT_TRUE(DropShadowRect(f.get(), &square, 2, 1, 1));
    Pixels want = p;
    want[3 * 6 + 4] = 0xFF00008E;
    want[4 * 6 + 3] = 0xFF00008E;
    want[4 * 6 + 4] = 0xFF00008E;
    EXPECT_EQ(Grid(6, want), Grid(f.get()));
}

} // namespace
