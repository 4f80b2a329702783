// The image object: creation, copying and moving, palette, pixel, alpha and row access, transformations.
#include "codec/CodecImage.h"

#include "tests/codec/CodecAllocHook.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds an RGBQUAD field by field so the fourth byte is always set; it defaults to 0, which is
// also what a cleared palette entry holds.
RGBQUAD Quad(BYTE red, BYTE green, BYTE blue, BYTE fourth = 0)
{
    RGBQUAD q;
    q.rgbRed = red;
    q.rgbGreen = green;
    q.rgbBlue = blue;
    q.rgbReserved = fourth;
    return q;
}

bool SameQuad(RGBQUAD a, RGBQUAD b)
{
    // Compares all four bytes, the reserved byte included, so a differing alpha makes two
    // otherwise equal colours unequal.
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

std::string QuadText(RGBQUAD q)
{
    char text[32];
    // Prints the fourth byte first, then red, green and blue, each as two hex digits; Quad(1, 2,
    // 3, 4) becomes "04010203".
    std::snprintf(text, sizeof(text), "%02x%02x%02x%02x", q.rgbReserved, q.rgbRed, q.rgbGreen, q.rgbBlue);
    return text;
}

// Every pixel of an image as text, rows from the bottom, for readable comparisons.
std::string PixelDump(const CCodecImage& image, bool withAlpha)
{
    // One line per row with a space after each pixel, so a mismatch in a test failure shows which
    // row and column differ.
    std::string out;
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        for (int32_t x = 0; x < image.GetWidth(); ++x)
            out += QuadText(image.GetPixelRgba(x, y, withAlpha)) + " ";
        out += "\n";
    }
    return out;
}

// A 24-bit image whose pixel (x, y) has red x, green y, blue 7, and alpha 10 * x + y when asked.
void MakeGradient(CCodecImage& image, int32_t width, int32_t height, bool alpha)
{
    // ASSERT inside a void helper only returns from the helper, so a caller whose Create failed
    // goes on with an empty image.
    ASSERT_NE(image.Create(width, height, 24, 0), nullptr);
    if (alpha) {
        ASSERT_TRUE(image.CreateAlphaPlane());
    }
    // Bytes are cast, so the alpha 10 * x + y only stays distinct for small images; the 3 x 2
    // gradients used here reach at most 21.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image.SetPixelRgba(x, y, Quad(static_cast<BYTE>(x), static_cast<BYTE>(y), 7,
                                          static_cast<BYTE>(10 * x + y)), true);
}

// Fixture that measures heap blocks relative to the count at SetUp, so each test sees only the
// blocks it made or freed.
class CodecImageTest : public ::testing::Test {
protected:
    // Recorded before the test body runs, so blocks left live by earlier tests do not count.
    void SetUp() override { m_liveAtStart = alloc_hook::GetState().live; }
    void TearDown() override
    {
        // Checked after every test, so calls with no assertion of their own are still checked for
        // writes past a block.
        EXPECT_EQ(alloc_hook::GetState().corruptions, 0) << "a block was written past its end";
    }
    long LiveBlocks() const { return alloc_hook::GetState().live - m_liveAtStart; }

    long m_liveAtStart = 0;
};

// ---- creation

TEST_F(CodecImageTest, CreateRaisesBitCountAndSizesRowsAndPalette)
{
    // Each case gives the requested bit count and size, the bit count Create is expected to raise
    // it to, the palette size and the padded row width in bytes.
    struct Case {
        uint32_t bits;
        int32_t width;
        int32_t height;
        uint32_t raised;
        uint32_t colors;
        uint32_t rowWidth;
    } cases[] = {
        {0, 3, 2, 1, 2, 4},   {1, 3, 2, 1, 2, 4},   {2, 3, 2, 4, 16, 4},    {3, 3, 2, 4, 16, 4},
        {4, 9, 2, 4, 16, 8},  {5, 3, 2, 8, 256, 4}, {8, 5, 2, 8, 256, 8},   {16, 3, 2, 24, 0, 12},
        {24, 3, 2, 24, 0, 12}, {32, 3, 2, 24, 0, 12}, {1, 33, 1, 1, 2, 8},
    };
    // Row widths are padded to four bytes: bits 4 and width 9 need 36 bits, 5 bytes, padded to 8;
    // bits 24 and width 3 need 9 bytes, padded to 12.
    for (const Case& c : cases) {
        SCOPED_TRACE("bits " + std::to_string(c.bits) + " width " + std::to_string(c.width));
        CCodecImage image;
        BYTE* block = image.Create(c.width, c.height, c.bits, 3);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(image.GetBitCount(), c.raised);
        EXPECT_EQ(image.GetColorsUsed(), c.colors);
        EXPECT_EQ(image.GetRowWidth(), c.rowWidth);
        // The header's image size is the padded row width times the height, so 8-bit width 5
        // height 2 gives 8 * 2 = 16.
        EXPECT_EQ(image.GetHeader().biSizeImage, c.rowWidth * c.height);
        // The whole block is a 40-byte header, the rows and four bytes per palette entry; 8-bit
        // width 5 height 2 gives 40 + 16 + 1024 = 1080.
        EXPECT_EQ(image.GetDibSize(), 40 + c.rowWidth * c.height + c.colors * 4);
        EXPECT_EQ(image.GetFormatId(), 3u);
        // The block starts with a copy of the header, then the palette, then the rows.
        BITMAPINFOHEADER copy;
        std::memcpy(&copy, block, sizeof(copy));
        EXPECT_EQ(copy.biWidth, c.width);
        EXPECT_EQ(copy.biBitCount, c.raised);
        // The first row starts right after the header copy and the palette, so a 24-bit image's
        // rows follow the header directly.
        EXPECT_EQ(image.GetRowBits(0), block + 40 + c.colors * 4);
    }
}

TEST_F(CodecImageTest, CreateClearsPaletteAndPixels)
{
    // Fresh blocks from the test allocator are filled with 0xCD, so anything not cleared shows.
    for (uint32_t bits : {1u, 4u, 8u, 24u}) {
        CCodecImage image;
        ASSERT_NE(image.Create(7, 5, bits, 0), nullptr);
        const BYTE* pixels = image.GetRowBits(0);
        // biSizeImage covers the padding bytes at each row's end too, so those must be cleared as
        // well.
        for (uint32_t i = 0; i < image.GetHeader().biSizeImage; ++i)
            ASSERT_EQ(pixels[i], 0) << "bits " << bits << " byte " << i;
        for (uint32_t i = 0; i < image.GetColorsUsed(); ++i)
            ASSERT_TRUE(SameQuad(image.GetPaletteEntry(i), Quad(0, 0, 0))) << "bits " << bits << " entry " << i;
    }
}

TEST_F(CodecImageTest, CreateRefusesSizesThatCannotBeImages)
{
    // Each case pairs a size with the exact error text Create must leave behind.
    struct Case {
        int32_t width;
        int32_t height;
        uint32_t bits;
        const char* message;
    } cases[] = {
        {0, 5, 8, "CCodecImage::Create invalid size"},
        {5, 0, 8, "CCodecImage::Create invalid size"},
        {-3, 5, 24, "CCodecImage::Create invalid size"},
        {5, -3, 24, "CCodecImage::Create invalid size"},
        {INT_MIN, INT_MIN, 24, "CCodecImage::Create invalid size"},
        // width * height * bits / 256 above the limit, including products that wrap 32 and 64 bits.
        {INT_MAX, INT_MAX, 24, "CODEC_MAX_MEMORY exceeded"},
        {100000, 100000, 8, "CODEC_MAX_MEMORY exceeded"},
        {200000, 400000, 1, "CODEC_MAX_MEMORY exceeded"},
        // Within that limit, but the editor's 32-bit copy would be larger than it can hold.
        {50000, 50000, 24, "CODEC_MAX_MEMORY exceeded"},
        {20000, 20000, 8, "CODEC_MAX_MEMORY exceeded"},
        {8193, 8192, 1, "CODEC_MAX_MEMORY exceeded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        CCodecImage image;
        // The image starts valid, so each refusal must also drop and free the block it held
        // before.
        ASSERT_NE(image.Create(2, 2, 8, 0), nullptr);
        const long live = LiveBlocks();
        // The hook is armed just before the call, so the largest-block figure read next covers
        // this Create alone.
        alloc_hook::Arm();
        EXPECT_EQ(image.Create(c.width, c.height, c.bits, 0), nullptr);
        const size_t largest = alloc_hook::GetState().largest;
        EXPECT_FALSE(image.IsValid());
        EXPECT_STREQ(image.GetLastErrorText(), c.message);
        // Fewer live blocks than before the call shows the earlier 2 x 2 block was released even
        // though the new size was refused.
        EXPECT_LT(LiveBlocks(), live) << "the old block is freed";
        if (std::strcmp(c.message, "CCodecImage::Create can't allocate memory") != 0) {
            EXPECT_EQ(largest, 0u) << "nothing is allocated for a refused size";
        }
    }
}

TEST_F(CodecImageTest, CreateFreesOldBlockAndAlphaPlane)
{
    CCodecImage image;
    const long before = LiveBlocks();
    ASSERT_NE(image.Create(4, 4, 24, 0), nullptr);
    ASSERT_TRUE(image.CreateAlphaPlane());
    // Two blocks: the image's own block and its separate alpha plane.
    EXPECT_EQ(LiveBlocks(), before + 2);
    ASSERT_NE(image.Create(8, 8, 8, 0), nullptr);
    EXPECT_FALSE(image.HasAlphaPlane());
    // Recreating frees both old blocks and allocates one new block, leaving a net count of one.
    EXPECT_EQ(LiveBlocks(), before + 1);
    image.Destroy();
    EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(CodecImageTest, DefaultsAndResolution)
{
    // The constructor argument becomes the format id reported back.
    CCodecImage image(2);
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetFormatId(), 2u);
    EXPECT_EQ(image.GetTransparentIndex(), -1);
    EXPECT_EQ(image.GetQuality(), 90);
    EXPECT_EQ(image.GetAlphaMaximum(), 255);
    EXPECT_TRUE(image.IsDrawingEnabled());
    EXPECT_EQ(image.GetHorizontalDpi(), 96);
    // 96 dots per inch is 96 / 0.0254 = 3779.5 pixels per metre, stored as 3780.
    EXPECT_EQ(image.GetHeader().biXPelsPerMeter, 3780);
    EXPECT_EQ(image.GetHeader().biYPelsPerMeter, 3780);
    EXPECT_STREQ(image.GetLastErrorText(), "");
    EXPECT_STREQ(CCodecImage::GetVersionText(), "CCodecImage 5.99a");

    image.SetHorizontalDpi(72);
    // 72 dots per inch is 72 / 0.0254 = 2834.6, stored rounded to 2835.
    EXPECT_EQ(image.GetHeader().biXPelsPerMeter, 2835);
    image.SetVerticalDpi(0);
    EXPECT_EQ(image.GetVerticalDpi(), 0);
    EXPECT_EQ(image.GetHeader().biYPelsPerMeter, 0);
    image.SetPixelsPerMetre(2835, 11811);
    // Going back, 2835 * 0.0254 = 72.01 gives 72 and 11811 * 0.0254 = 299.99 gives 300, so both
    // directions round to nearest.
    EXPECT_EQ(image.GetHorizontalDpi(), 72);
    EXPECT_EQ(image.GetVerticalDpi(), 300);

    image.SetUserFlags(0x12345678, true);
    // With the second argument true the test expects only the low 16 bits, 0x5678, to be kept;
    // with false the full value is kept.
    EXPECT_EQ(image.GetUserFlags(), 0x5678u);
    image.SetUserFlags(0x12345678, false);
    EXPECT_EQ(image.GetUserFlags(), 0x12345678u);
}

TEST_F(CodecImageTest, ErrorTextIsCutToFit)
{
    CCodecImage image;
    const std::string longText(400, 'x');
    image.SetLastErrorText(longText.c_str());
    // A 400-character text is cut to one less than the buffer size, which leaves room for the
    // terminator.
    EXPECT_EQ(std::strlen(image.GetLastErrorText()), CODEC_ERROR_TEXT_SIZE - 1);
    // A null text is accepted and clears the message instead of being read.
    image.SetLastErrorText(nullptr);
    EXPECT_STREQ(image.GetLastErrorText(), "");
}

// ---- copying and moving

TEST_F(CodecImageTest, CopyFromHonoursItsSwitches)
{
    CCodecImage source;
    MakeGradient(source, 3, 2, true);
    source.SetTransparentIndex(5);

    // All three switches on copies pixels, the alpha plane and the transparent index.
    CCodecImage full(source, true, true, true);
    EXPECT_EQ(PixelDump(full, true), PixelDump(source, true));
    EXPECT_EQ(full.GetTransparentIndex(), 5);

    CCodecImage bare(source, false, false, false);
    EXPECT_TRUE(bare.IsValid());
    EXPECT_FALSE(bare.HasAlphaPlane());
    // With the switches off the copy is valid but its pixels stay cleared: source pixel (2, 1) was
    // (2, 1, 7), and the copy reads black.
    EXPECT_TRUE(SameQuad(bare.GetPixelRgba(2, 1, false), Quad(0, 0, 0)));

    CCodecImage palette;
    ASSERT_NE(palette.Create(2, 1, 4, 0), nullptr);
    palette.SetPaletteEntry(3, 10, 20, 30);
    // Even with every switch off, the palette is expected to come across with the size.
    CCodecImage paletteOnly(palette, false, false, false);
    EXPECT_TRUE(SameQuad(paletteOnly.GetPaletteEntry(3), Quad(10, 20, 30)));
}

TEST_F(CodecImageTest, TakeOverMovesEverythingAndEmptiesSource)
{
    CCodecImage source;
    MakeGradient(source, 3, 2, true);
    source.SetLastErrorText("old");
    const std::string pixels = PixelDump(source, true);
    // Taken before the target exists, so the figure counts the source's two blocks but not the
    // target's.
    const long withSource = LiveBlocks(); // the source's block and alpha plane among them
    long afterTakeOver = 0;
    {
        CCodecImage target;
        // The target holds a block of its own first, so TakeOver has to free it for the count at
        // 262 to come out even.
        ASSERT_NE(target.Create(9, 9, 8, 0), nullptr);
        ASSERT_TRUE(target.TakeOver(source));
        afterTakeOver = LiveBlocks();
        EXPECT_EQ(PixelDump(target, true), pixels);
        EXPECT_FALSE(source.IsValid());
        EXPECT_FALSE(source.HasAlphaPlane());
        EXPECT_EQ(source.GetWidth(), 0);
        EXPECT_EQ(source.GetHeight(), 0);
        // The source is reset completely, its error text included, so it is left like a newly
        // constructed image.
        EXPECT_STREQ(source.GetLastErrorText(), "");
    }
    EXPECT_EQ(afterTakeOver, withSource) << "target's old block is freed, the source's two moved";
    EXPECT_EQ(LiveBlocks(), withSource - 2) << "the target frees what it took";
}

TEST_F(CodecImageTest, SharedViewFreesNothingAndCannotBeRecreated)
{
    const long before = LiveBlocks();
    CCodecImage owner;
    MakeGradient(owner, 2, 2, true);
    {
        CCodecImage view;
        // The view points at the owner's rows instead of owning a copy, so it may neither free nor
        // recreate them.
        view.ShareFrom(owner);
        EXPECT_EQ(view.GetRowBits(0), owner.GetRowBits(0));
        // The error text is emptied first, so the check at 277 shows that a refused Create on a
        // view sets no message.
        view.SetLastErrorText("");
        EXPECT_EQ(view.Create(4, 4, 8, 0), nullptr);
        EXPECT_STREQ(view.GetLastErrorText(), "");
        EXPECT_FALSE(view.Destroy());
        CCodecImage thief;
        EXPECT_FALSE(thief.TakeOver(view)) << "a view's blocks are not its own to hand on";
    }
    EXPECT_TRUE(owner.IsValid());
    // Alpha at (1, 1) is 10 * 1 + 1 = 11 from the gradient, proving the view's destruction left
    // the owner's alpha plane intact.
    EXPECT_EQ(owner.GetPixelRgba(1, 1, true).rgbReserved, 11);
    // Only the owner's block and alpha plane remain; the view's lifetime added and freed nothing.
    EXPECT_EQ(LiveBlocks(), before + 2);
}

// ---- rows

TEST_F(CodecImageTest, RowAccessRefusesRowsOutsideTheImage)
{
    CCodecImage empty;
    EXPECT_EQ(empty.GetRowBits(0), nullptr);

    CCodecImage image;
    ASSERT_NE(image.Create(5, 3, 8, 0), nullptr);
    // A 5-byte 8-bit row is padded to 8 bytes, so row 2 starts 16 bytes after row 0.
    EXPECT_EQ(image.GetRowBits(2), image.GetRowBits(0) + 2 * 8);
    EXPECT_EQ(image.GetRowBits(3), nullptr);
    // Cast to unsigned, -1 becomes the largest row number, which must be refused rather than
    // wrapped.
    EXPECT_EQ(image.GetRowBits(static_cast<uint32_t>(-1)), nullptr);

    CPixelRowIterator cursor(&image);
    const BYTE row[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int32_t outside : {3, 4, -1, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(cursor.GetRowAt(outside), nullptr);
        // After a refused GetRowAt the cursor has no row, so StoreRow and LoadRow must do nothing;
        // the zero check after the loop and loaded[0] staying 9 show this.
        cursor.StoreRow(row, -1);
        BYTE loaded[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        cursor.LoadRow(loaded, 8);
        EXPECT_EQ(loaded[0], 9);
    }
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t i = 0; i < 8; ++i)
            ASSERT_EQ(image.GetRowBits(y)[i], 0) << "nothing was stored through a refused row";
}

TEST_F(CodecImageTest, RowCursorWalksAndCopiesWholeRows)
{
    CCodecImage image;
    ASSERT_NE(image.Create(5, 3, 8, 0), nullptr);
    CPixelRowIterator cursor(&image);
    // A new cursor starts at row 0, the bottom row in memory.
    EXPECT_EQ(cursor.GetRow(), image.GetRowBits(0));

    // MoveToTop goes to row height - 1, here 2, and MoveDown counts down from there.
    cursor.MoveToTop();
    EXPECT_EQ(cursor.GetRow(), image.GetRowBits(2));
    EXPECT_TRUE(cursor.MoveDown());
    EXPECT_TRUE(cursor.MoveDown());
    // The third step would pass row 0, so it fails and leaves the cursor on row 0.
    EXPECT_FALSE(cursor.MoveDown());
    EXPECT_EQ(cursor.GetRowIndex(), 0);
    EXPECT_EQ(cursor.GetRow(), image.GetRowBits(0));

    // Length -1 or beyond the row copies exactly one row width (8 bytes), not into the next row.
    const BYTE source[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    cursor.GetRowAt(1);
    // Row 1 receives bytes 1 to 8, so its last byte is 8.
    cursor.StoreRow(source, -1);
    cursor.GetRowAt(0);
    cursor.StoreRow(source, 100);
    EXPECT_EQ(image.GetRowBits(1)[7], 8);
    EXPECT_EQ(image.GetRowBits(2)[0], 0);
    EXPECT_EQ(image.GetRowBits(1)[0], 1) << "row 0's copy did not spill into row 1";

    BYTE loaded[16] = {};
    cursor.GetRowAt(1);
    cursor.LoadRow(loaded, 16);
    EXPECT_EQ(loaded[7], 8);
    // Although 16 bytes were requested, only the row's 8 bytes are written, and the
    // zero-initialised byte 8 is left untouched.
    EXPECT_EQ(loaded[8], 0) << "at most one row is loaded";
}

// ---- palette

TEST_F(CodecImageTest, PaletteAccessIsBounded)
{
    CCodecImage image;
    // A 1-bit image has exactly two palette entries, indices 0 and 1.
    ASSERT_NE(image.Create(2, 2, 1, 0), nullptr);
    image.SetPaletteEntry(1, 10, 20, 30, 40);
    EXPECT_TRUE(SameQuad(image.GetPaletteEntry(1), Quad(10, 20, 30, 40)));
    // Index 2 lies past the palette, so the write is dropped and the read returns an all-zero
    // quad.
    image.SetPaletteEntry(2, 1, 2, 3);
    EXPECT_TRUE(SameQuad(image.GetPaletteEntry(2), Quad(0, 0, 0)));
    BYTE r = 0, g = 0, b = 0;
    EXPECT_TRUE(image.GetPaletteEntryRgb(1, &r, &g, &b));
    EXPECT_EQ(r, 10);
    // The RGB form reports an out-of-range index by returning false.
    EXPECT_FALSE(image.GetPaletteEntryRgb(2, &r, &g, &b));
    image.SetPaletteEntry(0, RGB(1, 2, 3));
    EXPECT_TRUE(SameQuad(image.GetPaletteEntry(0), Quad(1, 2, 3)));

    // More entries than the palette holds: only two are copied.
    RGBQUAD many[256];
    for (int i = 0; i < 256; ++i)
        many[i] = Quad(static_cast<BYTE>(i), 0, 0);
    image.SetPaletteEntries(many);
    EXPECT_EQ(image.GetPaletteEntry(1).rgbRed, 1);

    // For a two-entry palette the grey ramp runs straight from 0 to 255.
    image.SetGreyPalette();
    EXPECT_EQ(image.GetPaletteEntry(0).rgbRed, 0);
    EXPECT_EQ(image.GetPaletteEntry(1).rgbRed, 255);

    CCodecImage rgb;
    ASSERT_NE(rgb.Create(2, 2, 24, 0), nullptr);
    // A 24-bit image has no palette; the palette calls that follow must then do nothing.
    EXPECT_EQ(rgb.GetPaletteData(), nullptr);
    rgb.SetPaletteEntry(0, 1, 2, 3);
    rgb.SetGreyPalette();
}

TEST_F(CodecImageTest, NearestColourPrefersLowerIndexAndCachesUntilPaletteChanges)
{
    CCodecImage image;
    ASSERT_NE(image.Create(2, 2, 4, 0), nullptr);
    image.SetPaletteEntry(3, 100, 0, 0);
    image.SetPaletteEntry(4, 120, 0, 0);
    for (uint32_t i : {0u, 1u, 2u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u})
        image.SetPaletteEntry(i, 0, 255, 255);
    // Red 110 is 10 away from entry 3 (100) and from entry 4 (120); the tie goes to the lower
    // index.
    EXPECT_EQ(image.FindNearestPaletteIndex(Quad(110, 0, 0)), 3);
    // The second identical query is answered from the cache and must agree with the first.
    EXPECT_EQ(image.FindNearestPaletteIndex(Quad(110, 0, 0)), 3);
    image.SetImportantColorCount(4);
    // With four important colours only indices 0 to 3 are searched, so an exact match at entry 4
    // loses to entry 3.
    EXPECT_EQ(image.FindNearestPaletteIndex(Quad(120, 0, 0)), 3) << "entries past the important count are ignored";
}

TEST_F(CodecImageTest, EveryPaletteWriteDropsTheNearestColourCache)
{
    // Each writer changes entry 0 (or its neighbours) so that red 200 is nearest to another entry afterwards.
    struct Writer {
        const char* name;
        void (*write)(CCodecImage&);
        // The index FindNearestPaletteIndex must return for red 200 after the write, which is
        // correct only if the cached answer was dropped.
        uint8_t expected;
    } writers[] = {
        {"SetPaletteEntry rgb", [](CCodecImage& i) { i.SetPaletteEntry(1, 200, 0, 0); }, 1},
        {"SetPaletteEntry quad", [](CCodecImage& i) { i.SetPaletteEntry(1, Quad(200, 0, 0)); }, 1},
        {"SetPaletteEntry colorref", [](CCodecImage& i) { i.SetPaletteEntry(1, RGB(200, 0, 0)); }, 1},
        {"SetPaletteEntries",
         [](CCodecImage& i) {
             RGBQUAD entries[2] = {Quad(0, 0, 0), Quad(200, 0, 0)};
             i.SetPaletteEntries(entries, 2);
         },
         1},
        {"SetPaletteFromTriples",
         [](CCodecImage& i) {
             const BYTE triples[6] = {0, 0, 0, 200, 0, 0};
             i.SetPaletteFromTriples(triples, 2);
         },
         1},
        {"SetPaletteFromChannels",
         [](CCodecImage& i) {
             const BYTE red[2] = {0, 200};
             const BYTE zero[2] = {0, 0};
             i.SetPaletteFromChannels(2, red, zero, zero);
         },
         1},
        {"SetGreyPalette", [](CCodecImage& i) { i.SetGreyPalette(); }, 4},
        {"SetStandardPalette", [](CCodecImage& i) { i.SetStandardPalette(); }, 9},
        {"BlendPaletteWithColor", [](CCodecImage& i) { i.BlendPaletteWithColor(RGB(0, 0, 0), 100); }, 0},
        {"SwapPaletteIndices", [](CCodecImage& i) { i.SwapPaletteIndices(2, 5); }, 5},
        {"GetPaletteData", [](CCodecImage& i) { i.GetPaletteData()[1] = Quad(200, 0, 0); }, 1},
        {"SetImportantColorCount", [](CCodecImage& i) { i.SetImportantColorCount(2); }, 0},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        CCodecImage image;
        ASSERT_NE(image.Create(2, 2, 4, 0), nullptr);
        // All sixteen entries start pure blue, and entry 2 is then made the only red one.
        for (uint32_t i = 0; i < 16; ++i)
            image.SetPaletteEntry(i, 0, 0, 255);
        image.SetPaletteEntry(2, 190, 0, 0);
        // Asked before the write, so a cached answer of 2 exists that the write has to invalidate.
        ASSERT_EQ(image.FindNearestPaletteIndex(Quad(200, 0, 0)), 2);
        w.write(image);
        EXPECT_EQ(image.FindNearestPaletteIndex(Quad(200, 0, 0)), w.expected);
    }
}

TEST_F(CodecImageTest, SwapPaletteIndicesSwapsEntriesAndPixels)
{
    CCodecImage image;
    ASSERT_NE(image.Create(3, 1, 8, 0), nullptr);
    image.SetPaletteEntry(1, 10, 10, 10);
    image.SetPaletteEntry(2, 20, 20, 20);
    image.SetPixelPaletteIndex(0, 0, 1);
    image.SetPixelPaletteIndex(1, 0, 2);
    image.SetPixelPaletteIndex(2, 0, 3);
    image.SwapPaletteIndices(1, 2);
    // Pixels holding index 1 now hold 2 and vice versa, while the pixel holding 3 is not touched.
    EXPECT_EQ(image.GetPixelPaletteIndex(0, 0), 2);
    EXPECT_EQ(image.GetPixelPaletteIndex(1, 0), 1);
    EXPECT_EQ(image.GetPixelPaletteIndex(2, 0), 3);
    // Pixel 0 now names index 2, which holds the old entry 1 (10, 10, 10), so its colour is
    // unchanged.
    EXPECT_EQ(image.GetPixelRgba(0, 0, false).rgbRed, 10) << "colours stay where they were";
    // These calls assert nothing; they must leave the image intact, which TearDown's corruption
    // check confirms.
    image.SwapPaletteIndices(1, 255);
    image.SwapPaletteIndices(0, 0);
}

// ---- pixels

TEST_F(CodecImageTest, PackedPixelsAddressTheirBitsAndNibbles)
{
    CCodecImage four;
    ASSERT_NE(four.Create(3, 1, 4, 0), nullptr);
    four.GetRowBits(0)[0] = 0xAB;
    // In 4-bit rows the first pixel takes the high nibble: 0xAB gives pixel 0 the value 0xA and
    // pixel 1 the value 0xB.
    EXPECT_EQ(four.GetPixelPaletteIndex(0, 0), 0x0A);
    EXPECT_EQ(four.GetPixelPaletteIndex(1, 0), 0x0B);
    // Only the low four bits of 0xF3 are stored, so pixel 1's nibble becomes 3.
    four.SetPixelPaletteIndex(1, 0, 0xF3);
    EXPECT_EQ(four.GetRowBits(0)[0], 0xA3) << "the high nibble is kept";

    CCodecImage one;
    ASSERT_NE(one.Create(10, 1, 1, 0), nullptr);
    one.SetPixelPaletteIndex(0, 0, 1);
    one.SetPixelPaletteIndex(9, 0, 1);
    // In 1-bit rows pixel 0 is the top bit of byte 0, 0x80.
    EXPECT_EQ(one.GetRowBits(0)[0], 0x80);
    // Pixel 9 is 8 + 1, the second-highest bit of byte 1, 0x40.
    EXPECT_EQ(one.GetRowBits(0)[1], 0x40);
    one.SetPixelPaletteIndex(10, 0, 1);
    EXPECT_EQ(one.GetRowBits(0)[1], 0x40) << "outside the image nothing is written";
}

TEST_F(CodecImageTest, PixelsOutsideTheImage)
{
    CCodecImage rgb;
    MakeGradient(rgb, 3, 2, false);
    EXPECT_TRUE(SameQuad(rgb.GetPixelRgba(-1, 0, false), rgb.GetPixelRgba(0, 0, true)));
    rgb.SetTransparentIndex(0);
    rgb.SetTransparentColor(Quad(1, 2, 3, 4));
    // With a transparent index set, reads outside the image give the transparent colour with its
    // fourth byte.
    EXPECT_TRUE(SameQuad(rgb.GetPixelRgba(5, 5, false), Quad(1, 2, 3, 4)));

    CCodecImage indexed;
    ASSERT_NE(indexed.Create(2, 2, 8, 0), nullptr);
    indexed.SetPaletteEntry(7, 70, 71, 72);
    indexed.GetRowBits(0)[0] = 9;
    // Without a transparent index, the out-of-range read is expected to give 9, the value written
    // at (0, 0).
    EXPECT_EQ(indexed.GetPixelPaletteIndex(-1, 0), 9);
    indexed.SetTransparentIndex(7);
    // Once index 7 is transparent, outside reads return 7 and, through the palette, colour (70,
    // 71, 72).
    EXPECT_EQ(indexed.GetPixelPaletteIndex(2, 0), 7);
    EXPECT_TRUE(SameQuad(indexed.GetPixelRgba(2, 0, false), Quad(70, 71, 72)));
    // For an indexed image the transparent colour is the palette entry at the transparent index.
    EXPECT_TRUE(SameQuad(indexed.GetTransparentColor(), Quad(70, 71, 72)));

    CCodecImage empty;
    // An image never created answers 0 and false instead of failing.
    EXPECT_EQ(empty.GetPixelPaletteIndex(0, 0), 0);
    EXPECT_EQ(empty.GetAlphaAt(0, 0), 0);
    EXPECT_FALSE(empty.IsTransparentAt(0, 0));
}

TEST_F(CodecImageTest, PaletteAlphaReachesThePixelOnlyThroughThePalette)
{
    // The fourth byte of an entry is the pixel's alpha for a palette that carries alpha.
    CCodecImage image;
    ASSERT_NE(image.Create(2, 1, 8, 3), nullptr);
    image.SetPaletteEntry(0, 10, 20, 30, 255);
    image.SetPaletteEntry(1, 40, 50, 60, 0);
    image.SetPixelPaletteIndex(1, 0, 1);
    image.EnablePaletteAlpha(true);
    EXPECT_TRUE(image.IsPaletteAlphaEnabled());
    EXPECT_TRUE(image.HasPaletteAlpha());
    // Pixel (0, 0) still holds index 0 after Create cleared it, so it takes entry 0's fourth byte,
    // 255.
    EXPECT_EQ(image.GetPixelRgba(0, 0, true).rgbReserved, 255);
    // Pixel (1, 0) holds index 1, whose fourth byte is 0.
    EXPECT_EQ(image.GetPixelRgba(1, 0, true).rgbReserved, 0);
    image.ClearPaletteAlpha();
    EXPECT_FALSE(image.HasPaletteAlpha());
}

TEST_F(CodecImageTest, TransparencyTests)
{
    CCodecImage image;
    MakeGradient(image, 2, 2, true);
    // An alpha of exactly 0 makes a pixel transparent.
    image.SetAlphaAt(1, 0, 0);
    EXPECT_TRUE(image.IsTransparentAt(1, 0));
    // Pixel (0, 1) has gradient alpha 1, which does not count as transparent.
    EXPECT_FALSE(image.IsTransparentAt(0, 1));
    image.SetTransparentIndex(0);
    // The colour is taken from pixel (0, 1), (0, 1, 7), so that pixel now matches it.
    image.SetTransparentColor(image.GetPixelRgba(0, 1, false));
    EXPECT_TRUE(image.IsTransparentAt(0, 1));
    // Once a transparent index is set, the test expects pixel (1, 0) to stop counting as
    // transparent even though its alpha is still 0.
    EXPECT_FALSE(image.IsTransparentAt(1, 0));
}

// ---- alpha plane

TEST_F(CodecImageTest, AlphaPlaneAccess)
{
    CCodecImage image;
    ASSERT_NE(image.Create(3, 2, 24, 0), nullptr);
    EXPECT_EQ(image.GetColorKind(), 2);
    image.SetAlphaAt(0, 0, 5);
    // Without a plane the write is dropped and reads give 0.
    EXPECT_EQ(image.GetAlphaAt(0, 0), 0) << "no plane, nothing stored";
    ASSERT_TRUE(image.CreateAlphaPlane());
    EXPECT_EQ(image.GetColorKind(), 4);
    // A new plane starts fully opaque at 255.
    EXPECT_EQ(image.GetAlphaAt(2, 1), 255);
    image.SetAlphaAt(2, 1, 7);
    // x 3 is past the width of 3 and y -1 is below the image, so both writes are ignored.
    image.SetAlphaAt(3, 1, 9);
    image.SetAlphaAt(0, -1, 9);
    EXPECT_EQ(image.GetAlphaAt(2, 1), 7);
    EXPECT_EQ(image.GetAlphaAt(3, 1), 0);
    image.InvertAlpha();
    // Inverting gives 255 - 7 = 248.
    EXPECT_EQ(image.GetAlphaAt(2, 1), 248);
    image.FillAlpha(3);
    EXPECT_EQ(image.GetAlphaAt(0, 0), 3);
    image.ClearAlpha();
    EXPECT_EQ(image.GetAlphaAt(0, 0), 0);

    CCodecImage other;
    ASSERT_NE(other.Create(3, 2, 8, 0), nullptr);
    // Copying from an image that has no alpha plane fails.
    EXPECT_FALSE(other.CopyAlphaFrom(CCodecImage()));
    image.SetAlphaAt(1, 1, 77);
    image.SetAlphaMaximum(128);
    // The target gains a plane with the source's values and its alpha maximum too.
    EXPECT_TRUE(other.CopyAlphaFrom(image));
    EXPECT_EQ(other.GetAlphaAt(1, 1), 77);
    EXPECT_EQ(other.GetAlphaMaximum(), 128);

    CCodecImage grey;
    ASSERT_NE(grey.Create(3, 2, 8, 0), nullptr);
    grey.SetGreyPalette();
    grey.SetPixelPaletteIndex(2, 1, 99);
    // With a grey palette the pixel index becomes the alpha, so index 99 gives alpha 99.
    EXPECT_TRUE(image.AlphaFromGray(grey));
    EXPECT_EQ(image.GetAlphaAt(2, 1), 99);
    CCodecImage wrongSize;
    ASSERT_NE(wrongSize.Create(2, 2, 8, 0), nullptr);
    wrongSize.SetGreyPalette();
    // A 2 x 2 source cannot feed a 3 x 2 image's alpha plane, so the call is refused.
    EXPECT_FALSE(image.AlphaFromGray(wrongSize));
}

TEST_F(CodecImageTest, CreateFromPixelArraySplitsAlphaAndFlips)
{
    // Two rows of two 32-bit pixels, bytes blue, green, red, alpha.
    const BYTE bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    CCodecImage image;
    // The last argument flips the rows: the first source row becomes the top row, y 1.
    ASSERT_TRUE(image.CreateFromPixelArray(bytes, 2, 2, 32, 8, true));
    EXPECT_EQ(image.GetBitCount(), 24u);
    // Source bytes 1, 2, 3, 4 are blue, green, red, alpha, so the pixel reads red 3, green 2, blue
    // 1, alpha 4, and the image itself is stored at 24 bits.
    EXPECT_TRUE(SameQuad(image.GetPixelRgba(0, 1, true), Quad(3, 2, 1, 4)));
    // Pixel (1, 0) comes from the second source row's second pixel, bytes 13 to 16.
    EXPECT_TRUE(SameQuad(image.GetPixelRgba(1, 0, true), Quad(15, 14, 13, 16)));

    CCodecImage indexed;
    // Without flipping, row 1 starts at byte 8 (the stride), so pixel (2, 1) is the eleventh byte,
    // 11.
    ASSERT_TRUE(indexed.CreateFromPixelArray(bytes, 3, 2, 8, 8, false));
    EXPECT_TRUE(indexed.HasGreyPalette());
    EXPECT_EQ(indexed.GetPixelPaletteIndex(2, 1), 11);

    // 16 bits per pixel is refused, and so is a null source.
    EXPECT_FALSE(image.CreateFromPixelArray(bytes, 2, 2, 16, 8, false));
    EXPECT_FALSE(image.CreateFromPixelArray(nullptr, 2, 2, 8, 8, false));
}

// ---- transformations

TEST_F(CodecImageTest, FlipVerticalTwiceRestoresPixelsAndAlpha)
{
    for (uint32_t bits : {1u, 4u, 8u, 24u}) {
        SCOPED_TRACE(bits);
        CCodecImage image;
        ASSERT_NE(image.Create(5, 3, bits, 0), nullptr);
        // For the 24-bit pass there is no palette, so this call and the index writes do nothing
        // and the colour writes apply.
        image.SetGreyPalette();
        ASSERT_TRUE(image.CreateAlphaPlane());
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                image.SetPixelPaletteIndex(x, y, static_cast<uint8_t>(x + 5 * y));
                image.SetPixelRgba(x, y, Quad(static_cast<BYTE>(x), static_cast<BYTE>(y), 1), false);
                image.SetAlphaAt(x, y, static_cast<uint8_t>(x * 10 + y));
            }
        const std::string original = PixelDump(image, true);
        const RGBQUAD bottomLeft = image.GetPixelRgba(0, 0, true);
        ASSERT_TRUE(image.FlipVertical());
        // With three rows, bottom-left (0, 0) moves to top-left (0, 2).
        EXPECT_TRUE(SameQuad(image.GetPixelRgba(0, 2, true), bottomLeft));
        ASSERT_TRUE(image.FlipVertical());
        EXPECT_EQ(PixelDump(image, true), original);
    }
    // A single row is its own mirror image, so the flip must succeed and change nothing.
    CCodecImage single;
    MakeGradient(single, 1, 1, true);
    const std::string before = PixelDump(single, true);
    ASSERT_TRUE(single.FlipVertical());
    EXPECT_EQ(PixelDump(single, true), before);
}

TEST_F(CodecImageTest, MirrorHorizontalReversesRows)
{
    for (uint32_t bits : {1u, 4u, 8u, 24u}) {
        SCOPED_TRACE(bits);
        CCodecImage image;
        ASSERT_NE(image.Create(3, 2, bits, 0), nullptr);
        image.SetStandardPalette();
        image.SetPixelPaletteIndex(0, 1, 1);
        image.SetPixelRgba(0, 1, Quad(9, 8, 7), false);
        ASSERT_TRUE(image.CreateAlphaPlane());
        image.SetAlphaAt(0, 1, 42);
        const RGBQUAD corner = image.GetPixelRgba(0, 1, true);
        ASSERT_TRUE(image.MirrorHorizontal());
        // With width 3, column 0 moves to column 2, its alpha going along with it.
        EXPECT_TRUE(SameQuad(image.GetPixelRgba(2, 1, true), corner));
        EXPECT_EQ(image.GetAlphaAt(2, 1), 42);
    }
}

TEST_F(CodecImageTest, QuarterTurnsMapPixelsAndUndoEachOther)
{
    CCodecImage image;
    MakeGradient(image, 3, 2, true);
    // A full copy kept as the reference for where each pixel should land.
    CCodecImage source(image, true, true, true);
    const std::string original = PixelDump(image, true);
    ASSERT_TRUE(image.QuarterTurnLeft());
    // A quarter turn swaps the dimensions: 3 x 2 becomes 2 x 3.
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 3);
    // Turning left, new (x, y) comes from old (y, height - 1 - x): new (0, 0) is old (0, 1) and
    // new (1, 2) is old (2, 0).
    EXPECT_TRUE(SameQuad(image.GetPixelRgba(0, 0, true), source.GetPixelRgba(0, 1, true)));
    EXPECT_TRUE(SameQuad(image.GetPixelRgba(1, 2, true), source.GetPixelRgba(2, 0, true)));
    ASSERT_TRUE(image.QuarterTurnRight());
    EXPECT_EQ(PixelDump(image, true), original);

    CCodecImage destination;
    CCodecImage indexed;
    ASSERT_NE(indexed.Create(9, 2, 1, 0), nullptr);
    indexed.SetPixelPaletteIndex(8, 0, 1);
    // With a destination the turned image goes there, so the 9 x 2 source becomes a 2 x 9
    // destination.
    ASSERT_TRUE(indexed.QuarterTurnRight(&destination));
    EXPECT_EQ(destination.GetWidth(), 2);
    EXPECT_EQ(destination.GetHeight(), 9);
    EXPECT_EQ(destination.GetPixelPaletteIndex(0, 0), 1) << "source (8, 0) goes to (0, 0) turning right";
    EXPECT_TRUE(indexed.IsValid()) << "with a destination the source stays";
}

TEST_F(CodecImageTest, InvertColours)
{
    CCodecImage grey;
    ASSERT_NE(grey.Create(2, 1, 8, 0), nullptr);
    grey.SetGreyPalette();
    grey.SetPixelPaletteIndex(1, 0, 200);
    ASSERT_TRUE(grey.InvertColors());
    // With a grey palette the indices themselves are inverted: 0 becomes 255 and 200 becomes 255 -
    // 200 = 55.
    EXPECT_EQ(grey.GetPixelPaletteIndex(0, 0), 255);
    EXPECT_EQ(grey.GetPixelPaletteIndex(1, 0), 55);

    CCodecImage colour;
    ASSERT_NE(colour.Create(2, 1, 4, 0), nullptr);
    colour.SetStandardPalette();
    colour.SetPixelPaletteIndex(1, 0, 9);
    // With a palette that is not grey, the entries are inverted and the pixel indices stay.
    ASSERT_TRUE(colour.InvertColors());
    EXPECT_EQ(colour.GetPixelPaletteIndex(1, 0), 9) << "pixels stay";
    EXPECT_TRUE(SameQuad(colour.GetPaletteEntry(9), Quad(0, 255, 255)));

    CCodecImage rgb;
    MakeGradient(rgb, 2, 1, false);
    ASSERT_TRUE(rgb.InvertColors());
    // Pixel (1, 0) was (1, 0, 7), and each channel becomes 255 minus itself: (254, 255, 248).
    EXPECT_TRUE(SameQuad(rgb.GetPixelRgba(1, 0, false), Quad(254, 255, 248)));
}

TEST_F(CodecImageTest, ConvertToGreyKeepsAlphaAndUsesLuminance)
{
    CCodecImage rgb;
    MakeGradient(rgb, 3, 2, true);
    rgb.SetPixelRgba(2, 1, Quad(255, 255, 255, 33), true);
    ASSERT_TRUE(rgb.ConvertToGrey());
    EXPECT_EQ(rgb.GetBitCount(), 8u);
    EXPECT_TRUE(rgb.HasGreyPalette());
    EXPECT_TRUE(rgb.HasAlphaPlane());
    EXPECT_EQ(rgb.GetAlphaAt(2, 1), 33);
    // White keeps its full value, 255.
    EXPECT_EQ(rgb.GetPixelPaletteIndex(2, 1), 255);
    // red 1, green 0, blue 7: (7 * 117 + 0 * 601 + 1 * 306) >> 10 = 1
    EXPECT_EQ(rgb.GetPixelPaletteIndex(1, 0), 1);

    CCodecImage four;
    ASSERT_NE(four.Create(2, 1, 4, 0), nullptr);
    four.SetPaletteEntry(1, 255, 0, 0);
    four.SetPixelPaletteIndex(1, 0, 1);
    // A 4-bit image is raised to 8 bits when turned grey.
    ASSERT_TRUE(four.ConvertToGrey());
    EXPECT_EQ(four.GetBitCount(), 8u);
    // Pure red gives (255 * 306) >> 10 = 78030 >> 10 = 76.
    EXPECT_EQ(four.GetPixelPaletteIndex(1, 0), (255 * 306) >> 10);
}

TEST_F(CodecImageTest, StripAndSplitAlpha)
{
    CCodecImage image;
    MakeGradient(image, 2, 1, true);
    image.SetPixelRgba(0, 0, Quad(200, 100, 0, 0), true);
    image.SetPixelRgba(1, 0, Quad(200, 100, 0, 255), true);
    image.SetTransparentColor(Quad(0, 0, 250));

    CCodecImage plane;
    // The plane is an 8-bit image whose pixel indices are the alpha values, 0 and 255 here.
    ASSERT_TRUE(image.SplitAlpha(&plane));
    EXPECT_EQ(plane.GetBitCount(), 8u);
    EXPECT_EQ(plane.GetPixelPaletteIndex(0, 0), 0);
    EXPECT_EQ(plane.GetPixelPaletteIndex(1, 0), 255);
    // Without a destination there is nowhere to split into, so the call fails.
    EXPECT_FALSE(image.SplitAlpha(nullptr));

    image.StripAlpha();
    EXPECT_FALSE(image.HasAlphaPlane());
    // The pixel with alpha 0 takes the transparent colour, while the opaque pixel keeps its own.
    EXPECT_TRUE(SameQuad(image.GetPixelRgba(0, 0, false), Quad(0, 0, 250)));
    EXPECT_TRUE(SameQuad(image.GetPixelRgba(1, 0, false), Quad(200, 100, 0)));
    // With the plane gone there is nothing left to split.
    EXPECT_FALSE(image.SplitAlpha(&plane));
}

TEST_F(CodecImageTest, PlotLineSetsTheBresenhamPixels)
{
    CCodecImage image;
    ASSERT_NE(image.Create(4, 2, 24, 0), nullptr);
    // The expected rows show a line from (0, 0) to (3, 1): two pixels on the bottom row, then two
    // on the next.
    image.PlotLine(0, 3, 0, 1, RGB(255, 255, 255));
    const char* expected = "1100\n0011\n";
    std::string got;
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 4; ++x)
            got += image.GetPixelRgba(x, y, false).rgbRed ? '1' : '0';
        got += '\n';
    }
    EXPECT_EQ(got, expected);
    // Endpoints far outside the image assert nothing directly; TearDown's corruption check catches
    // any write past the block.
    image.PlotLine(-5, 100000, -7, 3, RGB(1, 1, 1));
}

TEST_F(CodecImageTest, FailedAllocationsLeaveTheImageAsItWasAndLeakNothing)
{
    // Every allocation of each operation fails in turn; the image keeps its pixels and nothing leaks.
    struct Op {
        const char* name;
        bool (*run)(CCodecImage&);
    } ops[] = {
        {"FlipVertical", [](CCodecImage& i) { return i.FlipVertical(); }},
        {"MirrorHorizontal", [](CCodecImage& i) { return i.MirrorHorizontal(); }},
        {"QuarterTurnLeft", [](CCodecImage& i) { return i.QuarterTurnLeft(); }},
        {"ConvertToGrey", [](CCodecImage& i) { return i.ConvertToGrey(); }},
        {"CopyFrom",
         [](CCodecImage& i) {
             CCodecImage copy;
             return copy.CopyFrom(i, true, true, true);
         }},
    };
    for (const Op& op : ops) {
        // Each pass fails a later allocation, so every allocation the operation makes gets its
        // turn to fail.
        for (long failAt = 1; failAt < 10; ++failAt) {
            SCOPED_TRACE(std::string(op.name) + " failing allocation " + std::to_string(failAt));
            CCodecImage image;
            MakeGradient(image, 3, 2, true);
            const std::string before = PixelDump(image, true);
            const long live = LiveBlocks();
            alloc_hook::Arm(failAt);
            const bool done = op.run(image);
            // Read before disarming, so it counts only the allocations this operation made.
            const long made = alloc_hook::GetState().allocations;
            alloc_hook::Disarm();
            // A successful run may change the image, so the pixels are compared only when the
            // operation reports failure.
            if (!done) {
                EXPECT_EQ(PixelDump(image, true), before);
            }
            // Whether it fails or succeeds, each operation must free every block it allocated.
            EXPECT_EQ(LiveBlocks(), live);
            // If the operation made fewer allocations than failAt, none of them failed, so larger
            // values would only repeat that run.
            if (made < failAt)
                break;
        }
    }
}

} // namespace
