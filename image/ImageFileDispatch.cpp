/*
 * Picks a reader or writer for a path by its extension alone. GetImageFileType maps the
 * upper-cased extension to a type; LoadImageFile and SaveImageFile dispatch to the icon, bitmap or
 * PNG/JPEG code. PNG and JPEG files are decoded by LoadImagePixels into a global memory block,
 * which is copied into one 32-bit format; only icon, cursor and bitmap files can be saved.
 * LoadImageFormatForPreview loads a file and returns a copy of one image that the caller owns.
 */
#include "image/ImageFileDispatch.h"

#include "codec/LoadImagePixels.h"
#include "image/BitmapFile.h"
#include "image/Helpers.h"
#include "image/IconFile.h"
#include "image/RasterEngine.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Frees a global block unless released.
class CGlobalBlock {
public:
    explicit CGlobalBlock(HGLOBAL block) : m_block(block) {}
    ~CGlobalBlock() {
        if (m_block)
            GlobalFree(m_block);
    }
    CGlobalBlock(const CGlobalBlock&) = delete;
    CGlobalBlock& operator=(const CGlobalBlock&) = delete;
    HGLOBAL get() const { return m_block; }

private:
    HGLOBAL m_block;
};

// Keeps a global block locked for its lifetime.
class CGlobalLock {
public:
    // GlobalLock can return null; the destructor unlocks only a block that was locked.
    explicit CGlobalLock(HGLOBAL block) : m_block(block), m_bytes(static_cast<const BYTE*>(GlobalLock(block))) {}
    ~CGlobalLock() {
        if (m_bytes)
            GlobalUnlock(m_block);
    }
    CGlobalLock(const CGlobalLock&) = delete;
    CGlobalLock& operator=(const CGlobalLock&) = delete;
    const BYTE* get() const { return m_bytes; }

private:
    HGLOBAL m_block;
    const BYTE* m_bytes;
};

// Deletes the formats of a list it owns.
class CFormatListHolder {
public:
    CFormatListHolder() = default;
    // The preview loads every image of a file into this list; all of them are deleted when it goes
    // out of scope.
    ~CFormatListHolder() {
        for (CImageFormat* format : m_list)
            delete format;
    }
    CFormatListHolder(const CFormatListHolder&) = delete;
    CFormatListHolder& operator=(const CFormatListHolder&) = delete;
    ImageFormatList* get() { return &m_list; }

private:
    ImageFormatList m_list;
};

// A PNG or JPEG file (or a BMP under either name) as one 32-bit format without a mask: null when the
// codec library cannot decode it (*code 3) or memory runs out (*code 1).
CImageFormat* DecodePixelFile(const std::string& path, bool pngFirst, int* code) {
    int32_t width = 0;
    int32_t height = 0;
    CGlobalBlock block(LoadImagePixels(path.c_str(), &width, &height, pngFirst ? 1 : 0));
    if (!block.get()) {
        *code = 3;
        return nullptr;
    }
    CGlobalLock pixels(block.get());
    if (!pixels.get()) {
        *code = 1;
        return nullptr;
    }
    // Computed in 64 bits, so 100000 x 100000 x 4 = 40000000000 does not wrap. The copy happens
    // only when both the decoded block and the format's image size can hold it.
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    std::unique_ptr<CImageFormat> format(CreateImageFormat(width, height, 32, false));
    // The block and the format's colour bits are both width x height 32-bit pixels, bottom row first.
    if (!format || !format->m_colorBits || bytes > GlobalSize(block.get()) ||
        bytes > format->m_header->biSizeImage) {
        *code = 1;
        return nullptr;
    }
    std::memcpy(format->m_colorBits, pixels.get(), static_cast<size_t>(bytes));
    *code = 0;
    return format.release();
}

std::string PngJpegMessage(int code, const std::string& path) {
    switch (code) {
    case 0: return "The file has been loaded successfully!";
    case 1: return "A memory error occurred when loading the file " + path + "!";
    case 3: return "Cannot open the file " + path + "!";
    default: return "An error occurred when loading the file " + path + "!";
    }
}

} // namespace

ImageFileType GetImageFileType(const char* path) {
    if (!path)
        return IMAGE_FILE_UNKNOWN;
    // Upper-cased, so "photo.Jpg" matches "JPG".
    const std::string extension = GetFileExtension(path, true);
    static const struct {
        const char* text;
        ImageFileType type;
    } kTypes[] = {{"ICO", IMAGE_FILE_ICO}, {"CUR", IMAGE_FILE_CUR}, {"BMP", IMAGE_FILE_BMP},
                  {"PNG", IMAGE_FILE_PNG}, {"JPG", IMAGE_FILE_JPG}, {"JPEG", IMAGE_FILE_JPEG}};
    for (const auto& entry : kTypes) {
        if (extension == entry.text)
            return entry.type;
    }
    return IMAGE_FILE_UNKNOWN;
}

bool LoadImageFile(const std::string& path, ImageFormatList* formats, CImageIoResult* result) {
    switch (GetImageFileType(path.c_str())) {
    case IMAGE_FILE_ICO: return ReadIconFile(path, true, formats, result);
    case IMAGE_FILE_CUR: return ReadIconFile(path, false, formats, result);
    case IMAGE_FILE_BMP: return ReadBitmapFile(path, formats, result);
    case IMAGE_FILE_PNG:
    case IMAGE_FILE_JPG:
    case IMAGE_FILE_JPEG: return ReadPngJpegFile(path, formats, result);
    default:
        if (result)
            result->Set(IMAGE_IO_UNSUPPORTED_TYPE, "Could not load the file! Unsupported file type!");
        return false;
    }
}

bool SaveImageFile(const std::string& path, ImageFormatList* formats, CImageIoResult* result) {
    const ImageFileType type = GetImageFileType(path.c_str());
    // Icon and cursor images carry a mask, bitmaps none: a file of the other kind would read back broken.
    if (formats && !formats->empty()) {
        const auto masked = [](const CImageFormat* f) { return f && f->m_mask; };
        const char* refusal = nullptr;
        if (type == IMAGE_FILE_BMP && masked(formats->front()))
            refusal = "An icon or cursor cannot be saved as a bitmap file!";
        else if ((type == IMAGE_FILE_ICO || type == IMAGE_FILE_CUR) &&
                 !std::all_of(formats->begin(), formats->end(), masked))
            refusal = "A bitmap cannot be saved as an icon or cursor file!";
        if (refusal) {
            if (result)
                result->Set(IMAGE_IO_CANNOT_SAVE, std::string(refusal) + " The file " + path + " has not been saved.");
            return false;
        }
    }
    // PNG and JPEG reach the default: they are never written.
    switch (type) {
    case IMAGE_FILE_ICO: return WriteIconFile(path, true, formats, result);
    case IMAGE_FILE_CUR: return WriteIconFile(path, false, formats, result);
    case IMAGE_FILE_BMP: return WriteBitmapFile(path, formats, result);
    default:
        if (result)
            result->Set(IMAGE_IO_UNSUPPORTED_TYPE, "Could not save the file! Unsupported file type!");
        return false;
    }
}

bool ReadPngJpegFile(const std::string& path, ImageFormatList* formats, CImageIoResult* result) {
    if (!result)
        return false;
    result->m_code = 0;
    // Starts at 1 so that a null list is reported as a memory error.
    int code = 1;
    if (formats) {
        try {
            std::unique_ptr<CImageFormat> format(
                DecodePixelFile(path, GetImageFileType(path.c_str()) == IMAGE_FILE_PNG, &code));
            if (format) {
                formats->push_back(format.get());
                format.release();
            }
        } catch (const std::bad_alloc&) {
            code = 1;
        }
    }
    result->Set(code, PngJpegMessage(code, path));
    return code == 0;
}

CImageFormat* LoadImageFormatForPreview(const std::string& path, int* index, CImageIoResult* result) {
    const ImageFileType type = GetImageFileType(path.c_str());
    if (type == IMAGE_FILE_UNKNOWN)
        return nullptr;
    try {
        // PNG and JPEG are decoded directly: the result is not set and the index is neither used
        // nor changed.
        if (type == IMAGE_FILE_PNG || type == IMAGE_FILE_JPG || type == IMAGE_FILE_JPEG) {
            int code = 0;
            return DecodePixelFile(path, type == IMAGE_FILE_PNG, &code);
        }
        CFormatListHolder formats;
        if (!LoadImageFile(path, formats.get(), result) || formats.get()->empty())
            return nullptr;
        const size_t count = formats.get()->size();
        // A negative index turns into a huge unsigned value, so -1 falls back to image 0, and 0 is
        // written back.
        size_t chosen = index ? static_cast<size_t>(static_cast<unsigned>(*index)) : 0;
        if (chosen >= count) {
            chosen = 0;
            if (index)
                *index = 0;
        }
        // A copy is returned because the holder deletes the loaded formats when it goes out of
        // scope.
        std::unique_ptr<CImageFormat> copy(DuplicateImageFormat((*formats.get())[chosen]));
        // A copy whose block could not be made is no preview.
        if (!copy || !copy->HasBlock())
            return nullptr;
        return copy.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
