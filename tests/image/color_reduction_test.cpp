#include "image/ColorReduction.h"
#include "image/DcFormats.h"
#include "image/GdiHolders.h"
#include "tests/image/Pixels32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using FormatPtr = std::unique_ptr<CImageFormat>;
using Palette = GdiObject<HPALETTE>;
using Rows = std::vector<std::vector<BYTE>>;
using Colors = std::vector<COLORREF>;

int RowBytes(int width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }

// A format built by hand: `table` (biClrUsed = its size), colour rows and mask rows top row first, each
// row given as its packed bytes (padding added here).
FormatPtr MakeRaw(int width, int height, int bitCount, const Colors& table, const Rows& rows,
                  const Rows& mask = {}, DWORD headerSize = 40, bool topDown = false) {
    const int rowBytes = RowBytes(width, bitCount);
    const int maskBytes = RowBytes(width, 1);
    const bool hasMask = !mask.empty();
    const DWORD size = headerSize + 4 * static_cast<DWORD>(table.size()) + rowBytes * height +
                       (hasMask ? maskBytes * height : 0);
    FormatPtr f(new CImageFormat());
    if (!f->AllocateBlock(size))
        return nullptr;
    BITMAPINFOHEADER* h = f->m_header;
    h->biSize = headerSize;
    h->biWidth = width;
    h->biHeight = (hasMask ? 2 * height : height) * (topDown ? -1 : 1);
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bitCount);
    h->biClrUsed = static_cast<DWORD>(table.size());
    BYTE* t = reinterpret_cast<BYTE*>(h) + headerSize;
    for (size_t i = 0; i < table.size(); ++i) {
        t[4 * i] = GetBValue(table[i]);
        t[4 * i + 1] = GetGValue(table[i]);
        t[4 * i + 2] = GetRValue(table[i]);
    }
    f->m_width = width;
    f->m_height = height;
    f->m_bitCount = static_cast<uint16_t>(bitCount);
    f->UpdatePointers(hasMask);
    for (int y = 0; y < height; ++y) {
        const int storage = topDown ? y : height - 1 - y;
        std::copy(rows[y].begin(), rows[y].end(), f->m_colorBits + storage * rowBytes);
        if (hasMask)
            std::copy(mask[y].begin(), mask[y].end(), f->m_mask + storage * maskBytes);
    }
    return f;
}

// Colour rows (or mask rows) of a bottom-up format, top row first, padding included.
Rows ReadRows(const CImageFormat* f, bool mask = false) {
    const int bytes = mask ? RowBytes(f->m_width, 1) : RowBytes(f->m_width, f->m_bitCount);
    const BYTE* base = mask ? f->m_mask : f->m_colorBits;
    Rows out;
    for (int y = f->m_height - 1; y >= 0; --y)
        out.emplace_back(base + y * bytes, base + (y + 1) * bytes);
    return out;
}

Colors TableOf(const CImageFormat* f) {
    ColorList colors;
    GetDibColors(f->m_header, &colors);
    return colors;
}

Colors PaletteColors(HPALETTE palette) {
    Colors out;
    for (int i = 0, n = GetPaletteEntries(palette, 0, 0, nullptr); i < n; ++i)
        out.push_back(GetPaletteColor(palette, i));
    return out;
}

int IndexAt(const CImageFormat* f, int x, int y) {
    return GetPackedPixel(f->m_colorBits + (f->m_height - 1 - y) * RowBytes(f->m_width, f->m_bitCount), x,
                          f->m_bitCount);
}

bool MaskAt(const CImageFormat* f, int x, int y) {
    return GetPackedPixel(f->m_mask + (f->m_height - 1 - y) * RowBytes(f->m_width, 1), x, 1) != 0;
}

// The standard colours as 32-bit opaque pixels.
const uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kNavy = 0xFF000080u;
const uint32_t kSilver = 0xFFC0C0C0u, kCyan = 0xFF00FFFFu, kInverse = 0x00FFFFFFu;

// --- Packing at odd widths: exact rows -------------------------------------------------------------

TEST(ConvertBitDepth, PacksRowsAtOddWidthsExactly) {
    // 1 bit, 9 wide, with a mask: W K W K W K W K W / inverse K K K K K K K transparent.
    Pixels icon(18, kBlack);
    for (int x = 0; x < 9; x += 2)
        icon[x] = kWhite;
    icon[9] = kInverse;
    icon[17] = 0;
    FormatPtr one = Make32(9, 2, icon, false, true);
    Palette bw(CreateDefaultPalette(1));
    ASSERT_TRUE(ConvertBitDepth(one.get(), 1, bw.get(), false, false, 0, 128));
    EXPECT_EQ(1, one->m_bitCount);
    EXPECT_EQ((Rows{{0xAA, 0x80, 0, 0}, {0x80, 0x00, 0, 0}}), ReadRows(one.get()));
    EXPECT_EQ((Rows{{0x00, 0x00, 0, 0}, {0x80, 0x80, 0, 0}}), ReadRows(one.get(), true));
    EXPECT_EQ(4, one->m_header->biHeight);

    // 4 bits, 5 wide: red 9, navy 4, white 15, silver 7, cyan 14.
    FormatPtr four = Make32(5, 1, {kRed, kNavy, kWhite, kSilver, kCyan});
    Palette standard(CreateDefaultPalette(4));
    ASSERT_TRUE(ConvertBitDepth(four.get(), 4, standard.get(), false, false, 0, 128));
    EXPECT_EQ((Rows{{0x94, 0xF7, 0xE0, 0x00}}), ReadRows(four.get()));
    EXPECT_EQ(PaletteColors(standard.get()), TableOf(four.get()));

    // 8 bits, 3 wide, default palette: (32, 0, 0) is entry 16, (0, 192, 192) entry 255.
    FormatPtr eight = Make32(3, 1, {0xFF200000u, 0xFF00C0C0u, kBlack});
    Palette full(CreateDefaultPalette(8));
    ASSERT_TRUE(ConvertBitDepth(eight.get(), 8, full.get(), false, false, 0, 128));
    EXPECT_EQ((Rows{{0x10, 0xFF, 0x00, 0x00}}), ReadRows(eight.get()));

    // 24 bits, 3 wide, with a mask: the colour bytes of W stay under the mask.
    FormatPtr rgb = Make32(3, 1, {0xFF112233u, 0, kInverse}, false, true);
    ASSERT_TRUE(ConvertBitDepth(rgb.get(), 24, nullptr, false, false, 0, 128));
    EXPECT_EQ((Rows{{0x33, 0x22, 0x11, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0}}), ReadRows(rgb.get()));
    EXPECT_EQ((Rows{{0x60, 0, 0, 0}}), ReadRows(rgb.get(), true));
}

TEST(ConvertTo32Bit, UnpacksRowsAtOddWidthsExactly) {
    // 1 bit, 9 wide, black and white, no mask.
    FormatPtr one = MakeRaw(9, 1, 1, {RGB(0, 0, 0), RGB(255, 255, 255)}, {{0xAA, 0x80}});
    ASSERT_TRUE(ConvertTo32Bit(one.get()));
    EXPECT_EQ((Pixels{kWhite, kBlack, kWhite, kBlack, kWhite, kBlack, kWhite, kBlack, kWhite}), Read32(one.get()));

    // 4 bits, 3 wide, with a mask over the first two: index 0 (the screen index) and index 1.
    const Colors table = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(1, 2, 3)};
    FormatPtr four = MakeRaw(3, 1, 4, table, {{0x01, 0x20}}, {{0xC0}});
    ASSERT_TRUE(ConvertTo32Bit(four.get()));
    EXPECT_EQ((Pixels{0, kInverse, 0xFF010203u}), Read32(four.get()));
    ASSERT_NE(nullptr, four->m_mask) << "the mask is kept";
    EXPECT_EQ((Rows{{0xC0, 0, 0, 0}}), ReadRows(four.get(), true));
    EXPECT_EQ(32, four->m_bitCount);
    EXPECT_EQ(2, four->m_header->biHeight);

    // 24 bits with a mask: the colour of a transparent pixel stays under alpha 0.
    FormatPtr rgb = MakeRaw(2, 1, 24, {}, {{0x33, 0x22, 0x11, 0x66, 0x55, 0x44}}, {{0x40}});
    ASSERT_TRUE(ConvertTo32Bit(rgb.get()));
    EXPECT_EQ((Pixels{0xFF112233u, 0x00445566u}), Read32(rgb.get()));
}

// --- Icons: the mask and the screen and inverse indexes --------------------------------------------

// A 32-bit icon image: opaque colours, transparent 0, inverse pixels (also a hidden colour under alpha
// 0) and partly transparent pixels on both sides of the threshold 128.
FormatPtr MakeIcon() {
    return Make32(5, 3,
                  {0xFFFF0000u, 0xFF00FF00u, 0, kInverse, 0xFF808080u,  //
                   0x7FFF0000u, 0x80FF0000u, 0x00123456u, 0xFF102030u, 0xFFF0E0D0u, //
                   0xFF000000u, 0x01FFFFFFu, 0xFFFFFFFFu, 0xFF00007Fu, 0},
                  false, true);
}

TEST(ConvertBitDepth, IconKeepsItsMaskAndTheScreenAndInverseIndexes) {
    struct Case {
        int bitCount;
        bool givenPalette;
        bool dither;
    } cases[] = {{4, true, false}, {4, true, true}, {8, false, false}, {8, false, true}, {8, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("bits " + std::to_string(c.bitCount) + (c.givenPalette ? " given" : " computed") +
                     (c.dither ? " dithered" : ""));
        FormatPtr source = MakeIcon();
        FormatPtr icon = MakeIcon();
        Palette given(c.givenPalette ? CreateDefaultPalette(c.bitCount) : nullptr);
        ASSERT_TRUE(ConvertBitDepth(icon.get(), c.bitCount, given.get(), c.dither, false, 0, 128));
        ASSERT_EQ(c.bitCount, icon->m_bitCount);
        ASSERT_NE(nullptr, icon->m_mask);

        // The colour table is the palette; screen entry nearest black, inverse entry nearest white.
        const Colors table = TableOf(icon.get());
        Palette asTable(CreatePaletteFromColorList(&table));
        ScreenDcHolder screen;
        int screenIndex = -1, inverseIndex = -1;
        ASSERT_TRUE(FindNearestPaletteColors(screen.get(), asTable.get(), nullptr, nullptr, &screenIndex,
                                             &inverseIndex));
        EXPECT_EQ(RGB(0, 0, 0), table[screenIndex]);
        EXPECT_EQ(RGB(255, 255, 255), table[inverseIndex]);

        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
                const uint32_t p = GetPixel32(source.get(), x, y);
                const uint32_t alpha = p >> 24;
                const bool transparent = alpha < 128;
                EXPECT_EQ(transparent, MaskAt(icon.get(), x, y));
                const int index = IndexAt(icon.get(), x, y);
                if (!transparent) {
                    if (!c.dither) { // the nearest entry to the colour, as GDI chooses it
                        EXPECT_EQ(GetNearestPaletteIndex(asTable.get(), BgraToColorref(p)), static_cast<UINT>(index));
                    }
                } else if (p == 0 || alpha != 0) {
                    EXPECT_EQ(screenIndex, index) << "transparent";
                } else {
                    EXPECT_EQ(inverseIndex, index) << "inverse";
                }
            }
        }
    }
}

TEST(ConvertBitDepth, ThresholdAndBlendDecideOpacityAndColour) {
    // Alpha 127 falls below the threshold, 128 stays: blended onto white it becomes (255, 127, 127).
    const struct {
        bool blend;
        uint32_t at128;
    } cases[] = {{false, 0xFF0000u}, {true, 0xFF7F7Fu}};
    for (const auto& c : cases) {
        FormatPtr icon = Make32(3, 1, {0x7FFF0000u, 0x80FF0000u, 0x40000000u}, false, true);
        ASSERT_TRUE(ConvertBitDepth(icon.get(), 24, nullptr, false, c.blend, RGB(255, 255, 255), 128));
        const Rows rows = ReadRows(icon.get());
        EXPECT_EQ((std::vector<BYTE>{0, 0, 0}), std::vector<BYTE>(rows[0].begin(), rows[0].begin() + 3));
        EXPECT_EQ(c.at128, static_cast<uint32_t>(rows[0][5] << 16 | rows[0][4] << 8 | rows[0][3]));
        EXPECT_EQ((Rows{{0xA0, 0, 0, 0}}), ReadRows(icon.get(), true)) << "blend " << c.blend;
    }

    // Threshold 0 makes every pixel with some opacity opaque; pixels of alpha 0 stay transparent.
    for (bool blend : {false, true}) {
        FormatPtr icon = Make32(3, 1, {0, 0x01FF0000u, kInverse}, false, true);
        ASSERT_TRUE(ConvertBitDepth(icon.get(), 24, nullptr, false, blend, RGB(0, 0, 0), 0));
        EXPECT_EQ((Rows{{0xA0, 0, 0, 0}}), ReadRows(icon.get(), true)) << "blend " << blend;
    }

    // Without a mask the threshold plays no part: blending flattens every pixel, else alpha is dropped.
    FormatPtr bitmap = Make32(2, 1, {0x00000000u, 0x80000000u});
    ASSERT_TRUE(ConvertBitDepth(bitmap.get(), 24, nullptr, false, true, RGB(255, 255, 255), 128));
    EXPECT_EQ((Rows{{0xFF, 0xFF, 0xFF, 0x7F, 0x7F, 0x7F, 0, 0}}), ReadRows(bitmap.get()));
    EXPECT_EQ(nullptr, bitmap->m_mask);
}

// --- Round trips ------------------------------------------------------------------------------------

TEST(ConvertBitDepth, FourBitsThroughThirtyTwoKeepEveryIndex) {
    Palette standard(CreateDefaultPalette(4));
    const Colors table = PaletteColors(standard.get());
    for (bool withMask : {false, true}) {
        for (bool dither : {false, true}) {
            SCOPED_TRACE(std::string(withMask ? "mask" : "no mask") + (dither ? " dither" : ""));
            TestRandom random(withMask * 2 + dither + 7);
            const int width = 13, height = 7;
            Rows rows(height, std::vector<BYTE>(7, 0)), mask;
            if (withMask)
                mask.assign(height, std::vector<BYTE>(2, 0));
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    int index = random.Below(16);
                    // Under the mask only the screen (0, black) and inverse (15, white) indexes mean anything.
                    if (withMask && random.Below(3) == 0) {
                        index = random.Below(2) ? 15 : 0;
                        SetPackedPixel(mask[y].data(), x, 1, 1);
                    }
                    SetPackedPixel(rows[y].data(), x, 4, index);
                }
            }
            FormatPtr image = MakeRaw(width, height, 4, table, rows, mask);
            const Rows before = ReadRows(image.get());
            ASSERT_TRUE(ConvertTo32Bit(image.get()));
            ASSERT_TRUE(ConvertBitDepth(image.get(), 4, standard.get(), dither, false, 0, 128));
            EXPECT_EQ(before, ReadRows(image.get()));
            if (withMask) {
                Rows after = ReadRows(image.get(), true);
                for (auto& row : after)
                    row.resize(2);
                EXPECT_EQ(mask, after);
            }
        }
    }
}

// --- Palettes -------------------------------------------------------------------------------------

TEST(ConvertBitDepth, NearestEntryIsTheOneGdiChooses) {
    // A palette with repeated entries and ties, and many colours: every index is GDI's nearest entry.
    TestRandom random(99);
    Colors colors;
    for (int i = 0; i < 256; ++i)
        colors.push_back(i % 7 == 3 && i > 0 ? colors[static_cast<size_t>(i - 3)]
                                             : RGB(random.Below(8) * 36, random.Below(8) * 36, random.Below(4) * 85));
    Palette palette(CreatePaletteFromColorList(&colors));
    // Random colours, then every colour whose channels lie on the edges of 16-wide steps.
    Pixels pixels;
    for (int i = 0; i < 64 * 64; ++i)
        pixels.push_back(0xFF000000u | (random.Next() & 0xFFFFFFu));
    const int edges[] = {0, 15, 16, 31, 32, 47, 48, 63, 64, 79, 80, 95, 96, 111, 112, 127, 128, 143,
                         144, 159, 160, 175, 176, 191, 192, 207, 208, 223, 224, 239, 240, 255};
    for (int r : edges)
        for (int g : edges)
            for (int b : edges)
                pixels.push_back(MakeBgra(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b), 255));
    const int width = 256, height = static_cast<int>(pixels.size()) / width;
    FormatPtr image = Make32(width, height, pixels);
    ASSERT_TRUE(ConvertBitDepth(image.get(), 8, palette.get(), false, false, 0, 128));
    int mismatches = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mismatches += GetNearestPaletteIndex(palette.get(), BgraToColorref(pixels[y * width + x])) !=
                          static_cast<UINT>(IndexAt(image.get(), x, y));
    EXPECT_EQ(0, mismatches);
}

TEST(ConvertBitDepth, ComputesEightBitPalettesAndNeedsOneBelow) {
    // One colour: the default palette with that colour in entry 0, or unchanged when it is a default one.
    Palette defaults(CreateDefaultPalette(8));
    for (uint32_t colour : {0xFF123456u, 0xFF200000u}) {
        FormatPtr image = Make32(3, 2, Pixels(6, colour));
        ASSERT_TRUE(ConvertBitDepth(image.get(), 8, nullptr, false, false, 0, 128));
        Colors expected = PaletteColors(defaults.get());
        if (colour == 0xFF123456u)
            expected[0] = RGB(0x12, 0x34, 0x56);
        EXPECT_EQ(expected, TableOf(image.get()));
    }

    // Several colours: an octree palette of 256 entries holding them exactly.
    FormatPtr mixed = Make32(3, 1, {0xFFFF0000u, 0xFF0000FEu, 0xFF00FE00u});
    ASSERT_TRUE(ConvertBitDepth(mixed.get(), 8, nullptr, false, false, 0, 128));
    const Colors table = TableOf(mixed.get());
    ASSERT_EQ(256u, table.size());
    EXPECT_EQ(RGB(255, 0, 0), table[IndexAt(mixed.get(), 0, 0)]);
    EXPECT_EQ(RGB(0, 0, 254), table[IndexAt(mixed.get(), 1, 0)]);
    EXPECT_EQ(RGB(0, 254, 0), table[IndexAt(mixed.get(), 2, 0)]);

    // 1 and 4 bits without a palette fail and leave the format as it was; so do other depths.
    for (int bits : {1, 4, 16, 0}) {
        FormatPtr image = Make32(2, 1, {kRed, kWhite});
        EXPECT_FALSE(ConvertBitDepth(image.get(), bits, nullptr, false, false, 0, 128)) << bits;
        EXPECT_EQ(32, image->m_bitCount);
        EXPECT_EQ((Pixels{kRed, kWhite}), Read32(image.get()));
    }
    FormatPtr image = Make32(1, 1, {kRed});
    EXPECT_TRUE(ConvertBitDepth(image.get(), 32, nullptr, false, false, 0, 128));
    FormatPtr four = MakeRaw(1, 1, 4, {RGB(1, 2, 3)}, {{0}});
    EXPECT_FALSE(ConvertBitDepth(four.get(), 8, nullptr, false, false, 0, 128)) << "the source must be 32-bit";
    EXPECT_FALSE(ConvertBitDepth(nullptr, 8, nullptr, false, false, 0, 128));
}

TEST(ConvertBitDepth, APaletteLongerThanTheDepthGivesOnlyTheEntriesTheTableHolds) {
    // 256 entries for a 4-bit result; white and (32, 0, 0) lie beyond entry 15 only. Every index must stay
    // below 16, the inverse one included, with or without dithering: (32, 0, 0) takes black (0), an
    // inverse pixel the entry nearest white among the first 16 (15, light grey).
    Palette standard(CreateDefaultPalette(4));
    Colors colors = PaletteColors(standard.get());
    colors[15] = RGB(200, 200, 200);
    colors.resize(256, RGB(0, 0, 128));
    colors[100] = RGB(255, 255, 255);
    colors[40] = RGB(32, 0, 0);
    Palette full(CreatePaletteFromColorList(&colors));
    for (bool dither : {false, true}) {
        FormatPtr image = Make32(3, 1, {0xFF200000u, kInverse, kCyan}, false, true);
        ASSERT_TRUE(ConvertBitDepth(image.get(), 4, full.get(), dither, false, 0, 128));
        EXPECT_EQ(Colors(colors.begin(), colors.begin() + 16), TableOf(image.get()));
        EXPECT_EQ((Rows{{0x0F, 0xE0, 0, 0}}), ReadRows(image.get())) << "dither " << dither;
    }
}

TEST(ConvertBitDepth, APaletteShorterThanTheDepthIsAllTheDitherChoosesFrom) {
    // Navy and white for 8 bits: the table's other 254 entries are black, which must not be taken for a
    // colour of the palette. Black pixels become navy, their error pushing the next ones to blue 0 again.
    const Colors colors = {RGB(0, 0, 128), RGB(255, 255, 255)};
    Palette two(CreatePaletteFromColorList(&colors));
    for (bool withMask : {false, true}) {
        FormatPtr image = Make32(5, 2, Pixels(10, kBlack), false, withMask);
        ASSERT_TRUE(ConvertBitDepth(image.get(), 8, two.get(), true, false, 0, 128)) << "mask " << withMask;
        EXPECT_EQ((Rows(2, {0, 0, 0, 0, 0, 0, 0, 0})), ReadRows(image.get())) << "mask " << withMask;
        const Colors table = TableOf(image.get());
        ASSERT_EQ(256u, table.size());
        EXPECT_EQ(colors, Colors(table.begin(), table.begin() + 2));
        EXPECT_EQ(Colors(254, RGB(0, 0, 0)), Colors(table.begin() + 2, table.end()))
            << "the table after it stays black";
    }
}

TEST(ConvertBitDepth, DitheringWithoutAMaskIgnoresAlphaWhateverTheRowOrder) {
    // Without a mask every pixel counts as opaque: partial and zero alphas give the palette and the
    // indexes of the same colours fully opaque, for bottom-up and top-down rows alike.
    Pixels colours(12 * 7), opaque(colours.size());
    uint32_t seed = 4242;
    for (size_t i = 0; i < colours.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        colours[i] = seed;
        opaque[i] = seed | 0xFF000000u;
    }
    FormatPtr want = Make32(12, 7, opaque);
    ASSERT_TRUE(ConvertBitDepth(want.get(), 8, nullptr, true, false, 0, 128));
    for (bool topDown : {false, true}) {
        FormatPtr image = Make32(12, 7, colours, topDown);
        ASSERT_TRUE(ConvertBitDepth(image.get(), 8, nullptr, true, false, 0, 128)) << "top-down " << topDown;
        EXPECT_EQ(TableOf(want.get()), TableOf(image.get())) << "top-down " << topDown;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(IndexAt(want.get(), x, y), IndexAt(image.get(), x, y)) << x << ", " << y << " top-down " << topDown;
    }
}

TEST(ConvertBitDepth, DitheringMixesEntriesForColoursBetweenThem) {
    // Mid-grey on black and white: the first pixel takes white, and both entries appear.
    FormatPtr grey = Make32(8, 8, Pixels(64, 0xFF808080u));
    Palette bw(CreateDefaultPalette(1));
    ASSERT_TRUE(ConvertBitDepth(grey.get(), 1, bw.get(), true, false, 0, 128));
    ASSERT_EQ(1, grey->m_bitCount);
    // The ditherer walks memory order: the first stored row is the bottom row.
    EXPECT_EQ(1, IndexAt(grey.get(), 0, 7));
    int white = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            white += IndexAt(grey.get(), x, y);
    EXPECT_GT(white, 16);
    EXPECT_LT(white, 48);
}

TEST(CreateReducedPalette, DefaultsOctreesAndRefusals) {
    FormatPtr image = Make32(2, 1, {kRed, kCyan}, false, true);
    Palette defaults4(CreateDefaultPalette(4));
    Palette useDefault(CreateReducedPalette(image.get(), 4, true, false));
    EXPECT_EQ(PaletteColors(defaults4.get()), PaletteColors(useDefault.get()));
    Palette noFormat(CreateReducedPalette(nullptr, 1, false, false));
    EXPECT_EQ(2, GetPaletteEntries(noFormat.get(), 0, 0, nullptr));
    EXPECT_EQ(nullptr, CreateReducedPalette(image.get(), 4, false, false));
    EXPECT_EQ(nullptr, CreateReducedPalette(image.get(), 24, true, false));

    // 8 bits from a format with a mask, black and white added: red, cyan, black, white, then black fill.
    Palette octree(CreateReducedPalette(image.get(), 8, false, true));
    const Colors colors = PaletteColors(octree.get());
    ASSERT_EQ(256u, colors.size());
    for (COLORREF c : {RGB(255, 0, 0), RGB(0, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255)})
        EXPECT_NE(colors.end(), std::find(colors.begin(), colors.end(), c)) << std::hex << c;
    EXPECT_EQ(253, std::count(colors.begin(), colors.end(), RGB(0, 0, 0))) << "the rest is black";

    // Top-down rows are walked too, instead of giving an empty palette.
    FormatPtr topDown = Make32(2, 1, {kRed, kCyan}, true);
    Palette fromTopDown(CreateReducedPalette(topDown.get(), 8, false, false));
    const Colors topColors = PaletteColors(fromTopDown.get());
    EXPECT_NE(topColors.end(), std::find(topColors.begin(), topColors.end(), RGB(0, 255, 255)));

    // Two formats share one palette.
    FormatPtr other = Make32(1, 1, {0xFF0000FFu});
    Palette shared(QuantizeToPalette(image.get(), other.get(), 8, false, false));
    const Colors both = PaletteColors(shared.get());
    for (COLORREF c : {RGB(255, 0, 0), RGB(0, 255, 255), RGB(0, 0, 255)})
        EXPECT_NE(both.end(), std::find(both.begin(), both.end(), c)) << std::hex << c;
    EXPECT_EQ(nullptr, QuantizeToPalette(image.get(), nullptr, 8, true, false));
    EXPECT_EQ(nullptr, QuantizeToPalette(image.get(), other.get(), 4, false, false));
    EXPECT_EQ(nullptr, QuantizeToPalette(image.get(), other.get(), 9, true, false));
    Palette sharedDefault(QuantizeToPalette(image.get(), other.get(), 4, true, false));
    EXPECT_EQ(16, GetPaletteEntries(sharedDefault.get(), 0, 0, nullptr));
}

// --- Expanding to 32 bits: refusals and headers ----------------------------------------------------

TEST(ConvertTo32Bit, RefusesWhatItCannotReadAndChangesNothing) {
    Colors sixteen(16, RGB(9, 9, 9));
    struct Case {
        const char* what;
        FormatPtr format;
    } cases[] = {
        {"index 200 with 16 colours", MakeRaw(3, 1, 8, sixteen, {{1, 200, 2}})},
        {"index 3 with 3 colours at 4 bits", MakeRaw(3, 1, 4, {0, 1, 2}, {{0x01, 0x30}})},
        {"top-down", MakeRaw(3, 1, 8, sixteen, {{1, 2, 3}}, {}, 40, true)},
        {"16 bits", MakeRaw(2, 1, 16, {}, {{1, 2, 3, 4}})},
    };
    for (Case& c : cases) {
        ASSERT_NE(nullptr, c.format) << c.what;
        const CImageFormat before(*c.format);
        EXPECT_FALSE(ConvertTo32Bit(c.format.get())) << c.what;
        EXPECT_EQ(before.m_bitCount, c.format->m_bitCount) << c.what;
        EXPECT_EQ(ReadRows(&before), ReadRows(c.format.get())) << c.what;
    }
    FormatPtr topDown32 = Make32(1, 1, {kRed}, true);
    EXPECT_FALSE(ConvertTo32Bit(topDown32.get()));
    FormatPtr bottomUp32 = Make32(1, 1, {kRed});
    EXPECT_TRUE(ConvertTo32Bit(bottomUp32.get()));
    EXPECT_FALSE(ConvertTo32Bit(nullptr));
}

TEST(ConvertTo32Bit, ReadsTheTableAfterALargerHeaderAndAPaletteOfOneEntry) {
    // A bitmap file may keep a 124-byte header: its table follows it.
    FormatPtr v5 = MakeRaw(3, 1, 8, {RGB(10, 20, 30), RGB(40, 50, 60)}, {{1, 0, 1}}, {}, 124);
    ASSERT_TRUE(ConvertTo32Bit(v5.get()));
    EXPECT_EQ((Pixels{0xFF28323Cu, 0xFF0A141Eu, 0xFF28323Cu}), Read32(v5.get()));

    // One entry has no separate inverse entry; without a mask none is needed.
    FormatPtr single = MakeRaw(9, 1, 1, {RGB(1, 2, 3)}, {{0, 0}});
    ASSERT_TRUE(ConvertTo32Bit(single.get()));
    EXPECT_EQ(Pixels(9, 0xFF010203u), Read32(single.get()));
}

// --- Flattening, mask removal, colour counting -----------------------------------------------------

TEST(FlattenWithThreshold, KeepsOrDropsTransparencyBelowTheThreshold) {
    const Pixels source = {0, kInverse, 0x40FF0000u, 0x80000000u, kRed};
    const struct {
        bool keep;
        Pixels expected;
    } cases[] = {
        {true, {0, kInverse, 0, 0xFF7F7F7Fu, kRed}},
        {false, {0, kInverse, 0x00FF0000u, 0xFF7F7F7Fu, kRed}},
    };
    for (const auto& c : cases) {
        FormatPtr image = Make32(5, 1, source, true, true);
        CImageFormat* slot = CreateImageFormat(7, 7, 32, false); // the wrong size: replaced
        ASSERT_TRUE(FlattenWithThreshold(&slot, image.get(), RGB(255, 255, 255), c.keep, c.keep ? 128 : 0x41));
        FormatPtr held(slot);
        EXPECT_EQ(5, slot->m_width);
        EXPECT_EQ(c.expected, Read32(slot)) << "keep " << c.keep;
        EXPECT_EQ(source, Read32(image.get())) << "the source stays";
    }
    CImageFormat* slot = nullptr;
    FormatPtr eight = MakeRaw(1, 1, 8, {0}, {{0}});
    EXPECT_FALSE(FlattenWithThreshold(&slot, eight.get(), 0, true, 128));
    EXPECT_FALSE(FlattenWithThreshold(nullptr, Make32(1, 1, {0}).get(), 0, true, 128));
}

TEST(RemoveAndMask, ExpandsToThirtyTwoBitsAndDropsTheMask) {
    FormatPtr icon = MakeRaw(3, 1, 4, {RGB(0, 0, 0), RGB(255, 255, 255), RGB(1, 2, 3)}, {{0x01, 0x20}}, {{0xC0}});
    ASSERT_TRUE(RemoveAndMask(icon.get()));
    EXPECT_EQ(nullptr, icon->m_mask);
    EXPECT_EQ(32, icon->m_bitCount);
    EXPECT_EQ(1, icon->m_header->biHeight);
    EXPECT_EQ(40u + 12u, icon->m_blockSize);
    EXPECT_EQ((Pixels{0, kInverse, 0xFF010203u}), Read32(icon.get()));

    // An index the table lacks cannot be expanded: the copy keeps the old depth.
    FormatPtr broken = MakeRaw(3, 1, 4, {RGB(0, 0, 0), RGB(255, 255, 255)}, {{0x01, 0x20}}, {{0xC0}});
    ASSERT_TRUE(RemoveAndMask(broken.get()));
    EXPECT_EQ(4, broken->m_bitCount);
    EXPECT_EQ(nullptr, broken->m_mask);
    EXPECT_EQ((Rows{{0x01, 0x20, 0, 0}}), ReadRows(broken.get()));
    EXPECT_EQ((Colors{RGB(0, 0, 0), RGB(255, 255, 255)}), TableOf(broken.get()));

    FormatPtr plain = Make32(1, 1, {kRed});
    const BITMAPINFOHEADER* header = plain->m_header;
    EXPECT_TRUE(RemoveAndMask(plain.get()));
    EXPECT_EQ(header, plain->m_header) << "nothing to remove";
    EXPECT_FALSE(RemoveAndMask(nullptr));
}

TEST(CountColors, ListsEachColourOnceInAscendingOrder) {
    FormatPtr image = Make32(2, 2, {0xFF0000FFu, 0x000000FFu, 0xFF00FF00u, 0xFF0000FFu});
    ColorList colors = {1, 2, 3};
    ASSERT_TRUE(CountColors(image.get(), &colors));
    EXPECT_EQ((Colors{0x0000FF00u, 0x00FF0000u}), colors);
    FormatPtr eight = MakeRaw(1, 1, 8, {0}, {{0}});
    EXPECT_FALSE(CountColors(eight.get(), &colors));
    EXPECT_TRUE(colors.empty());
}

} // namespace
