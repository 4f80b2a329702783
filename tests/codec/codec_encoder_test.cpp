// The encoders: BMP, PNG and JPEG written to memory, files and failing streams, read back by our decoders
// and, for the stored fixtures in tests/data/codec/encoded/, by independent decoders (Pillow, djpeg) whose
// pixels are kept in expected.txt; tests/data/codec/encoded/make-fixtures.sh makes them.
#include "codec/CodecDecoders.h"
#include "codec/CodecMemoryStream.h"

#include "tests/TestUtil.h"
#include "tests/codec/CodecTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using codec_test::Bytes;

RGBQUAD Quad(BYTE red, BYTE green, BYTE blue, BYTE fourth = 0)
{
    RGBQUAD q;
    q.rgbRed = red;
    q.rgbGreen = green;
    q.rgbBlue = blue;
    q.rgbReserved = fourth;
    return q;
}

// The encoded bytes of an image, empty on failure.
Bytes Encode(CCodecImage& image, uint32_t format)
{
    // The block starts null because EncodeToMemory refuses a pointer that already holds something
    // (RefusedRequestsSayWhy checks this); on success the bytes are copied and the block is
    // released with std::free, so the caller owns the encoder's buffer.
    BYTE* block = nullptr;
    uint32_t size = 0;
    if (!image.EncodeToMemory(&block, &size, format))
        return {};
    Bytes bytes(block, block + size);
    std::free(block);
    return bytes;
}

// Pixels as RRGGBBAA, rows from the top: colour and alpha as the image means them (alpha plane scaled by
// the alpha maximum, transparent index or colour 0, otherwise palette alpha or 255).
std::vector<uint32_t> MeantPixels(const CCodecImage& image)
{
    std::vector<uint32_t> out;
    // Rows run from y = height - 1 down to 0, so the image's last row comes out first: output
    // index is (height - 1 - y) * width + x, the same top-down order expected.txt uses.
    for (int32_t y = image.GetHeight() - 1; y >= 0; --y)
        for (int32_t x = 0; x < image.GetWidth(); ++x) {
            const RGBQUAD q = image.GetPixelRgba(x, y, false);
            uint32_t alpha = 255;
            if (image.HasAlphaPlane())
                alpha = image.GetAlphaAt(x, y) * uint32_t{image.GetAlphaMaximum()} / 255;
            else if (image.IsPaletteAlphaEnabled())
                alpha = q.rgbReserved;
            if (image.GetTransparentIndex() >= 0 && image.IsTransparentAt(x, y))
                alpha = 0;
            // Red goes in the top byte and alpha in the lowest, e.g. (0x83, 0x41, 0x22) fully
            // opaque packs to 0x834122FF.
            out.push_back(uint32_t(q.rgbRed) << 24 | uint32_t(q.rgbGreen) << 16 | uint32_t(q.rgbBlue) << 8 | alpha);
        }
    return out;
}

// Pixels our decoders give for bytes, in the same notation.
std::vector<uint32_t> DecodedPixels(const Bytes& bytes, CCodecImage& image)
{
    // CODEC_FORMAT_UNKNOWN leaves the format to the decoder; a failed decode yields an empty list,
    // which LargestDifference scores as 1000 against any non-empty one.
    if (!image.DecodeMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), CODEC_FORMAT_UNKNOWN))
        return {};
    return MeantPixels(image);
}

// Largest difference of any channel between two pixel lists of the same length.
int LargestDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    // 1000 is above any possible channel difference (at most 255), so lists of different lengths
    // fail every tolerance used here.
    if (a.size() != b.size())
        return 1000;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            largest = std::max(largest, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
    return largest;
}

// ---- the fixture images, made the same way at fixture time and at test time

void FillPalette(CCodecImage& image)
{
    // Entries follow a fixed formula so fixture time and test time agree, e.g. entry 2 is (113,
    // 237, 62); BYTE wraps larger values, so entry 5's red is 272 - 256 = 16.
    for (uint32_t i = 0; i < image.GetColorsUsed(); ++i)
        image.SetPaletteEntry(i, BYTE(i * 53 + 7), BYTE(255 - i * 9), BYTE(i * 31));
}

void MakeFixture(const std::string& name, CCodecImage& image)
{
    // The four palette fixtures share one 7x5 pattern: index (x + 2y) mod 13, or mod 2 for the
    // 1-bit file, so pixel (3, 1) gets 5 in the 4- and 8-bit files and 1 in pal1.bmp.
    if (name == "pal4.png" || name == "pal8.bmp" || name == "pal8-trns.png" || name == "pal1.bmp") {
        const uint32_t bits = name == "pal4.png" ? 4 : name == "pal1.bmp" ? 1 : 8;
        image.Create(7, 5, bits, 0);
        FillPalette(image);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x)
                image.SetPixelPaletteIndex(x, y, uint8_t((x + 2 * y) % (bits == 1 ? 2 : 13)));
        // Index 3 is the one the PNG test later expects the encoder to move to entry 0.
        if (name == "pal8-trns.png")
            image.SetTransparentIndex(3);
    } else if (name == "grey.jpg" || name == "grey4.jpg") {
        // Both JPEG grey fixtures use an identity grey palette; the 8-bit ramp 40 + 8x + 3y peaks
        // at 205 for (15, 15), and the 4-bit one's (x + y) / 2 peaks at 15, so neither leaves its
        // palette.
        const uint32_t bits = name == "grey.jpg" ? 8 : 4;
        image.Create(16, 16, bits, 0);
        for (uint32_t i = 0; i < image.GetColorsUsed(); ++i)
            image.SetPaletteEntry(i, BYTE(i), BYTE(i), BYTE(i));
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                image.SetPixelPaletteIndex(x, y, uint8_t(bits == 8 ? 40 + 8 * x + 3 * y : (x + y) / 2));
    } else {
        // 24 bits: rgb.bmp, rgb.png, rgba.png, rgb-key.png, rgb.jpg
        const bool jpeg = name == "rgb.jpg";
        // The JPEG colour fixture is 16x16, the other 24-bit fixtures 5x4.
        const int32_t width = jpeg ? 16 : 5;
        const int32_t height = jpeg ? 16 : 4;
        image.Create(width, height, 24, 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                image.SetPixelRgba(x, y, jpeg ? Quad(BYTE(60 + 8 * x), BYTE(200 - 6 * y), BYTE(90 + 4 * (x + y)))
                                              : Quad(BYTE(x * 60), BYTE(y * 80 + 1), BYTE(200 - x * y)),
                                   false);
        if (name == "rgba.png") {
            // Plane values x * 60 + y reach 243 at (4, 3); with maximum 200 MeantPixels scales
            // them, so (2, 1) means 121 * 200 / 255 = 94.
            image.CreateAlphaPlane();
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    image.SetAlphaAt(x, y, BYTE(x * 60 + y));
            image.SetAlphaMaximum(200);
        }
        if (name == "rgb-key.png") {
            // A transparent index of 0 makes GetTransparentIndex() non-negative, which MeantPixels
            // requires before asking IsTransparentAt; the key colour is that of pixel (2, 1), i.e.
            // (120, 81, 198).
            image.SetTransparentIndex(0);
            image.SetTransparentColor(image.GetPixelRgba(2, 1, false));
        }
    }
    // These resolutions are checked after decoding in the stored-files test, so every format must
    // carry them.
    image.SetHorizontalDpi(300);
    image.SetVerticalDpi(150);
}

uint32_t FormatOf(const std::string& name)
{
    // Only the last four characters decide; any name not ending in .bmp or .jpg is treated as PNG.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0)
        return CODEC_FORMAT_BMP;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0)
        return CODEC_FORMAT_JPEG;
    return CODEC_FORMAT_PNG;
}

// Eleven fixtures; the stored-files test asserts expected.txt has exactly this many distinct
// names.
const char* const kFixtures[] = {"pal1.bmp", "pal8.bmp",  "rgb.bmp",  "pal4.png", "pal8-trns.png",
                                 "rgb.png",  "rgba.png", "rgb-key.png", "grey.jpg", "grey4.jpg", "rgb.jpg"};

// expected.txt: per line a file name, width, height, then every pixel as RRGGBBAA, rows from the top.
std::map<std::string, std::vector<uint32_t>> LoadIndependentDecodes()
{
    // A missing file leaves the map empty, which the size assertion in the caller reports; lines
    // that lack a name, width and height are skipped, and a repeated name appends its pixels to
    // the earlier entry.
    std::map<std::string, std::vector<uint32_t>> out;
    std::ifstream in(codec_test::DataPath("codec/encoded/expected.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        int width = 0;
        int height = 0;
        if (!(fields >> name >> width >> height))
            continue;
        std::string pixel;
        while (fields >> pixel)
            out[name].push_back(static_cast<uint32_t>(std::stoul(pixel, nullptr, 16)));
    }
    return out;
}

TEST(CodecEncoderTest, StoredFilesAreWhatTheEncoderWritesAndReadElsewhereAsMeant)
{
    // make-fixtures.sh runs this test with LUM_WRITE_ENCODED set to write the files instead.
    if (const char* folder = std::getenv("LUM_WRITE_ENCODED")) {
        for (const char* name : kFixtures) {
            CCodecImage image;
            MakeFixture(name, image);
            ASSERT_TRUE(image.SaveFile((std::string(folder) + "\\" + name).c_str(), FormatOf(name))) << name;
        }
        return;
    }
    const auto independent = LoadIndependentDecodes();
    // Comparing the map's size to the fixture count catches both a missing file and one lacking
    // some fixtures.
    ASSERT_EQ(independent.size(), std::size(kFixtures)) << "tests/data/codec/encoded/expected.txt missing or short";
    for (const char* name : kFixtures) {
        SCOPED_TRACE(name);
        CCodecImage image;
        MakeFixture(name, image);
        const std::vector<uint32_t> meant = MeantPixels(image);
        const Bytes written = Encode(image, FormatOf(name));
        ASSERT_FALSE(written.empty()) << image.GetLastErrorText();
        // A byte-for-byte comparison: the encoder must produce the stored file exactly, so any
        // change to its output shows here first.
        EXPECT_EQ(written, codec_test::ReadFileBytes(codec_test::DataPath(std::string("codec/encoded/") + name)))
            << "the encoder writes other bytes now: run tests/data/codec/encoded/make-fixtures.sh and check";

        // JPEG is lossy: the independent decoder stays within a few levels of the picture.
        const int tolerance = FormatOf(name) == CODEC_FORMAT_JPEG ? 6 : 0;
        // First check: the independent decoder's view of the stored file against the picture as
        // built, allowing 6 levels for JPEG and none for the lossless formats.
        EXPECT_LE(LargestDifference(independent.at(name), meant), tolerance) << "independent decoder";
        CCodecImage decoded;
        // Second check: our decoder reading the freshly written bytes against the independent
        // decoder, allowing 1 level for JPEG.
        EXPECT_LE(LargestDifference(DecodedPixels(written, decoded), independent.at(name)),
                  FormatOf(name) == CODEC_FORMAT_JPEG ? 1 : 0)
            << "our decoder against the independent one";
        EXPECT_EQ(decoded.GetHorizontalDpi(), 300);
        EXPECT_EQ(decoded.GetVerticalDpi(), 150);
    }
}

// ---- BMP

TEST(CodecEncoderTest, BmpFileIsHeaderAndPackedDib)
{
    CCodecImage image;
    ASSERT_NE(image.Create(1, 1, 24, 0), nullptr);
    image.SetPixelRgba(0, 0, Quad(1, 2, 3), false);
    const Bytes bytes = Encode(image, CODEC_FORMAT_BMP);
    // 58 bytes is a 14-byte file header, a 40-byte info header and one 3-byte pixel row padded to
    // 4; byte 2 is the low byte of the file size and the pixel offset 54 is 14 + 40.
    ASSERT_EQ(bytes.size(), 58u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(bytes[2], 58);
    EXPECT_EQ(bytes[10], 54) << "pixel offset";
    // Pixel bytes are stored blue, green, red, so Quad(1, 2, 3) appears as 3, 2, 1 from offset 54.
    EXPECT_EQ(bytes[54], 3) << "blue first";
    EXPECT_EQ(bytes[56], 1);

    CCodecImage palette;
    MakeFixture("pal8.bmp", palette);
    const Bytes pal8 = Encode(palette, CODEC_FORMAT_BMP);
    ASSERT_EQ(pal8.size(), 14u + palette.GetDibSize());
    // The 8-bit pixel offset adds a 256-entry palette of 4 bytes each to the two headers: 14 + 40
    // + 1024.
    EXPECT_EQ(pal8[10] | pal8[11] << 8, 14 + 40 + 1024);
}

// ---- PNG

// Length of the first chunk of that type in a PNG file, -1 when there is none.
long ChunkLength(const Bytes& png, const char* type)
{
    // Chunks start after the 8-byte signature; each is length, type, data and a 4-byte CRC, hence
    // the step of 12 + length; the loop stops once fewer than 8 bytes remain, so the type read
    // never passes the end.
    for (size_t at = 8; at + 8 <= png.size();) {
        const uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
        if (std::memcmp(&png[at + 4], type, 4) == 0)
            return static_cast<long>(length);
        at += 12 + size_t{length};
    }
    return -1;
}

TEST(CodecEncoderTest, PngRoundTripsThroughOurDecoder)
{
    // Lossless round trip: decoded pixels must equal the meant ones exactly, alpha and colour key
    // included.
    for (const char* name : {"pal4.png", "rgb.png", "rgba.png", "rgb-key.png", "pal8-trns.png"}) {
        SCOPED_TRACE(name);
        CCodecImage image;
        MakeFixture(name, image);
        const std::vector<uint32_t> meant = MeantPixels(image);
        const Bytes bytes = Encode(image, CODEC_FORMAT_PNG);
        CCodecImage decoded;
        EXPECT_EQ(DecodedPixels(bytes, decoded), meant) << decoded.GetLastErrorText();
    }
}

// Encoding to PNG swaps palette entries 0 and 3 and remaps pixels in the source image itself, so
// the transparent index becomes 0 and a one-byte tRNS chunk is enough.
TEST(CodecEncoderTest, PngTransparentIndexMovesToEntryZeroInTheSourceToo)
{
    CCodecImage image;
    MakeFixture("pal8-trns.png", image);
    const RGBQUAD entry0 = image.GetPaletteEntry(0);
    const RGBQUAD entry3 = image.GetPaletteEntry(3);
    // Pixel (3, 0) has index (3 + 0) mod 13 = 3, the transparent one, so it shows the remap.
    const uint8_t pixelWith3 = image.GetPixelPaletteIndex(3, 0);
    ASSERT_EQ(pixelWith3, 3);
    // Looking up entry 3's colour before encoding fills the nearest-colour cache, which the lookup
    // after the swap must not reuse.
    EXPECT_EQ(image.FindNearestPaletteIndex(entry3), 3) << "fills the nearest-colour cache";
    const std::vector<uint32_t> before = MeantPixels(image);

    const Bytes bytes = Encode(image, CODEC_FORMAT_PNG);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(image.GetTransparentIndex(), 0);
    EXPECT_EQ(std::memcmp(&entry3, &image.GetPaletteData()[0], 4), 0);
    EXPECT_EQ(std::memcmp(&entry0, &image.GetPaletteData()[3], 4), 0);
    EXPECT_EQ(image.GetPixelPaletteIndex(3, 0), 0);
    EXPECT_EQ(MeantPixels(image), before) << "the picture itself is unchanged";
    EXPECT_EQ(image.FindNearestPaletteIndex(entry3), 0) << "no stale cached index after the swap";
    EXPECT_EQ(ChunkLength(bytes, "tRNS"), 1);
}

TEST(CodecEncoderTest, PngListsOnlyThePaletteEntriesSmallImagesUse)
{
    // Both images use only indices 0..9; at side 100 PLTE holds those 10 entries (30 bytes), at
    // side 300 all 256 (768 bytes).
    for (int32_t side : {100, 300}) {
        CCodecImage image;
        ASSERT_NE(image.Create(side, side, 8, 0), nullptr);
        FillPalette(image);
        for (int32_t i = 0; i < 10; ++i)
            image.SetPixelPaletteIndex(i, i, uint8_t(i));
        EXPECT_EQ(ChunkLength(Encode(image, CODEC_FORMAT_PNG), "PLTE"), side == 100 ? 30 : 768) << side;
    }
}

TEST(CodecEncoderTest, PngOfAColourKeyLeavesTheSourceAlphaPlaneAlone)
{
    CCodecImage image;
    MakeFixture("rgba.png", image);
    // A colour key on top of an alpha plane: pixel (1, 1) is (60, 81, 199) with plane value 61, so
    // it is opaque in the plane but keyed out.
    image.SetTransparentIndex(0);
    image.SetTransparentColor(image.GetPixelRgba(1, 1, false));
    const uint8_t alphaBefore = image.GetAlphaAt(1, 1);
    ASSERT_NE(alphaBefore, 0);
    const Bytes bytes = Encode(image, CODEC_FORMAT_PNG);
    // The key is applied only to what is written; the source plane keeps 61 at (1, 1).
    EXPECT_EQ(image.GetAlphaAt(1, 1), alphaBefore);
    CCodecImage decoded;
    ASSERT_TRUE(decoded.DecodeMemory(bytes.data(), uint32_t(bytes.size()), CODEC_FORMAT_PNG));
    EXPECT_EQ(decoded.GetAlphaAt(1, 1), 0) << "written transparent all the same";
    // Unkeyed pixels keep their scaled plane value, e.g. (2, 1): 121 * 200 / 255 = 94.
    EXPECT_EQ(decoded.GetAlphaAt(2, 1), image.GetAlphaAt(2, 1) * 200 / 255);
}

// ---- JPEG

TEST(CodecEncoderTest, JpegTakesGreyAndColourAndRefusesOtherPalettes)
{
    CCodecImage grey;
    MakeFixture("grey.jpg", grey);
    // At quality 100 the grey image decodes within 2 levels and comes back as an 8-bit image.
    grey.SetQuality(100);
    CCodecImage decoded;
    EXPECT_LE(LargestDifference(DecodedPixels(Encode(grey, CODEC_FORMAT_JPEG), decoded), MeantPixels(grey)), 2);
    EXPECT_EQ(decoded.GetBitCount(), 8u);

    CCodecImage colours;
    MakeFixture("pal8.bmp", colours);
    // A palette of arbitrary colours is refused rather than expanded; the encode fails and sets
    // the message below.
    EXPECT_TRUE(Encode(colours, CODEC_FORMAT_JPEG).empty());
    EXPECT_STREQ(colours.GetLastErrorText(), "JPEG can save only RGB or GreyScale images");
}

// ---- failures

// Accepts the first `limit` bytes written, then refuses.
class FailingStream : public codec_test::MemoryStream {
public:
    // m_left counts the bytes still accepted; the base stream starts empty.
    explicit FailingStream(uint32_t limit) : MemoryStream({}), m_left(limit) {}
    uint32_t Write(const void*, uint32_t itemSize, uint32_t itemCount) override
    {
        // The product is formed in 64 bits so large itemSize * itemCount cannot wrap below m_left.
        const uint64_t bytes = uint64_t{itemSize} * itemCount;
        // A write that does not fit whole is refused and zeroes m_left, so every later write fails
        // too; e.g. with limit 10, a 14-byte write fails and nothing after it succeeds.
        if (itemSize == 0 || bytes > m_left) {
            m_left = 0;
            return 0;
        }
        m_left -= static_cast<uint32_t>(bytes);
        return itemCount;
    }

private:
    uint32_t m_left;
};

TEST(CodecEncoderTest, WriteFailuresAnywhereFailTheEncodeAndFreeEverything)
{
    struct Case {
        const char* fixture;
        uint32_t format;
        const char* message;
    } cases[] = {
        {"pal8.bmp", CODEC_FORMAT_BMP, "Write Error"},
        {"rgba.png", CODEC_FORMAT_PNG, "Error saving PNG file"},
        {"pal8-trns.png", CODEC_FORMAT_PNG, "Error saving PNG file"},
        {"rgb.jpg", CODEC_FORMAT_JPEG, "Output file write error --- out of disk space?"},
    };
    for (const Case& c : cases) {
        CCodecImage image;
        MakeFixture(c.fixture, image);
        // The full size comes from a normal memory encode, so the limits below can fail the very
        // first write (0), early header writes (10, 60), the middle, or only the last byte (full -
        // 1).
        const size_t full = Encode(image, c.format).size();
        ASSERT_GT(full, 0u);
        for (uint32_t limit : {0u, 10u, 60u, uint32_t(full / 2), uint32_t(full - 1)}) {
            SCOPED_TRACE(std::string(c.fixture) + " failing after " + std::to_string(limit) + " bytes");
            bool encoded = true;
            // HeapBalanced wraps the stream's whole lifetime, so any block the failed encode
            // leaves allocated shows as imbalance.
            const bool balanced = codec_test::HeapBalanced([&] {
                FailingStream stream(limit);
                encoded = image.EncodeStream(&stream, c.format);
            });
            EXPECT_FALSE(encoded);
            EXPECT_TRUE(balanced) << "a block was left behind";
            // Each format reports its own write-failure text, and it must be set whichever write
            // failed.
            EXPECT_STREQ(image.GetLastErrorText(), c.message);
        }
    }
}

TEST(CodecEncoderTest, RefusedRequestsSayWhy)
{
    CCodecImage image;
    MakeFixture("rgb.bmp", image);
    CCodecImage empty;
    FailingStream stream(1000);
    struct Case {
        CCodecImage* image;
        CImageStream* stream;
        uint32_t format;
        const char* message;
    } cases[] = {
        {&image, nullptr, CODEC_FORMAT_PNG, "null file handler"},
        {&empty, &stream, CODEC_FORMAT_JPEG, "null image!!!"},
        {&empty, &stream, CODEC_FORMAT_BMP, "null image!!!"},
        {&image, &stream, 0, "Encode: Unknown format"},
        {&image, &stream, 4, "Encode: Unknown format"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.image->EncodeStream(c.stream, c.format)) << c.message;
        EXPECT_STREQ(c.image->GetLastErrorText(), c.message);
    }
    CCodecImage* pages[] = {&image};
    // Multi-page encoding is refused for PNG before the null file name is looked at.
    EXPECT_FALSE(image.EncodeMultiPageFile(nullptr, pages, 1, CODEC_FORMAT_PNG));
    EXPECT_STREQ(image.GetLastErrorText(), "Multipage Encode, Unsupported operation for this format");

    BYTE existing = 0;
    BYTE* buffer = &existing;
    uint32_t size = 0;
    // A non-null *buffer is refused and left pointing where it did.
    EXPECT_FALSE(image.EncodeToMemory(&buffer, &size, CODEC_FORMAT_BMP)) << "the buffer pointer must be null";
    EXPECT_EQ(buffer, &existing);
}

TEST(CodecEncoderTest, SaveFileWritesAFileAndRefusesWithoutEmptyingOne)
{
    CCodecImage image;
    MakeFixture("rgb.png", image);
    const std::string path = TestTempPath("saved.png");
    ASSERT_TRUE(image.SaveFile(path.c_str(), CODEC_FORMAT_PNG));
    // The constructor taking a path and format loads the saved file for comparison.
    CCodecImage loaded(path.c_str(), CODEC_FORMAT_PNG);
    EXPECT_EQ(MeantPixels(loaded), MeantPixels(image));

    // An unknown format or an empty image is refused before the file is opened.
    const Bytes before = codec_test::ReadFileBytes(path);
    CCodecImage empty;
    // These refusals happen before the file is opened, so the file keeps its earlier bytes,
    // checked just below.
    EXPECT_FALSE(image.SaveFile(path.c_str(), 7));
    EXPECT_STREQ(image.GetLastErrorText(), "Encode: Unknown format");
    EXPECT_FALSE(empty.SaveFile(path.c_str(), CODEC_FORMAT_BMP));
    EXPECT_STREQ(empty.GetLastErrorText(), "null image!!!");
    EXPECT_EQ(codec_test::ReadFileBytes(path), before);

    // A path in a folder that does not exist must make SaveFile fail.
    EXPECT_FALSE(image.SaveFile(TestTempPath("no such folder\\x.png").c_str(), CODEC_FORMAT_PNG));
}

} // namespace
