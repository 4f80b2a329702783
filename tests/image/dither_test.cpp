/*
 * Checks error-diffusion dithering of 32-bit 0xAARRGGBB pixels into a 1-, 4- or 8-bit packed DIB
 * with a colour table. The pixel buffer is rewritten in place with the diffused values, and each
 * pixel's nearest table index is packed into the DIB's rows. The tests check hand-traced small
 * images, packing at odd widths, short tables, targets that are refused and must be left
 * untouched, the nearest-colour search against a linear reference, whole images against a
 * step-by-step model of the diffusion, and the time taken for a large image.
 */
#include "image/Dither.h"

#include "tests/image/PackedDib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Two uppercase hex digits per byte, separated by single spaces, so bytes 0xA0 and 0x00 give "A0
// 00"; text holds two digits plus the terminator.
std::string HexBytes(const BYTE* p, int n) {
    std::string s;
    char text[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(text, sizeof text, "%02X", p[i]);
        s += (i ? " " : "") + std::string(text);
    }
    return s;
}

// Puts v in all three colour bytes under the given alpha, so Grey(128, 0x40) is 0x40808080.
uint32_t Grey(int v, uint32_t alpha = 0xFF) { return (alpha << 24) | (static_cast<uint32_t>(v) * 0x010101u); }

// Black is index 0 and white is index 1.
PackedDib BlackAndWhite(int width, int height) {
    PackedDib dib(width, height, 1, 2);
    dib.SetColor(0, 0, 0, 0);
    dib.SetColor(1, 255, 255, 255);
    return dib;
}

// The 16 colours of a 4-bit palette, in the order of the standard one.
const BYTE kColors16[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                               {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                               {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                               {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// Packs entry i of kColors16 as an opaque 0xFFRRGGBB pixel.
uint32_t Color16(int i) { return 0xFF000000u | kColors16[i][0] << 16 | kColors16[i][1] << 8 | kColors16[i][2]; }

// --- Exact outputs of small images ---------------------------------------------------------------

TEST(Dither, MidGreyOnBlackAndWhiteHandComputed) {
    // Row 0: 128 -> white (48387 < 49152), error -127: right 128 - 55 = 73, below 128 - 31 = 97,
    // below right 128 - 7 = 121. 73 -> black, error 73: right 128 + 31 = 159, below left 97 + 9 = 106,
    // below 121 + 18 = 139, below right 128 + 4 = 132. 159 -> white, error -96: right 128 - 42 = 86,
    // below left 139 - 12 = 127, below 132 - 24 = 108, below right 128 - 6 = 122. 86 -> black, error 86:
    // below left 108 + 10 = 118, below 122 + 21 = 143.
    // Row 1: 106 -> black, right 127 + 46 = 173 -> white, right 118 - 35 = 83 -> black,
    // right 143 + 36 = 179 -> white.
    PackedDib dib = BlackAndWhite(4, 2);
    // An alpha of 0x40 shows that alpha passes through untouched.
    std::vector<uint32_t> pixels(8, Grey(128, 0x40));
    ASSERT_TRUE(DitherToPalette(dib.Header(), pixels.data()));
    // Row 0 is white, black, white, black, which packs MSB first as 1010 = 0xA0; row 1 is 0101 =
    // 0x50.
    EXPECT_EQ("A0 00 00 00", HexBytes(dib.Row(0), 4));
    EXPECT_EQ("50 00 00 00", HexBytes(dib.Row(1), 4));
    const int diffused[8] = {128, 73, 159, 86, 106, 173, 83, 179};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Grey(diffused[i], 0x40), pixels[i]) << "pixel " << i << " (alpha is never touched)";
}

TEST(Dither, SingleColumnSpreadsOnlyDownwards) {
    // 128 -> white, error -127 -> 128 - 31 = 97 -> black, error 97 -> 128 + 24 = 152 -> white.
    PackedDib dib = BlackAndWhite(1, 3);
    std::vector<uint32_t> pixels(3, Grey(128));
    ASSERT_TRUE(DitherToPalette(dib.Header(), pixels.data()));
    // At 1 bit a single white pixel sets the top bit, giving 0x80.
    EXPECT_EQ("80 00 80", HexBytes(dib.Row(0), 1) + " " + HexBytes(dib.Row(1), 1) + " " + HexBytes(dib.Row(2), 1));
    // The buffer holds the value each pixel had when it was matched, after the error from above
    // was added.
    EXPECT_EQ(std::vector<uint32_t>({Grey(128), Grey(97), Grey(152)}), pixels);
}

TEST(Dither, ExactColoursPackAtOddWidthsWithoutError) {
    // The unused bits of a row's last byte and its padding must stay as they were (0xFF here).
    struct Case {
        int bitCount, width;
        // Indexes into kColors16, one row's worth.
        std::vector<int> indexes; // one row
        const char* wantRow;
    };
    // 4 bits packs the high nibble first, so 9 and 12 give 9C, and the third pixel's F shares a
    // byte with a left-over F. At 1 bit, indexes 15 and 0 are white and black, giving 10110001 =
    // B1, then a single 1 among unchanged 1s.
    const Case cases[] = {
        {4, 3, {9, 12, 15}, "9C FF FF FF"},
        {4, 5, {1, 2, 3, 4, 5}, "12 34 5F FF"},
        {1, 9, {15, 0, 15, 15, 0, 0, 0, 15, 15}, "B1 FF FF FF"},
        {8, 3, {7, 8, 15}, "07 08 0F FF"},
    };
    for (const Case& c : cases) {
        // 1 bit gets the 2-entry black and white table; 4 and 8 bits get the 16 colours, with 8
        // bits also setting biClrUsed 16.
        const int entries = c.bitCount == 1 ? 2 : 16;
        PackedDib dib(c.width, 2, c.bitCount, entries, c.bitCount == 8 ? 16 : 0);
        if (c.bitCount == 1) {
            dib.SetColor(0, 0, 0, 0);
            dib.SetColor(1, 255, 255, 255);
        } else {
            for (int i = 0; i < 16; ++i)
                dib.SetColor(i, kColors16[i][0], kColors16[i][1], kColors16[i][2]);
        }
        // The 0xFF fill over both rows acts as the unchanged value that the packing must not
        // clear.
        std::memset(dib.Row(0), 0xFF, 2 * dib.RowBytes());
        std::vector<uint32_t> pixels;
        for (int row = 0; row < 2; ++row)
            for (int index : c.indexes)
                pixels.push_back(Color16(index));
        const std::vector<uint32_t> before = pixels;
        ASSERT_TRUE(DitherToPalette(dib.Header(), pixels.data()));
        EXPECT_EQ(c.wantRow, HexBytes(dib.Row(0), 4)) << c.bitCount << " bits, width " << c.width;
        EXPECT_EQ(c.wantRow, HexBytes(dib.Row(1), 4)) << c.bitCount << " bits, width " << c.width;
        // Every pixel is an exact table colour, so each error is zero and nothing changes.
        EXPECT_EQ(before, pixels) << "exact colours leave no error to spread";
    }
}

TEST(Dither, ShortColourTableIsSearchedAloneAndTheBitsFollowIt) {
    // biClrUsed 5 at 8 bits: the pixel bits start 40 + 5 x 4 bytes into the block.
    PackedDib dib(3, 1, 8, 5, 5);
    dib.SetColor(0, 0, 0, 0);
    dib.SetColor(1, 255, 0, 0);
    dib.SetColor(2, 0, 255, 0);
    dib.SetColor(3, 0, 0, 255);
    dib.SetColor(4, 255, 255, 255);
    // 0xFF0000FF is pure blue (index 3), FAFAFA is nearest white (index 4), and 00FE00 is nearest
    // green (index 2).
    std::vector<uint32_t> pixels = {0xFF0000FF, 0xFFFAFAFA, 0xFF00FE00};
    ASSERT_TRUE(DitherToPalette(dib.Header(), pixels.data()));
    // Offset 60 is 40 + 5 x 4; the fourth byte is row padding and stays 0.
    EXPECT_EQ("03 04 02 00", HexBytes(reinterpret_cast<BYTE*>(dib.Header()) + 60, 4));
}

// --- Guards ------------------------------------------------------------------------------------

TEST(Dither, RefusedTargetsAreLeftAlone) {
    struct Case {
        const char* what;
        int bitCount, width, height, entries;
        DWORD clrUsed;
        DWORD headerSize;
    };
    // Each case must be refused: a depth with no palette, a top-down image, zero width, more
    // colours than the depth can index, or a header shorter than 40 bytes.
    const Case cases[] = {
        {"24 bits", 24, 2, 2, 0, 0, 40},
        {"16 bits", 16, 2, 2, 0, 0, 40},
        {"32 bits", 32, 2, 2, 0, 0, 40},
        {"top-down", 8, 2, -2, 256, 0, 40},
        {"no columns", 8, 0, 2, 256, 0, 40},
        {"3 colours at 1 bit", 1, 2, 2, 3, 3, 40},
        {"300 colours at 8 bits", 8, 2, 2, 300, 300, 40},
        {"short header", 8, 2, 2, 256, 0, 12},
    };
    for (const Case& c : cases) {
        PackedDib dib(c.width, c.height, c.bitCount, c.entries, c.clrUsed);
        // biSize is overwritten after construction, so only the short-header case differs from a
        // 40-byte header.
        dib.Header()->biSize = c.headerSize;
        std::vector<uint32_t> pixels(4, Grey(100));
        const int rows = c.height < 0 ? -c.height : c.height;
        // The 0xCD fill is a sentinel that shows any write into the rows.
        std::memset(dib.Row(0), 0xCD, static_cast<size_t>(dib.RowBytes()) * rows);
        EXPECT_FALSE(DitherToPalette(dib.Header(), pixels.data())) << c.what;
        for (int i = 0; i < dib.RowBytes() * rows; ++i)
            ASSERT_EQ(0xCD, dib.Row(0)[i]) << c.what;
        EXPECT_EQ(std::vector<uint32_t>(4, Grey(100)), pixels) << c.what;
    }
    PackedDib dib = BlackAndWhite(2, 2);
    uint32_t pixels[4] = {};
    EXPECT_FALSE(DitherToPalette(nullptr, pixels));
    EXPECT_FALSE(DitherToPalette(dib.Header(), nullptr));
    // A ditherer that was never given a target through Setup refuses to run.
    CPaletteDitherer idle;
    EXPECT_FALSE(idle.Run());
}

// --- Nearest colour ------------------------------------------------------------------------------

// Every entry measured in index order; the first smallest distance wins.
int LinearNearest(const RGBQUAD* table, int n, uint32_t pixel) {
    // 200000 exceeds the largest possible squared distance, 3 x 255^2 = 195075, so entry 0 always
    // sets the first best.
    int best = 0, bestDistance = 200000;
    for (int i = 0; i < n; ++i) {
        const int dr = table[i].rgbRed - static_cast<int>((pixel >> 16) & 0xFF);
        const int dg = table[i].rgbGreen - static_cast<int>((pixel >> 8) & 0xFF);
        const int db = table[i].rgbBlue - static_cast<int>(pixel & 0xFF);
        const int d = dr * dr + dg * dg + db * db;
        // Strict less-than keeps the earliest of equally close entries.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            // Stopping at an exact match cannot change the answer, since no later entry can be
            // closer than 0.
            if (d == 0)
                break;
        }
    }
    return best;
}

TEST(Dither, NearestColourIsTheFirstOfTheClosestEntries) {
    // Palettes drawn from few values hold duplicates and many equal distances.
    uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // Values near 0, 128 and 255 give many ties and duplicate entries.
    const BYTE levels[] = {0, 1, 64, 127, 128, 129, 192, 255};
    for (int round = 0; round < 6; ++round) {
        // Rounds 0-1 use 8 bits, 2-3 use 4 bits and 4-5 use 1 bit; the odd rounds build the
        // palette from the levels.
        const int bitCount = round < 2 ? 8 : (round < 4 ? 4 : 1);
        const int n = 1 << bitCount;
        PackedDib dib(1, 1, bitCount, n);
        for (int i = 0; i < n; ++i) {
            if (round % 2)
                dib.SetColor(i, levels[next() % 8], levels[next() % 8], levels[next() % 8]);
            else
                dib.SetColor(i, static_cast<BYTE>(next()), static_cast<BYTE>(next()), static_cast<BYTE>(next()));
        }
        // Setup needs a pixel buffer; this one-pixel buffer is never dithered.
        uint32_t pixel = 0;
        CPaletteDitherer d;
        ASSERT_TRUE(d.Setup(dib.Header(), &pixel));
        for (int k = 0; k < 20000; ++k) {
            // Odd k takes next() as is, a 24-bit value whose alpha byte is 0; even k takes an
            // opaque pixel built from the levels.
            const uint32_t s =
                (k % 2) ? next()
                        : (0xFF000000u | levels[next() % 8] << 16 | levels[next() % 8] << 8 | levels[next() % 8]);
            const int want = LinearNearest(dib.Table(), n, s);
            const int got = d.FindNearestColor(s);
            if (got != want) {
                ADD_FAILURE() << "round " << round << ": pixel " << std::hex << s << std::dec << " gave " << got
                              << ", want " << want;
                // Only the first mismatch in a round is reported.
                break;
            }
        }
    }
}

TEST(Dither, WholeImagesFollowTheStepByStepDiffusion) {
    // Each pixel takes its nearest entry, then each neighbour to come gains e x w / 16 (truncated towards
    // zero) per channel and is clamped at once, alpha untouched: checked against that done one step at a
    // time, with errors large enough to clamp at both ends and at every depth.
    uint32_t seed = 31337;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // Sizes below the rows' lag and short last blocks of rows too.
    const struct {
        int width, height;
    } sizes[] = {{29, 11}, {1, 5}, {2, 5}, {3, 1}, {5, 6}};
    for (const auto& size : sizes) {
        for (int bitCount : {8, 4, 1}) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
            const int width = size.width, height = size.height;
            const int n = 1 << bitCount;
            PackedDib dib(width, height, bitCount, n);
            for (int i = 0; i < n; ++i)
                dib.SetColor(i, static_cast<BYTE>(next()), static_cast<BYTE>(next()), static_cast<BYTE>(next()));
            std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
            for (uint32_t& p : pixels)
                p = next() * 257u;
            std::vector<uint32_t> want = pixels;
            std::vector<int> indexes(want.size());
            // Neighbours past either side or below the last row are skipped; y never goes negative
            // because only rows y and y + 1 are touched.
            auto spread = [&](int x, int y, const int error[3], int w) {
                if (x < 0 || x >= width || y >= height)
                    return;
                uint32_t& p = want[static_cast<size_t>(y) * width + x];
                uint32_t out = p & 0xFF000000u;
                for (int ch = 0; ch < 3; ++ch) {
                    // Channel 0 is blue, 1 green and 2 red, matching the order of error. C++
                    // division truncates towards zero, so an error of -127 at weight 7 adds -889 /
                    // 16 = -55, as in the hand-traced test.
                    const int v = static_cast<int>((p >> (8 * ch)) & 0xFF) + error[ch] * w / 16;
                    // The clamp is applied right away, before later spreads reach the same pixel.
                    out |= static_cast<uint32_t>(std::min(std::max(v, 0), 255)) << (8 * ch);
                }
                p = out;
            };
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const uint32_t s = want[static_cast<size_t>(y) * width + x];
                    const int index = LinearNearest(dib.Table(), n, s);
                    indexes[static_cast<size_t>(y) * width + x] = index;
                    const RGBQUAD& e = dib.Table()[index];
                    // The error is the pixel minus the chosen entry, in blue, green, red order.
                    const int error[3] = {static_cast<int>(s & 0xFF) - e.rgbBlue, static_cast<int>((s >> 8) & 0xFF) - e.rgbGreen,
                                          static_cast<int>((s >> 16) & 0xFF) - e.rgbRed};
                    // Right gets 7, below-left 2, below 4 and below-right 1, each over 16.
                    spread(x + 1, y, error, 7);
                    spread(x - 1, y + 1, error, 2);
                    spread(x, y + 1, error, 4);
                    spread(x + 1, y + 1, error, 1);
                }
            ASSERT_TRUE(DitherToPalette(dib.Header(), pixels.data()));
            EXPECT_EQ(want, pixels) << bitCount << " bits: diffused values";
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const BYTE* row = dib.Row(y);
                    // 8 bits takes one byte per pixel; 4 bits puts even x in the high nibble; 1
                    // bit reads MSB first.
                    const int got = bitCount == 8 ? row[x]
                                    : bitCount == 4 ? (x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4)
                                                    : (row[x / 8] >> (7 - x % 8)) & 1;
                    ASSERT_EQ(indexes[static_cast<size_t>(y) * width + x], got) << bitCount << " bits at " << x << ", " << y;
                }
        }
    }
}

// --- Whole images --------------------------------------------------------------------------------

TEST(Dither, LargeImageTo8BitsQuickly) {
    const int size = 1024;
    PackedDib dib(size, size, 8, 256);
    int i = 0;
    // A 6 x 6 x 6 cube in steps of 51 fills the first 216 entries.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                dib.SetColor(i++, static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(b * 51));
    // The other 40 entries are greys from 8 up to 39 x 6 + 8 = 242.
    for (; i < 256; ++i)
        dib.SetColor(i, static_cast<BYTE>((i - 216) * 6 + 8), static_cast<BYTE>((i - 216) * 6 + 8),
                     static_cast<BYTE>((i - 216) * 6 + 8));
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[static_cast<size_t>(y) * size + x] =
                0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x * y / 64) & 0xFF);
    // Only the dither call is timed.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(DitherToPalette(dib.Header(), pixels.data()));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("[ timing ] dither %dx%d to 8 bits: %.0f ms\n", size, size, ms);
    // The whole 1024 x 1024 image must finish in under a second.
    EXPECT_LT(ms, 1000.0);
}

} // namespace
