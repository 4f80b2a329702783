/*
 * Exercises a raster engine that keeps each bitmap in one memory block: an info header, an
 * optional colour table, the colour rows and an optional AND mask. CImageFormat points into that
 * block through m_header, m_colorBits and m_mask, and also caches width, height and bit count.
 * Helpers build numbered 32-bit formats in which every pixel encodes its own coordinates. Reading
 * those pixels back through GetPixel32 shows whether copies, row-order changes and channel
 * reorders kept the picture. Records built by hand follow the order AllocateBlock, then fill the
 * header and cached fields, then UpdatePointers, before any engine call reads them.
 */
#include "image/RasterEngine.h"

#include "image/DibLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using FormatPtr = std::unique_ptr<CImageFormat>;

// Sets the four sides one by one, so that table-driven cases can write rectangles inline in their
// initialisers.
RECT MakeRect(int left, int top, int right, int bottom) {
    RECT r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

// Uses EXPECT rather than ASSERT, so every wrong side of the rectangle is reported and not just
// the first.
void ExpectRect(const RECT& r, int left, int top, int right, int bottom) {
    EXPECT_EQ(left, r.left);
    EXPECT_EQ(top, r.top);
    EXPECT_EQ(right, r.right);
    EXPECT_EQ(bottom, r.bottom);
}

// The header is the first thing in the block, so offsets from this pointer reach the colour table
// and bits: 40 is the first byte after a 40-byte header.
BYTE* Bytes(CImageFormat* f) { return reinterpret_cast<BYTE*>(f->m_header); }

// Storage row s of a 32-bit format, addressed without the engine.
uint32_t* Stored32(CImageFormat* f, int s) { return reinterpret_cast<uint32_t*>(f->m_colorBits) + s * f->m_width; }

// A 32-bit format (optionally top-down, with a mask) whose pixel at (x, y) is 0xA0000000 + y * 16 + x, written
// at the storage row that the row order gives.
FormatPtr MakeNumbered32(int width, int height, bool topDown, bool withMask = false) {
    // CreateImageFormat makes a bottom-up format; with a mask its biHeight is doubled, and
    // negating it keeps that size while only flipping the order.
    FormatPtr f(CreateImageFormat(width, height, 32, withMask));
    // The sign is flipped before any pixel is written, so the storage row chosen below matches the
    // order the engine will read.
    if (topDown)
        f->m_header->biHeight = -f->m_header->biHeight;
    // In a bottom-up 3 x 2 format, visual row 0 is written to storage row 1. The value y * 16 + x
    // stays unique only while the width is below 16, which every caller keeps.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Stored32(f.get(), topDown ? y : height - 1 - y)[x] = 0xA0000000u + static_cast<uint32_t>(y * 16 + x);
    // The mask, when present, is left as CreateImageFormat made it; tests that care about the mask
    // write its bytes themselves.
    return f;
}

// Reads through GetPixel32 and the record's m_width and m_height, so it checks the engine's
// addressing against the layout MakeNumbered32 wrote directly.
void ExpectNumbered32(const CImageFormat* f) {
    for (int y = 0; y < f->m_height; ++y)
        for (int x = 0; x < f->m_width; ++x)
            EXPECT_EQ(0xA0000000u + static_cast<uint32_t>(y * 16 + x), GetPixel32(f, x, y)) << "at " << x << "," << y;
}

// --- Pixels and colours ----------------------------------------------------------------------------

TEST(RasterPixelValues, EncodingsSwapRedAndBlueAndPlaceAlphaOnTop) {
    // Alpha goes in the top byte and red in bits 16 to 23. RGB(0x12, 0x34, 0x56) is the COLORREF
    // 0x00563412, which becomes 0x80123456 with alpha 0x80.
    EXPECT_EQ(0x78123456u, MakeBgra(0x12, 0x34, 0x56, 0x78));
    EXPECT_EQ(0x80123456u, ColorToBgra(RGB(0x12, 0x34, 0x56), 0x80));
    // Converting back drops the alpha byte and restores the COLORREF byte order.
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), BgraToColorref(0x80123456u));

    // The pixel starts with alpha 0x7F and black colour, to show that only the three colour bytes
    // are replaced.
    uint32_t pixel = 0x7F000000u;
    SetPixelColor(&pixel, RGB(1, 2, 3));
    EXPECT_EQ(0x7F010203u, pixel) << "alpha must stay";
    // A null pixel pointer is expected to be ignored; the test passes as long as the call returns.
    SetPixelColor(nullptr, RGB(1, 2, 3));

    // The mask and transparent helpers are opposites of each other for the same flag. Their white
    // value carries zero alpha, which is why comparing it with 0xFFFFFFFF below fails.
    EXPECT_EQ(0x00FFFFFFu, GetMaskPixel(true));
    EXPECT_EQ(0u, GetMaskPixel(false));
    EXPECT_EQ(0u, GetTransparentPixel(true));
    EXPECT_EQ(0x00FFFFFFu, GetTransparentPixel(false));
    EXPECT_EQ(0x00FFFFFFu, GetWhiteTransparentPixel());
    EXPECT_TRUE(PixelsEqual(0x12345678u, 0x12345678u));
    EXPECT_FALSE(PixelsEqual(0x00FFFFFFu, 0xFFFFFFFFu)) << "alpha counts";
}

// The row has four zero bytes, so each write can be checked against neighbours that must stay
// zero.
TEST(RasterPixelValues, PackedPixelsUseDibBitAndNibbleOrder) {
    BYTE row[4] = {};
    // Pixel 0 at one bit per pixel is the high bit of byte 0 (0x80). Pixel 9 is in byte 1, one bit
    // below its top (0x40).
    SetPackedPixel(row, 0, 1, 1);
    SetPackedPixel(row, 9, 1, 1);
    EXPECT_EQ(0x80, row[0]);
    EXPECT_EQ(0x40, row[1]);
    EXPECT_EQ(1, GetPackedPixel(row, 9, 1));
    EXPECT_EQ(0, GetPackedPixel(row, 8, 1));
    // Writing 0 clears the bit, so the setter replaces the field and does not only OR it in.
    SetPackedPixel(row, 9, 1, 0);
    EXPECT_EQ(0x00, row[1]);

    BYTE nibbles[2] = {};
    // At four bits per pixel, even pixels use the high nibble and odd pixels the low one: pixels 0
    // and 1 give 0xA5, and pixel 2 gives 0xF0 in byte 1.
    SetPackedPixel(nibbles, 0, 4, 0xA);
    SetPackedPixel(nibbles, 1, 4, 0x5);
    SetPackedPixel(nibbles, 2, 4, 0xF);
    EXPECT_EQ(0xA5, nibbles[0]);
    EXPECT_EQ(0xF0, nibbles[1]);
    EXPECT_EQ(0x5, GetPackedPixel(nibbles, 1, 4));
    EXPECT_EQ(0xF, GetPackedPixel(nibbles, 2, 4));
}

// --- Construction ----------------------------------------------------------------------------------

TEST(RasterCreate, NewFormatsAreBottomUpWithFortyByteHeader) {
    // The height of -16 comes back as 16, so new formats are bottom-up whatever sign is asked for.
    // Rows are 16 * 4 = 64 bytes and there is no table, so the bits start right after the 40-byte
    // header.
    FormatPtr plain(CreateImageFormat(16, -16, 32, false));
    ASSERT_TRUE(plain);
    EXPECT_EQ(16, plain->m_height);
    EXPECT_EQ(16, plain->m_header->biHeight);
    EXPECT_EQ(40u, plain->m_header->biSize);
    EXPECT_EQ(1, plain->m_header->biPlanes);
    EXPECT_EQ(32, plain->m_header->biBitCount);
    EXPECT_EQ(static_cast<DWORD>(BI_RGB), plain->m_header->biCompression);
    EXPECT_EQ(40u + 16 * 64, plain->m_blockSize);
    EXPECT_EQ(Bytes(plain.get()) + 40, plain->m_colorBits);
    EXPECT_EQ(nullptr, plain->m_mask);
    EXPECT_EQ(0, plain->m_colorCount);

    // With a mask, biHeight counts the colour rows and the mask rows together, giving 32. A
    // 16-pixel mask row takes 2 bytes, padded to 4, so the mask adds 16 * 4 bytes directly after
    // the colour bits.
    FormatPtr masked(CreateImageFormat(16, -16, 32, true));
    ASSERT_TRUE(masked);
    EXPECT_EQ(32, masked->m_header->biHeight);
    EXPECT_EQ(40u + 16 * 64 + 16 * 4, masked->m_blockSize);
    EXPECT_EQ(16u * 64 + 16 * 4, masked->m_header->biSizeImage);
    EXPECT_EQ(masked->m_colorBits + 16 * 64, masked->m_mask);
    EXPECT_EQ(GetDibAndMask(masked->m_header), masked->m_mask);
}

TEST(RasterCreate, PalettedFormatsGetAnAllBlackTable) {
    // At 8 bits the table holds 256 four-byte entries (1024 bytes). Rows of 3 bytes are padded to
    // 4, so 2 rows add 8 bytes.
    FormatPtr eight(CreateImageFormat(3, 2, 8, false));
    ASSERT_TRUE(eight);
    EXPECT_EQ(40u + 1024 + 2 * 4, eight->m_blockSize);
    EXPECT_EQ(Bytes(eight.get()) + 40 + 1024, eight->m_colorBits);
    const std::vector<BYTE> zeros(1024, 0);
    EXPECT_EQ(0, std::memcmp(Bytes(eight.get()) + 40, zeros.data(), zeros.size()));

    // At 1 bit the table has 2 entries (8 bytes). 33 bits need 5 bytes, which are padded to the
    // 4-byte row boundary of 8.
    FormatPtr one(CreateImageFormat(33, 1, 1, false));
    ASSERT_TRUE(one);
    EXPECT_EQ(40u + 8 + 8, one->m_blockSize) << "33 one-bit pixels need a row of 8 bytes";
}

// Each request is refused: a negative width, an unsupported depth of 7 bits, a byte size that
// overflows, and a mask doubling that overflows the height.
TEST(RasterCreate, ImpossibleRequestsGiveNull) {
    EXPECT_EQ(nullptr, CreateImageFormat(-1, 4, 32, false));
    EXPECT_EQ(nullptr, CreateImageFormat(4, 4, 7, false));
    EXPECT_EQ(nullptr, CreateImageFormat(INT_MAX, 4, 32, false)) << "size overflows";
    EXPECT_EQ(nullptr, CreateImageFormat(4, INT_MAX, 32, true)) << "doubled height overflows";
}

TEST(RasterCreate, LikeKeepsRowOrderHeaderFieldsAndTable) {
    // The source is made top-down, given custom resolution fields, and marked at the first and
    // last table bytes. This shows which of its properties carry into the new format.
    FormatPtr source(CreateImageFormat(2, 2, 8, false));
    source->m_header->biHeight = -2;
    source->m_header->biXPelsPerMeter = 2835;
    source->m_header->biYPelsPerMeter = 2836;
    BYTE* table = Bytes(source.get()) + 40;
    table[0] = 0x11;
    table[1023] = 0x22;

    // The source has no mask, so asking for one (the second argument) yields none. The new 5-pixel
    // rows are 5 bytes padded to 8, and 3 of them make 24.
    FormatPtr like(CreateImageFormatLike(source.get(), true, 5, 3, true));
    ASSERT_TRUE(like);
    EXPECT_EQ(-3, like->m_header->biHeight) << "top-down stays top-down";
    EXPECT_EQ(5, like->m_header->biWidth);
    EXPECT_EQ(5, like->m_width);
    EXPECT_EQ(3, like->m_height);
    EXPECT_EQ(8, like->m_bitCount);
    EXPECT_EQ(nullptr, like->m_mask) << "the source has no mask";
    EXPECT_EQ(2835, like->m_header->biXPelsPerMeter);
    EXPECT_EQ(2836, like->m_header->biYPelsPerMeter);
    EXPECT_EQ(3u * 8, like->m_header->biSizeImage);
    EXPECT_EQ(40u + 1024 + 3 * 8, like->m_blockSize);
    EXPECT_EQ(0x11, Bytes(like.get())[40]);
    EXPECT_EQ(0x22, Bytes(like.get())[40 + 1023]);
    // The engine's own header walk and the record's cached pointer must agree on where the colour
    // bits start.
    EXPECT_EQ(GetDibXorBits(like->m_header), like->m_colorBits);
    EXPECT_EQ(0, like->m_colorBits[0]);

    FormatPtr icon(CreateImageFormat(4, 4, 32, true));
    // The icon has a mask, so here the second argument decides the result: true gives a doubled
    // height and a mask placed after 2 rows of 8 * 4 bytes, while false gives neither.
    FormatPtr withMask(CreateImageFormatLike(icon.get(), true, 8, 2, false));
    ASSERT_TRUE(withMask);
    EXPECT_EQ(4, withMask->m_header->biHeight) << "doubled with a mask";
    EXPECT_EQ(withMask->m_colorBits + 2 * 32, withMask->m_mask);
    FormatPtr withoutMask(CreateImageFormatLike(icon.get(), false, 8, 2, false));
    ASSERT_TRUE(withoutMask);
    EXPECT_EQ(nullptr, withoutMask->m_mask);
    EXPECT_EQ(2, withoutMask->m_header->biHeight);
}

// A bitmap read from a file may keep a header larger than 40 bytes; the colour table follows that header.
TEST(RasterCreate, LikeOfALargeHeaderTakesTheTableBehindItIntoAFortyByteHeader) {
    // A V5 header is 124 bytes, so its table and bits sit 84 bytes later than after a 40-byte
    // header.
    const DWORD headerSize = 124; // BITMAPV5HEADER
    const DWORD tableSize = 4 * 4;
    // Rows of 3 one-byte pixels padded to 4 bytes, two of them.
    const DWORD rows = 2 * 4;
    // Built by hand because CreateImageFormat only writes 40-byte headers.
    CImageFormat source;
    ASSERT_TRUE(source.AllocateBlock(headerSize + tableSize + rows));
    source.m_header->biSize = headerSize;
    source.m_header->biWidth = 3;
    source.m_header->biHeight = 2;
    source.m_header->biPlanes = 1;
    source.m_header->biBitCount = 8;
    source.m_header->biClrUsed = 4;
    // Fills the V5-only fields with 0xEE, so a copy that took bytes from offset 40 instead of the
    // real table would show 0xEE.
    std::memset(Bytes(&source) + 40, 0xEE, headerSize - 40); // the header's own fields past 40 bytes
    // Table bytes 1 to 16 are all distinct, so an offset or truncated copy is caught.
    for (DWORD i = 0; i < tableSize; ++i)
        Bytes(&source)[headerSize + i] = static_cast<BYTE>(i + 1);
    source.m_width = 3;
    source.m_height = 2;
    source.m_bitCount = 8;
    source.UpdatePointers(false);
    // UpdatePointers must place the bits after the full 124-byte header plus the four entries that
    // biClrUsed declares.
    ASSERT_EQ(Bytes(&source) + headerSize + tableSize, source.m_colorBits);

    // The result carries a 40-byte header, with the table moved up to follow it directly and the
    // V5 fields dropped.
    FormatPtr like(CreateImageFormatLike(&source, false, 3, 2, true));
    ASSERT_TRUE(like);
    EXPECT_EQ(40u, like->m_header->biSize);
    EXPECT_EQ(4u, like->m_header->biClrUsed);
    EXPECT_EQ(40u + tableSize + rows, like->m_blockSize);
    for (DWORD i = 0; i < tableSize; ++i)
        EXPECT_EQ(i + 1, Bytes(like.get())[40 + i]) << "table byte " << i;
    EXPECT_EQ(Bytes(like.get()) + 40 + tableSize, like->m_colorBits);

    // A table said to be larger than the block holds is refused rather than read past the block.
    source.m_header->biClrUsed = 1000;
    // At four bytes per entry, 1000 entries would reach far past the block.
    EXPECT_EQ(nullptr, CreateImageFormatLike(&source, false, 3, 2, true));
}

TEST(RasterCreate, CopyImageFormatBitsCopiesOrClearsRowsAndMask) {
    // Top-down with a mask; each mask row of 3 bits is padded to 4 bytes, so the 0x5A pattern
    // covers both mask rows.
    FormatPtr source = MakeNumbered32(3, 2, true, true);
    std::memset(source->m_mask, 0x5A, 2 * 4);

    // The second argument keeps the mask and the third copies the contents. The copy stays
    // top-down, as its negative height shows.
    FormatPtr copy(CopyImageFormatBits(source.get(), true, true));
    ASSERT_TRUE(copy);
    EXPECT_LT(copy->m_header->biHeight, 0);
    ExpectNumbered32(copy.get());
    ASSERT_NE(nullptr, copy->m_mask);
    EXPECT_EQ(0, std::memcmp(source->m_mask, copy->m_mask, 8));

    // With contents not copied, both colour rows and mask come back zeroed.
    FormatPtr cleared(CopyImageFormatBits(source.get(), true, false));
    ASSERT_TRUE(cleared);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(0u, GetPixel32(cleared.get(), x, y));
    EXPECT_EQ(0, cleared->m_mask[0]);

    FormatPtr noMask(CopyImageFormatBits(source.get(), false, true));
    ASSERT_TRUE(noMask);
    EXPECT_EQ(nullptr, noMask->m_mask);
    EXPECT_EQ(nullptr, CopyImageFormatBits(nullptr, false, true));
}

TEST(RasterCreate, DuplicateIsADeepCopy) {
    // A mask is included so the mask pointer of the copy can be checked as well.
    FormatPtr source = MakeNumbered32(2, 2, false, true);
    source->m_hotSpotX = 3;
    // Non-block fields such as the hot spot are copied too.
    FormatPtr copy(DuplicateImageFormat(source.get()));
    ASSERT_TRUE(copy);
    EXPECT_NE(source->m_header, copy->m_header);
    EXPECT_EQ(source->m_blockSize, copy->m_blockSize);
    EXPECT_EQ(0, std::memcmp(source->m_header, copy->m_header, source->m_blockSize));
    // The copy's pointers point into its own block: the mask follows 2 rows of 2 * 4 bytes.
    EXPECT_EQ(copy->m_colorBits + 16, copy->m_mask);
    EXPECT_EQ(3, copy->m_hotSpotX);
    EXPECT_EQ(nullptr, DuplicateImageFormat(nullptr));
}

// --- Block copies ----------------------------------------------------------------------------------

TEST(RasterBlockCopy, ColorTableCopiesTheSmallerTable) {
    // The destination table is filled with 0x77 so that untouched entries can be told apart from
    // copied ones.
    FormatPtr dest(CreateImageFormat(1, 1, 8, false));
    std::memset(Bytes(dest.get()) + 40, 0x77, 1024);
    FormatPtr source(CreateImageFormat(1, 1, 8, false));
    // biClrUsed shrinks the source table to 2 entries, or 8 bytes.
    source->m_header->biClrUsed = 2;
    std::memset(Bytes(source.get()) + 40, 0x11, 8);

    EXPECT_TRUE(CopyColorTable(dest.get(), source.get()));
    EXPECT_EQ(0x11, Bytes(dest.get())[40 + 7]);
    EXPECT_EQ(0x77, Bytes(dest.get())[40 + 8]) << "only the 2 entries of the smaller table";

    // Two 32-bit formats have no table, and copying nothing still succeeds. A 32-bit source into
    // an 8-bit destination is refused, as is a null destination.
    FormatPtr deep(CreateImageFormat(1, 1, 32, false));
    FormatPtr deep2(CreateImageFormat(1, 1, 32, false));
    EXPECT_TRUE(CopyColorTable(deep.get(), deep2.get()));
    EXPECT_FALSE(CopyColorTable(dest.get(), deep.get()));
    EXPECT_FALSE(CopyColorTable(nullptr, source.get()));
}

TEST(RasterBlockCopy, XorBitsAndMaskKeepThePictureAcrossRowOrders) {
    // A bottom-up 3 x 2 format whose mask rows are 4 bytes each, so byte 0 starts storage row 0
    // and byte 4 starts storage row 1.
    FormatPtr source = MakeNumbered32(3, 2, false, true);
    source->m_mask[0] = 0x80;     // storage row 0: visual row 1 of a bottom-up format
    source->m_mask[4] = 0x40;     // visual row 0
    FormatPtr dest(CreateImageFormat(3, 2, 32, true));
    // The mask doubles the height to 4, and negating it makes the colour rows top-down.
    dest->m_header->biHeight = -4; // top-down: its mask rows run top-down too

    // The numbered pixels read back unchanged, so rows are matched by visual position and not by
    // storage position.
    EXPECT_TRUE(CopyXorBits(dest.get(), source.get()));
    ExpectNumbered32(dest.get());
    // The mask rows come out reversed: the source's visual row 0 (storage row 1, byte 4) lands in
    // the destination's storage row 0.
    EXPECT_TRUE(CopyAndMask(dest.get(), source.get()));
    EXPECT_EQ(0x40, dest->m_mask[0]);
    EXPECT_EQ(0x80, dest->m_mask[4]);

    // Each call is refused: a different height, a different depth, a destination without a mask
    // for CopyAndMask, or a null source.
    FormatPtr other(CreateImageFormat(3, 3, 32, true));
    FormatPtr unmasked(CreateImageFormat(3, 2, 32, false));
    FormatPtr eight(CreateImageFormat(3, 2, 8, false));
    EXPECT_FALSE(CopyXorBits(other.get(), source.get()));
    EXPECT_FALSE(CopyXorBits(eight.get(), source.get()));
    EXPECT_FALSE(CopyAndMask(other.get(), source.get()));
    EXPECT_FALSE(CopyAndMask(unmasked.get(), source.get()));
    EXPECT_FALSE(CopyXorBits(dest.get(), nullptr));
}

// --- Addressing ------------------------------------------------------------------------------------

TEST(RasterAddressing, RowZeroIsTheLastStoredRowOnlyForBottomUpFormats) {
    // In a bottom-up format with 2 rows, visual row 0 is stored second, so the value written at
    // storage row 1 reads back at y = 0.
    FormatPtr bottomUp(CreateImageFormat(3, 2, 32, false));
    Stored32(bottomUp.get(), 1)[0] = 0x11111111u;
    EXPECT_EQ(0x11111111u, GetPixel32(bottomUp.get(), 0, 0));
    EXPECT_EQ(Stored32(bottomUp.get(), 1) + 2, GetPixelPtr32(bottomUp.get(), 2, 0));

    // The same layout made top-down: storage row 0 is now visual row 0.
    FormatPtr topDown(CreateImageFormat(3, 2, 32, false));
    topDown->m_header->biHeight = -2;
    Stored32(topDown.get(), 0)[0] = 0x22222222u;
    EXPECT_EQ(0x22222222u, GetPixel32(topDown.get(), 0, 0));
    EXPECT_EQ(Stored32(topDown.get(), 1) + 2, GetPixelPtr32(topDown.get(), 2, 1));

    // Each point lies one step past one edge of the 3 x 2 image.
    const POINT outside[] = {{3, 0}, {0, -1}, {-1, 0}, {0, 2}};
    for (const POINT& p : outside) {
        EXPECT_EQ(nullptr, GetPixelPtr32(bottomUp.get(), p.x, p.y)) << p.x << "," << p.y;
        EXPECT_EQ(0u, GetPixel32(topDown.get(), p.x, p.y)) << p.x << "," << p.y;
    }
    // The 32-bit accessors refuse other depths, and a null format.
    FormatPtr eight(CreateImageFormat(3, 2, 8, false));
    EXPECT_EQ(nullptr, GetPixelPtr32(eight.get(), 0, 0));
    EXPECT_EQ(nullptr, GetPixelPtr32(static_cast<CImageFormat*>(nullptr), 0, 0));
}

// Top-down bitmaps of every depth must be addressed by the sign of biHeight.
TEST(RasterAddressing, RowsOfEveryDepthFollowTheHeaderSign) {
    // For a width of 9, the strides are 4, 8, 12, 28 and 36 bytes at 1, 4, 8, 24 and 32 bits, each
    // padded to a multiple of 4.
    for (int bits : {1, 4, 8, 24, 32}) {
        FormatPtr f(CreateImageFormat(9, 3, bits, false));
        const int stride = GetDibRowSize(f->m_header);
        // Bottom-up with 3 rows, visual row 0 is the last stored row, found 2 strides in.
        EXPECT_EQ(f->m_colorBits + 2 * stride, GetRowPtr(f.get(), 0)) << bits << " bits, bottom-up";
        f->m_header->biHeight = -3;
        EXPECT_EQ(f->m_colorBits, GetRowPtr(f.get(), 0)) << bits << " bits, top-down";
        EXPECT_EQ(f->m_colorBits + 2 * stride, GetRowPtr(f.get(), 2)) << bits << " bits, top-down";
        // Row 3 is one past the last row and is refused.
        EXPECT_EQ(nullptr, GetRowPtr(f.get(), 3));
        // GetColorRows reports the order and stride the engine itself will use for these rows.
        const RasterRows rows = GetColorRows(f.get());
        EXPECT_FALSE(rows.bottomUp);
        EXPECT_EQ(stride, rows.stride);
    }
}

TEST(RasterAddressing, PixelIndexCountsFromTheStartOfTheColourBits) {
    // Bottom-up 4 x 3 at 8 bits: visual row 0 is storage row 2, and 2 * 4 + 1 gives 9 for x = 1.
    // Once top-down, the same pixel is 1.
    FormatPtr bottomUp(CreateImageFormat(4, 3, 8, false));
    EXPECT_EQ(8 + 1, PixelIndex(bottomUp.get(), 1, 0));
    bottomUp->m_header->biHeight = -3;
    EXPECT_EQ(1, PixelIndex(bottomUp.get(), 1, 0));
    // x = 4 is one past the width, and both this and a null format give -1.
    EXPECT_EQ(-1, PixelIndex(bottomUp.get(), 4, 0));
    EXPECT_EQ(-1, PixelIndex(nullptr, 0, 0));

    SIZE size = {4, 3};
    // The flag marks bottom-up storage: (3, 0) becomes storage row 2, giving 2 * 4 + 3 = 11.
    // Without the flag it is just 3.
    EXPECT_EQ(2 * 4 + 3, PixelIndexInSize(size, 3, 0, true));
    EXPECT_EQ(3, PixelIndexInSize(size, 3, 0, false));
    EXPECT_EQ(-1, PixelIndexInSize(size, 0, 3, false));
    EXPECT_EQ(-1, PixelIndexInSize(size, -1, 0, true));
}

// A damaged record whose height claims more rows than its block holds is not addressed at all.
TEST(RasterAddressing, RecordWhoseRowsOverrunItsBlockIsRefused) {
    // A 4 x 4 32-bit block holds 4 rows of 16 bytes. A cached height of 100 makes even pixel (0,
    // 0) refused, so the whole record is checked before any pixel is addressed.
    FormatPtr f(CreateImageFormat(4, 4, 32, false));
    f->m_height = 100;
    EXPECT_EQ(nullptr, GetPixelPtr32(f.get(), 0, 99));
    EXPECT_EQ(nullptr, GetPixelPtr32(f.get(), 0, 0));
    EXPECT_FALSE(GetColorRows(f.get()).Valid());
    f->m_height = 4;
    // With the height restored, a header depth that differs from the cached m_bitCount of 32 is
    // refused in the same way.
    f->m_header->biBitCount = 24; // record and header disagree
    EXPECT_EQ(nullptr, GetPixelPtr32(f.get(), 0, 0));
}

TEST(RasterAddressing, ClipRectToImageOrdersAndIntersects) {
    FormatPtr f(CreateImageFormat(4, 4, 32, false));
    struct Case {
        RECT in;
        bool result;
        RECT out;
    };
    // The cases show sides being put in order first (5..-3 becomes -3..5), then intersected with
    // 0..4. A rectangle wholly outside the image, or one with zero width, yields false.
    const Case cases[] = {
        {MakeRect(5, 5, -3, -3), true, MakeRect(0, 0, 4, 4)},
        {MakeRect(10, 10, 20, 20), false, MakeRect(0, 0, 0, 0)},
        {MakeRect(1, 1, 3, 2), true, MakeRect(1, 1, 3, 2)},
        {MakeRect(-2, 1, 2, 9), true, MakeRect(0, 1, 2, 4)},
        {MakeRect(2, 2, 2, 3), false, MakeRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        // The output is preset to 9s and only checked when the call succeeds, since no value is
        // expected on failure.
        RECT out = MakeRect(9, 9, 9, 9);
        EXPECT_EQ(c.result, ClipRectToImage(f.get(), &c.in, &out));
        if (c.result)
            ExpectRect(out, c.out.left, c.out.top, c.out.right, c.out.bottom);
    }
    RECT out;
    const RECT r = MakeRect(0, 0, 1, 1);
    EXPECT_FALSE(ClipRectToImage(nullptr, &r, &out));
    EXPECT_FALSE(ClipRectToImage(f.get(), nullptr, &out));
}

TEST(RasterAddressing, ClipCopyRectsPairsOnlyPixelsPresentAtBothEnds) {
    FormatPtr dest(CreateImageFormat(10, 10, 32, false));
    FormatPtr source(CreateImageFormat(5, 5, 32, false));
    struct Case {
        RECT rect;
        int sx, sy;
        bool result;
        RECT dest, source;
    };
    // The second case is traced here: source columns -1..3 clip to 0..3, which moves the
    // destination left edge from 2 to 3. Source rows -2..2 clip to 0..2, which moves the top from
    // 2 to 4.
    const Case cases[] = {
        // The source starts 2 pixels from its right edge: 2 columns, at the rectangle's left.
        {MakeRect(0, 0, 4, 4), 3, 0, true, MakeRect(0, 0, 2, 4), MakeRect(3, 0, 5, 4)},
        // A negative source origin cuts the destination from the left and top.
        {MakeRect(2, 2, 6, 6), -1, -2, true, MakeRect(3, 4, 6, 6), MakeRect(0, 0, 3, 2)},
        // Clipped by the destination's right and bottom.
        {MakeRect(8, 8, 12, 12), 0, 0, true, MakeRect(8, 8, 10, 10), MakeRect(0, 0, 2, 2)},
        // Clipped by the destination's left and top: the source moves along.
        {MakeRect(-2, -2, 2, 2), 0, 0, true, MakeRect(0, 0, 2, 2), MakeRect(2, 2, 4, 4)},
        // Sides are ordered first.
        {MakeRect(4, 4, 0, 0), 1, 1, true, MakeRect(0, 0, 4, 4), MakeRect(1, 1, 5, 5)},
        {MakeRect(0, 0, 4, 4), 5, 0, false, {}, {}},
        {MakeRect(10, 10, 12, 12), 0, 0, false, {}, {}},
    };
    for (const Case& c : cases) {
        RECT d, s;
        // ASSERT stops at the first mismatch, because d and s hold nothing when an unexpected
        // failure occurs.
        ASSERT_EQ(c.result, ClipCopyRects(dest.get(), &c.rect, source.get(), c.sx, c.sy, &d, &s))
            << c.rect.left << "," << c.rect.top << " from " << c.sx << "," << c.sy;
        if (!c.result)
            continue;
        ExpectRect(d, c.dest.left, c.dest.top, c.dest.right, c.dest.bottom);
        ExpectRect(s, c.source.left, c.source.top, c.source.right, c.source.bottom);
    }
}

TEST(RasterQueries, BitmapSizeAndSameSizeAndDepth) {
    // A GDI monochrome bitmap of 7 x 5, deleted before the null-handle check below.
    HBITMAP bitmap = CreateBitmap(7, 5, 1, 1, nullptr);
    ASSERT_NE(nullptr, bitmap);
    SIZE size = {};
    EXPECT_TRUE(GetBitmapSize(bitmap, &size));
    EXPECT_EQ(7, size.cx);
    EXPECT_EQ(5, size.cy);
    EXPECT_FALSE(GetBitmapSize(bitmap, nullptr));
    DeleteObject(bitmap);
    EXPECT_FALSE(GetBitmapSize(nullptr, &size));

    FormatPtr a(CreateImageFormat(4, 3, 8, false));
    FormatPtr b(CreateImageFormat(4, 3, 8, true));
    FormatPtr c(CreateImageFormat(4, 3, 32, false));
    FormatPtr d(CreateImageFormat(3, 4, 8, false));
    // Only width, height and depth are compared, so a mask on one side does not matter.
    EXPECT_TRUE(SameSizeAndDepth(a.get(), b.get()));
    EXPECT_FALSE(SameSizeAndDepth(a.get(), c.get()));
    EXPECT_FALSE(SameSizeAndDepth(a.get(), d.get()));
    EXPECT_FALSE(SameSizeAndDepth(a.get(), nullptr));
}

// --- Row order and channel layout ------------------------------------------------------------------

TEST(RasterRowOrder, NormalizeTurnsTopDownRowsAndMaskBottomUp) {
    // Top-down 3 x 3 with a mask whose rows are 4 bytes each; byte 0 is the mask's visual row 0.
    FormatPtr f = MakeNumbered32(3, 3, true, true);
    f->m_mask[0] = 0x80; // top-down: visual row 0
    // The doubled height goes from -6 to 6. The rows are physically reversed, as ExpectNumbered32
    // still passing shows.
    EXPECT_TRUE(NormalizeRowsBottomUp(f.get()));
    EXPECT_EQ(6, f->m_header->biHeight);
    EXPECT_EQ(3, f->m_height);
    ExpectNumbered32(f.get());
    EXPECT_EQ(0x00, f->m_mask[0]);
    EXPECT_EQ(0x80, f->m_mask[2 * 4]) << "visual row 0 is now the last stored mask row";
    // The mask pointer is recomputed to match the header's layout after the rows move.
    EXPECT_EQ(GetDibAndMask(f->m_header), f->m_mask);

    // Already bottom-up: nothing changes.
    FormatPtr copy(DuplicateImageFormat(f.get()));
    // Calling it again on the bottom-up result leaves the block byte-identical to the snapshot.
    EXPECT_TRUE(NormalizeRowsBottomUp(f.get()));
    EXPECT_EQ(0, std::memcmp(copy->m_header, f->m_header, f->m_blockSize));
}

TEST(RasterRowOrder, NormalizeRefusesOtherDepths) {
    // A top-down 24-bit format with one marked byte. Normalizing refuses it and leaves the block
    // unchanged, even though ToggleRowOrder handles 24 bits, as tested below.
    FormatPtr f(CreateImageFormat(3, 2, 24, false));
    f->m_header->biHeight = -2;
    f->m_colorBits[0] = 0x42;
    FormatPtr copy(DuplicateImageFormat(f.get()));
    EXPECT_FALSE(NormalizeRowsBottomUp(f.get()));
    EXPECT_EQ(0, std::memcmp(copy->m_header, f->m_header, f->m_blockSize));
    EXPECT_FALSE(NormalizeRowsBottomUp(nullptr));
}

TEST(RasterRowOrder, ToggleKeepsThePictureAndNegatesHeight) {
    // Bottom-up with mask byte 0 set, which is storage row 0 and visual row 2.
    FormatPtr f = MakeNumbered32(3, 3, false, true);
    f->m_mask[0] = 0x80;
    // Toggling negates the doubled height to -6 and moves that mask row to storage row 2 (byte 8),
    // so visual row 2 stays marked.
    EXPECT_TRUE(ToggleRowOrder(f.get()));
    EXPECT_EQ(-6, f->m_header->biHeight);
    ExpectNumbered32(f.get());
    EXPECT_EQ(0x80, f->m_mask[2 * 4]);
    // A second toggle restores the height of 6 and still reads the same picture.
    EXPECT_TRUE(ToggleRowOrder(f.get()));
    EXPECT_EQ(6, f->m_header->biHeight);
    ExpectNumbered32(f.get());
    EXPECT_FALSE(ToggleRowOrder(nullptr));
}

// Top-down bitmaps of the packed depths are turned with whole padded rows: an odd width leaves padding
// in every row, which must travel with its row.
TEST(RasterRowOrder, ToggleKeepsThePictureAtEveryDepth) {
    for (int bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        const int width = 5, height = 3;
        FormatPtr f(CreateImageFormat(width, height, bits, false));
        f->m_header->biHeight = -height;
        // For a width of 5 the strides are 4, 4, 8 and 16 bytes at 1, 4, 8 and 24 bits. Every
        // depth but 1 bit leaves padding bytes at the end of each row.
        const int stride = GetDibRowSize(f->m_header);
        // Every byte of visual row y, padding included, is 0x10 * (y + 1) + the byte's position.
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < stride; ++i)
                GetRowPtr(f.get(), y)[i] = static_cast<BYTE>(0x10 * (y + 1) + i);
        // The toggle must turn the top-down format bottom-up while every visual row keeps all of
        // its bytes in place.
        ASSERT_TRUE(ToggleRowOrder(f.get()));
        EXPECT_EQ(height, f->m_header->biHeight);
        EXPECT_TRUE(GetColorRows(f.get()).bottomUp);
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < stride; ++i)
                ASSERT_EQ(0x10 * (y + 1) + i, GetRowPtr(f.get(), y)[i]) << "row " << y << " byte " << i;
        // Bottom-up storage: visual row 0 is the last stored row.
        EXPECT_EQ(0x10, f->m_colorBits[(height - 1) * stride]);
    }
}

// A 2 x 1 BI_BITFIELDS format; masks after the first 40 header bytes, inside a V5 header or as the table
// of a 40-byte one.
FormatPtr MakeBitfields(bool largeHeader, const uint32_t masks[4], int maskCount, uint32_t p0, uint32_t p1) {
    // A 124-byte header holds the masks in its own fields from byte 40, which is where
    // BITMAPV5HEADER puts its red, green, blue and alpha masks.
    const DWORD headerSize = largeHeader ? 124 : 40;
    // After a 40-byte header the masks take the table's place, and biClrUsed gives their count.
    const DWORD table = largeHeader ? 0 : 4 * static_cast<DWORD>(maskCount);
    FormatPtr f(new CImageFormat());
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(f->AllocateBlock(headerSize + table + 8));
    f->m_header->biSize = headerSize;
    f->m_header->biWidth = 2;
    f->m_header->biHeight = 1;
    f->m_header->biPlanes = 1;
    f->m_header->biBitCount = 32;
    f->m_header->biCompression = BI_BITFIELDS;
    f->m_header->biClrUsed = largeHeader ? 0 : static_cast<DWORD>(maskCount);
    std::memcpy(Bytes(f.get()) + 40, masks, 4 * static_cast<size_t>(maskCount));
    f->m_width = 2;
    f->m_height = 1;
    f->m_bitCount = 32;
    // Places the bits after the header and the mask table, so the two pixels form the single
    // stored row.
    f->UpdatePointers(false);
    reinterpret_cast<uint32_t*>(f->m_colorBits)[0] = p0;
    reinterpret_cast<uint32_t*>(f->m_colorBits)[1] = p1;
    return f;
}

TEST(RasterChannels, ReorderBitfieldsTakesEachChannelFromItsMaskByte) {
    struct Case {
        const char* name;
        bool largeHeader;
        uint32_t masks[4];
        int maskCount;
        uint32_t in, out;
    };
    // The fourth case traced: red comes from the low byte 0x33, green from 0x22, blue from 0x11
    // and alpha from 0x40, giving 0x40332211.
    const Case cases[] = {
        // No alpha mask: the pixels carry no alpha and become opaque (not alpha from the blue byte).
        {"rgb, no alpha mask", true, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}, 4, 0x00332211, 0xFF332211},
        {"three masks in a 40-byte header", false, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}, 3, 0x00332211,
         0xFF332211},
        {"alpha mask", true, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, 4, 0x80332211, 0x80332211},
        {"red and blue exchanged", false, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}, 4, 0x40112233,
         0x40332211},
        {"alpha in the low byte", true, {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF}, 4, 0x33221180,
         0x80332211},
    };
    for (const Case& c : cases) {
        FormatPtr f = MakeBitfields(c.largeHeader, c.masks, c.maskCount, c.in, 0);
        // The reorder rewrites the pixels into the engine's BGRA layout, resets the header to a
        // 40-byte BI_RGB header and moves the bits up behind it.
        ReorderBitfields32(f.get());
        EXPECT_EQ(c.out, GetPixel32(f.get(), 0, 0)) << c.name;
        EXPECT_EQ(static_cast<DWORD>(BI_RGB), f->m_header->biCompression) << c.name;
        EXPECT_EQ(40u, f->m_header->biSize) << c.name;
        EXPECT_EQ(Bytes(f.get()) + 40, f->m_colorBits) << c.name;
    }
}

// Masks of any width and place: a channel is the mask's bits from its lowest set one, scaled to 8 bits.
TEST(RasterChannels, ReorderBitfieldsScalesChannelsOfAnyWidthAndPlace) {
    struct Case {
        const char* name;
        uint32_t masks[4];
        uint32_t in[2], out[2];
    };
    // In the 5-6-5 case, green in 0xFC10 is 32 of 63, which gives 129.5 and rounds to 130 (0x82).
    // Blue is 16 of 31, which gives 131.6 and rounds to 132 (0x84). With no alpha mask, alpha is
    // 0xFF.
    const Case cases[] = {
        // 1023 and 3 are full; 512 of 1023 is 128; 1022 rounds up to 255, 3 to 1; 1 of 3 is 85.
        {"10-10-10-2", {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}, {0xFFF80000, 0x400FF803},
         {0xFFFF8000, 0x5500FF01}},
        // Bits outside every mask are not read.
        {"5-6-5 inside 32 bits", {0xF800, 0x07E0, 0x001F, 0}, {0xABCDFC10, 0x0000FFFF}, {0xFFFF8284, 0xFFFFFFFF}},
        {"5-5-5-1", {0x7C00, 0x03E0, 0x001F, 0x8000}, {0x0000C7E1, 0x00004BE1}, {0xFF8CFF08, 0x0094FF08}},
        {"8-bit channels off byte boundaries", {0x0FF00000, 0x000FF000, 0x00000FF0, 0}, {0x01234560, 0xFFFFFFFF},
         {0xFF123456, 0xFFFFFFFF}},
        {"green across two bytes", {0xFF000000, 0x00000FF0, 0x00FF0000, 0}, {0x12AB0CD0, 0}, {0xFF12CDAB, 0xFF000000}},
        // Odd masks read as their bits say: a full-width red, overlapping blue and alpha, a zero green that
        // reads the low byte as before.
        {"overlapping, full-width and zero masks", {0xFFFFFFFF, 0, 0x00FFFF00, 0xFFFF0000}, {0x80000001, 0xFFFFFFFF},
         {0x80800100, 0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        // Always uses the large header, so all four masks are read from the header fields,
        // including zero ones.
        FormatPtr f = MakeBitfields(true, c.masks, 4, c.in[0], c.in[1]);
        ReorderBitfields32(f.get());
        EXPECT_EQ(c.out[0], GetPixel32(f.get(), 0, 0)) << c.name;
        EXPECT_EQ(c.out[1], GetPixel32(f.get(), 1, 0)) << c.name;
    }
}

TEST(RasterChannels, ReorderBitfieldsKeepsRowOrderAndMask) {
    // Top-down 2 x 2 with a mask; byte 0 of the mask is set to 0xC0 to check that the mask
    // survives the reorder.
    FormatPtr f = MakeNumbered32(2, 2, true, true);
    f->m_header->biCompression = BI_BITFIELDS;
    f->m_mask[0] = 0xC0;
    // A 40-byte header followed by no masks: every channel is read from byte 0, alpha is opaque.
    ReorderBitfields32(f.get());
    EXPECT_EQ(-4, f->m_header->biHeight) << "top-down and doubled height stay";
    EXPECT_EQ(2, f->m_height);
    ASSERT_NE(nullptr, f->m_mask);
    EXPECT_EQ(0xC0, f->m_mask[0]);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            // Each numbered pixel's low byte b is copied into red, green and blue, with opaque
            // alpha.
            const uint32_t b = static_cast<uint32_t>(y * 16 + x);
            EXPECT_EQ(0xFF000000u | b << 16 | b << 8 | b, GetPixel32(f.get(), x, y)) << x << "," << y;
        }

    // Not BI_BITFIELDS: untouched.
    FormatPtr plain = MakeNumbered32(2, 2, false);
    // A snapshot to show that a BI_RGB format comes through byte for byte unchanged.
    FormatPtr copy(DuplicateImageFormat(plain.get()));
    ReorderBitfields32(plain.get());
    EXPECT_EQ(0, std::memcmp(copy->m_header, plain->m_header, plain->m_blockSize));
    // A null format is expected to be ignored; the test only needs the call to return.
    ReorderBitfields32(nullptr);
}

} // namespace
