// A whole icon, cursor or bitmap: its formats, file path, kind and module source; holders and results.
#pragma once

#include "image/ImageFormat.h"

#include <string>
#include <vector>

enum ImageKind { IMAGE_KIND_NONE = 0, IMAGE_KIND_ICON = 1, IMAGE_KIND_CURSOR = 2, IMAGE_KIND_BITMAP = 3 };

// Where an image lives inside a module.
class CImageSource {
public:
    CImageSource() { Reset(); }
    CImageSource(const CImageSource& other) = default;
    explicit CImageSource(const CImageSource* other);
    CImageSource& operator=(const CImageSource& other);
    bool operator==(const CImageSource& other) const;
    bool operator!=(const CImageSource& other) const { return !(*this == other); }

    void Reset();

    std::string m_modulePath;
    std::string m_resourceName; // empty when the resource is named by number
    int32_t m_resourceId;
    int32_t m_kind;
    BYTE m_readOnly;
};

// Result codes of every load, save and paste.
enum ImageIoCode {
    IMAGE_IO_OK = 0,
    IMAGE_IO_MEMORY = 1,
    IMAGE_IO_UNSUPPORTED_TYPE = 2,
    IMAGE_IO_CANNOT_OPEN = 3,
    IMAGE_IO_READ_ERROR = 4,
    IMAGE_IO_WRITE_ERROR = 5,
    IMAGE_IO_INVALID_NAME = 6,
    IMAGE_IO_FILE_SIZE = 7,
    IMAGE_IO_CORRUPTED = 8,
    IMAGE_IO_RESOURCE_NOT_FOUND = 10,
    IMAGE_IO_CANNOT_SAVE = 11,
    IMAGE_IO_UPDATE_FAILED = 12,
    IMAGE_IO_16BIT = 13,
    IMAGE_IO_COMPRESSED = 14,
    IMAGE_IO_SHARING = 15,
};

struct CImageIoResult {
    int m_code = 0;
    std::string m_message;

    void Set(int code, const std::string& message) {
        m_code = code;
        m_message = message;
    }
};

using ImageFormatList = std::vector<CImageFormat*>;

class CMultiImage {
public:
    CMultiImage();
    CMultiImage(const CMultiImage& other);
    explicit CMultiImage(const CMultiImage* other);
    virtual ~CMultiImage();
    CMultiImage& operator=(const CMultiImage& other);

    void Clear();
    void DeleteFormats();
    void RemoveFormats(int i, int j);
    // 0 added (index = its position), 2 bad argument, 100 exists (index = the existing one), 1000 no memory.
    int AddFormat(const CImageFormat* format, int* index);
    int FindFormat(const CImageFormat* format) const;
    void CopyFrom(const CMultiImage* other);
    bool SetSource(const CImageSource* source);

    int FormatCount() const { return m_formats ? static_cast<int>(m_formats->size()) : 0; }
    // The format at `index`, null when out of range or absent.
    CImageFormat* GetFormat(int index) const;
    // Appends a format the caller allocated; the image takes ownership. False (format deleted) without a list.
    bool AppendFormat(CImageFormat* format);

    ImageFormatList* m_formats;
    std::string m_path;
    int32_t m_kind;
    CImageSource* m_source;
};

// Holds a multi-image as its own deep copy or as a borrowed pointer.
class CImageRef {
public:
    CImageRef();
    CImageRef(const CImageRef& other);
    explicit CImageRef(const CImageRef* other);
    CImageRef(CMultiImage* image, bool copy);
    virtual ~CImageRef();
    CImageRef& operator=(const CImageRef& other);

    void Release();
    // copy: own a deep copy; else borrow. False for null or a failed copy (the holder is then unchanged).
    bool SetImage(CMultiImage* image, bool copy);
    // Borrows or owns what the other holder does; on a failed allocation this holder is left unchanged.
    void CopyFrom(const CImageRef* other);

    CMultiImage* m_image;
    BYTE m_owns;

private:
    bool Hold(CMultiImage* image, bool copy);
};
