// Encoding dispatch: a format object that is a view of the image writes it to a stream, a file or a block
// of memory; and the BMP encoder.
#include "codec/CodecDecoders.h"
#include "codec/CodecMemoryStream.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Stores the low 16 bits of v little-endian, as the BMP headers require: 0x4D42 becomes the bytes
// 0x42 then 0x4D.
void PutU16(BYTE* p, uint32_t v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}

// Byte i receives bits 8*i to 8*i+7 of v, so the stored order does not depend on the host's byte
// order or on p's alignment.
void PutU32(BYTE* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Builds a codec of the given type on the heap, makes it a view of image and runs its Encode. An
// exception from the encoder counts as a failure. The codec's info block is its own copy, made by
// ShareFrom, so on failure its error text is copied back into image before the codec goes away.
template <class Codec>
bool EncodeWith(CCodecImage& image, CImageStream* stream)
{
    std::unique_ptr<Codec> codec(new (std::nothrow) Codec());
    if (!codec) {
        image.SetLastErrorText("Can't allocate memory");
        return false;
    }
    // A view: the encoder reads this image's blocks without copying them, and its destruction frees nothing.
    codec->ShareFrom(image);
    bool encoded = false;
    try {
        encoded = codec->Encode(stream);
    } catch (...) {
        encoded = false;
    }
    if (!encoded)
        image.SetLastErrorText(codec->GetLastErrorText());
    return encoded;
}

// Relies on the format ids being consecutive from BMP to PNG; any id outside that run is refused.
bool KnownFormat(uint32_t formatId)
{
    return formatId >= CODEC_FORMAT_BMP && formatId <= CODEC_FORMAT_PNG;
}

} // namespace

// The error text goes into this object, which for an encoder is the codec view whose text
// EncodeWith copies back.
bool CCodecImage::CheckEncodeArguments(CImageStream* stream)
{
    if (!stream) {
        SetLastErrorText("null file handler");
        return true;
    }
    if (!m_block) {
        SetLastErrorText("null image!!!");
        return true;
    }
    return false;
}

void CCodecImage::MoveTransparentIndexToZero()
{
    const int32_t index = m_info.transparentIndex;
    // Index -1 (none), 0 (already in place) and any index at or past the colour count leave the
    // image unchanged. Example: index 5 in a 16-colour palette swaps entries 0 and 5 and then
    // records 0.
    if (index <= 0 || static_cast<uint32_t>(index) >= GetColorsUsed())
        return;
    SwapPaletteIndices(0, static_cast<uint8_t>(index));
    m_info.transparentIndex = 0;
    // The view shares the source's palette and pixels, not its info block.
    if (m_sharedSource) {
        // The swap went through shared palette and pixel memory, so the source must also record
        // index 0 and drop its cached nearest colour, which was found under the old entry order.
        m_sharedSource->m_info.transparentIndex = 0;
        m_sharedSource->InvalidateNearestColor();
    }
}

bool CCodecImage::EncodeStream(CImageStream* stream, uint32_t formatId)
{
    // Each known id is encoded by a temporary codec that views this image; unknown ids fail
    // without touching the stream.
    switch (formatId) {
    case CODEC_FORMAT_BMP:
        return EncodeWith<CBmpCodec>(*this, stream);
    case CODEC_FORMAT_JPEG:
        return EncodeWith<CJpegCodec>(*this, stream);
    case CODEC_FORMAT_PNG:
        return EncodeWith<CPngCodec>(*this, stream);
    default:
        SetLastErrorText("Encode: Unknown format");
        return false;
    }
}

bool CCodecImage::EncodeFile(FILE* file, uint32_t formatId)
{
    CFileImageStream stream(file);
    return EncodeStream(&stream, formatId);
}

bool CCodecImage::SaveFile(const char* path, uint32_t formatId)
{
    if (!path)
        return false;
    // Refused before the file is opened, so an existing file is not emptied for nothing.
    if (!KnownFormat(formatId))
        return EncodeStream(nullptr, formatId);
    // Checked here as well as in the encoder, because "wb" below empties any existing file as soon
    // as it opens.
    if (!m_block) {
        SetLastErrorText("null image!!!");
        return false;
    }
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    // The file is closed even after a failed encode, which may leave a partial file behind.
    const bool encoded = EncodeFile(file, formatId);
    // Buffered bytes that cannot be written are a failed save too.
    const bool closed = std::fclose(file) == 0;
    return encoded && closed;
}

bool CCodecImage::EncodeToMemory(BYTE** buffer, uint32_t* size, uint32_t formatId)
{
    // A non-null *buffer is refused so that a block the caller already holds is not overwritten.
    if (!buffer || *buffer || !size)
        return false;
    CMemoryImageStream stream(nullptr, 0);
    if (!stream.Open()) {
        SetLastErrorText("Can't allocate memory");
        return false;
    }
    if (!EncodeStream(&stream, formatId))
        return false;
    *size = static_cast<uint32_t>(stream.Size());
    *buffer = stream.GetBuffer(true);
    return true;
}

bool CCodecImage::EncodeMultiPageFile(FILE* file, CCodecImage** images, int32_t count, uint32_t formatId)
{
    CFileImageStream stream(file);
    return EncodeMultiPageStream(&stream, images, count, formatId);
}

bool CCodecImage::EncodeMultiPageStream(CImageStream*, CCodecImage**, int32_t, uint32_t)
{
    // Multi-page output is refused for every format; the arguments are not looked at.
    SetLastErrorText("Multipage Encode, Unsupported operation for this format");
    return false;
}

// Writes the 14-byte file header, the 40-byte info header, the palette, then the pixel rows
// straight from the block; the rows are already bottom-up and padded to 4 bytes, as BMP stores
// them.
bool CBmpCodec::Encode(CImageStream* stream)
{
    if (CheckEncodeArguments(stream))
        return false;
    const BITMAPINFOHEADER& header = GetHeader();
    const uint32_t paletteBytes = GetPaletteByteSize();

    BYTE fileHeader[14];
    PutU16(fileHeader, 0x4D42); // "BM"
    // Whole file size. Example: a 2x2 24-bit image has 8-byte rows, 16 pixel bytes and no palette,
    // giving 40 + 16 + 0 + 14 = 70.
    PutU32(fileHeader + 2, GetDibSize() + 14);
    PutU16(fileHeader + 6, 0);
    PutU16(fileHeader + 8, 0);
    // Offset of the pixels from the start of the file; for 8 bits with 256 entries that is 14 + 40
    // + 1024 = 1078.
    PutU32(fileHeader + 10, 14 + header.biSize + paletteBytes);

    BYTE info[40];
    PutU32(info, header.biSize);
    PutU32(info + 4, static_cast<uint32_t>(header.biWidth));
    PutU32(info + 8, static_cast<uint32_t>(header.biHeight));
    PutU16(info + 12, header.biPlanes);
    PutU16(info + 14, header.biBitCount);
    PutU32(info + 16, header.biCompression);
    PutU32(info + 20, header.biSizeImage);
    PutU32(info + 24, static_cast<uint32_t>(header.biXPelsPerMeter));
    PutU32(info + 28, static_cast<uint32_t>(header.biYPelsPerMeter));
    PutU32(info + 32, header.biClrUsed);
    PutU32(info + 36, header.biClrImportant);

    // A short write is a failed encode, not a truncated file reported as written.
    bool written = stream->Write(fileHeader, sizeof(fileHeader), 1) == 1 && stream->Write(info, sizeof(info), 1) == 1;
    if (written && paletteBytes)
        written = stream->Write(GetPaletteData(), paletteBytes, 1) == 1;
    // Row 0 is the start of the pixel area and the rows follow one another, so biSizeImage bytes
    // from there cover every row.
    if (written)
        written = stream->Write(GetRowBits(0), header.biSizeImage, 1) == 1;
    if (!written) {
        SetLastErrorText("Write Error");
        return false;
    }
    return true;
}
