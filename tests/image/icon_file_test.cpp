/*
 * Tests the icon and cursor reader and writer. ReadIconFile appends one heap-allocated
 * CImageFormat per directory entry to an ImageFormatList, and WriteIconFile writes such a list
 * back to a file. Files made by other tools are checked pixel by pixel against RGBA dumps. A
 * hand-built TinyIcon is damaged field by field to pin each rejection's result code. Round trips,
 * locked files and refused writes check the results, messages and file contents the tests assert.
 * The list owns its formats, so each test frees them through Clear or ListGuard.
 */
#include "image/IconFile.h"

#include "image/ColorReduction.h"
#include "image/DcFormats.h"
#include "image/DibLayout.h"
#include "image/FileIo.h"
#include "image/RasterEngine.h"
#include "tests/TestUtil.h"
#include "tests/image/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Resolves a name under image/files in the test data folder; the expected/ RGBA dumps sit beneath
// it as well.
std::string Fixture(const std::string& name) { return TestDataPath(("image/files/" + name).c_str()); }

// Deletes every format the list owns and then empties it, so no dangling pointers stay behind; a
// null entry is harmless because delete of null does nothing.
void Clear(ImageFormatList& list) {
    for (CImageFormat* f : list)
        delete f;
    list.clear();
}

// Frees whatever the reader appended when the scope ends, including when a failed ASSERT returns
// early.
struct ListGuard {
    ImageFormatList list;
    ~ListGuard() { Clear(list); }
};

// One fixture file, the flag it is read with and what each image in it must look like.
struct IconCase {
    const char* file;
    // Passed straight to ReadIconFile as its icon-or-cursor flag.
    bool isIcon;
    // Expected bit count per image in directory order; its length is also the expected number of
    // images.
    std::vector<int> bits;
    // Indexed like bits and read only when isIcon is false.
    std::vector<std::pair<int, int>> hotSpots; // cursors only
};

// Icons and cursors made by icotool, ImageMagick, Pillow and netpbm, against the pixels icotool or Pillow
// decode from the same files (expected/*.rgba, made by make-fixtures.sh).
TEST(IconFile, ReadsFilesOfOtherToolsWithTheirPixels) {
    // ours-icon.ico holds seven images because the writer test below appends icotool-256's one
    // image and a new 32-bit image to icotool-depths' five.
    const IconCase cases[] = {
        {"icotool-depths.ico", true, {1, 4, 8, 24, 32}, {}},
        {"icotool-hotspot.cur", false, {32}, {{3, 11}}},
        {"icotool-8bit.cur", false, {8}, {{15, 2}}},
        {"imagick-32bit.ico", true, {32, 32, 32}, {}},
        {"netpbm.ico", true, {8}, {}},
        {"pillow-1bit.ico", true, {1}, {}},
        {"pillow-8bit.ico", true, {8}, {}},
        {"pillow-24bit.ico", true, {24}, {}},
        {"pillow-32bit.ico", true, {32, 32}, {}},
        {"icotool-256.ico", true, {1}, {}},
        // Written by us (WrittenFilesAreTheOnesOtherToolsDecoded), decoded by icotool.
        {"ours-icon.ico", true, {1, 4, 8, 24, 32, 1, 32}, {}},
        {"ours-hotspot.cur", false, {32}, {{3, 11}}},
    };
    for (const IconCase& c : cases) {
        SCOPED_TRACE(c.file);
        ListGuard g;
        CImageIoResult r;
        // The result message is streamed so that a failed read shows the reader's own reason.
        ASSERT_TRUE(ReadIconFile(Fixture(c.file), c.isIcon, &g.list, &r)) << r.m_message;
        EXPECT_EQ(r.m_code, 0);
        EXPECT_EQ(r.m_message, "The file has been loaded successfully!");
        ASSERT_EQ(g.list.size(), c.bits.size());
        // Drops the four-character extension, so "pillow-8bit.ico" gives "pillow-8bit" and its
        // second image is compared with expected/pillow-8bit.2.rgba.
        const std::string base = std::string(c.file).substr(0, std::strlen(c.file) - 4);
        for (size_t i = 0; i < g.list.size(); ++i) {
            SCOPED_TRACE(i);
            const CImageFormat& f = *g.list[i];
            EXPECT_EQ(f.m_bitCount, c.bits[i]);
            ASSERT_NE(f.m_mask, nullptr);
            if (!c.isIcon) {
                EXPECT_EQ(f.m_hotSpotX, c.hotSpots[i].first);
                EXPECT_EQ(f.m_hotSpotY, c.hotSpots[i].second);
            }
            // Dump names count images from 1 while the list counts from 0.
            const std::vector<uint8_t> expected = ReadBytes(Fixture("expected/" + base + "." + std::to_string(i + 1) + ".rgba"));
            const std::vector<Rgba> got = DecodeToRgba(f);
            // Each expected pixel is four bytes in R, G, B, A order, so the dump must be exactly
            // four times the decoded pixel count.
            ASSERT_EQ(expected.size(), got.size() * 4);
            int wrong = 0;
            for (size_t p = 0; p < got.size(); ++p) {
                const uint8_t* e = &expected[p * 4];
                // Alpha must always match, but colour is compared only where the expected pixel is
                // visible, so any colour under alpha 0 is accepted.
                const bool same = got[p].a == e[3] &&
                                  (e[3] == 0 || (got[p].r == e[0] && got[p].g == e[1] && got[p].b == e[2]));
                // Counting mismatches gives one assertion per image instead of one per pixel.
                wrong += same ? 0 : 1;
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Our writer's files of other tools' images and of a new 32-bit image are the fixtures ours-*, which
// make-fixtures.sh has icotool decode; the test above reads those against what icotool saw.
TEST(IconFile, WrittenFilesAreTheOnesOtherToolsDecoded) {
    // Both reads append to the same list, which ends with icotool-depths' five images followed by
    // icotool-256's one.
    ListGuard icon;
    CImageIoResult r;
    ASSERT_TRUE(ReadIconFile(Fixture("icotool-depths.ico"), true, &icon.list, &r));
    ASSERT_TRUE(ReadIconFile(Fixture("icotool-256.ico"), true, &icon.list, &r));
    // A new image: no entry words yet, a transparent corner, an alpha ramp, a hidden colour under alpha 0.
    CImageFormat* made = CreateImageFormat(16, 16, 32, true);
    ASSERT_NE(made, nullptr);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Rows 12 to 15 get an alpha ramp along x: x = 0 gives 0 and x = 15 gives 15 * 17 =
            // 255. All other rows are opaque, and the top-left 4 x 4 corner is zeroed below.
            const uint32_t alpha = y >= 12 ? static_cast<uint32_t>(x * 17) : 255;
            *GetPixelPtr32(made, x, y) = x < 4 && y < 4 ? 0 : alpha << 24 | (x * 16) << 16 | (y * 16) << 8 | 0x40;
        }
    }
    *GetPixelPtr32(made, 5, 0) = 0x00123456;
    // Called only after every pixel is set, so the mask it derives sees the final alpha values.
    UpdateAndMaskFromAlpha(made);
    // The list now owns the new image and ListGuard frees it.
    icon.list.push_back(made);
    const std::string path = TestTempPath("ours.ico");
    ASSERT_TRUE(WriteIconFile(path, true, &icon.list, &r)) << r.m_message;
    // The written file must equal the checked-in fixture byte for byte. This ties the writer's
    // exact output to the pixels the first test checks.
    EXPECT_EQ(KeepWrittenFile(path, "ours-icon.ico"), ReadBytes(Fixture("ours-icon.ico")));

    ListGuard cursor;
    ASSERT_TRUE(ReadIconFile(Fixture("icotool-hotspot.cur"), false, &cursor.list, &r));
    // Reuses the same path, so the cursor overwrites the icon file just compared.
    ASSERT_TRUE(WriteIconFile(path, false, &cursor.list, &r)) << r.m_message;
    EXPECT_EQ(KeepWrittenFile(path, "ours-hotspot.cur"), ReadBytes(Fixture("ours-hotspot.cur")));
}

// A small valid icon: 2 x 2, 4 bits, mask with one transparent pixel.
std::vector<uint8_t> TinyIcon(int count = 1) {
    // One image block holds a 40-byte header and 16 palette entries of 4 bytes (64). Then come 2
    // colour rows and 2 mask rows, each padded to 4 bytes.
    std::vector<uint8_t> block(40 + 64 + 2 * 4 + 2 * 4, 0);
    BYTE* h = block.data();
    PutU32(h, 40);
    // Header width 2.
    PutU32(h + 4, 2);
    // The header height counts colour and mask rows together, so 4 stands for an image 2 pixels
    // high.
    PutU32(h + 8, 4); // colour and mask rows
    // One plane and 4 bits per pixel.
    PutU16(h + 12, 1);
    PutU16(h + 14, 4);
    // Palette entries are stored blue, green, red, reserved, so byte 2 of entry 1 is its red.
    block[40 + 4 * 1 + 2] = 0xFF; // entry 1 red
    // Offset 104 = 40 + 64 is the first colour row, the bottom one, and the high nibble is its
    // left pixel.
    block[104] = 0x10;            // pixel (0, bottom row) = entry 1
    // Offset 112 = 104 + 8 starts the mask rows; bit 0x40 is the second pixel of the bottom row.
    block[112] = 0x40;            // mask: pixel (1, bottom row) transparent
    // A 6-byte directory plus one 16-byte entry per image; the reserved word stays 0.
    std::vector<uint8_t> file(6 + 16 * count);
    // Type 1, the icon type.
    PutU16(&file[2], 1);
    PutU16(&file[4], static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        BYTE* e = &file[6 + 16 * i];
        // Entry width 2, height 2 and colour count 16.
        e[0] = 2;
        e[1] = 2;
        e[2] = 16;
        // The entry's planes and bit-count words, 1 and 4, are what an icon read reports as hot
        // spot X and Y (see the next test).
        PutU16(e + 4, 1);
        PutU16(e + 6, 4);
        PutU32(e + 8, static_cast<uint32_t>(block.size()));
        // Blocks follow the directory back to back, so block i starts at 6 + 16 * count + size *
        // i. With count 1 that is 22, the offset the malformed cases use to patch header fields.
        PutU32(e + 12, static_cast<uint32_t>(6 + 16 * count + block.size() * i));
    }
    // Each entry gets an identical copy of the block.
    for (int i = 0; i < count; ++i)
        file.insert(file.end(), block.begin(), block.end());
    return file;
}

TEST(IconFile, TinyIconReadsWithEntryWordsAsHotSpot) {
    const std::string path = TestTempPath("tiny.ico");
    WriteBytes(path, TinyIcon());
    ListGuard g;
    CImageIoResult r;
    ASSERT_TRUE(ReadIconFile(path, true, &g.list, &r)) << r.m_message;
    ASSERT_EQ(g.list.size(), 1u);
    const CImageFormat& f = *g.list[0];
    EXPECT_EQ(f.m_width, 2);
    EXPECT_EQ(f.m_height, 2);
    EXPECT_EQ(f.m_colorCount, 16);
    EXPECT_EQ(f.m_hotSpotX, 1); // planes word
    EXPECT_EQ(f.m_hotSpotY, 4); // bit-count word
    // Colour bits and mask point into the same buffer as the header, 104 and 112 bytes in, just as
    // TinyIcon lays them out.
    EXPECT_EQ(f.m_colorBits, reinterpret_cast<BYTE*>(f.m_header) + 104);
    EXPECT_EQ(f.m_mask, reinterpret_cast<BYTE*>(f.m_header) + 112);
    const std::vector<Rgba> px = DecodeToRgba(f);
    // The decoded pixels come top row first, so indexes 2 and 3 are the bottom row. Its left pixel
    // is palette entry 1, red.
    EXPECT_EQ(px[2].r, 0xFF); // bottom-left
    EXPECT_EQ(px[3].a, 0);    // bottom-right, masked
}

// A fault applied to a fresh TinyIcon and the result code the reader must then give.
struct Malformed {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    int code;
};

TEST(IconFile, MalformedFilesGetTheirCodeAndAnEmptyList) {
    // With one image the block starts at 22, so 22 + k patches header field k, while 6 + 8 and 6 +
    // 12 are the entry's byte size and offset. Every structural fault gives code 8; a 16-bit image
    // gives 13 and a compressed one gives 14.
    const Malformed cases[] = {
        {"truncated directory", [](auto& b) { b.resize(10); }, 8},
        {"truncated header", [](auto& b) { b.resize(4); }, 8},
        {"truncated image", [](auto& b) { b.resize(b.size() - 3); }, 8},
        {"reserved word set", [](auto& b) { b[0] = 1; }, 8},
        {"unknown type", [](auto& b) { b[2] = 3; }, 8},
        {"65 entries", [](auto& b) { PutU16(&b[4], 65); }, 8},
        {"gap before the image", [](auto& b) { PutU32(&b[6 + 12], GetU32(&b[6 + 12]) + 1); }, 8},
        {"block shorter than its mask", [](auto& b) { PutU32(&b[6 + 8], GetU32(&b[6 + 8]) - 1); b.pop_back(); }, 8},
        {"image larger than the file", [](auto& b) { PutU32(&b[6 + 8], 0x7FFFFFF0); }, 8},
        {"absurd width", [](auto& b) { PutU32(&b[22 + 4], 0x40000000); }, 8},
        {"zero width", [](auto& b) { PutU32(&b[22 + 4], 0); }, 8},
        {"negative height", [](auto& b) { PutU32(&b[22 + 8], static_cast<uint32_t>(-4)); }, 8},
        {"height overflowing with the width", [](auto& b) { PutU32(&b[22 + 4], 0x10000); PutU32(&b[22 + 8], 0x10000); }, 8},
        {"colours used beyond the depth", [](auto& b) { PutU32(&b[22 + 32], 0xFFFFFFFF); }, 8},
        {"header size beyond the block", [](auto& b) { PutU32(&b[22], 0x1000); }, 8},
        {"PNG image", [](auto& b) { const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10}; std::memcpy(&b[22], sig, 8); }, 8},
        {"bad planes", [](auto& b) { PutU16(&b[22 + 12], 2); }, 8},
        {"16-bit image", [](auto& b) { PutU16(&b[22 + 14], 16); }, 13},
        {"compressed image", [](auto& b) { PutU32(&b[22 + 16], 1); }, 14},
    };
    // Every case rewrites the same scratch file.
    const std::string path = TestTempPath("bad.ico");
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an intact icon, so the file carries exactly one fault.
        std::vector<uint8_t> bytes = TinyIcon();
        c.damage(bytes);
        WriteBytes(path, bytes);
        ListGuard g;
        CImageIoResult r;
        EXPECT_FALSE(ReadIconFile(path, true, &g.list, &r));
        EXPECT_EQ(r.m_code, c.code);
        // A failed read leaves nothing in the list for the caller to free.
        EXPECT_TRUE(g.list.empty());
        // Only code 8 is checked for its fixed message, which names the file as an icon.
        if (c.code == 8) {
            EXPECT_EQ(r.m_message, "The icon file " + path + " is corrupted or has an unsupported format!");
        }
    }
    // The second image of two failing empties what the first put in the list.
    std::vector<uint8_t> two = TinyIcon(2);
    // Both blocks are the same size, so the directory (6 + 2 * 16 bytes) is taken off and the rest
    // halved.
    const size_t blockSize = (two.size() - 6 - 2 * 16) / 2;
    // Offset 14 into a block is the header's bit-count word.
    PutU16(&two[6 + 2 * 16 + blockSize + 14], 16); // the second image's bit count
    WriteBytes(path, two);
    ListGuard g;
    CImageIoResult r;
    // Read as a cursor this time; code 13 comes with an empty message, unlike code 8.
    EXPECT_FALSE(ReadIconFile(path, false, &g.list, &r));
    EXPECT_EQ(r.m_code, 13);
    EXPECT_EQ(r.m_message, "");
    // The first image, already read when the second fails, must be freed and removed as well.
    EXPECT_TRUE(g.list.empty());
}

TEST(IconFile, CountLimitsAndEmptyDirectory) {
    const std::string path = TestTempPath("count.ico");
    // Zero entries is a valid empty file and 64 is the largest count accepted; 65 is rejected
    // above.
    for (int count : {0, 64}) {
        WriteBytes(path, TinyIcon(count));
        ListGuard g;
        CImageIoResult r;
        EXPECT_TRUE(ReadIconFile(path, true, &g.list, &r)) << count;
        EXPECT_EQ(g.list.size(), static_cast<size_t>(count));
    }
}

TEST(IconFile, OpenFailuresAndCursorWording) {
    ListGuard g;
    CImageIoResult r;
    const std::string missing = TestTempPath("missing.cur");
    // A file that does not exist gives code 3 and the open-failure message.
    EXPECT_FALSE(ReadIconFile(missing, false, &g.list, &r));
    EXPECT_EQ(r.m_code, 3);
    EXPECT_EQ(r.m_message, "Cannot open the file " + missing + "!");
    // A null list gives code 1 even though the file is also missing, so the list is checked before
    // any open.
    EXPECT_FALSE(ReadIconFile(missing, true, nullptr, &r));
    EXPECT_EQ(r.m_code, 1);
    // A null result pointer still gives false, with nowhere to report the reason.
    EXPECT_FALSE(ReadIconFile(missing, true, &g.list, nullptr));

    const std::string path = TestTempPath("locked.cur");
    // Type word 3 makes the directory invalid; read as a cursor, the message says "cursor file".
    WriteBytes(path, {0, 0, 3, 0, 0, 0});
    EXPECT_FALSE(ReadIconFile(path, false, &g.list, &r));
    EXPECT_EQ(r.m_message, "The cursor file " + path + " is corrupted or has an unsupported format!");
    // Share mode 0 holds the file exclusively, so the next read and write both meet a sharing
    // violation, code 15.
    HANDLE lock = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ReadIconFile(path, false, &g.list, &r));
    EXPECT_EQ(r.m_code, 15);
    EXPECT_EQ(r.m_message, "Cannot open the file " + path + "! A sharing violation occured!");
    // This list sits outside any ListGuard and is freed by hand once the lock is released.
    CImageFormat* f = CreateImageFormat(4, 4, 8, true);
    ImageFormatList one{f};
    EXPECT_FALSE(WriteIconFile(path, false, &one, &r));
    EXPECT_EQ(r.m_code, 15);
    EXPECT_EQ(r.m_message, "Cannot open the file " + path + " for writing! A sharing violation occured!");
    CloseHandle(lock);
    Clear(one);
}

TEST(IconFile, WriteReadRoundTripKeepsEveryByteOfEveryImage) {
    ListGuard g;
    CImageIoResult r;
    ASSERT_TRUE(ReadIconFile(Fixture("icotool-depths.ico"), true, &g.list, &r));
    const std::string path = TestTempPath("roundtrip.ico");
    ASSERT_TRUE(WriteIconFile(path, true, &g.list, &r)) << r.m_message;
    EXPECT_EQ(r.m_message, "The file has been saved successfully!");
    ListGuard back;
    ASSERT_TRUE(ReadIconFile(path, true, &back.list, &r));
    ASSERT_EQ(back.list.size(), g.list.size());
    const std::vector<uint8_t> bytes = ReadBytes(path);
    for (size_t i = 0; i < g.list.size(); ++i) {
        SCOPED_TRACE(i);
        const CImageFormat& a = *g.list[i];
        const CImageFormat& b = *back.list[i];
        // The block size of each image survives the write and read unchanged.
        ASSERT_EQ(a.m_blockSize, b.m_blockSize);
        // 32-bit transparent pixels go to the file as 0x00FFFFFF; everything else is byte-exact.
        const std::vector<Rgba> pa = DecodeToRgba(a), pb = DecodeToRgba(b);
        for (size_t p = 0; p < pa.size(); ++p) {
            EXPECT_EQ(pa[p].a, pb[p].a);
            if (pa[p].a) {
                EXPECT_TRUE(pa[p].r == pb[p].r && pa[p].g == pb[p].g && pa[p].b == pb[p].b);
            }
        }
        // The first 40 bytes of every block, the header, are byte-exact after the round trip.
        EXPECT_EQ(std::memcmp(a.m_header, b.m_header, 40), 0);
        // Entry i of the written directory.
        const BYTE* e = &bytes[6 + 16 * i];
        // The width is stored as its low byte.
        EXPECT_EQ(e[0], static_cast<BYTE>(a.m_width));
        EXPECT_EQ(e[2], static_cast<BYTE>(GetDibPaletteSize(a.m_bitCount)));
        // For icons, the entry's bit-count word is written from m_hotSpotY, the field an icon read
        // fills from that same word.
        EXPECT_EQ(GetU16(e + 6), static_cast<uint16_t>(a.m_hotSpotY));
    }
}

TEST(IconFile, TransparentPixelsAreWrittenWhiteWithoutTouchingTheImage) {
    // 256 x 256 is the size whose entry width and height bytes wrap to 0.
    CImageFormat* f = CreateImageFormat(256, 256, 32, true);
    ASSERT_NE(f, nullptr);
    // Every pixel starts opaque, with alpha 0xFF.
    FillImage(f, 0xFF102030);
    uint32_t* first = GetPixelPtr32(f, 0, 0);
    *first = 0;                       // transparent
    *GetPixelPtr32(f, 1, 0) = 0x00123456; // alpha 0 with a colour
    ImageFormatList list{f};
    CImageIoResult r;
    const std::string path = TestTempPath("alpha.ico");
    ASSERT_TRUE(WriteIconFile(path, true, &list, &r)) << r.m_message;
    // The white substitution happens without writing into the caller's pixels: the pointer into
    // the image still reads 0.
    EXPECT_EQ(*first, 0u); // the caller's pixel stays the working transparent value
    const std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(bytes[6], 0); // 256 is written as 0
    EXPECT_EQ(bytes[7], 0);
    // This image was created, not read, so it has no entry words; the writer fills in 1 plane and
    // 32 bits.
    EXPECT_EQ(GetU16(&bytes[10]), 1u);  // a new image's entry states 1 plane
    EXPECT_EQ(GetU16(&bytes[12]), 32u); // and its bit count
    // Pixels start after the 6-byte directory, one 16-byte entry and the 40-byte header, bottom
    // row first, so offset 62 is pixel (0, 255).
    EXPECT_EQ(GetU32(&bytes[6 + 16 + 40]), 0xFF102030u);                    // bottom row first
    // Row 255 in file order is the top row, so 255 * 256 * 4 bytes further is pixel (0, 0),
    // written as white with alpha 0; the next 4 bytes are pixel (1, 0).
    EXPECT_EQ(GetU32(&bytes[6 + 16 + 40 + 255 * 256 * 4]), 0x00FFFFFFu);   // top-left
    EXPECT_EQ(GetU32(&bytes[6 + 16 + 40 + 255 * 256 * 4 + 4]), 0x00FFFFFFu);
    // Read back, an image with alpha has its alpha-0 pixels transparent, not inverse, and they stay
    // transparent (mask set, the black screen entry) when the image goes down to 4 bits.
    ListGuard back;
    ASSERT_TRUE(ReadIconFile(path, true, &back.list, &r));
    CImageFormat* b = back.list[0];
    // Both alpha-0 pixels read back as 0, so the hidden colour 0x123456 is not restored.
    EXPECT_EQ(GetPixel32(b, 0, 0), 0u);
    EXPECT_EQ(GetPixel32(b, 1, 0), 0u);
    EXPECT_EQ(GetPixel32(b, 2, 0), 0xFF102030u);
    HPALETTE palette = CreateDefaultPalette(4);
    // Converts the read image in place to 4 bits with the default 4-bit palette.
    ASSERT_TRUE(ConvertBitDepth(b, 4, palette, false, false, 0, 128));
    DeleteObject(palette);
    // A 256-pixel row at 4 bits is 128 bytes, and row 255 of the bottom-up buffer is the top row.
    const BYTE* topRow = b->m_colorBits + 255 * 128;
    EXPECT_EQ(topRow[0], 0x00); // pixels (0, 0) and (1, 0): entry 0, black
    EXPECT_EQ(topRow[1] >> 4, 0);
    // Mask rows are 256 / 8 = 32 bytes, so byte 255 * 32 starts the top row; its two high bits are
    // pixels 0 and 1.
    EXPECT_EQ(b->m_mask[255 * 32] & 0xC0, 0xC0);
    // Frees the image written above; b belongs to back and is freed by its guard.
    Clear(list);

    // Without any alpha the mask tells transparent pixels from inverse ones.
    CImageFormat* noAlpha = CreateImageFormat(2, 1, 32, true);
    *GetPixelPtr32(noAlpha, 1, 0) = 0x00FFFFFF;
    // 0x80 is the leftmost pixel's bit in the first mask byte.
    noAlpha->m_mask[0] = 0x80; // only pixel 0 is masked: pixel 1 is an inverse pixel
    ImageFormatList two{noAlpha};
    ASSERT_TRUE(WriteIconFile(path, true, &two, &r)) << r.m_message;
    ListGuard again;
    ASSERT_TRUE(ReadIconFile(path, true, &again.list, &r));
    // The masked black pixel reads back as 0, and the unmasked white pixel with alpha 0 keeps
    // 0x00FFFFFF.
    EXPECT_EQ(GetPixel32(again.list[0], 0, 0), 0u);
    EXPECT_EQ(GetPixel32(again.list[0], 1, 0), 0x00FFFFFFu);
    Clear(two);
}

TEST(IconFile, RefusedWritesLeaveThePreviousFile) {
    const std::string path = TestTempPath("keep.ico");
    const std::vector<uint8_t> previous = TinyIcon();
    CImageIoResult r;

    // More images than any reader accepts.
    WriteBytes(path, previous);
    ImageFormatList many;
    // Widths 1 to 65 make each image distinct.
    for (int i = 0; i < 65; ++i)
        many.push_back(CreateImageFormat(1 + i, 1, 4, true));
    EXPECT_FALSE(WriteIconFile(path, true, &many, &r));
    EXPECT_EQ(r.m_code, 11);
    // The refusal message names the limit, 64.
    EXPECT_NE(r.m_message.find("64"), std::string::npos);
    EXPECT_EQ(ReadBytes(path), previous);

    // A missing image.
    ImageFormatList holes{many[0], nullptr};
    // A null entry gives code 1 and the memory-error message, and the file on disk is left as it
    // was.
    EXPECT_FALSE(WriteIconFile(path, true, &holes, &r));
    EXPECT_EQ(r.m_code, 1);
    EXPECT_EQ(r.m_message, "A memory error occurred when saving the file " + path + "!");
    EXPECT_EQ(ReadBytes(path), previous);
    // Frees all 65 images; holes only shares many[0] and is not cleared separately.
    Clear(many);

    // An empty list is a valid, empty file.
    ImageFormatList none;
    EXPECT_TRUE(WriteIconFile(path, false, &none, &r));
    // A cursor file with no images is just the 6-byte directory: reserved 0, type 2, count 0.
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{0, 0, 2, 0, 0, 0}));
}

} // namespace
