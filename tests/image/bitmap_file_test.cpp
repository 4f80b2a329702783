/*
 * Tests the BMP reader and writer. Files from other tools are decoded independently and compared
 * pixel by pixel with stored RGBA dumps. Hand-built byte images probe the pixel offset, bit-field
 * masks and malformed headers, checking each for its result code and message. Writes are checked
 * for their offset field, size, byte-exact fixtures, handling of the caller's list and behaviour
 * over an existing file. The BitmapFile fixture installs CountingPrompt before each test and
 * restores the previous prompt afterwards, so every transparency question is counted and answered
 * from g_answer. ListGuard owns whatever formats a read appends.
 */
#include "image/BitmapFile.h"

#include "image/DibLayout.h"
#include "image/FileIo.h"
#include "image/RasterEngine.h"
#include "tests/TestUtil.h"
#include "tests/image/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

std::string Fixture(const std::string& name) { return TestDataPath(("image/files/" + name).c_str()); }

// Deleting in the destructor frees the formats even when an ASSERT leaves the test early.
struct ListGuard {
    ImageFormatList list;
    ~ListGuard() {
        for (CImageFormat* f : list)
            delete f;
    }
};

int g_prompts = 0;
bool g_answer = false;
// Each question must carry this exact text and caption. The answer comes from g_answer, and the
// count is reset in SetUp.
bool CountingPrompt(const char* text, const char* caption) {
    ++g_prompts;
    EXPECT_STREQ(text, "All pixels of the loaded image are transparent. Do you want to make them opaque?");
    EXPECT_STREQ(caption, "Lumadrel");
    return g_answer;
}

class BitmapFile : public ::testing::Test {
protected:
    void SetUp() override {
        g_prompts = 0;
        // The previous prompt is kept so that TearDown can put it back for code outside these
        // tests.
        previous_ = SetBitmapFilePrompt(CountingPrompt);
    }
    void TearDown() override { SetBitmapFilePrompt(previous_); }
    YesNoPrompt previous_ = nullptr;
};

struct BmpCase {
    const char* file;
    int bits;
    bool alpha; // the oracle decodes an alpha channel
};

// Bitmaps of Pillow, ImageMagick (V5 and BMP3 headers) and netpbm, and top-down ones, against Pillow's pixels.
TEST_F(BitmapFile, ReadsFilesOfOtherToolsWithTheirPixels) {
    // Each case gives a file, the depth it must load with and whether the dump's alpha is
    // compared. The ours-* files are the writer's output checked byte for byte further down.
    const BmpCase cases[] = {
        {"pillow-1bit.bmp", 1, false},     {"pillow-8bit.bmp", 8, false},     {"pillow-8bit-grey.bmp", 8, false},
        {"pillow-24bit.bmp", 24, false},   {"pillow-32bit.bmp", 32, false},   {"imagick-v5-32bit.bmp", 32, true},
        {"imagick-v5-24bit.bmp", 24, false}, {"imagick-v5-8bit.bmp", 8, false}, {"imagick-bmp3-24bit.bmp", 24, false},
        {"imagick-bmp3-4bit.bmp", 4, false}, {"imagick-bmp3-8bit.bmp", 8, false}, {"netpbm-1bit.bmp", 1, false},
        {"netpbm-4bit.bmp", 4, false},     {"netpbm-8bit.bmp", 8, false},     {"netpbm-24bit.bmp", 24, false},
        {"topdown-8bit.bmp", 8, false},    {"topdown-32bit.bmp", 32, false},
        // Written by us (WrittenFilesAreTheOnesOtherToolsDecoded), decoded by Pillow.
        {"ours-1bit.bmp", 1, false},       {"ours-4bit.bmp", 4, false},       {"ours-8bit-short-table.bmp", 8, false},
        {"ours-topdown-8bit.bmp", 8, false}, {"ours-v5-24bit.bmp", 24, false}, {"ours-32bit.bmp", 32, false},
    };
    for (const BmpCase& c : cases) {
        SCOPED_TRACE(c.file);
        ListGuard g;
        CImageIoResult r;
        ASSERT_TRUE(ReadBitmapFile(Fixture(c.file), &g.list, &r)) << r.m_message;
        ASSERT_EQ(g.list.size(), 1u);
        const CImageFormat& f = *g.list[0];
        // Every file must load as one format with no mask, stored bottom-up, with the full palette
        // size for its depth, even where the file's table is shorter.
        EXPECT_EQ(f.m_bitCount, c.bits);
        EXPECT_EQ(f.m_mask, nullptr);
        EXPECT_GT(f.m_header->biHeight, 0); // every depth comes out bottom-up
        EXPECT_EQ(f.m_colorCount, GetPaletteColorsForBits(c.bits));
        const std::vector<uint8_t> expected = ReadBytes(Fixture(std::string("expected/") + c.file + ".rgba"));
        const std::vector<Rgba> got = DecodeToRgba(f);
        // The dump holds four bytes per pixel (r, g, b, a), so its size is four times the pixel
        // count.
        ASSERT_EQ(expected.size(), got.size() * 4);
        int wrong = 0;
        for (size_t p = 0; p < got.size(); ++p) {
            const uint8_t* e = &expected[p * 4];
            bool same = got[p].r == e[0] && got[p].g == e[1] && got[p].b == e[2];
            // With alpha compared, a pixel that is transparent in both passes whatever its colour;
            // any other pixel needs both its colour and its alpha to match.
            if (c.alpha)
                same = same || (e[3] == 0 && got[p].a == 0);
            if (c.alpha)
                same = same && got[p].a == e[3];
            wrong += same ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0);
    }
    // None of these files may raise the transparency question.
    EXPECT_EQ(g_prompts, 0);
}

// 3 x 2, 32 bits, BI_BITFIELDS behind a 40-byte header: three masks, then the pixels.
std::vector<uint8_t> Bitfields32(uint32_t r, uint32_t g, uint32_t b) {
    // The file is laid out as a 14-byte file header, a 40-byte info header, 12 bytes of masks at
    // 54 and six 4-byte pixels at 66, which is also the offset field's value. Pixel i is
    // 0x11223344 + 0x01010101 * i, stored little-endian.
    std::vector<uint8_t> f(14 + 40 + 12 + 3 * 2 * 4);
    f[0] = 'B';
    f[1] = 'M';
    PutU32(&f[2], static_cast<uint32_t>(f.size()));
    PutU32(&f[10], 14 + 40 + 12);
    PutU32(&f[14], 40);
    PutU32(&f[18], 3);
    PutU32(&f[22], 2);
    PutU16(&f[26], 1);
    PutU16(&f[28], 32);
    PutU32(&f[30], BI_BITFIELDS);
    PutU32(&f[54], r);
    PutU32(&f[58], g);
    PutU32(&f[62], b);
    for (int i = 0; i < 6; ++i)
        PutU32(&f[66 + 4 * i], 0x11223344u + 0x01010101u * i);
    return f;
}

TEST_F(BitmapFile, BitfieldsWithThreeMasksAreReadOpaqueInPlainOrder) {
    const std::string path = TestTempPath("bitfields.bmp");
    // These masks take red from byte 1, green from byte 2 and blue from byte 3 of each stored
    // pixel, which is not the usual byte order.
    WriteBytes(path, Bitfields32(0x0000FF00, 0x00FF0000, 0xFF000000)); 
    ListGuard g;
    CImageIoResult r;
    ASSERT_TRUE(ReadBitmapFile(path, &g.list, &r)) << r.m_message;
    const CImageFormat* f = g.list[0];
    // The reader converts bit fields into a plain BI_RGB format.
    EXPECT_EQ(f->m_header->biCompression, static_cast<DWORD>(BI_RGB));
    // Bottom row first in the file: its first pixel is 0x11223344: red = byte 1, green = byte 2, blue = byte 3.
    EXPECT_EQ(GetPixel32(f, 0, 1), 0xFF332211u);
    // Pixel 5 is 0x16273849, stored as bytes 49 38 27 16. Red is byte 1 (0x38), green byte 2
    // (0x27) and blue byte 3 (0x16), with alpha forced opaque, giving 0xFF382716.
    EXPECT_EQ(GetPixel32(f, 2, 0), 0xFF382716u); // last pixel of the top row, 0x16273849

}

// Files of the BMP suite against the plain file of the same picture: a green mask of 0x00000FF0, and rows
// that start where the file header says, 100 bytes after the colour table. Saving writes the picture read.
TEST_F(BitmapFile, ReadsTheSamePictureAsThePlainFile) {
    // Each suite file is read, written and read back. Both the first read and the re-read must
    // match the plain file's colour channels.
    const struct {
        const char* file;
        const char* plain;
    } cases[] = {
        {"bmpsuite-rgb32bf.bmp", "bmpsuite-rgb24.bmp"},
        {"bmpsuite-pal8offs.bmp", "bmpsuite-pal8.bmp"},
    };
    const std::string path = TestTempPath("saved.bmp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ListGuard g, plain, saved;
        CImageIoResult r;
        ASSERT_TRUE(ReadBitmapFile(Fixture(c.file), &g.list, &r)) << r.m_message;
        ASSERT_TRUE(ReadBitmapFile(Fixture(c.plain), &plain.list, &r)) << r.m_message;
        ASSERT_TRUE(WriteBitmapFile(path, &g.list, &r)) << r.m_message;
        ASSERT_TRUE(ReadBitmapFile(path, &saved.list, &r)) << r.m_message;
        const std::vector<Rgba> want = DecodeToRgba(*plain.list[0]);
        for (const ListGuard* read : {&g, &saved}) {
            const std::vector<Rgba> got = DecodeToRgba(*read->list[0]);
            ASSERT_EQ(got.size(), want.size());
            int wrong = 0;
            for (size_t p = 0; p < got.size(); ++p)
                wrong += got[p].r == want[p].r && got[p].g == want[p].g && got[p].b == want[p].b ? 0 : 1;
            EXPECT_EQ(wrong, 0);
        }
    }
    // Without the gap the block is the plain file's packed DIB, and so is what gets saved.
    ListGuard g;
    CImageIoResult r;
    // Reading drops the gap before the rows, so writing reproduces the plain file byte for byte.
    ASSERT_TRUE(ReadBitmapFile(Fixture("bmpsuite-pal8offs.bmp"), &g.list, &r));
    ASSERT_TRUE(WriteBitmapFile(path, &g.list, &r));
    EXPECT_EQ(ReadBytes(path), ReadBytes(Fixture("bmpsuite-pal8.bmp")));
}

TEST_F(BitmapFile, FullyTransparentImagesAskBeforeBecomingOpaque) {
    // Every alpha is 1 and one pixel differs, so the write leaves the colours varied.
    CImageFormat* varied = CreateImageFormat(2, 2, 32, false);
    FillImage(varied, 0x01000000);
    *GetPixelPtr32(varied, 0, 0) = 0x01000001;
    ImageFormatList list{varied};
    CImageIoResult r;
    const std::string path = TestTempPath("clear.bmp");
    ASSERT_TRUE(WriteBitmapFile(path, &list, &r));
    // Varied colours, every alpha 0: the writer would have whitened them, so clear the alphas in the file.
    std::vector<uint8_t> bytes = ReadBytes(path);
    // A 32-bit file with a 40-byte header has no table, so the pixels start at 54 and each pixel's
    // alpha is its fourth byte.
    for (size_t a = 54 + 3; a < bytes.size(); a += 4)
        bytes[a] = 0;
    WriteBytes(path, bytes);
    // A varied, fully transparent file asks exactly once. Answering yes makes the pixels opaque
    // (alpha 0xFF); answering no leaves alpha 0.
    for (bool answer : {false, true}) {
        g_prompts = 0;
        g_answer = answer;
        ListGuard g;
        ASSERT_TRUE(ReadBitmapFile(path, &g.list, &r));
        EXPECT_EQ(g_prompts, 1);
        EXPECT_EQ(GetPixel32(g.list[0], 1, 1) >> 24, answer ? 0xFFu : 0u);
    }
    // All pixels equal: nothing to ask. (The writer turns 0 into 0x00FFFFFF, all alike.)
    FillImage(varied, 0);
    ASSERT_TRUE(WriteBitmapFile(path, &list, &r));
    g_prompts = 0;
    ListGuard g;
    ASSERT_TRUE(ReadBitmapFile(path, &g.list, &r));
    EXPECT_EQ(g_prompts, 0);
    delete varied;
}

// Builds a valid 3 x 2, 8-bit file with compression 0 and biClrUsed 0, so a full 256-entry table
// of 1024 zero bytes, and two rows of 4 bytes (3 pixels plus padding). The offset field points
// just past the table.
std::vector<uint8_t> Tiny8Bit() {
    std::vector<uint8_t> f(14 + 40 + 1024 + 4 * 2);
    f[0] = 'B';
    f[1] = 'M';
    PutU32(&f[2], static_cast<uint32_t>(f.size()));
    PutU32(&f[10], 14 + 40 + 1024);
    PutU32(&f[14], 40);
    PutU32(&f[18], 3);
    PutU32(&f[22], 2);
    PutU16(&f[26], 1);
    PutU16(&f[28], 8);
    return f;
}

// Tiny8Bit with `gap` bytes between its table and its rows and the offset field as given; the bytes after
// the table count up, so each place reads differently.
std::vector<uint8_t> GappedBitmap(uint32_t gap, uint32_t offset) {
    std::vector<uint8_t> f = Tiny8Bit();
    // The gap of zeros goes in right after the table, and the size and offset fields are then
    // rewritten. Everything after the table is overwritten with the low byte of its position, so
    // rows taken from the wrong place fail the memcmp.
    f.insert(f.begin() + 14 + 40 + 1024, gap, 0);
    PutU32(&f[2], static_cast<uint32_t>(f.size()));
    PutU32(&f[10], offset);
    for (size_t i = 14 + 40 + 1024; i < f.size(); ++i)
        f[i] = static_cast<uint8_t>(i);
    return f;
}

// Rows are read from the file header's offset only where it lies past the header and table and leaves
// room for every row; any other offset reads the rows right after the table, as a packed DIB has them.
TEST_F(BitmapFile, RowsStartAtTheOffsetOnlyWhereItCanBeRight) {
    // table is the file position where the rows of a packed layout begin: 14 + 40 + 1024 = 1078.
    const uint32_t table = 14 + 40 + 1024;
    const struct {
        const char* name;
        uint32_t gap, offset;
        bool fromOffset;
    } cases[] = {
        {"rows behind a gap", 8, table + 8, true},
        {"offset 0", 0, 0, false},
        {"offset inside the header", 0, 14 + 20, false},
        {"offset inside the table", 0, table - 4, false},
        {"offset at the table's end", 0, table, false},
        {"gap, offset 0", 8, 0, false},
        {"too little room after the offset", 8, table + 12, false},
        {"offset past the file", 8, 0xFFFFFFF0u, false},
    };
    const std::string path = TestTempPath("gap.bmp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = GappedBitmap(c.gap, c.offset);
        WriteBytes(path, bytes);
        ListGuard g;
        CImageIoResult r;
        ASSERT_TRUE(ReadBitmapFile(path, &g.list, &r)) << r.m_message;
        const CImageFormat* f = g.list[0];
        // Skipped gap bytes are not kept in the block. Example: behind a gap of 8 the file is 1094
        // bytes and the block 1094 - 14 - 8 = 1072, that is, 40 + 1024 + 8.
        const uint32_t rowsAt = c.fromOffset ? c.offset : table;
        EXPECT_EQ(f->m_blockSize, bytes.size() - 14 - (rowsAt - table));
        // Whichever place the rows come from, they sit right after the header and table in the
        // block, and the header and table are kept as the file had them.
        ASSERT_EQ(f->m_colorBits, reinterpret_cast<const BYTE*>(f->m_header) + 40 + 1024);
        EXPECT_EQ(std::memcmp(f->m_colorBits, &bytes[rowsAt], 8), 0);
        EXPECT_EQ(std::memcmp(f->m_header, &bytes[14], 40 + 1024), 0);
    }
    // Bit fields behind a 40-byte header: the rows follow the three masks, here after 4 more bytes.
    std::vector<uint8_t> packed = Bitfields32(0x00FF0000, 0x0000FF00, 0x000000FF);
    std::vector<uint8_t> gapped = packed;
    // Four filler bytes go between the masks and the pixels, with the offset set to 70. The pixels
    // must read the same as in the packed file.
    gapped.insert(gapped.begin() + 66, 4, 0x5A);
    PutU32(&gapped[2], static_cast<uint32_t>(gapped.size()));
    PutU32(&gapped[10], 70);
    ListGuard a, b;
    CImageIoResult r;
    WriteBytes(path, packed);
    ASSERT_TRUE(ReadBitmapFile(path, &a.list, &r)) << r.m_message;
    WriteBytes(path, gapped);
    ASSERT_TRUE(ReadBitmapFile(path, &b.list, &r)) << r.m_message;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(GetPixel32(b.list[0], x, y), GetPixel32(a.list[0], x, y)) << x << "," << y;
}

TEST_F(BitmapFile, MalformedFilesGetTheirCode) {
    // The info-header fields damaged here sit at the standard positions: 14 size, 18 width, 22
    // height, 26 planes, 28 depth, 30 compression, 34 image size and 46 colours used.
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        int code;
    } cases[] = {
        {"truncated file header", [](auto& b) { b.resize(10); }, 8},
        {"truncated info header", [](auto& b) { b.resize(30); }, 8},
        {"truncated rows", [](auto& b) { b.resize(b.size() - 1); PutU32(&b[2], 0); }, 8},
        {"file size beyond the file", [](auto& b) { PutU32(&b[2], static_cast<uint32_t>(b.size() + 1)); }, 8},
        {"not BM", [](auto& b) { b[0] = 'X'; }, 8},
        {"zero width", [](auto& b) { PutU32(&b[18], 0); }, 8},
        {"negative width", [](auto& b) { PutU32(&b[18], static_cast<uint32_t>(-3)); }, 8},
        {"zero height", [](auto& b) { PutU32(&b[22], 0); }, 8},
        {"overflowing product", [](auto& b) { PutU32(&b[18], 0x7FFFFFFF); PutU32(&b[22], 0x7FFFFFFF); }, 8},
        {"colours used 0xFFFFFFFF", [](auto& b) { PutU32(&b[46], 0xFFFFFFFF); }, 8},
        {"image size far beyond the data", [](auto& b) { PutU32(&b[34], 0x7FFFFFFF); }, 0},
        {"header size beyond the file", [](auto& b) { PutU32(&b[14], 0x10000); }, 8},
        {"core header", [](auto& b) { PutU32(&b[14], 12); }, 8},
        {"bad planes", [](auto& b) { PutU16(&b[26], 3); }, 8},
        {"bad depth", [](auto& b) { PutU16(&b[28], 7); }, 8},
        {"16 bits", [](auto& b) { PutU16(&b[28], 16); }, 13},
        {"RLE8", [](auto& b) { PutU32(&b[30], BI_RLE8); }, 14},
        {"bit fields at 8 bits", [](auto& b) { PutU32(&b[30], BI_BITFIELDS); }, 14},
    };
    const std::string path = TestTempPath("bad.bmp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = Tiny8Bit();
        c.damage(bytes);
        WriteBytes(path, bytes);
        ListGuard g;
        CImageIoResult r;
        // Code 0 means success with one format; any other code means failure with an empty list.
        // Code 8 also carries the corrupted-file message.
        EXPECT_EQ(ReadBitmapFile(path, &g.list, &r), c.code == 0);
        EXPECT_EQ(r.m_code, c.code);
        EXPECT_EQ(g.list.size(), c.code == 0 ? 1u : 0u);
        if (c.code == 8) {
            EXPECT_EQ(r.m_message, "The bitmap file " + path + " is corrupted or has an unsupported format!");
        }
    }
    ListGuard g;
    CImageIoResult r;
    // The OS/2-style fixture is refused as corrupted, and the run-length fixture gets code 14 with
    // the compressed-images message.
    EXPECT_FALSE(ReadBitmapFile(Fixture("netpbm-os2.bmp"), &g.list, &r));
    EXPECT_EQ(r.m_code, 8);
    EXPECT_FALSE(ReadBitmapFile(Fixture("imagick-bmp3-8bit-rle.bmp"), &g.list, &r));
    EXPECT_EQ(r.m_code, 14);
    EXPECT_EQ(r.m_message, "Current version of Lumadrel does not support compressed images!");
    // Bit fields behind a 40-byte header without room for their masks.
    std::vector<uint8_t> shortMasks = Bitfields32(0xFF, 0xFF00, 0xFF0000);
    // Cutting the file at 14 + 40 + 8 leaves 8 of the 12 mask bytes, so the file is refused as
    // corrupted.
    shortMasks.resize(14 + 40 + 8);
    PutU32(&shortMasks[2], static_cast<uint32_t>(shortMasks.size()));
    WriteBytes(path, shortMasks);
    EXPECT_FALSE(ReadBitmapFile(path, &g.list, &r));
    EXPECT_EQ(r.m_code, 8);
}

TEST_F(BitmapFile, WriterGivesTheTruePixelOffset) {
    // The offset is the file header, plus the info header as written (124 bytes for the V5
    // header), plus the table: 1024 bytes at 8 bits, none at 24, 16 entries of 4 at 4 bits. A
    // re-read must give back the same block bytes.
    const struct {
        const char* file;
        uint32_t offset;
    } cases[] = {
        {"pillow-8bit.bmp", 14 + 40 + 1024},
        {"pillow-24bit.bmp", 14 + 40},
        {"imagick-v5-24bit.bmp", 14 + 124},
        {"imagick-bmp3-4bit.bmp", 14 + 40 + 64},
    };
    const std::string path = TestTempPath("offset.bmp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ListGuard g;
        CImageIoResult r;
        ASSERT_TRUE(ReadBitmapFile(Fixture(c.file), &g.list, &r));
        ASSERT_TRUE(WriteBitmapFile(path, &g.list, &r)) << r.m_message;
        const std::vector<uint8_t> bytes = ReadBytes(path);
        EXPECT_EQ(GetU32(&bytes[10]), c.offset);
        EXPECT_EQ(GetU32(&bytes[2]), bytes.size());
        ListGuard back;
        ASSERT_TRUE(ReadBitmapFile(path, &back.list, &r));
        EXPECT_EQ(DecodeToRgba(*back.list[0]).size(), DecodeToRgba(*g.list[0]).size());
        EXPECT_EQ(std::memcmp(back.list[0]->m_header, g.list[0]->m_header, g.list[0]->m_blockSize), 0);
    }
    // A file with a short colour table: the offset follows the table it really has.
    std::vector<uint8_t> small = Tiny8Bit();
    // Here the file keeps 16 table entries and its two rows. The reader reports 256 colours, yet
    // the written offset follows the 16 entries: 14 + 40 + 64.
    PutU32(&small[46], 16);
    small.resize(14 + 40 + 64 + 8);
    PutU32(&small[2], static_cast<uint32_t>(small.size()));
    WriteBytes(path, small);
    ListGuard g;
    CImageIoResult r;
    ASSERT_TRUE(ReadBitmapFile(path, &g.list, &r)) << r.m_message;
    EXPECT_EQ(g.list[0]->m_colorCount, 256);
    ASSERT_TRUE(WriteBitmapFile(path, &g.list, &r));
    EXPECT_EQ(GetU32(&ReadBytes(path)[10]), 14u + 40 + 64);
}

// Our writer's files of other tools' bitmaps and of one with a short colour table are the fixtures ours-*,
// which make-fixtures.sh has Pillow decode; the first test reads those against what Pillow saw.
TEST_F(BitmapFile, WrittenFilesAreTheOnesOtherToolsDecoded) {
    // 3 x 2, 8 bits, a table of 5 colours: the pixels start right after it.
    std::vector<uint8_t> shortTable(14 + 40 + 5 * 4 + 2 * 4);
    shortTable[0] = 'B';
    shortTable[1] = 'M';
    PutU32(&shortTable[2], static_cast<uint32_t>(shortTable.size()));
    PutU32(&shortTable[10], 14 + 40 + 5 * 4);
    PutU32(&shortTable[14], 40);
    PutU32(&shortTable[18], 3);
    PutU32(&shortTable[22], 2);
    PutU16(&shortTable[26], 1);
    PutU16(&shortTable[28], 8);
    PutU32(&shortTable[46], 5);
    for (int i = 0; i < 5; ++i)
        PutU32(&shortTable[54 + 4 * i], 0x00331100u * static_cast<uint32_t>(i + 1) + 0x40);
    const uint8_t indexes[] = {4, 3, 2, 0, 1, 2, 3, 0};
    std::memcpy(&shortTable[74], indexes, sizeof indexes);
    const std::string shortPath = TestTempPath("short-table.bmp");
    WriteBytes(shortPath, shortTable);

    const struct {
        std::string source;
        const char* written;
    } cases[] = {
        {Fixture("netpbm-1bit.bmp"), "ours-1bit.bmp"},
        {Fixture("imagick-bmp3-4bit.bmp"), "ours-4bit.bmp"},
        {shortPath, "ours-8bit-short-table.bmp"},
        {Fixture("topdown-8bit.bmp"), "ours-topdown-8bit.bmp"},
        {Fixture("imagick-v5-24bit.bmp"), "ours-v5-24bit.bmp"},
        {Fixture("imagick-v5-32bit.bmp"), "ours-32bit.bmp"},
    };
    const std::string path = TestTempPath("ours.bmp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        ListGuard g;
        CImageIoResult r;
        ASSERT_TRUE(ReadBitmapFile(c.source, &g.list, &r)) << r.m_message;
        ASSERT_TRUE(WriteBitmapFile(path, &g.list, &r)) << r.m_message;
        // The written bytes must equal the fixture exactly. With LUM_FIXTURE_OUT set, they are
        // also saved there to renew it.
        EXPECT_EQ(KeepWrittenFile(path, c.written), ReadBytes(Fixture(c.written)));
    }
}

TEST_F(BitmapFile, WriterKeepsTheCallersPixelsAndOnlyTheFirstFormat) {
    // The second format must not reach the file. Pixel (0, 0) stays 0 in memory but is written as
    // 0x00FFFFFF, while (1, 0) is written as is; both sit at 54 and 58 because a 32-bit file has
    // no table.
    CImageFormat* a = CreateImageFormat(2, 1, 32, false);
    CImageFormat* b = CreateImageFormat(5, 5, 24, false);
    *GetPixelPtr32(a, 1, 0) = 0xFF0000FF;
    ImageFormatList list{a, b};
    const std::string path = TestTempPath("first.bmp");
    CImageIoResult r;
    ASSERT_TRUE(WriteBitmapFile(path, &list, &r));
    EXPECT_EQ(r.m_message, "The file has been saved successfully!");
    EXPECT_EQ(GetPixel32(a, 0, 0), 0u);
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 14u + a->m_blockSize);
    EXPECT_EQ(GetU32(&bytes[54]), 0x00FFFFFFu);
    EXPECT_EQ(GetU32(&bytes[58]), 0xFF0000FFu);
    delete a;
    delete b;

    // An empty list fails with code 1 and leaves the existing file's bytes in place.
    ImageFormatList empty;
    WriteBytes(path, {1, 2, 3});
    EXPECT_FALSE(WriteBitmapFile(path, &empty, &r));
    EXPECT_EQ(r.m_code, 1);
    EXPECT_EQ(r.m_message, "A memory error occurred when saving the file " + path + "!");
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{1, 2, 3}));
}

// Saving over a file keeps its attributes and works while a reader that shares writing and deletion holds it
// open; a holder that forbids writing gets the sharing message and the file stays as it was. No scratch
// file is left beside it either way.
TEST_F(BitmapFile, SaveOverAFileKeepsItsAttributesAndRespectsItsHolders) {
    const std::string folder = TestTempPath("safe-save");
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string path = folder + "\\held.bmp";
    CImageFormat* f = CreateImageFormat(3, 2, 24, false);
    ASSERT_NE(f, nullptr);
    ImageFormatList list{f};
    const std::vector<uint8_t> old = {1, 2, 3};
    const struct {
        const char* name;
        DWORD attributes; // set on the old file
        DWORD holderShare; // a reader's share mode; ~0u: nobody holds it
        int code;
    } cases[] = {
        {"hidden", FILE_ATTRIBUTE_HIDDEN, ~0u, 0},
        {"held, sharing all", FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0},
        {"held, sharing reads", FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Attributes are reset before the old bytes are rewritten, because an earlier round leaves
        // the file hidden.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        WriteBytes(path, old);
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), c.attributes));
        HANDLE holder = INVALID_HANDLE_VALUE;
        if (c.holderShare != ~0u) {
            // The holder opens the file for reading with the case's share mode and stays open
            // during the write.
            holder = CreateFileA(path.c_str(), GENERIC_READ, c.holderShare, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        }
        CImageIoResult r;
        EXPECT_EQ(c.code == 0, WriteBitmapFile(path, &list, &r)) << r.m_message;
        EXPECT_EQ(c.code, r.m_code);
        if (holder != INVALID_HANDLE_VALUE)
            CloseHandle(holder);
        const std::vector<uint8_t> bytes = ReadBytes(path);
        // A successful save leaves the new file, 14 bytes plus the block, with the old hidden
        // attribute kept. A refused one leaves the old three bytes.
        if (c.code == 0) {
            EXPECT_EQ(14u + f->m_blockSize, bytes.size());
            EXPECT_EQ(c.attributes & FILE_ATTRIBUTE_HIDDEN, GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_HIDDEN);
        } else {
            EXPECT_EQ(old, bytes);
        }
        WIN32_FIND_DATAA found;
        // Any file matching *.~* in the folder counts as a leftover scratch file; none may remain
        // after either outcome.
        HANDLE find = FindFirstFileA((folder + "\\*.~*").c_str(), &found);
        EXPECT_EQ(INVALID_HANDLE_VALUE, find) << found.cFileName;
        if (find != INVALID_HANDLE_VALUE)
            FindClose(find);
    }
    // The attribute is cleared before deleting the file, since a round may have left it hidden.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
    delete f;
}

} // namespace
