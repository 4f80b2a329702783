/*
 * Checks, with GoogleTest, the 32-bit mask and transparency helpers and the builders that make a
 * CImageFormat from a device context or a packed DIB. Each test makes small images with Make32,
 * runs one helper and compares the raw pixels that Read32 returns. A pixel reads as 0xAARRGGBB,
 * and S is white at alpha 0. Every DC, bitmap and palette a test makes is put back and deleted
 * before the test ends. Each palette handle is deleted right after the call that reads it.
 */
#include "image/DcFormats.h"
#include "image/DibLayout.h"
#include "image/RasterEngine.h"
#include "tests/image/Pixels32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using FormatPtr = std::unique_ptr<CImageFormat>;

// Wraps SetRect so a RECT can be built in one expression, including as a const initialiser.
RECT MakeRect(int left, int top, int right, int bottom) {
    RECT r;
    SetRect(&r, left, top, right, bottom);
    return r;
}

constexpr uint32_t S = 0x00FFFFFFu; // a set mask pixel, or the inverse pixel

TEST(MaskImages, CombineImageAndMaskTellsTransparentFromInverse) {
    const COLORREF screen = RGB(0, 128, 128);
    const uint32_t screenPixel = 0x00008080u;
    FormatPtr image = Make32(4, 1, {0x00112233u, screenPixel, 0x00FF0000u, 0xAB008080u});
    FormatPtr mask = Make32(4, 1, {S, 0, 0, 0});
    // Under mask S, pixel 0 is kept with alpha forced to 0xFF. Under a clear mask, pixel 1 equals
    // the screen colour and becomes 0. Pixel 3 also becomes 0, because its alpha byte 0xAB is not
    // compared. Pixel 2 differs from the screen colour, so it becomes the inverse pixel S.
    FormatPtr combined(CombineImageAndMask(mask.get(), image.get(), screen));
    ASSERT_TRUE(combined);
    EXPECT_EQ((Pixels{0xFF112233u, 0, S, 0}), Read32(combined.get()));

    // Without a mask every pixel is kept with alpha 0xFF, the 0xAB pixel included.
    FormatPtr opaque(CombineImageAndMask(nullptr, image.get(), screen));
    EXPECT_EQ((Pixels{0xFF112233u, 0xFF008080u, 0xFFFF0000u, 0xFF008080u}), Read32(opaque.get()));
    FormatPtr smaller = Make32(3, 1, {S, S, S});
    EXPECT_EQ(nullptr, CombineImageAndMask(smaller.get(), image.get(), screen)) << "sizes differ";
}

TEST(MaskImages, BuildColorMaskModes) {
    const COLORREF red = RGB(255, 0, 0);
    // Opaque red, red hidden under alpha 0, transparent, inverse.
    FormatPtr image = Make32(4, 1, {0xFFFF0000u, 0x00FF0000u, 0, S}, true);
    const RECT all = MakeRect(0, 0, 4, 1);
    struct Case {
        int mode;
        bool invert;
        Pixels want;
    };
    // Mode 0 marks only the opaque red; the red under alpha 0 is not matched. Invert flips all
    // four. Mode 1 marks only the all-zero pixel, and mode 2 only S. Mode 7 returns the image
    // pixels unchanged.
    const Case cases[] = {
        {0, false, {S, 0, 0, 0}}, {0, true, {0, S, S, S}}, {1, false, {0, 0, S, 0}},
        {2, false, {0, 0, 0, S}}, {7, false, {0xFFFF0000u, 0x00FF0000u, 0, S}},
    };
    for (const Case& c : cases) {
        FormatPtr mask(BuildColorMask(image.get(), &all, red, c.mode, c.invert));
        ASSERT_TRUE(mask);
        EXPECT_EQ(c.want, Read32(mask.get())) << "mode " << c.mode << " invert " << c.invert;
    }
    // A rectangle reaching out of the image keeps its full size; the outside reads as transparent.
    const RECT wide = MakeRect(2, 0, 6, 2);
    // Mode 1 over columns 2 to 5 and rows 0 to 1 gives a 4 x 2 mask. Column 2 holds the
    // transparent 0, so it reads S. Column 3 is the inverse pixel, so it reads 0. Columns 4 and 5
    // and the whole second row lie outside the image and read S.
    FormatPtr part(BuildColorMask(image.get(), &wide, red, 1, false));
    EXPECT_EQ((Pixels{S, 0, S, S, S, S, S, S}), Read32(part.get()));
}

TEST(MaskImages, MergePaintAndColorize) {
    FormatPtr a = Make32(3, 1, {S, 0, 0});
    FormatPtr b = Make32(3, 1, {0, 0, S}, true);
    FormatPtr out = Make32(3, 1, {1, 2, 3});
    // The result is the per-pixel union of a and b, and the old contents of out do not survive.
    // Here b is top-down, yet with one row it lines up the same.
    ASSERT_TRUE(MergeMasks(out.get(), a.get(), b.get()));
    EXPECT_EQ((Pixels{S, 0, S}), Read32(out.get()));
    FormatPtr wrong = Make32(2, 1, {0, 0});
    // A source whose size differs from out makes the merge fail.
    EXPECT_FALSE(MergeMasks(out.get(), wrong.get(), b.get()));

    // Clear mask pixels take the colour; the mask is read from (1, 0).
    FormatPtr dest = Make32(3, 2, {0x10000000u, 0x20000000u, 0x30000000u, 0x40000000u, 0x50000000u, 0x60000000u});
    FormatPtr mask = Make32(3, 2, {0, 0, S, S, S, 0});
    RECT r = MakeRect(0, 0, 3, 2);
    // Dest (0,0) reads mask (1,0) = 0 and is painted. Dest (1,0) reads S and is skipped. Dest
    // (2,0) would read column 3, past the mask, and is left alone. In row 1 only dest (1,1),
    // reading mask (2,1) = 0, is painted. The last argument is false, so alpha bytes such as 0x10
    // are kept.
    ASSERT_TRUE(PaintThroughMask(dest.get(), &r, mask.get(), 1, 0, RGB(1, 2, 3), 0x99, false));
    EXPECT_EQ((Pixels{0x10010203u, 0x20000000u, 0x30000000u, 0x40000000u, 0x50010203u, 0x60000000u}),
              Read32(dest.get()));
    // With the last argument true, painted pixels take the given alpha 0x99 as well as the colour.
    ASSERT_TRUE(PaintThroughMask(dest.get(), &r, mask.get(), 0, 0, RGB(4, 5, 6), 0x99, true));
    EXPECT_EQ(0x99040506u, Read32(dest.get())[0]);
    FormatPtr topDownMask = Make32(3, 2, {0, 0, 0, 0, 0, 0}, true);
    // The mask's row order differs from dest's, so the call fails.
    EXPECT_FALSE(PaintThroughMask(dest.get(), &r, topDownMask.get(), 0, 0, 0, 0, false));

    FormatPtr coverage = Make32(2, 1, {0x00808080u, 0});
    // 0x80 * 0x80 / 0xFF is 64.25, giving alpha 0x40. Coverage 0 gives an all-zero pixel.
    FormatPtr argb(ColorizeCoverageArgb(coverage.get(), 0x80FF0000u));
    EXPECT_EQ((Pixels{0x40FF0000u, 0}), Read32(argb.get())) << "alpha 128 scaled by 128 / 255";
    FormatPtr picture = Make32(2, 1, {0x00ABCDEFu, 0x11111111u}, true);
    // Alpha comes from the coverage grey and colour from the picture; the picture's own alpha is
    // dropped. Zero coverage yields 0 even over 0x11111111.
    FormatPtr fromImage(ColorizeCoverageFromImage(coverage.get(), picture.get()));
    EXPECT_EQ((Pixels{0x80ABCDEFu, 0}), Read32(fromImage.get()));
    // A null coverage makes every picture pixel opaque.
    FormatPtr whole(ColorizeCoverageFromImage(nullptr, picture.get()));
    EXPECT_EQ((Pixels{0xFFABCDEFu, 0xFF111111u}), Read32(whole.get()));
}

TEST(MaskImages, DerivedImages) {
    FormatPtr image = Make32(3, 1, {0x80123456u, 0, 0x00FFFFFFu});
    // Nonzero alpha becomes opaque black and alpha 0 becomes opaque white.
    FormatPtr mask(AlphaToMaskImage(image.get()));
    EXPECT_EQ((Pixels{0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}), Read32(mask.get()));
    // Alpha 0x80 becomes grey 0x808080 with alpha 0.
    FormatPtr gray(AlphaToGrayImage(image.get()));
    EXPECT_EQ((Pixels{0x808080u, 0, 0}), Read32(gray.get()));
    FormatPtr blank(CreateBlankLike(image.get()));
    EXPECT_EQ((Pixels{S, S, S}), Read32(blank.get()));
    // Pixels whose colour is white become 0, whatever their alpha; the rest become S.
    FormatPtr white(MaskFromWhitePixels(image.get()));
    EXPECT_EQ((Pixels{S, S, 0}), Read32(white.get()));
    const RECT r = MakeRect(-1, 0, 2, 2);
    // The 3 x 2 result keeps the rectangle's size. Column -1 and row 1 fall outside the image and
    // read 0. Image pixels 0 and 1 land at output columns 1 and 2.
    FormatPtr copy(CopyImageRect(image.get(), &r));
    EXPECT_EQ((Pixels{0, 0x80123456u, 0, 0, 0, 0}), Read32(copy.get()));
    // The same rectangle clipped to the image is (0,0)-(2,1), giving two pixels.
    FormatPtr clipped(CopyClippedRect(image.get(), &r));
    EXPECT_EQ((Pixels{0x80123456u, 0}), Read32(clipped.get()));
    FormatPtr eight(CreateImageFormat(3, 1, 8, false));
    // Helpers that expect 32-bit input give null for an 8-bit format.
    EXPECT_EQ(nullptr, AlphaToMaskImage(eight.get()));
    EXPECT_EQ(nullptr, CopyImageRect(nullptr, &r));
}

TEST(Transparency, FillsQueriesAndReplacement) {
    FormatPtr image = Make32(4, 1, {0xFF112233u, 0x00445566u, 0x03778899u, 0x80112233u});
    // The first alpha-0 pixel is 0x00445566, returned as a COLORREF with the channels in RGB
    // order.
    EXPECT_EQ(RGB(0x44, 0x55, 0x66), FirstTransparentColor(image.get()));
    // With threshold 0, alpha 3 is left as it is.
    ASSERT_TRUE(ClearAlphaBelow(image.get(), 0));
    EXPECT_EQ(0x03778899u, Read32(image.get())[2]);
    // Threshold 3 includes alpha 3. Each cleared pixel becomes all zero, its colour too.
    ASSERT_TRUE(ClearAlphaBelow(image.get(), 3));
    EXPECT_EQ((Pixels{0xFF112233u, 0, 0, 0x80112233u}), Read32(image.get()));
    // Only alpha-0 pixels take the colour, and their alpha stays 0.
    ASSERT_TRUE(FillTransparentPixels(image.get(), RGB(1, 2, 3)));
    EXPECT_EQ((Pixels{0xFF112233u, 0x00010203u, 0x00010203u, 0x80112233u}), Read32(image.get()));

    // Opaque and translucent pixels of the colour become the new colour with alpha 0; alpha 0 stays.
    FormatPtr hidden = Make32(3, 1, {0xFF112233u, 0x00112233u, 0x40112233u});
    // The alpha-0 pixel of the same colour is left as 0x00112233, while the opaque and the 0x40
    // pixels are replaced.
    ASSERT_TRUE(ReplaceColorViaPalette(hidden.get(), RGB(0x11, 0x22, 0x33), RGB(9, 8, 7), nullptr));
    EXPECT_EQ((Pixels{0x00090807u, 0x00112233u, 0x00090807u}), Read32(hidden.get()));
    // Through a palette the nearest entry is compared.
    ColorList colors = {RGB(0, 0, 0), RGB(0x10, 0x20, 0x30), RGB(255, 255, 255)};
    HPALETTE palette = CreatePaletteFromColorList(&colors);
    FormatPtr nearest = Make32(2, 1, {0xFF112233u, 0xFFF0F0F0u});
    // 0x112233 maps to the nearest entry 0x102030, which is the target, so it is replaced.
    // 0xF0F0F0 maps to white and is kept.
    ASSERT_TRUE(ReplaceColorViaPalette(nearest.get(), RGB(0x10, 0x20, 0x30), RGB(1, 1, 1), palette));
    EXPECT_EQ((Pixels{0x00010101u, 0xFFF0F0F0u}), Read32(nearest.get()));
    DeleteObject(palette);

    // The last Make32 argument gives the format a mask. An all-zero pixel does not count as a
    // hidden transparent colour.
    FormatPtr icon = Make32(2, 1, {0, 0xFF000000u}, false, true);
    EXPECT_FALSE(HasHiddenTransparentColor(icon.get()));
    *GetPixelPtr32(icon.get(), 1, 0) = S;
    // Writing S into pixel 1 makes the check succeed.
    EXPECT_TRUE(HasHiddenTransparentColor(icon.get()));
    FormatPtr plain = Make32(1, 1, {S});
    EXPECT_FALSE(HasHiddenTransparentColor(plain.get())) << "only images with a mask";
}

TEST(Transparency, NearestPaletteColorsKeepScreenAndInverseApart) {
    struct Case {
        ColorList colors;
        int screen, inverse;
    };
    // When the screen and inverse colours both land on one entry, the inverse takes the next
    // index. If that entry is the last, it takes the previous one.
    const Case cases[] = {
        {{RGB(0, 0, 0), RGB(255, 255, 255)}, 0, 1},
        {{RGB(128, 128, 128), RGB(255, 0, 0)}, 0, 1}, // grey is nearest to black and to its inverse
        {{RGB(255, 0, 0), RGB(128, 128, 128)}, 1, 0}, // ... and the last entry: the previous one
    };
    HDC dc = CreateCompatibleDC(nullptr);
    for (const Case& c : cases) {
        ColorList colors = c.colors;
        HPALETTE palette = CreatePaletteFromColorList(&colors);
        // Both colours and indexes are overwritten, so the starting values only show that outputs
        // were written.
        COLORREF screen = 1, inverse = 1;
        int si = 7, ii = 7;
        EXPECT_TRUE(FindNearestPaletteColors(dc, palette, &screen, &inverse, &si, &ii));
        EXPECT_EQ(c.screen, si);
        EXPECT_EQ(c.inverse, ii);
        EXPECT_EQ(c.colors[c.screen], screen);
        EXPECT_EQ(c.colors[c.inverse], inverse);
        DeleteObject(palette);
    }
    COLORREF screen = 1, inverse = 1;
    int si = 7, ii = 7;
    // A null palette fails, but still writes black, white and index -1 to each output.
    EXPECT_FALSE(FindNearestPaletteColors(dc, nullptr, &screen, &inverse, &si, &ii));
    EXPECT_EQ(0u, screen);
    EXPECT_EQ(0xFFFFFFu, inverse);
    EXPECT_EQ(-1, si);
    EXPECT_EQ(-1, ii);
    DeleteDC(dc);
}

// Bit x of mask row y, addressed by the format's own row order.
int MaskBit(const CImageFormat* f, int x, int y) {
    const RasterRows rows = GetMaskRows(f);
    return GetPackedPixel(rows.Row(y), x, 1);
}

TEST(Transparency, AndMaskFollowsAlphaInBothRowOrders) {
    for (bool topDown : {false, true}) {
        // The last argument gives a mask. Alpha 0 sets mask bit 1, and any nonzero alpha, even
        // 0x10, clears it. Row y of the mask must match colour row y in both storage orders.
        FormatPtr f = Make32(3, 2, {0, 0xFF000000u, 0, 0x10000000u, 0x00FFFFFFu, 0xFFFFFFFFu}, topDown, true);
        ASSERT_TRUE(UpdateAndMaskFromAlpha(f.get()));
        const int want[2][3] = {{1, 0, 1}, {0, 1, 0}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(want[y][x], MaskBit(f.get(), x, y)) << (topDown ? "top-down " : "bottom-up ") << x << "," << y;
    }
    // A format without a mask gets one: from alpha at 32 bits, all opaque below.
    FormatPtr plain = Make32(2, 1, {0, 0xFF123456u}, true);
    // These fields are set first so the checks below can show that adding a mask keeps them.
    plain->m_hotSpotX = 1;
    plain->m_hotSpotY = 3;
    plain->m_colorCount = 7;
    ASSERT_TRUE(EnsureAndMask(plain.get()));
    ASSERT_NE(nullptr, plain->m_mask);
    EXPECT_EQ(1, plain->m_hotSpotX);
    EXPECT_EQ(3, plain->m_hotSpotY);
    EXPECT_EQ(7, plain->m_colorCount) << "the copy keeps the format's own fields";
    EXPECT_EQ((Pixels{0, 0xFF123456u}), Read32(plain.get()));
    // Pixel 0 has alpha 0, so its bit is set. Pixel 1 is opaque, so its bit is clear.
    EXPECT_EQ(1, MaskBit(plain.get(), 0, 0));
    EXPECT_EQ(0, MaskBit(plain.get(), 1, 0));

    FormatPtr eight(CreateImageFormat(3, 2, 8, false));
    ColorList colors = {RGB(1, 2, 3), RGB(4, 5, 6)};
    HPALETTE palette = CreatePaletteFromColorList(&colors);
    // Copies the two palette colours into the DIB colour table after the header.
    SetDibColorTable(eight->m_header, palette);
    DeleteObject(palette);
    // Stores index 1 at column 2 of row 1, which must survive adding the mask.
    GetColorRows(eight.get()).Row(1)[2] = 1;
    ASSERT_TRUE(EnsureAndMask(eight.get()));
    EXPECT_EQ(1, GetColorRows(eight.get()).Row(1)[2]);
    // Byte 6 past the header is the red byte of colour-table entry 1, RGB(4, 5, 6).
    EXPECT_EQ(4, reinterpret_cast<BYTE*>(eight->m_header + 1)[6]) << "the colour table stays";
    // Below 32 bits there is no alpha, so every mask bit is 0, meaning opaque.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(0, MaskBit(eight.get(), x, y));
}

TEST(DcFormats, ColourDcAloneGivesOpaquePixelsAndLowDepthsNeedAPalette) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 3, 2);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, 3, 2, BLACKNESS);
    SetPixel(dc, 2, 1, RGB(1, 2, 3));
    // At 32 bits, pixels read from the colour DC come out with alpha 0xFF.
    FormatPtr f(ImageFormatFromDc(dc, nullptr, 32, true, nullptr, 0));
    ASSERT_TRUE(f);
    EXPECT_EQ(nullptr, f->m_mask) << "a mask only with a mask DC";
    EXPECT_EQ((Pixels{0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF010203u}),
              Read32(f.get()));
    // At 8 bits, a null palette gives no format.
    EXPECT_EQ(nullptr, ImageFormatFromDc(dc, nullptr, 8, false, nullptr, 0));
    EXPECT_EQ(nullptr, ImageFormatFromDc(nullptr, nullptr, 32, false, nullptr, 0));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// A palette of n entries, the first `dark` of them dark reds RGB(i, 0, 0) and the rest white.
HPALETTE MakePalette(int n, int dark) {
    // Sized for the header plus n entries, so palPalEntry can be indexed up to n - 1.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * n);
    auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
    // 0x300 is the palVersion value CreatePalette expects.
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<WORD>(n);
    for (int i = 0; i < n; ++i)
        log->palPalEntry[i] = i < dark ? PALETTEENTRY{static_cast<BYTE>(i), 0, 0, 0} : PALETTEENTRY{255, 255, 255, 0};
    return CreatePalette(log);
}

// Every written index fits the depth and the palette: a longer palette than the depth holds is cut to the
// entries it can index, and a one-entry palette gets no inverse index past its table.
TEST(FormatFromDc, IndexesFitTheDepthAndThePalette) {
    struct Case {
        const char* name;
        int bits, entries, dark;
        bool mask;
        std::vector<int> want;
    };
    // Any colour that is not among the pixels, so no pixel is taken as the screen colour.
    const COLORREF screenColor = RGB(0, 128, 128);
    // Pixels: white, black, white, RGB(14, 0, 0); with a mask, pixel 2 is an inverse pixel (masked, white).
    const Case cases[] = {
        {"4 bits, 256 entries", 4, 256, 16, false, {15, 0, 15, 14}},
        {"4 bits, 256 entries, masked", 4, 256, 16, true, {15, 0, 15, 14}},
        {"1 bit, one entry, masked", 1, 1, 1, true, {0, 0, 0, 0}},
    };
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 1);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF colors[4] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255), RGB(14, 0, 0)};
    for (int x = 0; x < 4; ++x)
        SetPixel(dc, x, 0, colors[x]);
    HDC maskDc = CreateCompatibleDC(nullptr);
    HBITMAP maskBitmap = CreateBitmap(4, 1, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDc, maskBitmap);
    PatBlt(maskDc, 0, 0, 4, 1, BLACKNESS);
    // Only mask pixel 2 is white, so with the mask DC only pixel 2 is an inverse pixel.
    PatBlt(maskDc, 2, 0, 1, 1, WHITENESS);
    for (const Case& c : cases) {
        HPALETTE palette = MakePalette(c.entries, c.dark);
        // At 4 bits only entries 0 to 15 can be indexed, all dark reds RGB(i, 0, 0). Both white
        // pixels therefore map to 15, the nearest to white, and RGB(14, 0, 0) maps to 14. With one
        // entry, every pixel, the inverse one included, gets index 0.
        FormatPtr f(ImageFormatFromDc(dc, c.mask ? maskDc : nullptr, c.bits, false, palette, screenColor));
        DeleteObject(palette);
        ASSERT_TRUE(f) << c.name;
        const BYTE* row = GetColorRows(f.get()).Row(0);
        std::vector<int> got;
        for (int x = 0; x < 4; ++x)
            got.push_back(GetPackedPixel(row, x, c.bits));
        EXPECT_EQ(c.want, got) << c.name;
    }
    SelectObject(maskDc, oldMask);
    DeleteObject(maskBitmap);
    DeleteDC(maskDc);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST(PackedDib, ReadIsBoundedByTheDataGiven) {
    // Header of a 2 x 2 top-down 32-bit DIB, then four pixels.
    std::vector<uint8_t> dib(40 + 16, 0);
    // The negative height -2 marks the DIB as top-down.
    BITMAPINFOHEADER h = {40, 2, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(dib.data(), &h, 40);
    const uint32_t pixels[4] = {0xFF010203u, 0x00FFFFFFu, 0x80040506u, 0xFF070809u};
    std::memcpy(dib.data() + 40, pixels, 16);
    FormatPtr f(ImageFormatFromPackedDib32(dib.data(), dib.size()));
    ASSERT_TRUE(f);
    // The alpha-0 white pixel is read as 0.
    EXPECT_EQ((Pixels{0xFF010203u, 0, 0x80040506u, 0xFF070809u}), Read32(f.get()));

    // Cut short: what is missing stays transparent.
    FormatPtr cut(ImageFormatFromPackedDib32(dib.data(), 40 + 5));
    ASSERT_TRUE(cut);
    // Five data bytes hold one whole pixel plus one byte. Only pixel 0 is read, and the partial
    // second pixel stays 0.
    EXPECT_EQ((Pixels{0xFF010203u, 0, 0, 0}), Read32(cut.get()));

    // BI_BITFIELDS: three masks come before the pixels.
    std::vector<uint8_t> fields(40 + 12 + 16, 0);
    h.biCompression = BI_BITFIELDS;
    std::memcpy(fields.data(), &h, 40);
    const uint32_t masks[3] = {0xFF0000u, 0xFF00u, 0xFFu};
    std::memcpy(fields.data() + 40, masks, 12);
    // With three 4-byte masks, the pixels start at byte 52 rather than 40.
    std::memcpy(fields.data() + 52, pixels, 16);
    FormatPtr withFields(ImageFormatFromPackedDib32(fields.data(), fields.size()));
    ASSERT_TRUE(withFields);
    EXPECT_EQ(0xFF010203u, Read32(withFields.get())[0]);

    h.biBitCount = 24;
    std::memcpy(dib.data(), &h, 40);
    // A 24-bit header gives no format.
    EXPECT_EQ(nullptr, ImageFormatFromPackedDib32(dib.data(), dib.size()));
    // Fewer bytes than the 40-byte header give no format.
    EXPECT_EQ(nullptr, ImageFormatFromPackedDib32(dib.data(), 39));
    EXPECT_EQ(nullptr, ImageFormatFromPackedDib32(nullptr, 100));
}

} // namespace
