// The memory stream: reading, writing and seeking with hostile counts and positions, the block's ownership,
// and decoding from a block in memory and from a module's bitmap resource (checked against the Windows
// loader).
#include "codec/CodecImage.h"
#include "codec/CodecMemoryStream.h"

#include "tests/codec/CodecTestUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using codec_test::Bytes;

// A stream over a copy of `bytes` in a malloc'd block the test frees.
struct CallerBlock {
    // Allocates one byte more than the data, so the request is never for zero bytes even when
    // `bytes` is empty. The stream is still told only `bytes.size()`.
    explicit CallerBlock(const Bytes& bytes) : data(static_cast<uint8_t*>(std::malloc(bytes.size() + 1)))
    {
        std::memcpy(data, bytes.data(), bytes.size());
    }
    // The block is freed here and never by the stream. Tests that build a stream over it read it
    // again after the stream is destroyed.
    ~CallerBlock() { std::free(data); }
    uint8_t* data;
};

// Byte i holds i modulo 256, so a byte read back shows where it came from. For example,
// `buffer[29] == 29` means the read reached offset 29.
Bytes Counting(size_t n)
{
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

TEST(CodecMemoryStreamTest, ReadsStopAtTheEndOfTheData)
{
    CallerBlock block(Counting(30));
    CMemoryImageStream stream(block.data, 30);
    uint8_t buffer[64] = {};
    // Asks for 40 bytes of 30. All 30 are copied and the position reaches the end, but only 30 / 4
    // = 7 whole items are reported, since the partial eighth item is not counted.
    EXPECT_EQ(stream.Read(buffer, 4, 10), 7u) << "whole items only";
    EXPECT_EQ(buffer[29], 29);
    EXPECT_EQ(stream.Tell(), 30);
    EXPECT_EQ(stream.Read(buffer, 1, 1), 0u);
    EXPECT_TRUE(stream.Eof());
    EXPECT_EQ(stream.GetChar(), -1);

    // An item count whose product with the size wraps 32 bits copies no more than the data holds.
    ASSERT_TRUE(stream.Seek(20, SEEK_SET));
    // From offset 20 only 10 bytes remain, fewer than one 0x10001-byte item. So no item is
    // counted, although the position still moves to the end, 30.
    EXPECT_EQ(stream.Read(buffer, 0x10001, 0xFFFF), 0u);
    EXPECT_EQ(stream.Tell(), 30);
    // A null buffer and a zero item size each yield 0 items.
    EXPECT_EQ(stream.Read(nullptr, 1, 1), 0u);
    EXPECT_EQ(stream.Read(buffer, 0, 5), 0u);
}

TEST(CodecMemoryStreamTest, SeeksOutOfRangeAreRefusedOrReportedAsPastTheEnd)
{
    CallerBlock block(Counting(10));
    CMemoryImageStream stream(block.data, 10);
    struct Case {
        int32_t offset;
        int origin;
        bool accepted;
        int32_t position;
    } cases[] = {
        {5, SEEK_END, true, 15},         // beyond the end is allowed
        {-1, SEEK_SET, false, 15},       // negative: refused, position kept
        {INT_MAX, SEEK_CUR, false, 15},  // would pass the largest position
        {-16, SEEK_CUR, false, 15},
        {3, 3, false, 15},               // no such origin
        {-10, SEEK_END, true, 0},
        {INT_MAX, SEEK_SET, true, INT_MAX},
    };
    // Every case runs against the same stream in order, so each expected position is whatever the
    // last accepted seek left. The refused seeks keep the 15 set by the first case. INT_MAX from
    // 15 would exceed INT_MAX, and -16 from 15 would give -1. -10 from the end of 10 lands on 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " from " + std::to_string(c.origin));
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.accepted);
        EXPECT_EQ(stream.Tell(), c.position);
    }
    ASSERT_TRUE(stream.Seek(5, SEEK_END));
    // Parked past the end, Error reports 1, Eof is true, and reads return nothing. The seek back
    // into the data at 9 clears Error to 0, and GetChar then returns byte 9.
    EXPECT_EQ(stream.Error(), 1);
    EXPECT_TRUE(stream.Eof());
    EXPECT_EQ(stream.GetChar(), -1);
    uint8_t byte = 0;
    EXPECT_EQ(stream.Read(&byte, 1, 1), 0u);
    ASSERT_TRUE(stream.Seek(9, SEEK_SET));
    EXPECT_EQ(stream.Error(), 0);
    EXPECT_EQ(stream.GetChar(), 9);
}

TEST(CodecMemoryStreamTest, OpenedStreamGrowsInStepsAndHandsItsBlockOver)
{
    // A stream over no block holds nothing until Open gives it a buffer of its own. A second Open
    // is refused while that buffer is held.
    CMemoryImageStream stream(nullptr, 0);
    ASSERT_TRUE(stream.Open());
    EXPECT_FALSE(stream.Open()) << "a buffer is already held";
    const Bytes data = Counting(5000);
    EXPECT_EQ(stream.Write(data.data(), 1, 5000), 5000u);
    // Capacity becomes 8192 rather than the 5000 bytes written, while Size reports only the bytes
    // written.
    EXPECT_EQ(stream.GetCapacity(), 8192u);
    EXPECT_EQ(stream.Size(), 5000);

    // Writing after a seek beyond the end leaves zeros in the gap, not old heap contents.
    ASSERT_TRUE(stream.Seek(6000, SEEK_SET));
    // The size was 5000, so the write at 6000 leaves a 1000-byte gap and makes the size 6001. The
    // gap, bytes 5000 to 5999, is checked for zeros below.
    EXPECT_TRUE(stream.PutChar(0xAB));
    EXPECT_EQ(stream.Size(), 6001);
    // Sizes whose product wraps 32 bits are refused, not written short.
    EXPECT_EQ(stream.Write(data.data(), 0x10001, 0xFFFF), 0u);
    EXPECT_EQ(stream.Size(), 6001);

    // Passing true detaches the block. It stays readable after Close, and the test releases it
    // with std::free.
    uint8_t* block = stream.GetBuffer(true);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, data.data(), 5000), 0);
    for (int i = 5000; i < 6000; ++i)
        ASSERT_EQ(block[i], 0) << i;
    EXPECT_EQ(block[6000], 0xAB);
    stream.Close();
    EXPECT_EQ(block[6000], 0xAB) << "a detached block is the caller's";
    std::free(block);
}

TEST(CodecMemoryStreamTest, CallersBlockIsNeverFreedOrReallocated)
{
    // On the stack: freeing or reallocating it would corrupt the process.
    uint8_t local[4] = {1, 2, 3, 4};
    {
        // While no growth is needed, GetBuffer(false) returns the very array the stream was built
        // on.
        CMemoryImageStream stream(local, sizeof(local));
        EXPECT_EQ(stream.GetBuffer(false), local);
        const uint8_t more[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        ASSERT_TRUE(stream.Seek(2, SEEK_SET));
        // Eight bytes at offset 2 need 10 bytes, more than the 4 the caller gave. `local[2]` still
        // holding 3 afterwards shows the write landed in the stream's copy, not in the caller's
        // array.
        EXPECT_EQ(stream.Write(more, 1, 8), 8u);
        EXPECT_EQ(stream.Size(), 10);
        const uint8_t* grown = stream.GetBuffer(false);
        EXPECT_NE(grown, local) << "a block that must grow is copied into one of the stream's own";
        EXPECT_EQ(grown[0], 1);
        EXPECT_EQ(grown[9], 9);
    }
    EXPECT_EQ(local[2], 3) << "the caller's block stays as it was";

    CallerBlock block(Counting(8));
    {
        // Destroying this stream must leave the malloc'd block to CallerBlock. Reading
        // `block.data[7]` afterwards checks that it is intact.
        CMemoryImageStream stream(block.data, 8);
        EXPECT_EQ(stream.GetChar(), 0);
    }
    EXPECT_EQ(block.data[7], 7);
}

TEST(CodecMemoryStreamTest, StreamWithoutBufferReportsFailure)
{
    // A null buffer with a nonzero size makes every operation fail. Tell and Size give -1, Error
    // gives -1, and Eof is true.
    CMemoryImageStream stream(nullptr, 100);
    uint8_t byte = 0;
    EXPECT_EQ(stream.Read(&byte, 1, 1), 0u);
    EXPECT_EQ(stream.Write(&byte, 1, 1), 0u);
    EXPECT_FALSE(stream.PutChar(1));
    EXPECT_FALSE(stream.Seek(0, SEEK_SET));
    EXPECT_EQ(stream.Tell(), -1);
    EXPECT_EQ(stream.Size(), -1);
    EXPECT_FALSE(stream.Flush());
    EXPECT_TRUE(stream.Eof());
    EXPECT_EQ(stream.Error(), -1);
    EXPECT_EQ(stream.GetChar(), -1);
    // CloseImageStream returns true for an actual stream, even this failed one, and false for
    // null.
    EXPECT_TRUE(CloseImageStream(&stream));
    EXPECT_FALSE(CloseImageStream(nullptr));
}

// Writes each pixel as alpha, red, green and blue in hex, row by row. Two images then compare as
// strings, and a mismatch prints the differing pixels.
std::string Dump(const CCodecImage& image)
{
    std::string out;
    for (int32_t y = 0; y < image.GetHeight(); ++y)
        for (int32_t x = 0; x < image.GetWidth(); ++x) {
            const RGBQUAD q = image.GetPixelRgba(x, y, true);
            char text[16];
            std::snprintf(text, sizeof(text), "%02X%02X%02X%02X ", q.rgbReserved, q.rgbRed, q.rgbGreen, q.rgbBlue);
            out += text;
        }
    return out;
}

TEST(CodecMemoryStreamTest, BlocksDecodeAsTheirFilesDo)
{
    // Covers one PNG, one JPEG and one BMP. Decoding the bytes from memory must give the same
    // pixels as decoding the file by path.
    for (const char* name : {"codec/png/basn6a08.png", "codec/jpeg/video-005.gray.jpeg", "codec/bmp/g-pal8rle.bmp"}) {
        SCOPED_TRACE(name);
        const std::string path = codec_test::DataPath(name);
        const Bytes bytes = codec_test::ReadFileBytes(path);
        ASSERT_FALSE(bytes.empty());
        CCodecImage fromFile(path.c_str(), CODEC_FORMAT_UNKNOWN);
        CCodecImage fromBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), CODEC_FORMAT_UNKNOWN);
        ASSERT_TRUE(fromBlock.IsValid()) << fromBlock.GetLastErrorText();
        EXPECT_EQ(Dump(fromBlock), Dump(fromFile));

        // Cut short and garbled, the same block fails or decodes what is there, within its bounds.
        for (size_t cut : {size_t{0}, size_t{1}, size_t{20}, bytes.size() / 2}) {
            const Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            const bool heapBalanced = codec_test::HeapBalanced([&] {
                CCodecImage image;
                image.DecodeMemory(part.empty() ? nullptr : part.data(), static_cast<uint32_t>(cut), 0);
            });
            EXPECT_TRUE(heapBalanced) << "cut at " << cut;
        }
    }
    CCodecImage image;
    // "JUNK" followed by twelve zero bytes, which no format recognises.
    const uint8_t junk[16] = {'J', 'U', 'N', 'K'};
    EXPECT_FALSE(image.DecodeMemory(junk, sizeof(junk), CODEC_FORMAT_UNKNOWN));
    EXPECT_STREQ(image.GetLastErrorText(), "Decode: Unknown or wrong format");
}

struct ResourceNames {
    std::vector<WORD> ids;
};

// Enumeration callback. It keeps only integer ids and skips string names, stops collecting at 6,
// and always returns TRUE so the enumeration runs to the end.
BOOL CALLBACK CollectBitmapIds(HMODULE, LPCSTR, LPSTR name, LONG_PTR param)
{
    auto* names = reinterpret_cast<ResourceNames*>(param);
    if (IS_INTRESOURCE(name) && names->ids.size() < 6)
        names->ids.push_back(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

TEST(CodecMemoryStreamTest, BitmapResourcesDecodeAsTheWindowsLoaderReadsThem)
{
    HMODULE user32 = GetModuleHandleA("user32.dll");
    ASSERT_NE(user32, nullptr);
    ResourceNames names;
    // Resource type 2 is RT_BITMAP. `names` reaches the callback through the LONG_PTR parameter.
    EnumResourceNamesA(user32, MAKEINTRESOURCEA(2), CollectBitmapIds, reinterpret_cast<LONG_PTR>(&names));
    ASSERT_FALSE(names.ids.empty()) << "user32 holds no bitmap resources";
    HDC screen = GetDC(nullptr);
    for (WORD id : names.ids) {
        SCOPED_TRACE("bitmap " + std::to_string(id));
        HRSRC resource = FindResourceA(user32, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));
        ASSERT_NE(resource, nullptr);
        CCodecImage image;
        ASSERT_TRUE(image.LoadFromResource(resource, CODEC_FORMAT_BMP, user32)) << image.GetLastErrorText();

        // The Windows loader reads the same resource as a DIB section. GetDIBits then converts it
        // to 32 bits per pixel at the decoded image's width and height. The positive biHeight asks
        // for bottom-up rows, and the loop below indexes them with the same y it passes to
        // GetPixelRgba.
        HBITMAP loaded = static_cast<HBITMAP>(
            LoadImageA(user32, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        ASSERT_NE(loaded, nullptr);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = image.GetWidth();
        info.bmiHeader.biHeight = image.GetHeight();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        std::vector<uint32_t> expected(size_t(image.GetWidth()) * size_t(image.GetHeight()));
        EXPECT_EQ(GetDIBits(screen, loaded, 0, UINT(image.GetHeight()), expected.data(), &info, DIB_RGB_COLORS),
                  image.GetHeight());
        DeleteObject(loaded);
        int differences = 0;
        for (int32_t y = 0; y < image.GetHeight(); ++y)
            for (int32_t x = 0; x < image.GetWidth(); ++x) {
                const RGBQUAD q = image.GetPixelRgba(x, y, false);
                // Packs the pixel as 0x00RRGGBB, the value a 32-bit DIB pixel has as a
                // little-endian dword. The top byte of the loader's pixel is masked off, so alpha
                // is not compared.
                const uint32_t ours = uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
                // The comparison result, false or true, adds 0 or 1, so `differences` counts
                // mismatched pixels.
                differences += ours != (expected[size_t(y) * size_t(image.GetWidth()) + size_t(x)] & 0xFFFFFF);
            }
        EXPECT_EQ(differences, 0);
    }
    ReleaseDC(nullptr, screen);

    CCodecImage image;
    // A null resource handle fails and sets this message.
    EXPECT_FALSE(image.LoadFromResource(nullptr, CODEC_FORMAT_BMP, user32));
    EXPECT_STREQ(image.GetLastErrorText(), "Unable to load resource!");
}

} // namespace
