#include "codec/BmpDecoder.h"

#include "codec/CodecStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

constexpr uint16_t kBmpSignature = 0x4D42; // "BM"
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kOs2V2HeaderSize = 64;
constexpr uint32_t kCoreHeaderSize = 12;

uint16_t ReadU16(const BYTE* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const BYTE* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Bytes of one row of `bits` per pixel, padded to 32 bits.
uint64_t FileRowBytes(uint32_t bits, uint64_t width)
{
    return (static_cast<uint64_t>(bits) * width + 31) / 32 * 4;
}

// rowBytes * rows, saturated so that no product wraps.
uint64_t SaturatedProduct(uint64_t rowBytes, uint64_t rows)
{
    if (rowBytes != 0 && rows > UINT64_MAX / rowBytes)
        return UINT64_MAX;
    return rowBytes * rows;
}

uint64_t AbsoluteHeight(int32_t height)
{
    return height < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(height)) : static_cast<uint64_t>(height);
}

int CountBits(uint32_t mask)
{
    int count = 0;
    for (; mask; mask &= mask - 1)
        ++count;
    return count;
}

// Right shift by `count`, left shift for a negative count, kept to 8 bits.
BYTE ShiftToByte(uint32_t value, int count)
{
    if (count >= 32 || count <= -32)
        return 0;
    return static_cast<BYTE>((count >= 0 ? value >> count : value << -count) & 0xFF);
}

// Moves the stream `count` bytes forward, but never past its end when the size is known.
void SkipBytes(CImageStream& stream, uint64_t count)
{
    if (count == 0)
        return;
    const int32_t size = stream.Size();
    const int32_t position = stream.Tell();
    if (size >= 0 && position >= 0 && position <= size) {
        count = std::min<uint64_t>(count, static_cast<uint64_t>(size - position));
    } else {
        count = std::min<uint64_t>(count, static_cast<uint64_t>(std::numeric_limits<int32_t>::max()));
    }
    stream.Seek(static_cast<int32_t>(count), SEEK_CUR);
}

// Reads up to `size` bytes into `buffer`; a short read is not an error, what arrived stays.
void ReadAvailable(CImageStream& stream, BYTE* buffer, uint64_t size)
{
    // Chunks keep each request within the stream interface's 32-bit counts.
    constexpr uint64_t kChunk = 1u << 30;
    while (size > 0) {
        const uint32_t request = static_cast<uint32_t>(std::min(size, kChunk));
        const uint32_t got = stream.Read(buffer, 1, request);
        if (got == 0)
            return;
        buffer += got;
        size -= got;
    }
}

// The decoder's run-length expansion writes pixels of `image` through its row cursor; every write is
// checked against the image height and the end of the pixel rows.
class CRleWriter {
public:
    explicit CRleWriter(CCodecImage& image)
        : m_cursor(&image), m_height(static_cast<uint64_t>(image.GetHeight())), m_rowWidth(image.GetRowWidth())
    {
    }

    // The byte at `byteColumn` of `line`, null when it lies outside the pixel rows.
    BYTE* ByteAt(uint64_t line, uint64_t byteColumn)
    {
        if (line >= m_height)
            return nullptr;
        BYTE* row = m_cursor.GetRowAt(static_cast<int32_t>(line));
        if (!row)
            return nullptr;
        const uint64_t offset = byteColumn;
        // Bytes past the row continue into the following rows, up to the end of the pixel rows.
        if (line * m_rowWidth + offset >= m_height * m_rowWidth)
            return nullptr;
        return row + offset;
    }

    void PutByte(uint64_t line, uint64_t column, BYTE value)
    {
        if (BYTE* byte = ByteAt(line, column))
            *byte = value;
    }

    void PutNibble(uint64_t line, uint64_t column, BYTE nibble)
    {
        BYTE* byte = ByteAt(line, column / 2);
        if (!byte)
            return;
        if (column % 2 == 0)
            *byte = static_cast<BYTE>((nibble & 0x0F) << 4);
        else
            *byte = static_cast<BYTE>(*byte | (nibble & 0x0F));
    }

private:
    CPixelRowIterator m_cursor;
    uint64_t m_height;
    uint64_t m_rowWidth;
};

// RLE8 and RLE4 share their commands; RLE4 counts columns in pixels of half a byte.
void DecodeRle(CImageStream& stream, CCodecImage& image, bool fourBits)
{
    CRleWriter writer(image);
    // 64-bit counters: each command adds at most 255 and the data is finite, so they cannot wrap.
    uint64_t line = 0;
    uint64_t column = 0;
    auto put = [&](uint64_t x, BYTE value) {
        if (fourBits)
            writer.PutNibble(line, x, value);
        else
            writer.PutByte(line, x, value);
    };

    for (;;) {
        const int32_t count = stream.GetChar();
        if (count < 0)
            return;
        if (count != 0) {
            const int32_t value = stream.GetChar();
            if (value < 0)
                return;
            for (int32_t i = 0; i < count; ++i) {
                const BYTE pixel =
                    fourBits ? static_cast<BYTE>(i % 2 == 0 ? (value >> 4) : (value & 0x0F)) : static_cast<BYTE>(value);
                put(column + static_cast<uint64_t>(i), pixel);
            }
            column += static_cast<uint64_t>(count);
            continue;
        }

        const int32_t command = stream.GetChar();
        if (command < 0)
            return;
        if (command == 0) {
            column = 0;
            ++line;
        } else if (command == 1) {
            return;
        } else if (command == 2) {
            const int32_t dx = stream.GetChar();
            if (dx < 0)
                return;
            const int32_t dy = stream.GetChar();
            if (dy < 0)
                return;
            column += static_cast<uint64_t>(dx);
            line += static_cast<uint64_t>(dy);
        } else if (!fourBits) {
            for (int32_t i = 0; i < command; ++i) {
                const int32_t value = stream.GetChar();
                if (value < 0)
                    return;
                put(column + static_cast<uint64_t>(i), static_cast<BYTE>(value));
            }
            column += static_cast<uint64_t>(command);
            if (command % 2 == 1 && stream.GetChar() < 0)
                return;
        } else {
            const int32_t bytes = (command + 1) / 2;
            int32_t value = 0;
            for (int32_t i = 0; i < command; ++i) {
                if (i % 2 == 0) {
                    value = stream.GetChar();
                    if (value < 0)
                        return;
                }
                put(column + static_cast<uint64_t>(i), static_cast<BYTE>(i % 2 == 0 ? (value >> 4) : (value & 0x0F)));
            }
            column += static_cast<uint64_t>(command);
            if (bytes % 2 == 1 && stream.GetChar() < 0)
                return;
        }
    }
}

} // namespace

CBmpCodec::CBmpCodec()
    : CCodecImage(CODEC_FORMAT_BMP)
{
}

CBmpCodec::~CBmpCodec() = default;

bool CBmpCodec::ReadBitmapInfo(CImageStream* stream, BITMAPINFOHEADER* header)
{
    if (!stream || !header)
        return false;
    BYTE bytes[kInfoHeaderSize];
    if (stream->Read(bytes, kInfoHeaderSize, 1) != 1)
        return false;

    BITMAPINFOHEADER info;
    info.biSize = ReadU32(bytes);
    info.biWidth = static_cast<LONG>(ReadU32(bytes + 4));
    info.biHeight = static_cast<LONG>(ReadU32(bytes + 8));
    info.biPlanes = ReadU16(bytes + 12);
    info.biBitCount = ReadU16(bytes + 14);
    info.biCompression = ReadU32(bytes + 16);
    info.biSizeImage = ReadU32(bytes + 20);
    info.biXPelsPerMeter = static_cast<LONG>(ReadU32(bytes + 24));
    info.biYPelsPerMeter = static_cast<LONG>(ReadU32(bytes + 28));
    info.biClrUsed = ReadU32(bytes + 32);
    info.biClrImportant = ReadU32(bytes + 36);

    if (info.biSize == kInfoHeaderSize) {
        // as read
    } else if (info.biSize == kOs2V2HeaderSize) {
        SkipBytes(*stream, kOs2V2HeaderSize - kInfoHeaderSize);
    } else if (info.biSize == kCoreHeaderSize) {
        info.biWidth = ReadU16(bytes + 4);
        info.biHeight = ReadU16(bytes + 6);
        info.biPlanes = ReadU16(bytes + 8);
        info.biBitCount = ReadU16(bytes + 10);
        info.biCompression = 0;
        info.biSizeImage = 0;
        info.biXPelsPerMeter = 0;
        info.biYPelsPerMeter = 0;
        info.biClrUsed = 0;
        info.biClrImportant = 0;
        // Back to just after the 12-byte header.
        if (!stream->Seek(-static_cast<int32_t>(kInfoHeaderSize - kCoreHeaderSize), SEEK_CUR))
            return false;
    } else if (info.biSize > kInfoHeaderSize) {
        // A longer header is taken only when it adds nothing a plain one would not say.
        const uint64_t expected = SaturatedProduct(FileRowBytes(info.biBitCount, static_cast<uint32_t>(info.biWidth)),
                                                   AbsoluteHeight(info.biHeight));
        if (info.biSizeImage != expected || info.biPlanes != 1 || info.biCompression != 0 || info.biClrUsed != 0)
            return false;
        SkipBytes(*stream, info.biSize - kInfoHeaderSize);
    } else {
        return false;
    }

    if (info.biSizeImage == 0) {
        const uint64_t size = SaturatedProduct(FileRowBytes(info.biBitCount, static_cast<uint32_t>(info.biWidth)),
                                               AbsoluteHeight(info.biHeight));
        info.biSizeImage = static_cast<DWORD>(std::min<uint64_t>(size, UINT32_MAX));
    }
    if (info.biClrUsed == 0 && info.biBitCount <= 8)
        info.biClrUsed = 1u << info.biBitCount;
    *header = info;
    return true;
}

void CCodecImage::ExpandBitfields(const BYTE* source, size_t sourceSize, uint32_t redMask, uint32_t greenMask,
                                  uint32_t blueMask, uint32_t bits)
{
    if (!source || !IsValid() || GetBitCount() != 24 || (bits != 16 && bits != 32))
        return;
    const uint64_t width = static_cast<uint64_t>(GetWidth());
    const uint64_t stride = bits == 16 ? (width + 1) / 2 * 4 : width * 4;
    const uint64_t bytesPerPixel = bits / 8;
    const int r = CountBits(redMask);
    const int g = CountBits(greenMask);
    const int b = CountBits(blueMask);

    // Backwards, so the 16-bit source may be the image's own rows: each 24-bit pixel lands at or after
    // the offset of its source pixel, beyond every source pixel still to be read.
    for (int32_t y = GetHeight() - 1; y >= 0; --y) {
        BYTE* row = GetRowBits(static_cast<uint32_t>(y));
        for (int64_t x = static_cast<int64_t>(width) - 1; x >= 0; --x) {
            const uint64_t offset = static_cast<uint64_t>(y) * stride + static_cast<uint64_t>(x) * bytesPerPixel;
            BYTE blue = 0;
            BYTE green = 0;
            BYTE red = 0;
            if (offset + bytesPerPixel <= sourceSize) {
                const BYTE* pixel = source + offset;
                if (bits == 16) {
                    const uint32_t word = ReadU16(pixel);
                    blue = ShiftToByte(word & blueMask, -(8 - r));
                    green = ShiftToByte(word & greenMask, r + g - 8);
                    red = ShiftToByte(word & redMask, r + g + b - 8);
                } else {
                    blue = pixel[0];
                    green = pixel[1];
                    red = pixel[2];
                }
            }
            BYTE* out = row + 3 * x;
            out[0] = blue;
            out[1] = green;
            out[2] = red;
        }
    }
}

bool CBmpCodec::Decode(CImageStream* stream)
{
    if (!stream)
        return false;
    EnablePaletteAlpha(false);

    // Every failure ends here with its message.
    auto fail = [this](const char* message) {
        SetLastErrorText(message);
        return false;
    };

    const int32_t start = stream->Tell();
    BYTE fileHeader[kFileHeaderSize];
    if (stream->Read(fileHeader, kFileHeaderSize, 1) != 1)
        return fail("Not a BMP");
    uint32_t pixelOffset = ReadU32(fileHeader + 10);
    if (ReadU16(fileHeader) != kBmpSignature) {
        // A packed DIB: the info header comes first and the pixels follow the colour table.
        pixelOffset = 0;
        stream->Seek(start, SEEK_SET);
    }

    BITMAPINFOHEADER info;
    if (!ReadBitmapInfo(stream, &info))
        return fail("Error reading BMP info");
    // Sizes a bitmap cannot have; the most negative height has no top-down twin.
    if (info.biWidth <= 0 || info.biHeight == 0 || info.biHeight == std::numeric_limits<LONG>::min())
        return fail("Error reading BMP info");

    const uint32_t compression = info.biCompression;
    const uint32_t bitCount = info.biBitCount;
    const bool oldStyle = info.biSize == kCoreHeaderSize;
    const bool topDown = info.biHeight < 0;
    const int32_t width = info.biWidth;
    const int32_t height = topDown ? -info.biHeight : info.biHeight;

    if (GetEscape() == -1) {
        SetHeaderDimensions(width, height);
        SetLastErrorText("output dimensions returned");
        return true;
    }

    if (!Create(width, height, bitCount, CODEC_FORMAT_BMP))
        return fail("Can't allocate memory");
    SetPixelsPerMetre(info.biXPelsPerMeter, info.biYPelsPerMeter);
    if (GetEscape() != 0)
        return fail("Cancelled");

    if (bitCount <= 8) {
        // Only as many entries as the image palette holds are read; the rest of the file's table is
        // skipped, however large the file says it is.
        const uint64_t fileEntries = oldStyle ? (1u << bitCount) : info.biClrUsed;
        const uint32_t entrySize = oldStyle ? 3 : 4;
        const uint32_t kept = static_cast<uint32_t>(std::min<uint64_t>(fileEntries, GetColorsUsed()));
        BYTE table[256 * 4] = {};
        ReadAvailable(*stream, table, static_cast<uint64_t>(kept) * entrySize);
        RGBQUAD* palette = GetPaletteData();
        for (uint32_t i = 0; i < kept; ++i) {
            palette[i].rgbBlue = table[i * entrySize];
            palette[i].rgbGreen = table[i * entrySize + 1];
            palette[i].rgbRed = table[i * entrySize + 2];
            palette[i].rgbReserved = 0;
        }
        SkipBytes(*stream, (fileEntries - kept) * entrySize);
    }
    if (GetEscape() != 0)
        return fail("Cancelled");

    // False when the pixels cannot be reached; the image then keeps its cleared pixels.
    auto seekToPixels = [&]() {
        if (pixelOffset == 0)
            return true;
        const int64_t target = static_cast<int64_t>(start) + pixelOffset;
        if (start < 0 || target > std::numeric_limits<int32_t>::max())
            return false;
        return stream->Seek(static_cast<int32_t>(target), SEEK_SET);
    };
    BYTE* pixels = GetRowBits(0);
    // The file's image size may claim more than the rows hold; never read past them.
    const uint64_t pixelBytes = GetHeader().biSizeImage;
    const uint64_t fileBytes = std::min<uint64_t>(info.biSizeImage, pixelBytes);

    switch (bitCount) {
    case 1:
    case 4:
    case 8:
        if (compression > 2)
            return fail("compression type not supported");
        if (!seekToPixels())
            break;
        if (compression == 0)
            ReadAvailable(*stream, pixels, fileBytes);
        else
            DecodeRle(*stream, *this, compression == 2);
        break;
    case 16: {
        uint32_t redMask = 0x7C00;
        uint32_t greenMask = 0x03E0;
        uint32_t blueMask = 0x001F;
        if (compression == 3) {
            BYTE masks[12] = {};
            ReadAvailable(*stream, masks, sizeof(masks));
            redMask = ReadU32(masks);
            greenMask = ReadU32(masks + 4);
            blueMask = ReadU32(masks + 8);
        }
        if (!seekToPixels())
            break;
        const uint64_t sourceBytes =
            std::min<uint64_t>(static_cast<uint64_t>(height) * ((static_cast<uint64_t>(width) + 1) / 2 * 4), pixelBytes);
        ReadAvailable(*stream, pixels, sourceBytes);
        ExpandBitfields(pixels, static_cast<size_t>(sourceBytes), redMask & 0xFFFF, greenMask & 0xFFFF,
                        blueMask & 0xFFFF, 16);
        break;
    }
    case 24:
        if (compression != 0)
            return fail("unknown compression");
        if (!seekToPixels())
            break;
        ReadAvailable(*stream, pixels, fileBytes);
        break;
    case 32: {
        if (compression != 0 && compression != 3)
            return fail("unknown compression");
        if (!seekToPixels())
            break;
        uint64_t bufferSize = static_cast<uint64_t>(height) * 4 * static_cast<uint64_t>(width);
        // A short file cannot fill more than it holds; the pixels past its end stay black.
        const int32_t size = stream->Size();
        const int32_t position = stream->Tell();
        if (size >= 0 && position >= 0 && position <= size)
            bufferSize = std::min<uint64_t>(bufferSize, static_cast<uint64_t>(size - position));
        if (bufferSize == 0)
            break;
        if (bufferSize > std::numeric_limits<size_t>::max())
            return fail("can't allocate memory");
        std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[static_cast<size_t>(bufferSize)]());
        if (!buffer)
            return fail("can't allocate memory");
        ReadAvailable(*stream, buffer.get(), bufferSize);
        ExpandBitfields(buffer.get(), static_cast<size_t>(bufferSize), 0, 0, 0, 32);
        break;
    }
    default:
        break;
    }

    if (topDown && !FlipVertical())
        return fail("Can't allocate memory");
    return true;
}
