// The PNG decoder: PngSuite and generated transparency cases against an independent reading of each file
// (tests/data/codec/make_expected.py), through the decoder and through the editor's pixel loader, and
// broken files that must fail cleanly with every block freed.
#include "codec/CodecStream.h"
#include "codec/LoadImagePixels.h"
#include "codec/PngDecoder.h"

#include <png.h>

#include "tests/codec/CodecAllocHook.h"
#include "tests/codec/CodecTestUtil.h"
#include "tests/codec/DecodedExpectations.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using codec_test::Bytes;
using codec_test::ExpectedDecode;
using codec_test::MemoryStream;

std::string PngPath(const std::string& name)
{
    return codec_test::DataPath("codec/png/" + name);
}

struct Decoded {
    std::unique_ptr<CPngCodec> image{new CPngCodec()};
    bool ok = false;
};

Decoded DecodeFile(const std::string& name)
{
    Decoded d;
    FILE* f = std::fopen(PngPath(name).c_str(), "rb");
    if (!f) {
        ADD_FAILURE() << "missing fixture " << name;
        return d;
    }
    {
        CFileImageStream stream(f);
        d.ok = d.image->Decode(&stream);
    }
    std::fclose(f);
    return d;
}

std::string AlphaKind(const CCodecImage& image)
{
    if (image.HasAlphaPlane())
        return "plane";
    return image.IsPaletteAlphaEnabled() ? "palette" : "none";
}

class PngDecoderTest : public ::testing::Test {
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

// Colour types 0, 2, 3, 4 and 6 at every depth, interlaced twins, bKGD and tRNS files, and generated
// files without bKGD (composited onto grey 192) and with palette transparency (kept per pixel).
TEST_F(PngDecoderTest, FilesDecodeAsTheIndependentReaderGivesThem)
{
    const std::vector<ExpectedDecode> expected = codec_test::LoadExpectedDecodes(PngPath("expected.txt"));
    ASSERT_GE(expected.size(), 60u) << "tests/data/codec/png/expected.txt missing or short";
    for (const ExpectedDecode& e : expected) {
        SCOPED_TRACE(e.name);
        {
            Decoded d = DecodeFile(e.name);
            ASSERT_TRUE(d.ok) << d.image->GetLastErrorText();
            EXPECT_EQ(d.image->GetWidth(), e.width);
            EXPECT_EQ(d.image->GetHeight(), e.height);
            EXPECT_EQ(d.image->GetBitCount(), e.bits);
            EXPECT_EQ(AlphaKind(*d.image), e.alpha);
        }

        int32_t width = 0;
        int32_t height = 0;
        HGLOBAL block = LoadImagePixels(PngPath(e.name).c_str(), &width, &height, 1);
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

TEST_F(PngDecoderTest, PaletteTransparency)
{
    // One fully transparent entry is also the transparent index; more entries only give palette alpha.
    struct Case {
        const char* name;
        int32_t transparentIndex;
    } cases[] = {{"gen_p2_trns1.png", 0}, {"gen_p8_trns3.png", -1}, {"basn3p08.png", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = DecodeFile(c.name);
        ASSERT_TRUE(d.ok) << d.image->GetLastErrorText();
        EXPECT_EQ(d.image->GetTransparentIndex(), c.transparentIndex);
    }
    Decoded p8 = DecodeFile("gen_p8_trns3.png");
    EXPECT_EQ(p8.image->GetPaletteEntry(1).rgbReserved, 128);
    EXPECT_EQ(p8.image->GetPaletteEntry(3).rgbReserved, 255) << "entries past tRNS are opaque";
}

// Grey files with a tRNS level and no bKGD: column 3 holds the transparent level at every depth, and it
// shows grey 192 even where the depth has no such level.
TEST_F(PngDecoderTest, GreyKeyWithoutBackgroundShowsGrey192)
{
    for (const char* name : {"gen_g01_trns.png", "gen_g02_trns.png", "gen_g04_trns.png", "gen_g08_trns.png",
                              "gen_g16_trns.png"}) {
        SCOPED_TRACE(name);
        int32_t width = 0;
        int32_t height = 0;
        HGLOBAL block = LoadImagePixels(PngPath(name).c_str(), &width, &height, 1);
        ASSERT_NE(block, nullptr);
        const uint8_t* pixels = static_cast<const uint8_t*>(GlobalLock(block));
        ASSERT_NE(pixels, nullptr);
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* p = pixels + (static_cast<size_t>(y) * width + 3) * 4;
            EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{192, 192, 192, 255})) << "row " << y;
        }
        GlobalUnlock(block);
        GlobalFree(block);
    }
}

// basn0g01.png with a pHYs chunk (pixels per unit x, y and the unit) after its header.
Bytes WithPhys(uint32_t x, uint32_t y, uint8_t unit)
{
    Bytes png = codec_test::ReadFileBytes(PngPath("basn0g01.png"));
    Bytes chunk = {0, 0, 0, 9, 'p', 'H', 'Y', 's'};
    for (uint32_t v : {x, y}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.push_back(static_cast<uint8_t>(v >> shift));
    }
    chunk.push_back(unit);
    const uint32_t crc = codec_test::Crc32(chunk.data() + 4, chunk.size() - 4);
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<uint8_t>(crc >> shift));
    png.insert(png.begin() + 33, chunk.begin(), chunk.end()); // after the signature and IHDR
    return png;
}

TEST_F(PngDecoderTest, ResolutionFromPhys)
{
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t dpiX;
        int32_t dpiY;
    } cases[] = {
        {"no pHYs", codec_test::ReadFileBytes(PngPath("basn0g01.png")), 0, 0},
        {"per metre", WithPhys(2835, 3780, 1), 72, 96},
        {"unit unknown", WithPhys(3, 5, 0), 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream stream(c.bytes);
        CPngCodec image;
        ASSERT_TRUE(image.Decode(&stream)) << image.GetLastErrorText();
        EXPECT_EQ(image.GetHorizontalDpi(), c.dpiX);
        EXPECT_EQ(image.GetVerticalDpi(), c.dpiY);
    }
}

// The leak checks below would pass vacuously if they could not see libpng's own blocks.
TEST_F(PngDecoderTest, LeakCheckSeesLibraryBlocks)
{
    std::vector<png_structp> left;
    EXPECT_FALSE(codec_test::HeapBalanced(
        [&left] { left.push_back(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)); }));
    for (png_structp png : left)
        png_destroy_read_struct(&png, nullptr, nullptr);
    EXPECT_TRUE(codec_test::HeapBalanced([] {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_destroy_read_struct(&png, nullptr, nullptr);
    }));
}

TEST_F(PngDecoderTest, BrokenFilesFailCleanly)
{
    // PngSuite's corrupted files (bad signature, CRC, colour type, depth, missing IDAT...), a file cut
    // inside IDAT, a broken zlib stream, a million by a million pixels, and an empty file.
    const char* names[] = {"xc1n0g08.png", "xc9n2c08.png", "xcrn0g04.png", "xcsn0g01.png", "xd0n2c08.png",
                           "xd3n2c08.png", "xd9n2c08.png", "xdtn0g01.png", "xhdn0g08.png", "xlfn0g04.png",
                           "xs1n0g01.png", "hostile_cut_idat.png", "hostile_bad_zlib.png", "hostile_huge.png",
                           "hostile_empty.png"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(codec_test::HeapBalanced([name] {
            Decoded d = DecodeFile(name);
            EXPECT_FALSE(d.ok);
            EXPECT_STRNE(d.image->GetLastErrorText(), "");
            int32_t width = -5;
            HGLOBAL block = LoadImagePixels(PngPath(name).c_str(), &width, &width, 1);
            EXPECT_EQ(block, nullptr);
            if (block)
                GlobalFree(block);
            EXPECT_EQ(width, -5);
        })) << "library blocks leaked";
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

TEST_F(PngDecoderTest, StreamEndingInsideTheImageDataFails)
{
    const Bytes whole = codec_test::ReadFileBytes(PngPath("basi6a16.png"));
    ASSERT_GT(whole.size(), 4000u);
    for (size_t cut : {size_t(0), size_t(8), size_t(33), whole.size() / 2, whole.size() - 13}) {
        SCOPED_TRACE(cut);
        EXPECT_TRUE(codec_test::HeapBalanced([&] {
            MemoryStream stream(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
            CPngCodec image;
            EXPECT_FALSE(image.Decode(&stream));
            EXPECT_STRNE(image.GetLastErrorText(), "");
        })) << "library blocks leaked";
    }
}

TEST_F(PngDecoderTest, CancelledDecodeFails)
{
    const Bytes bytes = codec_test::ReadFileBytes(PngPath("basn2c08.png"));
    for (int32_t escape : {1, -1}) {
        MemoryStream stream(bytes);
        CPngCodec image;
        image.SetEscape(escape);
        EXPECT_FALSE(image.Decode(&stream));
    }
}

// The n-th C runtime allocation of a decode fails, for every n: ours, libpng's and zlib's alike. libpng
// answers its own with a long jump; the decode fails and every block is freed.
TEST_F(PngDecoderTest, EveryFailedAllocationIsCleanedUp)
{
    for (const char* name : {"basn6a08.png", "basi6a08.png", "basn3p08-trns.png", "basi0g02.png"}) {
        const Bytes bytes = codec_test::ReadFileBytes(PngPath(name));
        for (long failAt = 1; failAt < 500; ++failAt) {
            SCOPED_TRACE(std::string(name) + " failing allocation " + std::to_string(failAt));
            bool ok = false;
            long made = 0;
            {
                MemoryStream stream(bytes);
                CPngCodec image;
                malloc_count::Arm(failAt);
                ok = image.Decode(&stream);
                made = malloc_count::Allocations();
                malloc_count::Disarm();
                if (made >= failAt) {
                    EXPECT_FALSE(ok);
                    EXPECT_STRNE(image.GetLastErrorText(), "");
                }
            }
            EXPECT_EQ(malloc_count::Live(), 0) << "blocks leaked";
            if (made < failAt) {
                EXPECT_TRUE(ok);
                EXPECT_GT(failAt, 5) << "libpng's and zlib's allocations are counted";
                break;
            }
        }
    }
}

} // namespace
