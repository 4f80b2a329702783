// The BMP decoder: the BMP suite against Pillow's reading of it, hand-made headers and pixel data, and
// hostile files, with every block counted and guarded.
#include "codec/BmpDecoder.h"
#include "codec/CodecStream.h"

#include "tests/codec/CodecAllocHook.h"
#include "tests/codec/CodecTestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using codec_test::Bytes;
using codec_test::MemoryStream;

// Little-endian, low byte first: 0x1234 is pushed as 34 12.
void Put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// Four bytes, low byte first: 2835 (0x0B13) becomes 13 0B 00 00.
void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A bitmap put together field by field.
struct BmpSpec {
    // False leaves out the 14-byte file header, so the bytes start at the info header as in a
    // packed DIB.
    bool fileHeader = true;
    // 12 selects the short layout with 16-bit width and height; any other size writes the 40-byte
    // field set, then pads it with zeros or cuts it to this size.
    uint32_t headerSize = 40;
    int32_t width = 1;
    int32_t height = 1;
    uint16_t planes = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    uint32_t colorsUsed = 0;
    Bytes table;  // colour table or masks, as they stand in the file
    Bytes pixels;
    // A value of 0 or more makes BuildBmp put the pixels at exactly this offset and write it into
    // the file header.
    int64_t pixelOffset = -1; // -1: right after the table
};

// Lays out the file header (when asked), the info header, the table and the pixels in that order;
// nothing is checked, so any field can carry a hostile value.
Bytes BuildBmp(const BmpSpec& s)
{
    Bytes info;
    if (s.headerSize == 12) {
        Put32(info, 12);
        Put16(info, static_cast<uint32_t>(s.width));
        Put16(info, static_cast<uint32_t>(s.height));
        Put16(info, s.planes);
        Put16(info, s.bits);
    } else {
        Put32(info, s.headerSize);
        Put32(info, static_cast<uint32_t>(s.width));
        Put32(info, static_cast<uint32_t>(s.height));
        Put16(info, s.planes);
        Put16(info, s.bits);
        Put32(info, s.compression);
        Put32(info, s.sizeImage);
        Put32(info, 2835); // x pixels per metre: 72 DPI
        Put32(info, 3780); // y pixels per metre: 96 DPI
        Put32(info, s.colorsUsed);
        Put32(info, 0);    // colours important
        // A size of 20 keeps the fields through compression and drops the rest; 64 or 124 leaves
        // zeros after the colours-important field.
        info.resize(s.headerSize, 0);
    }
    Bytes out;
    const uint32_t headerBytes = s.fileHeader ? 14 : 0;
    // By default the pixels follow the table: with a file header, a 40-byte header and a 256-entry
    // table that is 14 + 40 + 1024 = 1078.
    const uint32_t offset = s.pixelOffset >= 0 ? static_cast<uint32_t>(s.pixelOffset)
                                               : static_cast<uint32_t>(headerBytes + info.size() + s.table.size());
    if (s.fileHeader) {
        out.push_back('B');
        out.push_back('M');
        // The file size field is the pixel offset plus the pixel bytes.
        Put32(out, static_cast<uint32_t>(offset + s.pixels.size()));
        Put32(out, 0);
        Put32(out, offset);
    }
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), s.table.begin(), s.table.end());
    // Resizes to exactly the offset, so the pixels start there.
    if (s.pixelOffset >= 0)
        out.resize(offset, 0);
    out.insert(out.end(), s.pixels.begin(), s.pixels.end());
    return out;
}

// A grey ramp of n 4-byte entries: entry i is (i, i, i).
Bytes GreyTable(uint32_t n, uint32_t entrySize = 4)
{
    // n greater than 256 wraps, because each entry value is cut to a byte; with entrySize 3 the
    // entries have no fourth byte.
    Bytes t;
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t c = 0; c < entrySize; ++c)
            t.push_back(c < 3 ? static_cast<uint8_t>(i) : 0);
    return t;
}

struct Decoded {
    // Owning the codec lets a test end a Decoded in an inner scope and then check that its blocks
    // were all freed.
    std::unique_ptr<CBmpCodec> image;
    bool ok = false;
};

// With `arm` the allocation hook counts the decode alone.
Decoded DecodeBytes(const Bytes& bytes, int32_t escape = 0, bool arm = false)
{
    Decoded d;
    d.image.reset(new CBmpCodec());
    d.image->SetEscape(escape);
    // The stream and codec are made before the hook is armed, so the copy of the bytes and the
    // codec object do not count towards the decode's allocations or largest request.
    MemoryStream stream(bytes);
    if (arm)
        alloc_hook::Arm();
    d.ok = d.image->Decode(&stream);
    // Called whether or not the hook was armed; it only clears the failing allocation, so the
    // counters keep running until the next Arm.
    alloc_hook::Disarm();
    return d;
}

// Palette indices of a palette image, rows from the bottom, as text.
std::string IndexRows(const CCodecImage& image)
{
    std::string out;
    // Row y = 0 comes first with commas between indices: a 3 x 2 image gives
    // "10,11,12\n20,21,22\n".
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        for (int32_t x = 0; x < image.GetWidth(); ++x)
            out += std::to_string(image.GetPixelPaletteIndex(x, y)) + (x + 1 < image.GetWidth() ? "," : "");
        out += "\n";
    }
    return out;
}

// Colours as hex rrggbb, rows from the bottom.
std::string ColourRows(const CCodecImage& image)
{
    std::string out;
    char text[16];
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        for (int32_t x = 0; x < image.GetWidth(); ++x) {
            const RGBQUAD q = image.GetPixelRgba(x, y, true);
            // Each pixel ends with a space, so a one-pixel row reads "f8f8f8 \n".
            std::snprintf(text, sizeof(text), "%02x%02x%02x ", q.rgbRed, q.rgbGreen, q.rgbBlue);
            out += text;
        }
        out += "\n";
    }
    return out;
}

// FNV-1a 64 of the pixels as the editor receives them (blue, green, red, alpha 255, bottom row first),
// with the colour bytes masked; tests/data/codec/make_bmp_expected.py hashes Pillow's pixels the same way.
uint64_t PixelHash(const CCodecImage& image, uint8_t maskBlue, uint8_t maskGreen, uint8_t maskRed)
{
    uint64_t h = 0xCBF29CE484222325ull;
    auto add = [&h](uint8_t byte) {
        h ^= byte;
        h *= 0x100000001B3ull;
    };
    // Alpha is hashed as a fixed 255, so only the colours the decoder yields are compared; a mask
    // of 0xF8 keeps only the top five bits of that colour.
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        for (int32_t x = 0; x < image.GetWidth(); ++x) {
            const RGBQUAD q = image.GetPixelRgba(x, y, false);
            add(q.rgbBlue & maskBlue);
            add(q.rgbGreen & maskGreen);
            add(q.rgbRed & maskRed);
            add(255);
        }
    }
    return h;
}

std::string BmpPath(const std::string& name)
{
    return codec_test::DataPath("codec/bmp/" + name);
}

// Decodes a fixture file; with failAt >= 0 the allocation hook is armed for the decode alone.
Decoded DecodeFixture(const std::string& name, long failAt = -2)
{
    // failAt -2 leaves the hook alone; -1 arms it only to count, so largest and allocations cover
    // this decode; a positive value makes that allocation fail.
    Decoded d;
    d.image.reset(new CBmpCodec());
    FILE* f = std::fopen(BmpPath(name).c_str(), "rb");
    // A missing fixture is reported as a failure and returned with ok false and the image still
    // set, so callers may read its error text.
    if (!f) {
        ADD_FAILURE() << "missing fixture " << name;
        return d;
    }
    {
        CFileImageStream stream(f);
        if (failAt != -2)
            alloc_hook::Arm(failAt);
        d.ok = d.image->Decode(&stream);
        alloc_hook::Disarm();
    }
    std::fclose(f);
    return d;
}

struct Expected {
    int32_t width;
    int32_t height;
    // Same order as PixelHash's mask arguments.
    uint8_t mask[3]; // blue, green, red
    uint64_t hash;
};

std::map<std::string, Expected> LoadExpected()
{
    // A missing file gives an empty map; the suite test's size check turns that into a failure.
    std::map<std::string, Expected> out;
    std::ifstream in(BmpPath("expected.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, mask, hash;
        Expected e{};
        // Lines whose fields do not parse are skipped.
        if (!(fields >> name >> e.width >> e.height >> mask >> hash))
            continue;
        // The mask text is six hex digits with blue first: "F8FCF8" gives blue F8, green FC and
        // red F8.
        const unsigned long masks = std::stoul(mask, nullptr, 16);
        e.mask[0] = static_cast<uint8_t>(masks >> 16);
        e.mask[1] = static_cast<uint8_t>(masks >> 8);
        e.mask[2] = static_cast<uint8_t>(masks);
        e.hash = std::stoull(hash, nullptr, 16);
        out[name] = e;
    }
    return out;
}

class BmpDecoderTest : public ::testing::Test {
protected:
    // Blocks already live before the test, such as those of the test framework, are taken off so
    // LiveBlocks shows the test's own net change.
    void SetUp() override { m_liveAtStart = alloc_hook::GetState().live; }
    void TearDown() override
    {
        // Arm never resets corruptions, so this covers every block freed in the program so far.
        EXPECT_EQ(alloc_hook::GetState().corruptions, 0) << "a block was written past its end";
    }
    long LiveBlocks() const { return alloc_hook::GetState().live - m_liveAtStart; }

    long m_liveAtStart = 0;
};

// ---- the BMP suite against Pillow

// Pillow's reading of each fixture, or of the suite's reference picture where Pillow's reader is off
// (tests/data/codec/make_bmp_expected.py).
TEST_F(BmpDecoderTest, SuiteFilesDecodeAsPillowReadsThem)
{
    const std::map<std::string, Expected> expected = LoadExpected();
    // Guards against a missing or short expectations file passing with no cases checked.
    ASSERT_GE(expected.size(), 20u) << "tests/data/codec/bmp/expected.txt missing or short";
    for (const auto& entry : expected) {
        SCOPED_TRACE(entry.first);
        Decoded d = DecodeFixture(entry.first);
        ASSERT_TRUE(d.ok) << d.image->GetLastErrorText();
        EXPECT_EQ(d.image->GetWidth(), entry.second.width);
        EXPECT_EQ(d.image->GetHeight(), entry.second.height);
        // On a mismatch the first 200 characters of the decoded colours are shown.
        EXPECT_EQ(PixelHash(*d.image, entry.second.mask[0], entry.second.mask[1], entry.second.mask[2]),
                  entry.second.hash)
            << ColourRows(*d.image).substr(0, 200);
    }
}

TEST_F(BmpDecoderTest, BrokenColourCountsStillGiveThePicture)
{
    // Pillow refuses these; they are the suite's 8-bit picture with a colour count of 305402420 and 300.
    const Expected pal8 = LoadExpected().at("g-pal8.bmp");
    for (const char* name : {"b-badpalettesize.bmp", "q-pal8oversizepal.bmp"}) {
        SCOPED_TRACE(name);
        Decoded d = DecodeFixture(name, -1);
        // Read right after the armed decode, so it is the largest single request of that decode.
        const size_t largest = alloc_hook::GetState().largest;
        ASSERT_TRUE(d.ok) << d.image->GetLastErrorText();
        EXPECT_EQ(PixelHash(*d.image, 0xFF, 0xFF, 0xFF), pal8.hash);
        // 40 + 1024 + 8192 covers a 40-byte header, 256 four-byte entries and 64 rows of 128 bytes
        // for 127 8-bit pixels padded to four bytes, far below any buffer sized by the claimed
        // colour count.
        EXPECT_LE(largest, 40u + 1024 + 8192) << "no buffer is sized by the file's colour count";
    }
}

TEST_F(BmpDecoderTest, RefusedFiles)
{
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        {"g-pal8v5.bmp", "Error reading BMP info"},       // long header with a colour count
        {"b-badheadersize.bmp", "Error reading BMP info"}, // header size 66
        {"b-badwidth.bmp", "Error reading BMP info"},      // width -127
        {"b-reallybig.bmp", "Can't allocate memory"},      // 3000000 x 2000000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Decoded lives in an inner scope so the codec is destroyed before the live count is
        // compared.
        const long live = LiveBlocks();
        {
            Decoded d = DecodeFixture(c.name);
            EXPECT_FALSE(d.ok);
            EXPECT_STREQ(d.image->GetLastErrorText(), c.message);
        }
        EXPECT_EQ(LiveBlocks(), live);
    }
}

TEST_F(BmpDecoderTest, HostileFilesEndQuicklyWithinTheirBlocks)
{
    // Every suite file that is not plainly good: decoded or refused, in bounded time and memory, with every
    // write inside its block and every block freed.
    const char* names[] = {
        "b-badbitcount.bmp", "b-badbitssize.bmp", "b-badheadersize.bmp", "b-badpalettesize.bmp", "b-badrle.bmp",
        "b-badrle4.bmp",     "b-badrle4bis.bmp",  "b-badrle4ter.bmp",    "b-badrlebis.bmp",      "b-badrleter.bmp",
        "b-badwidth.bmp",    "b-pal8badindex.bmp", "b-reallybig.bmp",    "b-rletopdown.bmp",     "b-shortfile.bmp",
        "q-pal2.bmp",        "q-pal4rlecut.bmp",  "q-pal8rlecut.bmp",    "q-pal8oversizepal.bmp", "q-rgb24largepal.bmp",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const long live = LiveBlocks();
        const auto start = std::chrono::steady_clock::now();
        {
            // Armed only to count, so largest reflects this decode alone; a refused file is as
            // good as a decoded one here.
            Decoded d = DecodeFixture(name, -1);
            if (d.ok) {
                EXPECT_EQ(d.image->GetWidth(), 127);
                EXPECT_EQ(d.image->GetHeight(), 64);
            }
        }
        // largest is not reset by Disarm, so after the codec is destroyed it still holds this
        // decode's largest request.
        EXPECT_LE(alloc_hook::GetState().largest, 64u * 1024) << "the pictures are 127 x 64";
        EXPECT_EQ(LiveBlocks(), live);
        // Each file must finish within five seconds, which catches decoders that loop over huge
        // claimed sizes.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

TEST_F(BmpDecoderTest, UnreadPixelsAreBlack)
{
    // A 2-bit file: four colours are read and no pixel data (the image is 4-bit); a cut RLE file keeps
    // cleared pixels after the cut; a file cut short in its pixels likewise.
    Decoded pal2 = DecodeFixture("q-pal2.bmp");
    ASSERT_TRUE(pal2.ok);
    // The 2-bit file comes out as a 4-bit image: four palette entries are filled, and entry 4
    // stays black.
    EXPECT_EQ(pal2.image->GetBitCount(), 4u);
    EXPECT_NE(pal2.image->GetPaletteEntry(3).rgbRed + pal2.image->GetPaletteEntry(3).rgbGreen, 0);
    EXPECT_EQ(pal2.image->GetPaletteEntry(4).rgbRed, 0);
    // Every index is 0 because the file holds no pixel data that is read.
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 127; ++x)
            ASSERT_EQ(pal2.image->GetPixelPaletteIndex(x, y), 0);

    Decoded shortFile = DecodeFixture("b-shortfile.bmp");
    ASSERT_TRUE(shortFile.ok);
    EXPECT_EQ(shortFile.image->GetPixelPaletteIndex(126, 63), 0);
    // Byte 15 of the top row lies past the cut, so it keeps its cleared value; the fill byte 0xCD
    // would show here if it were never cleared.
    EXPECT_EQ(shortFile.image->GetRowBits(63)[15], 0);
}

// ---- hand-made files

TEST_F(BmpDecoderTest, PackedDibWithoutFileHeader)
{
    BmpSpec s;
    // No file header, so the decoder must find the pixels right after the 256-entry table.
    s.fileHeader = false;
    s.width = 3;
    s.height = 2;
    s.bits = 8;
    s.table = GreyTable(256);
    // Rows of three 8-bit pixels padded to four bytes.
    s.pixels = {10, 11, 12, 0, 20, 21, 22, 0};
    Decoded d = DecodeBytes(BuildBmp(s));
    ASSERT_TRUE(d.ok) << d.image->GetLastErrorText();
    EXPECT_EQ(IndexRows(*d.image), "10,11,12\n20,21,22\n");
    // The format id, and the DPI from BuildBmp's fixed 2835 and 3780 pixels per metre, are checked
    // on this packed DIB.
    EXPECT_EQ(d.image->GetFormatId(), 1u);
    EXPECT_EQ(d.image->GetHorizontalDpi(), 72);
    EXPECT_EQ(d.image->GetVerticalDpi(), 96);
    EXPECT_EQ(d.image->GetPaletteEntry(200).rgbReserved, 0);
}

TEST_F(BmpDecoderTest, ColourTableFourthBytesAreCleared)
{
    BmpSpec s;
    s.width = 2;
    s.bits = 1;
    // The fourth bytes 0x80 and 0xFF must not turn into palette alpha.
    s.table = {1, 2, 3, 0x80, 4, 5, 6, 0xFF}; // blue, green, red, fourth
    // 0x40 is bits 01 for two 1-bit pixels: pixel 0 takes entry 0 and pixel 1 takes entry 1, whose
    // red is 6.
    s.pixels = {0x40, 0, 0, 0};
    Decoded d = DecodeBytes(BuildBmp(s));
    ASSERT_TRUE(d.ok);
    EXPECT_FALSE(d.image->HasPaletteAlpha());
    EXPECT_FALSE(d.image->IsPaletteAlphaEnabled());
    EXPECT_EQ(d.image->GetPixelRgba(1, 0, true).rgbRed, 6);
}

TEST_F(BmpDecoderTest, OldStyleHeaderSpreadsThreeByteEntries)
{
    BmpSpec s;
    // The 12-byte header makes the table three bytes an entry, which the decoder spreads into
    // four-byte entries with a cleared fourth byte.
    s.headerSize = 12;
    s.width = 2;
    s.height = 2;
    s.bits = 4;
    for (uint8_t i = 0; i < 16; ++i) {
        s.table.push_back(static_cast<uint8_t>(i));       // blue
        s.table.push_back(static_cast<uint8_t>(i + 100)); // green
        s.table.push_back(static_cast<uint8_t>(i + 200)); // red
    }
    // 0x12 gives pixels 1 and 2 in the bottom row; 0xF0 gives 15 and 0 in the top row; each row is
    // padded to four bytes.
    s.pixels = {0x12, 0, 0, 0, 0xF0, 0, 0, 0};
    Decoded d = DecodeBytes(BuildBmp(s));
    ASSERT_TRUE(d.ok) << d.image->GetLastErrorText();
    EXPECT_EQ(IndexRows(*d.image), "1,2\n15,0\n");
    const RGBQUAD e = d.image->GetPaletteEntry(15);
    EXPECT_EQ(e.rgbBlue, 15);
    EXPECT_EQ(e.rgbGreen, 115);
    EXPECT_EQ(e.rgbRed, 215);
    EXPECT_EQ(e.rgbReserved, 0);
}

TEST_F(BmpDecoderTest, SixteenBitMasks)
{
    struct Case {
        const char* name;
        uint32_t compression;
        Bytes masks;
        uint16_t word;
        const char* colour;
    } cases[] = {
        {"5-5-5 default, white", 0, {}, 0x7FFF, "f8f8f8 "},
        {"5-5-5 default, red", 0, {}, 0x7C00, "f80000 "},
        {"5-6-5, green", 3, {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}, 0x07E0, "00fc00 "},
        {"5-6-5, blue", 3, {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}, 0x001F, "0000f8 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpSpec s;
        s.bits = 16;
        s.compression = c.compression;
        s.table = c.masks;
        // The 16-bit word is written low byte first and padded to a four-byte row.
        s.pixels = {static_cast<uint8_t>(c.word), static_cast<uint8_t>(c.word >> 8), 0, 0};
        Decoded d = DecodeBytes(BuildBmp(s));
        ASSERT_TRUE(d.ok) << d.image->GetLastErrorText();
        // 16-bit data comes out as a 24-bit image.
        EXPECT_EQ(d.image->GetBitCount(), 24u);
        EXPECT_EQ(ColourRows(*d.image), std::string(c.colour) + "\n");
    }
}

TEST_F(BmpDecoderTest, ThirtyTwoBitDropsAlpha)
{
    BmpSpec s;
    s.width = 2;
    s.bits = 32;
    // Each entry is blue, green, red, fourth; the fourth byte 0x40 must be dropped along with the
    // alpha plane.
    s.pixels = {1, 2, 3, 0x40, 4, 5, 6, 0};
    Decoded d = DecodeBytes(BuildBmp(s));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.image->GetBitCount(), 24u);
    EXPECT_FALSE(d.image->HasAlphaPlane());
    EXPECT_EQ(ColourRows(*d.image), "030201 060504 \n");
}

TEST_F(BmpDecoderTest, TopDownEqualsItsBottomUpTwin)
{
    // Rows of 2 pixels, 24 bits, padded to 8 bytes.
    const Bytes bottomRow = {1, 2, 3, 4, 5, 6, 0, 0};
    const Bytes topRow = {7, 8, 9, 10, 11, 12, 0, 0};
    BmpSpec up;
    up.width = 2;
    up.height = 2;
    up.pixels = bottomRow;
    up.pixels.insert(up.pixels.end(), topRow.begin(), topRow.end());
    BmpSpec down = up;
    // A negative height makes the file's first row the top one, so the twin stores the same two
    // rows in the other order.
    down.height = -2;
    down.pixels = topRow;
    down.pixels.insert(down.pixels.end(), bottomRow.begin(), bottomRow.end());

    Decoded a = DecodeBytes(BuildBmp(up));
    Decoded b = DecodeBytes(BuildBmp(down));
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(b.ok);
    // The image reports a positive height for a top-down file.
    EXPECT_EQ(b.image->GetHeight(), 2);
    EXPECT_EQ(ColourRows(*a.image), "030201 060504 \n090807 0c0b0a \n");
    EXPECT_EQ(ColourRows(*b.image), ColourRows(*a.image));
}

TEST_F(BmpDecoderTest, LongHeaders)
{
    struct Case {
        const char* name;
        uint32_t headerSize;
        uint32_t compression;
        uint32_t sizeImage;
        uint32_t colorsUsed;
        bool accepted;
    } cases[] = {
        {"V5 plain", 124, 0, 4, 0, true},
        {"V5 bit fields", 124, 3, 4, 0, false},
        {"V5 colour count", 124, 0, 4, 256, false},
        {"V5 image size 0", 124, 0, 0, 0, false},
        {"OS/2 version 2", 64, 0, 0, 0, true},
        {"between", 20, 0, 4, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpSpec s;
        s.headerSize = c.headerSize;
        s.compression = c.compression;
        s.sizeImage = c.sizeImage;
        s.colorsUsed = c.colorsUsed;
        // One 24-bit pixel with blue 0x10, green 0x20 and red 0x30, padded to four bytes.
        s.pixels = {0x10, 0x20, 0x30, 0};
        Decoded d = DecodeBytes(BuildBmp(s));
        EXPECT_EQ(d.ok, c.accepted) << d.image->GetLastErrorText();
        if (c.accepted) {
            EXPECT_EQ(ColourRows(*d.image), "302010 \n");
        } else {
            EXPECT_STREQ(d.image->GetLastErrorText(), "Error reading BMP info");
        }
    }
}

TEST_F(BmpDecoderTest, ReadBitmapInfoFillsDefaults)
{
    BmpSpec s;
    s.fileHeader = false;
    s.width = 5;
    s.height = -3;
    s.bits = 4;
    MemoryStream stream(BuildBmp(s));
    BITMAPINFOHEADER info;
    ASSERT_TRUE(CBmpCodec::ReadBitmapInfo(&stream, &info));
    // Five 4-bit pixels need 20 bits, rounded up to 4 bytes a row, and three rows give 12 even
    // though the height was given as -3.
    EXPECT_EQ(info.biSizeImage, 12u) << "three rows of 4 bytes";
    EXPECT_EQ(info.biClrUsed, 16u);
    // From a packed DIB the read stops right after the 40-byte header.
    EXPECT_EQ(stream.Tell(), 40);
    EXPECT_FALSE(CBmpCodec::ReadBitmapInfo(nullptr, &info));
    EXPECT_FALSE(CBmpCodec::ReadBitmapInfo(&stream, nullptr));
}

TEST_F(BmpDecoderTest, Messages)
{
    auto withBits = [](uint16_t bits, uint32_t compression) {
        BmpSpec s;
        s.bits = bits;
        s.compression = compression;
        // 16 zero pixel bytes, so the files fail on their bit count and compression and not on
        // short data.
        s.pixels = Bytes(16, 0);
        return BuildBmp(s);
    };
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R',
                       0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0, 0x90, 0x77, 0x53, 0xDE, 0, 0, 0,
                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    jpeg.resize(80, 0);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"13 bytes", Bytes(13, 'B'), "Not a BMP"},
        {"PNG", png, "Error reading BMP info"},
        {"JPEG", jpeg, "Error reading BMP info"},
        {"8 bits, bit fields", withBits(8, 3), "compression type not supported"},
        {"24 bits, RLE8", withBits(24, 1), "unknown compression"},
        {"32 bits, RLE4", withBits(32, 2), "unknown compression"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = DecodeBytes(c.bytes);
        EXPECT_FALSE(d.ok);
        EXPECT_STREQ(d.image->GetLastErrorText(), c.message);
    }
    Decoded none;
    none.image.reset(new CBmpCodec());
    EXPECT_FALSE(none.image->Decode(nullptr));
    // A null stream fails without setting any error text.
    EXPECT_STREQ(none.image->GetLastErrorText(), "");
}

TEST_F(BmpDecoderTest, EscapeWord)
{
    BmpSpec s;
    s.width = 7;
    s.height = -5;
    // Five rows of seven 24-bit pixels: 21 bytes padded to 24 a row, so 7 * 3 * 5 + 5 * 3 = 120
    // bytes.
    s.pixels = Bytes(7 * 3 * 5 + 5 * 3, 0);
    // Escape -1 makes the decode succeed with the dimensions only: no pixel block is made, so
    // IsValid is false.
    Decoded dims = DecodeBytes(BuildBmp(s), -1);
    EXPECT_TRUE(dims.ok);
    EXPECT_FALSE(dims.image->IsValid());
    EXPECT_EQ(dims.image->GetWidth(), 7);
    EXPECT_EQ(dims.image->GetHeight(), 5);
    EXPECT_STREQ(dims.image->GetLastErrorText(), "output dimensions returned");

    // Escape 1 makes the decode stop with the cancel message.
    Decoded cancelled = DecodeBytes(BuildBmp(s), 1);
    EXPECT_FALSE(cancelled.ok);
    EXPECT_STREQ(cancelled.image->GetLastErrorText(), "Cancelled");
}

// ---- hostile headers

TEST_F(BmpDecoderTest, ImpossibleSizesAreRefused)
{
    struct Case {
        const char* name;
        int32_t width;
        int32_t height;
        uint16_t bits;
        const char* message;
    } cases[] = {
        {"width 0", 0, 1, 24, "Error reading BMP info"},
        {"height 0", 1, 0, 24, "Error reading BMP info"},
        {"negative width", -1, 1, 24, "Error reading BMP info"},
        {"most negative height", 1, INT_MIN, 24, "Error reading BMP info"},
        {"most negative width", INT_MIN, 1, 8, "Error reading BMP info"},
        {"products beyond 64 bits", INT_MAX, INT_MAX, 32, "Can't allocate memory"},
        {"top-down, beyond the limit", INT_MAX, -INT_MAX, 24, "Can't allocate memory"},
        {"rows beyond 32 bits", 0x40000000, 2, 32, "Can't allocate memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpSpec s;
        s.width = c.width;
        s.height = c.height;
        s.bits = c.bits;
        // Pixel bytes are present, so every refusal comes from the header values and not from
        // short data.
        s.pixels = Bytes(64, 0x77);
        const long live = LiveBlocks();
        {
            Decoded d = DecodeBytes(BuildBmp(s));
            EXPECT_FALSE(d.ok);
            EXPECT_STREQ(d.image->GetLastErrorText(), c.message);
            EXPECT_FALSE(d.image->IsValid());
        }
        // No block of a refused decode outlives the codec.
        EXPECT_EQ(LiveBlocks(), live);
    }
}

TEST_F(BmpDecoderTest, HugeColourCountIsNeitherAllocatedNorWalked)
{
    // With a pixel offset the pixels are found; in a packed DIB they would follow 2^32 - 1 entries, past
    // the end of the data, so the picture stays black.
    for (bool fileHeader : {true, false}) {
        SCOPED_TRACE(fileHeader ? "file" : "packed DIB");
        BmpSpec s;
        s.fileHeader = fileHeader;
        s.width = 2;
        s.height = 1;
        s.bits = 8;
        s.colorsUsed = 0xFFFFFFFFu;
        s.table = GreyTable(256);
        s.pixels = {5, 6, 0, 0};
        if (fileHeader)
            s.pixelOffset = 14 + 40 + 256 * 4;
        const Bytes bytes = BuildBmp(s);
        const auto start = std::chrono::steady_clock::now();
        // Armed so largest covers the decode alone.
        Decoded d = DecodeBytes(bytes, 0, true);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        // 4 is one row of two 8-bit pixels padded to four bytes; any buffer sized by the colour
        // count would exceed the bound.
        EXPECT_LE(alloc_hook::GetState().largest, 40u + 1024 + 4) << "the image block is the largest";
        ASSERT_TRUE(d.ok) << d.image->GetLastErrorText();
        EXPECT_EQ(IndexRows(*d.image), fileHeader ? "5,6\n" : "0,0\n");
        // The full 256-entry table is still read, so entry 255 is white.
        EXPECT_EQ(d.image->GetPaletteEntry(255).rgbRed, 255);
    }
}

TEST_F(BmpDecoderTest, ImageSizeBeyondTheDataReadsOnlyTheRows)
{
    for (uint16_t bits : {8, 24}) {
        SCOPED_TRACE(bits);
        BmpSpec s;
        s.width = 2;
        s.height = 2;
        s.bits = bits;
        // An image size far beyond the stored bytes must not size a read or a buffer.
        s.sizeImage = 0x7FFFFFF0;
        if (bits == 8)
            s.table = GreyTable(256);
        // Two rows and then more bytes than the rows hold: they must not land anywhere.
        s.pixels = bits == 8 ? Bytes{1, 2, 0, 0, 3, 4, 0, 0} : Bytes{1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
        // 4096 filler bytes after the rows must not show in any pixel.
        s.pixels.resize(s.pixels.size() + 4096, 0xEE);
        Decoded d = DecodeBytes(BuildBmp(s));
        ASSERT_TRUE(d.ok);
        if (bits == 8)
            EXPECT_EQ(IndexRows(*d.image), "1,2\n3,4\n");
        else
            EXPECT_EQ(ColourRows(*d.image), "030201 060504 \n090807 0c0b0a \n");
    }
}

TEST_F(BmpDecoderTest, ThirtyTwoBitBufferIsSizedByTheDataThere)
{
    // 3000 x 2000 pixels claimed, one pixel stored: the read buffer holds the stored bytes, not 24 MB.
    BmpSpec s;
    s.width = 3000;
    s.height = 2000;
    s.bits = 32;
    s.pixels = {1, 2, 3, 0x80};
    Decoded d = DecodeBytes(BuildBmp(s), 0, true);
    ASSERT_TRUE(d.ok) << d.image->GetLastErrorText();
    // A 24-bit image block of 3000 x 2000 pixels takes 18,000,000 bytes, less than the 24,000,000
    // that 32-bit rows of the claimed size would take.
    EXPECT_LE(alloc_hook::GetState().largest, 40u + 3000u * 3 * 2000) << "the image block is the largest";
    EXPECT_EQ(d.image->GetPixelRgba(0, 0, false).rgbRed, 3);
    // Pixels past the one stored stay black.
    EXPECT_EQ(d.image->GetPixelRgba(1, 0, false).rgbRed, 0);
    EXPECT_EQ(d.image->GetPixelRgba(2999, 1999, false).rgbBlue, 0);
}

TEST_F(BmpDecoderTest, PixelOffsetBeyondTheDataLeavesBlackPixels)
{
    // 0xFFFFFFF0 is negative when read as a signed 32-bit value, 0x7FFFFFFF is the largest
    // positive one, and 100000 lies just past the data.
    for (int64_t offset : {int64_t(100000), int64_t(0x7FFFFFFF), int64_t(0xFFFFFFF0)}) {
        SCOPED_TRACE(offset);
        BmpSpec s;
        s.width = 2;
        s.bits = 24;
        s.pixels = {1, 2, 3, 4, 5, 6, 0, 0};
        Bytes bytes = BuildBmp(s);
        const uint32_t value = static_cast<uint32_t>(offset);
        // Bytes 10 to 13 of the file header hold the pixel offset that BuildBmp wrote.
        for (int i = 0; i < 4; ++i)
            bytes[10 + i] = static_cast<uint8_t>(value >> (8 * i));
        Decoded d = DecodeBytes(bytes);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(ColourRows(*d.image), "000000 000000 \n");
    }
}

// ---- run-length data

BmpSpec RleSpec(uint16_t bits, int32_t width, int32_t height, const Bytes& data)
{
    BmpSpec s;
    s.width = width;
    s.height = height;
    s.bits = bits;
    // Compression 1 for 8-bit data and 2 for 4-bit data; the table matches the bit count.
    s.compression = bits == 8 ? 1 : 2;
    s.table = GreyTable(bits == 8 ? 256 : 16);
    s.pixels = data;
    return s;
}

TEST_F(BmpDecoderTest, RunLengthData)
{
    struct Case {
        const char* name;
        uint16_t bits;
        int32_t width;
        int32_t height;
        Bytes data;
        const char* rows; // bottom row first
    } cases[] = {
        {"RLE8 runs, absolute group with padding, end of line", 8, 4, 2,
         {2, 7, 0, 3, 1, 2, 3, 0, /*eol*/ 0, 0, 4, 9, /*eob*/ 0, 1}, "7,7,1,2\n9,9,9,9\n"},
        {"RLE8 delta", 8, 4, 2, {0, 2, 2, 1, 1, 5, 0, 1}, "0,0,0,0\n0,0,5,0\n"},
        {"RLE8 cut in an absolute group", 8, 4, 2, {1, 3, 0, 0, 0, 4, 8, 9}, "3,0,0,0\n8,9,0,0\n"},
        {"RLE8 cut after a count", 8, 4, 1, {2, 6, 3}, "6,6,0,0\n"},
        {"RLE4 run of 3 from column 1", 4, 4, 1, {0, 2, 1, 0, 3, 0x12, 0, 1}, "0,1,2,1\n"},
        {"RLE4 absolute group of 3, two bytes, no padding", 4, 5, 1, {0, 3, 0xAB, 0xC0, 2, 0x55, 0, 1},
         "10,11,12,5,5\n"},
        {"RLE4 absolute group of 5, three bytes and padding", 4, 6, 1, {0, 5, 0x12, 0x34, 0x50, 0xFF, 1, 0x77, 0, 1},
         "1,2,3,4,5,7\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = DecodeBytes(BuildBmp(RleSpec(c.bits, c.width, c.height, c.data)));
        ASSERT_TRUE(d.ok) << d.image->GetLastErrorText();
        EXPECT_EQ(IndexRows(*d.image), c.rows);
    }
}

TEST_F(BmpDecoderTest, RunLengthDataNeverWritesOutsideThePixelRows)
{
    // Runs far past the row end, deltas far above the top, and a stream of nothing but line ends; the
    // guard bytes behind every block catch a stray write.
    Bytes wide = {255, 1, 255, 2, 0, 255};
    wide.insert(wide.end(), 255, 3);
    wide.push_back(0);
    Bytes high;
    for (int i = 0; i < 2000; ++i) {
        // 2000 deltas of 255 right and 255 up, then a run and the end of the bitmap.
        high.insert(high.end(), {0, 2, 255, 255});
    }
    high.insert(high.end(), {200, 4, 0, 1});
    Bytes lineEnds;
    for (int i = 0; i < 100000; ++i)
        lineEnds.insert(lineEnds.end(), {0, 0});
    lineEnds.insert(lineEnds.end(), {3, 9});

    for (uint16_t bits : {4, 8}) {
        for (const Bytes* data : {&wide, &high, &lineEnds}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(data->size()) + " bytes");
            const long live = LiveBlocks();
            {
                Decoded d = DecodeBytes(BuildBmp(RleSpec(bits, 3, 2, *data)));
                EXPECT_TRUE(d.ok);
            }
            EXPECT_EQ(LiveBlocks(), live);
            // Checked after each decode so a stray write is tied to the case that made it.
            EXPECT_EQ(alloc_hook::GetState().corruptions, 0);
        }
    }
}

// ---- failure paths

TEST_F(BmpDecoderTest, EveryFailedAllocationIsCleanedUp)
{
    // The n-th allocation of a decode fails, for every n the decode makes; nothing leaks or overruns.
    for (const char* name : {"g-pal8rle.bmp", "g-rgb32.bmp", "g-pal8topdown.bmp", "g-rgb16-565.bmp", "g-pal4rle.bmp"}) {
        // failAt runs from 1 and stops below 20.
        for (long failAt = 1; failAt < 20; ++failAt) {
            SCOPED_TRACE(std::string(name) + " failing allocation " + std::to_string(failAt));
            const long live = LiveBlocks();
            long made = 0;
            {
                Decoded d = DecodeFixture(name, failAt);
                // Read while the codec still lives; the count includes the failed allocation, and
                // Arm reset it to zero.
                made = alloc_hook::GetState().allocations;
                if (made >= failAt) {
                    EXPECT_FALSE(d.ok);
                    // A failed decode must leave some error text.
                    EXPECT_STRNE(d.image->GetLastErrorText(), "");
                }
            }
            EXPECT_EQ(LiveBlocks(), live);
            // Fewer allocations than failAt means the decode finished before reaching it, so every
            // failure point of this file has been tried.
            if (made < failAt)
                break;
        }
    }
}

} // namespace
