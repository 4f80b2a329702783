// The JPEG decoder: baseline, progressive, subsampled, grey and CMYK files, and a progressive file whose
// later scans were left out, against djpeg and Pillow (tests/data/codec/make_expected.py), the resolution
// rules, and broken or cut input that must fail cleanly with every block freed.
#include "codec/CodecStream.h"
#include "codec/JpegDecoder.h"
#include "codec/LoadImagePixels.h"

#include "tests/codec/CodecAllocHook.h"
#include "tests/codec/CodecTestUtil.h"
#include "tests/codec/DecodedExpectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using codec_test::Bytes;
using codec_test::ExpectedDecode;
using codec_test::MemoryStream;

std::string JpegPath(const std::string& name)
{
    return codec_test::DataPath("codec/jpeg/" + name);
}

class JpegDecoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GoogleTest keeps the storage of its trace stack once a SCOPED_TRACE ran; grow it before counting.
        { SCOPED_TRACE("warm-up"); }
        m_liveAtStart = alloc_hook::GetState().live;
    }
    void TearDown() override
    {
        EXPECT_EQ(alloc_hook::GetState().corruptions, 0) << "a block was written past its end";
        EXPECT_EQ(alloc_hook::GetState().live, m_liveAtStart) << "blocks leaked";
    }

    long m_liveAtStart = 0;
};

TEST_F(JpegDecoderTest, FilesDecodeAsTheIndependentDecodersGiveThem)
{
    const std::vector<ExpectedDecode> expected = codec_test::LoadExpectedDecodes(JpegPath("expected.txt"));
    ASSERT_GE(expected.size(), 15u) << "tests/data/codec/jpeg/expected.txt missing or short";
    for (const ExpectedDecode& e : expected) {
        SCOPED_TRACE(e.name);
        {
            MemoryStream stream(codec_test::ReadFileBytes(JpegPath(e.name)));
            CJpegCodec image;
            ASSERT_TRUE(image.Decode(&stream)) << image.GetLastErrorText();
            EXPECT_EQ(image.GetBitCount(), e.bits);
            EXPECT_FALSE(image.HasAlphaPlane());
            EXPECT_EQ(image.HasGreyPalette(), e.bits == 8);
        }

        int32_t width = 0;
        int32_t height = 0;
        HGLOBAL block = LoadImagePixels(JpegPath(e.name).c_str(), &width, &height, 0);
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(width, e.width);
        ASSERT_EQ(height, e.height);
        const uint8_t* pixels = static_cast<const uint8_t*>(GlobalLock(block));
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(codec_test::SampleBlock(pixels, width, e), e.samples);
        EXPECT_EQ(codec_test::Crc32(pixels, static_cast<size_t>(width) * height * 4), e.crc);
        GlobalUnlock(block);
        GlobalFree(block);
    }
}

// A 1 x 1 grey baseline JPEG of grey 77 (written by Pillow); bytes 13 to 17 are the JFIF density unit and
// densities, bytes 94 to 97 the frame's height and width.
const Bytes kGreyJpeg = {
    0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x01, 0x00, 0x01, 0x00, 0x01,
    0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x03, 0x02, 0x02, 0x03, 0x02, 0x02, 0x03, 0x03, 0x03, 0x03, 0x04,
    0x03, 0x03, 0x04, 0x05, 0x08, 0x05, 0x05, 0x04, 0x04, 0x05, 0x0A, 0x07, 0x07, 0x06, 0x08, 0x0C, 0x0A, 0x0C,
    0x0C, 0x0B, 0x0A, 0x0B, 0x0B, 0x0D, 0x0E, 0x12, 0x10, 0x0D, 0x0E, 0x11, 0x0E, 0x0B, 0x0B, 0x10, 0x16, 0x10,
    0x11, 0x13, 0x14, 0x15, 0x15, 0x15, 0x0C, 0x0F, 0x17, 0x18, 0x16, 0x14, 0x18, 0x12, 0x14, 0x15, 0x14, 0xFF,
    0xC0, 0x00, 0x0B, 0x08, 0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xC4, 0x00, 0x1F, 0x00, 0x00,
    0x01, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02,
    0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0xFF, 0xC4, 0x00, 0xB5, 0x10, 0x00, 0x02, 0x01, 0x03,
    0x03, 0x02, 0x04, 0x03, 0x05, 0x05, 0x04, 0x04, 0x00, 0x00, 0x01, 0x7D, 0x01, 0x02, 0x03, 0x00, 0x04, 0x11,
    0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08,
    0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18,
    0x19, 0x1A, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45,
    0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67,
    0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
    0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9,
    0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9,
    0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8,
    0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01,
    0x00, 0x00, 0x3F, 0x00, 0xF9, 0xDE, 0xBF, 0xFF, 0xD9,
};

Bytes WithDensity(uint8_t unit, uint16_t x, uint16_t y)
{
    Bytes b = kGreyJpeg;
    b[13] = unit;
    b[14] = static_cast<uint8_t>(x >> 8);
    b[15] = static_cast<uint8_t>(x);
    b[16] = static_cast<uint8_t>(y >> 8);
    b[17] = static_cast<uint8_t>(y);
    return b;
}

TEST_F(JpegDecoderTest, ResolutionFromJfifDensity)
{
    struct Case {
        uint8_t unit;
        uint16_t x;
        uint16_t y;
        int32_t dpiX;
        int32_t dpiY;
    } cases[] = {{1, 300, 72, 300, 72}, {2, 118, 28, 300, 71}, {0, 1, 2, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        MemoryStream stream(WithDensity(c.unit, c.x, c.y));
        CJpegCodec image;
        ASSERT_TRUE(image.Decode(&stream)) << image.GetLastErrorText();
        EXPECT_EQ(image.GetHorizontalDpi(), c.dpiX);
        EXPECT_EQ(image.GetVerticalDpi(), c.dpiY);
    }
}

TEST_F(JpegDecoderTest, ExifResolutionWinsOverJfif)
{
    // APP1 after APP0: an Intel-order block with X resolution 72/1, Y resolution 144/2 and unit 2 (inch).
    const Bytes exif = {
        0xFF, 0xE1, 0x00, 0x4E, 'E', 'x', 'i', 'f', 0, 0,  // marker, length 78, "Exif\0\0"
        'I', 'I', 42, 0, 8, 0, 0, 0,                       // TIFF header, directory at 8
        3, 0,                                              // three entries
        0x1A, 0x01, 5, 0, 1, 0, 0, 0, 50, 0, 0, 0,         // 282 rational at 50
        0x1B, 0x01, 5, 0, 1, 0, 0, 0, 58, 0, 0, 0,         // 283 rational at 58
        0x28, 0x01, 3, 0, 1, 0, 0, 0, 2, 0, 0, 0,          // 296 short 2
        0, 0, 0, 0,                                        // no next directory
        72, 0, 0, 0, 1, 0, 0, 0,                           // 72 / 1
        144, 0, 0, 0, 2, 0, 0, 0,                          // 144 / 2
        0, 0, 0, 0,
    };
    Bytes bytes = WithDensity(1, 300, 300);
    bytes.insert(bytes.begin() + 20, exif.begin(), exif.end());
    MemoryStream stream(bytes);
    CJpegCodec image;
    ASSERT_TRUE(image.Decode(&stream)) << image.GetLastErrorText();
    EXPECT_TRUE(image.GetExifInfo().isExif);
    EXPECT_EQ(image.GetHorizontalDpi(), 72);
    EXPECT_EQ(image.GetVerticalDpi(), 72);
}

TEST_F(JpegDecoderTest, GreyImageHasGreyPaletteAndPixel)
{
    MemoryStream stream(kGreyJpeg);
    CJpegCodec image;
    ASSERT_TRUE(image.Decode(&stream)) << image.GetLastErrorText();
    EXPECT_EQ(image.GetBitCount(), 8u);
    EXPECT_EQ(image.GetColorsUsed(), 256u);
    for (uint32_t i : {0u, 77u, 255u})
        EXPECT_EQ(image.GetPaletteEntry(i).rgbRed, i);
    EXPECT_EQ(image.GetPixelPaletteIndex(0, 0), 77);
    EXPECT_EQ(image.GetFormatId(), 2u);
}

TEST_F(JpegDecoderTest, BrokenInputFailsCleanly)
{
    const Bytes good = codec_test::ReadFileBytes(JpegPath("video-001.jpeg"));
    ASSERT_GT(good.size(), 1000u);
    Bytes huge = kGreyJpeg; // frame header claims 65000 x 65000
    huge[94] = 0xFD;
    huge[95] = 0xE8;
    huge[96] = 0xFD;
    huge[97] = 0xE8;
    Bytes large = kGreyJpeg; // 20000 x 20000: fine for the library, too large for the editor's copy
    large[94] = large[96] = 0x4E;
    large[95] = large[97] = 0x20;
    Bytes zeroWidth = kGreyJpeg;
    zeroWidth[96] = 0;
    zeroWidth[97] = 0;
    Bytes badTable = good; // a quantisation table of an impossible length
    for (size_t i = 0; i + 3 < badTable.size(); ++i) {
        if (badTable[i] == 0xFF && badTable[i + 1] == 0xDB) {
            badTable[i + 2] = 0xFF;
            break;
        }
    }
    const char* const tooLarge = "CODEC_MAX_MEMORY exceeded";
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message; // null: any
    } cases[] = {
        {"empty", {}, nullptr},
        {"not a JPEG", Bytes(300, 0x42), nullptr},
        {"start of image only", {0xFF, 0xD8}, nullptr},
        {"header cut", Bytes(good.begin(), good.begin() + 100), nullptr},
        {"absurd dimensions", huge, tooLarge},
        {"too large for the editor", large, tooLarge},
        {"zero width", zeroWidth, nullptr},
        {"broken table", badTable, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(codec_test::HeapBalanced([&] {
            MemoryStream stream(c.bytes);
            CJpegCodec image;
            EXPECT_FALSE(image.Decode(&stream));
            EXPECT_STRNE(image.GetLastErrorText(), "");
            if (c.message) {
                EXPECT_STREQ(image.GetLastErrorText(), c.message);
            }
            EXPECT_FALSE(image.IsValid());
        })) << "library blocks leaked";
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

// A file whose data ends before its end-of-image marker is refused: libjpeg would make up the missing
// rows. Baseline files end inside their one scan, progressive ones inside a later scan, so rows of every
// kind are cut.
TEST_F(JpegDecoderTest, DataEndingEarlyIsRefused)
{
    struct Case {
        const char* name;
        size_t keep; // bytes kept from the start; 0 keeps half
        size_t drop; // else bytes dropped from the end
    } cases[] = {
        {"video-001.jpeg", 0, 0},
        {"video-001.jpeg", 7000, 0},
        {"video-001.jpeg", 0, 40},
        {"video-001.jpeg", 0, 2}, // every row there, the end-of-image marker missing
        {"video-001.progressive.jpeg", 0, 0},
        {"video-001.progressive.jpeg", 0, 2},
        {"video-001.q50.420.progressive.jpeg", 0, 0},
        {"video-005.gray.jpeg", 0, 0},
        {"video-005.gray.jpeg", 0, 40},
        {"video-005.gray.q50.2x2.progressive.jpeg", 0, 0},
    };
    for (const Case& c : cases) {
        const Bytes whole = codec_test::ReadFileBytes(JpegPath(c.name));
        ASSERT_GT(whole.size(), 2000u) << c.name;
        const size_t kept = c.drop ? whole.size() - c.drop : c.keep ? std::min(c.keep, whole.size()) : whole.size() / 2;
        SCOPED_TRACE(std::string(c.name) + " cut to " + std::to_string(kept) + " of " + std::to_string(whole.size()));
        EXPECT_TRUE(codec_test::HeapBalanced([&] {
            MemoryStream stream(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(kept)));
            CJpegCodec image;
            EXPECT_FALSE(image.Decode(&stream));
            EXPECT_STREQ(image.GetLastErrorText(), "Premature end of input file");
        })) << "library blocks leaked";
    }
}

// Other damage libjpeg only warns about still decodes as before: bytes of junk before a marker are skipped.
TEST_F(JpegDecoderTest, JunkBeforeAMarkerStillDecodes)
{
    const Bytes whole = codec_test::ReadFileBytes(JpegPath("video-001.jpeg"));
    ASSERT_EQ(whole[20], 0xFF) << "a marker after the 18-byte JFIF segment";
    Bytes junk = whole;
    junk.insert(junk.begin() + 20, {0x00, 0x17, 0x42});
    CJpegCodec expected;
    MemoryStream wholeStream(whole);
    ASSERT_TRUE(expected.Decode(&wholeStream)) << expected.GetLastErrorText();
    CJpegCodec image;
    MemoryStream junkStream(junk);
    ASSERT_TRUE(image.Decode(&junkStream)) << image.GetLastErrorText();
    ASSERT_EQ(image.GetDibSize(), expected.GetDibSize());
    for (int32_t row = 0; row < expected.GetHeight(); ++row) {
        ASSERT_EQ(0, std::memcmp(image.GetRowBits(static_cast<uint32_t>(row)),
                                 expected.GetRowBits(static_cast<uint32_t>(row)), expected.GetRowWidth()))
            << "row " << row;
    }
}

TEST_F(JpegDecoderTest, EscapeWord)
{
    const Bytes bytes = codec_test::ReadFileBytes(JpegPath("video-001.jpeg"));
    MemoryStream dimensions(bytes);
    CJpegCodec asked;
    asked.SetEscape(-1);
    ASSERT_TRUE(asked.Decode(&dimensions));
    EXPECT_FALSE(asked.IsValid());
    EXPECT_EQ(asked.GetWidth(), 150);
    EXPECT_EQ(asked.GetHeight(), 103);

    MemoryStream cancelled(bytes);
    CJpegCodec stopped;
    stopped.SetEscape(1);
    EXPECT_FALSE(stopped.Decode(&cancelled));
}

// The n-th C runtime allocation of a decode fails, for every n: ours and libjpeg's alike. libjpeg answers
// its own through the error exit's long jump; every block is freed.
TEST_F(JpegDecoderTest, EveryFailedAllocationIsCleanedUp)
{
    for (const char* name : {"video-001.jpeg", "video-005.gray.jpeg", "video-001.progressive.jpeg"}) {
        const Bytes bytes = codec_test::ReadFileBytes(JpegPath(name));
        for (long failAt = 1; failAt < 500; ++failAt) {
            SCOPED_TRACE(std::string(name) + " failing allocation " + std::to_string(failAt));
            bool ok = false;
            long made = 0;
            {
                MemoryStream stream(bytes);
                CJpegCodec image;
                malloc_count::Arm(failAt);
                ok = image.Decode(&stream);
                made = malloc_count::Allocations();
                malloc_count::Disarm();
                // The Exif reader's sections may fail to allocate without failing the decode.
                EXPECT_TRUE(ok || image.GetLastErrorText()[0] != 0);
            }
            EXPECT_EQ(malloc_count::Live(), 0) << "blocks leaked";
            if (made < failAt) {
                EXPECT_TRUE(ok);
                EXPECT_GT(failAt, 5) << "libjpeg's allocations are counted";
                break;
            }
        }
    }
}

} // namespace
