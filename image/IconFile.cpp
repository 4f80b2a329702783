/*
 * Reads and writes icon and cursor files laid out as a 6-byte directory, one 16-byte entry per
 * image, then the image blocks packed back to back. ReadIconFile runs ReadIconFileImpl, which
 * checks the directory and that every entry's offset starts where the previous block ended, then
 * ReadIconImage copies each block into a new CImageFormat, checks it and clears its transparent
 * pixels. WriteIconFile runs WriteIconFileImpl, which builds the directory with running offsets
 * and writes each block through CSafeFileWriter, committing at the end. Both wrappers turn the
 * integer result code into a message in the CImageIoResult.
 */
#include "image/IconFile.h"

#include "image/DibLayout.h"
#include "image/FileIo.h"
#include "image/IconImage.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kIconDirSize = 6;
constexpr uint32_t kIconEntrySize = 16;

// Codes 7 and 8 share the corrupted-file text, which names icon or cursor; 13 gives an empty
// message; any unlisted code gets the generic one.
std::string ReadMessage(int code, const std::string& path, bool isIcon) {
    switch (code) {
    case 0: return "The file has been loaded successfully!";
    case 1: return "A memory error occurred when loading the file " + path + "!";
    case 3: return "Cannot open the file " + path + "!";
    case 4: return "An error occurred when reading the file " + path + "!";
    case 7:
    case 8:
        return std::string(isIcon ? "The icon file " : "The cursor file ") + path +
               " is corrupted or has an unsupported format!";
    case 13: return "";
    case 14: return "Current version of Lumadrel does not support compressed images!";
    case 15: return "Cannot open the file " + path + "! A sharing violation occured!";
    default: return "An error occurred when loading the file " + path + "!";
    }
}

std::string WriteMessage(int code, const std::string& path, bool isIcon) {
    switch (code) {
    case 0: return "The file has been saved successfully!";
    case 1: return "A memory error occurred when saving the file " + path + "!";
    case 3: return "Cannot open the file " + path + " for writing!";
    case 5: return "An error occurred when writing the file " + path + "!";
    case 11:
        return std::string(isIcon ? "An icon" : "A cursor") + " file cannot hold more than " +
               std::to_string(kMaxIconFileImages) + " images! The file " + path + " has not been saved.";
    case 15: return "Cannot open the file " + path + " for writing! A sharing violation occured!";
    default: return "An error occurred when writing the file " + path + "!";
    }
}

// Reads one image block described by a directory entry into a new format. Returns the result code.
int ReadIconImage(const CFileHandle& file, const BYTE* entry, uint32_t remaining, std::unique_ptr<CImageFormat>* out) {
    // Bytes 8 to 11 of the entry give the block size. It must hold at least a BITMAPINFOHEADER and
    // fit in what is left of the file: with 1000 bytes remaining, a claim of 1200 returns 8.
    const uint32_t bytes = GetU32(entry + 8);
    if (bytes < sizeof(BITMAPINFOHEADER) || bytes > remaining)
        return 8; // the file cannot hold what the entry claims
    auto format = std::unique_ptr<CImageFormat>(new (std::nothrow) CImageFormat);
    if (!format)
        return 1;
    format->m_bitCount = 0;
    // The words at 4 and 6 are kept raw in the hot spot fields; in an icon they hold the planes
    // and bit count, and WriteEntry writes them back unchanged.
    format->m_hotSpotX = static_cast<int16_t>(GetU16(entry + 4));
    format->m_hotSpotY = static_cast<int16_t>(GetU16(entry + 6));
    // Only a colour count of 8 from entry byte 2 is kept; otherwise it is derived from the
    // header's bit count once the block is read.
    format->m_colorCount = entry[2] == 8 ? 8 : 0;
    if (!format->AllocateBlock(bytes))
        return 1;
    if (int code = ReadExact(file, format->m_header, bytes))
        return code;
    if (int code = CheckIconImageBlock(format.get()))
        return code;
    // Taken after the check, because CheckIconImageBlock may replace the block with one carrying a
    // mask built from alpha.
    const BITMAPINFOHEADER* h = format->m_header;
    format->m_width = h->biWidth;
    // The header height counts the colour rows and the mask rows, so a 32x32 icon stores 64 and
    // the image height is half.
    format->m_height = h->biHeight / 2;
    if (format->m_colorCount == 0)
        format->m_colorCount = static_cast<int16_t>(1u << (h->biBitCount % 32));
    format->m_bitCount = h->biBitCount;
    format->UpdatePointers(true);
    // Needs the pointers that UpdatePointers has just set.
    TakeTransparentPixels(format.get());
    *out = std::move(format);
    return 0;
}

int ReadIconFileImpl(const std::string& path, ImageFormatList* formats) {
    if (!formats)
        return 1;
    CFileHandle file;
    if (int code = OpenFileForRead(path, &file))
        return code;
    uint32_t fileSize = 0;
    // A file whose size cannot be queried is reported as corrupted.
    if (!QueryFileSize(file, &fileSize))
        return 7;
    BYTE dir[kIconDirSize];
    if (int code = ReadExact(file, dir, sizeof dir))
        return code;
    const uint32_t count = GetU16(dir + 4);
    const uint32_t type = GetU16(dir + 2);
    // The reserved word must be 0 and the type 1 or 2; either type is accepted whatever the path's
    // extension.
    if (GetU16(dir) != 0 || (type != 1 && type != 2) || count > kMaxIconFileImages)
        return 8;
    std::vector<BYTE> entries;
    try {
        // At most 64 entries, so at most 1024 bytes.
        entries.resize(count * kIconEntrySize);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    // A directory of zero images reads nothing more and succeeds with no formats added.
    if (count) {
        if (int code = ReadExact(file, entries.data(), count * kIconEntrySize))
            return code;
    }
    // The images follow the directory one after another, without gaps.
    uint64_t position = kIconDirSize + kIconEntrySize * count;
    // Summed in 64 bits so large sizes cannot wrap. With two images, the first must sit at 6 + 32
    // = 38; if its block is 744 bytes, the second must sit at 782.
    for (uint32_t i = 0; i < count; ++i) {
        const BYTE* e = &entries[i * kIconEntrySize];
        if (GetU32(e + 12) != position)
            return 8;
        position += GetU32(e + 8);
    }
    uint32_t offset = kIconDirSize + kIconEntrySize * count;
    for (uint32_t i = 0; i < count; ++i) {
        const BYTE* e = &entries[i * kIconEntrySize];
        std::unique_ptr<CImageFormat> format;
        // The bytes from this block's offset to the end of the file, or 0 past the end. The file
        // position already stands at the offset, since the blocks were proved contiguous and are
        // read in order.
        if (int code = ReadIconImage(file, e, fileSize > offset ? fileSize - offset : 0, &format))
            return code;
        offset += GetU32(e + 8);
        // The unique_ptr still owns the format if push_back throws; it is released only once the
        // list holds it.
        try {
            formats->push_back(format.get());
        } catch (const std::bad_alloc&) {
            return 1;
        }
        format.release();
    }
    return 0;
}

void WriteEntry(BYTE* e, const CImageFormat& f, bool isIcon, uint32_t offset) {
    // Width and height are cut to one byte each.
    e[0] = static_cast<BYTE>(f.m_width);
    e[1] = static_cast<BYTE>(f.m_height);
    // Icons store the palette size for the bit count; cursors store 0.
    e[2] = isIcon ? static_cast<BYTE>(GetDibPaletteSize(f.m_bitCount)) : 0;
    e[3] = 0;
    uint16_t word1 = static_cast<uint16_t>(f.m_hotSpotX), word2 = static_cast<uint16_t>(f.m_hotSpotY);
    // A new icon image has no entry words yet; other readers take the alpha channel only from an entry
    // that states 1 plane and the bit count, so write those.
    if (isIcon && word1 == 0 && word2 == 0) {
        word1 = 1;
        word2 = static_cast<uint16_t>(f.m_bitCount);
    }
    PutU16(e + 4, word1);
    PutU16(e + 6, word2);
    PutU32(e + 8, f.m_blockSize);
    PutU32(e + 12, offset);
}

int WriteIconFileImpl(const std::string& path, bool isIcon, ImageFormatList* formats) {
    if (!formats)
        return 1;
    // More images than a reader accepts would be a file nobody can open again.
    if (formats->size() > static_cast<size_t>(kMaxIconFileImages))
        return 11;
    // Every format is checked before the file is opened, so a bad list leaves no file behind.
    for (const CImageFormat* f : *formats) {
        if (!f || !f->m_header || f->m_blockSize < sizeof(BITMAPINFOHEADER))
            return 1;
    }
    CSafeFileWriter writer;
    if (int code = writer.Open(path))
        return code;
    const uint32_t count = static_cast<uint32_t>(formats->size());
    std::vector<BYTE> head(kIconDirSize + kIconEntrySize * count);
    PutU16(&head[0], 0);
    PutU16(&head[2], isIcon ? 1 : 2);
    PutU16(&head[4], count);
    // Blocks start after the directory and entries, e.g. 6 + 2 x 16 = 38 for two images, and each
    // next offset adds the previous block's size.
    uint32_t offset = static_cast<uint32_t>(head.size());
    for (uint32_t i = 0; i < count; ++i) {
        const CImageFormat& f = *(*formats)[i];
        WriteEntry(&head[kIconDirSize + i * kIconEntrySize], f, isIcon, offset);
        offset += f.m_blockSize;
    }
    if (int code = writer.Write(head.data(), static_cast<uint32_t>(head.size())))
        return code;
    for (const CImageFormat* f : *formats) {
        // Blocks are written in entry order and each writes exactly m_blockSize bytes, so the
        // offsets in the entries stay correct.
        if (int code = WriteBlockForFile(writer, *f, reinterpret_cast<const BYTE*>(f->m_header), f->m_blockSize))
            return code;
    }
    return writer.Commit();
}

} // namespace

// Writes the block unchanged when it is not 32-bit, has no colour bits, fails the layout check, or
// its colour rows do not lie inside it.
int WriteBlockForFile(CSafeFileWriter& writer, const CImageFormat& format, const BYTE* block, uint32_t size) {
    const BITMAPINFOHEADER* h = format.m_header;
    if (!h || h->biBitCount != 32 || !format.m_colorBits)
        return writer.Write(block, size);
    // Split the block: everything before the colour rows, the colour rows converted, the rest as it is.
    DibBlockLayout layout;
    const bool hasMask = format.m_mask != nullptr;
    if (!CheckDibBlock(h, size, hasMask, &layout))
        return writer.Write(block, size);
    // The byte offset of the colour rows inside the block, taken from m_colorBits.
    const uint32_t start = static_cast<uint32_t>(format.m_colorBits - block);
    if (start > size || layout.colorBitsSize > size - start)
        return writer.Write(block, size);
    if (int code = writer.Write(block, start))
        return code;
    // One row buffer is reused for every row, so the caller's block is never written to.
    std::vector<BYTE> row(layout.rowSize);
    for (uint32_t y = 0; y < layout.colorRows; ++y) {
        const BYTE* src = block + start + y * layout.rowSize;
        for (uint32_t x = 0; x < layout.rowSize; x += 4) {
            // Each pixel is 4 bytes with alpha last; a pixel with alpha 0 gets 0xFF in its three
            // colour bytes and keeps alpha 0.
            const bool clear = src[x + 3] == 0;
            row[x] = clear ? 0xFF : src[x];
            row[x + 1] = clear ? 0xFF : src[x + 1];
            row[x + 2] = clear ? 0xFF : src[x + 2];
            row[x + 3] = src[x + 3];
        }
        if (int code = writer.Write(row.data(), layout.rowSize))
            return code;
    }
    // What follows the colour rows, such as the mask, goes out as it is.
    const uint32_t done = start + layout.colorBitsSize;
    return writer.Write(block + done, size - done);
}

bool ReadIconFile(const std::string& path, bool isIcon, ImageFormatList* formats, CImageIoResult* result) {
    // Without a result nothing is read and the list is untouched.
    if (!result)
        return false;
    result->m_code = 0;
    int code = 0;
    try {
        code = ReadIconFileImpl(path, formats);
    } catch (const std::bad_alloc&) {
        code = 1;
    }
    // Every format in the list is deleted, including any that were there before the call.
    if (code && formats) {
        // A failed read leaves the list empty.
        for (auto it = formats->rbegin(); it != formats->rend(); ++it)
            delete *it;
        formats->clear();
    }
    result->Set(code, ReadMessage(code, path, isIcon));
    return code == 0;
}

void SetIconEntryWords(ImageFormatList* formats, bool isIcon) {
    if (!formats)
        return;
    for (CImageFormat* f : *formats) {
        if (!f)
            continue;
        f->m_hotSpotX = static_cast<int16_t>(isIcon ? 1 : 0);
        // These are the words WriteEntry would fill in for an icon with none: 1 and the bit count;
        // a cursor's hot spot becomes 0,0.
        f->m_hotSpotY = static_cast<int16_t>(isIcon ? f->m_bitCount : 0);
    }
}

bool WriteIconFile(const std::string& path, bool isIcon, ImageFormatList* formats, CImageIoResult* result) {
    if (!result)
        return false;
    result->m_code = 0;
    int code = 0;
    try {
        code = WriteIconFileImpl(path, isIcon, formats);
    } catch (const std::bad_alloc&) {
        code = 1;
    }
    result->Set(code, WriteMessage(code, path, isIcon));
    return code == 0;
}
