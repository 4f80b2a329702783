/*
 * Checks the DIB layout helpers: row, mask and colour-table sizes, where the bits and AND mask sit
 * behind a header of any size, header validity, the default palettes, and palettes built from a
 * DIB's table, a global block, raw pixels or a colour list, then written back into a table.
 * Palette owns each HPALETTE a test creates, and Dib lays out a packed DIB whose table entry i is
 * (i, 2i, 3i). Expected colours such as RGB(7, 14, 21) at index 7 can therefore be read straight
 * off the index.
 */
#include "image/DibLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

// Deletes a palette the test made.
class Palette {
public:
    explicit Palette(HPALETTE palette) : m_palette(palette) {}
    // A failed create leaves a null handle, so the delete is skipped and no null handle reaches
    // DeleteObject.
    ~Palette() {
        if (m_palette)
            DeleteObject(m_palette);
    }
    // Copying is refused so each handle is deleted exactly once.
    Palette(const Palette&) = delete;
    Palette& operator=(const Palette&) = delete;
    HPALETTE get() const { return m_palette; }
    // GetPaletteEntries with a zero count and a null buffer returns the palette's entry count. A
    // null palette counts as 0, so tests can compare counts without checking for null first.
    int Count() const { return m_palette ? static_cast<int>(GetPaletteEntries(m_palette, 0, 0, nullptr)) : 0; }

private:
    HPALETTE m_palette;
};

// A packed DIB in 4-byte-aligned storage: a header of `headerSize` bytes, `tableEntries` table entries
// (entry i is (i, 2i, 3i) as red, green, blue) and `rowBytes` bytes of bits.
struct Dib {
    // Holding the bytes as uint32_t keeps the header and its DWORD fields 4-byte aligned.
    std::vector<uint32_t> storage;

    Dib(int width, int height, int bits, DWORD headerSize, int tableEntries, DWORD clrUsed = 0) {
        // Despite its name this is the size of all the bits: each row is rounded up to whole
        // 32-bit units and then multiplied by the height. For example, width 33 at 1 bit gives (33
        // + 31) / 32 * 4 = 8 bytes per row.
        const size_t rowBytes = static_cast<size_t>((width * bits + 31) / 32 * 4) * static_cast<size_t>(height);
        // Rounds the total up to whole uint32_t units; assign zero-fills them, so biCompression
        // stays 0 (BI_RGB) and any bytes of a 124-byte header past the first 40 stay zero.
        storage.assign((headerSize + 4 * static_cast<size_t>(tableEntries) + rowBytes + 3) / 4, 0);
        BITMAPINFOHEADER* h = Header();
        // Only biSize follows headerSize; the other fields are always written in the 40-byte
        // layout, even when headerSize is 12.
        h->biSize = headerSize;
        h->biWidth = width;
        h->biHeight = height;
        h->biPlanes = 1;
        h->biBitCount = static_cast<WORD>(bits);
        // With clrUsed at its default of 0, the table size is left to follow the bit depth.
        h->biClrUsed = clrUsed;
        for (int i = 0; i < tableEntries; ++i) {
            // Entries start right after headerSize bytes, 4 bytes each, in RGBQUAD order; the
            // fourth, reserved byte stays 0.
            BYTE* e = Bytes() + headerSize + 4 * i;
            e[0] = static_cast<BYTE>(3 * i); // blue
            e[1] = static_cast<BYTE>(2 * i); // green
            e[2] = static_cast<BYTE>(i);     // red
        }
    }
    BITMAPINFOHEADER* Header() { return reinterpret_cast<BITMAPINFOHEADER*>(storage.data()); }
    BYTE* Bytes() { return reinterpret_cast<BYTE*>(storage.data()); }
};

TEST(DibLayout, SizesOfRowsTablesAndMasks) {
    // 33 pixels at 1 bit is 33 bits, which rounds up to two DWORDs, or 8 bytes.
    EXPECT_EQ(8, GetDibRowSize(Dib(33, 1, 1, 40, 2).Header()));
    // One 24-bit pixel is 3 bytes, padded to 4.
    EXPECT_EQ(4, GetDibRowSize(Dib(1, 1, 24, 40, 0).Header()));
    // Three 32-bit pixels are 96 bits, exactly 12 bytes, so no padding is added.
    EXPECT_EQ(12, GetDibRowSize(Dib(3, 1, 32, 40, 0).Header()));
    EXPECT_EQ(0, GetDibRowSize(nullptr));
    // Read as width then bit depth, matching the 33-pixel 1-bit row above.
    EXPECT_EQ(8, GetRowSize(33, 1, 1));
    // 5 pixels at 16 bits is 80 bits, which rounds up to three DWORDs, or 12 bytes.
    EXPECT_EQ(12, GetRowSize(5, 16, 1));
    // Taken as depth 1, width 33, 3 rows: 8 bytes per row times 3.
    EXPECT_EQ(3 * 8, GetRowsSize(1, 33, 3));
    // The mask is 1 bit per pixel: 32 pixels fill one DWORD, while 33 need two, so 4 x 3 and 8 x 3
    // bytes.
    EXPECT_EQ(4 * 3, GetMaskSize(32, 3));
    EXPECT_EQ(8 * 3, GetMaskSize(33, 3));

    const struct {
        int bits, colors;
    } depths[] = {{1, 2}, {4, 16}, {8, 256}, {24, 0}, {32, 0}, {2, 0}, {16, 0}};
    for (const auto& d : depths) {
        SCOPED_TRACE(d.bits);
        EXPECT_EQ(d.colors, GetPaletteColorsForBits(d.bits));
        EXPECT_EQ(d.colors, GetDibPaletteSize(d.bits));
        // Each table entry is 4 bytes.
        EXPECT_EQ(4 * d.colors, GetColorTableSizeForBits(d.bits));
    }

    // biClrUsed 16 overrides the 256 an 8-bit depth would imply: 16 x 4 = 64.
    EXPECT_EQ(64, GetDibColorTableSize(Dib(2, 2, 8, 40, 16, 16).Header()));
    // biClrUsed 0 at 8 bits gives the full 256 x 4 = 1024.
    EXPECT_EQ(1024, GetDibColorTableSize(Dib(2, 2, 8, 40, 256).Header()));
    // A 24-bit DIB with biClrUsed 3 still gets a 12-byte table, although its depth alone implies
    // none.
    EXPECT_EQ(12, GetDibColorTableSize(Dib(2, 2, 24, 40, 3, 3).Header()));
    EXPECT_EQ(0, GetDibColorTableSize(nullptr));
    // A damaged count never wraps to a small table.
    EXPECT_EQ(INT_MAX, GetDibColorTableSize(Dib(2, 2, 8, 40, 0, 0x40000000).Header()));
    // A count of 0x80000000 exceeds INT_MAX and is clamped to it.
    EXPECT_EQ(INT_MAX, GetDibPaletteColors(Dib(2, 2, 8, 40, 0, 0x80000000u).Header()));
    EXPECT_EQ(0, GetDibPaletteColors(nullptr));
}

// The bits follow the header's own size and the table; the mask follows half of biHeight in colour rows.
TEST(DibLayout, BitsAndMaskFollowTheRealHeaderSize) {
    // Both a 40-byte header and a 124-byte one, to show the offsets come from biSize.
    for (DWORD headerSize : {40u, 124u}) {
        SCOPED_TRACE(headerSize);
        // Width 9 at 4 bits is 36 bits, so 8 bytes per row; the 16-entry table is 64 bytes; a
        // height of 6 means 3 colour rows.
        Dib dib(9, 2 * 3, 4, headerSize, 16);
        BITMAPINFOHEADER* h = dib.Header();
        EXPECT_EQ(dib.Bytes() + headerSize + 64, GetDibXorBits(h));
        // The mask starts after 3 colour rows of 8 bytes, that is, after half of biHeight.
        EXPECT_EQ(dib.Bytes() + headerSize + 64 + 3 * 8, GetDibAndMask(h));
    }
    EXPECT_EQ(nullptr, GetDibXorBits(static_cast<BITMAPINFOHEADER*>(nullptr)));
    EXPECT_EQ(nullptr, GetDibAndMask(static_cast<BITMAPINFOHEADER*>(nullptr)));
}

TEST(DibLayout, ValidHeaderWantsFortyBytesOnePlaneAndAKnownDepth) {
    const struct {
        const char* what;
        // The buffer length passed to the check, as opposed to biSize, which stays 40 in every
        // case.
        uint32_t length;
        WORD planes, bits;
        bool valid;
    } cases[] = {
        {"24 bits", 40, 1, 24, true},   {"1 bit", 100, 1, 1, true},    {"short", 39, 1, 8, false},
        {"two planes", 40, 2, 8, false}, {"16 bits", 40, 1, 16, false}, {"no bits", 40, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh 40-byte 8-bit header and changes only the planes and the
        // depth.
        Dib dib(1, 1, 8, 40, 0);
        dib.Header()->biPlanes = c.planes;
        dib.Header()->biBitCount = c.bits;
        // A length of 39 fails although biSize is 40, and a length of 100 passes; 16 bits is
        // rejected here even though 16 is a real DIB depth.
        EXPECT_EQ(c.valid, IsValidDibHeader(dib.Header(), c.length, false));
    }
    EXPECT_FALSE(IsValidDibHeader(nullptr, 40, false));
}

TEST(DibLayout, DefaultPalettes) {
    ColorList colors;
    ASSERT_TRUE(GetDefaultColors(8, &colors));
    ASSERT_EQ(256u, colors.size());
    EXPECT_EQ(RGB(0, 0, 0), colors[0]);
    // In the 8-bit set, index 7 is silver and index 15 is white, as in the 4-bit order; entries
    // from index 16 on differ.
    EXPECT_EQ(RGB(192, 192, 192), colors[7]);
    EXPECT_EQ(RGB(255, 255, 255), colors[15]);
    EXPECT_EQ(RGB(32, 0, 0), colors[16]);
    EXPECT_EQ(RGB(0, 32, 0), colors[23]);
    EXPECT_EQ(RGB(0, 0, 64), colors[79]);
    EXPECT_EQ(RGB(0, 192, 192), colors[255]);

    ASSERT_TRUE(GetDefaultColors(4, &colors));
    ASSERT_EQ(16u, colors.size());
    // The 4-bit set follows the same order as kColors16 in the dither tests.
    EXPECT_EQ(RGB(128, 0, 0), colors[1]);
    EXPECT_EQ(RGB(0, 255, 255), colors[14]);
    ASSERT_TRUE(GetDefaultColors(1, &colors));
    EXPECT_EQ((ColorList{RGB(0, 0, 0), RGB(255, 255, 255)}), colors);
    // A depth with no palette still yields the 256-colour 8-bit set.
    ASSERT_TRUE(GetDefaultColors(24, &colors));
    EXPECT_EQ(256u, colors.size());
    EXPECT_FALSE(GetDefaultColors(8, nullptr));

    const struct {
        int bits, entries;
    } palettes[] = {{1, 2}, {4, 16}, {8, 256}, {32, 256}};
    for (const auto& p : palettes) {
        SCOPED_TRACE(p.bits);
        const Palette palette(CreateDefaultPalette(p.bits));
        EXPECT_EQ(p.entries, palette.Count());
        // White is index 1 in the 2-entry palette and index 15 in every larger one.
        EXPECT_EQ(RGB(255, 255, 255), GetPaletteColor(palette.get(), p.entries == 2 ? 1 : 15));
    }
    const Palette palette(CreateDefaultPalette(8));
    EXPECT_EQ(RGB(0, 192, 192), GetPaletteColor(palette.get(), 255));
    // Every failed lookup returns 0, the same value as black.
    EXPECT_EQ(0u, GetPaletteColor(palette.get(), 256)) << "an index equal to the count is outside";
    EXPECT_EQ(0u, GetPaletteColor(palette.get(), -1));
    EXPECT_EQ(0u, GetPaletteColor(nullptr, 0));
}

TEST(DibLayout, PaletteFromTheDibsColourTable) {
    {
        // An 8-bit DIB whose table holds 3 entries, with biClrUsed 3.
        Dib dib(2, 2, 8, 40, 3, 3);
        const Palette palette(CreateDibPalette(dib.Header()));
        // The palette size comes from the depth, not from biClrUsed, so entries 3 to 255 are
        // filled with black.
        EXPECT_EQ(256, palette.Count()) << "an 8-bit palette always has 256 entries";
        // Entry 2 of the test table is (2, 4, 6).
        EXPECT_EQ(RGB(2, 4, 6), GetPaletteColor(palette.get(), 2));
        EXPECT_EQ(RGB(0, 0, 0), GetPaletteColor(palette.get(), 3)) << "entries beyond the table stay black";
    }
    {
        // At 24 bits, the 5-entry table is taken at its own size.
        Dib dib(2, 2, 24, 40, 5, 5);
        const Palette palette(CreateDibPalette(dib.Header()));
        EXPECT_EQ(5, palette.Count());
        EXPECT_EQ(RGB(4, 8, 12), GetPaletteColor(palette.get(), 4));
    }
    {
        // With no table at 24 bits, the result falls back to the default 8-bit palette.
        Dib dib(2, 2, 24, 40, 0);
        const Palette palette(CreateDibPalette(dib.Header()));
        EXPECT_EQ(256, palette.Count());
        EXPECT_EQ(RGB(32, 0, 0), GetPaletteColor(palette.get(), 16)) << "the 8-bit default palette";
    }
    // Larger headers (108 and 124 bytes are common) put the table further on; a shorter one holds no fields.
    Dib large(2, 2, 8, 124, 256);
    {
        // The table is read from offset 124, right after the larger header.
        const Palette palette(CreateDibPalette(large.Header()));
        EXPECT_EQ(256, palette.Count());
        EXPECT_EQ(RGB(7, 14, 21), GetPaletteColor(palette.get(), 7));
    }
    // A 12-byte header is refused outright.
    EXPECT_EQ(nullptr, CreateDibPalette(Dib(2, 2, 8, 12, 256).Header()));
    EXPECT_EQ(nullptr, CreateDibPalette(nullptr));

    // The list starts with a stale entry, so the later checks show it is replaced, not appended
    // to.
    ColorList colors{RGB(9, 9, 9)};
    Dib four(3, 1, 4, 40, 16);
    ASSERT_TRUE(GetDibColors(four.Header(), &colors));
    ASSERT_EQ(16u, colors.size());
    // Entry 15 of the test table is (15, 30, 45).
    EXPECT_EQ(RGB(15, 30, 45), colors[15]);
    Dib plain(3, 1, 32, 40, 0);
    // A DIB without a table succeeds and leaves the list empty.
    ASSERT_TRUE(GetDibColors(plain.Header(), &colors));
    EXPECT_TRUE(colors.empty());
    ASSERT_TRUE(GetDibColors(large.Header(), &colors));
    ASSERT_EQ(256u, colors.size());
    EXPECT_EQ(RGB(7, 14, 21), colors[7]);
    // The 12-byte header is refused here too, returning false.
    EXPECT_FALSE(GetDibColors(Dib(2, 2, 8, 12, 256).Header(), &colors));
    EXPECT_FALSE(GetDibColors(four.Header(), nullptr));
}

TEST(DibLayout, PaletteFromAGlobalBlockReadsOnlyATableInsideIt) {
  for (DWORD headerSize : {40u, 124u}) {
    // An 8 x 1 DIB at 1 bit with a 2-entry table, so the table fills the 8 bytes after the header.
    Dib dib(8, 1, 1, headerSize, 2);
    const SIZE_T whole = dib.storage.size() * 4;
    // The second size holds the header and only the first table entry, so the table runs past the
    // end of the block.
    for (SIZE_T size : {whole, SIZE_T{headerSize + 4}}) {
        SCOPED_TRACE(testing::Message() << headerSize << " " << size);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        ASSERT_NE(nullptr, block);
        // Only size bytes are copied, so the short block never holds the second entry.
        std::memcpy(GlobalLock(block), dib.Bytes(), size);
        GlobalUnlock(block);
        const Palette palette(CreateDibPaletteFromHandle(block));
        if (size == whole) {
            EXPECT_EQ(2, palette.Count());
            // Entry 1 of the test table is (1, 2, 3).
            EXPECT_EQ(RGB(1, 2, 3), GetPaletteColor(palette.get(), 1));
        } else {
            // When the table does not fit inside the block, no palette is made.
            EXPECT_EQ(nullptr, palette.get());
        }
        // The palette object is kept after the block is freed.
        GlobalFree(block);
    }
  }
    EXPECT_EQ(nullptr, CreateDibPaletteFromHandle(nullptr));
}

TEST(DibLayout, PalettesFromPixelsAndColourLists) {
    // Pixels are read as 0xAARRGGBB; the alpha byte (0x00 in the first, 0xFF in the second) does
    // not reach the palette.
    const uint32_t pixels[] = {0x00102030, 0xFFA0B0C0};
    const Palette fromPixels(CreatePaletteFromPixels(pixels, 2));
    EXPECT_EQ(2, fromPixels.Count());
    EXPECT_EQ(RGB(0x10, 0x20, 0x30), GetPaletteColor(fromPixels.get(), 0));
    EXPECT_EQ(RGB(0xA0, 0xB0, 0xC0), GetPaletteColor(fromPixels.get(), 1));
    EXPECT_EQ(nullptr, CreatePaletteFromPixels(nullptr, 2));

    const ColorList three{RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)};
    const struct {
        int bits, entries;
    } cases[] = {{1, 2}, {4, 16}, {8, 256}, {24, 3}, {32, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        const Palette palette(CreatePaletteFromColors(&three, c.bits));
        EXPECT_EQ(c.entries, palette.Count());
        // Entry 1 survives every case; at 1 bit the third colour is dropped.
        EXPECT_EQ(RGB(4, 5, 6), GetPaletteColor(palette.get(), 1));
        // Entries past the three colours exist only in palettes larger than 3, and must be black.
        if (c.entries > 3) {
            EXPECT_EQ(RGB(0, 0, 0), GetPaletteColor(palette.get(), 3));
        }
    }
    EXPECT_EQ(nullptr, CreatePaletteFromColors(&three, 2)) << "no palette size for 2 bits";
    EXPECT_EQ(nullptr, CreatePaletteFromColors(nullptr, 8));
    // The colour-list form keeps the list's exact count.
    const Palette exact(CreatePaletteFromColorList(&three));
    EXPECT_EQ(3, exact.Count());
    EXPECT_EQ(RGB(7, 8, 9), GetPaletteColor(exact.get(), 2));
}

// The palette goes into the table behind the header, whatever the header's size, and no further than the
// table reaches.
TEST(DibLayout, SetDibColorTableWritesTheTableBehindTheHeader) {
    const ColorList colors{RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90)};
    const Palette palette(CreatePaletteFromColorList(&colors));
    for (DWORD headerSize : {40u, 124u}) {
        SCOPED_TRACE(headerSize);
        // A 1-bit DIB with a 2-entry table, given a 3-colour palette, so only the first two
        // colours fit.
        Dib dib(4, 1, 1, headerSize, 2);
        // Snapshot of the whole block, used to show that nothing outside the table changed.
        const std::vector<uint32_t> before = dib.storage;
        ASSERT_TRUE(SetDibColorTable(dib.Header(), palette.get()));
        const BYTE* table = dib.Bytes() + headerSize;
        EXPECT_EQ(0, std::memcmp(dib.Bytes(), before.data(), headerSize)) << "the header is untouched";
        // The first two colours in RGBQUAD order, blue first, each with a zero reserved byte.
        const BYTE expected[] = {30, 20, 10, 0, 60, 50, 40, 0};
        EXPECT_EQ(0, std::memcmp(table, expected, sizeof expected));
        // Everything from 8 bytes into the table on is unchanged, so the third colour was not
        // written.
        EXPECT_EQ(0, std::memcmp(table + 8, reinterpret_cast<const BYTE*>(before.data()) + headerSize + 8,
                                 dib.storage.size() * 4 - headerSize - 8))
            << "the bits behind the two-entry table are untouched";
    }
    Dib rgb(4, 1, 24, 40, 0);
    // A 24-bit DIB with no table has nowhere to write the palette.
    EXPECT_FALSE(SetDibColorTable(rgb.Header(), palette.get()));
    Dib eight(4, 1, 8, 40, 256);
    EXPECT_FALSE(SetDibColorTable(eight.Header(), nullptr));
    EXPECT_FALSE(SetDibColorTable(nullptr, palette.get()));
}

} // namespace
