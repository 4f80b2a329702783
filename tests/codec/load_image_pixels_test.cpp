// The editor's loader and the load dispatch behind it: files of any of the three formats under either
// name, the pixel block's layout and alpha, and failures that leave nothing behind.
#include "codec/LoadImagePixels.h"

#include "codec/BmpDecoder.h"
#include "codec/CodecImage.h"

#include "tests/codec/CodecAllocHook.h"
#include "tests/codec/CodecTestUtil.h"
#include "tests/codec/DecodedExpectations.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using codec_test::Bytes;
using codec_test::MemoryStream;

// 2 x 2, 24 bits, bottom-up: bottom row (0,0)=010203 (1,0)=040506, top row (0,1)=070809 (1,1)=0a0b0c
// as red, green, blue.
const Bytes kBmp24 = {
    'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, // file header: size 70, pixels at 54
    40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0,             // header size 40, width 2, height 2
    1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,            // planes 1, 24 bits, no compression, 16 bytes
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // resolution, colours used, important
    3, 2, 1, 6, 5, 4, 0, 0,                          // bottom row (blue, green, red), padding
    9, 8, 7, 12, 11, 10, 0, 0,                       // top row
};

// 2 x 1, 1 bit; the colour table's fourth bytes are set, which must not become alpha.
const Bytes kBmpPalette = {
    'B', 'M', 66, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, // file header: pixels at 62
    40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,             // width 2, height 1
    1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,              // 1 bit
    0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,  // two colours
    0x30, 0x20, 0x10, 0x00, 0x60, 0x50, 0x40, 0x80,  // entries (blue, green, red, fourth)
    0x40, 0, 0, 0,                                   // pixels 0, 1
};

// PNG, 1 x 1, RGBA 8 bits: red 10, green 20, blue 30, alpha 0 (written by Pillow).
const Bytes kPngRgba = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
    0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xE0, 0x12, 0x91, 0x63, 0x00, 0x00, 0x00, 0xA5, 0x00, 0x3D,
    0x69, 0x98, 0x88, 0xBC, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
};

// PNG, 1 x 1, RGB 8 bits: the same colour without alpha.
const Bytes kPngRgb = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00,
    0x0C, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xE0, 0x12, 0x91, 0x03, 0x00, 0x00, 0x68, 0x00, 0x3D, 0x54,
    0x08, 0xA3, 0xF7, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
};

// PNG, 2 x 1, 1-bit palette red, blue with tRNS alphas 0x40, 0xFF; pixels 0, 1 (written by Pillow).
const Bytes kPngPaletteTrns = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x01, 0x03, 0x00, 0x00, 0x00, 0xCE, 0xEC, 0xED, 0xC9, 0x00, 0x00, 0x00,
    0x06, 0x50, 0x4C, 0x54, 0x45, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x6C, 0xA1, 0xFD, 0x8E, 0x00, 0x00, 0x00,
    0x02, 0x74, 0x52, 0x4E, 0x53, 0x40, 0xFF, 0xAB, 0xE8, 0x6D, 0xB0, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41,
    0x54, 0x78, 0x9C, 0x63, 0x70, 0x00, 0x00, 0x00, 0x42, 0x00, 0x41, 0x29, 0x37, 0xF4, 0xEF, 0x00, 0x00, 0x00,
    0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
};

// A file in the temporary folder, removed at the end of the test.
class TempFile {
public:
    TempFile(const Bytes& bytes, const char* extension)
    {
        char folder[MAX_PATH];
        char name[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        GetTempFileNameA(folder, "lip", 0, name);
        m_created = name;
        m_path = m_created + extension;
        FILE* f = std::fopen(m_path.c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    ~TempFile()
    {
        std::remove(m_path.c_str());
        std::remove(m_created.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const char* path() const { return m_path.c_str(); }

private:
    std::string m_created;
    std::string m_path;
};

// The block's entries as hex aarrggbb, in block order.
std::string BlockText(HGLOBAL block, int32_t width, int32_t height)
{
    std::string out;
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(block));
    if (!p)
        return "<no lock>";
    char text[16];
    for (int32_t i = 0; i < width * height; ++i) {
        std::snprintf(text, sizeof(text), "%02x%02x%02x%02x ", p[4 * i + 3], p[4 * i + 2], p[4 * i + 1], p[4 * i]);
        out += text;
    }
    GlobalUnlock(block);
    return out;
}

class LoadImagePixelsTest : public ::testing::Test {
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

TEST_F(LoadImagePixelsTest, BlockIsBottomRowFirstAndOpaque)
{
    for (const char* extension : {".png", ".jpg"}) {
        SCOPED_TRACE(extension);
        TempFile file(kBmp24, extension);
        int32_t width = -1;
        int32_t height = -1;
        HGLOBAL block = LoadImagePixels(file.path(), &width, &height, extension[1] == 'p');
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(width, 2);
        EXPECT_EQ(height, 2);
        EXPECT_EQ(GlobalSize(block), 16u);
        EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u) << "returned unlocked";
        EXPECT_EQ(BlockText(block, width, height), "ff010203 ff040506 ff070809 ff0a0b0c ");
        EXPECT_EQ(GlobalFree(block), nullptr);
    }
}

TEST_F(LoadImagePixelsTest, AlphaComesOnlyFromTheFile)
{
    struct Case {
        const char* name;
        const Bytes* bytes;
        uint8_t pngFlag;
        const char* block;
    } cases[] = {
        {"PNG RGBA, alpha 0", &kPngRgba, 1, "000a141e "},
        {"PNG RGB", &kPngRgb, 1, "ff0a141e "},
        {"PNG RGBA named .jpg", &kPngRgba, 0, "000a141e "},
        {"PNG palette with tRNS", &kPngPaletteTrns, 1, "40ff0000 ff0000ff "},
        {"BMP palette with fourth bytes", &kBmpPalette, 1, "ff102030 ff405060 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file(*c.bytes, c.pngFlag ? ".png" : ".jpg");
        int32_t width = 0;
        int32_t height = 0;
        HGLOBAL block = LoadImagePixels(file.path(), &width, &height, c.pngFlag);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(BlockText(block, width, height), c.block);
        GlobalFree(block);
    }
}

TEST_F(LoadImagePixelsTest, FailuresGiveNullAndLeaveTheSizes)
{
    TempFile junk(Bytes(100, 0x5A), ".png");
    const std::string missing = std::string(junk.path()) + ".absent";
    for (const char* path : {junk.path(), missing.c_str(), static_cast<const char*>(nullptr)}) {
        for (uint8_t flag : {0, 1}) {
            int32_t width = 77;
            int32_t height = 88;
            EXPECT_EQ(LoadImagePixels(path, &width, &height, flag), nullptr);
            EXPECT_EQ(width, 77);
            EXPECT_EQ(height, 88);
        }
    }
}

// A PNG header that claims more pixels than the editor's 32-bit copy could hold (20000 x 20000) is refused
// before a block is made for it, with the size message.
TEST_F(LoadImagePixelsTest, HeaderClaimingTooManyPixelsIsRefusedBeforeDecoding)
{
    Bytes png = kPngRgb; // IHDR: width at 16, height at 20, CRC of type and data at 29
    for (size_t at : {size_t(16), size_t(20)}) {
        png[at + 2] = 0x4E;
        png[at + 3] = 0x20;
    }
    const uint32_t crc = codec_test::Crc32(&png[12], 17);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    EXPECT_TRUE(codec_test::HeapBalanced([&] {
        MemoryStream stream(png);
        CCodecImage image;
        EXPECT_FALSE(image.DecodeStream(&stream, CODEC_FORMAT_PNG));
        EXPECT_STREQ(image.GetLastErrorText(), "CODEC_MAX_MEMORY exceeded");
        TempFile file(png, ".png");
        int32_t width = 0;
        int32_t height = 0;
        EXPECT_EQ(LoadImagePixels(file.path(), &width, &height, 1), nullptr);
    }));
}

TEST_F(LoadImagePixelsTest, LoadFileKeepsTheFirstDecodersMessage)
{
    TempFile junk(Bytes(100, 0x5A), ".png");
    CCodecImage asked;
    EXPECT_FALSE(asked.LoadFile(junk.path(), CODEC_FORMAT_PNG));
    const std::string first = asked.GetLastErrorText();
    EXPECT_NE(first, "");
    EXPECT_NE(first, "Decode: Unknown or wrong format");

    CCodecImage detected;
    EXPECT_FALSE(detected.LoadFile(junk.path(), CODEC_FORMAT_UNKNOWN));
    EXPECT_STREQ(detected.GetLastErrorText(), "Decode: Unknown or wrong format");

    CCodecImage absent;
    absent.SetLastErrorText("before");
    const std::string missing = std::string(junk.path()) + ".absent";
    EXPECT_FALSE(absent.LoadFile(missing.c_str(), CODEC_FORMAT_JPEG));
    EXPECT_STREQ(absent.GetLastErrorText(), "before");
}

TEST_F(LoadImagePixelsTest, DetectionRewindsForEachDecoder)
{
    // The PNG stands after five bytes of something else; BMP and JPEG fail on it and the PNG decoder,
    // tried last, must still find it at the start position.
    Bytes bytes = {1, 2, 3, 4, 5};
    bytes.insert(bytes.end(), kPngRgb.begin(), kPngRgb.end());
    MemoryStream stream(bytes);
    ASSERT_TRUE(stream.Seek(5, SEEK_SET));
    CCodecImage image;
    ASSERT_TRUE(image.DecodeStream(&stream, CODEC_FORMAT_UNKNOWN)) << image.GetLastErrorText();
    EXPECT_EQ(image.GetFormatId(), CODEC_FORMAT_PNG);
    EXPECT_EQ(image.GetPixelRgba(0, 0, false).rgbRed, 10);

    MemoryStream again(kPngRgb);
    CCodecImage unknownId;
    EXPECT_FALSE(unknownId.DecodeStream(&again, 4));
    EXPECT_STREQ(unknownId.GetLastErrorText(), "Decode: Unknown or wrong format");
    EXPECT_FALSE(unknownId.DecodeStream(nullptr, CODEC_FORMAT_UNKNOWN));
}

TEST_F(LoadImagePixelsTest, DecodeReplacesTheImageOnlyOnSuccess)
{
    CCodecImage image;
    ASSERT_NE(image.Create(5, 5, 8, 0), nullptr);
    image.EnablePaletteAlpha(true);
    MemoryStream junk(Bytes(64, 0x11));
    EXPECT_FALSE(image.DecodeStream(&junk, CODEC_FORMAT_BMP));
    EXPECT_EQ(image.GetWidth(), 5) << "a failed decode leaves the image";

    MemoryStream bmp(kBmpPalette);
    ASSERT_TRUE(image.DecodeStream(&bmp, CODEC_FORMAT_BMP));
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetBitCount(), 1u);
    EXPECT_FALSE(image.IsPaletteAlphaEnabled()) << "a former image's palette alpha does not carry over";
}

TEST_F(LoadImagePixelsTest, EveryFailedAllocationGivesNullAndLeaksNothing)
{
    for (const Bytes* bytes : {&kBmp24, &kPngRgba, &kPngPaletteTrns}) {
        TempFile file(*bytes, ".jpg");
        // C runtime allocations: ours, libpng's, libjpeg's and zlib's, on every decoder detection tries.
        for (long failAt = 1; failAt < 500; ++failAt) {
            SCOPED_TRACE("failing allocation " + std::to_string(failAt));
            int32_t width = 0;
            int32_t height = 0;
            malloc_count::Arm(failAt);
            HGLOBAL block = LoadImagePixels(file.path(), &width, &height, 0);
            const long made = malloc_count::Allocations();
            malloc_count::Disarm();
            if (block)
                GlobalFree(block);
            EXPECT_EQ(malloc_count::Live(), 0);
            if (made < failAt) {
                EXPECT_NE(block, nullptr) << "with every allocation served the file loads";
                break;
            }
        }
    }
}

} // namespace
