/*
 * Reads a .bmp file into a new entry at the end of an image-format list, and writes the list's
 * first format back out as a .bmp. The reader checks the 14-byte file header and the info header,
 * then builds one packed DIB block in which the rows directly follow the header, any masks and the
 * colour table, closing any gap the file leaves before them. It turns 32-bit bit fields into plain
 * BI_RGB, makes top-down rows bottom-up, and may ask through the replaceable prompt whether to
 * make a wholly transparent image opaque. The public functions turn each numeric code, with
 * std::bad_alloc counted as 1, into the message stored in the result.
 */
#include "image/BitmapFile.h"

#include "image/AppServices.h"
#include "image/DibLayout.h"
#include "image/FileIo.h"
#include "image/IconFile.h"
#include "image/RasterEngine.h"

#include <memory>
#include <new>

namespace {

// The file header holds the signature, the file size, two reserved words and the offset of the
// rows.
constexpr uint32_t kFileHeaderSize = 14;

bool DefaultPrompt(const char* text, const char* caption) {
    return MessageBoxA(GetMainWindow(), text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Only the reader calls this prompt; SetBitmapFilePrompt never stores null here.
YesNoPrompt g_prompt = DefaultPrompt;

// Codes 7 and 8 share one message; code 13, which the reader returns for 16-bit pixels, has an
// empty message.
std::string ReadMessage(int code, const std::string& path) {
    switch (code) {
    case 0: return "The file has been loaded successfully!";
    case 1: return "A memory error occurred when loading the file " + path + "!";
    case 3: return "Cannot open the file " + path + "!";
    case 4: return "An error occurred when reading the file " + path + "!";
    case 7:
    case 8: return "The bitmap file " + path + " is corrupted or has an unsupported format!";
    case 13: return "";
    case 14: return "Current version of Lumadrel does not support compressed images!";
    case 15: return "Cannot open the file " + path + "! A sharing violation occured!";
    default: return "An error occurred when loading the file " + path + "!";
    }
}

std::string WriteMessage(int code, const std::string& path) {
    switch (code) {
    case 0: return "The file has been saved successfully!";
    case 1: return "A memory error occurred when saving the file " + path + "!";
    case 3: return "Cannot open the file " + path + " for writing!";
    case 5: return "An error occurred when writing the file " + path + "!";
    case 15: return "Cannot open the file " + path + " for writing! A sharing violation occured!";
    default: return "An error occurred when writing the file " + path + "!";
    }
}

// A 32-bit BI_BITFIELDS block becomes a plain BI_RGB block: a 40-byte header and blue, green, red,
// alpha pixels. With a 40-byte header the three masks follow it and the pixels follow the masks; larger
// headers carry the masks (and from 56 bytes the alpha mask) themselves. A colour mask of 0 is refused.
int UnpackBitfields32(CImageFormat* format) {
    const BYTE* block = reinterpret_cast<const BYTE*>(format->m_header);
    const uint32_t size = format->m_blockSize;
    const BITMAPINFOHEADER* h = format->m_header;
    const uint32_t headerSize = h->biSize;
    // Masks come right after a 40-byte header (ending at 52); otherwise the header's own size is
    // their end, so sizes 41 to 51 are refused. Example: a 108-byte header gives 108.
    const uint32_t masksEnd = headerSize == 40 ? 52 : headerSize;
    if (headerSize < 40 || masksEnd > size || masksEnd < 52)
        return 8;
    const uint32_t masks[4] = {GetU32(block + 40), GetU32(block + 44), GetU32(block + 48),
                               headerSize >= 56 ? GetU32(block + 52) : 0};
    if (!masks[0] || !masks[1] || !masks[2])
        return 8;
    const uint64_t width = static_cast<uint64_t>(h->biWidth);
    // The sign is dropped in 64 bits; the caller has already refused a zero or minimum height and
    // a non-positive width.
    const uint64_t rows = static_cast<uint64_t>(h->biHeight < 0 ? -static_cast<int64_t>(h->biHeight) : h->biHeight);
    // Any colour table of biClrUsed 4-byte entries sits between the masks and the pixels, and is
    // dropped in the plain block.
    const uint64_t table = static_cast<uint64_t>(h->biClrUsed) * 4;
    const uint64_t pixelsAt = masksEnd + table;
    // 32-bit rows need no padding: width 3 and 2 rows give 24 bytes.
    const uint64_t pixelBytes = width * rows * 4;
    if (h->biClrUsed > 256 || pixelsAt + pixelBytes > size)
        return 8;
    // The new block is built aside, so on failure `format` keeps its bit-field block.
    CImageFormat plain;
    if (!plain.AllocateBlock(static_cast<DWORD>(40 + pixelBytes)))
        return 1;
    BITMAPINFOHEADER* nh = plain.m_header;
    *nh = *h;
    nh->biSize = 40;
    nh->biCompression = BI_RGB;
    nh->biClrUsed = 0;
    nh->biClrImportant = 0;
    nh->biSizeImage = static_cast<DWORD>(pixelBytes);
    UnpackBitfieldPixels(block + pixelsAt, reinterpret_cast<uint32_t*>(reinterpret_cast<BYTE*>(nh) + 40),
                         static_cast<size_t>(width * rows), masks);
    plain.m_width = format->m_width;
    plain.m_height = format->m_height;
    plain.m_bitCount = 32;
    plain.UpdatePointers(false);
    *format = plain;
    // Success needs the assignment to have left `format` with a header.
    return format->m_header ? 0 : 1;
}

// Bytes between the colour table and the rows, where the file header's offset puts the rows past the
// header, any masks behind a 40-byte header of bit fields, and the table, with room for every row after
// it. 0 where the offset cannot be right, so the rows are taken right after the table.
uint32_t RowsGap(uint32_t offset, const BITMAPINFOHEADER& h, bool bitfields, uint32_t fileSize) {
    const int64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    if (h.biWidth <= 0 || height == 0)
        return 0;
    const uint64_t table = bitfields ? uint64_t{h.biClrUsed} * 4 : static_cast<uint64_t>(GetDibColorTableSize(&h));
    const uint64_t headerEnd = bitfields && h.biSize == 40 ? 52 : uint64_t{h.biSize};
    // Where the rows would start if packed. Example: 40-byte header, 8 bits, 1024-byte table gives
    // 14 + 40 + 1024 = 1078.
    const uint64_t packedAt = kFileHeaderSize + headerEnd + table;
    // Rows are padded to 4 bytes: width 10 at 24 bits gives (240 + 31) / 32 x 4 = 32.
    const uint64_t rowBytes = (static_cast<uint64_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    // The height is compared with a quotient so that rows x height cannot overflow; an offset at
    // or before the packed position gives no gap.
    if (offset <= packedAt || offset > fileSize || static_cast<uint64_t>(height) > (fileSize - offset) / rowBytes)
        return 0;
    return static_cast<uint32_t>(offset - packedAt);
}

int ReadBitmapFileImpl(const std::string& path, ImageFormatList* formats) {
    if (!formats)
        return 1;
    CFileHandle file;
    if (int code = OpenFileForRead(path, &file))
        return code;
    uint32_t fileSize = 0;
    // A size that cannot be read is reported as a damaged file (code 7).
    if (!QueryFileSize(file, &fileSize))
        return 7;
    BYTE fileHeader[kFileHeaderSize];
    if (int code = ReadExact(file, fileHeader, sizeof fileHeader))
        return code;
    // The stored file size may be smaller than the real one, never larger.
    if (GetU16(fileHeader) != 0x4D42 || GetU32(fileHeader + 2) > fileSize)
        return 8;
    BITMAPINFOHEADER h{};
    BYTE raw[sizeof h];
    if (int code = ReadExact(file, raw, sizeof raw))
        return code;
    // Fields are taken byte by byte as little-endian; those not read stay 0 from the zeroed
    // header.
    h.biSize = GetU32(raw);
    h.biWidth = static_cast<LONG>(GetU32(raw + 4));
    h.biHeight = static_cast<LONG>(GetU32(raw + 8));
    h.biPlanes = GetU16(raw + 12);
    h.biBitCount = GetU16(raw + 14);
    h.biCompression = GetU32(raw + 16);
    h.biClrUsed = GetU32(raw + 32);
    // An OS/2 core header (12 bytes) holds none of the fields below.
    if (h.biSize < 40)
        return 8;
    // 16-bit files are refused with code 13, whose message is empty.
    if (h.biBitCount == 16)
        return 13;
    const bool bitfields = h.biCompression == BI_BITFIELDS && h.biBitCount == 32;
    if (h.biCompression != BI_RGB && !bitfields)
        return 14;
    if (!IsValidDibHeader(&h, fileSize - kFileHeaderSize, false))
        return 8;
    // The block is the packed DIB: rows behind a gap move up to follow the table.
    const uint32_t rowsOffset = GetU32(fileHeader + 10);
    const uint32_t gap = RowsGap(rowsOffset, h, bitfields, fileSize);
    // Everything after the file header except the gap's bytes. Example: offset 1082 where the rows
    // would be packed at 1078 gives a gap of 4.
    const uint32_t blockSize = fileSize - kFileHeaderSize - gap;

    auto format = std::unique_ptr<CImageFormat>(new (std::nothrow) CImageFormat);
    if (!format)
        return 1;
    format->m_bitCount = h.biBitCount;
    format->m_colorCount = static_cast<int16_t>(GetPaletteColorsForBits(h.biBitCount));
    format->m_width = h.biWidth;
    format->m_height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (!format->AllocateBlock(blockSize))
        return 1;
    if (!SeekTo(file, kFileHeaderSize))
        return 4;
    BYTE* block = reinterpret_cast<BYTE*>(format->m_header);
    // The bytes before the gap: header, masks and table. In the example, 1082 - 4 - 14 = 1064;
    // without a gap the whole block is read at once.
    const uint32_t headPart = gap ? rowsOffset - gap - kFileHeaderSize : blockSize;
    if (int code = ReadExact(file, block, headPart))
        return code;
    if (gap) {
        if (!SeekTo(file, rowsOffset))
            return 4;
        if (int code = ReadExact(file, block + headPart, blockSize - headPart))
            return code;
    }
    if (bitfields) {
        // These checks keep the row count and pixel count in UnpackBitfields32 positive.
        if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
            return 8;
        if (int code = UnpackBitfields32(format.get()))
            return code;
    }
    // The same check of header, table and rows against the block that every reader makes.
    if (!CheckDibBlock(format->m_header, format->m_blockSize, false, nullptr))
        return 8;
    format->UpdatePointers(false);
    // Top-down rows of any depth become bottom-up, so that all pixel code sees one order.
    if (format->m_header->biHeight < 0 && !ToggleRowOrder(format.get()))
        return 1;
    // The question is asked only for a 32-bit image whose every pixel is transparent; a yes makes
    // every alpha 255.
    if (format->m_bitCount == 32 && IsFullyTransparent(format.get()) &&
        g_prompt("All pixels of the loaded image are transparent. Do you want to make them opaque?", "Lumadrel"))
        SetAlphaAll(format.get(), 255);
    // The unique_ptr still owns the format, so every earlier return and a failed push_back free
    // it; it is released only once the list holds it.
    try {
        formats->push_back(format.get());
    } catch (const std::bad_alloc&) {
        return 1;
    }
    format.release();
    return 0;
}

int WriteBitmapFileImpl(const std::string& path, ImageFormatList* formats) {
    // Only the first format of the list is written.
    if (!formats || formats->empty() || !formats->front())
        return 1;
    const CImageFormat& f = *formats->front();
    if (!f.m_header || f.m_blockSize < sizeof(BITMAPINFOHEADER))
        return 1;
    const BITMAPINFOHEADER* h = f.m_header;
    // The pixels start after the real header, any bit-field masks behind a 40-byte header, and the table.
    uint64_t bitsOffset = kFileHeaderSize + static_cast<uint64_t>(h->biSize) + GetDibColorTableSize(h);
    if (h->biCompression == BI_BITFIELDS && h->biSize == 40)
        bitsOffset += 12;
    CSafeFileWriter writer;
    // Each nonzero code is returned at once; after the last write, Commit's result becomes the
    // code.
    if (int code = writer.Open(path))
        return code;
    BYTE fileHeader[kFileHeaderSize];
    PutU16(fileHeader, 0x4D42);
    // The file size is the block plus the file header; both reserved words are 0.
    PutU32(fileHeader + 2, f.m_blockSize + kFileHeaderSize);
    PutU16(fileHeader + 6, 0);
    PutU16(fileHeader + 8, 0);
    PutU32(fileHeader + 10, static_cast<uint32_t>(bitsOffset));
    if (int code = writer.Write(fileHeader, sizeof fileHeader))
        return code;
    if (int code = WriteBlockForFile(writer, f, reinterpret_cast<const BYTE*>(h), f.m_blockSize))
        return code;
    return writer.Commit();
}

} // namespace

// Null restores the message box; the previous prompt is returned so a caller can put it back.
YesNoPrompt SetBitmapFilePrompt(YesNoPrompt prompt) {
    YesNoPrompt previous = g_prompt;
    g_prompt = prompt ? prompt : DefaultPrompt;
    return previous;
}

// Without a result nothing happens and false is returned; a null list fails with code 1 and its
// memory message.
bool ReadBitmapFile(const std::string& path, ImageFormatList* formats, CImageIoResult* result) {
    if (!result)
        return false;
    result->m_code = 0;
    int code = 0;
    try {
        code = ReadBitmapFileImpl(path, formats);
    } catch (const std::bad_alloc&) {
        code = 1;
    }
    result->Set(code, ReadMessage(code, path));
    return code == 0;
}

bool WriteBitmapFile(const std::string& path, ImageFormatList* formats, CImageIoResult* result) {
    if (!result)
        return false;
    result->m_code = 0;
    int code = 0;
    try {
        code = WriteBitmapFileImpl(path, formats);
    } catch (const std::bad_alloc&) {
        code = 1;
    }
    result->Set(code, WriteMessage(code, path));
    return code == 0;
}
